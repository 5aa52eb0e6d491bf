/*
 * Implements vector arithmetic on three doubles behind an abstract parameter type, so that code
 * working on the base type need not know the dimension. The operands arrive as base references and
 * go through As3d, and the modifying operations return this object so that calls can be chained.
 */
#include "kernel/geometry/solvers/MTargetFunction.h"

#include <cmath>

namespace {
const MParameter3dDouble& As3d(const MTargetFunctionParameter& p)
{
    // A reference cast throws std::bad_cast when the operand is of another type, so parameter
    // kinds cannot be mixed unnoticed.
    return dynamic_cast<const MParameter3dDouble&>(p);
}
} // namespace

double MParameter3dDouble::Norm() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void MParameter3dDouble::CopyFrom(const MTargetFunctionParameter& other)
{
    const MParameter3dDouble& o = As3d(other);
    x = o.x;
    y = o.y;
    z = o.z;
}

std::unique_ptr<MTargetFunctionParameter> MParameter3dDouble::Clone() const
{
    return std::make_unique<MParameter3dDouble>(*this);
}

MParameter3dDouble& MParameter3dDouble::Add(const MTargetFunctionParameter& other)
{
    const MParameter3dDouble& o = As3d(other);
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
}

MParameter3dDouble& MParameter3dDouble::SetDifference(const MTargetFunctionParameter& a,
                                                      const MTargetFunctionParameter& b)
{
    const MParameter3dDouble &pa = As3d(a), &pb = As3d(b);
    // All three results are computed before any member is written, so a or b may be this same
    // object.
    const double nx = pa.x - pb.x, ny = pa.y - pb.y, nz = pa.z - pb.z;
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

MParameter3dDouble& MParameter3dDouble::SetSum(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b)
{
    const MParameter3dDouble &pa = As3d(a), &pb = As3d(b);
    const double nx = pa.x + pb.x, ny = pa.y + pb.y, nz = pa.z + pb.z;
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

MParameter3dDouble& MParameter3dDouble::SetScaled(const MTargetFunctionParameter& a, double s)
{
    // Each component depends only on its own counterpart, so scaling an object by itself as the
    // source works too.
    const MParameter3dDouble& pa = As3d(a);
    x = s * pa.x;
    y = s * pa.y;
    z = s * pa.z;
    return *this;
}

double MParameter3dDouble::Dot(const MTargetFunctionParameter& other) const
{
    const MParameter3dDouble& o = As3d(other);
    return x * o.x + y * o.y + z * o.z;
}
