#include "base/crypto/CRijndael.h"

#include <cstring>
#include <stdexcept>

namespace {

struct Tables {
    unsigned char S[256], Si[256];
    uint32_t Te[4][256], Td[4][256];
    uint32_t rcon[30];

    static unsigned char Mul(unsigned a, unsigned b)
    {
        unsigned r = 0;
        while (b) {
            if (b & 1)
                r ^= a;
            a <<= 1;
            if (a & 0x100)
                a ^= 0x11B;
            b >>= 1;
        }
        return static_cast<unsigned char>(r);
    }

    Tables()
    {
        // The S-box: the multiplicative inverse in GF(2^8) followed by the affine map.
        for (unsigned x = 0; x < 256; ++x) {
            unsigned inv = 0;
            for (unsigned y = 1; y < 256 && x; ++y)
                if (Mul(x, y) == 1) {
                    inv = y;
                    break;
                }
            unsigned s = inv;
            for (int i = 1; i <= 4; ++i)
                s ^= ((inv << i) | (inv >> (8 - i))) & 0xFF;
            S[x] = static_cast<unsigned char>(s ^ 0x63);
        }
        for (unsigned x = 0; x < 256; ++x)
            Si[S[x]] = static_cast<unsigned char>(x);
        for (unsigned x = 0; x < 256; ++x) {
            const unsigned s = S[x], si = Si[x];
            const uint32_t e = (static_cast<uint32_t>(Mul(s, 2)) << 24) | (s << 16) | (s << 8) | Mul(s, 3);
            const uint32_t d = (static_cast<uint32_t>(Mul(si, 14)) << 24) | (static_cast<uint32_t>(Mul(si, 9)) << 16) |
                               (static_cast<uint32_t>(Mul(si, 13)) << 8) | Mul(si, 11);
            for (int t = 0; t < 4; ++t) {
                Te[t][x] = t ? (e >> (8 * t)) | (e << (32 - 8 * t)) : e;
                Td[t][x] = t ? (d >> (8 * t)) | (d << (32 - 8 * t)) : d;
            }
        }
        unsigned r = 1;
        for (auto& c : rcon) {
            c = static_cast<uint32_t>(r) << 24;
            r = Mul(r, 2);
        }
    }
};

const Tables& T()
{
    static const Tables tables;
    return tables;
}

uint32_t Load(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void Store(uint32_t v, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

uint32_t SubWord(uint32_t w)
{
    const auto& t = T();
    return (static_cast<uint32_t>(t.S[w >> 24]) << 24) | (static_cast<uint32_t>(t.S[(w >> 16) & 0xFF]) << 16) |
           (static_cast<uint32_t>(t.S[(w >> 8) & 0xFF]) << 8) | t.S[w & 0xFF];
}

// Row shifts of 4, 6 and 8 columns.
void Shifts(int bc, int& s1, int& s2, int& s3)
{
    s1 = 1;
    s2 = bc == 8 ? 3 : 2;
    s3 = bc == 8 ? 4 : 3;
}

[[noreturn]] void Fail(const char* message)
{
    throw std::runtime_error(message);
}

} // namespace

CRijndael::CRijndael() : m_bKeyInit(false), m_keylength(0), m_blockSize(0), m_iROUNDS(0)
{
    std::memset(m_Ke, 0, sizeof(m_Ke));
    std::memset(m_Kd, 0, sizeof(m_Kd));
    std::memset(m_chain0, 0, sizeof(m_chain0));
    std::memset(m_chain, 0, sizeof(m_chain));
    std::memset(tk, 0, sizeof(tk));
    std::memset(a, 0, sizeof(a));
}

CRijndael::~CRijndael()
{
    std::memset(m_Ke, 0, sizeof(m_Ke));
    std::memset(m_Kd, 0, sizeof(m_Kd));
}

int32_t CRijndael::GetKeyLength() const
{
    if (!m_bKeyInit)
        Fail("Object not Initialized");
    return m_keylength;
}

int32_t CRijndael::GetBlockSize() const
{
    if (!m_bKeyInit)
        Fail("Object not Initialized");
    return m_blockSize;
}

int32_t CRijndael::GetRounds() const
{
    if (!m_bKeyInit)
        Fail("Object not Initialized");
    return m_iROUNDS;
}

void CRijndael::ResetChain()
{
    std::memcpy(m_chain, m_chain0, sizeof(m_chain));
}

void CRijndael::MakeKey(const char* key, const char* chain, int32_t keyLength, int32_t blockSize)
{
    if (!key)
        Fail("Empty key");
    if (keyLength != 16 && keyLength != 24 && keyLength != 32)
        Fail("Incorrect key length");
    if (blockSize != 16 && blockSize != 24 && blockSize != 32)
        Fail("Incorrect block length");
    m_keylength = keyLength;
    m_blockSize = blockSize;
    std::memset(m_chain0, 0, sizeof(m_chain0));
    if (chain)
        std::memcpy(m_chain0, chain, static_cast<size_t>(blockSize));
    std::memcpy(m_chain, m_chain0, sizeof(m_chain));
    const int kc = keyLength / 4, bc = blockSize / 4;
    m_iROUNDS = (kc > bc ? kc : bc) + 6;

    // Key expansion into words, round by round.
    const int total = bc * (m_iROUNDS + 1);
    uint32_t w[(MAX_ROUNDS + 1) * MAX_BC];
    const auto* k = reinterpret_cast<const unsigned char*>(key);
    for (int i = 0; i < kc; ++i)
        w[i] = Load(k + 4 * i);
    for (int i = kc; i < total; ++i) {
        uint32_t temp = w[i - 1];
        if (i % kc == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ T().rcon[i / kc - 1];
        else if (kc > 6 && i % kc == 4)
            temp = SubWord(temp);
        w[i] = w[i - kc] ^ temp;
    }
    for (int r = 0; r <= m_iROUNDS; ++r)
        for (int j = 0; j < bc; ++j)
            m_Ke[r][j] = w[r * bc + j];
    // Decryption keys: reverse order, inverse column mixing on the inner rounds.
    const auto& t = T();
    for (int r = 0; r <= m_iROUNDS; ++r)
        for (int j = 0; j < bc; ++j) {
            const uint32_t v = m_Ke[m_iROUNDS - r][j];
            if (r == 0 || r == m_iROUNDS)
                m_Kd[r][j] = v;
            else
                m_Kd[r][j] = t.Td[0][t.S[v >> 24]] ^ t.Td[1][t.S[(v >> 16) & 0xFF]] ^
                             t.Td[2][t.S[(v >> 8) & 0xFF]] ^ t.Td[3][t.S[v & 0xFF]];
        }
    std::memset(w, 0, sizeof(w));
    m_bKeyInit = true;
}

void CRijndael::_EncryptWords(const unsigned char* in, unsigned char* out) const
{
    const auto& t = T();
    const int bc = m_blockSize / 4;
    int s1, s2, s3;
    Shifts(bc, s1, s2, s3);
    uint32_t s[MAX_BC], n[MAX_BC];
    for (int j = 0; j < bc; ++j)
        s[j] = Load(in + 4 * j) ^ m_Ke[0][j];
    for (int r = 1; r < m_iROUNDS; ++r) {
        for (int j = 0; j < bc; ++j)
            n[j] = t.Te[0][s[j] >> 24] ^ t.Te[1][(s[(j + s1) % bc] >> 16) & 0xFF] ^
                   t.Te[2][(s[(j + s2) % bc] >> 8) & 0xFF] ^ t.Te[3][s[(j + s3) % bc] & 0xFF] ^ m_Ke[r][j];
        std::memcpy(s, n, sizeof(uint32_t) * static_cast<size_t>(bc));
    }
    for (int j = 0; j < bc; ++j) {
        const uint32_t v = (static_cast<uint32_t>(t.S[s[j] >> 24]) << 24) |
                           (static_cast<uint32_t>(t.S[(s[(j + s1) % bc] >> 16) & 0xFF]) << 16) |
                           (static_cast<uint32_t>(t.S[(s[(j + s2) % bc] >> 8) & 0xFF]) << 8) |
                           t.S[s[(j + s3) % bc] & 0xFF];
        Store(v ^ m_Ke[m_iROUNDS][j], out + 4 * j);
    }
}

void CRijndael::_DecryptWords(const unsigned char* in, unsigned char* out) const
{
    const auto& t = T();
    const int bc = m_blockSize / 4;
    int s1, s2, s3;
    Shifts(bc, s1, s2, s3);
    uint32_t s[MAX_BC], n[MAX_BC];
    for (int j = 0; j < bc; ++j)
        s[j] = Load(in + 4 * j) ^ m_Kd[0][j];
    for (int r = 1; r < m_iROUNDS; ++r) {
        for (int j = 0; j < bc; ++j)
            n[j] = t.Td[0][s[j] >> 24] ^ t.Td[1][(s[(j + bc - s1) % bc] >> 16) & 0xFF] ^
                   t.Td[2][(s[(j + bc - s2) % bc] >> 8) & 0xFF] ^ t.Td[3][s[(j + bc - s3) % bc] & 0xFF] ^ m_Kd[r][j];
        std::memcpy(s, n, sizeof(uint32_t) * static_cast<size_t>(bc));
    }
    for (int j = 0; j < bc; ++j) {
        const uint32_t v = (static_cast<uint32_t>(t.Si[s[j] >> 24]) << 24) |
                           (static_cast<uint32_t>(t.Si[(s[(j + bc - s1) % bc] >> 16) & 0xFF]) << 16) |
                           (static_cast<uint32_t>(t.Si[(s[(j + bc - s2) % bc] >> 8) & 0xFF]) << 8) |
                           t.Si[s[(j + bc - s3) % bc] & 0xFF];
        Store(v ^ m_Kd[m_iROUNDS][j], out + 4 * j);
    }
}

void CRijndael::EncryptBlock(const char* in, char* result)
{
    if (!m_bKeyInit)
        Fail("Object not Initialized");
    _EncryptWords(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(result));
}

void CRijndael::DecryptBlock(const char* in, char* result)
{
    if (!m_bKeyInit)
        Fail("Object not Initialized");
    _DecryptWords(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(result));
}

void CRijndael::_Check(uint32_t n, int32_t mode) const
{
    if (!m_bKeyInit)
        Fail("Object not Initialized");
    if (n == 0 || n % static_cast<uint32_t>(m_blockSize) != 0)
        Fail("Data not multiple of Block Size");
    if (mode != ECB && mode != CBC && mode != CFB)
        Fail("Incorrect mode");
}

void CRijndael::Encrypt(const char* in, char* result, uint32_t n, int32_t mode)
{
    _Check(n, mode);
    const auto* src = reinterpret_cast<const unsigned char*>(in);
    auto* dst = reinterpret_cast<unsigned char*>(result);
    const uint32_t bs = static_cast<uint32_t>(m_blockSize);
    unsigned char block[32];
    for (uint32_t at = 0; at < n; at += bs) {
        switch (mode) {
        case ECB: _EncryptWords(src + at, dst + at); break;
        case CBC:
            for (uint32_t i = 0; i < bs; ++i)
                m_chain[i] ^= src[at + i];
            _EncryptWords(m_chain, dst + at);
            std::memcpy(m_chain, dst + at, bs);
            break;
        default: // CFB
            _EncryptWords(m_chain, block);
            for (uint32_t i = 0; i < bs; ++i)
                dst[at + i] = block[i] ^ src[at + i];
            std::memcpy(m_chain, dst + at, bs);
            break;
        }
    }
}

void CRijndael::Decrypt(const char* in, char* result, uint32_t n, int32_t mode)
{
    _Check(n, mode);
    const auto* src = reinterpret_cast<const unsigned char*>(in);
    auto* dst = reinterpret_cast<unsigned char*>(result);
    const uint32_t bs = static_cast<uint32_t>(m_blockSize);
    unsigned char block[32], cipher[32];
    for (uint32_t at = 0; at < n; at += bs) {
        // The cipher block is kept before the output may overwrite it.
        std::memcpy(cipher, src + at, bs);
        switch (mode) {
        case ECB: _DecryptWords(cipher, dst + at); break;
        case CBC:
            _DecryptWords(cipher, block);
            for (uint32_t i = 0; i < bs; ++i)
                dst[at + i] = block[i] ^ m_chain[i];
            std::memcpy(m_chain, cipher, bs);
            break;
        default: // CFB
            _EncryptWords(m_chain, block);
            for (uint32_t i = 0; i < bs; ++i)
                dst[at + i] = block[i] ^ cipher[i];
            std::memcpy(m_chain, cipher, bs);
            break;
        }
    }
}
