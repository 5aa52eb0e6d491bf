/*
 * Cuts triangle meshes with a plane through MSection and checks the contours that come out. A
 * caller sets the mesh and the plane, then calls Calculate, which replaces the earlier contours.
 * Closed meshes must give closed contours and open sheets must give open ones, whatever the order
 * of the triangles. The later tests cover vertices lying on the plane and the agreement of
 * neighbouring triangles on the cut point of their shared edge.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <random>
#include <vector>
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/exchange/MSection.h"

namespace {

// An n x n sheet in z = 0 (step d), its triangles added starting at triangle `first`.
void AddRotatedGrid(MStlBase& m, int n, int first, int32_t d = 10)
{
    std::vector<std::array<std::array<int32_t, 3>, 3>> tris;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::array<int32_t, 3> a{i * d, j * d, 0}, b{(i + 1) * d, j * d, 0};
            const std::array<int32_t, 3> c{(i + 1) * d, (j + 1) * d, 0}, e{i * d, (j + 1) * d, 0};
            tris.push_back({a, b, c});
            tris.push_back({a, c, e});
        }
    // Rotating the list changes which triangle is added first but not the shape. `first` must lie
    // between 0 and the number of triangles, 2 * n * n.
    std::rotate(tris.begin(), tris.begin() + first, tris.end());
    for (const auto& t : tris)
        m.AddTriangle(t[0].data(), t[1].data(), t[2].data());
}

// Looks for equal neighbours, including the last and first point of a closed contour. The count
// test keeps a contour of one point from being compared with itself.
bool Repeats(const MSection::Contour& c)
{
    for (size_t i = 1; i < c.GetCount(); ++i)
        if (c[i] == c[i - 1])
            return true;
    return c.IsClosed() && c.GetCount() > 1 && c[0] == c[c.GetCount() - 1];
}

} // namespace

TEST(MSection, PlaneMissingTheMeshGivesNothing)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MSection s;
    // Calculating without a mesh is allowed and gives no contours.
    s.Calculate(); // no mesh
    EXPECT_EQ(s.GetContourCount(), 0u);
    s.SetMesh(&m);
    s.SetPlane(0, 0, 1, 50);
    s.Calculate();
    EXPECT_EQ(s.GetContourCount(), 0u);
}

TEST(MSection, ClosedMeshGivesClosedContoursWithoutRepeatedClosingPoint)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    // The second cube is moved clear of the first, so the plane cuts two separate loops.
    fixtures::AddCube(m, 10, 30);
    MSection s;
    s.SetMesh(&m);
    s.SetPlane(0, 0, 1, 5);
    s.Calculate();
    ASSERT_EQ(s.GetContourCount(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const MSection::Contour& c = s.GetContour(k);
        EXPECT_TRUE(c.IsClosed());
        // Four vertical edges and four side diagonals.
        EXPECT_EQ(c.GetCount(), 8u);
        EXPECT_FALSE(Repeats(c));
        for (const MSectionPoint& p : c.Points())
            EXPECT_EQ(p.z, 5.0f);
    }
    // A second calculation replaces the contours.
    s.Calculate();
    EXPECT_EQ(s.GetContourCount(), 2u);
}

TEST(MSection, VertexOnThePlaneCountsAsNonNegative)
{
    MStlBase m;
    fixtures::AddCube(m, 10, 0, 0, -10); // top face in z = 0
    MSection s;
    s.SetMesh(&m);
    s.SetPlane(0, 0, 1, 0);
    s.Calculate();
    ASSERT_EQ(s.GetContourCount(), 1u);
    const MSection::Contour& c = s.GetContour(0);
    EXPECT_TRUE(c.IsClosed());
    // Every cut edge ends in a top corner: the four corners, each once.
    ASSERT_EQ(c.GetCount(), 4u);
    EXPECT_FALSE(Repeats(c));
    for (const MSectionPoint& p : c.Points()) {
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_TRUE(p.x == 0.0f || p.x == 10.0f);
        EXPECT_TRUE(p.y == 0.0f || p.y == 10.0f);
    }
}

TEST(MSection, SheetGivesOneOpenContourFromBorderToBorderFromAnyStart)
{
    struct Case {
        float d;
        size_t points; // grid horizontals, plus the diagonals when the plane misses the vertices
    };
    const int n = 4;
    // With n = 4 and a step of 10, x = 15 runs through the middle of a column and crosses 5
    // horizontal edges and 4 diagonals: 9 points. At x = 10 the diagonals meet the plane in grid
    // vertices that the horizontals already supply, so 5 remain.
    for (const Case& cs : {Case{15.0f, 9}, Case{10.0f, 5}}) {
        // Each of the 32 triangles gets a turn at being first, so tracing may begin in the middle
        // of the sheet and must still join both directions into one contour.
        for (int first = 0; first < 2 * n * n; ++first) {
            SCOPED_TRACE(testing::Message() << "x = " << cs.d << ", first triangle " << first);
            MStlBase m;
            AddRotatedGrid(m, n, first);
            MSection s;
            s.SetMesh(&m);
            s.SetPlane(1, 0, 0, cs.d);
            s.Calculate();
            ASSERT_EQ(s.GetContourCount(), 1u);
            const MSection::Contour& c = s.GetContour(0);
            EXPECT_FALSE(c.IsClosed());
            ASSERT_EQ(c.GetCount(), cs.points);
            EXPECT_FALSE(Repeats(c));
            // Border to border, in order along the cut.
            const float y0 = c[0].y, y1 = c[c.GetCount() - 1].y;
            EXPECT_EQ(std::min(y0, y1), 0.0f);
            EXPECT_EQ(std::max(y0, y1), 40.0f);
            // The contour may run either way, so each step is compared with the overall direction
            // from y0 to y1.
            for (size_t i = 1; i < c.GetCount(); ++i)
                EXPECT_EQ(c[i].y > c[i - 1].y, y1 > y0);
            for (const MSectionPoint& p : c.Points())
                EXPECT_EQ(p.x, cs.d);
        }
    }
}

TEST(MSection, BothTrianglesOfAnEdgeGetTheSamePoint)
{
    MStlBase m;
    // The fixed seed gives the same sequence of points on each run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> coordinate(-1000000, 1000000);
    MSection s;
    s.SetMesh(&m);
    s.SetPlane(0.3f, -0.7f, 0.11f, 1234.5f);
    int crossings = 0;
    for (int i = 0; i < 200; ++i) {
        MStlPoint* r = m.AddPoint(coordinate(rng), coordinate(rng), coordinate(rng));
        MStlPoint* q = m.AddPoint(coordinate(rng), coordinate(rng), coordinate(rng));
        // Skips pairs on the same side, as they have no cut point. A value of 0 counts as
        // non-negative here too.
        if ((s.SignedValue(r) < 0) == (s.SignedValue(q) < 0))
            continue;
        ++crossings;
        // Two triangles that share an edge may pass its ends in opposite order. The results are
        // compared exactly, because even a rounding difference would make one cut point look like
        // two.
        const MSectionPoint a = s.Intersect(r, q), b = s.Intersect(q, r);
        EXPECT_EQ(a, b);
    }
    // Keeps the test from passing without having compared a fair number of edges.
    EXPECT_GT(crossings, 50);
}
