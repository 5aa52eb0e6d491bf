/*
 * Checks how progress calls made through IStatusCallback's static functions become MProgress
 * objects, and how MProgressTimer writes its step lines. Constructing the adapter publishes it as
 * the listener; each begin then pushes a progress for the calling thread, and each end pops it.
 * Position messages are caught by a recording window and timer lines by LinesWindow, which is
 * reached through the shared log plug-in. Tests that depend on time use a virtual clock, so their
 * expected values are exact.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "base/logging/ILogWnd.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MProgressTimer.h"
#include "base/logging/MStatusCallbackToMProgressImpl.h"
#include "common/progress/MProgress.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/RecordingWindow.h"

namespace {

class LinesWindow : public ILogWnd {
public:
    LONG GetShow() const override { return 0; }
    void SetShow(LONG) override {}
    DWORD AddLog(const MLogPlugIn&, LONG, const wchar_t* text) override
    {
        lines.emplace_back(text);
        return 0;
    }
    void ClearAll() override { lines.clear(); }
    std::vector<std::wstring> lines;
};

TEST(StatusAdapter, ThreadsKeepTheirOwnStacks)
{
    MStatusCallbackToMProgressImpl adapter;
    // An adapter is listening, but without a begin on this thread there is nothing to move, so
    // both calls return false.
    EXPECT_FALSE(IStatusCallback::STATUS_INC(1));
    EXPECT_FALSE(IStatusCallback::STATUS_COUNT(1));
    IStatusCallback::STATUS_END(); // nothing begun: ignored

    // The barrier forces the two progresses to overlap. Run one after the other, the threads would
    // pass even with a single shared stack.
    std::barrier sync(2);
    // Each thread writes only its own element and the values are read after both joins, so no lock
    // is needed.
    double seen[2] = {-1, -1};
    auto worker = [&](int index, double step) {
        IStatusCallback::STATUS_BEGIN(0.0, 100.0, L"worker %d", index);
        sync.arrive_and_wait(); // both have begun
        EXPECT_TRUE(IStatusCallback::STATUS_INC(step));
        sync.arrive_and_wait(); // both have moved
        seen[index] = adapter.CurrentProgress()->GetPosition();
        EXPECT_EQ(adapter.CurrentProgress()->GetText(), L"worker " + std::to_wstring(index));
        IStatusCallback::STATUS_END();
        EXPECT_EQ(adapter.CurrentProgress(), nullptr);
    };
    std::thread a(worker, 0, 10.0), b(worker, 1, 30.0);
    a.join();
    b.join();
    EXPECT_DOUBLE_EQ(seen[0], 10.0);
    EXPECT_DOUBLE_EQ(seen[1], 30.0);
}

TEST(StatusAdapter, NestedBeginsOnOneThread)
{
    MStatusCallbackToMProgressImpl adapter;
    IStatusCallback::STATUS_BEGIN(0.0, 10.0, L"outer");
    MProgress* outer = adapter.CurrentProgress();
    ASSERT_NE(outer, nullptr);
    // A begin without text is valid; the cast gives the null its string pointer type.
    IStatusCallback::STATUS_BEGIN(0.0, 4.0, static_cast<const wchar_t*>(nullptr));
    MProgress* inner = adapter.CurrentProgress();
    ASSERT_NE(inner, outer);
    // The count moves the innermost progress only, and the matching end brings the outer one back
    // as the same object.
    EXPECT_TRUE(IStatusCallback::STATUS_COUNT(3));
    EXPECT_DOUBLE_EQ(inner->GetPosition(), 3.0);
    IStatusCallback::STATUS_END();
    EXPECT_EQ(adapter.CurrentProgress(), outer);
    IStatusCallback::STATUS_END();
    EXPECT_EQ(adapter.CurrentProgress(), nullptr);
}

TEST(StatusAdapter, DestructorWithdrawsOnlyItself)
{
    // Held by raw pointer so that it can be destroyed while the second adapter, created later, is
    // still listening.
    auto* first = new MStatusCallbackToMProgressImpl;
    MStatusCallbackToMProgressImpl second;
    delete first; // the published listener is the second one
    IStatusCallback::STATUS_BEGIN(0.0, 1.0, L"x");
    EXPECT_NE(second.CurrentProgress(), nullptr);
    IStatusCallback::STATUS_END();
    second.StopListen();
    EXPECT_FALSE(IStatusCallback::HasInstance());
}

// A step that only asks whether to stop still lets the progress window take its input (a
// Cancel click) at a bounded interval, by its position sent again.
TEST(StatusAdapter, AskingWhetherToStopRefreshesTheWindowWhenDue)
{
    hvn::win::VirtualClockScope clock;
    MStatusCallbackToMProgressImpl adapter;
    // First and last message are the same, so position messages are the only ones recorded.
    hvn::win::RecordingWindow window(MProgressManager::WM_PROGRESS_POSITION, MProgressManager::WM_PROGRESS_POSITION);
    // UI targets are static and outlive a test; they are reset here and again at the end, so this
    // window does not stay attached after it is gone.
    MProgressManager::ResetUITargets();
    MProgressManager::AttachUITarget(window.Handle());
    IStatusCallback::STATUS_BEGIN(0.0, 100.0, L"slow");
    EXPECT_TRUE(IStatusCallback::STATUS_COUNT(30));
    EXPECT_EQ(window.Take().size(), 1u);
    std::vector<LPARAM> sent;
    // Twenty questions 10 ms apart cover 200 ms, and a refresh is due every 50 ms, which makes
    // four messages. The one sent by the count itself was already taken above.
    for (int ask = 0; ask < 20; ++ask) {
        hvn::win::AdvanceVirtualClock(10);
        EXPECT_FALSE(IStatusCallback::STATUS_GET_ABORT());
        for (const hvn::win::RecordedMessage& m : window.Take())
            sent.push_back(m.lParam);
    }
    EXPECT_EQ(sent, (std::vector<LPARAM>{30, 30, 30, 30})) << "every 50 ms over 200 ms, the percentage kept";
    IStatusCallback::STATUS_END();
    MProgressManager::ResetUITargets();
}

TEST(ProgressTimer, StepLinesUseTheProcessClock)
{
    hvn::win::VirtualClockScope clock;
    LinesWindow window;
    MLogManager manager;
    ASSERT_TRUE(manager.OpenLogWnd(&window));
    MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_WND, 15);

    MProgressTimer timer(false);
    timer.StepStarted(L"off");
    timer.StepComplete(L"off");
    EXPECT_TRUE(window.lines.empty());
    // The clock has not moved yet, so times count from 0 here. A step is measured from the last
    // completed step, not from its own start: b starts and ends at 4.0 s, yet reports 4.0 - 1.5 =
    // 2.5 s. The final line reports the whole 4.0 s.
    timer.Enable();
    clock.Advance(1500);
    timer.StepComplete(L"a");
    clock.Advance(2500);
    timer.StepStarted(L"b");
    timer.StepComplete(L"b");
    timer.Complete(L"all");
    const std::vector<std::wstring> expected{L"Done a in 1.500000 s.", L"Started b, t = 4.000000.",
                                             L"Done b in 2.500000 s.", L"Done all in 4.000000 s."};
    EXPECT_EQ(window.lines, expected);
    manager.CloseLogWnd();
}

} // namespace
