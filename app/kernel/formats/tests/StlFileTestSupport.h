#pragma once
// Temporary files, memory files and hand-made little-endian bytes for the tests of mesh
// file formats.
#include <gtest/gtest.h>
#include <unistd.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>
#include "common/files/MFileMemory.h"

namespace stlfile {

// A temporary file, removed at the end.
class TempFile {
public:
    TempFile()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/stlXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        const int fd = mkstemp(buf.data());
        if (fd >= 0)
            close(fd);
        path.assign(buf.data());
        wpath.assign(path.begin(), path.end());
    }
    ~TempFile() { unlink(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    void Write(const std::string& bytes) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string Read() const
    {
        std::string s;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return s;
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0)
            s.append(b, n);
        std::fclose(f);
        return s;
    }
    std::string path;
    std::wstring wpath;
};

inline void PutU32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char(uint8_t(v >> (8 * i))));
}

inline void PutF32(std::string& s, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(s, v);
}

inline uint32_t GetU32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

inline uint16_t GetU16(const std::string& s, size_t at)
{
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

inline float GetF32(const std::string& s, size_t at)
{
    const uint32_t v = GetU32(s, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// A binary STL: the 80-byte header (padded with spaces or cut), the stored count and the
// facets (nine floats each, zero normals), each with the attribute word.
inline std::string BinaryStl(const std::string& header, uint32_t count, const std::vector<std::array<float, 9>>& facets,
                             uint16_t word = 0)
{
    std::string s = header;
    s.resize(80, ' ');
    PutU32(s, count);
    for (const auto& f : facets) {
        for (int i = 0; i < 3; ++i)
            PutF32(s, 0.0f);
        for (float v : f)
            PutF32(s, v);
        s.push_back(char(word & 0xFF));
        s.push_back(char(word >> 8));
    }
    return s;
}

using Bytes = std::vector<uint8_t>;

// What `write` puts on a memory file.
inline Bytes WriteMemory(const std::function<void(MFile&)>& write)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_WRITE(65536, nullptr));
    write(f);
    f.FLUSH();
    Bytes out(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    return out;
}

// `read` over a memory file of the bytes, with one more byte behind them that must never
// be read; `consumed` gets the position afterwards.
inline bool ReadMemory(Bytes bytes, const std::function<bool(MFile&)>& read, int64_t* consumed = nullptr)
{
    const size_t size = bytes.size();
    bytes.push_back(0xEE);
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_READ(int32_t(size), bytes.data()));
    const bool ok = read(f);
    if (consumed)
        *consumed = f.TELL();
    return ok;
}

// What admesh reports on a file, for checking our files with another program. `available`
// is false when admesh is not installed (the caller skips); `exitCode` is pclose's.
struct AdmeshReport {
    bool available = false;
    int exitCode = -1;
    std::string text;
    // The number after "label:" in the report, -1 when the line is missing.
    double Number(const char* label) const
    {
        std::smatch m;
        const std::regex line(std::string(label) + R"( *: *([-0-9.]+))");
        return std::regex_search(text, m, line) ? std::stod(m[1]) : -1.0;
    }
};

inline AdmeshReport RunAdmesh(const std::string& path)
{
    AdmeshReport report;
    if (std::FILE* probe = std::fopen("/usr/bin/admesh", "rb"))
        std::fclose(probe);
    else
        return report;
    report.available = true;
    if (std::FILE* pipe = ::popen(("admesh '" + path + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            report.text += buffer;
        report.exitCode = ::pclose(pipe);
    }
    return report;
}

// admesh's verdict on a mesh we wrote: closed, nothing flipped or degenerate, its parts and
// facets as expected.
inline void ExpectAdmeshClosedSolids(const AdmeshReport& report, int facets, int parts)
{
    EXPECT_EQ(report.exitCode, 0) << report.text;
    EXPECT_EQ(report.Number("Number of facets"), facets) << report.text;
    EXPECT_EQ(report.Number("Number of parts"), parts) << report.text;
    for (const char* zero : {"Total disconnected facets", "Degenerate facets", "Facets reversed", "Backwards edges",
                             "Normals fixed"})
        EXPECT_EQ(report.Number(zero), 0) << zero << "\n" << report.text;
}

} // namespace stlfile
