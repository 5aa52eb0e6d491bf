/*
 * Tests how a ProgressConnection turns changes of its value into two flows: portions of its share
 * paid to a parent's value target, and signals to its own observer and a parent's signal target.
 * The fixture's Make wires a connection to recorders on either side, so a test sees each payment
 * and signal. Signals are limited by time, and the fixture therefore holds a virtual clock that
 * tests move forward themselves. The thread that created a connection matters: changes from
 * another thread are counted, but paid and shown later.
 */
#include "common/progress/ProgressConnection.h"

#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/system/Clock.h"

using namespace Private;

namespace {

// A parent as the nested connection sees it: records what it is paid and how it is signalled.
class RecordingParent : public ProgressConnection {
public:
    void IncValue() override {}
    void AddValue(uint64_t amount) override { paid.push_back(amount); }
    void SetValue(uint64_t) override {}
    void Pulse() override {}
    void SendNotification(const std::string&, const boost::any&) override {}
    void Finish(bool) override {}
    IProgressObserver* GetObserver() const override { return nullptr; }
    uint64_t GetMaxValue() const override { return 100; }
    double GetCompleteness() const override { return 0.0; }
    void Signal() override { ++signals; }
    void SignalNow() override { ++signalsNow; }
    ProgressConnection* GetChildSignalTarget() override { return this; }
    ProgressConnection* GetChildValueTarget() override { return this; }
    void DetachParent(const ProgressConnection*) override {}

    // One entry for each payment, in order, so that step sizes can be checked as well as the sum.
    // A decrease arrives as a wrapped unsigned number.
    std::vector<uint64_t> paid;
    // Counts requests that the receiver may throttle; signalsNow counts those meant to pass at
    // once.
    int signals = 0;
    int signalsNow = 0;
};

class CountingObserver : public IProgressObserver {
public:
    void NotifyAdvanced(const ProgressInfo&) override { ++advanced; }
    void NotifyMessage(const std::string& name, const boost::any&) override { messages.push_back(name); }
    int advanced = 0;
    std::vector<std::string> messages;
};

// Any ProgressInfo will do as the signal argument; the observer does not read it here.
struct DummyInfo : IProgressInfo {
    std::string id;
    const std::string& GetId() const override { return id; }
    uint64_t GetMaxValue() const override { return 0; }
    bool GetAllowToCancel() const override { return false; }
    double GetCompleteness() const override { return 0; }
};

class ProgressConnections : public ::testing::Test {
protected:
    // A null target or observer leaves that side unconnected. The connection gets plain pointers,
    // so tests declare observers and parents before it to make them outlive it.
    std::unique_ptr<ProgressConnection> Make(uint64_t maxValue, uint64_t share, ProgressConnection* valueTarget,
                                             ProgressConnection* signalTarget, IProgressObserver* observer)
    {
        ProgressConnectionSignalingArgs s;
        s.observer = observer;
        s.signalArgument = observer ? &info : nullptr;
        s.parentSignalTarget = signalTarget;
        ProgressConnectionValueArgs v;
        v.maxValue = maxValue;
        v.share = share;
        v.parentValueTarget = valueTarget;
        return ProgressConnection::Create(s, v);
    }

    hvn::win::VirtualClockScope clock;
    DummyInfo info;
};

TEST_F(ProgressConnections, WithoutMaximumEveryChangeIsAPulse)
{
    CountingObserver o;
    auto c = Make(0, 0, nullptr, nullptr, &o);
    EXPECT_EQ(c->GetMaxValue(), 0u);
    // Without a maximum there is nothing to divide by, and -1 stands for unknown. Children get no
    // value target for the same reason.
    EXPECT_EQ(c->GetCompleteness(), -1.0);
    EXPECT_EQ(c->GetChildValueTarget(), nullptr);
    c->SetValue(5);
    // A signal needs more than 100 ms since the last one, so 101 lets each of the three changes
    // through.
    clock.Advance(101);
    c->AddValue(5);
    clock.Advance(101);
    c->IncValue();
    EXPECT_EQ(o.advanced, 3);
    EXPECT_EQ(c->GetCompleteness(), -1.0);
}

TEST_F(ProgressConnections, SharePaidInTruncatedSteps)
{
    RecordingParent parent;
    // A step is worth 40 / 3 = 13.33. The fraction cut off is carried over, so the third payment
    // reaches 14 and the sum is exactly 40.
    auto c = Make(3, 40, &parent, nullptr, nullptr);
    c->IncValue();
    c->IncValue();
    c->IncValue();
    EXPECT_EQ(parent.paid, (std::vector<uint64_t>{13, 13, 14}));
    c->Finish(false);
    EXPECT_EQ(parent.paid.size(), 3u); // nothing left to pay
}

TEST_F(ProgressConnections, FinishPaysTheRemainderUnlessCanceled)
{
    // One step of three pays 13 of 40; a normal end adds the missing 27, a canceled one leaves the
    // parent where it is.
    struct Case {
        bool canceled;
        std::vector<uint64_t> paid;
    } cases[] = {{true, {13}}, {false, {13, 27}}};
    for (const auto& k : cases) {
        RecordingParent parent;
        auto c = Make(3, 40, &parent, nullptr, nullptr);
        c->IncValue();
        c->Finish(k.canceled);
        EXPECT_EQ(parent.paid, k.paid) << k.canceled;
    }
}

TEST_F(ProgressConnections, SmallStepsAccumulateUntilWorthAUnit)
{
    RecordingParent parent;
    // A step is worth 3 / 1000 of a unit, so most steps pay nothing, and a payment is made only
    // once a whole unit has gathered.
    auto c = Make(1000, 3, &parent, nullptr, nullptr);
    for (int i = 0; i < 1000; ++i)
        c->IncValue();
    uint64_t sum = 0;
    for (uint64_t p : parent.paid)
        sum += p;
    EXPECT_EQ(sum, 3u);
    EXPECT_EQ(parent.paid.size(), 3u);
}

TEST_F(ProgressConnections, SetValueDownwardsLowersTheParent)
{
    RecordingParent parent;
    auto c = Make(10, 100, &parent, nullptr, nullptr);
    // 6 of 10 pays 60 of the 100; going back to 2 takes 4 * 10 = 40 away again.
    c->SetValue(6);
    c->SetValue(2);
    ASSERT_EQ(parent.paid.size(), 2u);
    EXPECT_EQ(parent.paid[0], 60u);
    EXPECT_EQ(static_cast<int64_t>(parent.paid[1]), -40);
}

TEST_F(ProgressConnections, ValueAboveMaximumIsClampedButPaidAtFinish)
{
    RecordingParent parent;
    auto c = Make(10, 100, &parent, nullptr, nullptr);
    // The value is 5 above the maximum. The parent gets no more than the full 100 for now, and
    // Finish adds 5 * 100 / 10 = 50.
    c->SetValue(15);
    EXPECT_EQ(c->GetCompleteness(), 1.0);
    EXPECT_EQ(parent.paid, (std::vector<uint64_t>{100}));
    c->Finish(false);
    EXPECT_EQ(parent.paid, (std::vector<uint64_t>{100, 50})); // the scaled excess
}

TEST_F(ProgressConnections, CounterWidthFollowsTheMaximum)
{
    // A maximum that fits into 32 bits gets a 32-bit counter, in which adding 2^32 wraps round to
    // 0. From 2^32 upwards the counter is wider and keeps the amount.
    struct Case {
        uint64_t maxValue;
        double completeness; // after AddValue(2^32)
    } cases[] = {{4294967295ull, 0.0}, {4294967296ull, 1.0}, {8589934592ull, 0.5}};
    for (const auto& k : cases) {
        auto c = Make(k.maxValue, 0, nullptr, nullptr, nullptr);
        c->AddValue(4294967296ull);
        EXPECT_DOUBLE_EQ(c->GetCompleteness(), k.completeness) << k.maxValue;
        EXPECT_EQ(c->GetMaxValue(), k.maxValue);
    }
    // The 32-bit counter takes the low 32 bits of a value.
    auto c = Make(100, 0, nullptr, nullptr, nullptr);
    c->SetValue(4294967296ull + 50);
    EXPECT_DOUBLE_EQ(c->GetCompleteness(), 0.5);
}

TEST_F(ProgressConnections, OtherThreadsCountButPayOnlyAtFinish)
{
    CountingObserver o;
    RecordingParent parent;
    auto c = Make(100, 50, &parent, nullptr, &o);
    // The thread is joined at once, so the checks below see its finished work and do not race with
    // it.
    std::thread([&] {
        for (int i = 0; i < 40; ++i)
            c->IncValue();
        c->SendNotification("worker", 1);
        c->Pulse();
        EXPECT_EQ(c->GetChildSignalTarget(), nullptr);
    }).join();
    EXPECT_EQ(o.advanced, 0);
    EXPECT_TRUE(o.messages.empty());
    EXPECT_TRUE(parent.paid.empty());
    EXPECT_EQ(c->GetCompleteness(), 0.0);
    // The creating thread's next change shows it all.
    c->IncValue();
    EXPECT_DOUBLE_EQ(c->GetCompleteness(), 0.41);
    // 41 of 100 steps are worth 20.5 of the 50; 20 is paid now and Finish pays the other 30.
    EXPECT_EQ(parent.paid, (std::vector<uint64_t>{20}));
    c->Finish(false);
    EXPECT_EQ(parent.paid, (std::vector<uint64_t>{20, 30}));
}

TEST_F(ProgressConnections, SignalsAreThrottledPerConnection)
{
    CountingObserver o;
    auto c = Make(1000, 0, nullptr, nullptr, &o);
    c->IncValue();
    EXPECT_EQ(o.advanced, 1); // the first change signals at once
    clock.Advance(100);
    c->IncValue();
    EXPECT_EQ(o.advanced, 1); // not more than 100 ms
    clock.Advance(1);
    c->IncValue();
    EXPECT_EQ(o.advanced, 2);
    // No time has passed since the last signal, so notifications are not subject to the throttle.
    c->SendNotification("n", 1);
    EXPECT_EQ(o.messages, (std::vector<std::string>{"n"}));
}

TEST_F(ProgressConnections, PayingChangeSignalsOnlyItsOwnObserver)
{
    CountingObserver o;
    RecordingParent parent;
    auto c = Make(10, 10, &parent, &parent, &o);
    c->IncValue(); // pays 1: own (throttled) signal only
    EXPECT_EQ(o.advanced, 1);
    // The parent learns of a paying change through AddValue, so it gets no signal on top.
    EXPECT_EQ(parent.signalsNow, 0);
    EXPECT_EQ(parent.signals, 0);
    clock.Advance(200);
    c->Pulse(); // a change that pays nothing: own signal, then the parent at once
    EXPECT_EQ(o.advanced, 2);
    EXPECT_EQ(parent.signalsNow, 1);
}

// A nested connection's signal climbs through its ancestors on the same thread unthrottled;
// one without an observer passes its own target on.
TEST_F(ProgressConnections, SignalClimbsTheSameThreadChain)
{
    CountingObserver go, co;
    auto grand = Make(100, 0, nullptr, nullptr, &go);
    // Having no observer, this connection hands its own target to its children, so the child below
    // is linked straight to the grandparent.
    auto quiet = Make(0, 0, nullptr, grand->GetChildSignalTarget(), nullptr);
    EXPECT_EQ(quiet->GetChildSignalTarget(), grand.get());
    auto child = Make(0, 0, nullptr, quiet->GetChildSignalTarget(), &co);

    grand->IncValue();
    EXPECT_EQ(go.advanced, 1);
    clock.Advance(10);
    child->Pulse();
    EXPECT_EQ(co.advanced, 1);
    EXPECT_EQ(go.advanced, 2); // within 100 ms of its own last signal, yet at once
    clock.Advance(10);
    child->Pulse(); // the child is throttled, so nothing climbs
    EXPECT_EQ(go.advanced, 2);

    // A quiet child's change asks the target to signal, which throttles.
    quiet->Pulse();
    EXPECT_EQ(go.advanced, 2);
    // The last signal of the grandparent was 10 ms ago; this step takes it beyond the limit.
    clock.Advance(200);
    quiet->Pulse();
    EXPECT_EQ(go.advanced, 3);
}

TEST_F(ProgressConnections, ChildSignalTargetOnlyOnTheCreatingThread)
{
    CountingObserver o;
    auto parent = Make(100, 0, nullptr, nullptr, &o);
    ProgressConnection* here = parent->GetChildSignalTarget();
    // Starts out as the valid target, so a null afterwards can only be the answer given to the
    // other thread.
    ProgressConnection* there = here;
    std::thread([&] { there = parent->GetChildSignalTarget(); }).join();
    EXPECT_EQ(here, parent.get());
    EXPECT_EQ(there, nullptr);
}

TEST_F(ProgressConnections, IndeterminateChildPaysWholeShareAtNormalFinish)
{
    for (bool canceled : {false, true}) {
        RecordingParent parent;
        // With no maximum a step has no measurable worth, so the share of 25 is paid in one piece
        // at a normal end, or not at all when canceled.
        auto c = Make(0, 25, &parent, nullptr, nullptr);
        c->IncValue();
        EXPECT_TRUE(parent.paid.empty());
        c->Finish(canceled);
        EXPECT_EQ(parent.paid, canceled ? std::vector<uint64_t>{} : std::vector<uint64_t>{25});
    }
}

TEST_F(ProgressConnections, DetachedChildNoLongerReachesTheParent)
{
    RecordingParent parent;
    auto c = Make(10, 10, &parent, &parent, nullptr);
    c->IncValue();
    RecordingParent other;
    // DetachParent acts only if the pointer given is the connection's own parent, so the next step
    // still pays.
    c->DetachParent(&other); // not its parent: kept
    c->IncValue();
    c->DetachParent(&parent);
    c->IncValue();
    c->Pulse();
    // Even the remainder that Finish would otherwise pay must not reach the parent after the
    // detachment.
    c->Finish(false);
    EXPECT_EQ(parent.paid, (std::vector<uint64_t>{1, 1}));
}

TEST_F(ProgressConnections, TruncationWrapsLikeTwosComplement)
{
    EXPECT_EQ(TruncateToInt64(13.99), 13);
    // 2^63 is one above INT64_MAX and wraps to the lowest value.
    EXPECT_EQ(TruncateToInt64(9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(TruncateToInt64(1e30), -1);
}

} // namespace
