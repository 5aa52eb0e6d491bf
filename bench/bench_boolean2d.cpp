// The exact 2D boolean beside Clipper (libpolyclipping, for this comparison only): union of
// many small rectangles spread over an area that grows with their number, the positive fill
// of random self-intersecting polygons, and intersection and difference of two large
// star-shaped polygons; the self-intersections of closed loops resolved beside Clipper's
// SimplifyPolygon. Each pair of benchmarks runs the same input; items are input edges,
// so the per-item time shows how the cost grows with the input. Each row of ours also times
// Clipper's run of the same work outside its timed loop and prints `clipper_over_ours`, the
// ratio of the two times (above 1: ours is faster).
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dBorderOperations.h"

#ifdef CORVAN_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

using Ring = std::vector<std::pair<int32_t, int32_t>>;

// Clockwise (y up) rectangles of 1000 to 10000 units in a square holding about 25e6
// units of area per rectangle, so that they overlap in chains.
std::vector<Ring> Rectangles(int64_t n)
{
    std::mt19937 rng{uint32_t(n)};
    const int32_t side = int32_t(std::sqrt(double(n) * 25e6));
    std::uniform_int_distribution<int32_t> pos(0, side), size(1000, 10000);
    std::vector<Ring> rings;
    for (int64_t i = 0; i < n; ++i) {
        const int32_t x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
        rings.push_back({{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}});
    }
    return rings;
}

// Vertices anywhere in a square of 1e6 units (times `scale`): every edge crosses many others.
std::vector<Ring> SelfIntersecting(int64_t n, int32_t scale = 1)
{
    std::mt19937 rng{uint32_t(n) * 7u};
    std::uniform_int_distribution<int32_t> pos(0, 1000000);
    Ring r;
    for (int64_t i = 0; i < n; ++i)
        r.push_back({pos(rng) * scale, pos(rng) * scale});
    return {r};
}

// A clockwise star-shaped polygon of n vertices: a wavy circle of radius 1e7 with a little
// noise, so that two of them cross along their outlines at a few dozen places.
Ring Star(int64_t n, int32_t cx, int32_t cy, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-50, 50);
    Ring r;
    for (int64_t i = 0; i < n; ++i) {
        const double a = -2 * M_PI * double(i) / double(n);
        const double rr = 1e7 * (0.9 + 0.05 * std::sin(double(seed + 4) * a)) + noise(rng);
        r.push_back({cx + int32_t(std::lround(rr * std::cos(a))), cy + int32_t(std::lround(rr * std::sin(a)))});
    }
    return r;
}

// One loop in the integer square of +-2500000 that runs round twice on two different waves,
// as a trimming loop folded over itself: it crosses itself a few dozen times and winds
// twice where its rounds overlap.
Ring TwiceRoundLoop(int64_t n)
{
    Ring r;
    for (int64_t i = 0; i < n; ++i) {
        const double t = 2 * double(i) / double(n);
        const double a = -2 * M_PI * t;
        const double rr = 2.4e6 * (t < 1 ? 0.9 + 0.05 * std::sin(7 * a) : 0.85 + 0.08 * std::sin(11 * a));
        r.push_back({int32_t(std::lround(rr * std::cos(a))), int32_t(std::lround(rr * std::sin(a)))});
    }
    return r;
}

int64_t EdgeCount(const std::vector<Ring>& rings)
{
    int64_t n = 0;
    for (const Ring& r : rings)
        n += int64_t(r.size());
    return n;
}

void Fill(MIntBorder& border, const std::vector<Ring>& rings, bool reverse = false)
{
    for (const Ring& r : rings) {
        MIntBorderContour* c = border.AddContour();
        for (size_t i = 0; i < r.size(); ++i) {
            const auto& p = r[reverse ? r.size() - 1 - i : i];
            c->AddPoint(nullptr, p.first, p.second);
        }
    }
}

enum class Op { Union, Intersection, Difference };
// Which windings the result keeps: nonzero for the unions, intersections and differences of
// clockwise rings, positive for the self-intersecting polygons. A clockwise ring (y up)
// winds +1 for us and -1 for Clipper, so our positive fill is Clipper's negative one.
enum class Kept { NonZero, Positive };

#ifdef CORVAN_BENCH_CLIPPER
ClipperLib::Paths ToPaths(const std::vector<Ring>& rings)
{
    ClipperLib::Paths paths;
    for (const Ring& r : rings) {
        ClipperLib::Path p;
        for (const auto& q : r)
            p.push_back({q.first, q.second});
        paths.push_back(std::move(p));
    }
    return paths;
}

// `simple`: the outlines made strictly simple, the work our snap rounding does.
ClipperLib::Paths ClipperResult(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, Op op, Kept kept,
                                bool simple = false)
{
    ClipperLib::Clipper c;
    c.StrictlySimple(simple);
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    if (!clip.empty())
        c.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    const ClipperLib::ClipType type = op == Op::Union          ? ClipperLib::ctUnion
                                      : op == Op::Intersection ? ClipperLib::ctIntersection
                                                               : ClipperLib::ctDifference;
    const ClipperLib::PolyFillType fill = kept == Kept::Positive ? ClipperLib::pftNegative : ClipperLib::pftNonZero;
    c.Execute(type, out, fill, fill);
    return out;
}

// Seconds of one call of `work`, the least of a few runs (at least three, and as many as
// fit in a fifth of a second), for the ratio beside our timed loop.
template <class Work>
double PeerSeconds(Work&& work)
{
    double best = 1e300, total = 0;
    for (int run = 0; run < 3 || (total < 0.2 && run < 100); ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, s);
        total += s;
    }
    return best;
}

void RunClipper(benchmark::State& state, const std::vector<Ring>& a, const std::vector<Ring>& b, Op op, Kept kept,
                bool simple = false)
{
    const ClipperLib::Paths subject = ToPaths(a), clip = ToPaths(b);
    size_t contours = 0;
    for (auto _ : state) {
        contours = ClipperResult(subject, clip, op, kept, simple).size();
        benchmark::DoNotOptimize(contours);
    }
    state.counters["contours"] = double(contours);
    state.SetItemsProcessed(state.iterations() * (EdgeCount(a) + EdgeCount(b)));
}
#endif

// A fingerprint of a result, untimed: two builds that print the same `hash` wrote the same
// contours in the same order. Returns the result's area.
double Fingerprint(const MIntBorder& out, benchmark::State& state)
{
    uint64_t h = 1469598103934665603ull;
    __int128 twiceArea = 0;
    for (const MIntBorderContour* c = out.head; c; c = c->next) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            h = (h ^ uint64_t(uint32_t(p->x)) ^ (uint64_t(uint32_t(p->y)) << 32)) * 1099511628211ull;
            const MIntBorderPoint* q = MIntBorderContour::Next(p);
            twiceArea += __int128(int64_t(p->x)) * q->y - __int128(int64_t(q->x)) * p->y;
        }
        h = (h ^ 77) * 1099511628211ull;
    }
    state.counters["hash"] = double(h % 1000000007ull);
    return std::abs(double(twiceArea)) / 2;
}

// Our boolean: enter the contours (the second operand reversed for a difference), run,
// write the result border, snap-rounded when `simple` (as the border operations give it:
// no two edges cross). Its area must be Clipper's up to where the cut points lie: ours are
// the whole-unit parts of the exact crossings (or the lattice points of the snap rounding),
// Clipper's rounded, which moves each crossing's pieces by up to a unit (about 1e-4 of the
// area with the 1000-edge polygons).
void RunCorvan(benchmark::State& state, const std::vector<Ring>& a, const std::vector<Ring>& b, Op op, Kept kept,
               bool simple = false)
{
    MIntBorder first, second;
    Fill(first, a);
    Fill(second, b, op == Op::Difference);
    size_t contours = 0;
    double area = 0;
    double ours = 0; // seconds of the timed loop
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        M2dBoolean boolean;
        boolean.AddBorder(false, first, false, true);
        boolean.AddBorder(false, second, false, true);
        boolean.Run(op == Op::Intersection ? 1 : 0, M2dBoolean::NO_WINDING);
        if (simple)
            boolean.SnapRound();
        MIntBorder out;
        boolean.ExtractBorder(out);
        contours = out.contourCount;
        benchmark::DoNotOptimize(contours);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        area = Fingerprint(out, state);
        state.ResumeTiming();
    }
#ifdef CORVAN_BENCH_CLIPPER
    const ClipperLib::Paths subject = ToPaths(a), clip = ToPaths(b);
    ClipperLib::Paths theirs;
    const double peer = PeerSeconds([&] { theirs = ClipperResult(subject, clip, op, kept, simple); });
    if (state.iterations() > 0 && ours > 0)
        state.counters["clipper_over_ours"] = peer / (ours / double(state.iterations()));
    double expected = 0;
    for (const ClipperLib::Path& path : theirs)
        expected += ClipperLib::Area(path);
    expected = std::abs(expected);
    if (std::abs(area - expected) > 1e-3 * expected + 1)
        state.SkipWithError("the result's area differs from Clipper's");
    state.counters["area_vs_clipper"] = expected > 0 ? area / expected : 0;
#else
    (void)kept;
#endif
    state.counters["contours"] = double(contours);
    state.SetItemsProcessed(state.iterations() * (EdgeCount(a) + EdgeCount(b)));
}

void BM_UnionRectangles_Corvan(benchmark::State& state)
{
    RunCorvan(state, Rectangles(state.range(0)), {}, Op::Union, Kept::NonZero);
}
BENCHMARK(BM_UnionRectangles_Corvan)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SelfIntersecting_Corvan(benchmark::State& state)
{
    RunCorvan(state, SelfIntersecting(state.range(0)), {}, Op::Union, Kept::Positive);
}
BENCHMARK(BM_SelfIntersecting_Corvan)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(7000)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same with the snap rounding that makes the outlines simple.
void BM_SelfIntersectingSimple_Corvan(benchmark::State& state)
{
    RunCorvan(state, SelfIntersecting(state.range(0)), {}, Op::Union, Kept::Positive, true);
}
BENCHMARK(BM_SelfIntersectingSimple_Corvan)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same polygons scaled by 1000: long lines are cut into pieces short enough for the
// exact cuts' 32-bit denominators, so the cost grows with the coordinates (Clipper's not).
void BM_SelfIntersectingScaled_Corvan(benchmark::State& state)
{
    RunCorvan(state, SelfIntersecting(state.range(0), 1000), {}, Op::Union, Kept::Positive);
}
BENCHMARK(BM_SelfIntersectingScaled_Corvan)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_IntersectStars_Corvan(benchmark::State& state)
{
    RunCorvan(state, {Star(state.range(0), 0, 0, 1)}, {Star(state.range(0), 3000000, 1000000, 2)},
              Op::Intersection, Kept::NonZero);
}
BENCHMARK(BM_IntersectStars_Corvan)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SubtractStars_Corvan(benchmark::State& state)
{
    RunCorvan(state, {Star(state.range(0), 0, 0, 1)}, {Star(state.range(0), 3000000, 1000000, 2)},
              Op::Difference, Kept::NonZero);
}
BENCHMARK(BM_SubtractStars_Corvan)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

#ifdef CORVAN_BENCH_CLIPPER
constexpr int64_t MAX_CLIPPER_LOOP = 100000;
#endif

// The loop polyline's resolution: the non-zero region's simple outline, the points' data
// found again. Its area must be Clipper's non-zero simplification's up to the crossings'
// rounding.
void BM_ResolveLoop_Corvan(benchmark::State& state)
{
    const Ring loop = TwiceRoundLoop(state.range(0));
    MIntBorder source;
    Fill(source, {loop});
    double area = 0;
    size_t contours = 0;
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MIntBorder border;
        border.CopyFrom(source);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        ResolvePolylineSelfIntersections(false, false, border);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        contours = border.contourCount;
        area = std::abs(border.GetArea());
        benchmark::DoNotOptimize(contours);
        state.PauseTiming();
        Fingerprint(border, state);
        state.ResumeTiming();
    }
#ifdef CORVAN_BENCH_CLIPPER
    // Clipper's simplification grows with the square of the points (1.2 s at 100k points,
    // minutes at a million): beyond MAX_CLIPPER_LOOP the row is ours alone.
    if (int64_t(loop.size()) > MAX_CLIPPER_LOOP) {
        state.counters["contours"] = double(contours);
        state.SetItemsProcessed(state.iterations() * int64_t(loop.size()));
        return;
    }
    ClipperLib::Paths theirs;
    const ClipperLib::Path path = ToPaths({loop}).front();
    const double peer = PeerSeconds([&] {
        theirs.clear();
        ClipperLib::SimplifyPolygon(path, theirs, ClipperLib::pftNonZero);
    });
    if (state.iterations() > 0 && ours > 0)
        state.counters["clipper_over_ours"] = peer / (ours / double(state.iterations()));
    double expected = 0;
    for (const ClipperLib::Path& path : theirs)
        expected += ClipperLib::Area(path);
    expected = std::abs(expected);
    if (std::abs(area - expected) > 1e-6 * expected + 1)
        state.SkipWithError("the result's area differs from Clipper's");
    state.counters["area_vs_clipper"] = expected > 0 ? area / expected : 0;
#endif
    state.counters["contours"] = double(contours);
    state.SetItemsProcessed(state.iterations() * int64_t(loop.size()));
}
BENCHMARK(BM_ResolveLoop_Corvan)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1);

#ifdef CORVAN_BENCH_CLIPPER
void BM_UnionRectangles_Clipper(benchmark::State& state)
{
    RunClipper(state, Rectangles(state.range(0)), {}, Op::Union, Kept::NonZero);
}
BENCHMARK(BM_UnionRectangles_Clipper)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SelfIntersecting_Clipper(benchmark::State& state)
{
    RunClipper(state, SelfIntersecting(state.range(0)), {}, Op::Union, Kept::Positive);
}
BENCHMARK(BM_SelfIntersecting_Clipper)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(7000)->Unit(benchmark::kMillisecond)->MinTime(2);

// Clipper's strictly simple outlines: the work of our snap-rounded rows.
void BM_SelfIntersectingSimple_Clipper(benchmark::State& state)
{
    RunClipper(state, SelfIntersecting(state.range(0)), {}, Op::Union, Kept::Positive, true);
}
BENCHMARK(BM_SelfIntersectingSimple_Clipper)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SelfIntersectingScaled_Clipper(benchmark::State& state)
{
    RunClipper(state, SelfIntersecting(state.range(0), 1000), {}, Op::Union, Kept::Positive);
}
BENCHMARK(BM_SelfIntersectingScaled_Clipper)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_IntersectStars_Clipper(benchmark::State& state)
{
    RunClipper(state, {Star(state.range(0), 0, 0, 1)}, {Star(state.range(0), 3000000, 1000000, 2)},
               Op::Intersection, Kept::NonZero);
}
BENCHMARK(BM_IntersectStars_Clipper)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SubtractStars_Clipper(benchmark::State& state)
{
    RunClipper(state, {Star(state.range(0), 0, 0, 1)}, {Star(state.range(0), 3000000, 1000000, 2)},
               Op::Difference, Kept::NonZero);
}
BENCHMARK(BM_SubtractStars_Clipper)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ResolveLoop_Clipper(benchmark::State& state)
{
    const ClipperLib::Path loop = ToPaths({TwiceRoundLoop(state.range(0))}).front();
    size_t contours = 0;
    for (auto _ : state) {
        ClipperLib::Paths out;
        ClipperLib::SimplifyPolygon(loop, out, ClipperLib::pftNonZero);
        contours = out.size();
        benchmark::DoNotOptimize(contours);
    }
    state.counters["contours"] = double(contours);
    state.SetItemsProcessed(state.iterations() * int64_t(loop.size()));
}
BENCHMARK(BM_ResolveLoop_Clipper)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1);
#endif

} // namespace
