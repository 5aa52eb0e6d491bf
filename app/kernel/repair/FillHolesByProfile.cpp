/*
 * Fills the holes of a mesh with the kind of filler the profile names, working on copies of the
 * mesh's border contours. Each copy not yet skipped is judged first when the profile is
 * conditional, then given to one filler together with its nested contours and, if asked, the
 * remaining ones. The skipped flag is the shared record: whatever is set has been dealt with, and
 * later visits pass over it. Two border contours treated as one hole are bridged by a chain
 * triangulator instead.
 */
#include "kernel/repair/holes/FillHolesByProfile.h"
#include <cmath>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/repair/holes/HoleContourAnalysis.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/repair/holes/NestedContourIndex.h"

namespace {

// Grid fills finer than this (internal units) are not attempted with the tangent switch.
constexpr int32_t kSmallestTangentGrid = 200;

void BridgeWithNext(MStlSurfaceBorderContour* c, const FixProfileHoles& holes)
{
    MStlSurfaceBorderContour* next = c->next;
    // Set before the triangulator is known to exist: without one, both contours stay open and
    // neither is visited again.
    next->SetSkipped(true);
    const auto& create = GetHoleFillerCreators().chainTriangulator;
    std::unique_ptr<IContourChainTriangulator> bridge = create ? create() : nullptr;
    if (!bridge)
        return;
    bridge->SetChains(c, next);
    bridge->SetSettings(IContourChainTriangulator::Settings{});
    bridge->Triangulate();
    if (holes.markNewTriangles)
        for (MStlTriangle* t : bridge->GetNewTriangles())
            if (t)
                t->Mark();
}

// One filler of the kind the profile asks for; null for an unknown kind or an empty slot.
std::unique_ptr<MStlBaseOperatorHolefiller> CreateFiller(int32_t kind)
{
    const HoleFillerCreators& creators = GetHoleFillerCreators();
    // The casts in FillHolesByProfile rest on this pairing of kind 1 with the ruled slot and kind
    // 2 with the grid slot; a change here needs the same change there.
    switch (kind) {
    case 0:
        return creators.borderFiller ? creators.borderFiller() : nullptr;
    case 1:
        return creators.ruledFiller ? std::unique_ptr<MStlBaseOperatorHolefiller>(creators.ruledFiller()) : nullptr;
    case 2:
        return creators.gridFiller ? std::unique_ptr<MStlBaseOperatorHolefiller>(creators.gridFiller()) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

void FillHolesByProfile(MStlBase* mesh, const MStlBaseOperatorFixerProfile& profile)
{
    if (!mesh)
        return;
    const FixProfileHoles& holes = profile.holes;
    MStlSurfaceBorderBadEdges& border = mesh->GetSurfaceBorder(true);
    if (border.GetCount() == 0)
        return;

    // Copies, so that the fills do not disturb the contours being visited.
    MStlSurfaceBorder working(mesh);
    for (const MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        if (holes.onlyFlaggedBorders && !c->IsMarked())
            continue;
        auto copy = std::make_unique<MStlSurfaceBorderContour>(mesh);
        copy->CopyFrom(*c);
        working.AddContour(copy.release());
    }
    // Counts the copies, not the mesh's contours: of five contours with two marked,
    // onlyFlaggedBorders leaves n at 2, and treatAsOneHole then applies.
    const int32_t n = working.GetCount();
    // The nested search of each contour looks only at the contours near it.
    std::unique_ptr<NestedContourIndex> nearby;
    // Uses the same distance as the analysis, so that the index and the nested test agree on what
    // is near the plane. It is declared after working and so is destroyed before it.
    if (holes.conditional)
        nearby = std::make_unique<NestedContourIndex>(working, HoleContourAnalysis::NESTED_PLANE_DISTANCE);

    // A direction of no length has no unit vector: such a ruled fill leaves its holes open.
    const double dx = holes.distance[0], dy = holes.distance[1], dz = holes.distance[2];
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // NaN fails the first test, an overflow to infinity the second. A direction of (0, 3, 4) has
    // length 5 and becomes (0, 0.6, 0.8).
    const bool directionUsable = length > 0 && std::isfinite(length);

    MStlSurfaceBorderContour* c = working.GetFirst();
    for (int32_t visit = 0; visit < n && c; ++visit, c = c->next) {
        if (c->IsSkipped())
            continue;
        std::vector<MStlSurfaceBorderContour*> coplanar;
        if (holes.conditional) {
            HoleContourAnalysis analysis;
            analysis.flags = HoleContourAnalysis::TEST_SELF_INTERSECTION | HoleContourAnalysis::TEST_FACING |
                             HoleContourAnalysis::COLLECT_NESTED;
            analysis.border = &working;
            analysis.contour = c;
            analysis.mesh = mesh;
            analysis.index = nearby.get();
            analysis.Run();
            // A refused contour is not set as skipped, so the nested list of a later contour can
            // still bring it into a fill.
            if (analysis.selfIntersecting || !analysis.facingOk)
                continue;
            coplanar = analysis.nestedContours;
        }
        // Set before a filler is made, so a contour whose kind has no filler is left open for
        // good.
        c->SetSkipped(true);

        if (holes.holesType == 0 && holes.treatAsOneHole && n == 2) {
            if (c->next)
                BridgeWithNext(c, holes);
            continue;
        }
        std::unique_ptr<MStlBaseOperatorHolefiller> filler = CreateFiller(holes.holesType);
        if (!filler)
            continue;

        filler->SetMesh(mesh);
        filler->AddContour(c, false);
        filler->SetSurface(FindContourSurface(*c));
        // Nested contours go into the same filler as c, so that an outline and the contours inside
        // it are filled as one region.
        for (MStlSurfaceBorderContour* other : coplanar)
            if (!other->IsSkipped()) {
                filler->AddContour(other, false);
                other->SetSkipped(true);
            }
        // These contours join without being analysed, even in conditional mode. With four contours
        // and none refused or nested, the first visit takes all four and the other three visits do
        // nothing.
        if (holes.fillRemainingBorders)
            for (MStlSurfaceBorderContour* other = c->next; other; other = other->next)
                if (!other->IsSkipped()) {
                    filler->AddContour(other, false);
                    other->SetSkipped(true);
                }

        auto* ruled = holes.holesType == 1 ? static_cast<MRuledHoleFiller*>(filler.get()) : nullptr;
        auto* grid = holes.holesType == 2 ? static_cast<MGridHoleFiller*>(filler.get()) : nullptr;
        if (ruled && directionUsable) {
            const double unit[3] = {dx / length, dy / length, dz / length};
            ruled->SetDirection(unit);
        }
        if (grid) {
            grid->SetCellSize(holes.gridSize, holes.gridSize);
            grid->SetFillMode(2);
            grid->SetTangent(holes.tangent);
        }
        filler->SetMarkNewTriangles(holes.markNewTriangles);
        // Comes after the last AddContour, so that no contour joins the filler once the border has
        // been turned.
        if (filler->GetBorder())
            filler->GetBorder()->ReverseContours();

        if (ruled) {
            if (directionUsable)
                ruled->FillRuledSurface();
        } else if (grid) {
            // A grid without cells cannot be laid; a tangent grid this fine is not tried.
            if (holes.gridSize > 0 && !(holes.tangent && holes.gridSize < kSmallestTangentGrid))
                grid->Run();
        } else {
            // Only kind 0 gets here, as kinds 1 and 2 have set ruled or grid.
            ExecuteHoleFiller(*filler);
        }
    }
}
