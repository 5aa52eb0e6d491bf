// AMF files of 0.5, 2 and 8 M triangles (one object, one constellation placing it), written
// and read, plain and zipped; every file is read back and compared before anything is
// timed. Beside them assimp's AMF import of the same plain file, on small files only (its
// cost grows faster than the file). Items are triangles, so the per-item time is the
// per-triangle time, which should stay flat with size.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/amf/AmfFile.h"
#include "model/projectmodel/database/AMDatabase.h"

#if defined(CORVAN_BENCH_ASSIMP)
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

namespace {

struct AmfFixture {
    int64_t triangles = 0;
    std::unique_ptr<HvnAM::Database> database;
    std::wstring plain, zipped;
    bool valid = false;

    void Make(int64_t n)
    {
        if (n == triangles)
            return;
        triangles = n;
        database = std::make_unique<HvnAM::Database>();
        const std::shared_ptr<HvnAM::UniquePart> part = database->CreateUniquePart();
        benchmeshes::Build(*part->GetMesh(), benchmeshes::TorusSoup(n, false));
        database->CreatePlatform()->AddPartInstance(part);
        const auto& folder = benchfolder::Folder("corvan-bench-amf-");
        plain = folder.WFile("part" + std::to_string(n) + ".amf");
        zipped = folder.WFile("part" + std::to_string(n) + "z.amf");
        valid = Write(plain, false) && Write(zipped, true) && ReadsBack(plain) && ReadsBack(zipped);
    }

    bool Write(const std::wstring& path, bool compress) const
    {
        ASTM::FileWriter writer;
        writer.database = database.get();
        writer.compress = compress;
        return writer.Write(path);
    }

    bool ReadsBack(const std::wstring& path) const
    {
        HvnAM::Database back;
        ASTM::FileReader reader;
        reader.database = &back;
        if (!reader.Read(path) || back.GetUniqueParts().size() != 1 || back.GetPlatforms().size() != 1)
            return false;
        MStlBase& written = *database->GetUniquePart(0)->GetMesh();
        MStlBase& read = *back.GetUniquePart(0)->GetMesh();
        return read.CountTriangles() == written.CountTriangles() && read.CountPoints() == written.CountPoints();
    }
};

AmfFixture& Fixture(int64_t n)
{
    static auto* fixture = new AmfFixture;
    fixture->Make(n);
    return *fixture;
}

void BM_AmfWrite(benchmark::State& state)
{
    AmfFixture& fx = Fixture(state.range(0));
    const bool compress = state.range(1) != 0;
    if (!fx.valid) {
        state.SkipWithError("the files do not read back");
        return;
    }
    const std::wstring path = benchfolder::Folder("corvan-bench-amf-").WFile("written.amf");
    for (auto _ : state)
        if (!fx.Write(path, compress))
            state.SkipWithError("the file could not be written");
    state.SetItemsProcessed(state.iterations() * fx.triangles);
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

void BM_AmfRead(benchmark::State& state)
{
    AmfFixture& fx = Fixture(state.range(0));
    const bool compress = state.range(1) != 0;
    if (!fx.valid) {
        state.SkipWithError("the files do not read back");
        return;
    }
    for (auto _ : state) {
        HvnAM::Database back;
        ASTM::FileReader reader;
        reader.database = &back;
        if (!reader.Read(compress ? fx.zipped : fx.plain))
            state.SkipWithError("the file could not be read");
        benchmark::DoNotOptimize(back.GetUniqueParts().size());
    }
    state.SetItemsProcessed(state.iterations() * fx.triangles);
}

void AmfSizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {500000, 2000000, 8000000})
        for (int compress : {0, 1})
            b->Args({n, compress});
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
}
BENCHMARK(BM_AmfWrite)->Apply(AmfSizes);
BENCHMARK(BM_AmfRead)->Apply(AmfSizes);

#if defined(CORVAN_BENCH_ASSIMP)
void BM_AssimpAmfRead(benchmark::State& state)
{
    AmfFixture& fx = Fixture(state.range(0));
    if (!fx.valid) {
        state.SkipWithError("the files do not read back");
        return;
    }
    const std::string path = std::filesystem::path(fx.plain).string();
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene || scene->mNumMeshes == 0)
            state.SkipWithError("assimp could not read the file");
    }
    state.SetItemsProcessed(state.iterations() * fx.triangles);
}
// Its import grows faster than the file: 0.5 M triangles did not finish in 25 minutes, so it
// is compared on small files, beside our read of the same ones.
BENCHMARK(BM_AssimpAmfRead)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AmfRead)->Args({10000, 0})->Args({20000, 0})->Args({40000, 0})->Unit(benchmark::kMillisecond);
#endif

} // namespace
