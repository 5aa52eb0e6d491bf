#include "common/WordCipher.h"

#include <string_view>

#include "platform/win/CodePage.h"

namespace {

template <typename T>
struct CipherConstants;
template <>
struct CipherConstants<uint32_t> {
    static constexpr uint32_t M = 0x9E3779B1u, N = 0x7F4A7C15u;
    static constexpr uint32_t X1 = 0xA5C3E1F7u, X2 = 0x3C6EF372u, X3 = 0xDAE5B9C1u, X4 = 0x5BD1E995u;
};
template <>
struct CipherConstants<uint16_t> {
    static constexpr uint16_t M = 0x9E37u, N = 0x7C15u;
    static constexpr uint16_t X1 = 0xE1F7u, X2 = 0xF372u, X3 = 0xB9C1u, X4 = 0xE995u;
};
template <>
struct CipherConstants<uint8_t> {
    static constexpr uint8_t M = 0x9Du, N = 0x15u;
    static constexpr uint8_t X1 = 0xF7u, X2 = 0x72u, X3 = 0xC1u, X4 = 0x95u;
};

// Products modulo 2^bits of T, without the promotion of short types to int.
template <typename T>
T Mul(T a, T b)
{
    return static_cast<T>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

template <typename T>
T Reverse(T v)
{
    T r = 0;
    for (unsigned i = 0; i < sizeof(T) * 8; ++i) {
        r = static_cast<T>((r << 1) | (v & 1u));
        v = static_cast<T>(v >> 1);
    }
    return r;
}

// Inverse of an odd number: each Newton step doubles the correct low bits.
template <typename T>
T Inverse(T m)
{
    T x = m;
    for (int i = 0; i < 5; ++i)
        x = Mul<T>(x, static_cast<T>(2u - Mul<T>(m, x)));
    return x;
}

uint32_t OddKey(uint32_t key)
{
    return (key & 1u) ? key : key + CipherConstants<uint32_t>::M;
}

template <typename T>
T Encrypt(T v, uint32_t key)
{
    using C = CipherConstants<T>;
    const T k = static_cast<T>(OddKey(key));
    const T a = static_cast<T>(Mul<T>(static_cast<T>(v ^ C::X1), C::M) + C::N);
    const T b = Reverse(a);
    const T c = static_cast<T>(static_cast<T>(Mul<T>(static_cast<T>(b ^ C::X2), k) + C::N) ^ C::X3);
    const T d = static_cast<T>(Mul<T>(c, C::M) + C::N);
    return static_cast<T>(Reverse(d) ^ C::X4);
}

template <typename T>
T Decrypt(T v, uint32_t key)
{
    using C = CipherConstants<T>;
    const T k = static_cast<T>(OddKey(key));
    const T mInv = Inverse<T>(C::M);
    const T kInv = Inverse<T>(k);
    const T d = Reverse(static_cast<T>(v ^ C::X4));
    const T c = Mul<T>(static_cast<T>(d - C::N), mInv);
    const T b = static_cast<T>(Mul<T>(static_cast<T>(static_cast<T>(c ^ C::X3) - C::N), kInv) ^ C::X2);
    const T a = Reverse(b);
    return static_cast<T>(Mul<T>(static_cast<T>(a - C::N), mInv) ^ C::X1);
}

template <bool Forward>
void Process(unsigned char* data, uint32_t length, uint32_t key)
{
    if (!data)
        return;
    const uint32_t words = length / 4;
    for (uint32_t i = 0; i < words; ++i) {
        unsigned char* p = data + 4 * i;
        uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        v = Forward ? Encrypt<uint32_t>(v, key) : Decrypt<uint32_t>(v, key);
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
        p[2] = static_cast<unsigned char>(v >> 16);
        p[3] = static_cast<unsigned char>(v >> 24);
    }
    unsigned char* tail = data + 4 * words;
    const uint32_t rest = length % 4;
    if (rest >= 2) {
        uint16_t v = static_cast<uint16_t>(tail[0] | (tail[1] << 8));
        v = Forward ? Encrypt<uint16_t>(v, key) : Decrypt<uint16_t>(v, key);
        tail[0] = static_cast<unsigned char>(v);
        tail[1] = static_cast<unsigned char>(v >> 8);
        tail += 2;
    }
    if (rest % 2 == 1)
        tail[0] = Forward ? Encrypt<uint8_t>(tail[0], key) : Decrypt<uint8_t>(tail[0], key);
}

} // namespace

namespace hvn::cipher {

uint32_t WordEncrypt(uint32_t value, uint32_t key) { return Encrypt<uint32_t>(value, key); }
uint32_t WordDecrypt(uint32_t value, uint32_t key) { return Decrypt<uint32_t>(value, key); }
uint16_t WordEncrypt16(uint16_t value, uint32_t key) { return Encrypt<uint16_t>(value, key); }
uint16_t WordDecrypt16(uint16_t value, uint32_t key) { return Decrypt<uint16_t>(value, key); }
uint8_t WordEncrypt8(uint8_t value, uint32_t key) { return Encrypt<uint8_t>(value, key); }
uint8_t WordDecrypt8(uint8_t value, uint32_t key) { return Decrypt<uint8_t>(value, key); }

void EncryptData(unsigned char* data, uint32_t length, uint32_t key) { Process<true>(data, length, key); }
void DecryptData(unsigned char* data, uint32_t length, uint32_t key) { Process<false>(data, length, key); }

uint32_t KeyGen(const char* text)
{
    uint32_t s = CipherConstants<uint32_t>::X2, c = CipherConstants<uint32_t>::X1;
    for (; text && *text; ++text) {
        c = c * 256u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
        s = WordEncrypt(s, c);
    }
    return s;
}

uint32_t KeyGen(const wchar_t* text)
{
    uint32_t s = CipherConstants<uint32_t>::X2, c = CipherConstants<uint32_t>::X1;
    if (!text)
        return s;
    // Characters beyond the first plane count as their two UTF-16 units; values that
    // are no characters as U+FFFD.
    for (char16_t unit : hvn::win::WideToUtf16(std::wstring_view(text))) {
        c = c * 256u + (static_cast<uint32_t>(unit) & 0xFFu);
        s = WordEncrypt(s, c);
    }
    return s;
}

} // namespace hvn::cipher
