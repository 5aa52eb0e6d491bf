#pragma once
// Planes cut against a closed 2D border: the pieces on one side rebuilt as planes that keep
// their source's type, flags and properties, re-parametrised to the piece.
#include <memory>
#include <vector>
#include "kernel/polygon2d/ContourLayer.h"

class MSupportSurface;
class SupportPlane;

void CollectPlanes(MSupportSurface& surface, std::vector<SupportPlane*>& planes);
// The plane's line replaced by the stretch of the same infinite line across the surface's
// box along the line's dominant axis.
void ExtendToBox(const MSupportSurface& surface, SupportPlane& plane);
// The pieces of the planes outside the border's closed contours (keepOutside) or inside
// them, in plane order and along each plane. With `extend` each plane is first extended to
// the box and only the piece holding its middle is kept: a plane grows up to the border
// but is never split. A piece that no longer meets its contact range has no length.
bool RecutPlanes(const CONTOUR_LAYER& border, const MSupportSurface& surface, const std::vector<SupportPlane*>& planes,
                 std::vector<std::unique_ptr<SupportPlane>>& output, bool keepOutside, bool extend);
// A plane per record of some length, appended to the surface.
void CommitPlanes(const std::vector<std::unique_ptr<SupportPlane>>& output, MSupportSurface& surface);
