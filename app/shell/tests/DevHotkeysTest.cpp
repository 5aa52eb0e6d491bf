// The developer hot keys: registration on the main window, the unit toggle they run, and a
// key that another program holds.
#include <string>

#include <gtest/gtest.h>

#include "base/tests/LogCapture.h"
#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "shell/ApplicationHooks.h"
#include "shell/ApplicationUtilities.h"
#include "shell/external/DevHotkeysHandler.h"
#include "shell/startup/LanguageLibrary.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

struct HotkeyFixture : ::testing::Test {
    CWinApp app{L"HotkeysTest"};
    CPreferencesRP preferences;
    // A frame without the application's hooks, so that it holds no keys of its own.
    CMainFrame* main = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(LoadLanguageLibrary(1));
        Corvan::SetUserUnit(Corvan::UnitMillimetres);
    }
    CMainFrame* Frame()
    {
        if (!main) {
            main = new CMainFrame;
            EXPECT_TRUE(main->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
            SetForegroundWindow(main->GetSafeHwnd());
        }
        return main;
    }
    void TearDown() override
    {
        Corvan::SetUserUnit(Corvan::UnitMillimetres);
        if (main)
            main->DestroyWindow(); // the frame deletes itself
        hvn::win::ResetInputState();
        AfxSetResourceHandle(nullptr);
    }

    std::wstring UnitPreference() const
    {
        return preferences.Get<std::wstring>(L"General/Other", L"application_units", L"?");
    }

    // Alt+Control+1 pressed by the user; the hot key's message is handed to the handler.
    bool Press(Corvan::DevHotkeysHandler& handler)
    {
        hvn::win::InjectKey(VK_MENU, true);
        hvn::win::InjectKey(VK_CONTROL, true);
        hvn::win::InjectKeyPress(0x31);
        hvn::win::InjectKey(VK_CONTROL, false);
        hvn::win::InjectKey(VK_MENU, false);
        bool handled = false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) {
            EXPECT_EQ(msg.hwnd, main->GetSafeHwnd());
            EXPECT_EQ(msg.lParam, MAKELPARAM(3, 0x31));
            handled = handler.OnHotKey(msg.wParam) || handled;
        }
        return handled;
    }
};

TEST_F(HotkeyFixture, AltControlOneTogglesTheUnitAndTwiceRestoresIt)
{
    Corvan::DevHotkeysHandler handler(Frame());
    EXPECT_EQ(Corvan::DevHotkeysHandler::GetInstance(), &handler);
    ASSERT_EQ(handler.GetRegisteredCount(), 1u);
    EXPECT_TRUE(preferences.Get<bool>(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", false));

    ASSERT_TRUE(Press(handler));
    EXPECT_EQ(UnitPreference(), L"inch");
    EXPECT_EQ(MUserUnit::GetInstance().GetUnit(), MUserUnit::UNIT_INCH);
    // The unit no longer follows the machine once the user picked one by key.
    EXPECT_FALSE(preferences.Get<bool>(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", true));

    ASSERT_TRUE(Press(handler));
    EXPECT_EQ(UnitPreference(), L"mm");
    EXPECT_EQ(MUserUnit::GetInstance().GetUnit(), MUserUnit::UNIT_MM);

    // A hot-key id that is not ours does nothing.
    EXPECT_FALSE(handler.OnHotKey(0x1234));
}

TEST_F(HotkeyFixture, KeysAreGoneWithTheHandler)
{
    {
        Corvan::DevHotkeysHandler handler(Frame());
        ASSERT_EQ(handler.GetRegisteredCount(), 1u);
    }
    EXPECT_EQ(Corvan::DevHotkeysHandler::GetInstance(), nullptr);
    // The atom that named the key is given back as well.
    EXPECT_EQ(GlobalFindAtomW(L"DevHotKey0"), 0);
    // The combination is free again: another window may take it.
    EXPECT_TRUE(RegisterHotKey(main->GetSafeHwnd(), 7, 3, 0x31));
    EXPECT_TRUE(UnregisterHotKey(main->GetSafeHwnd(), 7));
}

TEST_F(HotkeyFixture, AKeyHeldElsewhereIsLoggedAndLeftOut)
{
    testlog::Capture log("Log");
    hvn::win::ReserveHotKeyForTesting(3, 0x31);
    {
        Corvan::DevHotkeysHandler handler(Frame());
        EXPECT_EQ(handler.GetRegisteredCount(), 0u);
        EXPECT_FALSE(Press(handler));
    }
    hvn::win::ReserveHotKeyForTesting(3, 0x31, false);
    EXPECT_EQ(GlobalFindAtomW(L"DevHotKey0"), 0);
    EXPECT_TRUE(log.Has(log4cxx::Level::INFO_INT, "Failed to register a required hotkey for Change user units"));
    EXPECT_EQ(UnitPreference(), L"");
}

TEST_F(HotkeyFixture, TheMainFrameHoldsTheKeysWhileItLives)
{
    Corvan::InstallFrameHooks(true);
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Corvan", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_NE(Corvan::DevHotkeysHandler::GetInstance(), nullptr);
    SetForegroundWindow(frame->GetSafeHwnd());
    hvn::win::InjectKey(VK_MENU, true);
    hvn::win::InjectKey(VK_CONTROL, true);
    hvn::win::InjectKeyPress(0x31);
    hvn::win::InjectKey(VK_CONTROL, false);
    hvn::win::InjectKey(VK_MENU, false);
    hvn::win::PumpMessages();
    EXPECT_EQ(UnitPreference(), L"inch");
    frame->DestroyWindow();
    EXPECT_EQ(Corvan::DevHotkeysHandler::GetInstance(), nullptr);
    Corvan::InstallFrameHooks(false);
}

TEST_F(HotkeyFixture, TheFramesMessageIsBoundOnceAndTakenWithoutAHandler)
{
    {
        Corvan::DevHotkeysHandler empty(nullptr);
        EXPECT_EQ(empty.GetRegisteredCount(), 0u);
        EXPECT_EQ(GlobalFindAtomW(L"DevHotKey0"), 0);
    }
    const HWND window = Frame()->GetSafeHwnd();
    { Corvan::DevHotkeysHandler first(main); }
    Corvan::DevHotkeysHandler handler(main);
    const ATOM atom = GlobalFindAtomW(L"DevHotKey0");
    ASSERT_NE(atom, 0);
    // The second handler's binding replaced the first: one press, one toggle.
    SendMessageW(window, WM_HOTKEY, atom, MAKELPARAM(3, 0x31));
    EXPECT_EQ(UnitPreference(), L"inch");
    // The identifier is the low 16 bits of WPARAM.
    SendMessageW(window, WM_HOTKEY, WPARAM(0x10000) | atom, MAKELPARAM(3, 0x31));
    EXPECT_EQ(UnitPreference(), L"mm");
    // An identifier that is not ours is taken and does nothing.
    SendMessageW(window, WM_HOTKEY, 0x1234, 0);
    EXPECT_EQ(UnitPreference(), L"mm");
}

TEST_F(HotkeyFixture, APressAfterTheHandlerIsGoneDoesNothing)
{
    const HWND window = Frame()->GetSafeHwnd();
    ATOM atom = 0;
    {
        Corvan::DevHotkeysHandler handler(main);
        atom = GlobalFindAtomW(L"DevHotKey0");
    }
    SendMessageW(window, WM_HOTKEY, atom, MAKELPARAM(3, 0x31));
    EXPECT_EQ(UnitPreference(), L"");
}

} // namespace
