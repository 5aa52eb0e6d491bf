/*
 * Writes closed triangle bodies into a mesh. Build picks a body by the record's type; the body
 * lays rings of shared mesh points, stitches each ring to the one before it and closes the ends
 * with fan or ear-clip caps. Tubes and extruded outlines start from a path gathered point by
 * point, which SweepTube and ExtrudeBetween consume and empty. The torus writes its circle into
 * that same path, so building one discards a path still being gathered. Positions are truncated to
 * the integer grid, and triangles that collapse there are dropped, which is what lets rings shrink
 * to a point or repeat their first point.
 */
#include "kernel/modelling/MStlShapeBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/CornerArc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/modelling/MeshCoordinates.h"
#include "kernel/polygon2d/MEarClipping.h"

namespace {

using P3 = MMPoint3d<double>;

// Any vector of some length to unit length (the library's normaliser stops at a floor).
P3 Unit(const P3& a)
{
    // A zero vector comes back unchanged instead of being divided by zero, so callers see a zero
    // direction and not NaN.
    const double length = VectorLength(a);
    return length > 0.0 ? a * (1.0 / length) : a;
}

} // namespace

// The lower bound of 1 matters to the callers here: several divide an angle by this count to step
// along an arc.
uint32_t ChordCountForArc(double angle, double radius, double tolerance)
{
    // The signs say nothing about the circle: a negative radius or tolerance is its size.
    // The corner arcs count the same way, but answer 0 for numbers that are no size at all.
    return uint32_t(std::max(1, CornerArcSegmentCount(angle, std::fabs(radius), std::fabs(tolerance))));
}

// Lays the ring in the plane that halves the bend. Example: coming along x and leaving along y
// gives v = (0, 0, 1), a bend of 90 degrees and u = (1, -1, 0), of length 1.414. Measured across
// either leg that u still reaches exactly 1, so the tube keeps its radius on both sides of the
// corner.
MPositionDirection ComputeSweepFrame(const MMPoint3d<double>* previous, const MMPoint3d<double>& point,
                                     const MMPoint3d<double>* next)
{
    MPositionDirection frame;
    frame.position[0] = point.x, frame.position[1] = point.y, frame.position[2] = point.z;
    if (!previous && !next)
        return frame;
    // At an end of an open path the one known direction serves for both sides; the bend is then 0
    // and the ring stands square to the path.
    P3 in = previous ? point - *previous : *next - point;
    P3 out = next ? *next - point : in;
    // Tested before the vectors are normalised, because Unit would pass a zero vector through and
    // the axes below would be built from it.
    if (DotProduct(in, in) == 0.0 || DotProduct(out, out) == 0.0)
        return frame;
    in = Unit(in);
    out = Unit(out);
    P3 v = Cross(in, out);
    // Rounding can lift the length of the cross product just above 1, where asin would answer NaN.
    const double s = std::clamp(VectorLength(v), -1.0, 1.0);
    // asin only reaches 90 degrees, so the sign of the dot product tells sharp turns apart. A turn
    // of 120 degrees has s = 0.866 and asin gives 60; the negative dot product makes it 180 - 60 =
    // 120, and u is then stretched by 1 / cos(60) = 2.
    const double bend = DotProduct(in, out) < 0.0 ? M_PI - std::asin(s) : std::asin(s);
    if (s == 0.0) {
        // A straight run bends about any axis across it.
        if (in.x != 0.0)
            v = {-in.y / in.x, 1.0, 0.0};
        else if (in.y != 0.0)
            v = {1.0, -in.x / in.y, 0.0};
        else
            v = {1.0, 0.0, 0.0};
    }
    v = Unit(v);
    // Only a path that turns straight back has no plane to lay the ring in; one running
    // along z has, and a tube standing upright keeps its width.
    const P3 sum = in + out;
    P3 u{0.0, 0.0, 0.0};
    if (sum.x != 0.0 || sum.y != 0.0 || sum.z != 0.0)
        u = Unit(Cross(sum, v)) * (1.0 / std::cos(bend / 2.0));
    const P3 columns[2] = {u, v};
    for (int c = 0; c < 2; ++c) {
        frame.matrix[0][c] = columns[c].x;
        frame.matrix[1][c] = columns[c].y;
        frame.matrix[2][c] = columns[c].z;
    }
    return frame;
}

// ---- rings ---------------------------------------------------------------------------------

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// Tolerances finer than one mesh unit mean nothing on the integer grid, and would let a
// large body ask for billions of points.
uint32_t BodyChords(double angle, double radius, double tolerance)
{
    // The sign is dropped before the floor is applied, so -5 counts as 5 while 0.01 and 0 both
    // become 1.
    return ChordCountForArc(angle, radius, std::max(std::fabs(tolerance), 1.0));
}

// The bodies that multiply two chord counts (sphere, torus) keep each below this.
constexpr uint32_t kMaxBodyChords = 2048;

// A ring of `n` points: none for counts that are no ring (zero, negative, NaN, too many).
int32_t RingCount(double n)
{
    // The range is checked while the count is still a double, since converting NaN or a huge value
    // to an integer is undefined. A fraction is cut off (6.9 gives 6 sides), and the 0 for a
    // refused count makes Build stop before it lays a ring.
    return n >= 1.0 && n <= double(kMaxArcChords) ? int32_t(n) : 0;
}

P3 Position(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

void SetCentre(MStlCreaterContour& ring, double x, double y, double z)
{
    ring.centre[0] = x, ring.centre[1] = y, ring.centre[2] = z;
}

} // namespace

// The base copies the points only; the centre belongs to this class and has to be carried over
// separately.
void MStlCreaterContour::CopyFrom(const MStlCreaterContour& source)
{
    M3dBorderContourBase::CopyFrom(source);
    std::copy(source.centre, source.centre + 3, centre);
}

// The layout coordinates keep the exact corners while the mesh points are truncated: a width of 5
// about 0 has layout x of 2.5 and -2.5, but mesh points at 2 and -2.
void MStlCreaterContour::MakeRectangle(MStlShapeBuilder& builder, const double c[3], double sizeX, double sizeY)
{
    DeleteAllPoints();
    const double hx = sizeX / 2.0, hy = sizeY / 2.0;
    const double corners[4][2] = {{hx, hy}, {hx, -hy}, {-hx, -hy}, {-hx, hy}};
    for (const auto& k : corners) {
        const double x = c[0] + k[0], y = c[1] + k[1];
        AddPoint(builder.MeshPoint(x, y, c[2]), x, y);
    }
    SetCentre(*this, c[0], c[1], c[2]);
}

void MStlCreaterContour::MakeCircle(int32_t n, MStlShapeBuilder& builder, const double c[3], double radius,
                                    double tolerance)
{
    MakeTiltedCircle(n, builder, c, radius, tolerance, 0.0, 1);
}

// Walks n + 1 angles, so the last point falls on the first one's mesh point. Stitching and fan
// caps then meet a pair of equal points there, whose triangles AddTriangle drops. A positive angle
// lowers the +x side in both modes.
void MStlCreaterContour::MakeTiltedCircle(int32_t n, MStlShapeBuilder& builder, const double c[3], double radius,
                                          double tolerance, double degrees, int mode)
{
    DeleteAllPoints();
    SetCentre(*this, c[0], c[1], c[2]);
    // The tolerance is read only in this case; callers that have already settled the count pass 0.
    if (n == -1)
        n = int32_t(ChordCountForArc(kTwoPi, radius, tolerance));
    // A refused count leaves an empty ring with its centre set. Stitch and the caps do nothing
    // with an empty ring.
    if (n < 1 || uint32_t(n) > kMaxArcChords)
        return;
    const double a = degrees * M_PI / 180.0;
    const double ca = std::cos(a), sa = std::sin(a), ta = std::tan(a);
    // Each point becomes the head: the ring runs from 2 pi down to 0, clockwise from +z.
    for (int32_t k = 0; k <= n; ++k) {
        const double t = kTwoPi * k / n;
        // dx stays exact until it has been turned or slanted. Offsets are truncated before the
        // centre is added, which keeps the ring symmetrical about it: a radius of 10.7 reaches 10
        // on both the +x and the -x side.
        const double dx = radius * std::cos(t), dy = std::trunc(radius * std::sin(t));
        double x, z;
        if (mode == 1)
            x = std::trunc(dx * ca), z = -std::trunc(dx * sa);
        else
            x = std::trunc(dx), z = -std::trunc(dx * ta);
        // The layout keeps the untilted circle, so the caps see a proper ring.
        AddPointAsHead(builder.MeshPoint(c[0] + x, c[1] + dy, c[2] + z), c[0] + std::trunc(dx), c[1] + dy);
    }
}

// Unlike MakeCircle, this lays n distinct points without repeating the first. The layout is the
// plain circle in the frame's own plane, so a cap can be ear-clipped whichever way the path
// points. With both axes zero the points all fall on the centre and no triangle on them is kept.
void MStlCreaterContour::MakeFrameCircle(int32_t n, MStlShapeBuilder& builder, const MPositionDirection& frame,
                                         double radius)
{
    DeleteAllPoints();
    SetCentre(*this, frame.position[0], frame.position[1], frame.position[2]);
    if (n < 1 || uint32_t(n) > kMaxArcChords)
        return;
    const P3 o(frame.position[0], frame.position[1], frame.position[2]);
    const P3 u = frame.U(), v = frame.V();
    for (int32_t k = 0; k < n; ++k) {
        const double t = kTwoPi * k / n;
        const double cu = radius * std::cos(t), sv = radius * std::sin(t);
        const P3 p = o + u * cu + v * sv;
        AddPoint(builder.MeshPoint(p.x, p.y, p.z), cu, sv);
    }
}

// ---- the builder ---------------------------------------------------------------------------

MStlShapeCommand MStlShapeCommand::SteppedBlock(double baseWidth, double topWidth, double depth, double recess,
                                                double baseHeight, double height)
{
    // The centre holds base width, top width and depth here, so this record carries no position
    // and the body is built about the origin.
    MStlShapeCommand c;
    c.type = 15;
    c.centre[0] = baseWidth, c.centre[1] = topWidth, c.centre[2] = depth;
    c.param1 = recess, c.param2 = baseHeight, c.param3 = height;
    return c;
}

MStlShapeBuilder::MStlShapeBuilder(MStlBase* mesh) : m_mesh(mesh)
{
    m_path.closed = m_flatPath.closed = 0;
}

MStlShapeBuilder::~MStlShapeBuilder() = default;

MStlPoint* MStlShapeBuilder::MeshPoint(double x, double y, double z)
{
    // Null simply travels on in the rings as a point's payload; AddTriangle drops the triangles
    // that would use it.
    return m_mesh ? AddTruncatedPoint(*m_mesh, x, y, z) : nullptr;
}

void MStlShapeBuilder::AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    // A corner without a position, or two on one point, is no triangle.
    if (a && b && c && a != b && b != c && a != c)
        m_mesh->AddTriangle(a, b, c);
}

void MStlShapeBuilder::AddPathPoint(double x, double y, double z)
{
    if (m_path.head) {
        // Contours are circular, so the point before the head is the last one added. The
        // comparison is exact and looks at that point only: a path may return to an earlier
        // position.
        const PathPoint* last = PathContour::Previous(m_path.head);
        if (last->x == x && last->y == y && last->data == z)
            return;
    }
    // The height is the payload, not a coordinate, so the contour's area and orientation concern x
    // and y alone; ExtrudeBetween relies on this.
    m_path.AddPoint(z, x, y);
    m_flatPath.AddPoint(0.0, x, y);
}

// Matters to SweepTube, which joins the ends or caps them. ExtrudeBetween puts walls all round the
// path whichever way this is set.
void MStlShapeBuilder::SetPathClosed(bool closed)
{
    m_path.closed = m_flatPath.closed = closed ? 1 : 0;
}

uint32_t MStlShapeBuilder::GetPathPointCount() const
{
    return m_path.pointCount;
}

void MStlShapeBuilder::ClearPath()
{
    m_path.DeleteAllPoints();
    m_flatPath.DeleteAllPoints();
    m_frames.clear();
    SetPathClosed(false);
}

// A repeated point would leave ComputeSweepFrame without a direction and collapse the tube's ring
// there. The pass starts at the second point, so the head is kept, and in a run of equal points
// each is compared with the one that stayed.
void MStlShapeBuilder::RemoveDuplicatePathPoints()
{
    const auto same = [](const PathPoint* a, const PathPoint* b) {
        return a->x == b->x && a->y == b->y && a->data == b->data;
    };
    // A loop also ends where it began: its last point may repeat the first.
    PathPoint* p = m_path.head ? PathContour::Next(m_path.head) : nullptr;
    // The count is taken once, before removals change it, and the successor is fetched before its
    // predecessor can be removed.
    for (uint32_t n = m_path.pointCount, i = 1; p && i < n; ++i) {
        PathPoint* next = PathContour::Next(p);
        if (same(p, PathContour::Previous(p)))
            m_path.RemovePoint(p);
        p = next;
    }
    // With a single point left, the point before the head is the head itself, hence the test for
    // more than one. A closed path (0,0,0), (5,0,0), (5,5,0), (0,0,0) ends up with three points.
    if (m_path.closed && m_path.pointCount > 1 && same(PathContour::Previous(m_path.head), m_path.head))
        m_path.RemovePoint(PathContour::Previous(m_path.head));
}

// Walks both rings in step and lays two triangles per pair of edges, so rings of 4 give 8
// triangles. Without `align` the points are paired from the two heads, and both rings must start
// at matching places or the strip twists. Rings of different counts are left unjoined.
void MStlShapeBuilder::Stitch(MStlCreaterContour& p, MStlCreaterContour& q, bool align)
{
    if (!m_mesh || p.pointCount != q.pointCount || q.pointCount == 0)
        return;
    MStlCreaterPoint* start = p.head;
    if (align && q.head->data) {
        const P3 q0 = Position(q.head->data);
        // If the centres coincide this is zero, no point scores above 0 and pairing starts at P's
        // head.
        const P3 ahead = Unit(P3(p.centre[0] - q.centre[0], p.centre[1] - q.centre[1], p.centre[2] - q.centre[2]));
        double best = 0.0;
        MStlCreaterPoint* a = p.head;
        for (uint32_t i = 0; i < p.pointCount; ++i, a = MStlCreaterContour::Next(a)) {
            if (!a->data)
                continue;
            // The cosine between the way to this point and the way from centre to centre; the
            // highest one marks the point most nearly straight ahead. Needed for tubes, where each
            // ring starts along its own u axis and neighbouring frames may be turned against each
            // other.
            const double d = DotProduct(Unit(Position(a->data) - q0), ahead);
            if (d > best)
                best = d, start = a;
        }
    }
    MStlCreaterPoint* b = start;
    MStlCreaterPoint* a = q.head;
    for (uint32_t i = 0; i < q.pointCount; ++i) {
        MStlCreaterPoint* an = MStlCreaterContour::Next(a);
        MStlCreaterPoint* bn = MStlCreaterContour::Next(b);
        AddTriangle(a->data, b->data, an->data);
        AddTriangle(bn->data, an->data, b->data);
        a = an, b = bn;
    }
}

// Unflipped triangles follow the ring, so a ring running clockwise seen from +z gets a cap facing
// down, as a bottom needs; tops pass `flip`. The fan suits only rings whose whole outline can be
// seen from the centre.
void MStlShapeBuilder::CapByFan(const MStlCreaterContour& ring, bool flip)
{
    if (!m_mesh || ring.pointCount == 0)
        return;
    MStlPoint* c = MeshPoint(ring.centre[0], ring.centre[1], ring.centre[2]);
    const MStlCreaterPoint* a = ring.head;
    for (uint32_t i = 0; i < ring.pointCount; ++i, a = MStlCreaterContour::Next(a)) {
        MStlPoint* n = MStlCreaterContour::Next(a)->data;
        if (flip)
            AddTriangle(n, a->data, c);
        else
            AddTriangle(a->data, n, c);
    }
}

void MStlShapeBuilder::CapByEarClip(const MStlCreaterContour& ring, bool flip)
{
    if (!m_mesh || ring.pointCount < 3)
        return;
    // Works on a copy because the ring may still be stitched afterwards, and reversing it would
    // break the pairing of its points.
    MStlCreaterContour copy;
    copy.CopyFrom(ring);
    copy.closed = 1;
    // The clipper wants the material on the right (clockwise): a ring turning the other way
    // is clipped reversed and its triangles turned back to the ring's own winding.
    const bool reversed = copy.GetArea() < 0.0;
    if (reversed)
        copy.Reverse();
    std::vector<MPayloadTriangle<MStlPoint*>> triangles;
    EarClip(copy, triangles);
    for (const auto& t : triangles) {
        // Two turns cancel out: a ring that was reversed for clipping and is also to be flipped
        // takes the clipper's winding as it is.
        if (reversed != flip)
            AddTriangle(t[0], t[2], t[1]);
        else
            AddTriangle(t[0], t[1], t[2]);
    }
}

// Both rings must run clockwise seen from +z, have the same count and start at matching points,
// since the strip is laid without aligning them.
void MStlShapeBuilder::BuildPrism(MStlCreaterContour& bottom, MStlCreaterContour& top, Caps caps)
{
    Stitch(top, bottom, false);
    if (caps == Caps::Fan) {
        CapByFan(bottom, false);
        CapByFan(top, true);
    } else {
        CapByEarClip(bottom, false);
        CapByEarClip(top, true);
    }
}

void MStlShapeBuilder::Build(const MStlShapeCommand& c)
{
    if (!m_mesh)
        return;
    MStlCreaterContour bottom, top;
    // The record's centre moved up or down by dz.
    const auto at = [&](double dz) { return std::array<double, 3>{c.centre[0], c.centre[1], c.centre[2] + dz}; };
    // Cases that break reach the mesh refresh at the end; those that return either refresh by
    // their own route or have added nothing.
    switch (c.type) {
    case 1:
        bottom.MakeRectangle(*this, at(-c.param3 / 2).data(), c.param1, c.param2);
        top.MakeRectangle(*this, at(c.param3 / 2).data(), c.param1, c.param2);
        BuildPrism(bottom, top, Caps::EarClip);
        break;
    case 4:
        bottom.MakeRectangle(*this, at(-c.param5 / 2).data(), c.param1, c.param2);
        top.MakeRectangle(*this, at(c.param5 / 2).data(), c.param3, c.param4);
        BuildPrism(bottom, top, Caps::EarClip);
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        // Types 5 and 6 have one radius, with the height in param2. Types 7 and 8 use param2 as
        // the top radius, which moves the height to param3 and the side count or tolerance to
        // param4.
        double r0 = c.param1, r1 = c.param1, h = c.param2;
        int32_t n = 0;
        if (c.type == 5) {
            // Counting a quarter and multiplying by 4 puts a point on each axis direction, so the
            // cylinder reaches its full radius along x and y: 3 chords per quarter give 12 sides.
            n = 4 * int32_t(BodyChords(M_PI / 2, r0, c.param3));
        } else if (c.type == 6) {
            n = RingCount(c.param3);
        } else {
            r1 = c.param2, h = c.param3;
            // The radius that needs more chords decides for both ends, because Stitch joins only
            // rings of equal count.
            n = c.type == 7 ? RingCount(c.param4)
                            : 4 * int32_t(std::max(BodyChords(M_PI / 2, r0, c.param4), BodyChords(M_PI / 2, r1, c.param4)));
        }
        // Fewer than three sides enclose nothing.
        if (n < 3)
            return;
        bottom.MakeCircle(n, *this, at(-h / 2).data(), r0, 0.0);
        top.MakeCircle(n, *this, at(h / 2).data(), r1, 0.0);
        BuildPrism(bottom, top, Caps::Fan);
        break;
    }
    case 9:
        BuildSphere(c);
        break;
    case 10:
        BuildTorus(c);
        return; // the sweep refreshes the mesh
    case 11:
        BuildExtrusion(c);
        break;
    case 15:
        BuildSteppedBlock(c);
        break;
    case 16:
        BuildAngledPin(c);
        break;
    case 17:
        BuildPin(c);
        return; // the union leaves the mesh up to date
    case 18:
    case 19:
        BuildRoundedBlock(c, c.type == 19);
        break;
    case 20:
        BuildTaperedBlock(c);
        break;
    case 21:
        BuildFinnedBlock(c);
        break;
    default:
        return;
    }
    m_mesh->Update(0xffff);
}

// Lays m + 1 rings from the bottom pole to the top, each with 2m chords, so steps are equally wide
// both ways. For radius 100 and m = 4 the radii are 0, 70, 100, 70, 0 at heights -100, -70, 0, 70,
// 100. Two ring objects take turns: the one not being filled still holds the ring below.
void MStlShapeBuilder::BuildSphere(const MStlShapeCommand& c)
{
    const double radius = c.param1;
    // Points grow with the square of this count; at the cap there are 2049 rings of 4097 points,
    // about 8.4 million.
    const uint32_t m = std::min(BodyChords(M_PI, radius, c.param2), kMaxBodyChords);
    MStlCreaterContour rings[2];
    for (uint32_t i = 0; i <= m; ++i) {
        const double phi = M_PI * i / m;
        const double centre[3] = {c.centre[0], c.centre[1], c.centre[2] - std::trunc(std::cos(phi) * radius)};
        MStlCreaterContour& ring = rings[i % 2];
        ring.MakeCircle(int32_t(2 * m), *this, centre, std::trunc(std::sin(phi) * radius), 0.0);
        // The first and last ring have radius 0, so their points coincide and the strips next to
        // them already close the sphere; the caps there add no triangles.
        if (i == 0)
            CapByEarClip(ring, false);
        else
            Stitch(ring, rings[(i + 1) % 2], false);
        if (i == m)
            CapByEarClip(ring, true);
    }
}

// The path circle runs about the z axis; of the centre only the height is read. The path is
// emptied first, as leftover points would become part of the loop, and it must be marked closed
// before the sweep or the tube would get end caps.
void MStlShapeBuilder::BuildTorus(const MStlShapeCommand& c)
{
    ClearPath();
    const uint32_t count = std::min(4 * BodyChords(M_PI / 2, c.param1, c.param3), kMaxBodyChords * 2);
    for (uint32_t k = 0; k < count; ++k) {
        const double t = kTwoPi * k / count;
        AddPathPoint(c.param1 * std::cos(t), c.param1 * std::sin(t), c.centre[2]);
    }
    SetPathClosed(true);
    SweepTube(c.param2, c.param3);
}

void MStlShapeBuilder::SweepTube(double radius, double tolerance)
{
    RemoveDuplicatePathPoints();
    const uint32_t n = m_path.pointCount;
    const bool closed = m_path.closed != 0;
    // A loop needs three points to enclose a turn, a run two to have a direction.
    if (m_mesh && n >= (closed ? 3u : 2u)) {
        // A multiple of 4 that is the same for the whole tube, as Stitch needs: 3 chords per
        // quarter give 16 points, and the cap limits a ring to 4100.
        const int32_t ringPoints = 4 * int32_t(std::min(BodyChords(M_PI / 2, radius, tolerance), kMaxBodyChords / 2)) + 4;
        std::vector<P3> points;
        points.reserve(n);
        const PathPoint* p = m_path.head;
        for (uint32_t i = 0; i < n; ++i, p = PathContour::Next(p))
            points.emplace_back(p->x, p->y, p->data);
        m_frames.clear();
        for (uint32_t i = 0; i < n; ++i) {
            // A closed path wraps round at both ends, so its first and last points are mitred like
            // the others; an open one has no neighbour there and gets square ends.
            const P3* previous = i > 0 ? &points[i - 1] : closed ? &points[n - 1] : nullptr;
            const P3* next = i + 1 < n ? &points[i + 1] : closed ? &points[0] : nullptr;
            m_frames.push_back(ComputeSweepFrame(previous, points[i], next));
        }
        MStlCreaterContour rings[2];
        // The end caps use the two ring objects as scratch space, which is why the first ring is
        // laid again below. The mesh shares points at equal positions, so caps and walls meet on
        // the same points.
        if (!closed) {
            rings[0].MakeFrameCircle(ringPoints, *this, m_frames.front(), radius);
            CapByEarClip(rings[0], false);
            rings[1].MakeFrameCircle(ringPoints, *this, m_frames.back(), radius);
            CapByEarClip(rings[1], true);
        }
        rings[0].MakeFrameCircle(ringPoints, *this, m_frames.front(), radius);
        // A closed path takes one step more, back to frame 0 through i % n: with 4 points the
        // rings go to 1, 2, 3, 0, while an open path stops at 3.
        const uint32_t steps = closed ? n : n - 1;
        for (uint32_t i = 1; i <= steps; ++i) {
            MStlCreaterContour& ring = rings[i % 2];
            ring.MakeFrameCircle(ringPoints, *this, m_frames[i % n], radius);
            Stitch(ring, rings[(i + 1) % 2], true);
        }
    }
    // Done even when the path was too short or there is no mesh, so the next path always starts
    // empty and open.
    ClearPath();
    if (m_mesh)
        m_mesh->Update(0xffff);
}

// The heights may come in either order. An outline with negative area is reversed first, because
// BuildPrism needs clockwise rings for the walls to face out.
void MStlShapeBuilder::ExtrudeBetween(double z1, double z2)
{
    if (m_mesh && m_path.pointCount >= 3) {
        const double lo = std::trunc(std::min(z1, z2)), hi = std::trunc(std::max(z1, z2));
        if (m_path.GetArea() < 0.0) {
            m_path.closed = 1;
            m_path.Reverse();
        }
        MStlCreaterContour bottom, top;
        const PathPoint* p = m_path.head;
        // Both rings take their points in the same order, so each wall joins a point to the one
        // right above it.
        for (uint32_t i = 0; i < m_path.pointCount; ++i, p = PathContour::Next(p)) {
            bottom.AddPoint(MeshPoint(p->x, p->y, lo), p->x, p->y);
            top.AddPoint(MeshPoint(p->x, p->y, hi), p->x, p->y);
        }
        BuildPrism(bottom, top, Caps::EarClip);
    }
    ClearPath();
    if (m_mesh)
        m_mesh->Update(0xffff);
}

void MStlShapeBuilder::BuildExtrusion(const MStlShapeCommand& c)
{
    if (!c.profile)
        return;
    // Outer contours run clockwise and holes the other way, so every wall faces out
    // whichever way the caller drew them.
    MShapeProfile profile;
    // The caller's profile is not owned and stays as it was; orienting the contours changes only
    // this copy.
    profile.CopyFrom(*c.profile);
    profile.OrientContours();
    const double zb = c.centre[2] - c.param3 / 2, zt = c.centre[2] + c.param3 / 2;
    MStlBorder caps;
    // Leads from a bottom point to the one above it, so the bottom's triangulation can be reused
    // for the top. Corners that truncate to one bottom point share their top point too, so a
    // repeated entry changes nothing.
    std::unordered_map<MStlPoint*, MStlPoint*> above;
    for (const MShapeProfileContour* k = profile.head; k; k = k->next) {
        if (k->pointCount < 3)
            continue;
        MStlCreaterContour bottom, top;
        MStlBorderContour* cap = caps.AddContour();
        const auto* p = k->head;
        for (uint32_t i = 0; i < k->pointCount; ++i, p = MShapeProfileContour::Next(p)) {
            MStlPoint* b = MeshPoint(p->x, p->y, zb);
            MStlPoint* t = MeshPoint(p->x, p->y, zt);
            bottom.AddPoint(b, p->x, p->y);
            top.AddPoint(t, p->x, p->y);
            MStlBorderPointData d;
            d.point = b;
            cap->AddPoint(d, 0.0, 0.0);
            if (b && t)
                above[b] = t;
        }
        Stitch(top, bottom, false);
    }
    if (!caps.head)
        return;
    MStlBorderFiller filler;
    filler.SetMesh(m_mesh);
    filler.SetApply(false);
    filler.AddCurves(caps);
    if (!ExecuteHoleFiller(filler))
        return;
    // A corner without a partner above gives null, and AddTriangle then drops that triangle.
    const auto top = [&](void* b) {
        const auto it = above.find(static_cast<MStlPoint*>(b));
        return it == above.end() ? nullptr : it->second;
    };
    for (const auto& t : filler.GetTriangles()) {
        AddTriangle(static_cast<MStlPoint*>(t[0].reference), static_cast<MStlPoint*>(t[1].reference),
                    static_cast<MStlPoint*>(t[2].reference));
        // The same triangle at the upper height with two corners exchanged, so it faces the
        // opposite way from the bottom one.
        AddTriangle(top(t[0].reference), top(t[2].reference), top(t[1].reference));
    }
}

// The outline lies in x and z and is joined from front to rear along y. With widths 20 (base) and
// 40 (top), depth 10, recess 3, base height 8 and height 30, the step is at z = -7 between -15 and
// 15, and the front's top edge is at y = 2 while its other corners are at -5. A recess equal to
// the depth leaves the front upright.
void MStlShapeBuilder::BuildSteppedBlock(const MStlShapeCommand& c)
{
    const double a = c.centre[0] / 2, h = c.centre[1] / 2, d = c.centre[2], r = c.param1;
    const double zb = -c.param3 / 2, zs = zb + c.param2, zt = c.param3 / 2;
    const double profile[8][2] = {{h, zt}, {h, zs}, {a, zs}, {a, zb}, {-a, zb}, {-a, zs}, {-h, zs}, {-h, zt}};
    MStlCreaterContour front, back;
    for (int k = 0; k < 8; ++k) {
        const double x = profile[k][0], z = profile[k][1];
        // The recess pulls the front's top edge back towards the rear face.
        const double yFront = k == 0 || k == 7 ? d / 2 - r : -d / 2;
        // x and z serve as layout coordinates, so the caps are clipped on the true outline even
        // though the recess tilts part of the front out of its plane.
        front.AddPoint(MeshPoint(x, yFront, z), x, z);
        back.AddPoint(MeshPoint(x, d / 2, z), x, z);
    }
    Stitch(front, back, false);
    CapByEarClip(front, true);
    CapByEarClip(back, false);
}

// Four rings of equal count: the flat base, the slanted cut at the end of the straight part, and
// two of the tip radius square to the leaning axis.
void MStlShapeBuilder::BuildAngledPin(const MStlShapeCommand& c)
{
    const int32_t n = 4 * int32_t(BodyChords(M_PI / 2, c.param1, c.param3));
    const double a = c.param7 * M_PI / 180.0;
    const double axis[3] = {std::sin(a), 0.0, std::cos(a)};
    MStlCreaterContour rings[4];
    const double base[3] = {c.centre[0], c.centre[1], c.centre[2] - c.param2 / 2};
    rings[0].MakeCircle(n, *this, base, c.param1, 0.0);
    // The slanted ring drops by tan(a) * radius on its +x side. Raising its centre by the same
    // amount keeps that lowest point at the full straight height for a positive lean below 90
    // degrees.
    double cut[3] = {c.centre[0], c.centre[1], c.centre[2] + c.param2 / 2 + std::tan(a) * c.param1};
    rings[1].MakeTiltedCircle(n, *this, cut, c.param1, 0.0, c.param7, 0);
    // The centre moves on from where the previous ring left it, so the last ring lies param5 +
    // param6 along the axis from the cut.
    for (int k = 2; k < 4; ++k) {
        const double d = k == 2 ? c.param5 : c.param6;
        for (int j = 0; j < 3; ++j)
            cut[j] += axis[j] * d;
        rings[k].MakeTiltedCircle(n, *this, cut, c.param4, 0.0, c.param7, 1);
    }
    CapByFan(rings[0], false);
    for (int k = 1; k < 4; ++k)
        Stitch(rings[k], rings[k - 1], false);
    CapByFan(rings[3], true);
}

// The head is the lower part. With a shaft of 30, a head of 10 and the centre at 0, the head spans
// -20 to -10 and the shaft body -15 to 25.
void MStlShapeBuilder::BuildPin(const MStlShapeCommand& c)
{
    const double z0 = c.centre[2] - (c.param2 + c.param4) / 2;
    // The shaft reaches 5 units into the head and 5 past its own length, wherever the pin
    // stands: the two bodies overlap, and the union makes one solid of them.
    const double shaft = z0 + c.param4 - 5.0;
    const struct {
        double radius, lo, hi;
    } parts[2] = {{c.param3 / 2, z0, z0 + c.param4}, {c.param1 / 2, shaft, shaft + c.param2 + 10.0}};
    for (const auto& part : parts) {
        const int32_t n = 4 * int32_t(BodyChords(M_PI / 2, part.radius, c.param5));
        MStlCreaterContour lower, upper;
        const double lo[3] = {c.centre[0], c.centre[1], part.lo}, hi[3] = {c.centre[0], c.centre[1], part.hi};
        lower.MakeCircle(n, *this, lo, part.radius, 0.0);
        upper.MakeCircle(n, *this, hi, part.radius, 0.0);
        BuildPrism(lower, upper, Caps::Fan);
    }
    // Both calls are given the whole mesh, so bodies that were in it before the pin go through
    // them as well.
    m_mesh->MergeCoincidentPoints();
    UnifyMesh(m_mesh);
}

// ---- blocks --------------------------------------------------------------------------------

namespace {

// A rectangle of corner centres x0..x1 by y0..y1 at height z with its corners rounded by
// `radius`, m + 1 points per corner, clockwise seen from +z from the (+x, +y) corner. A
// radius of 0 repeats each corner point (the mesh refuses triangles on one point twice).
void MakeRoundedRectangle(MStlCreaterContour& ring, MStlShapeBuilder& builder, double x0, double x1, double y0,
                          double y1, double z, double radius, uint32_t m)
{
    ring.DeleteAllPoints();
    const double cx[4] = {x1, x1, x0, x0}, cy[4] = {y1, y0, y0, y1};
    for (int j = 0; j < 4; ++j)
        for (uint32_t k = 0; k <= m; ++k) {
            // Each corner covers a quarter turn: with m = 2 corner 0 takes 90, 45 and 0 degrees,
            // corner 1 goes on from 0 to -90, and the ring has 12 points. The straight sides are
            // the edges between one corner's last point and the next one's first. m must be at
            // least 1.
            const double a = M_PI / 2 * (1 - j) - M_PI / 2 * k / m;
            const double x = cx[j] + radius * std::cos(a), y = cy[j] + radius * std::sin(a);
            ring.AddPoint(builder.MeshPoint(x, y, z), x, y);
        }
    SetCentre(ring, (x0 + x1) / 2, (y0 + y1) / 2, z);
}

} // namespace

// Expects rings of equal count, clockwise seen from +z, in order from bottom to top. Two
// neighbours may share a height; the strip between them is then a flat face.
void MStlShapeBuilder::BuildLoft(std::vector<MStlCreaterContour>& rings)
{
    if (rings.size() < 2)
        return;
    for (size_t i = 1; i < rings.size(); ++i)
        Stitch(rings[i], rings[i - 1], false);
    CapByFan(rings.front(), false);
    CapByFan(rings.back(), true);
}

void MStlShapeBuilder::BuildRoundedBlock(const MStlShapeCommand& c, bool chamfered)
{
    const double r = c.param4, hx = c.param1 / 2 - r, hy = c.param2 / 2 - r, hz = c.param3 / 2 - r;
    // Written as a negated condition so that NaN sizes, which fail every comparison, are refused
    // too.
    if (!(r >= 0 && hx >= 0 && hy >= 0 && hz >= 0))
        return;
    // A chamfer is a rounding by one chord.
    const uint32_t m = chamfered ? 1 : std::min(BodyChords(M_PI / 2, r, c.param5), kMaxBodyChords / 4);
    // The bottom quarter arc from the bottom face up to the side, then the top one.
    std::vector<MStlCreaterContour> rings(2 * (m + 1));
    for (uint32_t i = 0; i < rings.size(); ++i) {
        const bool upper = i > m;
        // 90 degrees occurs twice, for the last lower and the first upper ring, and the strip
        // between those two is the upright side. With height 100, radius 10 and m = 2 the heights
        // are -50, -47.07, -40, 40, 47.07, 50 and the reaches 0, 7.07, 10, 10, 7.07, 0, before
        // truncation.
        const double theta = M_PI / 2 * (upper ? i - 1 : i) / m;
        const double reach = r * std::sin(theta), z = c.centre[2] + (upper ? hz : -hz) - r * std::cos(theta);
        MakeRoundedRectangle(rings[i], *this, c.centre[0] - hx, c.centre[0] + hx, c.centre[1] - hy, c.centre[1] + hy,
                             z, reach, m);
    }
    BuildLoft(rings);
}

void MStlShapeBuilder::BuildTaperedBlock(const MStlShapeCommand& c)
{
    // The rectangles hold the corner arcs' centres, so each side moves in by its radius, and at
    // the top by its inset as well: param1 = 100, param6 = 10 and a top radius of 5 give tx0 =
    // -35, with the outline itself at -40.
    const double r1 = c.param4, r2 = c.param10, h = c.param3;
    const double bx0 = -c.param1 / 2 + r1, bx1 = c.param1 / 2 - r1, by0 = -c.param2 / 2 + r1, by1 = c.param2 / 2 - r1;
    const double tx0 = -c.param1 / 2 + c.param6 + r2, tx1 = c.param1 / 2 - c.param7 - r2;
    const double ty0 = -c.param2 / 2 + c.param8 + r2, ty1 = c.param2 / 2 - c.param9 - r2;
    if (!(h > 0 && r1 >= 0 && r2 >= 0 && bx1 >= bx0 && by1 >= by0 && tx1 >= tx0 && ty1 >= ty0))
        return;
    // One count serves both rings, taken from the radius that needs more chords, so that they can
    // be stitched.
    const uint32_t m = std::min(std::max(BodyChords(M_PI / 2, r1, c.param5), BodyChords(M_PI / 2, r2, c.param5)),
                                kMaxBodyChords / 4);
    std::vector<MStlCreaterContour> rings(2);
    const double x = c.centre[0], y = c.centre[1], z = c.centre[2];
    MakeRoundedRectangle(rings[0], *this, x + bx0, x + bx1, y + by0, y + by1, z - h / 2, r1, m);
    MakeRoundedRectangle(rings[1], *this, x + tx0, x + tx1, y + ty0, y + ty1, z + h / 2, r2, m);
    BuildLoft(rings);
}

void MStlShapeBuilder::BuildFinnedBlock(const MStlShapeCommand& c)
{
    // The fin stands inside the top face: touching its edge it would leave slivers there.
    if (!(c.param3 > 0 && c.param4 > 0 && c.param5 > 0 && c.param6 > 0 && c.param4 < c.param1 && c.param5 < c.param2))
        return;
    const auto at = [&](double dz) { return std::array<double, 3>{c.centre[0], c.centre[1], c.centre[2] + dz}; };
    const double top = c.param3 / 2;
    // Body sides, the top face round the fin's foot, the fin's sides.
    std::vector<MStlCreaterContour> rings(4);
    // Four rings make one closed body: for a height of 20 and a fin of 5 they lie at -10, 10, 10
    // and 15. The strip between the two at 10 is the flat top face around the fin.
    rings[0].MakeRectangle(*this, at(-top).data(), c.param1, c.param2);
    rings[1].MakeRectangle(*this, at(top).data(), c.param1, c.param2);
    rings[2].MakeRectangle(*this, at(top).data(), c.param4, c.param5);
    rings[3].MakeRectangle(*this, at(top + c.param6).data(), c.param4, c.param5);
    BuildLoft(rings);
}
