#pragma once
// The primitives fitted to points by least squares: the objective of each is the mean
// squared residual of the points. A cylinder needs a start direction for its axis (set
// it before fitting); the others start from the points alone.
#include "kernel/geometry/solvers/MFittableEntity.h"

// A plane through P0 with unit normal N; parameters P0, N.
class CPlane : public MQuasiNewtonEntity {
public:
    CPlane();
    CPoint3 GetPoint() const { return Point3(0); }
    CPoint3 GetNormal() const { return Point3(3); }
    void SetPoint(const CPoint3& p) { SetPoint3(0, p); }
    void SetNormal(const CPoint3& n) { SetPoint3(3, n); }

    double Norm() const override;
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    double Evaluate() const override;
    void ConstrainDirection(MFittableEntity& v) const override;
    void NormaliseDirection() override;
    // P0 the centroid; N the consistently oriented sum of the fan normals about the first
    // point, unit length, or zero (invalid) when the points admit none.
    void InitStart() override;
    bool IsValid() const override;
    int32_t GetDegreesOfFreedom() const override { return 3; }

protected:
    void RawGradient(MFittableEntity& out) const override;
};

// A cylinder around the axis through A with unit direction D, radius r; parameters A, D, r.
// Only a free axis is turned by the fit, and only it guards its norm and objective against
// overflow.
template <class Base, bool FreeAxis>
class MCylinderEntity : public Base {
public:
    CPoint3 GetAxisPoint() const { return this->Point3(0); }
    CPoint3 GetAxis() const { return this->Point3(3); }
    double GetRadius() const { return this->m_x[6]; }
    void SetAxisPoint(const CPoint3& a) { this->SetPoint3(0, a); }
    void SetAxis(const CPoint3& d) { this->SetPoint3(3, d); }
    void SetRadius(double r) { this->m_x[6] = r; }

    double Norm() const override;
    double Evaluate() const override;
    void ConstrainDirection(MFittableEntity& v) const override;
    void NormaliseDirection() override;
    // A held axis leaves only the axis point across it and the radius free.
    int32_t GetDegreesOfFreedom() const override { return FreeAxis ? 5 : 3; }

protected:
    MCylinderEntity() : Base(7) { this->m_x[5] = 1.0; }
    void RawGradient(MFittableEntity& out) const override;
};

class CCylinder : public MCylinderEntity<MQuasiNewtonEntity, true> {
public:
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    // A and r from a fit with the axis held at the direction set by the caller.
    void InitStart() override;
};

// A cylinder whose axis direction the fit never changes (conjugate gradients only).
class CFixedAxisCylinder : public MCylinderEntity<MFittableEntity, false> {
public:
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    // D to unit length, then A the centroid and r the mean distance from the axis.
    void InitStart() override;
};

// A sphere around C with radius R; parameters C, R.
class CSphere : public MNewtonEntity {
public:
    CSphere();
    CPoint3 GetCentre() const { return Point3(0); }
    double GetRadius() const { return m_x[3]; }
    void SetCentre(const CPoint3& c) { SetPoint3(0, c); }
    void SetRadius(double r) { m_x[3] = r; }

    double Norm() const override;
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    double Evaluate() const override;
    void ConstrainDirection(MFittableEntity&) const override {}
    // The sphere through the points by linear least squares; for points in a plane or on a
    // line C the centroid and R the mean distance from it.
    void InitStart() override;
    int32_t GetDegreesOfFreedom() const override { return 4; }
    void GradientAndHessian(MFittableEntity& g, MFitMatrix& h) const override;

protected:
    void RawGradient(MFittableEntity& out) const override;
};
