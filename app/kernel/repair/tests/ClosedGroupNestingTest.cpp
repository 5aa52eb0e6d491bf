// Which closed groups cross, and which bound a cavity: a group bounds one only inside an odd
// number of groups it does not cross.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/fixes/ClosedGroupNesting.h"

namespace {

// Mesh units in a millimetre; the cubes below are given in millimetres and scaled by this.
constexpr int32_t kMm = 10000;

struct Cube {
    double x, y, z, side; // mm
};

struct Case {
    std::string name;
    std::vector<Cube> groups;
    // Pairs of indices into groups, smaller index first and in ascending order, because the whole
    // list is compared for equality.
    std::vector<std::pair<uint32_t, uint32_t>> crossing;
    std::vector<uint8_t> cavity;
};

TEST(ClosedGroupNesting, CavitiesLieInsideGroupsTheyDoNotCross)
{
    // In "three deep" the middle cube lies inside one group and bounds a cavity, while the
    // innermost lies inside two and does not. In the case with a cube through the wall, the hollow
    // (5 to 25) crosses the third cube (20 to 40 in x) but still lies uncrossed inside the first,
    // so it stays a cavity.
    const Case cases[] = {
        {"a cube pushed into another", {{0, 0, 0, 10}, {6, 3, 2, 10}}, {{0, 1}}, {0, 0}},
        {"a cube inside another", {{0, 0, 0, 10}, {2, 3, 4, 5}}, {}, {0, 1}},
        {"inside first in the list", {{2, 3, 4, 5}, {0, 0, 0, 10}}, {}, {1, 0}},
        {"three deep", {{0, 0, 0, 30}, {5, 5, 5, 20}, {10, 10, 10, 10}}, {}, {0, 1, 0}},
        {"a hollow of two crossing cubes", {{0, 0, 0, 30}, {5, 5, 5, 10}, {10, 8, 9, 10}}, {{1, 2}}, {0, 1, 1}},
        {"a cube through the wall into the hollow", {{0, 0, 0, 30}, {5, 5, 5, 20}, {20, 10, 10, 20}},
         {{0, 2}, {1, 2}}, {0, 1, 0}},
        {"a cube beside a hollow cube, crossing its wall only",
         {{0, 0, 0, 30}, {5, 5, 5, 10}, {25, 20, 20, 10}}, {{0, 2}}, {0, 1, 0}},
        {"touching faces count as crossing", {{0, 0, 0, 10}, {10, 5, 5, 10}}, {{0, 1}}, {0, 0}},
        {"apart", {{0, 0, 0, 10}, {20, 0, 0, 10}, {40, 0, 0, 10}}, {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        // Group g owns the triangles from begins[g] up to, not including, begins[g + 1]. Two cubes
        // of 12 triangles give {0, 12, 24}; the end pushed after the loop closes the last group.
        // This relies on the triangle list keeping the order in which the cubes were added.
        std::vector<size_t> begins;
        for (const Cube& cube : c.groups) {
            begins.push_back(mesh.CountTriangles());
            fixtures::AddCube(mesh, int32_t(cube.side * kMm), int32_t(cube.x * kMm), int32_t(cube.y * kMm),
                              int32_t(cube.z * kMm));
        }
        begins.push_back(mesh.CountTriangles());
        const std::vector<MStlTriangle*> triangles = fixtures::Triangles(mesh);
        const ClosedGroupNesting nesting(triangles.data(), begins);
        ASSERT_EQ(nesting.GetGroupCount(), c.groups.size());
        EXPECT_EQ(nesting.GetCrossingPairs(), c.crossing);
        for (uint32_t g = 0; g < nesting.GetGroupCount(); ++g) {
            EXPECT_EQ(nesting.IsCavity(g), c.cavity[g] != 0) << g;
            // Worked out from the expected pairs, so CrossesAny has to agree with GetCrossingPairs
            // for either member of a pair.
            bool any = false;
            for (const auto& [a, b] : c.crossing)
                any = any || a == g || b == g;
            EXPECT_EQ(nesting.CrossesAny(g), any) << g;
        }
    }
}

TEST(ClosedGroupNesting, NoGroupsOneGroupAndEmptyGroups)
{
    // With no begins there is not even a closing end, and the count must be 0 rather than one less
    // than the size, which would wrap round.
    const ClosedGroupNesting none(nullptr, {});
    EXPECT_EQ(none.GetGroupCount(), 0u);
    MStlBase mesh;
    fixtures::AddCube(mesh, 10 * kMm);
    const std::vector<MStlTriangle*> triangles = fixtures::Triangles(mesh);
    const ClosedGroupNesting one(triangles.data(), {0, 12});
    ASSERT_EQ(one.GetGroupCount(), 1u);
    EXPECT_FALSE(one.IsCavity(0));
    // An empty group between two: neither crosses nor lies anywhere.
    const ClosedGroupNesting gap(triangles.data(), {0, 6, 6, 12});
    // Four begins make three groups: triangles 0 to 5, none, and 6 to 11. The empty one still
    // keeps its index.
    ASSERT_EQ(gap.GetGroupCount(), 3u);
    EXPECT_FALSE(gap.IsCavity(1));
    EXPECT_FALSE(gap.CrossesAny(1));
}

} // namespace
