#include <gtest/gtest.h>
#include <set>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/MEdgeClassification.h"
#include "kernel/reduction/tests/RemeshTestSupport.h"

namespace {

using namespace remesh_test;

MStlPoint* At(MStlBase& m, int32_t x, int32_t y, int32_t z)
{
    return m.FindPoint(x, y, z);
}

// A cube of side 1000 whose faces go to three surfaces by their axis; every face split into
// four around its centre, so that faces have inner points and edges.
void AddThreeSurfaceCube(MStlBase& m)
{
    MStlSurface* s[3] = {m.GetSurfaceList().AddSurface(), m.GetSurfaceList().AddSurface(),
                         m.GetSurfaceList().AddSurface()};
    MStlBase box;
    fixtures::AddCube(box, 1000);
    for (const CornerTriangle& t : fixtures::CornerTriangles(box)) {
        int axis = 0;
        for (int k = 0; k < 3; ++k)
            if (t[0][k] == t[1][k] && t[1][k] == t[2][k])
                axis = k;
        Corner centre{500, 500, 500};
        centre[axis] = t[0][axis];
        // Each box triangle is half a face: fan it from the face centre through its
        // hypotenuse, as two triangles that keep its orientation.
        for (int k = 0; k < 3; ++k) {
            const Corner& a = t[k];
            const Corner& b = t[(k + 1) % 3];
            int same = 0;
            for (int d = 0; d < 3; ++d)
                same += a[d] == b[d];
            if (same == 1) // the face diagonal
                continue;
            Add(m, a, b, centre, s[axis]);
        }
    }
}

} // namespace

TEST(EdgeClassification, EdgeClasses)
{
    MStlBase m;
    AddThreeSurfaceCube(m);
    EXPECT_EQ(ClassifyEdge(At(m, 0, 0, 0), At(m, 1000, 1000, 1000)), EDGE_CLASS_NONE);
    EXPECT_EQ(ClassifyEdge(At(m, 0, 0, 0), At(m, 500, 500, 0)), EDGE_CLASS_INNER);
    EXPECT_EQ(ClassifyEdge(At(m, 0, 0, 0), At(m, 1000, 0, 0)), EDGE_CLASS_SURFACE_BORDER);

    MStlBase open;
    Add(open, {0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
    Add(open, {1000, 0, 0}, {0, 0, 0}, {0, -1000, 0});
    Add(open, {1000, 0, 0}, {0, 0, 0}, {0, 0, 1000}); // a second triangle running 1000 -> 0
    EXPECT_EQ(ClassifyEdge(At(open, 0, 0, 0), At(open, 0, 1000, 0)), EDGE_CLASS_OPEN);
    EXPECT_EQ(ClassifyEdge(At(open, 0, 0, 0), At(open, 1000, 0, 0)), EDGE_CLASS_NON_MANIFOLD);
    EXPECT_EQ(ClassifyEdge(At(open, 1000, 0, 0), At(open, 0, 0, 0)), EDGE_CLASS_NON_MANIFOLD);
}

TEST(EdgeClassification, PointClasses)
{
    MStlBase m;
    AddThreeSurfaceCube(m);
    std::set<MStlPoint*> neighbours;
    EXPECT_EQ(ClassifyPoint(At(m, 0, 0, 0), &neighbours), POINT_CLASS_CORNER);
    EXPECT_EQ(neighbours, (std::set<MStlPoint*>{At(m, 1000, 0, 0), At(m, 0, 1000, 0), At(m, 0, 0, 1000)}));
    EXPECT_EQ(ClassifyPoint(At(m, 500, 500, 0)), POINT_CLASS_ORDINARY);

    // Two surfaces side by side: a point on their seam is a border point.
    MStlBase seam;
    MStlSurface* left = seam.GetSurfaceList().AddSurface();
    MStlSurface* right = seam.GetSurfaceList().AddSurface();
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            MStlSurface* s = i == 0 ? left : right;
            const Corner a{i * 1000, j * 1000, 0}, b{(i + 1) * 1000, j * 1000, 0}, c{(i + 1) * 1000, (j + 1) * 1000, 0},
                e{i * 1000, (j + 1) * 1000, 0};
            Add(seam, a, b, c, s);
            Add(seam, a, c, e, s);
        }
    EXPECT_EQ(ClassifyPoint(At(seam, 1000, 1000, 0)), POINT_CLASS_BORDER);
    EXPECT_EQ(ClassifyPoint(At(seam, 0, 1000, 0)), POINT_CLASS_BORDER) << "on the open rim";
}

TEST(EdgeClassification, EdgeTriangleQueries)
{
    MStlBase m;
    MStlTriangle* up = Add(m, {0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
    MStlTriangle* down = Add(m, {1000, 0, 0}, {0, 0, 0}, {0, -1000, 0});
    MEdgeTriangleRecord r;
    r.a = At(m, 0, 0, 0);
    r.b = At(m, 1000, 0, 0);
    ASSERT_TRUE(FindEdgeTriangleForward(r));
    EXPECT_EQ(r.triangle, up);
    EXPECT_EQ(r.third, At(m, 0, 1000, 0));
    ASSERT_TRUE(FindEdgeTriangleBackward(r));
    EXPECT_EQ(r.triangle, down);

    Add(m, {0, 0, 0}, {1000, 0, 0}, {0, 0, 1000}); // two triangles running 0 -> 1000
    EXPECT_FALSE(FindEdgeTriangleForward(r));
    EXPECT_EQ(r.triangle, nullptr);
    EXPECT_FALSE(FindEdgeTriangleBackward(r));
    EXPECT_EQ(r.third, nullptr);
}
