#include "base/crypto/CSHA1.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/files/Paths.h"

namespace {
constexpr size_t kFileChunk = 8000;
} // namespace

CSHA1::CSHA1() = default;
CSHA1::~CSHA1() = default;

void CSHA1::Reset()
{
    m_sha.Reset();
}

void CSHA1::Update(const unsigned char* data, uint32_t length)
{
    m_sha.Update(data, length);
}

void CSHA1::Final()
{
    m_sha.Final();
}

void CSHA1::GetHash(unsigned char* digest20) const
{
    if (digest20)
        std::memcpy(digest20, m_sha.Digest(), 20);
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
                          static_cast<unsigned>(m_sha.Digest()[i]));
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
