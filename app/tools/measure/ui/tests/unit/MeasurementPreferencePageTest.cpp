// The measurement display page: text along the line excludes the X, Y and Z distances, the
// distances and the label exclude each other, extension lines off grey their colour and move
// the sample's dimension line, the preview's decimals follow the unit, OK writes the working
// copy back, and a reset leaves the tolerance, annotation and template elements alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "measure/ui/MeasurementPreferencePage.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using Measure::CPreferencesPageRPMeasurements;

// Builds a live page inside a real parent window for each test. The tests drive it through its
// check boxes, its preview and the preference chapter, and read the results from the page's sample
// objects or from the chapter.
class MeasurementPreferencePage : public ::testing::Test {
protected:
    // Uses EXPECT throughout, because the ASSERT macros return from the function and so cannot be
    // used in a constructor.
    MeasurementPreferencePage()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 700, 500), nullptr, 0));
        chapter = CurrentMeasurementPreferences();
        EXPECT_NE(chapter, nullptr);
        const RECT place{0, 0, 600, 400};
        // The parent window has to exist by now, and the page must have its window before it is
        // activated.
        EXPECT_TRUE(page.CreatePageWindow(&main, &place));
        EXPECT_TRUE(page.Activate());
    }
    ~MeasurementPreferencePage() override
    {
        // The child window goes before its parent. The unit belongs to a singleton that outlives
        // the fixture, so it is set back to millimetres for the tests that follow.
        page.DestroyWindow();
        main.DestroyWindow();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    bool Checked(UINT id) { return page.IsDlgButtonChecked(int(id)) == BST_CHECKED; }
    bool Enabled(UINT id) { return page.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // A click on a check box: its state turned, its parent told.
    void Click(UINT id)
    {
        // CheckDlgButton changes the state without notifying the parent, so the message below has
        // to be sent by hand. SendMessage returns after the handler has run, so the effects can be
        // checked at once.
        page.CheckDlgButton(int(id), Checked(id) ? BST_UNCHECKED : BST_CHECKED);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
    }

    preferencestest::TestRoot m_test{"corvan-measurepage-"};
    CWinApp winApp{L"MeasurePage"};
    CWnd main;
    CPreferencesRPMeasurements* chapter = nullptr;
    CPreferencesPageRPMeasurements page;
};

TEST_F(MeasurementPreferencePage, ChecksThatExcludeEachOther)
{
    using P = CPreferencesPageRPMeasurements;
    // Brings the page to a known start whatever the defaults are. The alignment goes off first,
    // because while it is on the distances box is disabled.
    if (Checked(P::kTextAligned))
        Click(P::kTextAligned);
    if (!Checked(P::kXyz))
        Click(P::kXyz);
    ASSERT_TRUE(Enabled(P::kXyz));
    Click(P::kTextAligned);
    EXPECT_FALSE(Checked(P::kXyz)) << "text along the line clears the distances";
    EXPECT_FALSE(Enabled(P::kXyz));
    // Turning the alignment off enables the distances box but does not tick it again: the first
    // step below expects one click to tick it.
    Click(P::kTextAligned);
    EXPECT_TRUE(Enabled(P::kXyz));

    // The steps build on each other: distances on, label on (distances go off), distances on
    // (label goes off), then a second click on the distances leaves both off.
    const struct {
        UINT clicked;
        bool xyz, label;
    } steps[] = {{P::kXyz, true, false}, {P::kShowLabel, false, true}, {P::kXyz, true, false}, {P::kXyz, false, false}};
    for (const auto& step : steps) {
        Click(step.clicked);
        EXPECT_EQ(Checked(P::kXyz), step.xyz) << step.clicked;
        EXPECT_EQ(Checked(P::kShowLabel), step.label) << step.clicked;
    }
    EXPECT_EQ(page.Sample().GetLabelTemplate(), L"%v") << "both clear";
    Click(P::kXyz);
    EXPECT_EQ(page.Sample().GetLabelTemplate(), L"D = %v\nDx = %x\nDy = %y\nDz = %z");

    // The working copy reaches the chapter on deactivation. The last click left the distances on
    // and the label off, which is what the chapter must hold now.
    EXPECT_TRUE(page.Deactivate());
    EXPECT_TRUE(chapter->xyzDistances->GetValue()) << "written back";
    EXPECT_FALSE(chapter->showLabel->GetValue());
}

TEST_F(MeasurementPreferencePage, ExtensionLinesTheirColourAndTheSampleLine)
{
    using P = CPreferencesPageRPMeasurements;
    if (!Checked(P::kExtensionLines))
        Click(P::kExtensionLines);
    EXPECT_TRUE(Enabled(P::kColourExtension));
    // Taken while the extension lines are on, as the reference for the move. It has to lie below
    // -1 for both checks at the end to hold.
    const double beside = page.Sample().GetExtensionVectorFrom().y;
    Click(P::kExtensionLines);
    EXPECT_FALSE(Enabled(P::kColourExtension));
    EXPECT_FALSE(page.Working().extensionLines->GetValue());
    EXPECT_GT(page.Sample().GetExtensionVectorFrom().y, beside) << "the line moves next to the first point";
    EXPECT_NEAR(page.Sample().GetExtensionVectorFrom().y, -1, 1e-9);
}

TEST_F(MeasurementPreferencePage, ThePreviewsDecimalsFollowTheUnit)
{
    for (const auto& [unit, decimals] : {std::pair{MUserUnit::UNIT_MM, 3}, std::pair{MUserUnit::UNIT_INCH, 4}}) {
        MUserUnit::GetInstance().SetUnit(unit);
        // The decimals are read after a repaint. UpdateWindow paints only when some area is
        // invalid, so Invalidate has to come first.
        page.Preview().Invalidate();
        page.Preview().UpdateWindow();
        EXPECT_EQ(page.Sample().GetPrecision(), decimals);
        EXPECT_EQ(page.Sample().GetRoundOff(), decimals);
        EXPECT_EQ(page.SampleAngle().GetPrecision(), decimals);
        EXPECT_EQ(page.SampleAngle().GetRoundOff(), decimals);
    }
}

TEST_F(MeasurementPreferencePage, TheSampleDistanceAndAngleShowTheirValues)
{
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    // From (20, 100) to (180, 130), and legs from (150, 200) to (50, 150) and (20, 250), in
    // thousands of internal units.
    const double length = std::hypot(160000.0, 30000.0) / StdBase::MInternalUnits::Get();
    EXPECT_NEAR(page.Sample().GetValue(), length, 1e-4);
    // The legs are (-100, -50) and (-130, 50): their dot product is 13000 - 2500 = 10500 and their
    // squared lengths are 12500 and 19400. That gives about 47.603 degrees, the label looked for
    // below.
    const double degrees = std::acos(10500.0 / std::sqrt(12500.0 * 19400.0)) * 180.0 / M_PI;
    EXPECT_NEAR(page.SampleAngle().GetAngleDegrees(), degrees, 1e-6);
    HDC dc = hvn::win::CreateRecordingDC(600, 400);
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 600, 400};
    // Drawing straight into a recording context lets the test read the texts back without a
    // visible window.
    page.Preview().DrawItem(&item);
    std::vector<std::wstring> labels;
    for (const auto& r : hvn::win::RecordedPrimitives(dc))
        if (r.op == "DrawText")
            labels.push_back(r.text);
    DeleteDC(dc);
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"47.603\u00B0"), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), L"0.000"), labels.end()) << "the distance is measured";
}

TEST_F(MeasurementPreferencePage, AResetLeavesToleranceAnnotationAndTemplateElements)
{
    chapter->toleranceRelative->SetValue(2.5f);
    chapter->annoArrows->SetValue(2);
    chapter->lastUsedTemplates->AppendValue(L"kept.dot");
    const int32_t arrows = chapter->arrows->GetValue();
    // An offset from the current value makes sure that something changes, whatever that value is.
    chapter->arrows->SetValue(arrows + 1);
    chapter->gripSize->SetValue(chapter->gripSize->GetValue() + 7);
    page.ResetToDefaults();
    // A freshly built chapter supplies the expected defaults, so the test repeats no constants.
    const CPreferencesRPMeasurements defaults;
    EXPECT_EQ(chapter->arrows->GetValue(), defaults.arrows->GetValue());
    EXPECT_EQ(chapter->gripSize->GetValue(), defaults.gripSize->GetValue());
    EXPECT_EQ(chapter->toleranceRelative->GetValue(), 2.5f);
    EXPECT_EQ(chapter->annoArrows->GetValue(), 2);
    // Comparing the whole list also shows that the reset neither empties it nor adds entries of
    // its own.
    EXPECT_EQ(chapter->lastUsedTemplates->GetValues(), std::vector<std::wstring>{L"kept.dot"});
}

} // namespace

namespace {

TEST_F(MeasurementPreferencePage, TheSampleTextHangsOnItsAnchorAtItsFixedPlace)
{
    const Measure::MAnnotationText& text = page.SampleText();
    // Stops here on null, since the rest of the test is about a text with a fixed place.
    ASSERT_NE(text.GetFixedPoint(), nullptr);
    HDC dc = hvn::win::CreateRecordingDC(600, 400);
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 600, 400};
    page.Preview().DrawItem(&item);
    // Both flags stay set once a primitive matches, so the drawing order and additional primitives
    // do not matter. With an empty template, any recorded primitive sets the second flag.
    bool leader = false, written = false;
    for (const auto& r : hvn::win::RecordedPrimitives(dc)) {
        // The leader starts on the anchor, (4000, 300000) at 1000 internal units a pixel.
        leader = leader || (r.op == "LineTo" && r.points.size() == 2 && r.points[0].x == 4 && r.points[0].y == 300);
        // The text is the language library's (none without it: a lone blank box).
        written = written || (r.op == "TextOut" && r.text == text.GetLabelTemplate()) || text.GetLabelTemplate().empty();
    }
    DeleteDC(dc);
    EXPECT_TRUE(leader);
    EXPECT_TRUE(written);
}

} // namespace
