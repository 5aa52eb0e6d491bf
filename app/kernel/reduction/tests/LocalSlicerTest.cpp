/*
 * Tests the local slicer, which cuts the triangles between two mesh points so that the cut runs
 * along edges. The single steps are checked first: placing a crossing on an edge, the normal at a
 * point, and dividing one triangle between two cut points. Complete slices are run between points
 * already joined by an edge and across a bumpy grid. MLocalSlicerCalculator records the changes,
 * while MLocalSlicer makes them in the mesh.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/MLocalSlicer.h"
#include "kernel/reduction/tests/RemeshTestSupport.h"

namespace {

using namespace remesh_test;

// Exposes where the edit puts a crossing.
class ProbeSlicer : public MLocalSlicer {
public:
    using MLocalSlicer::MLocalSlicer;
    using MLocalSlicer::ResolveCutPoint;
};

// Describes a crossing that has no mesh point yet; ResolveCutPoint supplies one. Edge 0 joins
// corners 0 and 1, and edge 2 joins corners 2 and 0, so the position has to lie on the matching
// side.
MSliceCutPoint OnEdge(MStlTriangle* t, uint8_t edge, MMPoint3d<double> at)
{
    MSliceCutPoint c;
    c.triangle = t;
    c.edge = edge;
    c.position = at;
    return c;
}

// Describes a cut that passes through an existing corner. Its point is known from the start, and
// kind 1 tells it apart from a crossing on an edge.
MSliceCutPoint AtCorner(MStlTriangle* t, int corner)
{
    MSliceCutPoint c;
    c.kind = 1;
    c.point = t->points[corner];
    c.triangle = t;
    c.position = PointPosition(c.point);
    return c;
}

std::vector<CornerTriangle> Positions(const std::vector<MSliceTriangle>& parts)
{
    std::vector<CornerTriangle> out;
    for (const MSliceTriangle& t : parts) {
        RemeshTriangle r = {t[0].Position(), t[1].Position(), t[2].Position()};
        out.push_back(FromRecord(r));
    }
    return out;
}

// The z component of the cross product of two sides, which is twice the signed area seen from
// above. It is positive when the corners run counterclockwise.
double Z(const RemeshTriangle& t)
{
    const MMPoint3d<double> u{t[1].x - t[0].x, t[1].y - t[0].y, t[1].z - t[0].z};
    const MMPoint3d<double> v{t[2].x - t[0].x, t[2].y - t[0].y, t[2].z - t[0].z};
    return u.x * v.y - u.y * v.x;
}

} // namespace

// An existing edge already is the cut, so the slice succeeds with nothing to do. Success therefore
// does not imply that triangles were made. The points are (1, 1) at height 0 and (2, 1) at height
// 80.
TEST(LocalSlicer, PointsJoinedByAnEdgeReTriangulateNothing)
{
    MStlBase m;
    AddBumpyGrid(m, 3);
    const auto before = Snapshot(m);
    MStlPoint* p = m.FindPoint(1000, 1000, ((7 + 13) % 5) * 40);
    MStlPoint* q = m.FindPoint(2000, 1000, ((14 + 13) % 5) * 40);
    ASSERT_TRUE(p && q);
    RemovedTriangleRecords removed;
    ReplacementRecords replacements;
    MLocalSlicerCalculator calculator(&m, p, q, 3, 100.0, &removed, &replacements);
    EXPECT_TRUE(calculator.Slice());
    EXPECT_TRUE(removed.empty());
    std::vector<MStlTriangle*> made;
    MLocalSlicer slicer(&m, p, q, 3, 100.0, &made);
    EXPECT_TRUE(slicer.Slice());
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(Snapshot(m), before);
}

// The edge is 200 long and the snapping distance is 100. A crossing at 140 is 60 from the far end
// and takes that corner; one at 60 takes the near corner. At exactly 100 neither end is closer
// than the limit, so a new point is made.
TEST(LocalSlicer, CrossingsNearAnEndSnapToIt)
{
    struct Case {
        const char* name;
        double x;
        int32_t expected;
    };
    const Case cases[] = {
        {"60 from the end corner, 140 from the start", 140.0, 200},
        {"exactly 100 from both ends: a new point", 100.0, 100},
        {"60 from the start corner", 60.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        MStlTriangle* t = Add(m, {0, 0, 0}, {200, 0, 0}, {100, 500, 0});
        ProbeSlicer slicer(&m, nullptr, nullptr, 3, 100.0, nullptr);
        MSliceCutPoint cut = OnEdge(t, 0, {c.x, 0.0, 0.0});
        ASSERT_TRUE(slicer.ResolveCutPoint(cut));
        ASSERT_TRUE(cut.point);
        EXPECT_EQ(cut.point->x, c.expected);
    }
}

// The crossing at 250.7 is more than 100 from both ends, so it does not snap, and it truncates to
// (250, 0, 0), which a different triangle already uses. Taking that point would join two unrelated
// parts of the mesh. At 180.2 the truncated position is free, and a new point is made there.
TEST(LocalSlicer, CrossingOnAPointOfAnotherPartIsRefused)
{
    MStlBase m;
    MStlTriangle* t = Add(m, {0, 0, 0}, {400, 0, 0}, {200, 500, 0});
    Add(m, {250, 0, 0}, {250, 100, 50}, {300, 0, 50}); // a point of another triangle where the crossing truncates to
    ProbeSlicer slicer(&m, nullptr, nullptr, 3, 100.0, nullptr);
    MSliceCutPoint cut = OnEdge(t, 0, {250.7, 0.0, 0.0});
    EXPECT_FALSE(slicer.ResolveCutPoint(cut));
    cut = OnEdge(t, 0, {180.2, 0.0, 0.0});
    ASSERT_TRUE(slicer.ResolveCutPoint(cut));
    EXPECT_EQ(cut.point->x, 180);
}

TEST(LocalSlicer, ATinyLonePointTakesItsNeighboursNormal)
{
    MStlBase m;
    // Y1 and Y2 carry large triangles facing +x and +y; X has a single triangle of area 500.
    const Corner y1{0, 0, 0}, y2{100, 0, 0}, x{50, 10, 0};
    // The tiny triangle has the base 100 and the height 10, hence the area 500. The large ones
    // have 12.5 million each, so they dominate the normals at y1 and y2.
    Add(m, y1, y2, x);
    Add(m, y1, {0, 5000, 0}, {0, 0, 5000});
    Add(m, y2, {100, 0, 5000}, {5100, 0, 0});
    MStlPoint* px = m.FindPoint(x[0], x[1], x[2]);
    // With false as the last argument the normal may come from the neighbours; with true it is the
    // point's own, as the final check shows.
    const MMPoint3d<double> n = ComputePointNormal(px, nullptr, false);
    const MMPoint3d<double> n1 = ComputePointNormal(m.FindPoint(0, 0, 0), nullptr, true);
    const MMPoint3d<double> n2 = ComputePointNormal(m.FindPoint(100, 0, 0), nullptr, true);
    MMPoint3d<double> mean{(n1.x + n2.x) / 2, (n1.y + n2.y) / 2, (n1.z + n2.z) / 2};
    // The mean of two unit normals at an angle is shorter than 1, about 0.71 for perpendicular
    // ones, so it is scaled back to unit length before comparing.
    const double l = std::sqrt(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z);
    EXPECT_NEAR(n.x, mean.x / l, 1e-9);
    EXPECT_NEAR(n.y, mean.y / l, 1e-9);
    EXPECT_NEAR(n.z, mean.z / l, 1e-9);
    EXPECT_LT(std::fabs(n.z), 0.5) << "not the tiny triangle's own normal";
    const MMPoint3d<double> own = ComputePointNormal(px, nullptr, true);
    EXPECT_NEAR(own.z, 1.0, 1e-9);
}

// Two crossed edges cut off one corner and leave a quadrilateral, which makes 1 + 2 = 3 parts. A
// corner and a crossing on the opposite edge make 2. If both cut points lie on the same edge, the
// cut does not enter the triangle and no parts come back.
TEST(LocalSlicer, TriangleCountsOfTheTwoCuts)
{
    MStlBase m;
    MStlTriangle* t = Add(m, {0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
    const MSliceCutPoint onEdge0 = OnEdge(t, 0, {500, 0, 0});
    const MSliceCutPoint onEdge2 = OnEdge(t, 2, {0, 500, 0});
    const auto twoEdges = SliceTriangle(t, onEdge0, onEdge2, 3);
    EXPECT_EQ(twoEdges.size(), 3u);
    const auto cornerAndEdge = SliceTriangle(t, AtCorner(t, 2), onEdge0, 3);
    EXPECT_EQ(cornerAndEdge.size(), 2u);
    EXPECT_TRUE(SliceTriangle(t, AtCorner(t, 0), onEdge0, 3).empty()) << "the corner is an end of the edge";
    EXPECT_TRUE(SliceTriangle(t, AtCorner(t, 0), AtCorner(t, 1), 3).empty());
    for (const auto* parts : {&twoEdges, &cornerAndEdge})
        for (const MSliceTriangle& p : *parts)
            EXPECT_GT(Z({p[0].Position(), p[1].Position(), p[2].Position()}), 0.0) << "turns as the source";
}

// The quadrilateral left by the cut can be divided along pOut to c2 or pIn to c1, both sqrt(500^2
// + 750^2), about 901 long. The tie is settled by argument order: the crossing passed first gets
// the diagonal. Swapping the arguments therefore changes the triangles, and the expected lists
// also fix their order.
TEST(LocalSlicer, EqualDiagonalsJoinTheEarlierCrossingToTheFarEnd)
{
    // Symmetric about the x axis: both diagonals rate the same.
    MStlBase m;
    MStlTriangle* t = Add(m, {0, 0, 0}, {1000, -500, 0}, {1000, 500, 0});
    const MSliceCutPoint out = OnEdge(t, 0, {500, -250, 0});
    const MSliceCutPoint in = OnEdge(t, 2, {500, 250, 0});
    const Corner pOut{500, -250, 0}, pIn{500, 250, 0}, c1{1000, -500, 0}, c2{1000, 500, 0};
    EXPECT_EQ(Positions(SliceTriangle(t, out, in, 3)),
              (std::vector<CornerTriangle>{{{{0, 0, 0}, pOut, pIn}}, {{pOut, c1, c2}}, {{pOut, c2, pIn}}}));
    EXPECT_EQ(Positions(SliceTriangle(t, in, out, 3)),
              (std::vector<CornerTriangle>{{{{0, 0, 0}, pOut, pIn}}, {{pIn, pOut, c1}}, {{pIn, c1, c2}}}));
}

TEST(LocalSlicer, SliceAcrossAGridStaysConforming)
{
    MStlBase m;
    AddBumpyGrid(m, 4);
    const EdgeCounts before = CountEdges(m);
    MStlPoint* p = m.FindPoint(1000, 1000, ((7 + 13) % 5) * 40);
    MStlPoint* q = m.FindPoint(3000, 2000, ((21 + 26) % 5) * 40);
    ASSERT_TRUE(p && q);
    std::vector<MStlTriangle*> made;
    MLocalSlicer slicer(&m, p, q, 3, 100.0, &made);
    ASSERT_TRUE(slicer.Slice());
    // Seen from above, the line from (1000, 1000) to (3000, 2000) crosses one edge, at (2000,
    // 1500). The triangles on both sides of it are each cut from a corner into two, which makes at
    // least four.
    EXPECT_GE(made.size(), 4u);
    const EdgeCounts after = CountEdges(m);
    EXPECT_EQ(after.doubled, 0);
    // A crossing has to divide the triangles on both sides of its edge. Otherwise unpaired edges
    // would appear in addition to those of the grid's border.
    EXPECT_EQ(after.unpaired, before.unpaired);
    EXPECT_EQ(after.duplicateTriangles, 0);
}
