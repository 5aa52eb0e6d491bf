// Support generation on a lying torus of 0.25 to 4 M triangles (1 M the reference), in two
// stages timed apart: overhang detection (one surface seeded with every down-facing
// triangle, re-selected by a support angle of 45 degrees, its border traced) beside
// CGAL's connected_components on a Surface_mesh copy with the edges constrained where
// the down-facing test changes; and support generation on that surface (its regions,
// contour planes and cross lines along its outline, a gusset on every 50th border edge,
// the rebuild) with the default parameter set: its teeth and dip filter, its radius rings
// (off), and diamond perforation of the line walls switched on. Before timing: the grown
// triangles equal a plain normal test, every border contour closes, every plane's profile
// lies between the platform and the surface, teeth and holes are cut, and no dip shorter
// than the limit is left on walls without lower teeth. After the timing one more run asks
// to stop as it goes, as under a progress window, and reports the longest stretch between
// two asks (how long a Cancel waits inside one surface). Peak memory is reported per part
// triangle, and the overhang detection reports the part's overhang region count at 30
// degrees beside it. The automatic supports' region search (every region and lone low
// corner, on all cores) is timed on the same part. Rings at scale are measured by
// bench_support_walls. A third stage places the cones of the same surface as a cone surface (a 50 mm grid and its lowest lines), each
// checked to hang from the surface down to the platform or the part; time is reported per
// cone and per part triangle. The ring's inner half is saddle-shaped: each of its meridians
// near the bottom is a lowest line of its own, so the cones grow with the mesh's rings.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Surface_mesh.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>
#include "CgalBenchMeshes.h"
#include "BenchMemory.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/ObstacleSets.h"
#include "support/SupportContext.h"
#include "support/SupportStlSet.h"
#include "support/meshes/OverhangRegions.h"
#include "support/surface/ContourPlanes.h"
#include "support/surface/SupportGrowBorder.h"
#include "support/surface/SupportGusset.h"
#include "support/walls/DipFiltering.h"

namespace {

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Epick::Point_3>;

constexpr double kAngle = 45.0;
const float kThreshold = float(std::cos((180.0 - kAngle) * M_PI / 180.0));

using benchmeshes::PeakKilobytes;

struct Part {
    int64_t n = -1;
    std::unique_ptr<MStlBase> mesh;
    MSupport* support = nullptr;
    MSupportSurface* surface = nullptr;
    std::vector<MStlTriangle*> downFacing;
    std::unique_ptr<CgalMesh> cgal;
    std::vector<uint8_t> cgalQualifies; // per CGAL face
};

Part& PartFor(int64_t n)
{
    static Part& part = *new Part;
    if (part.n == n)
        return part;
    ShutdownSupports();
    part.cgal.reset();
    part.mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*part.mesh, benchmeshes::TorusSoup(n, false));
    part.mesh->RecalculateNormals(true);
    part.mesh->SetKeepFans(true);
    part.support = SupportAttachment::Create(nullptr, part.mesh.get())->support;
    part.support->platformHeight = -2100000; // below the ring, which reaches 200 mm down
    part.surface = part.support->NewSurface(0);
    part.surface->parameters.line.perforation.On = true;
    part.downFacing.clear();
    part.mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[2] < 0)
            part.downFacing.push_back(t);
    });
    part.cgal = std::make_unique<CgalMesh>();
    benchmeshes::CopyToCgal<CgalMesh, Epick::Point_3>(*part.mesh, *part.cgal);
    part.cgalQualifies.clear();
    part.mesh->ForEachTriangle(
        [&](MStlTriangle* t) { part.cgalQualifies.push_back(MSupportGrowBorder::Qualifies(t, kThreshold)); });
    part.n = n;
    return part;
}

void Detect(Part& part)
{
    MSupportSurface& s = *part.surface;
    s.triangles = part.downFacing;
    s.borderValid = false;
    s.GrowByAngle(kAngle);
}

void CheckDetection(Part& part)
{
    Detect(part);
    size_t plain = 0;
    part.mesh->ForEachTriangle([&](MStlTriangle* t) { plain += MSupportGrowBorder::Qualifies(t, kThreshold); });
    for (MStlTriangle* t : part.surface->triangles)
        if (!MSupportGrowBorder::Qualifies(t, kThreshold))
            throw std::runtime_error("a grown triangle fails the normal test");
    if (part.surface->triangles.size() != plain)
        throw std::runtime_error("the grown triangles differ from the plain normal test");
    if (!part.surface->border.head)
        throw std::runtime_error("no border traced");
    for (const MStlBorderContour* c = part.surface->border.head; c; c = c->next) {
        if (c->pointCount < 3)
            throw std::runtime_error("a border contour does not close");
        // Each step of the ring, the closing one too, runs along a surface triangle.
        const MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
            MStlTriangle* t = nullptr;
            MStlPoint* third = nullptr;
            if (GetEdgeTriangles(p->data.point, MStlBorderContour::Next(p)->data.point, t, third, true) < 1 ||
                !MSupportGrowBorder::Qualifies(t, kThreshold))
                throw std::runtime_error("a border step leaves the surface");
        }
    }
}

void BM_OverhangDetection(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    try {
        CheckDetection(part);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what()); // the later sizes still run
        return;
    }
    for (auto _ : state)
        Detect(part);
    const double n = double(part.mesh->CountTriangles());
    state.counters["triangles"] = n;
    state.counters["surface_triangles"] = double(part.surface->triangles.size());
    // The part's overhang property beside the detection (timed in bench_overhang_count).
    state.counters["overhang_regions_30"] = CountOverhangRegions(*part.mesh, 30.0f);
    state.counters["seconds_per_triangle"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_bytes_per_triangle"] = PeakKilobytes() * 1024 / n;
}

void BM_CgalConnectedComponents(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    CgalMesh& m = *part.cgal;
    size_t count = 0;
    for (auto _ : state) {
        auto constrained = m.add_property_map<CgalMesh::Edge_index, bool>("e:constrained", false).first;
        for (CgalMesh::Edge_index e : m.edges()) {
            const auto h = m.halfedge(e);
            const auto f0 = m.face(h), f1 = m.face(m.opposite(h));
            constrained[e] = !f0.is_valid() || !f1.is_valid() || part.cgalQualifies[f0] != part.cgalQualifies[f1];
        }
        auto component = m.add_property_map<CgalMesh::Face_index, std::size_t>("f:component", 0).first;
        count = CGAL::Polygon_mesh_processing::connected_components(
            m, component, CGAL::parameters::edge_is_constrained_map(constrained));
        benchmark::DoNotOptimize(count);
        m.remove_property_map(component);
        m.remove_property_map(constrained);
    }
    const double n = double(m.number_of_faces());
    state.counters["triangles"] = n;
    state.counters["components"] = double(count);
    state.counters["seconds_per_triangle"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Regions, contour planes with cross lines, gussets and the rebuild of the detected surface.
void Generate(Part& part)
{
    MSupportSurface& s = *part.surface;
    s.planes.Clear();
    s.planeKinds = 0;
    s.gussets.clear();
    s.InvalidateRegions();
    s.TakeSurfaceOffsets();
    s.typeOffset = s.parameters.block.Offset;
    for (int kind = 0; kind < 4; ++kind)
        s.GetRegion(kind);
    AddContourPlanes(s, s.regions[2].contours.layer, &s.regions[0].contours.layer);
    // A gusset on every 50th border edge, across it and 20 mm under the surface.
    int k = 0;
    for (MStlBorderContour* c = s.border.head; c; c = c->next) {
        MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
            if (k++ % 50 != 0)
                continue;
            const MStlBorderPoint* q = MStlBorderContour::Next(p);
            const double ex = q->x - p->x, ey = q->y - p->y, e = std::hypot(ex, ey);
            if (!(e > 0))
                continue;
            // Into the surface: the edge turned a quarter clockwise.
            const double nx = ey / e, ny = -ex / e;
            auto g = std::make_unique<SupportGusset>();
            InitGusset(*g);
            g->owner = &s;
            g->borderPoint = p;
            g->type = 21;
            const double mx = (p->x + q->x) / 2 - 20000 * nx, my = (p->y + q->y) / 2 - 20000 * ny;
            MakePlaneLine(*g, int32_t(mx), int32_t(my), int32_t(220000 * nx), int32_t(220000 * ny));
            s.gussets.push_back(std::move(g));
        }
    }
    s.Rebuild();
}

void CheckGeneration(Part& part)
{
    Generate(part);
    const MSupportSurface& s = *part.surface;
    if (s.planes.Empty())
        throw std::runtime_error("no planes laid");
    // Offsets into the part take the spans' ends beyond the platform and the surface.
    const float platform = float(part.support->platformHeight) - float(s.parameters.surfaceOffset.LowerOffset);
    const float top = float(s.DefaultTop()) + float(s.parameters.surfaceOffset.UpperOffset);
    size_t empty = 0;
    for (const auto& p : s.planes) {
        if (!p->profile.First())
            ++empty;
        for (const ProfileSpan* span : p->profile.Spans())
            if (span->lower1 < platform - 1 || span->lower2 < platform - 1 || span->upper1 > top + 1 ||
                span->upper2 > top + 1)
                throw std::runtime_error("a span leaves the room between platform and surface: " +
                                         std::to_string(span->lower1) + " " + std::to_string(span->upper1) + " in " +
                                         std::to_string(platform) + " " + std::to_string(top));
    }
    if (empty != 0)
        throw std::runtime_error(std::to_string(empty) + " planes have no profile");
    size_t toothed = 0;
    for (const auto& p : s.planes)
        for (const ProfileSpan* span : p->profile.Spans())
            toothed += (span->Marks1() & 0x06) != 0;
    if (toothed == 0)
        throw std::runtime_error("no teeth cut");
    if (!s.perforationsApplied)
        throw std::runtime_error("no holes cut");
    // The dip filter finds nothing left to bridge on walls without lower teeth, whose feet
    // are narrow pits of their own.
    const auto footless = [](const SupportPlane& p) {
        for (const ProfileSpan* span : p.profile.Spans())
            if (span->Marks1() & 0x02)
                return false;
        return true;
    };
    std::vector<std::vector<float>> before;
    for (const auto& p : s.planes)
        if (footless(*p))
            for (const ProfileSpan* span : p->profile.Spans())
                before.push_back({span->x1, span->lower1, span->lower2});
    FilterShortDips(*part.surface, s.parameters.common.FilterShortSegments);
    std::vector<std::vector<float>> after;
    for (const auto& p : s.planes)
        if (footless(*p))
            for (const ProfileSpan* span : p->profile.Spans())
                after.push_back({span->x1, span->lower1, span->lower2});
    if (after != before)
        throw std::runtime_error("a dip shorter than the limit is left");
}

void BM_SupportGeneration(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    Detect(part);
    try {
        CheckGeneration(part);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state)
        Generate(part);
    // Once more, untimed, asking to stop as the generation's progress window does: the
    // longest stretch without an ask is how long its Cancel may wait inside the surface.
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    double longest = 0, asks = 0;
    MSupport::BuildSurroundings asking;
    asking.stop = [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++asks;
        return false;
    };
    part.support->SetBuildSurroundings(&asking);
    last = Clock::now();
    Generate(part);
    part.support->SetBuildSurroundings(nullptr);
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    state.counters["longest_ms_without_stop_ask"] = longest;
    state.counters["stop_asks"] = asks;
    const double n = double(part.mesh->CountTriangles());
    state.counters["triangles"] = n;
    state.counters["planes"] = double(part.surface->planes.Count());
    state.counters["gussets"] = double(part.surface->gussets.size());

    state.counters["seconds_per_triangle"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_bytes_per_triangle"] = PeakKilobytes() * 1024 / n;
}

// The part's own obstacle cache built afresh, as the first wall build of a generation
// builds it; once more untimed, asking to stop as the generation's progress window does.
void BM_PartObstacleCache(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    Detect(part);
    for (auto _ : state) {
        part.support->ClearPartObstacleCache();
        part.support->EnsureObstacleCache(MSupport::OBSTACLES_PART);
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point last;
    double longest = 0, asks = 0;
    MSupport::BuildSurroundings asking;
    asking.stop = [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++asks;
        return false;
    };
    part.support->ClearPartObstacleCache();
    part.support->SetBuildSurroundings(&asking);
    last = Clock::now();
    part.support->EnsureObstacleCache(MSupport::OBSTACLES_PART);
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    part.support->SetBuildSurroundings(nullptr);
    const ObstacleCache& cache = *part.support->GetObstacleCache(MSupport::OBSTACLES_PART);
    if (cache.Count() != size_t(part.mesh->CountTriangles()))
        state.SkipWithError("the cache does not hold every triangle");
    // The sweep merges the cache by index with the set in set order.
    const ObstacleSet::Less less;
    const auto entry = [&cache](size_t i) { return MakeObstacleEntry(const_cast<TriangleContext*>(&cache.At(i))); };
    for (size_t i = 1; i < cache.Count(); ++i)
        if (!less(entry(i - 1), entry(i))) {
            state.SkipWithError("the cache is not in set order");
            break;
        }
    state.counters["longest_ms_without_stop_ask"] = longest;
    state.counters["stop_asks"] = asks;
    state.counters["triangles"] = double(part.mesh->CountTriangles());
}

// The detected surface's triangles as a cone surface of their own.
MSupportSurface& ConeSurface(Part& part)
{
    static MSupportSurface* cones = nullptr;
    static int64_t built = -1;
    if (built != part.n || !cones) {
        part.support->buildParameters.cone.PreviewNeeded = false;
        cones = part.support->NewSurface(14);
        built = part.n;
    }
    cones->triangles = part.surface->triangles;
    cones->ComputeBox();
    SupportConeParameters& p = cones->parameters.cone;
    // About 500 cones on the grid, some 60 along the ring's lowest circle.
    p.XSpacing = p.YSpacing = 500000;
    p.LowestLineEnabled = true;
    p.LowestLineInterval = 500000;
    p.LocalMinimaCheck = false;
    cones->parameters.localMinima.LocalMinima = 0;
    return *cones;
}

void CheckCones(MSupportSurface& s, double platform)
{
    s.PlaceCones();
    if (s.meshes.items.empty())
        throw std::runtime_error("no cones placed");
    for (const auto& item : s.meshes.items) {
        MStlBase* cone = item->raw.get();
        if (!cone || cone->CountTriangles() == 0)
            throw std::runtime_error("a cone without a solid");
        if (cone->GetBoundingBoxMaxZ() > s.box.zmax + 20000.0 || cone->GetBoundingBoxMaxZ() < s.box.zmin)
            throw std::runtime_error("a cone's tip is off the surface");
        if (cone->GetBoundingBoxMinZ() < platform - 20000.0)
            throw std::runtime_error("a cone stands below the platform");
    }
}

void BM_ConePlacement(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    Detect(part);
    MSupportSurface& s = ConeSurface(part);
    try {
        CheckCones(s, part.support->platformHeight);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state)
        s.PlaceCones();
    const double n = double(part.mesh->CountTriangles());
    const double cones = double(s.meshes.items.size());
    state.counters["triangles"] = n;
    state.counters["cones"] = cones;
    state.counters["seconds_per_cone"] =
        benchmark::Counter(cones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["seconds_per_triangle"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_bytes_per_triangle"] = PeakKilobytes() * 1024 / n;
}

// The region search of the automatic supports (every region and lone low corner at the
// same angle), beside the same count by CountOverhangRegions before timing.
void BM_AutomaticRegionSearch(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    OverhangSearch search;
    search.angle = float(kAngle);
    search.hasFloor = true;
    search.floorZ = part.support->platformHeight;
    OverhangFindings found;
    if (!FindOverhangs(*part.mesh, search, found) ||
        int(found.regions.size()) != CountOverhangRegions(*part.mesh, float(kAngle))) {
        state.SkipWithError("the regions differ from the overhang region count");
        return;
    }
    for (auto _ : state) {
        FindOverhangs(*part.mesh, search, found);
        benchmark::DoNotOptimize(found.regions.data());
    }
    const double n = double(part.mesh->CountTriangles());
    state.counters["triangles"] = n;
    state.counters["regions"] = double(found.regions.size());
    state.counters["seconds_per_triangle"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_AutomaticRegionSearch)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverhangDetection)->Arg(250000)->Arg(500000)->Arg(1000000)->Arg(2000000)->Arg(4000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalConnectedComponents)->Arg(250000)->Arg(500000)->Arg(1000000)->Arg(2000000)->Arg(4000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupportGeneration)->Arg(250000)->Arg(500000)->Arg(1000000)->Arg(2000000)->Arg(4000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartObstacleCache)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConePlacement)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
