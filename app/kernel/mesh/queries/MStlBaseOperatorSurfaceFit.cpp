/*
 * Grows a region over a mesh from a seed triangle and fits a cylinder or a sphere to the vertices
 * it reaches. A run first grows across the flattest border edges until enough vertices are
 * collected, then alternates a refit with a walk round the border until a walk adds no vertex. The
 * border reports entered points back to the operator, so the point list, its spread and the grew
 * flag are shared by growth and fitting. The mesh's scratch state is held for the length of a run
 * and reset at its end.
 */
#include "kernel/mesh/queries/MStlBaseOperatorSurfaceFit.h"

#include <algorithm>
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

namespace {

// A shorter axis estimate is no direction.
constexpr double kTinyAxis = 1.1754943508222875e-38;
// Below this share of the radius the points cannot tell a cylinder from a plane.
constexpr double kLeastSpread = 0.08;
// The refits of the growth loop, of either primitive, and the sphere's first fit.
constexpr double kRefitTolerance = 2.5e-07;
constexpr double kSphereStartTolerance = 0.00025;

// A normal without length comes back unchanged, so its dot product with any other is 0: for angles
// below 90 degrees such a triangle cannot join.
CPoint3 UnitNormal(const MStlTriangle* t)
{
    const CPoint3 n(t->normal[0], t->normal[1], t->normal[2]);
    const double l = GuardedLength(n);
    return l > 0 ? n / l : n;
}

double NormalDot(const MStlTriangle* a, const MStlTriangle* b) { return DotProduct(UnitNormal(a), UnitNormal(b)); }

CPoint3 Millimetres(const MStlPoint* p)
{
    const double units = StdBase::MInternalUnits::Get();
    return CPoint3(p->x / units, p->y / units, p->z / units);
}

} // namespace

MStlBaseOperatorSurfaceFit::MStlBaseOperatorSurfaceFit(double tolerance) : m_tolerance(tolerance)
{
    // GetRegion reads the border's taken triangles, so tracking has to be on before the first
    // growth.
    m_border.SetTrackTriangles(true);
    m_border.SetOrientation(true);
}

MStlBaseOperatorSurfaceFit::~MStlBaseOperatorSurfaceFit()
{
    m_border.DeleteAllContours();
    m_border.ClearTracking();
}

void MStlBaseOperatorSurfaceFit::Reached(MStlPoint* p)
{
    // A vertex entered again is dropped here, so it neither weighs twice in the fit nor sets the
    // grew flag.
    if (!m_visited.insert(p).second)
        return;
    // Both lists grow in step: the same index means the same vertex. The spread below is twice the
    // largest distance from the first vertex, so points at 0, 3 and -4 mm on a line give 8, though
    // the farthest two are 7 apart.
    m_reached.push_back(p);
    m_points.push_back(Millimetres(p));
    // Kept as the points come: the walk asks after every edge, and a scan of all points
    // each time would make a large region quadratic.
    m_spread = std::max(m_spread, 2.0 * GuardedLength(m_points.front() - m_points.back()));
    m_grew = true;
}

void MStlBaseOperatorSurfaceFit::Grower::PointEntered(MStlPoint* p)
{
    m_owner.Reached(p);
    MStlGrowBorder::PointEntered(p);
}

bool MStlBaseOperatorSurfaceFit::Grower::Across(const MStlPoint* s, const MStlPoint* e, MStlTriangle*& inner,
                                                MStlTriangle*& outer, MStlPoint*& far)
{
    inner = outer = nullptr;
    far = nullptr;
    if (!s || !e || !s->fan)
        return false;
    int inners = 0, outers = 0;
    for (uint32_t i = 0; i < s->fanCount; ++i) {
        MStlTriangle* t = s->fan[i];
        const int j = t ? t->CornerOf(s) : -1;
        if (j < 0)
            continue;
        // Neighbours run along a shared edge in opposite directions, which tells the two sides
        // apart. With inner corners (s, e, a) and outer corners (e, s, b), s is corner 1 of the
        // outer one: (1 + 2) % 3 = 0 finds e, and (1 + 1) % 3 = 2 finds the far vertex b.
        if (t->points[(j + 1) % 3] == e) {
            inner = t;
            ++inners;
        } else if (t->points[(j + 2) % 3] == e) {
            outer = t;
            far = t->points[(j + 1) % 3];
            ++outers;
        }
    }
    // An edge on a hole has no outer triangle and an edge shared by three or more has too many;
    // growth stops at both.
    return inners == 1 && outers == 1 && far;
}

bool MStlBaseOperatorSurfaceFit::Grower::GrowAcross(Contour* c, Point* p)
{
    // FindCandidate and ApplyChange work on the border's current position, so it is set before
    // they are called.
    m_currentContour = c;
    m_currentPoint = p;
    return FindCandidate() && ApplyChange();
}

bool MStlBaseOperatorSurfaceFit::Grower::GrowSeed(double minDot)
{
    // The clamp matters: a negative minimum turned into size_t would be huge and the loop would
    // run on.
    while (m_owner.m_points.size() < size_t(std::max(m_owner.m_minimumPoints, 0))) {
        // The border edge whose two triangles bend least; the first of equals.
        Contour* bestContour = nullptr;
        Point* bestPoint = nullptr;
        double best = 0;
        for (Contour* c = head; c; c = c->next) {
            Point* x = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, x = Contour::Next(x)) {
                MStlTriangle *inner, *outer;
                MStlPoint* far;
                if (!Across(x->data.point, Contour::Next(x)->data.point, inner, outer, far))
                    continue;
                const double dot = NormalDot(inner, outer);
                if (!bestPoint || dot > best) {
                    best = dot;
                    bestContour = c;
                    bestPoint = x;
                }
            }
        }
        // With no usable edge, or the flattest one still too bent, the seed patch cannot reach its
        // minimum.
        if (!bestPoint || !(best > minDot))
            return false;
        // Each round has to bring in a new vertex; one that does not ends the growth with false,
        // so the loop cannot spin.
        m_owner.m_grew = false;
        GrowAcross(bestContour, bestPoint);
        if (!m_owner.m_grew)
            return false;
    }
    return true;
}

template <class Test, class After>
bool MStlBaseOperatorSurfaceFit::Grower::WalkAll(Test test, After after)
{
    m_currentContour = head;
    m_currentPoint = m_stopPoint = head ? head->head : nullptr;
    while (m_currentPoint) {
        MStlTriangle *inner, *outer;
        MStlPoint* far;
        bool grown = false;
        // The test only runs once Across has filled in both triangles and the far vertex. After a
        // successful change the walk does not advance itself but tests the edge now at the current
        // point.
        if (Across(m_currentPoint->data.point, Contour::Next(m_currentPoint)->data.point, inner, outer, far) &&
            test(inner, outer, far))
            grown = FindCandidate() && ApplyChange();
        if (!grown) {
            AdvanceCurrent();
            if (m_currentPoint == m_stopPoint)
                m_currentPoint = nullptr;
        }
        if (!after())
            return false;
    }
    return true;
}

bool MStlBaseOperatorSurfaceFit::Begin()
{
    m_border.SetMesh(m_mesh);
    ClearGrowState(m_border, true);
    m_border.ClearTracking();
    // The spread is measured from the first point in the list, so the two are reset together,
    // before Start begins a new region.
    m_points.clear();
    m_spread = 0;
    m_reached.clear();
    m_visited.clear();
    m_border.Start(m_seed);
    // A smaller angle has a larger cosine: 1 degree gives about 0.99985, and a neighbour's dot
    // product must exceed that.
    const double minDot = std::cos(m_angle * M_PI / 180.0);
    return m_border.GrowSeed(minDot);
}

bool MStlBaseOperatorSurfaceFit::Walk(SurfaceDistance distance, double spreadRadius, bool& grew)
{
    const double minDot = std::cos(m_angle * M_PI / 180.0);
    m_grew = false;
    // The second callback runs after every step. For a radius of 50 mm it ends the walk while the
    // spread is below 4 mm; a radius of 0 switches it off.
    const bool ok = m_border.WalkAll(
        [&](MStlTriangle* inner, MStlTriangle* outer, MStlPoint* far) {
            return std::fabs(distance(*this, Millimetres(far))) < m_tolerance && NormalDot(inner, outer) > minDot;
        },
        [&] { return !(spreadRadius > 0) || !(m_spread < kLeastSpread * spreadRadius); });
    grew = m_grew;
    return ok;
}

bool MStlBaseOperatorSurfaceFit::Finish(bool fitted)
{
    if (!fitted) {
        // Only the millimetre points go. The reached vertices stay, because the run's scope still
        // has to reset their state.
        m_points.DeletePoints();
        return false;
    }
    if (m_markRegion)
        Apply();
    return true;
}

void MStlBaseOperatorSurfaceFit::Apply()
{
    if (!m_mesh || !m_seed)
        return;
    IStlMarkTriangles& marking = m_mesh->GetMarking();
    // Decided once, before the loop: the seed is in the region too, so asking again after its mark
    // changed would flip the choice halfway.
    const bool mark = m_markMode == 0 ? !marking.IsMarked(m_seed) : m_markMode != -1;
    for (MStlTriangle* t : GetRegion()) {
        if (!m_wholeRegion && t->owner != m_seed->owner)
            continue;
        if (mark)
            marking.Mark(t);
        else
            marking.Unmark(t);
    }
}

namespace {

// Holds the mesh's scratch bytes and fans for one run and leaves no region state behind.
class RunScope {
public:
    // The reached list is held by reference, so the destructor also sees vertices added after
    // construction.
    RunScope(MStlBase* mesh, MStlGrowBorder& border, const std::vector<MStlPoint*>& reached)
        : m_border(border), m_reached(reached),
          m_triangles(mesh, MStlScratch::TriangleByte, "surface fit", &border),
          m_points(mesh, MStlScratch::PointByte, "surface fit", &border), m_fans(mesh)
    {
    }
    // Only the region and its vertices carry state: clearing them is enough.
    ~RunScope()
    {
        // This body runs before the claims are released as members, so the bytes are cleared while
        // still held.
        for (MStlTriangle* t : m_border.GetTakenTriangles())
            t->attributes[3] = 0;
        for (MStlPoint* p : m_reached)
            p->state = 0;
        m_border.DeleteAllContours();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    MStlGrowBorder& m_border;
    const std::vector<MStlPoint*>& m_reached;
    MStlScratchClaim m_triangles, m_points;
    MStlFansForWalk m_fans;
};

} // namespace

bool MStlBaseOperatorCylinderFit::Run()
{
    if (!m_mesh || !m_seed)
        return false;
    RunScope scope(m_mesh, m_border, m_reached);
    if (!Begin())
        return Finish(false);
    CPoint3 axis;
    EstimateCylinderAxis(axis, *this);
    // Written as a negation so that a NaN length fails as well.
    if (!(GuardedLength(axis) >= kTinyAxis))
        return Finish(false);
    m_cylinder = CCylinder();
    m_cylinder.SetAxis(axis);
    // This deviation is not judged, since the loop refits the same points before its first walk.
    m_cylinder.Fit(m_points, kRefitTolerance, false);
    // Negative inside the cylinder. The lambda captures nothing, as SurfaceDistance is a plain
    // function pointer, and reads the cylinder through self, so it follows each refit.
    const SurfaceDistance distance = [](const MStlBaseOperatorSurfaceFit& self, const CPoint3& p) {
        const CCylinder& c = static_cast<const MStlBaseOperatorCylinderFit&>(self).m_cylinder;
        return GuardedLength(GuardedCross(p - c.GetAxisPoint(), c.GetAxis())) - c.GetRadius();
    };
    // The last walk adds no vertex, so the final fit covers all collected ones.
    for (bool grew = true; grew;) {
        const double deviation = m_cylinder.Fit(m_points, kRefitTolerance, true);
        if (!(deviation <= m_tolerance))
            return Finish(false);
        if (!Walk(distance, m_cylinder.GetRadius(), grew))
            return Finish(false);
    }
    // The walk tests this only after a step; a border without points would otherwise pass
    // unchecked.
    if (m_spread < kLeastSpread * m_cylinder.GetRadius())
        return Finish(false);
    return Finish(true);
}

bool MStlBaseOperatorSphereFit::Run()
{
    if (!m_mesh || !m_seed)
        return false;
    RunScope scope(m_mesh, m_border, m_reached);
    if (!Begin())
        return Finish(false);
    m_sphere = CSphere();
    m_sphere.Fit(m_points, kSphereStartTolerance, false);
    const SurfaceDistance distance = [](const MStlBaseOperatorSurfaceFit& self, const CPoint3& p) {
        const CSphere& s = static_cast<const MStlBaseOperatorSphereFit&>(self).m_sphere;
        return GuardedLength(p - s.GetCentre()) - s.GetRadius();
    };
    for (bool grew = true; grew;) {
        const double deviation = m_sphere.Fit(m_points, kRefitTolerance, true);
        if (!(deviation <= m_tolerance))
            return Finish(false);
        // The result can be ignored: with radius 0 the walk has no reason to return false.
        Walk(distance, 0.0, grew);
    }
    // A cap too flat for its radius is a plane as much as a sphere (a huge radius through a
    // flat face): as for the cylinder, no fit.
    if (m_spread < kLeastSpread * m_sphere.GetRadius())
        return Finish(false);
    return Finish(true);
}

void EstimateCylinderAxis(CPoint3& out, const MStlBaseOperatorSurfaceFit& fit)
{
    CPointList normals;
    normals.reserve(fit.GetRegion().size() + 1);
    for (const MStlTriangle* t : fit.GetRegion())
        normals.push_back(UnitNormal(t));
    // The origin ties the plane down even for a narrow patch: normals (1,0,0) and (0.8,0.6,0)
    // alone leave it free to turn about their line, but with the origin its normal is the z axis.
    normals.push_back(CPoint3());
    CPlane plane;
    plane.Fit(normals, 0.00025, false);
    out = plane.GetNormal();
}

void CylinderFitToMMCylinder(const MStlBaseOperatorCylinderFit& fit, MMCylinder& cylinder)
{
    const CCylinder& c = fit.GetCylinder();
    const CPoint3 a = c.GetAxisPoint(), ab = c.GetAxis();
    cylinder.radius = c.GetRadius();
    const std::vector<MStlPoint*>& vertices = fit.GetReachedVertices();
    const double length2 = DotProduct(ab, ab);
    if (vertices.empty() || !(length2 > 0)) {
        cylinder.axis = MMLine(a, a + ab);
        return;
    }
    double lo = 0, hi = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Dividing by the squared length makes t a multiple of ab, so ab need not be a unit
        // vector. With a at 0 and ab = (0,0,2), vertices at z = 1 and 6 give t = 0.5 and 3, and
        // the ends land on z = 1 and 6.
        const double t = DotProduct(Millimetres(vertices[i]) - a, ab) / length2;
        if (i == 0 || t < lo)
            lo = t;
        if (i == 0 || t > hi)
            hi = t;
    }
    cylinder.axis = MMLine(a + ab * lo, a + ab * hi);
}
