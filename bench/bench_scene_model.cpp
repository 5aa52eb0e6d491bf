// The scene model on a part of 4 million triangles: the exact box once per placement
// change against cached box queries, the marked-triangle cache rebuilt after a change of the
// marks, and the unique part's whole-mesh undo state beside the native mesh file it is
// made of.
#include <benchmark/benchmark.h>
#include <memory>
#include "StlBenchMeshes.h"
#include "common/files/MFileMemory.h"
#include "kernel/formats/MStlFileIO.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"

namespace {

constexpr int64_t TRIANGLES = 4000000;

// One part serves every benchmark here, so the placement and the marks that one leaves behind are
// what the next starts from. A benchmark that depends on either sets it before its timed loop.
struct SceneFixture {
    std::unique_ptr<CorvanCore::Database> db;
    CorvanCore::Part* part = nullptr;

    SceneFixture()
    {
        db = std::make_unique<CorvanCore::Database>();
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(TRIANGLES, false));
        part = new CorvanCore::Part(mesh);
        db->MoveItemToDataSet(db->GetMainDataSet(), part, false);
    }
};

// Kept to the end of the process: meshes outlive the dependency registries' exit clean-up.
SceneFixture& Fixture()
{
    static auto* f = new SceneFixture;
    return *f;
}

// The angle goes in as the last of the three arguments, in degrees; the other two stay zero.
MMTransformMatrix Rotation(double degrees)
{
    MMTransformMatrix r;
    r.RotateZYX(0, 0, degrees);
    return r;
}

void BM_ExactBoxAfterPlacementChange(benchmark::State& state)
{
    CorvanCore::Part& part = *Fixture().part;
    CorvanCore::IntegerBox box;
    double angle = 10;
    for (auto _ : state) {
        // The angle grows before it is used, so the first pass places the part at 11, the second
        // at 12. A fixed angle would repeat the placement and let a cached box answer.
        part.SetTransformation(Rotation(angle += 1));
        part.GetBoundingBox(box, true, MMTransformMatrix());
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * TRIANGLES);
}
BENCHMARK(BM_ExactBoxAfterPlacementChange)->Unit(benchmark::kMillisecond);

void BM_CachedBoxQuery(benchmark::State& state)
{
    CorvanCore::Part& part = *Fixture().part;
    // Replaces whatever angle the previous benchmark ended on; the placement then stays fixed
    // through the loop.
    part.SetTransformation(Rotation(5));
    CorvanCore::IntegerBox box;
    // Both values of the flag are asked once before timing, so the loop measures repeated queries
    // and not the first computation of either box.
    part.GetBoundingBox(box, true, MMTransformMatrix());
    part.GetBoundingBox(box, false, MMTransformMatrix());
    for (auto _ : state) {
        part.GetBoundingBox(box, true, MMTransformMatrix());
        part.GetBoundingBox(box, false, MMTransformMatrix());
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_CachedBoxQuery);

void BM_MarkedTrianglesAfterAChange(benchmark::State& state)
{
    CorvanCore::Part& part = *Fixture().part;
    CorvanCore::StlMarking& marking = *part.GetMarking();
    MStlTriangle* first = nullptr;
    // The walk visits the whole mesh just to keep its first triangle, so it stays outside the
    // timed loop.
    part.GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        if (!first)
            first = t;
    });
    bool on = false;
    for (auto _ : state) {
        // The flag flips before it is tested: pass one marks, pass two unmarks, and so on.
        if ((on = !on))
            marking.Mark(first);
        else
            marking.Unmark(first);
        // Asking for the count after the change is what brings the rebuild into the timing.
        benchmark::DoNotOptimize(marking.CountMarkedTriangles());
    }
    state.SetItemsProcessed(state.iterations() * TRIANGLES);
}
BENCHMARK(BM_MarkedTrianglesAfterAChange)->Unit(benchmark::kMillisecond);

void BM_UniquePartMeshState(benchmark::State& state)
{
    CorvanCore::UniquePart& unique = *Fixture().part->GetUniquePart();
    CorvanCore::UndoStateInfo infos;
    infos.Add(new CorvanCore::UndoStateInfoUniquePart(CorvanCore::UndoStateInfoUniquePart::Mesh));
    int64_t bytes = 0;
    for (auto _ : state) {
        // A fresh memory file each pass puts its allocation and growth into the time. The native
        // file benchmark opens its own the same way, which keeps the two rates comparable.
        MFileMemory f;
        f.OPEN_WRITE(1 << 20, nullptr);
        CorvanCore::UndoStreamOut out(&f);
        unique.SaveUndoState(out, infos);
        bytes = f.SIZE();
    }
    // The size comes from the last pass and stands for all of them, as the mesh does not change in
    // the loop.
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_UniquePartMeshState)->Unit(benchmark::kMillisecond);

void BM_NativeMeshFileOfThePart(benchmark::State& state)
{
    MStlBase* mesh = Fixture().part->GetStl();
    int64_t bytes = 0;
    for (auto _ : state) {
        MFileMemory f;
        f.OPEN_WRITE(1 << 20, nullptr);
        MStlFileIO io;
        // Stream and mesh are both attached before Write, on a new writer each pass.
        io.SetStream(&f);
        io.BindMesh(mesh);
        io.Write();
        bytes = f.SIZE();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_NativeMeshFileOfThePart)->Unit(benchmark::kMillisecond);

} // namespace
