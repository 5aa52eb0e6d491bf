// The program's keys pressed on the screen with the 3D view holding the keyboard: each key
// of the shortcut library's main table reaches the frame as the command it names (heard and
// claimed by a recording command target, so nothing runs); a key the table lacks sends
// nothing. Ctrl+Alt+1, the table's "Auto fix normal", is taken first by the developers' hot key
// that switches the user unit.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/MGuiController.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

namespace keys_screen {
namespace {

class KeysScreenTest : public app_screen::SharedRunTest {
protected:
    void SetUp() override
    {
        SharedRunTest::SetUp();
        if (HasFatalFailure())
            return;
        view = harness->Frame()->GetActiveView();
        ASSERT_NE(view, nullptr);
        // The keys of a person looking at the part: the view has the keyboard.
        view->SetFocus();
        ASSERT_TRUE(harness->PumpUntil([this] { return ::GetFocus() == view->m_hWnd; }, 5));
    }

    CWnd* view = nullptr;
};

TEST_F(KeysScreenTest, EachKeyOfTheMainTableSendsItsCommand)
{
    struct Row {
        const char* key;
        unsigned long keysym;
        std::vector<unsigned long> modifiers;
        const wchar_t* command;
    };
    const Row rows[] = {
        {"Ctrl+I", XK_i, {XK_Control_L}, L"File.Part.Import"},
        {"Ctrl+S", XK_s, {XK_Control_L}, L"File.Part.Save"},
        {"Ctrl+Z", XK_z, {XK_Control_L}, L"Edit.Undo"},
        {"Alt+Backspace", XK_BackSpace, {XK_Alt_L}, L"Edit.Undo"},
        {"F6", XK_F6, {}, L"Tools.FixWizard"},
        {"Home", XK_Home, {}, L"View.Zoom.Unzoom"},
        {"keypad +", XK_KP_Add, {}, L"View.Zoom.In25"},
        {"Ctrl+L", XK_l, {XK_Control_L}, L"Tools.Slice.Selected"},
        {"F8", XK_F8, {}, L"Tools.Slice.Preview"},
        {"Ctrl+Alt+2", XK_2, {XK_Control_L, XK_Alt_L}, L"Tools.AutoFix.Stitching"},
        {"Escape", XK_Escape, {}, L"Edit.Select"},
        {"Ctrl+Tab", XK_Tab, {XK_Control_L}, L"View.ActivateNextScene"},
    };




    MGuiController* controller = harness->Frame()->GetController();
    ASSERT_NE(controller, nullptr);
    app_screen::CommandRecorder recorder;
    CMainFrame::TemporaryCommandTarget recording(&recorder);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const int32_t id = controller->GetCommandId(row.command);
        ASSERT_GT(id, 0) << "the command is registered";
        recorder.heard.clear();
        AppScreenHarness::Key(row.keysym, row.modifiers);
        EXPECT_TRUE(harness->PumpUntil([&] { return recorder.Heard(UINT(id)); }, 5))
            << "heard " << (recorder.heard.empty() ? 0u : recorder.heard.front());
        EXPECT_EQ(recorder.heard, std::vector<UINT>{UINT(id)});
    }
}

// The hot key switches between millimetres and inches; its Alt, let go, opens no menu.
TEST_F(KeysScreenTest, CtrlAlt1SwitchesTheUserUnitAndOpensNoMenu)
{
    const auto unit = [] { return MUserUnit::GetInstance().GetUnit(); };
    const auto before = unit();
    // The hot key unlinks the unit from the machine; the next cases find it linked again.
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    ASSERT_NE(preferences, nullptr);
    const bool linked = preferences->Get<bool>(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", false);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        const auto expected = press == 0 ? (before == MUserUnit::UNIT_MM ? MUserUnit::UNIT_INCH : MUserUnit::UNIT_MM)
                                         : before;
        AppScreenHarness::Key(XK_1, {XK_Control_L, XK_Alt_L});
        EXPECT_TRUE(harness->PumpUntil([&] { return unit() == expected; }, 5));
        harness->Settle();
        EXPECT_EQ(AppScreenHarness::MenuPopup(), nullptr);
        EXPECT_EQ(::GetFocus(), view->m_hWnd) << "the keys stay with the view";
    }
    preferences->SetValue(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", linked);
}

} // namespace
} // namespace keys_screen
