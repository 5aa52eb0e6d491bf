#include "model/scene/ItemInterfaces.h"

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
    MMTransformMatrix placement(GetTransform());
    placement.PreMultiply(m);
    SetTransform(placement);
}

} // namespace CorvanCore
