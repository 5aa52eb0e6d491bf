// Robust predicates on a million near triangle pairs (integer corners as the exact boolean
// kernel passes them): the overlap filter and orient3d, side by side with CGAL's filtered
// kernel (triangle-triangle do_intersect and orientation) where CGAL is installed.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>
#include "kernel/geometry/predicates/RobustPredicates.h"
#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#endif

namespace {

using P = MMPoint3d<double>;

// One test case: Pairs() draws a first and then places b relative to it. Every coordinate is a
// whole number held in a double.
struct Pair {
    P a[3];
    P b[3];
};

constexpr size_t kPairs = 1000000;

// Candidate pairs as a box sweep hands them over: the second triangle's corners lie near
// the first one's, so about half of the pairs meet. Every eighth pair is nearly
// degenerate: a shared corner, a corner on the other plane, or both triangles in one plane.
const std::vector<Pair>& Pairs()
{
    // Built on the first call and then shared by the benchmarks, which fetch it before their timed
    // loops so that the construction is never measured. The fixed seed gives the same pairs on
    // every run of one build; another standard library may map the same random numbers to other
    // coordinates.
    static const std::vector<Pair> pairs = [] {
        std::vector<Pair> out(kPairs);
        std::mt19937_64 rng(2024);
        // Coordinates stay near 2^28 (268435456), far below 2^53, so the sums and differences
        // below are exact in double.
        const int64_t range = int64_t(1) << 28;
        std::uniform_int_distribution<int64_t> coord(-range, range), off(-20000, 20000), small(-2, 2);
        auto near = [&](const P& p) {
            return P(p.x + double(off(rng)), p.y + double(off(rng)), p.z + double(off(rng)));
        };
        for (size_t i = 0; i < kPairs; ++i) {
            Pair& pr = out[i];
            pr.a[0] = P(double(coord(rng)), double(coord(rng)), double(coord(rng)));
            pr.a[1] = near(pr.a[0]);
            pr.a[2] = near(pr.a[0]);
            const P u = pr.a[1] - pr.a[0], v = pr.a[2] - pr.a[0];
            // Whole multiples of the edge vectors keep the point exactly in a's plane, with no
            // rounding. Multipliers 1 and 0 give a[1], 0 and 0 give a[0], so b's corners can also
            // fall on a's.
            auto inPlane = [&] { return pr.a[0] + u * double(small(rng)) + v * double(small(rng)); };
            // Cases 0 to 2 take 125000 pairs each; the default takes the other 625000.
            switch (i % 8) {
            case 0:
                // 8 and 3 share no factor, so the shared corner rotates: i = 0, 8, 16 pick a[0],
                // a[2], a[1].
                pr.b[0] = pr.a[i % 3];
                pr.b[1] = near(pr.b[0]);
                pr.b[2] = near(pr.b[0]);
                break;
            case 1:
                pr.b[0] = inPlane();
                pr.b[1] = near(pr.b[0]);
                pr.b[2] = near(pr.b[0]);
                break;
            case 2:
                pr.b[0] = inPlane();
                pr.b[1] = inPlane();
                pr.b[2] = inPlane();
                break;
            default:
                pr.b[0] = near(pr.a[0]);
                pr.b[1] = near(pr.a[0]);
                pr.b[2] = near(pr.a[0]);
                break;
            }
        }
        return out;
    }();
    return pairs;
}

void BM_TrianglesMayOverlap(benchmark::State& state)
{
    const std::vector<Pair>& pairs = Pairs();
    size_t overlapping = 0;
    for (auto _ : state) {
        // Reset on each pass, so the ratio reported below describes one pass however many
        // iterations run.
        overlapping = 0;
        for (const Pair& p : pairs)
            overlapping += TrianglesMayOverlap(p.a[0], p.a[1], p.a[2], p.b[0], p.b[1], p.b[2]);
        benchmark::DoNotOptimize(overlapping);
    }
    state.counters["overlap_ratio"] = double(overlapping) / double(pairs.size());
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

// The corners of the first triangle against each corner of the second.
void BM_Orient3d(benchmark::State& state)
{
    const std::vector<Pair>& pairs = Pairs();
    int64_t sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (const Pair& p : pairs) {
            // Counting the positive signs uses every result, so the compiler cannot drop the
            // calls.
            sum += orient3d(p.a[0], p.a[1], p.a[2], p.b[0]) > 0;
            sum += orient3d(p.a[0], p.a[1], p.a[2], p.b[1]) > 0;
            sum += orient3d(p.a[0], p.a[1], p.a[2], p.b[2]) > 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()) * 3);
}

BENCHMARK(BM_TrianglesMayOverlap)->Unit(benchmark::kMillisecond);
// One iteration is a pass over all the pairs, here 3 million calls: 30 ms would mean 10 ns a call.
BENCHMARK(BM_Orient3d)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;

struct CgalPair {
    K::Triangle_3 a, b;
};

K::Point_3 ToCgal(const P& p)
{
    return K::Point_3(p.x, p.y, p.z);
}

const std::vector<CgalPair>& CgalPairs()
{
    // Converted once, outside the timed loops, so that CGAL is timed on its predicates alone. The
    // order of Pairs() is kept, because the checks below match the two lists by index.
    static const std::vector<CgalPair> pairs = [] {
        std::vector<CgalPair> out;
        out.reserve(kPairs);
        for (const Pair& p : Pairs())
            out.push_back({K::Triangle_3(ToCgal(p.a[0]), ToCgal(p.a[1]), ToCgal(p.a[2])),
                           K::Triangle_3(ToCgal(p.b[0]), ToCgal(p.b[1]), ToCgal(p.b[2]))});
        return out;
    }();
    return pairs;
}

void BM_CgalTriangleDoIntersect(benchmark::State& state)
{
    const std::vector<CgalPair>& pairs = CgalPairs();
    size_t overlapping = 0;
    for (auto _ : state) {
        overlapping = 0;
        for (const CgalPair& p : pairs)
            overlapping += CGAL::do_intersect(p.a, p.b);
        benchmark::DoNotOptimize(overlapping);
    }
    // Ours may add coplanar pairs that do not meet; nothing else differs.
    size_t missed = 0, extra = 0;
    const std::vector<Pair>& ours = Pairs();
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = ours[i];
        const bool mine = TrianglesMayOverlap(p.a[0], p.a[1], p.a[2], p.b[0], p.b[1], p.b[2]);
        const bool theirs = CGAL::do_intersect(pairs[i].a, pairs[i].b);
        // A filter may let through a pair that does not meet, but a dropped one would lose a real
        // intersection. So missed fails the run, while extra is only reported.
        missed += theirs && !mine;
        extra += mine && !theirs;
    }
    if (missed)
        state.SkipWithError("the overlap filter missed pairs that CGAL finds intersecting");
    state.counters["overlap_ratio"] = double(overlapping) / double(pairs.size());
    state.counters["filter_extra"] = double(extra);
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

void BM_CgalOrientation(benchmark::State& state)
{
    const std::vector<CgalPair>& pairs = CgalPairs();
    int64_t sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (const CgalPair& p : pairs) {
            for (int k = 0; k < 3; ++k)
                sum += CGAL::orientation(p.a[0], p.a[1], p.a[2], p.b[k]) == CGAL::NEGATIVE;
        }
        benchmark::DoNotOptimize(sum);
    }
    // orient3d is positive where CGAL's orientation is negative.
    size_t differ = 0;
    const std::vector<Pair>& ours = Pairs();
    for (size_t i = 0; i < pairs.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const double o = orient3d(ours[i].a[0], ours[i].a[1], ours[i].a[2], ours[i].b[k]);
            // Only the sign can be compared, since CGAL returns just -1, 0 or 1. For o = 42.0 mine
            // is 1 and CGAL must give -1; a corner in the plane must give exactly 0 on both sides,
            // which the coplanar pairs of case 2 test three times each.
            const int mine = o > 0 ? 1 : (o < 0 ? -1 : 0);
            differ += mine != -int(CGAL::orientation(pairs[i].a[0], pairs[i].a[1], pairs[i].a[2], pairs[i].b[k]));
        }
    if (differ)
        state.SkipWithError("orient3d signs differ from CGAL's orientation");
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()) * 3);
}

BENCHMARK(BM_CgalTriangleDoIntersect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalOrientation)->Unit(benchmark::kMillisecond);
#endif

} // namespace
