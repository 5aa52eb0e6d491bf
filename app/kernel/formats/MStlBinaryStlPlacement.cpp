#include "kernel/formats/MStlBinaryStlPlacement.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include "common/MFile.h"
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

void ScanBinaryStlExtent(MStlBinaryStlExtent& extent, MFile& file)
{
    float mn[3] = {FLOAT_MAX, FLOAT_MAX, FLOAT_MAX};
    float mx[3] = {-FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX};
    const int64_t back = file.TELL();
    const int64_t records = CountBinaryStlRecords(file.SIZE());
    if (records > 0 && file.SEEK(int64_t(STL_BINARY_HEADER_SIZE), 0)) {
        const unsigned d4 = MSwap::EffectiveDifference(4, FileDifference(file));
        const size_t blockRecords = size_t(std::min<int64_t>(records, int64_t(SCAN_BLOCK_RECORDS)));
        // Room after the last record: the wide loads read a few bytes beyond a vertex.
        std::unique_ptr<unsigned char[]> block(new unsigned char[blockRecords * STL_BINARY_RECORD_SIZE + 16]());
#if defined(__SSE2__)
        // One accumulator pair per vertex keeps the dependency chains one step long. minps and
        // maxps return their second operand when the first is NaN: the extent stays.
        __m128 lo[3], hi[3];
        for (int i = 0; i < 3; ++i) {
            lo[i] = _mm_set1_ps(FLOAT_MAX);
            hi[i] = _mm_set1_ps(-FLOAT_MAX);
        }
#endif
        for (int64_t done = 0; done < records;) {
            const size_t want = size_t(std::min<int64_t>(int64_t(blockRecords), records - done));
            const size_t got = file.READ(block.get(), unsigned(want * STL_BINARY_RECORD_SIZE)) / STL_BINARY_RECORD_SIZE;
            const unsigned char* r = block.get() + 12;
            size_t k = 0;
#if defined(__SSE2__)
            if (d4 == 0) {
                __m128 lo0 = lo[0], lo1 = lo[1], lo2 = lo[2], hi0 = hi[0], hi1 = hi[1], hi2 = hi[2];
                for (; k < got; ++k, r += STL_BINARY_RECORD_SIZE) {
                    const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(r));
                    const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(r + 12));
                    const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(r + 24));
                    lo0 = _mm_min_ps(a, lo0);
                    hi0 = _mm_max_ps(a, hi0);
                    lo1 = _mm_min_ps(b, lo1);
                    hi1 = _mm_max_ps(b, hi1);
                    lo2 = _mm_min_ps(c, lo2);
                    hi2 = _mm_max_ps(c, hi2);
                }
                lo[0] = lo0;
                lo[1] = lo1;
                lo[2] = lo2;
                hi[0] = hi0;
                hi[1] = hi1;
                hi[2] = hi2;
            }
#endif
            for (; k < got; ++k, r += STL_BINARY_RECORD_SIZE) {
                float v[9];
                if (d4 == 0)
                    std::memcpy(v, r, sizeof v);
                else
                    for (int i = 0; i < 9; ++i)
                        v[i] = LoadFloat(r + 4 * i, d4);
                for (int i = 0; i < 9; i += 3)
                    for (int a = 0; a < 3; ++a) {
                        // NaN fails both tests and leaves the extent alone.
                        mn[a] = v[i + a] < mn[a] ? v[i + a] : mn[a];
                        mx[a] = v[i + a] > mx[a] ? v[i + a] : mx[a];
                    }
            }
            if (got < want)
                break; // the file ended early (it changed under us)
            done += int64_t(got);
        }
#if defined(__SSE2__)
        for (int i = 0; i < 3; ++i) {
            float l[4], h[4];
            _mm_storeu_ps(l, lo[i]);
            _mm_storeu_ps(h, hi[i]);
            for (int a = 0; a < 3; ++a) {
                mn[a] = std::min(mn[a], l[a]);
                mx[a] = std::max(mx[a], h[a]);
            }
        }
#endif
    }
    extent.minX = mn[0];
    extent.minY = mn[1];
    extent.minZ = mn[2];
    extent.maxX = mx[0];
    extent.maxY = mx[1];
    extent.maxZ = mx[2];
    file.SEEK(back, 0);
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
    double units = std::trunc(StdBase::MInternalUnits::GetUserUnits());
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
    } else {
        extent.offsetX = extent.offsetY = extent.offsetZ = 0;
    }
}
