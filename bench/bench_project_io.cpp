// Project files through the document's root (compatibility, preview, the database element
// with its transforms, model content and mesh objects) against the mesh element alone in
// the same container: the root's own work should stay within 5 % of the mesh's. And the
// bounds of a binary STL file through the import's reader against the plain extent scan.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "StlBenchMeshes.h"
#include "common/MFile.h"
#include "common/MFileName.h"
#include "document/ProjectContexts.h"
#include "document/ProjectFile.h"
#include "document/ProjectInformation.h"
#include "document/StlFileToPart.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlBinaryStlPlacement.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/Application.h"
#include "model/scene/DataSet.h"
#include "model/scene/Database.h"
#include "model/scene/Part.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// A welded torus mesh of about n triangles, kept per size.
MStlBase& MeshOf(int64_t n)
{
    static std::map<int64_t, std::unique_ptr<MStlBase>> meshes;
    auto& mesh = meshes[n];
    if (!mesh) {
        // Copied once, as the project benches copy it into their parts, so that both sides
        // write and read the same mesh.
        MStlBase built;
        benchmeshes::Build(built, benchmeshes::TorusSoup(n, false));
        mesh = std::make_unique<MStlBase>();
        mesh->CopyFrom(built);
    }
    return *mesh;
}

// The mesh element alone, in the container the project uses.
bool WriteMeshElement(MStlBase& mesh, const std::wstring& path)
{
    MSAXWriter writer;
    if (!writer.Open(path.c_str(), SAX_ENCRYPTION_HVN32, SAX_COMPRESSION_DEFAULT, true))
        return false;
    writer.WriteStartTag(L"Mesh");
    const bool ok = MSaxStlBase(&mesh).Write(writer);
    writer.WriteEndTag(L"Mesh");
    return writer.Close() && ok;
}

struct MeshRoot : ISAXPersist {
    MStlBase* mesh;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Mesh") {
            reader.PushTagHandlerHelper(new MSaxStlBase(mesh));
            return true;
        }
        return reader.GetNumParentTags() == 0;
    }
};

void BM_MeshElementSave(benchmark::State& state)
{
    MStlBase& mesh = MeshOf(state.range(0));
    const std::string path = benchmeshes::TempPath("corvan-mesh-");
    WriteMeshElement(mesh, Wide(path)); // what the mesh computes once on its first write
    for (auto _ : state)
        if (!WriteMeshElement(mesh, Wide(path)))
            state.SkipWithError("write failed");
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.CountTriangles()));
}

void BM_ProjectSave(benchmark::State& state)
{
    CorvanCore::Application application;
    CorvanCore::Database* db = application.GetDatabase();
    auto* copy = new MStlBase();
    copy->CopyFrom(MeshOf(state.range(0)));
    db->MoveItemToDataSet(db->GetMainDataSet(), new CorvanCore::Part(copy), false);
    const std::string path = benchmeshes::TempPath("corvan-project-");
    {
        ProjectFileWriteContext context(db);
        CorvanSAXProjectFile root;
        Save(context, root, Wide(path));
    }
    for (auto _ : state) {
        ProjectFileWriteContext context(db);
        CorvanSAXProjectFile root;
        if (!Save(context, root, Wide(path)))
            state.SkipWithError("save failed");
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(copy->CountTriangles()));
}

void BM_MeshElementLoad(benchmark::State& state)
{
    MStlBase& source = MeshOf(state.range(0));
    const std::string path = benchmeshes::TempPath("corvan-mesh-");
    WriteMeshElement(source, Wide(path));
    for (auto _ : state) {
        auto mesh = std::make_unique<MStlBase>();
        {
            MeshRoot root;
            root.mesh = mesh.get();
            MSAXReader reader;
            reader.Parse(Wide(path).c_str(), &root);
            reader.InitHelpersAfterLoading();
        }
        if (mesh->CountTriangles() != source.CountTriangles())
            state.SkipWithError("mesh not read");
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(source.CountTriangles()));
}

void BM_ProjectLoad(benchmark::State& state)
{
    const std::string path = benchmeshes::TempPath("corvan-project-");
    uint32_t triangles = 0;
    {
        CorvanCore::Application application;
        CorvanCore::Database* db = application.GetDatabase();
        auto* copy = new MStlBase();
        copy->CopyFrom(MeshOf(state.range(0)));
        triangles = copy->CountTriangles();
        db->MoveItemToDataSet(db->GetMainDataSet(), new CorvanCore::Part(copy), false);
        ProjectFileWriteContext context(db);
        CorvanSAXProjectFile root;
        Save(context, root, Wide(path));
    }
    CorvanCore::Application application;
    for (auto _ : state) {
        auto target = std::make_unique<CorvanCore::Database>();
        CorvanReadContext context(target.get());
        CorvanSAXProjectFile root;
        if (!Load(context, root, Wide(path)) || target->GetMainDataSet()->GetItems().size() != 1)
            state.SkipWithError("load failed");
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(triangles));
}

// A binary STL of the torus, written once per size and removed at exit.
struct TempFile {
    std::string path;
    ~TempFile() { std::remove(path.c_str()); }
};

const std::string& StlFileOf(int64_t n)
{
    static std::map<int64_t, TempFile> files;
    std::string& path = files[n].path;
    if (path.empty()) {
        const std::vector<int32_t> soup = benchmeshes::TorusSoup(n, false);
        const uint32_t count = uint32_t(soup.size() / 9);
        std::string bytes(84 + size_t(count) * 50, '\0');
        std::memcpy(&bytes[80], &count, 4);
        char* r = &bytes[84];
        for (size_t t = 0; t < soup.size(); t += 9, r += 50)
            for (int k = 0; k < 9; ++k) {
                const float mm = float(soup[t + size_t(k)] / 10000.0);
                std::memcpy(r + 12 + 4 * k, &mm, 4);
            }
        path = benchmeshes::TempPath("corvan-bounds-");
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    return path;
}

void BM_BinaryExtentScan(benchmark::State& state)
{
    const std::string& path = StlFileOf(state.range(0));
    for (auto _ : state) {
        MFile file;
        file.OPEN_READ(MFileName(Wide(path).c_str()));
        MStlBinaryStlExtent extent;
        ScanBinaryStlExtent(extent, file);
        benchmark::DoNotOptimize(extent.maxX);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadStlBounds(benchmark::State& state)
{
    const std::string& path = StlFileOf(state.range(0));
    for (auto _ : state) {
        const std::array<double, 6> bounds = ReadStlBounds(StlImportFile{Wide(path)});
        benchmark::DoNotOptimize(bounds[1]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_MeshElementSave)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshElementLoad)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoad)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryExtentScan)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStlBounds)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
