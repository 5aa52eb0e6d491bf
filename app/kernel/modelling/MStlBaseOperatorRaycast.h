#pragma once
// Casts one unbounded straight line through a mesh and lists every triangle it crosses,
// ordered along the line, each with its crossing point and the side it is passed from.
// Normal fixing counts front and back crossings along lines through triangle centres, so
// the rule that decides a crossing is exact at shared edges and corners: a line through an
// edge or a corner of triangles of one orientation crosses one of them, and one through a
// silhouette edge crosses both of its triangles or neither.
//
// The decision is made in the ray frame, the rotation about the origin that turns the
// direction onto +Z: there the line is vertical and a triangle is crossed when the line's
// foot lies inside its projection. Candidates come from the mesh's cached triangle tree
// (asked for at every run, as edits rebuild it); the operator writes nothing into the mesh.
//
// Set mesh, origin and direction, Run, read the hits; hits of several runs accumulate
// until Reset. One operator serves one thread.
#include <cstdint>
#include <set>
#include <vector>
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"

class MStlBase;
struct MStlTriangle;

struct RaycastHit {
    MStlTriangle* triangle = nullptr;
    // The crossing in the mesh's coordinates.
    double point[3] = {0, 0, 0};
    // The origin's z plus the signed distance from the origin to the crossing along the unit
    // direction: for the direction (0, 0, 1) the crossing's z.
    double position = 0;
    // 1 when the triangle faces along the direction (the line leaves an outward-oriented
    // solid through it), 0 when against it.
    uint8_t facing = 0;
};

// By position, then by the triangles' registered indices (and, for equal indices of
// different meshes, their addresses): a fixed total order.
struct RaycastHitOrder {
    bool operator()(const RaycastHit& a, const RaycastHit& b) const;
};

class MStlBaseOperatorRaycast : public IMeshRayCaster {
public:
    using HitSet = std::set<RaycastHit, RaycastHitOrder>;

    MStlBaseOperatorRaycast() = default;

    // Forgets the mesh and the hits; origin, direction and frame stay.
    virtual void Reset();
    // Adds the crossings of the line with the mesh's triangles; nothing without a mesh.
    void Run();

    // The inputs. The direction may have any length of at least 2^-26.
    MStlBase* mesh = nullptr;
    double origin[3] = {0, 0, 0};
    double direction[3] = {0, 0, 0};

    const HitSet& GetHits() const { return m_hits; }
    // The ray frame of the last run (the identity before the first).
    const MMTransformMatrix& GetFrame() const { return m_frame; }

    // Normal fixing's votes: the line's hits in order (positions as above).
    void Cast(MStlBase* mesh, const double origin[3], const double direction[3],
              std::vector<IMeshRayCaster::Hit>& hits) override;

    // ---- the steps, open for the tests and the benchmark ----
    // The ray frame from origin and direction. A direction too close to +-Z for its axis to
    // be taken leaves the frame as it was.
    void BuildFrame();
    // Whether the line crosses t under the exact rule, in the current frame; the crossing
    // into `hit`.
    bool Cross(MStlTriangle* t, RaycastHit& hit) const;

private:
    MMTransformMatrix m_frame;
    HitSet m_hits;
    std::vector<uint32_t> m_candidates;
};
