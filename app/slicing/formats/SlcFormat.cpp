/*
 * Reads and writes layered contour files made of a text header, a reserved block, a sampling table
 * and layers of float boundaries. Reading first scans the file into a table of layer positions and
 * boxes, and a layer's contours are later read from such a position. Writing appends layers while
 * gathering their heights and extents, which the footer and the front of the file need. Since the
 * front depends on totals known only at the end, Close puts it before the data already written.
 */
#include "slicing/formats/SlcFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "platform/win/Format.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

// Has no terminating zero, so each use must pass the length 3.
const char kHeaderEnd[] = {13, 10, 26};
constexpr int64_t kReservedBytes = 256;
// Stands where a layer's boundary count would be and ends the layer list.
constexpr uint32_t kTerminator = 0xFFFFFFFFu;

void AppendScaled(std::string& out, int32_t x, int32_t y, float units)
{
    AppendFloat(out, float(x) / units);
    AppendFloat(out, float(y) / units);
}

} // namespace

bool SlcFormat::OpenRead(const MFileName& name)
{
    m_fileName = name;
    m_writing = false;
    return m_file.OPEN_READ(name);
}

bool SlcFormat::OpenWrite(const MFileName& name)
{
    m_fileName = name;
    m_writing = true;
    return OpenEmptyForUpdate(name);
}

// Leaves the file at the sampling table's count byte, where ReadLayerTable goes on.
bool SlcFormat::ReadHeader()
{
    MFile& f = m_file;
    if (!f.SEEK(0, SEEK_SET) || !SearchBytes(f, std::string_view(kHeaderEnd, 3), MAX_TEXT_HEADER_BYTES, true))
        return false;
    const int64_t end = f.TELL();
    if (!f.SEEK(0, SEEK_SET))
        return false;
    // The search is limited to the header, so bytes in the layer data cannot match. The factor is
    // internal units per file unit: 254000 is 25.4 times 10000, despite the member's name.
    m_unitsPerMillimetre = SearchBytes(f, "INCH", end, false) ? 254000 : 10000;
    return f.SEEK(end, SEEK_SET) && BytesLeft(f) >= kReservedBytes && f.SEEK(kReservedBytes, SEEK_CUR);
}

bool SlcFormat::ReadLayerTable(SliceLayerTable& table)
{
    MFile& f = m_file;
    const int64_t start = f.TELL();
    const int64_t size = f.SIZE();
    IStatusCallback::STATUS_BEGIN(double(start), double(size), L"Scanning file %s", m_fileName.GET());
    // Every early exit has to end the status display that was begun above.
    const auto fail = [] {
        IStatusCallback::STATUS_END();
        return false;
    };
    if (!ReadHeader()) {
        IStatusCallback::STATUS_END();
        IStatusCallback::STATUS_WARNING(L"Error scanning header");
        return false;
    }
    const float scale = Scale();
    // The size is known: no file query per boundary.
    const auto left = [&] { return std::max<int64_t>(size - f.TELL(), 0); };
    uint8_t entries = 0;
    // Entries are four floats each and are skipped unread: 3 entries take 48 bytes.
    if (!Get(f, entries) || left() < int64_t(entries) * 16 || !f.SEEK(int64_t(entries) * 16, SEEK_CUR))
        return fail();
    FileValueBox overall;
    std::vector<float> xy;
    while (true) {
        // Taken before the height is read, because ReadLayerContours starts with the height.
        const int64_t position = f.TELL();
        float z = 0;
        uint32_t boundaries = 0;
        if (!Get(f, z) || !Get(f, boundaries))
            return fail();
        // Tested before the range check, which would reject this value as a count. The height in
        // front of it is not turned into a layer.
        if (boundaries == kTerminator)
            break;
        // Every boundary takes at least its two counts.
        if (boundaries > uint32_t(INT32_MAX) || int64_t(boundaries) * 8 > left())
            return fail();
        // Layers without boundaries get no table entry.
        if (boundaries > 0) {
            int32_t key = 0;
            if (!ToInternalFloat(z, scale, key))
                return fail();
            SliceLayerEntry entry;
            entry.position = position;
            FileValueBox layer;
            for (uint32_t b = 0; b < boundaries; ++b) {
                uint32_t vertices = 0, gaps = 0;
                // Checking the vertex count against the remaining bytes before the resize keeps a
                // damaged count from asking for more memory than the file could fill.
                if (!Get(f, vertices) || !Get(f, gaps) || int64_t(vertices) * 8 > left())
                    return fail();
                xy.resize(size_t(vertices) * 2);
                if (vertices > 0 && f.READ(xy.data(), unsigned(xy.size())) != xy.size())
                    return fail();
                for (size_t k = 0; k < xy.size(); k += 2) {
                    layer.X(xy[k]);
                    layer.Y(xy[k + 1]);
                }
            }
            if (!layer.IntoFloat(scale, entry))
                return fail();
            overall.Add(layer);
            table.Add(key, entry);
        }
        // Cancelling returns false just as a read error does; it is checked once per layer.
        if (IStatusCallback::STATUS_GET_ABORT())
            return fail();
        IStatusCallback::STATUS_COUNT(double(position));
    }
    const bool ok = overall.IntoFloat(scale, table);
    IStatusCallback::STATUS_END();
    return ok;
}

// The file must stand at a position stored by ReadLayerTable. The layer is read twice, first the
// counts and then the points, and the contours are built from loose segments.
bool SlcFormat::ReadLayerContours(SliceLayerData& layer, bool)
{
    MFile& f = m_file;
    const float scale = Scale();
    // One size query per layer, not one per boundary.
    const int64_t size = f.SIZE();
    const auto left = [&] { return std::max<int64_t>(size - f.TELL(), 0); };
    float z = 0;
    uint32_t boundaries = 0;
    if (!Get(f, z) || !ToInternalFloat(z, scale, layer.value) || !Get(f, boundaries) ||
        boundaries > uint32_t(INT32_MAX) || int64_t(boundaries) * 8 > left())
        return false;
    // Pass 1: the segment total sizes the array once.
    const int64_t first = f.TELL();
    int64_t segments = 0;
    for (uint32_t b = 0; b < boundaries; ++b) {
        uint32_t vertices = 0, gaps = 0;
        // The vertices are skipped here; a boundary of 5 vertices counts as 4 segments, or 16
        // values.
        if (!Get(f, vertices) || !Get(f, gaps) || int64_t(vertices) * 8 > left() ||
            !f.SEEK(int64_t(vertices) * 8, SEEK_CUR))
            return false;
        // A boundary of no vertex adds no segment (not minus one).
        segments += vertices > 0 ? int64_t(vertices) - 1 : 0;
    }
    // The contour builder counts its values in 32 bits.
    if (segments * 4 > int64_t(INT32_MAX))
        return false;
    std::vector<int32_t> values;
    try {
        values.resize(size_t(segments) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!f.SEEK(first, SEEK_SET))
        return false;
    std::vector<float> xy;
    std::vector<int32_t> p;
    size_t at = 0;
    for (uint32_t b = 0; b < boundaries; ++b) {
        uint32_t vertices = 0, gaps = 0;
        if (!Get(f, vertices) || !Get(f, gaps))
            return false;
        xy.resize(size_t(vertices) * 2);
        if (vertices > 0 && f.READ(xy.data(), unsigned(xy.size())) != xy.size())
            return false;
        // A single vertex was counted as no segment in the first pass, so it must add none here.
        if (vertices < 2)
            continue;
        // Each vertex converted once, then the end of one segment and the start of the next.
        p.resize(xy.size());
        for (size_t k = 0; k < xy.size(); ++k)
            if (!ToInternalFloat(xy[k], scale, p[k]))
                return false;
        // The second pass reads the counts again: a file changed in between holds more.
        if (values.size() - at < size_t(vertices - 1) * 4)
            return false;
        for (uint32_t k = 1; k < vertices; ++k) {
            // Points k - 1 and k lie next to each other in the array, so one copy of four integers
            // yields x1, y1, x2, y2.
            std::memcpy(&values[at], &p[2 * (k - 1)], 4 * sizeof(int32_t));
            at += 4;
        }
    }
    // A layer without segments is still a success, just with nothing to build.
    if (!values.empty() && !AddSegments(int32_t(values.size()), values.data(), &layer, 0))
        return false;
    UpdateListContourBounds(&layer);
    return true;
}

// ---- writing ----

bool SlcFormat::WriteLayer(SliceLayerData& layer, int32_t, bool)
{
    const float units = Scale();
    MarkPosition();
    m_layerZs.push_back(layer.value);
    std::string out;
    AppendFloat(out, float(layer.value) / units);
    // Holds the place of the boundary count, which is known only after contours and segments have
    // been gone through.
    AppendU32(out, 0);
    uint32_t boundaries = 0;
    // The extents hold the minimum x, y, z in 0 to 2 and the maximum in 3 to 5; the two z values
    // are updated once per layer below.
    const auto widen = [&](int32_t x, int32_t y) {
        m_extents[0] = std::min(m_extents[0], x);
        m_extents[1] = std::min(m_extents[1], y);
        m_extents[3] = std::max(m_extents[3], x);
        m_extents[4] = std::max(m_extents[4], y);
    };
    for (const CONTOUR* c = layer.contours.head; c; c = c->next) {
        const int32_t n = c->points ? c->count : 0;
        if (n <= 0)
            continue;
        const bool closed = c->closed != 0;
        // Equal flags mean an outer contour stored clockwise or an inner one stored
        // counterclockwise. Reversing those makes outer ones run counterclockwise and inner ones
        // clockwise in the file.
        const bool reversed = c->outer == c->clockwise;
        ++boundaries;
        // A closed contour is written with its first point repeated, hence one more vertex than it
        // has points.
        AppendU32(out, uint32_t(n) + (closed ? 1 : 0));
        AppendU32(out, 0);
        for (int32_t k = 0; k < n; ++k) {
            const CONTOUR_POINT& q = c->points[reversed ? n - 1 - k : k];
            AppendScaled(out, q.x, q.y, units);
            widen(q.x, q.y);
        }
        if (closed) {
            // Repeats the point written first, which is the last stored one when reversed: 4
            // points go out as 3, 2, 1, 0, 3.
            const CONTOUR_POINT& q = c->points[reversed ? n - 1 : 0];
            AppendScaled(out, q.x, q.y, units);
        }
    }
    for (const POLYLINE* r = layer.polylines.head; r; r = r->next) {
        if (!r->data)
            continue;
        // Each segment becomes a boundary of its own with two vertices, even when neighbouring
        // segments touch.
        for (int32_t k = 0; k + 3 < r->count; k += 4) {
            ++boundaries;
            AppendU32(out, 2);
            AppendU32(out, 0);
            AppendScaled(out, r->data[k], r->data[k + 1], units);
            AppendScaled(out, r->data[k + 2], r->data[k + 3], units);
            widen(r->data[k], r->data[k + 1]);
            widen(r->data[k + 2], r->data[k + 3]);
        }
    }
    // Fills in the count behind the 4-byte height. The buffer has held at least 8 bytes since the
    // start, so this also works for an empty layer.
    std::memcpy(&out[4], &boundaries, 4);
    m_extents[2] = std::min(m_extents[2], layer.value);
    m_extents[5] = std::max(m_extents[5], layer.value);
    return PutText(m_file, out);
}

bool SlcFormat::FinishWrite()
{
    if (!m_file.IS_OPEN() || !FinishIntoSibling(m_fileName, {}, true))
        return false;
    // Layers handed over from the top down have rising heights after this, the order in which
    // WriteFooter and SamplingTable take differences. The list stays as it was when the step above
    // fails.
    std::reverse(m_layerZs.begin(), m_layerZs.end());
    return true;
}

bool SlcFormat::WriteFooter()
{
    const size_t n = m_layerZs.size();
    // The last layer has no successor, so its thickness is taken from the step before it; with
    // fewer than two layers it is 0. Heights 0, 1000 and 2000 give a top of 3000.
    const int64_t d = n >= 2 ? int64_t(m_layerZs[n - 1]) - m_layerZs[n - 2] : 0;
    // Changes the extents that HeaderText prints later, so a second call would raise the top
    // again. The sum is made in 64 bits and clamped to avoid overflow.
    m_extents[5] = int32_t(std::clamp<int64_t>(int64_t(m_extents[5]) + d, INT32_MIN, INT32_MAX));
    std::string out;
    AppendFloat(out, float(double(m_extents[5]) / m_unitsPerMillimetre));
    AppendU32(out, kTerminator);
    return m_file.SEEK(0, SEEK_END) && PutText(m_file, out);
}

std::string SlcFormat::HeaderText() const
{
    const double u = m_unitsPerMillimetre;
    const bool millimetres = m_unitsPerMillimetre == int32_t(StdBase::MInternalUnits::Get());
    std::string text = "-SLCVER 2.0 ";
    text += millimetres ? "-UNIT MM " : "-UNIT INCH ";
    text += "-TYPE WEB -PACKAGE HARROWGROVE X-SUITE -EXTENTS ";
    // Printed as minimum and maximum per axis, while the array keeps all minima first; that is why
    // the indices jump.
    text += hvn::win::FormatA("%.6f,%.6f %.6f,%.6f %.6f,%.6f ", m_extents[0] / u, m_extents[3] / u, m_extents[1] / u,
                              m_extents[4] / u, m_extents[2] / u, m_extents[5] / u);
    text.append(kHeaderEnd, 3);
    // Must match the number of bytes ReadHeader skips after the end mark.
    text.append(size_t(kReservedBytes), ' ');
    return text;
}

std::string SlcFormat::SamplingTable() const
{
    const float units = Scale();
    std::string entries;
    size_t count = 0;
    bool dropped = false;
    int64_t previous = 0;
    // Written as j + 1 so that an empty list does not wrap around. Heights 0, 100, 200 and 250
    // give two entries: thickness 100 from 0 and thickness 50 from 200.
    for (size_t j = 0; j + 1 < m_layerZs.size(); ++j) {
        const int64_t thickness = int64_t(m_layerZs[j + 1]) - m_layerZs[j];
        // Compared as integers, so float rounding cannot produce false changes.
        if (j > 0 && thickness == previous)
            continue;
        previous = thickness;
        if (count == MAX_SAMPLING_ENTRIES) {
            dropped = true;
            break;
        }
        ++count;
        AppendFloat(entries, float(m_layerZs[j]) / units);
        AppendFloat(entries, float(double(thickness) / units));
        AppendFloat(entries, 0);
        AppendFloat(entries, 0);
    }
    if (dropped)
        IStatusCallback::STATUS_WARNING(L"Only the first %d layer thickness changes fit into the sampling table",
                                        int(MAX_SAMPLING_ENTRIES));
    // The count is stored in a single byte, so the entry limit must not exceed 255.
    return std::string(1, char(uint8_t(count))) + entries;
}

bool SlcFormat::Close()
{
    if (!m_writing || !m_file.IS_OPEN())
        return CloseFile();
    // Cleared first, so that a second Close does not put another front before the data.
    m_writing = false;
    // One section from the start to the end: the whole file behind the new front.
    m_marks.assign(1, 0);
    // Header and sampling table are built here because only now are the extents and heights
    // complete. If the seek fails, no front is added and CloseFile is given false.
    return CloseFile(false, m_file.SEEK(0, SEEK_END) && FinishIntoSibling(m_fileName, HeaderText() + SamplingTable(), true));
}
