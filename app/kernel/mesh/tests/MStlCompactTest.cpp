/*
 * Checks the compact's point and triangle store: merging of equal points, block growth, packed
 * normals, transforms, fans and change tracking. Points are added either with the lookup on, which
 * merges them at once, or as separate records that ShareVertices later sorts, merges and
 * renumbers, rewriting the triangle corners to match. Neighbour queries run after SetFans(true),
 * and fans are switched off while a triangle is added.
 */
#include <gtest/gtest.h>
#include <array>
#include <vector>
#include "kernel/mesh/storage/MStlCompact.h"

namespace {

// Two triangles of a square sharing an edge, added without merging: 6 records, 4 points.
void AddSquare(MStlCompact& c)
{
    // Records 0 and 3 coincide, as do 2 and 4, so sharing leaves four points.
    const int32_t v[6][3] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 0, 5}, {10, 10, 5}, {0, 10, 2}};
    for (const auto& p : v)
        c.AddCompactPoint(p[0], p[1], p[2]);
    c.AddTriangle(0, 1, 2);
    c.AddTriangle(3, 4, 5);
}

} // namespace

TEST(MStlCompact, LookupMergesCoincidingPoints)
{
    MStlCompact c;
    c.SetPointLookup(true);
    MStlCompactPoint& a = c.AddCompactPoint(1, 2, 3);
    MStlCompactPoint& b = c.AddCompactPoint(1, 2, 3);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(c.GetPointCount(), 1u);
    EXPECT_TRUE(c.GetVerticesShared());
    // With the lookup off, an equal point becomes a record of its own, and the compact no longer
    // counts as shared.
    c.SetPointLookup(false);
    c.AddCompactPoint(1, 2, 3);
    EXPECT_EQ(c.GetPointCount(), 2u);
    EXPECT_FALSE(c.GetVerticesShared());
}

TEST(MStlCompact, PointBlocksOf8192AndListenersHearEveryPoint)
{
    MStlCompact c;
    std::vector<unsigned> heard;
    c.pointListeners.connect([&](MStlCompact&, unsigned i) { heard.push_back(i); });
    // Fills the first block exactly, so the next point, index 8192, has to open the second.
    for (int i = 0; i < 8192; ++i)
        c.AppendCompactPoint(i, 0, 0, 0);
    const MStlCompactPoint* first = &c.GetPoint(0);
    EXPECT_EQ(c.GetPointBlockCount(), 1u);
    c.AppendCompactPoint(-1, 0, 0, 0);
    EXPECT_EQ(c.GetPointBlockCount(), 2u);
    // Opening a block does not move points that exist already, so references to them stay valid as
    // the store grows.
    EXPECT_EQ(first, &c.GetPoint(0));
    EXPECT_EQ(c.GetPoint(8192).index, 8192u);
    ASSERT_EQ(heard.size(), 8193u);
    EXPECT_EQ(heard.back(), 8192u);
}

TEST(MStlCompact, ShareVerticesMergesInZxyOrder)
{
    MStlCompact c;
    AddSquare(c);
    ASSERT_EQ(c.GetPointCount(), 6u);
    c.ShareVertices();
    ASSERT_EQ(c.GetPointCount(), 4u);
    EXPECT_TRUE(c.GetVerticesShared());
    // z = 2 first, then z = 5 by x, then y.
    const int32_t expect[4][3] = {{0, 10, 2}, {0, 0, 5}, {10, 0, 5}, {10, 10, 5}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.GetPoint(i).x, expect[i][0]);
        EXPECT_EQ(c.GetPoint(i).y, expect[i][1]);
        EXPECT_EQ(c.GetPoint(i).z, expect[i][2]);
        EXPECT_EQ(c.GetPoint(i).index, i);
    }
    const MStlCompactTriangle& t0 = c.GetTriangle(0);
    const MStlCompactTriangle& t1 = c.GetTriangle(1);
    // The corners follow the renumbering: (0,0,5) was record 0 and is now point 1, and (10,10,5)
    // was record 2 and is now point 3.
    EXPECT_EQ(t0.corners[0], 1u);
    EXPECT_EQ(t0.corners[2], 3u);
    EXPECT_EQ(t1.corners[0], 1u);
    EXPECT_EQ(t1.corners[1], 3u);
    // (0,10,2) was the last record but has the lowest z, so it becomes point 0.
    EXPECT_EQ(t1.corners[2], 0u);
}

TEST(MStlCompact, LookupOrderComparesZThenXThenY)
{
    MStlCompact c;
    // The last two points tie on z. By x, (1,5,2) comes first; comparing y before x would put
    // (2,0,2) first.
    const int32_t v[4][3] = {{0, 0, 1}, {9, 9, 0}, {2, 0, 2}, {1, 5, 2}};
    for (const auto& p : v)
        c.AddCompactPoint(p[0], p[1], p[2]);
    c.AddTriangle(0, 1, 2);
    c.AddTriangle(0, 2, 3);
    c.ShareVertices();
    EXPECT_EQ(c.GetPoint(0).x, 9);
    EXPECT_EQ(c.GetPoint(1).z, 1);
    EXPECT_EQ(c.GetPoint(2).x, 1);
    EXPECT_EQ(c.GetPoint(3).x, 2);
}

TEST(MStlCompact, NormalsArePackedAndDegenerateIsZero)
{
    MStlCompact c;
    c.SetPointLookup(true);
    for (auto p : {std::array<int, 3>{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {20, 0, 0}})
        c.AddCompactPoint(p[0], p[1], p[2]);
    const uint32_t t = c.AddTriangle(0, 1, 2);
    // The normal is (0,0,1), and a component of 1 is stored as 127.
    EXPECT_EQ(c.GetTriangle(t).NormalByte(2), 127);
    EXPECT_EQ(c.GetTriangle(t).NormalByte(0), 0);
    // Points 0, 1 and 3 all lie on the x axis, so there is no area and no direction to pack.
    EXPECT_EQ(c.GetTriangle(c.AddTriangle(0, 1, 3)).normal, 0u);
    // A normal given by the caller is packed as it stands: -0.5 * 127 = -63.5, cut towards zero to
    // -63.
    EXPECT_EQ(c.GetTriangle(c.AddTriangle(0, 1, 2, 0.5f, -0.5f, 0.0f)).NormalByte(1), -63);
}

TEST(MStlCompact, ScaleMirrorsSwapsCornersAndIdentityChangesNothing)
{
    MStlCompact c;
    AddSquare(c);
    c.ShareVertices();
    const int32_t centre[3] = {0, 0, 0};
    int32_t mn[3], mx[3];
    c.GetBox(mn, mx);
    c.Scale(1, 1, 1, centre);
    int32_t mn2[3], mx2[3];
    c.GetBox(mn2, mx2);
    EXPECT_EQ(mx2[2], mx[2]);
    // A copy, not a reference, because Scale rewrites the triangle in place and the old corners
    // are needed below.
    const MStlCompactTriangle before = c.GetTriangle(0);
    c.Scale(1, 1, -1, centre);
    const MStlCompactTriangle& after = c.GetTriangle(0);
    // Mirroring one axis turns the triangle over; swapping the first two corners restores its
    // orientation. The third corner stays where it was.
    EXPECT_EQ(after.corners[0], before.corners[1]);
    EXPECT_EQ(after.corners[1], before.corners[0]);
    EXPECT_EQ(c.GetPoint(before.corners[2]).z, -5);
    EXPECT_EQ(after.NormalByte(2), -127 * before.NormalByte(2) / 127);
    c.GetBox(mn, mx);
    // The z range 2 to 5 becomes -5 to -2, so the old maximum supplies the new minimum.
    EXPECT_EQ(mn[2], -5);
    EXPECT_EQ(mx[2], -2);
}

TEST(MStlCompact, NeighboursAcrossEdgesAndSmoothedNormals)
{
    MStlCompact c;
    AddSquare(c);
    c.ShareVertices();
    c.SetFans(true);
    const MStlCompactTriangle& t0 = c.GetTriangle(0);
    // Edge 2 of t0 runs (10,10,5) -> (0,0,5), which t1 runs the other way.
    EXPECT_EQ(c.GetNeighbourAcrossEdge(t0, 2), &c.GetTriangle(1));
    // Edge 0 belongs to t0 alone, so it has no neighbour.
    EXPECT_EQ(c.GetNeighbourAcrossEdge(t0, 0), nullptr);
    // A third triangle on that edge makes it non-manifold.
    c.SetFans(false);
    // With corners 1, 3, 0 this repeats t1. Two triangles now run the edge against t0, and the
    // query returns neither.
    c.AddTriangle(t0.corners[0], t0.corners[2], 0);
    c.SetFans(true);
    EXPECT_EQ(c.GetNeighbourAcrossEdge(c.GetTriangle(0), 2), nullptr);
    float n[3];
    // Corner 1 of this triangle, (10,0,5), is used by no other triangle, so the smoothed normal is
    // the triangle's own, straight up.
    c.GetSmoothedNormal(c.GetTriangle(0).corners[1], c.GetTriangle(0), n);
    EXPECT_NEAR(n[2], 1.0f, 1e-6);
}

TEST(MStlCompact, EdgesTellNoListenerAndMarkOnlyGeometry)
{
    MStlCompact c;
    int heard = 0;
    c.triangleListeners.connect([&](MStlCompact&, unsigned) { ++heard; });
    c.AppendCompactPoint(0, 0, 0, 0);
    c.AppendCompactPoint(1, 0, 0, 0);
    MChangeTracker* tr = c.GetTrackers();
    // The slots are validated after the points were added, so only AddEdge can make them invalid.
    MCacheSlot geometry(&tr[TrackGeometry]), topology(&tr[TrackTopology]);
    geometry.Validate();
    topology.Validate();
    EXPECT_EQ(c.AddEdge(0, 1), 0u);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(geometry.IsValid());
    EXPECT_TRUE(topology.IsValid());
}

TEST(MStlCompact, TranslateMovesPointsAndBox)
{
    MStlCompact c;
    AddSquare(c);
    c.Translate(1, -2, 3);
    // The last record (0,10,2) moves to (1,8,5).
    EXPECT_EQ(c.GetPoint(5).y, 8);
    int32_t mn[3], mx[3];
    c.GetBox(mn, mx);
    EXPECT_EQ(mn[2], 5);
    EXPECT_EQ(mx[0], 11);
    c.Clear();
    EXPECT_EQ(c.GetPointCount(), 0u);
    // An empty compact counts as shared, although the points it held before were never merged.
    EXPECT_TRUE(c.GetVerticesShared());
}
