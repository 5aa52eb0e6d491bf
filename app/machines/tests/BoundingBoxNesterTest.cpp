/*
 * Runs the bounding box nester on small hand-computed layouts and checks the placements it leaves
 * in best. Box specs become nester boxes through AddBoxes, Nest searches, and results are read
 * back by box through RecordOf or by search position straight from best.records. PlacementFault
 * rechecks the geometry on its own, so a layout can be judged even where exact coordinates are not
 * fixed. Box setup has to come before Nest, because order and best.records describe the latest
 * run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/containers/DList.h"
#include "machines/nesting/MNesterBoundingBox.h"

namespace {

// Written as a positional list, so the field order matters: {20, 20, 10, true, 3, 4, 0} is a fixed
// 20 x 20 x 10 box at (3, 4, 0), and the three sizes alone give a movable box of priority 0.
struct BoxSpec {
    int32_t sx, sy, sz;
    bool fixed = false;
    int32_t x = 0, y = 0, z = 0;
    int32_t priority = 0;
};

// Both coordinates must be -1 to mean unplaced; one of them alone at -1 is still read as a
// position.
struct Expect {
    int32_t x, y; // -1: not placed
    bool rotated = false;
};

// A 100 x 100 rectangle with spacing 10, margin 5, base 0 (round numbers for the table).
// The searches that cannot complete a window are exhaustive; a small node budget keeps them short.
void SmallPlatform(MNesterBoundingBox& n, int32_t width = 100, int32_t depth = 100)
{
    n.nodeBudget = 20000;
    n.spacingXY = 10, n.spacingZ = 10, n.edgeMargin = 5, n.baseZ = 0;
    // With the default size the margin leaves the range from 5 to 95 on both axes, 90 x 90 in all.
    n.SetRectangle(0, 0, width, depth, 100);
}

// Box i of the nester is spec i only if the list was empty before, since the boxes are appended.
void AddBoxes(MNesterBoundingBox& n, const std::vector<BoxSpec>& specs)
{
    for (const BoxSpec& s : specs) {
        auto box = n.CreateBox();
        box->sizeX = s.sx, box->sizeY = s.sy, box->sizeZ = s.sz;
        box->x = s.x, box->y = s.y, box->z = s.z;
        box->fixed = s.fixed;
        box->priority = s.priority;
        n.boxes.push_back(std::move(box));
    }
}

// Records lie in search order, not in the order the boxes were added, so the lookup goes through
// order, which Nest assigns. In the sorting test below, box 2 has order 1 and its record is
// records[1].
const MNestPlacement& RecordOf(const MNesterBoundingBox& n, size_t box)
{
    return n.best.records[n.boxes[box]->order];
}

// Every pair of placed boxes keeps the spacing (in Z too when stacked) and every placed box
// that is not fixed keeps the margin to a rectangular platform.
std::string PlacementFault(const MNesterBoundingBox& n)
{
    const auto& r = n.best.records;
    // The sums are 64-bit so that large coordinates do not overflow. A gap equal to g is enough:
    // from 5 with size 40 and g = 10, a neighbour at 55 is apart and one at 54 is not.
    const auto apart = [](int64_t a, int64_t sa, int64_t b, int64_t sb, int64_t g) {
        return a >= b + sb + g || b >= a + sa + g;
    };
    // The indices in the messages are positions in best.records, not in boxes.
    for (size_t i = 0; i < r.size(); ++i) {
        if (!r[i].placed)
            continue;
        // On a circle the margin goes unchecked here; the spacing of the pairs is still checked.
        if (!r[i].fixed && n.platformShape == MNesterBoundingBox::Rectangle &&
            (r[i].x - n.edgeMargin < n.platformMinX || r[i].x + r[i].sizeX + n.edgeMargin > n.platformMaxX ||
             r[i].y - n.edgeMargin < n.platformMinY || r[i].y + r[i].sizeY + n.edgeMargin > n.platformMaxY))
            return "box " + std::to_string(i) + " leaves the platform";
        // Fixed boxes take part here too, so two fixed boxes closer than the spacing count as a
        // fault.
        for (size_t j = i + 1; j < r.size(); ++j) {
            if (!r[j].placed)
                continue;
            const bool xy = apart(r[i].x, r[i].sizeX, r[j].x, r[j].sizeX, n.spacingXY) ||
                            apart(r[i].y, r[i].sizeY, r[j].y, r[j].sizeY, n.spacingXY);
            // Without stacking a gap in Z excuses nothing: boxes at different heights must still
            // be apart in X or Y.
            const bool z = n.allowStacking && apart(r[i].z, r[i].sizeZ, r[j].z, r[j].sizeZ, n.spacingZ);
            if (!xy && !z)
                return "boxes " + std::to_string(i) + " and " + std::to_string(j) + " overlap";
        }
    }
    return {};
}

// A shape of 1 turns the platform into a circle; the cases with 0 keep the width x depth
// rectangle.
struct NestCase {
    const char* name;
    int32_t shape;
    int32_t width, depth;
    std::vector<BoxSpec> boxes;
    bool rotation;
    int32_t placedCount;
    std::vector<Expect> expect; // by box in `boxes` order; empty: only the count
};

TEST(BoundingBoxNester, PlacesTheTableOfCases)
{
    // The single box on the circle is centred on the origin, so its corner is at (-30/2, -20/2) =
    // (-15, -10). The 20 x 60 box needs 60 + 2 * 5 = 70 of a depth of 40; turned, it needs 70 of
    // the width 100 and 30 of the depth 40.
    const std::vector<NestCase> cases = {
        {"no boxes", 0, 100, 100, {}, false, 0, {}},
        {"only fixed boxes stay where they are", 0, 100, 100,
         {{20, 20, 10, true, 3, 4, 0}, {10, 10, 10, true, 60, 70, 0}}, false, 2, {{3, 4}, {60, 70}}},
        {"one box goes to the corner", 0, 100, 100, {{30, 20, 10}}, false, 1, {{5, 5}}},
        {"one box goes to the centre of a circle", 1, 100, 100, {{30, 20, 10}}, false, 1, {{-15, -10}}},
        // 5 + 40 + 10 + 40 + 5 = 100: exactly the spacing apart.
        {"boxes exactly the spacing apart fit", 0, 100, 60, {{40, 40, 10}, {40, 40, 10}}, false, 2,
         {{5, 5}, {55, 5}}},
        {"one unit closer they do not", 0, 99, 60, {{40, 40, 10}, {40, 40, 10}}, false, 1, {{5, 5}, {-1, -1}}},
        {"a box that fits only turned is turned", 0, 100, 40, {{20, 60, 10}}, true, 1, {{5, 5, true}}},
        {"without turns it stays off", 0, 100, 40, {{20, 60, 10}}, false, 0, {{-1, -1}}},
        // The large box sorts first; its window keeps the five small ones, later windows stay empty.
        {"a box too large ends its window with the best partial solution", 0, 100, 100,
         {{200, 200, 10}, {10, 10, 10}, {10, 10, 10}, {10, 10, 10}, {10, 10, 10}, {10, 10, 10}, {10, 10, 10},
          {10, 10, 10}},
         false, 5, {}},
    };
    for (const NestCase& c : cases) {
        SCOPED_TRACE(c.name);
        MNesterBoundingBox n;
        SmallPlatform(n, c.width, c.depth);
        // The circle has to be set after SmallPlatform, which sets a rectangle.
        if (c.shape == 1)
            n.SetCircle(0, 0, 60, 100);
        n.allowRotation = c.rotation;
        AddBoxes(n, c.boxes);
        // Nest returns the number of boxes handed in, placed or not; best.count tells how many
        // found a place.
        EXPECT_EQ(n.Nest(), static_cast<int32_t>(c.boxes.size()));
        EXPECT_EQ(n.best.count, c.placedCount);
        EXPECT_EQ(PlacementFault(n), "");
        for (size_t i = 0; i < c.expect.size(); ++i) {
            SCOPED_TRACE(i);
            const MNestPlacement& r = RecordOf(n, i);
            const Expect& e = c.expect[i];
            EXPECT_EQ(r.placed, e.x != -1 || e.y != -1);
            if (r.placed) {
                EXPECT_EQ(r.x, e.x);
                EXPECT_EQ(r.y, e.y);
                EXPECT_EQ(r.rotated, e.rotated);
            }
        }
    }
}

// A window takes six boxes by default. The 200 x 200 box sorts first and shares its window with
// the five 10 x 10 boxes; the 9 x 9 boxes have the smaller footprint, 81 against 100, and fall
// into the second window, which stays empty.
TEST(BoundingBoxNester, ALargeBoxLeavesTheLaterWindowsUnplaced)
{
    MNesterBoundingBox n;
    SmallPlatform(n);
    AddBoxes(n, {{200, 200, 10}, {10, 10, 10}, {10, 10, 10}, {10, 10, 10}, {10, 10, 10}, {10, 10, 10},
                 {9, 9, 10}, {9, 9, 10}});
    n.Nest();
    EXPECT_FALSE(RecordOf(n, 0).placed);
    for (size_t i = 1; i <= 5; ++i)
        EXPECT_TRUE(RecordOf(n, i).placed) << i;
    EXPECT_FALSE(RecordOf(n, 6).placed);
    EXPECT_FALSE(RecordOf(n, 7).placed);
}

// Nest puts fixed boxes ahead of priority, while CompareNestBoxes by itself ranks priority ahead
// of the fixed flag, as the next test shows.
TEST(BoundingBoxNester, SortsByPriorityThenFootprintWithFixedBoxesFirst)
{
    MNesterBoundingBox n;
    SmallPlatform(n);
    AddBoxes(n, {{10, 10, 5}, {30, 30, 5}, {20, 20, 5, false, 0, 0, 0, 7}, {10, 10, 5, true, 80, 80, 0, -3},
                 {10, 10, 5}});
    n.Nest();
    EXPECT_EQ(n.boxes[3]->order, 0); // fixed, despite its low priority
    EXPECT_EQ(n.boxes[2]->order, 1); // highest priority
    EXPECT_EQ(n.boxes[1]->order, 2); // largest footprint
    EXPECT_EQ(n.boxes[0]->order, 3); // ties keep their order
    EXPECT_EQ(n.boxes[4]->order, 4);
    EXPECT_EQ(PlacementFault(n), "");
    EXPECT_EQ(n.best.count, 5);
}

// The box list's order: priority, then fixed, then the 64-bit footprint; never 0.
TEST(BoundingBoxNester, CompareNestBoxesOrdersByPriorityFixedAndArea)
{
    struct Row {
        int32_t priorityP, priorityQ;
        bool fixedP, fixedQ;
        int32_t sideP, sideQ; // square boxes
        // -1 puts p before q, 1 puts it after. In the last row 70000 * 70000 is 4,900,000,000,
        // which cut to 32 bits would be 605,032,704 and sort behind 60000 * 60000.
        int expected;
    } rows[] = {
        {5, 3, false, true, 1, 100, -1},   // priority wins over flag and area
        {3, 5, true, false, 100, 1, 1},
        {0, 0, true, false, 1, 100, -1},   // fixed first even when smaller
        {0, 0, false, true, 100, 1, 1},
        {0, 0, false, false, 10, 20, 1},   // areas 100 and 200: the larger goes first
        {0, 0, false, false, 20, 10, -1},
        {0, 0, true, true, 7, 7, 1},       // a full tie goes after
        {0, 0, false, false, 70000, 60000, -1}, // areas past 32 bits
    };
    for (const Row& r : rows) {
        MNestBox p, q;
        p.priority = r.priorityP, q.priority = r.priorityQ;
        p.fixed = r.fixedP, q.fixed = r.fixedQ;
        p.sizeX = p.sizeY = r.sideP;
        q.sizeX = q.sizeY = r.sideQ;
        // The comparator takes the new value and a list element, not two values, so q has to be
        // wrapped.
        SLIST_ELEMENT<MNestBox*> listed;
        listed.value = &q;
        MNestBox* inserted = &p;
        EXPECT_EQ(CompareNestBoxes(&inserted, &listed), r.expected) << r.priorityP << " " << r.sideP << " " << r.sideQ;
    }

    // Equal boxes inserted one after another keep their order and none is dropped.
    MNestBox boxes[4];
    // One box outranks the rest; the other three tie and show that a new box goes behind its
    // equals already in the list.
    boxes[2].priority = 1;
    S_LIST<MNestBox*> list;
    list.EnableSortedIndex(&CompareNestBoxes);
    for (MNestBox& b : boxes)
        list.InsertSorted(&b);
    std::vector<MNestBox*> order;
    for (auto* node = list.head; node; node = node->next)
        order.push_back(node->value);
    EXPECT_EQ(order, (std::vector<MNestBox*>{&boxes[2], &boxes[0], &boxes[1], &boxes[3]}));
}

TEST(BoundingBoxNester, StacksWhenTheFootprintIsFull)
{
    MNesterBoundingBox n;
    // The margin leaves 40 x 40 of this platform, room for one footprint, so the second box can
    // only go on top, at 0 + 20 + 10 = 30.
    SmallPlatform(n, 50, 50);
    n.allowStacking = true;
    AddBoxes(n, {{40, 40, 20}, {40, 40, 20}});
    n.Nest();
    ASSERT_EQ(n.best.count, 2);
    EXPECT_EQ(PlacementFault(n), "");
    const MNestPlacement& lower = RecordOf(n, 0);
    const MNestPlacement& upper = RecordOf(n, 1);
    EXPECT_EQ(lower.z, 0);
    EXPECT_EQ(upper.z, 30); // on top, spacing 10 in Z
    EXPECT_EQ(upper.x, lower.x);

    // The same nester runs again, so nothing of the stacked layout may carry over.
    n.allowStacking = false;
    n.Nest();
    EXPECT_EQ(n.best.count, 1);
}

TEST(BoundingBoxNester, ObstaclesPushBoxesAside)
{
    MNesterBoundingBox n;
    SmallPlatform(n);
    // An obstacle 20 wide and 100 deep at the origin. It is held in obstacles, not in boxes, and
    // adds nothing to best.count.
    EXPECT_EQ(n.AddObstacle(20, 100, 50, 0, 0, 0), 1);
    EXPECT_TRUE(n.obstacles[0]->fixed);
    AddBoxes(n, {{20, 20, 10}});
    n.Nest();
    ASSERT_EQ(n.best.count, 1);
    // The spacing of 10 is not added to an obstacle; with it x would be 30.
    EXPECT_EQ(RecordOf(n, 0).x, 20); // the obstacle's right edge
    EXPECT_EQ(RecordOf(n, 0).y, 5);
}

TEST(BoundingBoxNester, TwoRunsPlaceAlike)
{
    const std::vector<BoxSpec> specs = {{30, 20, 10}, {25, 25, 30}, {10, 40, 5}, {15, 15, 15},
                                        {20, 10, 10}, {12, 18, 10}, {8, 8, 8},   {22, 14, 10}};
    MNesterBoundingBox a, b;
    for (MNesterBoundingBox* n : {&a, &b}) {
        SmallPlatform(*n);
        n->allowRotation = true;
        AddBoxes(*n, specs);
    }
    a.Nest();
    // A copy, because the next Nest replaces best.
    const std::vector<MNestPlacement> first = a.best.records;
    a.Nest();
    b.Nest();
    ASSERT_EQ(a.best.records.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        for (const MNesterBoundingBox* n : {&a, &b}) {
            // Equal specs sort alike, so the same index means the same box in the three runs.
            const MNestPlacement& r = n->best.records[i];
            EXPECT_EQ(r.placed, first[i].placed) << i;
            EXPECT_EQ(r.x, first[i].x) << i;
            EXPECT_EQ(r.y, first[i].y) << i;
            EXPECT_EQ(r.rotated, first[i].rotated) << i;
        }
    }
    EXPECT_EQ(PlacementFault(a), "");
    EXPECT_EQ(a.best.count, 8);
}

TEST(BoundingBoxNester, ANodeBudgetKeepsAValidBestAndALargeOneChangesNothing)
{
    const std::vector<BoxSpec> specs = {{30, 20, 10}, {25, 25, 30}, {10, 40, 5}, {15, 15, 15}, {20, 10, 10}};
    MNesterBoundingBox open, bounded, tight;
    for (MNesterBoundingBox* n : {&open, &bounded, &tight}) {
        SmallPlatform(*n);
        AddBoxes(*n, specs);
    }
    // 0 means no limit, so nodesSearched becomes the full cost of this search.
    open.nodeBudget = 0;
    open.Nest();
    EXPECT_FALSE(open.budgetReached);
    // One node more than the open run needed, so the limit is not reached and the placements must
    // match.
    bounded.nodeBudget = open.nodesSearched + 1;
    bounded.Nest();
    EXPECT_FALSE(bounded.budgetReached);
    for (size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(bounded.best.records[i].x, open.best.records[i].x);
        EXPECT_EQ(bounded.best.records[i].y, open.best.records[i].y);
    }
    // A budget that runs out must still leave a valid partial layout, not an empty one.
    tight.nodeBudget = 3;
    tight.Nest();
    EXPECT_TRUE(tight.budgetReached);
    EXPECT_EQ(PlacementFault(tight), "");
    EXPECT_GT(tight.best.count, 0);
}

TEST(BoundingBoxNester, ACancelledRunEndsWithWhatItHas)
{
    MNesterBoundingBox n;
    // The platform has room for 13 x 13 boxes at a pitch of 30, so a count below 30 is not for
    // lack of space.
    SmallPlatform(n, 400, 400);
    std::vector<BoxSpec> specs(30, BoxSpec{20, 20, 10});
    AddBoxes(n, specs);
    // Raised before the run starts. The search may still visit some nodes before it looks at the
    // flag, up to the 256 allowed below.
    std::atomic<bool> stop{true};
    n.cancel = &stop;
    n.Nest();
    EXPECT_TRUE(n.cancelled);
    EXPECT_LE(n.nodesSearched, 256);
    EXPECT_EQ(PlacementFault(n), "");
    EXPECT_LT(n.best.count, 30);
}

// The progress rises from 0 without passing 1 and changes no placement; a Cancel heard
// in one of its reports ends the run there.
TEST(BoundingBoxNester, ProgressRisesAndACancelHeardInItEndsTheRun)
{
    const std::vector<BoxSpec> specs(30, BoxSpec{20, 20, 10});
    MNesterBoundingBox plain, watched, stopped;
    for (MNesterBoundingBox* n : {&plain, &watched, &stopped}) {
        SmallPlatform(*n, 400, 400);
        AddBoxes(*n, specs);
    }
    plain.Nest();
    // The full count is the baseline: without it the lower count of the stopped run would prove
    // nothing.
    ASSERT_EQ(plain.best.count, 30);

    std::vector<double> reports;
    watched.progress = [&](double done) { reports.push_back(done); };
    watched.Nest();
    ASSERT_GE(reports.size(), 2u) << "one report per window at least";
    EXPECT_EQ(reports.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_LE(reports.back(), 1.0);
    for (size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(watched.best.records[i].x, plain.best.records[i].x);
        EXPECT_EQ(watched.best.records[i].y, plain.best.records[i].y);
    }

    std::atomic<bool> stop{false};
    int heard = 0;
    stopped.cancel = &stop;
    // The second report raises the flag. A third would lower it again and push heard to 3, so the
    // check on heard also catches late reports.
    stopped.progress = [&](double) { stop = ++heard == 2; };
    stopped.Nest();
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(heard, 2) << "nothing more after the Cancel";
    EXPECT_LT(stopped.best.count, 30);
    EXPECT_EQ(PlacementFault(stopped), "");
}

// The defaults are counted in internal units; SmallPlatform replaces the spacing, margin, base and
// platform in the other tests.
TEST(BoundingBoxNester, DefaultsAreInMillimetres)
{
    MNesterBoundingBox n;
    // The cast cuts toward zero. At 10000 units per millimetre mm(10) is 100000.
    const auto mm = [](double v) { return static_cast<int32_t>(v * StdBase::MInternalUnits::Get()); };
    EXPECT_EQ(n.spacingXY, mm(10));
    EXPECT_EQ(n.edgeMargin, mm(10));
    EXPECT_EQ(n.baseZ, mm(10));
    EXPECT_EQ(n.platformMaxX, mm(250));
    EXPECT_EQ(n.platformMaxZ, mm(250));
    // A count of boxes, so it does not follow the scale.
    EXPECT_EQ(n.windowSize, 6);
    EXPECT_EQ(n.CreateBox()->reserved, INT32_MIN);
}

} // namespace
