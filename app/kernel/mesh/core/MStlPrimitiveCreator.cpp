/*
 * Builds boxes, cylinders, cones, tubes and trays as triangle meshes. Each Create function scales
 * its sizes by the internal units, clears the mesh, adds points and triangles and finishes with
 * one Update. The round and hollow shapes are made of closed point rings, which Band joins into
 * walls, caps and annuli; the order in which two rings are passed decides which way the faces
 * look. Neighbouring strips share corners because the mesh hands back an existing point when asked
 * for the same coordinates.
 */
#include "kernel/mesh/core/MStlPrimitiveCreator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

constexpr double PI = 3.141592653589793;

MStlSurface* NamedSurface(MStlBase* mesh, const wchar_t* name)
{
    MStlSurface* s = mesh->GetSurfaceList().AddSurface();
    if (s)
        s->SetName(name);
    return s;
}

// Cuts towards zero, so -2.7 gives -2, and holds values outside the 32-bit range at its ends. The
// negated test also sends a NaN to INT32_MIN, as converting it would be undefined.
int32_t Truncated(double v)
{
    if (!(v > -2147483648.0))
        return INT32_MIN;
    return v < 2147483647.0 ? int32_t(v) : INT32_MAX;
}

MStlPoint* PointAt(MStlBase* mesh, double x, double y, double z)
{
    const double xyz[3] = {x, y, z};
    return mesh->AddPoint(xyz);
}

// Leaves out triangles with a missing or repeated corner. Band counts on this: where one ring is a
// single point, half of the triangles of the innermost layer collapse and vanish here.
void AddTriangle(MStlBase* mesh, MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface)
{
    if (a && b && c && a != b && b != c && a != c)
        mesh->AddTriangle(a, b, c, surface);
}

// The number of grid cells that keeps each no longer than maxEdge: a size of 25 with a limit of 10
// gives 3. A limit that is zero, negative or NaN means no subdivision, and a size of zero still
// gets one cell.
int32_t Cells(double size, double maxEdge)
{
    if (!(maxEdge > 0))
        return 1;
    const double n = std::ceil(size / maxEdge);
    // A guard against absurd requests; a face of 2^20 cells a side is already far past use.
    return n < 1 ? 1 : n > 1048576 ? 1048576 : int32_t(n);
}

// One face: a grid spanned by the axes `u` and `v` at `fixed` on the remaining axis, with
// u x v pointing out of the box.
struct Face {
    const wchar_t* name;
    // Axis numbers, 0 to 2 for X to Z; w is the one the face is perpendicular to.
    int u, v, w;
    bool high; // w at the centre plus half the size
};

} // namespace

// Replaces whatever the mesh held; a null mesh gives false. Top and Bottom lie at the ends of the
// Y axis here, whereas the cylinder and cone have them at the ends of Z.
bool CreateBoxPrimitive(MStlBase* mesh, const double centre[3], const MStlPrimitiveBoxOptions& options, double sizeX,
                        double sizeY, double sizeZ)
{
    if (!mesh)
        return false;
    const double units = StdBase::MInternalUnits::Get();
    mesh->Clear(false);
    const double c[3] = {centre[0] * units, centre[1] * units, centre[2] * units};
    const double s[3] = {sizeX * units, sizeY * units, sizeZ * units};
    const double maxEdge = options.maxEdgeLength * units;
    // The counts belong to the axes, not to the faces, so two faces meeting at an edge divide it
    // alike and no point of one falls inside a cell side of the other.
    const int32_t n[3] = {Cells(s[0], maxEdge), Cells(s[1], maxEdge), Cells(s[2], maxEdge)};
    // The order of u and v carries the direction: Right has Y x Z = +X, while Left swaps them for
    // -X. Exchanging them would turn the face inside out.
    static const Face faces[6] = {{L"Right", 1, 2, 0, true}, {L"Left", 2, 1, 0, false}, {L"Bottom", 0, 2, 1, false},
                                  {L"Top", 2, 0, 1, true},   {L"Back", 1, 0, 2, false}, {L"Front", 0, 1, 2, true}};
    // Every grid coordinate comes from the same expression, so faces meeting at an edge
    // ask for the very same points and the mesh hands back the ones made first.
    const auto coordinate = [&](int axis, int32_t k) { return c[axis] - s[axis] / 2 + s[axis] * k / n[axis]; };
    std::vector<MStlPoint*> row, next;
    for (const Face& f : faces) {
        MStlSurface* surface = NamedSurface(mesh, f.name);
        const double fixed = c[f.w] + (f.high ? s[f.w] / 2 : -s[f.w] / 2);
        const auto point = [&](int32_t i, int32_t j) {
            double xyz[3];
            xyz[f.u] = coordinate(f.u, j);
            xyz[f.v] = coordinate(f.v, i);
            xyz[f.w] = fixed;
            return mesh->AddPoint(xyz);
        };
        // Both rows have one point more than there are cells along u, and must stay equally long
        // because they are swapped.
        row.resize(size_t(n[f.u]) + 1);
        next.resize(row.size());
        for (int32_t j = 0; j <= n[f.u]; ++j)
            row[size_t(j)] = point(0, j);
        for (int32_t i = 0; i < n[f.v]; ++i) {
            for (int32_t j = 0; j <= n[f.u]; ++j)
                next[size_t(j)] = point(i + 1, j);
            for (size_t j = 0; j + 1 < row.size(); ++j) {
                // Both halves of the cell share the diagonal from row[j] to next[j + 1] and run
                // from u towards v, which gives the outward normal. With one cell per axis the box
                // has 12 triangles.
                AddTriangle(mesh, row[j], row[j + 1], next[j + 1], surface);
                AddTriangle(mesh, row[j], next[j + 1], next[j], surface);
            }
            // The upper row of this strip is the lower row of the next one; the old lower row is
            // overwritten.
            row.swap(next);
        }
    }
    mesh->Update(0xffff);
    return true;
}

// The number of chords for an arc of `angle` radians so that a chord stays about `tolerance` from
// the circle, rounded to the nearest whole number. It can be 0 for a small angle, so callers need
// their own minimum.
int32_t ArcSegmentCountClamped(double angle, double radius, double tolerance)
{
    // A tolerance larger than the radius has no matching chord and would describe no useful shape,
    // so a tenth of the radius is used.
    if (tolerance > radius)
        tolerance = radius / 10;
    if (radius == 0)
        return 1;
    // Half the angle a chord spans when its middle lies `tolerance` inside the circle. For radius
    // 10 and tolerance 0.1 it is acos(0.99), about 0.1415, and a half circle gets trunc(11.1 +
    // 0.5) = 11 chords.
    const double beta = tolerance == 0 ? 1.0 : std::acos((radius - tolerance) / radius);
    // A negative tolerance makes acos return NaN, which this negated test catches as well.
    if (!(beta > 0))
        return 1;
    const double count = std::trunc(std::fabs(angle) / (2 * beta) + 0.5);
    return count > 1048576 ? 1048576 : int32_t(count);
}

namespace {

struct Circle {
    double x, y, z, r;
    // Zero stands for a circle shrunk to its centre point.
    uint32_t segments = 0;
    // Pieces each chord is cut into; 0 and 1 both leave it whole.
    int32_t chordPieces = 0; // S
    // Layers of a cap between its centre and the rim.
    int32_t rings = 0;       // R
};

// The closed ring of a circle, counter-clockwise seen from above; the centre alone when it
// has no segments.
std::vector<MStlPoint*> CircleContour(MStlBase* mesh, const Circle& c)
{
    std::vector<MStlPoint*> out;
    if (c.segments == 0) {
        out.push_back(PointAt(mesh, double(Truncated(c.x)), double(Truncated(c.y)), double(Truncated(c.z))));
        return out;
    }
    std::vector<MStlPoint*> corners;
    for (uint32_t k = 0; k < c.segments; ++k) {
        const double theta = 2 * PI * k / c.segments;
        // Corners are cut to whole internal units, the offset from the centre first and then the
        // sum.
        corners.push_back(mesh->AddPoint(Truncated(c.x + std::trunc(c.r * std::cos(theta))),
                                         Truncated(c.y + std::trunc(c.r * std::sin(theta))), Truncated(c.z)));
    }
    for (size_t k = 0; k < corners.size(); ++k) {
        out.push_back(corners[k]);
        MStlPoint* a = corners[k];
        MStlPoint* b = corners[(k + 1) % corners.size()];
        // The extra points lie on the straight chord between the stored corners, not on the
        // circle, so the outline does not change. With 21 segments and 3 pieces the ring has 63
        // points.
        for (int32_t i = 1; i < c.chordPieces; ++i) {
            const double f = double(i) / c.chordPieces;
            out.push_back(PointAt(mesh, a->x + f * (b->x - a->x), a->y + f * (b->y - a->y), a->z + f * (b->z - a->z)));
        }
    }
    return out;
}

MStlPoint* Between(MStlBase* mesh, const MStlPoint* a, const MStlPoint* b, double f)
{
    return PointAt(mesh, a->x + f * (b->x - a->x), a->y + f * (b->y - a->y), a->z + f * (b->z - a->z));
}

// The strip from ring A to ring B in `layers` equal layers; a ring of one point makes a fan.
void Band(MStlBase* mesh, const std::vector<MStlPoint*>& a, const std::vector<MStlPoint*>& b, int32_t layers,
          MStlSurface* surface)
{
    // Rings must have equally many points, or one of them just one; otherwise nothing is added.
    // The callers therefore give paired rings the same counts.
    const size_t count = std::max(a.size(), b.size());
    if (a.size() != b.size() && a.size() != 1 && b.size() != 1)
        return;
    // The remainder closes the ring: behind the last point comes the first again.
    const auto at = [](const std::vector<MStlPoint*>& ring, size_t i) { return ring.size() == 1 ? ring[0] : ring[i % ring.size()]; };
    for (size_t i = 0; i < count; ++i) {
        MStlPoint* a0 = at(a, i);
        MStlPoint* a1 = at(a, i + 1);
        MStlPoint* b0 = at(b, i);
        MStlPoint* b1 = at(b, i + 1);
        MStlPoint* p0 = a0;
        MStlPoint* p1 = a1;
        for (int32_t k = 1; k < layers; ++k) {
            const double f = double(k) / layers;
            // The next column asks for the same point as its q0 that this one made as q1, and gets
            // it back, so the columns are joined.
            MStlPoint* q0 = Between(mesh, a0, b0, f);
            MStlPoint* q1 = Between(mesh, a1, b1, f);
            // With ring a above ring b and both counter-clockwise, going down first and then along
            // the ring makes the face look outwards. Passing the rings in reverse order turns it
            // round.
            AddTriangle(mesh, p0, q0, p1, surface);
            AddTriangle(mesh, q1, p1, q0, surface);
            p0 = q0;
            p1 = q1;
        }
        AddTriangle(mesh, p0, b0, p1, surface);
        AddTriangle(mesh, b1, p1, b0, surface);
    }
}

} // namespace

bool CreateCylinderPrimitive(double maxEdgeLength, MStlBase* mesh, const double centre[3], double radius, double height,
                             double chordTolerance)
{
    if (!mesh)
        return false;
    const double units = StdBase::MInternalUnits::Get();
    mesh->Clear(false);
    const double m = maxEdgeLength * units;
    const double r = radius * units;
    const double h = height * units;
    const double t = chordTolerance * units;
    // The limit is applied before the conversion, since a larger double would not fit into the
    // integer. A height of 25 with an edge limit of 10 gives 3 layers; without a limit there is
    // one.
    const int32_t layers = m > 0 ? std::max<int32_t>(1, int32_t(std::min(std::ceil(h / m), 1048576.0))) : 1;
    Circle top{centre[0] * units, centre[1] * units, centre[2] * units + h / 2, r};
    if (r > 0) {
        const int32_t arcs = ArcSegmentCountClamped(PI, r, t);
        // The chords are counted for half a circle, and the full one gets twice that less one: 11
        // give 21 segments. Three is the least that encloses an area.
        top.segments = arcs <= 1 ? 3u : uint32_t(2 * arcs - 1);
        if (m > 0) {
            top.rings = int32_t(std::min(std::ceil(r / m), 1048576.0));
            // 2 r sin(PI / n) is the length of a chord. For radius 10 and 21 segments it is about
            // 2.98, so an edge limit of 1 cuts it into 3 pieces.
            top.chordPieces = int32_t(std::min(std::ceil(2 * r * std::sin(PI / top.segments) / m), 1048576.0));
        }
    }
    // Copied after the counts are set, so that both rings have equally many points as Band
    // requires.
    Circle bottom = top;
    bottom.z = centre[2] * units - h / 2;
    const std::vector<MStlPoint*> topRing = CircleContour(mesh, top);
    const std::vector<MStlPoint*> bottomRing = CircleContour(mesh, bottom);
    // Walked from the top ring down and with the caps wound accordingly, every face looks
    // out of the solid.
    Band(mesh, topRing, bottomRing, layers, NamedSurface(mesh, L"Mantle"));
    // A radius of zero or less gives rings of one point, which have no caps.
    if (topRing.size() > 1) {
        const std::vector<MStlPoint*> apexTop{PointAt(mesh, top.x, top.y, top.z)};
        const std::vector<MStlPoint*> apexBottom{PointAt(mesh, bottom.x, bottom.y, bottom.z)};
        const int32_t rings = std::max(1, top.rings);
        // The top runs from centre to rim and the bottom from rim to centre; this reversal makes
        // one look up and the other down.
        Band(mesh, apexTop, topRing, rings, NamedSurface(mesh, L"Top"));
        Band(mesh, bottomRing, apexBottom, rings, NamedSurface(mesh, L"Bottom"));
    }
    mesh->Update(0xffff);
    return true;
}

namespace {

uint32_t CircleSegments(double r, double t)
{
    if (!(r > 0))
        return 0;
    const int32_t arcs = ArcSegmentCountClamped(PI, r, t);
    return arcs <= 1 ? 3u : uint32_t(2 * arcs - 1);
}

// Starts at the corner with the smallest X and Y. A size of zero still gives four entries, so the
// ring keeps matching its partner in Band.
std::vector<MStlPoint*> RectangleContour(MStlBase* mesh, double cx, double cy, double z, double sx, double sy)
{
    // Counter-clockwise seen from above, as the circles run.
    const double xs[4] = {cx - sx / 2, cx + sx / 2, cx + sx / 2, cx - sx / 2};
    const double ys[4] = {cy - sy / 2, cy - sy / 2, cy + sy / 2, cy + sy / 2};
    std::vector<MStlPoint*> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(mesh->AddPoint(Truncated(xs[i]), Truncated(ys[i]), Truncated(z)));
    return out;
}

// Outer and inner rings at the top and bottom: the inner wall, the bottom annulus, the
// outer wall and a lid over the outer top ring.
void HollowShell(MStlBase* mesh, const std::vector<MStlPoint*>& outerTop, const std::vector<MStlPoint*>& outerBottom,
                 const std::vector<MStlPoint*>& innerTop, const std::vector<MStlPoint*>& innerBottom, double cx,
                 double cy, double topZ)
{
    // The inner wall is passed bottom first, the opposite of the outer wall, so it looks into the
    // cavity. The annulus goes from the outer ring to the inner one and looks down.
    Band(mesh, innerBottom, innerTop, 1, nullptr);
    Band(mesh, outerBottom, innerBottom, 1, nullptr);
    Band(mesh, outerTop, outerBottom, 1, nullptr);
    if (outerTop.size() > 1) {
        const std::vector<MStlPoint*> apex{PointAt(mesh, double(Truncated(cx)), double(Truncated(cy)),
                                                   double(Truncated(topZ)))};
        Band(mesh, apex, outerTop, 1, nullptr);
    }
}

} // namespace

// The centre is halfway up the axis. The sides are not subdivided, and the segment count is used
// as given within 3 to 1048576.
bool CreateConePrimitive(MStlBase* mesh, const double centre[3], double baseRadius, double topRadius, double height,
                         uint32_t segments)
{
    if (!mesh)
        return false;
    const double units = StdBase::MInternalUnits::Get();
    mesh->Clear(false);
    const double h = height * units;
    Circle bottom{centre[0] * units, centre[1] * units, centre[2] * units - h / 2, baseRadius * units};
    bottom.segments = std::clamp<uint32_t>(segments, 3u, 1048576u);
    Circle top{bottom.x, bottom.y, centre[2] * units + h / 2, topRadius * units};
    // A top radius of zero or less makes the top a single point; Band then draws the mantle as a
    // fan and the top cap is left out below.
    top.segments = topRadius > 0 ? bottom.segments : 0;
    const std::vector<MStlPoint*> topRing = CircleContour(mesh, top);
    const std::vector<MStlPoint*> bottomRing = CircleContour(mesh, bottom);
    Band(mesh, topRing, bottomRing, 1, NamedSurface(mesh, L"Mantle"));
    const std::vector<MStlPoint*> apexBottom{PointAt(mesh, bottom.x, bottom.y, bottom.z)};
    Band(mesh, bottomRing, apexBottom, 1, NamedSurface(mesh, L"Bottom"));
    if (topRing.size() > 1) {
        const std::vector<MStlPoint*> apexTop{PointAt(mesh, top.x, top.y, top.z)};
        Band(mesh, apexTop, topRing, 1, NamedSurface(mesh, L"Top"));
    }
    mesh->Update(0xffff);
    return true;
}

bool CreateTubePrimitive(MStlBase* mesh, const double centre[3], double radius, double chordTolerance, double height)
{
    if (!mesh)
        return false;
    const double units = StdBase::MInternalUnits::Get();
    mesh->Clear(false);
    const double h = height * units;
    Circle outerTop{centre[0] * units, centre[1] * units, centre[2] * units + h / 2, radius * units};
    outerTop.segments = CircleSegments(outerTop.r, chordTolerance * units);
    Circle outerBottom = outerTop;
    outerBottom.z -= h;
    // The inner circles keep the outer segment count, also when the wall fills the tube.
    Circle innerTop = outerTop;
    // The wall is one unit thick in the caller's measure: radius 10 leaves an inner radius of 9,
    // and radius 0.5 leaves 0.
    innerTop.r = std::max(0.0, outerTop.r - units);
    Circle innerBottom = innerTop;
    innerBottom.z = outerBottom.z;
    HollowShell(mesh, CircleContour(mesh, outerTop), CircleContour(mesh, outerBottom), CircleContour(mesh, innerTop),
                CircleContour(mesh, innerBottom), outerTop.x, outerTop.y, outerTop.z);
    mesh->Update(0xffff);
    return true;
}

bool CreateHollowBoxPrimitive(MStlBase* mesh, const double centre[3], double sizeX, double sizeY, double height)
{
    if (!mesh)
        return false;
    const double units = StdBase::MInternalUnits::Get();
    mesh->Clear(false);
    const double cx = centre[0] * units, cy = centre[1] * units, cz = centre[2] * units;
    const double sx = sizeX * units, sy = sizeY * units, h = height * units;
    // One unit of wall on both sides: a size of 10 leaves 8 inside, and a size below 2 leaves 0
    // instead of turning the inner ring over.
    const double ix = std::max(0.0, sx - 2 * units), iy = std::max(0.0, sy - 2 * units);
    HollowShell(mesh, RectangleContour(mesh, cx, cy, cz + h / 2, sx, sy), RectangleContour(mesh, cx, cy, cz - h / 2, sx, sy),
                RectangleContour(mesh, cx, cy, cz + h / 2, ix, iy), RectangleContour(mesh, cx, cy, cz - h / 2, ix, iy),
                cx, cy, cz + h / 2);
    mesh->Update(0xffff);
    return true;
}

namespace {

// Down the left edge from the corner at the largest Y, a point at each stripe border, then
// up the right edge: 2 (n + 1) points, counter-clockwise seen from above as the other rings.
std::vector<MStlPoint*> StripedContour(MStlBase* mesh, double cx, double cy, double z, double sx, double sy,
                                       const std::vector<int32_t>& widths, double step)
{
    const double x0 = cx - sx / 2, x1 = cx + sx / 2;
    // Borders run from the largest Y down. A depth of 10 around 0 with widths 1, 3, 1 and a step
    // of 2 gives 5, 3, -3 and -5, and so a ring of 8 points.
    std::vector<double> ys{cy + sy / 2};
    for (int32_t w : widths)
        ys.push_back(ys.back() - w * step);
    // The last border lies on the bottom edge whatever the rounding.
    ys.back() = cy - sy / 2;
    std::vector<MStlPoint*> out;
    for (double y : ys)
        out.push_back(mesh->AddPoint(Truncated(x0), Truncated(y), Truncated(z)));
    for (auto y = ys.rbegin(); y != ys.rend(); ++y)
        out.push_back(mesh->AddPoint(Truncated(x1), Truncated(*y), Truncated(z)));
    return out;
}

} // namespace

// Widths are relative shares of the depth. A negative one, or a list that is empty or adds up to
// zero, is refused before the mesh is cleared, so the old content survives. The sum is 64-bit
// because several large widths can exceed 32 bits.
bool CreateStripedTrayPrimitive(MStlBase* mesh, const double centre[3], double sizeX, double sizeY, double height,
                                const std::vector<int32_t>& widths, std::vector<MStlTriangle*>* stripeTops)
{
    int64_t sum = 0;
    for (int32_t w : widths) {
        if (w < 0)
            return false;
        sum += w;
    }
    if (!mesh || sum <= 0)
        return false;
    const double units = StdBase::MInternalUnits::Get();
    mesh->Clear(false);
    const double cx = centre[0] * units, cy = centre[1] * units, cz = centre[2] * units;
    const double sx = sizeX * units, sy = sizeY * units, h = height * units;
    const double ix = std::max(0.0, sx - 2 * units), iy = std::max(0.0, sy - 2 * units);
    const auto ring = [&](double z, double x, double y) {
        // The step is worked out from each ring's own depth, so the inner borders shrink in
        // proportion. For widths 1, 3, 1 a depth of 10 puts them at 5, 3, -3, -5 and a depth of 8
        // at 4, 2.4, -2.4, -4.
        return StripedContour(mesh, cx, cy, z, x, y, widths, y / double(sum));
    };
    const std::vector<MStlPoint*> outerTop = ring(cz + h / 2, sx, sy), outerBottom = ring(cz - h / 2, sx, sy),
                                  innerTop = ring(cz + h / 2, ix, iy), innerBottom = ring(cz - h / 2, ix, iy);
    Band(mesh, innerBottom, innerTop, 1, nullptr);
    Band(mesh, outerBottom, innerBottom, 1, nullptr);
    Band(mesh, outerTop, outerBottom, 1, nullptr);
    // Left point k faces right point count - 1 - k.
    const size_t n = widths.size(), count = outerTop.size();
    // The lid is built stripe by stripe instead of as a fan, so that each stripe has its own two
    // triangles. With 3 stripes and 8 points, stripe 0 uses left points 0 and 1 and right points 7
    // and 6.
    for (size_t k = 0; k < n; ++k) {
        MStlPoint* leftUpper = outerTop[k];
        MStlPoint* leftLower = outerTop[k + 1];
        MStlPoint* rightUpper = outerTop[count - 1 - k];
        MStlPoint* rightLower = outerTop[count - 2 - k];
        // Down the left side and across to the right is counter-clockwise from above, so the
        // stripe looks up.
        MStlTriangle* first = mesh->AddTriangle(leftUpper, leftLower, rightLower, nullptr);
        MStlTriangle* second = mesh->AddTriangle(rightLower, rightUpper, leftUpper, nullptr);
        // Triangles are appended in stripe order, two per stripe, behind anything the list already
        // holds. Given an empty list, stripe k is found at 2k and 2k + 1.
        if (stripeTops) {
            stripeTops->push_back(first);
            stripeTops->push_back(second);
        }
    }
    mesh->Update(0xffff);
    return true;
}
