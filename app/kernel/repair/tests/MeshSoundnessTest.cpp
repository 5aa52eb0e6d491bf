// The measure the automatic repair judges its steps by, on parts large enough that the
// edge walk runs in parallel and the triangles' numbers come from a table of many slots:
// bodies are found by joining triangles across their edges, so a triangle given the
// wrong number merges or splits bodies.
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/MeshSoundness.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Ball {
    std::array<double, 3> centre;
    double radius;
    bool inward;
};

TEST(MeshSoundness, BodiesOfALargePartAreFoundWhole)
{
    constexpr double r = 200000;
    const struct Case {
        const char* name;
        std::vector<Ball> balls;
        bool outwardApart;
    } cases[] = {
        {"four apart", {{{0, 0, 0}, r, false}, {{3 * r, 0, 0}, r, false}, {{0, 3 * r, 0}, r, false}, {{0, 0, 3 * r}, r, false}}, true},
        {"one turned inward", {{{0, 0, 0}, r, false}, {{3 * r, 0, 0}, r, true}, {{0, 3 * r, 0}, r, false}}, false},
        {"one inside another", {{{0, 0, 0}, r, false}, {{0, 0, 0}, r / 2, true}, {{3 * r, 0, 0}, r, false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        double material = 0;
        for (const Ball& b : c.balls) {
            fixtures::AddSphere(mesh, b.centre, b.radius, 160, 120, b.inward);
            material += 4.0 / 3.0 * kPi * b.radius * b.radius * b.radius;
        }
        ASSERT_GT(mesh.CountTriangles(), 100000u);
        const MeshSoundness s = MeasureSoundness(mesh, true, false);
        EXPECT_EQ(s.bodies, int64_t(c.balls.size()));
        EXPECT_EQ(s.openEdges, 0);
        EXPECT_EQ(s.nonManifoldEdges, 0);
        EXPECT_EQ(s.misorientedEdges, 0);
        EXPECT_EQ(s.outwardBodiesApart, c.outwardApart);
        // The faceted spheres hold a little less than the round ones.
        EXPECT_NEAR(s.material, material, 0.002 * material);
    }
}

} // namespace
