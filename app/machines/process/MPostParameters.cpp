/*
 * Lists, for each post-processing set, the stored fields with their tags and defaults. The tables
 * hold no logic of their own: the shared parameter block works from them, and MPostParameters
 * joins the sets as nested elements. Each Table returns a view of a static array, so the span
 * stays valid after the call. The tags are the stored names, so renaming one cuts the link to
 * existing elements, while a member can be renamed freely.
 */
#include "machines/process/MPostParameters.h"

using namespace MachineLayer::Fields;

namespace {
// Default for switches that start on. A field listed without a default starts at false or 0.
constexpr Default kTrue = Fixed(1);
}

std::span<const Field<MHatchStyle>> MHatchStyle::Table()
{
    using R = MHatchStyle;
    // The three switches start off, yet RetractedValue already holds 300, so turning on Retracted
    // alone leaves a usable number beside it.
    static constexpr Field<R> fields[] = {
        Value<&R::Alternated>(L"Alternated"),
        Value<&R::Retracted>(L"Retracted"),
        Value<&R::RetractedValue>(L"RetractedValue", Fixed(300)),
        Value<&R::Staggered>(L"Staggered"),
    };
    return fields;
}

std::span<const Field<MHatchParameters>> MHatchParameters::Table()
{
    using R = MHatchParameters;
    // Hatching starts disabled with a spacing value of 2000 in both directions. Style is a nested
    // set with its own table and defaults.
    static constexpr Field<R> fields[] = {
        Value<&R::EnableHatchings>(L"EnableHatchings"),
        Value<&R::LayerAlternated>(L"LayerAlternated"),
        Value<&R::XHatching>(L"XHatching", Fixed(2000)),
        Value<&R::YHatching>(L"YHatching", Fixed(2000)),
        Value<&R::Offset>(L"Offset"),
        Value<&R::Filter>(L"Filter"),
        Sub<&R::style>(L"Style"),
    };
    return fields;
}

std::span<const Field<MMergeParameters>> MMergeParameters::Table()
{
    using R = MMergeParameters;
    // Both file names are preset although merging of parts and of supports starts off, so
    // switching either on does not leave its name empty.
    static constexpr Field<R> fields[] = {
        Value<&R::Parts>(L"Parts"),
        Value<&R::PartsName>(L"PartsName", Text(L"parts.sli")),
        Value<&R::Supports>(L"Supports"),
        Value<&R::SupportsName>(L"SupportsName", Text(L"supports.sli")),
        Value<&R::FirstHatch>(L"FirstHatch", kTrue),
        Value<&R::KeepOriginal>(L"KeepOriginal", kTrue),
    };
    return fields;
}

// Written in the order it has always been read in.
std::span<const Field<MBitmapExportParameters>> MBitmapExportParameters::Table()
{
    using R = MBitmapExportParameters;
    // Dpi and MicronPerPixel are separate stored values and neither is computed from the other, so
    // code that changes one has to update the other to keep them describing the same pixel.
    static constexpr Field<R> fields[] = {
        Value<&R::Columns>(L"Columns", Fixed(10)),
        Value<&R::Rows>(L"Rows", Fixed(10)),
        Value<&R::Overlap>(L"Overlap", Fixed(10)),
        Value<&R::BitmapX>(L"BitmapX", Fixed(1024)),
        Value<&R::BitmapY>(L"BitmapY", Fixed(768)),
        Value<&R::Dpi>(L"Dpi", Fixed(14854)),
        Value<&R::MicronPerPixel>(L"MicronPerPixel", Fixed(1.71)),
        Value<&R::DpiOrSize>(L"DpiOrSize", Fixed(1)),
        Value<&R::BoundingBox>(L"BoundingBox"),
        Value<&R::Empty>(L"Empty", kTrue),
        Value<&R::EncryptMode>(L"EncryptMode"),
    };
    return fields;
}

// "InternalMinWidth", added later, goes last.
std::span<const Field<Sony::SCDBExportParameters>> Sony::SCDBExportParameters::Table()
{
    using R = SCDBExportParameters;
    // The table order, not the order of the members in the class, fixes the order of the elements:
    // InternalMinWidth is declared in the middle of the class but stands last here.
    static constexpr Field<R> fields[] = {
        Value<&R::SolidwareExt>(L"SolidwareExt"),
        Value<&R::OutlineCount>(L"OutlineCount"),
        Value<&R::OutlineOffset1>(L"OutlineOffset1"),
        Value<&R::OutlineOffset2>(L"OutlineOffset2"),
        Value<&R::InternalOffset>(L"InternalOffset"),
        Value<&R::SurfaceOffset>(L"SurfaceOffset"),
        Value<&R::SurfaceBoundaryOffset>(L"SurfaceBoundaryOffset"),
        Value<&R::DetectSurface>(L"DetectSurface"),
        Value<&R::FilteringOffset>(L"FilteringOffset"),
        Value<&R::SurfaceMinThickness>(L"SurfaceMinThickness"),
        Value<&R::SurfaceMinWidth>(L"SurfaceMinWidth"),
        Value<&R::SurfaceMinArea>(L"SurfaceMinArea"),
        Value<&R::FilteringX>(L"FilteringX"),
        Value<&R::InternalMinWidth>(L"InternalMinWidth"),
    };
    return fields;
}

std::span<const Field<ZIDU::ExportParams>> ZIDU::ExportParams::Table()
{
    using R = ExportParams;
    // "FaceFileringValue" is the tag as stored, so correcting its spelling would make existing
    // elements unknown. It is a double, while FilterOffsetValue, with the same default of 50, is
    // an int32.
    static constexpr Field<R> fields[] = {
        Value<&R::DownFaceOverlapped>(L"DownFaceOverlapped"),
        Value<&R::CureDepth>(L"CureDepth"),
        Value<&R::UpfaceAngle>(L"UpfaceAngle", Fixed(0.1)),
        Value<&R::DownfaceAngle>(L"DownfaceAngle", Fixed(0.1)),
        Value<&R::FilterOffsetValue>(L"FilterOffsetValue", Fixed(50)),
        Value<&R::FaceOptimization>(L"FaceOptimization", kTrue),
        Value<&R::FaceFileringValue>(L"FaceFileringValue", Fixed(50)),
    };
    return fields;
}

// Both cuts, then both overlap widths.
std::span<const Field<MTuskorSettings>> MTuskorSettings::Table()
{
    using R = MTuskorSettings;
    // The second cut is twice the first, so on a platform that starts at 0 the first two zones are
    // equally wide: 0 to 7000000 and 7000000 to 14000000. Both overlap widths start at 100000.
    static constexpr Field<R> fields[] = {
        Value<&R::Format>(L"Format", Fixed(3)),        Value<&R::Cut1>(L"Cut1", Fixed(7000000)),
        Value<&R::Cut2>(L"Cut2", Fixed(14000000)),     Value<&R::Cut1Var>(L"Cut1Var", Fixed(100000)),
        Value<&R::Cut2Var>(L"Cut2Var", Fixed(100000)), Value<&R::NumBorders>(L"NumBorders", Fixed(1)),
        Value<&R::Offset>(L"Offset", Fixed(1000)),
    };
    return fields;
}

std::span<const Field<MRPToolsParameters>> MRPToolsParameters::Table()
{
    using R = MRPToolsParameters;
    // In these plain string literals "%%" is two percent signs, not an escape, so the stored
    // placeholder really has doubled signs on both sides. Code that substitutes them has to search
    // for that form.
    static constexpr Field<R> fields[] = {
        Value<&R::CommandLineStl>(L"CommandLineStl", Text(L"-slice %%input%% -s %%thickness%%")),
        Value<&R::CommandLineCli>(L"CommandLineCli", Text(L"-check %%input%%")),
    };
    return fields;
}

std::span<const Field<MPostParameters>> MPostParameters::Table()
{
    using R = MPostParameters;
    // BordersFirst starts on and EnablePostProcessing off; the nested sets get their first values
    // from their own constructors. The false on the last entry keeps the templates out of
    // equality, so a comparison with == does not notice when only a template has changed.
    static constexpr Field<R> fields[] = {
        Sub<&R::hatch>(L"HatchParameters"),
        Value<&R::EnablePostProcessing>(L"EnablePostProcessing"),
        Value<&R::BordersFirst>(L"BordersFirst", kTrue),
        Sub<&R::skinFill>(L"SkinFillParameters"),
        Sub<&R::merge>(L"MergeParameters"),
        Sub<&R::format>(L"FormatParameters"),
        Sub<&R::bitmap>(L"BitmapExportParameters"),
        Sub<&R::scdb>(L"SCDBExportParameters"),
        Sub<&R::zidu>(L"ZIDUExportParameters"),
        Sub<&R::tuskor>(L"Tuskor"),
        Sub<&R::rpTools>(L"EOSRPTools", false),
    };
    return fields;
}
