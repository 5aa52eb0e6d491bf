// Finished support walls on tori of 1 and 4 million triangles: a border wall chain of 500
// or 2000 edges on a circle under the ring, standing on the platform 60 mm below it, with
// the default tooth pattern, diamond perforation and the default radius rings (40 rings
// each way from 5 mm down to 1 mm, 80 per footprint), rebuilt as an edit of the surface
// would. Before timing: 80 ring chains with the parabola's first and last heights, the
// teeth of the periodic fit along the chain's tops, holes cut into the walls, and the same
// walls from a second rebuild. Time is
// reported per ring plane and per span; peak memory per part triangle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "BenchMemory.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"

namespace {

using benchmeshes::PeakKilobytes;

constexpr double kRadius = 5000000; // the ring's lowest line, 500 mm from the axis
constexpr double mm = 10000;

struct Part {
    int64_t n = -1;
    int64_t edges = -1;
    std::unique_ptr<MStlBase> mesh;
    MSupport* support = nullptr;
    MSupportSurface* surface = nullptr;
};

void LayWall(MSupportSurface& s, int64_t edges)
{
    s.planes.Clear();
    s.planeKinds = 0;
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int64_t i = 0; i < edges; ++i) {
        const double a = 2 * M_PI * double(i) / double(edges);
        points.push_back({int32_t(std::lround(kRadius * std::cos(a))), int32_t(std::lround(kRadius * std::sin(a)))});
    }
    for (int64_t i = 0; i < edges; ++i) {
        const auto [x0, y0] = points[size_t(i)];
        const auto [x1, y1] = points[size_t((i + 1) % edges)];
        auto p = std::make_unique<SupportPlane>();
        MakePlaneLine(*p, x0, y0, x1 - x0, y1 - y0);
        p->type = i == 0 ? 1 : 2;
        s.planes.Append(std::move(p));
    }
}

Part& PartFor(int64_t n, int64_t edges)
{
    static Part& part = *new Part;
    if (part.n != n) {
        ShutdownSupports();
        part.mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*part.mesh, benchmeshes::TorusSoup(n, false));
        part.mesh->RecalculateNormals(true);
        part.support = SupportAttachment::Create(nullptr, part.mesh.get())->support;
        part.support->platformHeight = -2600000; // 60 mm below the ring, which reaches 200 mm down
        part.surface = part.support->NewSurface(1);
        // The ring's underside within 30 mm of its lowest line.
        part.mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (t->normal[2] >= 0)
                return;
            double x = 0, y = 0, z = 0;
            for (const MStlPoint* p : t->points)
                x += p->x / 3.0, y += p->y / 3.0, z += p->z / 3.0;
            if (std::fabs(std::hypot(x, y) - kRadius) < 30 * mm && z < -1900000)
                part.surface->triangles.push_back(t);
        });
        part.surface->ComputeBox();
        MSupportSurface& s = *part.surface;
        s.parameters.radius.BorderEnabled = true;
        s.parameters.block.perforation.On = true;
        s.parameters.block.perforation.Shape = SupportPerforationParameters::Diamond;
        s.parameters.block.UnperforatedBorder = false;
        part.n = n;
        part.edges = -1;
    }
    if (part.edges != edges) {
        LayWall(*part.surface, edges);
        part.edges = edges;
    }
    return part;
}

struct Counts {
    size_t ringPlanes = 0, ringChains = 0, spans = 0, teeth = 0, holes = 0;
};

// Tooth tops: runs along the wall chain where material reaches within half a tooth height
// of the highest top, joined across plane ends.
size_t CountTeeth(const MSupportSurface& s)
{
    const float h = float(s.parameters.block.toothBorder.UpperHeight);
    float highest = -1e30f;
    for (const auto& p : s.planes)
        if (p->type == 1 || p->type == 2)
            for (const ProfileSpan* span : p->profile.Spans())
                highest = std::max({highest, span->upper1, span->upper2});
    size_t runs = 0, joins = 0;
    bool firstStarts = false, previousEnds = false;
    bool first = true;
    for (const auto& p : s.planes) {
        if (p->type != 1 && p->type != 2)
            continue;
        std::vector<std::pair<float, float>> high;
        for (const ProfileSpan* span : p->profile.Spans())
            if (std::max(span->upper1, span->upper2) > highest - h / 2)
                high.push_back({span->x1, span->x2});
        std::sort(high.begin(), high.end());
        std::vector<std::pair<float, float>> merged;
        for (const auto& r : high)
            if (!merged.empty() && r.first <= merged.back().second + 1e-6f)
                merged.back().second = std::max(merged.back().second, r.second);
            else
                merged.push_back(r);
        runs += merged.size();
        const bool starts = !merged.empty() && merged.front().first <= 1e-6f;
        const bool ends = !merged.empty() && merged.back().second >= 1 - 1e-6f;
        if (first)
            firstStarts = starts;
        else if (starts && previousEnds)
            ++joins;
        previousEnds = ends;
        first = false;
    }
    if (!first && firstStarts && previousEnds)
        ++joins; // the chain is closed
    return runs - std::min(runs, joins);
}

Counts Count(const MSupportSurface& s)
{
    Counts c;
    for (const auto& p : s.planes) {
        c.spans += p->profile.Count();
        if (p->type == 32 || p->type == 33) {
            ++c.ringPlanes;
            c.ringChains += p->type == 33;
            continue;
        }
        // A span starting below another one over the same stretch: a hole between them.
        std::vector<std::pair<float, float>> starts;
        for (const ProfileSpan* span : p->profile.Spans())
            starts.push_back({span->x1, span->x2});
        std::sort(starts.begin(), starts.end());
        for (size_t i = 1; i < starts.size(); ++i)
            c.holes += starts[i] == starts[i - 1];
    }
    c.teeth = CountTeeth(s);
    return c;
}

void Check(Part& part)
{
    MSupportSurface& s = *part.surface;
    s.Rebuild();
    const Counts c = Count(s);
    if (c.ringChains != 80)
        throw std::runtime_error(std::to_string(c.ringChains) + " ring chains, not 80");
    const float P = float(part.support->platformHeight);
    std::vector<const SupportPlane*> heads;
    for (const auto& p : s.planes)
        if (p->type == 33)
            heads.push_back(p.get());
    if (std::fabs(PlaneTop(*heads.front(), 0) - (P + 5 * mm)) > 1 || std::fabs(PlaneTop(*heads[39], 0) - (P + mm)) > 1)
        throw std::runtime_error("ring heights off the parabola");
    const SupportToothParameters& t = s.parameters.block.toothBorder;
    const double period = double(t.UpperBaseLength) + double(t.UpperBaseInterval);
    const double length = 2 * M_PI * kRadius;
    if (std::fabs(double(c.teeth) - length / period) > length / period * 0.02 + 2)
        throw std::runtime_error(std::to_string(c.teeth) + " teeth where the fit makes about " +
                                 std::to_string(length / period));
    if (!s.perforationsApplied || c.holes == 0)
        throw std::runtime_error("no holes cut");
    s.Rebuild();
    const Counts again = Count(s);
    if (again.teeth != c.teeth || again.holes != c.holes || again.ringPlanes != c.ringPlanes || again.spans != c.spans)
        throw std::runtime_error("a second rebuild gives other walls");
}

void BM_SupportWalls(benchmark::State& state)
{
    Part& part = PartFor(state.range(1), state.range(0));
    try {
        Check(part);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state)
        part.surface->Rebuild();
    const Counts c = Count(*part.surface);
    const double n = double(part.mesh->CountTriangles());
    state.counters["triangles"] = n;
    state.counters["ring_planes"] = double(c.ringPlanes);
    state.counters["spans"] = double(c.spans);
    state.counters["teeth"] = double(c.teeth);
    state.counters["holes"] = double(c.holes);
    state.counters["seconds_per_ring_plane"] = benchmark::Counter(
        double(c.ringPlanes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["seconds_per_span"] =
        benchmark::Counter(double(c.spans), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_bytes_per_triangle"] = PeakKilobytes() * 1024 / n;
}

} // namespace

BENCHMARK(BM_SupportWalls)
    ->Args({500, 1000000})
    ->Args({2000, 1000000})
    ->Args({500, 4000000})
    ->Args({2000, 4000000})
    ->Unit(benchmark::kMillisecond);
