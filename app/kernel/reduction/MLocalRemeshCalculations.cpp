// The calculations of the local remesh edits: each inspects the mesh as if the edit had been
// made, without changing it, and reports feasibility, the geometric error (the root of the
// summed squared distances of the new point to the planes of the triangles it touches) and
// the removed and replacing triangles with their ratings.
#include <cmath>
#include <optional>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/polygon2d/SegmentTriangleHelpers.h"
#include "kernel/reduction/LocalRemeshEdits.h"
#include "kernel/reduction/MCornerRelocation.h"
#include "kernel/reduction/MCapRemover.h"
#include "kernel/reduction/MLocalSlicer.h"
#include "kernel/reduction/MStlTriangleQuality.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"

namespace {

using P3 = MMPoint3d<double>;

P3 NormalOf(const RemeshTriangle& t)
{
    P3 n = Cross(t[1] - t[0], t[2] - t[0]);
    NormalizeVector(n);
    return n;
}

// Signed distance of p to the plane of t (through its first corner, normal from its corners).
double PlaneDistance(const P3& p, const MStlTriangle* t)
{
    const RemeshTriangle c = CornerPositions(t);
    return DotProduct(NormalOf(c), p - c[0]);
}

// One object works out one edit: Run picks the method for the requested kind, and the methods
// share m_sum, which gathers squared plane distances, and the record lists, where a removed
// triangle is entered first and its replacement is then linked to it. A method that gives up
// partway leaves the records made so far in the lists.
class Calculation {
public:
    // Without records only feasibility and error are worked out.
    Calculation(LocalRemeshContext& context, MStlBase* mesh, LocalRemeshRecords* records, LocalRemeshResult& result)
        : m_context(context), m_mesh(mesh), m_records(records), m_result(result), m_request(context.request),
          m_p{double(m_request.target[0]), double(m_request.target[1]), double(m_request.target[2])}
    {
        m_result.position[0] = m_p.x;
        m_result.position[1] = m_p.y;
        m_result.position[2] = m_p.z;
        m_context.accumulator.SetMode(m_request.aggregation);
        // The result is thrown away: the accumulator is lent by the context, and values left in it
        // would enter the first rating taken here.
        m_context.accumulator.TakeResult();
    }

    bool Run();

private:
    double Value(const RemeshTriangle& t) const
    {
        return CornerShape(m_request.shapeMeasure, t[0], t[1], t[2]);
    }
    // The list owns the record through a pointer, so the address returned stays good while the
    // list grows. Without records it is null, which Replace accepts.
    RemovedTriangleRecord* Removed(MStlTriangle* t)
    {
        if (!m_records)
            return nullptr;
        auto r = m_records->NewRemoved();
        r->triangle = t;
        r->value = TriangleQuality(t, m_request.shapeMeasure);
        m_records->removed.push_back(std::move(r));
        return m_records->removed.back().get();
    }
    // Replacing triangles rated together through the accumulator (or with a given value).
    void Replace(RemovedTriangleRecord* removed, std::initializer_list<RemeshTriangle> triangles,
                 const double* value = nullptr)
    {
        Replace(removed, triangles.begin(), triangles.size(), value);
    }
    void Replace(RemovedTriangleRecord* removed, const RemeshTriangle* triangles, size_t count,
                 const double* value = nullptr)
    {
        if (!m_records || !removed)
            return;
        auto r = m_records->NewReplacement();
        if (value) {
            r->value = *value;
        } else {
            for (size_t i = 0; i < count; ++i)
                m_context.accumulator.Add(Value(triangles[i]));
            r->value = m_context.accumulator.TakeResult();
        }
        r->triangles.assign(triangles, triangles + count);
        r->removed = removed;
        // The two records point at each other. The address is taken before the move below, after
        // which r no longer holds the record.
        removed->replacement = r.get();
        m_records->replacements.push_back(std::move(r));
    }
    // The context's reusable edge query when it lends one, else one of the calculation's own.
    MStlEdgeQuery& Query()
    {
        if (m_context.edgeQuery)
            return *m_context.edgeQuery;
        if (!m_ownQuery)
            m_ownQuery.emplace();
        return *m_ownQuery;
    }
    // The rating of a replacing triangle, worked out only when it is recorded.
    double ValueIfRecorded(const RemeshTriangle& t) const { return m_records ? Value(t) : 0.0; }
    // Cuts t into a fan around P, one part per edge, leaving out edge `skipped` (corner i to i +
    // 1) because P lies on it and that part would be flat. With skipped 1 the parts are P c0 c1
    // and P c2 c0; a value that is no corner index gives all three.
    void SplitTriangle(MStlTriangle* t, int skipped)
    {
        RemovedTriangleRecord* removed = Removed(t);
        const double d = PlaneDistance(m_p, t);
        m_sum += d * d;
        RemeshTriangle parts[3];
        size_t n = 0;
        const RemeshTriangle c = CornerPositions(t);
        for (int i = 0; i < 3; ++i)
            if (i != skipped)
                parts[n++] = {m_p, c[i], c[(i + 1) % 3]};
        Replace(removed, parts, n);
    }
    // The image of t with every corner in `moved` at P; false when it turns over.
    bool Image(MStlTriangle* t, std::initializer_list<const MStlPoint*> moved, RemeshTriangle& image, int& replaced,
               bool againstStored) const
    {
        image = CornerPositions(t);
        replaced = 0;
        for (int k = 0; k < 3; ++k)
            for (const MStlPoint* m : moved)
                if (t->points[k] == m) {
                    image[k] = m_p;
                    ++replaced;
                }
        // The stored normal and the one from the present corners are alternatives chosen by the
        // caller. A turn of exactly 90 degrees gives 0 and still counts as upright.
        const P3 own = againstStored ? P3{t->normal[0], t->normal[1], t->normal[2]} : NormalOf(CornerPositions(t));
        return DotProduct(NormalOf(image), own) >= 0.0;
    }

    bool EdgeFlip();
    bool PointMove();
    bool TriangleSplit();
    bool EdgeSplit();
    bool TriangleCollapse();
    bool EdgeCollapse();
    bool ApexToLongestEdge();
    bool Subdivide4();
    bool CapRemoval();

    LocalRemeshContext& m_context;
    MStlBase* m_mesh;
    LocalRemeshRecords* m_records;
    LocalRemeshResult& m_result;
    // Must stay declared before m_p, whose initialiser reads it: members are initialised in
    // declaration order.
    const LocalRemeshRequest& m_request;
    const P3 m_p;
    double m_sum = 0.0;
    std::optional<MStlEdgeQuery> m_ownQuery;
};

// Kinds that break out of the switch take the root of m_sum as their error. The others return from
// inside it and bypass that line, so an unknown kind leaves the error as it came.
bool Calculation::Run()
{
    bool ok = false;
    switch (m_request.kind) {
    case REMESH_EDGE_FLIP:
        return EdgeFlip();
    case REMESH_POINT_MOVE:
        ok = PointMove();
        break;
    case REMESH_TRIANGLE_SPLIT:
        ok = TriangleSplit();
        break;
    case REMESH_EDGE_SPLIT:
        ok = EdgeSplit();
        break;
    case REMESH_TRIANGLE_COLLAPSE:
        ok = TriangleCollapse();
        break;
    case REMESH_EDGE_COLLAPSE:
        ok = EdgeCollapse();
        break;
    case REMESH_APEX_TO_LONGEST_EDGE:
        ok = ApexToLongestEdge();
        break;
    case REMESH_TRIANGLE_SUBDIVIDE4:
        m_result.error = 0.0;
        return Subdivide4();
    case REMESH_CAP_REMOVAL:
        m_result.error = 0.0;
        return CapRemoval();
    case REMESH_LOCAL_SLICE: {
        m_result.error = 0.0;
        MLocalSlicerCalculator slicer(m_mesh, m_request.pointA, m_request.pointB, m_request.shapeMeasure,
                                      LOCAL_SLICE_SNAP_DISTANCE, m_records ? &m_records->removed : nullptr,
                                      m_records ? &m_records->replacements : nullptr);
        return slicer.Slice();
    }
    case REMESH_CORNER_RELOCATION:
        return CalculateCornerRelocation(m_request, m_context.relocation, m_records, m_result);
    default:
        return false;
    }
    // Infeasible edits get here too; their error then covers only the triangles visited before the
    // method gave up, and is 0 if none was.
    m_result.error = std::sqrt(m_sum);
    return ok;
}

bool Calculation::EdgeFlip()
{
    MStlPoint* a = m_request.pointA;
    MStlPoint* b = m_request.pointB;
    if (ClassifyEdge(a, b) != EDGE_CLASS_INNER)
        return false;
    MStlEdgeQuery& query = Query();
    FillEdgeQuery(query, a, b);
    if (query.Edges(0).size() != 1 || query.Edges(1).size() != 1)
        return false;
    // Side 0 runs a->b and side 1 runs b->a, so o1 and o2 face each other across the edge and
    // become the ends of the new diagonal.
    MStlTriangle* t1 = query.Edges(0)[0].triangle;
    MStlTriangle* t2 = query.Edges(1)[0].triangle;
    MStlPoint* o1 = query.Edges(0)[0].third;
    MStlPoint* o2 = query.Edges(1)[0].third;
    // The diagonal joins two points already joined: the flip would double an edge.
    for (uint32_t i = 0; i < o1->fanCount; ++i)
        if (o1->fan[i]->CornerOf(o2) >= 0)
            return false;
    const P3 pa = PointPosition(a), pb = PointPosition(b), p1 = PointPosition(o1), p2 = PointPosition(o2);
    double s = 0.0, u = 0.0;
    SegmentClosestParameters(p2, u, pa, s, pb, p1);
    // The range is tested in negated form so that NaN is refused too; 0.01 itself passes, 0.99
    // does not.
    if (!(s >= 0.01 && s < 0.99))
        return false;
    const double bend = SignedDihedralAngle(t1, t2);
    if (!(bend >= -2.0943951023931953 && bend <= 2.0943951023931953))
        return false;
    if (m_records) {
        // Both lists are emptied first, so they describe this flip alone. The new triangles have
        // their own list, each with its own rating, instead of being linked to a removed triangle.
        m_records->removed.clear();
        Removed(t2);
        Removed(t1);
        m_records->newTriangles.clear();
        for (const RemeshCorners& c : FlipTriangles(a, b, o1, o2)) {
            NewTriangleRecord n;
            n.corners = {PointPosition(c[0]), PointPosition(c[1]), PointPosition(c[2])};
            n.value = Value(n.corners);
            m_records->newTriangles.push_back(n);
        }
    }
    // The error is a distance between segments over the four corners, not a sum over planes: m_sum
    // stays 0 here, so Run must not overwrite it.
    m_result.error = std::sqrt(SegmentSquaredDistance(p1, nullptr, pb, pa, p2));
    return true;
}

// The one ground for refusal is a target held by a point other than a; images are not tested for
// turning over. Each triangle of the fan gets one image as its replacement, rated without the
// accumulator.
bool Calculation::PointMove()
{
    MStlPoint* a = m_request.pointA;
    if (TargetIsAnotherPoint(m_mesh, m_request.target, {a}))
        return false;
    for (uint32_t i = 0; i < a->fanCount; ++i) {
        MStlTriangle* t = a->fan[i];
        RemovedTriangleRecord* removed = Removed(t);
        const double d = PlaneDistance(m_p, t);
        m_sum += d * d;
        RemeshTriangle image = CornerPositions(t);
        image[t->CornerOf(a)] = m_p;
        const double v = ValueIfRecorded(image);
        Replace(removed, {image}, &v);
    }
    return true;
}

bool Calculation::TriangleSplit()
{
    MStlTriangle* t = m_request.triangleA;
    if (PositionTaken(m_mesh, m_request.target))
        return false;
    const int e = m_request.edgeIndex;
    // An index above 2 means P lies inside t, which is cut in three; 0 to 2 puts P on that edge
    // and cuts t in two. 255 matches no corner, so nothing is skipped.
    SplitTriangle(t, e > 2 ? 255 : e);
    if (e > 2)
        return true;
    MStlPoint* ce = t->points[e];
    MStlEdgeQuery& query = Query();
    FillEdgeQuery(query, ce, t->points[(e + 1) % 3]);
    // A neighbour running the shared edge the other way ends it at ce, so the edge to skip starts
    // one corner earlier: with ce at corner 0, edge 2 is left out.
    for (int side = 0; side < 2; ++side)
        for (const MStlEdgeRecord& r : query.Edges(side))
            if (r.triangle != t)
                SplitTriangle(r.triangle, (r.triangle->CornerOf(ce) + 2) % 3);
    return true;
}

bool Calculation::EdgeSplit()
{
    if (PositionTaken(m_mesh, m_request.target))
        return false;
    MStlEdgeQuery& query = Query();
    FillEdgeQuery(query, m_request.pointA, m_request.pointB);
    // The edge to skip faces the third corner and starts at the corner after it, whichever way the
    // triangle runs: third at corner 2 gives edge 0.
    for (int side = 0; side < 2; ++side)
        for (const MStlEdgeRecord& r : query.Edges(side))
            SplitTriangle(r.triangle, (r.triangle->CornerOf(r.third) + 1) % 3);
    return true;
}

// Moves all three corners to P, so t vanishes and each triangle touching it is judged by how many
// corners it shares with t. The error takes in the planes of all triangles visited, including
// those that vanish.
bool Calculation::TriangleCollapse()
{
    MStlTriangle* t = m_request.triangleA;
    if (TargetIsAnotherPoint(m_mesh, m_request.target, {t->points[0], t->points[1], t->points[2]}))
        return false;
    Removed(t);
    const double d = PlaneDistance(m_p, t);
    m_sum += d * d;
    const MStlPoint* c[3] = {t->points[0], t->points[1], t->points[2]};
    for (int k = 0; k < 3; ++k)
        for (uint32_t i = 0; i < c[k]->fanCount; ++i) {
            MStlTriangle* u = c[k]->fan[i];
            // Visited already: T itself, or a triangle of an earlier corner (the visit mark
            // is the triangle's own corners, so nothing is marked on the mesh).
            if (u == t || (k > 0 && u->CornerOf(c[0]) >= 0) || (k > 1 && u->CornerOf(c[1]) >= 0))
                continue;
            RemovedTriangleRecord* removed = Removed(u);
            const double du = PlaneDistance(m_p, u);
            m_sum += du * du;
            RemeshTriangle image;
            int replaced = 0;
            const bool upright = Image(u, {c[0], c[1], c[2]}, image, replaced, false);
            // Two moved corners mean the triangle shares an edge with t and collapses with it: it
            // stays recorded as removed, without a replacement, and its meaningless normal is
            // ignored.
            if (replaced < 2) {
                const double v = ValueIfRecorded(image);
                Replace(removed, {image}, &v);
                if (!upright)
                    return false;
            }
        }
    return true;
}

bool Calculation::EdgeCollapse()
{
    MStlPoint* a = m_request.pointA;
    MStlPoint* b = m_request.pointB;
    // The flag spares a second run of the check to a caller that has already made it; set without
    // that, the target position goes untested as well.
    if (!m_context.topologyChecked && !EdgeCollapseKeepsSurface(m_mesh, m_request))
        return false;
    for (MStlPoint* end : {a, b}) {
        MStlPoint* other = end == a ? b : a;
        for (uint32_t i = 0; i < end->fanCount; ++i) {
            MStlTriangle* t = end->fan[i];
            const bool onEdge = t->CornerOf(other) >= 0;
            // A triangle on the edge is met from both ends: it is taken from A's fan.
            if (end == b && onEdge)
                continue;
            RemovedTriangleRecord* removed = Removed(t);
            // A triangle on the edge shrinks to a line, so it has no replacement, and its plane
            // does not add to the error.
            if (onEdge)
                continue;
            RemeshTriangle image;
            int replaced = 0;
            const bool upright = Image(t, {end}, image, replaced, true);
            const double d = PlaneDistance(m_p, t);
            m_sum += d * d;
            const double v = ValueIfRecorded(image);
            Replace(removed, {image}, &v);
            if (!upright)
                return false;
        }
    }
    return true;
}

bool Calculation::ApexToLongestEdge()
{
    MStlTriangle* t = m_request.triangleA;
    const RemeshTriangle c = CornerPositions(t);
    const int apexIndex = OppositeCornerOfLongestEdge(c.data());
    // Edge l runs from corner l to l + 1 and faces the apex: with the apex at corner 2, l is 0.
    const int l = (apexIndex + 1) % 3;
    MStlPoint* e0 = t->points[l];
    MStlPoint* e1 = t->points[(l + 1) % 3];
    MStlPoint* apex = t->points[apexIndex];
    if (!m_context.topologyChecked && !ApexMayMoveToLongestEdge(t))
        return false;
    if (PositionTaken(m_mesh, m_request.target))
        return false;
    // The neighbour is cut at P: putting P in place of one end leaves the half beside the other
    // end. For n = (e1, e0, q) the halves are (e1, P, q) and (P, e0, q). Each half counts its
    // plane distance, hence the factor 2 below.
    if (MStlTriangle* n = t->GetNeighbourAcrossEdge(l, false)) {
        RemovedTriangleRecord* removed = Removed(n);
        RemeshTriangle first = CornerPositions(n), second = CornerPositions(n);
        first[n->CornerOf(e0)] = m_p;
        second[n->CornerOf(e1)] = m_p;
        // The pair is rated by its smaller value whatever the aggregation mode, because a given
        // value bypasses the accumulator.
        const double v = m_records ? std::min(Value(first), Value(second)) : 0.0;
        Replace(removed, {first, second}, &v);
        const double d = PlaneDistance(m_p, n);
        m_sum += 2.0 * d * d;
    }
    // No replacement: once its apex lies on its longest edge, the triangle has no area.
    Removed(t);
    for (uint32_t i = 0; i < apex->fanCount; ++i) {
        MStlTriangle* u = apex->fan[i];
        if (u == t)
            continue;
        RemovedTriangleRecord* removed = Removed(u);
        const double d = PlaneDistance(m_p, u);
        m_sum += d * d;
        RemeshTriangle image = CornerPositions(u);
        image[u->CornerOf(apex)] = m_p;
        const double v = ValueIfRecorded(image);
        Replace(removed, {image}, &v);
    }
    return true;
}

bool Calculation::Subdivide4()
{
    MStlTriangle* t = m_request.triangleA;
    int32_t at[3][3];
    if (!SubdivisionMidpoints(m_mesh, t, at))
        return false;
    const RemeshTriangle c = CornerPositions(t);
    P3 m[3];
    for (int i = 0; i < 3; ++i)
        m[i] = {double(at[i][0]), double(at[i][1]), double(at[i][2])};
    RemovedTriangleRecord* removed = Removed(t);
    // m[i] lies on the edge from corner i to i + 1, so corner 1 is cut off by m[1] and then m[0],
    // which keeps the winding of t. The four parts share one rating through the accumulator.
    Replace(removed, {{m[0], m[1], m[2]}, {c[0], m[0], m[2]}, {c[1], m[1], m[0]}, {c[2], m[2], m[1]}});
    for (int i = 0; i < 3; ++i) {
        MStlPoint* ci = t->points[i];
        MStlEdgeQuery& query = Query();
        FillEdgeQuery(query, ci, t->points[(i + 1) % 3]);
        for (int side : {1, 0})
            for (const MStlEdgeRecord& r : query.Edges(side)) {
                MStlTriangle* u = r.triangle;
                if (u == t)
                    continue;
                // For u = (ci, q, r), where r is the edge's other end, j is 0 and the halves are
                // (r, m[i], q) and (m[i], ci, q).
                const int j = u->CornerOf(ci);
                const RemeshTriangle uc = CornerPositions(u);
                RemovedTriangleRecord* ur = Removed(u);
                // Split across the shared edge (corner j+2 to corner j) at the midpoint.
                Replace(ur, {{uc[(j + 2) % 3], m[i], uc[(j + 1) % 3]}, {m[i], uc[j], uc[(j + 1) % 3]}});
            }
    }
    return true;
}

bool Calculation::CapRemoval()
{
    // The calculator takes the set by address, so the set has to live until Run returns. The
    // requested angle is handed over as its cosine.
    CapWorkSet set{m_request.triangleA};
    MCapRemoverCalculator calculator(&set, m_records ? &m_records->removed : nullptr,
                                     m_records ? &m_records->replacements : nullptr, m_request.shapeMeasure,
                                     std::cos(m_request.angle));
    return calculator.Run();
}

} // namespace

bool SubdivisionMidpoints(MStlBase* mesh, const MStlTriangle* t, int32_t at[3][3])
{
    for (int i = 0; i < 3; ++i) {
        const P3 a = PointPosition(t->points[i]), b = PointPosition(t->points[(i + 1) % 3]);
        // The order matters: the lookup reads at[i], which the truncation has just filled in.
        if (!TruncatePosition({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, at[i]) || PositionTaken(mesh, at[i]))
            return false;
    }
    // Truncation can make midpoints of a thin triangle coincide. Corners (0,0,0), (2,1,0), (3,0,0)
    // have midpoints (1,0.5,0), (2.5,0.5,0), (1.5,0,0); the first and last both become (1,0,0),
    // and the inner triangle would have no area.
    for (int i = 0; i < 3; ++i) {
        const int32_t* p = at[i];
        const int32_t* q = at[(i + 1) % 3];
        if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
            return false;
    }
    return true;
}

bool ApexMayMoveToLongestEdge(const MStlTriangle* t)
{
    const RemeshTriangle c = CornerPositions(t);
    const int l = (OppositeCornerOfLongestEdge(c.data()) + 1) % 3;
    MStlPoint* e0 = t->points[l];
    MStlPoint* e1 = t->points[(l + 1) % 3];
    if (ClassifyEdge(e0, e1) != EDGE_CLASS_INNER || ClassifyPoint(e1) != POINT_CLASS_ORDINARY)
        return false;
    MStlEdgeQuery query;
    FillEdgeQuery(query, e0, e1);
    return query.Edges(0).size() + query.Edges(1).size() < 3;
}

bool EdgeCollapseKeepsSurface(MStlBase* mesh, const LocalRemeshRequest& r)
{
    // The two ends are exempt from the position test, so the target may coincide with either of
    // them; the merge test runs only if the position passes.
    return !TargetIsAnotherPoint(mesh, r.target, {r.pointA, r.pointB}) && MergeKeepsClosed(r.pointA, r.pointB);
}

// The request inside the context is held by reference and must not change during the call. The
// result's position is written even for an infeasible edit, so the return value decides whether
// result and records can be used.
bool CalculateLocalEdit(LocalRemeshContext& context, MStlBase* mesh, LocalRemeshRecords* records,
                        LocalRemeshResult& result)
{
    Calculation calculation(context, mesh, records, result);
    return calculation.Run();
}
