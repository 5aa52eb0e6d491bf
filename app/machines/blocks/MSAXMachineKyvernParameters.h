#pragma once
// The settings of the Kyvern printer family in the platform block ("Kyvern"): the parent
// machine, the print paths, the family's nesting rules and the material and build settings
// that the Kyvern edition reads.
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "machines/fields/MSaxParameterBlock.h"

// One material ("Material"). It writes its own element, so that a list of materials is
// its items one after the other.
class MKyvernMaterialsParams : public MSaxParameterBlock<MKyvernMaterialsParams> {
public:
    MKyvernMaterialsParams() { SetDefaults(); }
    bool operator==(const MKyvernMaterialsParams& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MKyvernMaterialsParams>> Table();
    bool Write(MSAXWriter& writer) const override;

    std::wstring Resin;
    bool Available;
    bool HighQualityAllowed;
    bool HighSpeedAllowed;
    int32_t DefaultSurfaceQuality;
    int32_t DefaultBuildStyle;
    std::array<int32_t, 3> PlatformSize;
};

// "Widths" is one text of decimal numbers; the count of widths and the number of paths are
// not held to each other.
class MSAXMachineKyvernPaths : public MSaxParameterBlock<MSAXMachineKyvernPaths> {
public:
    MSAXMachineKyvernPaths() { SetDefaults(); }
    bool operator==(const MSAXMachineKyvernPaths& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSAXMachineKyvernPaths>> Table();

    int32_t NumberOfPaths;
    std::vector<int32_t> Widths;
};

class MSAXMachineKyvernNesting : public MSaxParameterBlock<MSAXMachineKyvernNesting> {
public:
    MSAXMachineKyvernNesting() { SetDefaults(); }
    bool operator==(const MSAXMachineKyvernNesting& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSAXMachineKyvernNesting>> Table();

    int32_t DistanceBetweenParts;
    bool IsFlippingAllowed;
    bool IsRotationAllowed;
};

// "Materials" replaces the materials; a "Material" anywhere in the block is appended.
// Equality counts the materials without comparing them.
class MSAXMachineKyvernBuildParams : public MSaxParameterBlock<MSAXMachineKyvernBuildParams> {
public:
    // A deque, so that the material a reader fills keeps its place while more are added.
    using Materials = std::deque<MKyvernMaterialsParams>;

    MSAXMachineKyvernBuildParams() { SetDefaults(); }
    bool operator==(const MSAXMachineKyvernBuildParams& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSAXMachineKyvernBuildParams>> Table();

    // The position of material `i` among the available ones, counted from 0 (for a material
    // that is not available, the position of the last available one before it, -1 when
    // there is none); -1 for an `i` outside the list.
    static int32_t AvailableMaterialIndex(const Materials& materials, int32_t i);

    int32_t CurrentMaterial; // index into the materials, -1 none
    Materials materials;
    int32_t BuildStyle;
    int32_t SurfaceQuality;
    int32_t SupportStyle;
};

class MSAXMachineKyvernParameters : public MSaxParameterBlock<MSAXMachineKyvernParameters> {
public:
    MSAXMachineKyvernParameters() { SetDefaults(); }
    bool operator==(const MSAXMachineKyvernParameters& o) const { return Equals(o); }
    bool operator!=(const MSAXMachineKyvernParameters& o) const { return !Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSAXMachineKyvernParameters>> Table();

    std::wstring ParentMachine;
    MSAXMachineKyvernPaths paths;
    MSAXMachineKyvernNesting nesting;
    MSAXMachineKyvernBuildParams buildParams;
};
