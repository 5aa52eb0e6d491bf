#pragma once
// The checks a volume support's outlines pass before they are written back to their surface:
// simple and apart from one another, clear of the surface's border, and inside it. Outlines
// and border outlines are closed rings of model points (the last point joins the first).
#include <cstdint>
#include <vector>

#include "platform/win/Geometry.h"

namespace Edit2D {

using Outline = std::vector<POINT>;

struct OutlineCheck {
    bool passed = true;
    // The first outline at fault, to be drawn highlighted; -1 when none.
    int offending = -1;
};

// No outline crosses itself or another (edges meeting at a shared vertex do not cross).
// The first outline i that crosses itself or a later one is at fault.
OutlineCheck CheckOutlinesDisjoint(const std::vector<Outline>& outlines);
// No outline crosses a border outline; passes without border outlines.
OutlineCheck CheckOutlinesInsideBorder(const std::vector<Outline>& outlines, const std::vector<Outline>& borders);
// CheckOutlinesInsideBorder, and every outline lies inside the region of the border outlines
// (an odd number of them around it; a hole's outline counts against). No crossings remain by
// then, so one vertex of an outline tells where all of it lies; the vertex is taken against
// each border ring by parity, as boxes would accept an outline beside an L-shaped border.
// Without border outlines only no outlines pass.
OutlineCheck CheckOutlinesContained(const std::vector<Outline>& outlines, const std::vector<Outline>& borders);
// Whether the point lies inside the ring by the crossing parity of a ray toward +x (points on
// the ring itself count as either).
bool PointInRing(POINT p, const Outline& ring);

} // namespace Edit2D
