#pragma once
// Automatic nesting of parts on the platform ("Nesting" of the machine definition and of
// the hearing-aid workflow): whether it runs, on several platforms or one, the method, and
// the settings of the two methods, by bounding box and by geometry. Lengths are int32
// internal units; their defaults follow the internal-unit scale.
#include <cstdint>
#include <span>

#include "machines/fields/MSaxParameterBlock.h"

// Interval and margin 10 mm.
class MSaxNestingBoundingBox : public MSaxParameterBlock<MSaxNestingBoundingBox> {
public:
    MSaxNestingBoundingBox() { SetDefaults(); }
    bool operator==(const MSaxNestingBoundingBox& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSaxNestingBoundingBox>> Table();

    int32_t Interval;
    int32_t Margin;
    int32_t Placement;
};

// Interval and margin 5 mm.
class MSaxNestingGeometry : public MSaxParameterBlock<MSaxNestingGeometry> {
public:
    MSaxNestingGeometry() { SetDefaults(); }
    bool operator==(const MSaxNestingGeometry& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSaxNestingGeometry>> Table();

    int32_t Interval;
    int32_t Margin;
    int32_t Placement;
    bool SelectedFirstEnabled;
};

// The reset resets both method blocks too.
class MSaxMachineNesting : public MSaxParameterBlock<MSaxMachineNesting> {
public:
    MSaxMachineNesting() { SetDefaults(); }
    bool operator==(const MSaxMachineNesting& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSaxMachineNesting>> Table();

    bool Enabled;
    bool MultiPlatformNesting;
    int32_t Type;
    MSaxNestingBoundingBox boundingBox;
    MSaxNestingGeometry geometry;
};
