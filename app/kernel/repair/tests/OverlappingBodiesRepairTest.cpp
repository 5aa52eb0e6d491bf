// The automatic repair on parts made of several closed bodies, as modellers export them:
// bodies pushed into each other come out as their union with every body's volume kept, a
// hollowed part keeps its cavity, and the report tells what happened to the shells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtSelfUnionPreparation.h"
#include "kernel/boolean/operator/MrtZeroTrianglesRemover.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

constexpr double kMm = 10000;

// One intended solid of a part: its surface added to a mesh, outward (a body) or facing
// into the void (a cavity), or turned the other way as a faulty export would have it.
using Body = std::function<void(MStlBase&, bool inward)>;

Body Sphere(double x, double y, double z, double r, bool cavity = false)
{
    return [=](MStlBase& m, bool turned) {
        fixtures::AddSphere(m, {x * kMm, y * kMm, z * kMm}, r * kMm, 24, 12, cavity != turned);
    };
}

Body Box(double x, double y, double z, double side, bool cavity = false)
{
    return [=](MStlBase& m, bool turned) {
        fixtures::AddCube(m, int32_t(side * kMm), int32_t(x * kMm), int32_t(y * kMm), int32_t(z * kMm),
                          cavity != turned);
    };
}

Body Torus(double x, double y, double z, double big, double small)
{
    return [=](MStlBase& m, bool turned) {
        fixtures::AddTorus(m, {x * kMm, y * kMm, z * kMm}, big * kMm, small * kMm, 32, 12, turned);
    };
}

std::vector<MMShell*> Shells(MStlBase& mesh)
{
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, MStlShellManager::Get(&mesh));
    return shells;
}

// The exact union of the intended solids: the bodies as they are meant, united. Its volume,
// and the triangles that the rounding of its new points onto the grid left crossing.
struct Union {
    double volume;
    int32_t crossing;
};
Union IntendedUnion(const std::vector<Body>& bodies)
{
    MStlBase mesh;
    for (const Body& b : bodies)
        b(mesh, false);
    EXPECT_EQ(UnifyMesh(&mesh), 0);
    return {mesh.GetProperties().GetStatistics().volume, GetMeshAnalyser(&mesh).GetIntersectingTrianglesCount()};
}

struct Case {
    std::string name;
    std::vector<Body> bodies;
    uint32_t shellsAfter;
    uint32_t cavitiesAfter;  // shells of negative volume
    double exactVolume = 0; // mm^3 where it is known apart from the union, else 0
};

// Repairs each case as exported and with every other body turned inside out, and judges
// the result against the union of the intended solids.
void RepairAndJudge(const std::vector<Case>& cases)
{
    const double mm3 = kMm * kMm * kMm;
    for (const Case& c : cases) {
        const Union intended = IntendedUnion(c.bodies);
        if (c.exactVolume > 0) {
            EXPECT_NEAR(intended.volume, c.exactVolume * mm3, 1e-9 * intended.volume) << c.name;
        }
        for (const bool alternate : {false, true}) {
            SCOPED_TRACE(c.name + (alternate ? ", every other body turned" : ", as exported"));
            MStlBase mesh;
            for (size_t i = 0; i < c.bodies.size(); ++i)
                c.bodies[i](mesh, alternate && i % 2 == 1);
            AutomaticFixTarget target;
            ResetToApplicationDefaults(target.ownProfile);
            target.mesh = &mesh;
            const AutomaticFixReport report = RunAutomaticFix(target);
            const MStlBaseStatistics& statistics = mesh.GetProperties().GetStatistics();
            // The sharp-triangle filter moves corners a little: the volume stays within what
            // moving the whole surface by one grid unit, the reader's rounding, sweeps.
            EXPECT_NEAR(statistics.volume, intended.volume, statistics.area) << statistics.volume / intended.volume;
            const std::vector<MMShell*> shells = Shells(mesh);
            EXPECT_EQ(shells.size(), c.shellsAfter);
            EXPECT_EQ(std::count_if(shells.begin(), shells.end(), [](const MMShell* s) { return s->GetVolume() < 0; }),
                      c.cavitiesAfter);
            const int32_t bodies = int32_t(c.bodies.size());
            EXPECT_EQ(report.reorientedShells, alternate ? bodies / 2 : 0);
            EXPECT_EQ(report.unitedShells, bodies - int32_t(c.shellsAfter));
            EXPECT_EQ(report.removedNoiseShells, 0);
            MStlAnalyser& analyser = GetMeshAnalyser(&mesh);
            analyser.profile = &target.ownProfile;
            analyser.UpdateBadEdgeCounts();
            EXPECT_EQ(analyser.badEdges, 0);
            EXPECT_EQ(analyser.GetInvertedNormalsCount(), 0);
            // Where the cut curves of tori meet at shallow angles, no union on the grid gets
            // rid of every crossing: the repair leaves no more than the union of the intended
            // solids does.
            const int32_t crossing = analyser.GetIntersectingTrianglesCount();
            EXPECT_GE(crossing, 0);
            EXPECT_LE(crossing, intended.crossing);
            EXPECT_EQ(analyser.GetNoiseShellsCount(), 0);
            EXPECT_EQ(analyser.GetHolesCount(), 0);
            analyser.profile = nullptr;
        }
    }
}

TEST(OverlappingBodiesRepair, CrossingSpheresAndBoxesUnite)
{
    RepairAndJudge({
        {"two spheres", {Sphere(0, 0, 0, 10), Sphere(2, 1, 9, 8)}, 1, 0},
        {"three spheres", {Sphere(0, 0, 0, 10), Sphere(2, 1, 9, 8), Sphere(-4, 11, 5, 7)}, 1, 0},
        {"five spheres",
         {Sphere(0, 0, 0, 10), Sphere(2, 1, 9, 8), Sphere(-4, 11, 5, 7), Sphere(3, -9, -6, 9), Sphere(-11, -2, 2, 6)},
         1, 0},
        {"two boxes", {Box(0, 0, 0, 10), Box(3, -2, -4, 9)}, 1, 0, 1000 + 729 - 7 * 7 * 5},
        {"three boxes", {Box(0, 0, 0, 10), Box(3, -2, -4, 9), Box(-6.5, 2.5, -4.5, 8)}, 1, 0},
        {"five boxes",
         {Box(0, 0, 0, 10), Box(3, -2, -4, 9), Box(-6.5, 2.5, -4.5, 8), Box(2.5, -7.5, 1.5, 9),
          Box(3.5, 3.5, -5.5, 7)},
         1, 0},
    });
}

TEST(OverlappingBodiesRepair, CrossingToriUnite)
{
    RepairAndJudge({
        {"two tori", {Torus(0, 0, 0, 10, 3), Torus(7, 2, 1, 9, 3.5)}, 1, 0},
        {"three tori", {Torus(0, 0, 0, 10, 3), Torus(7, 2, 1, 9, 3.5), Torus(-3, 6, -1, 8, 2.5)}, 1, 0},
        {"five tori",
         {Torus(0, 0, 0, 10, 3), Torus(7, 2, 1, 9, 3.5), Torus(-3, 6, -1, 8, 2.5), Torus(2, -7, 2, 9, 3),
          Torus(-6, -3, -2, 7, 3)},
         1, 0},
    });
}

// A hollowed part must not be filled.
TEST(OverlappingBodiesRepair, CavitiesStay)
{
    RepairAndJudge({
        {"hollow sphere", {Sphere(0, 0, 0, 20), Sphere(1, 2, -1, 12, true)}, 2, 1},
        {"hollow sphere, a box through its wall",
         {Sphere(0, 0, 0, 20), Sphere(-3, 1, 0, 10, true), Box(-5, -5, 14, 10)},
         2, 1},
        {"nested three deep", {Sphere(0, 0, 0, 30), Sphere(1, 0, 1, 20, true), Sphere(2, -1, 1, 10)}, 3, 1},
    });
}

} // namespace
