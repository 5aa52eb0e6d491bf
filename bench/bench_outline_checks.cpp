// The volume outline checks on outlines of 10^3 to 10^5 vertices: the swept edge test beside
// CGAL's Polygon_2::is_simple on the same simple polygons, and beside the pairwise test of
// every edge pair where that still ends in reasonable time. Each size first checks that the
// sweep and the pairwise test agree (answer and highlighted outline).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>

#include "../app/support/editing/tests/OutlineChecksReference.h"
#include "support/editing/edit2d/OutlineChecks.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// A simple star-like outline: the radius swings smoothly seven times around, 0.1 mm units.
Edit2D::Outline StarOutline(int n)
{
    Edit2D::Outline ring;
    ring.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n;
        const double r = 1000000.0 * (1.0 + 0.3 * std::sin(7 * a));
        ring.push_back(POINT{LONG(std::lround(r * std::cos(a))), LONG(std::lround(r * std::sin(a)))});
    }
    return ring;
}

// The same outline with two vertices swapped halfway: it crosses itself.
Edit2D::Outline CrossedOutline(int n)
{
    Edit2D::Outline ring = StarOutline(n);
    std::swap(ring[size_t(n) / 2], ring[size_t(n) / 2 + 2]);
    return ring;
}

bool AgreesWithPairs(const std::vector<Edit2D::Outline>& outlines)
{
    const Edit2D::OutlineCheck swept = Edit2D::CheckOutlinesDisjoint(outlines);
    const Edit2D::OutlineCheck pairs = outlinecheckref::Disjoint(outlines);
    return swept.passed == pairs.passed && swept.offending == pairs.offending;
}

void BM_SweptCheck(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<Edit2D::Outline> outlines = {StarOutline(n)};
    if (n <= 10000 && (!AgreesWithPairs(outlines) || !AgreesWithPairs({CrossedOutline(n)}))) {
        state.SkipWithError("the sweep and the pairwise test disagree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Edit2D::CheckOutlinesDisjoint(outlines).passed);
    state.SetComplexityN(n);
}

void BM_PairwiseCheck(benchmark::State& state)
{
    const std::vector<Edit2D::Outline> outlines = {StarOutline(int(state.range(0)))};
    for (auto _ : state)
        benchmark::DoNotOptimize(outlinecheckref::Disjoint(outlines).passed);
    state.SetComplexityN(state.range(0));
}

void BM_CgalIsSimple(benchmark::State& state)
{
    CGAL::Polygon_2<Kernel> polygon;
    for (const POINT& p : StarOutline(int(state.range(0))))
        polygon.push_back(Kernel::Point_2(p.x, p.y));
    if (!polygon.is_simple()) {
        state.SkipWithError("the star is not simple");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(polygon.is_simple());
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SweptCheck)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_CgalIsSimple)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_PairwiseCheck)->RangeMultiplier(10)->Range(1000, 10000)->Unit(benchmark::kMicrosecond);
