#pragma once
// Light transform records and small matrices: the double rotation+translation
// exchanged with older code, the single-precision transform of the views and
// tools, and 3x3 / 2x2 double matrices.
#include "kernel/geometry/MMPoint.h"

class MMTransformMatrix;

class MMOrthoTransform {
public:
    double rotation[3][3] = {};
    double translation[3] = {};

    MMOrthoTransform() = default;
    MMOrthoTransform(const MMOrthoTransform&) = default;
    MMOrthoTransform& operator=(const MMOrthoTransform&) = default;

    virtual void Assign(const MMOrthoTransform& other);
    // Rows of a 3x4 matrix, row-major; column 3 is the translation.
    virtual void SetMatrix3x4(const double m[12]);
    virtual ~MMOrthoTransform() = default;
};

// A single-precision transform: p maps to linear.p + translation, with the
// inverse of `linear` kept alongside (never found by a general inversion).
// Angles are degrees.
struct MMFloatTransform {
    bool valid = false;
    float linear[3][3] = {};
    float inverseLinear[3][3] = {};
    float translation[3] = {};

    void SetIdentity();
    void SetFromMatrix(const MMTransformMatrix& m);
    MMTransformMatrix& ToMatrix(MMTransformMatrix& out) const;
    void Invert();
    // out = a after b (first b, then a).
    static void Compose(MMFloatTransform& out, const MMFloatTransform& a, const MMFloatTransform& b);
    // out = frame^-1 after a after frame.
    static void Conjugate(MMFloatTransform& out, const MMFloatTransform& a, const MMFloatTransform& frame);
    // linear = Rx(x).Ry(y).Rz(z), turning about (cx, cy, cz).
    void SetRotationZYX(float x, float y, float z, float cx, float cy, float cz);
    // Applies Rx(x).Ry(y).Rz(z) to the current linear part; translation untouched.
    void RotateZYX(float x, float y, float z);
    void SetRotationFromTo(const float from[3], const float to[3], const float centre[3]);
    void SetRotationFromTo(const float from[3], const float to[3], const float fallbackAxis[3], const float centre[3]);
    // The smallest turn of `from` into `to` (about from x to; about a perpendicular of `from`
    // when they are parallel or opposite) about the centre, built from the double vectors.
    // False, the transform unchanged, when either vector has zero length.
    bool SetRotationFromDirections(const MMPoint3d<double>& from, const MMPoint3d<double>& to,
                                   const MMPoint3d<double>& centre);
    // The turn about `axis` through the centre that takes `from` into `to`; only their parts
    // perpendicular to the axis count. False, the transform unchanged, when the axis or one
    // of those parts is shorter than 2^-26.
    bool SetRotationAboutAxis(const MMPoint3d<double>& centre, const MMPoint3d<double>& from,
                              const MMPoint3d<double>& to, const MMPoint3d<double>& axis);
    // linear = Rz(z).Ry(y).Rx(x): about x first, then y, then z (degrees), turning about the
    // centre; the inverse is built from the negated angles in the reverse order.
    void SetRotationFromAngles(float x, float y, float z, const float centre[3]);
    // A uniform mapping of one pixel rectangle onto another, centre to centre.
    void SetWindowMapping(float left1, float top1, float right1, float bottom1, float left2, float top2, float right2,
                          float bottom2);
    // Angles with m = Rx(x).Ry(y).Rz(z); m is reduced in place to the identity.
    static void GetAnglesF(float m[3][3], float& x, float& y, float& z);
};

// Float 3x3 helpers (row-major matrices).
void MultiplyF(float out[3], const float m[3][3], const float v[3]);
void MultiplyMatrixF(float out[3][3], const float a[3][3], const float b[3][3]);
// m = R_axis(degrees).m
void RotateMatrixF(int axis, float m[3][3], float degrees);
void RotateVectorF(int axis, float v[3], float degrees);
// The turn about `axis` (degrees) that zeroes one entry of the given column;
// column must differ from axis (0 otherwise).
float AxisAngleToZeroF(int axis, const float m[3][3], int column);
float AxisAngleToZeroF(int component, const float v[3], int axis);

// A unit vector perpendicular to (x, y, z) (threshold 2^-23 on y^2 + z^2).
void PerpendicularVectorD(double x, double y, double z, double& ox, double& oy, double& oz);

class MMatrix3x3 {
public:
    double m[3][3] = {};

    MMatrix3x3() = default;
    MMatrix3x3(const MMatrix3x3&) = default;
    MMatrix3x3& operator=(const MMatrix3x3&) = default;
    virtual ~MMatrix3x3() = default;

    void MultiplyVector(MMPoint3d<double>& out, const MMPoint3d<double>& v) const;
    // Eigenvalues (in the order of the cubic's roots) and unit eigenvectors of
    // a symmetric matrix.
    bool SymmetricEigen(double lambda[3], MMPoint3d<double> vectors[3]) const;
};

class MMatrix2x2 {
public:
    double m[2][2] = {};

    MMatrix2x2() = default;
    MMatrix2x2(const MMatrix2x2&) = default;
    MMatrix2x2& operator=(const MMatrix2x2&) = default;
    virtual ~MMatrix2x2() = default;
};
