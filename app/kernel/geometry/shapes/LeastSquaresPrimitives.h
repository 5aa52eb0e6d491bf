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
class CCylinder : public MQuasiNewtonEntity {
public:
    CCylinder();
    CPoint3 GetAxisPoint() const { return Point3(0); }
    CPoint3 GetAxis() const { return Point3(3); }
    double GetRadius() const { return m_x[6]; }
    void SetAxisPoint(const CPoint3& a) { SetPoint3(0, a); }
    void SetAxis(const CPoint3& d) { SetPoint3(3, d); }
    void SetRadius(double r) { m_x[6] = r; }

    double Norm() const override;
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    double Evaluate() const override;
    void ConstrainDirection(MFittableEntity& v) const override;
    void NormaliseDirection() override;
    // A and r from a fit with the axis held at the direction set by the caller.
    void InitStart() override;
    int32_t GetDegreesOfFreedom() const override { return 5; }

protected:
    void RawGradient(MFittableEntity& out) const override;
};

// A cylinder whose axis direction the fit never changes (conjugate gradients only).
class CFixedAxisCylinder : public MFittableEntity {
public:
    CFixedAxisCylinder();
    CPoint3 GetAxisPoint() const { return Point3(0); }
    CPoint3 GetAxis() const { return Point3(3); }
    double GetRadius() const { return m_x[6]; }
    void SetAxisPoint(const CPoint3& a) { SetPoint3(0, a); }
    void SetAxis(const CPoint3& d) { SetPoint3(3, d); }
    void SetRadius(double r) { m_x[6] = r; }

    double Norm() const override;
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    double Evaluate() const override;
    void ConstrainDirection(MFittableEntity& v) const override;
    void NormaliseDirection() override;
    // A the centroid, r the mean distance from the axis; then D to unit length.
    void InitStart() override;
    int32_t GetDegreesOfFreedom() const override { return 5; }

protected:
    void RawGradient(MFittableEntity& out) const override;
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
    // C the centroid, R the mean distance from it.
    void InitStart() override;
    int32_t GetDegreesOfFreedom() const override { return 4; }
    void GradientAndHessian(MFittableEntity& g, MFitMatrix& h) const override;

protected:
    void RawGradient(MFittableEntity& out) const override;
};
