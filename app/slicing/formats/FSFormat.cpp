#include "slicing/formats/FSFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/progress/IStatusCallback.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

constexpr uint8_t kLayerType = 6;
constexpr uint8_t kPolylineType = 88; // 'X'
constexpr uint8_t kEndType = 13;
constexpr char kTag[] = "F&S2.1";
constexpr char kEndText[] = "F&S_EndOfFile";
constexpr int kHeaderBytes = 128;
constexpr int kZOffset = 91;

// The run kinds of record kinds 0 to 10 (0 for none).
constexpr int16_t kRunKinds[11] = {0, 0, 33, 34, 0, 36, 38, 37, 39, 41, 40};

// Bytes a record's items take, 0 for an unknown kind.
int ItemBytes(int kind)
{
    if (kind >= 0 && kind <= 3)
        return 8;
    if (kind == 4)
        return 4;
    if (kind >= 5 && kind <= 10)
        return 6;
    return 0;
}

// The head of a polyline record after its type byte: the second "X", kind, length, count.
bool ReadPolylineHead(MFile& f, uint8_t& kind, uint16_t& count)
{
    uint8_t x = 0;
    uint16_t length = 0;
    return Get(f, x) && x == 'X' && Get(f, kind) && Get(f, length) && Get(f, count);
}

// The height of the header whose type byte has been read; the file then stands behind it.
bool ReadLayerHeader(MFile& f, int64_t typePosition, float& z)
{
    char tag[6];
    return f.READ(tag, 6) == 6 && std::memcmp(tag, kTag, 6) == 0 && f.SEEK(typePosition + kZOffset, SEEK_SET) &&
           Get(f, z) && f.SEEK(typePosition + kHeaderBytes, SEEK_SET);
}

} // namespace

FSFormat::FSFormat()
{
    m_unitsPerMillimetre = 10000;
}

int FSFormat::RecordKind(int16_t runKind)
{
    for (int k = 2; k <= 10; ++k)
        if (kRunKinds[k] == runKind && runKind != 0)
            return k;
    return -1;
}

bool FSFormat::OpenRead(const MFileName& name)
{
    m_fileName = name;
    m_writing = false;
    return m_file.OPEN_READ(name);
}

bool FSFormat::OpenWrite(const MFileName& name)
{
    m_fileName = name;
    m_writing = true;
    m_headerPosition = -1;
    return OpenEmptyForUpdate(name);
}

bool FSFormat::Close()
{
    m_headerPosition = -1;
    return CloseFile();
}

bool FSFormat::WriteFooter()
{
    m_file.SEEK(0, SEEK_END);
    return true;
}

bool FSFormat::ReadFooter()
{
    m_file.SEEK(0, SEEK_END);
    return true;
}

bool FSFormat::ReadLayerTable(SliceLayerTable& table)
{
    MFile& f = m_file;
    const int64_t start = f.TELL();
    const int64_t size = f.SIZE();
    f.SEEK(0, SEEK_SET);
    ReadHeader();
    IStatusCallback::STATUS_BEGIN(double(start), double(size), L"Scanning file %s", m_fileName.GET());
    const double scale = double(float(m_unitsPerMillimetre) / 40.0f);
    FileValueBox overall, running;
    SliceLayerEntry* current = nullptr;
    std::vector<float> floats;
    std::vector<int16_t> shorts;
    while (true) {
        const int64_t position = f.TELL();
        uint8_t type = 0;
        if (!Get(f, type))
            break;
        if (type == kLayerType) {
            float z = 0;
            int32_t key = 0;
            if (!ReadLayerHeader(f, position, z) || !ToInternal(z, double(m_unitsPerMillimetre), key)) {
                IStatusCallback::STATUS_END();
                return false;
            }
            current = &table.Start(key, position);
            running = FileValueBox();
            IStatusCallback::STATUS_COUNT(double(position));
        } else if (type == kPolylineType) {
            uint8_t kind = 0;
            uint16_t n = 0;
            const int bytes = ReadPolylineHead(f, kind, n) ? ItemBytes(kind) : -1;
            if (bytes <= 0 || int64_t(n) * bytes > size - f.TELL()) {
                IStatusCallback::STATUS_END();
                return false;
            }
            if (kind <= 3) {
                floats.resize(size_t(2) * n);
                if (f.READ(floats.data(), unsigned(floats.size())) != floats.size()) {
                    IStatusCallback::STATUS_END();
                    return false;
                }
                for (size_t k = 0; k < floats.size(); k += 2) {
                    running.X(floats[k]);
                    running.Y(floats[k + 1]);
                }
            } else if (kind == 4) {
                f.SEEK(int64_t(4) * n, SEEK_CUR);
            } else {
                shorts.resize(size_t(3) * n);
                if (f.READ(shorts.data(), unsigned(shorts.size())) != shorts.size()) {
                    IStatusCallback::STATUS_END();
                    return false;
                }
                const bool alongX = kind >= 8;
                for (size_t k = 0; k < shorts.size(); k += 3) {
                    running.X(shorts[k]);
                    if (alongX) {
                        running.Y(shorts[k + 1]);
                        running.X(shorts[k + 2]);
                    } else {
                        running.Y(shorts[k + 1]);
                        running.Y(shorts[k + 2]);
                    }
                }
            }
            // Records before the first header belong to no layer and widen nothing.
            if (current && !running.Empty()) {
                const int64_t keep = current->position;
                if (!running.Into(scale, *current)) {
                    IStatusCallback::STATUS_END();
                    return false;
                }
                current->position = keep;
                overall.Add(running);
            }
        } else if (type == kEndType) {
            if (!f.SEEK(13, SEEK_CUR))
                break;
        } else {
            break;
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

bool FSFormat::ReadLayerContours(SliceLayerData& layer, bool)
{
    MFile& f = m_file;
    const int64_t size = f.SIZE();
    const double scale = double(float(m_unitsPerMillimetre) / 40.0f);
    const int64_t start = f.TELL();
    uint8_t type = 0;
    float z = 0;
    if (!Get(f, type) || type != kLayerType || !ReadLayerHeader(f, start, z) ||
        !ToInternal(z, double(m_unitsPerMillimetre), layer.value))
        return false;
    std::vector<float> floats;
    std::vector<int16_t> shorts;
    std::vector<int32_t> values, run;
    bool ok = true;
    while (ok) {
        const int64_t position = f.TELL();
        if (!Get(f, type))
            break;
        if (type == kEndType) {
            f.SEEK(13, SEEK_CUR);
            break;
        }
        if (type != kPolylineType) {
            f.SEEK(position, SEEK_SET);
            break;
        }
        uint8_t kind = 0;
        uint16_t n = 0;
        const int bytes = ReadPolylineHead(f, kind, n) ? ItemBytes(kind) : -1;
        if (bytes <= 0 || int64_t(n) * bytes > size - f.TELL()) {
            ok = false;
            break;
        }
        if (kind == 4) {
            f.SEEK(int64_t(4) * n, SEEK_CUR);
            continue;
        }
        if (kind <= 3) {
            floats.resize(size_t(2) * n);
            values.resize(floats.size());
            if (f.READ(floats.data(), unsigned(floats.size())) != floats.size() ||
                !ToInternalArray(floats.data(), floats.size(), scale, values.data())) {
                ok = false;
                break;
            }
        } else {
            shorts.resize(size_t(3) * n);
            values.resize(shorts.size());
            if (f.READ(shorts.data(), unsigned(shorts.size())) != shorts.size() ||
                !ToInternalArray(shorts.data(), shorts.size(), scale, values.data())) {
                ok = false;
                break;
            }
        }
        if (n == 0)
            continue;
        if (kind <= 1) {
            CONTOUR* c = slicefile::PrependClosedContour(layer.contours, values.data(), size_t(n));
            c->outer = kind;
            c->clockwise = 1;
            c->kind = kind == 0 ? 31 : 32;
            continue;
        }
        run.clear();
        if (kind <= 3) {
            slicefile::SegmentsBetween(values.data(), size_t(n), run);
        } else if (kind <= 7) {
            for (size_t k = 0; k < values.size(); k += 3)
                run.insert(run.end(), {values[k], values[k + 1], values[k], values[k + 2]});
        } else {
            for (size_t k = 0; k < values.size(); k += 3)
                run.insert(run.end(), {values[k], values[k + 1], values[k + 2], values[k + 1]});
        }
        if (!run.empty() && !AddPolyline(&layer.polylines, run.data(), int32_t(run.size()), kRunKinds[kind]))
            throw std::bad_alloc();
    }
    UpdateListContourBounds(&layer);
    return ok;
}

namespace {

// A coordinate in file units truncated toward zero and kept in 16 bits.
int16_t Short(int32_t value, float scale, bool& clamped)
{
    const float v = float(value) * scale;
    if (!(v > -32769.0f && v < 32768.0f)) {
        clamped = true;
        return v > 0 ? int16_t(32767) : int16_t(-32768);
    }
    return int16_t(v);
}

} // namespace

bool FSFormat::WriteLayer(SliceLayerData& layer, int32_t, bool withHeader)
{
    for (const CONTOUR* c = layer.contours.head; c; c = c->next)
        if (c->count >= 65535)
            return false;
    const float scale = 40.0f / float(m_unitsPerMillimetre);
    MarkPosition();
    std::fill(std::begin(m_recordCounts), std::end(m_recordCounts), uint16_t(0));
    std::fill(std::begin(m_itemCounts), std::end(m_itemCounts), uint32_t(0));
    std::string out;
    if (withHeader) {
        UpdateListContourBounds(&layer);
        const bool empty = layer.minX > layer.maxX || layer.minY > layer.maxY;
        out.push_back(char(kLayerType));
        out.append(kTag, 6);
        m_headerPosition = m_file.TELL() + int64_t(out.size());
        out.append(68, '\0');
        for (int32_t v : {layer.minX, layer.minY, layer.maxX, layer.maxY})
            AppendFloat(out, empty ? 0.0f : float(v) * scale);
        AppendFloat(out, float(double(layer.value) / double(m_unitsPerMillimetre)));
        out.append(33, '\0');
    }
    for (const CONTOUR* c = layer.contours.head; c; c = c->next) {
        if (c->count <= 0 || !c->points)
            continue;
        const int kind = c->outer == 1 ? 1 : 0;
        const uint32_t n = uint32_t(c->count) + 1;
        out += "XX";
        out.push_back(char(kind));
        AppendU16(out, uint16_t(8 * n));
        AppendU16(out, uint16_t(n));
        for (uint32_t k = 0; k < n; ++k) {
            const CONTOUR_POINT& p = c->points[k % uint32_t(c->count)];
            AppendFloat(out, float(p.x) * scale);
            AppendFloat(out, float(p.y) * scale);
        }
        ++m_recordCounts[kind];
        m_itemCounts[kind] += n;
    }
    bool clamped = false;
    for (const bool alongX : {true, false}) {
        for (const POLYLINE* p = layer.polylines.head; p; p = p->next) {
            const int kind = RecordKind(p->value);
            if (kind < 5 || (kind >= 8) != alongX || !p->data)
                continue;
            const size_t total = size_t(std::max(p->count, 0)) / 4 * 4;
            for (size_t at = 0; at < total; at += MAX_RECORD_VALUES) {
                const size_t chunk = std::min(MAX_RECORD_VALUES, total - at);
                const uint16_t s = uint16_t(chunk / 4);
                out += "XX";
                out.push_back(char(kind));
                AppendU16(out, uint16_t(6 * s));
                AppendU16(out, s);
                for (size_t k = at; k < at + chunk; k += 4) {
                    const int32_t* v = p->data + k;
                    for (int32_t c : {v[0], v[1], alongX ? v[2] : v[3]})
                        AppendU16(out, uint16_t(Short(c, scale, clamped)));
                }
                ++m_recordCounts[kind];
                m_itemCounts[kind] += s;
            }
        }
    }
    if (clamped)
        IStatusCallback::STATUS_WARNING(L"Hatch coordinates beyond the file's 16 bits were clamped");
    out.push_back(char(kEndType));
    out.append(kEndText, 13);
    if (!PutText(m_file, out))
        return false;
    if (m_headerPosition < 0)
        return true;
    std::string counts;
    uint16_t sum = 0;
    for (uint16_t c : m_recordCounts)
        sum = uint16_t(sum + c);
    AppendU16(counts, sum);
    for (uint16_t c : m_recordCounts)
        AppendU16(counts, c);
    for (uint32_t c : m_itemCounts)
        AppendU32(counts, c);
    return m_file.SEEK(m_headerPosition, SEEK_SET) && PutText(m_file, counts) && m_file.SEEK(0, SEEK_END);
}

bool FSFormat::FinishWrite()
{
    if (!m_file.IS_OPEN())
        return false;
    m_headerPosition = -1;
    return FinishIntoSibling(m_fileName, {}, true);
}
