// The cap of a perforated plate: one outer contour with a grid of holes, bridged and ear
// clipped as the support's cap mesh is, beside CGAL's constrained Delaunay triangulation
// of the same contours (inserted as bench_contours inserts its comb).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>
#include "support/profile/CapTriangulation.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

using XY = std::pair<int32_t, int32_t>;

// range(0) holes on a square grid, each an octagon of about 1 mm in a 2 mm cell (internal
// units of 10000 per mm); the outer contour clockwise, the holes counter-clockwise.
std::vector<std::vector<XY>> PlateRings(int64_t holes)
{
    // The smallest square grid that holds them all; the last column may stay short. 1000 holes
    // give a side of 32: 31 full columns and 8 holes in the last.
    const int32_t side = int32_t(std::ceil(std::sqrt(double(holes))));
    const int32_t cell = 20000, r = 5000;
    std::vector<std::vector<XY>> rings;
    // One cell more than the grid, since the centres run from cell to side * cell. Every hole so
    // stays at least 15000 units (20000 - 5000) inside the outer contour.
    const int32_t size = side * cell + cell;
    rings.push_back({{0, 0}, {0, size}, {size, size}, {size, 0}});
    int64_t made = 0;
    for (int32_t i = 0; i < side && made < holes; ++i)
        for (int32_t j = 0; j < side && made < holes; ++j, ++made) {
            const int32_t cx = cell + i * cell, cy = cell + j * cell;
            std::vector<XY> hole;
            for (int k = 0; k < 8; ++k) {
                const double a = k * M_PI / 4;
                // The diagonal corners round to 3536 both ways (5000 * cos 45° = 3535.5), so each
                // octagon stays symmetric on whole coordinates.
                hole.push_back({cx + int32_t(std::lround(r * std::cos(a))), cy + int32_t(std::lround(r * std::sin(a)))});
            }
            rings.push_back(std::move(hole));
        }
    return rings;
}

size_t PointCount(const std::vector<std::vector<XY>>& rings)
{
    size_t n = 0;
    for (const auto& r : rings)
        n += r.size();
    return n;
}

// Twice the area the rings enclose: the outer contour's less the holes'.
int64_t TwiceArea(const std::vector<std::vector<XY>>& rings)
{
    int64_t total = 0;
    for (size_t i = 0; i < rings.size(); ++i) {
        int64_t a = 0;
        const auto& r = rings[i];
        for (size_t k = 0; k < r.size(); ++k) {
            const XY& p = r[k];
            const XY& q = r[(k + 1) % r.size()];
            a += int64_t(p.first) * q.second - int64_t(q.first) * p.second;
        }
        // The sign comes from the ring's place and not from its winding, so the outer contour must
        // be the first ring. For 1000 holes: 2 * 660000^2 less 1000 * 141440000, which is
        // 729760000000.
        total += i == 0 ? std::llabs(a) : -std::llabs(a);
    }
    return total;
}

// Each point is tagged with its running number over all rings, cast to a pointer. The tag is a
// number and not an address, and the first one is 0. BM_CapEarClipping reads the corners of its
// triangles back through these tags.
void Fill(MIntBorder& border, const std::vector<std::vector<XY>>& rings)
{
    uintptr_t id = 0;
    for (const auto& r : rings) {
        MIntBorderContour* c = border.AddContour();
        for (const XY& p : r)
            c->AddPoint(reinterpret_cast<void*>(id++), p.first, p.second);
    }
}

// The bridging alone.
void BM_CapHoleMerge(benchmark::State& state)
{
    const auto rings = PlateRings(state.range(0));
    for (auto _ : state) {
        // Merging changes the border, so each round fills a new one while the clock stands.
        state.PauseTiming();
        MIntBorder border;
        Fill(border, rings);
        state.ResumeTiming();
        MergeCapHoles(border);
        benchmark::DoNotOptimize(border.head);
        state.PauseTiming();
        if (border.contourCount != 1)
            state.SkipWithError("holes left unbridged");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CapHoleMerge)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CapEarClipping(benchmark::State& state)
{
    const auto rings = PlateRings(state.range(0));
    // A ring of n points gives n - 2 triangles; every bridged hole adds two. Together they
    // cover the plate less its holes exactly, none turned over.
    const size_t expected = PointCount(rings) + 2 * (rings.size() - 1) - 2;
    // The rings laid end to end in the order Fill numbers them, so that a point's tag is its index
    // here. Changing one order without the other breaks the lookup in covers.
    std::vector<XY> at;
    for (const auto& r : rings)
        at.insert(at.end(), r.begin(), r.end());
    const int64_t area = TwiceArea(rings);
    const auto covers = [&](const std::vector<CapTriangle>& tris) {
        int64_t sum = 0;
        // Set by the first triangle with an area: either winding is accepted, but all the others
        // must share it. Triangles without area pass and add nothing.
        int sign = 0;
        for (const CapTriangle& t : tris) {
            const XY& a = at[reinterpret_cast<uintptr_t>(t[0])];
            const XY& b = at[reinterpret_cast<uintptr_t>(t[1])];
            const XY& c = at[reinterpret_cast<uintptr_t>(t[2])];
            // Widened to 64 bits before multiplying: with 10000 holes the plate is 2020000 units
            // wide and a product can reach about 4 * 10^12.
            const int64_t twice = (int64_t(b.first) - a.first) * (int64_t(c.second) - a.second) -
                                  (int64_t(b.second) - a.second) * (int64_t(c.first) - a.first);
            if (twice != 0 && sign == 0)
                sign = twice > 0 ? 1 : -1;
            if (twice * sign < 0)
                return false;
            sum += std::llabs(twice);
        }
        // Whole numbers on both sides, so the comparison needs no tolerance.
        return sum == area;
    };
    for (auto _ : state) {
        state.PauseTiming();
        MIntBorder border;
        Fill(border, rings);
        state.ResumeTiming();
        const std::vector<CapTriangle> tris = TriangulateContours(border);
        benchmark::DoNotOptimize(tris.data());
        state.PauseTiming();
        // For 1000 holes: 8004 points + 2 * 1000 - 2 = 10002 triangles. The count is tested first,
        // the area only when it fits.
        if (tris.size() != expected)
            state.SkipWithError("holes left unbridged");
        else if (!covers(tris))
            state.SkipWithError("the triangles do not cover the plate less its holes");
        state.ResumeTiming();
    }
    // Items are contour points, not triangles, as in the CGAL run, so the two rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * int64_t(PointCount(rings)));
}
BENCHMARK(BM_CapEarClipping)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CGAL
void BM_CgalConstrainedDelaunayCap(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;
    const auto rings = PlateRings(state.range(0));
    // Converted to CGAL's points once, ahead of the loop, so the conversion is not timed.
    std::vector<std::vector<K::Point_2>> pts;
    for (const auto& r : rings) {
        pts.emplace_back();
        for (const XY& p : r)
            pts.back().emplace_back(p.first, p.second);
    }
    // The constraints only force the contours' edges in; the triangulation also fills the holes,
    // so its face count is not compared with the ear clipping's. The last argument, true, closes
    // each ring from its last point to its first.
    for (auto _ : state) {
        CDT cdt;
        for (const auto& r : pts)
            cdt.insert_constraint(r.begin(), r.end(), true);
        benchmark::DoNotOptimize(cdt.number_of_faces());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(PointCount(rings)));
}
BENCHMARK(BM_CgalConstrainedDelaunayCap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
