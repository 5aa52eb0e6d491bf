/*
 * Implements the transform base class and its 4x4 matrix form, together with pooled allocation and
 * some helpers on whole transforms. Matrices are row-major and act on column vectors, with the
 * translation in entries 3, 7 and 11. Each matrix carries its inverse, a kind and a projective
 * flag. Setters write the entries, then call Update to classify them, then ComputeInverse, which
 * picks its method by kind; that order matters. Multiplication instead updates the inverse by
 * multiplying the stored inverses in reverse order.
 */
#include "kernel/geometry/transforms/MMTransform.h"

#include "common/memory/SizeMappedAllocator.h"

#include "kernel/geometry/transforms/MMFloatTransform.h"
#include "kernel/geometry/transforms/MMTransformStack.h"
#include "kernel/geometry/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// ---------------------------------------------------------------- allocator

// Transforms are many, small and of few sizes: they come from the shared transforms pool.
void* MMTransformAllocator::Allocate(std::size_t size) noexcept
{
    // The pool takes an unsigned int, so a larger size would be cut to a small one and yield a
    // block that is too short.
    if (size > 0xFFFFFFFFu)
        return nullptr;
    // Allocate is noexcept, so exhaustion is reported as null here; operator new turns that null
    // back into bad_alloc.
    try {
        return g_mmtransforms_hvn_memory_allocator.NewObject(static_cast<unsigned int>(size));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void MMTransformAllocator::Release(void* p, std::size_t) noexcept
{
    g_mmtransforms_hvn_memory_allocator.ReleaseObject(p);
}

void* MMTransformAllocator::operator new(std::size_t size)
{
    void* p = Allocate(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void MMTransformAllocator::operator delete(void* p, std::size_t size) noexcept
{
    Release(p, size);
}

// ---------------------------------------------------------------- MMTransform

bool MMTransform::GetMatrix(double m[16]) const
{
    // Goes through the float overload, so the doubles carry single precision only. CopyMatrix
    // hands out the full values.
    float f[16] = {};
    const bool ok = GetMatrix(f);
    for (int i = 0; i < 16; ++i)
        m[i] = f[i];
    return ok;
}

bool MMTransform::TransformPoints(std::vector<MMPoint3d<double>>& out, const std::vector<MMPoint3d<double>>& in) const
{
    // out must be a different list from in, because it is emptied before in is read. If a point
    // fails, the ones before it are already filled in.
    out.clear();
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        if (!Transform(out[i], in[i], false))
            return false;
    return true;
}

bool MMTransform::TransformPoints(std::vector<MMPoint3d<double>>& points) const
{
    for (auto& p : points)
        Transform(p, p, false);
    return true;
}

MMPoint3d<float> MMTransform::Transformed(const MMPoint3d<float>& in, bool isVector) const
{
    MMPoint3d<double> out;
    // The result is returned by value, which leaves no room for a flag, so a failed transform is
    // thrown as an exception.
    if (!Transform(out, MMPoint3d<double>(in), isVector))
        throw MMTransformException{4};
    return MMPoint3d<float>(out);
}

MMPoint3d<double> MMTransform::Transformed(const MMPoint3d<double>& in, bool isVector) const
{
    MMPoint3d<double> out;
    if (!Transform(out, in, isVector))
        throw MMTransformException{4};
    return out;
}

bool MMTransform::TransformPointList(std::vector<MMPoint3d<double>>& out,
                                     const std::vector<MMPoint3d<double>>& in) const
{
    return TransformPoints(out, in);
}

bool MMTransform::TransformTriangle(MMTriangleImages& out, const MMPoint3d<double> in[3]) const
{
    for (auto& list : out.lists)
        list.clear();
    MMPoint3d<double> images[3];
    bool ok = true;
    // Stops at the first failing corner, yet every one of the three lists still receives a point
    // below. Only the return value tells whether the images are meaningful.
    for (int k = 0; k < 3 && ok; ++k)
        ok = Transform(images[k], in[k], false);
    for (int k = 0; k < 3; ++k)
        out.lists[k].push_back(images[k]);
    return ok;
}

// ---------------------------------------------------------------- helpers

namespace {
constexpr double kKindEps = 2.220446049250313e-15; // ten times the double epsilon
constexpr double kKindDelta = 2.220446049250313e-16; // the double epsilon

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// out = a.b for row-major 4x4 matrices (out may alias neither).
void Multiply4(double out[16], const double a[16], const double b[16])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                             a[i * 4 + 3] * b[3 * 4 + j];
}

bool BottomRowIsAffine(const double m[16])
{
    // Compared exactly: the slightest deviation makes the matrix projective, and each point is
    // then divided by its own w.
    return m[12] == 0.0 && m[13] == 0.0 && m[14] == 0.0 && m[15] == 1.0;
}

bool IsExactIdentity(const double m[16])
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != kIdentity[i])
            return false;
    return true;
}

bool IsNearTranslation(const double m[16])
{
    // Checks the first three columns and the corner entry; the other three entries of the last
    // column are the translation and may hold anything.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(m[r * 4 + c] - kIdentity[r * 4 + c]) < kKindEps))
                return false;
    return std::fabs(m[15] - 1.0) < kKindEps;
}

bool OffDiagonalZero(const double m[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (r != c && m[r * 4 + c] != 0.0)
                return false;
    return true;
}

double ColumnLength2(const double m[16], int c)
{
    return m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c];
}

double RowDot(const double m[16], int r1, int r2)
{
    return m[r1 * 4] * m[r2 * 4] + m[r1 * 4 + 1] * m[r2 * 4 + 1] + m[r1 * 4 + 2] * m[r2 * 4 + 2];
}

bool RowsOrthogonal(const double m[16], double tol)
{
    return std::fabs(RowDot(m, 0, 1)) < tol && std::fabs(RowDot(m, 0, 2)) < tol && std::fabs(RowDot(m, 1, 2)) < tol;
}

bool IsRigid(const double m[16])
{
    // A mirrored rotation passes too, as its columns also have unit length. That does no harm to
    // the inverse, since the transpose inverts it as well.
    for (int c = 0; c < 3; ++c)
        if (!(std::fabs(ColumnLength2(m, c) - 1.0) < kKindEps))
            return false;
    return RowsOrthogonal(m, kKindEps) && BottomRowIsAffine(m);
}

bool IsSimilarity(const double m[16])
{
    const double l0 = ColumnLength2(m, 0);
    if (!(std::fabs(ColumnLength2(m, 1) - l0) < kKindDelta) || !(std::fabs(ColumnLength2(m, 2) - l0) < kKindDelta))
        return false;
    if (!RowsOrthogonal(m, kKindDelta))
        return false;
    // A translation rules this kind out, so a scaled rotation that also moves points is classed as
    // general.
    return m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0 && BottomRowIsAffine(m);
}

// out = m applied to p (point or vector), with the projective division.
inline void Apply(const double m[16], bool projective, MMPoint3d<double>& out, const MMPoint3d<double>& in,
                  bool isVector)
{
    // The input is copied first, so out and in may be the same point.
    const double x = in.x, y = in.y, z = in.z;
    double ox = m[0] * x + m[1] * y + m[2] * z;
    double oy = m[4] * x + m[5] * y + m[6] * z;
    double oz = m[8] * x + m[9] * y + m[10] * z;
    if (!isVector) {
        ox += m[3];
        oy += m[7];
        oz += m[11];
    }
    if (projective) {
        // A vector takes neither the translation nor m[15]. With the bottom row (0, 0, 1, 0) and
        // an identity above it, the point (2, 4, 2) has w = 2 and becomes (1, 2, 1).
        double w = m[12] * x + m[13] * y + m[14] * z;
        if (!isVector)
            w += m[15];
        // A point with w = 0 has no finite image, so this throws before out is written.
        if (w == 0.0)
            throw MMTransformException{0};
        ox /= w;
        oy /= w;
        oz /= w;
    }
    out.x = ox;
    out.y = oy;
    out.z = oz;
}

void RotationMatrix(int axis, double degrees, double r[16])
{
    const double a = DegreesToRadians(degrees);
    const double c = std::cos(a), s = std::sin(a);
    std::memcpy(r, kIdentity, sizeof(kIdentity));
    // The cyclic pair gives the usual signs for all axes: for axis 1 it is rows 2 and 0, which
    // puts -s in row 2, column 0.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    r[i * 4 + i] = c;
    r[i * 4 + j] = -s;
    r[j * 4 + i] = s;
    r[j * 4 + j] = c;
}

// Turns v about a unit coordinate axis through the origin, as the angle
// routines do: SetIdentity + SetRotationAroundAxis, applied as a vector.
MMPoint3d<double> TurnVector(const MMPoint3d<double>& v, const MMPoint3d<double>& axis, double radians)
{
    MMTransformMatrix t;
    t.SetIdentity();
    t.SetRotationAroundAxis(MMPoint3d<double>(), axis, radians);
    MMPoint3d<double> out;
    t.Transform(out, v, true);
    return out;
}
} // namespace

void PerpendicularVector(const MMPoint3d<double>& v, MMPoint3d<double>& out)
{
    const double yz = v.y * v.y + v.z * v.z;
    // The same construction as PerpendicularVectorD, but the vectors treated as lying along x
    // start at a far smaller y-z part, about 2.2e-16 squared instead of 1.2e-7.
    if (yz > 2.220446049250313e-16) {
        const double r = std::sqrt(yz);
        out = {0.0, v.z / r, -v.y / r};
        return;
    }
    const double r = std::sqrt(v.x * v.x + v.y * v.y);
    if (r == 0.0) {
        out = {1.0, 0.0, 0.0};
        return;
    }
    out = {v.y / r, -v.x / r, 0.0};
}

// ---------------------------------------------------------------- MMTransformMatrix

MMTransformMatrix::MMTransformMatrix()
{
    SetIdentity();
}

MMTransformMatrix::MMTransformMatrix(const MMTransformMatrix& other) : MMTransform(other), MMTransformMatrixData(other)
{
}

MMTransformMatrix& MMTransformMatrix::operator=(const MMTransformMatrix& other)
{
    // Assigns the matrix data alone; the MMTransform base is not assigned, while the copy
    // constructor does copy it.
    static_cast<MMTransformMatrixData&>(*this) = other;
    return *this;
}

bool MMTransformMatrix::Transform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const
{
    // Skips the arithmetic and returns the input bit for bit. This relies on kind being current: a
    // changed matrix still tagged as identity would move nothing.
    if (kind == kKindIdentity) {
        out = in;
        return true;
    }
    Apply(matrix, projective, out, in, isVector);
    return true;
}

bool MMTransformMatrix::InverseTransform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const
{
    // Without an inverse, out is left untouched.
    if (!invertible)
        return false;
    if (kind == kKindIdentity) {
        out = in;
        return true;
    }
    // The forward matrix's projective flag serves here as well, because the inverse of an affine
    // matrix is affine and that of a projective one is not.
    Apply(inverse, projective, out, in, isVector);
    return true;
}

bool MMTransformMatrix::TransformPoints(std::vector<MMPoint3d<double>>& out,
                                        const std::vector<MMPoint3d<double>>& in) const
{
    // Resizing or clearing out below would destroy the input if both were one list, so that case
    // goes to the in-place version.
    if (&out == &in)
        return TransformPoints(out);
    if (kind == kKindIdentity) {
        out = in;
        return true;
    }
    const std::size_t n = in.size();
    if (!projective) {
        // Nothing can fail here and every element is written: no need to
        // zero the list first.
        if (out.size() != n) {
            out.clear();
            out.resize(n);
        }
        const double* m = matrix;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = in[i].x, y = in[i].y, z = in[i].z;
            out[i].x = m[0] * x + m[1] * y + m[2] * z + m[3];
            out[i].y = m[4] * x + m[5] * y + m[6] * z + m[7];
            out[i].z = m[8] * x + m[9] * y + m[10] * z + m[11];
        }
        return true;
    }
    out.clear();
    out.resize(n);
    // Apply throws on a point with w = 0; the points after it then keep their default values.
    for (std::size_t i = 0; i < n; ++i)
        Apply(matrix, true, out[i], in[i], false);
    return true;
}

bool MMTransformMatrix::TransformPoints(std::vector<MMPoint3d<double>>& points) const
{
    if (kind == kKindIdentity)
        return true;
    if (!projective) {
        const double* m = matrix;
        for (auto& p : points) {
            const double x = p.x, y = p.y, z = p.z;
            p.x = m[0] * x + m[1] * y + m[2] * z + m[3];
            p.y = m[4] * x + m[5] * y + m[6] * z + m[7];
            p.z = m[8] * x + m[9] * y + m[10] * z + m[11];
        }
        return true;
    }
    // If a point throws here, those before it are already transformed and the list is left half
    // converted.
    for (auto& p : points)
        Apply(matrix, true, p, p, false);
    return true;
}

MMTransform* MMTransformMatrix::Clone() const
{
    return NewCopy(*this);
}

bool MMTransformMatrix::GetMatrix(float m[16]) const
{
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(matrix[i]);
    return true;
}

bool MMTransformMatrix::CopyMatrix(double m[16]) const
{
    std::memcpy(m, matrix, sizeof(matrix));
    return true;
}

bool MMTransformMatrix::Invert()
{
    if (!invertible)
        return false;
    // Nothing is recalculated, so inverting twice restores the exact original entries. The kind
    // needs no update: the inverse of a translation, a scale or a rigid motion is of that same
    // kind.
    for (int i = 0; i < 16; ++i)
        std::swap(matrix[i], inverse[i]);
    return true;
}

// Refreshes kind and projective from the entries, and leaves the inverse and the invertible flag
// alone.
void MMTransformMatrix::Update()
{
    projective = !BottomRowIsAffine(matrix);
    // The tests run from the narrowest kind to the widest, since an identity would also pass as a
    // translation or a scale. Factors 2, 2, 2 give a uniform scale and 2, 3, 4 a diagonal one; a
    // rotation with a translation is rigid, while a scale of 2 with a translation is general.
    if (IsExactIdentity(matrix))
        kind = kKindIdentity;
    else if (IsNearTranslation(matrix))
        kind = kKindTranslation;
    else if (OffDiagonalZero(matrix) && matrix[5] == matrix[0] && matrix[10] == matrix[0] && matrix[15] == 1.0)
        kind = kKindUniformScale;
    else if (OffDiagonalZero(matrix) && matrix[15] == 1.0)
        kind = kKindDiagonalScale;
    else if (IsRigid(matrix))
        kind = kKindRigid;
    else if (IsSimilarity(matrix))
        kind = kKindSimilarity;
    else
        kind = kKindGeneral;
}

// Depends on kind, so Update must have run since the last change of the matrix. A stale kind would
// select a formula that does not fit the entries.
bool MMTransformMatrix::ComputeInverse()
{
    bool ok = false;
    switch (kind) {
    case kKindIdentity:
        ok = ComputeInverseIdentity();
        break;
    case kKindTranslation:
        ok = ComputeInverseTranslation();
        break;
    case kKindGeneral:
        ok = ComputeInverseGeneral();
        break;
    case kKindRigid:
        ok = ComputeInverseRigid();
        break;
    case kKindSimilarity:
        ok = ComputeInverseSimilarity();
        break;
    case kKindUniformScale:
        ok = ComputeInverseUniformScale();
        break;
    case kKindDiagonalScale:
        ok = ComputeInverseDiagonal();
        break;
    default:
        ok = false;
        break;
    }
    // Readers of the inverse check this flag, because a failed calculation can leave old entries
    // in the array.
    invertible = ok;
    return ok;
}

bool MMTransformMatrix::ComputeInverseIdentity()
{
    std::memcpy(inverse, kIdentity, sizeof(kIdentity));
    return true;
}

bool MMTransformMatrix::ComputeInverseTranslation()
{
    std::memcpy(inverse, kIdentity, sizeof(kIdentity));
    inverse[3] = -matrix[3];
    inverse[7] = -matrix[7];
    inverse[11] = -matrix[11];
    return true;
}

bool MMTransformMatrix::ComputeInverseRigid()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse[r * 4 + c] = matrix[c * 4 + r];
    // The inverse translation is minus the transposed rotation applied to the translation. A 90
    // degree turn about z with translation (10, 0, 0) gives (0, 10, 0), which the forward matrix
    // takes back to the origin.
    for (int r = 0; r < 3; ++r)
        inverse[r * 4 + 3] =
            -(inverse[r * 4] * matrix[3] + inverse[r * 4 + 1] * matrix[7] + inverse[r * 4 + 2] * matrix[11]);
    inverse[12] = inverse[13] = inverse[14] = 0.0;
    inverse[15] = 1.0;
    return true;
}

bool MMTransformMatrix::ComputeInverseSimilarity()
{
    // The transpose of a rotation scaled by s holds s where the inverse needs 1 / s, hence the
    // division by s squared. At scale 2, d is 4 and an entry of 2 becomes 0.5.
    const double d = ColumnLength2(matrix, 0);
    if (d == 0.0)
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse[r * 4 + c] = matrix[c * 4 + r] / d;
    for (int r = 0; r < 3; ++r)
        inverse[r * 4 + 3] =
            -(inverse[r * 4] * matrix[3] + inverse[r * 4 + 1] * matrix[7] + inverse[r * 4 + 2] * matrix[11]);
    inverse[12] = inverse[13] = inverse[14] = 0.0;
    inverse[15] = 1.0;
    return true;
}

bool MMTransformMatrix::ComputeInverseUniformScale()
{
    const double s = matrix[0];
    if (s == 0.0)
        return false;
    std::memset(inverse, 0, sizeof(inverse));
    inverse[0] = inverse[5] = inverse[10] = 1.0 / s;
    inverse[15] = 1.0;
    return true;
}

bool MMTransformMatrix::ComputeInverseDiagonal()
{
    for (int i = 0; i < 4; ++i) {
        // A zero factor flattens its axis, and what was flattened cannot be recovered.
        if (matrix[i * 5] == 0.0)
            return false;
        inverse[i * 5] = 1.0 / matrix[i * 5];
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (r != c)
                inverse[r * 4 + c] = 0.0;
    inverse[15] = 1.0;
    return true;
}

bool MMTransformMatrix::ComputeInverseGeneral()
{
    // Gauss-Jordan elimination on the matrix with the identity beside it: the steps that reduce
    // the left half to the identity turn the right half into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = matrix[r * 4 + c];
            a[r][c + 4] = kIdentity[r * 4 + c];
        }
    for (int i = 0; i < 4; ++i) {
        // Takes the largest remaining entry of the column as pivot. This keeps rounding small and
        // lets a matrix with a zero on its diagonal still be inverted.
        int best = i;
        for (int r = i + 1; r < 4; ++r)
            if (std::fabs(a[r][i]) > std::fabs(a[best][i]))
                best = r;
        if (best != i)
            for (int k = 0; k < 8; ++k)
                std::swap(a[i][k], a[best][k]);
        const double pivot = a[i][i];
        if (pivot == 0.0)
            return false; // singular: the stored inverse stays as it was
        a[i][i] = 1.0;
        for (int k = i + 1; k < 8; ++k)
            a[i][k] /= pivot;
        // Clears the column above the pivot as well as below it, so no back substitution is needed
        // afterwards.
        for (int j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            const double x = a[j][i];
            a[j][i] = 0.0;
            for (int k = i + 1; k < 8; ++k)
                a[j][k] -= x * a[i][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse[r * 4 + c] = a[r][c + 4];
    return true;
}

bool MMTransformMatrix::SetIdentity()
{
    std::memcpy(matrix, kIdentity, sizeof(kIdentity));
    std::memcpy(inverse, kIdentity, sizeof(kIdentity));
    projective = false;
    invertible = true;
    kind = kKindIdentity;
    return true;
}

bool MMTransformMatrix::SetMatrix(const double m[16])
{
    std::memcpy(matrix, m, sizeof(matrix));
    // Classification comes first because it decides how the inverse is computed. A singular matrix
    // is still stored; the false result says only that it has no inverse.
    Update();
    return ComputeInverse();
}

bool MMTransformMatrix::SetMatrix(const float m[16])
{
    for (int i = 0; i < 16; ++i)
        matrix[i] = m[i];
    Update();
    return ComputeInverse();
}

bool MMTransformMatrix::SetMatrix3x4(const double m[12])
{
    std::memcpy(matrix, m, 12 * sizeof(double));
    matrix[12] = matrix[13] = matrix[14] = 0.0;
    matrix[15] = 1.0;
    Update();
    return ComputeInverse();
}

bool MMTransformMatrix::SetTranslation(const MMPoint3d<double>& t)
{
    std::memcpy(matrix, kIdentity, sizeof(kIdentity));
    matrix[3] = t.x;
    matrix[7] = t.y;
    matrix[11] = t.z;
    Update();
    ComputeInverse();
    return true;
}

bool MMTransformMatrix::SetScale(const double& sx, const double& sy, const double& sz)
{
    std::memcpy(matrix, kIdentity, sizeof(kIdentity));
    matrix[0] = sx;
    matrix[5] = sy;
    matrix[10] = sz;
    Update();
    // The result is not passed on: a zero factor still returns true, and the matrix is then marked
    // as not invertible.
    ComputeInverse();
    return true;
}

bool MMTransformMatrix::SetUniformScale(double s)
{
    return SetScale(s, s, s);
}

bool MMTransformMatrix::SetFromFrame(const MMPoint3d<double>& xAxis, const MMPoint3d<double>& yAxis,
                                     const MMPoint3d<double>& zAxis, const MMPoint3d<double>& origin)
{
    // The axes become the columns, so local coordinates (a, b, c) map to origin + a xAxis + b
    // yAxis + c zAxis.
    const double m[16] = {xAxis.x, yAxis.x, zAxis.x, origin.x, xAxis.y, yAxis.y, zAxis.y, origin.y,
                          xAxis.z, yAxis.z, zAxis.z, origin.z, 0.0,     0.0,     0.0,     1.0};
    std::memcpy(matrix, m, sizeof(m));
    Update();
    ComputeInverse();
    return true;
}

// Writes nine entries and nothing else. The caller has to bring the kind and the inverse up to
// date afterwards.
void MMTransformMatrix::SetRotationPart(const double r[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            matrix[i * 4 + j] = r[i * 3 + j];
}

bool MMTransformMatrix::SetFromOrtho(const MMOrthoTransform& o)
{
    // The translation goes through single precision, as the older callers stored it.
    const MMPoint3d<float> t(static_cast<float>(o.translation[0]), static_cast<float>(o.translation[1]),
                             static_cast<float>(o.translation[2]));
    // This adds to the translation the matrix already has, and the rotation written next does not
    // reset it. To get exactly o, start from an identity, as MMFloatTransform::ToMatrix does.
    Translate(t);
    const double r[9] = {o.rotation[0][0], o.rotation[0][1], o.rotation[0][2], o.rotation[1][0], o.rotation[1][1],
                         o.rotation[1][2], o.rotation[2][0], o.rotation[2][1], o.rotation[2][2]};
    SetRotationPart(r);
    matrix[12] = matrix[13] = matrix[14] = 0.0;
    matrix[15] = 1.0;
    Update();
    return ComputeInverse();
}

bool MMTransformMatrix::SetTranslationPart(const MMPoint3d<double>& p)
{
    matrix[3] = matrix[7] = matrix[11] = 0.0;
    // The inverse loses its translation too, so that the two remain a pair when PreMultiply
    // multiplies both by the new translation and its inverse.
    inverse[3] = inverse[7] = inverse[11] = 0.0;
    MMTransformMatrix t;
    t.SetTranslation(p);
    PreMultiply(t);
    Update();
    return true;
}

bool MMTransformMatrix::GetNormalizedRotation(const MMTransformMatrix& source, MMTransformMatrix& target)
{
    static_cast<MMTransformMatrixData&>(target) = source;
    double* m = target.matrix;
    double* inv = target.inverse;
    m[3] = m[7] = m[11] = 0.0;
    for (int i = 0; i < 3; ++i) {
        // The length is rounded to single precision, so the rows come out as unit vectors only to
        // about that accuracy.
        const double len = static_cast<float>(
            std::sqrt(m[i * 4] * m[i * 4] + m[i * 4 + 1] * m[i * 4 + 1] + m[i * 4 + 2] * m[i * 4 + 2]));
        if (len == 0.0)
            continue; // a zero row stays as it is
        // Dividing row i of the matrix by its length means multiplying column i of the inverse by
        // it, which keeps their product the identity. A row (0, 3, 4) has length 5 and becomes (0,
        // 0.6, 0.8).
        for (int j = 0; j < 3; ++j) {
            m[i * 4 + j] /= len;
            inv[j * 4 + i] *= len;
        }
    }
    m[12] = m[13] = m[14] = 0.0;
    m[15] = 1.0;
    inv[12] = inv[13] = inv[14] = 0.0;
    inv[15] = 1.0;
    inv[3] = inv[7] = inv[11] = 0.0;
    return true;
}

// The other transform acts after this one. The inverse of the product is the product of the
// inverses in the opposite order, so no elimination is needed.
MMTransformMatrix& MMTransformMatrix::PreMultiply(const MMTransformMatrix& other)
{
    // Both products are finished before either member is overwritten, which also lets a matrix be
    // multiplied by itself.
    double m[16], inv[16];
    Multiply4(m, other.matrix, matrix);
    Multiply4(inv, inverse, other.inverse);
    std::memcpy(matrix, m, sizeof(m));
    std::memcpy(inverse, inv, sizeof(inv));
    Update();
    return *this;
}

// The other transform acts before this one.
void MMTransformMatrix::PostMultiply(const MMTransformMatrix& other, bool skipReclassify)
{
    double m[16], inv[16];
    Multiply4(m, matrix, other.matrix);
    Multiply4(inv, other.inverse, inverse);
    std::memcpy(matrix, m, sizeof(m));
    std::memcpy(inverse, inv, sizeof(inv));
    // Skipping leaves kind and projective describing the old matrix. One still tagged as identity
    // would pass points through unmoved until it is reclassified.
    if (!skipReclassify)
        Update();
}

void MMTransformMatrix::Translate(const MMPoint3d<double>& t)
{
    MMTransformMatrix tm;
    tm.SetTranslation(t);
    PreMultiply(tm);
    Update();
}

void MMTransformMatrix::Translate(const MMPoint3d<float>& t)
{
    Translate(MMPoint3d<double>(t));
}

// Changes the matrix alone, so that its callers can apply three turns and then classify and invert
// once.
void MMTransformMatrix::PreMultiplyRotation(int axis, double degrees)
{
    double r[16], m[16];
    RotationMatrix(axis, degrees, r);
    Multiply4(m, r, matrix);
    std::memcpy(matrix, m, sizeof(m));
}

void MMTransformMatrix::RotateXYZ(double x, double y, double z)
{
    // The result is Rz.Ry.Rx times the old matrix. The translation turns along with it: (10, 0, 0)
    // turned by z = 90 becomes (0, 10, 0).
    PreMultiplyRotation(0, x);
    PreMultiplyRotation(1, y);
    PreMultiplyRotation(2, z);
    Update();
    ComputeInverse();
}

void MMTransformMatrix::RotateZYX(double x, double y, double z)
{
    // The opposite order to RotateXYZ: the result is Rx.Ry.Rz times the old matrix, the product
    // that GetAnglesZYX takes apart.
    PreMultiplyRotation(2, z);
    PreMultiplyRotation(1, y);
    PreMultiplyRotation(0, x);
    Update();
    ComputeInverse();
}

void MMTransformMatrix::SetRotationZYX(double x, double y, double z)
{
    SetIdentity();
    RotateZYX(x, y, z);
}

void MMTransformMatrix::SetRotationZYX(const MMPoint3d<double>& centre, double x, double y, double z)
{
    SetRotationZYX(x, y, z);
    SetFixedPoint(centre);
}

bool MMTransformMatrix::SetRotationAroundAxis(const MMPoint3d<double>& point, const MMPoint3d<double>& axis,
                                              double radians)
{
    MMPoint3d<double> k = axis;
    // An axis that cannot be normalized is refused before the matrix is changed.
    if (!NormalizeVector(k))
        return false;
    const double x = k.x, y = k.y, z = k.z;
    const double c = std::cos(radians), s = std::sin(radians), g = 1.0 - c;
    const double r[9] = {c + g * x * x,     g * x * y - s * z, g * x * z + s * y, g * x * y + s * z, c + g * y * y,
                         g * y * z - s * x, g * x * z - s * y, g * y * z + s * x, c + g * z * z};
    SetRotationPart(r);
    Update();
    // Replaces any earlier translation, and also recomputes the inverse, which is why there is no
    // separate call for it here.
    SetFixedPoint(point);
    return true;
}

bool MMTransformMatrix::SetFixedPoint(const MMPoint3d<double>& p)
{
    const double* m = matrix;
    const double lx = m[0] * p.x + m[1] * p.y + m[2] * p.z;
    const double ly = m[4] * p.x + m[5] * p.y + m[6] * p.z;
    const double lz = m[8] * p.x + m[9] * p.y + m[10] * p.z;
    // Chooses the translation so that p maps to itself. With a scale of 2 and p = (3, 0, 0) the
    // linear part gives 6, the translation is -3, and p ends at 3 again.
    matrix[3] = p.x - lx;
    matrix[7] = p.y - ly;
    matrix[11] = p.z - lz;
    Update();
    ComputeInverse();
    return true;
}

void MMTransformMatrix::SetRotationFromTo(const MMPoint3d<double>& from, const MMPoint3d<double>& to,
                                          const MMPoint3d<double>& centre)
{
    MMPoint3d<double> u = from, v = to;
    NormalizeVector(u);
    NormalizeVector(v);
    MMPoint3d<double> k = Cross(u, v);
    // Parallel or opposite directions define no plane of rotation, so a perpendicular of u stands
    // in as the axis.
    if (VectorLength(k) < geo::kZeroLength)
        PerpendicularVector(u, k);
    else
        NormalizeVector(k);
    const MMPoint3d<double> vk = Cross(v, k);
    const MMPoint3d<double> uk = Cross(u, k);
    double r[9];
    // Carries the orthonormal basis k, u, u x k onto k, v, v x k, which turns u into v and leaves
    // the axis k where it is.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = k[i] * k[j] + v[i] * u[j] + vk[i] * uk[j];
    SetRotationPart(r);
    Update();
    SetFixedPoint(centre);
}

bool MMTransformMatrix::SetAim(const MMPoint3d<double>& origin, const MMPoint3d<double>& target,
                               const MMPoint3d<double>& direction)
{
    SetRotationFromTo(target - origin, direction, MMPoint3d<double>());
    // Written over the translation, so the transform takes the zero point to origin; it does not
    // turn space about origin.
    matrix[3] = origin.x;
    matrix[7] = origin.y;
    matrix[11] = origin.z;
    Update();
    ComputeInverse();
    return true;
}

bool MMTransformMatrix::SetAim(const MMPoint3d<double>& origin, const MMPoint3d<double>& target)
{
    return SetAim(origin, target, MMPoint3d<double>(0.0, 0.0, 1.0));
}

bool MMTransformMatrix::Transpose()
{
    // Swaps the full 4x4, so a translation ends up in the bottom row: one of (10, 0, 0) becomes
    // the row (10, 0, 0, 1) and the matrix turns projective.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(matrix[r * 4 + c], matrix[c * 4 + r]);
    Update();
    return ComputeInverse();
}

bool MMTransformMatrix::GetAnglesXYZ(double& x, double& y, double& z) const
{
    constexpr double halfPi = 1.5707963267948966;
    const MMPoint3d<double> X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    MMPoint3d<double> c0(matrix[0], matrix[4], matrix[8]);
    MMPoint3d<double> c1(matrix[1], matrix[5], matrix[9]);
    // For Rz.Ry.Rx the first column is (cos z cos y, sin z cos y, -sin y). Its angle to the z axis
    // is 90 degrees plus y, and its direction in the x-y plane gives z.
    const double a1 = std::acos(CosAngleBetweenVectors(c0, Z)) - halfPi;
    const MMPoint3d<double> p(c0.x, c0.y, 0.0);
    double a2 = std::acos(CosAngleBetweenVectors(X, p));
    // The arccosine has no sign; the side on which p lies of the x axis supplies it.
    if (CosAngleBetweenVectors(Z, Cross(X, p)) < 0.0)
        a2 = -a2;
    c0 = TurnVector(TurnVector(c0, Z, -a2), Y, -a1);
    // With the z and y turns undone, the second column is (0, cos x, sin x), so its angle to the y
    // axis is the remaining x turn.
    c1 = TurnVector(TurnVector(c1, Z, -a2), Y, -a1);
    double a3 = std::acos(CosAngleBetweenVectors(c1, Y));
    if (CosAngleBetweenVectors(X, Cross(c1, Y)) < 0.0)
        a3 = -a3;
    x = RadiansToDegrees(-a3);
    y = RadiansToDegrees(a1);
    z = RadiansToDegrees(a2);
    return true;
}

void DecomposeRotationAngles(const MMTransformMatrix& rotation, double& x, double& y, double& z)
{
    rotation.GetAnglesZYX(x, y, z);
    // Negative zero compares equal to zero, so this assignment replaces -0.0 with plain 0.0.
    for (double* angle : {&x, &y, &z})
        if (*angle == 0.0)
            *angle = 0.0;
}

bool MMTransformMatrix::GetAnglesZYX(double& x, double& y, double& z) const
{
    constexpr double halfPi = 1.5707963267948966;
    const MMPoint3d<double> X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    MMPoint3d<double> c1(matrix[1], matrix[5], matrix[9]);
    MMPoint3d<double> c2(matrix[2], matrix[6], matrix[10]);
    // For Rx.Ry.Rz the third column is (sin y, -sin x cos y, cos x cos y). With y = 20 degrees its
    // x entry is 0.342, the arccosine is 70 and a1 comes out as 20. The y-z part of the column
    // then gives x.
    const double a1 = halfPi - std::acos(CosAngleBetweenVectors(c2, X));
    const MMPoint3d<double> p(0.0, c2.y, c2.z);
    double a2 = std::acos(CosAngleBetweenVectors(Z, p));
    if (CosAngleBetweenVectors(X, Cross(Z, p)) < 0.0)
        a2 = -a2;
    // Undoing the x and y turns leaves (-sin z, cos z, 0) in the second column, from which z is
    // read with its sign.
    c1 = TurnVector(TurnVector(c1, X, -a2), Y, -a1);
    c2 = TurnVector(TurnVector(c2, X, -a2), Y, -a1);
    double a3 = std::acos(CosAngleBetweenVectors(c1, Y));
    if (CosAngleBetweenVectors(Z, Cross(c1, Y)) < 0.0)
        a3 = -a3;
    x = RadiansToDegrees(a2);
    y = RadiansToDegrees(a1);
    z = RadiansToDegrees(-a3);
    return true;
}

bool MMTransformMatrix::IsNearlyEqual(const MMTransformMatrix& other) const
{
    // The tolerance is absolute, so it is as strict for large translations as for rotation
    // entries. The negated comparison also makes a NaN entry count as different.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(matrix[i] - other.matrix[i]) < 1.4901161193847656e-06))
            return false;
    return true;
}

// ---------------------------------------------------------------- free functions

bool TransformPointF(const MMTransform& t, float x, float y, float z, MMPoint3d<float>& out)
{
    MMPoint3d<double> r;
    const bool ok = t.Transform(r, MMPoint3d<double>(x, y, z), false);
    out = MMPoint3d<float>(r);
    return ok;
}

bool TransformBoxF(const MMTransform& t, float xmin, float xmax, float ymin, float ymax, float zmin, float zmax,
                   float& outXmin, float& outXmax, float& outYmin, float& outYmax, float& outZmin, float& outZmax)
{
    float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    // The bits of i choose the corner: i = 5 is xmax, ymin, zmax. All eight are needed because a
    // turn can make any of them extreme: x 0..2, y 0..1 turned 90 degrees about z becomes x -1..0,
    // y 0..2.
    for (int i = 0; i < 8; ++i) {
        MMPoint3d<float> p;
        if (!TransformPointF(t, (i & 1) ? xmax : xmin, (i & 2) ? ymax : ymin, (i & 4) ? zmax : zmin, p))
            return false;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    // Written only once all corners have succeeded, so a failure leaves the caller's values as
    // they were.
    outXmin = lo[0];
    outXmax = hi[0];
    outYmin = lo[1];
    outYmax = hi[1];
    outZmin = lo[2];
    outZmax = hi[2];
    return true;
}

bool AreTransformsEqual(const MMTransform& a, const MMTransform& b)
{
    const auto* ma = dynamic_cast<const MMTransformMatrix*>(&a);
    const auto* mb = dynamic_cast<const MMTransformMatrix*>(&b);
    const auto* sa = dynamic_cast<const MMTransformStack*>(&a);
    const auto* sb = dynamic_cast<const MMTransformStack*>(&b);
    if (ma && mb)
        return ma->IsNearlyEqual(*mb);
    // A stack holding exactly one transform counts as equal to that transform; the count is tested
    // before the front element is fetched.
    if (ma && sb)
        return sb->GetCount() == 1 && AreTransformsEqual(*ma, *sb->GetFront());
    if (sa && mb)
        return sa->GetCount() == 1 && AreTransformsEqual(*sa->GetFront(), *mb);
    if (sa && sb)
        return sa->IsEqual(*sb);
    // Transforms of other types are reported as different, even when an object is compared with
    // itself.
    return false;
}

bool PlaneToXYTransform(const MMPoint3d<double>& normal, MMTransformMatrix& out)
{
    // Tested before the length, because a NaN length is not less than the limit and would slip
    // past the next check. On either refusal out stays unchanged.
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
        return false;
    if (VectorLength(normal) < geo::kZeroLength)
        return false;
    out.SetRotationFromTo(normal, MMPoint3d<double>(0.0, 0.0, 1.0), MMPoint3d<double>());
    return true;
}
