/*
 * Reads and writes the layers of a binary CLI file through the base class's MFile. ReadHeader
 * works out the scale and leaves the file on the first command; ReadLayer and ScanLayer then take
 * one layer a call through Read, which stops in front of the next layer start. For writing,
 * WriteHeader puts in placeholders for bounds and layer count, WriteLayer appends commands, and
 * CloseFinish reopens the file to fill the placeholders in. The scale and the choice of long or
 * short commands are shared state: reading sets both, writing goes by them.
 */
#include "slicing/formats/M2DSliceIO_cli.h"

#include <cmath>
#include <cstdio>

#include "platform/win/system/WallClock.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

// Stands for no previous end point in the joining of open polylines.
constexpr int32_t kNoPoint = -2147483647 - 1;

} // namespace

// ---------------------------------------------------------------- reading

bool M2DSliceIO_cli::ReadHeader(ITarget2DSlices*)
{
    MFile& f = GetFile();
    m_scale = 0;
    if (!f.SEEK(0, 0) || !SearchBytes(f, "$$HEADEREND", MAX_TEXT_HEADER_BYTES, true))
        return false;
    const int64_t headerEnd = f.TELL();
    // All three keys have to stand in front of the header end. $$UNITS/ comes last because the
    // search leaves the file right behind the key it found, where the number is read next.
    for (const char* key : {"$$HEADERSTART", "$$BINARY", "$$UNITS/"})
        if (!f.SEEK(0, 0) || !SearchBytes(f, key, headerEnd, true))
            return false;
    float u = 0;
    if (!ReadDecimalNumber(f, u) || !std::isfinite(u) || u <= 0)
        return false;
    const double inverse = 1.0 / double(u);
    const double divisor = std::round(double(1.0f / u));
    // Units above 2 are refused, as their reciprocal rounds to 0. The upper limit keeps the cast
    // to int32_t defined for tiny units.
    if (!(divisor >= 1 && divisor <= 2147483647.0))
        return false;
    // For a unit of 0.005 the divisor is 200 and the reciprocal misses it by less than a millionth
    // part, so the scale becomes resolution / 200. For 0.3 the divisor is 3 but the reciprocal
    // 3.33, so the scale becomes resolution * 0.3.
    header.divisor = int32_t(divisor);
    // A unit whose reciprocal is whole keeps the whole divisor; any other scales exactly.
    m_scale = std::fabs(inverse - divisor) <= 1e-6 * divisor ? double(header.resolution) / divisor
                                                              : double(header.resolution) * double(u);
    uint16_t version = 0;
    if (!f.SEEK(0, 0) || !SearchBytes(f, "$$VERSION/", headerEnd, true) || !ReadUnsignedNumber(f, version))
        return false;
    return f.SEEK(headerEnd, 0);
}

bool M2DSliceIO_cli::ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool withHatches)
{
    M2DSliceLayerSummary summary;
    return Read(&slice, summary, withHatches);
}

// With no slice, Read fills only the summary, by the same walk through the commands that ReadLayer
// makes.
bool M2DSliceIO_cli::ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices*, bool withHatches)
{
    return Read(nullptr, summary, withHatches);
}

bool M2DSliceIO_cli::Read(M2DSlice* slice, M2DSliceLayerSummary& summary, bool withHatches)
{
    MFile& f = GetFile();
    const double s = GetScale();
    uint16_t command = 0;
    if (!Get(f, command))
        return false;
    double z = 0;
    if (command == LayerLong) {
        float v = 0;
        if (!Get(f, v))
            return false;
        longCommands = 1;
        z = v;
    } else if (command == LayerShort) {
        uint16_t v = 0;
        if (!Get(f, v))
            return false;
        longCommands = 0;
        z = v;
    } else {
        return false;
    }
    int32_t height = 0;
    if (!ToInternal(z, s, height))
        return false;
    m_startX = m_startY = m_endX = m_endY = kNoPoint;
    LayerSink sink(slice, summary);
    summary.height = height;
    bool ok = true;
    std::vector<float> floats;
    std::vector<uint16_t> shorts;
    std::vector<int32_t> xy;
    // n coordinate pairs (or quadruples) of the current command, converted.
    auto readValues = [&](bool isLong, int64_t count) {
        // The count comes from the file, so it is held against the bytes left before anything is
        // allocated for it.
        const int64_t size = isLong ? 4 : 2;
        if (count < 0 || count * size > BytesLeft(f))
            return false;
        xy.resize(size_t(count));
        if (isLong) {
            floats.resize(size_t(count));
            if (count && f.READ(floats.data(), unsigned(count)) != uint64_t(count))
                return false;
            if (!ToInternalArray(floats.data(), size_t(count), s, xy.data()))
                return false;
        } else {
            shorts.resize(size_t(count));
            if (count && f.READ(shorts.data(), unsigned(count)) != uint64_t(count))
                return false;
            if (!ToInternalArray(shorts.data(), size_t(count), s, xy.data()))
                return false;
        }
        return true;
    };
    auto readInt = [&](bool isLong, int64_t& value) {
        if (isLong) {
            int32_t v = 0;
            if (!Get(f, v))
                return false;
            value = v;
            return true;
        }
        uint16_t v = 0;
        if (!Get(f, v))
            return false;
        value = v;
        return true;
    };
    while (ok) {
        // No further command means the end of the file, which ends the last layer without an
        // error.
        if (!Get(f, command))
            break;
        if (command < LayerLong || command > HatchesLong) {
            ok = false;
            break;
        }
        if (command == LayerLong || command == LayerShort) {
            f.SEEK(-2, 1);
            break;
        }
        const bool isLong = command == PolylineLong || command == HatchesLong;
        int64_t id = 0;
        if (!readInt(isLong, id)) {
            ok = false;
            break;
        }
        // Only the low 16 bits of the id are kept: 70000 becomes 4464, and 65535 becomes -1.
        const int16_t index = int16_t(uint16_t(uint32_t(id) & 0xFFFF));
        if (command == PolylineShort || command == PolylineLong) {
            int64_t dir = 0, n = 0;
            if (!readInt(isLong, dir) || !readInt(isLong, n) || n < 0 || n > INT32_MAX / 2 || !readValues(isLong, 2 * n)) {
                ok = false;
                break;
            }
            if (dir == 0 || dir == 1) {
                sink.NewContour(true, false);
                sink.AddPoints(xy.data(), size_t(n));
            } else if (dir == 2) {
                if (n >= 1) {
                    // An open polyline that starts where the last one ended continues its contour,
                    // and its repeated first point is dropped. So (0,0) (10,0) followed by (10,0)
                    // (10,10) (0,0) makes one contour: the second adds (10,10), finds its end on
                    // the start point and closes the contour instead of adding (0,0) again. This
                    // rejoins the pieces made by WritePolyline.
                    if (xy[0] != m_endX || xy[1] != m_endY) {
                        sink.NewContour(false, false);
                        m_startX = xy[0];
                        m_startY = xy[1];
                        sink.AddPoint(xy[0], xy[1]);
                    }
                    if (n > 2)
                        sink.AddPoints(xy.data() + 2, size_t(n - 2));
                    if (n >= 2) {
                        m_endX = xy[2 * n - 2];
                        m_endY = xy[2 * n - 1];
                        if (m_endX == m_startX && m_endY == m_startY)
                            sink.SetClosed(true);
                        else
                            sink.AddPoint(m_endX, m_endY);
                    }
                }
            } else {
                ok = false;
                break;
            }
            if (M2DSliceContour* c = sink.CurrentContour())
                c->GetVectorType().indices[M2DSliceVectorTypeInfo::IndexModel] = index;
        } else {
            int64_t n = 0;
            if (!readInt(isLong, n) || n < 0 || n > INT32_MAX / 4) {
                ok = false;
                break;
            }
            if (!withHatches) {
                // Four values of 4 or 2 bytes make a segment. A count beyond the bytes left fails
                // here as it does when the hatches are read.
                const int64_t bytes = n * (isLong ? 16 : 8);
                if (bytes > BytesLeft(f) || !f.SEEK(bytes, 1)) {
                    ok = false;
                    break;
                }
            } else {
                if (!readValues(isLong, 4 * n)) {
                    ok = false;
                    break;
                }
                // Hatch commands of one id in a row share their block.
                M2DSliceVectorTypeInfo hatching;
                hatching.type = M2DSliceVectorTypeInfo::Hatching;
                hatching.indices[M2DSliceVectorTypeInfo::IndexModel] = index;
                sink.EnsureBlock(hatching);
                sink.Reserve(size_t(n));
                for (int64_t k = 0; k < n; ++k)
                    sink.AddVector({xy[4 * k], xy[4 * k + 1], xy[4 * k + 2], xy[4 * k + 3]});
            }
        }
    }
    // The layer start gives the height, also to a layer without commands.
    sink.Finish(true);
    // After a broken command, what was read before it has still gone through the sink; only the
    // result tells of the failure.
    return ok;
}

// ---------------------------------------------------------------- writing

bool M2DSliceIO_cli::WriteHeader(const void*)
{
    std::string units;
    if (header.divisor <= 0 || !FormatNumber16(1.0 / header.divisor, "\n", units))
        return false;
    std::string text = "$$HEADERSTART\n$$BINARY\n$$UNITS/" + units + "$$VERSION/200\n";
    text += threeLabels ? "$$LABEL/1, Hatchings\n$$LABEL/2, DownSkinFills\n$$LABEL/3, UpSkinFills\n" : "$$LABEL/1, part1\n";
    const std::tm now = hvn::win::LocalTimeNow();
    char date[32];
    std::snprintf(date, sizeof date, "$$DATE/%02d%02d%02d\n", now.tm_mday, now.tm_mon + 1, (now.tm_year + 1900) % 100);
    text += date;
    // Bounds and layer count are not known yet. CloseFinish writes over these zeros in place, so
    // both methods must produce the same number of characters, or the $$HEADEREND behind them is
    // damaged.
    text += "$$DIMENSION/";
    for (int i = 0; i < 6; ++i) {
        std::string number;
        FormatNumber16(0, i < 5 ? "," : "\n", number);
        text += number;
    }
    // No line break follows $$HEADEREND: reading takes the very next byte as the start of the
    // first command.
    text += "$$LAYERS/000000\n$$HEADEREND";
    return PutText(GetFile(), text);
}

bool M2DSliceIO_cli::WritePolyline(int32_t id, int32_t dir, const std::vector<int32_t>& xy)
{
    MFile& f = GetFile();
    const double s = GetScale();
    const size_t points = xy.size() / 2;
    const size_t most = longCommands ? 2147483647u : 65535u;
    // Longer polylines go out in open pieces, each repeating the previous piece's last point.
    const bool split = points > most - 1;
    if (points == 0)
        return true;
    // With short commands 100000 points go out as 65535 and then 34466, the second piece starting
    // again at point 65534. Pieces get direction 2 whatever the polyline had, because Read joins
    // only open polylines; a closed one is recognised there by its end meeting its start.
    for (size_t first = 0;;) {
        const size_t n = std::min(most, points - first);
        const int32_t d = split ? 2 : dir;
        if (longCommands) {
            if (!Put(f, uint16_t(PolylineLong)) || !Put(f, id) || !Put(f, d) || !Put(f, int32_t(n)))
                return false;
            std::vector<float> v(2 * n);
            for (size_t k = 0; k < 2 * n; ++k)
                v[k] = float(xy[2 * first + k] / s);
            if (n && f.WRITE(v.data(), unsigned(v.size())) != v.size())
                return false;
        } else {
            if (id < 0 || id > 65535 || !Put(f, uint16_t(PolylineShort)) || !Put(f, uint16_t(id)) || !Put(f, uint16_t(d)) ||
                !Put(f, uint16_t(n)))
                return false;
            std::vector<uint16_t> v(2 * n);
            for (size_t k = 0; k < 2 * n; ++k) {
                // The values are already in file units here, so they are checked for range but not
                // divided by the scale.
                if (!FitsGrid16(xy[2 * first + k]))
                    return false;
                v[k] = uint16_t(xy[2 * first + k]);
            }
            if (n && f.WRITE(v.data(), unsigned(v.size())) != v.size())
                return false;
        }
        if (first + n >= points)
            break;
        first += n - 1;
    }
    return true;
}

bool M2DSliceIO_cli::WriteHatch(int32_t id, const M2DSliceVector& v)
{
    MFile& f = GetFile();
    const double s = GetScale();
    // Unlike WritePolyline, this takes internal units for short commands too. They are converted
    // before the first byte goes out, so a coordinate that does not fit leaves no half command.
    const int32_t c[4] = {v.x1, v.y1, v.x2, v.y2};
    if (longCommands) {
        const float x[4] = {float(c[0] / s), float(c[1] / s), float(c[2] / s), float(c[3] / s)};
        return Put(f, uint16_t(HatchesLong)) && Put(f, id) && Put(f, int32_t(1)) && f.WRITE(x, 4) == 4;
    }
    uint16_t x[4];
    for (int k = 0; k < 4; ++k)
        if (!ToFileUnit16(c[k], s, x[k]))
            return false;
    return id >= 0 && id <= 65535 && Put(f, uint16_t(HatchesShort)) && Put(f, uint16_t(id)) && Put(f, uint16_t(1)) &&
           f.WRITE(x, 4) == 4;
}

bool M2DSliceIO_cli::WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices)
{
    if (longCommands != 0 && longCommands != 1)
        return false;
    MFile& f = GetFile();
    const double s = GetScale();
    if (longCommands) {
        if (!Put(f, uint16_t(LayerLong)) || !Put(f, float(z / s)))
            return false;
    } else {
        uint16_t zf = 0;
        if (!ToFileUnit16(z, s, zf) || !Put(f, uint16_t(LayerShort)) || !Put(f, zf))
            return false;
    }
    std::vector<int32_t> xy;
    auto contours = [&](const M2DSliceContourLayer& layer, size_t i) {
        for (const M2DSliceContour* c = layer.head; c; c = c->next) {
            bool material = false;
            // The scale is handed over for short commands only, where WritePolyline needs grid
            // values; for long ones it divides the points itself.
            if (!WrittenContourPoints(*c, xy, true, &material, longCommands ? 0 : s))
                continue;
            // The format's directions: 0 clockwise (a hole), 1 counter-clockwise (material), 2 open.
            if (!WritePolyline(int32_t(i), c->closed ? (material ? 1 : 0) : 2, xy))
                return false;
        }
        return true;
    };
    auto blocks = [&](const M2DSliceVectorLayer& layer, size_t i) {
        bool ok = true;
        // The callback returns nothing that could stop ForEachChain, so after a failure the
        // remaining chains fall through on ok. A chain of joined vectors goes out as an open
        // polyline, which saves repeated points but comes back from Read as a contour, not as a
        // hatching block.
        for (const M2DSliceVectorBlock* b = layer.head; b && ok; b = b->next)
            ForEachChain(*b, [&](size_t first, size_t n) {
                if (!ok)
                    return;
                if (n == 1) {
                    ok = WriteHatch(int32_t(i), (*b)[first]);
                    return;
                }
                ChainPoints(*b, first, n, xy);
                if (!longCommands)
                    GridValues(xy, s);
                ok = WritePolyline(int32_t(i), 2, xy);
            });
        return ok;
    };
    // The id of a slice's commands is its place in the list, from 0.
    return ForEachSlicePart(contoursFirst, slices, contours, blocks);
}

bool M2DSliceIO_cli::CloseFinish()
{
    if (!IsWritten())
        return true;
    // More than 999999 layers would need a seventh digit and push into $$HEADEREND.
    if (header.layerCount < 0 || header.layerCount > MAX_LAYERS)
        return false;
    // Bounds go out divided by the resolution, not by GetScale. All text is made before the file
    // is opened, so a number that cannot be formatted leaves the file as it was.
    const double r = header.resolution;
    const int32_t values[] = {header.xMin, header.yMin, header.zMin, header.xMax, header.yMax, header.zMax};
    std::string text;
    for (int i = 0; i < 6; ++i) {
        std::string number;
        if (!FormatNumber16(values[i] / r, i < 5 ? "," : "\n", number))
            return false;
        text += number;
    }
    char layers[32];
    std::snprintf(layers, sizeof layers, "$$LAYERS/%06d\n", int(header.layerCount));
    text += layers;
    MFile& f = GetFile();
    if (!f.OPEN_UPDATE(GetFileName()))
        return false;
    bool ok = f.SEEK(0, 0) && SearchBytes(f, "$$DIMENSION/", MAX_TEXT_HEADER_BYTES, true) && PutText(f, text);
    ok = ok && f.GET_RESULT() == 0;
    f.CLOSE();
    return ok;
}
