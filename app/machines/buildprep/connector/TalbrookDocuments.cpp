/*
 * Builds the element trees into which the three XML documents are read. Each constructor passes
 * its tag to the base, creates its children with Simple for single values and Add for nested
 * composites and lists, and keeps the returned pointers in its members. The tag strings are the
 * contract with the documents: with a tag misspelt here, the real element would be skipped on
 * loading and the member would keep its default, without an error. The members have no
 * initialisers, so one that a constructor leaves out is an indeterminate pointer, and
 * TalbrookParameters dereferences the ones it reads without a null check.
 */
#include "machines/buildprep/connector/TalbrookDocuments.h"

namespace Talbrook {

using P = TalbrookXMLParameters;

P::BuildParameters::BuildParameters(const wchar_t* tag) : OwningComposite(tag)
{
    // The second argument is the value that stays when the document has no such element; here that
    // means no automatic drain.
    autoDrain = Simple<bool>(L"auto_drain", false);
    initialExposures = Simple<int32_t>(L"initial_exposures");
    initialExposuresMin = Simple<int32_t>(L"initial_exposures_min");
    initialExposuresMax = Simple<int32_t>(L"initial_exposures_max");
    jobName = Simple<std::wstring>(L"job_name");
    preparerName = Simple<std::wstring>(L"preparer_name");
    projectName = Simple<std::wstring>(L"project_name");
    comments = Simple<std::wstring>(L"comments");
    folderForJob = Simple<std::wstring>(L"folder_for_job");
    folderForProfiles = Simple<std::wstring>(L"folder_for_profiles");
    // Disk and machine are two independent flags, so a document can set both or neither. A
    // template silent on both reads as disk only.
    destinationToDisk = Simple<bool>(L"destination_to_disk", true);
    destinationToMachine = Simple<bool>(L"destination_to_machine", false);
    machine = Simple<std::wstring>(L"machine");
}

P::SliceProfile::SliceProfile(const wchar_t* tag) : OwningComposite(tag)
{
    name = Simple<std::wstring>(L"name");
    recoaterSweeps = Simple<int32_t>(L"recoater_sweeps");
    recoaterSpeed = Simple<double>(L"recoater_speed");
    deepDip = Simple<bool>(L"deep_dip", false);
    deepDipDepth = Simple<double>(L"deep_dip_depth");
    deepDipWaitTime = Simple<double>(L"deep_dip_wait_time");
    resinSettleTime = Simple<double>(L"resin_settle_time");
    layerOverCure = Simple<double>(L"layer_over_cure");
    // A profile without this element reads as 0.125. For the default profile the number travels
    // further: TalbrookParameters::ApplyJobTemplate sets the machine's slice thickness from it.
    layerThickness = Simple<double>(L"layer_thickness", 0.125);
}

P::SliceRange::SliceRange(const wchar_t* tag) : OwningComposite(tag)
{
    singleLayer = Simple<bool>(L"single_layer", false);
    startHeight = Simple<double>(L"start_height");
    endHeight = Simple<double>(L"end_height");
    // Holds the name of a slice profile, not the profile itself. The name is resolved in
    // TalbrookParameters::ApplyJobTemplate, which falls back to the default profile when no listed
    // one has it.
    profile = Simple<std::wstring>(L"profile");
}

P::SliceProfiles::SliceProfiles(const wchar_t* tag) : OwningComposite(tag)
{
    recoaterSweepsValues = Add<IntCollection>(L"recoater_sweeps_values", L"int");
    recoaterSpeedMin = Simple<double>(L"recoater_speed_min");
    recoaterSpeedMax = Simple<double>(L"recoater_speed_max");
    deepDipDepthMin = Simple<double>(L"deep_dip_depth_min");
    deepDipDepthMax = Simple<double>(L"deep_dip_depth_max");
    deepDipWaitTimeMin = Simple<double>(L"deep_dip_wait_time_min");
    deepDipWaitTimeMax = Simple<double>(L"deep_dip_wait_time_max");
    resinSettleTimeMin = Simple<double>(L"resin_settle_time_min");
    resinSettleTimeMax = Simple<double>(L"resin_settle_time_max");
    layerOverCureMin = Simple<double>(L"layer_over_cure_min");
    layerOverCureMax = Simple<double>(L"layer_over_cure_max");
    layerThicknessMin = Simple<double>(L"layer_thickness_min");
    layerThicknessMax = Simple<double>(L"layer_thickness_max");
    // The inner list carries the name of the composite that holds it.
    profiles = Add<TObjectCollection<SliceProfile>>(L"slice_profiles", L"SliceProfile");
    // The default profile sits beside the list, not in it, so it exists even when the template
    // lists no profiles. It has the same children as a listed one.
    profileDefault = Add<SliceProfile>(L"slice_profile_default");
}

P::PartSliceRange::PartSliceRange(const wchar_t* tag) : OwningComposite(tag)
{
    singleLayer = Simple<bool>(L"single_layer", false);
    startHeight = Simple<double>(L"start_height");
    endHeight = Simple<double>(L"end_height");
    // A part's range names a build mask where a job-wide SliceRange names a slice profile; the
    // other three children are alike.
    buildMask = Simple<std::wstring>(L"build_mask");
}

P::PartProfile::PartProfile(const wchar_t* tag) : OwningComposite(tag)
{
    name = Simple<std::wstring>(L"name");
    supportThickness = Simple<double>(L"support_thickness");
    // The job-wide ranges under the root use the tag "slice_ranges" too. The two lists stay apart
    // because this one is nested in a part profile and holds PartSliceRange items.
    sliceRanges = Add<TObjectCollection<PartSliceRange>>(L"slice_ranges", L"SliceRangePart");
    pylonixPar = Simple<std::wstring>(L"pylonix_par");
}

P::PartProfiles::PartProfiles(const wchar_t* tag) : OwningComposite(tag)
{
    supportThicknessMin = Simple<double>(L"support_thickness_min");
    supportThicknessMax = Simple<double>(L"support_thickness_max");
    // The list repeats its holder's tag, as with the slice profiles, so an item is found at
    // Parameters / part_profiles / part_profiles / PartProfile. Leaving out one level would turn
    // the limits and the default profile into list items.
    profiles = Add<TObjectCollection<PartProfile>>(L"part_profiles", L"PartProfile");
    profileDefault = Add<PartProfile>(L"part_profile_default");
    buildMaskDefault = Simple<std::wstring>(L"build_mask_default");
    buildMaskValues = Add<StringCollection>(L"build_mask_values", L"string");
}

P::Part::Part(const wchar_t* tag) : OwningComposite(tag)
{
    // Compared with the unique entry names of TalbrookParameters::partMap, not with display names,
    // so a part that was renamed to avoid a duplicate is found only by its new name.
    name = Simple<std::wstring>(L"name");
    partProfile = Simple<std::wstring>(L"part_profile");
}

TalbrookXMLParameters::TalbrookXMLParameters() : TalbrookDocument(L"Parameters")
{
    buildParameters = Add<BuildParameters>(L"build_parameters");
    resinType = Simple<std::wstring>(L"resin_type");
    sliceProfiles = Add<SliceProfiles>(L"slice_profiles");
    sliceRanges = Add<TObjectCollection<SliceRange>>(L"slice_ranges", L"SliceRange");
    partProfiles = Add<PartProfiles>(L"part_profiles");
    parts = Add<TObjectCollection<Part>>(L"parts", L"Part");
}

TalbrookXMLDefaultParameters::TalbrookXMLDefaultParameters() : TalbrookDocument(L"DefaultParameters")
{
    // This document is flat: default, minimum and maximum of a setting are siblings under the
    // root, told apart by suffix, where the job template groups them in composites.
    autoDrainDefault = Simple<bool>(L"auto_drain_default", false);
    initialExposuresDefault = Simple<int32_t>(L"initial_exposures_default");
    initialExposuresMin = Simple<int32_t>(L"initial_exposures_min");
    initialExposuresMax = Simple<int32_t>(L"initial_exposures_max");
    resinTypeDefault = Simple<std::wstring>(L"resin_type_default");
    recoaterSweepsDefault = Simple<int32_t>(L"recoater_sweeps_default");
    recoaterSweepsValues = Add<IntCollection>(L"recoater_sweeps_values", L"int");
    deepDipDefault = Simple<bool>(L"deep_dip_default", false);
    deepDipDepthDefault = Simple<double>(L"deep_dip_depth_default");
    deepDipDepthMin = Simple<double>(L"deep_dip_depth_min");
    deepDipDepthMax = Simple<double>(L"deep_dip_depth_max");
    deepDipWaitTimeDefault = Simple<double>(L"deep_dip_wait_time_default");
    deepDipWaitTimeMin = Simple<double>(L"deep_dip_wait_time_min");
    deepDipWaitTimeMax = Simple<double>(L"deep_dip_wait_time_max");
    resinSettleTimeDefault = Simple<double>(L"resin_settle_time_default");
    resinSettleTimeMin = Simple<double>(L"resin_settle_time_min");
    resinSettleTimeMax = Simple<double>(L"resin_settle_time_max");
    layerThicknessDefault = Simple<double>(L"layer_thickness_default", 0.125);
    layerThicknessMin = Simple<double>(L"layer_thickness_min");
    layerThicknessMax = Simple<double>(L"layer_thickness_max");
    supportThicknessDefault = Simple<double>(L"support_thickness_default");
    supportThicknessMin = Simple<double>(L"support_thickness_min");
    supportThicknessMax = Simple<double>(L"support_thickness_max");
    layerOverCureDefault = Simple<double>(L"layer_over_cure_default");
    recoaterSpeedDefault = Simple<double>(L"recoater_speed_default");
    buildMaskDefault = Simple<std::wstring>(L"build_mask_default");
    buildMaskValues = Add<StringCollection>(L"build_mask_values", L"string");
}

TalbrookXMLResinType::TalbrookXMLResinType(const wchar_t* tag) : OwningComposite(tag)
{
    name = Simple<std::wstring>(L"name");
    layerOvercureDefault = Simple<double>(L"layer_overcure_default");
    layerOvercureMin = Simple<double>(L"layer_overcure_min");
    layerOvercureMax = Simple<double>(L"layer_overcure_max");
    recoaterSpeedDefault = Simple<double>(L"recoater_speed_default");
    recoaterSpeedMin = Simple<double>(L"recoater_speed_min");
    recoaterSpeedMax = Simple<double>(L"recoater_speed_max");
}

TalbrookXMLResinTypes::TalbrookXMLResinTypes() : TalbrookDocument(L"ResinTypes")
{
    // There are two levels above an item: the root "ResinTypes" holds one "resin_types", and each
    // child of that becomes a resin type.
    resinTypes = Add<TObjectCollection<TalbrookXMLResinType>>(L"resin_types", L"ResinType");
}

} // namespace Talbrook
