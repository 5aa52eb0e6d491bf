// The union cut only near where bodies meet (or near what changed since a union) against
// the union of the whole part: the same solid, sound, and the part given back unchanged
// where the shortcut cannot stand for the whole union.
#include <gtest/gtest.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/MeshSoundness.h"
#include "kernel/repair/profile/NearUnion.h"

namespace nearunion {

constexpr double kMm = 10000;

using Build = std::function<void(MStlBase&)>;

Build Sphere(double x, double y, double z, double r)
{
    return [=](MStlBase& m) { fixtures::AddSphere(m, {x * kMm, y * kMm, z * kMm}, r * kMm, 48, 24); };
}

Build Box(double x, double y, double z, double side)
{
    return [=](MStlBase& m) {
        fixtures::AddCube(m, int32_t(side * kMm), int32_t(x * kMm), int32_t(y * kMm), int32_t(z * kMm));
    };
}

Build Torus(double big, double small)
{
    return [=](MStlBase& m) { fixtures::AddTorus(m, {0, 0, 0}, big * kMm, small * kMm, 48, 24); };
}

void Make(MStlBase& mesh, const std::vector<Build>& bodies)
{
    for (const Build& b : bodies)
        b(mesh);
    mesh.MergeCoincidentPoints();
}

struct Shape {
    MeshSoundness measure;
    std::vector<fixtures::CornerTriangle> triangles;
};

Shape ShapeOf(MStlBase& mesh)
{
    Shape s{MeasureSoundness(mesh), fixtures::CornerTriangles(mesh)};
    std::sort(s.triangles.begin(), s.triangles.end());
    return s;
}

// The near union's result beside the whole union's: the same bodies and volume (the cut
// points are the same; only triangles far from every cut may be split otherwise).
void ExpectSameSolid(const MeshSoundness& near, const MeshSoundness& whole)
{
    EXPECT_TRUE(near.Sound());
    EXPECT_TRUE(whole.Sound());
    EXPECT_EQ(near.bodies, whole.bodies);
    EXPECT_NEAR(near.volume / whole.volume, 1.0, 1e-6);
}

TEST(NearUnion, BodiesMeetingAreUnitedAsTheWholeUnionUnitesThem)
{
    const struct Case {
        std::string name;
        std::vector<Build> bodies;
    } cases[] = {
        {"a small box through the side of a large ball", {Sphere(0, 0, 0, 30), Box(25.3, 1.1, 2.7, 12)}},
        {"two balls crossing", {Sphere(0, 0, 0, 20), Sphere(23.1, 3.3, 1.7, 20)}},
        // Nothing crosses: only the rays through the rest tell that the small ball is inside.
        {"a small ball inside a large one", {Sphere(0, 0, 0, 30), Sphere(3.3, 2.1, 1.1, 5)}},
        {"two boxes crossing and a ball far away", {Box(0, 0, 0, 20), Box(11.3, 7.1, 3.3, 20), Sphere(90, 0, 0, 10)}},
        {"a box through a torus's tube", {Torus(30, 10), Box(35.3, -3.1, -4.3, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase near, whole;
        Make(near, c.bodies);
        Make(whole, c.bodies);
        MeshSoundness measured;
        ASSERT_TRUE(UniteWhereBodiesMeet(near, measured));
        UnifyMesh(&whole);
        ExpectSameSolid(measured, MeasureSoundness(whole));
        // What the near union hands over is the measure of the part as it stands.
        const MeshSoundness again = MeasureSoundness(near);
        EXPECT_EQ(measured.triangles, again.triangles);
        EXPECT_EQ(measured.bodies, again.bodies);
        EXPECT_DOUBLE_EQ(measured.volume, again.volume);
#ifdef _OPENMP
        // One thread gives the same triangles as all of them.
        MStlBase single;
        Make(single, c.bodies);
        const int threads = omp_get_max_threads();
        omp_set_num_threads(1);
        const bool united = UniteWhereBodiesMeet(single, measured);
        omp_set_num_threads(threads);
        ASSERT_TRUE(united);
        EXPECT_EQ(ShapeOf(single).triangles, ShapeOf(near).triangles);
#endif
    }
}

TEST(NearUnion, APartTheShortcutCannotTakeIsGivenBackAsItWas)
{
    const struct Case {
        std::string name;
        std::vector<Build> bodies;
    } cases[] = {
        {"one body", {Sphere(0, 0, 0, 20)}},
        {"bodies apart", {Sphere(0, 0, 0, 10), Box(30, 0, 0, 10)}},
        // A spindle torus crosses itself round its axis, far from the box at its rim: the
        // rest holds crossings the union would cut, which the check of the result finds.
        {"a body crossing itself far from where the bodies meet", {Torus(10, 14), Box(21.3, -2.1, -3.3, 6)}},
        {"an open body", {[](MStlBase& m) {
                              fixtures::AddSphere(m, {0, 0, 0}, 20 * kMm, 48, 24);
                              MStlTriangle* first = nullptr;
                              m.ForEachTriangle([&first](MStlTriangle* t) { first = first ? first : t; });
                              m.RemoveTriangle(first);
                          },
                          Sphere(25, 0, 0, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        Make(mesh, c.bodies);
        const Shape before = ShapeOf(mesh);
        MeshSoundness measured;
        EXPECT_FALSE(UniteWhereBodiesMeet(mesh, measured));
        const Shape after = ShapeOf(mesh);
        EXPECT_EQ(after.triangles, before.triangles);
    }
}

TEST(NearUnion, APartThatChangedSinceAUnionIsCutOnlyNearTheChange)
{
    // The union of a ball and a box, then another box pushed into the result's side.
    const std::vector<Build> first = {Sphere(0, 0, 0, 30), Box(25.3, 1.1, 2.7, 12)};
    MStlBase united;
    Make(united, first);
    UnifyMesh(&united);
    ASSERT_TRUE(MeasureSoundness(united).Sound());
    const auto withBox = [&](MStlBase& m) {
        for (const fixtures::CornerTriangle& t : fixtures::CornerTriangles(united))
            m.AddTriangle(t[0].data(), t[1].data(), t[2].data());
        Box(-3.1, -34.3, 1.9, 10)(m);
        m.MergeCoincidentPoints();
    };
    MStlBase near, whole;
    withBox(near);
    withBox(whole);
    MeshSoundness measured;
    ASSERT_TRUE(UniteWhereChanged(near, UnitedTriangles(united), measured));
    UnifyMesh(&whole);
    ExpectSameSolid(measured, MeasureSoundness(whole));
    EXPECT_EQ(measured.crossingTriangles, MeasureSoundness(near).crossingTriangles);

    // Nothing changed: nothing to cut, and the part stays as it is.
    MStlBase same;
    for (const fixtures::CornerTriangle& t : fixtures::CornerTriangles(united))
        same.AddTriangle(t[0].data(), t[1].data(), t[2].data());
    same.MergeCoincidentPoints();
    const Shape before = ShapeOf(same);
    EXPECT_FALSE(UniteWhereChanged(same, UnitedTriangles(united), measured));
    EXPECT_EQ(ShapeOf(same).triangles, before.triangles);
}

} // namespace nearunion
