// The platform export's hot paths: one PLY file per part written (0.1 M to 2 M triangles),
// read back and checked before anything is timed, beside assimp's binary PLY exporter of
// the same mesh; the report's SHA-1 digests over the written file. Items are triangles (PLY)
// or bytes (digest), so the per-item time should stay flat with size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "StlBenchMeshes.h"
#include "common/Sha1.h"
#include "kernel/formats/export/MExportToFile.h"
#include "kernel/mesh/core/MStlBase.h"

#if defined(CORVAN_BENCH_ASSIMP)
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

namespace {

struct PlyFixture {
    std::unique_ptr<MStlBase> mesh;
    std::wstring path;
    std::string narrow;
    bool valid = false;
};

// The file's vertex and face counts as its header states them, and whether the body has
// exactly the bytes they take.
bool ReadsBack(const std::string& path, int64_t faces)
{
    std::ifstream in(path, std::ios::binary);
    std::string header;
    int64_t vertices = -1, declaredFaces = -1;
    for (std::string line; std::getline(in, line) && line != "end_header";) {
        long long n = 0;
        if (std::sscanf(line.c_str(), "element vertex %lld", &n) == 1)
            vertices = n;
        if (std::sscanf(line.c_str(), "element face %lld", &n) == 1)
            declaredFaces = n;
    }
    const std::streamoff body = in.tellg();
    in.seekg(0, std::ios::end);
    return declaredFaces == faces && vertices > 0 && in.tellg() - body == vertices * 12 + faces * 13;
}

PlyFixture& Fixture(int64_t triangles)
{
    static std::map<int64_t, PlyFixture> fixtures;
    PlyFixture& fx = fixtures[triangles];
    if (fx.mesh)
        return fx;
    fx.mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*fx.mesh, benchmeshes::TorusSoup(triangles, false));
    fx.path = benchfolder::Folder("corvan-bench-export-").WFile("part" + std::to_string(triangles) + ".zcp");
    fx.narrow = std::filesystem::path(fx.path).string();
    fx.valid = MExportToPLY(fx.mesh.get()).Export(fx.path) && ReadsBack(fx.narrow, fx.mesh->CountTriangles());
    return fx;
}

void BM_PlyWrite(benchmark::State& state)
{
    PlyFixture& fx = Fixture(state.range(0));
    if (!fx.valid) {
        state.SkipWithError("the file does not read back");
        return;
    }
    for (auto _ : state)
        if (!MExportToPLY(fx.mesh.get()).Export(fx.path))
            state.SkipWithError("the file could not be written");
    state.SetItemsProcessed(state.iterations() * int64_t(fx.mesh->CountTriangles()));
}
BENCHMARK(BM_PlyWrite)->Arg(100000)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_ReportDigest(benchmark::State& state)
{
    PlyFixture& fx = Fixture(state.range(0));
    std::ifstream in(fx.narrow, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        hvn::Sha1 sha;
        sha.Update(reinterpret_cast<const unsigned char*>(bytes.data()), uint32_t(bytes.size()));
        sha.Final();
        benchmark::DoNotOptimize(sha.Digest()[0]);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_ReportDigest)->Arg(2000000)->Unit(benchmark::kMillisecond);

#if defined(CORVAN_BENCH_ASSIMP)
// assimp's binary PLY exporter on the scene it read from our file: the same triangles.
void BM_AssimpPlyExport(benchmark::State& state)
{
    PlyFixture& fx = Fixture(state.range(0));
    Assimp::Importer importer;
    const aiScene* scene = fx.valid ? importer.ReadFile(fx.narrow, 0) : nullptr;
    if (!scene || scene->mNumMeshes == 0 || int64_t(scene->mMeshes[0]->mNumFaces) != state.range(0)) {
        state.SkipWithError("assimp did not read the file back");
        return;
    }
    const std::string out = fx.narrow + ".assimp.ply";
    for (auto _ : state) {
        Assimp::Exporter exporter;
        if (exporter.Export(scene, "plyb", out) != AI_SUCCESS)
            state.SkipWithError("assimp could not write the file");
    }
    std::remove(out.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssimpPlyExport)->Arg(100000)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
