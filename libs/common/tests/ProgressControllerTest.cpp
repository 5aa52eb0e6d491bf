/*
 * Tests nested progress reporting through IncrementalProgress and the controllers beneath it. A
 * reporter starts its progress in the constructor and ends it in the destructor, so inner braces
 * and reset calls in these tests mark the moment a progress ends. CreateNestedReporter gives a
 * delegate that stands for a fraction of the parent's range, and a child started on it pays that
 * share upwards. Recorders from MakeRecorder act as listeners: they log events, answer cancel
 * requests and choose the listeners of nested progresses. Controllers pass through startup,
 * reporting and finished modes and reject calls that do not fit the current one.
 */
#include "common/progress/ProgressController.h"
#include "common/progress/ProgressReporter.h"

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ProgressTestSupport.h"
#include "platform/win/system/Clock.h"

using namespace progress_test;

namespace {

class ProgressControllers : public ::testing::Test {
protected:
    hvn::win::VirtualClockScope clock;
};

// Runs the callable and returns the text of the exception it throws. The text for a run without
// one differs from the expected messages, so a missing exception fails the comparison. Something
// thrown that is not a std::exception passes through.
template <class F>
std::string MessageOf(F f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

TEST_F(ProgressControllers, NestedFractionRange)
{
    // The fourth fraction is the next double above 1.0, so a rounding error of that size is
    // tolerated while 1.000001 is not. NaN compares false with every bound, so a check has to
    // reject it without relying on "too low" or "too high".
    struct Case {
        double fraction;
        bool accepted;
    } cases[] = {
        {0.0, true}, {0.5, true}, {1.0, true}, {1.0 + 2.220446049250313e-16, true},
        {-0.000001, false}, {1.000001, false}, {-1.0, false}, {std::nan(""), false},
    };
    auto d = MakeRecorder();
    IncrementalProgress parent(d, "p", 100, false);
    for (const auto& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(parent.CreateNestedReporter(c.fraction)) << c.fraction;
        } else {
            EXPECT_EQ(MessageOf([&] { parent.CreateNestedReporter(c.fraction); }),
                      "nested progress percentage is out of range")
                << c.fraction;
            EXPECT_THROW(parent.PreStartNestedProgress(c.fraction), std::invalid_argument);
        }
    }
}

// The share is the parent's maximum times the fraction, rounded; a child that ends normally
// pays all of it.
TEST_F(ProgressControllers, ShareOfTheParentRange)
{
    // 1000 * 0.3333 = 333.3 gives a share of 333, 1000 * 0.0005 = 0.5 is rounded up to 1, and 0.4
    // becomes 0. A share of 0 leaves the parent unmoved even when the child ends normally.
    struct Case {
        uint64_t parentMax;
        double fraction;
        double parentCompleteness;
    } cases[] = {
        {1000, 0.3333, 0.333}, {1000, 0.0005, 0.001}, {1000, 0.0004, 0.0}, {100, 0.5, 0.5}, {1000, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        auto d = MakeRecorder();
        IncrementalProgress parent(d, "p", c.parentMax, false);
        {
            // The child takes one step of seven; the rest of its share is paid when it goes out of
            // scope at the closing brace.
            IncrementalProgress child(parent.CreateNestedReporter(c.fraction), "c", 7, false);
            child.IncValue();
        }
        ASSERT_NE(d->live, nullptr);
        EXPECT_DOUBLE_EQ(d->live->GetProgressCompleteness(), c.parentCompleteness) << c.fraction;
    }
}

TEST_F(ProgressControllers, ShareIsTakenFromTheParentAtChildStart)
{
    auto d = MakeRecorder();
    IncrementalProgress parent(d, "p", 200, false);
    auto nested = parent.CreateNestedReporter(0.25);
    { IncrementalProgress child(nested, "c", 1, false); }
    // The child ended without a single step, yet its whole share of 200 * 0.25 = 50 was paid, and
    // 50 of 200 is 0.25.
    EXPECT_DOUBLE_EQ(d->live->GetProgressCompleteness(), 0.25);
}

TEST_F(ProgressControllers, NestedDelegateServesOneReporterOnly)
{
    auto d = MakeRecorder();
    auto childListener = MakeRecorder();
    // The callback supplies the listener to which a nested progress reports.
    d->nesting = [&](const ProgressInfo&) { return childListener; };
    IncrementalProgress parent(d, "p", 10, false);
    auto nested = parent.CreateNestedReporter(0.5);
    {
        IncrementalProgress first(nested, "first", 4, false);
        // The refusal comes from the constructor. An object whose constructor throws is not
        // destroyed, so no finish event for the second progress can follow.
        EXPECT_EQ(MessageOf([&] { IncrementalProgress second(nested, "second", 4, false); }),
                  "illegal access to progress controller in the current mode");
        first.SetValue(2);
    }
    // The first progress went on undisturbed; the second never started.
    EXPECT_EQ(childListener->Count("start"), 1);
    EXPECT_EQ(childListener->Count("finish"), 1);
    EXPECT_EQ(childListener->events.front().id, "first");
    // The first progress stood at 2 of 4 when its scope closed; a normal end is reported as
    // complete.
    EXPECT_EQ(childListener->Last("finish")->completeness, 1.0);
    // Used up, it still refuses.
    EXPECT_THROW({ IncrementalProgress again(nested, "again", 1, false); }, std::logic_error);
}

TEST_F(ProgressControllers, UnusedNestedDelegateChangesNothing)
{
    auto d = MakeRecorder();
    {
        IncrementalProgress parent(d, "p", 10, false);
        auto nested = parent.CreateNestedReporter(0.5);
        parent.SetValue(3);
        // The unused nested delegate holds back nothing of the parent's range: 3 of 10 is 0.3.
        EXPECT_DOUBLE_EQ(d->live->GetProgressCompleteness(), 0.3);
    }
    EXPECT_EQ(d->Last("finish")->completeness, 1.0);
}

// A listener's cancel reaches its own progress and the direct parent, not the grandparent.
TEST_F(ProgressControllers, CancelTravelsOneLevelUp)
{
    auto gd = MakeRecorder(), pd = MakeRecorder(), cd = MakeRecorder(), sd = MakeRecorder();
    gd->nesting = [&](const ProgressInfo&) { return pd; };
    int pn = 0;
    // Gives the first nested progress one listener and the second another, so child and sibling
    // can answer differently.
    pd->nesting = [&](const ProgressInfo&) -> boost::shared_ptr<IProgressDelegate> {
        return pn++ == 0 ? cd : sd;
    };
    IncrementalProgress grand(gd, "g", 10, true);
    IncrementalProgress parent(grand.CreateNestedReporter(0.5), "p", 10, true);
    IncrementalProgress child(parent.CreateNestedReporter(0.5), "c", 10, true);
    IncrementalProgress sibling(parent.CreateNestedReporter(0.5), "s", 10, true);

    EXPECT_FALSE(child.IsAborted());
    cd->cancel = true;
    // The child is asked first, so its listener's answer has been read before the others are
    // asked. The sibling's own listener does not cancel; the sibling is stopped through the shared
    // parent.
    struct Row {
        const IncrementalProgress* progress;
        bool canceled;
    } rows[] = {{&child, true}, {&parent, true}, {&sibling, true}, {&grand, false}};
    for (const auto& r : rows)
        EXPECT_EQ(r.progress->IsAborted(), r.canceled);
}

TEST_F(ProgressControllers, CancelFromAboveAndNonCancellableChildren)
{
    auto pd = MakeRecorder(), fixedListener = MakeRecorder();
    int n = 0;
    pd->nesting = [&](const ProgressInfo&) -> boost::shared_ptr<IProgressDelegate> {
        // The first child listens but may not be cancelled; the second has no listener.
        return n++ == 0 ? fixedListener : boost::shared_ptr<IProgressDelegate>();
    };
    IncrementalProgress parent(pd, "p", 10, true);
    IncrementalProgress fixed(parent.CreateNestedReporter(0.5), "fixed", 10, false);
    IncrementalProgress stubbed(parent.CreateNestedReporter(0.5), "stubbed", 10, true);
    EXPECT_FALSE(stubbed.IsAborted());
    pd->cancel = true;
    EXPECT_TRUE(stubbed.IsAborted()); // answers as its parent
    EXPECT_TRUE(parent.IsAborted());
    // A progress that may not be canceled ignores its parent's cancel as well, and its listener is
    // not even asked.
    EXPECT_FALSE(fixed.IsAborted());
    EXPECT_EQ(fixedListener->polls.load(), 0);
}

TEST_F(ProgressControllers, ChildOfNonCancellableParentIsNotCancellable)
{
    auto pd = MakeRecorder(), cd = MakeRecorder();
    pd->nesting = [&](const ProgressInfo&) { return cd; };
    IncrementalProgress parent(pd, "p", 10, false);
    {
        // The child asks to be cancellable, but the parent's refusal prevails, and the start event
        // already tells the listener so.
        IncrementalProgress child(parent.CreateNestedReporter(0.5), "c", 10, true);
        cd->cancel = true;
        EXPECT_FALSE(child.IsAborted());
    }
    EXPECT_FALSE(cd->events.front().allowToCancel);
}

TEST_F(ProgressControllers, ChildCannotStartAfterItsParentEnded)
{
    auto d = MakeRecorder(), cd = MakeRecorder();
    d->nesting = [&](const ProgressInfo&) { return cd; };
    // Declared outside the block so that the nested delegate outlives the parent it came from.
    boost::shared_ptr<IProgressDelegate> nested;
    {
        IncrementalProgress parent(d, "p", 10, false);
        nested = parent.CreateNestedReporter(0.5);
    }
    EXPECT_EQ(MessageOf([&] { IncrementalProgress child(nested, "late", 4, true); }),
              "illegal access to progress controller in the current mode");
    // The refusal comes before the child's listener hears of a start.
    EXPECT_EQ(cd->Count("start"), 0);
}

// Ending a parent before its child detaches the child: it goes on and ends without touching
// the parent's released parts.
TEST_F(ProgressControllers, ParentEndingFirstDetachesChildren)
{
    auto d = MakeRecorder(), cd = MakeRecorder();
    int n = 0;
    d->nesting = [&](const ProgressInfo&) -> boost::shared_ptr<IProgressDelegate> {
        return n++ == 0 ? cd : boost::shared_ptr<IProgressDelegate>();
    };
    // Held by pointers so that the parent can be ended while its children still run, which the
    // reverse order of destruction of plain locals would prevent.
    auto parent = std::make_unique<IncrementalProgress>(d, "p", 10, true);
    auto child = std::make_unique<IncrementalProgress>(parent->CreateNestedReporter(0.5), "c", 4, true);
    // A listener-less grandchild hands the parent's connection on as its children's signal target.
    auto quiet = std::make_unique<IncrementalProgress>(parent->CreateNestedReporter(0.5), "q", 4, true);
    auto grandchild = std::make_unique<IncrementalProgress>(quiet->CreateNestedReporter(0.5), "g", 4, true);
    parent.reset();
    // More time than the signal limit passes, so the next steps would try to signal upwards if a
    // link to the ended parent were left.
    clock.Advance(500);
    child->IncValue();
    grandchild->IncValue();
    clock.Advance(500);
    grandchild->IncValue();
    EXPECT_FALSE(child->IsAborted());
    // The remaining progresses end from the innermost outwards, so here the grandchild still has
    // its direct parent.
    grandchild.reset();
    quiet.reset();
    child.reset();
    EXPECT_EQ(cd->Count("finish"), 1);
}

TEST_F(ProgressControllers, ModeOperationsOutsideTheirModeThrow)
{
    auto controller = Private::ProgressController::Create(MakeRecorder(), "m", 5, false);
    // The mode is fetched anew after each transition, because a call that fits one mode is refused
    // in the next.
    auto& startup = controller->GetMode();
    EXPECT_THROW(startup.FinishReporting(nullptr, nullptr), std::logic_error);
    EXPECT_THROW(startup.CreateNested(0.5), std::logic_error);
    // StartReporting fills in both pointers, and the same two are handed back to FinishReporting.
    Private::IProgressReporter* connection = nullptr;
    Private::IProgressCancelFlag* flag = nullptr;
    controller->GetMode().StartReporting(connection, flag);
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(flag, nullptr);
    auto& reporting = controller->GetMode();
    EXPECT_THROW(reporting.SetId("x"), std::logic_error);
    EXPECT_THROW(reporting.SetMaxValue(1), std::logic_error);
    EXPECT_THROW(reporting.SetAllowToCancel(true), std::logic_error);
    EXPECT_THROW(reporting.StartReporting(connection, flag), std::logic_error);
    reporting.FinishReporting(connection, flag);
    auto& finished = controller->GetMode();
    EXPECT_THROW(finished.FinishReporting(nullptr, nullptr), std::logic_error);
    EXPECT_THROW(finished.CreateNested(0.5), std::logic_error);
    // The finished mode reports completion although no step of the five was taken.
    EXPECT_EQ(finished.GetCompleteness(), 1.0);
    EXPECT_FALSE(finished.GetAllowToCancel());
}

TEST_F(ProgressControllers, StopControllerChoice)
{
    auto listener = MakeRecorder();
    auto stub = ProgressDelegateProvider::GetStubDelegate();
    // An empty first argument makes a controller without a parent. It allows canceling only if
    // that is requested and there is a real listener to ask, which the stub is not.
    auto master = Private::ProgressStopController::Create({}, listener, true);
    auto stubParent = Private::ProgressStopController::Create({}, listener, false);
    EXPECT_TRUE(master->IsCancelAllowed());
    EXPECT_FALSE(stubParent->IsCancelAllowed());
    EXPECT_FALSE(Private::ProgressStopController::Create({}, stub, true)->IsCancelAllowed());

    // Shared where the child has nothing of its own to add.
    EXPECT_EQ(Private::ProgressStopController::Create(stubParent, listener, true), stubParent);
    EXPECT_EQ(Private::ProgressStopController::Create(master, stub, true), master);
    // This child must not follow the master's cancel, so it needs a controller of its own.
    auto fixed = Private::ProgressStopController::Create(master, listener, false);
    EXPECT_NE(fixed, master);
    EXPECT_FALSE(fixed->IsCancelAllowed());
    // A child with a listener of its own may be canceled separately from the master, so it cannot
    // share the master's controller either.
    auto nested = Private::ProgressStopController::Create(master, listener, true);
    EXPECT_NE(nested, master);
    EXPECT_TRUE(nested->IsCancelAllowed());
}

TEST_F(ProgressControllers, MasterKeepsTheFirstTrueAnswer)
{
    auto listener = MakeRecorder();
    auto master = Private::ProgressStopController::Create({}, listener, true);
    // A false answer is not kept: the listener is asked again on the next call.
    EXPECT_FALSE(master->IsCancelFlagOn());
    listener->cancel = true;
    EXPECT_TRUE(master->IsCancelFlagOn());
    // The listener takes its answer back, but the first true is final. The unchanged poll count
    // shows that it is no longer asked.
    listener->cancel = false;
    const int polls = listener->polls.load();
    EXPECT_TRUE(master->IsCancelFlagOn());
    EXPECT_EQ(listener->polls.load(), polls);
}

} // namespace
