// The parting-planes page's dialogs and windows made from their templates in the language
// library: what they enable, what they refuse, and the values they hand back; the page's
// questions before a command.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/setup/MouldSetupDialog.h"
#include "tooling/design/tests/EnglishDialogHost.h"
#include "tooling/design/dialogs/PartingPlaneDialogs.h"
#include "platform/win/CodePage.h"
#include "tooling/design/dialogs/PartingPlaneWindows.h"
#include "tooling/design/dialogs/ViewToolingDialogs.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "tooling/design/modes/AutoProjectionMode.h"
#include "tooling/design/modes/DraftMarkingMode.h"
#include "tooling/design/modes/ToolingPlaneModes.h"
#include "ui/mouse/MouseManager.h"

namespace {

using namespace ToolingDesign;

class PlaneDialogs : public EnglishDialogHost {
protected:
    PlaneDialogs() { hvn::win::Prompter::ClearLog(); }
    static std::wstring Text(CWnd& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return static_cast<LPCWSTR>(text);
    }
    static bool Enabled(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    template <class Dialog>
    static void Close(Dialog& dialog)
    {
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
    }
};

} // namespace

TEST_F(PlaneDialogs, BubbleBandControlsFollowTheBandWidthAndRefuseAGridStepOfZero)
{
    ASSERT_NE(english, nullptr);
    using D = CDlgMouldPartingPlanesBubble;
    MtlBubbleParameters given = MtlBubbleParameters::Defaults();
    given.bandWidth = 0;
    given.bandFillMode = 0;
    given.bandRounding = 1;
    given.bandSmoothing = 0.7;
    D dialog(&host);
    dialog.SetValues(given);
    ASSERT_TRUE(dialog.Create(D::IDD, &host));
    const int band[] = {D::IDC_BAND_EXTRA, D::IDC_FREEFORM,   D::IDC_OFFSET_FILL, D::IDC_ROUNDING,
                        D::IDC_SEPARATE,   D::IDC_BAND_GRID_X, D::IDC_BAND_GRID_Y, D::IDC_RADIUS};
    for (int id : band)
        EXPECT_FALSE(Enabled(dialog, id)) << "no band: " << id;
    EXPECT_EQ(Text(dialog, D::IDC_UNIT), MUserUnit::GetInstance().GetAbbreviation());

    // A band: freeform and rounding chosen enable every band control; the offset fill
    // leaves the band's grid steps off, clearing the rounding its radius.
    dialog.SetDlgItemText(D::IDC_BAND_WIDTH, L"2.5");
    for (int id : band)
        EXPECT_TRUE(Enabled(dialog, id)) << id;
    dialog.CheckRadioButton(D::IDC_FREEFORM, D::IDC_OFFSET_FILL, D::IDC_OFFSET_FILL);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_OFFSET_FILL, BN_CLICKED), 0);
    dialog.CheckDlgButton(D::IDC_ROUNDING, BST_UNCHECKED);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_ROUNDING, BN_CLICKED), 0);
    EXPECT_FALSE(Enabled(dialog, D::IDC_BAND_GRID_X));
    EXPECT_FALSE(Enabled(dialog, D::IDC_BAND_GRID_Y));
    EXPECT_FALSE(Enabled(dialog, D::IDC_RADIUS));
    EXPECT_TRUE(Enabled(dialog, D::IDC_BAND_EXTRA));

    dialog.SetDlgItemText(D::IDC_GRID_Y, L"0");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Resource(D::kBadGridStep)});
    EXPECT_EQ(dialog.bandWidth, 0) << "a refused OK takes nothing";

    dialog.SetDlgItemText(D::IDC_GRID_Y, L"1.5");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    const MtlBubbleParameters taken = dialog.GetValues();
    EXPECT_EQ(taken.bandWidth, ToolingPages::LengthToInternal(2.5));
    EXPECT_EQ(taken.gridStepY, ToolingPages::LengthToInternal(1.5));
    EXPECT_EQ(taken.bandFillMode, 1);
    EXPECT_EQ(taken.bandRounding, 0);
    EXPECT_EQ(taken.bandSmoothing, 0.7) << "the page's value, not the dialog's";
    Close(dialog);
}

TEST_F(PlaneDialogs, RangedDialogsSwitchBetweenTheCurrentPlaneAndARange)
{
    ASSERT_NE(english, nullptr);
    using D = CDlgMouldPartingPlanesRangedFilter;
    D dialog(&host);
    dialog.distance = 0.25;
    dialog.angle = 3;
    dialog.current = dialog.first = 2;
    dialog.last = 7;
    ASSERT_TRUE(dialog.Create(D::IDD, &host));
    EXPECT_EQ(Text(dialog, D::IDC_FIRST), L"2");
    EXPECT_EQ(Text(dialog, D::IDC_LAST), L"2");
    EXPECT_FALSE(Enabled(dialog, D::IDC_FIRST));
    EXPECT_EQ(Text(dialog, D::IDC_ANGLE), L"3.00");
    EXPECT_EQ(Text(dialog, D::IDC_DISTANCE), L"0.2500");

    dialog.CheckDlgButton(D::IDC_RANGE, BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_RANGE, BN_CLICKED), 0);
    EXPECT_EQ(Text(dialog, D::IDC_LAST), L"7");
    EXPECT_TRUE(Enabled(dialog, D::IDC_LAST));
    dialog.SetDlgItemText(D::IDC_FIRST, L"4");
    dialog.CheckDlgButton(D::IDC_RANGE, BST_UNCHECKED);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_RANGE, BN_CLICKED), 0);
    EXPECT_EQ(Text(dialog, D::IDC_FIRST), L"2") << "back to the current plane";
    EXPECT_EQ(Text(dialog, D::IDC_LAST), L"2");

    // Bad numbers are refused with their messages; nothing is taken.
    const struct {
        int id;
        const wchar_t* text;
        UINT message;
    } refused[] = {{D::IDC_DISTANCE, L"abc", CPlaneValuesDialog::kBadNumber}};
    for (const auto& r : refused) {
        hvn::win::Prompter::ClearLog();
        const std::wstring before = Text(dialog, r.id);
        dialog.SetDlgItemText(r.id, r.text);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(Messages(), std::vector<std::wstring>{Resource(r.message)});
        dialog.SetDlgItemText(r.id, before.c_str());
    }
    EXPECT_EQ(dialog.distance, 0.25);
    Close(dialog);
}

TEST_F(PlaneDialogs, RefineRefusesALengthThatIsNotPositiveAndAMissingOperationGreysOk)
{
    ASSERT_NE(english, nullptr);
    {
        CDlgMouldPartingPlanesRefineDistance dialog(&host);
        ASSERT_TRUE(dialog.Create(CDlgMouldPartingPlanesRefineDistance::IDD, &host));
        EXPECT_TRUE(Enabled(dialog, IDOK));
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(Messages(), std::vector<std::wstring>{Resource(CDlgMouldPartingPlanesRefineDistance::kNotPositive)});
        Close(dialog);
    }
    CDlgMouldPartingPlanesOffsetCut dialog(&host);
    dialog.unavailable = 34342;
    ASSERT_TRUE(dialog.Create(CDlgMouldPartingPlanesOffsetCut::IDD, &host));
    EXPECT_FALSE(Enabled(dialog, IDOK));
    EXPECT_EQ(Text(dialog, CPlaneValuesDialog::IDC_REASON), Resource(34342));
    EXPECT_FALSE(Enabled(dialog, CDlgMouldPartingPlanesOffsetCut::IDC_RADIUS)) << "rounding is off";
    dialog.CheckDlgButton(CDlgMouldPartingPlanesOffsetCut::IDC_ROUNDING, BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgMouldPartingPlanesOffsetCut::IDC_ROUNDING, BN_CLICKED), 0);
    EXPECT_TRUE(Enabled(dialog, CDlgMouldPartingPlanesOffsetCut::IDC_RADIUS));
    Close(dialog);
}

// A value asked for has its words beside the box, not only in the title bar.
TEST_F(PlaneDialogs, AValuePromptLabelsItsBox)
{
    ASSERT_NE(english, nullptr);
    CDlgValuePrompt<double> prompt(36381, 2.5, &host);
    ASSERT_TRUE(prompt.Create(CDlgValuePrompt<double>::IDD, &host));
    EXPECT_EQ(Text(prompt, CDlgValuePrompt<double>::IDC_VALUE), L"2.5");
    const std::wstring label = Text(prompt, CDlgValuePrompt<double>::IDC_LABEL);
    EXPECT_EQ(label, Resource(36381));
    EXPECT_FALSE(label.empty());
    CRect box, words;
    prompt.GetDlgItem(CDlgValuePrompt<double>::IDC_VALUE)->GetWindowRect(&box);
    prompt.GetDlgItem(CDlgValuePrompt<double>::IDC_LABEL)->GetWindowRect(&words);
    EXPECT_LE(words.bottom, box.top) << "the label stands above the box";
    Close(prompt);
}

// The question before leaving the module tells what leaving does, the emptied undo list too,
// and promises nothing it does not do.
TEST_F(PlaneDialogs, TheLeavingQuestionSaysWhatLeavingDoes)
{
    ASSERT_NE(english, nullptr);
    const std::wstring asked = Resource(3349);
    for (const wchar_t* told : {L"Leave", L"undo list", L"project stays open"})
        EXPECT_NE(asked.find(told), std::wstring::npos) << hvn::win::WideToUtf8(told);
    EXPECT_EQ(asked.find(L"quit"), std::wstring::npos);
}

// Every tab and box of the tooling and fixture sheets reads as words from the language
// library, never as the sheet's internal name.
TEST_F(PlaneDialogs, SheetAndPageTitlesAreWords)
{
    ASSERT_NE(english, nullptr);
    using Kind = CToolSheetManager::Kind;
    const struct {
        Kind kind;
        UINT command;
    } sheets[] = {{Kind::PartingPlanes, 38294}, {Kind::MouldFeatures, 38295}, {Kind::Draft, 38296},
                  {Kind::HoldrexFixtures, 0},   {Kind::HoldrexBeams, 0},  {Kind::HoldrexBaseplates, 0}};
    for (const auto& sheet : sheets) {
        const std::wstring name = CToolSheetManager::GetSheetName(sheet.kind);
        SCOPED_TRACE(hvn::win::WideToUtf8(name));
        const std::wstring title = CToolSheetManager::GetPageTitle(name);
        EXPECT_FALSE(title.empty());
        EXPECT_EQ(title.find(L'.'), std::wstring::npos);
        EXPECT_NE(title.find(L' '), std::wstring::npos) << hvn::win::WideToUtf8(title);
        if (sheet.command) {
            const std::wstring box = CToolSheetManager::GetSheetCaption(name, sheet.command);
            EXPECT_EQ(box, title);
        }
    }
}

// The surface for the parting lines is chosen by its words: the program's own choice first,
// then each surface by its number; the choice made is the one handed back, and the page's
// planes menu offers the command.
TEST_F(PlaneDialogs, TheSurfaceOfThePartingLinesIsChosenInItsDialog)
{
    ASSERT_NE(english, nullptr);
    using D = CDlgMouldPartingFeature;
    D dialog({-2, 0, 1}, &host);
    ASSERT_TRUE(dialog.Create(D::IDD, &host));
    CWnd* combo = dialog.GetDlgItem(D::IDC_FEATURE);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->SendMessage(CB_GETCOUNT, 0, 0), 3);
    std::vector<std::wstring> listed;
    for (int i = 0; i < 3; ++i) {
        wchar_t text[128] = {};
        combo->SendMessage(CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        listed.push_back(text);
    }
    EXPECT_EQ(listed[0], Resource(D::kChosenByTheProgram));
    EXPECT_EQ(listed[2], L"Surface 2");
    EXPECT_EQ(combo->SendMessage(CB_GETCURSEL, 0, 0), 0);
    combo->SendMessage(CB_SETCURSEL, 2, 0);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.chosen, 1);
    Close(dialog);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(486));
    EXPECT_NE(menu.GetSubMenu(0)->GetMenuState(49120, MF_BYCOMMAND), UINT(-1)) << "the planes menu offers it";
}

TEST_F(PlaneDialogs, ProjectionDirectionButtonsAndAngle)
{
    ASSERT_NE(english, nullptr);
    using D = CDlgMouldPartingPlanesProjectionAngle;
    D dialog(nullptr);
    ASSERT_TRUE(dialog.Create(D::IDD, &host));
    dialog.SetPlaneValues({0, 2});
    EXPECT_DOUBLE_EQ(dialog.angle, 90);
    const struct {
        int button;
        double angle;
    } buttons[] = {{D::IDC_MINUS_X, 180}, {D::IDC_PLUS_X, 0}, {D::IDC_MINUS_Y, -90}, {D::IDC_PLUS_Y, 90}};
    for (const auto& b : buttons) {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(b.button, BN_CLICKED), 0);
        EXPECT_NEAR(dialog.angle, b.angle, 1e-9) << b.button;
    }
    dialog.SetDlgItemText(D::IDC_ANGLE, L"45");
    EXPECT_EQ(Text(dialog, D::IDC_X), L"0.707");
    EXPECT_EQ(Text(dialog, D::IDC_Y), L"0.707");

    // Reset goes back to the angle the window was opened with.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_RESTORE, BN_CLICKED), 0);
    EXPECT_NEAR(dialog.angle, 90, 1e-9);
    EXPECT_NEAR(dialog.y, 1, 1e-12);
    // A zero vector is no direction: the angle stays.
    dialog.SetDlgItemText(D::IDC_X, L"0");
    dialog.SetDlgItemText(D::IDC_Y, L"0");
    EXPECT_NEAR(dialog.angle, 90, 1e-9);
    Close(dialog);
}

TEST(AutomaticProjection, OkRefusesInOrder)
{
    using W = CDlgPartingPlaneAutomaticProjection;
    const std::array<uint8_t, 8> all{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<uint8_t, 8> cornerTwoBare = all;
    cornerTwoBare[4] = cornerTwoBare[5] = 0;
    std::array<uint8_t, 8> oneCutEach{1, 0, 0, 1, 1, 0, 0, 1};
    const struct {
        const char* what;
        bool points;
        std::array<uint8_t, 8> cuts;
        bool same;
        UINT refusal;
    } cases[] = {{"split points first", false, cornerTwoBare, false, W::kBadPoints},
                 {"a corner without a cut", true, cornerTwoBare, false, W::kNoCut},
                 {"another surface", true, oneCutEach, false, W::kOtherSurface},
                 {"runs", true, all, true, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AutomaticProjectionRefusal(c.points, c.cuts, c.same), c.refusal) << c.what;
}

namespace {

// The automatic projection window on a page attached to a ring: an outline round one square
// hole, whose bottom runs within a millimetre of the hole's so that the lower side's image
// onto the outline is missing. The hole's corners pass their check; the split itself fails.
class ProjectionWindow : public PlaneDialogs {
protected:
    ProjectionWindow()
    {
        MtlPartingSurfaceList& list = field.RootPartingSurfaces();
        MtlPartingSurface& s = list.Append();
        const auto contour = [&](std::vector<std::pair<double, double>> corners) {
            s.Border().AppendNewContour();
            for (auto [x, y] : corners) {
                MPartingBorderPointElement* own = list.PointElements().AddDistinct(MPartingBorderPointElement::NONE,
                                                                                    MPartingBorderPointElement::NONE);
                s.Border().AppendPoint(MtlPartingBorder::NewPoint(own, int32_t(x * mm), int32_t(y * mm)));
            }
        };
        contour({{0, 39.5}, {0, 100}, {100, 100}, {100, 39.5}});
        contour({{40, 40}, {60, 40}, {60, 60}, {40, 60}});
        page.State().Attach(&field);
        field.SetAutoFill(false);
        page.State().snapshot = [this](int32_t kind) { kinds.push_back(kind); };
        hooks = ToolingPages::GetHooks();
    }
    ~ProjectionWindow() override
    {
        Close(window);
        mice.DeleteAllModes();
        RegisterToolingDesignModes(false);
        ToolingPages::InstallHooks(hooks);
        page.State().Detach();
    }
    void Press(UINT id) { window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    const double mm = StdBase::MInternalUnits::Get();
    M2dField field;
    CToolPageMouldPartingPlanes page;
    std::vector<int32_t> kinds;
    ToolingPages::Hooks hooks;
    MMouseManager mice;
    CDlgPartingPlaneAutomaticProjection window{nullptr};
};

} // namespace

// A corner's pick button switches the corner pick on, the same button again switches it
// off; another corner's button moves the pick to its corner.
TEST_F(ProjectionWindow, APickButtonPressedTwiceTogglesTheCornersPick)
{
    ASSERT_NE(english, nullptr);
    RegisterToolingDesignModes(true);
    InstallPlaneModes();
    ASSERT_NE(mice.GetOrCreateMode(&host, MMousePartingPlaneAutoProjection::kModeIndex), nullptr);
    using W = CDlgPartingPlaneAutomaticProjection;
    ASSERT_TRUE(window.Create(W::IDD, &host));
    EXPECT_TRUE(Enabled(window, int(W::kPick[0])));
    const struct {
        int corner;
        bool picking;
    } presses[] = {{0, true}, {0, false}, {0, true}, {2, true}, {2, false}};
    for (const auto& p : presses) {
        SCOPED_TRACE(testing::Message() << "corner " << p.corner << (p.picking ? " on" : " off"));
        Press(W::kPick[p.corner]);
        EXPECT_EQ(mice.GetActiveModeIndex() == MMousePartingPlaneAutoProjection::kModeIndex, p.picking);
        EXPECT_EQ(window.picking, p.picking ? p.corner : -1);
        if (p.picking)
            EXPECT_EQ(MMousePartingPlaneAutoProjection::Corner(), p.corner);
    }
}

// OK with passing split points, a cut at every corner and the surface unchanged registers the
// split's undo step before the split runs; the split's failure then shows its reason, the step
// stays, and the window closes with the surface uncut.
TEST_F(ProjectionWindow, AFailedSplitShowsItsReasonAndKeepsItsUndoStep)
{
    ASSERT_NE(english, nullptr);
    using W = CDlgPartingPlaneAutomaticProjection;
    ASSERT_TRUE(window.Create(W::IDD, &host));
    window.FillFromField();
    EXPECT_TRUE(Enabled(window, IDOK)) << "the hole's corners pass";
    window.ShowWindow(SW_SHOW);
    Press(IDOK);
    CString expected;
    expected.Format(static_cast<const wchar_t*>(CString(Resource(W::kSplitFailed).c_str())),
                    MtlProjectionSplit::SplitErrorText(MtlProjectionSplit::kProjectionMissing).c_str());
    EXPECT_EQ(Messages(), std::vector<std::wstring>{static_cast<LPCWSTR>(expected)});
    EXPECT_EQ(kinds, std::vector<int32_t>{1020});
    EXPECT_EQ(field.RootPartingSurfaces().Surfaces().size(), 1u);
    EXPECT_FALSE(window.IsWindowVisible());
}

TEST_F(PlaneDialogs, PartingLineDialogOffersThePositionsWithTheMiddleFirstAndRefusesAStrayAngle)
{
    ASSERT_NE(english, nullptr);
    CDlgMouldPartingLine dialog(&host);
    ASSERT_TRUE(dialog.Create(CDlgMouldPartingLine::IDD, &host));
    CWnd* combo = dialog.GetDlgItem(CDlgMouldPartingLine::IDC_POSITION);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->SendMessage(CB_GETCOUNT, 0, 0), LRESULT(CDlgMouldPartingLine::kPositionCount));
    EXPECT_EQ(combo->SendMessage(CB_GETCURSEL, 0, 0), 1);
    dialog.SetDlgItemText(CDlgMouldPartingLine::IDC_ANGLE, L"120");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Messages().size(), 1u) << "beyond 90 degrees: refused";
    dialog.SetDlgItemText(CDlgMouldPartingLine::IDC_ANGLE, L"12.5");
    combo->SendMessage(CB_SETCURSEL, 2, 0);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.angle, 12.5f);
    EXPECT_EQ(dialog.position, 2);
    Close(dialog);
}

namespace {

// The page's commands that ask first, on a square of four border points each on an element
// of its own, the range from the first point to the third.
class PlaneQuestions : public PlaneDialogs {
protected:
    PlaneQuestions()
    {
        MtlPartingSurfaceList& list = field.RootPartingSurfaces();
        MtlPartingSurface& s = list.Append();
        for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}}) {
            MPartingBorderPointElement* own = list.PointElements().AddDistinct(MPartingBorderPointElement::NONE,
                                                                                MPartingBorderPointElement::NONE);
            s.Border().AppendPoint(MtlPartingBorder::NewPoint(own, x * mm, y * mm));
        }
        s.SetSelectionPosition(s.selection.start, 0, 0);
        s.SetSelectionPosition(s.selection.end, 0, 2);
        page.State().Attach(&field);
        field.SetAutoFill(false); // no sides to fill
        page.State().snapshot = [this](int32_t kind) { kinds.push_back(kind); };
    }
    ~PlaneQuestions() override
    {
        hvn::win::Prompter::ClearScript();
        page.State().Detach();
    }
    MtlPartingSurface& Surface() { return *page.State().Current(); }
    // A step that types `value` into the dialog's edit and presses OK.
    static hvn::win::PromptStep Type(int id, const wchar_t* value)
    {
        return {0, [id, value](HWND d) {
                    ::SetDlgItemTextW(d, id, value);
                    ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                },
                {}};
    }
    bool Asked(UINT id) const
    {
        const std::vector<std::wstring> said = Messages();
        return std::find(said.begin(), said.end(), Resource(id)) != said.end();
    }
    const double mm = StdBase::MInternalUnits::Get();
    M2dField field;
    CToolPageMouldPartingPlanes page;
    std::vector<int32_t> kinds;
};

} // namespace

// Detaching a range of more than one point asks first, and No leaves the surface as it is;
// an offset cut deeper than nine tenths of the surface's width asks too, one on a surface
// without a width does not; refining a single point is a step that changes nothing.
TEST_F(PlaneQuestions, TheQuestionsBeforeACommandStopItOnNo)
{
    ASSERT_NE(english, nullptr);
    const uint32_t points = Surface().Border().head->pointCount;
    hvn::win::Prompter::ScriptSteps({{IDNO, nullptr, {}}});
    page.OnPageCommand(33400);
    EXPECT_TRUE(Asked(CToolPageMouldPartingPlanes::kDetachWholeRange));
    EXPECT_EQ(Surface().Border().head->pointCount, points);
    EXPECT_TRUE(kinds.empty());
    hvn::win::Prompter::ScriptSteps({{IDYES, nullptr, {}}});
    page.OnPageCommand(33400);
    EXPECT_GT(Surface().Border().head->pointCount, points);
    EXPECT_EQ(kinds, std::vector<int32_t>{1018});

    kinds.clear();
    hvn::win::Prompter::ClearLog();
    Surface().width = 10 * mm;
    hvn::win::Prompter::ScriptSteps({Type(CDlgMouldPartingPlanesOffsetCut::IDC_DISTANCE, L"9.5"), {IDNO, nullptr, {}}});
    page.OnPageCommand(38195);
    EXPECT_TRUE(Asked(CToolPageMouldPartingPlanes::kWiderThanPlane));
    EXPECT_TRUE(kinds.empty()) << "No changes nothing";
    hvn::win::Prompter::ClearLog();
    Surface().width = 0;
    hvn::win::Prompter::ScriptSteps({Type(CDlgMouldPartingPlanesOffsetCut::IDC_DISTANCE, L"9.5"), {IDOK, nullptr, {}}});
    page.OnPageCommand(38195);
    EXPECT_FALSE(Asked(CToolPageMouldPartingPlanes::kWiderThanPlane)) << "no width, no question";

    kinds.clear();
    Surface().selection.end = Surface().selection.start;
    Surface().selection.wholeContour = false;
    const uint32_t before = Surface().Border().head->pointCount;
    hvn::win::Prompter::ScriptSteps({Type(CDlgMouldPartingPlanesRefineDistance::IDC_LENGTH, L"1")});
    page.OnPageCommand(33465);
    EXPECT_EQ(Surface().Border().head->pointCount, before);
    EXPECT_EQ(kinds, std::vector<int32_t>{1018}) << "the step is taken all the same";
}

// The page made from its template: every picture button is drawn by itself from its strip
// of the language library, at its cell; split mode's button shows its other cell from the
// next idle pass on, and its old one again once the mode is left.
TEST_F(PlaneQuestions, ThePagesButtonsShowTheirStripsCellsAndTheIdlePassFollowsSplitMode)
{
    ASSERT_NE(english, nullptr);
    using Page = CToolPageMouldPartingPlanes;
    ASSERT_TRUE(page.Create(Page::IDD, &host));
    page.State().Detach();
    page.AttachField(&field);
    field.SetAutoFill(false);
    struct Case {
        int id, cell;
    };
    const Case cases[] = {{Page::IDC_FIRST, 0}, {Page::IDC_NEXT, 2}, {Page::IDC_PROPERTIES, 4},
                          {Page::IDC_END_ON, 5}, {Page::IDC_LINE_BOTH, 0}, {Page::IDC_SPLIT_MODE, 5},
                          {Page::IDC_JOIN_MODE, 8}, {Page::IDC_POINT_PICK, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MButtonBitmap* button = page.PictureButton(c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetStyle() & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
        EXPECT_EQ(button->GetCurrentBitmap(), c.cell);
    }
    EXPECT_EQ(page.PictureButton(Page::IDC_FILL_TYPE), nullptr);
    // The strips hold the cells the buttons ask for.
    struct Strip {
        UINT id;
        int cx, cells;
    };
    for (const Strip& strip : {Strip{Page::kStrip16, 16, 8}, Strip{Page::kStrip20, 20, 6}, Strip{Page::kStrip40, 40, 11}}) {
        CImageList images;
        ASSERT_TRUE(images.Create(strip.id, strip.cx, 0, RGB(255, 0, 255))) << strip.id;
        EXPECT_EQ(images.GetImageCount(), strip.cells) << strip.id;
    }
    MButtonBitmap* split = page.PictureButton(Page::IDC_SPLIT_MODE);
    MButtonBitmap* both = page.PictureButton(Page::IDC_LINE_BOTH);
    ASSERT_TRUE(split && both);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_SPLIT_MODE, BN_CLICKED), LPARAM(split->m_hWnd));
    ASSERT_TRUE(page.InSplitMode());
    EXPECT_EQ(split->GetCurrentBitmap(), 5) << "until the idle pass";
    page.OnUpdateCmdUI();
    EXPECT_EQ(split->GetCurrentBitmap(), 6);
    EXPECT_EQ(both->GetCurrentBitmap(), 1);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_SPLIT_MODE, BN_CLICKED), LPARAM(split->m_hWnd));
    page.OnUpdateCmdUI();
    EXPECT_FALSE(page.InSplitMode());
    EXPECT_EQ(split->GetCurrentBitmap(), 5);
    EXPECT_EQ(both->GetCurrentBitmap(), 0);
    page.DetachField();
    page.DestroyWindow();
}

// Each of the set-up's shape pages shows its own picture of the shape in its picture control.
TEST_F(PlaneDialogs, EachShapePageOfTheSetUpShowsItsPicture)
{
    ASSERT_NE(english, nullptr);
    using ToolingDesign::CDlgMouldShapePage;
    ToolingDesign::CDlgMouldSetup setup;
    std::vector<HBITMAP> shown;
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        CDlgMouldShapePage page(setup, CDlgMouldShapePage::Tab(tab));
        ASSERT_TRUE(page.Create(CDlgMouldShapePage::kTemplates[tab], &host));
        CWnd* picture = page.GetDlgItem(int(CDlgMouldShapePage::kPictureControls[tab]));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(page.Picture(), nullptr);
        EXPECT_EQ(HBITMAP(picture->SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0)), page.Picture());
        BITMAP info{};
        ::GetObjectW(page.Picture(), sizeof(info), &info);
        EXPECT_GT(info.bmWidth, 0);
        page.DestroyWindow();
    }
}
