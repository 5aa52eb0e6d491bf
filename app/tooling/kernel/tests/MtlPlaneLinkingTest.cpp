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
    for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}})
        c->AddPoint({f.AddPoint(x, y, 0, 0), MtlSinglePartingBorderElement::NO_HEIGHT}, x, y);
    s->SetBoxSide(boxSide);
    s->ComputeBounds();
    return s;
}

} // namespace

TEST(PlaneLinking, PairsSidesByTheLargestBoxOverlap)
{
    M2dField root;
    M2dField& lowerField = root.EnsureChild(FIELD_KIND_LOWER);
    M2dField& upperField = root.EnsureChild(FIELD_KIND_UPPER);
    MtlSinglePartingSurfaceList lower(&lowerField), upper(&upperField);
    MtlSinglePartingSurface* apart = AddBoxSide(lower, lowerField, 0, 0, 10, 10);
    MtlSinglePartingSurface* twinA = AddBoxSide(lower, lowerField, 100, 0, 110, 10);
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
    EXPECT_EQ(PairSingleSurfaces(&lower, nullptr).size(), lower.size());
    EXPECT_TRUE(PairSingleSurfaces(nullptr, nullptr).empty());
}

TEST(PlaneLinking, FreeformGridStepsGrowWithTheArea)
{
    struct Case {
        double area;
        int32_t u1;
        double u2;
        int32_t step, band;
    };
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
        root.SetAutoFill(false);
        for (int i = 0; i < 3; ++i)
            root.PartingSurfaces().Append();
        SetHorizontalPlaneForRange(root, false, c.first, c.last, 42);
        SetFillTypeForRange(root, c.first, c.last, 2);
        MtlBubbleParameters p = MtlBubbleParameters::Defaults();
        p.gridStepX = 777;
        SetFreeformParametersForRange(root, 5, c.first, c.last, p);
        int i = 0;
        for (const MtlPartingSurface& s : root.PartingSurfaces().Surfaces()) {
            const bool changed = c.changed[i++];
            EXPECT_EQ(s.plane[3] == 42, changed) << c.first << "-" << c.last << " #" << s.number;
            EXPECT_EQ(s.fillType == 2, changed) << s.number;
            EXPECT_EQ(s.appliedFillType, -1) << s.number; // autoFill clear: nothing filled
            EXPECT_EQ(s.bubble.gridStepX == 777, changed) << s.number;
            EXPECT_EQ(s.bubble.bandExtra == 5 && s.gap == 6, changed) << s.number; // gaps kept even
        }
    }
}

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
