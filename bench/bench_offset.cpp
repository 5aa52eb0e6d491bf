// The contour offsetter beside Clipper's ClipperOffset (libpolyclipping, for this
// comparison only), on sets of random star-shaped polygons (overlapping, so the union has
// work to do) grown with miter corners (limit 2), with round corners (chord tolerance =
// Clipper's arc tolerance), and on open polylines. Items are input vertices, so the
// per-item time shows how the cost grows with the input. Both sides include their union.
// Open polylines: ours keeps the offset line on one side, Clipper strokes both sides with
// butt ends, so that pair compares the same input, not the same output. Closed cases check
// their area against Clipper's before they are timed.
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>
#include "kernel/polygon2d/M2dOffsetter.h"

#ifdef CORVAN_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

using Ring = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t DISTANCE = 2000;
constexpr int32_t TOLERANCE = 50;

// n vertices in clockwise (y up) star-shaped polygons of `each` vertices: wavy circles of
// radius about 8e4 with a little noise (1000 vertices give edges about 500 long), spread
// over a square that grows with their number so that neighbours overlap once grown.
std::vector<Ring> Polygons(int64_t n, bool open, int each = 1000)
{
    std::mt19937 rng{uint32_t(n) + (open ? 1u : 0u)};
    const int64_t count = std::max<int64_t>(1, n / each);
    const int32_t side = int32_t(std::sqrt(double(count)) * 150000);
    std::uniform_int_distribution<int32_t> pos(0, side);
    std::uniform_real_distribution<double> noise(-50, 50), phase(0, 2 * M_PI);
    std::vector<Ring> rings;
    for (int64_t k = 0; k < count; ++k) {
        const int32_t cx = pos(rng), cy = pos(rng);
        const double shift = phase(rng);
        Ring r;
        for (int i = 0; i < each; ++i) {
            const double a = -2 * M_PI * i / each;
            const double rr = 80000 * (1 + 0.1 * std::sin(5 * a + shift)) + noise(rng);
            r.push_back({cx + int32_t(rr * std::cos(a)), cy + int32_t(rr * std::sin(a))});
        }
        rings.push_back(std::move(r));
    }
    return rings;
}

void Fill(MIntBorder& border, const std::vector<Ring>& rings, bool open)
{
    for (const Ring& r : rings) {
        MIntBorderContour* c = border.AddContour();
        c->closed = open ? 0 : 1;
        for (const auto& [x, y] : r)
            c->AddPoint(nullptr, x, y);
    }
}

struct Outcome {
    size_t points = 0;
    double area = 0;
};

Outcome OffsetOurs(const MIntBorder& input, bool round)
{
    M2dOffsetter o;
    o.SetInputContours(input);
    o.roundCorners = round;
    o.chordTolerance = TOLERANCE;
    o.miterRatio = 2;
    // Material is clockwise: a negative distance grows it.
    o.Offset(-DISTANCE);
    Outcome out;
    for (const MIntBorderContour* c = o.result.head; c; c = c->next)
        out.points += c->pointCount;
    out.area = o.result.GetArea();
    return out;
}

#ifdef CORVAN_BENCH_CLIPPER
ClipperLib::Paths ClipperPaths(const std::vector<Ring>& rings)
{
    ClipperLib::Paths paths;
    for (const Ring& r : rings) {
        ClipperLib::Path p;
        // Clipper grows counter-clockwise (y up) outlines with a positive delta.
        for (auto it = r.rbegin(); it != r.rend(); ++it)
            p.push_back({it->first, it->second});
        paths.push_back(std::move(p));
    }
    return paths;
}

Outcome OffsetClipper(const ClipperLib::Paths& paths, ClipperLib::JoinType join, bool open)
{
    ClipperLib::ClipperOffset co(2.0, TOLERANCE);
    co.AddPaths(paths, join, open ? ClipperLib::etOpenButt : ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    co.Execute(solution, DISTANCE);
    Outcome out;
    for (const auto& p : solution) {
        out.points += p.size();
        out.area += ClipperLib::Area(p);
    }
    return out;
}
#endif

void RunOffsetter(benchmark::State& state, bool round, bool open, int each = 1000)
{
    const auto rings = Polygons(state.range(0), open, each);
    MIntBorder input;
    Fill(input, rings, open);
    Outcome out = OffsetOurs(input, round);
    // A grown closed set has area, and (where Clipper is at hand) the same area as Clipper's
    // outlines of the same input: both sides round corners within the same tolerance.
    if (!open) {
        if (!(std::fabs(out.area) > 0)) {
            state.SkipWithError("the grown outlines enclose no area");
            return;
        }
#ifdef CORVAN_BENCH_CLIPPER
        const double peer =
            OffsetClipper(ClipperPaths(rings), round ? ClipperLib::jtRound : ClipperLib::jtMiter, false).area;
        if (std::fabs(std::fabs(out.area) - std::fabs(peer)) > 1e-4 * std::fabs(peer)) {
            state.SkipWithError("the grown area differs from Clipper's");
            return;
        }
#endif
    }
    for (auto _ : state) {
        out = OffsetOurs(input, round);
        benchmark::DoNotOptimize(out.points);
    }
    // The area of the closed outlines lets the two sides' results be compared.
    state.counters["out_points"] = double(out.points);
    if (!open)
        state.counters["out_area"] = out.area;
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OffsetMiter(benchmark::State& s)
{
    RunOffsetter(s, false, false);
}
void BM_OffsetRound(benchmark::State& s)
{
    RunOffsetter(s, true, false);
}
void BM_OffsetOpen(benchmark::State& s)
{
    RunOffsetter(s, false, true);
}
// Many small contours: what each contour costs beside its vertices.
void BM_OffsetManySmall(benchmark::State& s)
{
    RunOffsetter(s, false, false, 8);
}
BENCHMARK(BM_OffsetManySmall)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetMiter)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetRound)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetOpen)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CLIPPER
void RunClipper(benchmark::State& state, ClipperLib::JoinType join, bool open, int each = 1000)
{
    const ClipperLib::Paths paths = ClipperPaths(Polygons(state.range(0), open, each));
    Outcome out;
    for (auto _ : state) {
        out = OffsetClipper(paths, join, open);
        benchmark::DoNotOptimize(out.points);
    }
    state.counters["out_points"] = double(out.points);
    if (!open)
        state.counters["out_area"] = out.area;
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ClipperOffsetMiter(benchmark::State& s)
{
    RunClipper(s, ClipperLib::jtMiter, false);
}
void BM_ClipperOffsetRound(benchmark::State& s)
{
    RunClipper(s, ClipperLib::jtRound, false);
}
void BM_ClipperOffsetOpen(benchmark::State& s)
{
    RunClipper(s, ClipperLib::jtMiter, true);
}
void BM_ClipperOffsetManySmall(benchmark::State& s)
{
    RunClipper(s, ClipperLib::jtMiter, false, 8);
}
BENCHMARK(BM_ClipperOffsetManySmall)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetMiter)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetRound)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetOpen)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
