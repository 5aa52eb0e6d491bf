// The wall-thickness analysis dialog from its template: the band each type gives, the
// refusals with their messages and focus, the settings saved in both units, the machine's
// values taken over, the colours, and the command from the dialog to the results window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../kernel/mesh/tests/MeshFixtures.h"
#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "common/MColor.h"
#include "machines/MSAXMachine.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceElements.h"
#include "ui/tooldialogs/wallthickness/WallThicknessResults.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"
#include "ui/tooldialogs/wallthickness/WallThicknessDialog.h"

namespace {

using Dlg = CDlgWallThicknessAnalysis;

// Dialogs run modally here, so a test acts on them through scripted steps while DoModal is running
// and looks at the dialog object's fields afterwards. Script, log, unit, results provider and
// notifier are shared by the process and are reset at the end.
class WallThicknessDialog : public ::testing::Test {
protected:
    WallThicknessDialog()
    {
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
    }
    ~WallThicknessDialog() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        // A test installs a provider that refers to a results window on its own stack, so it must
        // not outlive that test.
        WallThickness::SetResultsWindowProvider(nullptr);
        CorvanCore::SetDocumentNotifier(nullptr);
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // Runs the dialog: `act` sees it open, then OK; a refused OK leaves it to Cancel.
    static INT_PTR Run(CDialogCorvan& dialog, const std::function<void(HWND)>& act)
    {
        return tooldialogstest::RunThenOk(dialog, act);
    }
    static void Type(HWND d, UINT id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(d, int(id)), text); }
    // BM_SETCHECK neither clears the other buttons of the group nor sends a click. All four are
    // therefore set by hand, and the click is sent afterwards, with the states already right, so
    // that the dialog can enable the matching fields.
    static void Pick(HWND d, UINT radio)
    {
        for (UINT id : {Dlg::kThinnerRadio, Dlg::kThickerRadio, Dlg::kBetweenRadio, Dlg::kOutsideRadio})
            ::SendMessageW(::GetDlgItem(d, int(id)), BM_SETCHECK, id == radio ? BST_CHECKED : BST_UNCHECKED, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), LPARAM(::GetDlgItem(d, int(radio))));
    }
    static bool Enabled(HWND d, UINT id) { return ::IsWindowEnabled(::GetDlgItem(d, int(id))) != FALSE; }
    // Slot 0 of such an element holds the value in millimetres and slot 1 in inches. An element of
    // another type gives null, and the callers use the result without a check.
    CPreferenceElementDual<double>* Dual(const wchar_t* tag)
    {
        return dynamic_cast<CPreferenceElementDual<double>*>(preferences.FindChapterPath(Dlg::kChapter)->FindElement(tag));
    }

    CWinApp app{L"WallThicknessDialog"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    MNotifier document;
    tooldialogstest::MainWindow mainWindow{app};
    CWnd& main = mainWindow.window;
};

TEST_F(WallThicknessDialog, EachTypeGivesItsBandAndEnablesItsValues)
{
    // A type becomes a band plus a flag for its outside. Thicker than 10 is thus the band 0 to 10
    // with the flag set, and thinner than 2 is 0 to 2 without it. Equal limits, 3 and 3, are
    // allowed.
    struct Case {
        UINT radio;
        std::vector<std::pair<UINT, const wchar_t*>> typed;
        std::vector<UINT> enabled;
        double minimum, maximum;
        bool outside;
    } cases[] = {
        {Dlg::kThinnerRadio, {{Dlg::kThinner, L"2"}}, {Dlg::kThinner}, 0, 2, false},
        {Dlg::kThickerRadio, {{Dlg::kThicker, L"10"}}, {Dlg::kThicker}, 0, 10, true},
        {Dlg::kBetweenRadio, {{Dlg::kBetweenMin, L"3"}, {Dlg::kBetweenMax, L"3"}}, {Dlg::kBetweenMin, Dlg::kBetweenMax}, 3, 3, false},
        {Dlg::kOutsideRadio, {{Dlg::kOutsideMin, L"1"}, {Dlg::kOutsideMax, L"4"}}, {Dlg::kOutsideMin, Dlg::kOutsideMax}, 1, 4, true},
    };
    // Listed in the order the expected fields are written in, as the two vectors are compared
    // element by element.
    const UINT values[] = {Dlg::kThinner, Dlg::kThicker, Dlg::kBetweenMin, Dlg::kBetweenMax, Dlg::kOutsideMin, Dlg::kOutsideMax};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        hvn::win::Prompter::ClearLog();
        Dlg dialog(&main);
        // Collected while the dialog is open, since its controls are gone once it has closed.
        std::vector<UINT> enabled;
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          Pick(d, c.radio);
                          for (UINT id : values)
                              if (Enabled(d, id))
                                  enabled.push_back(id);
                          for (const auto& [id, text] : c.typed)
                              Type(d, id, text);
                      }),
                  IDOK);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(dialog.bandMinimum, c.minimum);
        EXPECT_EQ(dialog.bandMaximum, c.maximum);
        EXPECT_EQ(dialog.outside, c.outside);
        // Valid input must not raise a message, so the log may hold other prompts but no message
        // box.
        for (const hvn::win::Prompt& asked : hvn::win::Prompter::Log())
            EXPECT_NE(asked.kind, L"MessageBox") << asked.text;
    }
}

TEST_F(WallThicknessDialog, BadValuesAreRefusedWithTheirMessageAndFocus)
{
    // When the minimum exceeds the maximum, the focus goes to the maximum and not to the field
    // just typed in. For the other errors it goes to the offending field.
    struct Case {
        UINT radio;
        UINT control;
        const wchar_t* typed;
        const wchar_t* message;
        UINT focus;
    } cases[] = {
        {Dlg::kThinnerRadio, Dlg::kThinner, L"-1", L"The value must not be negative.", Dlg::kThinner},
        {Dlg::kThickerRadio, Dlg::kThicker, L"-0.5", L"The value must not be negative.", Dlg::kThicker},
        {Dlg::kBetweenRadio, Dlg::kBetweenMin, L"5", L"The minimum must not be greater than the maximum.", Dlg::kBetweenMax},
        {Dlg::kBetweenRadio, Dlg::kBetweenMin, L"-1", L"The value must not be negative.", Dlg::kBetweenMin},
        {Dlg::kOutsideRadio, Dlg::kOutsideMin, L"11", L"The minimum must not be greater than the maximum.", Dlg::kOutsideMax},
        {Dlg::kThinnerRadio, Dlg::kWallAngle, L"91", L"The wall angle must lie between 0 and 90 degrees.", Dlg::kWallAngle},
        {Dlg::kThinnerRadio, Dlg::kIterations, L"-2", L"The number of iterations must not be negative.", Dlg::kIterations},
        {Dlg::kThinnerRadio, Dlg::kMaxEdge, L"-3", L"The value must not be negative.", Dlg::kMaxEdge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        hvn::win::Prompter::ClearLog();
        Dlg dialog(&main);
        HWND focus = nullptr, expected = nullptr;
        // The first step belongs to the dialog and presses OK itself. The message box which that
        // raises takes the second step, and the third then cancels the dialog, which is still open
        // after the refusal.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              Pick(d, c.radio);
                                              // Gives the between rows a known maximum, so that a
                                              // minimum of 5 is too large. For the other types the
                                              // field is not in use.
                                              Type(d, Dlg::kBetweenMax, L"2");
                                              Type(d, c.control, c.typed);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                              // Must be read here, after the refused OK and before
                                              // the dialog closes, because the focus moves on with
                                              // it.
                                              focus = ::GetFocus();
                                              expected = ::GetDlgItem(d, int(c.focus));
                                          },
                                          {}},
                                         {IDOK, nullptr, {}},
                                         {IDCANCEL, nullptr, {}}});
        // IDCANCEL can only come from the third step. Had OK been accepted, the result would be
        // IDOK.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "the dialog stays open";
        hvn::win::Prompter::ClearScript();
        const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].text, c.message);
        EXPECT_EQ(asked[0].icon, UINT(MB_ICONWARNING));
        EXPECT_EQ(focus, expected);
    }
}

TEST_F(WallThicknessDialog, OkSavesLengthsInBothUnitsAndBuildsInternalUnits)
{
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    Dlg dialog(&main);
    EXPECT_EQ(Run(dialog,
                  [&](HWND d) {
                      Pick(d, Dlg::kThinnerRadio);
                      Type(d, Dlg::kThinner, L"0.1");
                      ::SendMessageW(::GetDlgItem(d, int(Dlg::kRefine)), BM_SETCHECK, BST_CHECKED, 0);
                      ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kRefine, BN_CLICKED), 0);
                      Type(d, Dlg::kIterations, L"2");
                  }),
              IDOK);
    // 0.1 inch is 2.54 mm. Both forms are saved, so neither unit has to be derived from a rounded
    // value of the other.
    EXPECT_NEAR(Dual(L"thinner_than")->GetValue(0), 2.54, 1e-9);
    EXPECT_NEAR(Dual(L"thinner_than")->GetValue(1), 0.1, 1e-9);
    EXPECT_EQ(CorvanCore::GetPreference<bool>(Dlg::kChapter, L"refine_triangles", false), true);
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Dlg::kChapter, L"iterations", 0), 2);

    const WallThicknessParameters p = dialog.BuildParameters();
    // The analysis works in internal units built from millimetres, whatever unit the user typed
    // in: 2.54 mm gives 25400.
    EXPECT_EQ(p.bandMaximum, double(ValueToFixed(2.54)));
    EXPECT_EQ(p.bandMinimum, 0.0);
    EXPECT_EQ(p.fixedDistance, double(ValueToFixed(0.1)));
    EXPECT_EQ(p.secondAngle, 91.0);
    // Not typed in this test, so 60 is what the dialog starts with when the settings hold nothing
    // else.
    EXPECT_EQ(p.wallAngle, 60.0);
    EXPECT_TRUE(p.refineTriangles);
    EXPECT_EQ(p.iterations, 2);
}

TEST_F(WallThicknessDialog, AMachineGivesTheValuesAndIsNotOverwritten)
{
    auto* machine = new MachineLayer::MachineRP();
    // A reference into the machine, which the test keeps using after the data set has been given
    // the machine.
    MSaxMachineWTA& wta = machine->GetMachineDefinition().GetWallThickness();
    wta.ThicknessType = Dlg::kBetweenTwo;
    // The machine stores internal units while the dialog's band is in millimetres, so 1.5 goes in
    // as 15000 and must be shown as 1.5 again.
    wta.BetweenMin = ValueToFixed(1.5);
    wta.BetweenMax = ValueToFixed(4.0);
    wta.WallAngle = 45;
    MachineLayer::SetMachine(Db().GetActiveDataSet(), machine);
    // Taken before the dialog runs, to compare with what OK leaves in the settings.
    const double stored = Dual(L"between_min")->GetValue(0);
    Dlg dialog(&main);
    // Starts as true, so the check for false also fails if the step never ran.
    bool machineButton = true;
    EXPECT_EQ(Run(dialog, [&](HWND d) { machineButton = Enabled(d, Dlg::kMachineProperties); }), IDOK);
    // No frame has been set, so there is nothing that could open the machine's properties.
    EXPECT_FALSE(machineButton);
    EXPECT_EQ(dialog.type, Dlg::kBetweenTwo);
    EXPECT_NEAR(dialog.bandMinimum, 1.5, 1e-9);
    EXPECT_NEAR(dialog.bandMaximum, 4.0, 1e-9);
    EXPECT_EQ(dialog.wallAngle, 45.0);
    EXPECT_EQ(Dual(L"between_min")->GetValue(0), stored) << "the machine's values are not saved as settings";

    // With a frame that opens the machine's properties the button is there, and the fields
    // take what the properties changed.
    WallThickness::Frame frame;
    int opened = 0;
    frame.machineProperties = [&] {
        ++opened;
        // Changes the machine while the dialog is open, as the real properties would. The dialog
        // has to read the machine again after the call, or it would keep 1.5.
        wta.BetweenMin = ValueToFixed(2.5);
    };
    WallThickness::SetFrame(std::move(frame));
    Dlg again(&main);
    EXPECT_EQ(Run(again,
                  [&](HWND d) {
                      machineButton = Enabled(d, Dlg::kMachineProperties);
                      ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kMachineProperties, BN_CLICKED),
                                     LPARAM(::GetDlgItem(d, int(Dlg::kMachineProperties))));
                  }),
              IDOK);
    // The frame's function refers to locals of this test and the fixture does not reset it, so it
    // is cleared here.
    WallThickness::SetFrame({});
    EXPECT_TRUE(machineButton);
    EXPECT_EQ(opened, 1);
    EXPECT_NEAR(again.bandMinimum, 2.5, 1e-9);
    // Still untouched after a second OK, even though the machine's minimum has changed in between.
    EXPECT_EQ(Dual(L"between_min")->GetValue(0), stored);
}

TEST_F(WallThicknessDialog, TheColoursDialogEditsTheColourPreferences)
{
    // Only this colour is set. The other two must come from their defaults.
    preferences.SetValue(CDlgWallThicknessAnalysisColors::kChapter, L"wta_thicker_than", MColor(0.2f, 0.4f, 0.6f, 1.0f));
    CDlgWallThicknessAnalysisColors colours(&main);
    COLORREF shown[3] = {};
    bool drawn = true;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          for (size_t i = 0; i < 3; ++i) {
                                              shown[i] = colours.GetButton(i).GetColor();
                                              // The low four bits of a button's style hold its
                                              // type, so they are compared as a value and not
                                              // tested as separate flags.
                                              drawn = drawn && (colours.GetButton(i).GetStyle() & 0xF) == BS_OWNERDRAW;
                                          }
                                          // This click opens the colour dialog, which the second
                                          // scripted step accepts. The colour it returns is not
                                          // fixed by the test, so it is compared with the stored
                                          // preference further down.
                                          const HWND between = ::GetDlgItem(d, int(CDlgWallThicknessAnalysisColors::kBetween));
                                          ::SendMessageW(d, WM_COMMAND,
                                                         MAKEWPARAM(CDlgWallThicknessAnalysisColors::kBetween, BN_CLICKED),
                                                         LPARAM(between));
                                          colours.GetButton(1).SetColor(RGB(0, 0, 255)); // as the colour dialog leaves it
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}},
                                     {IDOK, nullptr, {}}});
    hvn::win::Prompter::ClearLog();
    EXPECT_EQ(colours.DoModal(), IDOK);
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(shown[0], COLORREF(255 | 128 << 8)) << "each button shows its colour";
    // A COLORREF holds red in the lowest byte, then green, then blue: 0.2, 0.4 and 0.6 of 255 are
    // 51, 102 and 153.
    EXPECT_EQ(shown[1], COLORREF(51 | 102 << 8 | 153 << 16));
    EXPECT_EQ(shown[2], COLORREF(255 | 255 << 8));
    EXPECT_TRUE(drawn) << "the buttons draw their colour";
    EXPECT_EQ(CorvanCore::GetPreference<MColor>(CDlgWallThicknessAnalysisColors::kChapter, L"wta_thicker_than", {}),
              MColor(0.0f, 0.0f, 1.0f, 1.0f))
        << "OK stores what the button holds";
    EXPECT_EQ(colours.colours[0], COLORREF(255 | 128 << 8)) << "thinner than, from its default";
    EXPECT_EQ(colours.colours[1], COLORREF(255 << 16)) << "from the button";
    const MColor between = CorvanCore::GetPreference<MColor>(CDlgWallThicknessAnalysisColors::kChapter, L"wta_between", {});
    // Going back to a preference, each byte is divided by 255.
    EXPECT_NEAR(between.red, float(colours.colours[2] & 0xFF) / 255.0f, 1e-6);
    EXPECT_NEAR(between.blue, float(colours.colours[2] >> 16 & 0xFF) / 255.0f, 1e-6);
}

TEST_F(WallThicknessDialog, TheCommandRunsTheAnalysisIntoTheResultsWindow)
{
    auto* mesh = new MStlBase();
    fixtures::AddBox(*mesh, 0, 0, 0, 100000, 100000, 100000);
    fixtures::AddBox(*mesh, 30000, 30000, 30000, 99000, 70000, 70000, true);
    auto* part = new CorvanCore::Part(mesh);
    part->SetName(L"hollow");
    Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
    // The command is given no part, so the selection is what tells it what to analyse.
    part->SetSelected(true);
    CDlgWallThicknessResults results(&main);
    ASSERT_TRUE(results.Create(CDlgWallThicknessResults::kTemplate, &main));
    // The results window is not created by the command but asked for through this provider.
    WallThickness::SetResultsWindowProvider([&results] { return &results; });
    WallThickness::RegisterWallThicknessCommand();
    const DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(38694);
    // Checked in this order so that an unregistered command ends the test here instead of calling
    // an empty function. With a part selected the command must be enabled.
    ASSERT_TRUE(command.run && command.enabled && command.enabled());

    // Cancel runs nothing.
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    // Cancelling must leave the undo list empty, which also makes the single step counted after
    // the second run belong to that run.
    command.run();
    EXPECT_TRUE(operations.GetUndoList().empty());

    // Thinner than 0.5 mm: the 0.1 mm wall (1000 units) only.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [](HWND d) {
                                          Pick(d, Dlg::kThinnerRadio);
                                          Type(d, Dlg::kThinner, L"0.5");
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    // The step presses OK itself, so the dialog closes and the analysis runs before this call
    // returns.
    command.run();
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_GT(results.GetList().GetItemCount(), 0);
    // The window receives the parameters the run used, in internal units: 0.5 mm is 5000.
    EXPECT_EQ(WallThickness::ToParameters(results.GetParameters()).bandMaximum, double(ValueToFixed(0.5)));
    // Destroyed while the main window it was created under still exists.
    results.DestroyWindow();
}

} // namespace
