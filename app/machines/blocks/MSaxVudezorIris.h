#pragma once
// The hearing-aid workflow of the machine definition ("VudezorIris"): support generation,
// nesting, alignment of the parts in Z, where and how the results are saved, and the
// hand-over folder of the Lumacraft printer software. Each block is pushed for its element
// and written in the order of its table.
#include <cstdint>
#include <span>
#include <string>

#include "machines/blocks/MSaxMachineNesting.h"
#include "machines/fields/MSaxParameterBlock.h"

class MSaxVudezorIrisSupportGeneration : public MSaxParameterBlock<MSaxVudezorIrisSupportGeneration> {
public:
    MSaxVudezorIrisSupportGeneration() { SetDefaults(); }
    bool operator==(const MSaxVudezorIrisSupportGeneration& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSaxVudezorIrisSupportGeneration>> Table();

    bool Enabled;
    int32_t PartSelection;
};

// "ZAlignment": the lowest Z of the parts (10 mm), optionally after rotations about X and Y.
class MSaxVudezorIrisOrientation : public MSaxParameterBlock<MSaxVudezorIrisOrientation> {
public:
    MSaxVudezorIrisOrientation() { SetDefaults(); }
    bool operator==(const MSaxVudezorIrisOrientation& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSaxVudezorIrisOrientation>> Table();

    bool Enabled;
    int32_t Type;
    int32_t MinimumZ; // internal units
    int32_t PartSelection;
    bool Rotation;
    bool XAxisRotation;
    int32_t XAxisAngle;
    bool YAxisRotation;
    int32_t YAxisAngle;
};

class MSaxVudezorIrisSaving : public MSaxParameterBlock<MSaxVudezorIrisSaving> {
public:
    MSaxVudezorIrisSaving() { SetDefaults(); }
    bool operator==(const MSaxVudezorIrisSaving& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSaxVudezorIrisSaving>> Table();

    bool Enabled;
    std::wstring Directory;
    int32_t PartSelection;
    bool PlatformFileEnabled;
    std::wstring PlatformFileName;
    bool ShellAsStlEnabled;
    bool SupportAsStlEnabled;
    std::wstring SupportAsStlFormat;
    bool RemoveFilesFromOriginalFolder;
    bool SaveToTimestampFolder;
    bool SaveCopyToMainFolder;
};

class MSaxVudezorIrisLumacraftSW : public MSaxParameterBlock<MSaxVudezorIrisLumacraftSW> {
public:
    MSaxVudezorIrisLumacraftSW() { SetDefaults(); }
    bool operator==(const MSaxVudezorIrisLumacraftSW& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSaxVudezorIrisLumacraftSW>> Table();

    bool Enabled;
    std::wstring Directory;
};

// The reset resets the five blocks.
class MSaxVudezorIris : public MSaxParameterBlock<MSaxVudezorIris> {
public:
    MSaxVudezorIris() { SetDefaults(); }
    bool operator==(const MSaxVudezorIris& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSaxVudezorIris>> Table();

    MSaxVudezorIrisSupportGeneration supportGeneration;
    MSaxMachineNesting nesting;
    MSaxVudezorIrisOrientation zAlignment;
    MSaxVudezorIrisSaving saving;
    MSaxVudezorIrisLumacraftSW lumacraft;
};
