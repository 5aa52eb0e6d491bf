/*
 * Describes the slicer's nested sets and works out what the Zuduv slicing does at a given height.
 * The tables supply tags and defaults; MVuvivOVParameters adds its own reset, because its zones
 * and skin fill need values other than those the sets give themselves. GetZuduvLayerSettings then
 * reads the finished parameters, picks the uniform zone or one of three height zones, and decides
 * whether the layer is hatched. It changes nothing in the parameters.
 */
#include "machines/process/MSlicer.h"

using namespace MachineLayer::Fields;

namespace {

constexpr Default kTrue = Fixed(1);

// None is 1, not 0, so a zeroed SmoothingType has no word. That is why the field below names None
// as its default.
constexpr CodeWord kSmoothingWords[] = {
    {MFixParameters::None, L"None"},
    {MFixParameters::Normal, L"Normal"},
    {MFixParameters::Heavy, L"Heavy"},
};

using Zuduv = MVuvivOVParameters;

// Makes the field for one array element. The index is a template argument so that the lambdas can
// use it without a capture. The reset callback is null because MVuvivOVParameters::SetDefaults
// resets the zones itself.
template <int I>
constexpr Field<Zuduv> ZoneField(const wchar_t* tag)
{
    return {tag,
            Use::ReadWrite,
            {},
            {},
            {},
            nullptr,
            [](const Field<Zuduv>&, ReadContext<Zuduv>& c) {
                // Passes the reader a pointer to the zone, so the child elements go straight into
                // it and the zone must stay in place while it is read.
                c.reader.PushTagHandler(&c.live.zones[I]);
                return true;
            },
            [](const Zuduv& x, const Zuduv& y) { return x.zones[I] == y.zones[I]; },
            [](const Field<Zuduv>& f, MSAXWriter& w, const Zuduv& x, const Zuduv*) {
                return WriteNested(w, f.tag, x.zones[I]);
            }};
}

} // namespace

std::span<const Field<MFixParameters>> MFixParameters::Table()
{
    using R = MFixParameters;
    static constexpr Field<R> fields[] = {
        Value<&R::MaximumGapFill>(L"MaximumGapFill", Fixed(50000)),
        Value<&R::Iterations>(L"Iterations", Fixed(5)),
        Value<&R::MinimumLengthOpenContour>(L"MinimumLengthOpenContour", Fixed(10000)),
        Value<&R::MinimumLengthClosedContour>(L"MinimumLengthClosedContour"),
        Coded<&R::SmoothingType>(L"Smoothing", kSmoothingWords, Fixed(None)),
    };
    return fields;
}

std::span<const Field<MSliceParameters>> MSliceParameters::Table()
{
    using R = MSliceParameters;
    static constexpr Field<R> fields[] = {
        Value<&R::Thickness>(L"Thickness", Fixed(1250)),
        Value<&R::ToolCompensation>(L"ToolCompensation", Fixed(1000)),
    };
    return fields;
}

std::span<const Field<MSliceParametersMisc>> MSliceParametersMisc::Table()
{
    using R = MSliceParametersMisc;
    static constexpr Field<R> fields[] = {
        Value<&R::ExportPlatformSlicingDefault>(L"ExportPlatformSlicingDefault", kTrue)};
    return fields;
}

std::span<const Field<MSliceVisualizationParameters>> MSliceVisualizationParameters::Table()
{
    using R = MSliceVisualizationParameters;
    static constexpr Field<R> fields[] = {Value<&R::SliceLocation>(L"SliceLocation", Fixed(1))};
    return fields;
}

std::span<const Field<MZuduvSliceZone>> MZuduvSliceZone::Table()
{
    using R = MZuduvSliceZone;
    // By default every second layer is hatched. StartHeight starts at 0, and the owner sets the
    // real start of each height zone afterwards.
    static constexpr Field<R> fields[] = {
        Value<&R::HatchingEvery>(L"HatchingEvery", Fixed(2)),
        Value<&R::HatchingInterval>(L"HatchingInterval", Fixed(2000)),
        Value<&R::LayerThickness>(L"LayerThickness", Fixed(2000)),
        Value<&R::StartHeight>(L"StartHeight"),
    };
    return fields;
}

bool MZuduvSliceZone::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The base result is dropped on purpose: known tags are still processed, and the tag counts as
    // handled either way.
    MSaxParameterBlock::HandleTag(tag, reader);
    return true;
}

std::span<const Field<MVuvivOVParameters>> MVuvivOVParameters::Table()
{
    using R = MVuvivOVParameters;
    // The uniform zone and the three height zones are stored side by side, whichever of them
    // UniformSlicing selects. The zone tags carry the array index, so raising kZones also needs a
    // new ZoneField entry.
    static constexpr Field<R> fields[] = {
        Value<&R::UniformSlicing>(L"UniformSlicing", kTrue),
        Value<&R::AdditionalInternalContours>(L"AdditionalInternalContours"),
        Value<&R::IncludeInternalHatchings>(L"IncludeInternalHatchings", kTrue),
        Value<&R::AdditionalContoursCount>(L"AdditionalContoursCount", Fixed(2)),
        Value<&R::OffsetBetweenContours>(L"OffsetBetweenContours", Mm(1)),
        Value<&R::MinHatchingLen>(L"MinHatchingLen"),
        Sub<&R::uniformZone>(L"SliceZone"),
        ZoneField<0>(L"SliceZones_0"),
        ZoneField<1>(L"SliceZones_1"),
        ZoneField<2>(L"SliceZones_2"),
        Sub<&R::skinFill>(L"SkinFillParameters"),
    };
    return fields;
}

void MVuvivOVParameters::SetDefaults()
{
    // The base handles the plain values of this set; the nested sets are reset one by one below.
    MSaxParameterBlock::SetDefaults();
    uniformZone.SetDefaults();
    for (int i = 0; i < kZones; ++i) {
        zones[i].SetDefaults();
        // Must follow the zone's own reset, which puts StartHeight back to 0. For i = 2 this gives
        // 20 mm in internal units.
        zones[i].StartHeight = int32_t(Evaluate(Mm(10.0 * i), true));
    }
    // The Zuduv machines fill skins more often and at a flatter angle than the skin-fill
    // set's own defaults.
    skinFill.SetDefaults();
    // These values have to come after skinFill.SetDefaults, which would put back 1, 1 and 30.
    skinFill.NumberUp = 2;
    skinFill.NumberDown = 2;
    skinFill.Angle = 5.0f;
}

bool MVuvivOVParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MSaxParameterBlock::HandleTag(tag, reader);
    return true;
}

// Every member of result is assigned, so a caller can reuse one object for many layers.
void GetZuduvLayerSettings(int32_t z, const MVuvivOVParameters& p, ZuduvLayerSettings& result)
{
    result.AdditionalInternalContours = p.AdditionalInternalContours;
    result.AdditionalContoursCount = p.AdditionalContoursCount;
    result.OffsetBetweenContours = p.OffsetBetweenContours;
    result.UniformSlicing = p.UniformSlicing;
    // Filled in uniform slicing too, although the choice of zone does not use them there.
    result.StartHeightZone1 = p.zones[1].StartHeight;
    result.StartHeightZone2 = p.zones[2].StartHeight;

    const MZuduvSliceZone* zone = &p.uniformZone;
    int64_t start = 0;
    if (!p.UniformSlicing) {
        // A start height belongs to the zone it opens: with the defaults, exactly 10 mm is zone 1
        // and 20 mm is zone 2. The test expects ascending starts, and a height below zone 0's own
        // start still gets zone 0.
        zone = z < p.zones[1].StartHeight ? &p.zones[0] : z < p.zones[2].StartHeight ? &p.zones[1] : &p.zones[2];
        // Layers are counted from the start of the zone, so the hatching rhythm begins anew in
        // each one.
        start = zone->StartHeight;
    }
    result.LayerThickness = zone->LayerThickness;
    result.HatchingInterval = zone->HatchingInterval;
    // 64 bits: a height far below the zone's start, or a thickness of -1 at the lowest
    // height, must not overflow.
    const int64_t n = zone->HatchingEvery;
    result.Hatch = false;
    // Guards both the division and the remainder against zero. Layers count from 1: with thickness
    // 2000 and every second layer, z = 0 is layer 1 and gets no hatch, while z = 2000 is layer 2
    // and does.
    if (n != 0 && zone->LayerThickness != 0)
        result.Hatch = ((int64_t(z) - start) / zone->LayerThickness + 1) % n == 0;
    // Overrides the rhythm: when additional internal contours are on and internal hatchings are
    // off, no layer is hatched.
    if (p.AdditionalInternalContours && !p.IncludeInternalHatchings)
        result.Hatch = false;
}

std::span<const Field<MSlicer>> MSlicer::Table()
{
    using R = MSlicer;
    // Contains nested sets only. As SetDefaults is empty for the slicer, their first values come
    // from their own constructors.
    static constexpr Field<R> fields[] = {
        Sub<&R::fix>(L"FixParameters"),          Sub<&R::format>(L"FormatParameters"),
        Sub<&R::slice>(L"SliceParameters"),      Sub<&R::misc>(L"MiscellaneousParameters"),
        Sub<&R::zuduv>(L"ZuduvSliceParameters"), Sub<&R::visualization>(L"SliceVisualizationParameters"),
    };
    return fields;
}
