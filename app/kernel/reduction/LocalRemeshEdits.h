#pragma once
// What the local remesher's calculations and applications share: the edit's geometry in
// one place, so that a calculation describes exactly the triangles its application makes.
#include <array>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/MEdgeClassification.h"
#include "kernel/reduction/MLocalRemesher.h"

using RemeshCorners = std::array<MStlPoint*, 3>;

// Crossings of a local slice this close to an end of their edge take that end.
inline constexpr double LOCAL_SLICE_SNAP_DISTANCE = 100.0;

// The two triangles over the diagonal oa-ob that replace the pair on the edge a->b (oa the
// third corner of the triangle running a->b), each turning as the one it replaces.
inline std::array<RemeshCorners, 2> FlipTriangles(MStlPoint* a, MStlPoint* b, MStlPoint* oa, MStlPoint* ob)
{
    return {RemeshCorners{oa, a, ob}, RemeshCorners{ob, b, oa}};
}

// A new point at the position would be an existing one: an edit that inserts a point there
// would fold the surface.
inline bool PositionTaken(MStlBase* mesh, const int32_t at[3])
{
    return mesh->FindPoint(at[0], at[1], at[2]) != nullptr;
}

// A point in use at the position other than the edit's own points: moving or collapsing onto
// it would merge two parts of the surface.
inline bool TargetIsAnotherPoint(MStlBase* mesh, const int32_t at[3], std::initializer_list<const MStlPoint*> own)
{
    const MStlPoint* existing = mesh->FindPoint(at[0], at[1], at[2]);
    if (!existing || !existing->fanCount)
        return false;
    for (const MStlPoint* p : own)
        if (existing == p)
            return false;
    return true;
}

// The midpoints of a triangle's edges 0-1, 1-2 and 2-0; false when one is no new point.
bool SubdivisionMidpoints(MStlBase* mesh, const MStlTriangle* t, int32_t at[3][3]);

// False when collapsing the request's edge into its target would open or fold a closed
// surface or double a triangle: the target is another point in use, or the merge of the
// two ends would leave an edge used other than once each way.
bool EdgeCollapseKeepsSurface(MStlBase* mesh, const LocalRemeshRequest& r);

// Whether the apex of t may move onto its longest edge as far as the surface goes, wherever
// it lands: the edge inner and used once each way, its far end an ordinary point.
bool ApexMayMoveToLongestEdge(const MStlTriangle* t);

// The calculation of the context's request on the mesh (kinds 1 to 11); the mesh stays as
// it is. Without records only feasibility and error are worked out.
bool CalculateLocalEdit(LocalRemeshContext& context, MStlBase* mesh, LocalRemeshRecords* records,
                        LocalRemeshResult& result);
