/*
 * Checks the grid that answers minimum and maximum queries over wrapped rectangles, the mask that
 * carries one texture's corner coordinates, and the emptying of surfaces. Grid answers are
 * compared with a plain visit of the cells, over random grids whose seeds make a failure
 * repeatable. The mask tests put textures on some triangles of a small mesh and read the stored
 * coordinates back through the mask.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "slicing/textures/MinMaxGrid.h"
#include "slicing/textures/UVMappingSupport.h"

namespace {

// The same size and seed give the same values again, which lets a test build a grid and later
// compute the expected result from an equal copy.
std::vector<std::vector<double>> RandomGrid(int rows, int columns, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1000, 1000);
    std::vector<std::vector<double>> g(rows, std::vector<double>(columns));
    for (auto& row : g)
        for (double& v : row)
            v = value(random);
    return g;
}

// Minimum and maximum by visiting every cell, the wrap and the clamping applied.
void BruteForce(const std::vector<std::vector<double>>& g, int a, int r0, int c0, int b, double& lo, double& hi)
{
    const int rows = int(g.size()), columns = int(g[0].size());
    // Clamping cannot change the result, since a count beyond the grid only visits the same cells
    // again. The grid needs at least one row and one column, because the wrap below divides by
    // both.
    a = std::min(a, rows);
    b = std::min(b, columns);
    // In C++ the remainder keeps the sign of the dividend, so one % is not enough: for 8 rows, -3
    // % 8 is -3, then -3 + 8 = 5 is the wanted row.
    r0 = ((r0 % rows) + rows) % rows;
    c0 = ((c0 % columns) + columns) % columns;
    lo = hi = g[r0][c0];
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            const double v = g[(r0 + i) % rows][(c0 + j) % columns];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
}

} // namespace

using fixtures::Triangles;

TEST(MinMaxGrid, LevelsAndBlocks)
{
    const MinMaxGrid grid(RandomGrid(5, 8, 1));
    // Block counts halve and round down until one is left: 5 rows give 5, 2, 1 and 8 columns give
    // 8, 4, 2, 1.
    EXPECT_EQ(grid.GetRowLevels(), 3);
    EXPECT_EQ(grid.GetBlockRows(0), 5);
    EXPECT_EQ(grid.GetBlockRows(1), 2);
    EXPECT_EQ(grid.GetBlockRows(2), 1);
    EXPECT_EQ(grid.GetColumnLevels(), 4);
    EXPECT_EQ(grid.GetBlockColumns(3), 1);
    // The fifth row is reached only through level 0: the coarsest row block covers rows 0-3.
    const auto g = RandomGrid(5, 8, 1);
    double lo = g[0][0];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            lo = std::min(lo, g[i][j]);
    EXPECT_EQ(grid.GetMinimum(2, 3, 0, 0), lo);

    MinMaxGrid::Block blocks[MinMaxGrid::kMaxBlocks];
    // Rows 1 to 6 of 8: the aligned pair 2-3, then 1 on the left and 4-5, 6 on the right.
    const int n = MinMaxGrid::Decompose(1, 6, 4, blocks);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < n; ++i)
        got.push_back({blocks[i].level, blocks[i].index});
    // A pair is level and index, and covers the rows from index * 2^level on: {1, 2} is rows 4-5
    // and {0, 6} is row 6. The four blocks cover 2 + 1 + 2 + 1 = 6 rows without overlap, and their
    // order is checked too.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 1}, {0, 1}, {1, 2}, {0, 6}}));
}

TEST(MinMaxGrid, QueriesEqualBruteForce)
{
    // Columns 6 to 9 of 8 are 6, 7, 0 and 1.
    std::vector<std::vector<double>> line = {{10, 3, 20, 20, 20, 20, 5, 7}};
    const MinMaxGrid wrapped(line);
    double lo = 0, hi = 0;
    // The arguments are row count, first row, first column and column count. The visited values
    // are 5, 7, 10 and 3; the 20s between them would show in the maximum if the range did not
    // wrap.
    ASSERT_TRUE(wrapped.Query(1, 0, 6, 4, lo, hi));
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 10);
    // One cell: its value both ways.
    ASSERT_TRUE(wrapped.Query(1, 0, 2, 1, lo, hi));
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 20);

    std::mt19937 random(7);
    for (auto [rows, columns] : {std::pair{1, 1}, {5, 8}, {13, 11}, {32, 17}, {64, 64}}) {
        const auto g = RandomGrid(rows, columns, uint32_t(rows * 100 + columns));
        const MinMaxGrid grid(g);
        // For 5 x 8 the first indices run from -10 to 15 and the counts from 1 to 18, so a range
        // may start before the grid, after it, or cover it more than once.
        std::uniform_int_distribution<int> first(-2 * rows, 3 * rows), count(1, 2 * std::max(rows, columns) + 2);
        for (int k = 0; k < 400; ++k) {
            // Counts beyond the grid size and first indices outside it included.
            const int a = count(random), b = count(random), r0 = first(random), c0 = first(random);
            double elo, ehi;
            BruteForce(g, a, r0, c0, b, elo, ehi);
            ASSERT_TRUE(grid.Query(a, r0, c0, b, lo, hi));
            ASSERT_EQ(lo, elo) << rows << "x" << columns << " " << a << " " << r0 << " " << c0 << " " << b;
            ASSERT_EQ(hi, ehi) << rows << "x" << columns << " " << a << " " << r0 << " " << c0 << " " << b;
        }
    }
}

TEST(MinMaxGrid, EmptyAndRaggedGrids)
{
    double lo = 1, hi = 2;
    EXPECT_FALSE(MinMaxGrid().Query(1, 0, 0, 1, lo, hi));
    EXPECT_FALSE(MinMaxGrid(std::vector<std::vector<double>>{{}, {}}).Query(1, 0, 0, 1, lo, hi));
    // A refused query leaves the caller's values as they were.
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(MinMaxGrid(std::vector<std::vector<double>>{}).GetRowLevels(), 0);
    EXPECT_THROW(MinMaxGrid(std::vector<std::vector<double>>{{1, 2}, {3}}), std::invalid_argument);
}

TEST(UVMappingSupport, MaskHoldsTheTexturedTrianglesOnly)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 3);
    const auto tris = Triangles(mesh);
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    MStlTexture* other = mesh.GetTextureFactory().CreateTexture();
    for (size_t i = 0; i < tris.size(); i += 2) {
        // The coordinates depend on i, so entries swapped between triangles are noticed. Triangle
        // 4 gets {4, 1, 2, 3, 4, 2}, that is the corners (4, 3), (1, 4) and (2, 2).
        const float uv[6] = {float(i), 1, 2, 3, 4, float(i) / 2};
        texture->AddTriangle(tris[i], uv, true);
    }
    const float uv[6] = {9, 9, 9, 9, 9, 9};
    // An odd triangle on another texture has to stay outside the mask, which covers the given
    // texture alone.
    other->AddTriangle(tris[1], uv, true);

    for (bool raw : {true, false}) {
        auto mask = BuildUVMask(*texture, raw);
        ASSERT_TRUE(mask);
        for (size_t i = 0; i < tris.size(); ++i) {
            ASSERT_EQ(mask->IsParameterised(*tris[i]), i % 2 == 0) << i;
            if (i % 2)
                continue;
            float c[6];
            ASSERT_TRUE(texture->GetTriangleUV(c, tris[i], raw));
            const StlUVTriangle& e = mask->m_uv_mask.GetInfo(*tris[i]);
            EXPECT_EQ(e.m_triangle, tris[i]);
            for (int k = 0; k < 3; ++k) {
                // Widening a float to double is exact, so equality is the right test.
                EXPECT_EQ(e.m_uv[k][0], double(c[k]));
                EXPECT_EQ(e.m_uv[k][1], double(c[k + 3]));
            }
        }
    }
    auto fresh = MakeUVParameterisation(mesh);
    for (MStlTriangle* t : tris)
        EXPECT_FALSE(fresh->IsParameterised(*t));
}

TEST(UVMappingSupport, ClearSurfacesEmptiesEverySurface)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 2);
    MStlSurface* second = mesh.GetSurfaceList().AddSurface();
    mesh.AddTriangle(0, 0, 5, 10, 0, 5, 0, 10, 5, second);
    // Eight triangles come from the 2 x 2 grid and one from the second surface.
    ASSERT_EQ(mesh.CountTriangles(), 9u);
    ClearSurfaces(mesh);
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    // The surface itself outlives the call and is only emptied, so its pointer can still be used.
    EXPECT_EQ(second->GetTriangles().GetHead(), nullptr);
    // The mesh goes on working.
    EXPECT_NE(mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0), nullptr);
}
