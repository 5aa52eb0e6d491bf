#pragma once
// Operations on whole slices and slice layers after slicing or reading: vector-type
// tagging, contour transfer, 2D booleans and clipping with contour clean-up, translation
// and merging. The booleans run on the kernel's exact graph boolean; their results are
// cleaned (near-collinear points removed, closed contours under 3 points dropped).
#include <cmath>
#include <cstdint>
#include <vector>

#include "slicing/layers/M2DSlice.h"

namespace M2DSliceUtilities {
class IVectorTypeFilterObject;
}

// ---- vector types ----
void SetVectorTypeOfContours(const M2DSliceVectorTypeInfo& type, M2DSliceContourLayer& layer);
// Contours, vectors, points, additional contours.
void SetDefaultVectorTypes(const M2DSliceVectorTypeInfo& type, M2DSlice& slice);
void CopyDefaultVectorTypes(M2DSlice& source, M2DSlice& target);
// A given type other than 0 replaces the target's, given indices other than -1 replace the
// target's, given flags are added; nothing is cleared.
void MergeVectorType(M2DSliceVectorTypeInfo& target, const M2DSliceVectorTypeInfo& given);
void MergeVectorTypeIntoItems(const M2DSliceVectorTypeInfo& given, M2DSlice& slice);
void MergeVectorTypeIntoDefaults(M2DSlice& slice, const M2DSliceVectorTypeInfo& given);

// Tags everything made inside its scope: the four default vector types of the slice are
// merged with (or replaced by) the given type and restored when the scope ends.
class DefaultVectorTypeOverride {
public:
    DefaultVectorTypeOverride(M2DSlice& slice, const M2DSliceVectorTypeInfo& type, bool merge);
    ~DefaultVectorTypeOverride();
    DefaultVectorTypeOverride(const DefaultVectorTypeOverride&) = delete;
    DefaultVectorTypeOverride& operator=(const DefaultVectorTypeOverride&) = delete;

private:
    M2DSlice& m_slice;
    M2DSliceVectorTypeInfo m_saved[4];
};

// ---- contour transfer ----
void CopyContours(const M2DSliceContourLayer& source, M2DSliceContourLayer& target);
// With move the contours are relinked (the source ends empty), else copied.
void TransferContours(M2DSliceContourLayer& source, M2DSliceContourLayer& target, bool move);

// ---- booleans (outer contours clockwise, holes counter-clockwise) ----
void UniteContours(M2DSliceContourLayer& layer);
void UniteContourLayers(const M2DSliceContourLayer& a, const M2DSliceContourLayer& b, M2DSliceContourLayer& result);
// The result is emptied when a or b has no point.
void IntersectContourLayers(const M2DSliceContourLayer& a, const M2DSliceContourLayer& b,
                            M2DSliceContourLayer& result);
// a minus b; the result is emptied when a has no point.
void SubtractContourLayers(const M2DSliceContourLayer& a, const M2DSliceContourLayer& b,
                           M2DSliceContourLayer& result);
// The pieces of a's contours inside (or outside) the region, as open contours (a closed
// contour kept whole stays closed). Nothing happens when a has no point.
void ClipContours(const M2DSliceContourLayer& a, M2DSliceContourLayer& result, const M2DSliceContourLayer& region,
                  bool keepInside);
// Every block keeps the pieces of its vectors inside the region; without vectors every
// block is deleted.
void ClipVectors(M2DSliceVectorLayer& vectors, const M2DSliceContourLayer& region);

// Simplifies every contour, then deletes closed contours with fewer than 3 points.
void CleanContourLayer(M2DSliceContourLayer& layer);
// Removes repeated points and points of a closed contour almost on the line through their
// neighbours, the summed deviation of a run of removed points staying below 0.0005 mm.
void SimplifyContour(M2DSliceContour& contour);
// The walk of SimplifyContour over any closed ring. `ring` gives Count(), First(),
// Previous(h), Next(h), X(h), Y(h) and Remove(h) for a point handle h; Remove keeps the
// other handles valid.
template <class Ring>
void SimplifyClosedRing(Ring& ring);
double SimplifyTolerance();

// ---- slices ----
// Contours, vector ends and points move; the additional contours stay.
void TranslateSlice(int32_t dx, int32_t dy, M2DSlice& slice);

class M2DSliceOperatorMerge {
public:
    explicit M2DSliceOperatorMerge(M2DSlice* target, bool move = false, bool byType = false)
        : target(target), move(move), byType(byType)
    {
    }
    virtual ~M2DSliceOperatorMerge() = default;
    // Whole components appended, or (by type) contours appended and vectors and points
    // added to the first target block of equal vector type. A slice merged into itself
    // stays as it is.
    void Apply(M2DSlice& source);

    M2DSlice* target;
    bool move;
    bool byType;
};

// The contours of the layer whose vector type passes the filter, in list order.
std::vector<M2DSliceContour*> CollectContours(M2DSliceContourLayer& layer,
                                              const M2DSliceUtilities::IVectorTypeFilterObject& filter);
// Unlinks and deletes each collected contour.
void DeleteContours(M2DSliceContourLayer& layer, const std::vector<M2DSliceContour*>& contours);

template <class Ring>
void SimplifyClosedRing(Ring& ring)
{
    const double t = SimplifyTolerance();
    double budget = t;
    const uint32_t n = ring.Count();
    auto p = ring.First();
    for (uint32_t step = 0; step < n && ring.Count() >= 3; ++step) {
        const auto a = ring.Previous(p);
        const auto next = ring.Next(p);
        if (ring.X(p) == ring.X(a) && ring.Y(p) == ring.Y(a)) {
            ring.Remove(p);
            p = next;
            continue;
        }
        const double cx = double(ring.X(next)) - ring.X(a), cy = double(ring.Y(next)) - ring.Y(a);
        const double L = std::sqrt(cx * cx + cy * cy);
        if (L > 0) {
            const double ux = cx / L, uy = cy / L;
            const double px = double(ring.X(p)) - ring.X(a), py = double(ring.Y(p)) - ring.Y(a);
            const double u = px * ux + py * uy;
            const double d = std::fabs(ux * py - uy * px);
            if (u > 0 && u < L && d < budget) {
                ring.Remove(p);
                budget -= d;
                p = next;
                continue;
            }
        }
        budget = t;
        p = next;
    }
}
