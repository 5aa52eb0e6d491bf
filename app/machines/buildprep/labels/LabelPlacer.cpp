/*
 * Places labels on a mesh as textures and finds them again. Preparing gathers the triangles under
 * a window rectangle, checks that its border can be followed on them, computes texture coordinates
 * and tests these against the other labels, without adding anything to the mesh. Creating takes
 * that result, while its triangles still exist, and adds the texture and the label. Hit testing
 * reads the stored coordinates back. The label square is 0 to 1 in u and v throughout.
 */
#include "machines/buildprep/labels/LabelPlacer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "machines/buildprep/labels/LabelDefaults.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/Label.h"

namespace LabelPlanning {

namespace {

void Project(const MStlTriangle& t, const MMTransformMatrix& toWindow, Point2 out[3])
{
    for (int i = 0; i < 3; ++i) {
        MMPoint3d<double> w;
        toWindow.Transform(w, MMPoint3d<double>(t.points[i]->x, t.points[i]->y, t.points[i]->z), false);
        out[i] = Point2(w.x, w.y);
    }
}

double SignedArea(const Point2 p[3])
{
    // Twice the area; callers use just the sign, which flips when a triangle turns its other side
    // to the window.
    return (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
}

bool SegmentsCross(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
    Point2 x;
    return IntersectLines2d(a, b, c, d, x) && IsInBoundingBox2d(x, a, b) && IsInBoundingBox2d(x, c, d);
}

// The projected triangle meets the (grown) rectangle.
bool MeetsRectangle(const Point2 t[3], const Point2 r[4])
{
    for (int i = 0; i < 3; ++i)
        if (IsPointInTriangle2d(r[0], r[1], r[2], t[i]) || IsPointInTriangle2d(r[0], r[2], r[3], t[i]))
            return true;
    for (int i = 0; i < 4; ++i)
        if (IsPointInTriangle2d(t[0], t[1], t[2], r[i]))
            return true;
    // Needed for a long triangle that cuts through the rectangle while neither shape has a corner
    // inside the other.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (SegmentsCross(t[i], t[(i + 1) % 3], r[j], r[(j + 1) % 4]))
                return true;
    return false;
}

// a s + b t + c >= 0 in the triangle's own (s, t) space.
struct HalfPlane {
    double a, b, c;
};

// The label square of coordinates uv as four half-planes over (s, t).
void SquareHalfPlanes(const float uv[6], HalfPlane out[4])
{
    // The six floats are u0, u1, u2, v0, v1, v2, and u = u0 + du1 s + du2 t. With u of 0.5, 1.5,
    // 0.5 the plane for u <= 1 reads -s + 0.5 >= 0, thus s <= 0.5.
    const double du1 = uv[1] - uv[0], du2 = uv[2] - uv[0];
    const double dv1 = uv[4] - uv[3], dv2 = uv[5] - uv[3];
    out[0] = {du1, du2, uv[0]};              // u >= 0
    out[1] = {-du1, -du2, 1.0 - uv[0]};      // u <= 1
    out[2] = {dv1, dv2, uv[3]};              // v >= 0
    out[3] = {-dv1, -dv2, 1.0 - uv[3]};      // v <= 1
}

std::vector<Point2> Clip(const std::vector<Point2>& polygon, const HalfPlane& h)
{
    std::vector<Point2> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Point2& p = polygon[i];
        const Point2& q = polygon[(i + 1) % n];
        const double fp = h.a * p.x + h.b * p.y + h.c;
        const double fq = h.a * q.x + h.b * q.y + h.c;
        if (fp >= 0)
            out.push_back(p);
        if ((fp >= 0) != (fq >= 0)) {
            // The signs differ here, so the divisor is not zero. Values 1 and -3 give k = 0.25, a
            // quarter of the way from p to q.
            const double k = fp / (fp - fq);
            out.emplace_back(p.x + k * (q.x - p.x), p.y + k * (q.y - p.y));
        }
    }
    return out;
}

} // namespace

HvnAM::Labels* GetMeshLabels(MStlBase* mesh)
{
    HvnAM::AssemblyComponent* component = mesh ? HvnAM::GetAssemblyComponent(mesh) : nullptr;
    return component ? &component->labels : nullptr;
}

bool IsLabelTexture(const MStlTexture* texture)
{
    const HvnAM::Labels* labels = texture ? GetMeshLabels(texture->GetMesh()) : nullptr;
    if (!labels)
        return false;
    return std::any_of(labels->labels.begin(), labels->labels.end(),
                       [texture](const std::shared_ptr<HvnAM::Label>& l) { return l && l->GetTexture() == texture; });
}

bool LabelSquaresOverlapInTriangle(const float a[6], const float b[6])
{
    // Both squares are cut from the triangle's own (s, t) area, so labels of different size and
    // turn compare without going through mesh or window coordinates.
    std::vector<Point2> polygon{Point2(0, 0), Point2(1, 0), Point2(0, 1)};
    HalfPlane planes[8];
    SquareHalfPlanes(a, planes);
    SquareHalfPlanes(b, planes + 4);
    for (const HalfPlane& h : planes) {
        // Eight cuts in a row leave what lies in the triangle and both squares; fewer than three
        // points means nothing is left.
        polygon = Clip(polygon, h);
        if (polygon.size() < 3)
            return false;
    }
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2& p = polygon[i];
        const Point2& q = polygon[(i + 1) % polygon.size()];
        area += p.x * q.y - q.x * p.y;
    }
    // Of the triangle's own area 0.5: a sliver along a shared side is no overlap.
    return std::fabs(area) * 0.5 > 1e-9;
}

LabelPlacement PrepareLabel(MStlBase& mesh, const MStlTriangle* hit, const WindowRectangle& rectangle,
                            const MMTransformMatrix& toWindow, double unitsPerPixel, const HvnAM::Label* ignore)
{
    LabelPlacement result;
    if (!hit)
        return result;
    const Point2* c = rectangle.corners;
    // One unit wider on each side (window y grows downward), so that triangles barely touched by
    // the border are in the patch when the walk asks for them.
    const Point2 grown[4] = {Point2(c[0].x - 1, c[0].y - 1), Point2(c[1].x + 1, c[1].y - 1),
                             Point2(c[2].x + 1, c[2].y + 1), Point2(c[3].x - 1, c[3].y + 1)};
    Point2 hitPicture[3];
    Project(*hit, toWindow, hitPicture);
    const double facing = SignedArea(hitPicture);

    // The patch: the hit triangle and, through manifold edges, every triangle facing the
    // same way that meets the rectangle. Only the surface under the rectangle is visited.
    std::unordered_set<const MStlTriangle*> patch{hit};
    std::vector<const MStlTriangle*> open{hit};
    while (!open.empty()) {
        const MStlTriangle* t = open.back();
        open.pop_back();
        for (int k = 0; k < 3; ++k) {
            const MStlTriangle* n = t->GetNeighbourAcrossEdge(k, false);
            if (!n || patch.count(n))
                continue;
            Point2 p[3];
            Project(*n, toWindow, p);
            // A product of zero or less means the neighbour faces away or is seen edge-on; an
            // edge-on hit triangle gets no neighbours at all.
            if (SignedArea(p) * facing <= 0 || !MeetsRectangle(p, grown))
                continue;
            patch.insert(n);
            open.push_back(n);
        }
    }

    int first = -1;
    // The walk has to begin in a triangle holding a corner, so the hit triangle must contain one;
    // the lowest index wins.
    for (int i = 0; i < 4 && first < 0; ++i)
        if (IsPointInTriangle2d(hitPicture[0], hitPicture[1], hitPicture[2], c[i]))
            first = i;
    if (first < 0)
        return result;
    RectangleWalk walk;
    walk.cornerVisits = 5;
    walk.picture = [&](const MStlTriangle& t, Point2 out[3]) { Project(t, toWindow, out); };
    walk.neighbour = [&](const MStlTriangle& t, int edge) -> const MStlTriangle* {
        const MStlTriangle* n = t.GetNeighbourAcrossEdge(edge, false);
        return n && patch.count(n) ? n : nullptr;
    };
    // Five visits close the border. No visit callback is set because just the walk's success
    // matters: a side running off the patch ends the preparation.
    if (!walk.Run(hit, c, first))
        return result;

    const double w = c[1].x - c[3].x;
    const double h = c[3].y - c[1].y;
    // Corners 1 and 3 are opposite, so a flipped or empty rectangle ends here, before w and h
    // become divisors; the negation catches NaN too.
    if (!(w > 0) || !(h > 0))
        return result;
    result.triangles.assign(patch.begin(), patch.end());
    std::sort(result.triangles.begin(), result.triangles.end());
    const HvnAM::Labels* labels = GetMeshLabels(&mesh);
    for (const MStlTriangle* t : result.triangles) {
        Point2 p[3];
        Project(*t, toWindow, p);
        std::array<float, 6> uv;
        // Measured from corner 3, with v upward. For corner 3 at (100, 300) and corner 1 at (300,
        // 200), the point (150, 250) gets u 0.25 and v 0.5. Points outside the rectangle get
        // values outside 0 to 1.
        for (int i = 0; i < 3; ++i) {
            uv[i] = float((p[i].x - c[3].x) / w);
            uv[i + 3] = float((c[3].y - p[i].y) / h);
        }
        if (labels)
            for (const std::shared_ptr<HvnAM::Label>& other : labels->labels) {
                if (!other || other.get() == ignore || !other->GetTexture())
                    continue;
                const MStlTextureCoordinatesEx* link = other->GetTexture()->FindLink(t);
                if (!link)
                    continue;
                const float theirs[6] = {link->u[0], link->u[1], link->u[2], link->v[0], link->v[1], link->v[2]};
                if (LabelSquaresOverlapInTriangle(uv.data(), theirs)) {
                    // On this return uv is shorter than triangles and the size is not computed, so
                    // the two lists may be paired just when the outcome is Ready.
                    result.outcome = LabelPlacement::Outcome::Overlap;
                    return result;
                }
            }
        result.uv.push_back(uv);
    }
    result.width = w * unitsPerPixel;
    result.height = h * unitsPerPixel;
    result.outcome = LabelPlacement::Outcome::Ready;
    return result;
}

HvnAM::Label* CreateLabel(MStlBase& mesh, const LabelPlacement& placement)
{
    if (placement.outcome != LabelPlacement::Outcome::Ready || placement.triangles.empty())
        return nullptr;
    HvnAM::Labels* labels = GetMeshLabels(&mesh);
    if (!labels) {
        HvnAM::GetAssemblyInfo(&mesh, true);
        labels = GetMeshLabels(&mesh);
    }
    if (!labels)
        return nullptr;
    // Created after the label list is known to exist, so the early returns leave no texture
    // without a label.
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    texture->GetImage().Resize(1, 1);
    // The label shows through its outline and preview, not as a painted bitmap.
    texture->m_visible = false;
    texture->m_bitmapSize[0] = placement.width;
    texture->m_bitmapSize[1] = placement.height;
    for (size_t i = 0; i < placement.triangles.size(); ++i)
        texture->AddTriangle(const_cast<MStlTriangle*>(placement.triangles[i]), placement.uv[i].data(), true);
    mesh.GetColourTracker().MarkChanged();
    HvnAM::Label* label = labels->AddLabel(texture);
    SetLabelParametersFromPreferences(label->GetParameters());
    return label;
}

HvnAM::Label* FindLabelAtScreenPoint(const Point2& point, const HvnAM::Labels& labels, const MStlTriangle& triangle,
                                     const MMTransformMatrix& toWindow)
{
    if (labels.labels.empty())
        return nullptr;
    Point2 t[3];
    Project(triangle, toWindow, t);
    // Both stay 0 when the triangle is seen edge-on, which puts the point at corner 0. They are
    // not limited to the triangle, so the caller has to pass the triangle under the point.
    double s = 0, r = 0;
    SolveInPlaneBasis(Point3(t[1].x - t[0].x, t[1].y - t[0].y, 0), Point3(t[2].x - t[0].x, t[2].y - t[0].y, 0),
                      Point3(point.x - t[0].x, point.y - t[0].y, 0), s, r);
    constexpr float kLow = 1.4901161193847656e-08f;
    // As a float this rounds to 1, so u or v of exactly 1 is a hit, while exactly 0 lies below
    // kLow and is not.
    constexpr float kHigh = 1.0000000149011612f;
    for (const std::shared_ptr<HvnAM::Label>& label : labels.labels) {
        const MStlTextureCoordinatesEx* link =
            label && label->GetTexture() ? label->GetTexture()->FindLink(&triangle) : nullptr;
        if (!link)
            continue;
        const float u = float(link->u[0] + (link->u[1] - link->u[0]) * s + (link->u[2] - link->u[0]) * r);
        const float v = float(link->v[0] + (link->v[1] - link->v[0]) * s + (link->v[2] - link->v[0]) * r);
        if (kLow <= u && u <= kHigh && kLow <= v && v <= kHigh)
            return label.get();
    }
    return nullptr;
}

} // namespace LabelPlanning
