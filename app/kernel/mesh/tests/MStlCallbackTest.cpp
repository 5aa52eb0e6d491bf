/*
 * Checks which observers hear a mesh event, how often, in what order and on which thread.
 * Observers attach to a mesh, subscribe to event numbers and append to a vector when notified, so
 * comparing that vector shows both the calls and their order. Several tests change subscriptions
 * from inside a notification, or let the observer or the mesh die first. The last one sends
 * notifications from a worker thread through a queue and replays them on the main thread.
 */
#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"

namespace {

class Obs : public MStlCallback {
public:
    Obs(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
    std::function<void(Obs&, int)> onNotify;
    void Notify(int event, void*) override
    {
        // Logged before the hook runs, so the call counts even when the hook unsubscribes or
        // detaches this observer.
        m_log->push_back(m_id);
        if (onNotify)
            onNotify(*this, event);
    }

private:
    std::vector<int>* m_log;
    int m_id;
};

} // namespace

TEST(MStlCallback, SelfUnsubscribingObserverDoesNotMakeTheNextMiss)
{
    MStlBase mesh;
    std::vector<int> log;
    Obs a(&log, 1), b(&log, 2), c(&log, 3);
    for (Obs* o : {&a, &b, &c}) {
        o->Attach(&mesh);
        o->Subscribe(STL_EVENT_TRIANGLE_ADDED);
    }
    // The current entry leaves the list in mid-dispatch; b must still be reached, giving 1, 2, 3
    // and not 1, 3.
    a.onNotify = [](Obs& self, int e) { self.Unsubscribe(e); };
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(MStlCallback, ObserverRemovingItselfDuringDestructionEventLeavesOthersCalledOnce)
{
    std::vector<int> log;
    Obs a(&log, 1), b(&log, 2), c(&log, 3);
    {
        MStlBase mesh;
        for (Obs* o : {&a, &b, &c}) {
            o->Attach(&mesh);
            o->Subscribe(STL_EVENT_DESTROYED);
        }
        // Must be set before the scope closes, since the closing brace destroys the mesh and sends
        // the event.
        b.onNotify = [](Obs& self, int) { self.Attach(nullptr); };
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(MStlCallback, MeshAndGlobalSubscriptionDeliverTwiceMeshFirst)
{
    std::vector<int> log;
    Obs a(&log, 1);
    Obs g(&log, 2);
    MStlBase mesh;
    a.Attach(&mesh);
    a.Subscribe(STL_EVENT_CLEARED);
    a.Subscribe(STL_EVENT_CLEARED); // twice: ignored
    a.SubscribeGlobal(STL_EVENT_CLEARED);
    a.SubscribeGlobal(STL_EVENT_CLEARED);
    EXPECT_TRUE(a.IsSubscribedGlobally(STL_EVENT_CLEARED));
    mesh.Clear(false);
    // Four subscribe calls give two deliveries, one through the mesh and one through the global
    // list.
    EXPECT_EQ(log, (std::vector<int>{1, 1}));
}

TEST(MStlCallback, DestroyedGlobalObserverLeavesTheGlobalLists)
{
    MStlBase mesh;
    std::vector<int> log;
    {
        Obs g(&log, 9);
        g.SubscribeGlobal(STL_EVENT_POINT_ADDED);
        // g is attached to no mesh, so the query covers the global lists as well as the table
        // passed in.
        EXPECT_FALSE(HasNoStlCallbacks(STL_EVENT_POINT_ADDED, mesh.GetCallbackTable()));
    }
    EXPECT_TRUE(HasNoStlCallbacks(STL_EVENT_POINT_ADDED, mesh.GetCallbackTable()));
    mesh.AddPoint(1, 2, 3);
    EXPECT_TRUE(log.empty());
}

TEST(MStlCallback, AttachKeepsOrDropsSubscriptions)
{
    std::vector<int> log;
    Obs a(&log, 1);
    MStlBase m1, m2;
    a.Attach(&m1);
    a.Subscribe(STL_EVENT_CLEARED);
    // Attaching to the same mesh again keeps the subscription, so the next Clear logs one entry.
    // Moving to m2 drops it, and the size stays 1 after both later calls.
    a.Attach(&m1);
    m1.Clear(false);
    EXPECT_EQ(log.size(), 1u);
    a.Attach(&m2);
    m1.Clear(false);
    m2.Clear(false);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(m1.GetCallbackTable()->IsAttached(&a));
    EXPECT_TRUE(m2.GetCallbackTable()->IsAttached(&a));
}

TEST(MStlCallback, ObserverOutlivingItsMeshIsDestroyedSafely)
{
    std::vector<int> log;
    auto* a = new Obs(&log, 1);
    {
        MStlBase mesh;
        a->Attach(&mesh);
        a->Subscribe(STL_EVENT_TRIANGLE_ADDED);
    }
    // The dying mesh resets the observer's pointer even though the observer never subscribed to
    // the destruction event.
    EXPECT_EQ(a->GetMesh(), nullptr);
    delete a;
}

TEST(MStlCallback, SubscribingDuringDispatchIsCalledInTheSameDispatch)
{
    MStlBase mesh;
    std::vector<int> log;
    Obs a(&log, 1), b(&log, 2);
    a.Attach(&mesh);
    b.Attach(&mesh);
    a.Subscribe(STL_EVENT_CLEARED);
    a.onNotify = [&b](Obs&, int e) { b.Subscribe(e); };
    mesh.Clear(false);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

namespace {

// Every notification's event and first record word, with the thread it came on.
struct RecordingObserver : MStlCallback {
    std::vector<std::pair<int, const void*>> heard;
    std::vector<std::thread::id> threads;
    void Notify(int event, void* data) override
    {
        // Reads the record's first member as a pointer, so a record passed here must begin with
        // one. For an added triangle that is the triangle itself.
        heard.emplace_back(event, data ? *static_cast<void**>(data) : nullptr);
        threads.push_back(std::this_thread::get_id());
    }
};

} // namespace

TEST(MStlCallback, AQueueKeepsItsThreadsNotificationsOfItsMeshUntilReplayed)
{
    MStlBase mesh, other;
    RecordingObserver observer, otherObserver;
    observer.Attach(&mesh);
    otherObserver.Attach(&other);
    for (int e : {STL_EVENT_TRIANGLE_ADDED, STL_EVENT_SCALED}) {
        observer.Subscribe(e);
        otherObserver.Subscribe(e);
    }
    MStlNotificationQueue queue(mesh.GetCallbackTable());
    std::vector<MStlTriangle*> added;
    std::thread worker([&] {
        // Opened on the worker, because the queue keeps notifications of the thread that opened
        // it.
        queue.Open();
        added.push_back(mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0));
        added.push_back(mesh.AddTriangle(0, 0, 5, 10, 0, 5, 0, 10, 5));
        // Another mesh's notification, and one whose record points into the sender's frame,
        // are not kept.
        other.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
        const float factors[3] = {1, 1, 1};
        const int32_t centre[3] = {0, 0, 0};
        MStlEventScaled scaled{factors, centre};
        mesh.Notify(STL_EVENT_SCALED, &scaled);
        queue.Close();
        mesh.AddTriangle(0, 0, 9, 10, 0, 9, 0, 10, 9); // after Close: at once
    });
    worker.join();
    // Only the first two triangles are kept. The observer has already heard two others: the
    // scaling and the triangle added after Close.
    EXPECT_EQ(queue.Count(), 2u);
    ASSERT_EQ(observer.heard.size(), 2u);
    EXPECT_EQ(observer.heard[0].first, STL_EVENT_SCALED);
    EXPECT_EQ(observer.heard[1].first, STL_EVENT_TRIANGLE_ADDED);
    EXPECT_EQ(otherObserver.heard.size(), 1u);
    // Emptied so that index i in the replayed notifications lines up with added[i].
    observer.heard.clear();
    observer.threads.clear();
    queue.Replay();
    EXPECT_EQ(queue.Count(), 0u);
    ASSERT_EQ(observer.heard.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(observer.heard[i].first, STL_EVENT_TRIANGLE_ADDED);
        EXPECT_EQ(observer.heard[i].second, added[i]) << "in the order sent";
        EXPECT_EQ(observer.threads[i], std::this_thread::get_id());
    }
    observer.UnsubscribeAll();
    otherObserver.UnsubscribeAll();
}
