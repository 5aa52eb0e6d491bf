#pragma once
// The solid support meshes of a surface beside its thin walls: the block cut from the part
// under an outline (gap and volume solids), the sheared prism that replaces it where the
// supports lean, and the caps that close a built mesh at a height.
#include <cstdint>
#include <functional>
#include <memory>
#include "kernel/polygon2d/ContourLayer.h"

class MCutProfile;
class MStlBase;
class MSupportSurface;

// How the block under the surface is cut from the part: from `floor` up, the faces it
// shares with the part below raised by `lowerGap`, those under the supported surface
// dropped by `upperDrop` plus `angleFactor` per degree of their tilt (up to `maxAngle`
// radians).
struct SupportBlockCut {
    int32_t floor = 0;
    int32_t lowerGap = 0;
    int32_t upperDrop = 0;
    double angleFactor = 0.0;
    double maxAngle = 0.0;
};

// The part under the outline that `addContours` puts into the profile, cut into the block
// that stands under the surface's triangles (the part's marking is used and left cleared).
// Returns the cut's code (0 done, 1 failed, 2 cancelled); on 0 `result` holds the block.
uint8_t CutSupportBlock(MSupportSurface& surface, const std::function<void(MCutProfile&)>& addContours,
                        const SupportBlockCut& cut, std::unique_ptr<MStlBase>& result);

// The region's contours as closed walls from the platform up to the surface's top, sheared
// between the angled zone's heights, closed at both ends, as the raw mesh of the surface's
// volume item, which is then trimmed by the part.
void MakeAngledPrism(MSupportSurface& surface, const CONTOUR_LAYER& region);

// Closes every open border contour of the mesh that lies wholly at the height with a planar
// fill; the number of contours closed.
int CapContoursAtHeight(MStlBase& mesh, int32_t height);
