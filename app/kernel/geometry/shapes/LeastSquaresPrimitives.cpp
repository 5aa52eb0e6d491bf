#include "kernel/geometry/shapes/LeastSquaresPrimitives.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/solvers/MatrixSolvers.h"

namespace {

constexpr double kHuge = 1.7976931348623157e308;
// The smallest normal float: a shorter normal counts as none.
constexpr double kTinyNormal = 1.1754943508222875e-38;
// A third of the largest float: a cylinder parameter beyond it makes the norm huge.
constexpr double kNormLimit = 1.1342744887950962e38;
// sqrt(kHuge): a residual beyond it would overflow its square.
constexpr double kResidualLimit = 1.3407807929942596e154;
// The least distance from the centre the sphere's derivatives divide by.
constexpr double kCentreDistance = 1e-7;

CPoint3 Centroid(const CPointList& points)
{
    return points.empty() ? CPoint3() : points.SumPoints() / double(points.size());
}

// Divides the three parameters from i by their length, when they have one.
void NormaliseAt(std::array<double, MFittableEntity::kMaxParameters>& x, size_t i)
{
    const double l = GuardedLength(CPoint3(x[i], x[i + 1], x[i + 2]));
    if (l > 0 && l < kHuge)
        for (size_t k = i; k < i + 3; ++k)
            x[k] /= l;
}

double CylinderValue(const CPointList* points, const CPoint3& a, const CPoint3& d, double r, bool guard)
{
    if (!points || points->empty())
        return 0.0;
    double sum = 0;
    for (const CPoint3& p : *points) {
        const double e = GuardedLength(GuardedCross(p - a, d)) - r;
        if (guard && std::fabs(e) > kResidualLimit)
            return kHuge;
        sum += e * e;
    }
    return sum / double(points->size());
}

void CylinderGradient(const CPointList* points, const CPoint3& a, const CPoint3& d, double r, bool freeAxis,
                      CPoint3& ga, CPoint3& gd, double& gr)
{
    ga = gd = CPoint3();
    gr = 0;
    if (!points || points->empty())
        return;
    for (const CPoint3& p : *points) {
        const CPoint3 w = p - a;
        const CPoint3 c = GuardedCross(w, d);
        const double dist = GuardedLength(c);
        gr += r - dist;
        // On the axis the direction towards the point is undefined: no pull either way.
        if (!(dist > 0))
            continue;
        const double k = (dist - r) / dist;
        ga = ga + GuardedCross(c, d) * k;
        if (freeAxis)
            gd = gd + GuardedCross(c, w) * k;
    }
    const double s = 2.0 / double(points->size());
    ga = ga * s;
    gd = gd * s;
    gr *= s;
}

// Removes from v's direction part (from 3) its component along the unit direction, and
// from its point part (from 0) the component along it too.
void ConstrainAxis(MFittableEntity& v, const CPoint3& d)
{
    const CPoint3 va(v[0], v[1], v[2]), vd(v[3], v[4], v[5]);
    const CPoint3 a = va - d * DotProduct(va, d), b = vd - d * DotProduct(vd, d);
    v[0] = a.x, v[1] = a.y, v[2] = a.z;
    v[3] = b.x, v[4] = b.y, v[5] = b.z;
}

double CylinderNorm(const CPoint3& a, const CPoint3& d, double r, bool guard)
{
    const double la = GuardedLength(a), ld = GuardedLength(d), lr = std::fabs(r);
    if (guard && (la > kNormLimit || ld > kNormLimit || lr > kNormLimit))
        return kHuge;
    return la + ld + lr;
}

} // namespace

// ---- plane ----

CPlane::CPlane() : MQuasiNewtonEntity(6) { m_x[5] = 1.0; }

std::unique_ptr<MTargetFunctionParameter> CPlane::Clone() const { return std::make_unique<CPlane>(*this); }

double CPlane::Norm() const { return GuardedLength(GetNormal()) + GuardedLength(GetPoint()); }

bool CPlane::IsValid() const { return GuardedLength(GetNormal()) > kTinyNormal; }

double CPlane::Evaluate() const
{
    if (!m_points || m_points->empty())
        return 0.0;
    const CPoint3 p0 = GetPoint(), n = GetNormal();
    double sum = 0;
    for (const CPoint3& p : *m_points) {
        const double e = DotProduct(p0 - p, n);
        sum += e * e;
    }
    return sum / double(m_points->size());
}

void CPlane::RawGradient(MFittableEntity& out) const
{
    const CPoint3 p0 = GetPoint(), n = GetNormal();
    double sum = 0;
    CPoint3 gn;
    const size_t count = PointCount();
    if (count)
        for (const CPoint3& p : *m_points) {
            const double e = DotProduct(p0 - p, n);
            sum += e;
            gn = gn + (p0 - p) * e;
        }
    const double s = count ? 2.0 / double(count) : 0.0;
    const CPoint3 gp = n * (s * sum);
    gn = gn * s;
    out[0] = gp.x, out[1] = gp.y, out[2] = gp.z;
    out[3] = gn.x, out[4] = gn.y, out[5] = gn.z;
}

void CPlane::ConstrainDirection(MFittableEntity& v) const
{
    // Only the point's move across the plane changes it.
    const CPoint3 n = GetNormal();
    const CPoint3 vp(v[0], v[1], v[2]), vn(v[3], v[4], v[5]);
    const CPoint3 a = n * DotProduct(vp, n), b = vn - n * DotProduct(vn, n);
    v[0] = a.x, v[1] = a.y, v[2] = a.z;
    v[3] = b.x, v[4] = b.y, v[5] = b.z;
}

void CPlane::NormaliseDirection() { NormaliseAt(m_x, 3); }

void CPlane::InitStart()
{
    const CPointList& points = *m_points;
    SetPoint(Centroid(points));
    CPoint3 n;
    // The fan normals about the first point, each turned to agree with the sum so far.
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        const CPoint3 c = GuardedCross(points[k] - points[0], points[k + 1] - points[0]);
        if (k == 1 || DotProduct(c, n) > 0)
            n = n + c;
        else
            n = n - c;
    }
    const double l = GuardedLength(n);
    SetNormal(l > kTinyNormal ? n / l : CPoint3());
}

// ---- cylinders ----

template <class Base, bool FreeAxis>
double MCylinderEntity<Base, FreeAxis>::Norm() const
{
    return CylinderNorm(GetAxisPoint(), GetAxis(), GetRadius(), FreeAxis);
}

template <class Base, bool FreeAxis>
double MCylinderEntity<Base, FreeAxis>::Evaluate() const
{
    return CylinderValue(this->m_points, GetAxisPoint(), GetAxis(), GetRadius(), FreeAxis);
}

template <class Base, bool FreeAxis>
void MCylinderEntity<Base, FreeAxis>::RawGradient(MFittableEntity& out) const
{
    CPoint3 ga, gd;
    double gr;
    CylinderGradient(this->m_points, GetAxisPoint(), GetAxis(), GetRadius(), FreeAxis, ga, gd, gr);
    out[0] = ga.x, out[1] = ga.y, out[2] = ga.z;
    out[3] = gd.x, out[4] = gd.y, out[5] = gd.z;
    out[6] = gr;
}

template <class Base, bool FreeAxis>
void MCylinderEntity<Base, FreeAxis>::ConstrainDirection(MFittableEntity& v) const
{
    ConstrainAxis(v, GetAxis());
}

template <class Base, bool FreeAxis>
void MCylinderEntity<Base, FreeAxis>::NormaliseDirection()
{
    NormaliseAt(this->m_x, 3);
}

template class MCylinderEntity<MQuasiNewtonEntity, true>;
template class MCylinderEntity<MFittableEntity, false>;

std::unique_ptr<MTargetFunctionParameter> CCylinder::Clone() const { return std::make_unique<CCylinder>(*this); }

void CCylinder::InitStart()
{
    CFixedAxisCylinder fixed;
    fixed.SetAxis(GetAxis());
    fixed.Fit(*m_points, 0.001, false);
    SetAxisPoint(fixed.GetAxisPoint());
    SetRadius(fixed.GetRadius());
}

std::unique_ptr<MTargetFunctionParameter> CFixedAxisCylinder::Clone() const
{
    return std::make_unique<CFixedAxisCylinder>(*this);
}

void CFixedAxisCylinder::InitStart()
{
    // Unit length first: a longer axis from the caller would scale the distances with it.
    NormaliseAt(m_x, 3);
    const CPointList& points = *m_points;
    const CPoint3 a = Centroid(points), d = GetAxis();
    SetAxisPoint(a);
    double sum = 0;
    for (const CPoint3& p : points)
        sum += GuardedLength(GuardedCross(p - a, d));
    SetRadius(points.empty() ? 0.0 : sum / double(points.size()));
}

// ---- sphere ----

CSphere::CSphere() : MNewtonEntity(4) {}

std::unique_ptr<MTargetFunctionParameter> CSphere::Clone() const { return std::make_unique<CSphere>(*this); }

double CSphere::Norm() const
{
    const CPoint3 c = GetCentre();
    const double r = GetRadius();
    return std::sqrt(DotProduct(c, c) + r * r);
}

double CSphere::Evaluate() const
{
    if (!m_points || m_points->empty())
        return 0.0;
    const CPoint3 c = GetCentre();
    const double r = GetRadius();
    double sum = 0;
    for (const CPoint3& p : *m_points) {
        const double e = GuardedLength(p - c) - r;
        sum += e * e;
    }
    return sum / double(m_points->size());
}

void CSphere::RawGradient(MFittableEntity& out) const
{
    const CPoint3 c = GetCentre();
    const double r = GetRadius();
    CPoint3 gc;
    double gr = 0;
    const size_t count = PointCount();
    if (count)
        for (const CPoint3& p : *m_points) {
            const CPoint3 w = p - c;
            const double length = GuardedLength(w);
            const double e = length - r;
            gc = gc + w * (e / std::max(length, kCentreDistance));
            gr += e;
        }
    const double s = count ? -2.0 / double(count) : 0.0;
    out[0] = gc.x * s, out[1] = gc.y * s, out[2] = gc.z * s;
    out[3] = gr * s;
}

void CSphere::GradientAndHessian(MFittableEntity& g, MFitMatrix& h) const
{
    Gradient(g);
    h.k = 4;
    h.a.fill(0.0);
    const CPoint3 c = GetCentre();
    const double r = GetRadius();
    const size_t count = PointCount();
    if (count == 0)
        return;
    for (const CPoint3& p : *m_points) {
        const CPoint3 w = p - c;
        const double length = GuardedLength(w);
        const double delta = std::max(length, kCentreDistance);
        const double e = length - r;
        const double wv[3] = {w.x, w.y, w.z};
        const double outer = r / (delta * delta * delta);
        for (size_t i = 0; i < 3; ++i) {
            for (size_t j = 0; j < 3; ++j)
                h(i, j) += outer * wv[i] * wv[j] + (i == j ? e / delta : 0.0);
            h(i, 3) += wv[i] / delta;
        }
    }
    const double s = 2.0 / double(count);
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j)
            h(i, j) *= s;
        h(i, 3) *= s;
        h(3, i) = h(i, 3);
    }
    h(3, 3) = 2.0;
}

namespace {

// The sphere |q|^2 = 2 c.q + k through the points q (taken about their centroid) by linear
// least squares: exact for points on a sphere however small a cap they cover, where the
// centroid lies next to the cap and the Newton steps from it wander off. False when the
// points lie in a plane or on a line (no such sphere) or the equations cannot be solved.
bool AlgebraicSphere(const CPointList& points, const CPoint3& centroid, CPoint3& centre, double& radius)
{
    if (points.size() < 4)
        return false;
    double n[4][4] = {}, b[4] = {};
    for (const CPoint3& p : points) {
        const CPoint3 q = p - centroid;
        const double row[4] = {2 * q.x, 2 * q.y, 2 * q.z, 1.0}, rhs = DotProduct(q, q);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                n[i][j] += row[i] * row[j];
            b[i] += row[i] * rhs;
        }
    }
    MGeneralMatrix a(4, 4);
    double largest = 0;
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j) {
            a.Element(i, j) = n[i][j];
            largest = std::max(largest, std::fabs(n[i][j]));
        }
    if (!(largest > 0) || !(largest < kHuge))
        return false;
    // Scaled to order one, so the solver's absolute pivot limit tells a plane from a cap.
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            a.Element(i, j) /= largest;
    std::vector<double> x(b, b + 4);
    for (double& v : x)
        v /= largest;
    MLUMatrix lu;
    if (!LUDecompose(a, lu) || !SolveFactorised(x, lu))
        return false;
    const CPoint3 c(x[0], x[1], x[2]);
    const double r2 = x[3] + DotProduct(c, c);
    if (!(r2 > 0) || !(r2 < kHuge))
        return false;
    centre = centroid + c;
    radius = std::sqrt(r2);
    return true;
}

} // namespace

void CSphere::InitStart()
{
    const CPoint3 c = Centroid(*m_points);
    CPoint3 centre;
    double radius = 0;
    if (AlgebraicSphere(*m_points, c, centre, radius)) {
        SetCentre(centre);
        SetRadius(radius);
        return;
    }
    SetCentre(c);
    SetRadius(m_points->MeanDistance(c));
}
