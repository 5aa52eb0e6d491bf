#include <gtest/gtest.h>
#include "kernel/MStlBase.h"
#include "kernel/MStlBaseMasks.h"
#include "kernel/MStlElementStores.h"

namespace {

struct Elem {
    uint32_t index;
};

// A container serving a plain element type, as the mesh's containers do.
class TestOwner : public IDataMaskOwner, public MDataMaskContainer<Elem, StdBase::NoLocking> {
public:
    bool RegisterMask(IDataMask* m) override
    {
        if (!dynamic_cast<MDataMaskBase<Elem>*>(m))
            return false;
        Accept(m);
        return true;
    }
    void UnregisterMask(IDataMask* m) override { Drop(m); }
};

} // namespace

TEST(MDataMaskContainer, IndicesComeInBatchesOf128InAscendingOrder)
{
    TestOwner c;
    EXPECT_EQ(c.TakeIndex(), 0u);
    EXPECT_EQ(c.GetCount(), 128u);
    for (uint32_t i = 1; i < 128; ++i)
        ASSERT_EQ(c.TakeIndex(), i);
    EXPECT_EQ(c.TakeIndex(), 128u);
    EXPECT_EQ(c.GetCount(), 256u);
    c.ReleaseIndex(5);
    EXPECT_EQ(c.TakeIndex(), 5u);
}

TEST(MDataMaskContainer, NewMaskCoversEveryIndexWithTheDefault)
{
    TestOwner c;
    c.TakeIndex();
    c.TakeIndex(); // 128
    for (int i = 0; i < 127; ++i)
        c.TakeIndex();
    ASSERT_EQ(c.GetCount(), 256u);
    MDataMask<Elem, int> m(&c, 7);
    EXPECT_EQ(m.GetCount(), 256u);
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(m.GetInfoAt(i), 7);
    // Taking an index resets the value.
    m.SetInfoAt(255, 1);
    c.ReleaseIndex(255);
    EXPECT_EQ(c.TakeIndex(), 255u);
    EXPECT_EQ(m.GetInfoAt(255), 7);
}

TEST(MDataMask, BlocksFollowTheCount)
{
    TestOwner c;
    MDataMask<Elem, double> m(&c, 0.5);
    m.Resize(300);
    EXPECT_EQ(m.GetBlockCount(), 1u);
    m.Resize(1024);
    EXPECT_EQ(m.GetBlockCount(), 1u);
    m.Resize(1025);
    EXPECT_EQ(m.GetBlockCount(), 2u);
    EXPECT_EQ(m.GetInfoAt(1024), 0.5);
    m.Resize(1024);
    EXPECT_EQ(m.GetBlockCount(), 1u);
    m.Resize(0);
    EXPECT_EQ(m.GetBlockCount(), 0u);
    EXPECT_EQ(m.GetCapacity(), 0u);
}

TEST(MDataMask, CopySwapAndCopyFrom)
{
    TestOwner c;
    MDataMask<Elem, int> a(&c, 0), b(&c, 3);
    a.Resize(10);
    b.Resize(4);
    Elem e1{1}, e2{2};
    a.SetInfo(e1, 11);
    a.SetInfo(e2, 22);
    a.SwapInfo(e1, e2);
    EXPECT_EQ(a.GetInfo(e1), 22);
    a.SwapInfo(e1, e1);
    EXPECT_EQ(a.GetInfo(e1), 22);
    a.CopyInfo(e1, e2);
    EXPECT_EQ(a.GetInfo(e2), 22);
    a.CopyFrom(b);
    EXPECT_EQ(a.GetCount(), 4u);
    EXPECT_EQ(a.GetDefault(), 3);
    b.CopyFrom(a);
    MDataMask<Elem, int> big(&c, 9);
    big.Resize(2000);
    a.CopyFrom(big);
    EXPECT_EQ(a.GetCount(), 2000u);
    EXPECT_EQ(a.GetInfoAt(1999), 9);
}

TEST(MDataMaskBits, TwoBitMaskOfTenHoldsThreeBytes)
{
    TestOwner c;
    MDataMaskBits<Elem> m(2, 3, &c);
    m.Resize(10);
    EXPECT_EQ(m.GetByteCount(), 3u);
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(m.GetInfoAt(i), 3) << i;
    m.SetInfoAt(5, 1);
    EXPECT_EQ(m.GetInfoAt(5), 1);
    EXPECT_EQ(m.GetInfoAt(4), 3);
    EXPECT_EQ(m.GetInfoAt(6), 3);
    m.SwapInfoAt(5, 6);
    EXPECT_EQ(m.GetInfoAt(5), 3);
    EXPECT_EQ(m.GetInfoAt(6), 1);
    m.SetInfoAt(7, 0xFF); // only the low bits count
    EXPECT_EQ(m.GetInfoAt(7), 3);
}

TEST(MDataMaskBits, UnsupportedWidthReadsZero)
{
    TestOwner c;
    MDataMaskBits<Elem> m(3, 7, &c);
    m.Resize(10);
    m.SetInfoAt(1, 5);
    EXPECT_EQ(m.GetInfoAt(1), 0);
}

TEST(MDataMaskNumeric, MinMaxAndIgnoredValue)
{
    TestOwner c;
    for (int i = 0; i < 3; ++i)
        c.TakeIndex();
    MDataMaskNumeric<Elem, float> m(&c, 1.0f);
    m.SetInfoAt(0, 5.0f);
    m.SetInfoAt(1, -2.0f);
    EXPECT_EQ(m.GetMin(), -2.0f);
    EXPECT_EQ(m.GetMax(), 5.0f);
    float mn, mx;
    m.GetMinMax(mn, mx, 1.0f);
    EXPECT_EQ(mn, -2.0f);
    EXPECT_EQ(mx, 5.0f);
    MDataMaskNumeric<Elem, float> d(&c, 1.0f);
    d.GetMinMax(mn, mx, 1.0f);
    EXPECT_EQ(mn, std::numeric_limits<float>::max());
    EXPECT_EQ(mx, 0.0f);
}

TEST(MDataMaskNumeric, MinMaxWithoutElementsIsTheDefault)
{
    TestOwner c;
    for (float def : {5.0f, -3.0f}) {
        MDataMaskNumeric<Elem, float> m(&c, def);
        EXPECT_EQ(m.GetCount(), 0u);
        EXPECT_EQ(m.GetMin(), def);
        EXPECT_EQ(m.GetMax(), def);
    }
}

TEST(MDataMaskContainer, ElementCopyHonoursTheCopyFlagAndResetDoesNot)
{
    TestOwner c;
    for (int i = 0; i < 3; ++i)
        c.TakeIndex();
    MDataMask<Elem, int> a(&c, 10), b(&c, 20);
    EXPECT_FALSE(a.GetCopyFlag());
    a.SetCopyFlag(true);
    a.SetInfoAt(1, 11);
    b.SetInfoAt(1, 21);
    c.CopyElement(1, 2);
    EXPECT_EQ(a.GetInfoAt(2), 11);
    EXPECT_EQ(b.GetInfoAt(2), 20);
    c.ResetElement(1);
    EXPECT_EQ(a.GetInfoAt(1), 10);
    EXPECT_EQ(b.GetInfoAt(1), 20);
}

TEST(MStlBaseMasks, RoutesMasksByElementTypeAndParks)
{
    MStlBase mesh;
    MStlBaseMasks& owner = mesh.GetMasks();
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    MDataMask<MStlTriangle, int> tm(&owner, 4);
    MDataMask<MStlPoint, float> pm(&owner, 2.0f);
    EXPECT_EQ(owner.Triangles().GetMasks().size(), 1u);
    EXPECT_EQ(owner.Points().GetMasks().size(), 1u);
    EXPECT_EQ(tm.GetCount(), owner.Triangles().GetCount());
    EXPECT_EQ(owner.GetAllMasks().size(), 2u);

    owner.ParkMasks();
    EXPECT_TRUE(owner.Triangles().GetMasks().empty());
    MDataMask<MStlSurface, unsigned> sm(&owner, 0);
    EXPECT_EQ(owner.Surfaces().GetMasks().size(), 1u); // surfaces are never parked
    {
        MDataMask<MStlTriangle, char> parked(&owner, 'x');
        EXPECT_EQ(parked.GetCount(), 0u);
        EXPECT_EQ(owner.ParkedTriangles().GetMasks().size(), 2u);
    }
    EXPECT_EQ(owner.ParkedTriangles().GetMasks().size(), 1u);
    owner.RestoreMasks();
    EXPECT_EQ(owner.Triangles().GetMasks().size(), 1u);
    EXPECT_EQ(tm.GetCount(), owner.Triangles().GetCount());
}

TEST(MStlBaseMasks, CompactIndicesMovesValues)
{
    MStlBase mesh;
    MStlTriangleMaskContainer& c = mesh.GetMasks().Triangles();
    MStlTriangleStore& store = mesh.GetElementStores().Triangles();
    store.Preallocate(1); // one chunk of 1000 slots, indices 0..999 of 1024
    ASSERT_EQ(store.GetSlotCount(), 1000u);
    const uint32_t n = 1000;
    MDataMask<MStlTriangle, int> m(&mesh.GetMasks(), -1);
    // Give slot 3 an index beyond n; its old index goes on the free stack.
    MStlTriangle& slot = store.GetChunk(0)[3].value;
    const uint32_t old = slot.index;
    ASSERT_EQ(c.GetFreeCount(), 24u); // 1000..1023
    slot.index = n + 10;
    m.SetInfoAt(n + 10, 42);
    c.ReleaseIndex(old);
    c.CompactIndices();
    EXPECT_EQ(slot.index, old);
    EXPECT_EQ(m.GetInfoAt(old), 42);
    EXPECT_EQ(c.GetFreeCount(), 0u);
    EXPECT_EQ(c.GetCount(), n);
    EXPECT_EQ(m.GetCount(), n);
}

TEST(MStlBaseMaskContainer, MeshesTakeAndReturnIndices)
{
    MStlBaseMaskContainer& c = GetStlBaseMaskContainer();
    uint32_t index;
    {
        MStlBase mesh;
        index = mesh.GetMaskIndex();
        MDataMask<MStlBase, int> m(&c, 5);
        EXPECT_EQ(m.GetInfo(mesh), 5);
        m.SetInfo(mesh, 6);
        EXPECT_EQ(m.GetInfoAt(index), 6);
    }
    MStlBase again;
    EXPECT_EQ(again.GetMaskIndex(), index); // last released first
}
