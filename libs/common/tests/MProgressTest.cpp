/*
 * Drives nested progress bars against recording windows and compares the exact messages that each
 * step sends. A bar talks to the window attached for its level, the window records what arrives,
 * and the recording is reduced to comparable values. Got() empties the record, so an expectation
 * covers just what happened since the previous one. Window list, sink, thread setting and abort
 * flag are static state shared by the tests, which is why the fixture resets them around each
 * test. Bars often live in an inner block because their destruction sends messages too.
 */
#include "common/progress/MProgress.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/window/RecordingWindow.h"

namespace {

constexpr UINT kBegin = 2024, kPosition = 2025, kEnd = 2026, kText = 2027, kAbortButton = 2028;

struct Msg {
    UINT message;
    WPARAM level;
    LPARAM value; // the percentage, or 0
    std::wstring text;
    bool operator==(const Msg&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show readable fields when a
// comparison fails. Each wchar_t is narrowed on its own, which suits the ASCII texts used in these
// tests.
void PrintTo(const Msg& m, std::ostream* os)
{
    *os << "{" << m.message << ", level " << m.level << ", " << m.value << ", \"" << std::string(m.text.begin(), m.text.end())
        << "\"}";
}

std::vector<Msg> Simplify(const std::vector<hvn::win::RecordedMessage>& recorded)
{
    std::vector<Msg> out;
    // The lParam of a text message stands for a string, so its number is not comparable between
    // runs. It becomes 0 here and the comparison relies on the recorded text instead.
    for (const auto& r : recorded)
        out.push_back(Msg{r.message, r.wParam, r.message == kText ? 0 : r.lParam, r.text});
    return out;
}

class ProgressWindow : public hvn::win::RecordingWindow {
public:
    ProgressWindow() : RecordingWindow(kBegin, kAbortButton) { TreatLParamAsText(kText); }
    std::vector<Msg> Got() { return Simplify(Take()); }
};

class MProgressBars : public ::testing::Test {
protected:
    // Resetting on both sides keeps tests independent. The reset afterwards matters because
    // windows and sinks are locals of the test body and are already destroyed when TearDown runs.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        MProgressManager::ResetUITargets();
        MProgressManager::SetProcessOnlyCurrentThreadWindows(true);
        MProgressManager::SetSink(nullptr);
        MProgressManager::ResetAbortFlag();
    }
};

TEST_F(MProgressBars, BeginIncrementPositionEnd)
{
    ProgressWindow w;
    MProgressManager::AttachUITarget(w.Handle());
    {
        MProgress p(0, 200);
        // Starting a bar sends its text first, even when that is empty, and then the begin
        // message.
        EXPECT_EQ(w.Got(), (std::vector<Msg>{{kText, 0, 0, L""}, {kBegin, 0, 0, L""}}));
        p.Increment(1);
        // 1 of 200 is 0.5 %, which is reported as 1.
        EXPECT_EQ(w.Got(), (std::vector<Msg>{{kPosition, 0, 1, L""}}));
        p.Increment(1); // still 1 %
        // The position is now 2 of 200. A message is sent only when the whole percentage changes.
        EXPECT_TRUE(w.Got().empty());
        p.SetCurrentPosition(100);
        EXPECT_EQ(w.Got(), (std::vector<Msg>{{kPosition, 0, 50, L""}}));
        p.SetText(L"Slicing 100%");
        EXPECT_EQ(w.Got(), (std::vector<Msg>{{kText, 0, 0, L"Slicing 100%"}}));
    }
    EXPECT_EQ(w.Got(), (std::vector<Msg>{{kEnd, 0, 0, L""}}));
}

TEST_F(MProgressBars, RangeAndScaler)
{
    struct Case {
        // The percentage depends on the length of the range, not its direction: 2.5 gives 25 for
        // both 10..0 and 0..10. An empty range such as 5..5 counts as length 1, so 0.5 gives 50. 1
        // of 3 is 33.3 and is reported as 33.
        double a, b, position;
        int32_t percent;
    } cases[] = {{5, 5, 0.5, 50}, {10, 0, 2.5, 25}, {0, 10, 2.5, 25}, {0, 3, 1, 33}};
    for (const auto& c : cases) {
        ProgressWindow w;
        MProgressManager::AttachUITarget(w.Handle());
        {
            MProgress p(c.a, c.b);
            // Drops the text and begin messages so that the increment's message is the only one
            // left to count.
            w.Take();
            p.Increment(c.position);
            auto got = w.Got();
            ASSERT_EQ(got.size(), 1u) << c.a << ".." << c.b;
            EXPECT_EQ(got[0].value, c.percent);
        }
        // Detaches the window before it is destroyed at the end of the pass, so the next case's
        // window again serves level 0.
        MProgressManager::ResetUITargets();
    }
}

TEST_F(MProgressBars, LowerLevelAdjustsTheLevelAbove)
{
    ProgressWindow w0, w1;
    MProgressManager::AttachUITarget(w0.Handle());
    MProgress parent(0, 100);
    parent.SetAdjustByLowerLevels(true);
    parent.SetCurrentPosition(20);
    // The child's whole range is worth 10 units of the parent. Half of the child therefore adds 5
    // to the parent's 20, which gives the 25 expected below.
    parent.SetChildWeight(10);
    w0.Take();
    {
        MProgress child(0, 100);
        EXPECT_EQ(child.GetLevel(), 1);
        child.SetCurrentPosition(50); // level 1 has no window: its own messages are dropped
        EXPECT_EQ(w0.Got(), (std::vector<Msg>{{kPosition, 0, 25, L""}}));
    }
    // The level before the ended one shows its text again.
    EXPECT_EQ(w0.Got(), (std::vector<Msg>{{kText, 0, 0, L""}}));
    EXPECT_TRUE(w1.Got().empty());
}

TEST_F(MProgressBars, SecondLevelGoesToSecondWindow)
{
    ProgressWindow w0, w1;
    MProgressManager::AttachUITarget(w0.Handle());
    // The 99 does not choose the level: the window still serves level 1 because it is attached
    // second.
    MProgress::AttachUITarget(99, w1.Handle());
    MProgress parent(0, 10);
    parent.SetText(L"outer");
    w0.Take();
    {
        // With false the bar is created without beginning. Its text is stored and sent once
        // Begin() gives it a level.
        MProgress child(0, 10, false);
        child.SetText(L"inner");
        EXPECT_TRUE(w1.Got().empty()); // not begun: no level, no window
        child.Begin(0, 4);
        // Begin(0, 4) replaced the range given to the constructor, so one step is 25 % and not 10
        // %.
        child.Increment();
        EXPECT_EQ(w1.Got(), (std::vector<Msg>{{kText, 1, 0, L"inner"}, {kBegin, 1, 0, L""}, {kPosition, 1, 25, L""}}));
    }
    EXPECT_EQ(w1.Got(), (std::vector<Msg>{{kEnd, 1, 0, L""}}));
    EXPECT_EQ(w0.Got(), (std::vector<Msg>{{kText, 0, 0, L"outer"}}));
}

TEST_F(MProgressBars, OutOfOrderEndSendsWithTheCurrentIndex)
{
    ProgressWindow w0, w1;
    MProgressManager::AttachUITarget(w0.Handle());
    MProgressManager::AttachUITarget(w1.Handle());
    auto first = std::make_unique<MProgress>(0, 100);
    MProgress second(0, 100);
    EXPECT_EQ(second.GetLevel(), 1);
    // Ending the outer bar first moves the remaining one down to index 0. Its messages then go to
    // the first window with level 0, although it began as level 1.
    first.reset();
    w0.Take();
    w1.Take();
    second.Increment(10);
    EXPECT_EQ(w0.Got(), (std::vector<Msg>{{kPosition, 0, 10, L""}}));
    EXPECT_TRUE(w1.Got().empty());
}

TEST_F(MProgressBars, IncrementLastAmounts)
{
    ProgressWindow w;
    MProgressManager::AttachUITarget(w.Handle());
    MProgressManager::IncrementLast(5); // nothing active: nothing happens
    MProgress p(0, 100);
    w.Take();
    // The two forms treat the argument differently: this one moves the position by 1 despite the
    // 7, while the manager's form moves it by the full 7, giving 8.
    MProgress::IncrementLast(7);
    EXPECT_EQ(p.GetPosition(), 1.0);
    MProgressManager::IncrementLast(7);
    EXPECT_EQ(p.GetPosition(), 8.0);
    EXPECT_EQ(w.Got(), (std::vector<Msg>{{kPosition, 0, 1, L""}, {kPosition, 0, 8, L""}}));
}

TEST_F(MProgressBars, IncrementWithoutArgumentUsesTheNextIncrementOnce)
{
    MProgress p(0, 100);
    p.SetNextPosition(30);
    // The prepared step of 30 is consumed here; the following call falls back to a step of 1 and
    // reaches 31.
    p.Increment();
    EXPECT_EQ(p.GetPosition(), 30.0);
    p.Increment();
    EXPECT_EQ(p.GetPosition(), 31.0);
}

TEST_F(MProgressBars, AbortFlagAndButton)
{
    ProgressWindow w;
    MProgress::EnableAbortButton(true); // no window yet
    MProgressManager::AttachUITarget(w.Handle());
    MProgress::EnableAbortButton(true);
    MProgressManager::EnableAbortButton(false);
    // The call made before a window was attached is not replayed later, so only two messages
    // arrive.
    EXPECT_EQ(w.Got(), (std::vector<Msg>{{kAbortButton, 0, 1, L""}, {kAbortButton, 0, 0, L""}}));
    EXPECT_FALSE(MProgress::GetAbortFlag());
    MProgress::SetAbortFlag(true);
    EXPECT_TRUE(MProgressManager::GetAbortFlag());
    MProgress::ResetAbortFlag();
    EXPECT_FALSE(MProgressManager::GetAbortFlag());
}

TEST_F(MProgressBars, SinkHearsTextAndIncrements)
{
    struct Sink : IProgressSink {
        int changes = 0;
        void OnProgressChanged() override { ++changes; }
    } sink;
    MProgressManager::SetSink(&sink);
    MProgress p(0, 10);
    p.SetText(L"t");
    p.Increment();
    p.Increment();
    // One text change and two increments make three calls; creating the bar does not count.
    EXPECT_EQ(sink.changes, 3);
    MProgressManager::SetSink(nullptr);
    p.Increment();
    EXPECT_EQ(sink.changes, 3);
}

TEST_F(MProgressBars, WorkerUpdatesReachUiWindowOnlyWhenAllowed)
{
    ProgressWindow w;
    MProgressManager::AttachUITarget(w.Handle());
    auto work = [] {
        MProgress p(0, 10);
        p.SetText(L"worker text");
        p.Increment(5);
    };
    std::thread(work).join();
    // Messages from another thread wait until this thread pumps them, so without pumping the empty
    // result would prove nothing.
    hvn::win::PumpMessages();
    EXPECT_TRUE(w.Got().empty());

    MProgressManager::SetProcessOnlyCurrentThreadWindows(false);
    std::thread(work).join(); // the worker's level and its text are gone before the window runs
    hvn::win::PumpMessages();
    const std::vector<Msg> expected = {
        {kText, 0, 0, L""}, {kBegin, 0, 0, L""}, {kText, 0, 0, L"worker text"}, {kPosition, 0, 50, L""},
        {kEnd, 0, 0, L""},
    };
    EXPECT_EQ(w.Got(), expected);
}

TEST_F(MProgressBars, PointerStack)
{
    auto stack = MProgress::GetProgressPointers();
    EXPECT_EQ(stack.size(), 0u);
    // Unlike std::vector, the stack may be asked for its last element while empty and answers
    // null.
    EXPECT_EQ(stack.back(), nullptr);
    stack.pop_back(); // nothing to remove
    // Bars that have not begun are not on the stack, so the test controls its content alone.
    MProgress a(0, 1, false), b(0, 1, false);
    stack.push_back(&a);
    // The object and the static functions work on the same stack: an entry pushed here is counted
    // by stack.size() below.
    MProgressManager::push_back(&b);
    EXPECT_EQ(stack.size(), 2u);
    EXPECT_EQ(MProgressManager::back(), &b);
    MProgressManager::pop_back();
    EXPECT_EQ(stack.back(), &a);
    stack.pop_back();
    EXPECT_EQ(stack.size(), 0u);
}

TEST_F(MProgressBars, UpdateHookSeesEachNewPercentage)
{
    struct Hooked : MProgress {
        using MProgress::MProgress;
        std::vector<int32_t> seen;
        void _OnActualUpdate(int32_t p) override { seen.push_back(p); }
    } p(0, 4);
    p.Increment();
    p.SetCurrentPosition(1); // same percentage
    p.Increment(2);
    // 1 of 4 is 25 and 3 of 4 is 75; setting position 1 again does not call the hook.
    EXPECT_EQ(p.seen, (std::vector<int32_t>{25, 75}));
}

TEST_F(MProgressBars, HugePositionsDoNotOverflow)
{
    ProgressWindow w;
    MProgressManager::AttachUITarget(w.Handle());
    MProgress p(0, 1e-300);
    w.Take();
    // The quotient exceeds even the range of double. It has to be limited before the conversion to
    // int32_t, because converting an out-of-range double is undefined behaviour.
    p.Increment(1e300);
    auto got = w.Got();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, INT32_MAX);
}

} // namespace
