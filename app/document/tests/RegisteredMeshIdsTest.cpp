#include <gtest/gtest.h>

#include <memory>

#include "document/parts/RegisteredMeshIds.h"

TEST(RegisteredMeshIds, IdsGrowAndRecordsOutliveTheirMeshWhileHeld)
{
    MStlBaseIdRegistry& registry = *GetMeshIdRegistry();
    const uint32_t first = registry.GetNextID();
    auto a = std::make_unique<MStlBase>();
    auto b = std::make_unique<MStlBase>();
    MStlBaseIdRecord* ra = RegisterMesh(registry, a.get());
    MStlBaseIdRecord* rb = RegisterMesh(registry, b.get());
    EXPECT_EQ(ra->id.value, first);
    EXPECT_EQ(rb->id.value, first + 1);
    EXPECT_EQ(RegisterMesh(registry, a.get()), ra); // once per mesh

    MStlBaseIdHolder h1, h2;
    AssignMeshToHolder(a.get(), h1);
    AssignRegisteredMeshId(h2, ra);
    AssignRegisteredMeshId(h2, ra); // the same record again: no change
    EXPECT_EQ(ra->referrers.size(), 2u);
    a.reset();
    EXPECT_EQ(h1.Get(), nullptr);
    EXPECT_EQ(FindRegisteredMesh(registry, int32_t(first)), ra); // kept for its holders
    ResetRegisteredMeshId(h1);
    ResetRegisteredMeshId(h2);
    EXPECT_EQ(FindRegisteredMesh(registry, int32_t(first)), nullptr);

    // Moving a holder off a record whose mesh is gone releases that record.
    auto c = std::make_unique<MStlBase>();
    MStlBaseIdHolder h3;
    AssignMeshToHolder(c.get(), h3);
    const int32_t cid = int32_t(h3.GetID());
    EXPECT_EQ(cid, int32_t(first + 2)); // never reused
    c.reset();
    AssignRegisteredMeshId(h3, rb);
    EXPECT_EQ(FindRegisteredMesh(registry, cid), nullptr);
    EXPECT_EQ(h3.Get(), b.get());
    AssignMeshToHolder(nullptr, h3);
    EXPECT_EQ(h3.GetEntry(), nullptr);
}
