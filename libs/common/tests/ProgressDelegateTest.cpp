#include "common/progress/ProgressDelegateLego.h"
#include "common/progress/ProgressDelegateProvider.h"
#include "common/progress/ProgressReporter.h"

#include <gtest/gtest.h>

#include "ProgressTestSupport.h"
#include "platform/win/system/Clock.h"

using namespace progress_test;

namespace {

class ProgressDelegates : public ::testing::Test {
protected:
    hvn::win::VirtualClockScope clock;
};

TEST_F(ProgressDelegates, StubIsOneInstanceWithBaseBehaviour)
{
    auto a = ProgressDelegateProvider::GetStubDelegate();
    auto b = ProgressDelegateProvider::GetStubDelegate();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_FALSE(a->IsProgressCanceled());
}

TEST_F(ProgressDelegates, ProviderIsAskedOnlyForAnEmptyDelegate)
{
    int asked = 0;
    auto provided = MakeRecorder();
    ProviderScope scope([&](const ProgressInfo&) {
        ++asked;
        return boost::shared_ptr<IProgressDelegate>(provided);
    });
    auto explicitDelegate = MakeRecorder();
    {
        IncrementalProgress p(explicitDelegate, "explicit", 10, false);
        p.IncValue();
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(explicitDelegate->Count("start"), 1);
    {
        IncrementalProgress p(boost::shared_ptr<IProgressDelegate>(), "provided", 10, false);
        p.IncValue();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(provided->Count("start"), 1);
    EXPECT_EQ(provided->Count("finish"), 1);
}

TEST_F(ProgressDelegates, ProviderSeesTheInitialInformation)
{
    struct Case {
        uint64_t maxValue;
        double completeness;
    } cases[] = {{0, -1.0}, {1, 0.0}, {5000000000ull, 0.0}};
    for (const auto& c : cases) {
        std::vector<Event> seen;
        ProviderScope scope([&](const ProgressInfo& info) {
            seen.push_back(Event{"provide", info.GetProgressId(), info.GetProgressMaxValue(),
                                 info.IsProgressAllowToCancel(), info.GetProgressCompleteness()});
            return boost::shared_ptr<IProgressDelegate>();
        });
        { IncrementalProgress p("job", c.maxValue, true, boost::shared_ptr<IProgressDelegate>()); }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, "job");
        EXPECT_EQ(seen[0].maxValue, c.maxValue);
        EXPECT_TRUE(seen[0].allowToCancel);
        EXPECT_EQ(seen[0].completeness, c.completeness);
    }
}

// Without a provider, or with one that answers empty, nobody listens: the stub.
TEST_F(ProgressDelegates, EmptyDelegateWithoutListenerGetsTheStub)
{
    ProgressDelegateProvider::ProviderFunction providers[] = {
        ProgressDelegateProvider::ProviderFunction(),
        [](const ProgressInfo&) { return boost::shared_ptr<IProgressDelegate>(); },
    };
    for (const auto& provider : providers) {
        ProviderScope scope(provider);
        IncrementalProgress p(boost::shared_ptr<IProgressDelegate>(), "quiet", 10, true);
        p.IncValue();
        p.SendNotification("note", 1);
        EXPECT_FALSE(p.IsAborted());
        // A nested progress under the stub is stub-delegated too, and cancel answers as the parent.
        IncrementalProgress child(p.CreateNestedReporter(0.5), "child", 4, true);
        ++child;
        EXPECT_FALSE(child.IsAborted());
    }
}

TEST_F(ProgressDelegates, LegoCallsOnlyTheHandlersThatAreSet)
{
    auto lego = ProgressDelegateLego::Create();
    std::vector<std::string> calls;
    lego->SetHandlerOnStart([&](const ProgressInfo& i) { calls.push_back("start " + i.GetProgressId()); });
    lego->SetHandlerOnFinish([&](const ProgressInfo& i) {
        calls.push_back("finish " + std::to_string(i.GetProgressCompleteness()));
    });
    lego->SetHandlerOnNotify([&](const std::string& name, const boost::any& v) {
        calls.push_back("notify " + name + " " + std::to_string(boost::any_cast<int>(v)));
    });
    {
        IncrementalProgress p(lego, "lego", 2, false);
        p.SendNotification("n", 7);
        p.IncValue(); // no advance handler: nothing
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"start lego", "notify n 7", "finish 1.000000"}));

    // Emptying a handler stops it.
    lego->SetHandlerOnStart(ProgressDelegateLego::Handler());
    calls.clear();
    { IndeterminateProgress p(lego, "again", false); }
    EXPECT_EQ(calls, (std::vector<std::string>{"finish 1.000000"}));
}

TEST_F(ProgressDelegates, LegoWithoutNestingHandlerNestsIntoTheStub)
{
    auto lego = ProgressDelegateLego::Create();
    auto stub = ProgressDelegateProvider::GetStubDelegate();
    IncrementalProgress parent(lego, "p", 10, false);
    auto info = static_cast<IProgressDelegate*>(lego.get());
    // Asked directly it answers the stub instance, not an empty pointer.
    struct Probe : Private::IProgressInfo {
        std::string id = "x";
        const std::string& GetId() const override { return id; }
        uint64_t GetMaxValue() const override { return 0; }
        bool GetAllowToCancel() const override { return false; }
        double GetCompleteness() const override { return -1.0; }
    } probe;
    EXPECT_EQ(info->OnProgressNesting(probe).get(), stub.get());

    int advances = 0;
    lego->SetHandlerOnAdvance([&](const ProgressInfo&) { ++advances; });
    {
        IncrementalProgress child(parent.CreateNestedReporter(0.5), "c", 2, false);
        child.IncValue(); // a stub child signals its parent's observer through the chain
    }
    EXPECT_GE(advances, 1);
}

TEST_F(ProgressDelegates, LegoCancelStaysOn)
{
    auto lego = ProgressDelegateLego::Create();
    EXPECT_FALSE(lego->IsProgressCanceled());
    lego->TurnCancelFlagOn();
    EXPECT_TRUE(lego->IsProgressCanceled());
    IncrementalProgress p(lego, "c", 3, true);
    EXPECT_TRUE(p.IsAborted());
    EXPECT_TRUE(lego->IsProgressCanceled());
}

TEST_F(ProgressDelegates, StartAndFinishInformation)
{
    struct Case {
        uint64_t maxValue;
        bool allow;
        bool cancel;
        uint64_t value;
        double startCompleteness;
        double finishCompleteness;
    } cases[] = {
        {4, true, false, 1, 0.0, 1.0},
        {4, true, true, 1, 0.0, 0.25},  // the value reached, not 1.0
        {4, false, true, 1, 0.0, 1.0},  // not cancellable: ends normally
        {0, true, false, 0, -1.0, 1.0},
        {0, true, true, 0, -1.0, -1.0},
    };
    for (const auto& c : cases) {
        auto d = MakeRecorder();
        {
            IncrementalProgress p(d, "info", c.maxValue, c.allow);
            p.SetValue(c.value);
            d->cancel = c.cancel;
        }
        ASSERT_EQ(d->events.front().kind, "start");
        EXPECT_EQ(d->events.front().completeness, c.startCompleteness);
        EXPECT_EQ(d->events.front().allowToCancel, c.allow);
        const Event* f = d->Last("finish");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->id, "info");
        EXPECT_EQ(f->maxValue, c.maxValue);
        EXPECT_FALSE(f->allowToCancel);
        EXPECT_DOUBLE_EQ(f->completeness, c.finishCompleteness) << c.maxValue << " " << c.cancel;
    }
}

TEST_F(ProgressDelegates, DestructorPollsCancelOnceMore)
{
    auto d = MakeRecorder();
    {
        IncrementalProgress p(d, "late", 10, true);
        p.SetValue(5);
        d->cancel = true; // never asked by the operation
    }
    EXPECT_DOUBLE_EQ(d->Last("finish")->completeness, 0.5);
    EXPECT_EQ(d->polls.load(), 1);
}

TEST_F(ProgressDelegates, NotCancellableIsNeverPolled)
{
    auto d = MakeRecorder();
    d->cancel = true;
    {
        IncrementalProgress p(d, "fixed", 10, false);
        EXPECT_FALSE(p.IsAborted());
        EXPECT_FALSE(p.IsCanceled());
    }
    EXPECT_EQ(d->polls.load(), 0);
}

TEST_F(ProgressDelegates, IndeterminateReportsNoFraction)
{
    auto d = MakeRecorder();
    {
        IndeterminateProgress p(d, "spin", false);
        p.Pulse();
        clock.Advance(101);
        p.Pulse();
    }
    ASSERT_EQ(d->Count("advance"), 2);
    for (const auto& e : d->events) {
        if (e.kind == "advance") {
            EXPECT_EQ(e.maxValue, 0u);
            EXPECT_EQ(e.completeness, -1.0);
        }
    }
    EXPECT_EQ(d->Last("finish")->completeness, 1.0);
}

TEST_F(ProgressDelegates, IncrementalWithMaximumZeroOnlyPulses)
{
    auto d = MakeRecorder();
    {
        IncrementalProgress p(d, "zero", 0, false);
        p.SetValue(5);
        p += 3;
        ++p;
        p = 9;
    }
    ASSERT_EQ(d->Count("advance"), 1); // throttled pulses
    EXPECT_EQ(d->Last("advance")->completeness, -1.0);
}

TEST_F(ProgressDelegates, ThrowingFinishListenerDoesNotEscape)
{
    auto lego = ProgressDelegateLego::Create();
    lego->SetHandlerOnFinish([](const ProgressInfo&) { throw std::runtime_error("listener"); });
    EXPECT_NO_THROW({ IncrementalProgress p(lego, "t", 1, false); });
}

TEST_F(ProgressDelegates, StartListenerExceptionLeavesTheConstructor)
{
    auto lego = ProgressDelegateLego::Create();
    int finishes = 0;
    lego->SetHandlerOnStart([](const ProgressInfo&) { throw std::runtime_error("start"); });
    lego->SetHandlerOnFinish([&](const ProgressInfo&) { ++finishes; });
    EXPECT_THROW({ IncrementalProgress p(lego, "t", 1, false); }, std::runtime_error);
    EXPECT_EQ(finishes, 0);
}

} // namespace
