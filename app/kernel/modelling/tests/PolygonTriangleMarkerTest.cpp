#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/PolygonTriangleMarker.h"

namespace {

using P2 = MMPoint2d<double>;

// One screen unit is 1000 internal units (0.1 mm); the viewer looks down -z.
MMTransformMatrix View(double unitsPerScreenUnit = 1000)
{
    MMTransformMatrix view;
    view.SetUniformScale(1.0 / unitsPerScreenUnit);
    return view;
}

std::vector<P2> Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

std::set<const MStlTriangle*> Marked(MStlBase& mesh, IStlMarkTriangles& marking)
{
    std::set<const MStlTriangle*> out;
    for (MStlTriangle* t : fixtures::Triangles(mesh))
        if (marking.IsMarked(t))
            out.insert(t);
    return out;
}

// A square of two triangles facing +z at height z (internal units), corners in screen units.
std::vector<MStlTriangle*> AddSquare(MStlBase& mesh, double x0, double y0, double x1, double y1, int32_t z)
{
    const auto at = [](double v) { return int32_t(std::lround(v * 1000)); };
    const int32_t a[3] = {at(x0), at(y0), z}, b[3] = {at(x1), at(y0), z}, c[3] = {at(x1), at(y1), z},
                  d[3] = {at(x0), at(y1), z};
    return {mesh.AddTriangle(a, b, c), mesh.AddTriangle(a, c, d)};
}

size_t RunMarker(PolygonTriangleMarker& marker)
{
    EXPECT_TRUE(marker.Run());
    return marker.GetChangedCount();
}

} // namespace

TEST(PolygonTriangleMarker, ACubeFaceOnMarksItsTwoFrontTrianglesOnly)
{
    struct Case {
        const char* name;
        bool through, frontOnly;
        size_t marked;
    };
    // The side faces are seen edge-on and cover no pixel; the bottom is hidden unless the
    // marker looks through, and faces away.
    const Case cases[] = {
        {"visible", false, false, 2}, {"through", true, false, 4},
        {"through, front only", true, true, 2}, {"front only", false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, 100000);
        PolygonTriangleMarker marker;
        marker.SetContour(Square(-10, -10, 110, 110));
        marker.SetThrough(c.through);
        marker.SetFrontOnly(c.frontOnly);
        marker.AddPart(&mesh, MMTransformMatrix(), View(), nullptr);
        EXPECT_EQ(RunMarker(marker), c.marked);
        const auto marked = Marked(mesh, mesh.GetMarking());
        EXPECT_EQ(marked.size(), c.marked);
        for (const MStlTriangle* t : marked)
            EXPECT_EQ(std::fabs(t->normal[2]), 1.0f);
        size_t up = 0;
        for (const MStlTriangle* t : marked)
            up += t->normal[2] > 0;
        EXPECT_EQ(up, 2u);
    }
}

TEST(PolygonTriangleMarker, TrianglesWithinTheDepthToleranceBehindTheFrontAreMarked)
{
    struct Case {
        const char* name;
        int32_t behind; // internal units: 0.04 and 0.06 mm
        bool contourInside; // the contour encloses only the middle, no corner
        bool marked;
    };
    const Case cases[] = {
        {"0.04 mm, corners inside", 400, false, true},
        {"0.06 mm, corners inside", 600, false, false},
        {"0.04 mm, by the second scan", 400, true, true},
        {"0.06 mm, by the second scan", 600, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        const std::vector<MStlTriangle*> front = AddSquare(mesh, 0, 0, 100, 100, 0);
        const std::vector<MStlTriangle*> back = AddSquare(mesh, 0, 0, 100, 100, -c.behind);
        PolygonTriangleMarker marker;
        marker.SetContour(c.contourInside ? Square(60, 20, 70, 30) : Square(-10, -10, 110, 110));
        marker.AddPart(&mesh, MMTransformMatrix(), View(), nullptr);
        marker.Run();
        IStlMarkTriangles& marking = mesh.GetMarking();
        // Inside the middle only the first triangle of each square lies under the contour.
        EXPECT_TRUE(marking.IsMarked(front[0]));
        EXPECT_EQ(marking.IsMarked(back[0]), c.marked);
        if (!c.contourInside) {
            EXPECT_TRUE(marking.IsMarked(front[1]));
            EXPECT_EQ(marking.IsMarked(back[1]), c.marked);
        }
    }
}

TEST(PolygonTriangleMarker, UnmarkUndoesExactlyWhatMarkDoes)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 50000, 24, 12);
    fixtures::AddCube(mesh, 30000, -15000, -15000, 60000); // in front of the sphere's top
    const auto run = [&](bool mark) {
        PolygonTriangleMarker marker;
        marker.SetContour({{-30, -40}, {45, -20}, {10, 35}, {-40, 10}});
        marker.SetMark(mark);
        marker.AddPart(&mesh, MMTransformMatrix(), View(), nullptr);
        return RunMarker(marker);
    };
    IStlMarkTriangles& marking = mesh.GetMarking();
    const size_t marked = run(true);
    const auto chosen = Marked(mesh, marking);
    EXPECT_EQ(chosen.size(), marked);
    EXPECT_GT(marked, 0u);
    mesh.MarkAllTriangles();
    EXPECT_EQ(run(false), marked);
    std::set<const MStlTriangle*> unmarked;
    for (MStlTriangle* t : fixtures::Triangles(mesh))
        if (!marking.IsMarked(t))
            unmarked.insert(t);
    EXPECT_EQ(unmarked, chosen);
}

TEST(PolygonTriangleMarker, APolylineOfWidthTenSweepsTwentyFiveRasterPixelsEachSide)
{
    PolygonTriangleMarker marker;
    marker.SetPolyline(true, 10);
    marker.SetContour({{0, 0}, {20, 0}, {20, 20}});
    EXPECT_EQ(marker.GetHalfWidth(), 25);
    const PolygonTriangleMarker::RasterRect r = marker.GetRasterRect();
    EXPECT_EQ(r.minX, -25);
    EXPECT_EQ(r.minY, -25);
    EXPECT_EQ(r.maxX, 125);
    EXPECT_EQ(r.maxY, 125);
    // The first vertex sits at (25, 25) of the raster: its disc reaches 25 along the axes
    // and not to (18, 18) off it diagonally.
    EXPECT_TRUE(marker.IsInside(0, 25));
    EXPECT_TRUE(marker.IsInside(25 - 17, 25 + 17));
    EXPECT_FALSE(marker.IsInside(25 - 18, 25 + 18));
    // The first segment's band: 25 to each side of y = 25, not 26.
    EXPECT_TRUE(marker.IsInside(75, 0));
    EXPECT_TRUE(marker.IsInside(75, 50));
    EXPECT_FALSE(marker.IsInside(75, 51));
    // The second segment's band round x = 125.
    EXPECT_TRUE(marker.IsInside(100, 90));
    EXPECT_FALSE(marker.IsInside(99, 90));

    // Swept over a cube's top it marks the top's triangles it passes.
    MStlBase mesh;
    fixtures::AddCube(mesh, 100000);
    PolygonTriangleMarker sweep;
    sweep.SetPolyline(true, 4);
    sweep.SetContour({{10, 90}, {20, 80}});
    sweep.AddPart(&mesh, MMTransformMatrix(), View(), nullptr);
    EXPECT_EQ(RunMarker(sweep), 1u);
}

TEST(PolygonTriangleMarker, ClipPlanesKeepOnlyWhatLiesOnTheirKeptSide)
{
    struct Case {
        const char* name;
        double plane[4]; // world coordinates, internal units
        std::vector<P2> contour;
        bool front, back;
    };
    const Case cases[] = {
        {"the cut-away half: nothing", {1, 0, 0, -50000}, Square(10, 10, 40, 90), false, false},
        {"the kept half: the front", {1, 0, 0, -50000}, Square(60, 10, 90, 90), true, false},
        {"across the cut: the front", {2, 0, 0, -100000}, Square(10, 10, 90, 90), true, false},
        {"the front cut away: the back shows", {0, 0, -1, -10000}, Square(10, 10, 90, 90), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        const std::vector<MStlTriangle*> front = AddSquare(mesh, 0, 0, 100, 100, 0);
        const std::vector<MStlTriangle*> back = AddSquare(mesh, 0, 0, 100, 100, -50000);
        PolygonTriangleMarker marker;
        marker.SetContour(c.contour);
        marker.AddClipPlane(c.plane);
        marker.AddPart(&mesh, MMTransformMatrix(), View(), nullptr);
        marker.Run();
        IStlMarkTriangles& marking = mesh.GetMarking();
        EXPECT_EQ(marking.IsMarked(front[0]) || marking.IsMarked(front[1]), c.front);
        EXPECT_EQ(marking.IsMarked(back[0]) || marking.IsMarked(back[1]), c.back);
    }
}

TEST(PolygonTriangleMarker, EachPartsOwnMarkingGetsTheCallsAndHidesTheOthers)
{
    // One mesh, two parts: the second placed 0.5 mm nearer the viewer hides the first.
    MStlBase mesh;
    fixtures::AddCube(mesh, 100000);
    MStlMarkTrianglesByMasks first(&mesh), second(&mesh);
    MMTransformMatrix nearer;
    nearer.SetTranslation(MMPoint3d<double>(0, 0, 5000));
    PolygonTriangleMarker marker;
    marker.SetContour(Square(-10, -10, 110, 110));
    marker.AddPart(&mesh, MMTransformMatrix(), View(), &first);
    marker.AddPart(&mesh, nearer, View(), &second);
    EXPECT_EQ(RunMarker(marker), 2u);
    EXPECT_EQ(Marked(mesh, first).size(), 0u);
    EXPECT_EQ(Marked(mesh, second).size(), 2u);
    EXPECT_EQ(Marked(mesh, mesh.GetMarking()).size(), 0u);
}

TEST(PolygonTriangleMarker, LargeContoursWorkInBandsAndOversizedOnesAreRefused)
{
    // 1001 x 5501 raster pixels: two bands, the same two triangles.
    MStlBase mesh;
    fixtures::AddCube(mesh, 100000);
    PolygonTriangleMarker marker;
    marker.SetContour(Square(-5, -50, 195, 1050));
    marker.AddPart(&mesh, MMTransformMatrix(), View(100), nullptr);
    EXPECT_EQ(RunMarker(marker), 2u);
    EXPECT_EQ(marker.GetBandCount(), 2u);

    const std::vector<std::vector<P2>> refused = {
        Square(0, 0, 1e6, 10),                                            // a side beyond the cap
        Square(0, 0, 100000, 100000),                                     // the whole beyond the cap
        {{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 5}, {5, 5}},  // no position
        {{0, 0}, {1e300, 5}, {5, 5}},
    };
    for (const auto& contour : refused) {
        MStlBase other;
        fixtures::AddCube(other, 100000);
        PolygonTriangleMarker big;
        big.SetContour(contour);
        big.AddPart(&other, MMTransformMatrix(), View(), nullptr);
        EXPECT_FALSE(big.Run());
        EXPECT_EQ(big.GetChangedCount(), 0u);
        EXPECT_TRUE(Marked(other, other.GetMarking()).empty());
    }
    // A polyline wider than any raster is refused too; an empty contour marks nothing.
    PolygonTriangleMarker wide;
    wide.SetPolyline(true, 1e9);
    wide.SetContour({{0, 0}, {1, 1}});
    EXPECT_FALSE(wide.Run());
    PolygonTriangleMarker empty;
    empty.AddPart(&mesh, MMTransformMatrix(), View(), nullptr);
    EXPECT_EQ(RunMarker(empty), 0u);
}
