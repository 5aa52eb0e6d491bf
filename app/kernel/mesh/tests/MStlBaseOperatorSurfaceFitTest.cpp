#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include "common/MInternalUnits.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/MStlBaseOperatorSurfaceFit.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "MeshFixtures.h"

namespace {

// The settings the picking uses.
template <class Fit>
void AsPicked(Fit& fit, MStlBase& mesh, MStlTriangle* seed)
{
    fit.SetMesh(&mesh);
    fit.SetSeed(seed);
    fit.SetAngle(30);
    fit.SetMarkRegion(false);
    fit.SetWholeRegion(true);
    fit.SetTolerance(0.019999999552965164);
    fit.SetMinimumPoints(7);
}

MStlTriangle* First(MStlBase& mesh) { return fixtures::Triangles(mesh).front(); }

double Units() { return StdBase::MInternalUnits::Get(); }

int MarkedCount(MStlBase& mesh)
{
    int n = 0;
    for (MStlTriangle* t : fixtures::Triangles(mesh))
        n += mesh.GetMarking().IsMarked(t) ? 1 : 0;
    return n;
}

} // namespace

TEST(MStlBaseOperatorCylinderFit, TubeGivesRadiusAxisAndExtent)
{
    struct Case {
        MMPoint3d<double> base, axis;
        double radius, height;
    };
    const double s = 1 / std::sqrt(3.0);
    const Case cases[] = {{{0, 0, 0}, {0, 0, 1}, 5, 20}, {{12, -3, 4}, {1, 0, 0}, 2.5, 8}, {{-7, 2, 30}, {s, s, s}, 40, 60}};
    for (const Case& c : cases) {
        MStlBase mesh;
        fixtures::AddTube(mesh, c.base * Units(), c.axis, c.radius * Units(), c.height * Units(), 48);
        MStlBaseOperatorCylinderFit fit;
        AsPicked(fit, mesh, First(mesh));
        ASSERT_TRUE(fit.Run());
        // The whole tube joins: every bend is 7.5 degrees.
        EXPECT_EQ(fit.GetRegion().size(), fixtures::Triangles(mesh).size());
        EXPECT_EQ(fit.GetPoints().size(), 96u);
        MMCylinder cylinder;
        CylinderFitToMMCylinder(fit, cylinder);
        // The corners lie on the circle: the fit meets them to the integer rounding.
        EXPECT_NEAR(cylinder.radius, c.radius, 1e-3);
        MMPoint3d<double> d = cylinder.axis.B - cylinder.axis.A;
        EXPECT_NEAR(VectorLength(d), c.height, 1e-3);
        NormalizeVector(d);
        EXPECT_NEAR(std::fabs(DotProduct(d, c.axis)), 1, 1e-6);
        const MMPoint3d<double> mid = (cylinder.axis.A + cylinder.axis.B) * 0.5;
        EXPECT_NEAR(mid.Distance(c.base + c.axis * (c.height / 2)), 0, 1e-3);
        // The picks leave no marks.
        EXPECT_EQ(MarkedCount(mesh), 0);
    }
}

TEST(MStlBaseOperatorCylinderFit, RefusedPatches)
{
    struct Case {
        const char* what;
        void (*build)(MStlBase&);
    };
    const Case cases[] = {
        // All normals alike: no axis is perpendicular to just them.
        {"flat grid", [](MStlBase& m) { fixtures::AddGrid(m, 6, 10000); }},
        // Two triangles: four vertices in reach, no edge left to grow across.
        {"lone quad", [](MStlBase& m) { fixtures::AddGrid(m, 1, 10000); }},
        // Every neighbour beyond the coplanar half of the face bends by 90 degrees.
        {"cube", [](MStlBase& m) { fixtures::AddCube(m, 100000); }},
        // A 100 mm radius, 3 mm wide and 2 mm high: its points spread less than 8 % of the
        // radius.
        {"narrow patch of a wide cylinder",
         [](MStlBase& m) {
             fixtures::AddTube(m, {0, 0, 0}, {0, 0, 1}, 100 * Units(), 2 * Units(), 12, 0, 0.03);
         }},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        c.build(mesh);
        MStlBaseOperatorCylinderFit fit;
        AsPicked(fit, mesh, First(mesh));
        EXPECT_FALSE(fit.Run()) << c.what;
        EXPECT_TRUE(fit.GetPoints().empty()) << c.what;
    }
    // The same cylinder over a wider arc spreads past the 8 %.
    MStlBase wider;
    fixtures::AddTube(wider, {0, 0, 0}, {0, 0, 1}, 100 * Units(), 2 * Units(), 12, 0, 1.0);
    MStlBaseOperatorCylinderFit fit;
    AsPicked(fit, wider, First(wider));
    ASSERT_TRUE(fit.Run());
    EXPECT_NEAR(fit.GetCylinder().GetRadius(), 100, 0.05);

    // A deviation above the tolerance fails: the integer rounding is more than 1e-9 mm.
    MStlBase tube;
    fixtures::AddTube(tube, {0, 0, 0}, {0, 0, 1}, 5 * Units(), 20 * Units(), 48);
    MStlBaseOperatorCylinderFit strict;
    AsPicked(strict, tube, First(tube));
    strict.SetTolerance(1e-9);
    EXPECT_FALSE(strict.Run());
    // Without a mesh or a seed nothing runs.
    MStlBaseOperatorCylinderFit none;
    EXPECT_FALSE(none.Run());
}

TEST(MStlBaseOperatorCylinderFit, WithoutVerticesTheAxisRunsFromAToAPlusD)
{
    MStlBaseOperatorCylinderFit fit;
    MMCylinder cylinder;
    CylinderFitToMMCylinder(fit, cylinder);
    EXPECT_EQ(cylinder.axis, MMLine({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(cylinder.radius, 0);
}

TEST(MStlBaseOperatorCylinderFit, MarkingFollowsTheModeAndTheSeedsTriangleList)
{
    // A tube whose second half of columns lies in another surface.
    MStlBase mesh;
    const int segments = 24;
    const double r = 5 * Units(), h = 20 * Units();
    auto at = [&](int i, double z) {
        const double a = 2 * M_PI * (i % segments) / segments;
        return mesh.AddPoint(int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a))),
                             int32_t(std::lround(z)));
    };
    MStlSurface* other = nullptr;
    for (int i = 0; i < segments; ++i) {
        // Made once the default surface has its triangles, so that it is not the default.
        if (i == segments / 2)
            other = mesh.GetSurfaceList().NewSurface();
        MStlSurface* surface = i < segments / 2 ? nullptr : other;
        mesh.AddTriangle(at(i, 0), at(i + 1, 0), at(i + 1, h), surface);
        mesh.AddTriangle(at(i, 0), at(i + 1, h), at(i, h), surface);
    }
    MStlTriangle* seed = First(mesh);
    struct Step {
        int32_t mode;
        bool whole;
        int marked; // afterwards
    };
    const Step steps[] = {
        {0, true, 2 * segments},  // seed unmarked: mark
        {0, true, 0},             // seed marked: unmark
        {7, false, segments},     // mark only the seed's own list
        {-1, true, 0},            // unmark everything
        {7, true, 2 * segments},  // mark everything
    };
    for (const Step& s : steps) {
        MStlBaseOperatorCylinderFit fit;
        AsPicked(fit, mesh, seed);
        fit.SetMarkRegion(true);
        fit.SetMarkMode(s.mode);
        fit.SetWholeRegion(s.whole);
        ASSERT_TRUE(fit.Run());
        EXPECT_EQ(MarkedCount(mesh), s.marked) << s.mode << " " << s.whole;
    }
}

TEST(MStlBaseOperatorSphereFit, SphereGivesCentreAndRadius)
{
    struct Case {
        std::array<double, 3> centre;
        double radius;
    };
    const Case cases[] = {{{0, 0, 0}, 10}, {{1, 2, 3}, 2}, {{-50, 20, 7}, 80}};
    for (const Case& c : cases) {
        MStlBase mesh;
        fixtures::AddSphere(mesh, {c.centre[0] * Units(), c.centre[1] * Units(), c.centre[2] * Units()},
                            c.radius * Units(), 24, 12);
        MStlBaseOperatorSphereFit fit;
        AsPicked(fit, mesh, First(mesh));
        ASSERT_TRUE(fit.Run());
        EXPECT_EQ(fit.GetRegion().size(), fixtures::Triangles(mesh).size());
        const CSphere& sphere = fit.GetSphere();
        EXPECT_NEAR(sphere.GetRadius(), c.radius, 1e-3);
        EXPECT_NEAR(VectorLength(sphere.GetCentre() - CPoint3(c.centre[0], c.centre[1], c.centre[2])), 0, 1e-3);
    }
    // A cube bends too sharply to gather seven points.
    MStlBase cube;
    fixtures::AddCube(cube, 100000);
    MStlBaseOperatorSphereFit fit;
    AsPicked(fit, cube, First(cube));
    EXPECT_FALSE(fit.Run());
    // Nor is a flat patch a sphere.
    MStlBase flat;
    fixtures::AddGrid(flat, 6, 10000);
    MStlBaseOperatorSphereFit onFlat;
    AsPicked(onFlat, flat, First(flat));
    EXPECT_FALSE(onFlat.Run());
}

TEST(MStlBaseOperatorSphereFit, ACapTooFlatForItsRadiusIsNoSphere)
{
    // A 6 mm square bowl on a ball: of 40 mm radius it is a sphere; of 1 m it spreads too
    // little for its radius to tell it from a plane.
    for (const auto& [radius, sphere] : {std::pair{40.0, true}, std::pair{1000.0, false}}) {
        MStlBase mesh;
        const int n = 6;
        const double r = radius * Units(), step = Units();
        const auto corner = [&](int i, int j) {
            const double x = (i - n / 2.0) * step, y = (j - n / 2.0) * step;
            return std::array<int32_t, 3>{int32_t(std::lround(x)), int32_t(std::lround(y)),
                                          int32_t(std::lround(r - std::sqrt(r * r - x * x - y * y)))};
        };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const auto a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
                mesh.AddTriangle(a.data(), b.data(), c.data());
                mesh.AddTriangle(a.data(), c.data(), d.data());
            }
        MStlBaseOperatorSphereFit fit;
        AsPicked(fit, mesh, First(mesh));
        EXPECT_EQ(fit.Run(), sphere) << radius;
        if (sphere)
            EXPECT_NEAR(fit.GetSphere().GetRadius(), radius, 0.05);
    }
}

TEST(MStlBaseOperatorSphereFit, TubeIsASphereOnlyWhileItsRingsLieOnOne)
{
    // Two rings of radius 5 mm, 20 mm apart, lie on the sphere of radius sqrt(125) about
    // their midpoint; a third ring between them does not.
    struct Case {
        int rings;
        bool sphere;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}}) {
        MStlBase mesh;
        const double h = 20.0 / c.rings;
        for (int k = 0; k < c.rings; ++k)
            fixtures::AddTube(mesh, {0, 0, k * h * Units()}, {0, 0, 1}, 5 * Units(), h * Units(), 48);
        MStlBaseOperatorSphereFit fit;
        AsPicked(fit, mesh, First(mesh));
        EXPECT_EQ(fit.Run(), c.sphere) << c.rings;
        if (c.sphere) {
            EXPECT_NEAR(fit.GetSphere().GetRadius(), std::sqrt(125.0), 1e-3);
            EXPECT_NEAR(VectorLength(fit.GetSphere().GetCentre() - CPoint3(0, 0, 10)), 0, 1e-3);
        }
    }
}
