/*
 * Computes a SHA-1 digest piece by piece: Update collects bytes into 64-byte blocks, Transform
 * mixes each full block into the five state words, and Final pads the message and writes m_digest.
 * The state must be as Reset leaves it before a message begins, and again after Final before the
 * next one.
 */
#include "common/Sha1.h"

#include <cstring>

namespace hvn {
namespace {
// Valid for n from 1 to 31; 0 would shift by the full 32 bits, which is undefined.
inline uint32_t Rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }
} // namespace

Sha1::~Sha1()
{
    std::memset(m_buffer, 0, sizeof(m_buffer));
    Reset();
}

void Sha1::Reset()
{
    m_state[0] = 0x67452301u;
    m_state[1] = 0xEFCDAB89u;
    m_state[2] = 0x98BADCFEu;
    m_state[3] = 0x10325476u;
    m_state[4] = 0xC3D2E1F0u;
    m_count[0] = m_count[1] = 0;
}

void Sha1::Update(const unsigned char* data, uint32_t length)
{
    if (!data || length == 0)
        return;
    // The count is in bits, so this is the number of bytes waiting in m_buffer. After 70 bytes one
    // block is done and the index is 6.
    uint32_t index = (m_count[0] >> 3) & 63;
    const uint32_t before = m_count[0];
    m_count[0] += length << 3;
    if (m_count[0] < before)
        ++m_count[1];
    // Adds the bits that the shift by 3 pushed out: 0x20000000 bytes add 0 to the low word and 1
    // here.
    m_count[1] += length >> 29;
    uint32_t i = 0;
    if (index + length > 63) {
        i = 64 - index;
        std::memcpy(m_buffer + index, data, i);
        Transform(m_buffer);
        for (; i + 63 < length; i += 64)
            Transform(data + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(m_buffer + index, data + i, length - i);
}

void Sha1::Final()
{
    unsigned char finalCount[8];
    // Taken before padding, because the Update calls below also raise m_count. The high word goes
    // first, most significant byte leading.
    for (int i = 0; i < 8; ++i)
        finalCount[i] = static_cast<unsigned char>(m_count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));
    unsigned char pad = 0x80;
    Update(&pad, 1);
    pad = 0;
    // Stops at 56 bytes into a block, leaving room for the 8 length bytes. A 3-byte message gets
    // 52 zeros; a 56-byte one runs on into a second block.
    while ((m_count[0] & 0x1F8) != 0x1C0)
        Update(&pad, 1);
    Update(finalCount, 8);
    for (int i = 0; i < 20; ++i)
        m_digest[i] = static_cast<unsigned char>(m_state[i / 4] >> (24 - 8 * (i % 4)));
    // Nothing of the message stays behind.
    std::memset(m_buffer, 0, sizeof(m_buffer));
    std::memset(m_state, 0, sizeof(m_state));
    m_count[0] = m_count[1] = 0;
    Transform(m_buffer);
}

void Sha1::Transform(const unsigned char* block)
{
    uint32_t w[80];
    // Assembling words from bytes gives the same result whatever the machine's byte order.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
               (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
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
        const uint32_t t = Rol(a, 5) + f + e + k + w[i];
        // The order matters: each variable is copied onward before it is overwritten.
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    std::memset(w, 0, sizeof(w));
}

} // namespace hvn
