// Support mesh items on a large part: 500 cones standing on the platform under a sphere of
// 1 M and 4 M triangles, each trimmed against the part (the part minus the cone, cut to the
// room above the platform, its contact faces moved), with the part's triangles near the
// cone taken and the rest reached through one tree per set. Every trimmed item is checked
// closed and non-empty before timing. Time is reported per item and should not grow with
// the part. Timed apart: the part's index (its tree and the surface's triangles), built
// once per set, and for contrast three items trimmed against the whole part. Beside them:
// CGAL's corefinement with exact constructions (as bench_mesh_boolean runs it) computing
// the same cone minus the same region (the part within the cone's box, closed), on every
// tenth cone, and our exact boolean on the same pair. CGAL is used here only, never by the
// product.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/boost/graph/helpers.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportCone.h"
#include "support/SupportContext.h"
#include "support/SupportMeshItems.h"
#include "support/SupportStlSet.h"

namespace {

using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Epeck::Point_3>;

constexpr int kCones = 500;
constexpr int kCgalEvery = 10;
// Internal units: 10000 per mm. A sphere of 40 mm radius whose bottom is 20 mm above the
// platform.
constexpr double kRadius = 400000, kCentreZ = 600000;
constexpr int32_t kMargin = 10000;
// Cones within this distance of the axis: the poles (at x = +-kRadius) stay outside every
// cone's box.
constexpr double kReach = 0.8 * kRadius;

struct Part {
    int64_t triangles = 0;
    std::unique_ptr<MStlBase> mesh;
    MSupport* support = nullptr;
    MSupportSurface* surface = nullptr;
    std::unique_ptr<SupportPartIndex> index;
    // Every tenth cone: the part within its box (closed) for the side-by-side runs.
    std::vector<std::unique_ptr<MStlBase>> regions;
    bool ok = true;
};

bool Closed(MStlBase& m)
{
    const auto [open, overused] = benchmeshes::OpenAndOverused(m);
    return m.CountTriangles() != 0 && open == 0 && overused == 0;
}

// Outward, enclosing a volume, and no triangle crossing another (the exact marker, on a copy).
bool Solid(MStlBase& m)
{
    double sixVolume = 0;
    m.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        sixVolume += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                     double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                     double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    });
    if (!Closed(m) || !(sixVolume > 0))
        return false;
    MStlBase copy;
    copy.CopyFrom(m);
    MrtOperandSet set;
    set.AddMesh(&copy, true, false);
    MrtOperatorMarkIntersections marker;
    marker.SetOperandSet(&set);
    marker.SetProgressEnabled(false);
    return marker.Execute() == MrtOperatorBoolean::kDone && marker.GetMarkedCount() == 0;
}

std::vector<std::array<int32_t, 9>> SortedCorners(MStlBase& m)
{
    std::vector<std::array<int32_t, 9>> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        std::array<int32_t, 9> c;
        for (int k = 0; k < 3; ++k) {
            c[3 * k] = t->points[k]->x;
            c[3 * k + 1] = t->points[k]->y;
            c[3 * k + 2] = t->points[k]->z;
        }
        out.push_back(c);
    });
    std::sort(out.begin(), out.end());
    return out;
}

// Cone feet on a grid under the sphere's lower half, the nearest the axis first.
std::vector<std::array<int32_t, 2>> ConeFeet()
{
    std::vector<std::array<int32_t, 2>> feet;
    const int32_t step = 25000;
    const double reach = kReach;
    for (int32_t x = -int32_t(reach); x <= int32_t(reach); x += step)
        for (int32_t y = -int32_t(reach); y <= int32_t(reach); y += step)
            if (std::hypot(double(x), double(y)) <= reach)
                feet.push_back({x + 1234, y + 567});
    std::sort(feet.begin(), feet.end(), [](const auto& a, const auto& b) {
        return std::hypot(double(a[0]), double(a[1])) < std::hypot(double(b[0]), double(b[1]));
    });
    feet.resize(std::min<size_t>(feet.size(), kCones));
    return feet;
}

void BoxOf(MStlBase& m, int32_t lo[3], int32_t hi[3])
{
    lo[0] = lo[1] = lo[2] = INT32_MAX;
    hi[0] = hi[1] = hi[2] = INT32_MIN;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            const int32_t c[3] = {p->x, p->y, p->z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
    });
}

// The part within a box around the cone: the box minus (the box minus the part), each
// against the part's triangles near the box.
std::unique_ptr<MStlBase> RegionAround(Part& part, MStlBase& cone)
{
    int32_t lo[3], hi[3];
    BoxOf(cone, lo, hi);
    for (int k = 0; k < 3; ++k) {
        lo[k] -= kMargin;
        hi[k] += kMargin;
    }
    MStlBase box, near, outside;
    std::vector<int32_t> soup;
    benchmeshes::AppendBox(soup, lo, hi);
    benchmeshes::Build(box, soup);
    MrtMeshRest rest;
    rest.tree = part.index->tree.get();
    for (int k = 0; k < 3; ++k) {
        rest.taken[2 * k] = lo[k];
        rest.taken[2 * k + 1] = hi[k];
    }
    BoxTreeCore::Box query;
    std::copy(rest.taken, rest.taken + 6, query.v);
    part.index->tree->Query(part.index->tree->GetRoot(), query, [&](MStlTriangle* t) {
        const MStlPoint* const* p = t->points;
        near.AddTriangle(p[0]->x, p[0]->y, p[0]->z, p[1]->x, p[1]->y, p[1]->z, p[2]->x, p[2]->y, p[2]->z);
    });
    auto region = std::make_unique<MStlBase>();
    if (AddAndSubtractMeshPart(&near, rest, &box, nullptr, &outside) != 0 ||
        AddAndSubtractMesh(&outside, &box, nullptr, region.get()) != 0)
        region->Clear(true);
    return region;
}

Part& PartFor(int64_t triangles)
{
    static Part& part = *new Part;
    if (part.triangles == triangles)
        return part;
    ShutdownSupports();
    part = Part();
    part.triangles = triangles;
    // 2 slices (stacks - 1) triangles, twice as many slices as stacks.
    const int stacks = int(std::lround(std::sqrt(double(triangles) / 4)));
    std::vector<int32_t> soup;
    const double centre[3] = {0, 0, 0};
    benchmeshes::AppendSphere(soup, centre, kRadius, 2 * stacks, stacks);
    // Turned (a rotation: x y z to z x y) so that the poles, whose thin triangles the grid
    // rounds together at 4 M, lie on the x axis, away from the cones.
    for (size_t i = 0; i < soup.size(); i += 3) {
        const int32_t x = soup[i], y = soup[i + 1], z = soup[i + 2];
        soup[i] = z;
        soup[i + 1] = x;
        soup[i + 2] = y + int32_t(kCentreZ);
    }
    part.mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*part.mesh, soup);
    part.mesh->RecalculateNormals(true);
    part.support = SupportAttachment::Create(nullptr, part.mesh.get())->support;
    part.support->platformHeight = 0;
    part.surface = part.support->NewSurface(14);
    part.mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[2] < 0)
            part.surface->triangles.push_back(t);
    });
    part.surface->ComputeBox();
    part.index = std::make_unique<SupportPartIndex>(*part.mesh, part.surface);
    const std::vector<std::array<int32_t, 2>> feet = ConeFeet();
    for (size_t i = 0; i < feet.size(); ++i) {
        const double x = feet[i][0], y = feet[i][1];
        const double surface = kCentreZ - std::sqrt(kRadius * kRadius - x * x - y * y);
        SupportCone cone;
        cone.base[0] = cone.tip[0] = feet[i][0];
        cone.base[1] = cone.tip[1] = feet[i][1];
        cone.base[2] = 0;
        cone.tip[2] = int32_t(surface) + 5000;
        cone.tipRadius = 5000;
        cone.baseRadius = 10000;
        SupportStlItem* item = part.surface->meshes.AddItem();
        item->raw = std::make_unique<MStlBase>();
        cone.BuildSolid(*item->raw, part.surface);
        item->baseHeight = 0;
        if (i % kCgalEvery == 0) {
            part.regions.push_back(RegionAround(part, *item->raw));
            part.ok = part.ok && Closed(*part.regions.back());
        }
    }
    return part;
}

SupportItemContext ContextOf(Part& part)
{
    return {part.mesh.get(), part.surface, part.surface->supportType, &part.surface->parameters, part.index.get()};
}

void BM_TrimConeItems(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    const SupportItemContext context = ContextOf(part);
    auto& items = part.surface->meshes.items;
    // Checked before timing: every item trims into a closed, non-empty mesh, every tenth
    // also outward and with no crossing triangles.
    for (size_t i = 0; i < items.size(); ++i)
        if (BuildSupportStlItem(*items[i], context) != 0 || !Closed(*items[i]->trimmed) ||
            (i % kCgalEvery == 0 && !Solid(*items[i]->trimmed)))
            part.ok = false;
    if (!part.ok) {
        state.SkipWithError("a trimmed item or a region is not closed, or a trim not a solid");
        return;
    }
    for (auto _ : state)
        for (const auto& item : items)
            benchmark::DoNotOptimize(BuildSupportStlItem(*item, context));
    state.counters["items"] = double(items.size());
    state.counters["per_item"] = benchmark::Counter(double(items.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrimConeItems)->Arg(1000000)->Arg(4000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// For contrast, the first three items trimmed against the whole part (no index).
void BM_TrimConeItemsWholePart(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    SupportItemContext context = ContextOf(part);
    context.partIndex = nullptr;
    const size_t n = std::min<size_t>(3, part.surface->meshes.items.size());
    // Checked after timing: each whole-part trim is the indexed one, corner for corner.
    std::vector<std::vector<std::array<int32_t, 9>>> indexed(n);
    for (size_t i = 0; i < n; ++i) {
        SupportStlItem& item = *part.surface->meshes.items[i];
        if (BuildSupportStlItem(item, ContextOf(part)) != 0 || !Closed(*item.trimmed)) {
            state.SkipWithError("an indexed trim failed or is not closed");
            return;
        }
        indexed[i] = SortedCorners(*item.trimmed);
    }
    for (auto _ : state)
        for (size_t i = 0; i < n; ++i)
            if (BuildSupportStlItem(*part.surface->meshes.items[i], context) != 0) {
                state.SkipWithError("a trim failed");
                return;
            }
    for (size_t i = 0; i < n; ++i)
        if (SortedCorners(*part.surface->meshes.items[i]->trimmed) != indexed[i]) {
            state.SkipWithError("a whole-part trim differs from the indexed one");
            return;
        }
    state.counters["per_item"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrimConeItemsWholePart)->Arg(1000000)->Arg(4000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The index the set's items share, once per set.
void BM_PartIndex(benchmark::State& state)
{
    Part& part = PartFor(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_unique<SupportPartIndex>(*part.mesh, part.surface));
}
BENCHMARK(BM_PartIndex)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

ExactMesh ToExact(MStlBase& m)
{
    ExactMesh out;
    benchmeshes::CopyToCgal<ExactMesh, Epeck::Point_3>(m, out);
    return out;
}

// Every tenth cone minus the part within its box, timed by `subtract(cone, region)`, which
// pauses for its own preparation and checks and returns the result's triangle count (a
// negative count on failure).
template <class Subtract>
void RunConeMinusRegion(benchmark::State& state, Subtract&& subtract)
{
    Part& part = PartFor(state.range(0));
    if (!part.ok) {
        state.SkipWithError("a region is not closed");
        return;
    }
    auto& items = part.surface->meshes.items;
    double faces = 0;
    for (auto _ : state) {
        for (size_t r = 0; r < part.regions.size(); ++r) {
            const long n = subtract(*items[r * kCgalEvery]->raw, *part.regions[r]);
            if (n < 0) {
                state.SkipWithError("a subtraction failed or its result is not closed");
                return;
            }
            faces += double(n);
        }
    }
    state.counters["result_triangles"] = faces / double(std::max<size_t>(1, part.regions.size()));
    state.counters["per_item"] = benchmark::Counter(double(part.regions.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_CgalConeMinusRegion(benchmark::State& state)
{
    RunConeMinusRegion(state, [&](MStlBase& coneMesh, MStlBase& regionMesh) -> long {
        state.PauseTiming();
        ExactMesh cone = ToExact(coneMesh), region = ToExact(regionMesh), out;
        state.ResumeTiming();
        if (!CGAL::Polygon_mesh_processing::corefine_and_compute_difference(cone, region, out))
            return -1;
        state.PauseTiming();
        const bool closed = CGAL::is_closed(out) && out.number_of_faces() != 0;
        state.ResumeTiming();
        if (!closed)
            return -1;
        return long(out.number_of_faces());
    });
}
BENCHMARK(BM_CgalConeMinusRegion)->Arg(1000000)->Arg(4000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same pairs by our exact boolean (one subtraction, no room cut, no face moves).
void BM_ConeMinusRegion(benchmark::State& state)
{
    RunConeMinusRegion(state, [&](MStlBase& coneMesh, MStlBase& regionMesh) -> long {
        state.PauseTiming();
        auto cone = std::make_unique<MStlBase>(), region = std::make_unique<MStlBase>(),
             out = std::make_unique<MStlBase>();
        cone->CopyFrom(coneMesh);
        region->CopyFrom(regionMesh);
        state.ResumeTiming();
        const int code = AddAndSubtractMesh(region.get(), cone.get(), nullptr, out.get());
        state.PauseTiming();
        const long n = code == 0 && Closed(*out) ? long(out->CountTriangles()) : -1;
        out.reset();
        cone.reset();
        region.reset();
        state.ResumeTiming();
        return n;
    });
}
BENCHMARK(BM_ConeMinusRegion)->Arg(1000000)->Arg(4000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
