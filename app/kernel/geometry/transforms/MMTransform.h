#pragma once
// Transforms: the abstract MMTransform and the 4x4 matrix with its stored
// inverse and kind code. Matrices are row-major; points are column vectors
// (p maps to M.p); the translation is column 3.
#include "kernel/geometry/MMPoint.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class MMOrthoTransform;

// Heap transform objects are created and released only here, so that they can
// come from one allocator shared by all threads.
class MMTransformAllocator {
public:
    // A copy of `source` in the allocator; null when it has no memory. When
    // the copy throws, the memory goes back before the exception travels on.
    template <class T>
    static T* NewCopy(const T& source)
    {
        void* mem = Allocate(sizeof(T));
        if (!mem)
            return nullptr;
        try {
            return ::new (mem) T(source);
        } catch (...) {
            Release(mem, sizeof(T));
            throw;
        }
    }

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // The one seam to the allocator: null when no memory is left.
    static void* Allocate(std::size_t size) noexcept;
    static void Release(void* p, std::size_t size) noexcept;
};

struct MMTransformException {
    int32_t code = 0;
};

// Receives one image per corner from MMTransform::TransformTriangle.
struct MMTriangleImages {
    std::vector<MMPoint3d<double>> lists[3];
};

class MMTransform : public MMTransformAllocator {
public:
    virtual bool Transform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const = 0;
    virtual bool InverseTransform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const = 0;
    virtual ~MMTransform() = default;
    virtual MMTransform* Clone() const = 0;
    virtual bool GetMatrix(float m[16]) const = 0;
    virtual bool GetMatrix(double m[16]) const;
    virtual bool TransformPoints(std::vector<MMPoint3d<double>>& out, const std::vector<MMPoint3d<double>>& in) const;
    virtual bool TransformPoints(std::vector<MMPoint3d<double>>& points) const;
    virtual MMPoint3d<float> Transformed(const MMPoint3d<float>& in, bool isVector) const;
    virtual MMPoint3d<double> Transformed(const MMPoint3d<double>& in, bool isVector) const;
    virtual bool TransformPointList(std::vector<MMPoint3d<double>>& out,
                                    const std::vector<MMPoint3d<double>>& in) const;
    virtual bool TransformTriangle(MMTriangleImages& out, const MMPoint3d<double> in[3]) const;
    virtual bool Invert() = 0;
    virtual bool IsIdentity() const = 0;

protected:
    MMTransform() = default;
    MMTransform(const MMTransform&) = default;
    MMTransform& operator=(const MMTransform&) = default;
};

// Kind codes of MMTransformMatrix.
enum MMTransformKind : int32_t {
    kKindIdentity = 0,
    kKindTranslation = 1,
    kKindGeneral = 2,
    kKindRigid = 3,
    kKindSimilarity = 4,
    kKindUniformScale = 5,
    kKindDiagonalScale = 6,
};

struct MMTransformMatrixData {
    double matrix[16];
    double inverse[16];
    bool projective;
    bool invertible;
    int32_t kind;
};

class MMTransformMatrix : public MMTransform, public MMTransformMatrixData {
public:
    MMTransformMatrix();
    MMTransformMatrix(const MMTransformMatrix& other);
    MMTransformMatrix& operator=(const MMTransformMatrix& other);

    bool Transform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const override;
    bool InverseTransform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const override;
    MMTransform* Clone() const override;
    bool GetMatrix(float m[16]) const override;
    using MMTransform::GetMatrix;
    // Same results as the base's, without a virtual call per point.
    bool TransformPoints(std::vector<MMPoint3d<double>>& out, const std::vector<MMPoint3d<double>>& in) const override;
    bool TransformPoints(std::vector<MMPoint3d<double>>& points) const override;
    bool Invert() override;
    bool IsIdentity() const override { return kind == kKindIdentity; }

    virtual void RefreshInverse() { ComputeInverse(); }
    virtual bool CopyMatrix(double m[16]) const;
    virtual bool Transpose();
    virtual bool ComputeInverse();
    virtual bool ComputeInverseGeneral();
    virtual bool ComputeInverseIdentity();
    virtual bool ComputeInverseTranslation();
    virtual bool ComputeInverseRigid();
    virtual bool ComputeInverseSimilarity();
    virtual bool ComputeInverseUniformScale();
    virtual bool ComputeInverseDiagonal();

    // Classification: sets `projective` and `kind` from `matrix`.
    void Update();

    // Setting.
    bool SetIdentity();
    bool SetMatrix(const double m[16]);
    bool SetMatrix(const float m[16]);
    bool SetMatrix3x4(const double m[12]);
    bool SetTranslation(const MMPoint3d<double>& t);
    bool SetScale(const double& sx, const double& sy, const double& sz);
    bool SetUniformScale(double s);
    bool SetFromFrame(const MMPoint3d<double>& xAxis, const MMPoint3d<double>& yAxis, const MMPoint3d<double>& zAxis,
                      const MMPoint3d<double>& origin);
    bool SetFromOrtho(const MMOrthoTransform& o);
    bool SetTranslationPart(const MMPoint3d<double>& p);
    static bool GetNormalizedRotation(const MMTransformMatrix& source, MMTransformMatrix& target);

    // Composition; the stored inverse follows without re-inversion.
    MMTransformMatrix& PreMultiply(const MMTransformMatrix& other);
    void PostMultiply(const MMTransformMatrix& other, bool skipReclassify);
    void Translate(const MMPoint3d<double>& t);
    void Translate(const MMPoint3d<float>& t);

    // Rotations (degrees unless stated) and fixed points.
    void RotateXYZ(double x, double y, double z);
    void RotateZYX(double x, double y, double z);
    void SetRotationZYX(double x, double y, double z);
    void SetRotationZYX(const MMPoint3d<double>& centre, double x, double y, double z);
    bool SetRotationAroundAxis(const MMPoint3d<double>& point, const MMPoint3d<double>& axis, double radians);
    bool SetFixedPoint(const MMPoint3d<double>& p);
    void SetRotationFromTo(const MMPoint3d<double>& from, const MMPoint3d<double>& to, const MMPoint3d<double>& centre);
    bool SetAim(const MMPoint3d<double>& origin, const MMPoint3d<double>& target, const MMPoint3d<double>& direction);
    bool SetAim(const MMPoint3d<double>& origin, const MMPoint3d<double>& target);

    // Reading.
    bool GetAnglesXYZ(double& x, double& y, double& z) const;
    bool GetAnglesZYX(double& x, double& y, double& z) const;
    bool IsNearlyEqual(const MMTransformMatrix& other) const;

    double At(int row, int col) const { return matrix[row * 4 + col]; }
    double InverseAt(int row, int col) const { return inverse[row * 4 + col]; }

private:
    void SetRotationPart(const double r[9]);
    void PreMultiplyRotation(int axis, double degrees);
};

// Degrees to radians and back, as the transforms convert them.
inline double DegreesToRadians(double degrees)
{
    return degrees * 3.141592653589793 / 180.0;
}
inline double RadiansToDegrees(double radians)
{
    return radians * 180.0 / 3.141592653589793;
}

// The angles in degrees about X, Y and Z that RotateZYX (and so an item's rotation about a
// point) turns by to give the rotation part of `rotation`; never a negative zero.
void DecomposeRotationAngles(const MMTransformMatrix& rotation, double& x, double& y, double& z);

// A unit vector perpendicular to v (the zero vector gives (1, 0, 0)).
void PerpendicularVector(const MMPoint3d<double>& v, MMPoint3d<double>& out);

// The rotation about the origin that turns a plane of this normal into the XY
// plane (the normal onto +Z), so contours of any plane can be filled in 2D; the
// normal (0, 0, 1) gives the identity, (0, 0, -1) a half turn. False, `out`
// unchanged, when the normal is shorter than 2^-26 or not finite.
bool PlaneToXYTransform(const MMPoint3d<double>& normal, MMTransformMatrix& out);

bool TransformPointF(const MMTransform& t, float x, float y, float z, MMPoint3d<float>& out);
bool TransformBoxF(const MMTransform& t, float xmin, float xmax, float ymin, float ymax, float zmin, float zmax,
                   float& outXmin, float& outXmax, float& outYmin, float& outYmax, float& outZmin, float& outZmax);

// Equality of transforms by dynamic type: matrices nearly equal; a stack of
// exactly one element against a matrix; stacks element by element.
bool AreTransformsEqual(const MMTransform& a, const MMTransform& b);
