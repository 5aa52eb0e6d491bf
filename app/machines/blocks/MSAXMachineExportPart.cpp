/*
 * Describes the part export settings as one static table, in which each row ties a member to its
 * XML tag and, where given, to a default. The constructor only calls SetDefaults and the members
 * have no initialisers of their own, so a new member needs a row here as well as its declaration.
 */
#include "machines/blocks/MSAXMachineExportPart.h"

using namespace MachineLayer::Fields;

std::span<const Field<MSAXMachineExportPart>> MSAXMachineExportPart::Table()
{
    using R = MSAXMachineExportPart;
    constexpr Default kTrue = Fixed(1);
    // Rows name their members by pointer, so their order need not follow the class: "ZUVSlice"
    // comes before "GenerateSupport" here and after it there. The array is static because the
    // returned span refers to it after the call.
    static constexpr Field<R> fields[] = {
        Value<&R::Stl>(L"Stl", kTrue),
        Value<&R::Slice>(L"Slice"),
        Value<&R::ZUVSlice>(L"ZUVSlice"),
        Value<&R::GenerateSupport>(L"GenerateSupport"),
        Value<&R::FileTemplate>(L"FileTemplate", Text(L"*.ext")),
        Value<&R::AutoBasePlate>(L"AutoBasePlate"),
        Value<&R::AutoMergeParts>(L"AutoMergeParts"),
        Value<&R::UseScaling>(L"UseScaling"),
        Value<&R::ApplyZCompensation>(L"ApplyZCompensation"),
        Value<&R::SaveAsCorvan>(L"SaveAsCorvan", kTrue),
        Value<&R::ScaleX>(L"ScaleX", Fixed(1)),
        Value<&R::ScaleY>(L"ScaleY", Fixed(1)),
        Value<&R::ScaleZ>(L"ScaleZ", Fixed(1)),
        Value<&R::ScaleRadius>(L"ScaleRadius", Fixed(1)),
        Value<&R::Zcp>(L"Zcp"),
        Value<&R::GenSupportSelectedPart>(L"GenSupportSelectedPart"),
        Value<&R::GenSupportOfNotsupported>(L"GenSupportOfNotsupported", kTrue),
        Value<&R::LoadGenSupport>(L"LoadGenSupport"),
        Value<&R::PylonixMerge>(L"PylonixMerge", kTrue),
        Value<&R::PylonixMergeWithOther>(L"PylonixMergeWithOther"),
        Value<&R::PylonixParFile>(L"PylonixParFile"),
        Value<&R::PylonixNoBuildZones>(L"PylonixNoBuildZones"),
        Value<&R::CheckCollisions>(L"CheckCollisions"),
        Value<&R::CheckCollisionsWithClearance>(L"CheckCollisionsWithClearance", kTrue),
        Value<&R::CollisionClearance>(L"CollisionClearance", Fixed(10000)),
        Value<&R::CheckOutOfPlatform>(L"CheckOutOfPlatform", kTrue),
    };
    return fields;
}
