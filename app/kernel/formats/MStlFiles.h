#pragma once
// STL files as the application writes and reads them: the ASCII keyword grammar, the
// binary layout with its header attributes and 16-bit facet colour words.
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include "kernel/mesh/core/MStlHeaderAttributes.h"

class MFile;
class MFileName;
class MStlBase;
struct MStlTriangle;
class IncrementalProgress;


// Bits 0-4 red, 5-9 green, 10-14 blue, bit 15: no colour of its own.
inline uint16_t PackStlFacetColor(uint32_t c)
{
    return uint16_t(((c >> 3) & 0x1F) | ((c >> 6) & 0x3E0) | ((c >> 9) & 0x7C00) | ((c & 0x80000000u) ? 0x8000 : 0));
}
inline uint32_t UnpackStlFacetColor(uint16_t w)
{
    return uint32_t(w & 0x1F) << 3 | uint32_t((w >> 5) & 0x1F) << 11 | uint32_t((w >> 10) & 0x1F) << 19 |
           ((w & 0x8000) ? 0x80000000u : 0);
}

// File value (millimetres) to internal units: the product rounded to float, then to the
// nearest integer, halves away from zero. False for non-finite or out-of-range values.
inline bool StlFileToInternal(double product, int32_t& out)
{
    const float f = float(product);
    // Without branches on the sign, which is as often one as the other. A -0 rounds to 0
    // either way; NaN fails both comparisons and infinities are out of range.
    const double r = double(f) + std::copysign(0.5, double(f));
    const bool ok = r < 2147483648.0 && r > -2147483649.0;
    if (ok)
        out = int32_t(r);
    return ok;
}


// True when "facet normal" or "outer loop" (any case) is in the first 300 bytes, unless
// the file's size is exactly that of a binary file with the count stored at byte 80.
bool IsAsciiStlFile(MFile& file);

// A number of an STL text, as std::from_chars reads a float after an optional '+': the
// correctly rounded value, a prefix that is a number counts, result_out_of_range for values
// beyond the float range (out left alone), invalid_argument for no number at all. Plain
// decimals take a short exact path; everything else goes to the library (the second
// function, which takes every form).
std::errc ParseStlNumberSlowly(const char* begin, const char* end, float& out);

// True when the double lies exactly halfway between two floats: rounding a decimal to it
// and then to float could round twice.
inline bool IsStlFloatMidpoint(double d)
{
    return (std::bit_cast<uint64_t>(d) & ((uint64_t(1) << 29) - 1)) == (uint64_t(1) << 28);
}

inline std::errc ParseStlNumber(const char* begin, const char* end, float& out)
{
    static constexpr double powers[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    // The common form inline: digits with at most one point, at most 19 digits, whose
    // double is no float midpoint.
    const char* p = begin;
    if (p != end && *p == '+')
        ++p;
    const bool negative = p != end && *p == '-';
    p += negative;
    if (p != end && end - p <= 20) {
        uint64_t m = 0;
        const char* point = nullptr;
        const char* q = p;
        for (; q != end; ++q) {
            const unsigned d = unsigned(*q - '0');
            if (d < 10)
                m = m * 10 + d;
            else if (*q == '.' && !point)
                point = q;
            else
                break;
        }
        const ptrdiff_t fraction = point ? end - point - 1 : 0;
        if (q == end && m < (uint64_t(1) << 53) && end - p > (point ? 1 : 0)) {
            // Zero or between 1e-19 and 2^53: always within the normal float range.
            const double value = fraction ? double(m) / powers[fraction] : double(m);
            if (!IsStlFloatMidpoint(value)) [[likely]] {
                out = float(negative ? -value : value);
                return std::errc();
            }
        }
    }
    return ParseStlNumberSlowly(begin, end, out);
}

// Whitespace-separated tokens of an STL text, read through a buffer. Tokens are handed out
// as views into the buffer: a token is never copied, and a view lives until the next call.
class StlTextTokenizer {
public:
    explicit StlTextTokenizer(MFile& file);
    // The next token (at most 256 characters; longer runs give several tokens); false at
    // the end.
    bool Next(std::string_view& token)
    {
        // Most tokens start and end within one word of white-space bits, far from the end.
        if (m_size - m_pos > 2 * MAX_TOKEN) {
            const size_t w = m_pos / 64;
            const uint64_t text = ~m_spaces[w] & (~uint64_t(0) << (m_pos % 64));
            if (text) {
                const unsigned start = unsigned(__builtin_ctzll(text));
                const uint64_t after = m_spaces[w] & (~uint64_t(0) << start);
                if (after) {
                    m_pos = 64 * w + unsigned(__builtin_ctzll(after));
                    token = std::string_view(m_buffer.get() + 64 * w + start, m_pos - 64 * w - start);
                    return true;
                }
            }
        }
        return NextSlowly(token);
    }
    bool Next(std::string& token);
    // Reads tokens until one equals the keyword (any case).
    bool SkipTo(const char* keyword);
    // Reads three numbers; an unreadable one keeps its previous value. False at the end.
    bool ReadNumbers(float out[3]);
    void Rewind();
    int64_t GetPosition() const { return m_base + int64_t(m_pos); }

private:
    // Moves the `keep` bytes from `from` to the buffer's start and reads behind them;
    // false when nothing more could be read.
    bool Refill(size_t from, size_t keep);
    bool NextSlowly(std::string_view& token);
    static constexpr size_t MAX_TOKEN = 256;
    // First byte at or after `pos` that is not white space; m_size when there is none.
    size_t FirstNonSpace(size_t pos) const;
    // First white space after `pos`; m_size when there is none.
    size_t FirstSpace(size_t pos) const;
    MFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    // One bit per buffer byte, set for white space and for every place past the data, so
    // that token ends are found a word at a time.
    std::unique_ptr<uint64_t[]> m_spaces;
    size_t m_size = 0, m_pos = 0;
    // File offset of the buffer's first byte.
    int64_t m_base = 0;
    bool m_eof = false;
};

// One text facet; false (nothing written) for a triangle with coincident corners.
bool WriteAsciiStlFacet(const MStlTriangle* t, MFile& file);
// The same facet appended to `out` (C-locale "%f" and "%.8f" digits); false and nothing
// appended for coincident corners.
bool AppendAsciiStlFacet(const MStlTriangle* t, std::string& out);

class MStlBinaryWriter {
public:
    // On an open file, not owned (state 1): the STL starts at the file's position and the
    // file is never closed by the writer.
    MStlBinaryWriter(MFile* file, bool writeColours);
    // Without a file (state 0): Open needs the name.
    explicit MStlBinaryWriter(bool writeColours);
    MStlBinaryWriter(const MStlBinaryWriter&) = delete;
    MStlBinaryWriter& operator=(const MStlBinaryWriter&) = delete;
    ~MStlBinaryWriter();

    void SetProgress(IncrementalProgress* progress) { m_progress = progress; }
    void SetFileName(const wchar_t* path);
    bool Open();
    bool WriteHeader(MStlBase* mesh, const MStlMaterial& material);
    bool WriteMesh(MStlBase* mesh, double scale);
    bool WriteTriangle(MStlBase* mesh, const MStlTriangle* t, double scale);
    // The triangles a mesh holds in compact or on-disk storage, in storage order, normals
    // recomputed, stored colours packed as they are; nothing for standard storage.
    bool WriteStoredTriangles(MStlBase* mesh, double scale);
    // Patches the count at the STL's start + 80.
    bool WriteFacetCount();
    void Close();
    int GetState() const { return m_state; }
    uint32_t GetFacetCount() const { return m_count; }
    // The colour word of a triangle of a standard mesh.
    uint16_t FacetColorWord(MStlBase* mesh, const MStlTriangle* t) const;

private:
    IncrementalProgress* m_progress = nullptr;
    int m_state = 0;
    bool m_writeColours;
    uint32_t m_count = 0;
    MFile* m_file = nullptr;
    bool m_ownsFile = false;
    int64_t m_start = 0;
    std::unique_ptr<MFileName> m_name;
    MStlMaterial m_headerMaterial;
    // Facets are gathered and written in blocks.
    std::unique_ptr<unsigned char[]> m_block;
    size_t m_blockUsed = 0;
    bool FlushBlock();
    unsigned char* NextRecord();
};
