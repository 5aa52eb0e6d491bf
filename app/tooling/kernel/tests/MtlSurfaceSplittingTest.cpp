// Cutting parting surfaces along chords, separating outlines and joining along seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FillFixtures.h"
#include "tooling/kernel/editing/MtlSurfaceSplitting.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

using fillfixtures::BorderCorner;
using fillfixtures::SurfaceRig;

namespace {

// A second listed surface with its own sides; its points share the rig's elements, so
// segments it runs the other way are twins of the first surface's.
MtlPartingSurface& AddSurface(SurfaceRig& rig)
{
    MtlPartingSurface& s = rig.root.PartingSurfaces().Append();
    s.lowerSide = rig.lower.SingleSurfaces().AddSide();
    s.lowerSide->SetSurface(&s);
    s.upperSide = rig.upper.SingleSurfaces().AddSide();
    s.upperSide->SetSurface(&s);
    return s;
}

// A contour of `s` through the corners, each on the rig's field points at its place.
MtlPartingBorderContour* AddContourTo(SurfaceRig& rig, MtlPartingSurface& s, const std::vector<BorderCorner>& corners)
{
    MtlPartingBorder& b = s.Border();
    MtlPartingBorderContour* c = b.AppendNewContour();
    for (const BorderCorner& k : corners) {
        const uint32_t lp = rig.lower.FindOrAddPoint(k.x, k.y, 0, 0);
        const uint32_t up = rig.upper.FindOrAddPoint(k.x, k.y, 0, 0);
        b.AppendPointAt(rig.root.PartingSurfaces().PointElements(), &rig.lower, lp, &rig.upper, up);
    }
    return c;
}

MtlPartingBorderContour* AddSquareTo(SurfaceRig& rig, MtlPartingSurface& s, int32_t x0, int32_t y0, int32_t x1,
                                     int32_t y1, bool hole)
{
    std::vector<BorderCorner> corners = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    if (hole)
        std::swap(corners[1], corners[3]);
    return AddContourTo(rig, s, corners);
}

MtlPartingBorderPoint* At(MtlPartingBorderContour* c, uint32_t i)
{
    MtlPartingBorderPoint* p = c->head;
    while (i--)
        p = p->next;
    return p;
}

// Whether every point of `inner` lies inside `outer`'s ring.
bool Inside(const MtlPartingBorderContour* inner, const MtlPartingBorderContour* outer)
{
    const MtlPartingBorderPoint* p = inner->head;
    for (uint32_t i = 0; i < inner->pointCount; ++i, p = p->next)
        if (outer->ContainsPoint(p->x, p->y) != 1)
            return false;
    return true;
}

// Every point of the border knows its contour and border, and the elements name it.
void ExpectConsistent(MtlPartingSurface& s)
{
    for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
            EXPECT_EQ(p->data.contour, c);
            EXPECT_EQ(p->data.border, &s.Border());
            const auto& listed = p->data.pointElement->points;
            EXPECT_NE(std::find(listed.begin(), listed.end(), p), listed.end());
        }
    }
}

} // namespace

TEST(SurfaceSplitting, RefusedChordsChangeNothing)
{
    struct Case {
        const char* what;
        bool hole, unjoined;
        int a, b; // points: 0-3 the outline's corners, 4-7 the hole's
        int32_t code;
    };
    const Case cases[] = {
        {"neighbours", false, false, 0, 1, kChordSplitOutside},
        {"neighbours the other way", false, false, 1, 0, kChordSplitOutside},
        {"one point", false, false, 2, 2, kChordSplitOutside},
        {"not joined", false, true, 0, 2, kChordSplitNotJoined},
        {"one contour of two", true, false, 0, 2, kChordSplitSameContour},
        // From the hole's corner the chord to the opposite corner runs through the hole.
        {"through the hole", true, false, 4, 6, kChordSplitOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfaceRig rig;
        MtlPartingBorderContour* outline = rig.AddSquare(-100, -100, 100, 100, false);
        // Off the outline's diagonals, which may cut past it.
        MtlPartingBorderContour* hole = c.hole ? rig.AddSquare(40, -80, 80, -40, true) : nullptr;
        rig.surface.joined = !c.unjoined;
        auto point = [&](int i) { return i < 4 ? At(outline, i) : At(hole, i - 4); };
        MtlPartingSurface* made = &rig.surface;
        EXPECT_EQ(SplitSurfaceByChord(rig.surface, point(c.a), point(c.b), true, &made), c.code);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(rig.root.PartingSurfaces().size(), 1u);
        EXPECT_EQ(rig.surface.Border().contourCount, c.hole ? 2u : 1u);
        EXPECT_EQ(outline->pointCount, 4u);
    }
}

TEST(SurfaceSplitting, AChordAcrossANotchIsRefused)
{
    SurfaceRig rig;
    // A notch from the top reaches down to y = 70 between x = 40 and 60.
    MtlPartingBorderContour* outline = rig.AddContour({{0, 0, 0},
                                                       {0, 100, 0},
                                                       {40, 100, 0},
                                                       {40, 70, 0},
                                                       {60, 70, 0},
                                                       {60, 100, 0},
                                                       {100, 100, 0},
                                                       {100, 60, 0},
                                                       {100, 0, 0}});
    // Both ends see the inside, but the chord runs through the notch.
    EXPECT_EQ(SplitSurfaceByChord(rig.surface, At(outline, 1), At(outline, 7), true), kChordSplitOutside);
    EXPECT_EQ(outline->pointCount, 9u);
    // Below the notch the cut is fine.
    EXPECT_EQ(SplitSurfaceByChord(rig.surface, At(outline, 0), At(outline, 7), false), kChordSplitDone);
    EXPECT_EQ(rig.root.PartingSurfaces().size(), 2u);
}

TEST(SurfaceSplitting, AChordAcrossOneOutlineMakesTwoFilledSurfaces)
{
    SurfaceRig rig;
    rig.surface.fillType = FILL_TYPE_Z;
    rig.surface.searchDistance = 3.0f;
    MtlPartingBorderContour* outline =
        rig.AddContour({{0, 0, 0}, {0, 100, 0}, {50, 100, 0}, {100, 100, 0}, {100, 0, 0}, {50, 0, 0}});
    MtlPartingSurface* made = nullptr;
    ASSERT_EQ(SplitSurfaceByChord(rig.surface, At(outline, 5), At(outline, 2), true, &made), kChordSplitDone);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(rig.root.PartingSurfaces().size(), 2u);
    EXPECT_EQ(made->number, 2);
    // Both halves run clockwise and share the chord's two places.
    for (MtlPartingSurface* s : {&rig.surface, made}) {
        ASSERT_EQ(s->Border().contourCount, 1u);
        EXPECT_EQ(s->Border().head->pointCount, 4u);
        EXPECT_DOUBLE_EQ(s->Border().head->GetArea(), 5000.0);
        EXPECT_DOUBLE_EQ(s->xMax - s->xMin, 50.0);
        EXPECT_EQ(s->appliedFillType, FILL_TYPE_Z);
        EXPECT_GT(s->lowerSide->Triangles().size(), 0u);
        EXPECT_TRUE(SurfaceHasPoint(*s, s->selection.start.point));
        ExpectConsistent(*s);
    }
    EXPECT_EQ(made->searchDistance, 3.0f);
    // The chord is a seam: each half's chord segment has the other's as its twin.
    MtlPartingBorderPoint* p = rig.surface.Border().head->head;
    int twins = 0;
    for (uint32_t i = 0; i < 4; ++i, p = p->next)
        if (p->data.twin) {
            ++twins;
            EXPECT_EQ(p->data.twin->data.border, &made->Border());
        }
    EXPECT_EQ(twins, 1);
}

TEST(SurfaceSplitting, AChordFromTheOutlineToAHoleBridgesIt)
{
    SurfaceRig rig;
    MtlPartingBorderContour* outline = rig.AddSquare(-100, -100, 100, 100, false);
    MtlPartingBorderContour* hole = rig.AddSquare(-20, -20, 20, 20, true);
    // The outline's lower left corner to the hole's.
    ASSERT_EQ(SplitSurfaceByChord(rig.surface, At(outline, 0), At(hole, 0), false), kChordSplitDone);
    ASSERT_EQ(rig.surface.Border().contourCount, 1u);
    MtlPartingBorderContour* c = rig.surface.Border().head;
    EXPECT_EQ(c, outline);
    EXPECT_TRUE(c->outer);
    EXPECT_EQ(c->pointCount, 10u);
    // The bridge goes there and back: the area is the outline's less the hole's.
    EXPECT_DOUBLE_EQ(c->GetArea(), 200.0 * 200.0 - 40.0 * 40.0);
    EXPECT_EQ(rig.root.PartingSurfaces().size(), 1u);
    ExpectConsistent(rig.surface);
}

TEST(SurfaceSplitting, EachOutlineBecomesASurfaceWithItsOwnHole)
{
    SurfaceRig rig;
    // Listed out of order: both outlines first, then the right one's hole, then the left's.
    MtlPartingBorderContour* left = rig.AddSquare(0, 0, 100, 100, false);
    MtlPartingBorderContour* right = rig.AddSquare(200, 0, 300, 100, false);
    MtlPartingBorderContour* rightHole = rig.AddSquare(240, 40, 260, 60, true);
    MtlPartingBorderContour* leftHole = rig.AddSquare(40, 40, 60, 60, true);
    rig.surface.fillType = FILL_TYPE_Z;
    rig.surface.width = 2000;
    rig.surface.gap = 4;
    std::vector<MtlPartingSurface*> made;
    SeparateOuterContours(rig.surface, true, &made);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(rig.root.PartingSurfaces().size(), 2u);
    const struct {
        MtlPartingSurface* surface;
        MtlPartingBorderContour *outline, *hole;
    } expect[] = {{&rig.surface, left, leftHole}, {made[0], right, rightHole}};
    for (const auto& e : expect) {
        MtlPartingBorder& b = e.surface->Border();
        ASSERT_EQ(b.contourCount, 2u);
        EXPECT_EQ(b.head, e.outline);
        EXPECT_EQ(b.head->next, e.hole);
        EXPECT_TRUE(Inside(e.hole, e.outline));
        EXPECT_GT(e.surface->lowerSide->Triangles().size(), 0u);
        ExpectConsistent(*e.surface);
    }
    EXPECT_EQ(made[0]->width, 2000);
    EXPECT_EQ(made[0]->gap, 4);
    EXPECT_EQ(made[0]->selection.start.point, right->head);
    EXPECT_DOUBLE_EQ(made[0]->xMin, 200.0);
}

TEST(SurfaceSplitting, AHoleNoOutlineEnclosesStaysWhereItIs)
{
    SurfaceRig rig;
    MtlPartingBorderContour* stray = rig.AddSquare(500, 0, 520, 20, true);
    MtlPartingBorderContour* outline = rig.AddSquare(0, 0, 100, 100, false);
    MtlPartingBorderContour* hole = rig.AddSquare(10, 10, 20, 20, true);
    rig.surface.MarkContourOrientation();
    AssignHoles(rig.surface.Border());
    EXPECT_EQ(rig.surface.Border().head, stray);
    EXPECT_EQ(stray->next, outline);
    EXPECT_EQ(outline->next, hole);
}

TEST(SurfaceSplitting, SurfacesSideBySideJoinAcrossTheirSeam)
{
    SurfaceRig rig;
    MtlPartingBorderContour* left = rig.AddSquare(0, 0, 100, 100, false);
    MtlPartingSurface& right = AddSurface(rig);
    AddSquareTo(rig, right, 100, 0, 200, 100, false);
    rig.surface.width = 2000;
    right.width = 3000;
    // The left square's upper right corner starts the seam down its right side.
    ASSERT_TRUE(JoinSurfacesAtPoint(rig.surface, At(left, 2)));
    EXPECT_EQ(rig.root.PartingSurfaces().size(), 1u);
    ASSERT_EQ(rig.surface.Border().contourCount, 1u);
    EXPECT_EQ(left->pointCount, 6u);
    EXPECT_DOUBLE_EQ(left->GetArea(), 20000.0);
    EXPECT_EQ(rig.surface.width, 0);
    ExpectConsistent(rig.surface);
    // No seam through a corner of the far side: nothing happens.
    EXPECT_FALSE(JoinSurfacesAtPoint(rig.surface, At(left, 0)));
}

TEST(SurfaceSplitting, AnIslandJoinsIntoItsHole)
{
    const struct {
        double ring, island, joined;
    } cases[] = {{2000, 0, 0}, {0, 2000, 0}, {2000, 3000, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ring << " and " << c.island);
        SurfaceRig rig;
        MtlPartingBorderContour* outline = rig.AddSquare(-100, -100, 100, 100, false);
        MtlPartingBorderContour* hole = rig.AddSquare(-50, -50, 50, 50, true);
        MtlPartingSurface& island = AddSurface(rig);
        AddSquareTo(rig, island, -50, -50, 50, 50, false);
        rig.surface.width = c.ring;
        island.width = c.island;
        ASSERT_TRUE(JoinSurfacesAtPoint(rig.surface, At(hole, 1)));
        EXPECT_EQ(rig.root.PartingSurfaces().size(), 1u);
        ASSERT_EQ(rig.surface.Border().contourCount, 1u);
        EXPECT_EQ(rig.surface.Border().head, outline);
        EXPECT_EQ(rig.surface.width, c.joined);
    }
}

TEST(SurfaceSplitting, JoiningAcrossASeamOfTwoPlanesOrInsideOne)
{
    // The outline's lower left corner bridged to the hole's: A, B, the hole's ring, B', A',
    // the outline's ring.
    const auto bridged = [](SurfaceRig& rig) {
        MtlPartingBorderContour* outline = rig.AddSquare(-100, -100, 100, 100, false);
        MtlPartingBorderContour* hole = rig.AddSquare(-20, -20, 20, 20, true);
        EXPECT_EQ(SplitSurfaceByChord(rig.surface, At(outline, 0), At(hole, 0), false), kChordSplitDone);
        return outline;
    };
    // Two squares side by side, the seam down the left one's right side.
    const auto sideBySide = [](SurfaceRig& rig) {
        MtlPartingBorderContour* left = rig.AddSquare(0, 0, 100, 100, false);
        AddSquareTo(rig, AddSurface(rig), 100, 0, 200, 100, false);
        return left;
    };
    const struct {
        const char* name;
        std::function<MtlPartingBorderPoint*(SurfaceRig&)> build; // gives the point to join at
        bool joins;
        size_t surfaces;
        std::vector<double> areas; // of the contours left, in order; the first the outline
    } cases[] = {
        {"two planes side by side", [&](SurfaceRig& rig) { return At(sideBySide(rig), 2); }, true, 1, {20000}},
        {"a bridge from the outline's side",
         [&](SurfaceRig& rig) { return At(bridged(rig), 0); },
         true,
         1,
         {40000, -1600}},
        // A' has no seam onwards: its predecessor B' starts it, on the hole's side.
        {"a bridge from the hole's side",
         [&](SurfaceRig& rig) { return At(bridged(rig), 6); },
         true,
         1,
         {40000, -1600}},
        {"a spike out of the right side",
         [](SurfaceRig& rig) {
             return At(
                 rig.AddContour(
                     {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 50, 0}, {150, 50, 0}, {100, 50, 0}, {100, 0, 0}}),
                 3);
         },
         true,
         1,
         {10000}},
        // Two outlines of one plane meeting along a side: only the side's middle points go.
        {"two outlines of one plane",
         [](SurfaceRig& rig) {
             MtlPartingBorderContour* left =
                 rig.AddContour({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 50, 0}, {100, 0, 0}});
             rig.AddContour({{100, 0, 0}, {100, 50, 0}, {100, 100, 0}, {200, 100, 0}, {200, 0, 0}});
             return At(left, 2);
         },
         true,
         1,
         {10000, 10000}},
        {"a corner where no seam runs", [&](SurfaceRig& rig) { return At(sideBySide(rig), 0); }, false, 2, {10000}},
        {"a plane not joined",
         [&](SurfaceRig& rig) {
             MtlPartingBorderPoint* p = At(bridged(rig), 0);
             rig.surface.joined = false;
             return p;
         },
         false,
         1,
         {40000 - 1600}},
        // Removing the spike would leave a contour of two points.
        {"a contour that is all seam",
         [](SurfaceRig& rig) {
             return At(rig.AddContour({{0, 0, 0}, {50, 50, 0}, {100, 100, 0}, {50, 50, 0}}), 1);
         },
         false,
         1,
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRig rig;
        MtlPartingBorderPoint* p = c.build(rig);
        EXPECT_EQ(CanJoinSurfacesAtPoint(rig.surface, p), c.joins);
        EXPECT_EQ(JoinSurfacesAtPoint(rig.surface, p), c.joins);
        EXPECT_EQ(rig.root.PartingSurfaces().size(), c.surfaces);
        std::vector<double> areas;
        for (MtlPartingBorderContour* k = rig.surface.Border().head; k; k = k->next) {
            areas.push_back(k->GetArea());
            EXPECT_EQ(k->outer, areas.back() >= 0) << areas.size();
            EXPECT_GE(k->pointCount, 3u);
        }
        EXPECT_EQ(areas, c.areas);
        ExpectConsistent(rig.surface);
        if (c.joins && c.areas.size() == 2 && c.areas[1] < 0)
            EXPECT_TRUE(Inside(rig.surface.Border().tail, rig.surface.Border().head));
    }
}

TEST(SurfaceSplitting, ARangeWhosePointsGoIsNotTakenForOneThatStays)
{
    {
        // The left plane's contour fills whole pages of its pool, so the seam points the
        // join gives back are handed out again for the right plane's corners. Whichever
        // seam point the range sat on, it must not come back naming one of them.
        const uint32_t perPage = MCyclicMemoryPool<MtlPartingBorderPoint>::BLOCK_SIZE;
        const int32_t seamPoints = int32_t(2 * perPage - 2);
        std::vector<BorderCorner> left = {{0, 0, 0}, {0, 1000, 0}};
        std::vector<BorderCorner> right;
        for (int32_t i = 0; i < seamPoints; ++i)
            left.push_back({100, 1000 - i * 1000 / (seamPoints - 1), 0});
        for (auto k = left.rbegin(); k + 2 != left.rend(); ++k)
            right.push_back(*k);
        right.push_back({200, 1000, 0});
        right.push_back({200, 0, 0});
        for (int32_t i = 3; i < seamPoints + 1; ++i) {
            SCOPED_TRACE(i);
            SurfaceRig rig;
            MtlPartingBorderContour* ring = rig.AddContour(left);
            AddContourTo(rig, AddSurface(rig), right);
            rig.surface.selection.start = rig.surface.selection.end = {&rig.surface, ring, At(ring, uint32_t(i))};
            ASSERT_TRUE(JoinSurfacesAtPoint(rig.surface, At(ring, 2)));
            ASSERT_EQ(ring->pointCount, 6u);
            EXPECT_EQ(rig.surface.selection.start.point, ring->head);
            EXPECT_EQ(rig.surface.selection.end.point, ring->head);
        }
    }
    {
        // A range cut off with the new plane goes with it.
        SurfaceRig rig;
        MtlPartingBorderContour* ring =
            rig.AddContour({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {200, 100, 0}, {200, 0, 0}, {100, 0, 0}});
        rig.surface.selection.start = {&rig.surface, ring, At(ring, 3)};
        rig.surface.selection.end = {&rig.surface, ring, At(ring, 4)};
        MtlPartingSurface* made = nullptr;
        ASSERT_EQ(SplitSurfaceByChord(rig.surface, At(ring, 2), At(ring, 5), false, &made), kChordSplitDone);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(rig.surface.selection.start.point, ring->head);
        const MtlSelectionRange& moved = made->selection;
        ASSERT_TRUE(SurfaceHasPoint(*made, moved.start.point));
        ASSERT_TRUE(SurfaceHasPoint(*made, moved.end.point));
        EXPECT_EQ(moved.start.surface, made);
        EXPECT_EQ(moved.start.point->x, 200);
        EXPECT_EQ(moved.start.point->y, 100);
        EXPECT_EQ(moved.end.point->x, 200);
        EXPECT_EQ(moved.end.point->y, 0);
    }
    {
        // A range end on a bridged hole follows its point into the outline.
        SurfaceRig rig;
        MtlPartingBorderContour* outline = rig.AddSquare(-100, -100, 100, 100, false);
        MtlPartingBorderContour* hole = rig.AddSquare(-20, -20, 20, 20, true);
        rig.surface.selection.start = {&rig.surface, outline, At(outline, 0)};
        rig.surface.selection.end = {&rig.surface, hole, At(hole, 2)};
        ASSERT_EQ(SplitSurfaceByChord(rig.surface, At(outline, 0), At(hole, 0), false), kChordSplitDone);
        const MtlSelectionPlace& end = rig.surface.selection.end;
        EXPECT_EQ(rig.surface.selection.start.point, outline->head);
        ASSERT_TRUE(SurfaceHasPoint(rig.surface, end.point));
        EXPECT_EQ(end.contour, outline);
        EXPECT_EQ(end.point->x, 20);
        EXPECT_EQ(end.point->y, 20);
    }
}
