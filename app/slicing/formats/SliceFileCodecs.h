#pragma once
// Low-level pieces the slice-file formats share: bounded text searches, checked conversion
// of file values into internal units, field-by-field little-endian transfers, the packed
// integers of layer files, and a sink that adds a layer's geometry to a slice or measures
// it into a layer summary.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/files/MFile.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceBuildHelpers.h"

namespace slicefile {

// How far the text headers of slice files are searched for their end: the formats' headers
// are a few lines, and a file without the end marker is refused without being read whole.
constexpr int64_t MAX_TEXT_HEADER_BYTES = int64_t(1) << 20;

// The file a slice file names in its data (`stored`: UTF-8 with `utf8`, else the system's
// code page) in the folder of the naming file. Empty for a name that holds a NUL or a
// separator, is empty, "." or "..", names a device, or names the naming file.
std::wstring SideFilePath(const std::wstring& namingFile, std::string_view stored, bool utf8);

// Searches the pattern from the current position, reading at most `limit` bytes (-1: to
// the end); leaves the position just behind the match. Linear in the bytes read.
bool SearchBytes(MFile& file, std::string_view pattern, int64_t limit, bool caseSensitive);

// value (file units) times scale, rounded half away from zero; false when the value is
// not finite or the result does not fit into 32 bits.
inline bool ToInternal(double value, double scale, int32_t& out)
{
    const double v = value * scale;
    // Also false for NaN.
    if (!(v > -2147483648.5 && v < 2147483647.5))
        return false;
    // The fraction is exact at this size, so halves are found exactly.
    int64_t t = int64_t(v);
    const double fraction = v - double(t);
    if (fraction >= 0.5)
        ++t;
    else if (fraction <= -0.5)
        --t;
    out = int32_t(t);
    return true;
}
// ToInternal of the single-precision product, for the formats whose values are taken to
// internal units in single precision.
inline bool ToInternalFloat(float value, float scale, int32_t& out)
{
    const float product = value * scale;
    return ToInternal(double(product), 1.0, out);
}

namespace detail {
// Two values as doubles.
#if defined(__SSE2__)
inline __m128d LoadTwo(const float* v)
{
    // An unaligned 8-byte load that may alias the floats.
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v))));
}
inline __m128d LoadTwo(const double* v) { return _mm_loadu_pd(v); }
template <class T>
inline __m128d LoadTwo(const T* v)
{
    return _mm_set_pd(double(v[1]), double(v[0]));
}
#endif
} // namespace detail

// ToInternal over an array, two values at a time where the processor allows, without a
// branch per value: false when any value fails (the outputs are then unspecified).
template <class T>
inline bool ToInternalArray(const T* values, size_t count, double scale, int32_t* out)
{
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        // 16-bit values times a whole scale are exact in 32 bits: nothing to round or check.
        if (scale >= 1 && scale <= 32767 && scale == double(int32_t(scale))) {
            const int32_t m = int32_t(scale);
            for (size_t k = 0; k < count; ++k)
                out[k] = int32_t(values[k]) * m;
            return true;
        }
    }
    size_t k = 0;
#if defined(__SSE2__)
    const __m128d s = _mm_set1_pd(scale);
    const __m128d low = _mm_set1_pd(-2147483648.5), high = _mm_set1_pd(2147483647.5);
    const __m128d half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
    __m128d passed = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (; k + 2 <= count; k += 2) {
        const __m128d v = _mm_mul_pd(detail::LoadTwo(values + k), s);
        // Both comparisons are false for NaN.
        passed = _mm_and_pd(passed, _mm_and_pd(_mm_cmpgt_pd(v, low), _mm_cmplt_pd(v, high)));
        // Truncation (the processor's marker value for failed ones), then the exact
        // fraction rounds halves away from zero.
        const __m128i t = _mm_cvttpd_epi32(v);
        const __m128d fraction = _mm_sub_pd(v, _mm_cvtepi32_pd(t));
        const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(fraction, half)), _MM_SHUFFLE(3, 3, 2, 0));
        const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(fraction, minusHalf)), _MM_SHUFFLE(3, 3, 2, 0));
        // Masks are -1 where true.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_add_epi32(_mm_sub_epi32(t, up), down));
    }
    if (_mm_movemask_pd(passed) != 3)
        return false;
#endif
    for (; k < count; ++k)
        if (!ToInternal(double(values[k]), scale, out[k]))
            return false;
    return true;
}
// The number of leading values that convert (all of them when none fails), converted.
template <class T>
inline size_t ToInternalPrefix(const T* values, size_t count, double scale, int32_t* out)
{
    if (ToInternalArray(values, count, scale, out))
        return count;
    size_t k = 0;
    while (k < count && ToInternal(double(values[k]), scale, out[k]))
        ++k;
    return k;
}
// An internal value taken to a 16-bit format's grid: value / grid + 0.5, rounded down
// (saturated to 32 bits). Values outside 0 to 65535 do not fit the file.
inline int32_t GridValue(int32_t value, double grid)
{
    const double v = std::floor(double(value) / grid + 0.5);
    return !(v >= -2147483648.0) ? INT32_MIN : v > 2147483647.0 ? INT32_MAX : int32_t(v);
}
inline bool FitsGrid16(int32_t value) { return value >= 0 && value <= 65535; }
// GridValue as the 16-bit value it is written as: false outside 0 to 65535.
inline bool ToFileUnit16(int32_t internal, double scale, uint16_t& out)
{
    const int32_t v = GridValue(internal, scale);
    if (!FitsGrid16(v))
        return false;
    out = uint16_t(v);
    return true;
}

// Bounds of file values (single precision) while a scan reads them; empty at first.
struct FileValueBox {
    float minX = HUGE_VALF, maxX = -HUGE_VALF, minY = HUGE_VALF, maxY = -HUGE_VALF;
    bool Empty() const { return !(minX <= maxX && minY <= maxY); }
    void X(float v)
    {
        minX = v < minX ? v : minX;
        maxX = v > maxX ? v : maxX;
    }
    void Y(float v)
    {
        minY = v < minY ? v : minY;
        maxY = v > maxY ? v : maxY;
    }
    void Add(const FileValueBox& b)
    {
        X(b.minX);
        X(b.maxX);
        Y(b.minY);
        Y(b.maxY);
    }
    // In integer units (ToInternal) into the four bounds; an empty box leaves them as they
    // are. False when a bound does not convert.
    template <class B>
    bool Into(double scale, B& bounds) const
    {
        if (Empty())
            return true;
        return ToInternal(minX, scale, bounds.minX) && ToInternal(maxX, scale, bounds.maxX) &&
               ToInternal(minY, scale, bounds.minY) && ToInternal(maxY, scale, bounds.maxY);
    }
    // Into with the single-precision products (ToInternalFloat).
    template <class B>
    bool IntoFloat(float scale, B& bounds) const
    {
        if (Empty())
            return true;
        return ToInternalFloat(minX, scale, bounds.minX) && ToInternalFloat(maxX, scale, bounds.maxX) &&
               ToInternalFloat(minY, scale, bounds.minY) && ToInternalFloat(maxY, scale, bounds.maxY);
    }
};

// Bytes from the current position to the end of the file (0 when closed).
int64_t BytesLeft(MFile& file);

template <class T>
inline bool Get(MFile& file, T& value)
{
    return file.READ(&value, 1) == 1;
}
template <class T>
inline bool Put(MFile& file, const T& value)
{
    return file.WRITE(&value, 1) == 1;
}
bool PutText(MFile& file, std::string_view text);

// Packed unsigned integers: the top three bits of the first byte count the bytes that
// follow (0 to 7), the rest of it and those bytes hold the value, most significant first.
// `left`, when given, loses the bytes taken.
bool ReadPacked(MFile& file, uint64_t& value, int64_t* left = nullptr);
// A record head: packed type, packed length.
bool ReadRecordHead(MFile& file, uint64_t& type, uint64_t& length);
// The shortest form.
void AppendPacked(std::string& out, uint64_t value);
// The form with `follow` bytes after the first (0 to 7); the value must fit.
void AppendPackedWide(std::string& out, uint64_t value, int follow);

// A record: packed type, packed length, payload.
void AppendRecord(std::string& out, uint64_t type, std::string_view payload);
// Little-endian fields at the end of a byte string.
void AppendFloat(std::string& out, float value);
void AppendU16(std::string& out, uint16_t value);
void AppendU32(std::string& out, uint32_t value);
// Floats of internal values divided by the scale, little-endian, in one append.
void AppendScaledFloats(std::string& out, const int32_t* values, size_t count, double scale);

// Adds a layer's geometry to a slice (accesses held for the layer) or, without a slice,
// measures it into the summary through the slice builder. With a slice the summary only
// gives the height: the slice's bounds are recomputed once at the end.
class LayerSink {
public:
    LayerSink(M2DSlice* slice, M2DSliceLayerSummary& summary);
    ~LayerSink();
    LayerSink(const LayerSink&) = delete;
    LayerSink& operator=(const LayerSink&) = delete;

    bool HasSlice() const { return m_slice != nullptr; }
    // A new "Border" polyline (the previous measured one is finished).
    void NewContour(bool closed, bool outer);
    void AddPoint(int32_t x, int32_t y);
    // `count` points, x and y side by side, each `stride` values after the previous one.
    void AddPoints(const int32_t* xy, size_t count, size_t stride = 2);
    void SetClosed(bool closed);
    // The contour being built, or null (summary only).
    M2DSliceContour* CurrentContour() const { return m_contour; }
    // A last block of exactly this type exists afterwards (a new one otherwise).
    void EnsureBlock(const M2DSliceVectorTypeInfo& type);
    void AddVector(const M2DSliceVector& v)
    {
        if (!m_slice) {
            Extend(v.x1, v.y1);
            Extend(v.x2, v.y2);
        } else if (m_block) {
            m_block->push_back(v);
        }
    }
    // `count` vectors given as x1, y1, x2, y2, into the last block.
    void AddVectors(const int32_t* xyxy, size_t count);
    // The vectors between `count` consecutive points (x, y pairs), into the last block.
    void AddChain(const int32_t* xy, size_t count);
    // Room for `count` more vectors in the last block.
    void Reserve(size_t count)
    {
        if (m_block)
            m_block->reserve(m_block->size() + count);
    }
    void DropEmptyLastBlock();
    // Finishes the measured polyline and releases the accesses. With a slice: bounds
    // brought up to date and, when `setHeight`, the height from the summary.
    void Finish(bool setHeight = true);

    M2DSliceLayerSummary& summary;

private:
    // Bounds of the points, `stride` values apart, taken into the summary.
    void ExtendAll(const int32_t* xy, size_t count, size_t stride);
    void Extend(int32_t x, int32_t y)
    {
        summary.minX = x < summary.minX ? x : summary.minX;
        summary.maxX = x > summary.maxX ? x : summary.maxX;
        summary.minY = y < summary.minY ? y : summary.minY;
        summary.maxY = y > summary.maxY ? y : summary.maxY;
    }

    M2DSlice* m_slice;
    M2DSliceBuilder m_builder;
    M2DSliceContoursAccess m_contours;
    M2DSliceVectorsAccess m_vectors;
    M2DSliceContour* m_contour = nullptr;
    M2DSliceVectorBlock* m_block = nullptr;
    bool m_finished = false;
};

// Vectors of a block cut into chains: runs in which each vector starts where the previous
// one ends. Calls `chain(first, count)` per chain.
template <class F>
void ForEachChain(const M2DSliceVectorBlock& block, F&& chain)
{
    size_t start = 0;
    for (size_t k = 1; k <= block.size(); ++k)
        if (k == block.size() || block[k].x1 != block[k - 1].x2 || block[k].y1 != block[k - 1].y2) {
            chain(start, k - start);
            start = k;
        }
}

// A record's vector run (four values a segment) as polylines: consecutive segments where
// each starts at the previous one's end form one. `begin(x, y)` starts a polyline at its
// first point, `point(x, y)` adds each next one, `end()` finishes it.
template <class B, class P, class E>
void ForEachRunPolyline(const POLYLINE& run, B&& begin, P&& point, E&& end)
{
    bool open = false;
    int32_t endX = 0, endY = 0;
    for (int32_t k = 0; run.data && k + 3 < run.count; k += 4) {
        const int32_t* s = run.data + k;
        if (open && (s[0] != endX || s[1] != endY)) {
            end();
            open = false;
        }
        if (!open) {
            begin(s[0], s[1]);
            open = true;
        }
        point(s[2], s[3]);
        endX = s[2];
        endY = s[3];
    }
    if (open)
        end();
}

// The points a writer puts out for a contour, as x, y pairs. The slice-file formats see the
// layer from above (+z towards the viewer) and want material counter-clockwise and holes
// clockwise, while slices keep material clockwise: a closed contour is given the order its
// outer flag asks for (reversed, from its last point backward, when it runs the other way;
// a flag other than 0 or 1 takes the contour for what its order says). Consecutive repeated
// points are left out, and a closed contour that bounds no area (fewer than three distinct
// points, or none at all by its exact signed area) gives false: nothing of it is written.
// Open contours keep their order and give false below two distinct points. A closed contour
// repeats its first point at the end when `repeatFirst`; `material` (when given) receives
// whether a closed contour bounds material. With a `grid` (internal units per file unit of
// a 16-bit format, 0 for none) the points are first taken to the file's grid as
// GridValues does and xy holds grid values: repeats and areas are judged as the file will
// hold them.
bool WrittenContourPoints(const M2DSliceContour& contour, std::vector<int32_t>& xy, bool repeatFirst,
                          bool* material = nullptr, double grid = 0);
// GridValue in place.
void GridValues(std::vector<int32_t>& values, double grid);

// A chain's start point, then the end of each of its vectors.
void ChainPoints(const M2DSliceVectorBlock& block, size_t first, size_t count, std::vector<int32_t>& xy);

// A closed contour of the points (x, y pairs), put first in the layer; its orientation
// flags and kind are the reader's to set. Throws bad_alloc when memory runs out.
CONTOUR* PrependClosedContour(CONTOUR_LAYER& layer, const int32_t* xy, size_t points);
// The segments between consecutive points (x, y pairs), four values each, in place of run.
void SegmentsBetween(const int32_t* xy, size_t points, std::vector<int32_t>& run);

// The parts of one layer for a writer: per slice (loaded first) `contours(layer, index)` and
// `blocks(layer, index)`, the contours first when the slice's flag says so (or no flag is
// given). Stops at the first false.
template <class C, class B>
bool ForEachSlicePart(const std::vector<bool>& contoursFirst, const std::vector<M2DSlice*>& slices, C&& contours,
                      B&& blocks)
{
    for (size_t i = 0; i < slices.size(); ++i) {
        M2DSlice* slice = slices[i];
        if (!slice)
            continue;
        slice->LoadContours();
        slice->LoadVectors();
        const M2DSliceContourLayer& c = slice->GetContours().GetLayer();
        const M2DSliceVectorLayer& v = slice->GetVectors().GetLayer();
        const bool first = i < contoursFirst.size() ? contoursFirst[i] : true;
        if (first ? !(contours(c, i) && blocks(v, i)) : !(blocks(v, i) && contours(c, i)))
            return false;
    }
    return true;
}

} // namespace slicefile
