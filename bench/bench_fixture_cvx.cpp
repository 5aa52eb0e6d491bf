// The fixture set-up's compressed scene export (what the module's scene export command
// writes): a torus part of 0.5 to 4 million triangles with 100 built fixtures of about 1000
// triangles each, beside the landed part container of the same part alone (the ".cvx"
// export of the main program, bench_cvx_io's path). Both write a file in the bench's own
// folder. Before it is timed, each export is read back: the container unpacks and holds
// every triangle of the part and of the fixtures. The parts-only case runs first and leaves
// its time, so the scene export prints `ours_over_parts_only`. Items are part triangles.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "CvxContainerRead.h"
#include "StlBenchMeshes.h"
#include "document/parts/CvxExport.h"
#include "fixtures/items/MFFixture.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "visual/VisualObjects.h"

namespace {

constexpr int kFixtures = 100;

struct Scene {
    CorvanCore::Database database;
    CorvanCore::DataSet* set = nullptr;
    CorvanCore::Part* part = nullptr;
    uint64_t fixtureTriangles = 0;

    explicit Scene(int64_t triangles)
    {
        set = database.GetMainDataSet();
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false));
        part = new CorvanCore::Part(mesh);
        part->SetName(L"torus");
        database.MoveItemToDataSet(set, part, false);
        for (int i = 0; i < kFixtures; ++i) {
            // A built fixture's mesh: a small closed body of its own under the part.
            std::vector<int32_t> soup;
            const double centre[3] = {double(i % 10) * 60000.0, double(i / 10) * 60000.0, -40000.0};
            benchmeshes::AppendSphere(soup, centre, 20000.0, 25, 20);
            auto body = std::make_unique<MStlBase>();
            benchmeshes::Build(*body, soup);
            fixtureTriangles += body->CountTriangles();
            auto* fixture = new Holdrex::MFFixture();
            fixture->name = L"Fixture " + std::to_wstring(i + 1);
            fixture->ExchangeMesh(body);
            fixture->meshReady = true;
            database.MoveItemToDataSet(set, fixture, false);
        }
    }
};

std::string Path(const char* name)
{
    return benchfolder::Folder("corvan-bench-fixture-cvx-").Path() + "/" + name;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The file's triangles and mesh visuals, read back as the program's reader does.
uint64_t ReadBack(const std::string& path, int& visuals)
{
    std::ifstream in(path, std::ios::binary);
    return benchcvx::ContainerTriangles(
        std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "", &visuals);
}

std::map<int64_t, double>& PartsOnlySeconds()
{
    static std::map<int64_t, double> seconds;
    return seconds;
}

template <typename Export>
double Time(benchmark::State& state, const Export& run)
{
    double seconds = 0;
    size_t iterations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!run())
            state.SkipWithError("the export failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++iterations;
    }
    return iterations ? seconds / double(iterations) : 0;
}

void BM_PartContainer(benchmark::State& state)
{
    vis::RegisterVisualClasses();
    Scene scene(state.range(0));
    const std::string path = Path("parts.cvx");
    const std::vector<CorvanCore::Part*> parts{scene.part};
    const auto run = [&] { return WriteCvxFile(Wide(path), CString(), parts, false); };
    int visuals = 0;
    if (!run() || ReadBack(path, visuals) != scene.part->GetStl()->CountTriangles() || visuals != 1) {
        state.SkipWithError("the part container does not read back whole");
        return;
    }
    PartsOnlySeconds()[state.range(0)] = Time(state, run);
    state.SetItemsProcessed(state.iterations() * int64_t(scene.part->GetStl()->CountTriangles()));
    std::remove(path.c_str());
}

void BM_FixtureScene(benchmark::State& state)
{
    vis::RegisterVisualClasses();
    Scene scene(state.range(0));
    const std::string path = Path("scene.cvx");
    const FixtureSceneChoice all;
    const auto run = [&] { return ExportFixtureScene(CString(), Wide(path), all, scene.set); };
    int visuals = 0;
    if (!run() || ReadBack(path, visuals) != scene.part->GetStl()->CountTriangles() + scene.fixtureTriangles ||
        visuals != 1 + kFixtures) {
        state.SkipWithError("the scene does not read back whole");
        return;
    }
    const double seconds = Time(state, run);
    state.SetItemsProcessed(state.iterations() * int64_t(scene.part->GetStl()->CountTriangles()));
    state.counters["fixture_triangles"] = double(scene.fixtureTriangles);
    const auto peer = PartsOnlySeconds().find(state.range(0));
    if (peer != PartsOnlySeconds().end() && peer->second > 0)
        state.counters["ours_over_parts_only"] = seconds / peer->second;
    std::remove(path.c_str());
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {500000, 1000000, 2000000, 4000000})
        b->Arg(n);
}

BENCHMARK(BM_PartContainer)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FixtureScene)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
