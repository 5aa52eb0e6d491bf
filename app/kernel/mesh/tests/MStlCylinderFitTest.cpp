#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/MStlCylinderFit.h"
#include "kernel/geometry/VectorMath.h"
#include "MeshFixtures.h"

using fixtures::Triangles;


TEST(FitCylinder, OpenTubeGivesItsRadiusAxisAndLength)
{
    struct Case {
        MMPoint3d<double> base, axis;
    };
    const double s = 1 / std::sqrt(3.0);
    const Case cases[] = {{{0, 0, 0}, {0, 0, 1}}, {{12, -3, 4}, {1, 0, 0}}, {{-7, 2, 30}, {s, s, s}}};
    for (const Case& c : cases) {
        MStlBase mesh;
        // Radius 5 mm, height 20 mm, at 10000 internal units per millimetre.
        fixtures::AddTube(mesh, c.base * 10000.0, c.axis, 50000, 200000, 48);
        MMCylinder cylinder;
        FitCylinder(Triangles(mesh), cylinder);
        // The points lie on the circle through the polygon's corners.
        EXPECT_NEAR(cylinder.radius, 5, 1e-3);
        MMPoint3d<double> d = cylinder.axis.B - cylinder.axis.A;
        EXPECT_NEAR(VectorLength(d), 20, 1e-3);
        NormalizeVector(d);
        EXPECT_NEAR(std::fabs(DotProduct(d, c.axis)), 1, 1e-6);
        // The axis runs through the tube's centre line.
        const MMPoint3d<double> mid = (cylinder.axis.A + cylinder.axis.B) * 0.5;
        const MMPoint3d<double> expected = c.base + c.axis * 10.0;
        EXPECT_NEAR(mid.Distance(expected), 0, 1e-3);
    }
}

TEST(FitCylinder, NoAreaGivesAllZero)
{
    MStlBase mesh;
    // Collinear corners: a triangle without area.
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 20, 0, 0);
    const MMCylinder zero;
    for (const std::vector<MStlTriangle*>& set : {std::vector<MStlTriangle*>{}, Triangles(mesh)}) {
        MMCylinder cylinder(MMLine({1, 2, 3}, {4, 5, 6}), 7);
        FitCylinder(set, cylinder);
        EXPECT_EQ(cylinder, zero);
    }
}

TEST(FitCylinder, FlatPatchHasNoCircle)
{
    // All normals alike: the points seen along the fitted axis lie on a line.
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 100000, 0, 0, 100000, 100000, 0);
    mesh.AddTriangle(0, 0, 0, 100000, 100000, 0, 0, 100000, 0);
    MMCylinder cylinder(MMLine({1, 2, 3}, {4, 5, 6}), 7);
    FitCylinder(Triangles(mesh), cylinder);
    EXPECT_EQ(cylinder, MMCylinder());
}
