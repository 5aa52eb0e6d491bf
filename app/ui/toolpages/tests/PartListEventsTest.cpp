/*
 * Checks the shared registry that tells receivers when the part list has been sorted. Each
 * receiver adds its letter to one common string, so a single comparison shows who was called, how
 * often and in what order. The registry outlives a test, so the fixture empties it before and
 * after each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/toolpages/partlist/PartListEvents.h"

namespace {

std::string g_calls;

struct Receiver : IPartListEvents {
    explicit Receiver(char name) : name(name) {}
    void OnPartListSorted() override { g_calls += name; }
    char name;
};

class PartListEvents : public testing::Test {
protected:
    void SetUp() override
    {
        ResetPartListEventReceivers();
        g_calls.clear();
    }
    void TearDown() override { ResetPartListEventReceivers(); }
};

} // namespace

TEST_F(PartListEvents, RegisteredReceiversHearEachSortOnceInRegistrationOrder)
{
    NotifyPartListSorted(); // nobody registered
    EXPECT_EQ(g_calls, "");

    Receiver c('c'), a('a'), b('b'), stranger('x');
    RegisterPartListEvents(&c);
    RegisterPartListEvents(&a);
    // The repeat neither adds a second call nor moves c from its place, and the null further down
    // is ignored.
    RegisterPartListEvents(&c);
    RegisterPartListEvents(&b);
    RegisterPartListEvents(nullptr);
    NotifyPartListSorted();
    EXPECT_EQ(g_calls, "cab");

    g_calls.clear();
    UnregisterPartListEvents(&a);
    UnregisterPartListEvents(&stranger);
    UnregisterPartListEvents(&a);
    NotifyPartListSorted();
    EXPECT_EQ(g_calls, "cb");
    EXPECT_EQ(GetPartListEventReceivers().size(), 2u);
}

TEST_F(PartListEvents, AReceiverUnregisteredDuringANotificationIsNotCalled)
{
    struct Remover : IPartListEvents {
        IPartListEvents* victim = nullptr;
        void OnPartListSorted() override
        {
            g_calls += 'r';
            // Both removals happen while the notification is running. The later receiver is
            // skipped at once, and the second notification finds nobody, which leaves a single r.
            UnregisterPartListEvents(victim);
            UnregisterPartListEvents(this);
        }
    } remover;
    Receiver later('l');
    remover.victim = &later;
    RegisterPartListEvents(&remover);
    RegisterPartListEvents(&later);
    NotifyPartListSorted();
    NotifyPartListSorted();
    EXPECT_EQ(g_calls, "r");
    EXPECT_TRUE(GetPartListEventReceivers().empty());
}
