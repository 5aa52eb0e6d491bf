// The elapsed-time window on its own thread, driven by the virtual clock, and the busy scope.
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/progress/MProgress.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/system/Clock.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "shell/status/ElapsedTimeDialog.h"
#include "shell/startup/LanguageLibrary.h"

namespace {

using Corvan::ElapsedTimeDialog;

// Real time allowed for the helper thread to react; the tests never wait on the clock.
constexpr uint32_t kGrace = 10000;

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t buffer[128] = {};
    GetDlgItemTextW(dialog, id, buffer, 128);
    return buffer;
}

struct LanguageScope {
    LanguageScope() { EXPECT_TRUE(LoadLanguageLibrary(1)); }
    ~LanguageScope() { AfxSetResourceHandle(nullptr); }
};

TEST(ElapsedTime, TextBelowOneDayIsClockTimeThenDays)
{
    CWinApp app(L"ElapsedTimeText");
    LanguageScope language;
    struct Case {
        uint32_t seconds;
        const wchar_t* text;
    };
    const Case cases[] = {{0, L"00:00:00"},      {59, L"00:00:59"},          {3725, L"01:02:05"},
                          {86399, L"23:59:59"},  {86400, L"More than 1 day(s)"}, {3 * 86400 + 5, L"More than 3 day(s)"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(Corvan::FormatElapsedTime(c.seconds).GetString()), c.text) << c.seconds;
}

TEST(ElapsedTime, AShortWaitShowsNoWindow)
{
    CWinApp app(L"ElapsedTimeShort");
    LanguageScope language;
    hvn::win::VirtualClockScope clock;
    MProgress::SetAbortFlag(true);
    ElapsedTimeDialog dialog(L"Busy");
    EXPECT_FALSE(MProgress::GetAbortFlag()); // cleared when the dialog is made
    clock.Advance(2000);
    EXPECT_EQ(dialog.GetState(), ElapsedTimeDialog::State::Waiting);
    dialog.Stop();
    EXPECT_EQ(dialog.GetState(), ElapsedTimeDialog::State::Ended);
    EXPECT_EQ(dialog.GetWindow(), nullptr);
}

TEST(ElapsedTime, ShowsAfterThreeSecondsAndCountsOnAfterCancel)
{
    CWinApp app(L"ElapsedTimeLong");
    LanguageScope language;
    hvn::win::VirtualClockScope clock;
    ElapsedTimeDialog dialog(L"Converting");
    clock.Advance(3000);
    ASSERT_TRUE(dialog.WaitForState(ElapsedTimeDialog::State::Showing, kGrace));
    const HWND window = dialog.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"Converting");
    EXPECT_EQ(ItemText(window, 6414), L"00:00:03");

    // Sent messages run on the window's thread and return when handled there.
    clock.Advance(56000);
    SendMessageW(window, WM_TIMER, 1, 0);
    EXPECT_EQ(ItemText(window, 6414), L"00:00:59");

    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    const HWND cancel = GetDlgItem(window, IDCANCEL);
    EXPECT_FALSE(IsWindowEnabled(cancel));
    EXPECT_EQ(ItemText(window, IDCANCEL), L"Cancelling...");
    EXPECT_TRUE(MProgress::GetAbortFlag());
    EXPECT_EQ(dialog.GetState(), ElapsedTimeDialog::State::Showing);

    clock.Advance(3725000 - 59000);
    SendMessageW(window, WM_TIMER, 1, 0);
    EXPECT_EQ(ItemText(window, 6414), L"01:02:05");
    clock.Advance(86400000);
    SendMessageW(window, WM_TIMER, 1, 0);
    EXPECT_EQ(ItemText(window, 6414), L"More than 1 day(s)");

    // The stop is seen at once, without waiting for the next tick of the clock.
    dialog.Stop();
    EXPECT_EQ(dialog.GetState(), ElapsedTimeDialog::State::Ended);
    EXPECT_FALSE(IsWindow(window));
    MProgress::SetAbortFlag(false);
}

TEST(ElapsedTime, BusyScopeRestoresMainWindowAndFocusAfterAFailure)
{
    CWinApp app(L"ElapsedTimeScope");
    LanguageScope language;
    hvn::win::VirtualClockScope clock;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"Message", L"Main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
    CWnd edit;
    const RECT r{10, 10, 100, 30};
    ASSERT_TRUE(edit.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE, r, &main, 77));
    app.m_pMainWnd = &main;
    SetFocus(edit.GetSafeHwnd());

    try {
        Corvan::ScopedBusyUI busy(L"Waiting");
        EXPECT_EQ(Corvan::ScopedBusyUI::GetCurrent(), &busy);
        EXPECT_FALSE(IsWindowEnabled(main.GetSafeHwnd()));
        clock.Advance(5000);
        ASSERT_TRUE(busy.GetDialog()->WaitForState(ElapsedTimeDialog::State::Showing, kGrace));
        throw std::runtime_error("the outside program failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Corvan::ScopedBusyUI::GetCurrent(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main.GetSafeHwnd()));
    EXPECT_EQ(GetFocus(), edit.GetSafeHwnd());
    app.m_pMainWnd = nullptr;
    edit.DestroyWindow();
    main.DestroyWindow();
}

TEST(ElapsedTime, PumpRunsAtMostOncePerInterval)
{
    CWinApp app(L"ElapsedTimePump");
    hvn::win::VirtualClockScope clock(1000000);
    Corvan::MessagePumpRecord record{&app, 500, GetTickCount()};
    int handled = 0;
    const UINT message = RegisterWindowMessageW(L"ElapsedTimePumpProbe");
    CWnd probe;
    ASSERT_TRUE(probe.CreateEx(0, L"Message", L"", 0, 0, 0, 0, 0, nullptr, 0));
    hvn::win::PushMessageFilter([&](MSG& msg) {
        if (msg.message != message)
            return false;
        ++handled;
        return true;
    });
    auto post = [&] { PostMessageW(probe.GetSafeHwnd(), message, 0, 0); };
    post();
    clock.Advance(499);
    Corvan::PumpPendingMessages(record);
    EXPECT_EQ(handled, 0);
    clock.Advance(1);
    Corvan::PumpPendingMessages(record);
    EXPECT_EQ(handled, 1);
    // The tick count wraps past 2^32: a full interval.
    post();
    clock.Set(0x100000010ull);
    record.lastPump = 0xFFFFFFF0u;
    Corvan::PumpPendingMessages(record);
    EXPECT_EQ(handled, 2);
    hvn::win::PopMessageFilter();
    probe.DestroyWindow();
}

} // namespace
