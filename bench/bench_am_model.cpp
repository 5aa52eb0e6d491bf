// Assemblies in undo records and project XML: a main component with 100 sub-components
// holding 0.5, 2 and 8 M triangles in all, written and read, beside the same 100 meshes as
// bare native mesh records and as bare mesh elements (the cost the assembly's framing adds
// on top). Every image is read back and checked before anything is timed. Items are
// triangles, so the per-item time is the per-triangle time.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>
#include "BenchFolder.h"
#include "StlBenchMeshes.h"
#include "common/files/MFileMemory.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/AssemblySax.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// Also the number of records ReadMeshRecords takes from a stream, since the bare records are
// written with no count in front. Each mesh gets an equal share of the size: 500000 triangles make
// 5000 per component.
constexpr int kComponents = 100;

// Holds one size at a time. The pointers in meshes are borrowed from the assembly's components,
// and the assembly is built on mainMesh, which is declared before it and so destroyed after it.
struct AmFixture {
    int64_t triangles = 0;
    std::unique_ptr<MStlBase> mainMesh;
    std::unique_ptr<HvnAM::Assembly> assembly;
    std::vector<MStlBase*> meshes;

    // Rebuilds only when the size changes. The size must not be 0: that equals the initial value
    // of triangles, so a new fixture would return with no assembly.
    void Make(int64_t n)
    {
        if (n == triangles)
            return;
        // Goes first because the next line deletes the old main mesh, to which the old assembly
        // was given a raw pointer.
        assembly.reset();
        mainMesh = std::make_unique<MStlBase>();
        assembly = std::make_unique<HvnAM::Assembly>(mainMesh.get());
        meshes.clear();
        // All components are built from this one soup, so the sub-components differ in identity
        // but not in shape.
        const std::vector<int32_t> soup = benchmeshes::TorusSoup(n / kComponents, false);
        for (int i = 0; i < kComponents; ++i) {
            HvnAM::AssemblyComponent* c = assembly->GetMainComponent()->AddNumberedSubComponent();
            benchmeshes::Build(*c->GetMesh(), soup);
            meshes.push_back(c->GetMesh());
        }
        triangles = n;
    }

    // Counts the sub-components alone; the main component's own mesh is left out. Taking the
    // assembly as a parameter lets the original and the one read back be measured the same way.
    int64_t CountTriangles(const HvnAM::Assembly& a) const
    {
        int64_t sum = 0;
        for (const auto& c : a.GetMainComponent()->GetSubComponents())
            sum += int64_t(c->GetMesh()->CountTriangles());
        return sum;
    }
};

// Kept to the end of the process: meshes outlive the dependency registries' exit clean-up.
AmFixture& Fixture(int64_t n)
{
    static auto* f = new AmFixture;
    // The returned reference stays good, but asking for another size replaces the assembly and
    // meshes behind it. The benchmarks call this ahead of their timing loops, so a rebuild is
    // never timed.
    f->Make(n);
    return *f;
}

// Copies the content out, as the memory file is a local of the caller and is gone when the caller
// returns. Both record writers pay for this copy inside the timed loop.
std::vector<uint8_t> Bytes(MFileMemory& f)
{
    return std::vector<uint8_t>(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
}

// ---- undo records -------------------------------------------------------------------------

std::vector<uint8_t> AssemblyRecord(const HvnAM::Assembly& assembly)
{
    MFileMemory f;
    f.OPEN_WRITE(1 << 20, nullptr);
    HvnAM::AssemblySaxWrite writer(&assembly);
    writer.SetStream(&f);
    // An empty vector marks a failed write.
    if (!writer.WriteUndo())
        return {};
    return Bytes(f);
}

bool ReadAssemblyRecord(std::vector<uint8_t>& bytes, HvnAM::Assembly& into)
{
    MFileMemory f;
    // The size is passed as 32 bits, so a record has to stay below 2 GiB. At 8 M triangles that
    // leaves about 268 bytes per triangle.
    f.OPEN_READ(int32_t(bytes.size()), bytes.data());
    HvnAM::AssemblySaxRead reader(&into);
    reader.SetStream(&f);
    return reader.ReadUndo();
}

// Writes the meshes back to back into one stream, with a new MStlFileIO for each. Nothing is added
// between the records, so the reader must know how many to expect.
std::vector<uint8_t> MeshRecords(const std::vector<MStlBase*>& meshes)
{
    MFileMemory f;
    f.OPEN_WRITE(1 << 20, nullptr);
    for (MStlBase* mesh : meshes) {
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(mesh);
        // Zero means success here, unlike the bool that WriteUndo returns.
        if (io.Write() != 0)
            return {};
    }
    return Bytes(f);
}

// Returns the sum over all records, or -1 if one fails. No sum of triangles can be -1, so callers
// need only compare the result with the expected count.
int64_t ReadMeshRecords(std::vector<uint8_t>& bytes)
{
    MFileMemory f;
    f.OPEN_READ(int32_t(bytes.size()), bytes.data());
    int64_t sum = 0;
    for (int i = 0; i < kComponents; ++i) {
        // Lives for one turn of the loop, so a single mesh is in memory at a time and its
        // destruction falls within the time of BM_MeshRecordsRead.
        MStlBase back;
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(&back);
        if (io.Read() != 0)
            return -1;
        sum += int64_t(back.CountTriangles());
    }
    return sum;
}

void BM_AssemblyUndoWrite(benchmark::State& state)
{
    AmFixture& fx = Fixture(state.range(0));
    std::vector<uint8_t> check = AssemblyRecord(*fx.assembly);
    // Declared before the assembly that is built on it, so that it is destroyed after it.
    MStlBase other;
    HvnAM::Assembly back(&other);
    if (!ReadAssemblyRecord(check, back) || fx.CountTriangles(back) != fx.CountTriangles(*fx.assembly)) {
        state.SkipWithError("the record does not read back");
        // SkipWithError only marks the run as failed; the return is what keeps the timing loop
        // from starting.
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(AssemblyRecord(*fx.assembly).size());
    // The factor is the count taken from the meshes, not the requested size, so the rate stays
    // right if the torus comes out slightly different. Two iterations over 500000 triangles give
    // 1000000 items.
    state.SetItemsProcessed(state.iterations() * fx.CountTriangles(*fx.assembly));
}

void BM_MeshRecordsWrite(benchmark::State& state)
{
    AmFixture& fx = Fixture(state.range(0));
    std::vector<uint8_t> check = MeshRecords(fx.meshes);
    if (ReadMeshRecords(check) != fx.CountTriangles(*fx.assembly)) {
        state.SkipWithError("the records do not read back");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(MeshRecords(fx.meshes).size());
    state.SetItemsProcessed(state.iterations() * fx.CountTriangles(*fx.assembly));
}

void BM_AssemblyUndoRead(benchmark::State& state)
{
    AmFixture& fx = Fixture(state.range(0));
    std::vector<uint8_t> bytes = AssemblyRecord(*fx.assembly);
    for (auto _ : state) {
        // Setting up the empty target assembly is kept out of the time, as is tearing down the
        // filled one below.
        state.PauseTiming();
        auto other = std::make_unique<MStlBase>();
        auto back = std::make_unique<HvnAM::Assembly>(other.get());
        state.ResumeTiming();
        if (!ReadAssemblyRecord(bytes, *back) || fx.CountTriangles(*back) != fx.CountTriangles(*fx.assembly))
            state.SkipWithError("the record does not read back");
        state.PauseTiming();
        // The assembly goes before the mesh it was built on.
        back.reset();
        other.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * fx.CountTriangles(*fx.assembly));
}

void BM_MeshRecordsRead(benchmark::State& state)
{
    AmFixture& fx = Fixture(state.range(0));
    std::vector<uint8_t> bytes = MeshRecords(fx.meshes);
    for (auto _ : state)
        if (ReadMeshRecords(bytes) != fx.CountTriangles(*fx.assembly))
            state.SkipWithError("the records do not read back");
    state.SetItemsProcessed(state.iterations() * fx.CountTriangles(*fx.assembly));
}

// ---- project XML --------------------------------------------------------------------------

std::wstring TempFile(const char* name)
{
    // Each XML benchmark passes its own file name, so none reads or overwrites the document of
    // another.
    return benchfolder::Folder("benchammodel-").WFile(name);
}

// Runs content on an open zip writer. The bare meshes and the assembly both go through here, so
// they share the same compression and encryption settings.
template <class Content>
bool WriteZip(const std::wstring& path, Content&& content)
{
    MSAXWriter w;
    if (!w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false))
        return false;
    const bool ok = content(w);
    // Close stands first so that it runs even when the content failed; with the operands swapped,
    // a failure would skip it.
    return w.Close() && ok;
}

bool WriteAssemblyXml(const HvnAM::Assembly& assembly, const std::wstring& path)
{
    return WriteZip(path, [&](MSAXWriter& w) {
        HvnAM::AMXFileObjectWrite context;
        context.mainMeshImplied = true;
        // AssemblyRoot looks for this same name when reading; change both together.
        MSAXTagWriter tag(w, L"AssemblyInfo");
        return HvnAM::AssemblySaxWrite(context, &assembly).Write(w);
    });
}

bool WriteMeshesXml(const std::vector<MStlBase*>& meshes, const std::wstring& path)
{
    return WriteZip(path, [&](MSAXWriter& w) {
        bool ok = true;
        for (MStlBase* mesh : meshes) {
            MSAXTagWriter tag(w, L"Mesh");
            // Write is the left operand, so the remaining meshes are still written after a
            // failure, while one failure keeps ok false to the end.
            ok = MSaxStlBase(mesh).Write(w) && ok;
        }
        return ok;
    });
}

// Top-level handler that fills an assembly owned by the caller, which must outlive the parse.
struct AssemblyRoot : ISAXPersist {
    HvnAM::Assembly* assembly;
    explicit AssemblyRoot(HvnAM::Assembly* a) : assembly(a) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        // The element's content goes to the pushed handler. Other tags get no handler and still
        // return true.
        if (tag == L"AssemblyInfo")
            r.PushTagHandlerHelper(new HvnAM::AssemblySaxRead(HvnAM::AMXFileObjectRead(), assembly));
        return true;
    }
};

struct MeshesRoot : ISAXPersist {
    std::vector<std::unique_ptr<MStlBase>> meshes;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"Mesh") {
            // Held by pointer so that a mesh keeps its address when the vector grows, because the
            // handler pushed next is given that address.
            meshes.push_back(std::make_unique<MStlBase>());
            r.PushTagHandlerHelper(new MSaxStlBase(meshes.back().get()));
        }
        return true;
    }
    int64_t CountTriangles() const
    {
        int64_t sum = 0;
        for (const auto& m : meshes)
            sum += int64_t(m->CountTriangles());
        return sum;
    }
};

// Returns the triangles found in the sub-components. The result of Parse is not looked at; callers
// judge the load by comparing this count.
int64_t ReadAssemblyXml(const std::wstring& path)
{
    MStlBase other;
    HvnAM::Assembly back(&other);
    {
        // The inner block ends the reader and its root handler before the assembly is counted and
        // destroyed.
        AssemblyRoot root(&back);
        MSAXReader reader;
        reader.Parse(path.c_str(), &root);
        reader.InitHelpersAfterLoading();
    }
    int64_t sum = 0;
    for (const auto& c : back.GetMainComponent()->GetSubComponents())
        sum += int64_t(c->GetMesh()->CountTriangles());
    return sum;
}

int64_t ReadMeshesXml(const std::wstring& path)
{
    // Declared before the reader, so the meshes outlive the reader whose handlers point to them.
    MeshesRoot root;
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
    return root.CountTriangles();
}

void BM_AssemblyXmlWrite(benchmark::State& state)
{
    AmFixture& fx = Fixture(state.range(0));
    const std::wstring path = TempFile("a.zip");
    if (!WriteAssemblyXml(*fx.assembly, path) || ReadAssemblyXml(path) != fx.CountTriangles(*fx.assembly)) {
        state.SkipWithError("the document does not read back");
        return;
    }
    // Every iteration writes over the file that was checked above.
    for (auto _ : state)
        if (!WriteAssemblyXml(*fx.assembly, path))
            state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * fx.CountTriangles(*fx.assembly));
}

void BM_MeshXmlWrite(benchmark::State& state)
{
    AmFixture& fx = Fixture(state.range(0));
    const std::wstring path = TempFile("m.zip");
    if (!WriteMeshesXml(fx.meshes, path) || ReadMeshesXml(path) != fx.CountTriangles(*fx.assembly)) {
        state.SkipWithError("the document does not read back");
        return;
    }
    for (auto _ : state)
        if (!WriteMeshesXml(fx.meshes, path))
            state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * fx.CountTriangles(*fx.assembly));
}

void BM_AssemblyXmlRead(benchmark::State& state)
{
    AmFixture& fx = Fixture(state.range(0));
    const std::wstring path = TempFile("ar.zip");
    if (!WriteAssemblyXml(*fx.assembly, path)) {
        state.SkipWithError("write failed");
        return;
    }
    // The document is written once, before timing. Unlike in BM_AssemblyUndoRead, creating and
    // destroying the target assembly is part of the time here.
    for (auto _ : state)
        if (ReadAssemblyXml(path) != fx.CountTriangles(*fx.assembly))
            state.SkipWithError("the document does not read back");
    state.SetItemsProcessed(state.iterations() * fx.CountTriangles(*fx.assembly));
}

void BM_MeshXmlRead(benchmark::State& state)
{
    AmFixture& fx = Fixture(state.range(0));
    const std::wstring path = TempFile("mr.zip");
    if (!WriteMeshesXml(fx.meshes, path)) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state)
        if (ReadMeshesXml(path) != fx.CountTriangles(*fx.assembly))
            state.SkipWithError("the document does not read back");
    state.SetItemsProcessed(state.iterations() * fx.CountTriangles(*fx.assembly));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // Per component this makes 5000, 20000 and 80000 triangles.
    for (int64_t n : {500000, 2000000, 8000000})
        b->Arg(n);
    // A fixed count of two iterations stops the library from rerunning the function to find one,
    // which would repeat the untimed setup and check.
    b->Unit(benchmark::kMillisecond)->Iterations(2);
}

} // namespace

// Each assembly form beside its bare counterpart, size by size.
BENCHMARK(BM_AssemblyUndoWrite)->Apply(Sizes);
BENCHMARK(BM_MeshRecordsWrite)->Apply(Sizes);
BENCHMARK(BM_AssemblyUndoRead)->Apply(Sizes);
BENCHMARK(BM_MeshRecordsRead)->Apply(Sizes);
BENCHMARK(BM_AssemblyXmlWrite)->Apply(Sizes);
BENCHMARK(BM_MeshXmlWrite)->Apply(Sizes);
BENCHMARK(BM_AssemblyXmlRead)->Apply(Sizes);
BENCHMARK(BM_MeshXmlRead)->Apply(Sizes);
