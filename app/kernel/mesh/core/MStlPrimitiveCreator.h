#pragma once
// Simple solids made into an emptied mesh: a box whose six faces are regular grids and a
// closed cylinder with a mantle and two caps. Sizes are millimetres, converted with the
// internal units per millimetre; every face is a named surface of the mesh.
#include <cstdint>
#include <vector>

class MStlBase;
struct MStlTriangle;

struct MStlPrimitiveBoxOptions {
    // The largest edge length in millimetres; 0 or below: no subdivision.
    double maxEdgeLength = -1.0;
};

// Centre (cx, cy, cz) and sizes in millimetres. Faces "Right", "Left", "Bottom", "Top",
// "Back", "Front" (x max, x min, y min, y max, z min, z max), sharing every edge point.
bool CreateBoxPrimitive(MStlBase* mesh, const double centre[3], const MStlPrimitiveBoxOptions& options, double sizeX,
                        double sizeY, double sizeZ);

// Centre of the axis (along z) in millimetres; the mantle "Mantle", caps "Top" and "Bottom".
// The circles have 2c - 1 segments (at least 3), c the arc count that keeps each chord
// within `chordTolerance` of the circle over half a turn; `maxEdgeLength` above 0 also
// splits the mantle into layers, the caps into rings and the chords into pieces.
bool CreateCylinderPrimitive(double maxEdgeLength, MStlBase* mesh, const double centre[3], double radius, double height,
                             double chordTolerance);

// Arcs over the angle for which every chord stays within the tolerance of the circle: a
// tolerance above the radius counts as a tenth of it, a radius of 0 gives 1, a tolerance
// of 0 an arc angle of 1 radian.
int32_t ArcSegmentCountClamped(double angle, double radius, double tolerance);

// A cone along z centred at (cx, cy, cz) in millimetres: the base circle of `baseRadius`
// at cz - height / 2, the top circle of `topRadius` at cz + height / 2 (a top radius of 0
// or below is the tip), each with `segments` points (at least 3). Surfaces "Mantle",
// "Bottom" and, with a top circle, "Top".
bool CreateConePrimitive(MStlBase* mesh, const double centre[3], double baseRadius, double topRadius, double height,
                         uint32_t segments);

// A platform plate: a tube of `height` whose wall is 1 mm thick, closed by a lid at the
// top. The circles are divided as the cylinder's.
bool CreateTubePrimitive(MStlBase* mesh, const double centre[3], double radius, double chordTolerance, double height);

// The same with a rectangular outline of sizeX by sizeY.
bool CreateHollowBoxPrimitive(MStlBase* mesh, const double centre[3], double sizeX, double sizeY, double height);

// A printer's tray: a hollow box as above whose top face is divided along Y into stripes of
// the relative widths, the first at the largest Y. The two triangles of each stripe's top go
// into `stripeTops` in stripe order. False without a mesh, a width below 0, or widths that
// sum to 0 (nothing is built then).
bool CreateStripedTrayPrimitive(MStlBase* mesh, const double centre[3], double sizeX, double sizeY, double height,
                                const std::vector<int32_t>& widths, std::vector<MStlTriangle*>* stripeTops);
