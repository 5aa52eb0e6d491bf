/*
 * Cuts the mesh surface along a path between two points. The base class searches the path in a
 * plane through both points, turns each step into a crossing at a vertex or on an edge, finds the
 * triangle between neighbouring crossings and splits it into two or three parts. The derived
 * classes share that course and differ in what they do with the outcome: the calculator only
 * records removed triangles and their parts, the other adds the parts to the mesh and removes the
 * sources. Crossings are all resolved before the first triangle is replaced.
 */
#include "kernel/reduction/MLocalSlicer.h"
#include <algorithm>
#include <cmath>
#include <tuple>
#include "common/MInternalUnits.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/polygon2d/SurfacePath.h"

namespace {

using P3 = MMPoint3d<double>;

double Distance(const P3& a, const P3& b)
{
    return VectorLength(P3{a.x - b.x, a.y - b.y, a.z - b.z});
}

double Rating(const MSliceTriangle& t, int32_t code)
{
    const P3 a = t[0].Position(), b = t[1].Position(), c = t[2].Position();
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, pc[3] = {c.x, c.y, c.z};
    return TriangleGeometricQuality(code, pa, pb, pc);
}

// Index k of the edge (t[k], t[k+1]) joining u and v either way; -1 when t has none.
int EdgeIndexIn(const MStlTriangle* t, const MStlPoint* u, const MStlPoint* v)
{
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* a = t->points[k];
        const MStlPoint* b = t->points[(k + 1) % 3];
        if ((a == u && b == v) || (a == v && b == u))
            return k;
    }
    return -1;
}

MStlPoint* EdgeStart(const MSliceCutPoint& c)
{
    return c.triangle->points[c.edge % 3];
}

MStlPoint* EdgeEnd(const MSliceCutPoint& c)
{
    return c.triangle->points[(c.edge + 1) % 3];
}

// The crossing on an edge seen from the triangle u on the same edge.
bool ExpressIn(MSliceCutPoint& c, MStlTriangle* u)
{
    // Looked up before c is changed, because EdgeStart and EdgeEnd read c's triangle; a failure
    // leaves c as it was.
    const int k = EdgeIndexIn(u, EdgeStart(c), EdgeEnd(c));
    if (k < 0)
        return false;
    c.triangle = u;
    c.edge = uint8_t(k);
    return true;
}

MStlTriangle* Across(const MSliceCutPoint& c)
{
    return c.triangle->GetNeighbourAcrossEdge(c.edge, false);
}

bool Opposite(const MStlTriangle* t, int edge, const MStlPoint* p)
{
    // Edge k joins corners k and k+1, so corner k+2 faces it: edge 0 faces corner 2.
    return t && t->points[(edge + 2) % 3] == p;
}

// The vertex crossing v and the edge crossing e: the triangle where v is opposite e's edge.
MStlTriangle* BoundedByVertexAndEdge(MSliceCutPoint& v, MSliceCutPoint& e)
{
    if (Opposite(e.triangle, e.edge, v.point)) {
        v.triangle = e.triangle;
        return e.triangle;
    }
    // A crossing is stored with one triangle on its edge, so the neighbour is tried as well; e is
    // then rewritten in the neighbour's numbering.
    MStlTriangle* n = Across(e);
    if (n && ExpressIn(e, n) && Opposite(n, e.edge, v.point)) {
        v.triangle = n;
        return n;
    }
    return nullptr;
}

// The one triangle whose sides hold both crossings; a and b are re-expressed in it.
MStlTriangle* BoundedTriangle(MSliceCutPoint& a, MSliceCutPoint& b)
{
    const bool av = a.kind == 1, bv = b.kind == 1;
    // Two vertex crossings bound no single triangle to cut, as when the path follows an edge.
    if (av && bv)
        return nullptr;
    if (av)
        return BoundedByVertexAndEdge(a, b);
    if (bv)
        return BoundedByVertexAndEdge(b, a);
    if (a.triangle == b.triangle)
        return a.triangle;
    // The crossings may be stored from different sides. The shared triangle is b's if it lies
    // across a's edge, a third one if it lies across both edges, or a's if it lies across b's
    // edge.
    MStlTriangle* n = Across(a);
    if (n && n == b.triangle)
        return ExpressIn(a, n) ? n : nullptr;
    MStlTriangle* m = Across(b);
    if (m && m == n)
        return ExpressIn(a, m) && ExpressIn(b, m) ? m : nullptr;
    if (m && m == a.triangle)
        return ExpressIn(b, m) ? m : nullptr;
    return nullptr;
}

} // namespace

// Returns the parts with the winding of t, or nothing when the crossings do not cut it. The parts
// point to a and b, so both must outlive them.
std::vector<MSliceTriangle> SliceTriangle(const MStlTriangle* t, const MSliceCutPoint& a, const MSliceCutPoint& b,
                                          int32_t shapeMeasure)
{
    auto cornerOf = [t](const MSliceCutPoint& c) { return c.kind == 1 ? t->CornerOf(c.point) : -1; };
    auto corner = [t](int k) { return MSliceCorner{t->points[((k % 3) + 3) % 3], nullptr}; };
    auto cut = [](const MSliceCutPoint& c) { return MSliceCorner{nullptr, &c}; };
    const int ca = cornerOf(a), cb = cornerOf(b);
    if (ca >= 0 && cb >= 0)
        return {};
    if (ca >= 0 || cb >= 0) {
        const int v = ca >= 0 ? ca : cb;
        const MSliceCutPoint& x = ca >= 0 ? b : a;
        // The crossing has to lie on the edge facing corner v. For v = 0 that is edge 1, and the
        // parts are (1, x, 0) and (x, 2, 0).
        if (x.kind == 1 || x.triangle != t || x.edge != (v + 1) % 3)
            return {};
        return {{corner(v + 1), cut(x), corner(v)}, {cut(x), corner(v + 2), corner(v)}};
    }
    if (a.kind == 1 || b.kind == 1 || a.triangle != t || b.triangle != t || a.edge == b.edge)
        return {};
    // The corner both edges meet at; the crossing on its outgoing edge and on its incoming one.
    const int c = b.edge == (a.edge + 1) % 3 ? b.edge : a.edge;
    // With a on edge 0 and b on edge 1, c is 1; b is on the outgoing edge and a on the incoming
    // one, so the corner triangle is (1, b, a).
    const bool aOut = a.edge == c;
    const MSliceCutPoint& out = aOut ? a : b;
    const MSliceCutPoint& in = aOut ? b : a;
    const MSliceTriangle cornerTriangle = {corner(c), cut(out), cut(in)};
    // What remains is the quadrilateral out, c+1, c+2, in. One pair divides it from out to c+2,
    // the other from in to c+1.
    const MSliceTriangle fromOut[2] = {{cut(out), corner(c + 1), corner(c + 2)}, {cut(out), corner(c + 2), cut(in)}};
    const MSliceTriangle fromIn[2] = {{cut(in), cut(out), corner(c + 1)}, {cut(in), corner(c + 1), corner(c + 2)}};
    // a joined to the far end of b's edge, or b to the far end of a's.
    const MSliceTriangle* aY = aOut ? fromOut : fromIn;
    const MSliceTriangle* bX = aOut ? fromIn : fromOut;
    // Each division counts by its worse triangle and the higher value wins: 0.3 for aY and 0.5 for
    // bX choose bX. A tie stays with aY.
    const double qa = std::min(Rating(aY[0], shapeMeasure), Rating(aY[1], shapeMeasure));
    const double qb = std::min(Rating(bX[0], shapeMeasure), Rating(bX[1], shapeMeasure));
    // Ratings that differ by rounding alone (mirror-image halves) count as equal.
    const MSliceTriangle* pick = qb > qa + 1e-12 * std::max(1.0, std::fabs(qa)) ? bX : aY;
    return {cornerTriangle, pick[0], pick[1]};
}

// Adds the triangle normals weighted by area, limited to one surface when it is given. Areas 3 and
// 1 with normals (0,0,1) and (1,0,0) sum to (1,0,3) before normalizing.
MMPoint3d<double> ComputePointNormal(const MStlPoint* x, const MStlSurface* surface, bool noFallback)
{
    P3 n{0, 0, 0};
    int contributing = 0;
    const MStlTriangle* only = nullptr;
    for (uint32_t i = x->fanCount; i-- > 0;) {
        const MStlTriangle* t = x->fan[i];
        if (surface && SurfaceOfTriangle(t) != surface)
            continue;
        const double area = t->CalculateArea();
        n.x += area * t->normal[0];
        n.y += area * t->normal[1];
        n.z += area * t->normal[2];
        ++contributing;
        only = t;
    }
    // Applies only when a single triangle contributed. The nested calls pass noFallback as true,
    // so the question goes one point further and cannot recurse endlessly.
    if (contributing == 1 && !noFallback && only->CalculateArea() < StdBase::MInternalUnits::Get()) {
        // Too small to say where the surface faces: ask the neighbours, the second first.
        const int k = only->CornerOf(x);
        const P3 second = ComputePointNormal(only->points[(k + 2) % 3], surface, true);
        const P3 first = ComputePointNormal(only->points[(k + 1) % 3], surface, true);
        n = {(second.x + first.x) / 2, (second.y + first.y) / 2, (second.z + first.z) / 2};
    }
    NormalizeVector(n);
    return n;
}

// ---- the slice ----

MLocalSlicerBase::MLocalSlicerBase(MStlBase* mesh, MStlPoint* p, MStlPoint* q, int32_t shapeMeasure,
                                   double snapDistance)
    : m_mesh(mesh), m_p(p), m_q(q), m_shapeMeasure(shapeMeasure), m_snapDistance(snapDistance)
{
}

bool MLocalSlicerBase::SnappedPosition(const MSliceCutPoint& c, MStlPoint*& corner, int32_t at[3]) const
{
    corner = nullptr;
    MStlPoint* start = EdgeStart(c);
    MStlPoint* end = EdgeEnd(c);
    const double d0 = Distance(c.position, PointPosition(start));
    const double d1 = Distance(c.position, PointPosition(end));
    // At equal distances the end point wins. Snapping needs a distance strictly below the limit:
    // limit 5 with distances 3 and 8 gives the start point, and a limit of 0 never snaps.
    MStlPoint* nearer = d1 <= d0 ? end : start;
    if (m_snapDistance > std::min(d0, d1)) {
        corner = nearer;
        at[0] = nearer->x, at[1] = nearer->y, at[2] = nearer->z;
        return true;
    }
    if (!TruncatePosition(c.position, at))
        return false;
    // A point of another part of the surface there would join the two: no crossing point.
    const MStlPoint* existing = m_mesh->FindPoint(at[0], at[1], at[2]);
    // A point without triangles joins nothing and is accepted, as are the edge's own ends, where
    // truncation may land. In these cases corner stays null.
    return !existing || !existing->fanCount || existing == start || existing == end;
}

bool MLocalSlicerBase::Slice()
{
    if (!m_mesh || !m_p || !m_q || m_p == m_q)
        return false;
    const P3 np = ComputePointNormal(m_p, nullptr, false), nq = ComputePointNormal(m_q, nullptr, false);
    const P3 m{(np.x + nq.x) / 2, (np.y + nq.y) / 2, (np.z + nq.z) / 2};
    const P3 pp = PointPosition(m_p), pq = PointPosition(m_q);
    MSurfacePathParameters params;
    // The normal is perpendicular to p - q and to the mean normal m, so the plane holds both
    // points and stands upright on the surface. With q at the origin, p = (10,0,0) and m = (0,0,1)
    // it is (0,-10,0), the plane y = 0.
    params.plane.normal = Cross(P3{pp.x - pq.x, pp.y - pq.y, pp.z - pq.z}, m);
    params.plane.offset = -(params.plane.normal.x * pq.x + params.plane.normal.y * pq.y + params.plane.normal.z * pq.z);
    NormalizePlane(params.plane);
    params.onSurfaceTolerance = m_snapDistance;
    params.startElement = MSurfacePathElement::AtVertex(m_p);
    params.endElement = MSurfacePathElement::AtVertex(m_q);
    std::vector<MSurfacePathElement> path;
    if (SearchSurfacePath(params, path) != SURFACE_PATH_REACHED || path.size() < 2)
        return false;

    std::vector<MSliceCutPoint> cuts;
    cuts.reserve(path.size());
    for (const MSurfacePathElement& e : path) {
        MSliceCutPoint c;
        c.position = e.position;
        if (e.kind == SURFACE_PATH_AT_VERTEX) {
            c.kind = 1;
            c.point = e.Vertex();
            // Vertices take the mesh point's coordinates instead of the path's. A step that is
            // neither a vertex nor on an edge with a triangle refuses the slice.
            c.position = PointPosition(c.point);
        } else if (e.kind == SURFACE_PATH_ON_EDGE && e.triangle) {
            c.triangle = e.triangle;
            c.edge = uint8_t(e.edge);
        } else {
            return false;
        }
        cuts.push_back(c);
    }
    // Every pair's triangle is found on the untouched mesh, then each is re-triangulated.
    // A crossing without a point refuses the slice before anything is re-triangulated.
    std::vector<std::tuple<MSliceCutPoint, MSliceCutPoint, MStlTriangle*>> crossed;
    if (cuts[0].kind != 1 && !ResolveCutPoint(cuts[0]))
        return false;
    for (size_t i = 1; i < cuts.size(); ++i) {
        if (cuts[i].kind != 1 && !ResolveCutPoint(cuts[i]))
            return false;
        // Copies, because BoundedTriangle rewrites triangle and edge, and cuts[i] is needed again
        // by the next pair.
        MSliceCutPoint a = cuts[i - 1], b = cuts[i];
        if (MStlTriangle* t = BoundedTriangle(a, b))
            crossed.emplace_back(a, b, t);
    }
    for (const auto& [a, b, t] : crossed) {
        const std::vector<MSliceTriangle> parts = SliceTriangle(t, a, b, m_shapeMeasure);
        if (parts.empty())
            continue;
        // Parts are added while t still exists, because the edit reads its surface and attributes;
        // t is finished only after the last part.
        for (const MSliceTriangle& part : parts)
            AddTriangle(part, t);
        FinishSourceTriangle(t);
    }
    EndSlice();
    return true;
}

// ---- the calculation ----

MLocalSlicerCalculator::MLocalSlicerCalculator(MStlBase* mesh, MStlPoint* p, MStlPoint* q, int32_t shapeMeasure,
                                               double snapDistance, RemovedTriangleRecords* removed,
                                               ReplacementRecords* replacements)
    : MLocalSlicerBase(mesh, p, q, shapeMeasure, snapDistance), m_removed(removed), m_replacements(replacements)
{
}

bool MLocalSlicerCalculator::ResolveCutPoint(MSliceCutPoint& c)
{
    MStlPoint* corner = nullptr;
    int32_t at[3];
    if (!SnappedPosition(c, corner, at))
        return false;
    c.position = {double(at[0]), double(at[1]), double(at[2])};
    return true;
}

bool MLocalSlicerCalculator::AddTriangle(const MSliceTriangle& t, MStlTriangle*)
{
    const RemeshTriangle corners = {t[0].Position(), t[1].Position(), t[2].Position()};
    // The edit refuses a triangle on two equal points: so does its record.
    for (int k = 0; k < 3; ++k) {
        // A snapped crossing can coincide with a corner: if x lands on corner v+1, the part (v+1,
        // x, v) is dropped and the other one covers the whole triangle.
        const P3& u = corners[k];
        const P3& v = corners[(k + 1) % 3];
        if (u.x == v.x && u.y == v.y && u.z == v.z)
            return false;
    }
    m_collected.push_back(corners);
    return true;
}

void MLocalSlicerCalculator::FinishSourceTriangle(MStlTriangle* source)
{
    if (m_removed)
        PushRecordPair(*m_removed, m_replacements, source, m_collected, m_shapeMeasure);
    // Cleared even when nothing is recorded, so parts of one source never reach the next one's
    // record.
    m_collected.clear();
}

// ---- the edit ----

MLocalSlicer::MLocalSlicer(MStlBase* mesh, MStlPoint* p, MStlPoint* q, int32_t shapeMeasure, double snapDistance,
                           std::vector<MStlTriangle*>* output)
    : MLocalSlicerBase(mesh, p, q, shapeMeasure, snapDistance), m_output(output)
{
}

bool MLocalSlicer::ResolveCutPoint(MSliceCutPoint& c)
{
    MStlPoint* corner = nullptr;
    int32_t at[3];
    if (!SnappedPosition(c, corner, at))
        return false;
    // Snapping reuses the existing corner. The position is then read back from the mesh point, so
    // SliceTriangle rates the parts where they will really lie.
    c.point = corner ? corner : m_mesh->AddPoint(at[0], at[1], at[2]);
    if (c.point)
        c.position = PointPosition(c.point);
    return c.point != nullptr;
}

bool MLocalSlicer::AddTriangle(const MSliceTriangle& t, MStlTriangle* source)
{
    MStlPoint* p[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = t[k].point ? t[k].point : t[k].cut->point;
        if (!p[k])
            return false;
    }
    MStlTriangle* n = m_mesh->AddTriangle(p[0], p[1], p[2], SurfaceOfTriangle(source));
    if (!n)
        return false;
    n->CopyAttributesFrom(source, true, true);
    if (m_output)
        m_output->push_back(n);
    return true;
}

void MLocalSlicer::FinishSourceTriangle(MStlTriangle* source)
{
    // Runs after AddTriangle has gone through the parts. The source itself never enters the output
    // list, which receives only new triangles.
    m_mesh->RemoveTriangle(source);
}
