#include "slicing/formats/M2DSliceIO_slc.h"

#include <cmath>
#include <string>

#include "common/MInternalUnits.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

const char kHeaderEnd[] = {13, 10, 26};
constexpr uint32_t kEndRecord = 4294967295u;
// The separators behind the six extents: x min, x max, y min, y max, z min, z max.
const char* const kSeparators[] = {", ", " ", ", ", " ", ", ", " "};

int32_t UnitsPerMillimetre() { return int32_t(StdBase::MInternalUnits::Get()); }
int32_t UnitsPerInch() { return int32_t(std::round(double(UnitsPerMillimetre()) * 25.4)); }

} // namespace

bool M2DSliceIO_slc::ReadHeader(ITarget2DSlices*)
{
    MFile& f = GetFile();
    if (!f.SEEK(0, 0) || !SearchBytes(f, std::string_view(kHeaderEnd, 3), MAX_TEXT_HEADER_BYTES, true))
        return false;
    const int64_t headerEnd = f.TELL();
    if (!f.SEEK(0, 0))
        return false;
    header.resolution = SearchBytes(f, "INCH", headerEnd, false) ? UnitsPerInch() : UnitsPerMillimetre();
    if (!f.SEEK(headerEnd, 0) || BytesLeft(f) < 257 || !f.SEEK(256, 1))
        return false;
    uint8_t n = 0;
    if (!Get(f, n) || BytesLeft(f) < int64_t(n) * 16)
        return false;
    return f.SEEK(int64_t(n) * 16, 1);
}

bool M2DSliceIO_slc::ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool)
{
    M2DSliceLayerSummary summary;
    return Read(&slice, summary);
}

bool M2DSliceIO_slc::ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices*, bool)
{
    return Read(nullptr, summary);
}

bool M2DSliceIO_slc::Read(M2DSlice* slice, M2DSliceLayerSummary& summary)
{
    MFile& f = GetFile();
    const double s = GetFileScale();
    float z = 0;
    uint32_t count = 0;
    int32_t height = 0;
    if (!Get(f, z) || !Get(f, count) || count == kEndRecord || !ToInternal(z, s, height))
        return false;
    // Every boundary takes at least its two counts.
    if (int32_t(count) > 0 && int64_t(count) * 8 > BytesLeft(f))
        return false;
    LayerSink sink(slice, summary);
    summary.height = height;
    M2DSliceVectorTypeInfo border;
    border.type = M2DSliceVectorTypeInfo::Border;
    sink.EnsureBlock(border);
    const bool contourMode = !bordersAsVectors;
    std::vector<float> xy;
    std::vector<int32_t> p;
    bool ok = true;
    for (int32_t b = int32_t(count); b > 0 && ok; --b) {
        uint32_t v = 0, gaps = 0;
        if (!Get(f, v) || !Get(f, gaps) || int64_t(v) * 8 > BytesLeft(f)) {
            ok = false;
            break;
        }
        xy.resize(size_t(v) * 2);
        if (v && f.READ(xy.data(), unsigned(xy.size())) != xy.size()) {
            ok = false;
            break;
        }
        if (v < 2)
            continue; // a lone vertex is consumed and carries no geometry
        p.resize(xy.size());
        if (!ToInternalArray(xy.data(), xy.size(), s, p.data())) {
            ok = false;
            break;
        }
        if (v == 2) {
            sink.AddVector({p[0], p[1], p[2], p[3]});
            continue;
        }
        if (contourMode) {
            sink.NewContour(false, false);
            sink.AddPoints(p.data(), v - 1);
            const int32_t lx = p[2 * (v - 1)], ly = p[2 * (v - 1) + 1];
            if (lx == p[0] && ly == p[1]) {
                sink.SetClosed(true);
            } else {
                sink.SetClosed(false);
                sink.AddPoint(lx, ly);
            }
        } else {
            for (uint32_t k = 1; k < v; ++k)
                sink.AddVector({p[2 * k - 2], p[2 * k - 1], p[2 * k], p[2 * k + 1]});
        }
    }
    sink.DropEmptyLastBlock();
    sink.Finish(true);
    return ok;
}

// ---------------------------------------------------------------- writing

bool M2DSliceIO_slc::WriteHeader(const void*)
{
    MFile& f = GetFile();
    if (!PutText(f, "-SLCVER 2.0 "))
        return false;
    const char* unit = nullptr;
    if (header.resolution == UnitsPerMillimetre())
        unit = "-UNIT MM ";
    else if (header.resolution == UnitsPerInch())
        unit = "-UNIT INCH ";
    // The file has no divisor: its units are millimetres or inches only.
    if (!unit || header.divisor != 1)
        return false;
    std::string text = unit;
    text += "-TYPE WEB -PACKAGE HARROWGROVE -EXTENTS ";
    for (const char* separator : kSeparators) {
        std::string number;
        FormatNumber16(0, separator, number);
        text += number;
    }
    text.append(kHeaderEnd, 3);
    text.append(256, '\0');
    text.push_back('\0');
    const float zeros[4] = {0, 0, 0, 0};
    return PutText(f, text) && f.WRITE(zeros, 4) == 4;
}

bool M2DSliceIO_slc::WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices)
{
    const double s = GetFileScale();
    // The boundaries go into the record first: their count leads it, and contours that
    // bound nothing are not written.
    std::string body;
    uint64_t count = 0;
    bool ok = true;
    auto boundary = [&](const std::vector<int32_t>& xy) {
        const uint64_t vertices = xy.size() / 2;
        if (vertices >= kEndRecord || ++count >= kEndRecord) {
            ok = false;
            return false;
        }
        AppendU32(body, uint32_t(vertices));
        AppendU32(body, 0);
        AppendScaledFloats(body, xy.data(), xy.size(), s);
        return true;
    };
    std::vector<int32_t> xy;
    auto contours = [&](const M2DSliceContourLayer& layer, size_t) {
        for (const M2DSliceContour* c = layer.head; c; c = c->next)
            if (WrittenContourPoints(*c, xy, true) && !boundary(xy))
                return false;
        return true;
    };
    auto blocks = [&](const M2DSliceVectorLayer& layer, size_t) {
        for (const M2DSliceVectorBlock* b = layer.head; b && ok; b = b->next)
            ForEachChain(*b, [&](size_t first, size_t n) {
                if (!ok)
                    return;
                ChainPoints(*b, first, n, xy);
                boundary(xy);
            });
        return ok;
    };
    if (!ForEachSlicePart(contoursFirst, slices, contours, blocks) || !ok)
        return false;
    MFile& f = GetFile();
    return Put(f, float(z / s)) && Put(f, uint32_t(count)) && PutText(f, body);
}

bool M2DSliceIO_slc::WriteEnd(int)
{
    MFile& f = GetFile();
    const double s = GetFileScale();
    return Put(f, float((double(header.zMax) + header.layerThickness) / s)) && Put(f, kEndRecord);
}

bool M2DSliceIO_slc::CloseFinish()
{
    if (!IsWritten())
        return true;
    const double s = GetFileScale();
    const int32_t values[] = {header.xMin, header.xMax, header.yMin, header.yMax, header.zMin, header.zMax};
    std::string extents;
    for (int i = 0; i < 6; ++i) {
        std::string number;
        if (!FormatNumber16(values[i] / s, kSeparators[i], number))
            return false;
        extents += number;
    }
    MFile& f = GetFile();
    if (!f.OPEN_UPDATE(GetFileName()))
        return false;
    bool ok = f.SEEK(0, 0) && SearchBytes(f, "-EXTENTS ", MAX_TEXT_HEADER_BYTES, true) && PutText(f, extents) && f.SEEK(0, 0) &&
              SearchBytes(f, std::string_view(kHeaderEnd, 3), MAX_TEXT_HEADER_BYTES, true) && f.SEEK(256, 1) && Put(f, uint8_t(1)) &&
              Put(f, float(header.zMin / s)) && Put(f, float(header.layerThickness / s));
    ok = ok && f.GET_RESULT() == 0;
    f.CLOSE();
    return ok;
}
