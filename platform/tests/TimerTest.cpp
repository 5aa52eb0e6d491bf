/*
 * Checks window and thread timers, Sleep and the clock functions against a virtual clock, so no
 * test waits for real time to pass. A test sets a timer, advances the clock, pumps messages and
 * counts the WM_TIMER messages recorded. Advancing alone only makes a timer due; its message is
 * delivered when messages are taken.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/system/Clock.h"
#include "platform/win/Errors.h"
#include "platform/win/system/PerfCounter.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"

using hvn::win::RecordingWindow;

namespace {

// The WM_TIMER messages of a window, as (id) per dispatch.
std::vector<WPARAM> TimerIds(RecordingWindow& w)
{
    // Take empties the record, so a call reports only what arrived since the previous one.
    std::vector<WPARAM> ids;
    for (const auto& m : w.Take())
        if (m.message == WM_TIMER)
            ids.push_back(m.wParam);
    return ids;
}

// Moves the clock in steps, pumping after each one, as a running program would.
void RunFor(hvn::win::VirtualClockScope& clock, unsigned ms, unsigned step)
{
    // The step must not be zero, and the total passes ms when ms is not a multiple of it.
    for (unsigned t = 0; t < ms; t += step) {
        clock.Advance(step);
        hvn::win::PumpMessages();
    }
}

struct TimerCase {
    uint64_t start; // near the wrap of the 32-bit tick count, or not
};

class Timers : public ::testing::TestWithParam<TimerCase> {};

TEST_P(Timers, PumpingGivesOneMessagePerPeriodAndAJumpGivesOne)
{
    hvn::win::VirtualClockScope clock(GetParam().start);
    RecordingWindow w(WM_TIMER, WM_TIMER);
    ASSERT_EQ(SetTimer(w.Handle(), 7, 100, nullptr), 7u);
    // Periods end at 100, 200 and 300, hence three messages; the jump below passes 400 to 700 and
    // gives one.
    RunFor(clock, 350, 10);
    EXPECT_EQ(TimerIds(w), (std::vector<WPARAM>{7, 7, 7}));
    clock.Advance(350); // one jump over several periods
    hvn::win::PumpMessages();
    EXPECT_EQ(TimerIds(w).size(), 1u);
    // The next one comes a period after the last expiry, not a period after the jump.
    RunFor(clock, 100, 10);
    EXPECT_EQ(TimerIds(w).size(), 1u);
}

// The second start wraps the 32-bit count after 121 ms, in the second period; the third wraps it
// after 6 ms, in the first.
INSTANTIATE_TEST_SUITE_P(Clock, Timers,
                         ::testing::Values(TimerCase{1000000}, TimerCase{0xFFFFFFFFull - 120},
                                           TimerCase{0x1FFFFFFFFull - 5}));

TEST(Timer, SameIdReplacesAndKillDropsADueOne)
{
    hvn::win::VirtualClockScope clock(5000);
    RecordingWindow w(WM_TIMER, WM_TIMER);
    SetTimer(w.Handle(), 1, 100, nullptr);
    RunFor(clock, 50, 10);
    // Set again at 50, the timer is due at 150, so nothing has come at 140.
    SetTimer(w.Handle(), 1, 100, nullptr); // restarts the period
    RunFor(clock, 90, 10);
    EXPECT_TRUE(TimerIds(w).empty());
    RunFor(clock, 10, 10);
    EXPECT_EQ(TimerIds(w).size(), 1u);
    clock.Advance(100); // due, not yet taken
    EXPECT_TRUE(KillTimer(w.Handle(), 1));
    EXPECT_EQ(hvn::win::PumpMessages(), 0);
    EXPECT_FALSE(KillTimer(w.Handle(), 1));
}

TEST(Timer, ShortPeriodsRunAtTenMillisecondsAndRefusalIsScriptable)
{
    hvn::win::VirtualClockScope clock(5000);
    RecordingWindow w(WM_TIMER, WM_TIMER);
    // A period of 1 ms is raised to 10, so 30 ms give three messages and not thirty.
    SetTimer(w.Handle(), 2, 1, nullptr);
    RunFor(clock, 30, 1);
    EXPECT_EQ(TimerIds(w).size(), 3u);
    hvn::win::RefuseNextTimers(1);
    EXPECT_EQ(SetTimer(w.Handle(), 3, 20, nullptr), 0u);
    EXPECT_EQ(SetTimer(w.Handle(), 3, 20, nullptr), 3u);
    KillTimer(w.Handle(), 2);
    KillTimer(w.Handle(), 3);
}

int g_procCalls = 0;
void CALLBACK_Tick(HWND, UINT message, UINT_PTR, DWORD)
{
    if (message == WM_TIMER)
        ++g_procCalls;
}

TEST(Timer, ThreadTimersAndProceduresAndTheirWindowsEnd)
{
    hvn::win::VirtualClockScope clock(5000);
    g_procCalls = 0;
    // Without a window the returned value is the id that KillTimer needs.
    const UINT_PTR a = SetTimer(nullptr, 0, 50, &CALLBACK_Tick);
    const UINT_PTR b = SetTimer(nullptr, 0, 50, &CALLBACK_Tick);
    ASSERT_NE(a, 0u);
    EXPECT_NE(a, b); // thread timers get ids of their own
    RunFor(clock, 50, 50);
    EXPECT_EQ(g_procCalls, 2);
    KillTimer(nullptr, a);
    KillTimer(nullptr, b);
    HWND hwnd;
    {
        RecordingWindow w(WM_TIMER, WM_TIMER);
        hwnd = w.Handle();
        SetTimer(hwnd, 9, 10, nullptr);
    }
    clock.Advance(20);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)); // gone with its window
    EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Timer, SleepPerformanceCounterAndMultimediaClockFollowTheClock)
{
    // The start is 256 ms before the wrap, so after sleeping 300 the tick count is 44; unsigned
    // subtraction still yields 300.
    hvn::win::VirtualClockScope clock(0xFFFFFF00ull);
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    const DWORD t0 = timeGetTime();
    Sleep(300); // moves virtual time instead of sleeping
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_EQ((b.QuadPart - a.QuadPart) * 1000 / f.QuadPart, 300);
    EXPECT_EQ(static_cast<DWORD>(timeGetTime() - t0), 300u);
    EXPECT_LT(GetTickCount(), t0); // wrapped
}

TEST(Timer, GetMessageWakesWhenVirtualTimeMakesATimerDue)
{
    hvn::win::VirtualClockScope clock(5000);
    RecordingWindow w(WM_TIMER, WM_TIMER);
    SetTimer(w.Handle(), 4, 100, nullptr);
    // The clock is moved from another thread because this one is blocked in GetMessageW.
    std::thread mover([&] { clock.Advance(100); });
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE); // waits until the clock moves
    mover.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 4u);
}

} // namespace
