/*
 * Computes CRC-32 and CRC-16 by table lookup and wraps hvn::Sha1 as a digest that can be fed in
 * pieces. A CRC call fetches the 256-entry table for its polynomial, built on first use, and then
 * does one lookup per byte. Both table caches share one lock, held only while a table is found or
 * built. SHA-1 goes through Update, Final and GetHash in that order; CalculateSHA1 runs the
 * sequence for a single buffer.
 */
#include "stdbase/HvnCryptography.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace HvnCryptography {
namespace {

using Table32 = std::array<uint32_t, 256>;
using Table16 = std::array<uint16_t, 256>;

// Tables are built once per polynomial and never changed or removed, so a pointer
// taken under the lock stays valid while the byte loop runs without it.
std::mutex& CacheLock()
{
    static std::mutex lock;
    return lock;
}

const Table32& Crc32Table(uint32_t polynomial)
{
    static std::map<uint32_t, std::unique_ptr<Table32>> cache;
    std::lock_guard<std::mutex> guard(CacheLock());
    auto it = cache.find(polynomial);
    if (it != cache.end())
        return *it->second;
    auto table = std::make_unique<Table32>();
    // An entry is the register after eight shifts of byte i, low bit first. With polynomial
    // 0xEDB88320, i = 128 shifts down to 1 in seven steps and the eighth gives the polynomial
    // itself.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ polynomial : c >> 1;
        (*table)[i] = c;
    }
    return *cache.emplace(polynomial, std::move(table)).first->second;
}

const Table16& Crc16Table(uint16_t polynomial)
{
    static std::map<uint16_t, std::unique_ptr<Table16>> cache;
    std::lock_guard<std::mutex> guard(CacheLock());
    auto it = cache.find(polynomial);
    if (it != cache.end())
        return *it->second;
    auto table = std::make_unique<Table16>();
    // Here bits leave at the top, so the byte is placed in the high half of d. With 0x1021, i = 1
    // has its bit at the top only in the eighth step, so entry 1 is 0x1021.
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t crc = 0;
        uint16_t d = static_cast<uint16_t>(i << 8);
        for (int k = 0; k < 8; ++k) {
            if ((crc ^ d) & 0x8000)
                crc = static_cast<uint16_t>((crc << 1) ^ polynomial);
            else
                crc = static_cast<uint16_t>(crc << 1);
            d = static_cast<uint16_t>(d << 1);
        }
        (*table)[i] = crc;
    }
    return *cache.emplace(polynomial, std::move(table)).first->second;
}


} // namespace

unsigned int CalculateCRC32(const void* data, unsigned int length, unsigned int init, unsigned int polynomial)
{
    // Returns before data is read, so data may be null when length is 0.
    if (length == 0)
        return init;
    const Table32& table = Crc32Table(polynomial);
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t crc = init;
    for (unsigned int i = 0; i < length; ++i)
        crc = table[(p[i] ^ crc) & 0xFF] ^ (crc >> 8);
    return crc;
}

unsigned short CalculateCRC16(const void* data, unsigned int length, unsigned short init,
                              unsigned short polynomial)
{
    if (length == 0)
        return init;
    const Table16& table = Crc16Table(polynomial);
    const auto* p = static_cast<const unsigned char*>(data);
    uint16_t crc = init;
    // The register's high byte selects the entry. The operands are promoted to int, so the cast is
    // needed to drop what crc << 8 pushes above 16 bits.
    for (unsigned int i = 0; i < length; ++i)
        crc = static_cast<uint16_t>(table[(p[i] ^ (crc >> 8)) & 0xFF] ^ (crc << 8));
    return crc;
}

void CalculateSHA1(unsigned char* digest, const unsigned char* data, unsigned int length)
{
    SHA1Calculator calc;
    calc.Update(data, length);
    calc.Final();
    calc.GetHash(digest);
}

SHA1Calculator::SHA1Calculator() = default;
SHA1Calculator::SHA1Calculator(const SHA1Calculator& other) = default;
SHA1Calculator& SHA1Calculator::operator=(const SHA1Calculator& other) = default;
SHA1Calculator::~SHA1Calculator() = default;

void SHA1Calculator::Reset()
{
    m_sha.Reset();
}

void SHA1Calculator::Update(const unsigned char* data, unsigned int length)
{
    m_sha.Update(data, length);
}

void SHA1Calculator::Final()
{
    m_sha.Final();
}

void SHA1Calculator::GetHash(unsigned char* out) const
{
    std::memcpy(out, m_sha.Digest(), 20);
}

} // namespace HvnCryptography
