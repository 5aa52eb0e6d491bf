#include "base/CSHA1.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/Paths.h"

namespace {
inline uint32_t Rol(uint32_t v, int n)
{
    return (v << n) | (v >> (32 - n));
}
constexpr size_t kFileChunk = 8000;
} // namespace

CSHA1::CSHA1()
{
    std::memset(m_buffer, 0, sizeof(m_buffer));
    std::memset(m_digest, 0, sizeof(m_digest));
    Reset();
}

CSHA1::~CSHA1()
{
    Reset();
}

void CSHA1::Reset()
{
    m_state[0] = 0x67452301u;
    m_state[1] = 0xEFCDAB89u;
    m_state[2] = 0x98BADCFEu;
    m_state[3] = 0x10325476u;
    m_state[4] = 0xC3D2E1F0u;
    m_count[0] = m_count[1] = 0;
}

void CSHA1::Transform(const unsigned char* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (static_cast<uint32_t>(block[4 * i]) << 24) | (static_cast<uint32_t>(block[4 * i + 1]) << 16) |
               (static_cast<uint32_t>(block[4 * i + 2]) << 8) | block[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const uint32_t t = Rol(a, 5) + f + e + k + w[i];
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

void CSHA1::Update(const unsigned char* data, uint32_t length)
{
    if (!data || length == 0)
        return;
    uint32_t at = (m_count[0] >> 3) & 63;
    const uint32_t before = m_count[0];
    m_count[0] += length << 3;
    if (m_count[0] < before)
        ++m_count[1];
    m_count[1] += length >> 29;
    uint32_t i = 0;
    if (at + length > 63) {
        i = 64 - at;
        std::memcpy(m_buffer + at, data, i);
        Transform(m_buffer);
        // Whole blocks straight from the caller's data.
        for (; i + 63 < length; i += 64)
            Transform(data + i);
        at = 0;
    }
    std::memcpy(m_buffer + at, data + i, length - i);
}

void CSHA1::Final()
{
    unsigned char count[8];
    for (int i = 0; i < 8; ++i)
        count[i] = static_cast<unsigned char>(m_count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));
    const unsigned char pad = 0x80, zero = 0;
    Update(&pad, 1);
    while ((m_count[0] & 504) != 448)
        Update(&zero, 1);
    Update(count, 8);
    for (int i = 0; i < 20; ++i)
        m_digest[i] = static_cast<unsigned char>(m_state[i >> 2] >> ((3 - (i & 3)) * 8));
    std::memset(m_buffer, 0, sizeof(m_buffer));
    std::memset(m_state, 0, sizeof(m_state));
    std::memset(m_count, 0, sizeof(m_count));
    std::memset(count, 0, sizeof(count));
    Transform(m_buffer);
}

void CSHA1::GetHash(unsigned char* digest20) const
{
    if (digest20)
        std::memcpy(digest20, m_digest, 20);
}

bool CSHA1::ReportHash(char* report, size_t size, unsigned char type) const
{
    if (!report || size == 0)
        return false;
    std::string text;
    char piece[8];
    if (type == REPORT_HEX || type == REPORT_DIGIT) {
        const size_t used = strnlen(report, size);
        if (used == size)
            return false; // not terminated within its size
        text.assign(report, used);
        for (int i = 0; i < 20; ++i) {
            std::snprintf(piece, sizeof(piece), type == REPORT_HEX ? (i ? " %02X" : "%02X") : (i ? " %u" : "%u"),
                          static_cast<unsigned>(m_digest[i]));
            text += piece;
        }
    } else {
        text = "Error: Unknown report type!";
    }
    if (text.size() + 1 > size)
        return false;
    std::memcpy(report, text.c_str(), text.size() + 1);
    return true;
}

bool CSHA1::HashFile(const char* path)
{
    if (!path)
        return false;
    FILE* file = std::fopen(hvn::win::ToFsPath(std::string_view(path)).c_str(), "rb");
    if (!file)
        return false;
    bool ok = fseeko(file, 0, SEEK_END) == 0;
    const off_t length = ok ? ftello(file) : -1;
    ok = ok && length >= 0 && fseeko(file, 0, SEEK_SET) == 0;
    if (ok) {
        unsigned char chunk[kFileChunk];
        uint64_t left = static_cast<uint64_t>(length);
        while (left > 0) {
            const size_t want = left < kFileChunk ? static_cast<size_t>(left) : kFileChunk;
            const size_t got = std::fread(chunk, 1, want, file);
            Update(chunk, static_cast<uint32_t>(got));
            if (got != want) {
                ok = false; // a read error, or the file shrank
                break;
            }
            left -= got;
        }
        std::memset(chunk, 0, sizeof(chunk));
    }
    std::fclose(file);
    return ok;
}
