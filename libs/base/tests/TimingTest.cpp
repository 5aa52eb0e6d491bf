#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "TestRoots.h"
#include "base/logging/TimeCount.h"
#include "base/system/WorkerThread.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/DebugOutput.h"
#include "platform/win/system/PerfCounter.h"

namespace {

std::atomic<int64_t> g_counter{0};
int64_t FakeCounter()
{
    return g_counter.load();
}

std::atomic<int64_t> g_wall{1700000000};
int64_t FakeWall()
{
    return g_wall.load();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FakeCounterScope {
public:
    FakeCounterScope()
    {
        g_counter = 5000;
        hvn::win::SetPerformanceCounterForTesting(&FakeCounter);
    }
    ~FakeCounterScope() { hvn::win::SetPerformanceCounterForTesting(nullptr); }
};

class TimeoutProbe : public MTimeout {
public:
    using MTimeout::MTimeout;
    using MTimeout::_ShiftLastAliveTime;
    using MTimeout::_UpdateLastAliveTime;
};

class Worker : public MWorkerThread {
public:
    explicit Worker(bool obeys) : m_obeys(obeys) {}
    ~Worker() override
    {
        m_release = true;
        TerminateAndWait(0xFFFFFFFFu);
    }
    std::atomic<bool> m_release{false};
    std::atomic<int> m_runs{0};

protected:
    void Run() override
    {
        ++m_runs;
        while (!m_release && !(m_obeys && IsStopRequested()))
            std::this_thread::yield();
    }

private:
    bool m_obeys;
};

class Quick : public MWorkerThread {
public:
    ~Quick() override { TerminateAndWait(0xFFFFFFFFu); }
    std::atomic<int> runs{0};

protected:
    void Run() override { ++runs; }
};

} // namespace

TEST(CTimeCount, PollsMeasureFromTheStart)
{
    FakeCounterScope fake;
    CTimeCount clock;
    g_counter += 2000000; // 2 ms
    EXPECT_FLOAT_EQ(clock.Poll(), 2.0f);
    CTimeCount copy(clock);
    g_counter += 1000000;
    EXPECT_FLOAT_EQ(clock.Poll(), 3.0f);
    EXPECT_FLOAT_EQ(copy.Poll(), 3.0f);
    EXPECT_FLOAT_EQ(clock.PollAndReset(), 3.0f);
    g_counter += 500000;
    EXPECT_FLOAT_EQ(clock.Poll(), 0.5f);
}

TEST(CTimeCountOutput, WritesTheTimingLineOnce)
{
    TestRoot root;
    FakeCounterScope fake;
    hvn::win::SetDebuggerPresentForTesting(0);
    std::vector<std::wstring> debug;
    auto old = hvn::win::SetDebugOutputSink([&](std::wstring_view t) { debug.emplace_back(t); });
    {
        // No debugger, no file: nothing written, yet the time is taken.
        CTimeCountOutput quiet(L"Quiet");
        g_counter += 1000000;
        quiet.FlushAndDisable();
        EXPECT_FALSE(quiet.IsEnabled());
        EXPECT_FLOAT_EQ(quiet.GetElapsed(), 1.0f);
        EXPECT_TRUE(debug.empty());
    }
    const std::string file = root.Path() + "/timing.txt";
    { std::ofstream(file) << "before\r\n"; }
    CTimeCountOutput::SetOutputFileName(std::wstring(file.begin(), file.end()));
    {
        CTimeCountOutput load(L"Load");
        g_counter += 12345600; // 12.3456 ms
        CTimeCountOutput other(L"Save");
        g_counter += 1000000;
        other.FlushAndDisable();
        other.FlushAndDisable(); // the same line again
    }
    {
        CTimeCountOutput odd(L"Na\u4e2dme");
    }
    CTimeCountOutput::SetOutputFileName(L"");
    hvn::win::SetDebugOutputSink(old);
    hvn::win::SetDebuggerPresentForTesting(-1);
    EXPECT_EQ(ReadFile(file), "before\r\nSave, 1.000 ms\r\nSave, 1.000 ms\r\nLoad, 13.346 ms\r\nNa\r\n");
    ASSERT_EQ(debug.size(), 4u);
    EXPECT_EQ(debug[2], L"Load, 13.346 ms\n");
    EXPECT_EQ(debug[3], L"Na\u4e2dme, 0.000 ms\n");
}

TEST(CTimeCountOutput, LoadLine)
{
    TestRoot root;
    FakeCounterScope fake;
    const std::string file = root.Path() + "/load.txt";
    CTimeCountOutput::SetOutputFileName(std::wstring(file.begin(), file.end()));
    {
        CTimeCountOutput load(L"Load");
        g_counter += 12345600;
    }
    CTimeCountOutput::SetOutputFileName(L"");
    EXPECT_EQ(ReadFile(file), "Load, 12.346 ms\r\n");
}

TEST(MWorkerThread, StartStopAndStuckBodies)
{
    Quick never;
    EXPECT_TRUE(never.TerminateAndWait(1000000)); // never started: at once

    Quick quick;
    ASSERT_TRUE(quick.StartThread());
    EXPECT_TRUE(quick.TerminateAndWait(0xFFFFFFFFu));
    EXPECT_EQ(quick.runs, 1);
    EXPECT_TRUE(quick.TerminateAndWait(0)); // ended by itself
    ASSERT_TRUE(quick.StartThread());       // and may run again
    EXPECT_TRUE(quick.TerminateAndWait(0xFFFFFFFFu));
    EXPECT_EQ(quick.runs, 2);

    Worker obedient(true);
    ASSERT_TRUE(obedient.StartThread());
    EXPECT_TRUE(obedient.TerminateAndWait(0xFFFFFFFFu));

    Worker stuck(false);
    ASSERT_TRUE(stuck.StartThread());
    EXPECT_FALSE(stuck.TerminateAndWait(50));
    EXPECT_TRUE(stuck.IsRunning());
    stuck.m_release = true;
    EXPECT_TRUE(stuck.TerminateAndWait(0xFFFFFFFFu));
}

TEST(MTimeout, PeriodsOnTheTickAndWallClocks)
{
    hvn::win::VirtualClockScope clock(1000000);
    MTimeout::SetWallClockForTesting(&FakeWall);
    TimeoutProbe never(0);
    TimeoutProbe two(2000);
    EXPECT_FALSE(two.IsTimeout());
    clock.Advance(2001);
    g_wall += 2;
    EXPECT_TRUE(two.IsTimeout());
    EXPECT_FALSE(never.IsTimeout());
    two._UpdateLastAliveTime();
    EXPECT_FALSE(two.IsTimeout());

    // 100 hours behaves like 72.
    TimeoutProbe hundred(100u * 3600u * 1000u);
    TimeoutProbe seventyTwo(72u * 3600u * 1000u);
    clock.Advance(72ull * 3600 * 1000 + 1);
    g_wall += 72 * 3600 + 1;
    EXPECT_TRUE(hundred.IsTimeout());
    EXPECT_TRUE(seventyTwo.IsTimeout());

    TimeoutProbe shifted(5000);
    int64_t before = shifted.GetLastActivityTime();
    shifted._ShiftLastAliveTime(1500);
    EXPECT_EQ(shifted.GetLastActivityTime(), before + 1);
    clock.Advance(6000);
    g_wall += 6;
    EXPECT_FALSE(shifted.IsTimeout()); // 6000 - 1500 ms since the shifted sign of life
    clock.Advance(600);
    g_wall += 1;
    EXPECT_TRUE(shifted.IsTimeout());
    MTimeout::SetWallClockForTesting(nullptr);
}
