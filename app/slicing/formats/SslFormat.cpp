/*
 * Reads and writes layered SSL text, converting between decimal numbers in the file and integer
 * internal units. The header comes first, because it settles m_unitsPerMillimetre, the scale that
 * all later conversions use. ReadLayerTable then walks the body once, noting where each layer
 * starts and how far its points reach, and ReadLayerContours reads a single layer from such a
 * position. Both take words from a WordReader, which reads ahead in blocks, so they seek back when
 * a word must stay unread. Writing builds each layer as one string and marks its position, and
 * FinishWrite assembles the final file.
 */
#include "slicing/formats/SslFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

// Takes the space and the five control characters from tab to carriage return, whatever the
// process locale is.
inline bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
// Changes ASCII letters only, so the bytes of a UTF-8 character pass through as they are.
inline char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (Upper(a[k]) != Upper(b[k]))
            return false;
    return true;
}

// White-space separated words of the file from a position, read a block at a time; each
// word knows where it starts and ends, so a reader can seek back to either.
class WordReader {
public:
    explicit WordReader(MFile& file) : m_file(file) {}

    // Drops the buffered block, so the next Peek reads afresh from `position`. Without this call
    // the reader assumes that the file stands at 0.
    bool Seek(int64_t position)
    {
        m_start = position;
        m_used = m_size = 0;
        return m_file.SEEK(position, SEEK_SET);
    }
    // The next word; false at the end of the file or for a word longer than MAX_WORD (then
    // `tooLong` is set and the word's bytes are consumed).
    bool Next(std::string_view& word)
    {
        // An int, not a char, so that the end of the file (-1) stays apart from every byte, which
        // Peek returns as 0 to 255.
        int c;
        while ((c = Peek()) >= 0 && IsSpace(char(c)))
            ++m_used;
        if (c < 0)
            return false;
        wordStart = Position();
        size_t n = 0;
        bool overlong = false;
        while ((c = Peek()) >= 0 && !IsSpace(char(c))) {
            if (n < SslFormat::MAX_WORD)
                m_word[n++] = char(c);
            else
                overlong = true;
            ++m_used;
        }
        wordEnd = Position();
        if (overlong) {
            tooLong = true;
            return false;
        }
        // The view points into m_word, which the next call overwrites. A caller has to use or
        // convert a word before asking for another.
        word = std::string_view(m_word, n);
        return true;
    }
    // Counts consumed bytes, not the file's own position, which is ahead by the unread part of the
    // block. Ten bytes into the second full block this is 16384 + 10 = 16394.
    int64_t Position() const { return m_start + int64_t(m_used); }

    int64_t wordStart = 0;
    int64_t wordEnd = 0;
    bool tooLong = false;

private:
    int Peek()
    {
        // m_start moves on by the old block's size before the refill, so Position() gives the same
        // value on both sides of it. At the end of the file m_size becomes 0, and further calls
        // add nothing to m_start.
        if (m_used == m_size) {
            m_start += int64_t(m_size);
            m_used = 0;
            m_size = m_file.READ(m_buffer, unsigned(sizeof m_buffer));
            if (m_size == 0)
                return -1;
        }
        return static_cast<unsigned char>(m_buffer[m_used]);
    }

    MFile& m_file;
    char m_buffer[16384];
    char m_word[SslFormat::MAX_WORD];
    int64_t m_start = 0; // file position of m_buffer[0]
    size_t m_used = 0;
    size_t m_size = 0;
};

// The number a word starts with, as the C library's conversion takes it (the C locale
// whatever the process's), in single precision; 0 when it starts with none.
float WordNumber(std::string_view word)
{
    const char* p = word.data();
    const char* end = p + word.size();
    if (p != end && *p == '+')
        ++p;
    // The usual form, at most 15 digits with or without a point and no exponent: the digits
    // and the power of ten are exact doubles, so their one division gives the correctly
    // rounded value the general conversion gives, at a fraction of its cost.
    {
        // Example: "-12.50" gives digits 1250 and fraction 2, so 1250 / 100 = 12.5 and the result
        // is -12.5.
        const char* q = p;
        const bool negative = q != end && *q == '-';
        q += negative ? 1 : 0;
        uint64_t digits = 0;
        int count = 0, fraction = 0;
        bool point = false, any = false;
        for (; q != end; ++q) {
            if (*q >= '0' && *q <= '9') {
                any = true;
                // Leading zeros do not use up the 15 digits, but after the point they still count
                // as decimals: "0.005" ends with count 1 and fraction 3, which gives 5 / 1000.
                if (digits == 0 && *q == '0') {
                    fraction += point ? 1 : 0;
                    continue;
                }
                // Sixteen digits may exceed what a double holds exactly, so such a word is left to
                // the general conversion.
                if (++count > 15)
                    break;
                digits = digits * 10 + uint64_t(*q - '0');
                fraction += point ? 1 : 0;
            } else if (*q == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        // Other text after the number simply ends it, as in "12mm", but an exponent changes the
        // value and needs the general conversion.
        const bool exponent = q != end && (*q == 'e' || *q == 'E');
        // 1e22 is the largest power of ten that is an exact double; the limit also keeps the index
        // inside kTens.
        if (any && count <= 15 && !exponent && fraction <= 22) {
            const double v = double(digits) / kTens[fraction];
            return float(negative ? -v : v);
        }
    }
    double value = 0;
    const auto r = std::from_chars(p, end, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a double is 0, as the C library's conversion gives it; too large is
        // the infinity of the sign, which no value fits.
        const std::string_view number(p, size_t(r.ptr - p));
        // The error code is the same for both directions, so the exponent's sign decides: "1e-400"
        // gives 0 and "1e400" gives infinity.
        const size_t e = number.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-')
            return 0.0f;
        return (p != end && *p == '-') ? -HUGE_VALF : HUGE_VALF;
    }
    return r.ec == std::errc() ? float(value) : 0.0f;
}

// Replaces what would break the header lines or be taken for a keyword there.
std::string HeaderName(const MFileName& name)
{
    std::string text = hvn::win::WideToUtf8(name.GET_FILE_EXT_PARTS() ? name.GET_FILE_EXT_PARTS() : L"");
    // The cast matters where char is signed: without it the bytes of non-ASCII UTF-8 characters
    // would be negative, compare below 0x20 and turn into underscores.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '(' || c == ')' || c == 0x7f)
            c = '_';
    return text;
}

// Only whole x, y pairs count, so an odd last value is dropped, and a run without a pair adds no
// contour.
void AddClosed(SliceLayerData& layer, const std::vector<int32_t>& values)
{
    const size_t points = values.size() / 2;
    if (points == 0)
        return;
    CONTOUR* c = slicefile::PrependClosedContour(layer.contours, values.data(), points);
    c->outer = 0;
    c->clockwise = 0;
}

// The points as segments between consecutive ones.
void AddOpen(SliceLayerData& layer, const std::vector<int32_t>& values, std::vector<int32_t>& run)
{
    // Three points make two segments, so `run` receives 8 values, four per segment. A single point
    // spans no segment and adds nothing.
    const size_t points = values.size() / 2;
    if (points < 2)
        return;
    // `run` belongs to the caller, so one buffer can serve all the polylines of a layer.
    slicefile::SegmentsBetween(values.data(), points, run);
    // A failed append leaves as an exception, so it does not look like a malformed file, which the
    // readers report as false.
    if (!AddPolyline(&layer.polylines, run.data(), int32_t(run.size()), 0))
        throw std::bad_alloc();
}

} // namespace

// Keeps the base class's units before any header changes them; ReadHeader and IsMillimetreFile
// need the original value.
SslFormat::SslFormat() : m_processUnits(m_unitsPerMillimetre) {}

bool SslFormat::OpenRead(const MFileName& name)
{
    m_fileName = name;
    m_writing = false;
    return m_file.OPEN_READ(name);
}

bool SslFormat::OpenWrite(const MFileName& name)
{
    m_fileName = name;
    m_writing = true;
    // Marks from an earlier file would give positions that mean nothing in the new one.
    m_marks.clear();
    return m_file.OPEN_WRITE(name);
}

bool SslFormat::Close()
{
    return CloseFile();
}

bool SslFormat::ReadHeader()
{
    MFile& f = m_file;
    if (!f.SEEK(0, SEEK_SET) || !SearchBytes(f, "SLICES()", MAX_TEXT_HEADER_BYTES, false))
        return false;
    const int64_t p = f.TELL();
    f.SEEK(0, SEEK_SET);
    const int32_t mm = m_processUnits;
    // One inch is 25.4 mm, so 1000 units per millimetre give 25400 per inch. Both scales start
    // from m_processUnits, not from the last result, so reading a header twice does not multiply
    // twice.
    const int32_t inch = int32_t(std::lround(double(mm) * 25.4));
    m_unitsPerMillimetre = inch;
    if (SearchBytes(f, "UNITS(", p, false)) {
        char text[256];
        // The search leaves the file just after "UNITS(", so `left` is the room up to the end of
        // "SLICES()". The clamp keeps the read inside both that room and the buffer.
        const int64_t left = p - f.TELL();
        const unsigned n = f.READ(text, unsigned(std::clamp<int64_t>(left, 0, int64_t(sizeof text))));
        const std::string_view all(text, n);
        const std::string_view units = all.substr(0, all.find(')'));
        if (units != "INCH")
            m_unitsPerMillimetre = mm;
    }
    f.SEEK(p, SEEK_SET);
    // Moves past each further ")" until no more follows within the search range, so that a "Z" in
    // bracketed text there is not taken for the first layer.
    int64_t begin = p;
    while (SearchBytes(f, ")", 65536, true))
        begin = f.TELL();
    f.SEEK(begin, SEEK_SET);
    // Either case, as the scan takes a layer word.
    if (SearchBytes(f, "Z", -1, false))
        f.SEEK(-1, SEEK_CUR);
    // Finding no "Z" is not an error: a sound header without layers is accepted.
    return true;
}

bool SslFormat::ReadLayerTable(SliceLayerTable& table)
{
    MFile& f = m_file;
    if (!ReadHeader())
        return false;
    const float scale = float(m_unitsPerMillimetre);
    const int64_t start = f.TELL();
    const int64_t size = f.SIZE();
    IStatusCallback::STATUS_BEGIN(double(start), double(size), L"Scanning file %s", m_fileName.GET());
    WordReader words(f);
    words.Seek(start);
    FileValueBox overall, running;
    SliceLayerEntry* current = nullptr;
    int64_t counter = 0;
    bool ok = true;
    // The layer's box in integer units once per layer, not once per value.
    bool measured = false;
    // Folds the finished layer's box into its entry and into the overall box. `measured` makes it
    // harmless to call again, since a layer without new coordinates returns true at once. False
    // means that the box does not fit the internal units.
    const auto flush = [&] {
        if (!measured || !current || running.Empty())
            return true;
        measured = false;
        // The assignment below replaces the whole entry, so the layer's file position has to be
        // carried across it.
        const int64_t keep = current->position;
        SliceLayerEntry box;
        if (!running.Into(scale, box))
            return false;
        *current = box;
        current->position = keep;
        overall.Add(running);
        return true;
    };
    std::string_view w;
    while (ok) {
        if (!words.Next(w)) {
            // A file without "END" ends its last layer at its end; an overlong word is no file
            // of this kind.
            ok = !words.tooLong;
            break;
        }
        const char first = Upper(w[0]);
        // A layer ends only where the next one or "END" starts, so its box must be stored before
        // `current` and `running` are replaced.
        if ((first == 'Z' || (first == 'E' && w.size() >= 3 && Upper(w[1]) == 'N' && Upper(w[2]) == 'D')) &&
            !flush()) {
            ok = false;
            break;
        }
        if (first == 'Z') {
            const int64_t position = words.wordStart;
            std::string_view height;
            int32_t z = 0;
            // The height is converted before the next word is read, as both would share the
            // reader's one word buffer.
            if (!words.Next(height) || !ToInternalFloat(WordNumber(height), scale, z)) {
                ok = false;
                break;
            }
            std::string_view thickness;
            // The thickness is not used. A file that stops right after the height still gets its
            // layer; only an overlong word fails.
            if (!words.Next(thickness) && words.tooLong) {
                ok = false;
                break;
            }
            current = &table.Start(z, position);
            running = FileValueBox();
            counter = 0;
            IStatusCallback::STATUS_COUNT(double(position));
        } else if (first == 'E' && w.size() >= 3 && Upper(w[1]) == 'N' && Upper(w[2]) == 'D') {
            f.SEEK(words.wordStart, SEEK_SET);
            break;
        } else if (first == 'C' || first == 'O') {
            // Asked once per run end, which keeps the check out of the coordinate path. The early
            // return has to close the status display itself.
            if (IStatusCallback::STATUS_GET_ABORT()) {
                IStatusCallback::STATUS_END();
                return false;
            }
            // Restarting the count keeps an odd number of values in one run from swapping x and y
            // in the next.
            counter = 0;
        } else {
            // Coordinates before the first layer belong to none and widen nothing.
            const float v = WordNumber(w);
            if (current) {
                if (counter % 2 == 0)
                    running.X(v);
                else
                    running.Y(v);
                measured = true;
            }
            ++counter;
        }
    }
    // Stores the last layer when the file ended without "END"; after an "END" the flush has
    // already happened and this one does nothing. The overall box then goes into the table.
    ok = ok && flush() && overall.Into(scale, table);
    IStatusCallback::STATUS_END();
    return ok;
}

bool SslFormat::ReadLayerContours(SliceLayerData& layer, bool)
{
    MFile& f = m_file;
    const float scale = float(m_unitsPerMillimetre);
    WordReader words(f);
    // Starts at the file's current position, so the caller has to seek to the layer first.
    words.Seek(f.TELL());
    std::string_view w;
    if (!words.Next(w) || !EqualsNoCase(w, "Z"))
        return false;
    std::string_view height;
    if (!words.Next(height) || !ToInternalFloat(WordNumber(height), scale, layer.value))
        return false;
    if (!words.Next(w) && words.tooLong)
        return false;
    std::vector<int32_t> values, run;
    bool ok = true;
    while (true) {
        if (!words.Next(w)) {
            ok = !words.tooLong;
            break;
        }
        if (EqualsNoCase(w, "Z") || EqualsNoCase(w, "END")) {
            // The reader has buffered beyond this word, so the file is put back to it and the next
            // layer or the footer can be read from there.
            f.SEEK(words.wordStart, SEEK_SET);
            break;
        }
        if (w == "C" || w == "O") {
            // A run the layer's 32-bit counts cannot hold is a damaged file, not a shorter run.
            if (values.size() / 2 * 4 > size_t(INT32_MAX)) {
                ok = false;
                break;
            }
            if (w == "C")
                AddClosed(layer, values);
            else
                AddOpen(layer, values, run);
            // Also cleared when the run was too short to add, so its values cannot leak into the
            // next one.
            values.clear();
        } else {
            int32_t v = 0;
            if (!ToInternalFloat(WordNumber(w), scale, v)) {
                ok = false;
                break;
            }
            values.push_back(v);
        }
    }
    // Runs after a failure too, so the bounds match whatever contours were added.
    UpdateListContourBounds(&layer);
    return ok;
}

bool SslFormat::ReadFooter()
{
    return SearchBytes(m_file, "END\n", -1, true);
}

std::string SslFormat::HeaderText() const
{
    return "Slice V0\nFILE(0," + HeaderName(m_fileName) + ")\n" + (IsMillimetreFile() ? "UNITS(MM)\n" : "UNITS(INCH)\n") +
           "SLICES()\n";
}

bool SslFormat::WriteHeader()
{
    return PutText(m_file, HeaderText());
}

bool SslFormat::WriteLayer(SliceLayerData& layer, int32_t, bool withLayerLine)
{
    const char* pointFormat = IsMillimetreFile() ? "%.2f %.2f\n" : "%.4f %.4f\n";
    // Goes through float because the reader scales in single precision; both directions then use
    // the same factor.
    const double scale = double(float(m_unitsPerMillimetre));
    MarkPosition();
    std::string out;
    if (withLayerLine)
        out += hvn::win::FormatA("Z %f %f\n", double(layer.value) / scale,
                                 double(m_parameters.sliceThickness) / scale);
    const auto point = [&](const char* format, int32_t x, int32_t y) {
        out += hvn::win::FormatA(format, double(x) / scale, double(y) / scale);
    };
    for (const CONTOUR* c = layer.contours.head; c; c = c->next) {
        if (c->count <= 0 || !c->points)
            continue;
        const int32_t n = c->count;
        // Writes all points but the last, which follows only if it differs from the first: A, B,
        // C, A comes out as A, B, C. A one-point contour equals its own start and needs the n == 1
        // case to be written at all.
        for (int32_t k = 0; k + 1 < n; ++k)
            point(pointFormat, c->points[k].x, c->points[k].y);
        const CONTOUR_POINT& last = c->points[n - 1];
        if (n == 1 || last.x != c->points[0].x || last.y != c->points[0].y)
            point(pointFormat, last.x, last.y);
        out += "C\n";
    }
    for (const POLYLINE* p = layer.polylines.head; p; p = p->next) {
        // Each segment is four values, the start's x and y and then the end's; an incomplete last
        // group is ignored.
        const int32_t segments = p->data ? p->count / 4 : 0;
        if (segments <= 0)
            continue;
        const int32_t* d = p->data;
        point("%f %f\n", d[0], d[1]);
        for (int32_t s = 0; s < segments; ++s) {
            const int32_t* seg = d + 4 * s;
            point(pointFormat, seg[2], seg[3]);
            // seg[4] and seg[5] are the next segment's start, which exists only while s + 1 <
            // segments. Segments (0,0)-(1,0), (1,0)-(1,1), (5,5)-(6,5) give one run of three
            // points and, after an "O", another of two.
            if (s + 1 < segments && (seg[4] != seg[2] || seg[5] != seg[3])) {
                out += "O\n";
                point(pointFormat, seg[4], seg[5]);
            }
        }
        out += "O\n";
    }
    return PutText(m_file, out);
}

bool SslFormat::WriteFooter()
{
    return PutText(m_file, "END\n");
}

bool SslFormat::FinishWrite()
{
    if (!m_file.IS_OPEN())
        return false;
    return FinishIntoSibling(m_fileName, HeaderText(), true);
}
