#include "kernel/formats/MStlBinaryStlPlacement.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include "common/files/MFile.h"
#include "common/MInternalUnits.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float FLOAT_MAX = 3.4028235e38f;
constexpr size_t SCAN_BLOCK_RECORDS = 4096;

inline unsigned FileDifference(const MFile& file)
{
    return unsigned(file.GET_MACHINESWAP() ^ file.GET_FILESWAP()) & 7u;
}

// Inside an element the byte at offset i of the file sits at i XOR d in the machine.
inline float LoadFloat(const unsigned char* p, unsigned d4)
{
    unsigned char b[4];
    if (d4 == 0)
        std::memcpy(b, p, 4);
    else
        for (unsigned i = 0; i < 4; ++i)
            b[i ^ d4] = p[i];
    float f;
    std::memcpy(&f, b, 4);
    return f;
}

inline uint16_t LoadU16(const unsigned char* p, unsigned d2)
{
    unsigned char b[2];
    b[0 ^ d2] = p[0];
    b[1 ^ d2] = p[1];
    uint16_t v;
    std::memcpy(&v, b, 2);
    return v;
}

} // namespace

int64_t CountBinaryStlRecords(int64_t fileLength)
{
    const int64_t body = fileLength - int64_t(STL_BINARY_HEADER_SIZE);
    return body > 0 ? body / int64_t(STL_BINARY_RECORD_SIZE) : 0;
}

bool DecodeBinaryStlRecord(const unsigned char* bytes, unsigned difference, MStlBinaryStlRecord& record)
{
    const unsigned d4 = MSwap::EffectiveDifference(4, difference);
    const unsigned d2 = MSwap::EffectiveDifference(2, difference);
    for (int i = 0; i < 3; ++i)
        record.normal[i] = LoadFloat(bytes + 4 * i, d4);
    bool finite = true;
    for (int i = 0; i < 9; ++i) {
        record.vertices[i] = LoadFloat(bytes + 12 + 4 * i, d4);
        finite = finite && std::isfinite(record.vertices[i]);
    }
    record.attribute = LoadU16(bytes + 48, d2);
    return finite;
}

bool ReadBinaryStlRecord(MStlBinaryStlRecord& record, MFile& file)
{
    unsigned char bytes[STL_BINARY_RECORD_SIZE];
    if (file.READ(bytes, unsigned(STL_BINARY_RECORD_SIZE)) != STL_BINARY_RECORD_SIZE)
        return false;
    return DecodeBinaryStlRecord(bytes, FileDifference(file), record);
}

namespace {

inline bool AllFinite(const float* v)
{
    bool finite = true;
    for (int i = 0; i < 9; ++i)
        finite = finite && std::isfinite(v[i]);
    return finite;
}

// One block of records: `r` points at the first vertex of the first record.
template <bool SkipInvalid>
size_t ScanBlock(const unsigned char* r, size_t count, unsigned d4, float* mn, float* mx)
{
    size_t taken = 0;
    size_t k = 0;
#if defined(__SSE2__)
    if (d4 == 0) {
        // One accumulator pair per vertex keeps the dependency chains one step long. minps and
        // maxps return their second operand when the first is NaN: the extent stays. The
        // fourth lane of each load belongs to the next vertex or the attribute and is ignored.
        __m128 lo0 = _mm_setr_ps(mn[0], mn[1], mn[2], FLOAT_MAX), lo1 = lo0, lo2 = lo0;
        __m128 hi0 = _mm_setr_ps(mx[0], mx[1], mx[2], -FLOAT_MAX), hi1 = hi0, hi2 = hi0;
        const __m128 zero = _mm_setzero_ps();
        for (; k < count; ++k, r += STL_BINARY_RECORD_SIZE) {
            const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(r));
            const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(r + 12));
            const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(r + 24));
            if constexpr (SkipInvalid) {
                // x * 0 is NaN exactly when x is infinite or NaN.
                const __m128 fa = _mm_mul_ps(a, zero), fb = _mm_mul_ps(b, zero), fc = _mm_mul_ps(c, zero);
                const int ordered = _mm_movemask_ps(_mm_cmpord_ps(fa, fa)) & _mm_movemask_ps(_mm_cmpord_ps(fb, fb)) &
                                    _mm_movemask_ps(_mm_cmpord_ps(fc, fc));
                if ((ordered & 7) != 7)
                    continue;
            }
            ++taken;
            lo0 = _mm_min_ps(a, lo0);
            hi0 = _mm_max_ps(a, hi0);
            lo1 = _mm_min_ps(b, lo1);
            hi1 = _mm_max_ps(b, hi1);
            lo2 = _mm_min_ps(c, lo2);
            hi2 = _mm_max_ps(c, hi2);
        }
        float l[3][4], h[3][4];
        _mm_storeu_ps(l[0], lo0);
        _mm_storeu_ps(l[1], lo1);
        _mm_storeu_ps(l[2], lo2);
        _mm_storeu_ps(h[0], hi0);
        _mm_storeu_ps(h[1], hi1);
        _mm_storeu_ps(h[2], hi2);
        for (int i = 0; i < 3; ++i)
            for (int a = 0; a < 3; ++a) {
                mn[a] = std::min(mn[a], l[i][a]);
                mx[a] = std::max(mx[a], h[i][a]);
            }
        return taken;
    }
#endif
    for (; k < count; ++k, r += STL_BINARY_RECORD_SIZE) {
        float v[9];
        if (d4 == 0)
            std::memcpy(v, r, sizeof v);
        else
            for (int i = 0; i < 9; ++i)
                v[i] = LoadFloat(r + 4 * i, d4);
        if (SkipInvalid && !AllFinite(v))
            continue;
        ++taken;
        for (int i = 0; i < 9; i += 3)
            for (int a = 0; a < 3; ++a) {
                // NaN fails both tests and leaves the extent alone.
                mn[a] = v[i + a] < mn[a] ? v[i + a] : mn[a];
                mx[a] = v[i + a] > mx[a] ? v[i + a] : mx[a];
            }
    }
    return taken;
}

} // namespace

int64_t ScanBinaryStlRecords(MStlBinaryStlExtent& extent, MFile& file, int64_t first, int64_t records,
                             bool skipInvalid)
{
    float mn[3] = {FLOAT_MAX, FLOAT_MAX, FLOAT_MAX};
    float mx[3] = {-FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX};
    int64_t taken = 0;
    const int64_t back = file.TELL();
    if (records > 0 && file.SEEK(first, 0)) {
        const unsigned d4 = MSwap::EffectiveDifference(4, FileDifference(file));
        const size_t blockRecords = size_t(std::min<int64_t>(records, int64_t(SCAN_BLOCK_RECORDS)));
        // Room after the last record: the wide loads read a few bytes beyond a vertex.
        std::unique_ptr<unsigned char[]> block(new unsigned char[blockRecords * STL_BINARY_RECORD_SIZE + 16]());
        for (int64_t done = 0; done < records;) {
            const size_t want = size_t(std::min<int64_t>(int64_t(blockRecords), records - done));
            const size_t got = file.READ(block.get(), unsigned(want * STL_BINARY_RECORD_SIZE)) / STL_BINARY_RECORD_SIZE;
            const unsigned char* r = block.get() + 12;
            taken += int64_t(skipInvalid ? ScanBlock<true>(r, got, d4, mn, mx) : ScanBlock<false>(r, got, d4, mn, mx));
            if (got < want)
                break; // the file ended early (it changed under us)
            done += int64_t(got);
        }
    }
    extent.minX = mn[0];
    extent.minY = mn[1];
    extent.minZ = mn[2];
    extent.maxX = mx[0];
    extent.maxY = mx[1];
    extent.maxZ = mx[2];
    file.SEEK(back, 0);
    return taken;
}

void ScanBinaryStlExtent(MStlBinaryStlExtent& extent, MFile& file)
{
    ScanBinaryStlRecords(extent, file, int64_t(STL_BINARY_HEADER_SIZE), CountBinaryStlRecords(file.SIZE()), false);
}

void PlaceBinaryStlExtent(MStlBinaryStlPlacementOptions& options, MStlBinaryStlExtent& extent, double units)
{
    if (!(units >= 1))
        units = 1;
    // A zero or non-finite scale would make the limits meaningless: the range is then
    // judged in file units.
    const float scale = std::isfinite(options.scale) && options.scale != 0 ? options.scale : 1.0f;
    const float low = float(-2147483647.0 / units) / scale;
    const float high = float(2147483646.0 / units) / scale;
    if (extent.minX < low || extent.minY < low || extent.minZ < low || extent.maxX > high || extent.maxY > high ||
        extent.maxZ > high)
        options.outOfRange = true;
    if (options.centreMode == 1 || (options.centreMode == 2 && options.outOfRange)) {
        extent.offsetX = options.targetX - (extent.maxX + extent.minX) * 0.5f;
        extent.offsetY = options.targetY - (extent.maxY + extent.minY) * 0.5f;
        extent.offsetZ = options.targetZ - (extent.maxZ + extent.minZ) * 0.5f;
        // An infinite coordinate has no centre: such records are skipped on import, so
        // that axis stays where it is rather than moving every record to infinity.
        for (float* o : {&extent.offsetX, &extent.offsetY, &extent.offsetZ})
            if (!std::isfinite(*o))
                *o = 0;
    } else {
        extent.offsetX = extent.offsetY = extent.offsetZ = 0;
    }
}

void PlanBinaryStlPlacement(MStlBinaryStlPlacementOptions& options, MStlBinaryStlExtent& extent, MFile& file)
{
    extent.scale = options.scale;
    if (options.centreMode == 0) {
        extent.offsetX = extent.offsetY = extent.offsetZ = 0;
        return;
    }
    if (!options.checkRange && options.centreMode != 1 && options.centreMode != 2)
        return;
    ScanBinaryStlExtent(extent, file);
    PlaceBinaryStlExtent(options, extent, std::trunc(StdBase::MInternalUnits::GetUserUnits()));
}
