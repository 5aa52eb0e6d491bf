#pragma once
// The slicer of a machine ("Slicer"): how slice contours are repaired, which slice format is
// written, layer thickness and tool compensation, whether a platform export slices by
// default, the Zuduv NC slicing with its height zones, and where slices are shown. Lengths
// are int32 internal units; the defaults take the internal-unit scale when a set is reset.
// The slicer itself has no reset: each set resets when its own element is read.
#include <cstdint>
#include <span>

#include "machines/process/MFormatParameters.h"
#include "machines/fields/MSaxParameterBlock.h"
#include "machines/process/MSkinfillParameters.h"

// Repair of slice contours ("FixParameters").
class MFixParameters : public MSaxParameterBlock<MFixParameters> {
public:
    enum Smoothing : uint16_t { None = 1, Normal = 2, Heavy = 4 };

    MFixParameters() { SetDefaults(); }
    bool operator==(const MFixParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MFixParameters>> Table();

    int32_t MaximumGapFill;
    uint16_t Iterations;
    int32_t MinimumLengthOpenContour;
    int32_t MinimumLengthClosedContour;
    uint16_t SmoothingType; // a Smoothing; any other value cannot be written
};

class MSliceParameters : public MSaxParameterBlock<MSliceParameters> {
public:
    MSliceParameters() { SetDefaults(); }
    bool operator==(const MSliceParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSliceParameters>> Table();

    int32_t Thickness;
    int32_t ToolCompensation;
};

class MSliceParametersMisc : public MSaxParameterBlock<MSliceParametersMisc> {
public:
    MSliceParametersMisc() { SetDefaults(); }
    bool operator==(const MSliceParametersMisc& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSliceParametersMisc>> Table();

    bool ExportPlatformSlicingDefault;
};

class MSliceVisualizationParameters : public MSaxParameterBlock<MSliceVisualizationParameters> {
public:
    MSliceVisualizationParameters() { SetDefaults(); }
    bool operator==(const MSliceVisualizationParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSliceVisualizationParameters>> Table();

    int32_t SliceLocation;
};

// A height zone of the Zuduv NC slicing. Unknown elements inside it count as handled, so
// their children are offered to the zone.
class MZuduvSliceZone : public MSaxParameterBlock<MZuduvSliceZone> {
public:
    MZuduvSliceZone() { SetDefaults(); }
    bool operator==(const MZuduvSliceZone& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MZuduvSliceZone>> Table();
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    int32_t LayerThickness;
    int32_t HatchingInterval;
    int32_t HatchingEvery; // hatch every n-th layer; 0 never
    int32_t StartHeight;
};

// The Zuduv NC slicing ("ZuduvSliceParameters"): three height zones starting at 0, 10 and
// 20 mm, or one uniform zone, with their own skin-fill defaults. Unknown elements inside it
// count as handled, like the zone's.
class MVuvivOVParameters : public MSaxParameterBlock<MVuvivOVParameters> {
public:
    static constexpr int kZones = 3;

    MVuvivOVParameters() { SetDefaults(); }
    bool operator==(const MVuvivOVParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MVuvivOVParameters>> Table();
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    MZuduvSliceZone zones[kZones];
    MZuduvSliceZone uniformZone;
    MSkinfillParameters skinFill;
    bool UniformSlicing;
    bool AdditionalInternalContours;
    bool IncludeInternalHatchings;
    int32_t AdditionalContoursCount;
    int32_t OffsetBetweenContours;
    int32_t MinHatchingLen;
};

// What the Zuduv slicing does with the layer at one height.
struct ZuduvLayerSettings {
    bool AdditionalInternalContours = false;
    int32_t AdditionalContoursCount = 0;
    int32_t OffsetBetweenContours = 0;
    int32_t LayerThickness = 0;
    int32_t HatchingInterval = 0;
    int32_t StartHeightZone1 = 0;
    int32_t StartHeightZone2 = 0;
    bool UniformSlicing = false;
    bool Hatch = false;
};

// The settings of the layer at height z (internal units). A zone of thickness 0 hatches
// no layer.
void GetZuduvLayerSettings(int32_t z, const MVuvivOVParameters& parameters, ZuduvLayerSettings& result);

class MSlicer : public MSaxParameterBlock<MSlicer> {
public:
    MSlicer() = default;
    bool operator==(const MSlicer& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSlicer>> Table();
    void SetDefaults() override {}

    MFixParameters fix;
    MFormatParameters format;
    MSliceParameters slice;
    MSliceParametersMisc misc;
    MVuvivOVParameters zuduv;
    MSliceVisualizationParameters visualization;
};
