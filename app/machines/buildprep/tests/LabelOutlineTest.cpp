#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "machines/buildprep/labels/LabelGeometry.h"
#include "machines/buildprep/labels/LabelOutline.h"

namespace {

using LabelPlanning::Point2;
using LabelPlanning::Polyline;
using MP = MMPoint3d<int32_t>;

struct Rect {
    double x0, y0, x1, y1; // the label square's picture on the flat face z = 0
};

// Flat triangles in z = 0 with a label whose square covers `rect` (sides of powers of two,
// so that the coordinates are exact in single precision).
struct FlatLabel {
    MStlBase mesh;
    MStlTexture* texture = nullptr;
    std::vector<MStlTriangle*> triangles;

    FlatLabel(const std::vector<std::vector<MP>>& faces, const Rect& r, size_t skip = size_t(-1))
    {
        for (const auto& f : faces) {
            const int32_t a[3] = {f[0].x, f[0].y, 0}, b[3] = {f[1].x, f[1].y, 0}, c[3] = {f[2].x, f[2].y, 0};
            triangles.push_back(mesh.AddTriangle(a, b, c));
        }
        texture = mesh.GetTextureFactory().CreateTexture();
        for (size_t i = 0; i < triangles.size(); ++i) {
            if (i == skip)
                continue;
            float uv[6];
            for (int k = 0; k < 3; ++k) {
                uv[k] = float((triangles[i]->points[k]->x - r.x0) / (r.x1 - r.x0));
                uv[k + 3] = float((triangles[i]->points[k]->y - r.y0) / (r.y1 - r.y0));
            }
            texture->AddTriangle(triangles[i], uv, true);
        }
    }
};

// A square [0, 20]^2 cut along y = x, and the same square cut into four about its centre.
const std::vector<std::vector<MP>> kTwoHalves = {{MP(0, 0, 0), MP(20, 0, 0), MP(20, 20, 0)},
                                                 {MP(0, 0, 0), MP(20, 20, 0), MP(0, 20, 0)}};
const std::vector<std::vector<MP>> kFourQuarters = {{MP(0, 0, 0), MP(20, 0, 0), MP(10, 10, 0)},
                                                    {MP(20, 0, 0), MP(20, 20, 0), MP(10, 10, 0)},
                                                    {MP(20, 20, 0), MP(0, 20, 0), MP(10, 10, 0)},
                                                    {MP(0, 20, 0), MP(0, 0, 0), MP(10, 10, 0)}};

} // namespace

TEST(LabelOutline, FollowsThreeSidesWithAPointAtEveryCrossedEdge)
{
    struct Row {
        const char* name;
        const std::vector<std::vector<MP>>* faces;
        Rect rect;
        Polyline expected;
    } rows[] = {
        // Top-left (0, 1) to top-right, down across the diagonal, along the bottom across it
        // again; nothing from bottom-left back to the start.
        {"across a diagonal", &kTwoHalves, {2, 4, 10, 12},
         {MP(2, 12, 0), MP(10, 12, 0), MP(10, 10, 0), MP(10, 4, 0), MP(4, 4, 0), MP(2, 4, 0)}},
        // The right side runs through the centre vertex and goes on into the quarter that
        // does not lead back across the edge it came by.
        {"through a vertex", &kFourQuarters, {2, 3, 10, 19},
         {MP(2, 19, 0), MP(10, 19, 0), MP(10, 10, 0), MP(10, 3, 0), MP(3, 3, 0), MP(2, 3, 0)}},
        {"inside one triangle", &kTwoHalves, {12, 2, 16, 6},
         {MP(12, 6, 0), MP(16, 6, 0), MP(16, 2, 0), MP(12, 2, 0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlatLabel label(*row.faces, row.rect);
        Polyline outline;
        ASSERT_TRUE(LabelPlanning::TraceLabelOutline(*label.texture, outline));
        EXPECT_EQ(outline, row.expected);
    }
}

TEST(LabelOutline, ABorderThatLeavesTheLabelIsNotTraced)
{
    struct Row {
        const char* name;
        Rect rect;
        size_t untextured;
    } rows[] = {
        {"the lower half carries no label", {2, 4, 12, 16}, 0},
        {"no triangle holds the top-left corner", {2, 4, 12, 16}, 1},
        {"the square reaches past the mesh border", {2, 4, 25, 16}, size_t(-1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlatLabel label(kTwoHalves, row.rect, row.untextured);
        Polyline outline;
        EXPECT_FALSE(LabelPlanning::TraceLabelOutline(*label.texture, outline));
    }
}

TEST(LabelGeometry, PlanarPredicates)
{
    struct Row {
        Point2 q;
        int side;
    } rows[] = {
        {Point2(1, 1), 0}, {Point2(1, -1), 1}, {Point2(-1, 0), 3}, {Point2(3, 0), 2},
        {Point2(0, 0), 5}, {Point2(2, 0), 6},  {Point2(1, 0), 4},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LabelPlanning::ClassifyPointToSegment(Point2(0, 0), Point2(2, 0), r.q), r.side) << r.q.x << "," << r.q.y;

    // Closed triangle, either winding; the oriented test takes one.
    const Point2 a(0, 0), b(4, 0), c(0, 4);
    for (const Point2& p : {Point2(1, 1), Point2(2, 0), Point2(0, 0), Point2(2, 2)}) {
        EXPECT_TRUE(LabelPlanning::IsPointInTriangle2d(a, b, c, p));
        EXPECT_TRUE(LabelPlanning::IsPointInTriangle2d(a, c, b, p));
    }
    EXPECT_FALSE(LabelPlanning::IsPointInTriangle2d(a, b, c, Point2(3, 3)));
    EXPECT_NE(LabelPlanning::IsPointInTriangle2dOriented(a, b, c, Point2(1, 1)),
              LabelPlanning::IsPointInTriangle2dOriented(a, c, b, Point2(1, 1)));

    Point2 x(7, 7);
    EXPECT_FALSE(LabelPlanning::IntersectLines2d(Point2(0, 0), Point2(1, 0), Point2(0, 1), Point2(1, 1), x));
    EXPECT_EQ(x, Point2(7, 7));
    ASSERT_TRUE(LabelPlanning::IntersectLines2d(Point2(0, 0), Point2(2, 2), Point2(0, 2), Point2(2, 0), x));
    EXPECT_EQ(x, Point2(1, 1));

    // Solved in the plane that rebuilds the vector: z = 0 planes fail, (x, y) answers.
    double s = -1, t = -1;
    ASSERT_TRUE(LabelPlanning::SolveInPlaneBasis(MMPoint3d<double>(1, 0, 0), MMPoint3d<double>(0, 2, 0),
                                                 MMPoint3d<double>(3, 4, 0), s, t));
    EXPECT_EQ(s, 3);
    EXPECT_EQ(t, 2);
    s = t = -1;
    EXPECT_FALSE(LabelPlanning::SolveInPlaneBasis(MMPoint3d<double>(1, 0, 0), MMPoint3d<double>(2, 0, 0),
                                                  MMPoint3d<double>(3, 0, 0), s, t));
    EXPECT_EQ(s, -1);
}
