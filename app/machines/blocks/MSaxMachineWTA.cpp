#include "machines/blocks/MSaxMachineWTA.h"

using namespace MachineLayer::Fields;

std::span<const Field<MSaxMachineWTA>> MSaxMachineWTA::Table()
{
    using R = MSaxMachineWTA;
    static constexpr Field<R> fields[] = {
        Value<&R::ThinnerThan>(L"thinner_than", Fixed(5000)),
        Value<&R::ThickerThan>(L"thicker_than", Fixed(100000)),
        Value<&R::BetweenMin>(L"between_min", Fixed(5000)),
        Value<&R::BetweenMax>(L"between_max", Fixed(100000)),
        Value<&R::OutsideMin>(L"outside_min", Fixed(5000)),
        Value<&R::OutsideMax>(L"outside_max", Fixed(100000)),
        Value<&R::RefineTriangles>(L"refine_triangles"),
        Value<&R::UseColor>(L"use_color"),
        Value<&R::ThicknessType>(L"thickness_type"),
        Value<&R::FilterDist>(L"filter_dist", Fixed(1000)),
        Value<&R::Iterations>(L"iterations", Fixed(3)),
        Value<&R::MaxEdgeSize>(L"max_edge_size", Fixed(50000)),
        Value<&R::WallAngle>(L"wall_angle", Fixed(60)),
    };
    return fields;
}
