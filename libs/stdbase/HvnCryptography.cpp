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

inline uint32_t Rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

} // namespace

unsigned int CalculateCRC32(const void* data, unsigned int length, unsigned int init, unsigned int polynomial)
{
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

SHA1Calculator::SHA1Calculator()
{
    Reset();
}

SHA1Calculator::SHA1Calculator(const SHA1Calculator& other) = default;
SHA1Calculator& SHA1Calculator::operator=(const SHA1Calculator& other) = default;

SHA1Calculator::~SHA1Calculator()
{
    Reset();
}

void SHA1Calculator::Reset()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    m_state[4] = 0xC3D2E1F0;
    m_count[0] = m_count[1] = 0;
}

void SHA1Calculator::Update(const unsigned char* data, unsigned int length)
{
    uint32_t index = (m_count[0] >> 3) & 63;
    uint32_t before = m_count[0];
    m_count[0] += length << 3;
    if (m_count[0] < before)
        ++m_count[1];
    m_count[1] += length >> 29;
    uint32_t i = 0;
    if (index + length > 63) {
        i = 64 - index;
        std::memcpy(m_buffer + index, data, i);
        _Transform(m_state, m_buffer);
        for (; i + 63 < length; i += 64)
            _Transform(m_state, data + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(m_buffer + index, data + i, length - i);
}

void SHA1Calculator::Final()
{
    unsigned char finalCount[8];
    for (int i = 0; i < 8; ++i)
        finalCount[i] = static_cast<unsigned char>(m_count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));
    unsigned char pad = 0x80;
    Update(&pad, 1);
    pad = 0;
    while ((m_count[0] & 0x1F8) != 0x1C0)
        Update(&pad, 1);
    Update(finalCount, 8);
    for (int i = 0; i < 20; ++i)
        m_digest[i] = static_cast<unsigned char>(m_state[i / 4] >> (24 - 8 * (i % 4)));
    std::memset(m_buffer, 0, sizeof(m_buffer));
    std::memset(m_state, 0, sizeof(m_state));
    m_count[0] = m_count[1] = 0;
    _Transform(m_state, m_buffer);
}

void SHA1Calculator::GetHash(unsigned char* out) const
{
    std::memcpy(out, m_digest, sizeof(m_digest));
}

void SHA1Calculator::_Transform(uint32_t* state, const unsigned char* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
               (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    std::memset(w, 0, sizeof(w));
}

} // namespace HvnCryptography
