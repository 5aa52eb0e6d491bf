// Project files through the document's root (compatibility, preview, the database element
// with its transforms, model content and mesh objects) against the mesh element alone in
// the same container: the root's own work should stay within 5 % of the mesh's. The
// crash-recovery copy of a scene beside the user's project save of it: it should cost no
// more. And the bounds of a binary STL file through the import's reader against the plain
// extent scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "StlBenchMeshes.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "document/project/RecoveryCopy.h"
#include "document/parts/StlFileToPart.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlBinaryStlPlacement.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// Times writing and reading the same torus as a bare mesh element and as a one-part project, a
// recovery copy against a project save, and two ways of measuring a binary STL's bounds. MeshOf
// and StlFileOf build their data once per size and keep it, so the cases of one size share the
// input. The save and load cases write to a temporary file, compare the triangle count read back
// with the source after timing, and remove the file. Reported items are triangles, which makes
// rates comparable across sizes.
std::wstring Wide(const std::string& s)
{
    // Widens character by character without decoding, so paths are expected to be plain ASCII.
    return std::wstring(s.begin(), s.end());
}

// A welded torus mesh of about n triangles, kept per size.
MStlBase& MeshOf(int64_t n)
{
    static std::map<int64_t, std::unique_ptr<MStlBase>> meshes;
    // A reference to the map's slot: a size seen for the first time yields a null pointer here and
    // is filled in below.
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
    // Close stands first so that the file is closed even when writing the mesh failed; either
    // failure makes the result false.
    return writer.Close() && ok;
}

// Root handler for a file that holds just the mesh element. The mesh pointer has no default and
// must be set before parsing; the mesh has to outlive the reading.
struct MeshRoot : ISAXPersist {
    MStlBase* mesh;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Mesh") {
            reader.PushTagHandlerHelper(new MSaxStlBase(mesh));
            return true;
        }
        // Any other tag is accepted only while the reader reports no parent tags, and refused
        // deeper down.
        return reader.GetNumParentTags() == 0;
    }
};

// The mesh element of the file at path, read back.
std::unique_ptr<MStlBase> ReadMeshElement(const std::string& path)
{
    auto mesh = std::make_unique<MStlBase>();
    MeshRoot root;
    root.mesh = mesh.get();
    MSAXReader reader;
    // The parse result is not looked at here; callers notice a failed read by the triangle count.
    reader.Parse(Wide(path).c_str(), &root);
    // Runs after the parse, when the helpers pushed for the tags have seen their content, and
    // before the mesh is handed out.
    reader.InitHelpersAfterLoading();
    return mesh;
}

// The triangles of the one part a loaded project holds, -1 for anything else.
int64_t ProjectTriangles(const CorvanCore::Database& db)
{
    const auto& items = db.GetMainDataSet()->GetItems();
    // A scene with no item, several items or one that is not a Part leaves this null. The
    // resulting -1 can't equal a mesh's triangle count, so CheckTriangles reports it.
    const auto* part = items.size() == 1 ? dynamic_cast<const CorvanCore::Part*>(items[0]) : nullptr;
    return part ? int64_t(part->GetStl()->CountTriangles()) : -1;
}

// Loads into a new database, so the count comes from the file and not from the scene that was
// saved. The database is declared first and so outlives the context and root that work on it. A
// failed load gives -1.
int64_t LoadedProjectTriangles(const std::string& path)
{
    CorvanCore::Database target;
    CorvanReadContext context(&target);
    CorvanSAXProjectFile root;
    return Load(context, root, Wide(path)) ? ProjectTriangles(target) : -1;
}

// Checked once the timing is over.
void CheckTriangles(benchmark::State& state, int64_t read, int64_t expected)
{
    if (read != expected)
        state.SkipWithError(("read " + std::to_string(read) + " of " + std::to_string(expected) + " triangles").c_str());
}

void BM_MeshElementSave(benchmark::State& state)
{
    MStlBase& mesh = MeshOf(state.range(0));
    const std::string path = benchmeshes::TempPath("corvan-mesh-");
    WriteMeshElement(mesh, Wide(path)); // what the mesh computes once on its first write
    for (auto _ : state)
        if (!WriteMeshElement(mesh, Wide(path)))
            state.SkipWithError("write failed");
    // Reads back the file left by the last iteration, so it must come before the removal.
    CheckTriangles(state, int64_t(ReadMeshElement(path)->CountTriangles()), int64_t(mesh.CountTriangles()));
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.CountTriangles()));
}

// Saves a scene whose only part holds a copy of the cached torus, so the mesh data equals that of
// BM_MeshElementSave and the difference in time is the project's own work.
void BM_ProjectSave(benchmark::State& state)
{
    CorvanCore::Application application;
    CorvanCore::Database* db = application.GetDatabase();
    auto* copy = new MStlBase();
    copy->CopyFrom(MeshOf(state.range(0)));
    db->MoveItemToDataSet(db->GetMainDataSet(), new CorvanCore::Part(copy), false);
    const std::string path = benchmeshes::TempPath("corvan-project-");
    {
        // One save before timing, as in the mesh case, keeps work done only on the first write out
        // of the figures. The block ends this context and root before the loop starts.
        ProjectFileWriteContext context(db);
        CorvanSAXProjectFile root;
        Save(context, root, Wide(path));
    }
    for (auto _ : state) {
        // Each save gets a new context and root, and setting them up counts towards its time.
        ProjectFileWriteContext context(db);
        CorvanSAXProjectFile root;
        if (!Save(context, root, Wide(path)))
            state.SkipWithError("save failed");
    }
    CheckTriangles(state, LoadedProjectTriangles(path), int64_t(copy->CountTriangles()));
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(copy->CountTriangles()));
}

// One iteration writes the scene both ways; "recovery/project" is the ratio of the times.
void BM_RecoveryPointBesideProjectSave(benchmark::State& state)
{
    CorvanCore::Application application;
    CorvanCore::Database* db = application.GetDatabase();
    auto* copy = new MStlBase();
    copy->CopyFrom(MeshOf(state.range(0)));
    db->MoveItemToDataSet(db->GetMainDataSet(), new CorvanCore::Part(copy), false);
    const std::string project = benchmeshes::TempPath("corvan-project-");
    const std::string recovery = benchmeshes::TempPath("corvan-recovery-");
    // Builds a new context and root per call, so each project save starts from the same state.
    auto saveProject = [&] {
        ProjectFileWriteContext context(db);
        CorvanSAXProjectFile root;
        return Save(context, root, Wide(project));
    };
    // Both kinds of save run once untimed, so neither carries the cost of a first write in the
    // loop.
    saveProject();
    SaveRecoveryCopy(db, Wide(recovery));
    double projectSeconds = 0, recoverySeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!saveProject())
            state.SkipWithError("project save failed");
        // This one reading ends the project save and starts the recovery copy, so no time falls
        // between the two. The benchmark's own time covers both; the counters separate them.
        const auto t1 = std::chrono::steady_clock::now();
        if (!SaveRecoveryCopy(db, Wide(recovery)))
            state.SkipWithError("recovery point failed");
        const auto t2 = std::chrono::steady_clock::now();
        projectSeconds += std::chrono::duration<double>(t1 - t0).count();
        recoverySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Reads the recovery file through the ordinary project loader, so it must be a complete
    // project with the one part.
    CheckTriangles(state, LoadedProjectTriangles(recovery), int64_t(copy->CountTriangles()));
    std::remove(project.c_str());
    std::remove(recovery.c_str());
    // At least 1, so the averages never divide by zero.
    const double n = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["project_ms"] = 1000.0 * projectSeconds / n;
    state.counters["recovery_ms"] = 1000.0 * recoverySeconds / n;
    // Below 1 when the recovery copy is cheaper: 1.2 s of project saves and 1.08 s of recovery
    // copies over 3 iterations give 400 ms, 360 ms and 0.9.
    state.counters["recovery/project"] = projectSeconds > 0 ? recoverySeconds / projectSeconds : 0.0;
}

void BM_MeshElementLoad(benchmark::State& state)
{
    MStlBase& source = MeshOf(state.range(0));
    const std::string path = benchmeshes::TempPath("corvan-mesh-");
    WriteMeshElement(source, Wide(path));
    // Stays -1 if no iteration runs, which fails the check below.
    int64_t read = -1;
    for (auto _ : state) {
        auto mesh = ReadMeshElement(path);
        // Counting and freeing the mesh are left out of the time; creating it is part of
        // ReadMeshElement and is included.
        state.PauseTiming();
        read = int64_t(mesh->CountTriangles());
        mesh.reset();
        state.ResumeTiming();
    }
    CheckTriangles(state, read, int64_t(source.CountTriangles()));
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
        // Taken here because the scene that was written ends with this block, before any load is
        // timed.
        triangles = copy->CountTriangles();
        db->MoveItemToDataSet(db->GetMainDataSet(), new CorvanCore::Part(copy), false);
        ProjectFileWriteContext context(db);
        CorvanSAXProjectFile root;
        Save(context, root, Wide(path));
    }
    CorvanCore::Application application;
    int64_t read = -1;
    for (auto _ : state) {
        // Each iteration loads into its own empty database, so parts do not pile up and
        // ProjectTriangles finds exactly one.
        auto target = std::make_unique<CorvanCore::Database>();
        CorvanReadContext context(target.get());
        CorvanSAXProjectFile root;
        const bool ok = Load(context, root, Wide(path));
        state.PauseTiming();
        read = ok ? ProjectTriangles(*target) : -1;
        // Freed while the clock is paused, so the time is that of loading and not of tearing down
        // the scene.
        target.reset();
        state.ResumeTiming();
    }
    CheckTriangles(state, read, int64_t(triangles));
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(triangles));
}

// A binary STL of the torus, written once per size and removed at exit.
struct TempFile {
    std::string path;
    // The cache below is static, so this runs at program exit. Entries are created in place in the
    // map; a temporary copy would remove the file when it ended.
    ~TempFile() { std::remove(path.c_str()); }
};

const std::string& StlFileOf(int64_t n)
{
    static std::map<int64_t, TempFile> files;
    std::string& path = files[n].path;
    // An empty path marks a size not yet written. The returned reference stays valid as sizes are
    // added, since std::map does not move its entries.
    if (path.empty()) {
        path = benchmeshes::TempPath("corvan-bounds-");
        benchmeshes::WriteBinaryStlMm(path, benchmeshes::TorusSoup(n, false));
    }
    return path;
}

void BM_BinaryExtentScan(benchmark::State& state)
{
    const std::string& path = StlFileOf(state.range(0));
    bool spans = false;
    for (auto _ : state) {
        MFile file;
        // Opened anew in each iteration, so opening is part of the time, as it is for the reader
        // that gets only a path.
        file.OPEN_READ(MFileName(Wide(path).c_str()));
        MStlBinaryStlExtent extent;
        ScanBinaryStlExtent(extent, file);
        benchmark::DoNotOptimize(extent.maxX);
        // Requires a real extent on all three axes, which a torus has; a scan that measured
        // nothing must not pass as a fast one. The last iteration decides.
        spans = extent.minX < extent.maxX && extent.minY < extent.maxY && extent.minZ < extent.maxZ;
    }
    if (!spans)
        state.SkipWithError("no extent measured");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadStlBounds(benchmark::State& state)
{
    const std::string& path = StlFileOf(state.range(0));
    bool spans = false;
    for (auto _ : state) {
        const std::array<double, 6> bounds = ReadStlBounds(StlImportFile{Wide(path)});
        benchmark::DoNotOptimize(bounds[1]);
        // The bounds come as lower and upper value per axis, in the order x, y, z, and must span
        // each axis as in the extent scan.
        spans = bounds[0] < bounds[1] && bounds[2] < bounds[3] && bounds[4] < bounds[5];
    }
    if (!spans)
        state.SkipWithError("no bounds measured");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_MeshElementSave)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
// The sizes from 1 to 4 million match BM_MeshElementSave and can be compared line by line; 5
// million has no counterpart there.
BENCHMARK(BM_ProjectSave)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Arg(5000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryPointBesideProjectSave)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshElementLoad)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoad)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
// Same sizes as BM_ReadStlBounds, and both read the same cached file per size.
BENCHMARK(BM_BinaryExtentScan)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStlBounds)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
