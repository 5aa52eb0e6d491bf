// Whether any two triangles of a mesh cross: the sweep of each height must give the pairwise
// answer on every kind of contact with a level face, decide itself where the heights are
// clean, and hand the rest to the pairwise test.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/geometry/predicates/GridMeshCrossing.h"

namespace {

using Corners = std::array<GridPosition, 3>;

void Add(GridMesh& m, const Corners& t)
{
    const uint32_t first = uint32_t(m.points.size());
    for (const GridPosition& p : t)
        m.points.push_back(p);
    m.triangles.push_back({first, first + 1, first + 2});
}

TEST(GridMeshCrossing, AgreesWithEveryPairOnContactsWithALevelFace)
{
    // A square floor at height 0 in two triangles, and what stands on or near it.
    const Corners floor[2] = {{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}}, {{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}}};
    struct Case {
        std::string name;
        std::vector<Corners> others;
        bool cross, clean;
        // Only the floor is asked: pairs among the others are not tested.
        bool floorOnly = false;
    };
    const Case cases[] = {
        {"a wall on the floor's edge", {{{{0, 0, 0}, {10, 0, 0}, {5, 0, 8}}}}, false, true},
        {"a wall on the diagonal", {{{{0, 0, 0}, {10, 10, 0}, {5, 5, 8}}}}, false, true},
        {"a corner on the floor's corner", {{{{10, 0, 0}, {12, 0, 5}, {12, 1, 5}}}}, false, true},
        {"a level neighbour across an edge", {{{{10, 0, 0}, {20, 0, 0}, {10, 10, 0}}}}, false, true},
        {"a wall through the floor", {{{{3, 1, -4}, {7, 1, 4}, {5, 1, 4}}}}, true, true},
        {"a corner at the floor's height, through it", {{{{12, 1, 0}, {2, 1, 4}, {2, 1, -4}}}}, true, true},
        {"a wall through the floor's height beside it", {{{{13, 1, -4}, {17, 1, 4}, {15, 1, 4}}}}, false, true},
        {"walls crossing above the floor",
         {{{{2, 2, 1}, {8, 2, 1}, {5, 2, 6}}}, {{{5, 0, 2}, {5, 4, 2}, {5, 2, 7}}}},
         true,
         true},
        {"walls crossing, neither asked",
         {{{{2, 2, 1}, {8, 2, 1}, {5, 2, 6}}}, {{{5, 0, 2}, {5, 4, 2}, {5, 2, 7}}}},
         false,
         true,
         true},
        {"a corner touching the face", {{{{6, 2, 0}, {7, 2, 5}, {6, 3, 5}}}}, true, false},
        {"a corner touching an edge", {{{{5, 0, 0}, {5, -3, 5}, {6, -3, 5}}}}, true, false},
        {"a level corner on an edge: a T-junction", {{{{10, 0, 0}, {20, 0, 0}, {10, 5, 0}}}}, true, false},
        {"coplanar, overlapping", {{{{1, 2, 0}, {5, 2, 0}, {1, 6, 0}}}}, true, false},
        {"coplanar, holding the floor", {{{{-5, -5, 0}, {30, -5, 0}, {-5, 30, 0}}}}, true, false},
        {"the same corners", {{{{10, 10, 0}, {0, 10, 0}, {0, 0, 0}}}}, true, false},
        {"a wall's edge lying across the face", {{{{2, 8, 0}, {8, 2, 0}, {5, 5, 6}}}}, true, false},
        {"a wall's edge from corner to corner across the diagonal",
         {{{{0, 10, 0}, {10, 0, 0}, {5, 5, 6}}}},
         true,
         false},
        // The wall's edge and the level triangle's come side by side only where the short
        // wall between them ends, and cross beyond it.
        {"a wall's edge across a level triangle's edge, past a short wall",
         {{{{20, 0, 0}, {30, 10, 0}, {20, 0, 8}}},
          {{{20, 5, 0}, {22, 5, 0}, {21, 5, 6}}},
          {{{20, 10, 0}, {30, 0, 0}, {30, 10, 0}}}},
         true,
         false},
        {"a wall's edge along the floor's edge, longer", {{{{0, 0, 0}, {14, 0, 0}, {7, 0, 6}}}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridMesh m;
        for (const Corners& f : floor)
            Add(m, f);
        for (const Corners& o : c.others)
            Add(m, o);
        if (c.floorOnly) {
            m.asked.assign(m.triangles.size(), 0);
            m.asked[0] = m.asked[1] = 1;
        }
        const GridMeshCrossing found = FindGridMeshCrossing(m);
        EXPECT_EQ(found.crosses, c.cross);
        EXPECT_EQ(found.levelsShownClean, c.clean);
        EXPECT_EQ(GridMeshCrossesPairwise(m), c.cross);
    }
}

// Floors of lattice triangles with random diagonals, at spacing 1 (no lattice point inside a
// triangle) or 2 (midpoints inside), and random walls, level pieces and walls on floor edges:
// every kind of contact comes up, clean heights among them.
TEST(GridMeshCrossing, RandomMeshesGiveThePairwiseAnswer)
{
    std::mt19937 random(245);
    int shownClean = 0, crossing = 0, cleanCrossing = 0, trials = 2000;
    for (int trial = 0; trial < trials; ++trial) {
        const int step = 1 + trial % 2, cells = 3, size = step * cells;
        const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        GridMesh m;
        std::vector<std::pair<GridPosition, GridPosition>> floorEdges;
        for (const int32_t z : {0, 2}) {
            if (z == 2 && pick(2))
                continue;
            for (int i = 0; i < cells; ++i)
                for (int j = 0; j < cells; ++j) {
                    const GridPosition a{i * step, j * step, z}, b{(i + 1) * step, j * step, z},
                        c{(i + 1) * step, (j + 1) * step, z}, d{i * step, (j + 1) * step, z};
                    if (pick(2)) {
                        Add(m, {a, b, c}), Add(m, {a, c, d});
                        floorEdges.push_back({a, c});
                    } else {
                        Add(m, {a, b, d}), Add(m, {b, c, d});
                        floorEdges.push_back({b, d});
                    }
                    floorEdges.push_back({a, b});
                }
        }
        const auto any = [&] { return GridPosition{pick(size + 1), pick(size + 1), pick(4) - 1}; };
        for (int k = 1 + pick(4); k > 0; --k) {
            switch (pick(4)) {
            case 0: { // standing on a floor edge
                const auto& e = floorEdges[size_t(pick(int(floorEdges.size())))];
                Add(m, {e.first, e.second, any()});
                break;
            }
            case 1: { // a level piece
                const int32_t z = 2 * pick(2);
                GridPosition p[3];
                for (GridPosition& q : p)
                    q = {pick(size + 1), pick(size + 1), z};
                Add(m, {p[0], p[1], p[2]});
                break;
            }
            default:
                Add(m, {any(), any(), any()});
            }
        }
        if (pick(2)) {
            m.asked.resize(m.triangles.size());
            for (uint8_t& a : m.asked)
                a = uint8_t(pick(3) == 0);
        }
        const GridMeshCrossing found = FindGridMeshCrossing(m);
        ASSERT_EQ(found.crosses, GridMeshCrossesPairwise(m)) << "trial " << trial;
        shownClean += found.levelsShownClean;
        crossing += found.crosses;
        cleanCrossing += found.crosses && found.levelsShownClean;
    }
    // The sweep decided a good share itself, crossings among them.
    EXPECT_GT(shownClean, trials / 10);
    EXPECT_GT(crossing, trials / 10);
    EXPECT_GT(cleanCrossing, trials / 20);
}

} // namespace
