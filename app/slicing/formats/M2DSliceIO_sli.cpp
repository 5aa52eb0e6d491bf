#include "slicing/formats/M2DSliceIO_sli.h"

#include <algorithm>
#include <string>

#include "common/MInternalUnits.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

const char kMarker[] = {1, 2, 1, 2, 3, 4, 127};
constexpr int32_t kNoPoint = 2147483647;

struct BlockRow {
    uint8_t block;
    uint8_t kernelCode;
};
// Block types and the kernel codes of their vector types; block type 1 is the border.
constexpr BlockRow kBlocks[] = {{2, 2}, {3, 7}, {5, 8}, {6, 9}, {7, 10}, {8, 11}, {9, 5}, {11, 6}, {12, 3}, {14, 4}};

} // namespace

uint8_t M2DSliceIO_sli_3ds::KernelCodeOfBlock(uint8_t blockType)
{
    if (blockType == 1)
        return 1;
    for (const BlockRow& r : kBlocks)
        if (r.block == blockType)
            return r.kernelCode;
    return 0;
}

uint8_t M2DSliceIO_sli_3ds::BlockTypeOf(int32_t vectorType)
{
    const uint16_t code = M2DSliceVectorTypeInfo::GetKernelCode(vectorType);
    for (const BlockRow& r : kBlocks)
        if (r.kernelCode == code)
            return r.block;
    return 1;
}

// ---------------------------------------------------------------- reading

bool M2DSliceIO_sli_3ds::ReadHeader(ITarget2DSlices*)
{
    MFile& f = GetFile();
    if (!f.SEEK(0, 0) || !SearchBytes(f, std::string_view(kMarker, sizeof kMarker), MAX_TEXT_HEADER_BYTES, true))
        return false;
    const int64_t headerEnd = f.TELL();
    uint16_t number = 0;
    if (!f.SEEK(0, 0) || !SearchBytes(f, "-RES", headerEnd, false) || !ReadUnsignedNumber(f, number) || number == 0)
        return false;
    header.divisor = number;
    const double s = GetFileScale();
    int32_t* fields[] = {&header.hatchSpacingX, &header.hatchSpacingY, &header.layerThickness};
    const char* names[] = {"-HX", "-HY", "-ZS"};
    for (int i = 0; i < 3; ++i) {
        if (!f.SEEK(0, 0) || !SearchBytes(f, names[i], headerEnd, false) || !ReadUnsignedNumber(f, number) ||
            !ToInternal(number, s, *fields[i]))
            return false;
    }
    return f.SEEK(headerEnd, 0);
}

bool M2DSliceIO_sli_3ds::ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool withHatches)
{
    M2DSliceLayerSummary summary;
    return Read(&slice, summary, withHatches);
}

bool M2DSliceIO_sli_3ds::ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices*, bool withHatches)
{
    return Read(nullptr, summary, withHatches);
}

bool M2DSliceIO_sli_3ds::Read(M2DSlice* slice, M2DSliceLayerSummary& summary, bool withHatches)
{
    MFile& f = GetFile();
    const double s = GetFileScale();
    uint8_t start = 1;
    uint16_t z = 0;
    if (!Get(f, start) || start != 0 || !Get(f, z))
        return false;
    int32_t height = 0;
    if (!ToInternal(z, s, height))
        return false;
    // The end of the file or the next layer's start right after the height: an empty layer
    // (the next start's byte is left for it).
    uint8_t type = 0;
    if (!Get(f, type))
        type = 0;
    else if (type == 0)
        f.SEEK(-1, 1);
    LayerSink sink(slice, summary);
    summary.height = height;
    int32_t endX = kNoPoint, endY = kNoPoint;
    int32_t startX = 0, startY = 0;
    std::vector<uint16_t> words;
    std::vector<int32_t> values;
    bool ok = true;
    while (type != 0) {
        uint16_t n = 0;
        if (!Get(f, n)) {
            ok = false;
            break;
        }
        const uint8_t code = KernelCodeOfBlock(type);
        if (code == 0 || int64_t(n) * 2 > BytesLeft(f)) {
            ok = false;
            break;
        }
        const bool border = type == 1;
        if (!border && !withHatches) {
            if (!f.SEEK(int64_t(n) * 2, 1)) {
                ok = false;
                break;
            }
        } else {
            // Every word of the block is consumed, also those of an incomplete vector.
            words.resize(n);
            if (n && f.READ(words.data(), n) != n) {
                ok = false;
                break;
            }
            const size_t count = n / 4;
            M2DSliceVectorTypeInfo vt;
            vt.type = border ? int32_t(M2DSliceVectorTypeInfo::Border) : M2DSliceVectorTypeInfo::GetTypeFromKernelCode(code);
            if ((!border || bordersAsVectors) && count > 0) {
                sink.EnsureBlock(vt);
                sink.Reserve(count);
            }
            if (border) {
                startX = startY = 0;
            }
            // Vectors up to the first value that fails are still taken, then the layer fails.
            values.resize(4 * count);
            const size_t good = ToInternalPrefix(words.data(), 4 * count, s, values.data()) / 4;
            ok = good == count;
            const int32_t* w = values.data();
            if (!border || bordersAsVectors) {
                sink.AddVectors(w, good);
            } else {
                for (size_t k = 0; k < good;) {
                    const int32_t* v = w + 4 * k;
                    if (v[0] == endX && v[1] == endY) {
                        if (v[2] == startX && v[3] == startY) {
                            sink.SetClosed(true);
                            endX = endY = kNoPoint;
                            ++k;
                            continue;
                        }
                        // The run of segments continuing the chain without closing it.
                        size_t e = k + 1;
                        while (e < good && w[4 * e] == w[4 * e - 2] && w[4 * e + 1] == w[4 * e - 1] &&
                               !(w[4 * e + 2] == startX && w[4 * e + 3] == startY))
                            ++e;
                        sink.AddPoints(v + 2, e - k, 4);
                        endX = w[4 * e - 2];
                        endY = w[4 * e - 1];
                        k = e;
                    } else {
                        startX = v[0];
                        startY = v[1];
                        sink.NewContour(false, false);
                        sink.AddPoints(v, 2);
                        endX = v[2];
                        endY = v[3];
                        ++k;
                    }
                }
            }
            if (!ok)
                break;
        }
        if (!Get(f, type))
            break;
        if (type == 0) {
            f.SEEK(-1, 1);
            break;
        }
    }
    sink.Finish(true);
    return ok;
}

// ---------------------------------------------------------------- writing

bool M2DSliceIO_sli_3ds::WriteHeader(const void* input)
{
    std::vector<HatchSettings> fallback;
    const auto* parts = static_cast<const std::vector<HatchSettings>*>(input);
    if (!parts) {
        fallback.push_back({header.hatchSpacingX, header.hatchSpacingY});
        parts = &fallback;
    }
    if (parts->empty())
        return false;
    const HatchSettings first = parts->front();
    if (first.spacingX == 0 || first.spacingY == 0)
        return false;
    for (const HatchSettings& h : *parts)
        if (h.spacingX != first.spacingX || h.spacingY != first.spacingY)
            return false;
    const double s = GetFileScale();
    uint16_t hx = 0, hy = 0;
    if (!ToFileUnit16(first.spacingX, s, hx) || !ToFileUnit16(first.spacingY, s, hy))
        return false;
    std::string text = "!SLICE= -VER 3.822 -TF dummy.stl -B -SF dummy.sli -MF dummy.msg ";
    text += "-RES " + std::to_string(header.divisor) + " ";
    text += "-SCL 1.000000 -Z -ZS 000000 -MSA 40 -CURE 0.100000 -DELTA 0.05 ";
    text += "-HX " + std::to_string(hx) + " -HY " + std::to_string(hy) + " ";
    text += "-HA 0 -HFX 20 -HFY 0 -RSH 0 -REH 76 -SHX 28 -ALT 1 ";
    if (header.resolution == int32_t(StdBase::MInternalUnits::Get()))
        text += "-MM ";
    text += "-SLA 250\r\n\x1a";
    text.append(kMarker, sizeof kMarker);
    return PutText(GetFile(), text);
}

bool M2DSliceIO_sli_3ds::WriteBlock(uint8_t type, const M2DSliceVector* vectors, size_t count, double grid)
{
    std::vector<uint16_t> words(count * 4);
    for (size_t k = 0; k < count; ++k) {
        const M2DSliceVector& v = vectors[k];
        const int32_t c[4] = {v.x1, v.y1, v.x2, v.y2};
        for (int i = 0; i < 4; ++i) {
            const int32_t value = grid > 0 ? GridValue(c[i], grid) : c[i];
            if (!FitsGrid16(value))
                return false;
            words[4 * k + i] = uint16_t(value);
        }
    }
    MFile& f = GetFile();
    return Put(f, type) && Put(f, uint16_t(count * 4)) && f.WRITE(words.data(), unsigned(words.size())) == words.size();
}

bool M2DSliceIO_sli_3ds::WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices)
{
    MFile& f = GetFile();
    const double zf = double(z) / GetFileScale();
    if (!(zf >= 0 && zf < 65536))
        return false;
    if (!Put(f, uint8_t(0)) || !Put(f, uint16_t(zf)))
        return false;
    const double s = GetFileScale();
    std::vector<M2DSliceVector> segments;
    std::vector<int32_t> xy;
    auto contours = [&](const M2DSliceContourLayer& layer, size_t) {
        for (const M2DSliceContour* c = layer.head; c; c = c->next) {
            // The segments of a closed contour run round it, the closing one last.
            if (!WrittenContourPoints(*c, xy, true, nullptr, s))
                continue;
            segments.clear();
            segments.reserve(xy.size() / 2 - 1);
            for (size_t k = 2; k < xy.size(); k += 2)
                segments.push_back({xy[k - 2], xy[k - 1], xy[k], xy[k + 1]});
            for (size_t k = 0; k < segments.size(); k += MAX_BLOCK_VECTORS)
                if (!WriteBlock(1, segments.data() + k, std::min<size_t>(MAX_BLOCK_VECTORS, segments.size() - k)))
                    return false;
        }
        return true;
    };
    auto blocks = [&](const M2DSliceVectorLayer& layer, size_t) {
        for (const M2DSliceVectorBlock* b = layer.head; b; b = b->next) {
            const uint8_t type = BlockTypeOf(b->GetVectorType().type);
            for (size_t k = 0; k < b->size(); k += MAX_BLOCK_VECTORS)
                if (!WriteBlock(type, b->data() + k, std::min<size_t>(MAX_BLOCK_VECTORS, b->size() - k), s))
                    return false;
        }
        return true;
    };
    return ForEachSlicePart(contoursFirst, slices, contours, blocks);
}

bool M2DSliceIO_sli_3ds::CloseFinish()
{
    if (!IsWritten())
        return true;
    MFile& f = GetFile();
    uint16_t thickness = 0;
    if (!ToFileUnit16(header.layerThickness, GetFileScale(), thickness))
        return false;
    if (!f.OPEN_UPDATE(GetFileName()))
        return false;
    bool ok = f.SEEK(0, 0) && SearchBytes(f, "-ZS ", MAX_TEXT_HEADER_BYTES, true);
    if (ok) {
        std::string digits = std::to_string(thickness);
        digits.resize(7, ' ');
        ok = PutText(f, digits);
    }
    ok = ok && f.GET_RESULT() == 0;
    f.CLOSE();
    return ok;
}
