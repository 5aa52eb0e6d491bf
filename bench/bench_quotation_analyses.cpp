// The quotation's mesh analyses on a thin-walled part: a plate of 100 x 100 x 2 mm whose
// faces are fine grids, of about 1 and 4 million triangles. Each case first checks its
// result (the thickness of the plate's faces, the wall area against a direct sum, the
// estimate of a box-like part); the time per triangle should stay flat from 1 to 4 million.
// BM_WallThickness measures the preparation and one pass without reduction or subdivision;
// BM_ThicknessDisplay the colour ramp with the visibility pass; BM_DraftArea the divider and
// the area sum; BM_ComplexityEstimate the surface split and the measures.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "tooling/quotation/analysis/AngleAnalyses.h"
#include "tooling/quotation/analysis/ComplexityEstimate.h"
#include "tooling/quotation/analysis/ThicknessAnalysis.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/polygon2d/borders/OffsetBorder.h"

#ifdef CORVAN_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

void Quad(std::vector<int32_t>& soup, const int32_t a[3], const int32_t b[3], const int32_t c[3], const int32_t d[3])
{
    for (const int32_t* p : {a, b, c, a, c, d})
        soup.insert(soup.end(), p, p + 3);
}

// A closed plate of `side` x `side` x `thick` with k x k squares on top and bottom and k
// segments along every side wall: 4 k^2 + 8 k triangles, outward normals.
std::vector<int32_t> PlateSoup(int k, int32_t side, int32_t thick)
{
    std::vector<int32_t> soup;
    soup.reserve(size_t(4 * k * k + 8 * k) * 9);
    const auto at = [&](int i) { return int32_t(int64_t(side) * i / k); };
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            const int32_t x0 = at(i), x1 = at(i + 1), y0 = at(j), y1 = at(j + 1);
            const int32_t t0[3] = {x0, y0, thick}, t1[3] = {x1, y0, thick}, t2[3] = {x1, y1, thick},
                          t3[3] = {x0, y1, thick};
            Quad(soup, t0, t1, t2, t3);
            const int32_t b0[3] = {x0, y0, 0}, b1[3] = {x0, y1, 0}, b2[3] = {x1, y1, 0}, b3[3] = {x1, y0, 0};
            Quad(soup, b0, b1, b2, b3);
        }
    for (int i = 0; i < k; ++i) {
        const int32_t u0 = at(i), u1 = at(i + 1);
        const int32_t f0[3] = {u0, 0, 0}, f1[3] = {u1, 0, 0}, f2[3] = {u1, 0, thick}, f3[3] = {u0, 0, thick};
        Quad(soup, f0, f1, f2, f3);
        const int32_t k0[3] = {u1, side, 0}, k1[3] = {u0, side, 0}, k2[3] = {u0, side, thick},
                      k3[3] = {u1, side, thick};
        Quad(soup, k0, k1, k2, k3);
        const int32_t l0[3] = {0, u1, 0}, l1[3] = {0, u0, 0}, l2[3] = {0, u0, thick}, l3[3] = {0, u1, thick};
        Quad(soup, l0, l1, l2, l3);
        const int32_t r0[3] = {side, u0, 0}, r1[3] = {side, u1, 0}, r2[3] = {side, u1, thick},
                      r3[3] = {side, u0, thick};
        Quad(soup, r0, r1, r2, r3);
    }
    return soup;
}

MStlBase& Plate(int64_t triangles)
{
    // Kept to the end of the process, past the stores the meshes stand on.
    static auto& cache = *new std::vector<std::pair<int64_t, std::unique_ptr<MStlBase>>>;
    for (auto& [n, mesh] : cache)
        if (n == triangles)
            return *mesh;
    const int k = int(std::sqrt(double(triangles) / 4.0));
    auto mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*mesh, PlateSoup(k, MUnit::ConvertFromMmToStlUnits(100), MUnit::ConvertFromMmToStlUnits(2)));
    cache.emplace_back(triangles, std::move(mesh));
    return *cache.back().second;
}

ThicknessSettings PlateSettings()
{
    ThicknessSettings s = ThicknessSettings::Defaults();
    s.reduction = 0;
    s.maxEdge = 0;
    s.passes = 1;
    s.maximum = s.colourUpper = MUnit::ConvertFromMmToStlUnits(3);
    return s;
}

void BM_WallThickness(benchmark::State& state)
{
    MStlBase& plate = Plate(state.range(0));
    MScriptedQuotationPrompts prompts;
    const ThicknessSettings settings = PlateSettings();
    ThicknessResult result;
    if (RunWallThickness(&plate, settings, {}, result, prompts) != ThicknessOutcome::Done) {
        state.SkipWithError("the thickness run failed");
        return;
    }
    // A face triangle in the middle of the top reads the plate's 2 mm.
    for (const MStlTriangle* t : CollectTriangles(*result.mesh))
        if (t->normal[2] > 0.99f && t->points[0]->x > MUnit::ConvertFromMmToStlUnits(40) &&
            t->points[0]->x < MUnit::ConvertFromMmToStlUnits(60)) {
            const double mm = ThicknessInUnits(result, settings, *t) / MUnit::ConvertFromMmToStlUnits(1);
            if (std::fabs(mm - 2.0) > 0.01) {
                state.SkipWithError("the plate does not read 2 mm");
                return;
            }
            break;
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(RunWallThickness(&plate, settings, {}, result, prompts));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(plate.CountTriangles()));
}

void BM_ThicknessDisplay(benchmark::State& state)
{
    MStlBase& plate = Plate(state.range(0));
    ThicknessResult result;
    result.mesh = std::make_unique<MStlBase>();
    result.mesh->CopyFrom(plate);
    result.values = std::make_unique<MDataMask<MStlTriangle, float>>(&result.mesh->GetMasks(), 0.5f);
    ThicknessSettings settings = PlateSettings();
    settings.hideExtremes = true;
    for (auto _ : state)
        ApplyThicknessColours(result, settings, {});
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(plate.CountTriangles()));
}

void BM_DraftArea(benchmark::State& state)
{
    MStlBase& plate = Plate(state.range(0));
    // The side walls: 4 x 100 mm x 2 mm.
    double direct = 0;
    for (const MStlTriangle* t : CollectTriangles(plate))
        if (std::fabs(t->normal[2]) < 0.01f)
            direct += t->CalculateArea();
    const double area = AngleArea(plate, 2.0f);
    if (std::fabs(area - direct) > 1e-6 * direct || std::fabs(UnitsSquaredToMm2(area) - 800.0) > 1e-6) {
        state.SkipWithError("the wall area differs from the direct sum");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(AngleArea(plate, 2.0f));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(plate.CountTriangles()));
}

void BM_ComplexityEstimate(benchmark::State& state)
{
    MStlBase& plate = Plate(state.range(0));
    const CPricoraAutoEstimate estimate;
    // Six flat faces, the two large ones dominating.
    const auto first = estimate.Estimate(plate);
    if (!first || *first < 1.0f || *first >= 20.0f) {
        state.SkipWithError("no estimate for the plate");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(estimate.Estimate(plate));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(plate.CountTriangles()));
}

constexpr int32_t kOffset = 2000; // 0.2 mm

// n rectangles of 4 points on a grid, every fourth one narrower than the offset: clockwise
// (y up) as the layer borders hold their regions.
std::vector<std::array<int32_t, 4>> Rectangles(int64_t n)
{
    std::vector<std::array<int32_t, 4>> out;
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int64_t i = 0; i < n; ++i) {
        const int32_t x = int32_t(i % side) * 30000, y = int32_t(i / side) * 30000;
        const int32_t w = i % 4 == 3 ? kOffset / 2 : 20000;
        out.push_back({x, y, x + w, y + 20000});
    }
    return out;
}

double KeptArea(int64_t n)
{
    double area = 0;
    for (int64_t i = 0; i < n; ++i)
        area += i % 4 == 3 ? 0.0 : 20000.0 * 20000.0;
    return area;
}

void BM_OffsetBorder(benchmark::State& state)
{
    const auto rectangles = Rectangles(state.range(0));
    double area = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase mesh;
        MStlBorder border;
        for (const auto& r : rectangles) {
            MStlBorderContour* c = border.AddContour();
            const int32_t corners[4][2] = {{r[0], r[1]}, {r[0], r[3]}, {r[2], r[3]}, {r[2], r[1]}};
            for (const auto& p : corners) {
                MStlBorderPointData data;
                data.point = mesh.AddPoint(p[0], p[1], 0, false);
                c->AddPoint(data, p[0], p[1]);
            }
        }
        state.ResumeTiming();
        OffsetBorder(border, kOffset, mesh);
        area = border.GetArea();
    }
    if (std::fabs(area - KeptArea(state.range(0))) > 1e-6 * KeptArea(state.range(0)))
        state.SkipWithError("the smoothed area differs from the wide rectangles'");
    state.counters["area"] = area;
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

#ifdef CORVAN_BENCH_CLIPPER
void BM_ClipperOpening(benchmark::State& state)
{
    const auto rectangles = Rectangles(state.range(0));
    ClipperLib::Paths paths;
    for (const auto& r : rectangles)
        // Counter-clockwise (y up): Clipper's outer orientation.
        paths.push_back({{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}});
    double area = 0;
    for (auto _ : state) {
        ClipperLib::Paths work = paths;
        for (const double delta : {0.0, -double(kOffset / 2), double(kOffset / 2)}) {
            ClipperLib::ClipperOffset co(2.0, 50);
            co.AddPaths(work, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            co.Execute(solution, delta);
            work.swap(solution);
        }
        area = 0;
        for (const auto& p : work)
            area += ClipperLib::Area(p);
        benchmark::DoNotOptimize(area);
    }
    if (std::fabs(area - KeptArea(state.range(0))) > 1e-6 * KeptArea(state.range(0)))
        state.SkipWithError("Clipper's smoothed area differs from the wide rectangles'");
    state.counters["area"] = area;
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ClipperOpening)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK(BM_OffsetBorder)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WallThickness)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThicknessDisplay)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DraftArea)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComplexityEstimate)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond)->UseRealTime();
