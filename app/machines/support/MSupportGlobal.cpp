/*
 * Describes the machine's support settings as tables that tie element names to members and
 * defaults. Each Table returns such a list in the order in which its elements are written, and the
 * word lists turn stored codes into the words of the file. The top table joins the parts: the
 * export, volume and conversion sets hang below it as sub-blocks, while the build and selection
 * records go through their own adapters. Those adapters point straight into the live record, so it
 * must outlive the reading.
 */
#include "machines/support/MSupportGlobal.h"

#include "machines/support/MSaxSupportParameters.h"

using namespace MachineLayer::Fields;

namespace {

constexpr Default kTrue = Fixed(1);

// Codes are paired with their words because they have a gap: FandS is 6 and Dxf2d is 15. A code
// such as 7 finds no word and makes the write fail.
constexpr CodeWord kExportFormats[] = {
    {MSupportExport::Cli, L"cli"},          {MSupportExport::CliHatch, L"cli_hatch"},
    {MSupportExport::CliPoly, L"cli_poly"}, {MSupportExport::Sli3d, L"sli_3d"},
    {MSupportExport::Slc3d, L"slc_3d"},     {MSupportExport::Ssl, L"ssl"},
    {MSupportExport::FandS, L"fs"},         {MSupportExport::Dxf2d, L"dxf_2d"},
};

constexpr CodeWord kPlateSizes[] = {
    {MSupportVolume::Absolute, L"BasePlateAbsolute"},
    {MSupportVolume::Relative, L"BasePlateRelative"},
};

// Serves both the volume and the stereo handling, so a word changed here changes in both elements.
constexpr CodeWord kHandlings[] = {
    {MSupportConvertFormat::KeepAsSupport, L"KeepAsSupport"},
    {MSupportConvertFormat::KeepAsStl, L"KeepAsStl"},
    {MSupportConvertFormat::MergeWithStl, L"MergeWithStl"},
};

constexpr CodeWord kMethods[] = {
    {MSupportGlobal::NoSupport, L"NoSupport"},
    {MSupportGlobal::StereoSupport, L"StereoSupport"},
    {MSupportGlobal::VolumeSupport, L"VolumeSupport"},
    {MSupportGlobal::ConeSupport, L"ConeSupport"},
};

using G = MSupportGlobal;

// A record read and written through its adapter, which writes its own element; pushing the
// adapter resets nothing, so the record keeps what the file does not name.
template <auto M, class Adapter>
constexpr Field<G> RecordField(const wchar_t* tag)
{
    // Reading listens for the tag given here, while writing uses the adapter's own tag; the two
    // must be the same word or a written file would not read back.
    return {tag,
            Use::ReadWrite,
            {},
            {},
            {},
            nullptr,
            [](const Field<G>&, ReadContext<G>& c) {
                c.reader.PushTagHandlerHelper(new Adapter(&(c.live.*M)));
                return true;
            },
            &SameMember<M>,
            [](const Field<G>&, MSAXWriter& w, const G& x, const G*) {
                // The cast only suits the adapter's constructor, as Write leaves the record
                // unchanged. The reference argument goes unused, so the record is written in full.
                return Adapter(const_cast<TypeOf<M>*>(&(x.*M))).Write(w);
            }};
}

// Over the build record, without reference.
struct BuildAdapter : MSaxSupportBuildParameters {
    // RecordField passes an adapter nothing but the record, so this type supplies the null
    // reference.
    explicit BuildAdapter(SupportBuildParameters* live) : MSaxSupportBuildParameters(live, nullptr) {}
};

} // namespace

std::span<const Field<MSupportTeijinSeiki>> MSupportTeijinSeiki::Table()
{
    using R = MSupportTeijinSeiki;
    // Static storage keeps the array alive behind the returned span; the same holds for the tables
    // below.
    static constexpr Field<R> fields[] = {
        Value<&R::EnableTeijinSeiki>(L"EnableTeijinSeiki"),
        Value<&R::ThicknessPoint>(L"ThicknessPoint", Fixed(1000)),
        Value<&R::ThicknessLine>(L"ThicknessLine", Fixed(1000)),
        Value<&R::ThicknessCrossLine>(L"ThicknessCrossLine", Fixed(1000)),
        Value<&R::ThicknessWeb>(L"ThicknessWeb", Fixed(1000)),
        Value<&R::ThicknessBlock>(L"ThicknessBlock", Fixed(1000)),
        Value<&R::ThicknessContour>(L"ThicknessContour", Fixed(1000)),
        Value<&R::ThicknessGusset>(L"ThicknessGusset", Fixed(1000)),
    };
    return fields;
}

std::span<const Field<MSupportExport>> MSupportExport::Table()
{
    using R = MSupportExport;
    static constexpr Field<R> fields[] = {
        Coded<&R::FormatCode>(L"Format", kExportFormats, Fixed(CliPoly)),
        Value<&R::Units>(L"Units", Fixed(50)),
        Value<&R::Thickness>(L"Thickness", Fixed(1250)),
        Value<&R::FileTemplate>(L"FileTemplate", Text(L"s_*.ext")),
        Value<&R::FileTemplateExtended>(L"FileTemplateExtended", Text(L"s_*_ex.ext")),
        Value<&R::Slice>(L"Slice"),
        Value<&R::Stl>(L"Stl"),
        Value<&R::StlStitch>(L"StlStitch"),
        Value<&R::StlTriangleReduction>(L"StlTriangleReduction"),
        Value<&R::StlApplyUnify>(L"StlApplyUnify"),
        Value<&R::StlThickness>(L"StlThickness"),
        Sub<&R::teijinSeiki>(L"TeijinSeikiParameters"),
    };
    return fields;
}

std::span<const Field<MSupportVolume>> MSupportVolume::Table()
{
    using R = MSupportVolume;
    static constexpr Field<R> fields[] = {
        Value<&R::BasePlate>(L"BasePlate", kTrue),
        Value<&R::BasePlateHeight>(L"BasePlateHeight", Fixed(30000)),
        Value<&R::AllNone>(L"AllNone"),
        Coded<&R::BasePlateauSize>(L"BasePlateauSize", kPlateSizes, Fixed(Relative)),
        Value<&R::BasePlateXMin>(L"BasePlateXMin", Fixed(10000)),
        Value<&R::BasePlateXMax>(L"BasePlateXMax", Fixed(100000)),
        Value<&R::BasePlateYMin>(L"BasePlateYMin", Fixed(10000)),
        Value<&R::BasePlateYMax>(L"BasePlateYMax", Fixed(100000)),
        Value<&R::BasePlateOffset>(L"BasePlateOffset", Fixed(10000)),
    };
    return fields;
}

std::span<const Field<MSupportConvertFormat>> MSupportConvertFormat::Table()
{
    using R = MSupportConvertFormat;
    // A VolumeFormat of 3 has no entry in kHandlings and goes out as Undefined instead of failing
    // the write, unlike the export format.
    static constexpr Field<R> fields[] = {
        Coded<&R::VolumeFormat>(L"VolumeFormat", kHandlings, Fixed(KeepAsSupport), L"Undefined"),
        Value<&R::VolumeFileTemplate>(L"VolumeFileTemplate", Text(L"s_*_ex.ext")),
        Coded<&R::StereoFormat>(L"StereoFormat", kHandlings, Fixed(KeepAsSupport), L"Undefined"),
        Value<&R::StereoFileTemplate>(L"StereoFileTemplate", Text(L"s_*.ext")),
        Value<&R::StereoThickness>(L"StereoThickness"),
        Value<&R::ApplyStitch>(L"ApplyStitch"),
        Value<&R::ApplyTriangleReduction>(L"ApplyTriangleReduction"),
        Value<&R::ApplyUnify>(L"ApplyUnify"),
    };
    return fields;
}

std::span<const Field<MSupportGlobal>> MSupportGlobal::Table()
{
    // Moving an entry moves its element in written files; reading goes by name.
    static constexpr Field<G> fields[] = {
        RecordField<&G::build, BuildAdapter>(L"BuildParameters"),
        RecordField<&G::selection, MSaxSupportSelectionParameters>(L"SelectionParameters"),
        Sub<&G::exportSet>(L"Export"),
        Sub<&G::volume>(L"Volume"),
        Coded<&G::SupportMethod>(L"Method", kMethods, Fixed(NoSupport)),
        Sub<&G::convert>(L"ConvertFormat"),
    };
    return fields;
}
