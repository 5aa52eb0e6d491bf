/*
 * Checks a walk that visits the cells of a regular grid touched by a triangle, along with the grid
 * set-up, coordinate lookup and clipping. Walk collects the cells by starting an iterator and
 * stepping it until AtEnd. The main test compares that list with a slow search, which runs an
 * exact triangle and box test on each cell of the grid. Both sides have to treat the grid's rim
 * alike, so Walk also reports the iterator's inner axis, along which the outermost cells count as
 * unbounded.
 */
#include "kernel/geometry/trees/TriangleCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>

namespace
{
using P = MMPoint3d<double>;
using Cell = std::array<int32_t, 3>;

// The corners go to BeginTriangleCells as c, b and a, with the iterator and grid in between. The
// cell limit keeps an iterator that never reaches its end from hanging the test.
std::vector<Cell> Walk(const CellGrid& grid, const P& a, const P& b, const P& c, int* innerAxis = nullptr)
{
    std::vector<Cell> cells;
    TriangleCellIterator it;
    BeginTriangleCells(c, b, it, grid, a);
    if (innerAxis)
        *innerAxis = it.axisOrder[2];
    while (!it.AtEnd())
    {
        cells.push_back({it.current[0], it.current[1], it.current[2]});
        NextTriangleCell(it);
        if (cells.size() > 100000)
            break;
    }
    return cells;
}

// Exact triangle/box overlap by separating axes.
bool TriangleOverlapsBox(const P& a, const P& b, const P& c, const double lo[3], const double hi[3])
{
    // Moving the box centre to the origin makes the box symmetric, so its projection onto an axis
    // is simply -r to r.
    const double centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const double half[3] = {(hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2, (hi[2] - lo[2]) / 2};
    double v[3][3];
    const P* pts[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            v[i][k] = (*pts[i])[k] - centre[k];
    auto separated = [&](const double axis[3]) {
        double mn = 1e300, mx = -1e300;
        for (const auto& p : v)
        {
            const double d = p[0] * axis[0] + p[1] * axis[1] + p[2] * axis[2];
            mn = std::min(mn, d);
            mx = std::max(mx, d);
        }
        const double r = half[0] * std::fabs(axis[0]) + half[1] * std::fabs(axis[1]) + half[2] * std::fabs(axis[2]);
        // The comparison is strict, so a triangle that just touches the box counts as overlapping.
        // A zero axis, which comes from an edge parallel to a box axis, gives 0 > 0 and never
        // separates.
        return mn > r || mx < -r;
    };
    double edges[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            edges[i][k] = v[(i + 1) % 3][k] - v[i][k];
    for (int k = 0; k < 3; ++k)
    {
        double axis[3] = {0, 0, 0};
        axis[k] = 1;
        if (separated(axis))
            return false;
    }
    const double normal[3] = {edges[0][1] * edges[1][2] - edges[0][2] * edges[1][1],
                              edges[0][2] * edges[1][0] - edges[0][0] * edges[1][2],
                              edges[0][0] * edges[1][1] - edges[0][1] * edges[1][0]};
    if (separated(normal))
        return false;
    for (int k = 0; k < 3; ++k)
        for (const auto& e : edges)
        {
            // The last nine candidates are the cross products of the three box axes with the three
            // edges. They catch an edge passing a box edge diagonally, which the box axes and the
            // normal can miss.
            double unit[3] = {0, 0, 0};
            unit[k] = 1;
            const double axis[3] = {unit[1] * e[2] - unit[2] * e[1], unit[2] * e[0] - unit[0] * e[2],
                                    unit[0] * e[1] - unit[1] * e[0]};
            if (separated(axis))
                return false;
        }
    return true;
}
} // namespace

TEST(CellGrid, InitCentresTheGrid)
{
    CellGrid g;
    // The upper corner comes first and the lower one after the grid. Three cells of 4 cover 12 for
    // an extent of 10, and the excess of 2 is split evenly, giving -1 to 11. Cells of 5 fit
    // exactly, and one cell of 20 runs from -5 to 15.
    InitCellGrid(MMPoint3d<int32_t>(10, 10, 10), g, MMPoint3d<int32_t>(0, 0, 0), 4, 5, 20);
    EXPECT_EQ(g.count[0], 3);
    EXPECT_EQ(g.start[0], -1);
    EXPECT_EQ(g.end[0], 11);
    EXPECT_EQ(g.count[1], 2);
    EXPECT_EQ(g.start[1], 0);
    EXPECT_EQ(g.end[1], 10);
    EXPECT_EQ(g.count[2], 1);
    EXPECT_EQ(g.start[2], -5);
    EXPECT_EQ(g.end[2], 15);
    EXPECT_EQ(g.margin[0], 0.0);

    // An empty box and a bad size still give a usable grid.
    InitCellGrid(MMPoint3d<int32_t>(0, 0, 0), g, MMPoint3d<int32_t>(0, 0, 0), 0, -3, 1);
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_EQ(g.count[a], 1);
        EXPECT_GE(g.size[a], 1);
    }
}

TEST(CellGrid, CellOfCoordinateClamps)
{
    CellGrid g;
    InitCellGrid(MMPoint3d<int32_t>(10, 10, 10), g, MMPoint3d<int32_t>(0, 0, 0), 4, 4, 4);
    EXPECT_EQ(CellOfCoordinate(g, 0, -100), 0);
    // Cell 0 runs from -1 to 3. Its upper bound belongs to the next cell, so 2.9 gives 0 and 3
    // gives 1.
    EXPECT_EQ(CellOfCoordinate(g, 0, 2.9), 0);
    EXPECT_EQ(CellOfCoordinate(g, 0, 3), 1);
    EXPECT_EQ(CellOfCoordinate(g, 0, 100), 2);
    EXPECT_EQ(CellOfCoordinate(g, 0, std::nan("")), 0);
}

TEST(CellGrid, ClipTriangle)
{
    double box[6];
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    // The box receives the three minima and then the three maxima. The triangle is wider than the
    // unit cube up to y = 1, so x is cut to 0 to 1 and y to 0.5 to 1.
    ClipTriangleToBox(box, P(-1, 0.5, 0.5), P(2, 0.5, 0.5), P(0.5, 3, 0.5), lo, hi);
    EXPECT_NEAR(box[0], 0, 1e-12);
    EXPECT_NEAR(box[3], 1, 1e-12);
    EXPECT_NEAR(box[1], 0.5, 1e-12);
    EXPECT_NEAR(box[4], 1, 1e-12);
    EXPECT_EQ(box[2], 0.5);
    EXPECT_EQ(box[5], 0.5);
    ClipTriangleToBox(box, P(5, 5, 5), P(6, 5, 5), P(5, 6, 5), lo, hi);
    // With nothing left inside, the minimum is +infinity and the maximum -infinity, an inverted
    // range that no real coordinate falls into.
    EXPECT_TRUE(std::isinf(box[0]) && box[0] > 0);
    EXPECT_TRUE(std::isinf(box[3]) && box[3] < 0);
}

TEST(TriangleCells, SingleCellMissAndThinTriangle)
{
    CellGrid g;
    InitCellGrid(MMPoint3d<int32_t>(100, 100, 100), g, MMPoint3d<int32_t>(0, 0, 0), 10, 10, 10);
    auto one = Walk(g, P(11, 12, 13), P(15, 12, 13), P(12, 17, 14));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (Cell{1, 1, 1}));

    EXPECT_TRUE(Walk(g, P(500, 0, 0), P(510, 0, 0), P(500, 10, 0)).empty());

    // The triangle spans x from 1 to 49 within one row of cells 10 wide, so cells 0 to 4 are
    // expected in rising order.
    auto thin = Walk(g, P(1, 5, 5), P(49, 5.5, 5), P(1, 5.2, 5.1));
    ASSERT_EQ(thin.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(thin[i], (Cell{i, 0, 0}));
}

TEST(TriangleCells, VisitedCellsMatchBruteForce)
{
    CellGrid g;
    InitCellGrid(MMPoint3d<int32_t>(60, 50, 40), g, MMPoint3d<int32_t>(0, 0, 0), 7, 6, 5);
    // The fixed seed makes a failing triangle number reproducible. Coordinates reach beyond the
    // grid on both sides, so clipping and complete misses are exercised too.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-15.0, 75.0);
    std::uniform_real_distribution<double> offset(-20.0, 20.0);
    for (int k = 0; k < 400; ++k)
    {
        const P a(coord(rng), coord(rng), coord(rng));
        // Mix large and small triangles.
        const double scale = (k % 3 == 0) ? 0.2 : 1.0;
        const P b = a + P(offset(rng), offset(rng), offset(rng)) * scale;
        const P c = a + P(offset(rng), offset(rng), offset(rng)) * scale;
        int inner = 0;
        const auto visited = Walk(g, a, b, c, &inner);
        // The set drops repeated cells, so a size below that of the list reveals a double visit.
        std::set<Cell> got(visited.begin(), visited.end());
        EXPECT_EQ(got.size(), visited.size()) << "a cell visited twice";
        std::set<Cell> expected;
        for (int x = 0; x < g.count[0]; ++x)
            for (int y = 0; y < g.count[1]; ++y)
                for (int z = 0; z < g.count[2]; ++z)
                {
                    const double lo[3] = {double(g.start[0] + x * g.size[0]), double(g.start[1] + y * g.size[1]),
                                          double(g.start[2] + z * g.size[2])};
                    const double hi[3] = {lo[0] + g.size[0], lo[1] + g.size[1], lo[2] + g.size[2]};
                    // Along the inner axis (the triangle's longest) the range is
                    // clamped to the grid: its rim cells reach to infinity there.
                    double loX[3], hiX[3];
                    const int idx[3] = {x, y, z};
                    for (int ax = 0; ax < 3; ++ax)
                    {
                        // With inner = 0, for example, the cells at x = 0 reach down to -1e9 and
                        // those at the last x index up to 1e9. Without this, a triangle hanging
                        // over that side would be given cells that the slow search does not
                        // expect.
                        const bool extend = ax == inner;
                        loX[ax] = extend && idx[ax] == 0 ? -1e9 : lo[ax];
                        hiX[ax] = extend && idx[ax] == g.count[ax] - 1 ? 1e9 : hi[ax];
                    }
                    if (TriangleOverlapsBox(a, b, c, loX, hiX))
                        expected.insert({x, y, z});
                }
        // The walk only starts for triangles whose box meets the grid.
        bool meets = true;
        for (int ax = 0; ax < 3; ++ax)
        {
            const double mn = std::min({a[ax], b[ax], c[ax]}), mx = std::max({a[ax], b[ax], c[ax]});
            if (mx < g.start[ax] || mn > g.end[ax])
                meets = false;
        }
        if (!meets)
        {
            EXPECT_TRUE(got.empty());
            continue;
        }
        EXPECT_EQ(got, expected) << "triangle " << k << ": (" << a.x << ", " << a.y << ", " << a.z << ") (" << b.x << ", "
                                 << b.y << ", " << b.z << ") (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
}

TEST(TriangleCells, CopyContinuesTheWalk)
{
    CellGrid g;
    InitCellGrid(MMPoint3d<int32_t>(100, 100, 100), g, MMPoint3d<int32_t>(0, 0, 0), 10, 10, 10);
    TriangleCellIterator it, copy;
    BeginTriangleCells(P(1, 35, 5), P(35, 1, 5), it, g, P(1, 1, 5));
    // One step before copying puts the walk past its start, so a copy that began again would count
    // more cells. The original is run to its end first, which must not move the copy.
    NextTriangleCell(it);
    CopyTriangleCellIterator(copy, it);
    int a = 0, b = 0;
    for (; !it.AtEnd(); NextTriangleCell(it))
        ++a;
    for (; !copy.AtEnd(); NextTriangleCell(copy))
        ++b;
    EXPECT_EQ(a, b);
    EXPECT_GT(a, 0);
}
