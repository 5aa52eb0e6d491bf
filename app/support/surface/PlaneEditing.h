#pragma once
// What the support editing tools do to a surface's planes: cut them with a drawn polygon or
// rectangle, clip records to the surface's region, turn drawn lines into line supports with
// cross lines, and select planes and gussets by box, by click or as whole chains. The
// selection is the PLANE_SELECTED flag of each plane and gusset.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class MSupportSurface;
class SupportGusset;
class SupportPlane;

// The pieces of the planes outside the closed polygon kept; when that changed any plane the
// surface is rebuilt by its type. The reinforcement lines are read back from the planes in
// every case. A polygon of fewer than three points cuts nothing. True when planes changed.
bool CutPlanesWithPolygon(MSupportSurface& surface, const std::vector<std::pair<int32_t, int32_t>>& points);
// The same with the rectangle (x0, y0), (x0, y1), (x1, y1), (x1, y0).
bool CutPlanesWithRectangle(MSupportSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The records replaced by their pieces inside the surface's type offset region. A surface
// of a type that has no region keeps them as they are.
void ClipPlanesToRegion(MSupportSurface& surface, std::vector<std::unique_ptr<SupportPlane>>& planes);
// Line planes (5 heading each polyline, 6 after it) along the drawn cross lines, the cross
// lines of each inside the clear outline, then the drawn lines emptied.
void MakeCrossLinePlanes(MSupportSurface& surface);

// Every plane and gusset selected or not, and the volume, thickness and support mesh items
// (not the mesh items of surfaces of types 16 and 17, whose flags stay).
void SelectAll(MSupportSurface& surface, bool on);
// Every gusset and plane whose segment meets the open box x0 < x < x1, y0 < y < y1 is
// selected, with `chainToo` a plane's whole chain too; true when any was.
bool SelectInBox(MSupportSurface& surface, bool chainToo, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// One gusset or one plane, or neither.
struct PickedPlane {
    SupportGusset* gusset = nullptr;
    SupportPlane* plane = nullptr;
};
// The gusset or plane whose segment is nearest to the point (gussets first; a plane must be
// strictly nearer to win); planes of no length are never picked.
PickedPlane PickNearest(MSupportSurface& surface, int32_t x, int32_t y);
// The nearest one's selection inverted; with `chainToo` a plane's chain takes its new
// state. False when there was nothing to pick.
bool TogglePicked(MSupportSurface& surface, bool chainToo, int32_t x, int32_t y);
// The plane and every plane chained with it (same pair, each starting where the one before
// ends) set to `on`; planes of types outside the chain pairs are left alone.
void SelectChain(MSupportSurface& surface, SupportPlane& plane, bool on);

// The squared distance from the point to the plane's segment (single precision), the
// largest float for a segment of no length; `endNearer` when the point is farther from the
// start than from the end.
float SegmentDistance(float x, float y, const SupportPlane& segment, bool& endNearer);
