// Building a fixture under a part: the fixture's bodies united, hollowed and cut by a
// sphere part of 0.5 to 4 million triangles (MakeFixtureMesh, what the Build button runs),
// beside CGAL's corefinement difference with exact constructions of the same hollowed body
// (ours, made untimed) minus the same part. Each result of ours is checked first, outside the timed loop: closed
// and conforming, no triangle crossing another, and its volume within 1e-6 of CGAL's.
// CGAL's case runs first and leaves its time, so ours prints `cgal_over_ours`. CGAL is used
// here only, never by the product.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/placement/FixtureHollowing.h"
#include "fixtures/placement/FixtureOutput.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace {

using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Epeck::Point_3>;

constexpr double kRadius = 300000; // 30 mm

// A sphere part resting on the fixture's contact, and the fixture: a square-hollowed base
// under the sphere's lowest point with the shaft run through it.
struct Scene {
    CorvanCore::Database database;
    CorvanCore::Part* part = nullptr;
    Holdrex::MFFixture* fixture = nullptr;

    explicit Scene(int64_t triangles)
    {
        const int slices = int(std::lround(std::sqrt(double(triangles))));
        const int stacks = int(triangles / (2 * slices));
        std::vector<int32_t> soup;
        const double centre[3] = {250000, 250000, kRadius};
        benchmeshes::AppendSphere(soup, centre, kRadius, slices, stacks);
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, soup);
        part = new CorvanCore::Part(mesh);
        part->SetName(L"sphere");
        CorvanCore::DataSet* set = database.GetMainDataSet();
        database.MoveItemToDataSet(set, part, false);
        fixture = new Holdrex::MFFixture();
        database.MoveItemToDataSet(set, fixture, false);
        fixture->partName = L"sphere";
        fixture->base.SetOrientation(4);
        fixture->contact.SetShapeOrientation(4);
        fixture->contact.SetPosition(250000, 250000, 0);
        fixture->base.SetGridPosition(0, 0, -1);
        fixture->hollow = true;
        fixture->hollowType = 1;
        fixture->hollowShellThickness = 20000;
        fixture->automaticStart = true;
        fixture->extendShaft = true;
        fixture->UpdateContactShaft();
        fixture->contact.UpdateFromBase(fixture->base);
    }
    std::unique_ptr<MStlBase> Build()
    {
        int code = -1;
        return Holdrex::MakeFixtureMesh(database.GetMainDataSet(), *fixture, code);
    }
    // What the part is cut from: the bodies united less the hollow the part leaves room for.
    std::unique_ptr<MStlBase> HollowBody()
    {
        fixture->base.shape.BuildMesh();
        fixture->contact.shape.BuildMesh();
        MStlBase base, contact;
        base.CopyFrom(fixture->base.shape.GetMesh());
        base.Transform(fixture->base.GetPlacement());
        contact.CopyFrom(fixture->contact.shape.GetMesh());
        contact.Transform(fixture->contact.GetPlacement());
        Holdrex::FixtureCavities cavities = Holdrex::MakeFixtureCavities(*fixture, base, contact, part->GetStl());
        std::vector<MStlBase*> remove;
        for (auto& cavity : cavities.meshes)
            remove.push_back(cavity.get());
        MStlBase united;
        auto body = std::make_unique<MStlBase>();
        if (MergeAndSubtract({&base, &contact}, nullptr, {}, &united) != 0 ||
            MergeAndSubtract({&united}, nullptr, remove, body.get()) != 0)
            return nullptr;
        return body;
    }
};

double Volume(MStlBase& mesh)
{
    double volume = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { volume += t->GetSignedVolumeAbove(0); });
    return volume;
}

struct PeerResult {
    double seconds = 0;
    double volume = 0;
};
std::map<int64_t, PeerResult>& PeerResults()
{
    static std::map<int64_t, PeerResult> results;
    return results;
}

void BM_CgalFixtureDifference(benchmark::State& state)
{
    Scene scene(state.range(0));
    std::unique_ptr<MStlBase> body = scene.HollowBody();
    if (!body) {
        state.SkipWithError("no fixture body");
        return;
    }
    double seconds = 0, volume = 0;
    size_t iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ExactMesh a, b, out;
        benchmeshes::CopyToCgal<ExactMesh, Epeck::Point_3>(*body, a);
        benchmeshes::CopyToCgal<ExactMesh, Epeck::Point_3>(*scene.part->GetStl(), b);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = CGAL::Polygon_mesh_processing::corefine_and_compute_difference(a, b, out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++iterations;
        if (!ok)
            state.SkipWithError("CGAL difference failed");
        state.PauseTiming();
        volume = CGAL::to_double(CGAL::Polygon_mesh_processing::volume(out));
        state.ResumeTiming();
    }
    PeerResults()[state.range(0)] = PeerResult{iterations ? seconds / double(iterations) : 0, volume};
    state.counters["part_triangles"] = double(scene.part->GetStl()->CountTriangles());
}

void BM_FixtureBuild(benchmark::State& state)
{
    Scene scene(state.range(0));
    const double triangles = double(scene.part->GetStl()->CountTriangles());
    // Checked before it is timed: a fast wrong result is worth nothing.
    std::unique_ptr<MStlBase> first = scene.Build();
    if (!first) {
        state.SkipWithError("the fixture could not be built");
        return;
    }
    const auto [open, overused] = benchmeshes::OpenAndOverused(*first);
    if (open != 0 || overused != 0 || CountCrossingTriangles(*first) != 0) {
        state.SkipWithError("the fixture is no closed solid");
        return;
    }
    const auto peer = PeerResults().find(state.range(0));
    if (peer != PeerResults().end()) {
        const double relative = std::abs(Volume(*first) - peer->second.volume) / std::abs(peer->second.volume);
        state.counters["volume_rel_diff"] = relative;
        if (relative > 1e-6) {
            state.SkipWithError(("the volume differs from CGAL's by " + std::to_string(relative)).c_str());
            return;
        }
    }
    first.reset();
    double seconds = 0;
    size_t iterations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<MStlBase> mesh = scene.Build();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++iterations;
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["part_triangles"] = triangles;
    state.counters["per_part_triangle"] =
        benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (peer != PeerResults().end() && seconds > 0)
        state.counters["cgal_over_ours"] = peer->second.seconds / (seconds / double(iterations));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {500000, 1000000, 2000000, 4000000})
        b->Arg(n);
    b->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}

BENCHMARK(BM_CgalFixtureDifference)->Apply(Sizes);
BENCHMARK(BM_FixtureBuild)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
