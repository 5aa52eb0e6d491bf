// The real-life measurement dialog without a screen: a typed real value stored in the
// current measurement with its deviations on their colours, values that cannot be stored
// refused, the walk through a bounding box axis by axis, Enter on the only measurement,
// the same value not refreshing the labels, an undo closing the dialog, and advanced mode's
// classes and its unreadable profile.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/MUserUnit.h"
#include "measure/Measurements.h"
#include "measure/RealLifeValues.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/ui/RealLifeMeasurement.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using Measure::MeasurementKind;
using Measure::RPMeasurement;

// Nominal and stored real values are integers in this unit; converting expectations the same way
// lets them be compared exactly.
int32_t Fixed(double millimetres) { return UnitValueToFixed(MUserUnit::GetInstance(), millimetres); }

// Empties the thread's message queue and returns without waiting for more. The closing tests call
// it after a notification, so that work the dialog has posted is done before they look whether it
// is gone.
void Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// The controller is a singleton that outlives each test, while the application, database and main
// window are made anew. The helpers therefore fill the database first and then open the dialog
// through the controller, and the destructor must leave the controller without a dialog.
class RealLifeDialog : public ::testing::Test {
protected:
    RealLifeDialog()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        winApp.m_pMainWnd = &main;
        database().ActivateDataSet(database().GetMainDataSet());
        hvn::win::Prompter::ClearLog();
    }
    // The order matters: the dialog goes first, while its main window and the database still
    // exist, then the controller collects what is left of it. Script and log are static, so
    // clearing them keeps messages of one test out of the counts of the next.
    ~RealLifeDialog() override
    {
        if (CDlgRealLifeMeasurement* dialog = controller.GetDialog())
            dialog->DestroyWindow();
        controller.Collect();
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    CorvanCore::Database& database() { return *application.GetDatabase(); }
    // A distance of that many millimetres.
    RPMeasurement* Distance(const wchar_t* name, double millimetres = 20.0)
    {
        CorvanCore::DataSet* set = database().GetMainDataSet();
        // The points lie on the X axis, one at the origin, so the distance equals the given
        // length: 20.0 gives a nominal of 20.000. Both are put into the data set before the
        // measurement that refers to them.
        auto* from = new Measure::RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
        auto* to = new Measure::RPMeasurementPoint(MMPoint3d<double>(Fixed(millimetres), 0, 0));
        database().MoveItemToDataSet(set, from, false);
        database().MoveItemToDataSet(set, to, false);
        auto* made = new Measure::RPMeasurementDistance(MeasurementKind::DistancePointToPoint, from, to,
                                                        &Measure::RPParametersMeasurementDistance::Shared());
        made->name = name;
        database().MoveItemToDataSet(set, made, false);
        return made;
    }
    // Three different extents, so the nominal alone tells which axis is shown: 10.000 is axis 1,
    // 20.000 axis 2 and 30.000 axis 3.
    RPMeasurement* Box(const wchar_t* name)
    {
        auto* box = new RPMeasurement(MeasurementKind::BoundingBox);
        box->name = name;
        box->extents = {double(Fixed(10)), double(Fixed(20)), double(Fixed(30))};
        database().MoveItemToDataSet(database().GetMainDataSet(), box, false);
        return box;
    }
    // Uses EXPECT because gtest's fatal assertions need a void function. The measurements must
    // already be in the data set, as the dialog shows one as soon as it opens.
    CDlgRealLifeMeasurement& Open()
    {
        EXPECT_TRUE(controller.Open());
        CDlgRealLifeMeasurement* dialog = controller.GetDialog();
        EXPECT_TRUE(dialog && dialog->m_hWnd);
        return *dialog;
    }
    static CString Text(CWnd& window, UINT id)
    {
        CString text;
        window.GetDlgItemText(int(id), text);
        return text;
    }
    // Calls the Enter handler directly after filling the field. With several entries Enter also
    // moves on, so afterwards the dialog may show the next entry rather than the one typed into.
    static void Type(CDlgRealLifeMeasurement& dialog, const wchar_t* text)
    {
        dialog.SetDlgItemText(int(CDlgRealLifeMeasurement::kReal), text);
        dialog.OnEnter();
    }
    // A failing ASSERT here leaves just this helper; the calling test is marked as failed but
    // carries on.
    static void Set(const wchar_t* tag, const CorvanCore::PreferenceValue& value)
    {
        ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(L"Measurements", tag, value));
    }

    preferencestest::TestRoot m_test{"corvan-reallife-dialog-"};
    CWinApp winApp{L"RealLifeDialog"};
    CorvanCore::Application application;
    CWnd main;
    // Refers to the shared instance, so the label refresh counter is not reset per test; tests
    // compare it with an earlier reading instead of a fixed number.
    MeasurementsRealLifeController& controller = MeasurementsRealLifeController::GetInstance();
};

TEST_F(RealLifeDialog, TypedValuesAreStoredWithTheirDeviationsOnTheirColours)
{
    RPMeasurement* item = Distance(L"A");
    CDlgRealLifeMeasurement& dialog = Open();
    EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kNominal), CString(L"20.000"));
    EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kReal), CString(L"")) << "nothing entered yet";

    // The defaults: 0.3 % and 0.2 mm.
    const struct {
        // The states are 0 for no value, 1 for within tolerance and 2 for beyond it, judged
        // separately for the two fields. Against 20 mm, 20.1 is 0.1 / 20 = 0.50 %, over 0.3 %,
        // while 0.1 mm stays under 0.2 mm, giving 2 and 1. 19.7 is off by -0.3 mm or -1.50 % and
        // fails both, so the size of the deviation counts, not its sign. The second 20.05 stores a
        // value again so that the empty text has something to remove.
        const wchar_t* typed;
        std::optional<int32_t> stored;
        const wchar_t *relative, *absolute;
        int relativeState, absoluteState;
    } rows[] = {
        {L"20.05", Fixed(20.05), L"0.25", L"0.050", 1, 1},
        {L"20.1", Fixed(20.1), L"0.50", L"0.100", 2, 1},
        {L"19.7", Fixed(19.7), L"-1.50", L"-0.300", 2, 2},
        {L"0", std::nullopt, L"", L"", 0, 0},
        {L"20.05", Fixed(20.05), L"0.25", L"0.050", 1, 1},
        {L"", std::nullopt, L"", L"", 0, 0},
    };
    // With a single measurement Enter stays on it, so the deviation fields can be read right after
    // typing.
    for (const auto& row : rows) {
        Type(dialog, row.typed);
        const std::string what = hvn::win::WideToUtf8(row.typed);
        EXPECT_EQ(Measure::RealLifeValueOf(*item), row.stored) << what;
        EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kRelative), CString(row.relative)) << what;
        EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kAbsolute), CString(row.absolute)) << what;
        EXPECT_EQ(dialog.RelativeEdit().GetToleranceState(), row.relativeState) << what;
        EXPECT_EQ(dialog.AbsoluteEdit().GetToleranceState(), row.absoluteState) << what;
        // The field has a colouring brush exactly when there is a deviation to judge.
        EXPECT_EQ(dialog.RelativeEdit().GetBrush() != nullptr, row.relativeState != 0) << what;
    }
    // Zero and the empty text take the value away without a message; they are not treated as bad
    // input.
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
}

TEST_F(RealLifeDialog, AValueNoLengthCanHoldIsRefusedAndNothingMoves)
{
    RPMeasurement* item = Distance(L"A");
    Distance(L"B");
    CDlgRealLifeMeasurement& dialog = Open();
    // Stores a valid value first, so that the loop can tell a kept value from one that was never
    // there. Because Enter moves on to B, the test has to step back to A.
    Type(dialog, L"20.05");
    ASSERT_EQ(controller.GetCurrent()->name, L"B") << "Enter moves on with several";
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRealLifeMeasurement::kPrevious, BN_CLICKED), 0);
    ASSERT_EQ(controller.GetCurrent(), item);
    // A negative length, one too large to store and text that is no number. All three must leave
    // the stored value and the current entry alone, although Enter would normally advance to B.
    for (const wchar_t* bad : {L"-3", L"1000000", L"abc"}) {
        hvn::win::Prompter::ClearLog();
        // Answers the one message expected in this pass; it has to be queued before the typing
        // that brings the message up.
        hvn::win::Prompter::Script({IDOK});
        Type(dialog, bad);
        EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "the edit's message";
        EXPECT_EQ(controller.GetCurrent(), item) << "stays";
        EXPECT_EQ(Measure::RealLifeValueOf(*item), Fixed(20.05)) << "kept";
    }
}

TEST_F(RealLifeDialog, ABoxIsWalkedAxisByAxis)
{
    Distance(L"A");
    RPMeasurement* box = Box(L"B");
    CDlgRealLifeMeasurement& dialog = Open();
    // The walk opens on A and runs A, B axis 1, 2, 3 and back round to A. The axis column is read
    // from the box even when A is shown, so it still says 3 in the fourth row. Stepping back from
    // A then enters the box at its last axis, not its first.
    const struct {
        UINT button;
        const wchar_t* name;
        int axis;
        const wchar_t* nominal;
    } steps[] = {
        {CDlgRealLifeMeasurement::kNext, L"B", 1, L"10.000"},     {CDlgRealLifeMeasurement::kNext, L"B", 2, L"20.000"},
        {CDlgRealLifeMeasurement::kNext, L"B", 3, L"30.000"},     {CDlgRealLifeMeasurement::kNext, L"A", 3, L"20.000"},
        {CDlgRealLifeMeasurement::kPrevious, L"B", 3, L"30.000"}, {CDlgRealLifeMeasurement::kPrevious, L"B", 2, L"20.000"},
    };
    for (const auto& step : steps) {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(step.button, BN_CLICKED), 0);
        EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kName), CString(step.name));
        EXPECT_EQ(box->boxAxis, step.axis) << hvn::win::WideToUtf8(step.name);
        EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kNominal), CString(step.nominal));
    }
    // Each axis keeps its own value.
    Type(dialog, L"20.01");
    // The steps ended on axis 2, where 20.01 was typed. Enter treats the axes as separate entries,
    // so it goes to axis 3 of the same box, whose real value is still empty.
    EXPECT_EQ(box->boxAxis, 3) << "Enter moves to Z";
    EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kReal), CString(L""));
    // Axes count from 1 but the stored values from 0, so axis 2 is found at index 1.
    EXPECT_EQ(box->boxRealLife[1], Fixed(20.01));

    // Previous from the first entry lands on the last box's Z.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRealLifeMeasurement::kNext, BN_CLICKED), 0);
    // Next from the last axis of the last entry wraps round to the first entry, which sets up the
    // backward wrap checked below.
    ASSERT_EQ(controller.GetCurrent()->name, L"A");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRealLifeMeasurement::kPrevious, BN_CLICKED), 0);
    EXPECT_EQ(controller.GetCurrent(), box);
    EXPECT_EQ(box->boxAxis, 3);
}

TEST_F(RealLifeDialog, ARadiusTakesItsRealValueLikeADistance)
{
    // A circle of 10 mm radius through three loose points.
    CorvanCore::DataSet* set = database().GetMainDataSet();
    // Three points 10 mm from the origin, on both sides of X and on Y, fix a circle centred there.
    // Like the ends of a distance, they enter the data set before the measurement built on them.
    Measure::RPMeasurementPoint* points[3] = {
        new Measure::RPMeasurementPoint(MMPoint3d<double>(Fixed(10), 0, 0)),
        new Measure::RPMeasurementPoint(MMPoint3d<double>(0, Fixed(10), 0)),
        new Measure::RPMeasurementPoint(MMPoint3d<double>(-Fixed(10), 0, 0))};
    for (auto* point : points)
        database().MoveItemToDataSet(set, point, false);
    auto* radius = new Measure::RPMeasurementRadius(MeasurementKind::Radius3Points, points[0], points[1], points[2],
                                                    &Measure::RPParametersMeasurementDistance::Shared());
    radius->name = L"R";
    database().MoveItemToDataSet(set, radius, false);
    CDlgRealLifeMeasurement& dialog = Open();
    ASSERT_EQ(controller.GetCurrent(), radius);
    EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kNominal), CString(L"20.000")) << "shown as its diameter";
    Type(dialog, L"20.1");
    // The typed value is a diameter too and is stored as typed. The deviation is (20.1 - 20) / 20
    // = 0.50 %; measured against the 10 mm radius it would come out at 101 %.
    EXPECT_EQ(Measure::RealLifeValueOf(*radius), Fixed(20.1));
    EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kRelative), CString(L"0.50"));
    EXPECT_EQ(dialog.RelativeEdit().GetToleranceState(), 2) << "over the default 0.3 %";
}

TEST_F(RealLifeDialog, EnterOnTheOnlyMeasurementStaysAndTheSameValueRefreshesNothing)
{
    RPMeasurement* item = Distance(L"A");
    CDlgRealLifeMeasurement& dialog = Open();
    // One distance is a single entry, so there is nowhere to go. A lone box would differ, as its
    // axes are walked as entries.
    EXPECT_FALSE(dialog.GetDlgItem(int(CDlgRealLifeMeasurement::kNext))->IsWindowEnabled());
    Type(dialog, L"20.05");
    EXPECT_EQ(controller.GetCurrent(), item);
    EXPECT_TRUE(item->IsSelected()) << "the shown one is selected";
    // Read after the first value went in, so the refresh that storing it may cause is not counted.
    // From here on the labels need refreshing when a value disappears, not when 20.05 becomes
    // 20.06.
    const size_t refreshes = controller.GetLabelRefreshCount();
    Type(dialog, L"20.05");
    EXPECT_EQ(controller.GetLabelRefreshCount(), refreshes) << "nothing changed";
    Type(dialog, L"20.06");
    EXPECT_EQ(controller.GetLabelRefreshCount(), refreshes) << "a value for a value: the labels stay";
    Type(dialog, L"");
    EXPECT_GT(controller.GetLabelRefreshCount(), refreshes) << "the value went";
}

TEST_F(RealLifeDialog, AnUndoOrAnotherDataSetClosesTheDialog)
{
    Distance(L"A");
    // Both triggers are handed straight to the controller, without a notifier. The dialog is
    // opened again for each, which also shows that it can be reopened after closing itself.
    for (auto notification : {std::function<void()>([this] {
                                  CorvanCore::Notifications::Old::Notification undo(nullptr, MeasurementsRealLifeController::kUndoRedoCode);
                                  controller.OnNotify(&undo);
                              }),
                              std::function<void()>([this] {
                                  CorvanCore::Notifications::OperationCompleted activated(
                                      MeasurementsRealLifeController::kActivationBit);
                                  controller.OnNotify(&activated);
                              })}) {
        Open();
        notification();
        // The dialog is expected to be gone only after the queue has been worked off, so the check
        // must not come before this call.
        Pump();
        EXPECT_EQ(controller.GetDialog(), nullptr);
    }
    // Everything deleted: the dialog closes too.
    Open();
    // Takes away the sole measurement. The database is not wired to the controller in this
    // fixture, so the removal is announced by hand afterwards.
    database().RemoveItem(controller.GetCurrent(), false);
    CorvanCore::Notifications::OperationCompleted removed(CorvanCore::Notifications::ItemRemoved);
    controller.OnNotify(&removed);
    Pump();
    EXPECT_EQ(controller.GetDialog(), nullptr);
}

TEST_F(RealLifeDialog, AdvancedModeOffersTheProfilesClassesOrSaysTheProfileIsUnreadable)
{
    RPMeasurement* item = Distance(L"A");
    // The file name is appended directly, hence the closing slash. The stream that writes the
    // profile is a temporary, so the file is flushed and closed at the end of its statement,
    // before the dialog can read it. Range limits and the fine tolerance are written in the fixed
    // unit, the coarse one as a plain percentage.
    const std::string folder = m_test.folder.Path() + "/";
    ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(
        L"General/Working_Folders", L"advanced_tolerance_profiles_folder", hvn::win::Utf8ToWide(folder)));
    // Fine: 0.1 mm; coarse: 1 %, both from 0 to 100 mm.
    std::ofstream(folder + "shop.xml", std::ios::binary)
        << "<advancedTolerances><ranges from=\"0\"><range upTo=\"" << Fixed(100) << "\"/></ranges>"
        << "<toleranceClasses defaultDesignation=\"coarse\">"
           "<toleranceClass designation=\"fine\"><tolerance measureType=\"A\">"
        << Fixed(0.1)
        << "</tolerance></toleranceClass><toleranceClass designation=\"coarse\">"
           "<tolerance measureType=\"R\">1</tolerance></toleranceClass></toleranceClasses></advancedTolerances>";
    // Mode 1 is the advanced one. Mode and profile name are set before opening because the dialog
    // loads the profile as it starts; no file for this name exists in the folder.
    Set(L"tolerance_current_mode", int32_t(1));
    Set(L"advanced_tolerance_current_profile_name", std::wstring(L"gone"));

    // Must be queued before Open, as the message about the profile appears while the dialog is
    // being opened.
    hvn::win::Prompter::Script({IDOK});
    CDlgRealLifeMeasurement& dialog = Open();
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << "message 1764";
    EXPECT_TRUE(dialog.GetClasses().empty());
    CWnd* classes = dialog.GetDlgItem(int(CDlgRealLifeMeasurement::kClasses));
    EXPECT_FALSE(classes->IsWindowEnabled());
    // Advanced mode hides the absolute field: there is one deviation to show, in the unit of the
    // chosen class.
    EXPECT_FALSE(dialog.GetDlgItem(int(CDlgRealLifeMeasurement::kAbsolute))->IsWindowVisible());
    // Once per reload: values typed against the missing profile say nothing more, the
    // preferences' next reload says it once again.
    Type(dialog, L"20.15");
    // Still one message in total, although the value was judged with no profile to judge it by.
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    hvn::win::Prompter::Script({IDOK});
    controller.OnPreferencesApplied();
    Type(dialog, L"20.2");
    // Counts over both the reload and the typing after it, so together they may add one message
    // and no more.
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 2u);

    Set(L"advanced_tolerance_current_profile_name", std::wstring(L"shop"));
    controller.OnPreferencesApplied();
    // The classes keep the order of the profile file, not that of the alphabet. The default is
    // found by its designation, which puts coarse at index 1.
    ASSERT_EQ(dialog.GetClasses(), (std::vector<std::wstring>{L"fine", L"coarse"}));
    EXPECT_TRUE(classes->IsWindowEnabled());
    EXPECT_EQ(classes->SendMessage(CB_GETCURSEL), 1) << "the default class";

    // 20.15 against coarse (1 % of 20 = 0.2): in; against fine (0.1 mm): out.
    Type(dialog, L"20.15");
    // The deviation is 0.15 / 20 = 0.75 %, under the 1 % of coarse, so the state is 1. Storing the
    // value also writes the class in force into the measurement.
    EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kRelative), CString(L"0.75"));
    EXPECT_EQ(dialog.RelativeEdit().GetToleranceState(), 1);
    EXPECT_EQ(item->GetAdvancedToleranceDesignation(), L"coarse");
    // CB_SETCURSEL does not notify the parent window, so the selection change has to be sent by
    // hand for the dialog to react.
    classes->SendMessage(CB_SETCURSEL, 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRealLifeMeasurement::kClasses, CBN_SELCHANGE),
                       LPARAM(classes->m_hWnd));
    EXPECT_EQ(item->GetAdvancedToleranceDesignation(), L"fine");
    // The same real value is judged again without being retyped. Fine is an absolute class, so the
    // field now shows millimetres instead of a percentage: 0.150 is over 0.1, hence state 2.
    EXPECT_EQ(Text(dialog, CDlgRealLifeMeasurement::kRelative), CString(L"0.150"));
    EXPECT_EQ(dialog.RelativeEdit().GetToleranceState(), 2);
    // Leaves advanced mode again, after the last check that depends on it.
    Set(L"tolerance_current_mode", int32_t(0));
}

} // namespace

namespace {

// While the dialog is open, a plain click on another of its measurements makes it current.
TEST_F(RealLifeDialog, AClickedEntryBecomesCurrent)
{
    RPMeasurement* a = Distance(L"A");
    // A length other than A's 20 mm, so that the nominal shows which of the two the dialog has
    // switched to.
    RPMeasurement* b = Distance(L"B", 30.0);
    Measure::InstallRealLifeMeasurement();
    Open();
    // Picks whichever entry is not current, so the test does not depend on which one the dialog
    // opens with.
    RPMeasurement* other = controller.GetCurrent() == a ? b : a;
    ASSERT_TRUE(Measure::ClickedMeasurementFollower());
    // The follower is the callback that the install call put in place; calling it directly has the
    // effect of a click without needing a view.
    Measure::ClickedMeasurementFollower()(*other);
    EXPECT_EQ(controller.GetCurrent(), other);
    EXPECT_TRUE(other->IsSelected());
    // Being current is not enough: the dialog itself must have reloaded its nominal, which is a
    // floating-point number here and is compared with a small margin.
    EXPECT_NEAR(controller.GetDialog()->GetNominal(), other == b ? 30.0 : 20.0, 1e-6);
    // The follower is global and would stay installed for later tests, so it is removed here.
    Measure::ClickedMeasurementFollower() = nullptr;
}

} // namespace
