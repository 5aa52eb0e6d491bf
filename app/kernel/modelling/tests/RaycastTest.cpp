#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <cstdint>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "kernel/modelling/tests/RaycastScan.h"
#include "kernel/reduction/tests/ReduceTestSupport.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/tests/BruteRayCaster.h"

namespace {

struct Line {
    double o[3], d[3];
};

std::vector<RaycastHit> Cast(MStlBase& mesh, const Line& line)
{
    MStlBaseOperatorRaycast op;
    op.mesh = &mesh;
    std::copy_n(line.o, 3, op.origin);
    std::copy_n(line.d, 3, op.direction);
    op.Run();
    return {op.GetHits().begin(), op.GetHits().end()};
}

// A closed box [0, n step]^3, each face an n x n grid of squares split on one diagonal,
// outward.
void AddTessellatedBox(MStlBase& m, int n, int32_t step)
{
    const int32_t s = n * step;
    struct Face {
        int32_t corner[3];
        int u[3], v[3];
    };
    const Face faces[6] = {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, s}, {1, 0, 0}, {0, 1, 0}},
                           {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, s, 0}, {0, 0, 1}, {1, 0, 0}},
                           {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{s, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const Face& f : faces)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                int32_t p[4][3];
                const int at[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                for (int k = 0; k < 4; ++k)
                    for (int a = 0; a < 3; ++a)
                        p[k][a] = f.corner[a] + (at[k][0] * f.u[a] + at[k][1] * f.v[a]) * step;
                m.AddTriangle(p[0], p[1], p[2]);
                m.AddTriangle(p[0], p[2], p[3]);
            }
}

int Count(const std::vector<RaycastHit>& hits, uint8_t facing)
{
    int n = 0;
    for (const RaycastHit& h : hits)
        n += h.facing == facing;
    return n;
}

} // namespace

TEST(Raycast, AlongZTheFrameIsTheIdentityAndPositionsAreHeights)
{
    MStlBase mesh;
    // Three squares facing +z at heights below, above and far above the origin.
    for (const int32_t z : {-20, 10, 30}) {
        mesh.AddTriangle(0, 0, z, 100, 0, z, 100, 100, z);
        mesh.AddTriangle(0, 0, z, 100, 100, z, 0, 100, z);
    }
    MStlBaseOperatorRaycast op;
    op.mesh = &mesh;
    op.origin[0] = 30, op.origin[1] = 60, op.origin[2] = 0;
    op.direction[2] = 1;
    op.Run();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(op.GetFrame().matrix[r * 4 + c], r == c ? 1.0 : 0.0);
    std::vector<double> positions;
    for (const RaycastHit& h : op.GetHits()) {
        positions.push_back(h.position);
        EXPECT_EQ(h.point[2], h.position);
        EXPECT_NEAR(h.point[0], 30, 1e-9);
        EXPECT_NEAR(h.point[1], 60, 1e-9);
        EXPECT_EQ(h.facing, 1);
    }
    EXPECT_EQ(positions, (std::vector<double>{-20, 10, 30}));

    // Downwards: the order turns round and so do the facings.
    op.Reset();
    EXPECT_TRUE(op.GetHits().empty());
    EXPECT_EQ(op.mesh, nullptr);
    op.mesh = &mesh;
    op.direction[2] = -1;
    op.Run();
    std::vector<double> heights;
    for (const RaycastHit& h : op.GetHits()) {
        heights.push_back(h.point[2]);
        EXPECT_EQ(h.facing, 0);
    }
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_NEAR(heights[0], 30, 1e-9);
    EXPECT_NEAR(heights[1], 10, 1e-9);
    EXPECT_NEAR(heights[2], -20, 1e-9);
}

TEST(Raycast, DirectionLengthDoesNotMatter)
{
    MStlBase mesh;
    reduce_test::AddTorus(mesh, 24, 16, 50000, 20000, 500);
    const std::vector<RaycastHit> unit = Cast(mesh, {{50000, 2000, 300}, {0.6, 0, 0.8}});
    const std::vector<RaycastHit> five = Cast(mesh, {{50000, 2000, 300}, {3, 0, 4}});
    ASSERT_EQ(unit.size(), five.size());
    ASSERT_FALSE(unit.empty());
    for (size_t i = 0; i < unit.size(); ++i) {
        EXPECT_EQ(unit[i].triangle, five[i].triangle);
        EXPECT_NEAR(unit[i].position, five[i].position, 1e-6);
        EXPECT_EQ(unit[i].facing, five[i].facing);
    }
}

TEST(Raycast, SharedEdgesAndCornersAreCrossedOnce)
{
    MStlBase grid;
    fixtures::AddGrid(grid, 4); // 40 x 40, facing +z
    struct Case {
        const char* name;
        Line line;
        size_t hits;
    };
    const Case cases[] = {
        {"a corner of six triangles", {{10, 10, 5}, {0, 0, 1}}, 1},
        {"a corner, tilted", {{20, 20, 0}, {1, 2, 5}}, 1},
        {"a shared edge", {{15, 10, -3}, {0, 0, -1}}, 1},
        {"a shared diagonal", {{5, 5, 0}, {0, 0, 1}}, 1},
        {"a diagonal, tilted", {{25, 25, 0}, {-2, 1, 3}}, 1},
        {"inside a triangle", {{7, 2, 0}, {0, 0, 1}}, 1},
        {"beside the grid", {{50, 5, 0}, {0, 0, 1}}, 0},
        {"in the grid's plane", {{-5, 5, 0}, {1, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cast(grid, c.line).size(), c.hits);
    }
}

TEST(Raycast, ClosedMeshesAreEnteredAsOftenAsLeft)
{
    // Lines through corners, along edges and faces and past the silhouette of a closed box:
    // front and back crossings pair up, one each through the inside.
    MStlBase box;
    AddTessellatedBox(box, 4, 10);
    const double directions[][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1},
                                    {1, 2, 3}, {0, 1, 1}, {-1, 1, 2}, {0, 0, -1}};
    int inside = 0;
    for (const auto& d : directions)
        for (int x = -5; x <= 45; x += 5)
            for (int y = -5; y <= 45; y += 5)
                for (int z = 0; z <= 40; z += 20) {
                    const Line line{{double(x), double(y), double(z)}, {d[0], d[1], d[2]}};
                    const std::vector<RaycastHit> hits = Cast(box, line);
                    ASSERT_EQ(Count(hits, 0), Count(hits, 1)) << x << " " << y << " " << z << " / " << d[0] << d[1]
                                                              << d[2];
                    const bool strictlyInside = x > 0 && x < 40 && y > 0 && y < 40 && z > 0 && z < 40;
                    if (strictlyInside) {
                        EXPECT_EQ(hits.size(), 2u);
                        ++inside;
                    }
                }
    EXPECT_GT(inside, 0);
    // A line in the plane of a side touches the top and bottom only at their silhouette edges.
    EXPECT_TRUE(Cast(box, {{0, 5, 5}, {0, 0, 1}}).empty());
}

TEST(Raycast, CubeFromItsCentre)
{
    MStlBase cube;
    fixtures::AddCube(cube, 10, -5, -5, 20); // centre (0, 0, 25)
    const std::vector<RaycastHit> hits = Cast(cube, {{0, 0, 25}, {1, 0, 0}});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].position, 20, 1e-9);
    EXPECT_EQ(hits[0].facing, 0);
    EXPECT_NEAR(hits[0].point[0], -5, 1e-9);
    EXPECT_NEAR(hits[1].position, 30, 1e-9);
    EXPECT_EQ(hits[1].facing, 1);
    EXPECT_NEAR(hits[1].point[0], 5, 1e-9);
}

TEST(Raycast, RunsAddUpUntilReset)
{
    MStlBase cube;
    fixtures::AddCube(cube, 10);
    MStlBaseOperatorRaycast op;
    op.mesh = &cube;
    op.origin[0] = 5, op.origin[1] = 5, op.origin[2] = 5;
    op.direction[0] = 1;
    op.Run();
    EXPECT_EQ(op.GetHits().size(), 2u);
    op.Run();
    EXPECT_EQ(op.GetHits().size(), 2u) << "the same hits again change nothing";
    op.direction[0] = 0, op.direction[2] = 1;
    op.Run();
    EXPECT_EQ(op.GetHits().size(), 4u);
    op.Reset();
    EXPECT_TRUE(op.GetHits().empty());
    op.Run();
    EXPECT_TRUE(op.GetHits().empty()) << "no mesh after Reset";
    // Neither a missing direction nor a non-finite input is a line.
    op.mesh = &cube;
    op.direction[2] = 0;
    op.Run();
    op.direction[2] = 1;
    op.origin[0] = std::nan("");
    op.Run();
    EXPECT_TRUE(op.GetHits().empty());
}

TEST(Raycast, TheTreeFindsWhatEveryTriangleAskedFinds)
{
    MStlBase mesh;
    reduce_test::AddTorus(mesh, 60, 40, 200000, 70000, 3000, 7);
    AddTessellatedBox(mesh, 6, 20000);
    uint64_t state = 99;
    auto random = [&state](double low, double high) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + (high - low) * double(state >> 11) / double(1ull << 53);
    };
    std::vector<MStlPoint*> points;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        points.push_back(p);
    MStlBaseOperatorRaycast op;
    size_t total = 0;
    for (int i = 0; i < 300; ++i) {
        op.Reset();
        op.mesh = &mesh;
        if (i % 2) {
            // Through a mesh point, where the exact rule decides among the fan.
            const MStlPoint* p = points[size_t(random(0, double(points.size() - 1)))];
            op.origin[0] = p->x, op.origin[1] = p->y, op.origin[2] = p->z;
        } else {
            for (double& v : op.origin)
                v = random(-300000, 300000);
        }
        for (double& v : op.direction)
            v = std::round(random(-3, 3));
        if (op.direction[0] == 0 && op.direction[1] == 0 && op.direction[2] == 0)
            op.direction[2] = 1;
        op.Run();
        const auto hits = op.GetHits();
        const auto scanned = modelling_test::ScanAllTriangles(op);
        ASSERT_EQ(hits.size(), scanned.size()) << i;
        auto a = hits.begin();
        for (auto b = scanned.begin(); b != scanned.end(); ++a, ++b) {
            EXPECT_EQ(a->triangle, b->triangle);
            EXPECT_EQ(a->position, b->position);
            EXPECT_EQ(a->facing, b->facing);
        }
        total += hits.size();
    }
    EXPECT_GT(total, 300u);
}

TEST(Raycast, EditsAreSeenByTheNextRun)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    const Line up{{5, 5, -50}, {0, 0, 1}};
    EXPECT_EQ(Cast(mesh, up).size(), 2u);
    mesh.AddTriangle(0, 0, 40, 10, 0, 40, 10, 10, 40);
    mesh.AddTriangle(0, 0, 40, 10, 10, 40, 0, 10, 40);
    EXPECT_EQ(Cast(mesh, up).size(), 3u);
    mesh.MovePoint(mesh.FindPoint(0, 0, 40), -100, -100, 40, true);
    EXPECT_EQ(Cast(mesh, up).size(), 3u);
    for (const auto& [x, y] : {std::pair{-100, -100}, std::pair{10, 0}, std::pair{10, 10}, std::pair{0, 10}})
        mesh.MovePoint(mesh.FindPoint(x, y, 40), x + 1000, y, 40, true);
    EXPECT_EQ(Cast(mesh, up).size(), 2u) << "the top square moved aside";
}

// The test caster counts a line through a shared edge in both triangles, which normal fixing
// merges as coincident crossings for the parity but counts in the votes: the decisions must
// agree, triangle by triangle.
TEST(Raycast, NormalFixingDecidesAsWithEveryTriangleTried)
{
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 5>> cubes; // side, x, y, z, inward
        uint32_t steps;
        uint32_t samples;
        std::map<uint32_t, uint32_t> groups;
    };
    const Case cases[] = {
        {"inside-out cube", {{100000, 0, 0, 0, 1}}, MStlBaseOperatorFixNormals::RAY_VOTE, 1, {}},
        {"correct cube", {{100000, 0, 0, 0, 0}}, MStlBaseOperatorFixNormals::RAY_VOTE, 3, {}},
        {"hollow cube, cavity facing into the material",
         {{300000, 0, 0, 0, 0}, {100000, 100000, 100000, 100000, 0}},
         MStlBaseOperatorFixNormals::RAY_VOTE,
         2,
         {}},
        // One group of every shell: the shells' numbers do not matter.
        {"nested and separate cubes as one group",
         {{300000, 0, 0, 0, 1}, {100000, 100000, 100000, 100000, 0}, {100000, 500000, 0, 0, 1}},
         MStlBaseOperatorFixNormals::RAY_VOTE_GROUPS,
         2,
         {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&c](IMeshRayCaster& caster) {
            MStlBase mesh;
            for (const auto& k : c.cubes)
                fixtures::AddCube(mesh, k[0], k[1], k[2], k[3], k[4] != 0);
            MStlBaseOperatorFixNormals fixer;
            fixer.mesh = &mesh;
            fixer.rayCaster = &caster;
            fixer.steps = c.steps;
            fixer.raycastSamples = c.samples;
            fixer.shellGroups = c.groups;
            fixer.analysisOnly = true;
            fixer.Run();
            // Shells are numbered afresh by every run: compare the triangles marked for turning.
            std::vector<bool> turned;
            MDataMaskBits<MStlTriangle>& mask = GetMeshAnalyser(&mesh).GetNormalsMask();
            for (MStlTriangle* t : fixtures::Triangles(mesh))
                turned.push_back(mask.GetInfo(*t) != 0);
            bool voted = false;
            for (int32_t v : fixer.shellVotes)
                voted |= v != 0;
            return std::make_tuple(turned, fixer.invertedCount, voted);
        };
        MStlBaseOperatorRaycast raycast;
        repair_test::BruteRayCaster brute;
        const auto ours = run(raycast);
        const auto theirs = run(brute);
        EXPECT_EQ(std::get<0>(ours), std::get<0>(theirs));
        EXPECT_EQ(std::get<1>(ours), std::get<1>(theirs));
        EXPECT_TRUE(std::get<2>(ours)) << "some unit got votes";
    }
}
