// The exact boolean's orientation test beside CGAL's exact-predicates kernels on the same
// points: 10^6 random integer triples and 10^6 near-collinear triples of computed rational
// points; and its pool beside malloc/free. CGAL is used here only, never by the product.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <boost/multiprecision/cpp_int.hpp>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/arrangement/MrtConstructions.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

namespace {

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;
constexpr size_t kTriples = 1000000;

struct Triple {
    uint32_t i, j, k;
};

// Kernel points in their pool, and the same points for CGAL.
struct Points {
    HvnRational::MemoryManager pool;
    std::vector<MStlPoint> meshPoints;
    std::vector<std::unique_ptr<MrtRationalStlPoint>> points;
    std::vector<Epick::Point_2> doubles; // rational points: the interval midpoints
    std::vector<Epeck::Point_2> exact;   // rational points: the exact coordinates
    std::vector<Triple> triples;
    double settledByFilter = 0;

    void CountFilter()
    {
        size_t settled = 0;
        for (const Triple& t : triples)
            settled += MrtOrientationFilter(0, 1, *points[t.i], *points[t.j], *points[t.k]) != kMrtUndecided;
        settledByFilter = double(settled) / double(triples.size());
    }
};

Epeck::FT ExactFraction(const MrtLongInteger& n, const MrtLongInteger& d)
{
    using boost::multiprecision::cpp_int;
    auto big = [](const MrtLongInteger& x) {
        cpp_int r = 0;
        for (int k = x.count - 1; k >= 0; --k)
            r = (r << 32) + x.limbs[k];
        return x.sign < 0 ? cpp_int(-r) : x.sign == 0 ? cpp_int(0) : r;
    };
    const boost::multiprecision::cpp_rational q(big(n), big(d));
    return Epeck::FT(Epeck::FT::ET(q.str()));
}

// A set made once per program, in its own pool, and kept.
template <class Fill>
Points& Make(Fill fill)
{
    auto* p = new Points;
    {
        HvnRational::CurrentScope scope(&p->pool);
        fill(*p);
    }
    p->CountFilter();
    return *p;
}

// Random integer points within the boolean's input range; triple t is (t, t+1, t+2).
Points& RandomIntegers()
{
    static Points& made = Make([](Points& points) {
        Points* p = &points;
        std::mt19937_64 rng(7);
        std::uniform_int_distribution<int32_t> any(-536870911, 536870911);
        p->meshPoints.resize(kTriples + 2);
        for (MStlPoint& m : p->meshPoints) {
            m.x = any(rng);
            m.y = any(rng);
            p->points.push_back(std::make_unique<MrtRationalStlIntegerPoint>(&m));
            p->doubles.emplace_back(m.x, m.y);
        }
        for (uint32_t t = 0; t < kTriples; ++t)
            p->triples.push_back({t, t + 1, t + 2});
    });
    return made;
}

// Crossing points of segments with 1000 lines in the plane z = 0, 100 on each line and 100
// on a copy of it turned by one unit at its far end. A triple takes three points of one
// line (exactly collinear) or two of it and one of its copy (off by far less than the
// points' interval widths).
Points& NearCollinearRationals()
{
    static Points& made = Make([](Points& points) {
        Points* p = &points;
        std::mt19937_64 rng(8);
        std::uniform_int_distribution<int32_t> any(-500000000, 500000000);
        constexpr int kLines = 1000, kPerLine = 100;
        p->meshPoints.resize(kLines * 4 + 2 * kLines * kPerLine * 2);
        size_t used = 0;
        auto mesh = [&](int32_t x, int32_t y) {
            MStlPoint& m = p->meshPoints[used++];
            m.x = x;
            m.y = y;
            m.z = 0;
            return &m;
        };
        MrtGraphPlane plane;
        plane.origin = mesh(0, 0);
        plane.normal[2] = 1;
        plane.projection = 4;
        MStlPoint* ends[4];
        std::unique_ptr<MrtRationalStlIntegerPoint> e[4];
        for (int line = 0; line < kLines; ++line) {
            const int32_t ax = any(rng) / 2, ay = any(rng) / 2, bx = ax + 400000000, by = ay + any(rng) / 4;
            const uint32_t first = uint32_t(p->points.size());
            for (int copy = 0; copy < 2; ++copy) {
                ends[0] = mesh(ax, ay);
                ends[1] = mesh(bx, by + copy);
                e[0] = std::make_unique<MrtRationalStlIntegerPoint>(ends[0]);
                e[1] = std::make_unique<MrtRationalStlIntegerPoint>(ends[1]);
                for (int k = 0; k < kPerLine; ++k) {
                    // A steep segment across the line at a random place.
                    const int64_t t = int64_t(rng() % 399999000) + 500;
                    const int32_t cx = int32_t(ax + t), cy = int32_t(ay + (int64_t(by) - ay) * t / 400000000);
                    ends[2] = mesh(cx - int32_t(rng() % 1000), cy - 1000000 - int32_t(rng() % 1000));
                    ends[3] = mesh(cx + int32_t(rng() % 1000), cy + 1000000 + int32_t(rng() % 1000));
                    MrtRationalStlIntegerPoint q1(ends[2]), q2(ends[3]);
                    auto x = MrtIntersectConstraintSegments(plane, *e[0], *e[1], q1, q2);
                    p->doubles.emplace_back(x->GetCoordinate(0), x->GetCoordinate(1));
                    p->exact.emplace_back(ExactFraction(x->GetNumerator(0), x->GetDenominator()),
                                          ExactFraction(x->GetNumerator(1), x->GetDenominator()));
                    p->points.push_back(std::move(x));
                }
            }
            for (size_t t = 0; t < kTriples / kLines; ++t) {
                const uint32_t i = first + uint32_t(rng() % kPerLine);
                uint32_t j = first + uint32_t(rng() % kPerLine);
                uint32_t k = first + uint32_t(rng() % kPerLine) + (t % 2 ? kPerLine : 0);
                if (j == i)
                    j = first + (j - first + 1) % kPerLine;
                if (k == i || k == j)
                    k = first + (k - first + 2) % kPerLine;
                p->triples.push_back({i, j, k});
            }
        }
    });
    return made;
}

// Every triple once per iteration; settled_by_filter: the share of the triples that the
// double filter decides, without a single multi-limb number.
template <class Orient>
void RunTriples(benchmark::State& state, Points& p, Orient orient)
{
    int64_t sum = 0;
    for (auto _ : state) {
        for (const Triple& t : p.triples)
            sum += orient(t);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.triples.size()));
    state.counters["settled_by_filter"] = p.settledByFilter;
}

void BM_MrtOrientation(benchmark::State& state, Points& (*make)())
{
    Points& p = make();
    HvnRational::CurrentScope scope(&p.pool);
    RunTriples(state, p, [&p](const Triple& t) {
        return MrtOrientation(0, 1, *p.points[t.i], *p.points[t.j], *p.points[t.k]);
    });
}

void BM_CgalEpickOrientation(benchmark::State& state, Points& (*make)())
{
    Points& p = make();
    RunTriples(state, p,
               [&p](const Triple& t) { return int(CGAL::orientation(p.doubles[t.i], p.doubles[t.j], p.doubles[t.k])); });
}

void BM_CgalEpeckOrientation(benchmark::State& state, Points& (*make)())
{
    Points& p = make();
    RunTriples(state, p,
               [&p](const Triple& t) { return int(CGAL::orientation(p.exact[t.i], p.exact[t.j], p.exact[t.k])); });
}

// 10^7 allocate/release pairs of the kernel's mixed sizes (numbers of 1 to 16 limbs, list
// nodes, points), 10^5 blocks held at a time.
constexpr int kPairs = 10000000;
constexpr int kWindow = 100000;

const std::vector<uint32_t>& MixedSizes()
{
    static const std::vector<uint32_t> sizes = [] {
        std::mt19937 rng(9);
        std::vector<uint32_t> s(1 << 16);
        for (uint32_t& v : s) {
            const uint32_t r = rng() % 10;
            v = r < 6 ? 16 + 4 * (1 + rng() % 16) : r < 8 ? 24 : r < 9 ? 80 : 112;
        }
        return s;
    }();
    return sizes;
}

template <class Allocate, class Release>
void Churn(benchmark::State& state, Allocate allocate, Release release)
{
    const std::vector<uint32_t>& sizes = MixedSizes();
    struct Slot {
        void* p;
        uint32_t size;
    };
    std::vector<Slot> window(kWindow, Slot{nullptr, 0});
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            Slot& slot = window[size_t(i) % kWindow];
            if (slot.p)
                release(slot.p, slot.size);
            slot.size = sizes[size_t(i) & (sizes.size() - 1)];
            slot.p = allocate(slot.size);
            benchmark::DoNotOptimize(slot.p);
        }
        for (Slot& slot : window) {
            release(slot.p, slot.size);
            slot.p = nullptr;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}

void BM_PoolMixedSizes(benchmark::State& state)
{
    HvnRational::MemoryManager pool;
    Churn(state, [&pool](uint32_t n) { return pool.Allocate(n); },
          [&pool](void* p, uint32_t n) { pool.Deallocate(n, p); });
}

void BM_MallocMixedSizes(benchmark::State& state)
{
    Churn(state, [](uint32_t n) { return std::malloc(n); }, [](void* p, uint32_t) { std::free(p); });
}

} // namespace

BENCHMARK_CAPTURE(BM_MrtOrientation, random_integer_triples, RandomIntegers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CgalEpickOrientation, random_integer_triples, RandomIntegers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MrtOrientation, near_collinear_rational_triples, NearCollinearRationals)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CgalEpickOrientation, near_collinear_rational_triples_as_doubles, NearCollinearRationals)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CgalEpeckOrientation, near_collinear_rational_triples_exact, NearCollinearRationals)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolMixedSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MallocMixedSizes)->Unit(benchmark::kMillisecond);
