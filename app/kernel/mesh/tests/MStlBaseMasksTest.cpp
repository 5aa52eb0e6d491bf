#include <gtest/gtest.h>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlElementStores.h"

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
