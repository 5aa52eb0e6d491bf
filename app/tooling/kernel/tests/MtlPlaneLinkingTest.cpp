/*
 * Checks how lower and upper sides are paired and linked into numbered parting surfaces, and how
 * commands given a range of numbers then change those surfaces. The pairing and linking tests
 * build box-shaped sides in two child fields of a root field and compare the outcome with a table
 * of expected sides. Sides are compared by address, so the pointers AddBoxSide returns serve as
 * their identities. The plane and fill range tests append bare surfaces instead, as they need the
 * numbers alone. The grid step test stands apart and works on plain numbers.
 */
#include <gtest/gtest.h>
#include <vector>
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

namespace {

// A side whose one contour is the box [x0, x1] x [y0, y1].
MtlSinglePartingSurface* AddBoxSide(MtlSinglePartingSurfaceList& list, M2dField& f, double x0, double y0, double x1,
                                    double y1, bool boxSide = false)
{
    MtlSinglePartingSurface* s = list.AddSide();
    MtlSingleBorderContour* c = s->AddContour();
    // The corners run clockwise with y pointing up. The first element names std::pair so that the
    // type of the list can be deduced; the bare braces after it could not supply it.
    for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}})
        c->AddPoint({f.AddPoint(x, y, 0, 0), MtlSinglePartingBorderElement::NO_HEIGHT}, x, y);
    s->SetBoxSide(boxSide);
    // Bounds come from the points, so this has to follow the loop above.
    s->ComputeBounds();
    return s;
}

} // namespace

// The result lists the lower sides first, in the order they were added, with a partner or null,
// and then the upper sides nobody took, also in order. An upper side is used once: second has the
// same box as first, yet ends up alone because twinA has already taken first.
TEST(PlaneLinking, PairsSidesByTheLargestBoxOverlap)
{
    M2dField root;
    M2dField& lowerField = root.EnsureChild(FIELD_KIND_LOWER);
    M2dField& upperField = root.EnsureChild(FIELD_KIND_UPPER);
    MtlSinglePartingSurfaceList lower(&lowerField), upper(&upperField);
    MtlSinglePartingSurface* apart = AddBoxSide(lower, lowerField, 0, 0, 10, 10);
    MtlSinglePartingSurface* twinA = AddBoxSide(lower, lowerField, 100, 0, 110, 10);
    // Its box matches that of plain exactly, but the box flag is set on this one alone, and that
    // difference keeps them apart despite full overlap.
    MtlSinglePartingSurface* boxOnly = AddBoxSide(lower, lowerField, 200, 0, 210, 10, true);
    MtlSinglePartingSurface* far = AddBoxSide(upper, upperField, 20, 20, 30, 30);
    MtlSinglePartingSurface* first = AddBoxSide(upper, upperField, 100, 0, 110, 10);
    MtlSinglePartingSurface* second = AddBoxSide(upper, upperField, 100, 0, 110, 10);
    MtlSinglePartingSurface* plain = AddBoxSide(upper, upperField, 200, 0, 210, 10);

    const std::vector<MtlSidePairing> pairs = PairSingleSurfaces(&lower, &upper);
    struct Expected {
        const char* name;
        MtlSinglePartingSurface *lower, *upper;
    };
    const Expected expected[] = {
        {"boxes apart: the lower side alone", apart, nullptr},
        {"equal overlaps: the earlier upper side", twinA, first},
        {"only one starts with the box outline", boxOnly, nullptr},
        {"upper sides left alone follow", nullptr, far},
        {"", nullptr, second},
        {"", nullptr, plain},
    };
    ASSERT_EQ(pairs.size(), std::size(expected));
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].lower, expected[i].lower) << i << expected[i].name;
        EXPECT_EQ(pairs[i].upper, expected[i].upper) << i << expected[i].name;
    }
    // With no upper list, all three lower sides still come back, unpaired.
    EXPECT_EQ(PairSingleSurfaces(&lower, nullptr).size(), lower.size());
    EXPECT_TRUE(PairSingleSurfaces(nullptr, nullptr).empty());
}

// The band step is a fifth of the grid step, rounded down: 254 gives 50 and 508 gives 101. Zero
// and negative areas get the same starting step as a small area.
TEST(PlaneLinking, FreeformGridStepsGrowWithTheArea)
{
    struct Case {
        double area;
        int32_t u1;
        double u2;
        int32_t step, band;
    };
    // Where the step grows, area / step² ends at 250, about 388 and about 494, while one step less
    // would leave 1000, 1550 and 517. For example, 1e8 moves from 254, a hundredth of 25400, to
    // 508.
    const Case cases[] = {
        {1e11, 10000, 10000, 20000, 4000}, // 1000 by 1000 to 10000, then by 10000
        {2e5, 10000, 10000, 1000, 200},
        {0, 10000, 10000, 1000, 200},
        {-1e9, 10000, 10000, 1000, 200},
        {1, 10000, 25400, 254, 50}, // unit values differ: hundredths first
        {1e8, 10000, 25400, 508, 101},
        {1e6, 1, 1, 45, 9}, // tiny units: steps of at least one unit
    };
    for (const Case& c : cases) {
        const MtlFreeformGridSteps s = FreeformGridSteps(c.area, c.u1, c.u2);
        EXPECT_EQ(s.gridStep, c.step) << c.area << " " << c.u2;
        EXPECT_EQ(s.bandGridStep, c.band) << c.area << " " << c.u2;
    }
}

// Numbers start at 1 and both ends of the range are included. Ends outside the list are tolerated,
// so 0 to 10 reaches all three surfaces, while 3 to 2 reaches none.
TEST(PlaneLinking, RangeCommandsActOnTheNumberedSurfaces)
{
    struct Case {
        int32_t first, last;
        bool changed[3];
    };
    const Case cases[] = {
        {2, 3, {false, true, true}},
        {3, 2, {false, false, false}},
        {0, 10, {true, true, true}},
        {1, 1, {true, false, false}},
    };
    for (const Case& c : cases) {
        M2dField root;
        // Cleared before the commands run, so that setting a fill type records the choice without
        // starting a fill; the appliedFillType check below depends on it.
        root.SetAutoFill(false);
        for (int i = 0; i < 3; ++i)
            root.PartingSurfaces().Append();
        SetHorizontalPlaneForRange(root, false, c.first, c.last, 42);
        SetFillTypeForRange(root, c.first, c.last, 2);
        MtlBubbleParameters p = MtlBubbleParameters::Defaults();
        p.gridStepX = 777;
        // The 5 is stored unchanged as bandExtra, while gap is rounded up to the even 6.
        SetFreeformParametersForRange(root, 5, c.first, c.last, p);
        int i = 0;
        for (const MtlPartingSurface& s : root.PartingSurfaces().Surfaces()) {
            const bool changed = c.changed[i++];
            // Comparing two booleans checks both directions: surfaces in the range must have the
            // value, and those outside must not.
            EXPECT_EQ(s.plane[3] == 42, changed) << c.first << "-" << c.last << " #" << s.number;
            EXPECT_EQ(s.fillType == 2, changed) << s.number;
            EXPECT_EQ(s.appliedFillType, -1) << s.number; // autoFill clear: nothing filled
            EXPECT_EQ(s.bubble.gridStepX == 777, changed) << s.number;
            EXPECT_EQ(s.bubble.bandExtra == 5 && s.gap == 6, changed) << s.number; // gaps kept even
        }
    }
}

// Here the surfaces exist before the flag is cleared, so the command itself must not trigger a
// fill on them.
TEST(PlaneLinking, ClearingAutoFillFillsNothing)
{
    M2dField root;
    for (int i = 0; i < 2; ++i)
        root.PartingSurfaces().Append();
    SetAutoFill(root, false);
    EXPECT_FALSE(root.GetAutoFill());
    for (const MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        EXPECT_EQ(s.appliedFillType, -1);
}

// Order follows area, whichever half a side comes from: big with bigTop covers 10000, alone 900
// and small 100, which become numbers 1, 2 and 3.
TEST(PlaneLinking, LinkingMakesNumberedSurfacesLargestFirst)
{
    M2dField root;
    M2dField& lowerField = root.EnsureChild(FIELD_KIND_LOWER);
    M2dField& upperField = root.EnsureChild(FIELD_KIND_UPPER);
    MtlSinglePartingSurface* small = AddBoxSide(lowerField.SingleSurfaces(), lowerField, 0, 0, 10, 10);
    MtlSinglePartingSurface* big = AddBoxSide(lowerField.SingleSurfaces(), lowerField, 100, 0, 200, 100);
    MtlSinglePartingSurface* bigTop = AddBoxSide(upperField.SingleSurfaces(), upperField, 100, 0, 200, 100);
    MtlSinglePartingSurface* alone = AddBoxSide(upperField.SingleSurfaces(), upperField, 500, 500, 530, 530);

    MtlNearLineTable nearLine;
    ASSERT_TRUE(LinkPartingPlanes(root, nearLine));
    std::vector<MtlPartingSurface*> list;
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        list.push_back(&s);
    // Must stop the test on a mismatch, since the loop below indexes sides by position in this
    // list.
    ASSERT_EQ(list.size(), 3u);
    const std::pair<MtlSinglePartingSurface*, MtlSinglePartingSurface*> sides[] = {
        {big, bigTop}, {nullptr, alone}, {small, nullptr}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->number, int32_t(i + 1));
        EXPECT_EQ(list[i]->lowerSide, sides[i].first) << i;
        EXPECT_EQ(list[i]->upperSide, sides[i].second) << i;
        // The link runs both ways: a surface points to its sides, and those sides point back to
        // it.
        for (MtlSinglePartingSurface* side : {list[i]->lowerSide, list[i]->upperSide})
            if (side)
                EXPECT_EQ(side->GetSurface(), list[i]);
        EXPECT_EQ(list[i]->gap, 0);
        EXPECT_EQ(list[i]->appliedFillType, -1);
    }
    // The pair on the same outline is joined; its border sizes the grid.
    EXPECT_TRUE(list[0]->joined);
    EXPECT_NE(list[0]->Border().head, nullptr);
    EXPECT_EQ(root.PartingSurfaces().CurrentNumber(), 1);
    EXPECT_EQ(nearLine.size(), 3u);

    // Linking again replaces the list and keeps every side.
    ASSERT_TRUE(LinkPartingPlanes(root, nearLine));
    EXPECT_EQ(root.PartingSurfaces().size(), 3u);
    EXPECT_EQ(lowerField.SingleSurfaces().size(), 2u);

    // A side no surface was made of goes; the others stay.
    AddBoxSide(upperField.SingleSurfaces(), upperField, 800, 800, 810, 810);
    RemoveUnusedSingleSurfaces(root);
    EXPECT_EQ(upperField.SingleSurfaces().size(), 2u);
    EXPECT_EQ(lowerField.SingleSurfaces().size(), 2u);

    // Without half-fields the list stays empty.
    M2dField bare;
    // Having nothing to link counts as success, so the return value does not tell whether surfaces
    // were made.
    EXPECT_TRUE(LinkPartingPlanes(bare, nearLine));
    EXPECT_EQ(bare.PartingSurfaces().size(), 0u);
}

// Sides that meet the part nowhere (no triangles yet) give their lines no height at all:
// each line then lies on the face of the block its side belongs to.
TEST(PlaneLinking, ALineWithoutHeightsLiesOnItsSidesBlockFace)
{
    M2dField root;
    // The two faces get different heights, so a line placed on the wrong one shows up. They are
    // set before linking, which is when the lines take their heights.
    root.GetBox()->minZ = -5;
    root.GetBox()->maxZ = 7;
    M2dField& lowerField = root.EnsureChild(FIELD_KIND_LOWER);
    M2dField& upperField = root.EnsureChild(FIELD_KIND_UPPER);
    MtlSinglePartingSurface* lower = AddBoxSide(lowerField.SingleSurfaces(), lowerField, 0, 0, 20, 20);
    // Lies clear of the lower box, so linking yields two one-sided surfaces, one for each face.
    AddBoxSide(upperField.SingleSurfaces(), upperField, 100, 0, 110, 10);
    MtlNearLineTable nearLine;
    ASSERT_TRUE(LinkPartingPlanes(root, nearLine));
    ASSERT_EQ(root.PartingSurfaces().size(), 2u);
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces()) {
        const int32_t face = s.lowerSide == lower ? -5 : 7;
        ASSERT_NE(s.Border().head, nullptr);
        const MtlPartingBorderPoint* p = s.Border().head->head;
        for (uint32_t i = 0; i < s.Border().head->pointCount; ++i, p = MtlPartingBorderContour::Next(p))
            EXPECT_EQ(p->data.height, face) << s.number;
        EXPECT_EQ(s.plane[3], face) << s.number;
    }
}

TEST(PlaneLinking, SearchValuesGoToTheNumberedSurfaces)
{
    M2dField root;
    M2dField& lowerField = root.EnsureChild(FIELD_KIND_LOWER);
    // Widths shrink from 50 to 48, giving areas 2500, 2450 and 2400, so largest-first numbering
    // matches the order of adding without ties.
    for (int i = 0; i < 3; ++i)
        AddBoxSide(lowerField.SingleSurfaces(), lowerField, 100.0 * i, 0, 100.0 * i + 50 - i, 50);
    MtlNearLineTable nearLine;
    ASSERT_TRUE(LinkPartingPlanes(root, nearLine));
    // Stores the values on the root and also passes them to the linked surfaces, as surfaces 1 and
    // 3 show below.
    SetFilters(root, 30, 5, nearLine);
    EXPECT_EQ(root.GetFilters()->distance, 30);
    EXPECT_EQ(root.GetFilters()->angle, 5);
    SetSearchForRange(root, 2, 2, 7, 9, nearLine);
    // The numbers go in as last, then first, the reverse of SetFillTypeForRange, so 1, 3 is an
    // empty range and the values 1, 1 reach no surface.
    SetSearchForRange(root, 1, 3, 1, 1, nearLine); // first above last: nothing
    const float expected[][2] = {{30, 5}, {7, 9}, {30, 5}};
    int i = 0;
    for (const MtlPartingSurface& s : root.PartingSurfaces().Surfaces()) {
        EXPECT_EQ(s.searchDistance, expected[i][0]) << i;
        EXPECT_EQ(s.searchAngle, expected[i][1]) << i;
        ++i;
    }
}
