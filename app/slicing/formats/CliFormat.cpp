#include "slicing/formats/CliFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "common/progress/IStatusCallback.h"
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
    const int64_t left = end - file.TELL();
    const unsigned n = file.READ(buffer, unsigned(std::clamp<int64_t>(left, 0, kNumberBytes)));
    std::string_view text(buffer, n);
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return std::string(text);
}

template <class T>
bool ParseNumber(MFile& file, int64_t end, T& value)
{
    const std::string text = NumberText(file, end);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr != text.data();
}

struct Geometry {
    int32_t id = 0;
    int32_t dir = 2;
    std::vector<int32_t> xy;
    std::vector<float> reals;
    std::vector<uint16_t> shorts;
};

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

// One polyline or hatch command behind its identifier, coordinates converted. A count
// beyond the bytes left in the file is refused before anything is allocated.
bool ReadGeometry(MFile& file, uint16_t command, float scale, bool truncateShort, bool skipValues,
                  int64_t fileSize, Geometry& g)
{
    const bool isLong = command == CliFormat::PolylineLong || command == CliFormat::HatchesLong;
    const bool polyline = command == CliFormat::PolylineShort || command == CliFormat::PolylineLong;
    int64_t n = 0;
    if (!ReadCount(file, isLong, g.id) || (polyline && !ReadCount(file, isLong, g.dir)) || !ReadCount(file, isLong, n))
        return false;
    if (n < 0)
        return false;
    const int64_t values = n * (polyline ? 2 : 4);
    const int64_t bytes = values * (isLong ? 4 : 2);
    if (bytes > fileSize - file.TELL() || values > int64_t(UINT32_MAX / 4))
        return false;
    g.xy.clear();
    if (skipValues)
        return file.SEEK(bytes, 1);
    g.xy.resize(size_t(values));
    if (isLong) {
        g.reals.resize(size_t(values));
        if (values && file.READ(g.reals.data(), unsigned(values)) != uint64_t(values))
            return false;
        for (size_t k = 0; k < g.xy.size(); ++k)
            if (!CliFormat::RoundedValue(g.reals[k], scale, g.xy[k]))
                return false;
    } else {
        g.shorts.resize(size_t(values));
        if (values && file.READ(g.shorts.data(), unsigned(values)) != uint64_t(values))
            return false;
        for (size_t k = 0; k < g.xy.size(); ++k)
            if (truncateShort ? !CliFormat::TruncatedValue(g.shorts[k], scale, g.xy[k])
                              : !CliFormat::RoundedValue(float(g.shorts[k]), scale, g.xy[k]))
                return false;
    }
    return true;
}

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

bool CliFormat::RoundedValue(float value, float scale, int32_t& out)
{
    const float product = value * scale;
    return ToInternal(double(product), 1.0, out);
}

bool CliFormat::TruncatedValue(uint16_t value, float scale, int32_t& out)
{
    const long double product = (long double)value * (long double)scale;
    if (!(product < 2147483648.0L && product > -2147483649.0L))
        return false;
    out = int32_t(product);
    return true;
}

float CliFormat::GetScale() const
{
    const uint16_t resolution = m_parameters.parameterA;
    return resolution ? float(m_unitsPerMillimetre) / float(resolution) : 0.f;
}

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
    m_file.CLOSE();
    return true;
}

bool CliFormat::ReadHeader()
{
    MFile& f = m_file;
    if (!f.SEEK(0, 0) || !SearchBytes(f, "$$HEADEREND", MAX_TEXT_HEADER_BYTES, false))
        return false;
    const int64_t headerEnd = f.TELL();
    for (const char* key : {"$$HEADERSTART", "$$BINARY", "$$UNITS/"})
        if (!f.SEEK(0, 0) || !SearchBytes(f, key, headerEnd, false))
            return false;
    float units = 0;
    if (!ParseNumber(f, headerEnd, units))
        return false;
    // Units of 1/65535 mm and finer, zero or negative give no count per millimetre.
    const double reciprocal = std::floor(1.0 / double(units) + 0.5);
    if (!(units > 0) || !(reciprocal >= 1 && reciprocal <= 65535))
        return false;
    m_parameters.parameterA = uint16_t(reciprocal);
    if (f.SEEK(0, 0) && SearchBytes(f, "$$VERSION/", headerEnd, false)) {
        int32_t version = 0;
        if (!ParseNumber(f, headerEnd, version))
            return false;
        m_version = version;
    }
    if (!f.SEEK(headerEnd, 0))
        return false;
    if (m_version != 100 && m_version != 200)
        m_version = 200;
    return true;
}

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
        const int64_t position = f.TELL();
        uint16_t command = 0;
        if (!Get(f, command))
            break;
        if (command == LayerLong || command == LayerShort) {
            int32_t z = 0;
            if (!ReadHeight(f, command, s, z)) {
                ok = false;
                break;
            }
            SliceLayerEntry entry;
            entry.position = position;
            current = &table.layers.emplace_hint(table.layers.upper_bound(z), z, entry)->second;
            running = SliceLayerEntry();
            IStatusCallback::STATUS_COUNT(double(position));
        } else if (command >= PolylineShort && command <= HatchesLong) {
            if (!ReadGeometry(f, command, s, false, false, m_fileSize, g)) {
                ok = false;
                break;
            }
            if (command == HatchesLong)
                m_hatchLabels = true;
            // Geometry before the first layer belongs to no layer and widens nothing.
            if (current) {
                for (size_t k = 0; k + 1 < g.xy.size(); k += 2)
                    Widen(running, g.xy[k], g.xy[k + 1]);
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
        if (IStatusCallback::STATUS_GET_ABORT()) {
            IStatusCallback::STATUS_END();
            return false;
        }
    }
    table.minX = overall.minX;
    table.maxX = overall.maxX;
    table.minY = overall.minY;
    table.maxY = overall.maxY;
    IStatusCallback::STATUS_END();
    return ok;
}

bool CliFormat::ReadLayerContours(SliceLayerData& layer, bool withVectors)
{
    if (m_version != 200)
        return false;
    MFile& f = m_file;
    if (m_fileSize == 0)
        m_fileSize = f.SIZE();
    const float s = GetScale();
    uint16_t command = 0;
    int32_t z = 0;
    const int64_t start = f.TELL();
    if (!Get(f, command) || (command != LayerLong && command != LayerShort) || !ReadHeight(f, command, s, z)) {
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
            CONTOUR* c = new CONTOUR();
            c->count = int32_t(g.xy.size() / 2);
            c->points = static_cast<CONTOUR_POINT*>(std::malloc(std::max<size_t>(1, g.xy.size()) * sizeof(int32_t)));
            if (!c->points) {
                delete c;
                throw std::bad_alloc();
            }
            for (int32_t k = 0; k < c->count; ++k)
                c->points[k] = {g.xy[size_t(2 * k)], g.xy[size_t(2 * k + 1)]};
            c->closed = 1;
            c->outer = g.dir == 1 ? 1 : 0;
            c->clockwise = g.dir == 0 ? 1 : 0;
            c->kind = 1;
            c->layer = &layer.contours;
            PrependContour(&layer.contours, c);
        } else if (g.dir == 2) {
            run.clear();
            for (size_t k = 2; k + 1 < g.xy.size(); k += 2)
                run.insert(run.end(), {g.xy[k - 2], g.xy[k - 1], g.xy[k], g.xy[k + 1]});
            if (!AddPolyline(&layer.polylines, run.data(), int32_t(run.size()), 1))
                throw std::bad_alloc();
        }
    }
    UpdateListContourBounds(&layer);
    return ok;
}
