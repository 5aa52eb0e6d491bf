/*
 * Tests triangles against a range of draft angles and switches their marks in one of five modes.
 * The range is kept as sines, so a triangle's normal z is compared directly, with no angle worked
 * out per triangle. Mark checks its input once for all modes. The region modes read the seed's
 * mark first and give the whole region the opposite state, while the whole-mesh mode flips each
 * candidate by its own state.
 */
#include "tooling/model/draft/DraftTrianglesMarker.h"
#include <cmath>
#include <numbers>
#include <deque>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

MDraftTrianglesMarker::MDraftTrianglesMarker()
{
    SetMarkTaken(false);
    SetMarkedOnly(false);
    SetAngleRange(90, 90, 30);
}

// The sine rises from -90 to 90 degrees, so the bounds keep their order there. A range of 0 to 30
// becomes 0 to 0.5, and a normal z of 0.3 lies inside.
void MDraftTrianglesMarker::SetAngleRange(float lowDegrees, float highDegrees, float limit)
{
    const double toRadians = std::numbers::pi / 180.0;
    m_lowAngle = float(double(lowDegrees) * toRadians);
    m_highAngle = float(double(highDegrees) * toRadians);
    m_limitAngle = limit;
    m_sinLow = float(std::sin(double(m_lowAngle)));
    m_sinHigh = float(std::sin(double(m_highAngle)));
    m_normalLimit = float(std::cos(double(limit)));
    // Goes up on every call, even when the values are the same as before.
    ++m_rangeGeneration;
}

bool MDraftTrianglesMarker::IsCandidate(const MStlTriangle* t) const
{
    const float nz = t->normal[2];
    // Written as a negated test so that a normal z that is not a number is turned away as well.
    if (!(m_sinLow <= nz && nz <= m_sinHigh))
        return false;
    const int kind = t->attributes[1] & STL_TRI_ATTR_BITS;
    return kind != 7 && kind != 8 && kind != 9;
}

void MDraftTrianglesMarker::Grow(MStlTriangle* seed)
{
    if (seed && IsCandidate(seed))
        MStlLeastSquarePlane::Grow(seed);
}

bool MDraftTrianglesMarker::CanTake(MStlTriangle* t)
{
    return MStlLeastSquarePlane::CanTake(t) && IsCandidate(t);
}

void MDraftTrianglesMarker::SetOpposite(MStlTriangle* t, bool seedMarked)
{
    IStlMarkTriangles* marking = GetMarking();
    if (seedMarked)
        marking->Unmark(t);
    else
        marking->Mark(t);
}

void MDraftTrianglesMarker::Toggle(MStlTriangle* t)
{
    SetOpposite(t, GetMarking()->IsMarked(t));
}

bool MDraftTrianglesMarker::Mark(int32_t mode, MStlTriangle* triangle)
{
    if (mode < MARK_SINGLE || mode > MARK_ALL)
        return false;
    if (mode != MARK_ALL && !triangle)
        return false;
    // A mesh taken from the clicked triangle stays the target, so a later MARK_ALL can run without
    // a triangle.
    if (!m_mesh && triangle)
        m_mesh = triangle->GetMesh();
    if (!m_mesh)
        return false;
    switch (mode) {
    case MARK_SINGLE:
        // A click on a triangle outside the range changes no mark, yet the call still returns
        // true.
        if (IsCandidate(triangle))
            Toggle(triangle);
        break;
    case MARK_PLANE:
        MarkPlaneRegion(triangle);
        break;
    case MARK_SMOOTH:
        Flood(triangle, true);
        break;
    case MARK_FLOOD:
        Flood(triangle, false);
        break;
    default:
        MarkAllCandidates();
        break;
    }
    return true;
}

void MDraftTrianglesMarker::MarkPlaneRegion(MStlTriangle* seed)
{
    // Read before any mark changes, since the loop below switches the seed too. Every taken
    // triangle gets the same state, so a region with mixed marks ends up uniform.
    const bool wasMarked = GetMarking()->IsMarked(seed);
    ClearTracking();
    ClearGrowState(*this, true);
    Grow(seed);
    ClearGrowState(*this, true);
    for (MStlTriangle* t : GetTakenTriangles())
        SetOpposite(t, wasMarked);
    ClearTracking();
}

void MDraftTrianglesMarker::Flood(MStlTriangle* seed, bool smooth)
{
    if (!IsCandidate(seed))
        return;
    IStlMarkTriangles* marking = GetMarking();
    // Only triangles still in the seed's state spread, so the marks themselves keep the
    // walk from coming back: no visited set.
    const bool wasMarked = marking->IsMarked(seed);
    SetOpposite(seed, wasMarked);
    // First in, first out; the queue's blocks are given back as they are emptied.
    std::deque<MStlTriangle*> queue{seed};
    while (!queue.empty()) {
        MStlTriangle* t = queue.front();
        queue.pop_front();
        for (int k = 0; k < 3; ++k) {
            // Across manifold edges only: one other triangle, running the edge the other way.
            MStlTriangle* u = t->GetConsistentNeighbourAcrossEdge(k);
            if (!u)
                continue;
            if (smooth) {
                // Compares the two neighbours and not the seed, so the flood can follow a gentle
                // curve far from the seed's direction. With the limit near 0.154, normals 60
                // degrees apart (0.5) pass and those 90 degrees apart (0) do not.
                const double dot = double(u->normal[0]) * t->normal[0] + double(u->normal[1]) * t->normal[1] +
                                   double(u->normal[2]) * t->normal[2];
                if (dot < double(m_normalLimit))
                    continue;
            }
            // A triangle already in the target state stops the walk, so an unmarked seed does not
            // spread across a closed band of marked triangles.
            if (!IsCandidate(u) || marking->IsMarked(u) != wasMarked)
                continue;
            // Switched when queued and not when taken out, so a second neighbour cannot queue it
            // again.
            SetOpposite(u, wasMarked);
            queue.push_back(u);
        }
    }
}

// Needs a mesh, which Mark has checked. Each candidate flips by itself, so a second run with the
// same range restores the marks.
void MDraftTrianglesMarker::MarkAllCandidates()
{
    m_mesh->ForEachTriangle([this](MStlTriangle* t) {
        if (IsCandidate(t))
            Toggle(t);
    });
}
