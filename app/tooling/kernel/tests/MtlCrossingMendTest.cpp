#include <gtest/gtest.h>
#include <array>
#include <set>
#include "SolidChecks.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "tooling/kernel/calculation/MtlCrossingMend.h"

namespace {

// Two cubes overlapping by a unit, so that their faces cross, and a third touching the
// second at a corner only. The union of the mesh with itself keeps that corner, where the two parts of
// the solid touch at a point: an outside checker takes no such mesh for a solid, nor one
// whose parts got two points at the same place. The mend moves one part's corner a unit
// into that part: the parts keep apart, with no faces crossing.
TEST(CrossingMend, PartsTouchingAtACornerArePartedByAUnit)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    fixtures::AddCube(mesh, 1000, 999, 1, 1);
    fixtures::AddCube(mesh, 1000, 1999, 1001, 1001);
    ASSERT_GT(CountCrossingTriangles(mesh, true), 0);
    ASSERT_EQ(CountPinchedPoints(mesh), 1u);

    const MtlCrossingMendReport report = MendCrossingFaces(mesh);
    EXPECT_EQ(report.outcome, MtlCrossingMendReport::Mended);
    EXPECT_EQ(report.pinchedBefore, 1);
    EXPECT_EQ(report.pinchedAfter, 0);
    EXPECT_EQ(CountPinchedPoints(mesh), 0u);
    EXPECT_EQ(CountCrossingTriangles(mesh, true), 0);
    EXPECT_TRUE(solidchecks::IsClosed(mesh));
    std::set<std::array<int32_t, 3>> places;
    size_t used = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        if (p->fanCount > 0) {
            ++used;
            places.insert({p->x, p->y, p->z});
        }
    EXPECT_EQ(places.size(), used);
    // The moved corner takes less than a unit's skin over the three faces round it.
    const double volume = 3e9 - 999.0 * 999;
    EXPECT_NEAR(solidchecks::SignedVolume(mesh), volume, 3e6);
}

} // namespace
