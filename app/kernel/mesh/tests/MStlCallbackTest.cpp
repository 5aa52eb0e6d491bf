#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"

namespace {

class Obs : public MStlCallback {
public:
    Obs(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
    std::function<void(Obs&, int)> onNotify;
    void Notify(int event, void*) override
    {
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
    EXPECT_EQ(log, (std::vector<int>{1, 1}));
}

TEST(MStlCallback, DestroyedGlobalObserverLeavesTheGlobalLists)
{
    MStlBase mesh;
    std::vector<int> log;
    {
        Obs g(&log, 9);
        g.SubscribeGlobal(STL_EVENT_POINT_ADDED);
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
