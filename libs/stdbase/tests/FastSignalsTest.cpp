/*
 * Checks signal emission and connection handles, above all what happens when a slot disconnects
 * itself or a later slot while the signal is running. The slots are lambdas that count or record
 * their calls in locals captured by reference, so those locals are declared before the signal and
 * outlive it. Handles are also tried after a repeated disconnect, without a signal, and after
 * their signal is gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "stdbase/fastsig.h"

TEST(FastSignals, CountingSlotAndDisconnect)
{
    int count = 0;
    fastsig::signal<void()> sig;
    fastsig::connection c = sig.connect([&] { ++count; });
    EXPECT_EQ(count, 0);
    sig();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(c.connected());
    c.disconnect();
    EXPECT_FALSE(c.connected());
    sig();
    EXPECT_EQ(count, 1);
    c.disconnect(); // again: nothing
}

TEST(FastSignals, SlotsRunInConnectionOrderWithArguments)
{
    std::vector<int> seen;
    fastsig::signal<void(int)> sig;
    sig.connect([&](int v) { seen.push_back(v); });
    sig.connect([&](int v) { seen.push_back(v * 10); });
    sig(3);
    EXPECT_EQ(seen, (std::vector<int>{3, 30}));
}

TEST(FastSignals, SlotDisconnectsItselfMidEmission)
{
    int count = 0;
    fastsig::signal<void()> sig;
    fastsig::connection self;
    // The lambda captures the handle by reference, so it sees the value assigned here by the time
    // sig() runs.
    self = sig.connect([&] { self.disconnect(); });
    sig.connect([&] { ++count; });
    sig();
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(self.connected());
    EXPECT_EQ(sig.num_slots(), 1u);
    sig();
    EXPECT_EQ(count, 2);
}

TEST(FastSignals, SlotWithResultDisconnectsItself)
{
    int count = 0;
    fastsig::signal<int(int)> sig;
    fastsig::connection self;
    self = sig.connect([&](int v) {
        self.disconnect();
        return v;
    });
    sig.connect([&](int v) {
        ++count;
        return v + 1;
    });
    // The result is that of the last slot that ran, 4 + 1, not the 4 from the slot that
    // disconnected itself.
    EXPECT_EQ(sig(4), 5);
    EXPECT_EQ(count, 1);
    sig(4);
    EXPECT_EQ(count, 2);
}

TEST(FastSignals, SlotDisconnectsTheNextSlotMidEmission)
{
    int first = 0, second = 0, third = 0;
    fastsig::signal<void()> sig;
    fastsig::connection next;
    sig.connect([&] {
        ++first;
        next.disconnect();
    });
    next = sig.connect([&] { ++second; });
    sig.connect([&] { ++third; });
    sig();
    EXPECT_EQ(first, 1);
    // The emission already holds a pointer to this node when it is disconnected; the node stays
    // linked but marked dead, so it is skipped and the third slot is still reached.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 1);
}

TEST(FastSignals, SlotStateStaysAliveWhileItRuns)
{
    // The slot's captured state must survive its own disconnect until it returns.
    fastsig::signal<void()> sig;
    fastsig::connection self;
    auto value = std::make_shared<int>(41);
    int seen = 0;
    self = sig.connect([&, value] {
        self.disconnect();
        seen = *value + 1;
    });
    // From here the slot's own copy is the only owner of the integer, so destroying the slot early
    // would destroy the value it is about to read.
    value.reset();
    sig();
    EXPECT_EQ(seen, 42);
}

TEST(FastSignals, DefaultConnectionAndDestroyedSignal)
{
    fastsig::connection c;
    EXPECT_FALSE(c.connected());
    c.disconnect();
    fastsig::connection a, b;
    {
        fastsig::signal<void()> sig;
        a = sig.connect([] {});
        b = sig.connect([] {});
        EXPECT_TRUE(a.connected());
    }
    EXPECT_FALSE(a.connected());
    EXPECT_FALSE(b.connected());
    // The destroyed signal has already marked this connection as disconnected, so the call returns
    // before it touches the signal.
    a.disconnect();
}
