/*
 * Checks a process-wide unit scale and its conversion factor, both reached through one singleton,
 * and the observers that can veto a change of scale. An observer takes part from construction to
 * destruction, with no explicit registration call. Set first polls the observers, and only when
 * they consent does it store the value and tell them about it. Since the singleton outlives each
 * test, the fixture puts scale and factor back afterwards, and the tests rely on starting from
 * 10000 and 1.0.
 */
#include "common/MInternalUnits.h"

#include <vector>

#include <gtest/gtest.h>

using StdBase::MInternalUnits;

namespace {

struct Call {
    double oldValue;
    double newValue;
    bool apply;
    // Lets whole call logs be compared as vectors; the doubles must match exactly.
    bool operator==(const Call&) const = default;
};

class Observer : public StdBase::MInternalUnitsObserver {
public:
    explicit Observer(bool consent = true) : consent(consent) {}
    Observer(const Observer&) = default;
    bool _OnInternalUnitsChange(double oldValue, double newValue, bool apply) override
    {
        // Logged before the hook runs, so calls nested inside the hook appear after the one that
        // caused them.
        calls.push_back({oldValue, newValue, apply});
        if (onCall)
            onCall();
        return consent;
    }
    bool consent;
    std::vector<Call> calls;
    // A plain function pointer takes only lambdas without captures, so hooks must keep their state
    // in statics.
    void (*onCall)() = nullptr;
};

// Keeps the default answer: refuses every change.
class Silent : public StdBase::MInternalUnitsObserver {};

class InternalUnits : public ::testing::Test {
protected:
    // Set can be refused here too. The reset works because observers are locals of the test body
    // and are gone by now; a refusing one that lived longer would leave its scale to the next
    // test.
    void TearDown() override
    {
        MInternalUnits::GetInstance().Set(MInternalUnits::m_value_default);
        MInternalUnits::GetInstance().SetConversionFactor(1.0);
    }
};

} // namespace

TEST_F(InternalUnits, StartsAtTenThousandPerMillimetre)
{
    EXPECT_EQ(MInternalUnits::m_value_default, 10000);
    EXPECT_EQ(MInternalUnits::Get(), 10000.0);
    EXPECT_EQ(MInternalUnits::GetUserUnits(), 10000.0);
    EXPECT_EQ(MInternalUnits::GetInstance().GetConversionFactor(), 1.0);
    EXPECT_EQ(&MInternalUnits::GetInstance(), &MInternalUnits::GetInstance());
}

TEST_F(InternalUnits, WithoutObserversTheScaleChanges)
{
    MInternalUnits::GetInstance().SetConversionFactor(25.4);
    EXPECT_TRUE(MInternalUnits::GetInstance().CanChange());
    EXPECT_TRUE(MInternalUnits::GetInstance().Set(20000));
    EXPECT_EQ(MInternalUnits::Get(), 20000.0);
    EXPECT_EQ(MInternalUnits::GetUserUnits(), 20000.0 * 25.4);
}

TEST_F(InternalUnits, ConsentingObserversArePolledThenTold)
{
    Observer o;
    EXPECT_TRUE(MInternalUnits::GetInstance().Set(20000));
    // The poll carries zeros instead of the proposed values; only the call with apply true has the
    // real old and new scale.
    EXPECT_EQ(o.calls, (std::vector<Call>{{0, 0, false}, {10000, 20000, true}}));
    EXPECT_EQ(MInternalUnits::GetUserUnits(), 20000.0);

    o.calls.clear();
    EXPECT_TRUE(MInternalUnits::GetInstance().Set(20000)); // the same value: only the poll
    EXPECT_EQ(o.calls, (std::vector<Call>{{0, 0, false}}));
}

TEST_F(InternalUnits, ARefusalChangesNothing)
{
    Observer yes;
    Observer no(false);
    Silent silent;
    EXPECT_FALSE(MInternalUnits::GetInstance().CanChange());
    EXPECT_FALSE(MInternalUnits::GetInstance().Set(20000));
    EXPECT_EQ(MInternalUnits::Get(), 10000.0);
    EXPECT_EQ(MInternalUnits::GetUserUnits(), 10000.0);
    // How many polls each observer got is left open; what matters is that none saw an apply call.
    for (const Call& c : yes.calls)
        EXPECT_FALSE(c.apply);
    for (const Call& c : no.calls)
        EXPECT_FALSE(c.apply);
}

TEST_F(InternalUnits, TheDefaultAnswerRefuses)
{
    Silent silent;
    EXPECT_FALSE(MInternalUnits::GetInstance().Set(20000));
    EXPECT_EQ(MInternalUnits::Get(), 10000.0);
}

TEST_F(InternalUnits, ObserversRunInAddressOrder)
{
    // Static because a local class cannot use automatic variables of the enclosing function.
    static std::vector<const Observer*> order;
    order.clear();
    struct Recording : Observer {
        bool _OnInternalUnitsChange(double a, double b, bool apply) override
        {
            order.push_back(this);
            return Observer::_OnInternalUnitsChange(a, b, apply);
        }
    };
    Recording r[3];
    EXPECT_TRUE(MInternalUnits::GetInstance().Set(30000));
    ASSERT_EQ(order.size(), 6u); // polled, then told, each time in ascending address order
    // Index 3 is skipped because the second round starts there: order[2] is the highest address
    // and order[3] the lowest again.
    for (size_t i : {1, 2, 4, 5})
        EXPECT_LT(order[i - 1], order[i]);
}

TEST_F(InternalUnits, CopiesAreNotRegistered)
{
    Observer original;
    // Copied while the log is still empty, so any entry found later could only come from a call to
    // the copy itself.
    Observer copy(original);
    EXPECT_TRUE(MInternalUnits::GetInstance().Set(20000));
    EXPECT_EQ(original.calls.size(), 2u);
    EXPECT_TRUE(copy.calls.empty());
}

TEST_F(InternalUnits, DestroyedObserversAreNotCalled)
{
    {
        // Refuses, so a leftover registration could not pass unnoticed as consent.
        Observer gone(false);
    }
    EXPECT_TRUE(MInternalUnits::GetInstance().Set(20000));
}

TEST_F(InternalUnits, ConversionFactorNotifiesNobody)
{
    Observer o;
    MInternalUnits::GetInstance().SetConversionFactor(25.4);
    EXPECT_EQ(MInternalUnits::GetUserUnits(), 254000.0);
    EXPECT_EQ(MInternalUnits::GetInstance().GetConversionFactor(), 25.4);
    EXPECT_TRUE(o.calls.empty());
}

TEST_F(InternalUnits, UserUnitLengthIsTheWholeUnitsPerUserUnit)
{
    struct Case {
        double value, factor;
        int32_t length;
    } cases[] = {
        {10000, 1.0, 10000},   // millimetre
        {10000, 25.4, 254000}, // inch, though 25.4 * 10000 is not exact in binary
        {1000, 25.4, 25400},
        {10000, 0.0, 1},       // no usable length
        {10000, -1.0, 1},
        {10000, 1e10, 1},      // beyond 32 bits
    };
    // The length depends on both scale and factor, so each row sets both. A product of -10000 or
    // 1e14 falls back to 1, while 1000 * 25.4 gives 25400.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        ASSERT_TRUE(MInternalUnits::GetInstance().Set(c.value));
        MInternalUnits::GetInstance().SetConversionFactor(c.factor);
        EXPECT_EQ(GetUserUnitLength(), c.length);
    }
}

TEST_F(InternalUnits, ObserversMayAskFromInsideTheirCallback)
{
    static bool nested = false;
    static bool inside = false;
    Observer o;
    // Runs in the poll and again in the apply call, so nested ends up with the result from the
    // latter. The inside flag stops the recursion that CanChange would otherwise cause.
    o.onCall = [] {
        if (inside)
            return;
        inside = true; // the nested poll calls this observer again
        nested = MInternalUnits::GetInstance().CanChange() && MInternalUnits::Get() > 0;
        inside = false;
    };
    EXPECT_TRUE(MInternalUnits::GetInstance().Set(20000));
    EXPECT_TRUE(nested);
}
