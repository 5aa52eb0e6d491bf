/*
 * Lists the stored skin-fill fields with their defaults: filling starts off, but counts, hatching
 * and angle are preset. Holders may override these values after a reset.
 */
#include "machines/process/MSkinfillParameters.h"

using namespace MachineLayer::Fields;

std::span<const Field<MSkinfillParameters>> MSkinfillParameters::Table()
{
    using R = MSkinfillParameters;
    static constexpr Field<R> fields[] = {
        Value<&R::EnableSkinFill>(L"EnableSkinFill"),
        Value<&R::NumberUp>(L"NumberUp", Fixed(1)),
        Value<&R::NumberDown>(L"NumberDown", Fixed(1)),
        Value<&R::HatchingUp>(L"HatchingUp", Fixed(1000)),
        Value<&R::HatchingDown>(L"HatchingDown", Fixed(1000)),
        Value<&R::Angle>(L"Angle", Fixed(30)),
    };
    return fields;
}
