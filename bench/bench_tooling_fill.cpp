// The parting-surface fills on large borders and the parting-data reduction: the Z fill (scored ear cutting) and the
// horizontal fill (plain ear clipping) of a wavy ring with octagonal holes, 10^3 to 10^5
// points, beside CGAL's constrained Delaunay triangulation of the same rings. Each fill
// is checked first: n - 2 + 2h triangles on each side whose areas add up to the ring's
// less its holes'. The reduction thins out a faceted part of up to 1M triangles and
// empties the centre of a fan of up to 10^5 triangles; checked by the points and
// triangles left. The dividing step splits a faceted part of up to 1M triangles under a
// coarser hidden one into its lower half-field, the points reduced as soon as the pieces
// round them are written or only after the division; both must leave as many triangles,
// and the triangle slots the lower field took and the heap the division left in use are
// reported.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/fill/M2dFieldReducer.h"
#include "tooling/kernel/fill/MtlOperatorFill.h"
#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

using Ring = std::vector<std::pair<int32_t, int32_t>>;

int HoleCount(int64_t n)
{
    return n <= 1000 ? 10 : n <= 10000 ? 30 : 100;
}

// The outer ring clockwise (x right, y up), the holes the other way.
std::vector<Ring> FillRings(int64_t n)
{
    const int holes = HoleCount(n);
    const int64_t outer = n - 8 * holes;
    const double R = 40.0 * double(n);
    std::vector<Ring> rings(1);
    for (int64_t i = 0; i < outer; ++i) {
        const double t = -2 * M_PI * double(i) / double(outer);
        const double r = R * (1 + 0.05 * std::sin(17 * t));
        rings[0].emplace_back(int32_t(std::lround(r * std::cos(t))), int32_t(std::lround(r * std::sin(t))));
    }
    const int side = int(std::ceil(std::sqrt(double(holes))));
    const double cell = 1.2 * R / side, radius = 0.3 * cell;
    for (int k = 0; k < holes; ++k) {
        const double cx = -0.6 * R + (k % side + 0.5) * cell, cy = -0.6 * R + (k / side + 0.5) * cell;
        Ring h;
        for (int j = 0; j < 8; ++j) {
            const double t = 2 * M_PI * j / 8;
            h.emplace_back(int32_t(std::lround(cx + radius * std::cos(t))),
                           int32_t(std::lround(cy + radius * std::sin(t))));
        }
        rings.push_back(std::move(h));
    }
    return rings;
}

double RingArea(const Ring& r)
{
    double sum = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const auto& a = r[i];
        const auto& b = r[(i + 1) % r.size()];
        sum += (double(b.first) - a.first) * (double(b.second) + a.second) / 2;
    }
    return sum; // clockwise positive
}

struct FillRig {
    M2dField root;
    M2dField& lower;
    M2dField& upper;
    MtlPartingSurface& surface;
    explicit FillRig(const std::vector<Ring>& rings)
        : lower(root.EnsureChild(FIELD_KIND_LOWER)), upper(root.EnsureChild(FIELD_KIND_UPPER)),
          surface(root.PartingSurfaces().Append())
    {
        surface.lowerSide = lower.SingleSurfaces().AddSide();
        surface.upperSide = upper.SingleSurfaces().AddSide();
        MtlPartingBorder& b = surface.Border();
        for (const Ring& r : rings) {
            b.AppendNewContour();
            for (const auto& [x, y] : r) {
                MtlPartingBorderPoint* p =
                    b.AppendPointAt(root.PartingSurfaces().PointElements(), &lower, lower.FindOrAddPoint(x, y, 0, 0),
                                    &upper, upper.FindOrAddPoint(x, y, 0, 0));
                p->x = x;
                p->y = y;
                p->data.height = int32_t((x / 7 + y / 5) % 1000);
            }
        }
    }
    void ClearSides()
    {
        surface.lowerSide->Triangles().clear();
        surface.upperSide->Triangles().clear();
    }
    double SideArea(const MtlSinglePartingSurface& side) const
    {
        double sum = 0;
        for (const M2dFieldTriangle& t : side.Triangles()) {
            const M2dFieldPoint &a = side.GetField()->Point(t.corners[0]), &b = side.GetField()->Point(t.corners[1]),
                                &c = side.GetField()->Point(t.corners[2]);
            sum += std::fabs((b.GetX() - a.GetX()) * (c.GetY() - a.GetY()) -
                             (c.GetX() - a.GetX()) * (b.GetY() - a.GetY())) /
                   2;
        }
        return sum;
    }
};

template <class Op>
void BM_Fill(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const std::vector<Ring> rings = FillRings(n);
    double expectedArea = 0;
    for (const Ring& r : rings)
        expectedArea += RingArea(r);
    FillRig rig(rings);
    {
        Op op(rig.surface);
        op.Fill();
        const size_t want = size_t(n - 2 + 2 * HoleCount(n));
        const double area = rig.SideArea(*rig.surface.lowerSide);
        if (rig.surface.lowerSide->Triangles().size() != want || rig.surface.upperSide->Triangles().size() != want) {
            state.SkipWithError("wrong triangle count");
            return;
        }
        if (std::fabs(area - expectedArea) > 1e-9 * expectedArea) {
            state.SkipWithError("the triangles do not cover the ring less its holes");
            return;
        }
        rig.ClearSides();
    }
    for (auto _ : state) {
        Op op(rig.surface);
        op.Fill();
        state.PauseTiming();
        rig.ClearSides();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FillZ(benchmark::State& state)
{
    BM_Fill<MtlOperatorFillZ>(state);
}
void BM_FillHorizontal(benchmark::State& state)
{
    BM_Fill<MtlOperatorFillHorizontal>(state);
}
BENCHMARK(BM_FillZ)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillHorizontal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Mesh triangle stand-ins: only their corners' identities are read, and no two share any.
struct FacetSources {
    std::vector<MStlTriangle> facets;
    std::vector<char> corners;
    explicit FacetSources(size_t n) : facets(n), corners(3 * n + 1)
    {
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                facets[i].points[k] = reinterpret_cast<MStlPoint*>(&corners[3 * i + size_t(k)]);
    }
};

int32_t BenchPlane(const M2dFieldPoint& p)
{
    return int32_t(2 * p.GetX() + 3 * p.GetY() + 10);
}

void AddPlaneRecord(M2dField& f, uint32_t t, const void* source)
{
    M2dFieldZData z;
    for (int k = 0; k < 3; ++k)
        z.z[k] = BenchPlane(f.Point(f.Triangle(t).corners[k]));
    z.source = const_cast<void*>(source);
    f.Triangle(t).zdata.Insert(z);
}

// A grid of g x g points, two triangles a cell, blocks of 8 x 8 cells one facet each: the
// points inside a block can go, those on the blocks' edges (no common mesh edge) stay.
void BM_ReduceFacetedPart(benchmark::State& state)
{
    const int g = int(state.range(0));
    const int cells = g - 1, blocks = (cells + 7) / 8;
    FacetSources sources(size_t(blocks) * size_t(blocks));
    int64_t removable = 0;
    for (int j = 1; j < cells; ++j)
        for (int i = 1; i < cells; ++i)
            removable += (i % 8 != 0) && (j % 8 != 0);
    for (auto _ : state) {
        state.PauseTiming();
        M2dField f;
        for (int j = 0; j < g; ++j)
            for (int i = 0; i < g; ++i)
                f.FindOrAddPoint(100 * i, 100 * j, 0, 0);
        auto at = [g](int i, int j) { return uint32_t(j * g + i); };
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                const void* src = &sources.facets[size_t(j / 8) * size_t(blocks) + size_t(i / 8)];
                AddPlaneRecord(f, f.AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1)), src);
                AddPlaneRecord(f, f.AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j)), src);
            }
        const uint32_t before = f.GetTriangleCount();
        M2dFieldReducer reducer(f);
        state.ResumeTiming();
        const uint32_t removed = reducer.ReduceMode1(false);
        state.PauseTiming();
        if (removed != removable || f.GetTriangleCount() != before - 2 * removed)
            state.SkipWithError("wrong points or triangles left");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(g) * g);
}
BENCHMARK(BM_ReduceFacetedPart)->Arg(178)->Arg(355)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(2);

// The centre of a fan of n triangles of one facet, its ring on a circle.
void BM_ReduceFan(benchmark::State& state)
{
    const int64_t n = state.range(0);
    FacetSources sources(1);
    for (auto _ : state) {
        state.PauseTiming();
        M2dField f;
        const uint32_t centre = f.FindOrAddPoint(0, 0, 0, 0);
        std::vector<uint32_t> ring;
        const double R = 1000.0 * double(n);
        for (int64_t i = 0; i < n; ++i) {
            const double t = -2 * M_PI * double(i) / double(n);
            ring.push_back(
                f.FindOrAddPoint(int32_t(std::lround(R * std::cos(t))), int32_t(std::lround(R * std::sin(t))), 0, 0));
        }
        for (size_t i = 0; i < ring.size(); ++i)
            AddPlaneRecord(f, f.AddTriangle(centre, ring[i], ring[(i + 1) % ring.size()]), &sources.facets[0]);
        M2dFieldReducer reducer(f);
        state.ResumeTiming();
        const bool removed = reducer.TryRemoveMode1(centre);
        state.PauseTiming();
        if (!removed || f.GetTriangleCount() != uint32_t(n - 2))
            state.SkipWithError("the centre was not removed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReduceFan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A grid of g x g points, two triangles a cell, blocks of 8 x 8 cells one facet each,
// facing down; above it a grid of cells 8.5 times as large, facing down too, whose lines
// cross the plate's: the lower half sees the plate, the coarse grid is hidden.
void BuildHiddenGridRoot(M2dField& root, int g, FacetSources& sources)
{
    const int cells = g - 1, blocks = (cells + 7) / 8;
    for (MStlTriangle& t : sources.facets)
        t.normal[2] = -1;
    const uint32_t base = root.GetPointCount();
    for (int j = 0; j < g; ++j)
        for (int i = 0; i < g; ++i)
            root.FindOrAddPoint(100 * i, 100 * j, 0, 0);
    auto at = [g, base](int i, int j) { return base + uint32_t(j * g + i); };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const void* src = &sources.facets[size_t(j / 8) * size_t(blocks) + size_t(i / 8)];
            AddPlaneRecord(root, root.AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1)), src);
            AddPlaneRecord(root, root.AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j)), src);
        }
    const void* hidden = &sources.facets.back();
    const int coarse = int((100 * cells - 200) / 850);
    for (int j = 0; j < coarse; ++j)
        for (int i = 0; i < coarse; ++i) {
            auto p = [&](int a, int b) { return root.FindOrAddPoint(137 + 850 * a, 129 + 850 * b, 0, 0); };
            for (const uint32_t t : {root.AddTriangle(p(i, j), p(i, j + 1), p(i + 1, j + 1)),
                                     root.AddTriangle(p(i, j), p(i + 1, j + 1), p(i + 1, j))}) {
                M2dFieldZData z;
                for (int k = 0; k < 3; ++k)
                    z.z[k] = BenchPlane(root.Point(root.Triangle(t).corners[k])) + 100000;
                z.source = const_cast<void*>(hidden);
                root.Triangle(t).zdata.Insert(z);
            }
        }
}

// Bytes in use on the heap, large blocks (mapped on their own) included.
double HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

void BM_DivideHiddenGrid(benchmark::State& state)
{
    const int g = int(state.range(0));
    const MtlReduction reduction = state.range(1) ? MtlReduction::WhileDividing : MtlReduction::AfterDividing;
    const int blocks = (g - 1 + 7) / 8;
    FacetSources sources(size_t(blocks) * size_t(blocks) + 1);
    uint32_t slots = 0, triangles = 0;
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        M2dField root;
        M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
        BuildHiddenGridRoot(root, g, sources);
        PrepareDataMode2(root, nullptr);
        const double before = HeapInUse();
        state.ResumeTiming();
        DivideData(root, true, false, false, nullptr, {}, reduction);
        state.PauseTiming();
        // What the division leaves allocated, the lower field's triangles above all.
        grown = (HeapInUse() - before) / 1e6;
        slots = lower.GetTriangleSlotCount();
        triangles = lower.GetTriangleCount();
        state.ResumeTiming();
    }
    // Every way of reducing leaves the same number of triangles.
    {
        M2dField root;
        M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
        BuildHiddenGridRoot(root, g, sources);
        PrepareDataMode2(root, nullptr);
        DivideData(root, true, false, false, nullptr, {},
                   reduction == MtlReduction::WhileDividing ? MtlReduction::AfterDividing : MtlReduction::WhileDividing);
        if (lower.GetTriangleCount() != triangles)
            state.SkipWithError("the two ways of reducing differ");
    }
    state.counters["heap_grown_MB"] = grown;
    state.counters["lower_triangle_slots"] = slots;
    state.counters["lower_triangles"] = triangles;
    state.SetItemsProcessed(state.iterations() * 2 * int64_t(g - 1) * (g - 1));
}
// g, and 1 to reduce while dividing.
BENCHMARK(BM_DivideHiddenGrid)
    ->Args({101, 1})
    ->Args({101, 0})
    ->Args({224, 1})
    ->Args({317, 1})
    ->Args({317, 0})
    ->Args({708, 1})
    ->Args({708, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#ifdef CORVAN_BENCH_CGAL
void BM_CgalConstrainedDelaunay(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;
    const int64_t n = state.range(0);
    std::vector<std::vector<K::Point_2>> pts;
    for (const Ring& r : FillRings(n)) {
        pts.emplace_back();
        for (const auto& [x, y] : r)
            pts.back().emplace_back(x, y);
    }
    for (auto _ : state) {
        CDT cdt;
        for (const auto& r : pts)
            cdt.insert_constraint(r.begin(), r.end(), true);
        benchmark::DoNotOptimize(cdt.number_of_faces());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CgalConstrainedDelaunay)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
