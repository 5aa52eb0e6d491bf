#pragma once
// The cross-section of a support structure at one height, as additions to a 2D slice: the
// line pieces of the support planes and gussets that have material at the height, and the
// sections of the support mesh items. Everything added carries vector type 1 with the
// support flag.
#include <climits>
#include <cstdint>
#include "kernel/mesh/containers/DList.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "slicing/slicer/MStlBaseOperatorCreateSlice.h"

class M2DSlice;
class M2DSliceVectorTypeInfo;
class MStlBase;
class MSupportSurface;
class SupportPlane;

// An item's slicer kept between layers: its sweep moves on from the last height instead of
// starting from the bottom for every layer. It serves one mesh and one option; the slot on
// the mesh's geometry tracker loses its tracker when that mesh goes, so a mesh made later
// at the same address is never taken for it.
// It is made again for a height below the last one: a sweep stepped back can cut a mesh
// point lying exactly at the height differently from one coming up, and every layer must
// be the one a fresh cut gives.
struct SupportItemSlicer {
    MStlBaseOperatorCreateSlice cut;
    MCacheSlot alive;
    int32_t lastZ = INT32_MIN;
};

// One piece of a plane at a height: from start to end along the plane, as fractions of
// its length (start <= end).
struct MSupportSliceSegment {
    float start = 0.0f;
    float end = 0.0f;
};

// The pieces of one plane at one height, ordered by start; equal starts keep the order in
// which they came.
using SupportSliceSegments = S_LIST<MSupportSliceSegment>;

// The list's order: -1 when the node starts after the new segment, else 1 (never 0, so a
// new segment goes behind every node with the same start).
int CompareSliceSegments(const MSupportSliceSegment* segment, const SLIST_ELEMENT<MSupportSliceSegment>* node);

struct PlaneSectionContext {
    const SupportPlane* plane = nullptr;
    int32_t z = 0;
    // Gussets lean: their pieces are shifted back along the plane by the slope.
    bool slopeCorrection = false;
    SupportSliceSegments* segments = nullptr;
};

// The vector type of every support section: type 1 with the support flag.
M2DSliceVectorTypeInfo SupportSectionVectorType();

// The segment list emptied and filled with the plane's pieces at the height; a gusset
// (slope correction) whose slope gives no finite shift has none.
void SectionSupportPlane(PlaneSectionContext& context);
// One new block of support vectors behind the slice's blocks, a vector per piece from its
// start to its end at the height, the plane's angulation applied (an empty block when
// there are no pieces).
void AddSectionVectors(const PlaneSectionContext& context, M2DSlice& slice);

// The surface's open mesh items (their raw mesh has an open border), in order, sliced at
// the height into the slice as chains of vectors; items whose mesh lies wholly above or
// below the height add nothing. Each item keeps its slicer for the next height.
void SliceOpenSupportMeshes(int32_t z, const MSupportSurface& surface, M2DSlice& slice);
// The surface's closed mesh items, in order, then its volume item and its thickness item,
// sliced at the height into the slice as contours.
void SliceClosedSupportMeshes(const MSupportSurface& surface, int32_t z, M2DSlice& slice);
