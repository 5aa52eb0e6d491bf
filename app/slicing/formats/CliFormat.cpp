/*
 * Reads and writes layered slice files: an ASCII header, then a stream of 16-bit commands. On
 * reading, ReadHeader yields the resolution, ReadLayerTable walks the stream once for positions
 * and bounds, and ReadLayerContours converts one layer from a layer command onward; the last two
 * share ReadGeometry, which decodes a command in full, for bounds only, or skips its values. On
 * writing, OpenWrite and WriteHeader come first, WriteLayer builds each layer in memory and
 * gathers bounds and a layer count, and Close or FinishWrite puts these into the header. The
 * resolution in m_parameters sets the scale in both directions, so it must be known before a layer
 * is read or written.
 */
#include "slicing/formats/CliFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/WallClock.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

// Headers are a few lines; the numbers after their keywords a few characters.
constexpr unsigned kNumberBytes = 64;

// The bytes behind the current position as far as a number can reach, white space skipped
// (as the C library's scan does); the number is read in the C locale whatever the process's.
std::string NumberText(MFile& file, int64_t end)
{
    char buffer[kNumberBytes];
    // Negative when the position is already behind the end; the clamp then turns the read into one
    // of zero bytes and the text stays empty.
    const int64_t left = end - file.TELL();
    const unsigned n = file.READ(buffer, unsigned(std::clamp<int64_t>(left, 0, kNumberBytes)));
    std::string_view text(buffer, n);
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus has to go before
    // parsing.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return std::string(text);
}

template <class T>
bool ParseNumber(MFile& file, int64_t end, T& value)
{
    const std::string text = NumberText(file, end);
    // Parsing stops at the first character that cannot continue the number, so whatever follows it
    // in the 64 bytes does no harm: "0.001\n$$VERSION" gives 0.001. Text without a number, or a
    // number too large for T, gives false.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr != text.data();
}

// Scratch space for one command. Callers keep one object for a whole scan so that the vectors
// reuse their capacity. Hatch commands carry no direction, so after one of them dir still holds
// the value of an earlier polyline.
struct Geometry {
    int32_t id = 0;
    int32_t dir = 2;
    std::vector<int32_t> xy;
    std::vector<float> reals;
    std::vector<uint16_t> shorts;
};

// Reads one identifier, direction or count in the width of the command form. The short form is
// unsigned, so only a long command can deliver a negative number.
template <class T>
bool ReadCount(MFile& file, bool isLong, T& value)
{
    if (isLong) {
        int32_t v = 0;
        if (!Get(file, v))
            return false;
        value = T(v);
        return true;
    }
    uint16_t v = 0;
    if (!Get(file, v))
        return false;
    value = T(v);
    return true;
}

// The scan's view of a polyline or hatch command: only its bounds. Conversion rises with
// the value, so the converted extremes bound every converted value, and when they convert
// every value does; a NaN anywhere fails as its conversion would.
template <class T>
bool WidenByExtremes(const std::vector<T>& raw, float scale, SliceLayerEntry& bounds)
{
    if (raw.empty())
        return true;
    // The values are x, y pairs (a hatch is two such pairs), so a non-empty vector holds at least
    // two and index 0 is x, index 1 is y throughout.
    T lo[2] = {raw[0], raw[1]}, hi[2] = {raw[0], raw[1]};
    bool nan = false;
    for (size_t k = 0; k + 1 < raw.size(); k += 2)
        for (int a = 0; a < 2; ++a) {
            const T v = raw[k + size_t(a)];
            // NaN is the only value unequal to itself. It has to be noted here because both
            // comparisons below are false for it, and it would otherwise pass without touching the
            // extremes.
            nan |= v != v;
            lo[a] = v < lo[a] ? v : lo[a];
            hi[a] = v > hi[a] ? v : hi[a];
        }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (nan || !CliFormat::RoundedValue(float(lo[0]), scale, x0) || !CliFormat::RoundedValue(float(lo[1]), scale, y0) ||
        !CliFormat::RoundedValue(float(hi[0]), scale, x1) || !CliFormat::RoundedValue(float(hi[1]), scale, y1))
        return false;
    // Reached only when all extremes converted, so a refused command leaves the caller's bounds as
    // they were.
    bounds.minX = std::min(bounds.minX, x0);
    bounds.minY = std::min(bounds.minY, y0);
    bounds.maxX = std::max(bounds.maxX, x1);
    bounds.maxY = std::max(bounds.maxY, y1);
    return true;
}

// One polyline or hatch command behind its identifier, coordinates converted. A count
// beyond the bytes left in the file is refused before anything is allocated.
bool ReadGeometry(MFile& file, uint16_t command, float scale, bool truncateShort, bool skipValues,
                  int64_t fileSize, Geometry& g, SliceLayerEntry* boundsOnly = nullptr)
{
    const bool isLong = command == CliFormat::PolylineLong || command == CliFormat::HatchesLong;
    const bool polyline = command == CliFormat::PolylineShort || command == CliFormat::PolylineLong;
    int64_t n = 0;
    // A polyline stores identifier, direction, count; a hatch command stores identifier and count.
    // The short-circuit keeps the direction from being read where there is none.
    if (!ReadCount(file, isLong, g.id) || (polyline && !ReadCount(file, isLong, g.dir)) || !ReadCount(file, isLong, n))
        return false;
    if (n < 0)
        return false;
    // A point has 2 values, a hatch segment 4. A long polyline of 5 points thus has 10 values in
    // 40 bytes. The arithmetic is 64-bit, so even the largest 32-bit count cannot overflow it.
    const int64_t values = n * (polyline ? 2 : 4);
    const int64_t bytes = values * (isLong ? 4 : 2);
    // The second limit keeps the element count in the range of READ's unsigned argument and the
    // byte size of a long command within 32 bits.
    if (bytes > fileSize - file.TELL() || values > int64_t(UINT32_MAX / 4))
        return false;
    g.xy.clear();
    // Identifier and direction are set but xy stays empty; the file moves on to the next command.
    if (skipValues)
        return file.SEEK(bytes, 1);
    if (isLong) {
        g.reals.resize(size_t(values));
        if (values && file.READ(g.reals.data(), unsigned(values)) != uint64_t(values))
            return false;
        if (boundsOnly)
            return WidenByExtremes(g.reals, scale, *boundsOnly);
        g.xy.resize(size_t(values));
        // The single-precision products, then rounded as RoundedValue does, many at a time.
        for (float& v : g.reals)
            v *= scale;
        return ToInternalArray(g.reals.data(), g.reals.size(), 1.0, g.xy.data());
    }
    g.shorts.resize(size_t(values));
    if (values && file.READ(g.shorts.data(), unsigned(values)) != uint64_t(values))
        return false;
    if (boundsOnly)
        return WidenByExtremes(g.shorts, scale, *boundsOnly);
    g.xy.resize(size_t(values));
    // A whole scale makes every product exact: both rules give the product.
    if (scale >= 1 && scale <= 32767 && scale == float(int32_t(scale)))
        return ToInternalArray(g.shorts.data(), g.shorts.size(), double(scale), g.xy.data());
    // With a fractional scale the two rules differ: 3 at a scale of 2.5 is 7.5, which truncates to
    // 7 and rounds to 8. The branch above needs no range check of its own making, since 65535 *
    // 32767 = 2147385345 still fits 32 bits.
    for (size_t k = 0; k < g.xy.size(); ++k)
        if (truncateShort ? !CliFormat::TruncatedValue(g.shorts[k], scale, g.xy[k])
                          : !CliFormat::RoundedValue(float(g.shorts[k]), scale, g.xy[k]))
            return false;
    return true;
}

// Heights are rounded in both forms, unlike short coordinates, which ReadLayerContours asks to
// have truncated.
bool ReadHeight(MFile& file, uint16_t command, float scale, int32_t& z)
{
    if (command == CliFormat::LayerLong) {
        float v = 0;
        return Get(file, v) && CliFormat::RoundedValue(v, scale, z);
    }
    uint16_t v = 0;
    return Get(file, v) && CliFormat::RoundedValue(float(v), scale, z);
}

void Widen(SliceLayerEntry& bounds, int32_t x, int32_t y)
{
    bounds.minX = std::min(bounds.minX, x);
    bounds.maxX = std::max(bounds.maxX, x);
    bounds.minY = std::min(bounds.minY, y);
    bounds.maxY = std::max(bounds.maxY, y);
}

} // namespace

CliFormat::~CliFormat() = default;

// The product is formed in single precision and only then widened; multiplying in double could
// land on the other side of a half and give a different integer.
bool CliFormat::RoundedValue(float value, float scale, int32_t& out)
{
    const float product = value * scale;
    return ToInternal(double(product), 1.0, out);
}

bool CliFormat::TruncatedValue(uint16_t value, float scale, int32_t& out)
{
    const long double product = (long double)value * (long double)scale;
    // The limits are open and one beyond the 32-bit range because truncation follows: 2147483647.5
    // is accepted and becomes 2147483647. Written as a negation, the test also refuses NaN.
    if (!(product < 2147483648.0L && product > -2147483649.0L))
        return false;
    out = int32_t(product);
    return true;
}

// With m_unitsPerMillimetre at 10000 and a resolution of 1000 the scale is 10. It is 0 while no
// resolution is known, which WriteLayer takes as a reason to refuse.
float CliFormat::GetScale() const
{
    const uint16_t resolution = m_parameters.parameterA;
    return resolution ? float(m_unitsPerMillimetre) / float(resolution) : 0.f;
}

// The counterpart of the identifiers WriteLayer gives out: kind 6 is written as 2 and kind 4 as 3.
// Short commands yield kind 2 whatever their identifier, and so does an unlisted identifier.
int16_t CliFormat::HatchKind(bool longCommand, int32_t id) const
{
    if (!longCommand || !m_hatchLabels)
        return 2;
    return id == 2 ? 6 : id == 3 ? 4 : 2;
}

bool CliFormat::OpenRead(const MFileName& name)
{
    m_fileName = name;
    if (!m_file.OPEN_READ(name))
        return false;
    m_fileSize = m_file.SIZE();
    return true;
}

bool CliFormat::Close()
{
    bool ok = true;
    // A file opened for reading has no header length, and neither has one finished by FinishWrite,
    // so both are closed without a rewrite.
    const bool written = m_file.IS_OPEN_UPDATE() && m_headerLength > 0;
    if (written) {
        // Rewritten only into the room the first header took, never over the first layer.
        const std::string text = HeaderText(false);
        // The length is compared before the seek, so a header that has changed size leaves the
        // first one untouched and only makes the result false.
        ok = int64_t(text.size()) == m_headerLength && m_file.SEEK(0, 0) && PutText(m_file, text);
    }
    // Called even after a failed rewrite, with that failure passed along.
    ok = CloseFile(written, ok);
    m_headerLength = 0;
    return ok;
}

bool CliFormat::ReadHeader()
{
    MFile& f = m_file;
    // The end keyword is located first because its position bounds the later searches; without it
    // a keyword could be matched among the binary layer data.
    if (!f.SEEK(0, 0) || !SearchBytes(f, "$$HEADEREND", MAX_TEXT_HEADER_BYTES, false))
        return false;
    const int64_t headerEnd = f.TELL();
    // Each search restarts at the top, so the keywords may come in any order. "$$UNITS/" must stay
    // last in this list: the number is parsed from where its search stopped.
    for (const char* key : {"$$HEADERSTART", "$$BINARY", "$$UNITS/"})
        if (!f.SEEK(0, 0) || !SearchBytes(f, key, headerEnd, false))
            return false;
    float units = 0;
    if (!ParseNumber(f, headerEnd, units))
        return false;
    // Units of 1/65535 mm and finer, zero or negative give no count per millimetre.
    const double reciprocal = std::floor(1.0 / double(units) + 0.5);
    // A unit of 0.005 mm gives 200 and one of 0.001 mm gives 1000. Zero makes the reciprocal
    // infinite and NaN fails the first comparison, so neither reaches the 16-bit cast.
    if (!(units > 0) || !(reciprocal >= 1 && reciprocal <= 65535))
        return false;
    m_parameters.parameterA = uint16_t(reciprocal);
    // The version is optional: without the keyword m_version keeps its value. A keyword without a
    // number behind it is an error.
    if (f.SEEK(0, 0) && SearchBytes(f, "$$VERSION/", headerEnd, false)) {
        int32_t version = 0;
        if (!ParseNumber(f, headerEnd, version))
            return false;
        m_version = version;
    }
    if (!f.SEEK(headerEnd, 0))
        return false;
    // An unknown version is read as 200; only 100 survives as itself, for the layer readers to
    // refuse.
    if (m_version != 100 && m_version != 200)
        m_version = 200;
    return true;
}

// One pass over the command stream. A new layer command opens an entry, and each later geometry
// command widens the bounds of that entry and of the table. False means the header was unusable, a
// command was unknown or cut short, or the user aborted.
bool CliFormat::ReadLayerTable(SliceLayerTable& table)
{
    MFile& f = m_file;
    const int64_t start = f.TELL();
    m_fileSize = f.SIZE();
    IStatusCallback::STATUS_BEGIN(double(start), double(m_fileSize), L"Scanning file %s", m_fileName.GET());
    // A version 100 file's layers hold nothing that can be read: refused here, not layer
    // by layer as empty layers at height 0.
    if (!f.SEEK(0, 0) || !ReadHeader() || m_version != 200) {
        IStatusCallback::STATUS_END();
        IStatusCallback::STATUS_WARNING(L"Missing information");
        return false;
    }
    const float s = GetScale();
    SliceLayerEntry running, overall;
    SliceLayerEntry* current = nullptr;
    Geometry g;
    bool ok = true;
    while (true) {
        // Taken before the command is read, since ReadLayerContours expects to start on the layer
        // command itself.
        const int64_t position = f.TELL();
        uint16_t command = 0;
        // Fewer than two bytes left is the normal end of the stream, so ok keeps its value.
        if (!Get(f, command))
            break;
        if (command == LayerLong || command == LayerShort) {
            int32_t z = 0;
            if (!ReadHeight(f, command, s, z)) {
                ok = false;
                break;
            }
            // The pointer is replaced at each layer command and not used across a Start call,
            // which may move the entries.
            current = &table.Start(z, position);
            running = SliceLayerEntry();
            IStatusCallback::STATUS_COUNT(double(position));
        } else if (command >= PolylineShort && command <= HatchesLong) {
            SliceLayerEntry box;
            // The box is passed as the bounds-only target, so g.xy is not filled and no coordinate
            // array is converted during the scan.
            if (!ReadGeometry(f, command, s, false, false, m_fileSize, g, &box)) {
                ok = false;
                break;
            }
            // Stays set from the first long hatch command on. HatchKind depends on it, so a
            // layer's hatch kinds are read by identifier once this scan has seen such a command.
            if (command == HatchesLong)
                m_hatchLabels = true;
            // Geometry before the first layer belongs to no layer and widens nothing.
            if (current) {
                // A command with a count of 0 leaves its box inverted, minimum above maximum, and
                // such a box must not be merged.
                if (box.minX <= box.maxX) {
                    Widen(running, box.minX, box.minY);
                    Widen(running, box.maxX, box.maxY);
                }
                // The assignment below copies the whole entry, file position included, so the
                // position is saved and put back.
                const int64_t keep = current->position;
                *current = running;
                current->position = keep;
                Widen(overall, running.minX, running.minY);
                Widen(overall, running.maxX, running.maxY);
            }
        } else {
            ok = false;
            break;
        }
        // An abort returns before the table's overall bounds are stored; the entries made so far
        // remain.
        if (IStatusCallback::STATUS_GET_ABORT()) {
            IStatusCallback::STATUS_END();
            return false;
        }
    }
    // Also done after a damaged command: the table then describes the layers in front of it, while
    // the result is false.
    table.minX = overall.minX;
    table.maxX = overall.maxX;
    table.minY = overall.minY;
    table.maxY = overall.maxY;
    IStatusCallback::STATUS_END();
    return ok;
}

// Expects the file on a layer command and leaves it on the next one, so successive calls read
// successive layers. With withVectors false, hatches are skipped unread, but open polylines are
// still delivered.
bool CliFormat::ReadLayerContours(SliceLayerData& layer, bool withVectors)
{
    if (m_version != 200)
        return false;
    MFile& f = m_file;
    // Needed when the layer is read without an earlier OpenRead or ReadLayerTable having recorded
    // the size.
    if (m_fileSize == 0)
        m_fileSize = f.SIZE();
    const float s = GetScale();
    uint16_t command = 0;
    int32_t z = 0;
    const int64_t start = f.TELL();
    if (!Get(f, command) || (command != LayerLong && command != LayerShort) || !ReadHeight(f, command, s, z)) {
        // Puts the file back where the caller had it, so a failed start consumes nothing.
        f.SEEK(start, 0);
        return false;
    }
    layer.value = z;
    Geometry g;
    std::vector<int32_t> run;
    bool ok = true;
    while (true) {
        if (!Get(f, command))
            break;
        if (command == LayerLong || command == LayerShort) {
            // Steps back over the two command bytes just read; otherwise the next call would start
            // behind its own layer command.
            f.SEEK(-2, 1);
            break;
        }
        if (command < PolylineShort || command > HatchesLong) {
            ok = false;
            break;
        }
        const bool hatches = command == HatchesShort || command == HatchesLong;
        if (!ReadGeometry(f, command, s, command == PolylineShort || command == HatchesShort, hatches && !withVectors,
                          m_fileSize, g)) {
            ok = false;
            break;
        }
        if (hatches) {
            if (withVectors && !AddPolyline(&layer.polylines, g.xy.data(), int32_t(g.xy.size()),
                                            HatchKind(command == HatchesLong, g.id)))
                throw std::bad_alloc();
        } else if (g.dir == 0 || g.dir == 1) {
            CONTOUR* c = slicefile::PrependClosedContour(layer.contours, g.xy.data(), g.xy.size() / 2);
            // Direction 1 is material, written counter-clockwise, and direction 0 a hole, written
            // clockwise, so the two flags are opposites here.
            c->outer = g.dir == 1 ? 1 : 0;
            c->clockwise = g.dir == 0 ? 1 : 0;
            c->kind = 1;
        } else if (g.dir == 2) {
            // An open polyline becomes segments of four values: (0,0), (5,0), (5,5) turn into
            // 0,0,5,0 and 5,0,5,5. A direction other than 0, 1 or 2 is consumed and adds nothing.
            slicefile::SegmentsBetween(g.xy.data(), g.xy.size() / 2, run);
            if (!AddPolyline(&layer.polylines, run.data(), int32_t(run.size()), 1))
                throw std::bad_alloc();
        }
    }
    UpdateListContourBounds(&layer);
    return ok;
}

// ---- writing ----

namespace {

// printf's "%0<width>.<precision>f" in the C locale whatever the process's: zeros go
// between the sign and the digits.
std::string FixedText(double value, int precision, size_t width)
{
    // Enough for any double: at most 309 digits before the point, a sign, the point and the 15
    // decimals asked for at most.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    std::string text(buffer, r.ec == std::errc() ? r.ptr : buffer);
    // At precision 6 and width 15, -12.5 is first "-12.500000", then gets five zeros behind the
    // sign: "-0000012.500000". Text already wider than the width is kept whole, which lengthens
    // the header.
    const size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() < width)
        text.insert(sign, width - text.size(), '0');
    return text;
}

std::string ZeroPadded(int64_t value, size_t width)
{
    return FixedText(double(value), 0, width);
}

// What a file's label lines say: one part label, or the three hatch labels whose numbers
// the hatch commands carry.
std::string LabelText(bool hatchLabels)
{
    return hatchLabels ? "$$LABEL/1,Hatchings\n$$LABEL/2,DownSkinFills\n$$LABEL/3,UpSkinFills\n"
                       : "$$LABEL/1,part1\n";
}

// Day, month and the year's last two digits as one number (050126 for 5 January 2026).
int32_t DateNumber()
{
    const std::tm now = hvn::win::LocalTimeNow();
    // tm_mon counts from 0 and tm_year from 1900. For 5 January 2026 the sum is 50000 + 100 + 26 =
    // 50126; the leading zero comes from ZeroPadded.
    return int32_t(now.tm_mday) * 10000 + int32_t(now.tm_mon + 1) * 100 + int32_t((now.tm_year + 1900) % 100);
}

// A layer's bytes before they go to the file, so that a layer that cannot be written
// leaves nothing behind and each layer reaches the file in one write.
struct CommandBuffer {
    std::string bytes;
    bool isLong;
    double scale;

    // An integer-unit value as the file holds it; false when the short form cannot.
    bool Coordinate(int32_t v)
    {
        if (isLong) {
            AppendFloat(bytes, float(double(v) / scale));
            return true;
        }
        // Truncation comes before the range test, so at a scale of 10 the value -4 becomes 0 and
        // is accepted, while -10 becomes -1 and is refused.
        const double t = std::trunc(double(v) / scale);
        if (!(t >= 0 && t <= 65535))
            return false;
        AppendU16(bytes, uint16_t(t));
        return true;
    }
    void Number(int64_t v)
    {
        if (isLong)
            AppendU32(bytes, uint32_t(int32_t(v)));
        else
            AppendU16(bytes, uint16_t(v));
    }
    // Overwrites a count written earlier as a placeholder, in the same width Number used, so
    // nothing behind it shifts. It takes an offset because the string's storage moves as it grows.
    void Patch(size_t at, int64_t v)
    {
        std::string tail;
        if (isLong)
            AppendU32(tail, uint32_t(int32_t(v)));
        else
            AppendU16(tail, uint16_t(v));
        bytes.replace(at, tail.size(), tail);
    }
};

} // namespace

void CliFormat::WidenBounds(const CONTOUR_BOUNDS& b, int32_t z)
{
    m_minX = std::min(m_minX, b.minX);
    m_minY = std::min(m_minY, b.minY);
    m_maxX = std::max(m_maxX, b.maxX);
    m_maxY = std::max(m_maxY, b.maxY);
    m_minZ = std::min(m_minZ, z);
    m_maxZ = std::max(m_maxZ, z);
}

bool CliFormat::OpenWrite(const MFileName& name)
{
    // Emptied first: rewriting a longer file in place would leave its old tail behind.
    if (!m_file.OPEN_WRITE(name))
        return false;
    // Reopened for update because Close rewrites the header only in a file that is open that way.
    m_file.CLOSE();
    if (!m_file.OPEN_UPDATE(name))
        return false;
    m_fileName = name;
    m_headerLength = 0;
    return true;
}

// The resolution must not be 0 here, since the unit is its reciprocal; WriteHeader and FinishWrite
// check that before calling. The fixed field widths are what lets Close replace the text in place.
std::string CliFormat::HeaderText(bool finishing) const
{
    const uint16_t resolution = m_parameters.parameterA;
    std::string units;
    if (finishing) {
        // A resolution of 1000 gives "00000000.001000", 15 characters, against the 17 of the other
        // form.
        units = FixedText(1.0 / double(resolution), 6, 15);
    } else {
        // The single-precision unit, always 17 characters for a resolution of 1 or more.
        const float unit = 1.0f / float(resolution);
        // Each further digit before the point takes one decimal away, which holds the total at 17:
        // one digit, the point and 15 decimals for a unit of 1 or less.
        int digits = 1;
        for (int64_t whole = int64_t(unit); whole >= 10; whole /= 10)
            ++digits;
        units = FixedText(double(unit), 16 - digits, 16);
    }
    const double mm = StdBase::MInternalUnits::Get();
    std::string text = "$$HEADERSTART\n$$BINARY\n$$UNITS/" + units + "\n$$VERSION/200\n" +
                       LabelText(m_hatchLabels && !finishing) + "$$DATE/" + ZeroPadded(DateNumber(), 6) +
                       "\n$$DIMENSION/";
    const int32_t dims[] = {m_minX, m_minY, m_minZ, m_maxX, m_maxY, m_maxZ};
    for (size_t k = 0; k < 6; ++k) {
        if (k)
            text += ',';
        text += FixedText(double(dims[k]) / mm, 6, 15);
    }
    // No line break follows the end keyword: the binary section starts right behind it, where
    // ReadHeader leaves the file.
    text += "\n$$LAYERS/" + ZeroPadded(m_layerCount, 6) + "\n$$HEADEREND";
    return text;
}

bool CliFormat::WriteHeader()
{
    if (m_parameters.parameterA == 0)
        return false;
    const int64_t at = m_file.TELL();
    const std::string text = HeaderText(false);
    if (!PutText(m_file, text))
        return false;
    // Only a header at offset 0 can be rewritten by Close, which seeks there; one written
    // elsewhere is left as it is.
    if (at == 0)
        m_headerLength = int64_t(text.size());
    return true;
}

void CliFormat::WriteLabels()
{
    PutText(m_file, LabelText(m_hatchLabels));
}

// Checks and encodes everything in memory first, then writes once. The caller's contours may
// already have been reversed when it returns false, although the file is unchanged.
bool CliFormat::WriteLayer(SliceLayerData& layer, int32_t, bool withLayerStart)
{
    const float s = GetScale();
    if (m_version != 200 || !(s > 0))
        return false;
    CommandBuffer out{std::string(), m_longCommands != 0, double(s)};
    const bool isLong = out.isLong;

    // Material counter-clockwise and holes clockwise, as the file's directions say.
    for (CONTOUR* c = layer.contours.head; c; c = c->next)
        if (c->closed == 1 && c->count >= 3 && !IsClockwise(c))
            ReverseContour(c);

    if (withLayerStart) {
        if (isLong) {
            AppendU16(out.bytes, LayerLong);
            AppendFloat(out.bytes, float(double(layer.value) / double(s)));
        } else {
            uint16_t z = 0;
            if (!ToFileUnit16(layer.value, double(s), z))
                return false;
            AppendU16(out.bytes, LayerShort);
            AppendU16(out.bytes, z);
        }
    }

    const uint16_t polylineCommand = isLong ? PolylineLong : PolylineShort;
    const int64_t maxCount = isLong ? INT32_MAX : 65535;
    for (CONTOUR* c = layer.contours.head; c; c = c->next) {
        if (c->count <= 0)
            continue;
        const bool closed = c->closed == 1;
        // A closed contour repeats its first written point, so in the short form one of 65535
        // points would need a count of 65536 and is refused.
        const int64_t n = c->count + (closed ? 1 : 0);
        if (n > maxCount)
            return false;
        AppendU16(out.bytes, polylineCommand);
        out.Number(0);
        // The same numbers ReadLayerContours tells apart: 2 for open, 1 for material, 0 for a
        // hole.
        out.Number(!closed ? 2 : c->outer != 0 ? 1 : 0);
        out.Number(n);
        // The loop above made the closed rings clockwise, so material is written from the last
        // point to the first. With 4 points the order is 3, 2, 1, 0, 3.
        const bool backwards = closed && c->outer != 0;
        for (int32_t k = 0; k < int32_t(n); ++k) {
            const int32_t i = k % c->count;
            const CONTOUR_POINT& p = c->points[backwards ? c->count - 1 - i : i];
            if (!out.Coordinate(p.x) || !out.Coordinate(p.y))
                return false;
        }
    }

    for (POLYLINE* p = layer.polylines.head; p; p = p->next) {
        // A run without one whole segment has nothing to draw.
        const int64_t segments = p->count / 4;
        if (segments <= 0)
            continue;
        // Labelled hatches are written as hatches whose label tells their kind; the
        // caller's run keeps its own kind.
        int32_t id = 1, kind = p->value;
        if (m_hatchLabels && (kind == 2 || kind == 6 || kind == 4)) {
            id = kind == 6 ? 2 : kind == 4 ? 3 : 1;
            kind = 2;
        }
        if (kind == 2) {
            // The short form's count is 16 bits: a longer run takes several commands.
            for (int64_t first = 0; first < segments;) {
                // 70000 segments in the short form become one command of 65535 and one of 4465.
                const int64_t n = std::min(segments - first, maxCount);
                AppendU16(out.bytes, isLong ? HatchesLong : HatchesShort);
                out.Number(id);
                out.Number(n);
                for (int64_t k = 4 * first; k < 4 * (first + n); ++k)
                    if (!out.Coordinate(p->data[k]))
                        return false;
                first += n;
            }
            continue;
        }
        // The number of points is known only once a chain ends, so a 0 is written and its place
        // remembered for Patch.
        size_t countAt = 0;
        int64_t points = 0; // of the open polyline, 0 when none is open
        int32_t lastX = 0, lastY = 0;
        for (int64_t k = 0; k < segments; ++k) {
            const int32_t* v = p->data + 4 * k;
            // A segment that starts where the last one ended adds only its end point. Segments
            // (0,0)-(5,0), (5,0)-(5,5), (9,9)-(9,0) give a polyline of 3 points and one of 2. A
            // chain at the count limit continues in a new polyline that repeats the shared point,
            // so no gap appears.
            if (points > 0 && v[0] == lastX && v[1] == lastY && points < maxCount) {
                if (!out.Coordinate(v[2]) || !out.Coordinate(v[3]))
                    return false;
                ++points;
            } else {
                if (points > 0)
                    out.Patch(countAt, points);
                AppendU16(out.bytes, polylineCommand);
                out.Number(id);
                out.Number(2);
                countAt = out.bytes.size();
                out.Number(0);
                for (int j = 0; j < 4; ++j)
                    if (!out.Coordinate(v[j]))
                        return false;
                points = 2;
            }
            lastX = v[2];
            lastY = v[3];
        }
        if (points > 0)
            out.Patch(countAt, points);
    }

    MarkPosition();
    if (!PutText(m_file, out.bytes))
        return false;
    // The bounds of both lists have to be recalculated before WidenBounds takes them into the
    // header's totals.
    UpdateContourLayerBounds(&layer.contours);
    UpdatePolylineListBounds(&layer.polylines);
    const bool hasContours = layer.contours.count > 0, hasVectors = layer.polylines.count > 0;
    if (hasContours)
        WidenBounds(layer.contours, layer.value);
    if (hasVectors)
        WidenBounds(layer.polylines, layer.value);
    // A layer without geometry is still written, but does not count in the header's layer number.
    if (hasContours || hasVectors)
        ++m_layerCount;
    return true;
}

bool CliFormat::FinishWrite()
{
    if (!m_file.IS_OPEN() || m_parameters.parameterA == 0)
        return false;
    // Cleared beforehand because the finished header has other field widths; Close must not try to
    // put the first form over it.
    m_headerLength = 0;
    return FinishIntoSibling(m_fileName, HeaderText(true), false);
}
