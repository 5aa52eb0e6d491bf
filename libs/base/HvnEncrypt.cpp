#include "base/crypto/HvnEncrypt.h"

#include <cstring>
#include <utility>

#include "common/WordCipher.h"

namespace {

// Constants of the variable-width cipher.
constexpr uint64_t kMultiplier = 0x5851F42Du; // odd
constexpr uint64_t kAddend = 0x9E37u;
constexpr uint64_t kMask1 = 0xC3A5C85C97CB3127ull;
constexpr uint64_t kMask2 = 0xB492B66FBE98F273ull;

// Byte pairs the 128-bit block exchanges; disjoint, so the exchange is its own inverse.
constexpr int kPairs[4][2] = {{0, 13}, {3, 6}, {5, 10}, {8, 15}};

uint64_t WidthMask(uint32_t width)
{
    return width >= 64 ? ~0ull : ((1ull << width) - 1);
}

uint64_t ReverseBits(uint64_t v, uint32_t width)
{
    uint64_t r = 0;
    for (uint32_t i = 0; i < width; ++i) {
        r = (r << 1) | (v & 1u);
        v >>= 1;
    }
    return r;
}

// The inverse of an odd number modulo 2^64 (and so modulo every smaller power of two).
uint64_t Inverse(uint64_t m)
{
    uint64_t x = m;
    for (int i = 0; i < 6; ++i)
        x *= 2 - m * x;
    return x;
}

uint64_t OddKey(uint64_t key, uint64_t mask)
{
    return (key & 1u) ? key : (((key + kMultiplier) | 1u) & mask);
}

void ExchangePairs(ulong128& v)
{
    for (const auto& p : kPairs)
        std::swap(v.bytes[p[0]], v.bytes[p[1]]);
}

} // namespace

uint32_t ulong128::Word(int index) const
{
    const unsigned char* p = bytes + 4 * index;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void ulong128::SetWord(int index, uint32_t value)
{
    unsigned char* p = bytes + 4 * index;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool ulong128::operator==(const ulong128& other) const
{
    return std::memcmp(bytes, other.bytes, 16) == 0;
}

uint32_t Encrypt(uint32_t value, uint32_t key)
{
    return hvn::cipher::WordEncrypt(value, key);
}

uint32_t Decrypt(uint32_t value, uint32_t key)
{
    return hvn::cipher::WordDecrypt(value, key);
}

unsigned char Encrypt(unsigned char value, uint32_t key)
{
    return hvn::cipher::WordEncrypt8(value, key);
}

unsigned char DecryptByte(unsigned char value, uint32_t key)
{
    return hvn::cipher::WordDecrypt8(value, key);
}

void Encrypt(unsigned char* data, uint32_t length, uint32_t key)
{
    hvn::cipher::EncryptData(data, length, key);
}

void Decrypt(unsigned char* data, uint32_t length, uint32_t key)
{
    hvn::cipher::DecryptData(data, length, key);
}

uint64_t Encrypt(uint64_t value, uint32_t width, uint64_t key)
{
    if (width < 1 || width > 64)
        return value;
    const uint64_t mask = WidthMask(width);
    uint64_t v = value & mask;
    key &= mask;
    v = (v * kMultiplier + kAddend) & mask;
    v = ReverseBits(v, width);
    v ^= kMask1 & mask;
    v = (v * OddKey(key, mask) + kAddend) & mask;
    v ^= kMask2 & mask;
    v = (v * kMultiplier + kAddend) & mask;
    return ReverseBits(v, width);
}

uint64_t Decrypt(uint64_t value, uint32_t width, uint64_t key)
{
    if (width < 1 || width > 64)
        return value;
    const uint64_t mask = WidthMask(width);
    const uint64_t mInverse = Inverse(kMultiplier);
    uint64_t v = value & mask;
    key &= mask;
    v = ReverseBits(v, width);
    v = ((v - kAddend) * mInverse) & mask;
    v ^= kMask2 & mask;
    v = ((v - kAddend) * Inverse(OddKey(key, mask))) & mask;
    v ^= kMask1 & mask;
    v = ReverseBits(v, width);
    return ((v - kAddend) * mInverse) & mask;
}

ulong128 Encrypt(ulong128 value)
{
    ExchangePairs(value);
    value.SetWord(3, hvn::cipher::WordEncrypt(value.Word(3), 0));
    value.SetWord(2, hvn::cipher::WordEncrypt(value.Word(2), value.Word(3)));
    value.SetWord(1, hvn::cipher::WordEncrypt(value.Word(1), value.Word(2)));
    value.SetWord(0, hvn::cipher::WordEncrypt(value.Word(0), value.Word(1)));
    return value;
}

ulong128 Decrypt(ulong128 value)
{
    value.SetWord(0, hvn::cipher::WordDecrypt(value.Word(0), value.Word(1)));
    value.SetWord(1, hvn::cipher::WordDecrypt(value.Word(1), value.Word(2)));
    value.SetWord(2, hvn::cipher::WordDecrypt(value.Word(2), value.Word(3)));
    value.SetWord(3, hvn::cipher::WordDecrypt(value.Word(3), 0));
    ExchangePairs(value);
    return value;
}

uint32_t StringToULong(const char* text)
{
    return hvn::cipher::KeyGen(text);
}
