/*
 * Exercises the arithmetic and state changes of the section page on plain data, with no window.
 * Choosing an axis makes one section active, a box then gives each section its slider limits, and
 * the slider, typed text, steps and spins all work within those limits. Positions are integers at
 * 10000 to the millimetre, while the slider runs from 0 to 100 across the range. The ranges have
 * to be computed before positions are converted, so tests without a box fill the limits in by
 * hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "model/scene/database/DataSet.h"
#include "platform/win/system/Locale.h"
#include "ui/toolpages/sections/SectionPageState.h"

using CorvanCore::IntegerBox;
using CorvanCore::SectionData;
using CorvanCore::SectionParameters;

namespace {

// An inch is 25.4 mm, and 25.4 times 10000 gives 254000.
constexpr int32_t kMm = 10000, kInch = 254000;

// Makes a section with limits set directly, for tests that need no box. The default step of 10000
// is one millimetre.
SectionParameters Ranged(int32_t lo, int32_t hi, int32_t position = 0, int32_t step = 10000)
{
    SectionParameters s;
    s.SliderMin = lo;
    s.SliderMax = hi;
    s.Position = position;
    s.Step = step;
    return s;
}

} // namespace

TEST(SectionPageState, AxisChoiceSwitchesSectionsAndRangesSpanTheBox)
{
    SectionData data;
    SectionPage::SelectAxis(data, 0);
    // Section 3 is switched on by hand to stand for a leftover. Choosing the next axis has to
    // switch it off along with section 0, the one chosen before.
    data.sections[3].Enable = true;
    SectionPage::SelectAxis(data, 1);
    EXPECT_EQ(data.ActiveSection, 1);
    EXPECT_TRUE(data.sections[1].Enable);
    EXPECT_FALSE(data.sections[0].Enable);
    EXPECT_FALSE(data.sections[3].Enable);
    EXPECT_EQ(data.sections[1].NormalVector, (MMPoint3d<double>(0, 1, 0)));

    // The box takes a minimum and a maximum for each axis in turn: x from -100000 to 300000, y
    // from 20000 to 70000, z from 0 to 10. Section 1 looks along y and so gets the middle pair.
    const IntegerBox box(-100000, 300000, 20000, 70000, 0, 10);
    ASSERT_TRUE(SectionPage::ComputeRanges(data, box));
    EXPECT_EQ(data.sections[1].SliderMin, 20000);
    EXPECT_EQ(data.sections[1].SliderMax, 70000);
    // Section 3 keeps its x normal from the defaults.
    EXPECT_EQ(data.sections[3].SliderMin, -100000);
    // Section 3 was disabled above and still gets its limits, so the ranges don't depend on the
    // Enable flag.
    EXPECT_EQ(data.sections[3].SliderMax, 300000);

    SectionPage::SwitchOff(data);
    EXPECT_EQ(data.ActiveSection, -1);
    EXPECT_FALSE(data.sections[1].Enable);
}

TEST(SectionPageState, EmptyOrHugeBoxesDoNotWrap)
{
    SectionData data;
    SectionPage::SelectAxis(data, 0);
    data.sections[0].SliderMin = -5;
    data.sections[0].SliderMax = 5;
    // An empty box is refused and the earlier limits of -5 and 5 stay as they were.
    EXPECT_FALSE(SectionPage::ComputeRanges(data, IntegerBox()));
    EXPECT_EQ(data.sections[0].SliderMin, -5);
    EXPECT_EQ(data.sections[0].SliderMax, 5);

    // A span of more than 2^31 internal units (a scene over 2.1 m).
    ASSERT_TRUE(SectionPage::ComputeRanges(data, IntegerBox(-2000000000, 2000000000, 0, 1, 0, 1)));
    SectionParameters& x = data.sections[0];
    EXPECT_EQ(x.SliderMin, -2000000000);
    EXPECT_EQ(x.SliderMax, 2000000000);
    // The span is 4000000000, which a signed 32-bit integer can't hold. Three quarters of it is
    // 3000000000, and added to the minimum of -2000000000 this gives 1000000000. SyncSlider below
    // goes the same way back.
    EXPECT_EQ(SectionPage::PositionOfSlider(x, 75), 1000000000);
    x.Position = 1000000000;
    EXPECT_EQ(SectionPage::SyncSlider(x), 75);
}

TEST(SectionPageState, SceneBoxUnitesVisibleSliceableParts)
{
    CorvanCore::DataSet set;
    std::vector<std::unique_ptr<CorvanCore::Part>> parts;
    parts.emplace_back(new CorvanCore::Part(scenetest::Cube(40 * kMm, -10 * kMm, 0, 0)));
    parts.emplace_back(new CorvanCore::Part(scenetest::Cube(kMm, 0, 5 * kMm, 0)));
    parts.emplace_back(new CorvanCore::Part(scenetest::Cube(kMm, 900 * kMm, 0, 0)));
    // This cube reaches to 901 mm on x. If it were counted in spite of being hidden, the upper x
    // limit would be 9010000 instead of 300000.
    parts[2]->SetVisible(false);
    for (auto& p : parts)
        set.AddItem(p.get());
    const IntegerBox box = SectionPage::SliceableBox(set);
    // The first cube alone sets this box. The second lies between 5 and 6 mm on y, inside the
    // first one's 0 to 40 mm, and adds nothing.
    EXPECT_EQ(box, IntegerBox(-100000, 300000, 0, 400000, 0, 400000));

    SectionData data;
    SectionPage::SelectAxis(data, 0);
    ASSERT_TRUE(SectionPage::ComputeRanges(data, box));
    EXPECT_EQ(data.sections[0].SliderMin, -100000);
    EXPECT_EQ(data.sections[0].SliderMax, 300000);
    // A quarter of the span of 400000 is 100000, which added to the minimum of -100000 gives 0.
    EXPECT_EQ(SectionPage::PositionOfSlider(data.sections[0], 25), 0);
    // A set without parts gives a box that ComputeRanges refuses, just as it refuses a default
    // one.
    EXPECT_FALSE(SectionPage::ComputeRanges(data, SectionPage::SliceableBox(CorvanCore::DataSet())));
    for (auto& p : parts)
        set.RemoveItem(p.get(), false);
}

TEST(SectionPageState, SelectedPartsGiveTheRange)
{
    // A position typed for the selected part is clamped to its extent, not to another's.
    CorvanCore::DataSet set;
    std::vector<std::unique_ptr<CorvanCore::Part>> parts;
    parts.emplace_back(new CorvanCore::Part(scenetest::Cube(5 * kMm, 0, 0, 0)));
    parts.emplace_back(new CorvanCore::Part(scenetest::Cube(20 * kMm, 10 * kMm, 0, 0)));
    for (auto& p : parts)
        set.AddItem(p.get());
    parts[1]->SetSelected(true);
    SectionData data;
    SectionPage::SelectAxis(data, 0);
    ASSERT_TRUE(SectionPage::ComputeRanges(data, SectionPage::SliceableBox(set)));
    // The selected cube is 20 mm wide and starts at 10 mm, so the limits are 100000 and 300000.
    // The unselected cube from 0 to 50000 plays no part.
    EXPECT_EQ(data.sections[0].SliderMin, 100000);
    EXPECT_EQ(data.sections[0].SliderMax, 300000);
    // Typed as 12 mm, the value becomes 120000 and lies inside the range. Against the other cube's
    // extent it would have been cut to 50000.
    EXPECT_EQ(SectionPage::ParsePosition(L"12", L'.', kMm, data.sections[0]), 120000);
    // Nothing selected: the scene's.
    parts[1]->SetSelected(false);
    ASSERT_TRUE(SectionPage::ComputeRanges(data, SectionPage::SliceableBox(set)));
    EXPECT_EQ(data.sections[0].SliderMin, 0);
    EXPECT_EQ(data.sections[0].SliderMax, 300000);
    // The set is declared before the vector that owns the parts, so the parts die first. They are
    // taken out here so that the set never lists a deleted one.
    for (auto& p : parts)
        set.RemoveItem(p.get(), false);
}

TEST(SectionPageState, SliderRoundsHalfAwayFromZeroAndClampsPosition)
{
    struct Case {
        int32_t lo, hi, position;
        int slider;
    } cases[] = {
        {0, 200, 1, 1},      // 0.5 rounds up
        {-200, 0, -199, 1},  // 0.5 as well
        {-200, 0, -201, 0},  // below: brought to the minimum
        {0, 200, 500, 100},  // above: the maximum
    };
    for (const Case& c : cases) {
        SectionParameters s = Ranged(c.lo, c.hi, c.position);
        // SyncSlider does two things: it brings the position into the range and returns the slider
        // value. For 0 to 200 and position 1 that is 1 * 100 / 200 = 0.5, rounded to 1. Position
        // 500 becomes 200, which gives 100.
        EXPECT_EQ(SectionPage::SyncSlider(s), c.slider) << c.position;
        EXPECT_GE(s.Position, c.lo);
        EXPECT_LE(s.Position, c.hi);
    }
    EXPECT_EQ(SectionPage::PositionOfSlider(Ranged(-3, 0), 50), -2); // -1.5 away from zero
    SectionParameters flat = Ranged(7, 7, 99);
    // A range of zero width has no slider value, because the span would be the divisor. The call
    // returns nothing and leaves even a position outside the range alone.
    EXPECT_EQ(SectionPage::SyncSlider(flat), std::nullopt);
    EXPECT_EQ(flat.Position, 99);
}

TEST(SectionPageState, TypedAndShownPositionsFollowUnitsAndSeparator)
{
    // The limits are -10 mm and 100 mm. So -50 mm ends at -100000, and 1000000 mm, which would be
    // 10000000000 units and too large for 32 bits, ends at 1000000. Text with the wrong separator
    // is refused as a whole and not read up to the point, so 12.5 under a comma doesn't become 12.
    const SectionParameters range = Ranged(-100000, 1000000);
    struct Case {
        const wchar_t* text;
        wchar_t separator;
        int32_t units;
        std::optional<int32_t> position;
    } cases[] = {
        {L"12.5", L'.', kMm, 125000},   {L"12,5", L',', kMm, 125000}, {L"-50", L'.', kMm, -100000},
        {L"1000000", L'.', kMm, 1000000}, {L"1", L'.', kInch, 254000}, {L"abc", L'.', kMm, std::nullopt},
        {L"12.5", L',', kMm, std::nullopt}, {L"", L'.', kMm, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SectionPage::ParsePosition(c.text, c.separator, c.units, range), c.position) << c.text;

    EXPECT_EQ(SectionPage::FormatPosition(125000, kMm, L'.'), L"12.5");
    // A whole number keeps its separator at the end and gets no zeros after it. The page shows
    // this same form in its edit.
    EXPECT_EQ(SectionPage::FormatPosition(120000, kMm, L'.'), L"12.");
    EXPECT_EQ(SectionPage::FormatPosition(-120000, kMm, L','), L"-12,");
}

TEST(SectionPageState, LocaleSeparatorFallsBackToPoint)
{
    hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L",");
    EXPECT_EQ(SectionPage::LocaleDecimalSeparator(), L',');
    // An empty separator from the locale would leave nothing to split numbers at, so the point
    // takes its place.
    hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L"");
    EXPECT_EQ(SectionPage::LocaleDecimalSeparator(), L'.');
    // The override is dropped so that it doesn't reach the tests that run later.
    hvn::win::ResetLocaleInfo();
}

TEST(SectionPageState, StepsSpinsAndPointsStayInRange)
{
    SectionParameters s = Ranged(0, 100000, 95000, 10000);
    // A step that would leave the range is refused and not shortened: 95000 + 10000 is 105000,
    // past 100000, so the position stays where it is.
    EXPECT_FALSE(SectionPage::Step(s, +1));
    EXPECT_EQ(s.Position, 95000);
    EXPECT_TRUE(SectionPage::Step(s, -1));
    EXPECT_EQ(s.Position, 85000);

    // A positive spin count moves the plane down, here by one millimetre from 85000 to 75000. The
    // count of -3 below would move it up to 105000, past the limit, and is refused like a step.
    EXPECT_TRUE(SectionPage::Spin(s, 1, kMm));
    EXPECT_EQ(s.Position, 75000);
    EXPECT_FALSE(SectionPage::Spin(s, -3, kMm));
    EXPECT_EQ(s.Position, 75000);

    s.NormalVector = {0, 2, 0};
    // The position is the dot product of the normal with the point, and the normal isn't scaled to
    // length one first: 0 * 1000 + 2 * 30000 + 0 * -5 = 60000.
    SectionPage::ThroughPoint(s, 1000, 30000, -5);
    EXPECT_EQ(s.Position, 60000); // the plane 2y = 60000 passes through y = 30000
}

TEST(SectionPageState, DisplayModesAndTheirPressedButton)
{
    SectionData data;
    // Without an active section no button counts as pressed, which is reported as -1.
    EXPECT_EQ(SectionPage::PressedDisplayMode(data), -1);
    SectionPage::SelectAxis(data, 2);
    for (int code : {0, 1, 2, 3}) {
        SectionPage::ApplyDisplayMode(data, code);
        EXPECT_EQ(SectionPage::PressedDisplayMode(data), code);
    }
    // Contours only wins over whatever the front flags hold.
    data.sections[2].HideFront = data.sections[2].FlipFront = true;
    EXPECT_EQ(SectionPage::PressedDisplayMode(data), 3);
    data.SectionsOnly = false;
    data.sections[2].HideFront = false;
    // Flipping without hiding matches none of the four modes, so no button is reported.
    EXPECT_EQ(SectionPage::PressedDisplayMode(data), -1);
}

TEST(SectionPageState, OffStateClearsEveryEnableOnlyWhenNothingIsOn)
{
    SectionData data;
    SectionPage::SelectAxis(data, 0);
    data.sections[0].Enable = false;
    data.sections[4].Enable = true;
    // The flag is preset to the opposite of what is expected, so the check below shows that the
    // call really wrote to it.
    bool cleared = true;
    EXPECT_FALSE(SectionPage::UpdateOffState(data, &cleared));
    EXPECT_FALSE(cleared);
    EXPECT_TRUE(data.sections[4].Enable);

    data.ActiveSection = 4;
    EXPECT_TRUE(SectionPage::UpdateOffState(data, &cleared));
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(SectionPage::AnyEnabled(data));
    // The state is still off, but no Enable flag is left to clear. The second result is written
    // anew on each call and tells whether that call changed the data.
    EXPECT_TRUE(SectionPage::UpdateOffState(data, &cleared));
    EXPECT_FALSE(cleared);
}
