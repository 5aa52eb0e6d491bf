/*
 * Holds the building blocks that slice-file readers and writers share: byte search, packed
 * integers, little-endian output, side-file names and contour preparation. Readers find their
 * place with SearchBytes or ReadRecordHead and hand geometry to a LayerSink, which either fills a
 * slice or, without one, only measures into a summary. A sink takes contours through NewContour
 * and the point calls, vectors through EnsureBlock and the vector calls, and ends with Finish.
 * Writers pass contours through WrittenContourPoints and append to a string that PutText sends to
 * the file.
 */
#include "slicing/formats/SliceFileCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <cstdlib>
#include <cwctype>
#include <utility>

#include "platform/win/CodePage.h"

#include "slicing/slicer/MSliceTargets.h"

namespace slicefile {

namespace {

// Folds ASCII letters only, whatever the locale, so bytes from 0x80 up compare exactly.
unsigned char Fold(unsigned char c, bool caseSensitive)
{
    return !caseSensitive && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Names the system keeps for devices, with any extension: opening one reads no file.
bool IsDeviceName(const std::string& name)
{
    // Only the part before the first dot counts, without trailing blanks: "nul .txt" is refused
    // like "NUL". "COM1.sli" is refused too, but "COM10" is an ordinary name.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '0' &&
           base[3] <= '9';
}

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::towlower(a[k]) != std::towlower(b[k]))
            return false;
    return true;
}

} // namespace

// Returns the stored name placed in the naming file's folder, or an empty string when the name is
// refused. "b.sli" named by "jobs\a.sli" gives "jobs\b.sli"; a naming file without a folder gives
// the bare name.
std::wstring SideFilePath(const std::wstring& namingFile, std::string_view stored, bool utf8)
{
    // Data from a file can name no file elsewhere, nor a device.
    constexpr std::string_view kRefused("/\\:\0", 4);
    if (stored.empty() || stored == "." || stored == ".." || stored.find_first_of(kRefused) != std::string_view::npos ||
        IsDeviceName(std::string(stored)))
        return std::wstring();
    const size_t folderEnd = namingFile.find_last_of(L"/\\");
    const std::wstring wide = utf8 ? hvn::win::Utf8ToWide(stored) : hvn::win::AnsiToWide(stored);
    // The naming file as its own side file would send a reader back and forth over it
    // without end.
    if (wide.empty() ||
        SameNameIgnoringCase(wide, folderEnd == std::wstring::npos ? namingFile : namingFile.substr(folderEnd + 1)))
        return std::wstring();
    return (folderEnd == std::wstring::npos ? std::wstring() : namingFile.substr(0, folderEnd + 1)) + wide;
}

// On success the file stands right behind the match; on failure it has moved on, so callers must
// seek before searching again. `limit` counts bytes from the current position, and a negative one
// means up to the end of the file. An empty pattern matches at once without moving.
bool SearchBytes(MFile& file, std::string_view pattern, int64_t limit, bool caseSensitive)
{
    const size_t m = pattern.size();
    if (m == 0)
        return true;
    std::vector<unsigned char> p(m);
    for (size_t i = 0; i < m; ++i)
        p[i] = Fold(static_cast<unsigned char>(pattern[i]), caseSensitive);
    // Failure links, so that no byte is read twice.
    std::vector<size_t> fail(m, 0);
    // fail[i] is the length of the longest proper prefix of the pattern that also ends at i; "aab"
    // gives 0, 1, 0.
    for (size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && p[i] != p[k])
            k = fail[k - 1];
        if (p[i] == p[k])
            ++k;
        fail[i] = k;
    }
    int64_t budget = limit < 0 ? INT64_MAX : limit;
    const int64_t start = file.TELL();
    int64_t consumed = 0;
    // Kept from chunk to chunk, so a match may straddle two reads.
    size_t matched = 0;
    unsigned char chunk[65536];
    while (budget > 0) {
        const unsigned want = unsigned(std::min<int64_t>(budget, sizeof chunk));
        const unsigned got = file.READ(chunk, want);
        if (got == 0)
            return false;
        for (unsigned i = 0; i < got; ++i) {
            const unsigned char c = Fold(chunk[i], caseSensitive);
            // Falls back to the longest prefix still matching. Looking for "aab" in "aaab", the
            // third a drops `matched` from 2 to 1 and then raises it to 2, and the b completes the
            // match.
            while (matched > 0 && c != p[matched])
                matched = fail[matched - 1];
            // The chunk was read ahead of the match, so the position is worked out from the start
            // and set back.
            if (c == p[matched] && ++matched == m)
                return file.SEEK(start + consumed + i + 1, 0);
        }
        consumed += got;
        budget -= got;
        if (got < want)
            return false;
    }
    return false;
}

// Gives 0 rather than a negative number when the position is beyond the end, and 0 for a closed
// file.
int64_t BytesLeft(MFile& file)
{
    if (!file.IS_OPEN())
        return 0;
    const int64_t size = file.SIZE();
    const int64_t pos = file.TELL();
    return size > pos ? size - pos : 0;
}

bool PutText(MFile& file, std::string_view text)
{
    // The stream takes at most 32 bits of bytes at a time.
    constexpr size_t CHUNK = size_t(1) << 30;
    for (size_t at = 0; at < text.size(); at += CHUNK) {
        const size_t n = std::min(CHUNK, text.size() - at);
        if (file.WRITE(text.data() + at, unsigned(n)) != n)
            return false;
    }
    return true;
}

// The top three bits of the first byte tell how many bytes follow, its low five bits are the
// highest bits of the value, and the rest come highest byte first. 0x21 0x2C has one byte
// following and reads as 1 * 256 + 44 = 300. `value` and `left` change only on success, and `left`
// is lowered without being compared with 0.
bool ReadPacked(MFile& file, uint64_t& value, int64_t* left)
{
    unsigned char first = 0;
    if (file.READ(&first, 1) != 1)
        return false;
    const unsigned follow = first >> 5;
    unsigned char rest[7];
    if (follow && file.READ(rest, follow) != follow)
        return false;
    uint64_t v = first & 0x1F;
    for (unsigned i = 0; i < follow; ++i)
        v = (v << 8) | rest[i];
    value = v;
    if (left)
        *left -= 1 + follow;
    return true;
}

// Leaves the file at the payload. When the length can't be read, `type` has already been set.
bool ReadRecordHead(MFile& file, uint64_t& type, uint64_t& length)
{
    return ReadPacked(file, type) && ReadPacked(file, length);
}

// A payload of 300 bytes with type 5 is written as 0x05, then 0x21 0x2C, then the payload.
void AppendRecord(std::string& out, uint64_t type, std::string_view payload)
{
    AppendPacked(out, type);
    AppendPacked(out, payload.size());
    out.append(payload);
}

namespace {

// Stores the lowest byte first by shifting, so the result does not depend on the machine's byte
// order.
inline void Store32(char* p, uint32_t v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char(v >> 24);
}

inline uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

} // namespace

void AppendFloat(std::string& out, float value) { AppendU32(out, FloatBits(value)); }

void AppendU16(std::string& out, uint16_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

void AppendU32(std::string& out, uint32_t value)
{
    const size_t at = out.size();
    out.resize(at + 4);
    Store32(out.data() + at, value);
}

void AppendScaledFloats(std::string& out, const int32_t* values, size_t count, double scale)
{
    const size_t at = out.size();
    out.resize(at + 4 * count);
    char* p = out.data() + at;
    // Divides in double and narrows to float once, at the end.
    for (size_t k = 0; k < count; ++k, p += 4)
        Store32(p, FloatBits(float(values[k] / scale)));
}

// Writes exactly `follow` further bytes, even where fewer would do: 5 with two of them becomes
// 0x40 0x00 0x05, which ReadPacked reads as 5. `follow` must be 0 to 7, and bits above 5 + 8 *
// follow are lost.
void AppendPackedWide(std::string& out, uint64_t value, int follow)
{
    out.push_back(char((follow << 5) | int((value >> (8 * follow)) & 0x1F)));
    for (int i = follow - 1; i >= 0; --i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

void AppendPacked(std::string& out, uint64_t value)
{
    int follow = 0;
    // Finds the shortest form: 31 fits in one byte, 32 needs two. Seven further bytes hold 61
    // bits, so values must stay below 2^61.
    while (follow < 7 && (value >> (8 * follow)) > 0x1F)
        ++follow;
    AppendPackedWide(out, value, follow);
}

// ---------------------------------------------------------------- layer sink

LayerSink::LayerSink(M2DSlice* slice, M2DSliceLayerSummary& s) : summary(s), m_slice(slice)
{
    m_builder.Start(&summary, nullptr);
    if (m_slice) {
        m_contours = m_slice->EditContours();
        m_vectors = m_slice->EditVectors();
        // Vectors first go to the block the slice already ends with, if it has one; EnsureBlock
        // starts another when the type differs.
        m_block = m_vectors->tail;
    }
}

LayerSink::~LayerSink()
{
    // Covers callers that leave early, by a return or an exception; the slice's height is then
    // left alone.
    if (!m_finished)
        Finish(false);
}

void LayerSink::NewContour(bool closed, bool outer)
{
    if (m_slice) {
        M2DSliceVectorTypeInfo border;
        border.type = M2DSliceVectorTypeInfo::Border;
        m_contour = m_contours->AddContour();
        m_contour->SetVectorType(border);
        m_contour->closed = closed;
        m_contour->outer = outer;
        return;
    }
    // The previous polyline has to be finished before the flags are set, or they would apply to
    // that one.
    m_builder.FinishPolyline();
    m_builder.SetPolylineClosed(closed);
    m_builder.SetPolylineOuter(outer);
}

void LayerSink::AddPoint(int32_t x, int32_t y)
{
    if (m_slice) {
        // Without a current contour the point is dropped.
        if (m_contour)
            m_contour->AddPoint(x, y);
        return;
    }
    m_builder.AddMeasuredPoint(x, y);
}

// `stride` counts integers from one point to the next, at least 2. A stride of 4 takes the first
// end of each vector in an x1 y1 x2 y2 list.
void LayerSink::AddPoints(const int32_t* xy, size_t count, size_t stride)
{
    const size_t end = count * stride;
    if (!m_slice) {
        for (size_t k = 0; k < end; k += stride)
            m_builder.AddMeasuredPoint(xy[k], xy[k + 1]);
        return;
    }
    if (M2DSliceContour* c = m_contour)
        for (size_t k = 0; k < end; k += stride)
            c->AddPoint(xy[k], xy[k + 1]);
}

void LayerSink::ExtendAll(const int32_t* xy, size_t count, size_t stride)
{
    // Starts from the bounds so far, so the box only ever widens and a count of 0 leaves it as it
    // was.
    int32_t minX = summary.minX, maxX = summary.maxX, minY = summary.minY, maxY = summary.maxY;
    const size_t end = count * stride;
    for (size_t k = 0; k < end; k += stride) {
        const int32_t x = xy[k], y = xy[k + 1];
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
    summary.minX = minX;
    summary.maxX = maxX;
    summary.minY = minY;
    summary.maxY = maxY;
}

// `count` is in vectors of four integers, hence twice as many points when measuring. When filling
// a slice, vectors without a current block are dropped, so EnsureBlock comes first.
void LayerSink::AddVectors(const int32_t* xyxy, size_t count)
{
    if (!m_slice) {
        ExtendAll(xyxy, 2 * count, 2);
        return;
    }
    if (!m_block || count == 0)
        return;
    const size_t at = m_block->size();
    m_block->resize(at + count);
    M2DSliceVector* out = m_block->data() + at;
    for (size_t k = 0; k < count; ++k)
        out[k] = {xyxy[4 * k], xyxy[4 * k + 1], xyxy[4 * k + 2], xyxy[4 * k + 3]};
}

// Joins consecutive points, each inner one ending a vector and starting the next: four points give
// three vectors. A single point gives nothing, not even when measuring.
void LayerSink::AddChain(const int32_t* xy, size_t count)
{
    if (count < 2)
        return;
    if (!m_slice) {
        ExtendAll(xy, count, 2);
        return;
    }
    if (!m_block)
        return;
    const size_t at = m_block->size();
    m_block->resize(at + count - 1);
    M2DSliceVector* out = m_block->data() + at;
    for (size_t k = 0; k + 1 < count; ++k)
        out[k] = {xy[2 * k], xy[2 * k + 1], xy[2 * k + 2], xy[2 * k + 3]};
}

// Lets a reader decide on closure after the points, when it has seen whether the last repeats the
// first.
void LayerSink::SetClosed(bool closed)
{
    if (m_slice) {
        if (m_contour)
            m_contour->closed = closed;
        return;
    }
    m_builder.SetPolylineClosed(closed);
}

// Compares with the current block only, so types A, B, A give three blocks and the order of the
// vectors is kept.
void LayerSink::EnsureBlock(const M2DSliceVectorTypeInfo& type)
{
    if (!m_slice)
        return;
    if (m_block && m_block->GetVectorType() == type)
        return;
    m_block = m_vectors->AddBlock();
    m_block->SetVectorType(type);
}

void LayerSink::DropEmptyLastBlock()
{
    // Only a block at the end of the list is removed. The block before it then becomes current and
    // may have another type, so EnsureBlock must be called before adding more vectors.
    if (m_slice && m_block && m_block->empty() && m_block == m_vectors->tail) {
        m_vectors->UnlinkBlock(m_block);
        delete m_block;
        m_block = m_vectors->tail;
    }
}

void LayerSink::Finish(bool setHeight)
{
    // Set first, so that the destructor does not finish a second time.
    m_finished = true;
    if (!m_slice) {
        m_builder.FinishPolyline();
        return;
    }
    m_contours.Release();
    m_vectors.Release();
    m_contour = nullptr;
    m_block = nullptr;
    if (!m_slice->AreBoundsValid())
        m_slice->UpdateBounds();
    if (setHeight) {
        M2DSliceZRange range = m_slice->GetZRange();
        range.height = summary.height;
        range.UpdateLayerZRange();
        m_slice->SetZRange(range);
    }
}

void GridValues(std::vector<int32_t>& values, double grid)
{
    for (int32_t& v : values)
        v = GridValue(v, grid);
}

// Fills `xy` with the points to write, and returns false when too little remains: under two points
// for an open contour, under three or no area for a closed one. `material` is set only for a
// closed contour that is accepted. A `grid` of 0 or less leaves the coordinates unrounded.
bool WrittenContourPoints(const M2DSliceContour& contour, std::vector<int32_t>& xy, bool repeatFirst, bool* material,
                          double grid)
{
    xy.clear();
    xy.reserve(size_t(contour.pointCount) * 2 + 2);
    const M2DSliceContourPoint* p = contour.head;
    for (uint32_t k = 0; k < contour.pointCount; ++k, p = M2DSliceContour::Next(p)) {
        const int32_t x = grid > 0 ? GridValue(p->x, grid) : p->x;
        const int32_t y = grid > 0 ? GridValue(p->y, grid) : p->y;
        // Rounding to the grid can make neighbouring points equal; only the first of them is kept.
        if (xy.empty() || x != xy[xy.size() - 2] || y != xy[xy.size() - 1]) {
            xy.push_back(x);
            xy.push_back(y);
        }
    }
    const bool closed = contour.closed != 0;
    // Points at the end that repeat the first are removed, so that `n` counts real corners;
    // `repeatFirst` puts one back later.
    if (closed)
        while (xy.size() > 2 && xy[xy.size() - 2] == xy[0] && xy[xy.size() - 1] == xy[1])
            xy.resize(xy.size() - 2);
    const size_t n = xy.size() / 2;
    if (!closed)
        return n >= 2;
    MSliceOrientationSum sum;
    for (size_t k = 0; k < n; ++k)
        sum.Add(xy[2 * k], xy[2 * k + 1]);
    const int sign = sum.Sign(); // positive: clockwise seen from above
    if (n < 3 || sign == 0)
        return false;
    // A flag other than 0 or 1 leaves the choice to the direction: clockwise counts as material.
    // Since material is written counter-clockwise, such a contour is always reversed below.
    const bool outer = contour.outer == 0 || contour.outer == 1 ? contour.outer == 1 : sign > 0;
    if (material)
        *material = outer;
    // Material counter-clockwise (negative sum), holes clockwise.
    if ((sign < 0) != outer)
        for (size_t a = 0, b = n - 1; a < b; ++a, --b) {
            std::swap(xy[2 * a], xy[2 * b]);
            std::swap(xy[2 * a + 1], xy[2 * b + 1]);
        }
    if (repeatFirst) {
        xy.push_back(xy[0]);
        xy.push_back(xy[1]);
    }
    return true;
}

// Takes the first vector's start and then every end, so each vector must start where the one
// before it ends. `first` must be a valid index even for a count of 0.
void ChainPoints(const M2DSliceVectorBlock& block, size_t first, size_t count, std::vector<int32_t>& xy)
{
    xy.clear();
    xy.push_back(block[first].x1);
    xy.push_back(block[first].y1);
    for (size_t k = first; k < first + count; ++k) {
        xy.push_back(block[k].x2);
        xy.push_back(block[k].y2);
    }
}

CONTOUR* PrependClosedContour(CONTOUR_LAYER& layer, const int32_t* xy, size_t points)
{
    CONTOUR* c = new CONTOUR();
    // The points come from malloc and so must be released with free. At least one is requested,
    // because malloc may answer a size of 0 with null, which would look like a failure here.
    c->points = static_cast<CONTOUR_POINT*>(std::malloc(std::max<size_t>(1, points) * sizeof(CONTOUR_POINT)));
    if (!c->points) {
        delete c;
        throw std::bad_alloc();
    }
    c->count = int32_t(points);
    for (size_t k = 0; k < points; ++k)
        c->points[k] = {xy[2 * k], xy[2 * k + 1]};
    c->closed = 1;
    c->layer = &layer;
    PrependContour(&layer, c);
    return c;
}

// Three points give two segments, eight values. No closing segment is added; a closed contour
// needs its first point repeated at the end of `xy`.
void SegmentsBetween(const int32_t* xy, size_t points, std::vector<int32_t>& run)
{
    run.clear();
    if (points < 2)
        return;
    run.reserve(4 * (points - 1));
    for (size_t k = 1; k < points; ++k)
        run.insert(run.end(), {xy[2 * k - 2], xy[2 * k - 1], xy[2 * k], xy[2 * k + 1]});
}

} // namespace slicefile
