#pragma once
// A gusset: a slanted support wall standing on one edge of the surface border, running
// along a straight line under the surface. Line parameters are in units of the gusset's
// direction: 0 at its start, 1 at its end.
#include <cstdint>
#include "kernel/mesh/regions/MStlBorder.h"
#include "support/SupportPlane.h"

struct SupportGussetParameters;

class SupportGusset : public SupportPlane {
public:
    // The gusset stands on the border edge from this point to the next of its contour.
    MStlBorderPoint* borderPoint = nullptr;
    float topHeight = 0.0f;  // the edge's height where the line crosses it
    float start = 0.0f;      // that crossing on the line
    float notch = 0.0f;      // where the wall begins
    float end = 0.0f;        // where the wall ends
    float reach = 0.0f;      // farthest parameter reached on the part
    float lowestHeight = 0.0f;
    float tanAngle = 1.0f;   // slope of the wall
    float lowestSurfaceHeight = 0.0f;
};

// Every field zero, no links, no border point, slope 1.
void InitGusset(SupportGusset& gusset);

// The walk over the part from the gusset's border edge: where the wall meets the surface
// and the part. Returns (reach - start) * length, or 0 when the gusset gets no wall. The
// walks stop after `maxSteps` triangles.
float GussetWalk(SupportGusset& gusset, float notchDistance, int32_t wallDistance, bool recordSegments,
                 bool recutToReach, bool restartFromSurface, uint32_t maxSteps);
void LimitGussetLength(SupportGusset& gusset, int32_t maximum);
void RecutGussetLine(SupportGusset& gusset, float from, float to);
// The plane pipeline over the gusset, then only its wall between notch and end kept.
void GussetProfile(SupportGusset& gusset);
void AddGussetLowerEdge(SupportGusset& gusset, int32_t offset);
