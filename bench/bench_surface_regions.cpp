// The regions of one support surface of 10k border edges (1250 patches of 2 x 2 grid
// quads under a lying torus) on parts of 1 M and 4 M triangles: the wall probes of the
// wall strip and the gusset walks stay local to each border edge, so region and gusset
// time should not grow with the part. The region offset (the outline moved 0.5 mm in) is
// timed beside Clipper's ClipperOffset of the same contours; both results must enclose
// the same area before either is timed.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/surface/SupportGusset.h"
#include "support/surface/SurfaceRegions.h"

namespace {

constexpr int kRows = 5, kPerRow = 250;
constexpr int32_t kOffset = 5000; // 0.5 mm

struct Part {
    int64_t n = -1;
    std::unique_ptr<MStlBase> mesh;
    MSupport* support = nullptr;
    MSupportSurface* surface = nullptr;
    std::vector<std::unique_ptr<SupportGusset>> gussets;
};

Part& MakePartFor(int64_t n)
{
    static Part& part = *new Part;
    if (part.n == n)
        return part;
    part.gussets.clear();
    ShutdownSupports();
    part.mesh = std::make_unique<MStlBase>();
    // The soup lists the quads' two triangles row by row: (i, j) is triangles 2 (i v + j)
    // and the next.
    const int v = 500, u = int(n / (2 * v));
    benchmeshes::Build(*part.mesh, benchmeshes::TorusSoup(n, false));
    part.mesh->RecalculateNormals(true);
    part.mesh->SetKeepFans(true);
    std::vector<MStlTriangle*> all;
    part.mesh->ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    part.support = SupportAttachment::Create(nullptr, part.mesh.get())->support;
    part.support->platformHeight = -2100000;
    part.surface = part.support->NewSurface(0);
    for (int row = 0; row < kRows; ++row)
        for (int k = 0; k < kPerRow; ++k) {
            const int i0 = int(int64_t(k) * u / kPerRow), j0 = 366 + 4 * row; // about the bottom
            for (int di = 0; di < 2; ++di)
                for (int dj = 0; dj < 2; ++dj) {
                    const size_t q = size_t(i0 + di) * v + size_t(j0 + dj);
                    part.surface->triangles.push_back(all[2 * q]);
                    part.surface->triangles.push_back(all[2 * q + 1]);
                }
        }
    for (MStlTriangle* t : part.surface->triangles)
        t->attributes[1] |= SUPPORT_FLAG_SURFACE;
    part.surface->ComputeBox();
    part.surface->BuildBorder();
    uint32_t edges = 0;
    for (const MStlBorderContour* c = part.surface->border.head; c; c = c->next)
        edges += c->pointCount;
    if (edges != uint32_t(kRows * kPerRow * 8))
        throw std::runtime_error("the surface's border has " + std::to_string(edges) + " edges");
    // A gusset across every 10th border edge, 5 mm into the surface and 1 mm out.
    int k = 0;
    for (MStlBorderContour* c = part.surface->border.head; c; c = c->next) {
        MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
            if (k++ % 10 != 0)
                continue;
            const MStlBorderPoint* q = MStlBorderContour::Next(p);
            const double ex = q->x - p->x, ey = q->y - p->y, e = std::hypot(ex, ey);
            const double nx = ey / e, ny = -ex / e;
            auto g = std::make_unique<SupportGusset>();
            InitGusset(*g);
            g->owner = part.surface;
            g->borderPoint = p;
            MakePlaneLine(*g, int32_t((p->x + q->x) / 2 - 10000 * nx), int32_t((p->y + q->y) / 2 - 10000 * ny),
                          int32_t(60000 * nx), int32_t(60000 * ny));
            part.gussets.push_back(std::move(g));
        }
    }
    part.n = n;
    return part;
}

// The part of the size, or null with the benchmark skipped when its set-up check fails
// (a throw would end the whole program and every later size).
Part* PartFor(benchmark::State& state)
{
    try {
        return &MakePartFor(state.range(0));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void BM_Regions(benchmark::State& state)
{
    Part* made = PartFor(state);
    if (!made)
        return;
    Part& part = *made;
    MSupportSurface& s = *part.surface;
    s.TakeSurfaceOffsets();
    s.typeOffset = kOffset;
    for (auto _ : state) {
        s.InvalidateRegions();
        for (int kind = 0; kind < 4; ++kind)
            s.GetRegion(kind);
        benchmark::DoNotOptimize(s.WallBorderLength());
    }
    state.counters["border_edges"] = double(kRows * kPerRow * 8);
    state.counters["part_triangles"] = double(part.mesh->CountTriangles());
    state.counters["seconds_per_border_edge"] = benchmark::Counter(
        double(kRows * kPerRow * 8), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GussetWalks(benchmark::State& state)
{
    Part* made = PartFor(state);
    if (!made)
        return;
    Part& part = *made;
    const uint32_t cap = part.mesh->CountTriangles() + 1;
    double walls = 0;
    for (auto _ : state)
        for (const auto& g : part.gussets) {
            FreeSegments(g->segments);
            walls += GussetWalk(*g, 2000.0f, 100000, true, false, false, cap);
        }
    state.counters["gussets"] = double(part.gussets.size());
    state.counters["part_triangles"] = double(part.mesh->CountTriangles());
    state.counters["with_wall"] = walls > 0 ? 1 : 0;
}

// Signed area in square internal units, counter-clockwise positive.
double PathArea(const ClipperLib::Path& p)
{
    double twice = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const ClipperLib::IntPoint& a = p[i];
        const ClipperLib::IntPoint& b = p[(i + 1) % n];
        twice += double(a.X) * double(b.Y) - double(b.X) * double(a.Y);
    }
    return twice / 2;
}

double LayerArea(const CONTOUR_LAYER& layer)
{
    double sum = 0;
    for (const CONTOUR* c = layer.head; c; c = c->next) {
        ClipperLib::Path p;
        for (int32_t i = 0; i < c->count; ++i)
            p.push_back(ClipperLib::IntPoint(c->points[i].x, c->points[i].y));
        sum += PathArea(p);
    }
    return sum;
}

ClipperLib::Paths ClipperPaths(const CONTOUR_LAYER& layer)
{
    ClipperLib::Paths paths;
    for (const CONTOUR* c = layer.head; c; c = c->next) {
        ClipperLib::Path p;
        // Clipper's outer contours run counter-clockwise; ours clockwise.
        for (int32_t i = c->count - 1; i >= 0; --i)
            p.push_back(ClipperLib::IntPoint(c->points[i].x, c->points[i].y));
        paths.push_back(std::move(p));
    }
    return paths;
}

ClipperLib::Paths ClipperOffset(const ClipperLib::Paths& paths)
{
    ClipperLib::ClipperOffset co(2.0, 50.0);
    co.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    co.Execute(solution, -double(kOffset));
    return solution;
}

// Our offset and Clipper's of the region's contours, compared by enclosed area (the two
// round corners differently, so within a tolerance). An empty or mismatching result
// ends the size with an error instead of timing a wrong answer.
bool OffsetsAgree(benchmark::State& state, const CONTOUR_LAYER& region)
{
    CONTOUR_LAYER source, target;
    InitContourLayer(&source);
    InitContourLayer(&target);
    CopyContourLayer(&source, &region);
    OffsetRegionLayer(source, target, kOffset, false);
    const double ours = std::fabs(LayerArea(target));
    ClearContourLayer(&source);
    ClearContourLayer(&target);
    double theirs = 0;
    for (const ClipperLib::Path& p : ClipperOffset(ClipperPaths(region)))
        theirs += PathArea(p);
    theirs = std::fabs(theirs);
    state.counters["offset_area_mm2"] = ours * 1e-8;
    if (ours <= 0 || std::fabs(ours - theirs) > 0.01 * theirs) {
        state.SkipWithError(("offset area " + std::to_string(ours * 1e-8) + " mm2, Clipper's " +
                             std::to_string(theirs * 1e-8) + " mm2").c_str());
        return false;
    }
    return true;
}

void BM_RegionOffset(benchmark::State& state)
{
    Part* made = PartFor(state);
    if (!made)
        return;
    Part& part = *made;
    MSupportSurface& s = *part.surface;
    s.GetRegion(0);
    if (!OffsetsAgree(state, s.regions[0].contours.layer))
        return;
    CONTOUR_LAYER source, target;
    InitContourLayer(&source);
    InitContourLayer(&target);
    for (auto _ : state) {
        CopyContourLayer(&source, &s.regions[0].contours.layer);
        OffsetRegionLayer(source, target, kOffset, false);
        benchmark::DoNotOptimize(target.count);
    }
    state.counters["contours"] = double(s.regions[0].contours.layer.count);
    state.counters["result_contours"] = double(target.count);
    ClearContourLayer(&source);
    ClearContourLayer(&target);
}

void BM_ClipperRegionOffset(benchmark::State& state)
{
    Part* made = PartFor(state);
    if (!made)
        return;
    Part& part = *made;
    MSupportSurface& s = *part.surface;
    s.GetRegion(0);
    if (!OffsetsAgree(state, s.regions[0].contours.layer))
        return;
    const ClipperLib::Paths paths = ClipperPaths(s.regions[0].contours.layer);
    size_t out = 0;
    for (auto _ : state) {
        out = ClipperOffset(paths).size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["contours"] = double(paths.size());
    state.counters["result_contours"] = double(out);
}

} // namespace

BENCHMARK(BM_Regions)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GussetWalks)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionOffset)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperRegionOffset)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
