// The program's keys pressed on the screen with the 3D view holding the keyboard: each key
// of the shortcut library's main table reaches the frame as the command it names (heard and
// claimed by a recording command target, so nothing runs); a key the table lacks sends
// nothing. Ctrl+Alt+1, the table's "Auto fix normal", is taken first by the developers' hot key
// that switches the user unit. Run for real, keypad + and Home change the picture; typed
// into an edit, the keys are its text.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

namespace keys_screen {
namespace {

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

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
        // Opening files goes through the File menu only: the key is left free.
        {"Ctrl+O", XK_o, {XK_Control_L}, nullptr},
    };
    MGuiController* controller = harness->Frame()->GetController();
    ASSERT_NE(controller, nullptr);
    app_screen::CommandRecorder recorder;
    CMainFrame::TemporaryCommandTarget recording(&recorder);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        recorder.heard.clear();
        if (!row.command) {
            AppScreenHarness::Key(row.keysym, row.modifiers);
            harness->PumpUntil([] { return false; }, 1);
            EXPECT_EQ(recorder.heard, std::vector<UINT>{}) << "the key sends nothing";
            EXPECT_EQ(AppScreenHarness::MenuPopup(), nullptr);
            continue;
        }
        const int32_t id = controller->GetCommandId(row.command);
        ASSERT_GT(id, 0) << "the command is registered";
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

// The zoom keys run, not only reach the frame: keypad + brings the part closer and Home fits
// the scene into the view again, each seen in the view's picture.
TEST_F(KeysScreenTest, HomeFitsTheSceneAgainAfterKeypadPlusZoomedIn)
{
    const RECT area = AppScreenHarness::ScreenRect(view->m_hWnd);
    // The picture once it has stopped changing.
    const auto settled = [&] {
        uint64_t last = 0, now = AppScreenHarness::PixelHash(area);
        for (int i = 0; i < 20 && now != last; ++i) {
            harness->PumpUntil([] { return false; }, 1);
            last = now;
            now = AppScreenHarness::PixelHash(area);
        }
        return now;
    };
    AppScreenHarness::Key(XK_Home);
    const uint64_t fitted = settled();
    ASSERT_NE(fitted, 0u) << "the screen can be read";
    AppScreenHarness::Key(XK_KP_Add);
    EXPECT_TRUE(harness->PumpUntil([&] { return AppScreenHarness::PixelHash(area) != fitted; }, 5))
        << "keypad + changed nothing";
    const uint64_t zoomed = settled();
    AppScreenHarness::Key(XK_Home);
    EXPECT_TRUE(harness->PumpUntil([&] { return AppScreenHarness::PixelHash(area) != zoomed; }, 5))
        << "Home changed nothing after the zoom";
    EXPECT_EQ(settled(), fitted) << "Home shows the fitted picture again";
}

// Keys typed into an edit of a tool window are its text: Home moves its caret and the zoom
// key is a character of it, neither reaches the frame as a command.
TEST_F(KeysScreenTest, KeysTypedIntoAnEditStayThere)
{
    constexpr UINT kMove = 38822; // the translate tool's window, with edits for the distances
    AppScreenHarness::Key(XK_a, {XK_Control_L});
    harness->Settle();
    ::PostMessageW(frame, WM_COMMAND, kMove, 0);
    CDlgInteractiveTranslate* dialog = nullptr;
    ASSERT_TRUE(harness->PumpUntil(
        [&] {
            dialog = CDlgInteractiveTranslate::GetInstance();
            return dialog && dialog->m_hWnd && AppScreenHarness::Mapped(dialog->m_hWnd);
        },
        10))
        << "the translate tool's window";
    HWND edit = nullptr;
    EnumChildWindows(
        dialog->m_hWnd,
        [](HWND child, LPARAM found) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (std::wstring(name) == L"Edit" && IsWindowVisible(child) && IsWindowEnabled(child) &&
                !(GetWindowLongW(child, GWL_STYLE) & ES_READONLY)) {
                *reinterpret_cast<HWND*>(found) = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&edit));
    std::wstring before, typed;
    app_screen::CommandRecorder recorder;
    if (edit) {
        wchar_t text[128] = {};
        GetWindowTextW(edit, text, 128);
        before = text;
        CMainFrame::TemporaryCommandTarget recording(&recorder);
        AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(edit)));
        EXPECT_TRUE(harness->PumpUntil([&] { return ::GetFocus() == edit; }, 5)) << "the edit has the keyboard";
        for (unsigned long key : {XK_End, XK_7, XK_Home, XK_KP_Add, XK_3})
            AppScreenHarness::Key(key);
        harness->PumpUntil(
            [&] {
                GetWindowTextW(edit, text, 128);
                typed = text;
                return typed.size() >= before.size() + 3;
            },
            5);
    }
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    harness->Settle();
    ASSERT_NE(edit, nullptr) << "an edit in the translate tool's window";
    // The distance edits take a sign only in front, where Home put the caret.
    EXPECT_EQ(Narrow(typed), "+3" + Narrow(before) + "7") << "Home went to the start of the text";
    EXPECT_EQ(recorder.heard, std::vector<UINT>{});
}

} // namespace
} // namespace keys_screen
