#pragma once
// A cone support's solid: a truncated cone from a foot point on the platform side up to a
// contact point on the part, with domed ends and an optional cylindrical foot below the
// foot point. Lengths are mesh units.
#include <cstdint>

class MStlBase;
class MSupportSurface;

struct SupportCone {
    // Everything zero, the chord tolerance 0.1 mm.
    SupportCone();

    int32_t tip[3];
    int32_t base[3];
    int32_t tipRadius;
    int32_t baseRadius;
    int32_t tolerance;
    bool baseRadiusFromAngle;
    bool preview;
    float angle; // degrees

    // The tip radius widened by the flank angle over the tip-to-base distance.
    double BaseRadiusFromAngle() const;
    // The chords of every ring: four times the larger count a quarter circle of either
    // radius needs within the tolerance.
    uint32_t RingChordCount() const;
    // Replaces the mesh's content by the cone, named "Cone". The surface (may be null) gives
    // the foot length below the base ("LowerOffset" of its parameters).
    void BuildSolid(MStlBase& mesh, const MSupportSurface* surface) const;
    // The cone drawn as a new graph of the mesh instead: the axis from the (shifted) foot to
    // the tip, octagons of the stored radii around both and, when the surface's angulation
    // has a bottom, the foot lowered by it with its own octagon. No triangles.
    void BuildPreviewGraph(const MSupportSurface& surface, MStlBase& mesh) const;
};
