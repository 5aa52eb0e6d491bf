// Rebuilding supports on tori of 0.25, 1 and 4 million triangles: one surface of 50
// triangles under the ring, and a group of 200 surfaces of 10 triangles each round it,
// three planes per surface. The caches are built before timing (the first rebuild); each
// timed rebuild is what an edit of the surface costs. On the smallest part the rebuilt
// profiles are first checked against the same pipeline run with the merge of every record
// along x. Peak memory is reported per part triangle. Another part as large beside it is
// gathered as walls' obstacles, and the single surface rebuilt with it.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>
#include "BenchMemory.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/ObstacleSets.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"
#include "support/profile/PlaneSegments.h"

namespace {

constexpr int kGroup = 200;

using benchmeshes::PeakKilobytes;

// Three planes along x across the surface's box.
void LayPlanes(MSupportSurface& s)
{
    s.ComputeBox();
    const int32_t margin = 20000;
    for (int k = 1; k <= 3; ++k) {
        auto p = std::make_unique<SupportPlane>();
        const int32_t y = s.box.ymin + int32_t(int64_t(s.box.ymax - s.box.ymin) * k / 4);
        MakePlaneLine(*p, s.box.xmin - margin, y, s.box.xmax - s.box.xmin + 2 * margin, 0);
        p->type = 1;
        s.planes.Append(std::move(p));
    }
}

struct Part {
    int64_t n = -1;
    std::unique_ptr<MStlBase> mesh;
    MSupport* support = nullptr;
    MSupportSurface* single = nullptr;
};

// The down-facing triangles nearest the bottom of the ring at each of `buckets` angles.
std::vector<std::vector<MStlTriangle*>> Bottoms(MStlBase& mesh, int buckets, size_t each)
{
    std::vector<std::vector<std::pair<double, MStlTriangle*>>> found(buckets);
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[2] > -0.9f)
            return;
        double x = 0, y = 0, z = 0;
        for (const MStlPoint* p : t->points)
            x += p->x, y += p->y, z += p->z;
        double a = std::atan2(y, x);
        if (a < 0)
            a += 2 * M_PI;
        const int b = std::min(buckets - 1, int(a / (2 * M_PI) * buckets));
        // Near the bucket's start angle only, so that the surfaces stay small patches.
        const double d = a - 2 * M_PI * b / buckets;
        found[b].push_back({d * 1e9 + z, t});
    });
    std::vector<std::vector<MStlTriangle*>> out(buckets);
    for (int b = 0; b < buckets; ++b) {
        auto& f = found[b];
        const size_t k = std::min(each, f.size());
        std::partial_sort(f.begin(), f.begin() + k, f.end());
        for (size_t i = 0; i < k; ++i)
            out[b].push_back(f[i].second);
    }
    return out;
}

Part& PartFor(int64_t n)
{
    static Part& part = *new Part;
    if (part.n == n)
        return part;
    ShutdownSupports();
    part.mesh.reset();
    part.mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*part.mesh, benchmeshes::TorusSoup(n, false));
    part.mesh->RecalculateNormals(true);
    part.support = SupportAttachment::Create(nullptr, part.mesh.get())->support;
    // Below the torus, which reaches 200 mm down.
    part.support->platformHeight = -2100000;
    const auto single = Bottoms(*part.mesh, 1, 50)[0];
    part.single = part.support->NewSurface(1);
    part.single->triangles = single;
    LayPlanes(*part.single);
    for (auto& triangles : Bottoms(*part.mesh, kGroup, 10)) {
        MSupportSurface* s = part.support->NewSurface(1);
        // Away from the single surface's patch.
        triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                       [&](MStlTriangle* t) { return part.single->HasTriangle(t); }),
                        triangles.end());
        s->triangles = triangles;
        LayPlanes(*s);
    }
    part.n = n;
    return part;
}

using Profile = std::vector<std::tuple<float, float, float, float, float, float, uint32_t>>;

std::vector<Profile> Profiles(const MSupportSurface& s)
{
    std::vector<Profile> out;
    for (const auto& p : s.planes) {
        Profile profile;
        for (const ProfileSpan* span : p->profile.Spans())
            profile.emplace_back(span->x1, span->x2, span->lower1, span->lower2, span->upper1, span->upper2,
                                 span->marks);
        out.push_back(profile);
    }
    return out;
}

// The single surface's plane pipeline with the merge sweep, as the check of Rebuild.
void RebuildByMerge(MSupport& support, MSupportSurface& s)
{
    ObstacleSet set;
    std::vector<std::unique_ptr<PlaneQueryBox>> boxes;
    for (const auto& p : s.planes) {
        FreeSegments(p->segments);
        boxes.push_back(std::make_unique<PlaneQueryBox>());
        MakePlaneQueryBox(*boxes.back(), &s, p.get(), s.DefaultTop());
        set.Insert(boxes.back().get());
    }
    support.AddOffsetObstacles(s.parameters.surfaceOffset.VerticalWallOffset, set);
    support.SweepByMerge(set, true, false);
    s.PlanePassOne();
    support.SweepByMerge(set, false, true);
    s.PlanePassTwo();
}

void CheckOnce(Part& part)
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    part.single->Rebuild();
    const auto swept = Profiles(*part.single);
    RebuildByMerge(*part.support, *part.single);
    if (Profiles(*part.single) != swept)
        throw std::runtime_error("the sweep's profiles differ from the merge's");
    size_t spans = 0;
    for (const Profile& p : swept)
        spans += p.size();
    if (spans == 0)
        throw std::runtime_error("the check rebuilt no spans");
}

void BM_SingleSurface(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    if (state.range(0) == 250000)
        CheckOnce(part);
    part.single->Rebuild(); // the caches
    for (auto _ : state)
        part.single->Rebuild();
    state.counters["triangles"] = double(part.mesh->CountTriangles());
    state.counters["peak_bytes_per_triangle"] = PeakKilobytes() * 1024 / double(part.mesh->CountTriangles());
}

void BM_SurfaceGroup(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    part.support->RebuildPlaneSurfacesByGroup(false);
    for (auto _ : state)
        part.support->RebuildPlaneSurfacesByGroup(false);
    const double n = double(part.mesh->CountTriangles());
    state.counters["triangles"] = n;
    state.counters["seconds_per_part_triangle"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_bytes_per_triangle"] = PeakKilobytes() * 1024 / n;
}

// Another ring of the same size on the platform, 1 mm beside the part: gathering its
// triangles (once per generation), and the single surface's rebuild cutting them too.
MStlBase& NeighbourFor(int64_t n)
{
    static std::unique_ptr<MStlBase> mesh;
    static int64_t built = -1;
    if (built != n) {
        mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(n, false));
        mesh->RecalculateNormals(true);
        mesh->Translate(10000, 0, 0);
        built = n;
    }
    return *mesh;
}

BoxTreeCore::Box Everywhere()
{
    BoxTreeCore::Box b;
    for (int i = 0; i < 6; ++i)
        b.v[i] = i % 2 ? INT32_MAX : INT32_MIN;
    return b;
}

void BM_NeighbourGathering(benchmark::State& state)
{
    MStlBase& other = NeighbourFor(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeNeighbourObstacles(other, Everywhere()));
    const double n = double(other.CountTriangles());
    state.counters["triangles"] = n;
    state.counters["seconds_per_triangle"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SingleSurfaceWithNeighbour(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    const auto cache = MakeNeighbourObstacles(NeighbourFor(state.range(0)), Everywhere());
    MSupport::BuildSurroundings around;
    around.neighbours.push_back(cache.get());
    part.support->SetBuildSurroundings(&around);
    part.single->Rebuild(); // the part's caches
    for (auto _ : state)
        part.single->Rebuild();
    part.support->SetBuildSurroundings(nullptr);
    state.counters["triangles"] = double(part.mesh->CountTriangles());
}

} // namespace

BENCHMARK(BM_NeighbourGathering)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleSurfaceWithNeighbour)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleSurface)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SurfaceGroup)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
