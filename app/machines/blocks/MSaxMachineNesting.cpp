#include "machines/blocks/MSaxMachineNesting.h"

using namespace MachineLayer::Fields;

std::span<const Field<MSaxNestingBoundingBox>> MSaxNestingBoundingBox::Table()
{
    using R = MSaxNestingBoundingBox;
    static constexpr Field<R> fields[] = {
        Own<R>(L"BoundingBox"),
        Value<&R::Interval>(L"Interval", Mm(10)),
        Value<&R::Margin>(L"Margin", Mm(10)),
        Value<&R::Placement>(L"Placement"),
    };
    return fields;
}

std::span<const Field<MSaxNestingGeometry>> MSaxNestingGeometry::Table()
{
    using R = MSaxNestingGeometry;
    static constexpr Field<R> fields[] = {
        Own<R>(L"Geometry"),
        Value<&R::Interval>(L"Interval", Mm(5)),
        Value<&R::Margin>(L"Margin", Mm(5)),
        Value<&R::Placement>(L"Placement"),
        Value<&R::SelectedFirstEnabled>(L"SelectedFirstEnabled"),
    };
    return fields;
}

std::span<const Field<MSaxMachineNesting>> MSaxMachineNesting::Table()
{
    using R = MSaxMachineNesting;
    static constexpr Field<R> fields[] = {
        Own<R>(L"Nesting"),
        Value<&R::Enabled>(L"Enabled", Fixed(1)),
        Value<&R::MultiPlatformNesting>(L"MultiPlatformNesting"),
        Value<&R::Type>(L"Type"),
        SubReset<&R::boundingBox>(L"BoundingBox"),
        SubReset<&R::geometry>(L"Geometry"),
    };
    return fields;
}
