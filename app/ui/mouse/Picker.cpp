/*
 * Tests the features of the scene's items against a cursor in the window and collects the hits in
 * one sorted list. SetCursor empties the list, the Pick passes fill it and FindBest answers from
 * it. A typical pass walks the provider's items, narrows their elements with a search tree and
 * leaves the exact decision to TestPoint, TestSegment or TestTriangle. PickSurfaces has to run
 * before the point, edge and contour passes, whose hits are compared with the surface hit already
 * listed. A larger window depth is nearer to the viewer.
 */
#include "ui/mouse/Picker.h"
#include "ui/mouse/PickedLines.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/queries/CompactPickTree.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/regions/MStlTrianglesInView.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/queries/MeshPointOrder.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/model/ToolingInformation.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"

using CorvanCore::IPickable;
using MMPoint = MMPoint3d<double>;

namespace {

double UnitsPerMillimetre()
{
    return double(int64_t(StdBase::MInternalUnits::Get()));
}

bool IsStandard(const MStlBase& mesh)
{
    return mesh.GetStorageState() == MStlStorageState::Standard;
}

MMPoint CompactCorner(const MStlCompact& compact, const MStlCompactTriangle& t, int k)
{
    const MStlCompactPoint& p = compact.GetPoint(t.corners[k]);
    return MMPoint(double(p.x), double(p.y), double(p.z));
}

MMPoint Corner(const MStlTriangle& t, int k)
{
    return MMPoint(double(t.points[k]->x), double(t.points[k]->y), double(t.points[k]->z));
}

double Distance(const MMPoint& a, const MMPoint& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Class bits of a window point against the cursor: 1 or 2 for x, 4 or 8 for y.
int ClassOf(const MMPoint& w, double cx, double cy)
{
    // The bits of a triangle's three corners are joined with "or"; 15 means corners on both sides
    // of the cursor in x and in y. A corner exactly at the cursor counts as the lower side: with
    // cx = 100, corners at x = 100, 120 and 130 give both x bits, while 80, 90 and 100 give only
    // the first.
    return (w.x <= cx ? 1 : 2) | (w.y <= cy ? 4 : 8);
}

// The cursor inside (or on an edge of) the projected triangle: the depth there.
bool DepthInside(const MMPoint p[3], double cx, double cy, double& z)
{
    const MMPoint e0(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
    const MMPoint e1(p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z);
    const double nx = e0.y * e1.z - e0.z * e1.y;
    const double ny = e0.z * e1.x - e0.x * e1.z;
    const double nz = e0.x * e1.y - e0.y * e1.x;
    // A triangle seen exactly edge-on covers no area in the window and has no single depth at the
    // cursor.
    if (nz == 0)
        return false;
    for (int i = 0; i < 3; ++i) {
        const MMPoint& a = p[i];
        const MMPoint& b = p[(i + 1) % 3];
        // The sign of w tells on which side of the edge the cursor lies. Multiplying by nz makes
        // the test independent of the winding, so triangles facing away are hit as well; w = 0, on
        // the edge itself, passes.
        const double w = (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
        if (w * nz < 0)
            return false;
    }
    // Solves the triangle's plane for z at the cursor. For (0,0,5), (10,0,5) and (0,10,15) the
    // normal is (0,-100,100); at the cursor (2,3) this gives 5 + 300 / 100 = 8.
    z = p[0].z - (nx * (cx - p[0].x) + ny * (cy - p[0].y)) / nz;
    return true;
}

// One entry of the list, from a test's record.
MSPicker::MIntersection HitOf(int32_t kind, IPickable* item, const MSPicker::HitRecord& record, void* first = nullptr,
                              void* second = nullptr, void* third = nullptr)
{
    MSPicker::MIntersection hit;
    hit.kind = kind;
    hit.item = item;
    hit.SetRecord(record);
    hit.elements[0] = first;
    hit.elements[1] = second;
    hit.elements[2] = third;
    return hit;
}

} // namespace

// The order of the list: the greater depth first, at equal depth the higher kind, then the smaller
// distance to the cursor. FindBest stops at the first surface it meets, so this order decides
// which features count as lying in front. LiftDepth relies on the second rule when it makes two
// depths equal.
int MSPicker::MIntersectionList::Compare(const MIntersection* e, const Node* n)
{
    const MIntersection& v = n->value;
    if (v.depth > e->depth)
        return 1;
    if (v.depth < e->depth)
        return -1;
    if (e->kind < v.kind)
        return 1;
    if (e->kind > v.kind)
        return -1;
    if (v.distance > e->distance)
        return -1;
    if (v.distance < e->distance)
        return 1;
    return 0;
}

MSPicker::MSPicker(CorvanCore::DataSet* set, IItemsProvider* provider)
    : m_set(set), m_intersections(std::make_unique<MIntersectionList>())
{
    // The tolerances are kept in internal units: 0.01 mm for lines and for an arc's plane, 0.05 mm
    // for an arc's radial deviation. With 1000 units to the millimetre that makes 10 and 50.
    const double units = UnitsPerMillimetre();
    lineTolerance = units * 0.01;
    firstFitTolerance = units * 0.01;
    secondFitTolerance = units * 0.05;
    AdoptProvider(provider);
}

MSPicker::~MSPicker()
{
    // The list goes before the provider, so that no entry outlives the provider its item pointer
    // came from.
    m_intersections.reset();
    delete m_provider;
}

void MSPicker::AdoptProvider(IItemsProvider* provider)
{
    // The picker owns its provider, also one handed in by a caller, and deletes it when another
    // replaces it. Being given the same pointer again must not delete it, as it stays in use.
    if (m_provider != provider)
        delete m_provider;
    m_provider = provider;
    m_ownProvider = provider == nullptr;
    if (!m_provider) {
        m_provider = new ProviderByType<IPickable>(m_set);
        m_provider->Refresh();
    }
    // The view matrix is copied, not followed: the tests go on with this copy until Retarget
    // fetches it anew. With neither a data set nor a caller's provider, m_view is left as it is.
    if (m_set || provider)
        m_provider->GetViewPoint().GetViewMatrix(m_view);
}

void MSPicker::Retarget(CorvanCore::DataSet* set, IItemsProvider* provider)
{
    // A pick on every move: the picker's own provider for the same set serves again, and
    // each query refills it.
    if (!provider && set == m_set && m_ownProvider && m_provider) {
        // The view may have moved since the last pick even though the set is the same, so the
        // matrix is fetched before the early return.
        m_provider->GetViewPoint().GetViewMatrix(m_view);
        return;
    }
    m_set = set;
    AdoptProvider(provider);
}

void MSPicker::SetCursor(int32_t x, int32_t y)
{
    m_cursorX = double(x);
    m_cursorY = double(y);
    // `current` is dropped together with the list whose entry it stands for. Each new cursor
    // position starts here; otherwise the hits of the earlier one would take part in the answer.
    current = nullptr;
    m_intersections->Reset();
}

bool MSPicker::IsClipped(const MMPoint& p) const
{
    if (m_set) {
        if (CorvanCore::SectionData* data = CorvanCore::GetOrCreateSectionData(*m_set)) {
            for (const CorvanCore::SectionParameters& s : data->sections) {
                // A section cuts points away only when it is enabled and also hides its front.
                if (!s.Enable || !s.HideFront)
                    continue;
                // The sign turns the kept side round. With normal (0,0,1) and position 10, a point
                // at z = 4 gives -6 and is cut away; flipped, it gives +6 and stays. A point
                // exactly on the plane gives 0 and stays in both cases.
                const double sign = s.FlipFront ? -1.0 : 1.0;
                const double v = sign * (s.NormalVector.x * p.x + s.NormalVector.y * p.y + s.NormalVector.z * p.z) -
                                 sign * double(s.Position);
                if (v < 0)
                    return true;
            }
        }
    }
    // One further plane, stored after the sections' own, is tested in any case, even when the
    // picker has no data set.
    float plane[4];
    if (CorvanCore::GetClipPlane(CorvanCore::SectionData::COUNT, plane))
        return double(plane[0]) * p.x + double(plane[1]) * p.y + double(plane[2]) * p.z + double(plane[3]) < 0;
    return false;
}

bool MSPicker::TestTriangle(const MMPoint corners[3], bool sectionTest, HitRecord& out) const
{
    MMPoint p[3];
    for (int k = 0; k < 3; ++k)
        m_view.Transform(p[k], corners[k], false);
    double z = 0;
    if (!DepthInside(p, m_cursorX, m_cursorY, z))
        return false;
    // The hit is the point of the triangle right under the cursor, so its distance is 0. It is
    // carried back to the world because the section planes are given there: a triangle that is
    // partly cut away can still be hit on its remaining part.
    const MMPoint window(m_cursorX, m_cursorY, z);
    MMPoint world;
    if (!m_view.InverseTransform(world, window, false))
        return false;
    if (sectionTest && IsClipped(world))
        return false;
    out.world = world;
    out.window = window;
    out.distance = 0;
    out.depth = z;
    return true;
}

// Measures in the window, from the cursor to the nearest point of the projected segment. With
// alwaysMeasure set the record is also filled beyond the radius, but the result still says whether
// the segment was within it. A segment whose nearest point is cut away or cannot be carried back
// leaves the record untouched.
bool MSPicker::TestSegment(const MMPoint& a, const MMPoint& b, bool sectionTest, bool alwaysMeasure,
                           HitRecord& out) const
{
    MMPoint pa, pb;
    m_view.Transform(pa, a, false);
    m_view.Transform(pb, b, false);
    const double ex = pb.x - pa.x, ey = pb.y - pa.y;
    const double l = std::sqrt(ex * ex + ey * ey);
    const double vx = m_cursorX - pa.x, vy = m_cursorY - pa.y;
    double distance;
    MMPoint closest = pa;
    // The position of the cursor's foot along the segment, 0 at pa and 1 at pb. For pa (0,0), pb
    // (10,0) and the cursor at (4,3) it is 40 / 100 = 0.4, and the distance is 30 / 10 = 3. A
    // segment that shrinks to a point in the window gets -1, which leads to the distance from pa.
    const double m = l > 0 ? (vx * ex + vy * ey) / (l * l) : -1.0;
    if (l > 0 && m >= 0 && m <= 1) {
        distance = std::fabs(ex * vy - ey * vx) / l;
        closest = MMPoint(pa.x + m * (pb.x - pa.x), pa.y + m * (pb.y - pa.y), pa.z + m * (pb.z - pa.z));
    } else if (l > 0 && m > 1) {
        closest = pb;
        distance = std::hypot(m_cursorX - pb.x, m_cursorY - pb.y);
    } else {
        distance = std::hypot(vx, vy);
    }
    if (distance >= pickRadius && !alwaysMeasure)
        return false;
    MMPoint world;
    if (!m_view.InverseTransform(world, closest, false))
        return false;
    if (sectionTest && IsClipped(world))
        return false;
    out.world = world;
    out.window = closest;
    out.distance = distance;
    out.depth = closest.z;
    return distance < pickRadius;
}

bool MSPicker::TestPoint(const MMPoint& p, bool sectionTest, HitRecord& out) const
{
    MMPoint w;
    m_view.Transform(w, p, false);
    const double distance = std::hypot(w.x - m_cursorX, w.y - m_cursorY);
    // The radius itself is already outside: at a radius of 10 a point 10 pixels away is no hit.
    // Segments follow the same rule.
    if (distance >= pickRadius)
        return false;
    if (sectionTest && IsClipped(p))
        return false;
    // The world point is known exactly here, so it is stored as given instead of being carried
    // back from the window.
    out.world = p;
    out.window = w;
    out.distance = distance;
    out.depth = w.z;
    return true;
}

bool MSPicker::PlanePickBox(const double placement[16], double z, const double bounds[4], double box[4]) const
{
    // The plane's points map to the window through a projective map of the plane, H (rows
    // for window x, y and w). Where w keeps one sign over the bounds, every segment there
    // stays a segment in the window, so one that passes the test meets the square around
    // the cursor, and its points lie in the square's preimage: the quad whose corners are
    // those of the square carried back through H, when they fall on the same side.
    double h[3][3];
    // The view's rows for window x, y and w; the depth row has no part in where a point appears.
    // The plane lies at one fixed z, so the z column is folded into the constant term and a 3 x 3
    // map of (x, y, 1) remains.
    const int rows[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r) {
        double c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = m_view.At(rows[r], 0) * placement[k] + m_view.At(rows[r], 1) * placement[4 + k] +
                   m_view.At(rows[r], 2) * placement[8 + k] + m_view.At(rows[r], 3) * placement[12 + k];
        h[r][0] = c[0];
        h[r][1] = c[1];
        h[r][2] = c[2] * z + c[3];
    }
    auto wAt = [&h](double x, double y) { return h[2][0] * x + h[2][1] * y + h[2][2]; };
    const double wScale = std::fabs(h[2][0]) * std::max(std::fabs(bounds[0]), std::fabs(bounds[1])) +
                          std::fabs(h[2][1]) * std::max(std::fabs(bounds[2]), std::fabs(bounds[3])) +
                          std::fabs(h[2][2]);
    // wScale bounds the size w can reach over the bounds and makes the threshold below relative.
    // The negated comparisons also refuse NaN.
    if (!(wScale > 0) || !std::isfinite(wScale))
        return false;
    // `bounds` holds low x, high x, low y and high y. w is linear in x and y, so its extremes over
    // the rectangle lie at corners, and one sign at all four corners means one sign everywhere
    // inside. Values too close to zero are refused as well.
    const double sign = wAt(bounds[0], bounds[2]) > 0 ? 1.0 : -1.0;
    for (int c = 0; c < 4; ++c)
        if (!(sign * wAt(bounds[c & 1], bounds[2 + (c >> 1)]) > 1e-9 * wScale))
            return false;
    // Adjugate of H: its inverse up to a factor, which the division below cancels.
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            a[r][c] = h[r1][c1] * h[r2][c2] - h[r1][c2] * h[r2][c1];
        }
    const double det = h[0][0] * a[0][0] + h[0][1] * a[1][0] + h[0][2] * a[2][0];
    const double norms = std::hypot(h[0][0], h[0][1], h[0][2]) * std::hypot(h[1][0], h[1][1], h[1][2]) *
                         std::hypot(h[2][0], h[2][1], h[2][2]);
    // The determinant can be no larger than the product of the row lengths, so comparing it with
    // that product measures how close H is to singular, whatever its scale. A plane seen edge-on
    // is such a case: a window point then has no single point on the plane.
    if (!(std::fabs(det) > 1e-12 * norms))
        return false;
    const double radius = std::max(pickRadius, 0.0);
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int c = 0; c < 4; ++c) {
        const double wx = m_cursorX + ((c & 1) ? radius : -radius);
        const double wy = m_cursorY + ((c & 2) ? radius : -radius);
        const double q[3] = {a[0][0] * wx + a[0][1] * wy + a[0][2], a[1][0] * wx + a[1][1] * wy + a[1][2],
                             a[2][0] * wx + a[2][1] * wy + a[2][2]};
        // A zero here means that this corner of the square maps to infinity on the plane, so no
        // finite box encloses the square's preimage.
        if (q[2] == 0)
            return false;
        const double x = q[0] / q[2], y = q[1] / q[2];
        if (!std::isfinite(x) || !std::isfinite(y) || !(sign * wAt(x, y) > 0))
            return false;
        lo[0] = c ? std::min(lo[0], x) : x;
        hi[0] = c ? std::max(hi[0], x) : x;
        lo[1] = c ? std::min(lo[1], y) : y;
        hi[1] = c ? std::max(hi[1], y) : y;
    }
    // Rounding in the window test and in the carrying back must not lose a hit.
    for (int k = 0; k < 2; ++k) {
        // The fixed part is two plane units, the rest grows with the coordinates. For a range from
        // 100 to 200 it is 2 + 1e-7 * (100 + 200) = 2.00003. The box comes out as low x, high x,
        // low y, high y, like `bounds`.
        const double margin = 2 + 1e-7 * (hi[k] - lo[k] + std::max(std::fabs(lo[k]), std::fabs(hi[k])));
        box[2 * k] = lo[k] - margin;
        box[2 * k + 1] = hi[k] + margin;
    }
    return true;
}

// A cheap refusal before the mesh is searched: true means the cursor is farther than t pixels from
// the window rectangle around the item's projected box. An item without a bounding box interface
// is not refused, while one with an empty box is, as it has nothing to hit.
bool MSPicker::RejectByBox(IPickable* item, double t) const
{
    auto* boxed = dynamic_cast<CorvanCore::IBoundingBox*>(item);
    if (!boxed)
        return false;
    CorvanCore::IntegerBox box;
    boxed->GetBoundingBox(box, false, MMTransformMatrix());
    if (!box.IsNonEmpty())
        return true;
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int c = 0; c < 8; ++c) {
        const MMPoint corner(box[(c & 1) ? 1 : 0], box[(c & 2) ? 3 : 2], box[(c & 4) ? 5 : 4]);
        MMPoint w;
        m_view.Transform(w, corner, false);
        // SetCursor stores whole pixels, so with t = 0 cutting the projected corners to whole
        // pixels loses nothing: a right edge at 10.7 becomes 10 and refuses a cursor at 11, which
        // lies outside either way.
        const double x = std::trunc(w.x), y = std::trunc(w.y);
        lo[0] = c ? std::min(lo[0], x) : x;
        hi[0] = c ? std::max(hi[0], x) : x;
        lo[1] = c ? std::min(lo[1], y) : y;
        hi[1] = c ? std::max(hi[1], y) : y;
    }
    return m_cursorX < lo[0] - t || m_cursorX > hi[0] + t || m_cursorY < lo[1] - t || m_cursorY > hi[1] + t;
}

// Decides for the surface pass and for the cover test in IsVisible alike, so a surface that cannot
// be picked does not hide other features either. Items that are not parts need only be visible;
// the shading and section rules apply to parts.
bool MSPicker::PicksSurfaceOf(IPickable* item)
{
    if (auto* visible = dynamic_cast<CorvanCore::IVisible*>(item); visible && !visible->IsVisible())
        return false;
    auto* part = dynamic_cast<CorvanCore::Part*>(item);
    if (!part)
        return true;
    if (ShowsSectionsOnly())
        return false;
    if (pickAllShadingModes)
        return true;
    // Without a hook for the shading mode the part is treated as being in mode 1, which can be
    // picked.
    const int32_t mode = m_environment.shadingMode ? m_environment.shadingMode(*part) : 1;
    return mode == 1 || mode == 2 || mode == 4;
}

// Describes the cursor as a line in the mesh's own coordinates, so the search trees need not know
// the view or the placement. `margin` is how far from that line an element may lie and still be a
// candidate. It may be too wide but not too narrow, because the window tests run afterwards on
// candidates alone.
bool MSPicker::LineInMesh(const MMTransformMatrix& placement, double x, double y, double radius, double origin[3],
                          double direction[3], double& margin) const
{
    // The window line's preimage: two depths mapped back to the world, then into the mesh;
    // with a radius, the window offsets (radius, 0) and (0, radius) bound the cylinder.
    const auto toMesh = [&](double wx, double wy, double wz, MMPoint& local) {
        MMPoint world;
        return m_view.InverseTransform(world, MMPoint(wx, wy, wz), false) &&
               placement.InverseTransform(local, world, false);
    };
    MMPoint local[4];
    if (!toMesh(x, y, 0, local[0]) || !toMesh(x, y, 1, local[1]) || !toMesh(x + radius, y, 0, local[2]) ||
        !toMesh(x, y + radius, 0, local[3]))
        return false;
    origin[0] = local[0].x;
    origin[1] = local[0].y;
    origin[2] = local[0].z;
    direction[0] = local[1].x - local[0].x;
    direction[1] = local[1].y - local[0].y;
    direction[2] = local[1].z - local[0].z;
    // The window circle of the radius maps to an ellipse spanned by a and b: its farthest
    // point from the line's foot lies at the larger singular value of (a b).
    const MMPoint a(local[2].x - local[0].x, local[2].y - local[0].y, local[2].z - local[0].z);
    const MMPoint b(local[3].x - local[0].x, local[3].y - local[0].y, local[3].z - local[0].z);
    // With a = (3,0,0) and b = (0,4,0), aa is 9, bb 16 and ab 0, so the root is taken of 12.5 +
    // 3.5 = 16 and the margin becomes 1 + 4 = 5. With a radius of 0 both vectors vanish and a
    // margin of 1 remains.
    const double aa = a.x * a.x + a.y * a.y + a.z * a.z, bb = b.x * b.x + b.y * b.y + b.z * b.z;
    const double ab = a.x * b.x + a.y * b.y + a.z * b.z;
    const double half = 0.5 * (aa - bb);
    margin = 1.0 + std::sqrt(0.5 * (aa + bb) + std::sqrt(half * half + ab * ab)) * (1 + 1e-9);
    // A perspective view widens the cone with depth: every element is a candidate then.
    if (radius > 0 && m_view.projective)
        margin = HUGE_VAL;
    // An infinite margin is a valid answer, the one for a perspective view, so the margin is
    // checked for NaN alone. The origin and direction have to be finite, and a direction of zero
    // length gives no line.
    return std::isfinite(direction[0] + direction[1] + direction[2] + origin[0] + origin[1] + origin[2]) &&
           !std::isnan(margin) && (direction[0] != 0 || direction[1] != 0 || direction[2] != 0);
}

std::shared_ptr<MeshQueries::M3DTriangleTree> MSPicker::CollectAlong(IPickable* item, double x, double y,
                                                                     std::vector<uint32_t>& out, double radius,
                                                                     bool subsetOnly) const
{
    out.clear();
    return item ? CollectAlongMesh(item->GetPickStl(), item->GetPickTransformation(), x, y, out, radius, subsetOnly)
                : nullptr;
}

std::shared_ptr<MeshQueries::M3DTriangleTree> MSPicker::CollectAlongMesh(MStlBase* mesh,
                                                                         const MMTransformMatrix& placement, double x,
                                                                         double y, std::vector<uint32_t>& out,
                                                                         double radius, bool subsetOnly) const
{
    // The indices put into `out` belong to the returned tree: a caller has to keep the pointer
    // while it reads triangles through them. Null comes with an empty list, whether the mesh is
    // missing, has no triangles or cannot be reached by the line.
    out.clear();
    if (!mesh || mesh->CountTriangles() == 0)
        return nullptr;
    double origin[3], direction[3], margin = 0;
    if (!LineInMesh(placement, x, y, radius, origin, direction, margin))
        return nullptr;
    std::shared_ptr<MeshQueries::M3DTriangleTree> tree = MeshQueries::GetTriangleTree(mesh);
    if (!tree)
        return nullptr;
    // In the mesh's order, so that exact ties keep the triangle a walk of the mesh meets first.
    tree->CollectNearLineInListOrder(origin, direction, margin, out);
    // Outside the subset that the mesh's attachment restricts picking to, no triangle counts.
    if (subsetOnly && SubsetActive(*mesh))
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](uint32_t index) { return !InSubset(*tree->GetTriangle(index)); }),
                  out.end());
    return tree;
}

// The same search for meshes in the compact store. Points can be hit from up to the pick radius
// away and so are searched with it; a triangle has to lie under the cursor itself, so a radius of
// 0 is enough.
std::shared_ptr<const MeshQueries::CompactPickTree> MSPicker::CollectCompactAlong(IPickable* item, bool points,
                                                                                  std::vector<uint32_t>& out) const
{
    out.clear();
    MStlBase* mesh = item ? item->GetPickStl() : nullptr;
    std::shared_ptr<const MeshQueries::CompactPickTree> tree = MeshQueries::GetCompactPickTree(mesh);
    double origin[3], direction[3], margin = 0;
    if (!tree || !LineInMesh(item->GetPickTransformation(), m_cursorX, m_cursorY, points ? pickRadius : 0, origin,
                             direction, margin))
        return nullptr;
    if (points)
        tree->CollectPointsNearLine(origin, direction, margin, out);
    else
        tree->CollectTrianglesNearLine(origin, direction, margin, out);
    return tree;
}

bool MSPicker::SubsetActive(MStlBase& mesh)
{
    MStlTrianglesInView& subset = mesh.GetTrianglesInView();
    if (!subset.IsActive())
        return false;
    // The subset is refreshed before InSubset looks at any triangle. CollectAlongMesh calls the
    // two in this order.
    subset.Refresh();
    return true;
}

bool MSPicker::InSubset(const MStlTriangle& t)
{
    return (t.attributes[1] & STL_TRI_ATTR_BITS) == 1;
}

template <class Visit>
void MSPicker::ForEachFeatureItem(Visit&& visit)
{
    // The provider is filled anew for each pass, so items added or removed since the last one are
    // noticed. A part is left out while only sections are shown; other visible items are still
    // visited.
    m_provider->Refresh();
    for (size_t i = 0; i < m_provider->GetCount(); ++i) {
        IPickable* item = m_provider->GetItem(i);
        if (auto* visible = dynamic_cast<CorvanCore::IVisible*>(item); visible && !visible->IsVisible())
            continue;
        if (dynamic_cast<CorvanCore::Part*>(item) && ShowsSectionsOnly())
            continue;
        visit(item);
    }
}

void MSPicker::PickEdges()
{
    ForEachFeatureItem([this](IPickable* item) { EdgesOfItem(item); });
}

void MSPicker::PickPoints()
{
    // Wireframe and border switches count here too, because PointsOfItem also offers the points of
    // those rings.
    if (!pickUsedPoints && !pickFreePoints && !pickWireframe && !pickBorders)
        return;
    ForEachFeatureItem([this](IPickable* item) { PointsOfItem(item); });
}

void MSPicker::PointsOfItem(IPickable* item)
{
    // Looked up once, before the item's own hits are entered. Point hits do not change the answer,
    // as FindBest stops at surfaces and not at points. If the surface pass has not run, this is
    // null and no depth is lifted.
    const MIntersection* surface = FindBest(KIND_SURFACE);
    MStlBase* mesh = item ? item->GetPickStl() : nullptr;
    if (!mesh || RejectByBox(item, pickRadius))
        return;
    if (pickUsedPoints || pickFreePoints)
        CompactPointsOfItem(item);
    // Marks live here, not in the points: each candidate once, in the point list's order.
    m_points.clear();
    std::shared_ptr<const MeshQueries::MeshPointOrder> order = MeshQueries::GetPointOrder(mesh);
    if (!order)
        return;
    double origin[3], direction[3], margin = 0;
    if ((pickUsedPoints || pickFreePoints) &&
        LineInMesh(item->GetPickTransformation(), m_cursorX, m_cursorY, pickRadius, origin, direction, margin)) {
        order->CollectNearLine(origin, direction, margin, m_points);
        // fanCount tells the two sorts of point apart: zero means that no triangle uses the point,
        // which makes it a free one. Each sort is kept or dropped by its own switch.
        m_points.erase(
            std::remove_if(m_points.begin(), m_points.end(),
                           [this](const MStlPoint* p) { return !(p->fanCount ? pickUsedPoints : pickFreePoints); }),
            m_points.end());
    }
    const auto ringPoints = [this](MStlSurfaceBorder& rings) {
        for (MStlSurfaceBorderContour* c = rings.GetFirst(); c; c = c->next) {
            MStlContourPoint* r = c->GetFirst();
            for (int32_t k = 0; r && k < c->GetCount(); ++k, r = r->next)
                m_points.push_back(r->point);
        }
    };
    // Outside the standard state the contours are recorded in the compact store instead.
    if (!IsStandard(*mesh))
        return;
    // These points are added whatever the two point switches say, so a wireframe or border point
    // can be picked while ordinary mesh points are switched off.
    if (pickWireframe) {
        MStlDataWireFrame& wireframe = mesh->EnsureWireframe();
        wireframe.Refresh();
        ringPoints(wireframe);
    }
    if (pickBorders)
        ringPoints(mesh->GetSurfaceBorder(true));
    // Only points within the radius can hit: those are put in list order, each once.
    const MMTransformMatrix& placement = item->GetPickTransformation();
    m_ordered.clear();
    for (MStlPoint* p : m_points) {
        MMPoint world, window;
        placement.Transform(world, MMPoint(p->x, p->y, p->z), false);
        m_view.Transform(window, world, false);
        const double dx = window.x - m_cursorX, dy = window.y - m_cursorY;
        // A little wide: the exact test below decides.
        if (dx * dx + dy * dy < pickRadius * pickRadius * (1 + 1e-9))
            m_ordered.emplace_back(order->PositionOf(p), p);
    }
    // A point can be collected several times, by the tree search and again by each ring it lies
    // on. Sorting by position in the mesh's list brings the copies together for `unique` and makes
    // the order of insertion the same from one pick to the next.
    std::sort(m_ordered.begin(), m_ordered.end());
    m_ordered.erase(std::unique(m_ordered.begin(), m_ordered.end()), m_ordered.end());
    for (const auto& [position, p] : m_ordered) {
        MMPoint world;
        placement.Transform(world, MMPoint(p->x, p->y, p->z), false);
        HitRecord record;
        if (!TestPoint(world, true, record))
            continue;
        MIntersection hit = HitOf(KIND_POINT, item, record, p);
        LiftDepth(hit, surface);
        Insert(hit);
    }
}

void MSPicker::PickContours()
{
    ForEachFeatureItem([this](IPickable* item) {
        // Wireframe and borders obey the rule that hides parts while only sections are shown. The
        // section contours below have a walk of their own without that rule, so they can still be
        // picked then.
        if (pickWireframe)
            WireframeOfItem(item);
        if (pickBorders)
            BordersOfItem(item);
    });
    if (pickSections)
        ForEachSectionInfo([this](IPickable* item, CorvanCore::MStlSectionInfo& info) { SectionLines(item, info); });
    PickSlices(false);
}

template <class Visit>
void MSPicker::ForEachSectionInfo(Visit&& visit)
{
    m_provider->Refresh();
    for (size_t i = 0; i < m_provider->GetCount(); ++i) {
        IPickable* item = m_provider->GetItem(i);
        if (auto* visible = dynamic_cast<CorvanCore::IVisible*>(item); visible && !visible->IsVisible())
            continue;
        // An item that cannot be sliced, or has no section information, is passed over.
        auto* sliceable = dynamic_cast<CorvanCore::ISliceable*>(item);
        if (CorvanCore::MStlSectionInfo* info = sliceable ? sliceable->GetSectionInfo() : nullptr)
            visit(item, *info);
    }
}

void MSPicker::PickSectionPoints()
{
    if (pickSections)
        ForEachSectionInfo([this](IPickable* item, CorvanCore::MStlSectionInfo& info) { SectionPoints(item, info); });
}

// Section features sort in front of every surface.
void MSPicker::InsertSectionHit(int32_t kind, IPickable* item, const HitRecord& record, void* first, void* second,
                                void* third)
{
    MIntersection hit = HitOf(kind, item, record, first, second, third);
    // The largest float stands in for the depth, so FindBest reaches these entries before a
    // surface ends its walk. Among themselves they are ordered by kind and then by distance.
    hit.depth = double(FLT_MAX);
    Insert(hit);
}

void MSPicker::SectionLines(IPickable* item, CorvanCore::MStlSectionInfo& info)
{
    const MMTransformMatrix& placement = item->GetPickTransformation();
    const auto place = [&](double x, double y, double z) {
        MMPoint world;
        placement.Transform(world, MMPoint(x, y, z), false);
        return world;
    };
    for (int s = 0; s < CorvanCore::MStlSectionInfo::SECTIONS; ++s)
        for (const CorvanCore::MStlSectionInfo::Segment& segment : info.GetSectionSegments(s)) {
            HitRecord record;
            // The first false leaves out the clipping test: a section that hides its front must
            // not cut away its own lines through rounding. The second keeps the pick radius in
            // force.
            if (TestSegment(place(segment.first[0], segment.first[1], segment.first[2]),
                            place(segment.second[0], segment.second[1], segment.second[2]), false, false, record))
                InsertSectionHit(KIND_SECTION_LINE, item, record, const_cast<CorvanCore::MStlSectionInfo::Segment*>(&segment));
        }
    for (int s = 0; s < CorvanCore::MStlSectionInfo::SECTIONS; ++s) {
        if (!info.IsSectionActive(s))
            continue;
        MSliceContourSet& contours = info.GetSectionContours(s, false);
        for (MSliceContour* c = contours.head; c; c = c->next) {
            MSliceContourPoint* p = c->head;
            for (uint32_t k = 0; p && k < c->pointCount; ++k, p = MSliceContour::Next(p)) {
                const MSliceContourPoint* q = MSliceContour::Next(p);
                HitRecord record;
                if (TestSegment(place(p->data.x, p->data.y, p->data.z), place(q->data.x, q->data.y, q->data.z), false,
                                false, record))
                    InsertSectionHit(KIND_CONTOUR, item, record, p, c, &contours);
            }
        }
    }
}

void MSPicker::SectionPoints(IPickable* item, CorvanCore::MStlSectionInfo& info)
{
    const MMTransformMatrix& placement = item->GetPickTransformation();
    const auto test = [&](double x, double y, double z, HitRecord& record) {
        MMPoint world;
        placement.Transform(world, MMPoint(x, y, z), false);
        return TestPoint(world, false, record);
    };
    // The first four sections only give their lines' end points.
    for (int s = 0; s < 4; ++s) {
        if (!info.IsSectionActive(s))
            continue;
        for (const CorvanCore::MStlSectionInfo::Segment& segment : info.GetSectionSegments(s))
            for (int end = 0; end < 2; ++end) {
                // The hit's second element carries the number of the end, 0 for `first` and 1 for
                // `second`, in the form of a pointer. It must be read back as a number and not
                // followed.
                const float* e = end ? segment.second : segment.first;
                HitRecord record;
                if (test(e[0], e[1], e[2], record))
                    InsertSectionHit(KIND_SECTION_END, item, record,
                                     const_cast<CorvanCore::MStlSectionInfo::Segment*>(&segment),
                                     reinterpret_cast<void*>(intptr_t(end)));
            }
    }
    // A crossing point belongs to no contour, so its hit has no elements, whereas the contour
    // points below carry their point and contour under the same kind. A reader of such a hit has
    // to check for null.
    for (const MMPoint& p : info.GetCrossingPoints()) {
        HitRecord record;
        if (test(p.x, p.y, p.z, record))
            InsertSectionHit(KIND_SECTION_POINT, item, record);
    }
    for (int s = 0; s < CorvanCore::MStlSectionInfo::SECTIONS; ++s) {
        if (!info.IsSectionActive(s))
            continue;
        MSliceContourSet& contours = info.GetSectionContours(s, false);
        for (MSliceContour* c = contours.head; c; c = c->next) {
            MSliceContourPoint* p = c->head;
            for (uint32_t k = 0; p && k < c->pointCount; ++k, p = MSliceContour::Next(p)) {
                HitRecord record;
                if (test(p->data.x, p->data.y, p->data.z, record))
                    InsertSectionHit(KIND_SECTION_POINT, item, record, p, c);
            }
        }
    }
}

void MSPicker::WireframeOfItem(IPickable* item)
{
    MStlBase* mesh = item ? item->GetPickStl() : nullptr;
    if (!mesh || RejectByBox(item, pickRadius))
        return;
    // In the standard state the contours are brought up to date and tested as linked rings. The
    // compact call below returns at once unless the mesh is in the compact state, so at most one
    // of the two gives hits for an item.
    if (IsStandard(*mesh)) {
        MStlDataWireFrame& wireframe = mesh->EnsureWireframe();
        wireframe.Refresh();
        RingsOfItem(item, wireframe, KIND_WIREFRAME, false);
    }
    if (MStlDataWireFrame* wireframe = mesh->GetWireframe())
        CompactRingsOfItem(item, *wireframe, KIND_WIREFRAME_SECOND);
}

void MSPicker::BordersOfItem(IPickable* item)
{
    MStlBase* mesh = item ? item->GetPickStl() : nullptr;
    if (!mesh || RejectByBox(item, pickRadius))
        return;
    // Hidden borders are still found, through the part.
    const bool shown = !m_environment.bordersShown || m_environment.bordersShown();
    if (IsStandard(*mesh))
        RingsOfItem(item, mesh->GetSurfaceBorder(true), KIND_BORDER, !shown);
    CompactRingsOfItem(item, mesh->GetSurfaceBorder(false), KIND_BORDER_SECOND);
}

// In the compact state a contour is a run of indices into the store's points rather than a chain
// of records. Contours without a run, or with an empty one, are skipped, as are segments with an
// index outside the point table.
void MSPicker::CompactRingsOfItem(IPickable* item, MStlSurfaceBorder& rings, int32_t kind)
{
    const MIntersection* surface = FindBest(KIND_SURFACE);
    MStlBase* mesh = item->GetPickStl();
    if (mesh->GetStorageState() != MStlStorageState::Compact)
        return;
    MStlCompactHybrid& compact = mesh->GetHybrid().GetCompact();
    const MMTransformMatrix& placement = item->GetPickTransformation();
    for (MStlSurfaceBorderContour* c = rings.GetFirst(); c; c = c->next) {
        const MStlCompactContourRange* run = compact.FindContour(c);
        if (!run || run->count == 0)
            continue;
        const auto pointAt = [&](uint32_t i) -> MStlCompactPoint* {
            const int32_t index = compact.GetContourIndex(run->start + i);
            return index >= 0 && uint32_t(index) < compact.GetPointCount() ? &compact.GetPoint(uint32_t(index))
                                                                           : nullptr;
        };
        for (uint32_t i = 0; i < run->count; ++i) {
            MStlCompactPoint* a = pointAt(i);
            // The remainder joins the last point to the first: in a run of 4, i = 3 pairs with 0.
            MStlCompactPoint* b = pointAt((i + 1) % run->count);
            if (!a || !b)
                continue;
            MMPoint wa, wb;
            placement.Transform(wa, MMPoint(a->x, a->y, a->z), false);
            placement.Transform(wb, MMPoint(b->x, b->y, b->z), false);
            HitRecord record;
            if (!TestSegment(wa, wb, true, false, record))
                continue;
            // The hit carries the segment's two compact points, not a point and its contour as
            // RingsOfItem does. The separate kind tells LineFromHit which of the two to expect.
            MIntersection hit = HitOf(kind, item, record, a, b);
            LiftDepth(hit, surface);
            Insert(hit);
        }
    }
}

void MSPicker::CompactPointsOfItem(IPickable* item)
{
    const MIntersection* surface = FindBest(KIND_SURFACE);
    // m_candidates is a scratch list shared by the passes and is refilled by each search, so a
    // loop over it must not start another search into it.
    std::shared_ptr<const MeshQueries::CompactPickTree> tree = CollectCompactAlong(item, true, m_candidates);
    if (!tree)
        return;
    MStlCompact& compact = item->GetPickStl()->GetHybrid().GetCompact();
    const MMTransformMatrix& placement = item->GetPickTransformation();
    for (uint32_t index : m_candidates) {
        MStlCompactPoint& p = compact.GetPoint(index);
        MMPoint world;
        placement.Transform(world, MMPoint(p.x, p.y, p.z), false);
        HitRecord record;
        if (!TestPoint(world, true, record))
            continue;
        // A compact point goes into the second element and the first stays null. Standard points
        // are entered under another kind, with their point in the first element.
        MIntersection hit = HitOf(KIND_COMPACT_POINT, item, record, nullptr, &p);
        LiftDepth(hit, surface);
        Insert(hit);
    }
}

void MSPicker::RingsOfItem(IPickable* item, MStlSurfaceBorder& rings, int32_t kind, bool inFront)
{
    const MIntersection* surface = FindBest(KIND_SURFACE);
    const MMTransformMatrix& placement = item->GetPickTransformation();
    for (MStlSurfaceBorderContour* c = rings.GetFirst(); c; c = c->next) {
        MStlContourPoint* first = c->GetFirst();
        MStlContourPoint* r = first;
        // The walk is bounded by the contour's count and not by a null link, so it ends on a ring
        // whose last record links back to the first.
        for (int32_t k = 0; r && k < c->GetCount(); ++k) {
            MStlContourPoint* n = r->next ? r->next : first;
            MMPoint a, b;
            placement.Transform(a, MMPoint(r->point->x, r->point->y, r->point->z), false);
            placement.Transform(b, MMPoint(n->point->x, n->point->y, n->point->z), false);
            HitRecord record;
            if (TestSegment(a, b, true, false, record)) {
                MIntersection hit = HitOf(kind, item, record, r, c, &rings);
                // The order matters: the lifted depth is overwritten when the ring is to lie in
                // front of everything.
                LiftDepth(hit, surface);
                if (inFront)
                    hit.depth = double(FLT_MAX);
                Insert(hit);
            }
            r = n;
        }
    }
}

bool MSPicker::ShowsSectionsOnly() const
{
    // Asked for the picker's own data set; without one the answer is false, as the slice preview
    // is compared with that set too.
    CorvanCore::SectionData* data = m_set ? CorvanCore::GetOrCreateSectionData(*m_set) : nullptr;
    if (data && data->SectionsOnly)
        return true;
    // The slice preview hides the parts of the active data set without touching its sections.
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return m_set && database && m_set == database->GetActiveDataSet() && CorvanCore::SlicePreviewHidesParts();
}

void MSPicker::EdgesOfItem(IPickable* item)
{
    const MIntersection* surface = FindBest(KIND_SURFACE);
    std::shared_ptr<MeshQueries::M3DTriangleTree> tree =
        CollectAlong(item, m_cursorX, m_cursorY, m_candidates, pickRadius);
    if (!tree)
        return;
    // Towards the viewer, in mesh coordinates, so that a placed part's normals compare.
    const MMTransformMatrix& placement = item->GetPickTransformation();
    // The direction towards the viewer is carried back as a direction, without translation, first
    // to the world and then into the mesh. The normals can then be compared without placing each
    // of them.
    MMPoint towardsViewer, local;
    if (!m_view.InverseTransform(towardsViewer, MMPoint(0, 0, 1), true) ||
        !placement.InverseTransform(local, towardsViewer, true))
        return;
    for (uint32_t index : m_candidates) {
        MStlTriangle* t = tree->GetTriangle(index);
        // With the viewer along (0,0,1), a normal of (0,0,-1) gives -1 and the triangle is
        // skipped, so edges on the far side are not offered. An edge-on triangle gives 0 and is
        // kept, which leaves outlines pickable.
        if (!t->IsVisible() || t->normal[0] * local.x + t->normal[1] * local.y + t->normal[2] * local.z < 0)
            continue;
        MMPoint corners[3];
        for (int k = 0; k < 3; ++k)
            placement.Transform(corners[k], Corner(*t, k), false);
        for (int k = 0; k < 3; ++k) {
            HitRecord record;
            if (!TestSegment(corners[k], corners[(k + 1) % 3], true, false, record))
                continue;
            // The edge is entered as its two mesh points in the triangle's own order. An edge
            // between two triangles that both face the viewer can be entered twice, once from
            // each, with the points the other way round.
            MIntersection hit = HitOf(KIND_EDGE, item, record, t->points[k], t->points[(k + 1) % 3]);
            LiftDepth(hit, surface);
            Insert(hit);
        }
    }
}

// Fills both sets of corners and does the quick refusal: without all four class bits the cursor
// lies outside the projected triangle's bounds, or on their upper limit, and the exact test is
// spared. Callers use the world corners for TestTriangle and the window corners for DepthInside.
bool MSPicker::Project(const MMTransformMatrix& placement, const MStlTriangle& t, double cx, double cy,
                       MMPoint corners[3], MMPoint window[3]) const
{
    for (int k = 0; k < 3; ++k) {
        placement.Transform(corners[k], Corner(t, k), false);
        m_view.Transform(window[k], corners[k], false);
    }
    return (ClassOf(window[0], cx, cy) | ClassOf(window[1], cx, cy) | ClassOf(window[2], cx, cy)) == 15;
}

void MSPicker::PickSurfaces()
{
    m_provider->Refresh();
    for (size_t i = 0; i < m_provider->GetCount(); ++i) {
        IPickable* item = m_provider->GetItem(i);
        if (auto* visible = dynamic_cast<CorvanCore::IVisible*>(item); visible && !visible->IsVisible())
            continue;
        SurfaceOfItem(item);
        auto* part = dynamic_cast<CorvanCore::Part*>(item);
        const int32_t settings = m_environment.supportViewSettings ? m_environment.supportViewSettings() : 0;
        // Supports are picked along with the part's surface, unless bit 0x40 of the view settings
        // is set or the mesh has none. Both kinds of hit land in one list, where the depth decides
        // which of them ends FindBest's walk.
        if (part && part->GetStl() && (settings & 0x40) == 0 && SupportAttachment::Get(part->GetStl())->support) {
            const bool currentOnly =
                m_environment.currentSupportSurfaceOnly && m_environment.currentSupportSurfaceOnly();
            PickSupport(item, currentOnly ? 1 : 0);
        }
    }
}

void MSPicker::PickTooling(CorvanCore::Part* part)
{
    M2dField* field = GetOrCreateToolingInformation(part);
    if (!field)
        return;
    // A corner in internal units: truncated into the 32-bit range, its height the side's
    // record.
    const auto coordinate = [](double v) {
        // NaN differs from itself and is turned into 0 here, before clamp and trunc. Otherwise
        // 12.9 becomes 12, -12.9 becomes -12, and 3e9 is held at 2147483647.
        if (!(v == v))
            return 0.0;
        return std::trunc(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
    };
    for (MtlPartingSurface& surface : field->RootPartingSurfaces().Surfaces()) {
        // The lower side when there is one, else the upper.
        const MtlSinglePartingSurface* side = surface.lowerSide ? surface.lowerSide : surface.upperSide;
        if (!side || !side->GetField())
            continue;
        const M2dField& sideField = *side->GetField();
        for (const M2dFieldTriangle& t : side->Triangles()) {
            if (t.IsRemoved())
                continue;
            MMPoint corners[3];
            for (int k = 0; k < 3; ++k) {
                const M2dFieldPoint& p = sideField.Point(t.corners[k]);
                // Heights come from the triangle's first record; a triangle without a record lies
                // at height 0.
                const double z = t.zdata.empty() ? 0.0 : double(t.zdata[0].z[k]);
                corners[k] = MMPoint(coordinate(p.GetX()), coordinate(p.GetY()), z);
            }
            HitRecord record;
            if (TestTriangle(corners, true, record))
                Insert(HitOf(KIND_TOOLING, part, record, const_cast<M2dFieldTriangle*>(&t), &surface));
        }
    }
}

void MSPicker::SupportExtraHits(IPickable* item, MSupportSurface& surface, const SupportExtras& extras,
                                bool sectionTest)
{
    // Placed with the part, like the walls.
    const MMTransformMatrix& placement = item->GetPickTransformation();
    const auto placed = [&](const MMPoint& p) {
        MMPoint world;
        placement.Transform(world, p, false);
        return world;
    };
    // Inclined walls: a corner at parameter u and height z lies on the group's line where the
    // slope has carried u back from the reference height.
    for (const SupportExtras::InclinedGroup& group : extras.inclined) {
        // The run is the divisor in the corner formula, so a group whose slope or scale is zero,
        // or whose product is not finite, has no walls to test.
        const double run = double(group.slope) * double(group.scale);
        if (!(run != 0) || !std::isfinite(run))
            continue;
        const auto corner = [&](float u, float z) {
            // At the reference height w equals u. With a run of 2, a reference height of 10, z = 4
            // and u = 20 it is 20 - 6 / 2 = 17, so the corner lies 17 along the direction from the
            // origin.
            const double w = u - (double(group.referenceHeight) - z) / run;
            return placed(
                MMPoint(float(w * group.directionX + group.originX), float(w * group.directionY + group.originY), z));
        };
        for (const SupportExtras::InclinedWall& wall : group.walls) {
            const MMPoint c[4] = {corner(wall.u0, wall.lower0), corner(wall.u0, wall.upper0),
                                  corner(wall.u1, wall.lower1), corner(wall.u1, wall.upper1)};
            // The corners are listed lower, upper, lower, upper, so the triples 0-1-2 and 1-2-3
            // share the diagonal from the first upper corner to the second lower one and together
            // cover the wall.
            for (int first = 0; first < 2; ++first) {
                const MMPoint triangle[3] = {c[first], c[first + 1], c[first + 2]};
                HitRecord record;
                if (TestTriangle(triangle, sectionTest, record))
                    Insert(HitOf(KIND_SUPPORT_SURFACE, item, record, &surface,
                                 const_cast<SupportExtras::InclinedGroup*>(&group)));
            }
        }
    }
    if (surface.supportType != 17 || (!acceptSupportLines && !acceptSupportPoints))
        return;
    for (const SupportExtras::LineNetwork& network : extras.networks)
        for (const SupportExtras::Segment& segment : network.segments) {
            auto* net = const_cast<SupportExtras::LineNetwork*>(&network);
            const MMPoint a = placed(MMPoint(segment.a[0], segment.a[1], segment.a[2]));
            const MMPoint b = placed(MMPoint(segment.b[0], segment.b[1], segment.b[2]));
            // End points and lines have a switch each and kinds of their own. Both are tested
            // against the sections whatever sectionTest says; that flag governs the walls.
            if (acceptSupportPoints)
                for (const int32_t* end : {segment.a, segment.b}) {
                    HitRecord record;
                    if (TestPoint(placed(MMPoint(end[0], end[1], end[2])), true, record))
                        Insert(HitOf(KIND_SUPPORT_POINT, item, record, &surface, net, const_cast<int32_t*>(end)));
                }
            HitRecord record;
            if (acceptSupportLines && TestSegment(a, b, true, false, record))
                Insert(HitOf(KIND_SUPPORT_LINE, item, record, &surface, net,
                             const_cast<SupportExtras::Segment*>(&segment)));
        }
}

void MSPicker::PickSupport(IPickable* item, int32_t mode)
{
    auto* part = dynamic_cast<CorvanCore::Part*>(item);
    MSupport* support = part && part->GetStl() ? SupportAttachment::Get(part->GetStl())->support : nullptr;
    // A support without a current surface gives nothing, even in the mode that goes through the
    // whole list.
    if (!support || !support->currentSurface)
        return;
    const int32_t settings = m_environment.supportViewSettings ? m_environment.supportViewSettings() : 0;
    const bool sectionTest = (settings & 0x20) != 0;
    // Only the low byte of the mode counts: 1 restricts the test to the current surface, while 0,
    // and also 256, goes through all of them.
    if (mode & 0xFF) {
        SupportSurfaceHits(item, *support->currentSurface, sectionTest);
        return;
    }
    for (const std::unique_ptr<MSupportSurface>& surface : support->Surfaces())
        if (surface)
            SupportSurfaceHits(item, *surface, sectionTest);
}

void MSPicker::SupportSurfaceHits(IPickable* item, MSupportSurface& surface, bool sectionTest)
{
    // Supports are built on the part's mesh, so they are placed with it.
    const MMTransformMatrix& placement = item->GetPickTransformation();
    // Walls: each span of a plane's profile is a trapezoid over its x range, its corners on
    // the plane's line in single precision and leaning with the angled transformation.
    for (const std::unique_ptr<SupportPlane>& plane : surface.planes) {
        // A plane's own leaning takes precedence over that of the whole surface.
        const AngledTransformation& leaning = plane->angled ? *plane->angled : surface.angulation;
        const auto corner = [&](float u, float h) {
            // The sum is formed in double and rounded to float before the leaning is applied.
            // AngulationApply then writes the shifted x and y into p, and the height stays h.
            const float x = float(double(plane->dirX) * u + plane->startX);
            const float y = float(double(plane->dirY) * u + plane->startY);
            MMPoint p(x, y, h), world;
            AngulationApply(x, y, h, -1, leaning, p.x, p.y);
            placement.Transform(world, p, false);
            return world;
        };
        for (ProfileSpan* span : plane->profile.Spans()) {
            const MMPoint c[4] = {corner(span->x1, span->lower1), corner(span->x1, span->upper1),
                                  corner(span->x2, span->lower2), corner(span->x2, span->upper2)};
            for (int first = 0; first < 2; ++first) {
                const MMPoint triangle[3] = {c[first], c[first + 1], c[first + 2]};
                HitRecord record;
                if (TestTriangle(triangle, sectionTest, record))
                    Insert(HitOf(KIND_SUPPORT_SURFACE, item, record, &surface, plane.get()));
            }
        }
    }
    if (m_environment.supportExtras)
        if (const SupportExtras* extras = m_environment.supportExtras(surface))
            SupportExtraHits(item, surface, *extras, sectionTest);
    // Meshes, placed with the part: the first mesh alone, else the second, else every item
    // (each by its most finished mesh), recorded in the slot of where it came from.
    const auto meshHits = [&](MStlBase* mesh, int slot) {
        std::shared_ptr<MeshQueries::M3DTriangleTree> tree =
            CollectAlongMesh(mesh, placement, m_cursorX, m_cursorY, m_candidates, 0, false);
        if (!tree)
            return;
        for (uint32_t index : m_candidates) {
            const MStlTriangle* t = tree->GetTriangle(index);
            MMPoint corners[3];
            for (int k = 0; k < 3; ++k)
                placement.Transform(corners[k], Corner(*t, k), false);
            HitRecord record;
            if (!TestTriangle(corners, sectionTest, record))
                continue;
            MIntersection hit = HitOf(KIND_SUPPORT_SURFACE, item, record, &surface);
            // Slot 2 means a mesh from the list, 3 the volume item's and 4 the thickness item's. A
            // wall hit has its plane in the second element, which stays null here, so a reader can
            // tell walls from meshes.
            hit.elements[slot] = mesh;
            Insert(hit);
        }
    };
    // Type 16 always takes the list.
    SupportStlSet& meshes = surface.meshes;
    const bool own = surface.supportType != 16;
    if (own && meshes.volumeItem && meshes.volumeItem->CurrentMesh()) {
        meshHits(meshes.volumeItem->CurrentMesh(), 3);
    } else if (own && meshes.thicknessItem && meshes.thicknessItem->CurrentMesh()) {
        meshHits(meshes.thicknessItem->CurrentMesh(), 4);
    } else {
        for (const std::unique_ptr<SupportStlItem>& entry : meshes.items)
            if (entry)
                meshHits(entry->CurrentMesh(), 2);
    }
}

void MSPicker::SurfaceOfItem(IPickable* item)
{
    // The box is tested without slack, because a surface has to be under the cursor itself.
    if (!PicksSurfaceOf(item) || RejectByBox(item, 0))
        return;
    const MMTransformMatrix& placement = item->GetPickTransformation();
    if (std::shared_ptr<MeshQueries::M3DTriangleTree> tree = CollectAlong(item, m_cursorX, m_cursorY, m_candidates)) {
        for (uint32_t index : m_candidates) {
            MStlTriangle* t = tree->GetTriangle(index);
            MMPoint corners[3], window[3];
            if (!t->IsVisible() || !Project(placement, *t, m_cursorX, m_cursorY, corners, window))
                continue;
            HitRecord record;
            if (!TestTriangle(corners, true, record))
                continue;
            Insert(HitOf(KIND_SURFACE, item, record, t));
        }
    }
    // The compact records carry no visibility: all are tested. Their classes live here,
    // so the points' own index words are never written.
    if (!CollectCompactAlong(item, false, m_candidates))
        return;
    MStlCompact& compact = item->GetPickStl()->GetHybrid().GetCompact();
    for (uint32_t index : m_candidates) {
        MStlCompactTriangle& t = compact.GetTriangle(index);
        MMPoint corners[3], window[3];
        int classes = 0;
        for (int k = 0; k < 3; ++k) {
            placement.Transform(corners[k], CompactCorner(compact, t, k), false);
            m_view.Transform(window[k], corners[k], false);
            classes |= ClassOf(window[k], m_cursorX, m_cursorY);
        }
        HitRecord record;
        // The three tests go from cheap to exact: the tree's candidates, the class bits, then the
        // triangle with its clipping test.
        if (classes != 15 || !TestTriangle(corners, true, record))
            continue;
        // A compact triangle is entered in the second element with the first left null, while a
        // standard one sits in the first. The kind is the same for both, so a reader has to look
        // at which of the two is set.
        Insert(HitOf(KIND_SURFACE, item, record, nullptr, &t));
    }
}

// Takes, among the entries in front of the first surface or support surface, the one of this kind
// nearest to the cursor. Since the list runs from front to back, features behind that surface are
// never reached. Asking for KIND_SURFACE gives null when a support surface comes first.
MSPicker::MIntersection* MSPicker::FindBest(int32_t kind)
{
    MIntersection* best = nullptr;
    for (auto* node = m_intersections->head; node; node = node->next) {
        MIntersection& e = node->value;
        bool candidate = e.kind == kind;
        if (candidate && selectedOnly) {
            // An entry without a selectable item, such as an outside picker's object, cannot win
            // while selectedOnly is set.
            auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(e.item);
            candidate = selectable && selectable->IsSelected();
        }
        // The strict comparison keeps the earlier entry on equal distances, that is the one nearer
        // to the viewer by the list's order.
        if (candidate && (!best || e.distance < best->distance))
            best = &e;
        // Tested after the candidate check, so the surface that ends the walk can itself be the
        // answer. An unselected surface ends it too.
        if (e.kind == KIND_SURFACE || e.kind == KIND_SUPPORT_SURFACE)
            break;
    }
    if (!best)
        return nullptr;
    // Kinds that hide surfaces themselves, or may be taken although covered, are returned at once.
    // The others have to pass the cover test at their own window point; if the best one fails, the
    // answer is null and no second candidate is tried.
    switch (best->kind) {
    case KIND_SURFACE:
    case KIND_SECTION_POINT:
    case KIND_CONTOUR:
    case KIND_BORDER:
    case KIND_SUPPORT_SURFACE:
        return best;
    default:
        return IsVisible(best->window) ? best : nullptr;
    }
}

// Searches at the hit's own window position, not at the cursor, since a point or edge may have
// been hit from up to the pick radius away. It uses a candidate list of its own and leaves
// m_candidates alone.
bool MSPicker::IsVisible(const MMPoint& w)
{
    m_provider->Refresh();
    std::vector<uint32_t> candidates;
    for (size_t i = 0; i < m_provider->GetCount(); ++i) {
        IPickable* item = m_provider->GetItem(i);
        if (!PicksSurfaceOf(item))
            continue;
        std::shared_ptr<MeshQueries::M3DTriangleTree> tree = CollectAlong(item, w.x, w.y, candidates);
        if (!tree)
            continue;
        const MMTransformMatrix& placement = item->GetPickTransformation();
        for (uint32_t index : candidates) {
            MStlTriangle* t = tree->GetTriangle(index);
            MMPoint corners[3], window[3];
            if (!t->IsVisible() || !Project(placement, *t, w.x, w.y, corners, window))
                continue;
            double q = 0;
            // A triangle covers the point only when it is more than 2 depth units in front, so the
            // faces a feature lies on do not hide it through rounding. For w.z = 10, a depth of
            // 11.5 does not cover and 12.5 does.
            if (!DepthInside(window, w.x, w.y, q) || !(q > w.z + 2))
                continue;
            MMPoint world;
            // A triangle that is cut away at this very spot hides nothing, so the search goes on.
            if (m_view.InverseTransform(world, MMPoint(w.x, w.y, q), false) && !IsClipped(world))
                return false;
        }
    }
    return true;
}

void MSPicker::LiftDepth(MIntersection& hit)
{
    LiftDepth(hit, FindBest(KIND_SURFACE));
}

void MSPicker::LiftDepth(MIntersection& hit, const MIntersection* surface)
{
    // A feature on the surface can come out slightly behind it, and FindBest would then not reach
    // it. Within a millimetre of the surface hit it is given the surface's depth, after which the
    // kind decides their order. Just `depth` changes; the window point keeps its true depth for
    // the cover test. This has to happen before Insert, which sorts by it.
    if (surface && Distance(hit.world, surface->world) < UnitsPerMillimetre() && hit.window.z < surface->window.z)
        hit.depth = surface->depth;
}

void MSPicker::PickSlices(bool hover)
{
    if (!pickSlices || !m_environment.primitivesPicker)
        return;
    // The outside picker does its own search and reports back through the context, whose
    // TestSegment and AddHit use this picker's cursor, radius and list.
    if (Corvan::PrimitivesPicker* picker = m_environment.primitivesPicker()) {
        PickingContextImpl context(*this, hover);
        picker->Pick(context);
    }
}

bool MSPicker::PickingContextImpl::IsPointOnLine(const double point[3], const Corvan::PickLine& line) const
{
    // The same measure that GrowLine uses, so an outside picker extends its lines by the rule that
    // holds for contours: close to the line and past its first point.
    return PickedLines::IsOnLine(MMPoint(line.first[0], line.first[1], line.first[2]),
                                 MMPoint(line.second[0], line.second[1], line.second[2]),
                                 MMPoint(point[0], point[1], point[2]), m_picker.lineTolerance);
}

bool MSPicker::PickingContextImpl::TestSegment(const Corvan::PickLine& s)
{
    // A hit is left in m_record for the AddHit that follows; a miss does not change the record.
    // The coordinates are taken as world ones, since no placement is applied.
    return m_picker.TestSegment(MMPoint(s.first[0], s.first[1], s.first[2]),
                                MMPoint(s.second[0], s.second[1], s.second[2]), true, false, m_record);
}

void MSPicker::PickingContextImpl::AddHit(const std::shared_ptr<Corvan::PickedObject>& object)
{
    // AddHit uses the record of the last successful TestSegment, so the two have to be called in
    // pairs. The entry has no item, and the object is shared with it so that LineFromHit and
    // ArcFromHit can ask it later.
    MIntersection hit = HitOf(KIND_OBJECT, nullptr, m_record);
    hit.payload = object;
    m_picker.Insert(hit);
}
