/*
 * Cuts a mesh with a plane or a horizontal level by marching from triangle to triangle across the
 * edges whose ends lie on different sides, and collects the crossings as contours. Slice first
 * gives points a side and marks the cut triangles, then starts a march in each one not yet walked.
 * The class bits in a triangle's attribute byte and the state byte of its points are shared by all
 * these steps. In splitting mode crossings also become mesh points, new halves arrive through
 * OnMeshEvent, and the triangles are finally sorted into lower and upper regions. Choose the mesh
 * and the plane or level before calling Slice.
 */
#include "kernel/mesh/queries/MNewSlicer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/regions/MPlaneFrameProjection.h"
#include "stdbase/MDataMask.h"

namespace {

// Compares the points themselves, not their coordinates.
bool SameEdge(const MStlSlicerBase::Crossing& a, const MStlSlicerBase::Crossing& b)
{
    return a.below == b.below && a.above == b.above;
}

// The crossing on the record's edge at parameter t from the point below, the coordinate
// differences taken in integers.
void PlaceOnEdge(MStlSlicerBase::Crossing& r, double t)
{
    // The differences are taken in 64 bits because they can exceed int32, as from -2000000000 to
    // 2000000000. With z 10 below, 30 above and t 0.25, z becomes 15.
    const MStlPoint* p0 = r.below;
    const MStlPoint* p1 = r.above;
    r.x = double(p0->x) + t * double(int64_t(p1->x) - int64_t(p0->x));
    r.y = double(p0->y) + t * double(int64_t(p1->y) - int64_t(p0->y));
    r.z = double(p0->z) + t * double(int64_t(p1->z) - int64_t(p0->z));
}

} // namespace

// ---- the base: walk, outputs, regions ----

MStlSlicerBase::MStlSlicerBase() = default;
MStlSlicerBase::~MStlSlicerBase() = default;

// While contours are walked, 0 means a cut triangle still to be walked and anything else keeps the
// march out. After a splitting cut the same bits hold the region.
uint8_t MStlSlicerBase::ClassOf(const MStlTriangle* t)
{
    return uint8_t(t->attributes[3] & CLASS_BITS);
}

// Changes the class bits alone, so the VISITED mark in the same byte survives.
void MStlSlicerBase::SetClass(MStlTriangle* t, uint8_t c)
{
    t->attributes[3] = uint8_t((t->attributes[3] & ~CLASS_BITS) | (c & CLASS_BITS));
}

// Lets go of the mesh and the caller's contour sets without deleting them. The slicer's own
// contours, the plane and the splitting flag stay as they were.
int MStlSlicerBase::Reset()
{
    mesh = nullptr;
    plainContours = nullptr;
    pointContours = nullptr;
    planeFrame.reset();
    contoursStarted = 0;
    unreachedClass = 0;
    return 0;
}

void MStlSlicerBase::PreparePlaneFrame()
{
    // Length of the normal's xy part: 0.6 for a normal of (0.6, 0, 0.8), and 0 for a horizontal
    // plane.
    const double l = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1]);
    planeFrame = std::make_unique<MPlaneFrameProjection>(MPlaneFrameProjection::KIND_NORMAL_FRAME, plane[0],
                                                         plane[1], plane[2], l);
}

// Turns the crossing into a mesh point and narrows the record to the part of the edge that still
// crosses. After a split the record has no triangle, so the caller must look for the next one
// again.
void MStlSlicerBase::InsertCrossingPoint(Crossing& r)
{
    // Truncated toward zero; a crossing a rounding's width short of a whole coordinate (as
    // where a plane laid through corners runs through an edge's middle) is that coordinate,
    // not one unit off.
    const auto grid = [](double v, int32_t& out) {
        // 6.9999999999 is within 1e-9 * 7 of a whole number and becomes 7, while 6.9 is truncated
        // to 6.
        const double whole = std::round(v);
        if (std::fabs(v - whole) <= 1e-9 * std::max(1.0, std::fabs(v)))
            v = whole;
        TruncateToInt32(v, out);
    };
    int32_t c[3] = {0, 0, 0};
    grid(r.x, c[0]);
    grid(r.y, c[1]);
    grid(r.z, c[2]);
    MStlPoint* p = mesh->AddPoint(c[0], c[1], c[2]);
    insertedPoint = p;
    // On the integer grid the crossing can coincide with an end of its edge. That end is then
    // marked as on the plane and nothing is split.
    if (p == r.below || p == r.above) {
        p->state |= ON_PLANE;
        return;
    }
    meshChanged = true;
    // Rounding can move the point to either side of the plane, so its side is worked out from the
    // rounded position.
    const uint8_t side = SideOf(p);
    p->state = uint8_t(side | ON_PLANE);
    mesh->SplitEdge(p, r.below, r.above);
    r.triangle = nullptr;
    // The new point replaces the end on its own side, which keeps one end below and one above: a
    // point classed as above leaves the edge from r.below to it.
    if (side == ABOVE)
        r.above = p;
    else
        r.below = p;
}

// A march leaves a triangle through an edge that runs from above to below in it. In a consistently
// oriented neighbour that edge runs from below to above, which is what this looks for.
void MStlSlicerBase::FindTriangleAhead(Crossing& r)
{
    FindTriangleAcross(r, true);
}

// The opposite sense, for extending a contour backwards from its start edge.
void MStlSlicerBase::FindTriangleBehind(Crossing& r)
{
    FindTriangleAcross(r, false);
}

void MStlSlicerBase::FindTriangleAcross(Crossing& r, bool ahead)
{
    // Per triangle of the fan of the point below: +1 when it runs below -> above, -1 when it
    // runs above -> below; the answer is the one wanted, when each way has exactly one.
    MStlTriangle* found = nullptr;
    MStlPoint* third = nullptr;
    int forward = 0, backward = 0;
    const MStlPoint* P = r.below;
    // Stops as soon as one direction has two triangles, since the edge can no longer have a single
    // answer.
    for (uint32_t i = 0; i < P->fanCount && forward < 2 && backward < 2; ++i) {
        MStlTriangle* t = P->fan[i];
        const int j = t->CornerOf(P);
        if (j < 0)
            continue;
        const bool runsForward = t->points[(j + 1) % 3] == r.above;
        if (!runsForward && t->points[(j + 2) % 3] != r.above)
            continue;
        ++(runsForward ? forward : backward);
        if (runsForward == ahead) {
            found = t;
            // With the point below at corner j, a triangle running forward has the upper point at
            // j + 1 and its third corner at j + 2; running backward, these two change places.
            third = t->points[(j + (ahead ? 2 : 1)) % 3];
        }
    }
    // A border edge has a triangle on one side only, and a branching edge has too many. Both give
    // a null triangle, and the march ends there.
    const bool unique = forward == 1 && backward == 1;
    r.triangle = unique ? found : nullptr;
    r.third = unique ? third : nullptr;
}

// Each set in use gets its contour at the same moment, so their tails go on describing the same
// line.
void MStlSlicerBase::StartContour(Crossing& r)
{
    contours.AddContour();
    if (plainContours)
        plainContours->AddContour();
    if (pointContours)
        pointContours->AddContour();
    AddContourPoint(r, false);
}

// The slicer's own contour gets both the spatial crossing and its place in the plane frame, while
// plainContours gets the unmapped values. insertedPoint must already belong to this crossing, so a
// splitting caller inserts first.
void MStlSlicerBase::AddContourPoint(Crossing& r, bool atStart)
{
    MSlicePointData data;
    data.source = {r.below, r.above};
    data.x = r.x;
    data.y = r.y;
    data.z = r.z;
    data.triangle = r.triangle;
    double px = r.x, py = r.y, pz = r.z;
    if (planeFrame)
        planeFrame->Map(px, py, pz);
    if (atStart) {
        contours.tail->AddPointAsHead(data, px, py);
        if (plainContours)
            plainContours->tail->AddPointAsHead(r.z, r.x, r.y);
        if (pointContours)
            pointContours->tail->AddPointAsHead(insertedPoint, px, py);
    } else {
        contours.tail->AddPoint(data, px, py);
        if (plainContours)
            plainContours->tail->AddPoint(r.z, r.x, r.y);
        if (pointContours)
            pointContours->tail->AddPoint(insertedPoint, px, py);
    }
    // The record now holds mapped coordinates. CrossingOf has to fill it again before it serves
    // for another point.
    r.x = px;
    r.y = py;
    r.z = pz;
}

// One step of a walk into the record's triangle: out through its other crossed edge.
void MStlSlicerBase::Step(Crossing& r, bool forward)
{
    // Marked on entry, so that no march goes through this triangle again.
    SetClass(r.triangle, 1);
    // The third corner takes the place of the end on its own side. With A below, B above and C
    // below, the march leaves through the edge from C to B.
    if (r.third->state & BELOW)
        r.below = r.third;
    else
        r.above = r.third;
    // The order matters: the crossing is placed on the new edge, the split may shorten that edge,
    // and only then can the neighbour across it be found and stored with the point.
    CrossingOf(r);
    if (splitMesh)
        InsertCrossingPoint(r);
    if (forward)
        FindTriangleAhead(r);
    else
        FindTriangleBehind(r);
    AddContourPoint(r, !forward);
}

// Follows one contour from the given triangle: forward first and, if that does not close it,
// backward from the start. Returns false when no edge runs from below to above, but the triangle
// is marked as walked even then.
bool MStlSlicerBase::MarchContour(MStlTriangle* t)
{
    SetClass(t, 1);
    MStlPoint* p[3] = {t->points[0], t->points[1], t->points[2]};
    int i = 0;
    while (i < 3 && !((p[i]->state & BELOW) && (p[(i + 1) % 3]->state & ABOVE)))
        ++i;
    if (i == 3)
        return false;
    MStlPoint* a = p[i];
    MStlPoint* b = p[(i + 1) % 3];
    MStlPoint* c = p[(i + 2) % 3];
    ++contoursStarted;

    Crossing r;
    r.below = a;
    r.above = b;
    r.triangle = t;
    r.third = c;
    CrossingOf(r);
    if (splitMesh)
        InsertCrossingPoint(r);
    // Copied before StartContour maps the coordinates, and after a possible split, so it names the
    // edge as it is now.
    const Crossing start = r;
    StartContour(r);

    // Uses the original corners rather than the record, whose ends the first insertion may have
    // replaced.
    if (c->state & BELOW) {
        r.below = c;
        r.above = b;
    } else {
        r.below = a;
        r.above = c;
    }
    CrossingOf(r);
    if (splitMesh)
        InsertCrossingPoint(r);
    FindTriangleAhead(r);
    AddContourPoint(r, false);

    // Ends at a border or branching edge, at a triangle already walked, or where the selection
    // forbids going on.
    while (r.triangle && ClassOf(r.triangle) == 0 && MayCrossTriangle(r.triangle))
        Step(r, true);

    auto setClosed = [this](bool closed) {
        const uint8_t flag = closed ? 1 : 0;
        contours.tail->closed = flag;
        if (plainContours)
            plainContours->tail->closed = flag;
        if (pointContours)
            pointContours->tail->closed = flag;
    };
    // Back on the start edge, or up against a walked triangle, the contour counts as closed. A
    // ring of four triangles hands over five points, the last one on the start edge again.
    if (SameEdge(r, start) || (r.triangle && ClassOf(r.triangle) != 0)) {
        setClosed(true);
        return true;
    }

    // The forward march ended open, so the rest is collected from the start edge the other way.
    // These points go in at the head, which keeps the contour in one continuous order.
    r = start;
    FindTriangleBehind(r);
    while (r.triangle && ClassOf(r.triangle) == 0 && MayCrossTriangle(r.triangle))
        Step(r, false);
    setClosed(r.triangle && ClassOf(r.triangle) != 0 && MayCrossTriangle(r.triangle));
    return true;
}

// Expects the states left by a splitting march, with ON_PLANE on the points of the cut.
void MStlSlicerBase::ClassifyTrianglesAfterCut()
{
    MStlTriangleCursor cursor(mesh);
    while (MStlTriangle* t = cursor.Take()) {
        int on = 0, below = 0, above = 0;
        for (const MStlPoint* p : t->points) {
            if (p->state & ON_PLANE)
                ++on;
            else if (p->state & BELOW)
                ++below;
            else
                ++above;
        }
        // Bit 1 stands for below, 2 for above and 4 for touching the cut. Two corners on the plane
        // and one below give 5, three on the plane give 4, and three above give 2.
        const uint8_t c = below && on ? 5 : below ? 1 : above && on ? 6 : above ? 2 : 4;
        SetClass(t, c);
    }
    ClassifyRegions();
}

// Spreads each side from the triangles that touch the cut through points off the plane. The cut's
// own points are not passed, so they act as the barrier between the regions.
void MStlSlicerBase::ClassifyRegions()
{
    std::vector<MStlTriangle*> order;
    order.reserve(mesh->CountTriangles());
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        t->attributes[3] &= uint8_t(~VISITED);
        order.push_back(t);
    });
    auto flood = [&](uint8_t seedTest, uint8_t side, bool visitSeed) {
        MStlTriangleQueue queue;
        for (MStlTriangle* seed : order) {
            // Needs all bits of the test: 5 picks triangles that are below and touch the cut,
            // while plain 1 or 4 does not start a flood. A seed already turned into a side no
            // longer matches.
            if ((seed->attributes[3] & VISITED) || (ClassOf(seed) & seedTest) != seedTest)
                continue;
            if (visitSeed)
                seed->attributes[3] |= VISITED;
            SetClass(seed, side);
            queue.Push(seed);
            while (!queue.Empty()) {
                const MStlTriangle* t = queue.Pop();
                for (const MStlPoint* p : t->points) {
                    // A triangle with all three corners on the plane is in no fan that gets
                    // walked, so it keeps class 4 unless unreachedClass replaces it.
                    if (p->state & ON_PLANE)
                        continue;
                    for (uint32_t k = 0; k < p->fanCount; ++k) {
                        MStlTriangle* n = p->fan[k];
                        if (n->attributes[3] & VISITED)
                            continue;
                        n->attributes[3] |= VISITED;
                        SetClass(n, side);
                        queue.Push(n);
                    }
                }
            }
        }
    };
    flood(5, 1, true);
    // The upper seeds stay unvisited until their own flood comes back to them.
    flood(6, 2, false);
    // Applies to parts that no flood reached, such as a separate body clear of the plane. With any
    // other value they keep the class of the first pass.
    if (unreachedClass == 1 || unreachedClass == 2)
        for (MStlTriangle* t : order)
            if (!(t->attributes[3] & VISITED))
                SetClass(t, uint8_t(unreachedClass));
}

// Takes out the contours that do not have both lower and upper triangles around them, and gives
// each a copy whose points are lifted along the normal. Triangle classes must be final before this
// runs, since the two sides are counted from them.
void MStlSlicerBase::SeparateOneSidedContours(MStlSlicerBase& slicer, MSliceMeshPointContourSet& border,
                                              std::array<MSliceMeshPointContourSet, 2>& moved)
{
    MStlBase* mesh = slicer.mesh;
    // Only the copies made here move: contours the caller's set held before stay as they are.
    MSliceMeshPointContour* firstCopy = nullptr;
    for (MSliceMeshPointContour* c = border.head; c;) {
        // Read before the contour is unlinked, because moving it to another list changes its
        // links.
        MSliceMeshPointContour* next = c->next;
        uint64_t above = 0, below = 0;
        const MSliceMeshPoint* q = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, q = MSliceMeshPointContour::Next(q)) {
            if (!q->data)
                continue;
            // Each point adds every triangle around it, so a triangle may count several times;
            // only whether a side occurs at all matters.
            for (uint32_t k = 0; k < q->data->fanCount; ++k) {
                const uint8_t cl = ClassOf(q->data->fan[k]);
                above += cl == 2;
                below += cl == 1;
            }
        }
        if (!(above && below)) {
            border.UnlinkContour(c);
            moved[0].AppendContour(c);
            MSliceMeshPointContour* copy = moved[1].AddContour();
            copy->CopyFrom(*c);
            if (!firstCopy)
                firstCopy = copy;
        }
        c = next;
    }
    if (!mesh || !firstCopy)
        return;

    const double* n = slicer.plane;
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Scales the normal to a length of two units: (0, 0, 5) gives a factor of 0.4 and a shift of
    // (0, 0, 2). Truncation shortens tilted shifts, so (0.6, 0, 0.8) moves by (1, 0, 1). A normal
    // of almost no length is doubled instead of divided by it.
    const double scale = length < std::ldexp(1.0, -26) ? 2.0 : 2.0 / length;
    int32_t v[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        TruncateToInt32(scale * n[k], v[k]);

    MStlScratchClaim points(mesh, MStlScratch::PointByte, "plane slicer", &slicer);
    MStlScratchClaim triangles(mesh, MStlScratch::TriangleByte, "plane slicer", &slicer);
    std::vector<MStlTriangle*> lifted;
    for (MSliceMeshPointContour* c = firstCopy; c; c = c->next) {
        MSliceMeshPoint* q = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, q = MSliceMeshPointContour::Next(q)) {
            MStlPoint* old = q->data;
            if (!old)
                continue;
            MStlPoint* copy = mesh->AddPoint(int32_t(int64_t(old->x) + v[0]), int32_t(int64_t(old->y) + v[1]),
                                             int32_t(int64_t(old->z) + v[2]));
            q->data = copy;
            lifted.clear();
            // The triangles are gathered first, because replacing corners changes the fan being
            // read here.
            for (uint32_t k = 0; k < old->fanCount; ++k) {
                MStlTriangle* t = old->fan[k];
                for (const MStlPoint* corner : t->points)
                    if (corner->state & ABOVE) {
                        // Only triangles with a corner marked above go over to the lifted point;
                        // the others stay on the old one, which opens the mesh between them.
                        lifted.push_back(t);
                        break;
                    }
            }
            for (MStlTriangle* t : lifted)
                mesh->ReplaceCorner(old, copy, t);
        }
    }
}

// ---- the slicer ----

MNewSlicer::MNewSlicer() = default;

MNewSlicer::~MNewSlicer() = default;

// Also forgets the selection, which is not deleted here.
int MNewSlicer::Reset()
{
    MStlSlicerBase::Reset();
    selection = nullptr;
    restrictToSelection = false;
    return 0;
}

// Attaching is what lets OnMeshEvent hear of triangles made by splits.
void MNewSlicer::SetMesh(MStlBase* m)
{
    MStlSlicerBase::SetMesh(m);
    Attach(m);
}

// The normal need not have unit length: a crossing is placed by a ratio of two plane values, in
// which the scale cancels. The three function pointers must be set together, as the side and the
// crossing have to follow the same surface.
void MNewSlicer::SetPlane(double a, double b, double c, double d, bool split)
{
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
    sideOf = &MNewSlicer::PlaneSide;
    distanceOf = &MNewSlicer::PlaneDistance;
    crossingOf = &MNewSlicer::PlaneCrossing;
    splitMesh = split;
}

// Swaps in the horizontal functions, and Slice recognizes this mode by sideOf. A later SetPlane
// switches back.
void MNewSlicer::SetLevel(double z, bool split)
{
    level = z;
    sideOf = &MNewSlicer::HorizontalSide;
    distanceOf = &MNewSlicer::HorizontalDistance;
    crossingOf = &MNewSlicer::HorizontalCrossing;
    splitMesh = split;
}

uint8_t MNewSlicer::HorizontalSide(const MStlPoint* p) const
{
    // A point exactly at the level counts as below, so each point has one side: at level 10, z 10
    // is below and z 11 above.
    return double(p->z) <= level ? BELOW : ABOVE;
}

double MNewSlicer::HorizontalDistance(const MStlPoint* p) const
{
    // An inserted point was rounded to the grid and may be slightly off the level; its mark makes
    // it count as exactly on the cut.
    return (p->state & ON_PLANE) ? 0.0 : double(p->z) - level;
}

void MNewSlicer::HorizontalCrossing(Crossing& r) const
{
    const double d0 = (this->*distanceOf)(r.below), d1 = (this->*distanceOf)(r.above);
    // Equal distances, as with two marked ends, would lead to 0 / 0, so the crossing goes to the
    // lower end.
    if (d0 == d1) {
        PlaceOnEdge(r, 0.0);
        return;
    }
    // For z 8 and 12 at level 9 the distances are -1 and 3, so t is -1 / -4 = 0.25.
    PlaceOnEdge(r, d0 / (d0 - d1));
    // Set outright, so every point of the contour has the same z whatever the interpolation
    // rounded to.
    r.z = level;
}

namespace {

// The plane's value at the point; zero where it differs from zero by no more than the
// rounding of its own sum. A plane given through a tilted unit normal and a position never
// meets the integer points it was laid through exactly in doubles: those points are on it
// (CAD parts put many points on the planes they are cut by), not a rounding's width away,
// which would leave slivers and crossing points beside the corners.
double PlaneValue(const double plane[4], const MStlPoint* p)
{
    const double x = plane[0] * p->x, y = plane[1] * p->y, z = plane[2] * p->z;
    const double value = x + y + z + plane[3];
    // The limit grows with the terms: with terms of 1000000 and -1000000 the size is 2000000, and
    // values up to 0.000002 count as zero.
    const double size = std::fabs(x) + std::fabs(y) + std::fabs(z) + std::fabs(plane[3]);
    return std::fabs(value) <= 1e-12 * size ? 0.0 : value;
}

} // namespace

uint8_t MNewSlicer::PlaneSide(const MStlPoint* p) const
{
    // Zero goes below, the same rule as for a horizontal level.
    return PlaneValue(plane, p) <= 0 ? BELOW : ABOVE;
}

double MNewSlicer::PlaneDistance(const MStlPoint* p) const
{
    if (p->state & ON_PLANE)
        return 0.0;
    return PlaneValue(plane, p);
}

void MNewSlicer::PlaneCrossing(Crossing& r) const
{
    const double d0 = (this->*distanceOf)(r.below), d1 = (this->*distanceOf)(r.above);
    PlaceOnEdge(r, d0 - d1 == 0 ? 0.0 : d0 / (d0 - d1));
}

bool MNewSlicer::MayStartInTriangle(const MStlTriangle* t)
{
    return !selection || selection->GetInfo(*t) == 1;
}

// Without restrictToSelection the selection governs only where contours start, and they may then
// run on outside it.
bool MNewSlicer::MayCrossTriangle(const MStlTriangle* t)
{
    return !selection || !restrictToSelection || selection->GetInfo(*t) == 1;
}

// Listens for triangles made by splits. A half takes over the selection mark of its source,
// without which a selected triangle would lose part of its area; during a splitting walk it may
// also join the waiting starts.
void MNewSlicer::OnMeshEvent(int event, void* data)
{
    if (event != STL_EVENT_TRIANGLE_CREATED || !data)
        return;
    const auto* e = static_cast<const MStlEventTriangleCreated*>(data);
    if (!e->triangle || !e->source)
        return;
    if (selection)
        selection->SetInfo(*e->triangle, selection->GetInfo(*e->source));
    if (!m_tracking)
        return;
    // The source leaves the list; a half of a triangle still to be walked waits at the end of
    // its surface's list, as the split put it there.
    m_pending.erase(e->source);
    // A half that is already walked or not cut needs no start.
    if (ClassOf(e->triangle) != 0)
        return;
    // An owner that is not in the table gets the highest number and so comes last.
    auto s = m_surfaceOf.find(e->triangle->owner);
    NotePending(e->triangle, s == m_surfaceOf.end() ? UINT32_MAX : s->second, m_nextSequence++);
}

// Overwrites the whole state, which also clears ON_PLANE marks left by an earlier run.
void MNewSlicer::ClassifyPoints()
{
    for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next())
        p->state = SideOf(p);
}

void MNewSlicer::MarkTrianglesToCut()
{
    m_starts.clear();
    MStlTriangleCursorFetchingAhead cursor(mesh, false);
    while (MStlTriangle* t = cursor.Take()) {
        // The sides of the corners are combined, and both bits are present only when the corners
        // lie on different sides. The other triangles get 1, as if already walked, and a march
        // will not enter them.
        const bool crossed = (t->points[0]->state | t->points[1]->state | t->points[2]->state) == (BELOW | ABOVE);
        t->attributes[3] = crossed ? 0 : 1;
        if (crossed)
            m_starts.push_back(t);
    }
}

void MNewSlicer::CollectCrossingTrianglesAtLevel()
{
    // The sweep is kept across runs: levels one after the other cost only the triangles
    // near each, and the order of the mesh is taken once while the mesh does not change.
    m_starts.clear();
    // An infinite or NaN level crosses nothing; the list stays empty and so do the contours.
    if (!std::isfinite(level))
        return;
    m_sweep.Bind(*mesh, nullptr);
    const double floorLevel = std::floor(level);
    // For whole coordinates, z <= level and z <= floor(level) mean the same. The clamp is needed
    // because converting a double outside the int32 range is undefined.
    const int32_t z = floorLevel >= double(INT32_MAX) ? INT32_MAX
                      : floorLevel <= double(INT32_MIN) ? INT32_MIN
                                                         : int32_t(floorLevel);
    m_sweep.Advance(z, z);
    std::vector<uint32_t> crossing;
    crossing.reserve(m_sweep.GetCandidates().size());
    for (const uint32_t n : m_sweep.GetCandidates()) {
        const MStlTriangle* t = m_sweep.GetTriangle(n);
        const int32_t lo = std::min({t->points[0]->z, t->points[1]->z, t->points[2]->z});
        const int32_t hi = std::max({t->points[0]->z, t->points[1]->z, t->points[2]->z});
        // The same rule as HorizontalSide: at level 10 a triangle from z 10 to 12 is crossed, one
        // from 7 to 10 is not.
        if (double(lo) <= level && double(hi) > level)
            crossing.push_back(n);
    }
    // Ascending numbers make the contours start in a fixed order, whatever order the sweep lists
    // its candidates in.
    std::sort(crossing.begin(), crossing.end());
    m_starts.reserve(crossing.size());
    for (const uint32_t n : crossing) {
        MStlTriangle* t = m_sweep.GetTriangle(n);
        // States are set for crossed triangles only. That is enough, because a neighbour across a
        // crossed edge is itself crossed and so is in this list.
        for (MStlPoint* p : t->points)
            p->state = HorizontalSide(p);
        t->attributes[3] = 0;
        m_starts.push_back(t);
    }
}

// Runs the whole cut and replaces the previous contours. The claims and the fans are set up before
// any state is written and last until the return, because the march reads the fans at each step.
void MNewSlicer::Slice()
{
    PreparePlaneFrame();
    if (!mesh) {
        planeFrame.reset();
        return;
    }
    MStlScratchClaim points(mesh, MStlScratch::PointByte, "plane slicer", this);
    MStlScratchClaim triangles(mesh, MStlScratch::TriangleByte, "plane slicer", this);
    MStlFansForWalk fans(mesh);
    if (splitMesh) {
        // The halves of split triangles must be seen, also when the mesh was set directly.
        Attach(mesh);
        Subscribe(STL_EVENT_TRIANGLE_CREATED);
    }

    // The quick route leaves the states of other points untouched. Splitting needs the full pass,
    // since the classification afterwards reads the state of every corner.
    if (!splitMesh && sideOf == &MNewSlicer::HorizontalSide) {
        CollectCrossingTrianglesAtLevel();
    } else {
        ClassifyPoints();
        MarkTrianglesToCut();
    }

    contours.DeleteAllContours();
    if (plainContours)
        plainContours->DeleteAllContours();
    if (pointContours)
        pointContours->DeleteAllContours();
    insertedPoint = nullptr;
    contoursStarted = 0;

    if (splitMesh)
        WalkStartsWhileSplitting();
    else
        WalkStarts();
    m_starts.clear();

    if (splitMesh) {
        // Must follow the walk, which sets the ON_PLANE marks this depends on.
        ClassifyTrianglesAfterCut();
        Unsubscribe(STL_EVENT_TRIANGLE_CREATED);
    }
    planeFrame.reset();
}

void MNewSlicer::WalkStarts()
{
    for (MStlTriangle* t : m_starts) {
        meshChanged = false;
        // Checked again at each start, since an earlier march may have come through: a contour
        // across 40 triangles is started from one and skipped for the other 39.
        if (ClassOf(t) == 0 && MayStartInTriangle(t))
            MarchContour(t);
    }
}

// The map holds the valid sequence number and the heap the order. An entry that has become invalid
// stays in the heap until it reaches the front, which spares searching for it.
void MNewSlicer::NotePending(MStlTriangle* t, uint32_t surface, uint64_t sequence)
{
    m_pending[t] = sequence;
    m_made.push_back({surface, sequence, t});
    std::push_heap(m_made.begin(), m_made.end(), std::greater<Pending>());
}

bool MNewSlicer::IsPending(const Pending& p) const
{
    auto it = m_pending.find(p.triangle);
    // A triangle noted again has a newer number, so its older entry no longer matches.
    return it != m_pending.end() && it->second == p.sequence;
}

// A walk that splits an edge changes the list: triangles it split leave it, their halves
// join the ends of their surfaces' lists. Restarting at the first triangle after each such
// walk would look at every triangle once per contour; instead the triangles still to start
// from wait in list order (surface, then place), the halves made by splits after the
// triangles that were there at the start, and the next walk starts in the first of them
// that is still there and not walked - the triangle the restart would have found.
void MNewSlicer::WalkStartsWhileSplitting()
{
    m_surfaceOf.clear();
    m_made.clear();
    m_pending.clear();
    uint32_t surfaces = 0;
    // Surfaces are numbered in the order they are visited, and that number decides first when two
    // waiting triangles are compared.
    mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { m_surfaceOf[&s->GetTriangles()] = surfaces++; });

    std::vector<Pending> original;
    original.reserve(m_starts.size());
    for (size_t i = 0; i < m_starts.size(); ++i) {
        MStlTriangle* t = m_starts[i];
        auto s = m_surfaceOf.find(t->owner);
        original.push_back({s == m_surfaceOf.end() ? UINT32_MAX : s->second, i, t});
        m_pending[t] = i;
    }
    // New halves are numbered after the originals: with five starts, 0 to 4, the first half gets
    // 5.
    m_nextSequence = m_starts.size();
    m_tracking = true;

    size_t next = 0;
    for (;;) {
        // Both fronts are cleared of triangles that were split or noted again, so the comparison
        // below sees valid candidates only.
        while (next < original.size() && !IsPending(original[next]))
            ++next;
        while (!m_made.empty() && !IsPending(m_made.front())) {
            std::pop_heap(m_made.begin(), m_made.end(), std::greater<Pending>());
            m_made.pop_back();
        }
        const bool fromOriginal = next < original.size();
        const bool fromMade = !m_made.empty();
        if (!fromOriginal && !fromMade)
            break;
        Pending p;
        // The smaller of the two fronts goes first: a half in surface 0 is taken before an
        // original in surface 1, but after the remaining originals of surface 0.
        if (fromOriginal && (!fromMade || m_made.front() > original[next])) {
            p = original[next++];
        } else {
            p = m_made.front();
            std::pop_heap(m_made.begin(), m_made.end(), std::greater<Pending>());
            m_made.pop_back();
        }
        // Removed before the march, so the triangle is not offered again even if it may not start
        // a contour.
        m_pending.erase(p.triangle);
        meshChanged = false;
        if (ClassOf(p.triangle) == 0 && MayStartInTriangle(p.triangle))
            MarchContour(p.triangle);
    }
    // Tracking ends before the tables are emptied, so triangles created later add no entries.
    m_tracking = false;
    m_surfaceOf.clear();
    m_pending.clear();
    m_made.clear();
}
