#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/SurfaceBorderContourTool.h"

namespace {

constexpr double PI = 3.141592653589793;

// Six times the enclosed volume: positive when every face looks out.
double SignedVolume6(MStlBase& m)
{
    double v = 0;
    m.ForEachTriangle([&v](MStlTriangle* t) {
        const double a[3] = {double(t->points[0]->x), double(t->points[0]->y), double(t->points[0]->z)};
        const double b[3] = {double(t->points[1]->x), double(t->points[1]->y), double(t->points[1]->z)};
        const double c[3] = {double(t->points[2]->x), double(t->points[2]->y), double(t->points[2]->z)};
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    });
    return v;
}

// Every directed edge has exactly one partner running the other way.
bool IsClosedAndConsistent(MStlBase& m)
{
    std::map<std::pair<MStlPoint*, MStlPoint*>, int> edges;
    m.ForEachTriangle([&edges](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[{t->points[k], t->points[(k + 1) % 3]}];
    });
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        if (n != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return !edges.empty();
}

std::set<std::wstring> SurfaceNames(MStlBase& m)
{
    std::set<std::wstring> names;
    MStlSurfaceList& list = m.GetSurfaceList();
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list.GetSurface(i)->GetTriangles().GetCount() > 0)
            names.insert(list.GetSurface(i)->GetName());
    return names;
}

} // namespace

TEST(MStlPrimitiveCreator, BoxIsClosedOutwardAndNamed)
{
    MStlBase m;
    fixtures::AddCube(m, 5); // emptied first
    const double centre[3] = {125, 125, -0.5};
    ASSERT_TRUE(CreateBoxPrimitive(&m, centre, MStlPrimitiveBoxOptions(), 250, 250, 1));
    EXPECT_EQ(m.CountPoints(), 8);
    EXPECT_EQ(m.CountTriangles(), 12u);
    EXPECT_TRUE(IsClosedAndConsistent(m));
    EXPECT_NEAR(SignedVolume6(m), 6.0 * 2500000.0 * 2500000.0 * 10000.0, 1e6);
    EXPECT_EQ(SurfaceNames(m), (std::set<std::wstring>{L"Right", L"Left", L"Bottom", L"Top", L"Back", L"Front"}));
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            const int32_t c[3] = {p->x, p->y, p->z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
    });
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(hi[0], 2500000);
    EXPECT_EQ(lo[2], -10000);
    EXPECT_EQ(hi[2], 0);

    // Subdivided faces share their edge points: still one closed shell.
    MStlPrimitiveBoxOptions fine;
    fine.maxEdgeLength = 1;
    ASSERT_TRUE(CreateBoxPrimitive(&m, centre, fine, 3, 2, 1));
    EXPECT_EQ(m.CountTriangles(), 2u * (3 * 2 + 3 * 1 + 2 * 1) * 2);
    EXPECT_EQ(m.CountPoints(), 4 * 3 * 2);
    EXPECT_TRUE(IsClosedAndConsistent(m));
    EXPECT_GT(SignedVolume6(m), 0);
}

TEST(MStlPrimitiveCreator, CylinderSegmentsAndOrientation)
{
    EXPECT_EQ(ArcSegmentCountClamped(PI, 500000, 500000 * (1 - std::cos(PI / 50))), 25);
    EXPECT_EQ(ArcSegmentCountClamped(PI, 0, 1), 1);
    EXPECT_EQ(ArcSegmentCountClamped(PI, 100, 0), 2);

    MStlBase m;
    const double centre[3] = {0, 0, 0};
    ASSERT_TRUE(CreateCylinderPrimitive(-1, &m, centre, 50, 10, 50 * (1 - std::cos(PI / 50))));
    // 49 segments: two rings and two apexes, a mantle of 2 x 49 and two fans of 49.
    EXPECT_EQ(m.CountPoints(), 2 * 49 + 2);
    EXPECT_EQ(m.CountTriangles(), 4u * 49);
    EXPECT_TRUE(IsClosedAndConsistent(m));
    EXPECT_GT(SignedVolume6(m), 0);
    EXPECT_EQ(SurfaceNames(m), (std::set<std::wstring>{L"Mantle", L"Top", L"Bottom"}));

    // The coarsest tolerance (the radius) still makes a solid of three segments; a larger
    // one counts as a tenth of the radius.
    EXPECT_EQ(ArcSegmentCountClamped(PI, 10000, 10001), 3);
    ASSERT_TRUE(CreateCylinderPrimitive(-1, &m, centre, 1, 1, 1));
    EXPECT_EQ(m.CountPoints(), 2 * 3 + 2);
    EXPECT_TRUE(IsClosedAndConsistent(m));
    EXPECT_GT(SignedVolume6(m), 0);

    // Layers, rings and chord pieces keep the shell closed.
    ASSERT_TRUE(CreateCylinderPrimitive(2, &m, centre, 3, 4, 0.5));
    EXPECT_TRUE(IsClosedAndConsistent(m));
    EXPECT_GT(SignedVolume6(m), 0);
}

TEST(SurfaceBorderContourTool, MarksAndUnmarksTheTrianglesAlongTheContour)
{
    MStlBase m;
    fixtures::AddGrid(m, 2);
    MStlSurfaceBorderBadEdges& border = m.GetSurfaceBorder(true);
    MStlSurfaceBorderContour* contour = border.GetFirst();
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->GetCount(), 8);

    SurfaceBorderContourTool tool;
    tool.options = SurfaceBorderContourTool::MarkAdjacentTriangles;
    tool.mesh = &m;
    tool.contour = contour;
    contour->SetHighlighted(true);
    tool.Run();
    int marked = 0;
    m.ForEachTriangle([&](MStlTriangle* t) { marked += m.GetMarking().IsMarked(t); });
    EXPECT_EQ(marked, 6); // the two inner triangles touch no rim edge

    contour->SetHighlighted(false);
    tool.Run();
    marked = 0;
    m.ForEachTriangle([&](MStlTriangle* t) { marked += m.GetMarking().IsMarked(t); });
    EXPECT_EQ(marked, 0);

    // Without the option or a contour nothing happens.
    contour->SetHighlighted(true);
    tool.options = 0;
    tool.Run();
    tool.options = SurfaceBorderContourTool::MarkAdjacentTriangles;
    tool.contour = nullptr;
    tool.Run();
    m.ForEachTriangle([&](MStlTriangle* t) { EXPECT_FALSE(m.GetMarking().IsMarked(t)); });
}

TEST(MStlPrimitiveCreator, ConeIsClosedOutwardAndNamed)
{
    MStlBase m;
    const double centre[3] = {0, 0, 0};
    ASSERT_TRUE(CreateConePrimitive(&m, centre, 5, 0, 10, 24));
    // The base ring, its centre and the tip: a mantle fan and a base fan of 24 each.
    EXPECT_EQ(m.CountPoints(), 24 + 2);
    EXPECT_EQ(m.CountTriangles(), 48u);
    EXPECT_TRUE(IsClosedAndConsistent(m));
    EXPECT_GT(SignedVolume6(m), 0);
    EXPECT_EQ(SurfaceNames(m), (std::set<std::wstring>{L"Mantle", L"Bottom"}));
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMinZ(), -50000);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMaxZ(), 50000);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMaxX(), 50000);
    // With a top radius it is a frustum with a top cap; too few segments count as three.
    ASSERT_TRUE(CreateConePrimitive(&m, centre, 5, 2, 10, 1));
    EXPECT_EQ(m.CountPoints(), 2 * 3 + 2);
    EXPECT_TRUE(IsClosedAndConsistent(m));
    EXPECT_GT(SignedVolume6(m), 0);
}

TEST(MStlPrimitiveCreator, PlatesAreHollowWithALid)
{
    MStlBase m;
    const double centre[3] = {50, 20, -0.5};
    ASSERT_TRUE(CreateHollowBoxPrimitive(&m, centre, 100, 40, 1));
    // Inner wall, bottom ring and outer wall of four quads each, and a lid of four.
    EXPECT_EQ(m.CountTriangles(), 3u * 8 + 4);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMinX(), 0);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMaxX(), 1000000);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMaxY(), 400000);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMinZ(), -10000);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMaxZ(), 0);

    ASSERT_TRUE(CreateTubePrimitive(&m, centre, 50, 0.1, 1));
    const int32_t n = 2 * ArcSegmentCountClamped(PI, 500000, 1000) - 1;
    EXPECT_EQ(m.CountTriangles(), uint32_t(3 * 2 * n + n));
    EXPECT_NEAR(m.GetBoundingBoxMaxX(), 1000000, 1);
    // No corner need lie straight below the centre: within the chord tolerance.
    EXPECT_NEAR(m.GetBoundingBoxMinY(), -300000, 1000);
}

TEST(MStlPrimitiveCreator, TubeOfOneMillimetreLosesItsInnerWall)
{
    // The inner circle shrinks to the centre: the mesh refuses the inner wall's triangles
    // and the bottom ring's halves that touch the centre twice, which leaves a solid
    // cylinder of bottom fan, outer wall and lid.
    MStlBase m;
    const double centre[3] = {0, 0, 0};
    ASSERT_TRUE(CreateTubePrimitive(&m, centre, 1, 0.1, 1));
    const int32_t n = 2 * ArcSegmentCountClamped(PI, 10000, 1000) - 1;
    ASSERT_GE(n, 3);
    EXPECT_EQ(m.CountTriangles(), uint32_t(4 * n));
    EXPECT_TRUE(IsClosedAndConsistent(m));
    EXPECT_GT(SignedVolume6(m), 0);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMinZ(), -5000);
    EXPECT_DOUBLE_EQ(m.GetBoundingBoxMaxZ(), 5000);
}
