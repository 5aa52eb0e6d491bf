// Parameter lookups by plane and support type, and the small plane rules.
#include "support/surface/PlaneRules.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/profile/ProfileFinishing.h"
#include "support/surface/SurfaceRegions.h"
#include "support/walls/ToothSetUp.h"

namespace {

// Gives the row of the pair that holds the type, the same for both members, or -1 for a type in no
// pair. The loop bound is written out and has to grow with the table.
int PairOf(uint8_t type)
{
    static constexpr uint8_t pairs[][2] = {{1, 2}, {5, 6}, {7, 8}, {10, 11}, {14, 15}, {19, 20}, {24, 25}, {38, 39}};
    for (int i = 0; i < 8; ++i)
        if (type == pairs[i][0] || type == pairs[i][1])
            return i;
    return -1;
}

bool IsReinforcement(uint8_t type)
{
    return type == 10 || type == 11 || type == 14 || type == 15;
}

} // namespace

bool SamePlanePair(const SupportPlane& a, const SupportPlane& b)
{
    const int pb = PairOf(b.type);
    // Without the test for pb >= 0, two types outside the table would both give -1 and count as a
    // pair.
    return pb >= 0 && PairOf(a.type) == pb;
}

const SupportToothParameters* MSupportSurface::ToothParametersFor(const SupportPlane& plane) const
{
    // The result points into this surface's own parameters, so it follows later edits to them and
    // must not outlive the surface. Types not listed give null, which callers have to handle.
    const SupportBuildParameters& p = parameters;
    switch (plane.type) {
    case 1:
    case 2:
        return &p.block.toothBorder;
    case 3:
    case 4:
        return (plane.flags & PLANE_ALLOW_PERFORATION) ? &p.block.toothBorder : &p.block.tooth;
    case 5: case 6: case 7: case 8: case 22: case 24: case 25: case 30: case 31:
        return &LineParameters().tooth;
    case 9: case 12: case 23:
        return &LineParameters().crossLineTooth;
    case 10: case 11: case 14: case 15: case 19: case 20: case 38: case 39:
        return &p.contour.tooth;
    case 13:
    case 16:
        return &p.point.tooth;
    case 17:
    case 18:
        return &p.web.tooth;
    case 21: case 26: case 27: case 42: case 43:
        return &p.gusset.tooth;
    case 35:
        return &p.advancedGusset.tooth;
    default:
        return nullptr;
    }
}

const SupportLineParameters& MSupportSurface::LineParameters() const
{
    // The non-const overload below repeats this condition; both must change together, or reads and
    // writes would reach different parameter sets.
    return supportType == 2 || supportType == 6 ? parameters.specialLine : parameters.line;
}

SupportLineParameters& MSupportSurface::LineParameters()
{
    return supportType == 2 || supportType == 6 ? parameters.specialLine : parameters.line;
}

void MSupportSurface::ResetSupportType()
{
    supportType = NormaliseSupportType(supportType);
}

bool MSupportSurface::FitTeethAlongContour(const CONTOUR& contour, ToothContext& c, float margin)
{
    const SupportLineParameters& line = LineParameters();
    if (line.Sync == SupportLineParameters::Off || !(line.tooth.LowerOn || line.tooth.UpperOn))
        return false;
    const double length = ContourLength(contour);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0) || !contour.points)
        return false;
    // The contour as a chain of line planes for the set-up to read, gone again afterwards.
    const int32_t kinds = planeKinds;
    std::vector<const SupportPlane*> made;
    // A closed contour's chain closes too: its length is the one fitted.
    const int32_t edges = contour.closed ? contour.count : contour.count - 1;
    for (int32_t i = 0; i < edges; ++i) {
        const CONTOUR_POINT& a = contour.points[i];
        // The remainder joins the last point to the first: 4 points give 4 edges when closed, the
        // last from point 3 to point 0, and 3 edges when open.
        const CONTOUR_POINT& b = contour.points[(i + 1) % contour.count];
        auto p = std::make_unique<SupportPlane>();
        MakePlaneLine(*p, a.x, a.y, SupportTruncate(double(b.x) - a.x), SupportTruncate(double(b.y) - a.y));
        if (p->length == 0.0f)
            continue;
        // Asks whether a plane was made, not whether i is 0, because coinciding leading points are
        // skipped and the chain still needs its head.
        p->type = made.empty() ? 5 : 6;
        made.push_back(planes.Append(std::move(p)));
    }
    bool fitted = false;
    if (!made.empty()) {
        InitToothContext(c, 0);
        if (SelectToothContext(c, *made.front(), 1.0)) {
            c.active = line.tooth.UpperOn;
            // The margin is taken off at both ends: a length of 100 with a margin of 5 leaves 90
            // to fit.
            c.stretchLength = float(length - 2.0 * margin);
            fitted = FitToothPattern(c, 1.0, 1);
        }
        // Cleared before the temporary planes are removed, so that the caller's context keeps no
        // pointers to them.
        c.first = c.last = nullptr;
    }
    planes.PopBack(made.size()); // the chain is what was appended last
    // Put back to the value saved before the chain was appended, so the temporary planes leave no
    // trace in it.
    planeKinds = kinds;
    return fitted;
}

void MSupportSurface::DropLowReinforcements(int32_t threshold)
{
    // The limits start reversed, so the first height found replaces both; if they are still
    // reversed after the loop, no height was found.
    float lowest = 3.4028235e38f, highest = -3.4028235e38f;
    for (const auto& p : planes) {
        if (IsReinforcement(p->type))
            continue;
        const ProfileHeights h = ProfileHeightRange(*p);
        if (!h.found)
            continue;
        lowest = std::min(lowest, h.lowest);
        highest = std::max(highest, h.highest);
    }
    // With no other plane there is no height at all: the reinforcements go.
    const bool none = lowest > highest;
    // The reinforcements go only when the threshold exceeds the height range. With heights from 0
    // to 30, a threshold of 31 removes them and one of 30 keeps them.
    if (!none && !(double(threshold) > double(highest) - double(lowest)))
        return;
    planes.RemoveIf([](const SupportPlane& p) { return IsReinforcement(p.type); });
    // The parameters are switched off together with the planes, so that they agree with what the
    // surface now holds.
    parameters.point.Reinforced = false;
    LineParameters().Reinforced = false;
}

RaycastHit CastRayIntoMesh(const double origin[3], const double direction[3], MStlBase* mesh)
{
    RaycastHit none;
    const double length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (!mesh || !(length > 0))
        return none;
    MStlBaseOperatorRaycast ray;
    ray.mesh = mesh;
    for (int k = 0; k < 3; ++k) {
        ray.origin[k] = origin[k];
        ray.direction[k] = direction[k];
    }
    ray.Run();
    // The nearest crossing ahead of the origin within the direction's length.
    const double start = origin[2];
    for (const RaycastHit& h : ray.GetHits()) {
        // The first hit in range is returned, so the order of GetHits decides between several.
        // With origin[2] at 10 and a length of 5, positions from 10 to 15 are accepted, both ends
        // included.
        const double along = h.position - start;
        if (along >= 0 && along <= length)
            return h;
    }
    return none;
}
