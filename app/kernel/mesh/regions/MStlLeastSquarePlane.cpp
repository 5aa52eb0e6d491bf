/*
 * Spreads from a seed triangle over neighbours that fit one plane, refitting that plane as new
 * points come in. Start puts the seed's corners into m_fit, Grow turns the plane to the seed's
 * side, and FindCandidate then judges what the base class proposes. For a new point the plane is
 * first tried in m_trialFit, and PointEntered makes it current once that point is taken. Fits and
 * distances both work relative to m_origin, so it must not change while a fit is in use. MarkPlane
 * and UnmarkPlane run a temporary grower to change the mesh's marks.
 */
#include "kernel/mesh/regions/MStlLeastSquarePlane.h"
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

MStlLeastSquarePlane::MStlLeastSquarePlane()
{
    // AcceptsWithTrial rechecks the reached points and the taken triangles, so both have to be
    // recorded.
    SetTrackPoints(true);
    SetTrackTriangles(true);
}

void MStlLeastSquarePlane::AddToFit(MMPlaneFit& fit, const MStlPoint* p) const
{
    fit.AddPoint(double(p->x) - m_origin[0], double(p->y) - m_origin[1], double(p->z) - m_origin[2]);
}

double MStlLeastSquarePlane::Distance(const MMPlaneFit& fit, const MStlPoint* p) const
{
    const double dx = double(p->x) - m_origin[0], dy = double(p->y) - m_origin[1], dz = double(p->z) - m_origin[2];
    const double d = fit.normal.x * dx + fit.normal.y * dy + fit.normal.z * dz + fit.offset;
    // A point on the fitted plane may come out a rounding error above it; that error grows
    // with the sizes of the terms summed.
    const double centroid =
        fit.count ? (std::fabs(fit.sumX) + std::fabs(fit.sumY) + std::fabs(fit.sumZ)) / fit.count : 0.0;
    // With dx = 1000, dy = dz = 0 and a centroid term of 500 the allowance is 1.5e-9, so a
    // distance of 1e-9 counts as 0 and passes even a maximum distance of 0. Negative distances are
    // returned unchanged, as they are below any maximum that is not negative.
    const double rounding = 1e-12 * (std::fabs(dx) + std::fabs(dy) + std::fabs(dz) + centroid);
    return d > 0 && d <= rounding ? 0.0 : d;
}

double MStlLeastSquarePlane::NormalDot(const MMPlaneFit& fit, const MStlTriangle* t)
{
    return fit.normal.x * t->normal[0] + fit.normal.y * t->normal[1] + fit.normal.z * t->normal[2];
}

void MStlLeastSquarePlane::Negate(MMPlaneFit& fit)
{
    fit.normal.x = -fit.normal.x;
    fit.normal.y = -fit.normal.y;
    fit.normal.z = -fit.normal.z;
    fit.offset = -fit.offset;
}

void MStlLeastSquarePlane::Grow(MStlTriangle* seed)
{
    if (!seed)
        return;
    if (!m_mesh)
        m_mesh = seed->GetMesh();
    MStlFansForWalk fans(m_mesh);
    MDominantAxisProjection projection = GetProjection();
    projection.SetFromTriangleNormal(seed);
    SetProjection(projection);
    Start(seed);
    // Distances are signed, so the side matters. This has to come before Run, because later trial
    // planes are turned to agree with m_fit and not with the seed.
    if (NormalDot(m_fit, seed) < 0)
        Negate(m_fit);
    Run();
}

void MStlLeastSquarePlane::Start(MStlTriangle* seed)
{
    m_fit = MMPlaneFit();
    m_trialFit = MMPlaneFit();
    m_trialAccepted = false;
    // The origin is set before the first AddToFit; moving it later would mix sums taken about two
    // different points.
    if (seed && seed->points[0]) {
        m_origin[0] = seed->points[0]->x;
        m_origin[1] = seed->points[0]->y;
        m_origin[2] = seed->points[0]->z;
    }
    MStlGrowBorderWithIntersectionTest::Start(seed);
    if (!seed)
        return;
    for (const MStlPoint* p : seed->points)
        if (p)
            AddToFit(m_fit, p);
    m_fit.ComputePlane();
}

bool MStlLeastSquarePlane::AcceptsWithTrial()
{
    // The trial works on a copy, so a refusal leaves m_fit as it was.
    m_trialFit = m_fit;
    AddToFit(m_trialFit, m_thirdPoint);
    m_trialFit.ComputePlane();
    // A fitted plane's normal may come out pointing either way. Without this turn the signed
    // distances and normal products below could change sign from one fit to the next.
    if (m_trialFit.normal.x * m_fit.normal.x + m_trialFit.normal.y * m_fit.normal.y +
            m_trialFit.normal.z * m_fit.normal.z <
        0)
        Negate(m_trialFit);
    // The tests are written as negated comparisons so that a NaN from a degenerate fit refuses the
    // candidate.
    if (!(Distance(m_trialFit, m_thirdPoint) <= m_maxDistance) || !(NormalDot(m_trialFit, m_candidate) >= m_minNormalDot))
        return false;
    // A refit tilts the plane for everything taken so far, so earlier points and triangles must
    // pass again. This makes each trial cost as much as the region is large, which m_pointLimit
    // keeps bounded.
    for (const MStlPoint* p : m_reachedPoints)
        if (!(Distance(m_trialFit, p) <= m_maxDistance))
            return false;
    for (const MStlTriangle* t : m_takenTriangles)
        if (!(NormalDot(m_trialFit, t) >= m_minNormalDot))
            return false;
    return true;
}

bool MStlLeastSquarePlane::FindCandidate()
{
    m_trialAccepted = false;
    if (!MStlGrowBorderWithIntersectionTest::FindCandidate())
        return false;
    bool accept;
    // With the default limit of 1000, a fit of 999 points is still refitted and one of 1000 is
    // not. Comparing in 64 bits keeps a negative limit below every count, which turns refitting
    // off; as an unsigned number it would be huge.
    if (m_case == CASE_NEW_POINT && int64_t(m_fit.count) < int64_t(m_pointLimit)) {
        accept = AcceptsWithTrial();
        m_trialAccepted = accept;
    } else {
        // The plane is settled for this step: the candidate alone is judged against it.
        accept = Distance(m_fit, m_thirdPoint) <= m_maxDistance && NormalDot(m_fit, m_candidate) >= m_minNormalDot;
    }
    if (!accept)
        m_case = CASE_REFUSED;
    return accept;
}

void MStlLeastSquarePlane::PointEntered(MStlPoint* p)
{
    // The flag is cleared with the copy, so one trial is taken over at most once, and a point
    // entering without an accepted trial leaves the plane alone.
    if (m_trialAccepted && p == m_thirdPoint) {
        m_fit = m_trialFit;
        m_trialAccepted = false;
    }
    MStlGrowBorderWithIntersectionTest::PointEntered(p);
}

void MStlLeastSquarePlane::GetPlane(double plane[4]) const
{
    plane[0] = m_fit.normal.x;
    plane[1] = m_fit.normal.y;
    plane[2] = m_fit.normal.z;
    // The fit is n.(p - origin) + offset = 0, so moving back to mesh coordinates subtracts
    // n.origin. With normal (0, 0, 1), offset 0 and an origin at z = 50, d becomes -50.
    plane[3] = m_fit.offset - (m_fit.normal.x * m_origin[0] + m_fit.normal.y * m_origin[1] + m_fit.normal.z * m_origin[2]);
}

void MStlLeastSquarePlane::MarkPlane(MStlTriangle* seed, double plane[4], int32_t maxDistance, float minNormalDot)
{
    MStlLeastSquarePlane grower;
    grower.SetMaxDistance(maxDistance);
    grower.SetMinNormalDot(minNormalDot);
    grower.SetTrackPoints(true);
    grower.SetTrackTriangles(true);
    grower.SetMarkTaken(true);
    grower.SetMarkedOnly(false);
    grower.SetIncludeHidden(false);
    if (seed) {
        grower.SetMesh(seed->GetMesh());
        ClearGrowState(grower, true);
        grower.Grow(seed);
        ClearGrowState(grower, true);
    }
    grower.GetPlane(plane);
    // All four values are divided, which keeps the plane the same: (0, 0, 2, -10) becomes (0, 0,
    // 1, -5). A zero normal is left as it is to avoid dividing by zero.
    const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (length > 0)
        for (int i = 0; i < 4; ++i)
            plane[i] /= length;
}

void MStlLeastSquarePlane::UnmarkPlane(MStlTriangle* seed, int32_t maxDistance, float minNormalDot)
{
    MStlBase* mesh = seed ? seed->GetMesh() : nullptr;
    if (!mesh || !mesh->GetMarking().IsMarked(seed))
        return;
    MStlLeastSquarePlane grower;
    grower.SetMesh(mesh);
    grower.SetMaxDistance(maxDistance);
    grower.SetMinNormalDot(minNormalDot);
    grower.SetTrackTriangles(true);
    grower.SetMarkedOnly(true);
    grower.SetTrackPoints(false);
    grower.SetMarkTaken(false);
    ClearGrowState(grower, true);
    grower.Grow(seed);
    ClearGrowState(grower, true);
    IStlMarkTriangles& marking = mesh->GetMarking();
    // Marks are removed after the growth has ended, because with SetMarkedOnly(true) the growth
    // itself depends on them.
    for (MStlTriangle* t : grower.GetTakenTriangles())
        marking.Unmark(t);
}
