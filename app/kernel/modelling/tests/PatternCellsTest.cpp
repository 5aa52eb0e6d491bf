// The pattern filler's grid cells chosen over a master, and its point mappings and element
// copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/modelling/structures/PatternCellSelection.h"
#include "kernel/modelling/structures/PatternPointProcessors.h"

namespace {

// The same origin, pitch and count on all three axes, so the grid is a cube of cells.
PatternGrid Grid(int32_t origin, int32_t pitch, int32_t count)
{
    PatternGrid g;
    for (int a = 0; a < 3; ++a) {
        g.origin[a] = origin;
        g.pitch[a] = pitch;
        g.count[a] = count;
    }
    return g;
}

// Distance of the cell's centre, and the nearest and farthest corner, from the point c.
struct CellReach {
    double nearest, farthest;
};
// Works axis by axis on the cell's interval relative to c, then joins the axes by Pythagoras. An
// interval that holds c adds nothing to the nearest distance. With origin -60000 and pitch 10000,
// index 6 spans 0 to 10000, so cell (6, 6, 6) has nearest 0 and farthest about 17321.
CellReach Reach(const PatternGrid& g, int i, int j, int k, double c)
{
    const int idx[3] = {i, j, k};
    double near2 = 0, far2 = 0;
    for (int a = 0; a < 3; ++a) {
        const double lo = g.origin[a] + double(idx[a]) * g.pitch[a] - c, hi = lo + g.pitch[a];
        const double n = lo > 0 ? lo : (hi < 0 ? -hi : 0);
        const double f = std::max(std::fabs(lo), std::fabs(hi));
        near2 += n * n;
        far2 += f * f;
    }
    return {std::sqrt(near2), std::sqrt(far2)};
}

TEST(PatternCellSelection, SphereMasterSurfaceAndInsideCells)
{
    const double r = 50000;
    MStlBase sphere;
    solid_test::AddSphere(sphere, 0, 0, 0, r, 48, 24);
    // Spans -60000 to 60000 on each axis, which leaves a layer of cells outside the sphere on
    // every side.
    const PatternGrid g = Grid(-60000, 10000, 12);
    // Indexed by fill mode, so slot 0 stays unused here.
    PatternCellMap maps[3];
    PatternSelectionStats stats[3];
    for (int mode : {1, 2}) {
        ASSERT_TRUE(maps[mode].Reset(g, 0));
        ASSERT_TRUE(SelectPatternCells(&sphere, maps[mode], mode, &stats[mode]));
        // The inside is one region, decided by one ray.
        EXPECT_EQ(stats[mode].regions, 1u);
        EXPECT_EQ(stats[mode].attempts, 1u);
    }
    // The facets lie between 0.99 r and r from the centre.
    const double inner = 0.99 * r;
    size_t surface = 0;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (int k = 0; k < 12; ++k) {
                const CellReach c = Reach(g, i, j, k, 0);
                // A cell reaching from below the innermost facet depth to beyond r must be cut by
                // the surface, however the facets lie.
                const bool crossing = c.nearest < inner && c.farthest > r;
                // The 3 units are the strict mode's reach: a cell nearer to the facets than that
                // may count as touched in mode 2, so its value is not fixed here.
                const bool within = c.farthest < inner - 3;
                const bool beyond = c.nearest > r + 3;
                surface += crossing;
                // Cells that are neither clearly inside, clearly outside nor surely crossed get no
                // exact value; for them just the order of the two modes is checked below.
                if (beyond || within) {
                    EXPECT_EQ(maps[1].Get(i, j, k), within ? 1 : 0);
                    EXPECT_EQ(maps[2].Get(i, j, k), within ? 1 : 0);
                }
                if (crossing) {
                    EXPECT_EQ(maps[1].Get(i, j, k), 1);
                    EXPECT_EQ(maps[2].Get(i, j, k), 0);
                }
                // Mode 1 keeps what mode 2 keeps and the cells of the surface as well.
                EXPECT_GE(maps[1].Get(i, j, k), maps[2].Get(i, j, k));
            }
    // Guards the loop itself: without a crossing cell the checks on surface cells would pass
    // without having run.
    EXPECT_GT(surface, 0u);
    // The strict mode's reach widens the surface, so it touches cells that mode 1 passes by.
    EXPECT_GT(stats[2].touched, stats[1].touched);
}

// A box face 3 units or less from a cell lies within the strict mode's reach (the cell counts
// as touched and is not strictly inside); 4 units away it does not.
TEST(PatternCellSelection, StrictModeKeepsThreeUnitsFromTheSurface)
{
    struct Case {
        int32_t gap;
        uint8_t strict;
    };
    for (const Case& c : {Case{2, 0}, Case{3, 0}, Case{4, 1}}) {
        SCOPED_TRACE(c.gap);
        MStlBase box;
        // The box outgrows the block of cells from 0 to 50000 by the gap on every side, so all six
        // faces stand the same distance from the cell layer next to them.
        solid_test::AddBox(box, -c.gap, -c.gap, -c.gap, 50000 + c.gap, 50000 + c.gap, 50000 + c.gap);
        const PatternGrid g = Grid(-20000, 10000, 9);
        for (int mode : {1, 2}) {
            PatternCellMap map;
            ASSERT_TRUE(map.Reset(g, 0));
            ASSERT_TRUE(SelectPatternCells(&box, map, mode, nullptr));
            // Cell 2 on every axis is [0, 10000]: inside, next to the faces at -gap.
            EXPECT_EQ(map.Get(2, 2, 2), mode == 1 ? 1 : c.strict);
            // Cell 4 is [20000, 30000], at least 20000 from every face, so both modes keep it.
            // Cell 0 is [-20000, -10000], wholly outside, so both leave it empty.
            EXPECT_EQ(map.Get(4, 4, 4), 1);
            EXPECT_EQ(map.Get(0, 0, 0), 0);
        }
    }
}

// The masters here hold a graph edge and no triangles, so the cells come from the edge alone. In
// the diagonal case x passes 20000 at y = 17750, y passes 20000 at x of about 24091, and x passes
// 30000 at y = 23250. The walk is therefore (1,1), (2,1), (2,2), (3,2), with no step across a
// corner. Parts of an edge outside the grid are dropped, and an edge of no length still touches
// its cell.
TEST(PatternCellSelection, GraphEdgesTouchTheCellsTheyCross)
{
    struct Case {
        std::string name;
        std::array<int32_t, 3> a, b;
        std::vector<std::array<int, 3>> cells;
    };
    const Case cases[] = {
        {"along x", {15000, 15000, 15000}, {45000, 15000, 15000}, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}}},
        {"one cell", {15000, 15000, 15000}, {16000, 17000, 18000}, {{1, 1, 1}}},
        {"a point", {15000, 15000, 15000}, {15000, 15000, 15000}, {{1, 1, 1}}},
        {"diagonal in xy", {15000, 15000, 15000}, {35000, 26000, 15000}, {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {3, 2, 1}}},
        {"from outside the grid", {-35000, 15000, 15000}, {5000, 15000, 15000}, {{0, 1, 1}}},
        {"backwards", {45000, 15000, 15000}, {25000, 15000, 15000}, {{2, 1, 1}, {3, 1, 1}, {4, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase master;
        MStlGraph* graph = master.GetGraphFeature()->NewGraph();
        ASSERT_NE(graph->GetEdges().AddEdge(master.AddPoint(c.a[0], c.a[1], c.a[2]), master.AddPoint(c.b[0], c.b[1], c.b[2])),
                  nullptr);
        PatternCellMap map;
        ASSERT_TRUE(map.Reset(Grid(0, 10000, 6), 0));
        PatternSelectionStats stats;
        ASSERT_TRUE(SelectPatternCells(&master, map, 1, &stats));
        // A cell counts once, however the edge runs through it.
        EXPECT_EQ(stats.touched, c.cells.size());
        for (const auto& cell : c.cells)
            EXPECT_EQ(map.Get(cell[0], cell[1], cell[2]), 1) << cell[0] << cell[1] << cell[2];
        // Together with the checks above this proves that no cell beyond the listed ones was
        // filled.
        EXPECT_EQ(map.CountFilled(), c.cells.size());
    }
}

// A refused selection must not write to the map. Each map is prefilled with 7, a value selection
// does not produce in these tests, so a cleared or partly filled map would show.
TEST(PatternCellSelection, RefusalsLeaveTheMap)
{
    MStlBase empty, far, box;
    // The grid used below ends at 40000, so this box lies wholly beyond it.
    solid_test::AddBox(far, 900000, 900000, 900000, 910000, 910000, 910000);
    solid_test::AddBox(box, 0, 0, 0, 30000, 30000, 30000);
    struct Case {
        std::string name;
        MStlBase* master;
        int mode;
    };
    const Case cases[] = {
        {"no master", nullptr, 1}, {"an empty master", &empty, 1}, {"nothing inside the grid", &far, 2},
        {"fill mode 0", &box, 0},  {"fill mode 3", &box, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatternCellMap map;
        ASSERT_TRUE(map.Reset(Grid(0, 10000, 4), 7));
        EXPECT_FALSE(SelectPatternCells(c.master, map, c.mode, nullptr));
        EXPECT_EQ(map.Get(1, 1, 1), 7);
    }
    // A fresh map, so the count of 0 at the end shows that failed resets leave it without cells.
    // Refused are a zero pitch, a zero count and 2^20 cells per axis, which would make 2^60 in
    // all.
    PatternCellMap map;
    EXPECT_FALSE(map.Reset(Grid(0, 0, 4), 0));
    EXPECT_FALSE(map.Reset(Grid(0, 10, 0), 0));
    EXPECT_FALSE(map.Reset(Grid(0, 10, 1 << 20), 0));
    EXPECT_EQ(map.GetCellCount(), 0u);
}

// Rays must not vary from run to run, or the chosen cells could. Two separate generators therefore
// have to give the same sequence, and the first direction is pinned to known draws.
TEST(PatternCellSelection, SameDirectionsEveryRun)
{
    PatternRayDirections a, b;
    double first[3];
    a.Next(first);
    // The first three draws of the minimal standard generator from seed 1.
    const double x = 48271, y = 182605794, z = 1291394886;
    const double n = std::sqrt(x * x + y * y + z * z);
    EXPECT_DOUBLE_EQ(first[0], z / n);
    EXPECT_DOUBLE_EQ(first[1], y / n);
    EXPECT_DOUBLE_EQ(first[2], x / n);
    for (int i = 0; i < 5; ++i) {
        double p[3], q[3];
        a.Next(p);
        // The other generator is already one direction ahead, so this one drops its first to line
        // up before the comparison.
        if (i == 0)
            b.Next(q);
        b.Next(q);
        EXPECT_EQ(std::vector<double>(p, p + 3), std::vector<double>(q, q + 3));
    }
}

// Cells left of the origin need rounding down, where C++ division rounds toward zero. Point -1
// with pitch 10 belongs to cell -1, not 0; -10 is still in cell -1 and -11 falls in -2. With
// origin 7 and pitch 3, point 5 is at -2, so again cell -1.
TEST(PatternCellSelection, FloorDivision)
{
    struct Case {
        int64_t p, origin, pitch, cell;
    };
    for (const Case& c : {Case{0, 0, 10, 0}, Case{9, 0, 10, 0}, Case{10, 0, 10, 1}, Case{-1, 0, 10, -1},
                          Case{-10, 0, 10, -1}, Case{-11, 0, 10, -2}, Case{5, 7, 3, -1}}) {
        EXPECT_EQ(PatternGridCellOf(c.p, c.origin, c.pitch), c.cell) << c.p;
    }
}

// The minimum is tried first and the maximum then sees the moved value. In a box from 0 to 4, 3
// goes to 0, which is 4 from the maximum and so goes on to 4. In a box from 0 to 6 it stops at 0,
// 6 being too far. Changing the order would change such narrow boxes.
TEST(PatternPointProcessors, BoundarySnapping)
{
    struct Case {
        int32_t low, high, in, out;
    };
    const Case cases[] = {
        {0, 4, 3, 4},       // to the minimum, then on to the maximum
        {0, 6, 3, 0},       // to the minimum only
        {0, 100, 5, 5},     // 5 away stays
        {0, 100, 4, 0},     // 4 away snaps
        {0, 100, -4, 0},    // from outside too
        {0, 100, 96, 100},  // to the maximum
        {0, 100, 95, 95},
        {-50, 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The three minimum coordinates come first, then the three maximum ones.
        const int32_t box[6] = {c.low, c.low, c.low, c.high, c.high, c.high};
        PatternBoundaryProcessor snap(box);
        int32_t x = c.in, y = c.in, z = c.in;
        snap.Transform(x, y, z);
        EXPECT_EQ(x, c.out);
        EXPECT_EQ(y, c.out);
        EXPECT_EQ(z, c.out);
    }
}

// The order shows on negative values: -3 times 1.5 is -4.5, cut to -4, plus 10 gives 6. Adding
// first would give 5.5, cut to 5. A product too large for 32 bits is held at INT32_MAX instead of
// overflowing.
TEST(PatternPointProcessors, AffineTruncatesBeforeTranslating)
{
    struct Case {
        double scale;
        int32_t shift, in, out;
    };
    const Case cases[] = {
        {1.5, 0, 3, 4}, {1.5, 0, -3, -4}, {1.5, 0, 1, 1}, {1.5, 0, -1, -1},
        {1.5, 10, -3, 6}, {1.0, -7, 5, -2}, {0.5, 0, -1, 0}, {1e10, 0, 1, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The y axis keeps scale 1 and shift 0, so its check shows that one axis does not leak
        // into another.
        const double scale[3] = {c.scale, 1.0, c.scale};
        const int32_t shift[3] = {c.shift, 0, 0};
        PatternAffineProcessor affine(scale, shift);
        int32_t x = c.in, y = c.in, z = c.in;
        affine.Transform(x, y, z);
        EXPECT_EQ(x, c.out);
        EXPECT_EQ(y, c.in);
    }
}

// Two surfaces share a name on purpose: without merging they must stay two, told apart by identity
// and not by name. With merging, all copied triangles land on one surface.
TEST(PatternPointProcessors, SurfacesAndGraphsFollowTheirSources)
{
    MStlBase source;
    MStlSurface* first = source.GetSurfaceList().NewSurface();
    MStlSurface* second = source.GetSurfaceList().NewSurface();
    first->SetName(L"Twin");
    second->SetName(L"Twin");
    source.AddTriangle(source.AddPoint(0, 0, 0), source.AddPoint(10, 0, 0), source.AddPoint(0, 10, 0), first);
    source.AddTriangle(source.AddPoint(0, 0, 5), source.AddPoint(10, 0, 5), source.AddPoint(0, 10, 5), second);
    MStlGraph* graph = source.GetGraphFeature()->NewGraph();
    graph->SetName(L"Struts");
    graph->GetEdges().AddEdge(source.AddPoint(0, 0, 0), source.AddPoint(0, 0, 5));
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge);
        MStlBase target;
        MStlCloner cloner(&source, &target);
        cloner.mergePoints = true;
        const double scale[3] = {1, 1, 1};
        const int32_t shift[3] = {100, 0, 0};
        PatternAffineProcessor affine(scale, shift);
        // One cloner serves both copies, and the second adds to the surfaces and the graph that
        // the first one made.
        cloner.transformation = &affine;
        // Twice: the second copy makes no new points (equal coordinates merge).
        for (int copy = 0; copy < 2; ++copy) {
            CopyPatternSurfaces(&source, cloner, merge);
            CopyPatternGraphs(cloner, &source, merge);
        }
        // Six corners, as the graph's ends coincide with corners of the triangles. Triangles do
        // not merge: two sources copied twice give four.
        EXPECT_EQ(target.CountPoints(), 6);
        EXPECT_EQ(target.CountTriangles(), 4u);
        // The source corner (10, 0, 5) moved by 100 along x.
        EXPECT_NE(target.FindPoint(110, 0, 5), nullptr);
        std::vector<MStlSurface*> used;
        target.ForEachTriangle([&](MStlTriangle* t) {
            auto* s = dynamic_cast<MStlSurface*>(t->owner->GetItem());
            if (std::find(used.begin(), used.end(), s) == used.end())
                used.push_back(s);
        });
        ASSERT_EQ(used.size(), merge ? 1u : 2u);
        if (!merge) {
            EXPECT_EQ(std::wstring(used[0]->GetName()), L"Twin");
            EXPECT_EQ(std::wstring(used[1]->GetName()), L"Twin");
        }
        std::vector<MStlGraph*> graphs;
        CollectStlGraphs(target.GetGraphFeature(), graphs);
        ASSERT_EQ(graphs.size(), 1u);
        EXPECT_EQ(graphs[0]->GetEdges().GetCount(), 2u); // both copies: the edge list takes repeats
    }
}

} // namespace
