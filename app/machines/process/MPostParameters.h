#pragma once
// The post-processing of a machine ("PostProcessing"): whether it runs, which slice format
// it produces, how areas are hatched, whether part and support slice files are merged, and
// the settings of the vendor outputs (bitmap export, Sony SCDB, ZIDU, the maker's large
// stereolithography machines, VOD rp-tools). Lengths are int32 internal units, given here as
// fixed numbers that are not scaled.
#include <cstdint>
#include <span>
#include <string>

#include "machines/process/MFormatParameters.h"
#include "machines/fields/MSaxParameterBlock.h"
#include "machines/process/MSkinfillParameters.h"

class MHatchStyle : public MSaxParameterBlock<MHatchStyle> {
public:
    MHatchStyle() { SetDefaults(); }
    bool operator==(const MHatchStyle& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MHatchStyle>> Table();

    bool Alternated;
    bool Retracted;
    int32_t RetractedValue;
    bool Staggered;
};

class MHatchParameters : public MSaxParameterBlock<MHatchParameters> {
public:
    MHatchParameters() { SetDefaults(); }
    bool operator==(const MHatchParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MHatchParameters>> Table();

    bool EnableHatchings;
    bool LayerAlternated;
    int32_t XHatching;
    int32_t YHatching;
    int32_t Offset;
    int32_t Filter;
    MHatchStyle style;
};

class MMergeParameters : public MSaxParameterBlock<MMergeParameters> {
public:
    MMergeParameters() { SetDefaults(); }
    bool operator==(const MMergeParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MMergeParameters>> Table();

    bool Parts;
    std::wstring PartsName;
    bool Supports;
    std::wstring SupportsName;
    bool FirstHatch;
    bool KeepOriginal;
};

// The default resolution and pixel size describe one pixel (25400 / 14854 is about 1.71 um).
// "Overlap" is 0 in a new set and 10 once the set is reset, as when its element is read.
class MBitmapExportParameters : public MSaxParameterBlock<MBitmapExportParameters> {
public:
    MBitmapExportParameters()
    {
        SetDefaults();
        Overlap = 0;
    }
    bool operator==(const MBitmapExportParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MBitmapExportParameters>> Table();

    int32_t Columns;
    int32_t Rows;
    int32_t Dpi;
    float MicronPerPixel;
    int32_t BitmapX;
    int32_t BitmapY;
    bool BoundingBox;
    bool Empty;
    bool EncryptMode;
    int32_t Overlap;
    int32_t DpiOrSize;
};

namespace Sony {

// Every default false or 0.
class SCDBExportParameters : public MSaxParameterBlock<SCDBExportParameters> {
public:
    SCDBExportParameters() { SetDefaults(); }
    bool operator==(const SCDBExportParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<SCDBExportParameters>> Table();

    bool SolidwareExt;
    int32_t OutlineCount;
    double OutlineOffset1;
    double OutlineOffset2;
    double InternalOffset;
    double SurfaceOffset;
    double SurfaceBoundaryOffset;
    bool DetectSurface;
    double FilteringOffset;
    double InternalMinWidth;
    double SurfaceMinThickness;
    double SurfaceMinWidth;
    double SurfaceMinArea;
    double FilteringX;
};

} // namespace Sony

namespace ZIDU {

class ExportParams : public MSaxParameterBlock<ExportParams> {
public:
    ExportParams() { SetDefaults(); }
    bool operator==(const ExportParams& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<ExportParams>> Table();

    bool DownFaceOverlapped;
    float CureDepth;
    double UpfaceAngle;
    double DownfaceAngle;
    int32_t FilterOffsetValue;
    bool FaceOptimization;
    double FaceFileringValue;
};

} // namespace ZIDU

// The maker's large stereolithography machines: lasers scan the platform in three zones
// separated by two cuts, each with an overlap width. The machine keeps the cuts equal to
// its platform's first two laser overlaps.
class MTuskorSettings : public MSaxParameterBlock<MTuskorSettings> {
public:
    MTuskorSettings() { SetDefaults(); }
    bool operator==(const MTuskorSettings& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MTuskorSettings>> Table();

    int32_t Format;
    int32_t Cut1;
    int32_t Cut1Var;
    int32_t Cut2;
    int32_t Cut2Var;
    int32_t NumBorders;
    int32_t Offset;
};

// Command-line templates of the VOD rp-tools program with the placeholders "%%input%%" and
// "%%thickness%%". They come from shared machine files, so they are only stored here:
// whoever runs them substitutes each placeholder as one argument of the launcher, never
// through a shell.
class MRPToolsParameters : public MSaxParameterBlock<MRPToolsParameters> {
public:
    MRPToolsParameters() { SetDefaults(); }
    bool operator==(const MRPToolsParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MRPToolsParameters>> Table();

    std::wstring CommandLineStl;
    std::wstring CommandLineCli;
};

// Reset touches only "BordersFirst" and "EnablePostProcessing"; each nested set resets when
// its own element is read. The rp-tools templates take no part in equality.
class MPostParameters : public MSaxParameterBlock<MPostParameters> {
public:
    MPostParameters() { SetDefaults(); }
    bool operator==(const MPostParameters& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MPostParameters>> Table();

    MHatchParameters hatch;
    MSkinfillParameters skinFill;
    bool BordersFirst;
    MMergeParameters merge;
    MFormatParameters format;
    bool EnablePostProcessing;
    MBitmapExportParameters bitmap;
    Sony::SCDBExportParameters scdb;
    ZIDU::ExportParams zidu;
    MTuskorSettings tuskor;
    MRPToolsParameters rpTools;
};
