#pragma once
// STL files as the application writes and reads them: the ASCII keyword grammar, the
// binary layout with its header attributes and 16-bit facet colour words.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include "kernel/mesh/core/FloatMidpoints.h"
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


// What a file's size and first bytes say it is. A size of exactly 84 + 50 n bytes, with n
// the count at byte 80, is binary STL whatever its header says ("solid" included). Text
// (no control characters but white space in the first 512 bytes) is STL text when it
// starts with "solid" or names "facet normal" or "outer loop" in its first 300 bytes, and
// no STL at all otherwise. Anything else may still be binary STL with a wrong count: its
// coordinates decide, which is the caller's to judge.
enum class StlFileKind { Binary, Text, NotStl };
struct StlFileEvidence {
    StlFileKind kind = StlFileKind::NotStl;
    int64_t size = 0;
    // Binary: the count at byte 80 and the whole 50-byte records behind byte 84.
    uint32_t countField = 0;
    int64_t records = 0;
    bool sizeMatchesCount = false;
};
// Reads the file's start and seeks back to 0.
StlFileEvidence ExamineStlFile(MFile& file);
// ExamineStlFile's kind is Text.
bool IsAsciiStlFile(MFile& file);

// What reading an STL file found, in numbers a user can check, and how it was damaged.
struct StlReadReport {
    enum class Damage {
        None,
        ShorterThanCount, // binary: fewer whole facets than the count at byte 80 says
        EndsInsideFacet,  // text: the file ends (or the keywords stop) inside a facet
        UnreadableNumber, // text: a number of a facet's corners does not parse
    };
    // Facets the binary count announces; -1 for text.
    int64_t announced = -1;
    // Facet records read (text: whole facets, without one the file ends in).
    int64_t facets = 0;
    // Left out: a coordinate the mesh cannot hold (not finite or out of its range).
    int64_t unusable = 0;
    // Left out: a corner number that does not parse (text).
    int64_t unreadable = 0;
    // Left out: corners that coincide in the mesh's units.
    int64_t degenerate = 0;
    // Removed as doubles of another triangle (by the reading options).
    int64_t doubles = 0;
    Damage damage = Damage::None;
    // Text: the line (from 1) of the first unreadable number, or where the cut facet began.
    int64_t line = 0;
    // The first number that did not parse, at most 40 bytes of it.
    std::string token;
};

// A number of an STL text, as std::from_chars reads a float after an optional '+': the
// correctly rounded value, a prefix that is a number counts, result_out_of_range for values
// beyond the float range (out left alone), invalid_argument for no number at all. Plain
// decimals take a short exact path; everything else goes to the library. `stop`, when
// given, receives the end of what was read as the number.
std::errc ParseStlNumber(const char* begin, const char* end, float& out, const char** stop = nullptr);

// Negative powers of ten, each the double nearest to it.
inline constexpr double kStlTenths[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                                        1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19};

// An exact integer mantissa times the nearest double to a negative power of ten is within
// two units in the last place of the exact quotient: IsClearOfFloatMidpoints decides it.

namespace stlnumber {
// The value of the first n (0..8) digits at q, or -1 when one of them is no digit; q has
// eight readable bytes.
inline int64_t EightDigitsOf(uint64_t w, ptrdiff_t n)
{
    if (n == 0)
        return 0;
    // The digits to the top, zeros ('0') in front of them: the first byte is the highest digit.
    const int shift = int(8 * (8 - n));
    w = shift ? (w << shift) | (0x3030303030303030ull >> (64 - shift)) : w;
    if (((w & 0xF0F0F0F0F0F0F0F0ull) | (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
        0x3333333333333333ull)
        return -1;
    w -= 0x3030303030303030ull;
    w = w * 10 + (w >> 8);
    w = (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
    return int64_t(w);
}
// The same for the first n digits of the eight bytes at q.
inline int64_t EightDigits(const char* q, ptrdiff_t n)
{
    uint64_t w;
    std::memcpy(&w, q, 8);
    return EightDigitsOf(w, n);
}
// The digits of a short plain decimal (at most eight characters at p, digits with at most
// one point, at least one digit) as an integer, and how many of them follow the point;
// false for any other form. p has eight readable bytes.
inline bool ShortDecimal(const char* p, ptrdiff_t length, int64_t& digits, ptrdiff_t& fraction)
{
    if (length <= 0 || length > 8)
        return false;
    // The point taken out of the word, the digits behind it moved up, and all of them read
    // at once.
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t x = w ^ 0x2E2E2E2E2E2E2E2Eull;
    const uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
    const ptrdiff_t point = zero ? ptrdiff_t(__builtin_ctzll(zero) / 8) : 8;
    const bool hasPoint = point < length;
    if (hasPoint) {
        const uint64_t before = (uint64_t(1) << (8 * point)) - 1;
        w = (w & before) | ((w >> 8) & ~before);
    }
    digits = length > hasPoint ? EightDigitsOf(w, length - hasPoint) : -1;
    fraction = hasPoint ? length - point - 1 : 0;
    return digits >= 0;
}
// The float of a value that is not negative, negated when `negative` (a zero too): the
// sign bit set without a branch.
inline float WithSign(double value, bool negative)
{
    return float(std::bit_cast<double>(std::bit_cast<uint64_t>(value) | uint64_t(negative) << 63));
}
// A success that read the whole token.
inline std::errc Whole(const char** stop, const char* end)
{
    if (stop)
        *stop = end;
    return std::errc();
}
} // namespace stlnumber

// A short plain decimal after an optional '+' and '-' (as ParseStlNumberPadded reads them)
// as an exact count of 1e-8, so that such numbers compare without being converted; false
// for other forms and for a negative zero, whose sign only a float keeps. Eight bytes from
// the digits' start are readable.
inline bool StlShortDecimalScaled(const char* begin, const char* end, int64_t& scaled)
{
    static constexpr int64_t scales[] = {100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
    const char* p = begin + (begin != end && *begin == '+');
    const bool negative = p != end && *p == '-';
    p += negative;
    int64_t digits;
    ptrdiff_t fraction;
    if (!stlnumber::ShortDecimal(p, end - p, digits, fraction) || (negative && digits == 0))
        return false;
    scaled = (negative ? -digits : digits) * scales[fraction];
    return true;
}

// The float nearest to a count of 1e-8, the same float the text it came from reads as.
float StlScaledToFloat(int64_t scaled);

// The same for text with at least 32 readable bytes from `begin` (the tokenizer's views
// have them): numbers of at most eight digits before and after the point are read a word
// at a time, without a loop over their characters.
inline std::errc ParseStlNumberPadded(const char* begin, const char* end, float& out, const char** stop = nullptr)
{
    static constexpr uint64_t tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if constexpr (std::endian::native == std::endian::little) {
        const char* p = begin + (begin != end && *begin == '+');
        const bool negative = p != end && *p == '-';
        p += negative;
        const ptrdiff_t length = end - p;
        if (length == 1 && unsigned(*p - '0') < 10) {
            // One digit: the zeros of files without normals.
            out = stlnumber::WithSign(double(*p - '0'), negative);
            return stlnumber::Whole(stop, end);
        }
        if (length > 0 && length <= 8) {
            // Short numbers, the usual kind.
            int64_t digits;
            ptrdiff_t fraction;
            if (stlnumber::ShortDecimal(p, length, digits, fraction)) {
                const double value = double(digits) * kStlTenths[fraction];
                if (IsClearOfFloatMidpoints(value, 4)) [[likely]] {
                    out = float(negative ? -value : value);
                    return stlnumber::Whole(stop, end);
                }
            }
        } else if (length > 0 && length <= 17) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            // The first point among the first eight bytes, else the ninth byte's.
            const uint64_t x = w ^ 0x2E2E2E2E2E2E2E2Eull;
            const uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
            ptrdiff_t point = zero ? ptrdiff_t(__builtin_ctzll(zero) / 8) : (p[8] == '.' ? 8 : 9);
            if (point >= length)
                point = length; // no point
            const ptrdiff_t fraction = point < length ? length - point - 1 : 0;
            if (point <= 8 && fraction <= 8 && length > (point < length ? 1 : 0)) {
                const int64_t whole = stlnumber::EightDigits(p, point);
                const int64_t part = stlnumber::EightDigits(p + point + 1, fraction);
                if ((whole | part) >= 0) {
                    const double value = double(uint64_t(whole) * tens[fraction] + uint64_t(part)) * kStlTenths[fraction];
                    if (IsClearOfFloatMidpoints(value, 4)) [[likely]] {
                        out = float(negative ? -value : value);
                        return stlnumber::Whole(stop, end);
                    }
                }
            }
        }
    }
    return ParseStlNumber(begin, end, out, stop);
}

// Whitespace-separated tokens of an STL text, read through a buffer. Tokens are handed out
// as views into the buffer: a token is never copied, a view lives until the next call, and
// 32 bytes from its start can be read (for ParseStlNumberPadded).
class StlTextTokenizer {
public:
    explicit StlTextTokenizer(MFile& file);
    // The next token (at most 256 characters; longer runs give several tokens); false at
    // the end.
    bool Next(std::string_view& token)
    {
        // The places where white space begins or ends are listed ahead, a block of the buffer
        // at a time, so a token is two numbers from that list: no token's place waits for
        // the one before it.
        if (m_head + 1 < m_ready) {
            const uint32_t begin = m_edges[m_head], end = m_edges[m_head + 1];
            m_head += 2;
            m_pos = end;
            token = std::string_view(m_buffer.get() + begin, end - begin);
            return true;
        }
        return NextSlowly(token);
    }
    bool Next(std::string& token);
    // For a reader that walks the tokens itself, keeping its place in registers: the tokens
    // Next would hand out without care, as pairs of begin and end offsets into Text() from
    // ReadyBegin() to ReadyEnd(). Take(p) marks the pairs before p as handed out.
    const char* Text() const { return m_buffer.get(); }
    const uint16_t* ReadyBegin() const { return m_edges.get() + m_head; }
    const uint16_t* ReadyEnd() const
    {
        return m_edges.get() + m_head + (m_ready > m_head ? (m_ready - m_head) & ~1u : 0);
    }
    void Take(const uint16_t* p)
    {
        const uint32_t head = uint32_t(p - m_edges.get());
        if (head != m_head) {
            m_head = head;
            m_pos = m_edges[head - 1];
        }
    }
    // Reads tokens until one equals the keyword (any case).
    bool SkipTo(const char* keyword);
    // Reads three numbers; false at the end. A token that is not wholly a number keeps its
    // value as it was and is counted (with the place and text of the first); a number
    // beyond the float range becomes infinite.
    bool ReadNumbers(float out[3]);
    int64_t GetUnreadableNumbers() const { return m_unreadable; }
    // The file offset of the first unreadable number, -1 for none, and its text.
    int64_t GetFirstUnreadablePosition() const { return m_firstUnreadable; }
    const std::string& GetFirstUnreadableText() const { return m_firstUnreadableText; }
    void Rewind();
    int64_t GetPosition() const { return m_base + int64_t(m_pos); }

private:
    // Moves the `keep` bytes from `from` to the buffer's start and reads behind them;
    // false when nothing more could be read.
    bool Refill(size_t from, size_t keep);
    bool NextSlowly(std::string_view& token);
    // Lists the edges of the next blocks of the buffer behind an unfinished token's start;
    // false when the whole buffer has been listed.
    bool ListEdges();
    static constexpr size_t MAX_TOKEN = 256;
    // Blocks of 64 bytes listed at a time, and room for their edges: at most one per byte,
    // an unfinished token's start before them and a group of eight written whole behind.
    static constexpr size_t LIST_WORDS = 16;
    static constexpr size_t EDGE_ROOM = 64 * LIST_WORDS + 1 + 8;
    MFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    // One bit per buffer byte, set for white space and for every place past the data, so
    // that token ends are found a word at a time.
    std::unique_ptr<uint64_t[]> m_spaces;
    // Buffer offsets (the buffer is shorter than 64 KiB) where a token starts or ends,
    // alternately, from a token's start at m_head on; m_tail entries are valid. The tokens
    // before m_ready are handed out as they are: none is longer than MAX_TOKEN, and none
    // ends at the buffer's end where the file may go on.
    std::unique_ptr<uint16_t[]> m_edges;
    uint32_t m_head = 0, m_tail = 0, m_ready = 0;
    // The next block to list, and whether the byte before it is white space.
    size_t m_listed = 0;
    uint64_t m_spaceBefore = 1;
    size_t m_size = 0, m_pos = 0;
    // File offset of the buffer's first byte.
    int64_t m_base = 0;
    bool m_eof = false;
    int64_t m_unreadable = 0;
    int64_t m_firstUnreadable = -1;
    std::string m_firstUnreadableText;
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
