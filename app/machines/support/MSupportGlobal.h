#pragma once
// The support parameters of a machine ("Support"): the kind of support it uses, the build
// and selection records the support generation reads, and how supports are exported and
// converted for the machine. Reading "Support" resets only the method; the export, volume
// and conversion sets reset when their own elements are read, and the two records never:
// a file changes only the fields it names.
#include <cstdint>
#include <span>
#include <string>

#include "machines/fields/MSaxParameterBlock.h"
#include "machines/support/SupportParameters.h"

// Per support type wall thicknesses of Teijin Seiki machines ("TeijinSeikiParameters").
class MSupportTeijinSeiki : public MSaxParameterBlock<MSupportTeijinSeiki> {
public:
    MSupportTeijinSeiki() { SetDefaults(); }
    bool operator==(const MSupportTeijinSeiki& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSupportTeijinSeiki>> Table();

    bool EnableTeijinSeiki;
    int32_t ThicknessPoint;
    int32_t ThicknessLine;
    int32_t ThicknessCrossLine;
    int32_t ThicknessWeb;
    int32_t ThicknessBlock;
    int32_t ThicknessContour;
    int32_t ThicknessGusset;
};

// How supports are exported ("Export"). The slice format is a support format code (2 is
// polyline CLI), written first; a code without a word cannot be written, so nothing is.
class MSupportExport : public MSaxParameterBlock<MSupportExport> {
public:
    enum Format : int16_t { Cli = 0, CliHatch = 1, CliPoly = 2, Sli3d = 3, Slc3d = 4, Ssl = 5, FandS = 6, Dxf2d = 15 };

    MSupportExport() { SetDefaults(); }
    bool operator==(const MSupportExport& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSupportExport>> Table();

    int16_t FormatCode;
    uint16_t Units;
    int32_t Thickness;
    std::wstring FileTemplate;
    std::wstring FileTemplateExtended;
    bool Slice;
    bool Stl;
    bool StlStitch;
    bool StlTriangleReduction;
    bool StlApplyUnify;
    int32_t StlThickness;
    MSupportTeijinSeiki teijinSeiki;
};

// The base plate under volume supports ("Volume").
class MSupportVolume : public MSaxParameterBlock<MSupportVolume> {
public:
    enum PlateSize : int32_t { Absolute = 0, Relative = 1 };

    MSupportVolume() { SetDefaults(); }
    bool operator==(const MSupportVolume& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSupportVolume>> Table();

    int32_t BasePlateauSize; // a PlateSize; any other value cannot be written
    int32_t BasePlateHeight;
    bool BasePlate;
    bool AllNone;
    int32_t BasePlateXMin;
    int32_t BasePlateXMax;
    int32_t BasePlateYMin;
    int32_t BasePlateYMax;
    int32_t BasePlateOffset;
};

// What becomes of converted volume and stereo supports ("ConvertFormat"). A handling
// without a word is written as "Undefined", which no reading takes.
class MSupportConvertFormat : public MSaxParameterBlock<MSupportConvertFormat> {
public:
    enum Handling : int32_t { KeepAsSupport = 0, KeepAsStl = 1, MergeWithStl = 2 };

    MSupportConvertFormat() { SetDefaults(); }
    bool operator==(const MSupportConvertFormat& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSupportConvertFormat>> Table();

    int32_t VolumeFormat;
    std::wstring VolumeFileTemplate;
    int32_t StereoFormat;
    std::wstring StereoFileTemplate;
    int32_t StereoThickness;
    bool ApplyStitch;
    bool ApplyTriangleReduction;
    bool ApplyUnify;
};

class MSupportGlobal : public MSaxParameterBlock<MSupportGlobal> {
public:
    enum Method : int32_t { NoSupport = 0, StereoSupport = 1, VolumeSupport = 2, ConeSupport = 3 };

    MSupportGlobal() { SetDefaults(); }
    bool operator==(const MSupportGlobal& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSupportGlobal>> Table();

    int32_t SupportMethod; // a Method; any other value cannot be written
    SupportBuildParameters build;
    SupportSelectionParameters selection;
    MSupportExport exportSet;
    MSupportVolume volume;
    MSupportConvertFormat convert;
};
