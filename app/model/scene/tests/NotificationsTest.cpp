#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "SceneTestSupport.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/Notifications.h"

using namespace CorvanCore;
using namespace scenetest;

namespace {

struct Ping : INotification {};

// Counts deliveries and runs an action on each.
struct Probe : MListener {
    explicit Probe(std::function<void()> a = {}) : action(std::move(a)) { SetEnabled(true); }
    void OnNotify(INotification*) override
    {
        ++count;
        if (action)
            action();
    }
    int count = 0;
    std::function<void()> action;
};

} // namespace

TEST(Notifications, RegistrationIsUniqueAndMutual)
{
    auto notifier = std::make_unique<MNotifier>();
    notifier->SetEnabled(true);
    MNotifier other;
    other.SetEnabled(true);
    Probe probe;
    notifier->AddListener(&probe);
    notifier->AddListener(&probe);
    other.AddListener(&probe);
    EXPECT_EQ(notifier->GetListenerCount(), 1u);
    Ping ping;
    notifier->Notify(&ping);
    other.Notify(&ping);
    EXPECT_EQ(probe.count, 2);
    // A notifier destroyed first leaves the listener's list.
    notifier.reset();
    EXPECT_TRUE(probe.IsListeningTo(&other));
    EXPECT_EQ(probe.count, 2);
    notifier = std::make_unique<MNotifier>();
    {
        Probe gone;
        other.AddListener(&gone);
        notifier->AddListener(&gone);
    }
    EXPECT_EQ(other.GetListenerCount(), 1u);
    EXPECT_EQ(notifier->GetListenerCount(), 0u);
    // Disabled listeners are skipped; a disabled notifier sends nothing, also later.
    probe.SetEnabled(false);
    other.Notify(&ping);
    probe.SetEnabled(true);
    other.SetEnabled(false);
    other.Notify(&ping);
    other.SetEnabled(true);
    EXPECT_EQ(probe.count, 2);
    other.RemoveListener(&probe);
    other.RemoveListener(&probe);
    EXPECT_FALSE(probe.IsListeningTo(&other));
}

TEST(Notifications, DeliverySurvivesListenersLeavingAndJoining)
{
    MNotifier notifier;
    notifier.SetEnabled(true);
    Probe late;
    auto doomed = std::make_unique<Probe>();
    Probe removed;
    // The first listener destroys the second, removes the third and adds a fourth.
    Probe first([&] {
        doomed.reset();
        notifier.RemoveListener(&removed);
        notifier.AddListener(&late);
    });
    notifier.AddListener(&first);
    notifier.AddListener(doomed.get());
    notifier.AddListener(&removed);
    Ping ping;
    notifier.Notify(&ping);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(removed.count, 0);
    EXPECT_EQ(late.count, 1);
    EXPECT_EQ(notifier.GetListenerCount(), 2u);
    first.action = {};
    notifier.Notify(&ping);
    EXPECT_EQ(late.count, 2);
}

TEST(Notifications, NestedMuteScopesRestoreTheOuterState)
{
    MNotifier n;
    n.SetEnabled(true);
    {
        ScopedNotificationSuspend outer(n);
        EXPECT_FALSE(n.IsEnabled());
        {
            ScopedNotificationSuspend inner(n);
            EXPECT_FALSE(n.IsEnabled());
        }
        EXPECT_FALSE(n.IsEnabled());
    }
    EXPECT_TRUE(n.IsEnabled());
    try {
        ScopedNotificationSuspend scope(n);
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(n.IsEnabled());
    n.SetEnabled(false);
    { ScopedNotificationSuspend scope(n); }
    EXPECT_FALSE(n.IsEnabled());
}

TEST(Notifications, ProxyAccumulatesChangeBitsAlsoWhileMuted)
{
    Database db;
    Database::NotificationProxy& proxy = *db.GetNotificationProxy();
    Recorder ui(proxy);
    auto bits = [&](INotification* n) {
        proxy.ResetChanges();
        db.Notify(n);
        return *proxy.GetChanges();
    };
    Part* part = NewPart(L"p");
    Machine* machine = new Machine();
    db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
    db.MoveItemToDataSet(db.GetMainDataSet(), machine, false);
    using namespace Notifications;
    NewObjectNotificationT<IDataItem> newPart(part), newMachine(machine);
    ObjectDeletedNotificationT<IDataItem> goneMachine(machine), gonePart(part);
    ChangeNotificationT<ISelectable> selection(part);
    ChangeNotificationT<IVisible> visibility(part);
    NewObjectNotificationT<DataSet> newSet(db.GetMainDataSet());
    ObjectDeletedNotificationT<DataSet> goneSet(db.GetMainDataSet());
    ObjectsChangedNotificationT<DataSet> changedSet(db.GetMainDataSet());
    ChangeNotificationT<DataSet> setChanged(db.GetMainDataSet());
    DataSetActivated activated;
    ClearingDatabase clearing;
    Ping other;
    const struct {
        INotification* n;
        uint32_t bits;
    } table[] = {{&newPart, 0x5},    {&newMachine, 0x1},  {&gonePart, 0xA},   {&goneMachine, 0x2},
                 {&selection, 0x10}, {&visibility, 0x20}, {&newSet, 0x40},    {&goneSet, 0x80},
                 {&changedSet, 0x100}, {&setChanged, 0x200}, {&activated, 0x400}, {&clearing, 0x48A},
                 {&other, 0}};
    for (const auto& row : table)
        EXPECT_EQ(bits(row.n), row.bits);

    proxy.ResetChanges();
    ui.Take();
    {
        ScopedNotificationSuspend mute(proxy);
        db.Notify(&newPart);
        db.Notify(&activated);
    }
    EXPECT_TRUE(ui.Take().empty());
    EXPECT_EQ(*proxy.GetChanges(), 0x405u);
    // The idle step sends one summary and resets the bits; nothing more without changes.
    EXPECT_TRUE(SendOperationCompleted(proxy));
    EXPECT_FALSE(SendOperationCompleted(proxy));
    EXPECT_EQ(ui.Take(), std::vector<std::wstring>{L"completed:1029"});
    EXPECT_EQ(*proxy.GetChanges(), 0u);
}
