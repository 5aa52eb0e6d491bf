#include "kernel/formats/MStlFiles.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "platform/win/Format.h"


// ---- text tokens ----

namespace {
// Short of 64 KiB by a block, so that every place in it up to its end fits 16 bits.
constexpr size_t TEXT_BUFFER = (1 << 16) - 64;

// Whitespace as the C library's isspace sees it in the C locale.
struct SpaceTable {
    bool space[256] = {};
    constexpr SpaceTable()
    {
        for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'})
            space[c] = true;
    }
};
constexpr SpaceTable kSpaces;
inline bool IsSpace(char c)
{
    return kSpaces.space[static_cast<unsigned char>(c)];
}

bool EqualsNoCase(std::string_view a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return i == a.size() && !b[i];
}

} // namespace

// ---- telling binary from text ----

namespace {
// The bytes whose place in text is ordinary: white space, printable ASCII, the bytes of
// UTF-8 sequences (names), and the end-of-file mark some old editors leave.
bool IsTextByte(unsigned char c)
{
    return c >= 0x20 ? c != 0x7F : (c >= '\t' && c <= '\r') || c == 0x1A;
}

bool HasWordNoCase(const unsigned char* bytes, size_t n, size_t at, const char* word)
{
    for (size_t k = 0; word[k]; ++k) {
        if (at + k >= n)
            return false;
        unsigned char c = bytes[at + k];
        if (c >= 'A' && c <= 'Z')
            c = uint8_t(c - 'A' + 'a');
        if (c != uint8_t(word[k]))
            return false;
    }
    return true;
}
} // namespace

StlFileEvidence ExamineStlFile(MFile& file)
{
    constexpr size_t HEAD = 512, KEYWORDS = 300;
    unsigned char head[HEAD] = {};
    StlFileEvidence e;
    e.size = file.SIZE();
    file.SEEK(0, 0);
    const size_t got = file.READ(head, unsigned(HEAD));
    file.SEEK(0, 0);
    if (got >= 84 && e.size >= 84) {
        e.countField = GetLE(head + 80);
        e.records = (e.size - 84) / 50;
        e.sizeMatchesCount = uint64_t(e.size) == 84 + 50 * uint64_t(e.countField);
    }
    // A binary file whose header happens to read as text: its size gives it away.
    if (e.sizeMatchesCount) {
        e.kind = StlFileKind::Binary;
        return e;
    }
    const bool text = got > 0 && std::all_of(head, head + got, IsTextByte);
    if (!text) {
        e.kind = e.size >= 84 ? StlFileKind::Binary : StlFileKind::NotStl;
        return e;
    }
    size_t first = got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
    while (first < got && IsSpace(char(head[first])))
        ++first;
    bool stl = HasWordNoCase(head, got, first, "solid");
    // The keywords start within the first 300 bytes less the longer one's length.
    const size_t window = std::min(got, KEYWORDS);
    for (size_t i = 0; !stl && i + 12 <= KEYWORDS && i < window; ++i)
        stl = HasWordNoCase(head, window, i, "facet normal") || HasWordNoCase(head, window, i, "outer loop");
    e.kind = stl ? StlFileKind::Text : StlFileKind::NotStl;
    return e;
}

bool IsAsciiStlFile(MFile& file)
{
    return ExamineStlFile(file).kind == StlFileKind::Text;
}


std::errc ParseStlNumber(const char* begin, const char* end, float& out, const char** stop)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (begin != end && *begin == '+')
        ++begin;
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    // Digits with at most one point, at most 19 digits: an exact mantissa times the nearest
    // double to the power, decided unless it lies near a float midpoint.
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
        // Twenty digits without a point can wrap the mantissa: those take the long way.
        const bool fits = point || end - p <= 19;
        if (q == end && fits && m < (uint64_t(1) << 53) && end - p > (point ? 1 : 0)) {
            // Zero or between 1e-19 and 2^53: always within the normal float range.
            const double value = double(m) * kStlTenths[fraction];
            if (IsClearOfFloatMidpoints(value, 4)) {
                out = float(negative ? -value : value);
                return stlnumber::Whole(stop, end);
            }
        }
    }
    // Decimals of at most 19 significant digits with a small scale are exact in double
    // arithmetic; the one rounding to double is followed by the rounding to float, which
    // gives the correctly rounded float unless the double fell exactly on a float midpoint
    // or outside the normal float range: those, and every other form, go to the library.
    uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    bool any = false, truncated = false;
    for (; p != end && unsigned(*p - '0') < 10; ++p, any = true)
        if (digits < 19) {
            mantissa = mantissa * 10 + uint64_t(*p - '0');
            digits += mantissa != 0;
        } else {
            ++scale;
            truncated = truncated || *p != '0';
        }
    if (p != end && *p == '.') {
        for (++p; p != end && unsigned(*p - '0') < 10; ++p, any = true) {
            if (digits < 19) {
                mantissa = mantissa * 10 + uint64_t(*p - '0');
                digits += mantissa != 0;
                --scale;
            } else {
                truncated = truncated || *p != '0';
            }
        }
    }
    if (any && p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool minus = q != end && *q == '-';
        if (q != end && (*q == '-' || *q == '+'))
            ++q;
        int exponent = 0;
        const char* first = q;
        for (; q != end && unsigned(*q - '0') < 10 && exponent < 10000; ++q)
            exponent = exponent * 10 + (*q - '0');
        if (q != first) {
            scale += minus ? -exponent : exponent;
            p = q;
        }
    }
    if (any && !truncated && p == end && mantissa < (uint64_t(1) << 53) && scale >= -22 && scale <= 22) {
        const double value = scale < 0 ? double(mantissa) / powers[-scale] : double(mantissa) * powers[scale];
        if (value == 0 || (value >= double(std::numeric_limits<float>::min()) &&
                           value <= double(std::numeric_limits<float>::max()) && IsClearOfFloatMidpoints(value, 0))) {
            out = float(negative ? -value : value);
            return stlnumber::Whole(stop, end);
        }
    }
    const std::from_chars_result r = std::from_chars(begin, end, out);
    if (stop)
        *stop = r.ptr;
    return r.ec;
}

float StlScaledToFloat(int64_t scaled)
{
    // Written back as a decimal with eight places, read by the same parser: the nearest float.
    char text[32];
    char* p = text;
    uint64_t magnitude = scaled < 0 ? 0 - uint64_t(scaled) : uint64_t(scaled);
    if (scaled < 0)
        *p++ = '-';
    p = std::to_chars(p, text + sizeof text, magnitude / 100000000).ptr;
    *p++ = '.';
    magnitude %= 100000000;
    for (int i = 7; i >= 0; --i, magnitude /= 10)
        p[i] = char('0' + magnitude % 10);
    p += 8;
    float out = 0;
    ParseStlNumber(text, p, out);
    return out;
}

namespace {
constexpr size_t SPACE_WORDS = TEXT_BUFFER / 64 + 1;
// Behind the text, so that a number can be read a word at a time from any token's start.
constexpr size_t PADDING = 64;

// The white-space bits of n bytes; bits past n are set.
void MarkSpaces(const char* text, size_t n, uint64_t* bits)
{
    const size_t whole = n / 64;
    for (size_t w = 0; w < whole; ++w) {
        const char* p = text + 64 * w;
        uint64_t word = 0;
#if defined(__SSE2__)
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
            // '\t' to '\r' are 9 to 13: v - 9 at most 4, unsigned.
            const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(9));
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(4)), shifted);
            word |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_or_si128(blank, control)))) << (16 * k);
        }
#else
        for (int i = 0; i < 64; ++i)
            word |= uint64_t(IsSpace(p[i])) << i;
#endif
        bits[w] = word;
    }
    uint64_t last = ~uint64_t(0);
    for (size_t i = 64 * whole; i < n; ++i)
        if (!IsSpace(text[i]))
            last &= ~(uint64_t(1) << (i - 64 * whole));
    bits[whole] = last;
    if (whole + 1 < SPACE_WORDS)
        bits[whole + 1] = ~uint64_t(0);
}

// For each byte, the places of its set bits in order (zeros behind them) and their count.
struct BitPlaces {
    alignas(16) uint16_t place[256][8];
    uint8_t count[256];
    constexpr BitPlaces() : place(), count()
    {
        for (unsigned v = 0; v < 256; ++v) {
            unsigned n = 0;
            for (unsigned i = 0; i < 8; ++i)
                if (v & (1u << i))
                    place[v][n++] = uint16_t(i);
            count[v] = uint8_t(n);
        }
    }
};
constexpr BitPlaces kBitPlaces;
} // namespace

StlTextTokenizer::StlTextTokenizer(MFile& file)
    : m_file(file), m_buffer(new char[TEXT_BUFFER + PADDING]()), m_spaces(new uint64_t[SPACE_WORDS]),
      m_edges(new uint16_t[EDGE_ROOM])
{
    MarkSpaces(m_buffer.get(), 0, m_spaces.get());
}

bool StlTextTokenizer::Refill(size_t from, size_t keep)
{
    if (keep)
        std::memmove(m_buffer.get(), m_buffer.get() + from, keep);
    m_base += int64_t(from);
    m_pos = 0;
    m_size = keep;
    bool more = false;
    // Short reads are read on from, so that a kept token has more text behind it.
    while (!m_eof && m_size < TEXT_BUFFER) {
        const unsigned got = m_file.READ(m_buffer.get() + m_size, unsigned(TEXT_BUFFER - m_size));
        m_size += got;
        m_eof = got == 0;
        more = more || got != 0;
        if (m_size > MAX_TOKEN)
            break;
    }
    MarkSpaces(m_buffer.get(), m_size, m_spaces.get());
    std::memset(m_buffer.get() + m_size, 0, PADDING);
    // The kept bytes start a token: the edges are listed anew from the start.
    m_head = m_tail = m_ready = 0;
    m_listed = 0;
    m_spaceBefore = 1;
    return more;
}

void StlTextTokenizer::Rewind()
{
    m_unreadable = 0;
    m_firstUnreadable = -1;
    m_firstUnreadableText.clear();
    m_file.SEEK(0, 0);
    m_size = m_pos = 0;
    m_base = 0;
    m_eof = false;
    m_head = m_tail = m_ready = 0;
    m_listed = 0;
    m_spaceBefore = 1;
    MarkSpaces(m_buffer.get(), 0, m_spaces.get());
}

bool StlTextTokenizer::ListEdges()
{
    // The word holding the bit at m_size, always set, is the last with an edge.
    const size_t last = m_size / 64;
    if (m_listed > last)
        return false;
    // An unfinished token's start moves to the front.
    uint16_t* out = m_edges.get();
    // A token longer than MAX_TOKEN covers a block without white space in this run of
    // blocks, or started a block or more before it.
    bool careful = false;
    if (m_tail - m_head == 1) {
        careful = size_t(m_edges[m_head]) + 64 <= 64 * m_listed;
        *out++ = m_edges[m_head];
    }
    m_head = 0;
    const size_t stop = std::min(last + 1, m_listed + LIST_WORDS);
#if defined(__SSE2__)
    const __m128i eight = _mm_set1_epi16(8);
#endif
    for (size_t w = m_listed; w < stop; ++w) {
        const uint64_t spaces = m_spaces[w];
        careful = careful || spaces == 0;
        // Bit i: byte i differs from the byte before it in being white space.
        const uint64_t edges = spaces ^ ((spaces << 1) | m_spaceBefore);
        m_spaceBefore = spaces >> 63;
        // A byte of the bits at a time, its places from the table written whole: the ones
        // past its count are overwritten by the next byte's.
#if defined(__SSE2__)
        __m128i base = _mm_set1_epi16(int16_t(uint16_t(64 * w)));
        for (int k = 0; k < 8; ++k) {
            const unsigned bits = unsigned(edges >> (8 * k)) & 0xFF;
            const __m128i places = _mm_load_si128(reinterpret_cast<const __m128i*>(kBitPlaces.place[bits]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(places, base));
            out += kBitPlaces.count[bits];
            base = _mm_add_epi16(base, eight);
        }
#else
        for (int k = 0; k < 8; ++k) {
            const unsigned bits = unsigned(edges >> (8 * k)) & 0xFF;
            for (int i = 0; i < 8; ++i)
                out[i] = uint16_t(64 * w + 8 * k + kBitPlaces.place[bits][i]);
            out += kBitPlaces.count[bits];
        }
#endif
    }
    m_listed = stop;
    m_tail = uint32_t(out - m_edges.get());
    // The last token of the buffer may go on in the file: it goes the careful way.
    m_ready = careful ? 0 : stop == last + 1 && !m_eof && m_tail >= 2 ? m_tail - 2 : m_tail;
    return true;
}

bool StlTextTokenizer::NextSlowly(std::string_view& token)
{
    for (;;) {
        if (m_head + 1 >= m_tail) {
            if (ListEdges())
                continue;
            if (m_eof || !Refill(m_size, 0))
                return false;
            continue;
        }
        const uint32_t begin = m_edges[m_head], end = m_edges[m_head + 1];
        if (end - begin > MAX_TOKEN) {
            // A long run is handed out in pieces; the rest starts a token of its own.
            m_edges[m_head] = uint16_t(begin + MAX_TOKEN);
            m_pos = begin + MAX_TOKEN;
            token = std::string_view(m_buffer.get() + begin, MAX_TOKEN);
            return true;
        }
        if (end == m_size && !m_eof) {
            // The token may go on in the file: moved to the front with more text behind it.
            Refill(begin, m_size - begin);
            continue;
        }
        m_head += 2;
        m_pos = end;
        token = std::string_view(m_buffer.get() + begin, end - begin);
        return true;
    }
}

bool StlTextTokenizer::Next(std::string& token)
{
    std::string_view view;
    const bool found = Next(view);
    token.assign(view);
    return found;
}

bool StlTextTokenizer::SkipTo(const char* keyword)
{
    std::string_view token;
    while (Next(token))
        if (EqualsNoCase(token, keyword))
            return true;
    return false;
}

bool StlTextTokenizer::ReadNumbers(float out[3])
{
    for (int i = 0; i < 3; ++i) {
        std::string_view token;
        if (!Next(token))
            return false;
        float v;
        const char* const end = token.data() + token.size();
        const char* stop = nullptr;
        const std::errc e = ParseStlNumberPadded(token.data(), end, v, &stop);
        if (e == std::errc() && stop == end) {
            out[i] = v;
        } else if (e == std::errc::result_out_of_range && stop == end) {
            out[i] = std::numeric_limits<float>::infinity(); // refused by the reader
        } else {
            // "1O" reads as 1 to the library: only a whole token is a number.
            if (m_unreadable++ == 0) {
                m_firstUnreadable = GetPosition() - int64_t(token.size());
                m_firstUnreadableText.assign(token.substr(0, 40));
            }
        }
    }
    return true;
}

// ---- writing ----

namespace {
double Units()
{
    return std::trunc(StdBase::MInternalUnits::Get());
}
} // namespace

namespace {
// " %.<precision>f" of v in the C locale.
bool AppendFixed(std::string& out, double v, int precision)
{
    char buf[400];
    buf[0] = ' ';
    const auto r = std::to_chars(buf + 1, buf + sizeof buf, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc())
        return false;
    out.append(buf, size_t(r.ptr - buf));
    return true;
}
} // namespace

bool AppendAsciiStlFacet(const MStlTriangle* t, std::string& out)
{
    if (t->HasCoincidentCorners())
        return false;
    const size_t mark = out.size();
    const double u = Units();
    bool ok = true;
    out += "facet normal";
    for (float n : t->normal)
        ok = AppendFixed(out, double(n), 6) && ok;
    out += "\nouter loop\r\n";
    for (const MStlPoint* p : t->points) {
        out += "vertex";
        ok = AppendFixed(out, p->x / u, 8) && AppendFixed(out, p->y / u, 8) && AppendFixed(out, p->z / u, 8) && ok;
        out += '\n';
    }
    out += "endloop\r\nendfacet\n";
    if (!ok)
        out.resize(mark);
    return ok;
}

bool WriteAsciiStlFacet(const MStlTriangle* t, MFile& file)
{
    std::string s;
    if (!AppendAsciiStlFacet(t, s))
        return false;
    return file.WRITE(s.data(), unsigned(s.size())) == s.size();
}

namespace {
constexpr size_t FACETS_PER_BLOCK = 4096;
} // namespace

MStlBinaryWriter::MStlBinaryWriter(MFile* file, bool writeColours)
    : m_state(file ? 1 : 0), m_writeColours(writeColours), m_file(file), m_start(file ? std::max<int64_t>(0, file->TELL()) : 0)
{
}

MStlBinaryWriter::MStlBinaryWriter(bool writeColours) : m_writeColours(writeColours) {}

MStlBinaryWriter::~MStlBinaryWriter()
{
    if (m_state == 2 && m_file)
        Close();
    if (m_ownsFile)
        delete m_file;
}

void MStlBinaryWriter::SetFileName(const wchar_t* path)
{
    if (!m_name)
        m_name = std::make_unique<MFileName>();
    *m_name = MFileName(path);
}

bool MStlBinaryWriter::Open()
{
    auto file = std::make_unique<MFile>(262144);
    if (!m_name || !file->OPEN_WRITE(*m_name)) {
        file->CLOSE();
        m_state = 3;
        return false;
    }
    if (m_ownsFile)
        delete m_file;
    m_file = file.release();
    m_ownsFile = true;
    m_start = 0;
    m_state = 1;
    m_count = 0;
    return true;
}

bool MStlBinaryWriter::WriteHeader(MStlBase* mesh, const MStlMaterial& material)
{
    if (!m_file)
        return false;
    char header[84];
    std::memset(header, ' ', 80);
    size_t position = 0;
    mesh->WriteHeaderAttributes(header, position, m_writeColours, 80);
    const unsigned char zero[4] = {0, 0, 0, 0};
    if (m_file->WRITE(header, 80) != 80 || m_file->WRITE(zero, 4) != 4)
        return false;
    if (m_writeColours)
        m_headerMaterial = material;
    m_state = 2;
    return true;
}

uint16_t MStlBinaryWriter::FacetColorWord(MStlBase* mesh, const MStlTriangle* t) const
{
    uint32_t c = *t->GetColor();
    const uint32_t partColour = mesh->GetDisplayAttributes().colour & 0xFFFFFFu;
    if ((c & 0x80000000u) && partColour != (m_headerMaterial.diffuse & 0xFFFFFFu))
        c = partColour;
    return PackStlFacetColor(c);
}

bool MStlBinaryWriter::FlushBlock()
{
    if (!m_blockUsed)
        return true;
    const bool ok = m_file->WRITE(m_block.get(), unsigned(m_blockUsed)) == m_blockUsed;
    m_blockUsed = 0;
    return ok;
}

// Room for one more 50-byte record, null when the block cannot be written or the count
// would no longer fit its 32 bits.
unsigned char* MStlBinaryWriter::NextRecord()
{
    if (m_count == UINT32_MAX)
        return nullptr;
    if (!m_block)
        m_block.reset(new unsigned char[FACETS_PER_BLOCK * 50]);
    if (m_blockUsed == FACETS_PER_BLOCK * 50 && !FlushBlock())
        return nullptr;
    unsigned char* r = m_block.get() + m_blockUsed;
    m_blockUsed += 50;
    ++m_count;
    return r;
}

bool MStlBinaryWriter::WriteTriangle(MStlBase* mesh, const MStlTriangle* t, double scale)
{
    if (!m_file)
        return false;
    if (t->HasCoincidentCorners())
        return true;
    unsigned char* r = NextRecord();
    if (!r)
        return false;
    for (int i = 0; i < 3; ++i)
        PutLEFloat(r + 4 * i, t->normal[i]);
    const double d = Units() * scale;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* p = t->points[k];
        PutLEFloat(r + 12 + 12 * k, float(p->x / d));
        PutLEFloat(r + 16 + 12 * k, float(p->y / d));
        PutLEFloat(r + 20 + 12 * k, float(p->z / d));
    }
    const uint16_t w = m_writeColours ? FacetColorWord(mesh, t) : 0;
    PutLE(r + 48, w, 2);
    return true;
}

bool MStlBinaryWriter::WriteStoredTriangles(MStlBase* mesh, double scale)
{
    if (!m_file)
        return false;
    MStlHybrid& h = mesh->GetHybrid();
    if (h.GetState() == MStlStorageState::Standard)
        return true;
    const double d = Units() * scale;
    auto* colours = m_writeColours ? mesh->GetTriangleColors().GetMask() : nullptr;
    uint32_t index = 0;
    bool ok = true;
    h.VisitTriangles([&](const int32_t c[9]) {
        const uint32_t stored = index++;
        if (!ok)
            return;
        unsigned char* r = NextRecord();
        if (!r) {
            ok = false;
            return;
        }
        // (p1 - p0) x (p2 - p1) in double; zero for a degenerate triangle.
        const double ux = double(c[3]) - c[0], uy = double(c[4]) - c[1], uz = double(c[5]) - c[2];
        const double vx = double(c[6]) - c[3], vy = double(c[7]) - c[4], vz = double(c[8]) - c[5];
        double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i)
            PutLEFloat(r + 4 * i, len > 0 ? float(n[i] / len) : 0.0f);
        for (int i = 0; i < 9; ++i)
            PutLEFloat(r + 12 + 4 * i, float(c[i] / d));
        uint16_t w = 0;
        if (m_writeColours)
            w = PackStlFacetColor(colours && stored < colours->GetCount() ? colours->GetInfoAt(stored) : 0x80FFFFFFu);
        PutLE(r + 48, w, 2);
        if (m_progress)
            m_progress->IncValue();
    });
    return ok;
}

bool MStlBinaryWriter::WriteMesh(MStlBase* mesh, double scale)
{
    if (m_state == 0 && !Open())
        return false;
    if (m_state == 1) {
        const MStlDisplayAttributes& a = mesh->GetDisplayAttributes();
        MStlMaterial m;
        m.ambient = a.material0;
        m.diffuse = a.colour;
        m.specular = a.material2;
        m.emissive = a.material3;
        m.shininess = a.materialValue;
        m.hasColour = a.hasColour;
        WriteHeader(mesh, m);
    }
    if (m_state != 2)
        return false;
    bool ok = true;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (ok && !WriteTriangle(mesh, t, scale))
            ok = false;
        if (m_progress)
            m_progress->IncValue();
    });
    if (ok)
        ok = WriteStoredTriangles(mesh, scale);
    return FlushBlock() && ok;
}

bool MStlBinaryWriter::WriteFacetCount()
{
    if (!m_file || !FlushBlock())
        return false;
    const int64_t end = m_file->TELL();
    unsigned char count[4];
    PutLE(count, m_count);
    const bool ok = m_file->SEEK(m_start + 80, 0) && m_file->WRITE(count, 4) == 4;
    return m_file->SEEK(end, 0) && ok;
}

void MStlBinaryWriter::Close()
{
    if (!m_file)
        return;
    if (!WriteFacetCount())
        return;
    m_state = 3;
    // A caller's stream stays open: it may hold more than this STL.
    if (m_ownsFile) {
        m_file->CLOSE();
        delete m_file;
        m_ownsFile = false;
    }
    m_file = nullptr;
}
