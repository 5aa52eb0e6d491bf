/*
 * Reads and writes slice files made of a text header, a marker and a stream of records, each a
 * type byte followed by a layer height or a counted list of 16-bit words. ReadHeader must succeed
 * first, because it sets the resolution that Scale divides by. ReadLayerTable then walks the
 * records once and notes where each layer starts; ReadLayerContours, called with the file at such
 * a start, rebuilds that layer's contours and runs. Writing goes through WriteHeader and
 * WriteLayer, and FinishWrite builds the finished file while this one is still open.
 */
#include "slicing/formats/SliFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "platform/win/Format.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

constexpr char kMarker[] = "\x01\x02\x01\x02\x03\x04\x7f";
// Leaves out the literal's closing zero byte, which is not part of the marker.
constexpr size_t kMarkerBytes = 7;

// Vector kinds of record types 0 to 14; 0 marks an invalid type (and type 0, the layer
// start, and 1, borders, are handled apart).
constexpr int16_t kKinds[15] = {0, 1, 2, 7, 0, 8, 9, 10, 11, 5, 0, 6, 3, 0, 4};

int32_t UserUnits()
{
    return int32_t(StdBase::MInternalUnits::GetUserUnits());
}

// The decimal integer behind the current position (blanks skipped), read from at most
// `end`; false without one.
bool ReadHeaderInteger(MFile& f, int64_t end, int64_t& value)
{
    char text[64];
    const int64_t left = end - f.TELL();
    const unsigned n = f.READ(text, unsigned(std::clamp<int64_t>(left, 0, int64_t(sizeof text))));
    const char* p = text;
    const char* stop = text + n;
    // from_chars accepts neither leading blanks nor a plus sign, so both are passed over by hand.
    // It stops at the first character that is no digit: "1000 -SCL" gives 1000.
    while (p < stop && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    if (p < stop && *p == '+')
        ++p;
    const auto r = std::from_chars(p, stop, value);
    return r.ec == std::errc();
}

// File value times scale truncated toward zero; false beyond 32 bits.
bool Truncated(uint16_t v, float scale, int32_t& out)
{
    const float x = float(v) * scale;
    // Converting a float outside the int32_t range is undefined, so the range is tested first; the
    // negated form refuses NaN too. With a scale of 2.5 the word 3 becomes 7.5 and is stored as 7.
    if (!(x > -2147483649.0f && x < 2147483648.0f))
        return false;
    out = int32_t(x);
    return true;
}

// Bounds of file values in a scan: minima 65535, maxima 0 when empty.
struct WordBox {
    // The inverted start values make an empty box neutral in Add: minima of 65535 and maxima of 0
    // change nothing in the box they are added to.
    uint16_t minX = 65535, maxX = 0, minY = 65535, maxY = 0;
    void Add(const WordBox& b)
    {
        minX = std::min(minX, b.minX);
        maxX = std::max(maxX, b.maxX);
        minY = std::min(minY, b.minY);
        maxY = std::max(maxY, b.maxY);
    }
    // Stops at the first bound that does not fit, so `out` may be partly written when this returns
    // false. Used for a single layer entry as well as for the whole table.
    template <class B>
    bool Into(float s, B& out) const
    {
        return Truncated(minX, s, out.minX) && Truncated(maxX, s, out.maxX) && Truncated(minY, s, out.minY) &&
               Truncated(maxY, s, out.maxY);
    }
};

} // namespace

// Searches from type 2 up, so kind 1, kind 0 and kinds without a record type of their own all come
// out as type 1, a border. Kind 7, for instance, gives type 3.
uint8_t SliFormat::RecordType(int16_t kind)
{
    for (uint8_t t = 2; t < 15; ++t)
        if (kKinds[t] == kind && kind != 0)
            return t;
    return 1;
}

// Types 4, 10 and 13 have no kind and give -1, as does type 0, so callers must deal with a layer
// start before asking.
int16_t SliFormat::VectorKind(uint8_t type)
{
    return type < 15 && kKinds[type] != 0 ? kKinds[type] : -1;
}

// With 10000 units per millimetre and a resolution of 1000, one file unit is 10 internal units.
// The resolution must not be 0.
float SliFormat::Scale() const
{
    return float(m_unitsPerMillimetre) / float(m_parameters.parameterA);
}

bool SliFormat::OpenRead(const MFileName& name)
{
    m_fileName = name;
    return m_file.OPEN_READ(name);
}

bool SliFormat::OpenWrite(const MFileName& name)
{
    // The name is kept because FinishWrite needs it to find its target.
    m_fileName = name;
    return OpenEmptyForUpdate(name);
}

bool SliFormat::Close()
{
    // FinishWrite refuses a file that is no longer open, so it has to run before this.
    return CloseFile();
}

bool SliFormat::ReadHeader()
{
    MFile& f = m_file;
    if (!f.SEEK(0, SEEK_SET) || !SearchBytes(f, std::string_view(kMarker, kMarkerBytes), -1, true))
        return false;
    // The position behind the marker bounds the keyword searches, so that bytes of the layer
    // records can't pass for a keyword.
    const int64_t e = f.TELL();
    const int64_t u = UserUnits();
    // "-RES" must stay first, since the other three values are divided by the resolution it sets.
    const char* keys[] = {"-RES", "-HX", "-HY", "-ZS"};
    for (const char* key : keys) {
        int64_t value = 0;
        // Each search starts again at the top of the file, so the keywords may stand in any order
        // in the header.
        if (!f.SEEK(0, SEEK_SET) || !SearchBytes(f, key, e, false) || !ReadHeaderInteger(f, e, value))
            return false;
        if (key[1] == 'R') {
            // Every conversion divides by it.
            if (uint16_t(value) == 0)
                return false;
            m_parameters.parameterA = uint16_t(value);
            continue;
        }
        // Header lengths are in file units. With 10000 user units and a resolution of 1000, "-ZS
        // 100" gives a thickness of 1000.
        const double v = double(u) * double(value) / double(m_parameters.parameterA);
        int32_t out = 0;
        if (key[1] == 'Z') {
            if (!(std::fabs(v) < 2147483647.0))
                return false;
            m_parameters.sliceThickness = int32_t(v);
        } else {
            if (!ToInternal(v, 1.0, out))
                return false;
            (key[2] == 'X' ? m_parameters.length1 : m_parameters.length2) = out;
        }
    }
    return f.SEEK(e, SEEK_SET);
}

bool SliFormat::ReadLayerTable(SliceLayerTable& table)
{
    MFile& f = m_file;
    const int64_t start = f.TELL();
    const int64_t size = f.SIZE();
    IStatusCallback::STATUS_BEGIN(double(start), double(size), L"Scanning file %s", m_fileName.GET());
    if (!ReadHeader()) {
        IStatusCallback::STATUS_END();
        IStatusCallback::STATUS_WARNING(L"Error scanning header");
        return false;
    }
    const float scale = Scale();
    WordBox overall, running;
    SliceLayerEntry* current = nullptr;
    std::vector<uint16_t> words;
    while (true) {
        // Taken before the type byte is read, because ReadLayerContours expects to find that byte
        // first.
        const int64_t position = f.TELL();
        uint8_t type = 0;
        // Running out of bytes at a record boundary is the normal end; the format has no closing
        // record.
        if (!Get(f, type))
            break;
        if (type != 0 && VectorKind(type) < 0) {
            IStatusCallback::STATUS_END();
            return false;
        }
        if (type == 0) {
            uint16_t z = 0;
            int32_t key = 0;
            if (!Get(f, z) || !ToInternal(double(float(z) * scale), 1.0, key)) {
                IStatusCallback::STATUS_END();
                return false;
            }
            current = &table.Start(key, position);
            // The box restarts with each layer, while `overall` keeps growing over all of them.
            running = WordBox();
            IStatusCallback::STATUS_COUNT(double(position));
        } else {
            uint16_t w = 0;
            // A count that reaches past the end of the file means a damaged record, found here
            // before anything is read for it.
            if (!Get(f, w) || int64_t(w) * 2 > size - f.TELL()) {
                IStatusCallback::STATUS_END();
                return false;
            }
            words.resize(w);
            if (w > 0 && f.READ(words.data(), w) != w) {
                IStatusCallback::STATUS_END();
                return false;
            }
            // Four words make one segment, x and y of both ends; one to three words left over at
            // the end are ignored.
            for (size_t k = 0; k + 3 < words.size(); k += 4) {
                running.minX = std::min({running.minX, words[k], words[k + 2]});
                running.maxX = std::max({running.maxX, words[k], words[k + 2]});
                running.minY = std::min({running.minY, words[k + 1], words[k + 3]});
                running.maxY = std::max({running.maxY, words[k + 1], words[k + 3]});
            }
            overall.Add(running);
            // Records ahead of the first layer start have no entry to go to and count only towards
            // the overall box.
            if (current) {
                const int64_t keep = current->position;
                if (!running.Into(scale, *current)) {
                    IStatusCallback::STATUS_END();
                    return false;
                }
                current->position = keep;
            }
        }
        if (IStatusCallback::STATUS_GET_ABORT()) {
            IStatusCallback::STATUS_END();
            return false;
        }
    }
    const bool ok = overall.Into(scale, table);
    IStatusCallback::STATUS_END();
    return ok;
}

// Collects the whole layer before building anything, because border segments can be chained only
// once all border records are known. When a record turns out damaged, what was read up to then is
// still added to `layer`, and the result is false.
bool SliFormat::ReadLayerContours(SliceLayerData& layer, bool withVectors)
{
    MFile& f = m_file;
    const int64_t size = f.SIZE();
    const float scale = Scale();
    uint8_t type = 1;
    uint16_t z = 0;
    if (!Get(f, type) || type != 0 || !Get(f, z) || !Truncated(z, scale, layer.value))
        return false;
    // Runs in file order, the borders' place taken by the first border record.
    struct Run {
        int16_t kind;
        std::vector<int32_t> values;
    };
    std::vector<Run> runs;
    std::vector<int32_t> borders;
    // Number of runs read before the first border record; SIZE_MAX means that no border record was
    // met.
    size_t bordersAt = SIZE_MAX;
    std::vector<uint16_t> words;
    const auto convert = [&](std::vector<int32_t>& into) {
        const size_t at = into.size();
        // Appends instead of replacing, so that the words of several border records end up in one
        // list.
        into.resize(at + words.size());
        for (size_t k = 0; k < words.size(); ++k)
            if (!Truncated(words[k], scale, into[at + k]))
                return false;
        return true;
    };
    bool ok = true;
    while (true) {
        const int64_t position = f.TELL();
        if (!Get(f, type))
            break;
        if (type == 0) {
            // Steps back to the type byte, leaving the file where the next call has to begin.
            f.SEEK(position, SEEK_SET);
            break;
        }
        const int16_t kind = VectorKind(type);
        uint16_t w = 0;
        if (kind < 0 || !Get(f, w) || int64_t(w) * 2 > size - f.TELL()) {
            ok = false;
            break;
        }
        // Vector records that are empty or not wanted are stepped over without being converted;
        // border records are always read.
        if (kind != 1 && (w == 0 || !withVectors)) {
            f.SEEK(int64_t(w) * 2, SEEK_CUR);
            continue;
        }
        words.resize(w);
        if (w > 0 && f.READ(words.data(), w) != w) {
            ok = false;
            break;
        }
        if (kind == 1) {
            if (bordersAt == SIZE_MAX)
                bordersAt = runs.size();
            ok = convert(borders);
        } else {
            runs.push_back({kind, {}});
            ok = convert(runs.back().values);
        }
        if (!ok)
            break;
    }
    const auto addRuns = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            if (!AddPolyline(&layer.polylines, runs[k].values.data(), int32_t(runs[k].values.size()), runs[k].kind))
                throw std::bad_alloc();
    };
    // Keeps the file's order: for a run, a border, a second run and another border, the first run
    // is added, then all borders, then the second run. Without borders every run falls into the
    // first part.
    const size_t split = std::min(bordersAt, runs.size());
    addRuns(0, split);
    // More border values than a layer can count is a damaged file, not a shorter layer.
    if (borders.size() > size_t(INT32_MAX / 4 * 4))
        return false;
    if (!borders.empty() && !AddSegments(int32_t(borders.size()), borders.data(), &layer, 1))
        throw std::bad_alloc();
    addRuns(split, runs.size());
    UpdateListContourBounds(&layer);
    ClassifyContoursVertical(&layer.contours);
    ClassifyContoursHorizontal(&layer.contours);
    ComputeOrientations(&layer.contours);
    return ok;
}

// ---- writing ----

std::string SliFormat::HeaderText(bool millimetres) const
{
    const int64_t u = UserUnits();
    const int64_t res = m_parameters.parameterA;
    // Header words hold 16 bits: a value beyond them is held at the nearest end, not wrapped.
    const auto file = [&](int32_t v) { return int(std::clamp<int64_t>(res * v / u, 0, 65535)); };
    // ReadHeader looks for "-RES", "-HX", "-HY" and "-ZS" in this text, so these four must stay,
    // each with its number right behind it.
    std::string text = hvn::win::FormatA(
        "!SLICE= -VER 3.822 -TF dummy.stl -B -SF dummy.sli -MF dummy.msg -RES %d -SCL 1.000000 -Z -ZS %d -MSA 40 "
        "-CURE 0.100000 -DELTA 0.05 -HX %d -HY %d -HA 0 -HFX 20 -HFY 0 -RSH 0 -REH 76 -SHX 28 -ALT 1 ",
        int(res), file(m_parameters.sliceThickness), file(m_parameters.length1), file(m_parameters.length2));
    if (millimetres)
        text += "-MM ";
    text += "-SLA 250\r\n\x1a";
    text.append(kMarker, kMarkerBytes);
    return text;
}

bool SliFormat::WriteHeader()
{
    return PutText(m_file, HeaderText(m_parameters.flag1 != 0));
}

bool SliFormat::WriteLayer(SliceLayerData& layer, bool bordersFirst, bool startLayer)
{
    const int64_t u = UserUnits();
    const int64_t res = m_parameters.parameterA;
    const long double unit = (long double)(u) / (long double)(res);
    bool clamped = false;
    const auto word = [&](long double v) {
        const long double t = std::trunc(v);
        // Truncation comes before the test, so -0.4 becomes 0 without counting as clamped, while
        // -1.5 is clamped to 0. NaN fails the test as well and gives 0.
        if (!(t >= 0 && t <= 65535)) {
            clamped = true;
            return uint16_t(t > 0 ? 65535 : 0);
        }
        return uint16_t(t);
    };
    const auto coordinate = [&](int32_t c) { return word((long double)(c) / unit); };
    MarkPosition();
    std::string out;
    if (startLayer) {
        out.push_back('\0');
        AppendU16(out, word((long double)(res * int64_t(layer.value) / u)));
    }
    const auto contours = [&] {
        for (const CONTOUR* c = layer.contours.head; c; c = c->next) {
            // An index rather than a pointer, because `out` may move as it grows. The count behind
            // the type byte is written as 0 and filled in once known.
            size_t head = out.size();
            out.push_back('\1');
            AppendU16(out, 0);
            uint32_t words = 0;
            const int32_t n = c->points ? c->count : 0;
            for (int32_t k = 0; k < n; ++k) {
                // The first segment runs from the last point to the first, which closes the loop.
                // A triangle gives the segments 2-0, 0-1 and 1-2, twelve words.
                const CONTOUR_POINT& a = c->points[k == 0 ? n - 1 : k - 1];
                const CONTOUR_POINT& b = c->points[k];
                for (int32_t v : {a.x, a.y, b.x, b.y})
                    AppendU16(out, coordinate(v));
                words += 4;
                // Words grow by four, so a record closes at 60004 at the latest, still within the
                // 16-bit count. The test on `k` prevents an empty record after the last point.
                if (words > RECORD_WORDS && k + 1 < n) {
                    const uint16_t w = uint16_t(words);
                    std::memcpy(&out[head + 1], &w, 2);
                    head = out.size();
                    out.push_back('\1');
                    AppendU16(out, 0);
                    words = 0;
                }
            }
            const uint16_t w = uint16_t(words);
            std::memcpy(&out[head + 1], &w, 2);
        }
    };
    const auto runs = [&](bool borderRuns) {
        for (const POLYLINE* p = layer.polylines.head; p; p = p->next) {
            const uint8_t type = RecordType(p->value);
            if ((type == 1) != borderRuns || !p->data || p->count <= 0)
                continue;
            // RECORD_WORDS is a multiple of four, so no segment is cut in two: 130000 values
            // become records of 60000, 60000 and 10000.
            for (int32_t at = 0; at < p->count; at += int32_t(RECORD_WORDS)) {
                const int32_t n = std::min<int32_t>(int32_t(RECORD_WORDS), p->count - at);
                out.push_back(char(type));
                AppendU16(out, uint16_t(n));
                for (int32_t k = 0; k < n; ++k)
                    AppendU16(out, coordinate(p->data[at + k]));
            }
        }
    };
    if (bordersFirst) {
        contours();
        runs(true);
        runs(false);
    } else {
        runs(false);
        runs(true);
        contours();
    }
    // Reported once per layer, however many values were affected; the layer is written all the
    // same.
    if (clamped)
        IStatusCallback::STATUS_WARNING(L"Values beyond the file's 16 bits were clamped");
    return PutText(m_file, out);
}

bool SliFormat::FinishWrite()
{
    // HeaderText and the layer data depend on the resolution, so a value of 0 is turned away
    // before the target is touched.
    if (!m_file.IS_OPEN() || m_parameters.parameterA == 0)
        return false;
    return FinishIntoSibling(m_fileName, HeaderText(true), false);
}
