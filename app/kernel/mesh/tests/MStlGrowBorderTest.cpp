/*
 * Grows regions triangle by triangle over small meshes and checks the triangles taken, the
 * contours left and the bookkeeping behind them. The growth keeps its state in the mesh itself, as
 * a taken flag on triangles and a counter on points. Grow leaves that state in place for the
 * caller to read and clear, while GrowAll ends with none, so a mesh can be grown again only after
 * one or the other. Subclasses hook into the growth to record its steps or to compare two ways of
 * answering the same question. The contour containers and their page pool are tested first, on
 * their own.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <set>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/mesh/regions/MStlGrowBorder.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

namespace {

// A snapshot in the mesh's own order. It gives the tests an index for choosing a seed, and lets
// them add triangles while they loop over the old ones.
std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> v;
    m.ForEachTriangle([&](MStlTriangle* t) { v.push_back(t); });
    return v;
}

// An open tube of `around` x `rows` quads about the z axis, consistently oriented.
void AddTube(MStlBase& m, int around, int rows, int32_t radius = 1000, int32_t height = 300)
{
    // Corners shared by neighbouring quads are asked for again by position. The tube hangs
    // together because AddPoint returns the existing point when one is already there.
    auto at = [&](int i, int j) {
        // The modulo closes the tube: column `around` gets angle 0 again and so exactly the
        // coordinates of the first column.
        const double a = 2 * M_PI * (i % around) / around;
        return m.AddPoint(int32_t(std::lround(radius * std::cos(a))), int32_t(std::lround(radius * std::sin(a))),
                          j * height);
    };
    // There are rows + 1 rings of points. The lowest and the highest stay open, with `around`
    // edges each.
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < around; ++i) {
            MStlPoint* a = at(i, j);
            MStlPoint* b = at(i + 1, j);
            MStlPoint* c = at(i + 1, j + 1);
            MStlPoint* d = at(i, j + 1);
            // The two halves run their shared diagonal in opposite directions, c to a here and a
            // to c in the next one, which makes the orientation consistent.
            m.AddTriangle(a, b, c);
            m.AddTriangle(a, c, d);
        }
}

// A nonzero attributes[3] is the taken flag. After Grow it stays set until ClearGrowState.
size_t CountTaken(MStlBase& m)
{
    size_t n = 0;
    m.ForEachTriangle([&](MStlTriangle* t) { n += t->attributes[3] ? 1 : 0; });
    return n;
}

// The state of a point counts the border points standing on it, so one nonzero value means that
// the growth left something behind.
bool NoCountersLeft(MStlBase& m)
{
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
        if (p->state != 0)
            return false;
    return true;
}

// Keeps the case by which each triangle joined, in order. The base method still has to run, as it
// does the growth's own work for a taken triangle.
class RecordingGrowBorder : public MStlGrowBorder {
public:
    void TriangleTaken(MStlTriangle* t) override
    {
        cases.push_back(GetCase());
        MStlGrowBorder::TriangleTaken(t);
    }
    std::vector<int32_t> cases;
};

// ---- contour containers ----

using TestPoint = M3dBorderPoint<double, int>;
using TestContour = M3dBorderContour<double, int, TestPoint>;
using TestBorder = M3dBorder<double, int, TestContour>;

TEST(M3dBorder, SmallContoursTakeNoPagesAndRebuildsDoNotGrow)
{
    TestContour one;
    TestPoint* p = one.AddPoint(7, 1.0, 2.0);
    // A single point is already a closed ring, linked to itself both ways.
    EXPECT_EQ(p->next, p);
    EXPECT_EQ(p->previous, p);
    one.RemovePoint(p);
    EXPECT_EQ(one.head, nullptr);
    EXPECT_EQ(one.pointCount, 0u);

    // Many four-point contours and one long one, built and dropped again and again: the
    // small ones take no page, and every page the long one took is back after each pass.
    const uint32_t longRing = TestContour::INLINE_POINTS + 3 * MCyclicMemoryPool<TestPoint>::BLOCK_SIZE;
    // The first pass may bring in new pages for the long contour. They are free once the border is
    // gone, so later passes must reuse them and end at the same number.
    size_t freeAfterFirst = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const size_t freeBefore = m3dpages::FreePageCount();
        {
            TestBorder border;
            for (int i = 0; i < 2000; ++i) {
                TestContour* c = border.AddContour();
                for (int k = 0; k < 4; ++k)
                    c->AddPoint(k, i, k);
            }
            // 2000 contours of 4 points are 8000 points, and none of them needed a page.
            EXPECT_EQ(m3dpages::FreePageCount(), freeBefore);
            TestContour* c = border.AddContour();
            for (uint32_t k = 0; k < longRing; ++k)
                c->AddPoint(int(k), k, 0);
            // Shows that the long contour really went past its inner points into the pool;
            // otherwise the page counts would prove nothing.
            EXPECT_GT(c->pool.GetBlockCount(), 0u);
        }
        if (pass == 0)
            freeAfterFirst = m3dpages::FreePageCount();
        else
            EXPECT_EQ(m3dpages::FreePageCount(), freeAfterFirst);
    }
}

// Points inside the contour and from its pool freed and taken again in any order keep
// one ring in insertion order.
TEST(M3dBorder, RingStaysWholeAcrossInnerAndPooledPoints)
{
    TestContour c;
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) {
        c.AddPoint(i, i, 0);
        expected.push_back(i);
    }
    // Every other point, the head first.
    TestPoint* q = c.head;
    for (int i = 0; i < 20; ++i) {
        // The successor is read before the removal, because the removed point's links cannot be
        // relied on afterwards. Twenty rounds take out 0, 2, 4 and so on up to 38.
        TestPoint* kept = q->next;
        c.RemovePoint(q);
        q = kept->next;
    }
    std::vector<int> kept;
    for (size_t i = 1; i < expected.size(); i += 2)
        kept.push_back(expected[i]);
    // The 30 new points may land in slots just freed, yet they must follow 39 in the ring: 1, 3,
    // ... 39, 100, ... 129.
    for (int i = 100; i < 130; ++i) {
        c.AddPoint(i, i, 0);
        kept.push_back(i);
    }
    std::vector<int> seen;
    q = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, q = q->next) {
        EXPECT_EQ(q->next->previous, q);
        seen.push_back(q->data);
    }
    // After exactly pointCount steps the walk must be back at its start, so the count and the
    // links agree.
    EXPECT_EQ(q, c.head);
    EXPECT_EQ(seen, kept);
}

TEST(M3dBorder, RemovingHeadKeepsRingClosed)
{
    TestContour c;
    for (int i = 0; i < 4; ++i)
        c.AddPoint(i, i, 0);
    TestPoint* second = static_cast<TestPoint*>(c.head->next);
    c.RemovePoint(c.head);
    EXPECT_EQ(c.head, second);
    EXPECT_EQ(c.pointCount, 3u);
    // The last point must now link to the new head in both directions.
    EXPECT_EQ(c.head->previous->data, 3);
    EXPECT_EQ(c.head->previous->next, c.head);
}

TEST(M3dBorder, OuterFlagFollowsTrapezoidSum)
{
    TestBorder b;
    // Clockwise, starting at the origin. Only the top side, from (0,1) to (1,1), adds to the sum:
    // width 1 times mean height 1 gives +1. The same corners in reverse give -1.
    const double cw[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    TestContour* outer = b.AddContour();
    TestContour* hole = b.AddContour();
    b.AddContour(); // empty
    for (int i = 0; i < 4; ++i) {
        outer->AddPoint(0, cw[i][0], cw[i][1]);
        hole->AddPoint(0, cw[3 - i][0], cw[3 - i][1]);
    }
    EXPECT_DOUBLE_EQ(outer->GetArea(), 1.0);
    EXPECT_DOUBLE_EQ(hole->GetArea(), -1.0);
    b.MarkOuterContours();
    EXPECT_EQ(outer->outer, 1);
    EXPECT_EQ(hole->outer, 0);
    // The empty contour was added last and is therefore the tail. Having no negative sum, it is
    // flagged as outer too.
    EXPECT_EQ(b.tail->outer, 1);
}

TEST(M3dBorder, PoolReusesFreedOnlyPastAPageWorth)
{
    MCyclicMemoryPool<TestPoint> pool;
    const uint32_t n = MCyclicMemoryPool<TestPoint>::BLOCK_SIZE;
    std::vector<TestPoint*> first;
    for (uint32_t i = 0; i < n; ++i)
        first.push_back(pool.Allocate());
    // All but the first element are freed, n - 1 in total, which is one short of a page's worth.
    for (uint32_t i = 1; i < n; ++i)
        pool.Free(first[i]);
    pool.Free(first[1]); // twice: counted once
    EXPECT_EQ(pool.GetLiveCount(), 1u);
    pool.Allocate();
    // Although n - 1 elements are free, the pool prefers a new block, because it reuses freed ones
    // only when more than a page's worth has gathered.
    EXPECT_EQ(pool.GetBlockCount(), 2u);

    MCyclicMemoryPool<TestPoint> big;
    std::vector<TestPoint*> all;
    for (uint32_t i = 0; i < 2 * n; ++i)
        all.push_back(big.Allocate());
    // This frees elements 3 to n + 4, n + 2 of them, which is past the limit.
    for (uint32_t i = 3; i < n + 5; ++i)
        big.Free(all[i]);
    // Elements come back in the order they were freed, the oldest first, and no third block is
    // needed.
    EXPECT_EQ(big.Allocate(), all[3]);
    EXPECT_EQ(big.GetBlockCount(), 2u);
}

TEST(M3dBorder, RemoveContourNotInBorderStillDeletes)
{
    TestBorder b;
    b.AddContour();
    // Made with new because the removal is asked to delete it. The border's own count must not
    // change, as this contour was never in it.
    TestContour* stranger = new TestContour;
    b.RemoveContour(stranger, true); // ASan would report a leak otherwise
    EXPECT_EQ(b.contourCount, 1u);
}

TEST(MStlBorder, TakeContoursKeepsOrderAndEmptiesSource)
{
    MStlBorder a, b;
    MStlBorderContour* own = a.AddContour();
    MStlBorderContour* moved[3];
    for (auto& c : moved)
        c = b.AddContour();
    // The contours are relinked, not copied, so their addresses stay the same. The source must
    // come out empty, or both borders would own them.
    a.TakeContours(b);
    EXPECT_EQ(b.contourCount, 0u);
    EXPECT_EQ(b.head, nullptr);
    EXPECT_EQ(b.tail, nullptr);
    ASSERT_EQ(a.contourCount, 4u);
    std::vector<MStlBorderContour*> order;
    for (MStlBorderContour* c = a.head; c; c = c->next)
        order.push_back(c);
    EXPECT_EQ(order, (std::vector<MStlBorderContour*>{own, moved[0], moved[1], moved[2]}));
    EXPECT_EQ(a.tail, moved[2]);
    // Taking one out of the middle has to join its two neighbours.
    a.RemoveContour(moved[1], true);
    EXPECT_EQ(a.contourCount, 3u);
    EXPECT_EQ(moved[0]->next, moved[2]);
}

// ---- growing ----

TEST(MStlGrowBorder, ClosedPartIsTakenWholeEndingInCaseSeven)
{
    MStlBase m;
    fixtures::AddCube(m, 100);
    RecordingGrowBorder g;
    g.SetMesh(&m);
    g.Grow(Triangles(m)[5]);
    // Six faces of two triangles each.
    EXPECT_EQ(CountTaken(m), 12u);
    ASSERT_EQ(g.cases.size(), 12u);
    // The last triangle fills a ring of three edges, so the contour disappears. It must be the
    // final case, after which no contour is left.
    EXPECT_EQ(g.cases.back(), MStlGrowBorder::CASE_CLOSE);
    EXPECT_EQ(g.contourCount, 0u);
    // No border is left on a closed part, so the counters are back at zero without ClearGrowState.
    EXPECT_TRUE(NoCountersLeft(m));
}

// A row for an open surface. With split true a split must occur; with false nothing is said about
// splits, and the test does not look for one.
struct OpenCase {
    const char* name;
    int around; // 0: a flat grid
    uint32_t contours;
    bool split;
};

TEST(MStlGrowBorder, OpenSurfacesLeaveTheirOpenEdgesAsContours)
{
    const OpenCase cases[] = {{"disc", 0, 1, false}, {"tube", 12, 2, true}};
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        if (c.around)
            AddTube(m, c.around, 4);
        else
            fixtures::AddGrid(m, 6);
        RecordingGrowBorder g;
        g.SetMesh(&m);
        // Point tracking has to be on before growing, as the list of reached points is read
        // afterwards.
        g.SetTrackPoints(true);
        g.Grow(Triangles(m)[7]);
        EXPECT_EQ(CountTaken(m), Triangles(m).size());
        ASSERT_EQ(g.contourCount, c.contours);
        // The flat grid has one border of 4 * 6 = 24 points. The tube has two rings of `around`
        // points.
        const uint32_t expected = c.around ? uint32_t(c.around) : 24u;
        for (MStlBorderContour* k = g.head; k; k = k->next) {
            EXPECT_EQ(k->pointCount, expected);
            MStlBorderPoint* p = k->head;
            for (uint32_t i = 0; i < k->pointCount; ++i, p = MStlBorderContour::Next(p)) {
                // every edge of a contour is an open edge of the mesh
                MStlPoint* a = p->data.point;
                MStlPoint* b = MStlBorderContour::Next(p)->data.point;
                // Counts the triangles at this point that also have the next point as a corner. An
                // inner edge would give 2, an open edge gives 1.
                int onEdge = 0;
                for (uint32_t f = 0; f < a->fanCount; ++f)
                    onEdge += a->fan[f]->CornerOf(b) >= 0 ? 1 : 0;
                EXPECT_EQ(onEdge, 1);
                // Each border point stands alone on its mesh point here, so the counter is exactly
                // 1.
                EXPECT_EQ(a->state, 1);
            }
        }
        const bool split = std::find(g.cases.begin(), g.cases.end(), int32_t(MStlGrowBorder::CASE_SPLIT)) != g.cases.end();
        if (c.split) {
            // On the tube the front runs round and meets itself, which cuts the one contour into
            // the two open ends.
            EXPECT_TRUE(split);
        }
        // Equal sizes mean that no point is missing and none is listed twice.
        EXPECT_EQ(g.GetReachedPoints().size(), size_t(m.CountPoints()));
        // Clearing comes last, because the checks above read the flags and counters it resets.
        ClearGrowState(g, true);
        EXPECT_EQ(CountTaken(m), 0u);
        EXPECT_TRUE(NoCountersLeft(m));
    }
}

TEST(MStlGrowBorder, RefusedNeighboursLeaveTheSeedTriangle)
{
    MStlBase m;
    fixtures::AddGrid(m, 3);
    MStlTriangle* seed = Triangles(m)[8];
    // Only the seed is marked, so with marked triangles alone allowed every neighbour is refused
    // and the contour left is the seed's own three corners.
    m.GetMarking().Mark(seed);
    MStlGrowBorder g;
    g.SetMesh(&m);
    g.SetMarkedOnly(true);
    g.SetTrackTriangles(true);
    g.Grow(seed);
    ASSERT_EQ(g.contourCount, 1u);
    EXPECT_EQ(g.head->pointCount, 3u);
    EXPECT_EQ(g.GetTakenTriangles(), std::vector<MStlTriangle*>{seed});
}

TEST(MStlGrowBorder, OrientationChoosesWhichNeighbourCounts)
{
    struct Row {
        bool flipped;
        bool orientation;
        size_t taken;
    } rows[] = {{false, true, 2}, {false, false, 1}, {true, true, 1}, {true, false, 2}};
    for (const Row& r : rows) {
        MStlBase m;
        MStlPoint* a = m.AddPoint(0, 0, 0);
        MStlPoint* b = m.AddPoint(10, 0, 0);
        MStlPoint* c = m.AddPoint(10, 10, 0);
        MStlPoint* d = m.AddPoint(0, 10, 0);
        MStlTriangle* seed = m.AddTriangle(a, b, c);
        if (r.flipped)
            m.AddTriangle(a, d, c);
        else
            m.AddTriangle(a, c, d);
        MStlGrowBorder g;
        g.SetMesh(&m);
        g.SetOrientation(r.orientation);
        g.Grow(seed);
        EXPECT_EQ(CountTaken(m), r.taken) << r.flipped << r.orientation;
    }
}

TEST(MStlGrowBorder, MarkTakenMarksEveryTakenTriangle)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlGrowBorder g;
    g.SetMesh(&m);
    // The cube is closed and taken whole, so every one of its triangles must end up marked.
    g.SetMarkTaken(true);
    g.Grow(Triangles(m)[0]);
    for (MStlTriangle* t : Triangles(m))
        EXPECT_TRUE(m.GetMarking().IsMarked(t));
}

TEST(MStlGrowBorder, GrowAllGathersTheContoursOfEveryRegion)
{
    struct Row {
        const char* name;
        bool discs;
        uint32_t contours;
    } rows[] = {{"two cubes", false, 0}, {"two discs", true, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MStlBase m;
        if (r.discs) {
            fixtures::AddGrid(m, 3);
            // Loops over a snapshot, so the triangles added inside are not visited themselves.
            for (MStlTriangle* t : Triangles(m)) {
                int32_t p[3][3];
                for (int k = 0; k < 3; ++k) {
                    p[k][0] = t->points[k]->x;
                    p[k][1] = t->points[k]->y;
                    // The copy keeps x and y and lies at height 500, so the two discs share no
                    // points and form two regions.
                    p[k][2] = 500;
                }
                m.AddTriangle(p[0], p[1], p[2]);
            }
        } else {
            fixtures::AddCube(m, 10);
            fixtures::AddCube(m, 10, 100, 0, 0);
        }
        MStlGrowBorder g;
        g.SetMesh(&m);
        g.GrowAll();
        // Closed cubes leave no contour. Each disc leaves one, of 4 * 3 = 12 points, and the
        // contours of both regions are gathered in the same border.
        EXPECT_EQ(g.contourCount, r.contours);
        for (MStlBorderContour* c = g.head; c; c = c->next)
            EXPECT_EQ(c->pointCount, 12u);
        // Unlike Grow, GrowAll leaves no flags or counters for the caller to clear.
        EXPECT_EQ(CountTaken(m), 0u);
        EXPECT_TRUE(NoCountersLeft(m));
    }
}

TEST(MStlGrowBorder, SpikeIsRemoved)
{
    MStlBorder b;
    MStlBorderContour* c = b.AddContour();
    MStlPoint pts[4];
    const int ring[] = {0, 1, 2, 3, 2}; // 2, 3, 2 goes out and back
    for (int i : ring) {
        MStlBorderPointData d;
        d.point = &pts[i];
        c->AddPoint(d, 0, 0);
    }
    // Two points enclose nothing, so this contour must go entirely, leaving one in the border.
    MStlBorderContour* small = b.AddContour();
    for (int i : {0, 1}) {
        MStlBorderPointData d;
        d.point = &pts[i];
        small->AddPoint(d, 0, 0);
    }
    RemoveSpikesAndSmallContours(b);
    ASSERT_EQ(b.contourCount, 1u);
    // The ring is 0, 1, 2, 3, 2. Dropping the tip 3 leaves two neighbouring 2s, of which one goes
    // too: 0, 1, 2.
    ASSERT_EQ(b.head->pointCount, 3u);
    std::vector<MStlPoint*> left;
    for (MStlBorderPoint* p : CollectBorderPoints(b))
        left.push_back(p->data.point);
    // Compared as a set, since neither the starting point nor which of the two 2s survives is laid
    // down.
    EXPECT_EQ(std::set<MStlPoint*>(left.begin(), left.end()), (std::set<MStlPoint*>{&pts[0], &pts[1], &pts[2]}));
}

TEST(MStlGrowBorder, AmbiguousEdgeInsideARegionLeavesNoSpike)
{
    // A hidden fin on an inner edge makes the edge non-manifold: growth goes round it.
    MStlBase m;
    fixtures::AddGrid(m, 4);
    // These two points are the ends of a diagonal inside the grid, which already has a triangle on
    // each side. The fin becomes the third.
    MStlPoint* a = m.FindPoint(20, 20, 0);
    MStlPoint* b = m.FindPoint(30, 30, 0);
    ASSERT_TRUE(a && b);
    MStlTriangle* fin = m.AddTriangle(a, b, m.AddPoint(25, 25, 40));
    // Clears only the visible bit. The fin itself is then refused, but it still makes its edge
    // ambiguous.
    fin->attributes[1] = uint8_t(fin->attributes[1] & ~STL_TRI_VISIBLE);
    MStlGrowBorder g;
    g.SetMesh(&m);
    g.SetIncludeHidden(false);
    g.GrowAll();
    ASSERT_EQ(g.contourCount, 1u);
    // Only the outer border remains, 4 * 4 = 16 points. The edge that growth went round must not
    // stay behind as a tiny contour running out and back.
    EXPECT_EQ(g.head->pointCount, 16u);
}

// ---- intersection test ----

TEST(MStlGrowBorderWithIntersectionTest, TurnValues)
{
    // The turn is counted in quarter turns counter-clockwise from the first direction to the
    // second: west to south is 1, to east 2, to north 3. Equal directions give 0, and so does a
    // direction of no length.
    const double o[2] = {0, 0}, west[2] = {-1, 0}, east[2] = {1, 0}, north[2] = {0, 1}, south[2] = {0, -1};
    EXPECT_DOUBLE_EQ(MStlGrowBorderWithIntersectionTest::Turn(o, west, east), 2.0);
    EXPECT_DOUBLE_EQ(MStlGrowBorderWithIntersectionTest::Turn(o, west, north), 3.0);
    EXPECT_DOUBLE_EQ(MStlGrowBorderWithIntersectionTest::Turn(o, west, south), 1.0);
    EXPECT_DOUBLE_EQ(MStlGrowBorderWithIntersectionTest::Turn(o, west, west), 0.0);
    EXPECT_DOUBLE_EQ(MStlGrowBorderWithIntersectionTest::Turn(o, o, east), 0.0);
}

TEST(MStlGrowBorderWithIntersectionTest, TestModeOffGrowsLikeTheBase)
{
    MStlBase m;
    AddTube(m, 10, 3);
    // No test mode is set, so the guards are off by default. The tube is taken whole and keeps its
    // two open ends, as with the base class.
    MStlGrowBorderWithIntersectionTest g;
    g.SetMesh(&m);
    g.Grow(Triangles(m)[0]);
    EXPECT_EQ(CountTaken(m), Triangles(m).size());
    EXPECT_EQ(g.contourCount, 2u);
}

TEST(MStlGrowBorderWithIntersectionTest, GuardsFollowTheProjection)
{
    // Projected along its normal a flat grid's border runs clockwise and the region grows
    // whole; seen mirrored, every step would turn the wrong way.
    struct Row {
        // When false, the default projection stays in place, and that one sees this grid mirrored.
        bool alongNormal;
        uint8_t mode;
        bool sweep;
        bool whole;
    } rows[] = {{true, 1, false, true},  {true, 2, false, true},   {true, 2, true, true},
                {false, 1, false, false}, {false, 2, true, false}};
    for (const Row& r : rows) {
        MStlBase m;
        fixtures::AddGrid(m, 5);
        MStlGrowBorderWithIntersectionTest g;
        g.SetMesh(&m);
        if (r.alongNormal) {
            MDominantAxisProjection projection;
            const double up[3] = {0, 0, 1};
            projection.SetFromDirection(up);
            g.SetProjection(projection);
        }
        g.SetTestMode(r.mode);
        g.SetSweepMode(r.sweep);
        g.Grow(Triangles(m)[12]);
        // The region must be whole exactly when the row says so; a mirrored view has to stop the
        // growth early.
        EXPECT_EQ(CountTaken(m) == Triangles(m).size(), r.whole) << r.alongNormal << int(r.mode) << r.sweep;
        if (r.whole) {
            ASSERT_EQ(g.contourCount, 1u);
            // A 5 x 5 grid has 4 * 5 = 20 border points.
            EXPECT_EQ(g.head->pointCount, 20u);
        }
    }
}

// Puts every crossing question to both methods and counts the differences, then grows by the
// sweep's answer. Both are asked on the same border, so any difference comes from the method and
// not from the state.
class ComparingGrowBorder : public MStlGrowBorderWithIntersectionTest {
public:
    bool SegmentCrossesBorder(const MStlPoint* a, const MStlPoint* b) override
    {
        const bool plain = CrossesBorderPlain(a, b);
        const bool sweep = CrossesBorderSweep(a, b);
        ++asked;
        crossed += plain ? 1 : 0;
        disagreed += plain != sweep ? 1 : 0;
        return sweep;
    }
    int asked = 0, crossed = 0, disagreed = 0;
};

TEST(MStlGrowBorderWithIntersectionTest, SweepAgreesWithPlainCrossingTest)
{
    int asked = 0, crossed = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        // With a grid step of 10, a jitter of 9 can make neighbours change places: 0 + 9 = 9
        // against 10 - 9 = 1. Projected triangles can then fold over others, which gives the
        // growth borders to cross.
        std::uniform_int_distribution<int32_t> jitter(-9, 9), height(0, 50);
        MStlBase m;
        const int n = 14;
        std::vector<MStlPoint*> grid;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                grid.push_back(m.AddPoint(i * 10 + jitter(random), j * 10 + jitter(random), height(random), true));
        auto at = [&](int i, int j) { return grid[size_t(j * (n + 1) + i)]; };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        const std::vector<MStlTriangle*> all = Triangles(m);
        for (int run = 0; run < 4; ++run) {
            ComparingGrowBorder g;
            g.SetMesh(&m);
            MDominantAxisProjection projection;
            const double up[3] = {0, 0, 1};
            projection.SetFromDirection(up);
            g.SetProjection(projection);
            g.SetTestMode(MStlGrowBorderWithIntersectionTest::TEST_TURN_AND_CROSSING);
            g.SetSweepMode(true);
            // The start triangle comes from the same seeded generator, so the runs on one mesh
            // vary but can be repeated.
            g.Grow(all[random() % all.size()]);
            EXPECT_EQ(g.disagreed, 0);
            asked += g.asked;
            crossed += g.crossed;
            // The next run uses the same mesh and would otherwise find the triangles already
            // taken.
            ClearGrowState(g, true);
        }
    }
    EXPECT_GT(asked, 100);
    // Without a single crossing found, agreement between the two methods would say little.
    EXPECT_GT(crossed, 0);
}

} // namespace

// ---- GrowAll's walk over open points ----

namespace {

// Records every step; with `plain` the walk steps over every border point, as Grow does.
class StepRecorder : public MStlGrowBorder {
public:
    StepRecorder(bool plain, uint32_t refuseOneIn) : m_plain(plain), m_refuseOneIn(refuseOneIn) {}

    void Run() override
    {
        if (!m_plain) {
            MStlGrowBorder::Run();
            return;
        }
        while (m_currentPoint) {
            // After a triangle is taken the walk stays where it is, as the changed border may
            // offer another one there. It moves on only when there is no candidate or the change
            // is refused.
            if (FindCandidate() && ApplyChange())
                continue;
            AdvanceCurrent();
            // A full round back to the stop point without a change means that nothing more can be
            // taken, and a null current point ends the loop.
            if (m_currentPoint == m_stopPoint)
                m_currentPoint = nullptr;
        }
    }
    bool CanTake(MStlTriangle* t) override
    {
        if (m_refuseOneIn != 0) {
            // The answer depends on the corner coordinates alone, so both recorders refuse the
            // same triangles no matter when or how often they ask.
            uint64_t h = 0;
            for (const MStlPoint* p : t->points)
                h = (h + uint64_t(uint32_t(p->x)) * 0x100000001B3ull + uint64_t(uint32_t(p->y))) * 0x9E3779B97F4A7C15ull;
            if ((h >> 33) % m_refuseOneIn == 0)
                return false;
        }
        return MStlGrowBorder::CanTake(t);
    }
    void TriangleTaken(MStlTriangle* t) override
    {
        // Recorded before the base method runs. The current point may be null, and the step then
        // holds a null mesh point.
        steps.push_back({t, GetCase(), GetThirdPoint(), GetCurrentPoint() ? GetCurrentPoint()->data.point : nullptr});
        MStlGrowBorder::TriangleTaken(t);
    }

    struct Step {
        MStlTriangle* triangle;
        int32_t kind;
        MStlPoint* third;
        MStlPoint* at;
        // Compares all four fields, so equal lists mean the same triangles, in the same order,
        // taken by the same case at the same place.
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;

private:
    bool m_plain;
    uint32_t m_refuseOneIn;
};

// Lists the mesh points from each contour's head on. Comparing two results therefore also demands
// the same order of contours and the same starting points.
std::vector<std::vector<MStlPoint*>> Rings(const MStlBorder& b)
{
    std::vector<std::vector<MStlPoint*>> rings;
    for (const MStlBorderContour* c = b.head; c; c = c->next) {
        rings.emplace_back();
        const MStlBorderPoint* x = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, x = MStlBorderContour::Next(x))
            rings.back().push_back(x->data.point);
    }
    return rings;
}

// A grid of n x n quads (wrapped into a torus when asked) with triangles left out, so
// that holes touch corner to corner.
void AddHoledGrid(MStlBase& m, int n, bool torus, uint32_t dropOneIn, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<MStlPoint*> grid;
    // A torus reuses its first row and column as the last, so n points a side are enough. An open
    // grid needs n + 1.
    const int side = torus ? n : n + 1;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            if (!torus) {
                grid.push_back(m.AddPoint(i * 10, j * 10, 0, true));
                continue;
            }
            const double a = 2 * M_PI * i / n, b = 2 * M_PI * j / n;
            // Large radii keep rounded points apart. With n = 40 the closest steps, around the
            // tube, are still about 2 * pi * 20000 / 40 = 3142 long.
            const double big = 50000, small = 20000;
            grid.push_back(m.AddPoint(int32_t(std::lround((big + small * std::cos(b)) * std::cos(a))),
                                      int32_t(std::lround((big + small * std::cos(b)) * std::sin(a))),
                                      int32_t(std::lround(small * std::sin(b))), true));
        }
    // On the torus this wraps n back to 0. On the open grid the indices stay below side, so the
    // modulo changes nothing.
    auto at = [&](int i, int j) { return grid[size_t((i % side) * side + (j % side))]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Each half of a quad is drawn separately, so a hole may be a single triangle. The
            // rate is a divisor and must not be 0; a rate of 1 would leave out everything.
            if (random() % dropOneIn != 0)
                m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            if (random() % dropOneIn != 0)
                m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
}

} // namespace

TEST(MStlGrowBorder, GrowAllTakesTheSameStepsAsThePlainWalk)
{
    struct Row {
        const char* name;
        bool torus;
        // A refusal rate of 0 turns refusals off, but the rate of left-out triangles has to be at
        // least 1.
        uint32_t dropOneIn, refuseOneIn;
        bool advance;
    } rows[] = {
        {"every 50th left out", false, 50, 0, true},
        {"many holes", false, 4, 0, true},
        {"many holes, refusals", false, 5, 7, true},
        {"refusals, no advance", false, 6, 5, false},
        {"torus, holes", true, 9, 0, true},
        {"torus, refusals", true, 1000, 6, true},
        {"torus, holes, refusals, no advance", true, 8, 5, false},
    };
    for (const Row& r : rows)
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << r.name << " seed " << seed);
            MStlBase m;
            AddHoledGrid(m, 40, r.torus, r.dropOneIn, seed);
            StepRecorder plain(true, r.refuseOneIn), open(false, r.refuseOneIn);
            // Both walks use the same mesh, one after the other, so their steps can be compared by
            // address. That works because GrowAll leaves no flags or counters for the second one
            // to trip over.
            for (StepRecorder* g : {&plain, &open}) {
                g->SetMesh(&m);
                g->SetAdvance(r.advance);
                g->GrowAll();
            }
            // Makes sure that there is something to compare; two empty lists would be equal as
            // well.
            ASSERT_GT(plain.steps.size(), 100u);
            EXPECT_TRUE(plain.steps == open.steps);
            EXPECT_EQ(Rings(plain), Rings(open));
            EXPECT_EQ(CountTaken(m), 0u);
            EXPECT_TRUE(NoCountersLeft(m));
            // The walk over open points must leave this field at zero on every border point that
            // remains.
            for (MStlBorderPoint* x : CollectBorderPoints(open))
                EXPECT_EQ(x->data.spare, 0u);
        }
}
