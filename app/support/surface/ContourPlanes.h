#pragma once
// Support planes laid directly from 2D input: chains along contours, cross lines across
// them, single gusset lines, and the stadium outline around a plane.
#include <cstdint>
#include "kernel/polygon2d/ContourLayer.h"
#include "machines/support/SupportParameters.h"

class MSupportSurface;
class SupportPlane;

// A chain of planes along every contour: its first non-empty segment of the chain-start
// type (5, 10 or 14 for kinds 6, 11 and 15), the others of `kind`; kinds 11 and 15 sink
// by 2 mm when their block is reinforced. Only appends.
void AddPlanesAlongContours(const CONTOUR_LAYER* layer, MSupportSurface& surface, uint8_t kind);
// Contour planes of every contour, then cross lines along each.
void AddContourPlanes(MSupportSurface& surface, const CONTOUR_LAYER& contours, const CONTOUR_LAYER* region);
void AddCrossLines(MSupportSurface& surface, const CONTOUR& contour, const CONTOUR_LAYER* region);
// The cross line cut back to the part of the region around its middle, lengthened to the
// rib length; a line whose middle lies outside is kept whole.
void TrimCrossLine(MSupportSurface& surface, SupportPlane& line, const CONTOUR_LAYER& region);
// False, the line unchanged, when it does not reach into the region.
bool ClipLineToRegion(SupportPlane& line, const CONTOUR_LAYER& region);
// A gusset plane (type 42 on the block's gusset border, else 26) from start to end,
// leaning when asked; null for a line of no length.
SupportPlane* AddGussetLinePlane(MSupportSurface& surface, int32_t startX, int32_t startY, int32_t endX,
                                 int32_t endY, bool leaning, bool border);
void SetGussetAngulation(MSupportSurface& surface, SupportPlane& plane, bool border);
// A closed 34-point stadium around the plane at the head of the border: half circles of
// radius a behind the start and (half-length c) beyond the end, the end b past the plane.
void AddPlaneOutline(MIntBorder& border, const SupportPlane& plane, double a, double b, double c, bool clearFirst);

// The rib cut back to the stretch of the region around its middle, each end "Offset"
// inside; a rib whose middle lies outside is kept whole.
void TrimRib(SupportPlane& rib, const CONTOUR_LAYER& region, const SupportPointParameters& parameters);
// A star of "NumberOfRibs" ribs through (x, y), the first at the start angle (radians):
// each "ContactLength" long (or the diameter when positive), trimmed to the region, of the
// given top height when positive, some sunken, lengthened to "Length" beyond their
// contact, and tied at the platform by a reinforcement loop when reinforced. A surface of
// type 4 takes its own ribs (type 16) at its lowest point, untrimmed.
void AddPointSupport(MSupportSurface& surface, const SupportPointParameters& parameters, int32_t x, int32_t y,
                     const CONTOUR_LAYER* region, float startAngle, double diameter, double topHeight);
