/*
 * Implements the single-precision transform record, its float matrix helpers and a few small
 * double matrices. The record keeps the linear part and its inverse side by side, so inverting is
 * a swap and composing multiplies both, the inverses in reverse order. The rotation setters build
 * the linear part first, store or build its inverse, and then derive the translation that keeps
 * the chosen centre fixed. Code that changes the linear part must therefore change the inverse as
 * well, and must do so before the translation is worked out.
 */
#include "kernel/geometry/transforms/MMFloatTransform.h"

#include "kernel/geometry/solvers/MatrixSolvers.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The single-precision routines use this value of pi.
constexpr double kPiF = 3.14159265359;

double DegToRadF(double degrees)
{
    return degrees * kPiF / 180.0;
}
double RadToDegF(double radians)
{
    return radians * 180.0 / kPiF;
}

void SetIdentity3(float m[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = (i == j) ? 1.0f : 0.0f;
}

void Copy3(float out[3][3], const float in[3][3])
{
    std::memcpy(out, in, 9 * sizeof(float));
}

void Transpose3(float out[3][3], const float in[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = in[j][i];
}

// translation = c - linear.c
void TurnAbout(MMFloatTransform& t, const float c[3])
{
    float lc[3];
    // The linear part must already be final here. For a 90 degree turn about z and centre (1, 0,
    // 0), linear.c is (0, 1, 0) and the translation (1, -1, 0), which brings the centre back to
    // itself.
    MultiplyF(lc, t.linear, c);
    for (int i = 0; i < 3; ++i)
        t.translation[i] = c[i] - lc[i];
}

// Takes the transpose as the inverse, which holds for a pure rotation but not for a matrix with
// scale or shear. It is taken after narrowing, so both parts hold the same float values.
void StoreLinear(MMFloatTransform& t, const double r[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.linear[i][j] = static_cast<float>(r[i][j]);
    Transpose3(t.inverseLinear, t.linear);
}
} // namespace

// ---------------------------------------------------------------- MMOrthoTransform

void MMOrthoTransform::Assign(const MMOrthoTransform& other)
{
    std::memcpy(rotation, other.rotation, sizeof(rotation));
    std::memcpy(translation, other.translation, sizeof(translation));
}

void MMOrthoTransform::SetMatrix3x4(const double m[12])
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            rotation[i][j] = m[i * 4 + j];
        translation[i] = m[i * 4 + 3];
    }
}

// ---------------------------------------------------------------- float helpers

void MultiplyF(float out[3], const float m[3][3], const float v[3])
{
    // Gathered aside, so out may be the same array as v.
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    std::memcpy(out, r, sizeof(r));
}

void MultiplyMatrixF(float out[3][3], const float a[3][3], const float b[3][3])
{
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    Copy3(out, r);
}

// Multiplies from the left, so the new turn acts after whatever m already does. The axis must be
// 0, 1 or 2; the two rows it mixes follow it cyclically, for example rows 2 and 0 for axis 1,
// which gives all three axes the same turning sense.
void RotateMatrixF(int axis, float m[3][3], float degrees)
{
    const double a = DegToRadF(degrees);
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    for (int k = 0; k < 3; ++k) {
        // Both old entries are read before either row is overwritten.
        const float ri = m[i][k], rj = m[j][k];
        m[i][k] = c * ri - s * rj;
        m[j][k] = s * ri + c * rj;
    }
}

void RotateVectorF(int axis, float v[3], float degrees)
{
    const double a = DegToRadF(degrees);
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const float vi = v[i], vj = v[j];
    v[i] = c * vi - s * vj;
    v[j] = s * vi + c * vj;
}

namespace {
// Finds the turn about the axis, in degrees, that leaves component k positive and makes the other
// turning component zero. The arctangent fixes the angle only up to half a turn, so a half turn is
// added when component k would come out negative. Results therefore lie between -90 and 270 rather
// than within 180 either way.
float AngleToZero(int axis, int k, double mi, double mj)
{
    constexpr float kSmall = 1e-05f;
    constexpr double kHalfPiF = 1.5707963705062866; // pi/2 in single precision
    constexpr double kPiSingle = 3.1415927410125732;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    double e = 0.0;
    if (k == i) {
        // With mi = 1 and mj = 1 the arctangent gives -45 degrees, which already leaves mi
        // positive. With mi = -1 and mj = 0 the angle starts at 0 and becomes 180. The small-value
        // tests come first so that the quotient never divides by a near-zero mi.
        if (static_cast<float>(std::fabs(mj)) < kSmall)
            e = 0.0;
        else if (static_cast<float>(std::fabs(mi)) < kSmall)
            e = kHalfPiF;
        else
            e = std::atan(-mj / mi);
        if (std::cos(e) * mi - std::sin(e) * mj < 0.0)
            e += kPiSingle;
    } else if (k == j) {
        // The mirrored case, which clears mi and keeps mj: for mi = 1, mj = -1 the arctangent
        // gives -45 degrees, mj would end at -1.41, and the added half turn makes the result 135.
        if (static_cast<float>(std::fabs(mi)) < kSmall)
            e = 0.0;
        else if (static_cast<float>(std::fabs(mj)) < kSmall)
            e = kHalfPiF;
        else
            e = std::atan(mi / mj);
        if (std::sin(e) * mi + std::cos(e) * mj < 0.0)
            e += kPiSingle;
    } else {
        return 0.0f; // the column is the axis itself: no turn about it changes it
    }
    return static_cast<float>(RadToDegF(e));
}
} // namespace

// The entry in the row numbered like the column is the one kept; the remaining row's entry becomes
// zero.
float AxisAngleToZeroF(int axis, const float m[3][3], int column)
{
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    return AngleToZero(axis, column, m[i][column], m[j][column]);
}

// The argument order differs from the matrix overload: the kept component comes first and the axis
// last. Both are plain ints, so swapping them compiles without complaint.
float AxisAngleToZeroF(int component, const float v[3], int axis)
{
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    return AngleToZero(axis, component, v[i], v[j]);
}

void PerpendicularVectorD(double x, double y, double z, double& ox, double& oy, double& oz)
{
    const double yz = y * y + z * z;
    // The x axis has no usable y-z part, so vectors close to it are handled in the x-y plane
    // below. For (0, 3, 4) this branch gives (0, 0.8, -0.6).
    if (yz > 1.1920928955078125e-07) {
        const double r = std::sqrt(yz);
        ox = 0.0;
        oy = z / r;
        oz = -y / r;
        return;
    }
    const double r = std::sqrt(x * x + y * y);
    // Also reached by the zero vector, which thus yields the x axis instead of a division by zero.
    if (r == 0.0) {
        ox = 1.0;
        oy = 0.0;
        oz = 0.0;
        return;
    }
    ox = y / r;
    oy = -x / r;
    oz = 0.0;
}

// ---------------------------------------------------------------- MMFloatTransform

void MMFloatTransform::SetIdentity()
{
    valid = true;
    SetIdentity3(linear);
    SetIdentity3(inverseLinear);
    translation[0] = translation[1] = translation[2] = 0.0f;
}

void MMFloatTransform::SetFromMatrix(const MMTransformMatrix& m)
{
    valid = true;
    float f[16];
    m.GetMatrix(f);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            linear[i][j] = f[i * 4 + j];
        translation[i] = f[i * 4 + 3];
    }
    // The inverse is read from an inverted copy, so m itself is untouched. Just its 3x3 part is
    // kept, since the record holds no inverse translation.
    MMTransformMatrix inv(m);
    inv.Invert();
    inv.GetMatrix(f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            inverseLinear[i][j] = f[i * 4 + j];
}

MMTransformMatrix& MMFloatTransform::ToMatrix(MMTransformMatrix& out) const
{
    // SetFromOrtho adds its translation to the one already in the matrix, so whatever out held
    // must be cleared first. The valid flag is not carried over.
    out.SetIdentity();
    MMOrthoTransform o;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            o.rotation[i][j] = linear[i][j];
        o.translation[i] = translation[i];
    }
    out.SetFromOrtho(o);
    return out;
}

void MMFloatTransform::Invert()
{
    valid = true;
    float t[3];
    // Solving q = linear.p + t for p gives inverse.q - inverse.t, so the new translation needs the
    // old inverse and is computed before the swap.
    MultiplyF(t, inverseLinear, translation);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            std::swap(linear[i][j], inverseLinear[i][j]);
    for (int i = 0; i < 3; ++i)
        translation[i] = -t[i];
}

void MMFloatTransform::Compose(MMFloatTransform& out, const MMFloatTransform& a, const MMFloatTransform& b)
{
    // Built aside, so that out may also be one of the inputs.
    MMFloatTransform r;
    r.valid = true;
    // a(b(p)) expands to a.linear.(b.linear.p + b.translation) + a.translation, so b's translation
    // passes through a's linear part.
    MultiplyF(r.translation, a.linear, b.translation);
    for (int i = 0; i < 3; ++i)
        r.translation[i] += a.translation[i];
    MultiplyMatrixF(r.linear, a.linear, b.linear);
    MultiplyMatrixF(r.inverseLinear, b.inverseLinear, a.inverseLinear);
    out = r;
}

void MMFloatTransform::Conjugate(MMFloatTransform& out, const MMFloatTransform& a, const MMFloatTransform& frame)
{
    MMFloatTransform r;
    r.valid = true;
    float tmp[3][3];
    MultiplyMatrixF(tmp, frame.inverseLinear, a.linear);
    MultiplyMatrixF(r.linear, tmp, frame.linear);
    // The inverse of frame^-1.a.frame is frame^-1.a^-1.frame, so the inverse part goes through the
    // same product instead of an inversion.
    MultiplyMatrixF(tmp, frame.inverseLinear, a.inverseLinear);
    MultiplyMatrixF(r.inverseLinear, tmp, frame.linear);
    float v[3];
    // Follows the frame's origin through a, takes the offset from that origin, and expresses it in
    // the frame's own axes.
    MultiplyF(v, a.linear, frame.translation);
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] + a.translation[i] - frame.translation[i];
    MultiplyF(r.translation, frame.inverseLinear, v);
    out = r;
}

namespace {
// Three turns about coordinate axes, axes[0] applied first, about the centre; the inverse
// from the negated turns in the reverse order.
void SetAxisTurns(MMFloatTransform& t, const int axes[3], const float degrees[3], const float centre[3])
{
    t.SetIdentity();
    for (int i = 0; i < 3; ++i)
        RotateMatrixF(axes[i], t.linear, degrees[i]);
    // RotateMatrixF multiplies from the left, so undoing the last turn first leaves the inverse of
    // the first turn leftmost, as the reversed product requires.
    for (int i = 2; i >= 0; --i)
        RotateMatrixF(axes[i], t.inverseLinear, -degrees[i]);
    TurnAbout(t, centre);
}
} // namespace

void MMFloatTransform::SetRotationZYX(float x, float y, float z, float cx, float cy, float cz)
{
    // The arguments come as x, y, z but the z turn is applied first, so the angles are reordered
    // together with their axes.
    const int axes[3] = {2, 1, 0};
    const float degrees[3] = {z, y, x};
    const float c[3] = {cx, cy, cz};
    SetAxisTurns(*this, axes, degrees, c);
}

void MMFloatTransform::RotateZYX(float x, float y, float z)
{
    valid = true;
    RotateMatrixF(2, linear, z);
    RotateMatrixF(1, linear, y);
    RotateMatrixF(0, linear, x);
    // The inverse of R.L is L^-1.R^-1: the inverse turns go on the right, so
    // the record stays consistent whatever it held before.
    float r[3][3];
    SetIdentity3(r);
    RotateMatrixF(0, r, -x);
    RotateMatrixF(1, r, -y);
    RotateMatrixF(2, r, -z);
    // The output is also an input here, which works because MultiplyMatrixF builds its product
    // aside.
    MultiplyMatrixF(inverseLinear, inverseLinear, r);
}

namespace {
// The smallest rotation of u into v; false for a zero vector.
bool RotationMatrixFromTo(MMPoint3d<double> u, MMPoint3d<double> v, double r[3][3])
{
    if (VectorLength(u) == 0.0 || VectorLength(v) == 0.0)
        return false;
    NormalizeIfNonZero(u);
    NormalizeIfNonZero(v);
    MMPoint3d<double> k = Cross(u, v);
    // The cross product vanishes for parallel and for opposite vectors, so it gives no axis. Any
    // perpendicular of u serves: the product below then yields the identity or a half turn.
    if (VectorLength2(k) < 2.220446049250313e-15)
        PerpendicularVectorD(u.x, u.y, u.z, k.x, k.y, k.z);
    else
        NormalizeIfNonZero(k);
    const MMPoint3d<double> vk = Cross(v, k), uk = Cross(u, k);
    // Sums three outer products that carry the orthonormal basis k, u, u x k onto k, v, v x k. For
    // u = x and v = y, k is z and the sum is the 90 degree turn about z.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = k[i] * k[j] + v[i] * u[j] + vk[i] * uk[j];
    return true;
}

// Rodrigues' rotation by the angle (cos, sin) about the unit axis k.
void AxisRotationMatrix(const MMPoint3d<double>& k, double cosT, double sinT, double r[3][3])
{
    const double g = 1.0 - cosT;
    const double m[3][3] = {
        {cosT + g * k.x * k.x, g * k.x * k.y - sinT * k.z, g * k.x * k.z + sinT * k.y},
        {g * k.x * k.y + sinT * k.z, cosT + g * k.y * k.y, g * k.y * k.z - sinT * k.x},
        {g * k.x * k.z - sinT * k.y, g * k.y * k.z + sinT * k.x, cosT + g * k.z * k.z},
    };
    std::memcpy(r, m, sizeof(m));
}

void TurnAboutDouble(MMFloatTransform& t, const MMPoint3d<double>& centre)
{
    const float c[3] = {static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.z)};
    TurnAbout(t, c);
}
} // namespace

void MMFloatTransform::SetRotationFromTo(const float from[3], const float to[3], const float centre[3])
{
    double r[3][3];
    // A zero vector leaves the whole record alone, its valid flag included.
    if (!RotationMatrixFromTo(MMPoint3d<double>(from[0], from[1], from[2]), MMPoint3d<double>(to[0], to[1], to[2]),
                              r))
        return;
    valid = true;
    StoreLinear(*this, r);
    TurnAbout(*this, centre);
}

bool MMFloatTransform::SetRotationFromDirections(const MMPoint3d<double>& from, const MMPoint3d<double>& to,
                                                 const MMPoint3d<double>& centre)
{
    double r[3][3];
    if (!RotationMatrixFromTo(from, to, r))
        return false;
    valid = true;
    StoreLinear(*this, r);
    TurnAboutDouble(*this, centre);
    return true;
}

bool MMFloatTransform::SetRotationAboutAxis(const MMPoint3d<double>& centre, const MMPoint3d<double>& from,
                                            const MMPoint3d<double>& to, const MMPoint3d<double>& axis)
{
    MMPoint3d<double> k = axis;
    if (!NormalizeVector(k))
        return false;
    // Removes the parts along the axis, which the turn cannot change. About z, from (1, 0, 5) and
    // to (0, 2, -1) reduce to x and y and give 90 degrees.
    MMPoint3d<double> f = from - k * DotProduct(from, k), g = to - k * DotProduct(to, k);
    if (!NormalizeVector(f) || !NormalizeVector(g))
        return false;
    // The angle from atan2, so that cos and sin stay a unit pair.
    const double angle = std::atan2(DotProduct(k, Cross(f, g)), DotProduct(f, g));
    double r[3][3];
    AxisRotationMatrix(k, std::cos(angle), std::sin(angle), r);
    valid = true;
    StoreLinear(*this, r);
    TurnAboutDouble(*this, centre);
    return true;
}

void MMFloatTransform::SetRotationFromAngles(float x, float y, float z, const float centre[3])
{
    const int axes[3] = {0, 1, 2};
    const float degrees[3] = {x, y, z};
    SetAxisTurns(*this, axes, degrees, centre);
}

void MMFloatTransform::SetRotationFromTo(const float from[3], const float to[3], const float fallbackAxis[3],
                                         const float centre[3])
{
    MMPoint3d<double> u(from[0], from[1], from[2]), v(to[0], to[1], to[2]);
    if (VectorLength(u) == 0.0 || VectorLength(v) == 0.0)
        return;
    NormalizeIfNonZero(u);
    NormalizeIfNonZero(v);
    // Rounding can push the product of two unit vectors just past 1, and the square root below
    // would then be taken of a negative number.
    const double cosT = std::clamp(DotProduct(u, v), -1.0, 1.0);
    const double sinT = std::sqrt(1.0 - cosT * cosT);
    MMPoint3d<double> k = Cross(u, v);
    // Reached when the vectors are exactly parallel or opposite. For opposite ones the fallback
    // must be perpendicular to from, or the half turn will not end on to.
    if (VectorLength(k) == 0.0)
        k = MMPoint3d<double>(fallbackAxis[0], fallbackAxis[1], fallbackAxis[2]);
    NormalizeIfNonZero(k);
    double r[3][3];
    AxisRotationMatrix(k, cosT, sinT, r);
    valid = true;
    StoreLinear(*this, r);
    TurnAbout(*this, centre);
}

void MMFloatTransform::SetWindowMapping(float left1, float top1, float right1, float bottom1, float left2, float top2,
                                        float right2, float bottom2)
{
    // The edges are inclusive pixel numbers, so 0 to 99 counts as 100 pixels.
    float sx = (right2 - left2 + 1.0f) / (right1 - left1 + 1.0f);
    float sy = (bottom2 - top2 + 1.0f) / (bottom1 - top1 + 1.0f);
    // Both axes take the smaller magnitude and keep their own sign, so the picture keeps its
    // proportions and a flipped axis stays flipped. Factors 2 and 0.5 both become 0.5.
    if (std::fabs(sy) > std::fabs(sx))
        sy = (sy < 0.0f) ? -std::fabs(sx) : std::fabs(sx);
    else
        sx = (sx < 0.0f) ? -std::fabs(sy) : std::fabs(sy);
    valid = true;
    std::memset(linear, 0, sizeof(linear));
    std::memset(inverseLinear, 0, sizeof(inverseLinear));
    linear[0][0] = sx;
    linear[1][1] = sy;
    // The depth factor takes the magnitude, so flipping an axis on screen does not flip depth.
    linear[2][2] = std::fabs(sx);
    inverseLinear[0][0] = 1.0f / sx;
    inverseLinear[1][1] = 1.0f / sy;
    inverseLinear[2][2] = 1.0f / std::fabs(sx);
    const float c1[3] = {(left1 + right1) / 2.0f, (top1 + bottom1) / 2.0f, 0.0f};
    const float c2[3] = {(left2 + right2) / 2.0f, (top2 + bottom2) / 2.0f, 0.0f};
    float lc[3];
    MultiplyF(lc, linear, c1);
    for (int i = 0; i < 3; ++i)
        translation[i] = c2[i] - lc[i];
}

void MMFloatTransform::GetAnglesF(float m[3][3], float& x, float& y, float& z)
{
    // Undoes the turns one after another. The first two bring column 2 onto z, and the third then
    // brings column 1 onto y. Since Rz(e).Ry(c).Rx(a).m is the identity, m is the product of the
    // negated turns. The caller's matrix is consumed, so pass a copy if it is needed later.
    const float a = AxisAngleToZeroF(0, m, 2);
    RotateMatrixF(0, m, a);
    const float c = AxisAngleToZeroF(1, m, 2);
    RotateMatrixF(1, m, c);
    const float e = AxisAngleToZeroF(2, m, 1);
    RotateMatrixF(2, m, e);
    x = -a;
    y = -c;
    z = -e;
}

// ---------------------------------------------------------------- MMatrix3x3

void MMatrix3x3::MultiplyVector(MMPoint3d<double>& out, const MMPoint3d<double>& v) const
{
    const MMPoint3d<double> r(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                              m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                              m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    out = r;
}

bool MMatrix3x3::SymmetricEigen(double lambda[3], MMPoint3d<double> vectors[3]) const
{
    // The eigenvectors are found from the eigenvalues, so a failure here returns before any vector
    // is written.
    if (!GetSymmetricEigenvalues(*this, lambda))
        return false;
    return GetSymmetricEigenvectors(*this, lambda, vectors);
}
