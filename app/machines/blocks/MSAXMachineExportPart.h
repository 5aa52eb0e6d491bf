#pragma once
// How parts leave the program for a machine ("ExportPart" of the machine definition): STL or
// slices, support generation by the outside support program and its options, scaling,
// Z compensation, merging, collision and platform checks. Every element is always written.
#include <cstdint>
#include <span>
#include <string>

#include "machines/fields/MSaxParameterBlock.h"

class MSAXMachineExportPart : public MSaxParameterBlock<MSAXMachineExportPart> {
public:
    MSAXMachineExportPart() { SetDefaults(); }
    bool operator==(const MSAXMachineExportPart& o) const { return Equals(o); }
    bool operator!=(const MSAXMachineExportPart& o) const { return !Equals(o); }

    static std::span<const MachineLayer::Fields::Field<MSAXMachineExportPart>> Table();

    bool Stl;
    bool Slice;
    bool GenerateSupport;
    bool ZUVSlice;
    std::wstring FileTemplate;
    bool AutoBasePlate;
    bool AutoMergeParts;
    bool UseScaling;
    bool ApplyZCompensation;
    bool SaveAsCorvan;
    float ScaleX;
    float ScaleY;
    float ScaleZ;
    float ScaleRadius;
    bool Zcp;
    bool GenSupportSelectedPart;
    bool GenSupportOfNotsupported;
    bool LoadGenSupport;
    bool PylonixMerge;
    bool PylonixMergeWithOther;
    std::wstring PylonixParFile;
    bool PylonixNoBuildZones;
    bool CheckCollisions;
    bool CheckCollisionsWithClearance;
    int32_t CollisionClearance;  // internal units
    bool CheckOutOfPlatform;
};
