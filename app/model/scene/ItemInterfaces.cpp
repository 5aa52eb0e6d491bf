/*
 * Default behaviour for items that can be picked or moved. The moving helpers each build a matrix
 * and end in ApplyTransform, which is the single place that reads the placement and sets it again.
 */
#include "model/scene/items/ItemInterfaces.h"

namespace CorvanCore {

const MMTransformMatrix& IPickable::GetPickTransformation() const
{
    static const MMTransformMatrix* identity = new MMTransformMatrix();
    return *identity;
}

void ITransformable::TranslateBy(int32_t dx, int32_t dy, int32_t dz)
{
    MMTransformMatrix t;
    t.SetTranslation(MMPoint3d<double>(dx, dy, dz));
    ApplyTransform(t);
}

void ITransformable::ApplyTransform(const MMTransformMatrix& m)
{
    // Works on a copy, and the change is applied after the existing placement, so m acts in the
    // outer coordinates.
    MMTransformMatrix placement(GetTransform());
    placement.PreMultiply(m);
    SetTransform(placement);
}

void ITransformable::ApplyInverseTransform(const MMTransformMatrix& m)
{
    MMTransformMatrix inverse(m);
    inverse.Invert();
    ApplyTransform(inverse);
}

void ITransformable::RotateAroundPoint(double ax, double ay, double az, int32_t px, int32_t py, int32_t pz)
{
    MMTransformMatrix m;
    // Moves the pivot to the origin, rotates, then moves back, so the pivot stays put. For a half
    // turn about z around x = 10, a point at 15 goes to 5, then -5, then 5. Converting before
    // negating avoids integer overflow.
    m.SetTranslation(MMPoint3d<double>(-double(px), -double(py), -double(pz)));
    MMTransformMatrix rotation;
    rotation.RotateZYX(ax, ay, az);
    m.PreMultiply(rotation);
    MMTransformMatrix back;
    back.SetTranslation(MMPoint3d<double>(px, py, pz));
    m.PreMultiply(back);
    ApplyTransform(m);
}

} // namespace CorvanCore
