/*
 * Shifts the chosen surfaces by a whole-unit step and mends the mesh along their borders.
 * AddSurface groups the surfaces by mesh, so those of one mesh share its point classes and its map
 * from moved points to the copies at their old places. Move tests the range, classifies and shifts
 * points and sews walls between contour points and their copies; a derived operator decides how a
 * border point is treated and may reorder these steps. A point's class and its visited mark
 * together keep a point shared by several surfaces from being shifted twice. Updating the meshes
 * and removing empty features are separate calls after Move.
 */
#include "kernel/boolean/operator/MStlBaseOperatorMoveSurface.h"

#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "common/MInternalUnits.h"

namespace {

// Values of a point's scratch byte: MovePoint sets VISITED and skips points that have it, while
// classification sets it back to NOT_VISITED.
enum : uint8_t { NOT_VISITED = 0, VISITED = 1 };

bool HasCorner(const MStlTriangle* t, const MStlPoint* p)
{
    return t->points[0] == p || t->points[1] == p || t->points[2] == p;
}

bool HoldsSurfaces(MStlFeature* f)
{
    return f->CountSurfaces(true) > 0;
}

// The surface leaves its parent's list before it is deleted, so the feature keeps no pointer to
// freed memory.
void DropSurface(MStlSurface* s)
{
    if (!s)
        return;
    if (MStlFeature* owner = s->GetParent())
        owner->Surfaces().Remove(s);
    delete s;
}

// The scratch bytes of every mesh of the run, for its length.
struct Claims {
    std::vector<std::unique_ptr<MStlScratchClaim>> claims;
    Claims(std::map<MStlBase*, std::unique_ptr<MStlBaseOperatorMoveSurface::MeshRecord>>& records, const void* owner)
    {
        for (auto& [mesh, record] : records)
            claims.push_back(std::make_unique<MStlScratchClaim>(mesh, MStlScratch::PointByte, "surface mover", owner));
    }
};

} // namespace

MStlBaseOperatorMoveSurface::MStlBaseOperatorMoveSurface()
    : displacement{StdBase::MInternalUnits::Get(), 0.0, 0.0}
{
}

// The masks unregister from the point containers with their records.
MStlBaseOperatorMoveSurface::~MStlBaseOperatorMoveSurface() = default;

void MStlBaseOperatorMoveSurface::AddSurface(MStlSurface* surface)
{
    // The set insert doubles as the duplicate test, so each surface gets one entry.
    if (!surface || !surfaceSet.insert(surface).second)
        return;
    MStlBase* mesh = surface->GetMesh();
    // The record sits behind a unique_ptr, so the raw pointers that entries keep to it and to its
    // masks stay valid as more meshes are added.
    std::unique_ptr<MeshRecord>& slot = meshRecords[mesh];
    if (!slot) {
        slot = std::make_unique<MeshRecord>();
        slot->mesh = mesh;
        slot->pointMap = std::make_unique<PointMap>(&mesh->GetMasks(), nullptr);
        slot->classes = std::make_unique<ClassMask>(&mesh->GetMasks(), Unclassified);
    }
    slot->surfaces.insert(surface);
    surfaces.push_back({surface, slot.get(), slot->classes.get()});
}

// A triangle without a surface counts as staying, since AddSurface never lets null into the set.
// Side walls count as staying too, because their new surfaces are not in it.
bool MStlBaseOperatorMoveSurface::IsMoved(const MStlTriangle* t) const
{
    return surfaceSet.count(SurfaceOfTriangle(t)) != 0;
}

MStlBaseOperatorMoveSurface::Across MStlBaseOperatorMoveSurface::AcrossOf(const MStlPoint* a, const MStlPoint* b) const
{
    Across across = ACROSS_NONE;
    for (uint32_t f = 0; f < a->fanCount; ++f) {
        const MStlTriangle* t = a->fan[f];
        const int k = t->CornerOf(a);
        // The corner before a is b, so this triangle runs the edge from b to a, opposite to a
        // triangle that runs it from a to b. The latter is passed over, and one moved triangle
        // outweighs any number of staying ones.
        if (t->points[(k + 2) % 3] != b)
            continue;
        if (IsMoved(t))
            return ACROSS_MOVED;
        across = ACROSS_STAYING;
    }
    return across;
}

void MStlBaseOperatorMoveSurface::AddFeatures()
{
    // Made only once the move goes ahead: a refused move leaves no empty features behind.
    for (auto& [mesh, record] : meshRecords)
        if (!record->sideFeature && !record->groupFeature) {
            MStlFeature& root = mesh->GetSurfaceList();
            record->sideFeature = root.NewFeature();
            record->groupFeature = root.NewFeature();
        }
}

// Reads p's fan, so it has to be asked before staying triangles are taken off p. With neighbours
// that follow, only an open edge of a moved triangle can call for the old place, and not even that
// when open borders are kept.
bool MStlBaseOperatorMoveSurface::NeedsOldPlace(const MStlPoint* p) const
{
    for (uint32_t f = 0; f < p->fanCount; ++f) {
        const MStlTriangle* t = p->fan[f];
        // A triangle that stays keeps the old place in use, unless it stretches along.
        if (!IsMoved(t)) {
            if (!NeighboursFollow())
                return true;
            continue;
        }
        if (keepOpenBorders)
            continue;
        // An open edge at p gets a wall down to the old place.
        const int k = t->CornerOf(p);
        const MStlPoint* next = t->points[(k + 1) % 3];
        const MStlPoint* previous = t->points[(k + 2) % 3];
        bool nextPaired = false, previousPaired = false;
        // Looks for a partner running each of the two edges at p the other way: next to p, and p
        // to previous. An edge without a partner is open.
        for (uint32_t g = 0; g < p->fanCount; ++g) {
            const MStlTriangle* u = p->fan[g];
            const int j = u->CornerOf(p);
            nextPaired = nextPaired || u->points[(j + 2) % 3] == next;
            previousPaired = previousPaired || u->points[(j + 1) % 3] == previous;
        }
        if (!nextPaired || !previousPaired)
            return true;
    }
    return false;
}

bool MStlBaseOperatorMoveSurface::DisplacementFits()
{
    for (int k = 0; k < 3; ++k) {
        const double d = std::trunc(displacement[k]);
        // Written as a negated range test so that NaN fails as well. 4294967295 is the widest
        // distance between two 32-bit coordinates, so a larger step could not fit any point, and
        // the conversion to int64_t stays defined.
        if (!(d >= -4294967295.0 && d <= 4294967295.0))
            return false;
        m_step[k] = 0;
        m_wide[k] = int64_t(d);
    }
    // Every point that may move must stay inside the coordinate range.
    for (const Entry& e : surfaces)
        for (MStlTriangle* t = e.surface->GetTriangles().GetHead(); t; t = t->Next())
            for (const MStlPoint* p : t->points) {
                // Added in 64 bits, so the sum cannot wrap before it is tested: 2147483000 plus a
                // step of 1000 gives 2147484000, above 2147483647, and the move is refused.
                const int64_t at[3] = {p->x + m_wide[0], p->y + m_wide[1], p->z + m_wide[2]};
                for (int64_t v : at)
                    if (v < INT32_MIN || v > INT32_MAX)
                        return false;
            }
    for (int k = 0; k < 3; ++k)
        m_step[k] = int32_t(m_wide[k]);
    return true;
}

void MStlBaseOperatorMoveSurface::ClassifyContour(MStlSurfaceBorderContour* contour, const Entry& entry)
{
    ClassMask& classes = *entry.classes;
    MStlContourPoint* r = contour->GetFirst();
    for (int32_t i = 0; i < contour->GetCount() && r; ++i, r = r->next) {
        MStlPoint* p = r->point;
        MStlPoint* q = r->next ? r->next->point : nullptr;
        if (!p || !q || classes.GetInfo(*p) != Unclassified)
            continue;
        p->state = NOT_VISITED;
        // n counts the triangles at p and m the moved ones; e counts those that also hold the
        // successor q and em the moved ones among them. With n = 6, m = 3, e = 2 and em = 1 the
        // edge lies between a moved and a staying triangle, and p becomes Border. With n = m = 6
        // and e = 2 both sides move, and p is Inside.
        uint32_t n = p->fanCount, m = 0, e = 0, em = 0;
        for (uint32_t f = 0; f < n; ++f) {
            const MStlTriangle* t = p->fan[f];
            const bool moved = IsMoved(t);
            m += moved;
            if (HasCorner(t, q)) {
                ++e;
                em += moved;
            }
        }
        PointClassification c;
        if (n == m) {
            c = e > 1 ? Inside : OpenBorder;
        } else if (e == em) {
            c = e == 1 ? OpenBorder : SharedBorder;
        } else {
            uint32_t mq = 0;
            for (uint32_t f = 0; f < q->fanCount; ++f)
                mq += IsMoved(q->fan[f]);
            c = mq != q->fanCount ? Border : Inside;
        }
        classes.SetInfo(*p, c);
    }
}

// Relies on the contours having been classified first: whatever is still Unclassified here lies on
// none of them. The marks are cleared for contour points too, so in the base Move it is their
// class, Done or Anchored, that keeps MoveInside from shifting them again.
void MStlBaseOperatorMoveSurface::ClassifyInside(const Entry& entry)
{
    ClassMask& classes = *entry.classes;
    MStlTriangleList& triangles = entry.surface->GetTriangles();
    for (MStlTriangle* t = triangles.GetHead(); t; t = t->Next())
        for (MStlPoint* p : t->points)
            p->state = NOT_VISITED;
    for (MStlTriangle* t = triangles.GetHead(); t; t = t->Next())
        for (MStlPoint* p : t->points)
            if (classes.GetInfo(*p) == Unclassified)
                classes.SetInfo(*p, Inside);
}

void MStlBaseOperatorMoveSurface::Classify()
{
    for (const Entry& e : surfaces) {
        MStlSurfaceBorder& border = e.surface->GetBorder();
        border.Calculate();
        for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next)
            ClassifyContour(c, e);
        ClassifyInside(e);
    }
}

void MStlBaseOperatorMoveSurface::MoveInside(const Entry& entry)
{
    ClassMask& classes = *entry.classes;
    for (MStlTriangle* t = entry.surface->GetTriangles().GetHead(); t; t = t->Next())
        for (MStlPoint* p : t->points)
            if (classes.GetInfo(*p) == Inside) {
                MovePoint(p, entry);
                classes.SetInfo(*p, Done);
            }
}

void MStlBaseOperatorMoveSurface::MovePoint(MStlPoint* p, const Entry& entry)
{
    // A point is reached once per triangle and contour that holds it, and a second pass would add
    // the step twice.
    if (p->state == VISITED)
        return;
    MStlBase* mesh = entry.record->mesh;
    p->state = VISITED;
    const int32_t x = p->x, y = p->y, z = p->z;
    // Only points with a wall or a staying triangle to hold at the old place get a copy
    // there; every other one would be left unused.
    const bool copied = NeedsOldPlace(p);
    // The point keeps its identity, so every triangle on it follows.
    p = mesh->MovePoint(p, x + m_step[0], y + m_step[1], z + m_step[2], true);
    if (!copied)
        return;
    MStlPoint* copy = mesh->AddPoint(x, y, z, true);
    // The moved point leads to its copy, and the copy to nothing. Classed Done and marked visited,
    // the copy is not itself taken for a point to move.
    entry.record->pointMap->SetInfo(*p, copy);
    entry.record->pointMap->SetInfo(*copy, nullptr);
    entry.record->classes->SetInfo(*copy, Done);
    copy->state = VISITED;
}

// Afterwards p carries only moved triangles. A copy can exist with no staying triangle to take
// over, when p merely has an open edge; then only a wall uses it.
void MStlBaseOperatorMoveSurface::DetachPoint(MStlPoint* p, const Entry& entry)
{
    if (p->state == VISITED)
        return;
    MovePoint(p, entry);
    MStlPoint* copy = entry.record->pointMap->GetInfo(*p);
    if (!copy)
        return;
    // The triangles that stay go back to the old place.
    std::vector<MStlTriangle*> staying;
    // Collected before any corner is replaced, because replacing takes triangles off the fan being
    // walked.
    for (uint32_t f = 0; f < p->fanCount; ++f)
        if (!IsMoved(p->fan[f]))
            staying.push_back(p->fan[f]);
    for (MStlTriangle* t : staying)
        entry.record->mesh->ReplaceCorner(p, copy, t);
}

void MStlBaseOperatorMoveSurface::HandleContour(MStlSurfaceBorderContour* contour, const Entry& entry)
{
    MStlContourPoint* r = contour->GetFirst();
    for (int32_t i = 0; i < contour->GetCount() && r; ++i, r = r->next)
        if (r->point && r->next && r->next->point)
            HandleBorderPoint(r->point, r->next->point, entry);
}

void MStlBaseOperatorMoveSurface::BuildSideWalls(MStlSurfaceBorderContour* contour, const Entry& entry)
{
    MStlContourPoint* first = contour->GetFirst();
    if (!first)
        return;
    const int32_t count = contour->GetCount();
    // Starting at a corner keeps a straight segment from being split over the first and last side
    // surface. A square contour started at a corner gets four: one made before the loop and one at
    // each of the three later corners. A contour without corners starts at its first point and
    // gets one.
    MStlContourPoint* start = first;
    for (int32_t i = 0; i < count; ++i, start = start->next)
        if (start->ComputeCorner())
            break;
    if (!start || !start->ComputeCorner())
        start = first;
    MeshRecord& record = *entry.record;
    MStlFeature* feature = record.sideFeature;
    const bool surfaces = feature && feature->MayHoldSurfaces();
    MStlSurface* side = surfaces ? feature->NewSurface() : nullptr;
    MStlContourPoint* r = start;
    for (int32_t i = 0; i < count && r && r->next; ++i, r = r->next) {
        if (surfaces && sideSurfacePerSegment && i > 0 && r->ComputeCorner()) {
            // A segment that received no walls leaves its surface empty, so it is dropped before
            // the next one replaces it.
            if (side && side->GetTriangles().GetCount() == 0)
                DropSurface(side);
            side = feature->NewSurface();
        }
        MStlPoint* a = r->point;
        MStlPoint* b = r->next->point;
        // No copy at the old place means nothing to build a wall down to.
        MStlPoint* aOld = a ? record.pointMap->GetInfo(*a) : nullptr;
        if (!aOld || !b || a == b)
            continue;
        MStlPoint* bOld = record.pointMap->GetInfo(*b);
        // Decided per edge: a point lies on the contours of every moved surface around
        // it, and its class speaks for one of its contour edges only.
        if (AcrossOf(a, b) != ACROSS_NONE)
            continue; // moved along, or a neighbour stretched after it
        // The triangle that once lay across a b now hangs on the two copies, so the gap between
        // the old and the new edge needs closing whatever a's class is.
        const bool detached = bOld && AcrossOf(aOld, bOld) == ACROSS_STAYING;
        if (!detached && (keepOpenBorders || entry.classes->GetInfo(*a) != Anchored))
            continue;
        // The wall is the quad a, aOld, bOld, b split along aOld to b. Moving an edge up by 100
        // with a = (0,0,100) and b = (50,0,100) gives (0,0,100), (0,0,0), (50,0,100) and (0,0,0),
        // (50,0,0), (50,0,100). The first runs b to a against the moved triangle, the second aOld
        // to bOld against the staying one. Without bOld only the first is made, and the wall
        // tapers to b.
        if (aOld != b)
            record.mesh->AddTriangle(a, aOld, b, side);
        if (bOld && aOld != bOld && bOld != b && aOld != b)
            record.mesh->AddTriangle(aOld, bOld, b, side);
    }
    if (side && side->GetTriangles().GetCount() == 0)
        DropSurface(side);
}

bool MStlBaseOperatorMoveSurface::Move()
{
    if (!DisplacementFits())
        return false;
    AddFeatures();
    Claims claims(meshRecords, this);
    for (const Entry& e : surfaces) {
        MStlSurfaceBorder& border = e.surface->GetBorder();
        border.Calculate();
        for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
            // The whole contour is classified before any of its points is detached, since
            // detaching changes the fans that classification counts. Walls come last, as they need
            // the copies at both ends of an edge.
            ClassifyContour(c, e);
            HandleContour(c, e);
            BuildSideWalls(c, e);
        }
        ClassifyInside(e);
        MoveInside(e);
    }
    return true;
}

bool MStlOperatorMoveSurfaceAdjustNeighbours::Move()
{
    if (!DisplacementFits())
        return false;
    AddFeatures();
    Claims claims(meshRecords, this);
    // Classifies all surfaces before the first point moves: it clears visited marks, and a point
    // moved earlier would otherwise lose its protection against a second shift. The contours it
    // calculates are the ones walked below.
    Classify();
    for (const Entry& e : surfaces)
        MoveInside(e);
    for (const Entry& e : surfaces)
        for (MStlSurfaceBorderContour* c = e.surface->GetBorder().GetFirst(); c; c = c->next)
            HandleContour(c, e);
    // Walls wait until all contours are handled, so each edge finds its end points already moved
    // and their copies in the map.
    if (!keepOpenBorders)
        for (const Entry& e : surfaces)
            for (MStlSurfaceBorderContour* c = e.surface->GetBorder().GetFirst(); c; c = c->next)
                BuildSideWalls(c, e);
    return true;
}

void MStlOperatorMoveSurfaceAddSideSurface::HandleBorderPoint(MStlPoint* a, MStlPoint*, const Entry& entry)
{
    ClassMask& classes = *entry.classes;
    const PointClassification c = classes.GetInfo(*a);
    // Handled through an earlier contour or surface of the same mesh.
    if (c == Done || c == Anchored)
        return;
    // c was read before this call and still describes the point as it was before its staying
    // triangles left it.
    DetachPoint(a, entry);
    switch (c) {
    case SharedBorder:
    // A point all of whose triangles move (the common border of two moved surfaces)
    // needs no wall: walls from it would hang between two moved triangles.
    case Inside:
        classes.SetInfo(*a, Done);
        break;
    case OpenBorder:
        classes.SetInfo(*a, keepOpenBorders ? Done : Anchored);
        break;
    default:
        classes.SetInfo(*a, Anchored);
        break;
    }
}

// The staying triangles are not detached, so they stretch with the point. Inside points are
// already Done here, because Move shifts them before it walks the contours.
void MStlOperatorMoveSurfaceAdjustNeighbours::HandleBorderPoint(MStlPoint* a, MStlPoint*, const Entry& entry)
{
    ClassMask& classes = *entry.classes;
    const PointClassification c = classes.GetInfo(*a);
    if (c == Done)
        return;
    MovePoint(a, entry);
    classes.SetInfo(*a, c == OpenBorder ? Anchored : Done);
}

void MStlBaseOperatorMoveSurface::RemoveEmptySurfaces()
{
    for (auto& [mesh, record] : meshRecords)
        if (record->sideFeature && record->sideFeature->CountSurfaces(false) == 0) {
            mesh->GetSurfaceList().DeleteFeature(record->sideFeature);
            // Cleared because the feature is gone; BuildSideWalls accepts null and then adds walls
            // without a surface. AddFeatures makes a new pair only when both pointers are null.
            record->sideFeature = nullptr;
        }
}

void MStlBaseOperatorMoveSurface::RemoveEmptyGroups()
{
    for (auto& [mesh, record] : meshRecords)
        if (record->groupFeature && !HoldsSurfaces(record->groupFeature)) {
            mesh->GetSurfaceList().DeleteFeature(record->groupFeature);
            record->groupFeature = nullptr;
        }
}

// To be called after Move, which edits points and triangles but does not itself refresh the
// meshes.
void MStlBaseOperatorMoveSurface::UpdateMeshes()
{
    for (auto& [mesh, record] : meshRecords) {
        mesh->UpdateAll(true);
        mesh->RemoveUnusedPointsAndUpdate(false);
    }
}
