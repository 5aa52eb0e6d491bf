// The Zuduv layer schedule from a machine's zones, the preview's heights on it, and the
// parameters dialog's conversions and refusals.
#include <gtest/gtest.h>

#include "machines/buildprep/preparation/SlicePreviewDialog.h"
#include "machines/buildprep/preparation/ZuduvSchedule.h"
#include "machines/buildprep/preparation/ZuduvSlicerDialog.h"
#include "machines/process/MSlicer.h"

namespace {

using buildprep::zuduv::BuildSchedule;
using buildprep::zuduv::Schedule;

// Converts millimetres to the integer unit of 1/10000 mm. The cast truncates towards zero, so half
// a unit is first added away from zero: Mm(0.05) gives 500 even if the product falls just short of
// it, and Mm(-0.01) goes through -100.5 to -100.
constexpr int32_t Mm(double mm) { return int32_t(mm * 10000 + (mm < 0 ? -0.5 : 0.5)); }

// Parameters for one zone over the full height. The additional contours are set to 0 so that they
// cannot take the place of the hatching that the tests count.
MVuvivOVParameters Uniform(double thickness, int every)
{
    MVuvivOVParameters p;
    p.UniformSlicing = true;
    p.uniformZone.LayerThickness = Mm(thickness);
    p.uniformZone.HatchingEvery = every;
    p.AdditionalContoursCount = 0;
    return p;
}

// Picks the heights whose flag is set; `hatched` runs parallel to `heights`, one flag for each
// layer.
std::vector<int32_t> Hatched(const Schedule& s)
{
    std::vector<int32_t> out;
    for (size_t i = 0; i < s.heights.size(); ++i)
        if (s.hatched[i])
            out.push_back(s.heights[i]);
    return out;
}

TEST(ZuduvSchedule, UniformLayersStartAboveTheLowestPointAndEveryNthIsHatched)
{
    // Layers lie on multiples of the thickness and are not measured from the lowest point: above
    // 1.02 the first is 1.05, and the last below 3.0 is 2.95. That makes (2.95 - 1.05) / 0.05 + 1
    // = 39 layers, with none at the top itself.
    const Schedule s = BuildSchedule(Uniform(0.05, 2), Mm(1.02), Mm(3.0));
    ASSERT_EQ(s.heights.size(), 39u);
    EXPECT_EQ(s.heights.front(), Mm(1.05));
    EXPECT_EQ(s.heights.back(), Mm(2.95));
    const std::vector<int32_t> hatched = Hatched(s);
    // Every second of the 39 layers gives 19, from 1.10 to 2.90 in steps of 0.10.
    ASSERT_EQ(hatched.size(), 19u);
    EXPECT_EQ(hatched[0], Mm(1.10));
    EXPECT_EQ(hatched[1], Mm(1.20));
}

TEST(ZuduvSchedule, ALayerAtAZoneStartBelongsToThatZone)
{
    MVuvivOVParameters p;
    p.UniformSlicing = false;
    const double thickness[] = {1.0, 2.0, 5.0};
    for (int z = 0; z < 3; ++z) {
        p.zones[z].LayerThickness = Mm(thickness[z]);
        p.zones[z].HatchingEvery = 1;
    }
    p.zones[1].StartHeight = Mm(10);
    p.zones[2].StartHeight = Mm(20);
    const Schedule s = BuildSchedule(p, 0, Mm(30));
    // The first zone gives 1 to 9, the second 10 to 18 in steps of 2, and the third 20 and 25. The
    // layer at 10 appears once and is followed by 12, not 11, so the new zone's thickness already
    // counts from its start. The top at 30 gets no layer.
    const std::vector<int32_t> expected = {Mm(1),  Mm(2),  Mm(3),  Mm(4),  Mm(5),  Mm(6),  Mm(7),  Mm(8),  Mm(9),
                                           Mm(10), Mm(12), Mm(14), Mm(16), Mm(18), Mm(20), Mm(25)};
    EXPECT_EQ(s.heights, expected);
}

TEST(ZuduvSchedule, NoLayerIsHatchedWhenInternalContoursReplaceTheHatching)
{
    MVuvivOVParameters p = Uniform(0.1, 1);
    p.IncludeInternalHatchings = false;
    p.AdditionalContoursCount = 2;
    EXPECT_TRUE(Hatched(BuildSchedule(p, 0, Mm(2))).empty());
    // Contours and hatching together: the 19 layers from 0.1 to 1.9 are hatched again, although
    // the contour count is still 2.
    p.IncludeInternalHatchings = true;
    EXPECT_EQ(Hatched(BuildSchedule(p, 0, Mm(2))).size(), 19u);
}

TEST(ZuduvSchedule, ZeroOrNegativeThicknessGivesNoLayers)
{
    for (int32_t thickness : {0, -5}) {
        MVuvivOVParameters p = Uniform(0, 1);
        // Written straight into the field because -5 is meant in raw units, not in millimetres.
        p.uniformZone.LayerThickness = thickness;
        EXPECT_TRUE(BuildSchedule(p, 0, Mm(5)).heights.empty());
        p.UniformSlicing = false;
        // Only the second zone gets the bad thickness. It starts at 1 mm, below the top at 5 mm,
        // and that empties the whole schedule instead of ending it at 1 mm.
        p.zones[1].LayerThickness = thickness;
        p.zones[1].StartHeight = Mm(1);
        EXPECT_TRUE(BuildSchedule(p, 0, Mm(5)).heights.empty()) << "a zone the parts reach";
    }
}

TEST(ZuduvSchedule, ThePreviewSnapsToTheNearestLayerAndStaysOnTheLast)
{
    buildprep::preview::PreviewState state;
    state.SetSpan({true, Mm(1.0), Mm(1.2)});
    state.SetSchedule(true, {Mm(1.05), Mm(1.10), Mm(1.15)});
    // 1.075 lies exactly between 1.05 and 1.10, and the tie goes to the lower layer. 1.08 is
    // nearer to 1.10. Heights outside the schedule land on its first or last layer.
    const std::pair<double, double> cases[] = {{1.075, 1.05}, {1.08, 1.10}, {0.5, 1.05}, {9.0, 1.15}};
    for (auto [typed, expected] : cases) {
        state.SetHeight(Mm(typed));
        EXPECT_EQ(state.Height(), Mm(expected)) << typed;
    }
    // The last case above left the preview on 1.15, the top layer, so a step up has nowhere to go
    // and a step down reaches 1.10.
    state.Step(1);
    EXPECT_EQ(state.Height(), Mm(1.15)) << "past the last layer";
    state.Step(-1);
    EXPECT_EQ(state.Height(), Mm(1.10));
    // Without a schedule the height snaps to multiples of the plain thickness: 1.14 is 0.04 from
    // 1.1 and 0.06 from 1.2.
    state.SetSchedule(false);
    state.SetLayerThickness(Mm(0.1));
    state.SetHeight(Mm(1.14));
    EXPECT_EQ(state.Height(), Mm(1.1)) << "plain layers again";
}

TEST(ZuduvParameters, TheListsHoldTwentyThicknessesAndTheFieldsGoBackExactly)
{
    const std::vector<std::wstring> texts = buildprep::zuduv::LayerListTexts();
    ASSERT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts.front(), L"0.01");
    EXPECT_EQ(texts.back(), L"0.20");

    MSlicer slicer;
    slicer.zuduv.zones[1].StartHeight = Mm(10);
    // An odd value that no plain default would produce: it must come through the round trip
    // untouched.
    slicer.zuduv.uniformZone.StartHeight = 77;
    // 10000 is the number of units in a millimetre. The same factor must be used both ways: 0.05
    // goes back as 500 and -0.01 as -100.
    buildprep::zuduv::Fields f = buildprep::zuduv::FromSlicer(slicer, 10000);
    EXPECT_EQ(f.uniformThickness, 0.2) << "the uniform zone's construction value";
    f.zoneStart[1] = 12.5;
    f.zoneThickness[2] = 0.05;
    f.toolCompensation = -0.01;
    buildprep::zuduv::ToSlicer(f, 10000, slicer);
    EXPECT_EQ(slicer.zuduv.zones[1].StartHeight, Mm(12.5));
    EXPECT_EQ(slicer.zuduv.zones[2].LayerThickness, 500);
    EXPECT_EQ(slicer.slice.ToolCompensation, -100);
    EXPECT_EQ(slicer.zuduv.zones[0].StartHeight, 0);
    EXPECT_EQ(slicer.zuduv.uniformZone.StartHeight, 77) << "kept";

    unsigned reason = 0;
    EXPECT_TRUE(buildprep::zuduv::Acceptable(f, reason));
    // The same fields were accepted just before. With uniform slicing off the zones' own
    // thicknesses count, so a zero in the first zone is refused and `reason` names the text to
    // show.
    f.uniform = false;
    f.zoneThickness[0] = 0;
    EXPECT_FALSE(buildprep::zuduv::Acceptable(f, reason));
    EXPECT_EQ(reason, buildprep::zuduv::kThicknessText);
}

} // namespace
