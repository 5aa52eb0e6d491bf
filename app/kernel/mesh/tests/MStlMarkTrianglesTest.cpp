#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

namespace {

std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> v;
    m.ForEachTriangle([&](MStlTriangle* t) { v.push_back(t); });
    return v;
}

size_t CountMarked(MStlBase& m, IStlMarkTriangles& marking)
{
    size_t n = 0;
    m.ForEachTriangle([&](MStlTriangle* t) { n += marking.IsMarked(t) ? 1 : 0; });
    return n;
}

TEST(MStlMarkTriangles, MarkBitThenMarkInBothKinds)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlTriangle* t = Triangles(m)[0];
    MStlMarkTrianglesByMasks masks(&m);
    IStlMarkTriangles* kinds[] = {&m.GetMarking(), &masks};
    const uint8_t afterMark[] = {1, 9};
    for (int i = 0; i < 2; ++i) {
        kinds[i]->MarkBit(t, 3);
        EXPECT_EQ(kinds[i]->GetMarks(t), 8);
        EXPECT_TRUE(kinds[i]->IsMarkedBit(t, 3));
        kinds[i]->Mark(t);
        EXPECT_EQ(kinds[i]->GetMarks(t), afterMark[i]);
        kinds[i]->Unmark(t);
        EXPECT_EQ(kinds[i]->GetMarks(t), 0);
    }
    EXPECT_EQ(masks.GetChannelCount(), 4);
}

TEST(MStlMarkTriangles, HiddenMarkedTriangleIsMarkedOnlyInMasks)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlTriangle* t = Triangles(m)[2];
    MStlMarkTrianglesByMasks masks(&m);
    m.GetMarking().Mark(t);
    masks.Mark(t);
    t->attributes[1] = uint8_t(t->attributes[1] & ~STL_TRI_VISIBLE);
    EXPECT_FALSE(m.GetMarking().IsMarked(t));
    EXPECT_NE(m.GetMarking().GetMarks(t), 0);
    EXPECT_TRUE(m.GetMarking().IsMarkedBit(t, 0));
    EXPECT_TRUE(masks.IsMarked(t));
}

TEST(MStlMarkTriangles, SetMarksTrackerRules)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlTriangle* t = Triangles(m)[0];
    MStlMarkTrianglesByMasks masks(&m);
    for (IStlMarkTriangles* k : {&m.GetMarking(), static_cast<IStlMarkTriangles*>(&masks)}) {
        k->SetMarks(t, 5);
        MCacheSlot slot(&k->GetTracker(), L"test");
        slot.Validate();
        ASSERT_TRUE(k->GetTracker().IsClean());
        k->SetMarks(t, 5);
        EXPECT_EQ(k->GetTracker().IsClean(), k == &m.GetMarking());
        slot.UnregisterCacheSlot();
    }
}

TEST(MStlMarkTriangles, UnmarkAllOnFreshMaskMarkingLeavesTrackerClean)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlMarkTrianglesByMasks masks(&m);
    MCacheSlot slot(&masks.GetTracker(), L"test");
    slot.Validate();
    masks.UnmarkAll();
    EXPECT_TRUE(masks.GetTracker().IsClean());
    EXPECT_EQ(masks.GetChannelCount(), 0);
    slot.UnregisterCacheSlot();
}

TEST(MStlMarkTriangles, SmoothRegionThresholds)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    fixtures::AddCube(m, 10, 100); // not connected
    MStlTriangle* seed = Triangles(m)[0];
    MarkSmoothRegion(seed, m.GetMarking(), 1.0f);
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 2u); // the seed's face
    m.GetMarking().UnmarkAll();
    MarkSmoothRegion(seed, m.GetMarking(), -1.0f);
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 12u);
    UnmarkSmoothRegion(seed, m.GetMarking(), 1.0f);
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 10u);
    UnmarkConnected(Triangles(m)[5], m.GetMarking());
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 0u);
}

TEST(MStlMarkTriangles, SmoothRegionStopsAtBadEdges)
{
    // A 4x4 grid; its flipped triangle and a fin on an inner edge block the walk.
    MStlBase m;
    fixtures::AddGrid(m, 4);
    std::vector<MStlTriangle*> tris = Triangles(m);
    tris[31]->Invert(0); // last triangle, in the corner
    const int32_t a[3] = {10, 0, 0}, b[3] = {10, 10, 0}, top[3] = {10, 5, 10};
    m.AddTriangle(a, b, top); // fin on the edge between squares 0 and 1
    MarkSmoothRegion(tris[0], m.GetMarking(), -1.0f);
    EXPECT_FALSE(m.GetMarking().IsMarked(tris[31]));
    // Square 0 is cut off from square 1 along the fin edge but reaches it around it.
    EXPECT_TRUE(m.GetMarking().IsMarked(tris[2]));
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 31u); // all but the flipped one and the fin
}

TEST(MStlMarkTriangles, HiddenNeighbourStopsGrowth)
{
    MStlBase m;
    fixtures::AddGrid(m, 1); // two triangles
    std::vector<MStlTriangle*> t = Triangles(m);
    t[1]->attributes[1] = uint8_t(t[1]->attributes[1] & ~STL_TRI_VISIBLE);
    MStlMarkTrianglesByMasks masks(&m);
    MarkSmoothRegion(t[0], masks, -1.0f);
    EXPECT_TRUE(masks.IsMarked(t[0]));
    EXPECT_FALSE(masks.IsMarked(t[1]));
}

TEST(MStlMarkTriangles, CopySwapAndDelete)
{
    MStlBase a, b;
    fixtures::AddCube(a, 10);
    fixtures::AddGrid(b, 1); // fewer triangles: the walk stops at its end
    std::vector<MStlTriangle*> ta = Triangles(a), tb = Triangles(b);
    a.GetMarking().SetMarks(ta[0], 3);
    a.GetMarking().SetMarks(ta[5], 1);
    MStlMarkTrianglesByMasks masks(&a);
    CopyMarks(a.GetMarking(), masks);
    EXPECT_EQ(masks.GetMarks(ta[0]), 3);
    EXPECT_EQ(masks.GetMarks(ta[5]), 1);
    CopyMarks(a.GetMarking(), b.GetMarking());
    EXPECT_EQ(b.GetMarking().GetMarks(tb[0]), 3);
    EXPECT_EQ(b.GetMarking().GetMarks(tb[1]), 0);
    b.GetMarking().SetMarks(tb[1], 4);
    SwapMarks(b.GetMarking(), a.GetMarking());
    EXPECT_EQ(a.GetMarking().GetMarks(ta[1]), 4);
    EXPECT_EQ(b.GetMarking().GetMarks(tb[0]), 3);
    DeleteMarkedTriangles(&masks, &a, true);
    EXPECT_EQ(Triangles(a).size(), 10u);
    DeleteMarkedTriangles(nullptr, &a, false);
    EXPECT_EQ(Triangles(a).size(), 9u);
}

TEST(MStlMarkTriangles, MeshMarksAndUnmarksAllAndExtractsThroughItsMarking)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    m.MarkAllTriangles();
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 12u);
    m.UnmarkAllTriangles();
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 0u);
    std::vector<MStlTriangle*> t = Triangles(m);
    m.GetMarking().Mark(t[0]);
    m.GetMarking().Mark(t[1]);
    t[1]->attributes[1] = uint8_t(t[1]->attributes[1] & ~STL_TRI_VISIBLE); // hidden: not marked
    std::unique_ptr<MStlBase> out(m.ExtractMarked(true));
    EXPECT_EQ(Triangles(*out).size(), 1u);
    EXPECT_EQ(Triangles(m).size(), 11u);
}

TEST(MStlMarkTriangles, ToggleSameColourRegion)
{
    MStlBase m;
    fixtures::AddGrid(m, 2);
    std::vector<MStlTriangle*> t = Triangles(m);
    for (int i = 0; i < 4; ++i)
        t[i]->SetColor(0x0000FF);
    ToggleSameColourRegion(m.GetMarking(), t[0]);
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 4u);
    ToggleSameColourRegion(m.GetMarking(), t[1]);
    EXPECT_EQ(CountMarked(m, m.GetMarking()), 0u);
}

TEST(MStlMarkTriangles, SurfaceMarksItsOwnTrianglesThroughTheMeshMarking)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlSurface* other = m.GetSurfaceList().AddSurface();
    const int32_t a[3] = {100, 0, 0}, b[3] = {110, 0, 0}, c[3] = {100, 10, 0};
    MStlTriangle* apart = m.AddTriangle(a, b, c, other);
    ASSERT_TRUE(apart);
    m.GetMarking().GetTracker().PropagateChangeToCaches();
    m.GetDefaultSurface()->MarkTriangles();
    EXPECT_FALSE(m.GetMarking().GetTracker().IsClean());
    for (MStlTriangle* t : Triangles(m))
        EXPECT_EQ(m.GetMarking().IsMarked(t), t != apart);
}

} // namespace

TEST(MStlMarkTriangles, ReleaseChannelsUnmarksEverything)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlMarkTrianglesByMasks masks(&m);
    MStlTriangle* t = Triangles(m)[3];
    masks.SetMarks(t, 0x81);
    MCacheSlot slot(&masks.GetTracker(), L"test");
    slot.Validate();
    masks.ReleaseChannels();
    EXPECT_FALSE(slot.IsValid());
    EXPECT_EQ(masks.GetChannelCount(), 0);
    EXPECT_FALSE(masks.IsMarked(t));
    EXPECT_FALSE(masks.HasChannel(7));
    masks.MarkBit(t, 2);
    EXPECT_EQ(masks.GetMarks(t), 0x04);
    slot.UnregisterCacheSlot();
}
