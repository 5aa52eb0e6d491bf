/*
 * Checks how the registry ties objects to numeric IDs and how handles keep those ties alive. An
 * entry links an ID to an object; handles share the entry, so it can outlast the object, and a
 * handle then yields null. The first tests use small template types, each with its own registry,
 * and the last two repeat the checks on mesh elements.
 */
#include <gtest/gtest.h>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlRegisteredIDs.h"

namespace {

// A registrable type of its own, so each test starts from a fresh counter.
template <int N>
struct Thing : MRegisteredObject<MRegisteredID<Thing<N>>, Thing<N>> {
    // Releasing here lets the registry drop its pointer to the object before the memory goes.
    ~Thing() override { ReleaseRegisteredEntry(this); }
};
// A new test needs an unused N: some tests expect exact IDs or an empty registry.
template <int N>
using Reg = MRegisteredIDRegistry<Thing<N>>;
template <int N>
using Handle = MRegisteredHandle<MRegisteredID<Thing<N>>, Thing<N>>;

} // namespace

TEST(MRegisteredID, HandsOutIncreasingIDs)
{
    Thing<1> a, b;
    // Asking for the ID registers nothing: it reads 0 until GetOrCreateEntry makes an entry.
    EXPECT_EQ(MRegisteredID<Thing<1>>(&a).value, 0u);
    EXPECT_EQ(Reg<1>::Instance()->GetOrCreateEntry(&a)->id.value, 1u);
    EXPECT_EQ(Reg<1>::Instance()->GetOrCreateEntry(&b)->id.value, 2u);
    EXPECT_EQ(MRegisteredID<Thing<1>>(&a).value, 1u);
    EXPECT_EQ(Reg<1>::Instance()->GetOrCreateEntry(&a)->id.value, 1u);
}

TEST(MRegisteredID, RestoredIDIsSkipped)
{
    auto* r = Reg<2>::Instance();
    Thing<2> a;
    r->SetID(&a, 7);
    std::vector<std::unique_ptr<Thing<2>>> others;
    std::vector<uint32_t> ids;
    // The counter stands at 2 here, so five objects take 2 to 6, the sixth finds 7 held by a and
    // gets 8, and the seventh gets 9.
    for (int i = 0; i < 7; ++i) {
        others.push_back(std::make_unique<Thing<2>>());
        ids.push_back(r->GetOrCreateEntry(others.back().get())->id.value);
    }
    // 1 was a's own first ID before it took 7: it is gone, not handed out again.
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 4, 5, 6, 8, 9}));
}

TEST(MRegisteredID, SetIDOntoLiveHolderSwaps)
{
    auto* r = Reg<3>::Instance();
    Thing<3> a, b;
    Handle<3> ha(&a), hb(&b);
    const uint32_t idA = ha.GetID(), idB = hb.GetID();
    // With IDs 1 and 2, a ends with 2 and b with 1; each handle stays with its object and reports
    // the new number.
    EXPECT_TRUE(r->SetID(&a, idB));
    EXPECT_EQ(MRegisteredID<Thing<3>>(&a).value, idB);
    EXPECT_EQ(MRegisteredID<Thing<3>>(&b).value, idA);
    EXPECT_EQ(ha.Get(), &a);
    EXPECT_EQ(hb.Get(), &b);
    // Onto its own ID: nothing changes.
    EXPECT_TRUE(r->SetID(&a, idB));
    EXPECT_EQ(ha.GetID(), idB);
}

TEST(MRegisteredID, SetIDOntoOrphanAdoptsIt)
{
    auto* r = Reg<4>::Instance();
    auto b = std::make_unique<Thing<4>>();
    Handle<4> old(b.get());
    const uint32_t idB = old.GetID();
    // The handle keeps the entry alive, now without an object.
    b.reset();
    EXPECT_EQ(old.Get(), nullptr);
    ASSERT_NE(r->FindEntry(idB), nullptr);
    EXPECT_EQ(r->FindEntry(idB)->object, nullptr);
    Thing<4> c;
    Handle<4> mine(&c);
    const uint32_t previous = mine.GetID();
    // The entry c had is dropped, and its handle is moved to the adopted one.
    r->SetID(&c, idB);
    EXPECT_EQ(old.Get(), &c);
    EXPECT_EQ(mine.Get(), &c);
    EXPECT_EQ(mine.GetEntry(), old.GetEntry());
    EXPECT_EQ(r->FindEntry(previous), nullptr);
}

TEST(MRegisteredID, LastHandleFreesTheEntry)
{
    auto* r = Reg<5>::Instance();
    Thing<5> a;
    Handle<5> h1(&a);
    Handle<5> h2 = h1;
    const uint32_t id = h1.GetID();
    h1.Reset();
    EXPECT_EQ(MRegisteredID<Thing<5>>(&a).value, id);
    h2.Reset();
    EXPECT_EQ(MRegisteredID<Thing<5>>(&a).value, 0u);
    EXPECT_EQ(r->FindEntry(id), nullptr);
    // Registering the same object again draws a new number; the freed one is not reused.
    Handle<5> h3(&a);
    EXPECT_NE(h3.GetID(), id);
}

TEST(MRegisteredID, DeathWithoutHandlesFreesAtOnce)
{
    auto* r = Reg<6>::Instance();
    uint32_t id;
    {
        Thing<6> a;
        id = r->GetOrCreateEntry(&a)->id.value;
    }
    EXPECT_EQ(r->FindEntry(id), nullptr);
    EXPECT_EQ(r->GetEntryCount(), 0u);
}

TEST(MRegisteredID, PointsAndTrianglesUseTheTables)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    MStlTriangleHandle h(t);
    EXPECT_NE(h.GetID(), 0u);
    EXPECT_EQ(h.Get(), t);
    EXPECT_EQ(MRegisteredID<MStlTriangle>(t).value, h.GetID());
    MStlPointHandle ph(t->points[0]);
    EXPECT_EQ(ph.Get(), t->points[0]);
    mesh.RemoveTriangle(t);
    EXPECT_EQ(h.Get(), nullptr);
    mesh.Clear(true);
    EXPECT_EQ(ph.Get(), nullptr);
}

TEST(MRegisteredID, MeshesSurfacesAndFeatures)
{
    MStlBase a, b;
    MRegisteredHandle<MRegisteredID<MStlBase>, MStlBase> ha(&a), hb(&b);
    EXPECT_NE(ha.GetID(), hb.GetID());
    MRegisteredHandle<MRegisteredID<MStlSurface>, MStlSurface> hs(a.GetDefaultSurface());
    EXPECT_EQ(hs.Get(), a.GetDefaultSurface());
    a.Clear(true);
    EXPECT_EQ(hs.Get(), nullptr);
}
