/*
 * Chooses the operator for a surface's fill type, runs it and records the type as the applied one.
 * SetSurfaceFillType stores a type and may hand on to FillSurface, which filters out refused and
 * unknown types and sends freeform its own way. The horizontal types then go through
 * FillHorizontally, the others through FillWithOperator. Both of these reset the sides before the
 * operator adds triangles.
 */
#include "tooling/kernel/fill/MtlFillDispatch.h"
#include <memory>
#include "tooling/kernel/fill/MtlOperatorFillFreeform.h"

namespace {

void ResetSurfaceSides(MtlPartingSurface& s)
{
    if (s.lowerSide)
        s.lowerSide->Reset();
    if (s.upperSide)
        s.upperSide->Reset();
}

std::unique_ptr<MtlOperatorFillBase> MakeFillOperator(MtlPartingSurface& s, int32_t type)
{
    switch (type) {
    case FILL_TYPE_X:
        return std::make_unique<MtlOperatorFillX>(s);
    case FILL_TYPE_Y:
        return std::make_unique<MtlOperatorFillY>(s);
    case FILL_TYPE_Z:
        return std::make_unique<MtlOperatorFillZ>(s);
    case FILL_TYPE_USER_DIRECTION:
        return std::make_unique<MtlOperatorFillUserDirectional>(s);
    case FILL_TYPE_HORIZONTAL:
    case FILL_TYPE_HORIZONTAL_LOWEST:
    case FILL_TYPE_HORIZONTAL_HIGHEST:
        return std::make_unique<MtlOperatorFillHorizontal>(s);
    case FILL_TYPE_OFFSET:
        return std::make_unique<MtlOperatorFillOffset>(s);
    case FILL_TYPE_NORMALS:
        return std::make_unique<MtlOperatorFillNormals>(s);
    case FILL_TYPE_CENTER:
        return std::make_unique<MtlOperatorFillCenter>(s);
    // Freeform and unknown types give null. FillSurface uses the result without testing it, so its
    // range check and its freeform branch have to come first.
    default:
        return nullptr;
    }
}

} // namespace

bool FillWithOperator(MtlPartingSurface& surface, MtlOperatorFillBase& op)
{
    if (!surface.joined)
        return false;
    ResetSurfaceSides(surface);
    return op.Fill();
}

bool FillHorizontally(MtlPartingSurface& surface, MtlOperatorFillHorizontal& op)
{
    ResetSurfaceSides(surface);
    if (surface.joined) {
        if (!op.Fill())
            return false;
    } else {
        if (surface.lowerSide)
            surface.lowerSide->FlatFill(0);
        if (surface.upperSide)
            surface.upperSide->FlatFill(1);
    }
    // The horizontal operator emits its triangles without heights, so this step must follow the
    // fill.
    surface.ProjectSidesOntoPlane();
    return true;
}

bool FillSurface(MtlPartingSurface& surface, bool onRequest)
{
    if (onRequest && surface.field && !surface.field->GetAutoFill()) {
        ResetSurfaceSides(surface);
        surface.appliedFillType = FILL_TYPE_NONE;
        return false;
    }
    const int32_t type = surface.fillType;
    if (type < FILL_TYPE_X || type > FILL_TYPE_CENTER)
        return false;
    if (type == FILL_TYPE_FREEFORM) {
        // An unjoined surface only has the type recorded here; its sides are left as they are.
        if (!surface.joined) {
            surface.appliedFillType = type;
            return true;
        }
        // The fill records the types itself: a band's pieces may be offset-filled.
        return FillFreeform(surface) == kFreeformDone;
    }
    // The plane is moved before the fill, because FillHorizontally ends by laying the sides on it.
    if (type == FILL_TYPE_HORIZONTAL_LOWEST)
        surface.SetHorizontalPlane(surface.lowerMinZ, false);
    else if (type == FILL_TYPE_HORIZONTAL_HIGHEST)
        surface.SetHorizontalPlane(surface.upperMaxZ, false);
    {
        const std::unique_ptr<MtlOperatorFillBase> op = MakeFillOperator(surface, type);
        // The cast holds because types 4 to 6 are exactly those for which MakeFillOperator builds
        // a horizontal operator; the two must change together.
        if (type >= FILL_TYPE_HORIZONTAL && type <= FILL_TYPE_HORIZONTAL_HIGHEST)
            FillHorizontally(surface, static_cast<MtlOperatorFillHorizontal&>(*op));
        else
            FillWithOperator(surface, *op);
    }
    // Also when the operator failed: the type is what the surface was last filled with.
    surface.appliedFillType = type;
    return true;
}

bool SetSurfaceFillType(MtlPartingSurface& surface, int32_t type, bool refill)
{
    surface.fillType = type;
    if (surface.appliedFillType != FILL_TYPE_NONE)
        surface.appliedFillType = type;
    return refill ? FillSurface(surface, false) : false;
}
