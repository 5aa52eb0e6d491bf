#include "machines/blocks/MSaxVudezorIris.h"

using namespace MachineLayer::Fields;

namespace {

constexpr Default kTrue = Fixed(1);

} // namespace

std::span<const Field<MSaxVudezorIrisSupportGeneration>> MSaxVudezorIrisSupportGeneration::Table()
{
    using R = MSaxVudezorIrisSupportGeneration;
    static constexpr Field<R> fields[] = {
        Own<R>(L"SupportGeneration"),
        Value<&R::Enabled>(L"Enabled", kTrue),
        Value<&R::PartSelection>(L"PartSelection"),
    };
    return fields;
}

std::span<const Field<MSaxVudezorIrisOrientation>> MSaxVudezorIrisOrientation::Table()
{
    using R = MSaxVudezorIrisOrientation;
    static constexpr Field<R> fields[] = {
        Own<R>(L"ZAlignment"),
        Value<&R::Enabled>(L"Enabled", kTrue),
        Value<&R::Type>(L"Type"),
        Value<&R::MinimumZ>(L"MinimumZ", Mm(10)),
        Value<&R::PartSelection>(L"PartSelection"),
        Value<&R::Rotation>(L"Rotation"),
        Value<&R::XAxisRotation>(L"X_AxisRotation"),
        Value<&R::XAxisAngle>(L"X_AxisAngle"),
        Value<&R::YAxisRotation>(L"Y_AxisRotation"),
        Value<&R::YAxisAngle>(L"Y_AxisAngle"),
    };
    return fields;
}

std::span<const Field<MSaxVudezorIrisSaving>> MSaxVudezorIrisSaving::Table()
{
    using R = MSaxVudezorIrisSaving;
    static constexpr Field<R> fields[] = {
        Own<R>(L"Saving"),
        Value<&R::Enabled>(L"Enabled", kTrue),
        Value<&R::Directory>(L"Directory"),
        Value<&R::PartSelection>(L"PartSelection"),
        Value<&R::PlatformFileEnabled>(L"PlatformFileEnabled"),
        Value<&R::PlatformFileName>(L"PlatformFileName"),
        Value<&R::ShellAsStlEnabled>(L"ShellAsStlEnabled", kTrue),
        Value<&R::SupportAsStlEnabled>(L"SupportAsStlEnabled"),
        Value<&R::SupportAsStlFormat>(L"SupportAsStlFormat"),
        Value<&R::RemoveFilesFromOriginalFolder>(L"RemoveFilesFromOriginalFolder"),
        Value<&R::SaveToTimestampFolder>(L"SaveToTimestampFolder"),
        Value<&R::SaveCopyToMainFolder>(L"SaveCopyToMainFolder"),
    };
    return fields;
}

std::span<const Field<MSaxVudezorIrisLumacraftSW>> MSaxVudezorIrisLumacraftSW::Table()
{
    using R = MSaxVudezorIrisLumacraftSW;
    static constexpr Field<R> fields[] = {
        Own<R>(L"Lumacraft"),
        Value<&R::Enabled>(L"Enabled"),
        Value<&R::Directory>(L"Directory"),
    };
    return fields;
}

std::span<const Field<MSaxVudezorIris>> MSaxVudezorIris::Table()
{
    using R = MSaxVudezorIris;
    static constexpr Field<R> fields[] = {
        Own<R>(L"VudezorIris"),
        SubReset<&R::supportGeneration>(L"SupportGeneration"),
        SubReset<&R::nesting>(L"Nesting"),
        SubReset<&R::zAlignment>(L"ZAlignment"),
        SubReset<&R::saving>(L"Saving"),
        SubReset<&R::lumacraft>(L"Lumacraft"),
    };
    return fields;
}
