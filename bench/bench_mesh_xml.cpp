// Meshes as mesh elements of a zip project container: writing and reading closed tori of
// 1, 2 and 4 M triangles with plain blobs (Compression 0) and with the compressed block
// (1, 2; 3 is written only, see the report). Items are triangles, so the per-item time is
// the per-triangle time.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include "BenchFolder.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlBaseSax.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

struct Fixture {
    int64_t triangles = 0;
    std::unique_ptr<MStlBase> mesh;
};

// One mesh at a time, kept until the process ends (no mesh outlives the kernel's registries).
Fixture& Get(int64_t triangles)
{
    static Fixture& f = *new Fixture();
    if (f.mesh && f.triangles == triangles)
        return f;
    f.mesh.reset();
    f.mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*f.mesh, benchmeshes::TorusSoup(triangles, false));
    f.triangles = triangles;
    return f;
}

std::wstring TempFile(const char* name)
{
    return benchfolder::Folder("benchmeshxml-").WFile(name);
}

bool WriteZip(MStlBase& mesh, int32_t compression, const std::wstring& path)
{
    MSAXWriter w;
    if (!w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false))
        return false;
    w.WriteStartTag(L"Mesh");
    MSaxStlBase h(&mesh);
    h.Settings.Compression = compression;
    const bool ok = h.Write(w);
    w.WriteEndTag(L"Mesh");
    return w.Close() && ok;
}

struct Root : ISAXPersist {
    MStlBase* mesh;
    explicit Root(MStlBase* m) : mesh(m) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"Mesh")
            r.PushTagHandlerHelper(new MSaxStlBase(mesh));
        return true;
    }
};

void BM_WriteMeshXml(benchmark::State& state)
{
    Fixture& f = Get(state.range(0));
    const int32_t compression = int32_t(state.range(1));
    const std::wstring path = TempFile("w.zip");
    for (auto _ : state)
        if (!WriteZip(*f.mesh, compression, path))
            state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * f.triangles);
}

void BM_ReadMeshXml(benchmark::State& state)
{
    Fixture& f = Get(state.range(0));
    const int32_t compression = int32_t(state.range(1));
    const std::wstring path = TempFile("r.zip");
    if (!WriteZip(*f.mesh, compression, path)) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        MStlBase target;
        Root root(&target);
        MSAXReader reader;
        reader.Parse(path.c_str(), &root);
        reader.InitHelpersAfterLoading();
        if (int64_t(target.CountTriangles()) != f.triangles)
            state.SkipWithError("read lost triangles");
    }
    state.SetItemsProcessed(state.iterations() * f.triangles);
}

void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> modes)
{
    for (int64_t mode : modes)
        for (int64_t n : {1000000, 2000000, 4000000})
            b->Args({n, mode});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

// Plain blobs first, then the compressed block.
BENCHMARK(BM_WriteMeshXml)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, {0}); });
BENCHMARK(BM_ReadMeshXml)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, {0}); });
BENCHMARK(BM_WriteMeshXml)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, {1, 2, 3}); });
BENCHMARK(BM_ReadMeshXml)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, {1, 2}); });
