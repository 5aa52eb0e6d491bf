// Repair steps beside admesh's library on the same binary STL files (tori of 1M, 2M and 4M
// triangles):
// - duplicates: 5% of the triangles repeated with the same corner order and 5% with the
//   reversed order; ours removes them with modes 1, 1 (the first of each group stays),
//   admesh runs its exact check (stl_check_facets_exact) on the opened file. A fan of 10^5
//   triangles round one point, with the same share of copies, shows that a crowded point
//   costs no more per triangle.
// - holes: every 50th triangle left out; ours is the planar fill by profile, admesh its
//   fill-holes step after the exact check. Without a planar filler in the creator slots
//   our rows are skipped.
// Only the step itself is timed (manual time); reading the file is not. Counter: ns per
// triangle of the file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
extern "C" {
#include <admesh/stl.h>
}
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every 20th triangle copied as it is, every 20th (shifted by 10) copied reversed; the
// copies follow the originals.
void AddCopies(std::vector<int32_t>& soup)
{
    const size_t n = soup.size() / 9;
    for (size_t t = 0; t < n; ++t) {
        if (t % 20 != 0 && t % 20 != 10)
            continue;
        int32_t tri[9];
        std::memcpy(tri, &soup[t * 9], sizeof tri);
        if (t % 20 == 10)
            for (int k = 0; k < 3; ++k)
                std::swap(tri[3 + k], tri[6 + k]);
        soup.insert(soup.end(), tri, tri + 9);
    }
}

struct BenchFile : benchmeshes::TempStlFile {
    int64_t originals = 0; // triangles without the copies
    bool holed = false;
    void Make(int64_t n, bool withHoles)
    {
        if (made == n && holed == withHoles)
            return;
        std::vector<int32_t> soup = benchmeshes::TorusSoup(n, withHoles);
        originals = int64_t(soup.size() / 9);
        if (!withHoles)
            AddCopies(soup);
        Write(withHoles ? "holes" : "duplicates", soup);
        made = n;
        holed = withHoles;
    }
};

BenchFile& File(int64_t n, bool holes)
{
    static BenchFile duplicates, holed;
    BenchFile& f = holes ? holed : duplicates;
    f.Make(n, holes);
    return f;
}

void PerTriangle(benchmark::State& state, int64_t triangles)
{
    state.counters["triangles"] = double(triangles);
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(triangles) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

bool OpenAdmesh(stl_file& stl, const std::string& path)
{
    std::memset(&stl, 0, sizeof stl);
    stl_open(&stl, const_cast<char*>(path.c_str()));
    return !stl.error;
}

// ---- duplicates ----

void BM_DuplicatesOurs(benchmark::State& state)
{
    const BenchFile& f = File(state.range(0), false);
    for (auto _ : state) {
        std::unique_ptr<MStlBase> mesh = benchmeshes::ReadStlFile(f.wpath);
        const auto a = Clock::now();
        mesh->RemoveDoubleTriangles(1, 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        if (int64_t(mesh->CountTriangles()) != f.originals) {
            state.SkipWithError("the copies were not all removed");
            return;
        }
    }
    PerTriangle(state, f.triangles);
}

void BM_DuplicatesAdmeshExact(benchmark::State& state)
{
    const BenchFile& f = File(state.range(0), false);
    for (auto _ : state) {
        stl_file stl;
        if (!OpenAdmesh(stl, f.path)) {
            state.SkipWithError("admesh cannot open the file");
            return;
        }
        const auto a = Clock::now();
        stl_check_facets_exact(&stl);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        const bool whole = stl.stats.number_of_facets == f.triangles && stl.stats.degenerate_facets == 0;
        stl_close(&stl);
        if (!whole) {
            state.SkipWithError("admesh did not keep every facet of the file");
            return;
        }
    }
    PerTriangle(state, f.triangles);
}

// A flat fan of n triangles round the origin, with the same share of copies.
void BM_DuplicatesFanOurs(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<int32_t> soup;
    soup.reserve(size_t(n) * 9);
    const int32_t centre[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        int32_t a[3], b[3];
        for (int k = 0; k < 2; ++k) {
            const double angle = 2 * M_PI * double(i + k) / n;
            int32_t* p = k ? b : a;
            p[0] = int32_t(std::lround(1e7 * std::cos(angle)));
            p[1] = int32_t(std::lround(1e7 * std::sin(angle)));
            p[2] = 0;
        }
        soup.insert(soup.end(), centre, centre + 3);
        soup.insert(soup.end(), a, a + 3);
        soup.insert(soup.end(), b, b + 3);
    }
    AddCopies(soup);
    const int64_t triangles = int64_t(soup.size() / 9);
    for (auto _ : state) {
        MStlBase mesh;
        benchmeshes::Build(mesh, soup);
        const auto a = Clock::now();
        mesh.RemoveDoubleTriangles(1, 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        if (int64_t(mesh.CountTriangles()) != n) {
            state.SkipWithError("the copies were not all removed");
            return;
        }
    }
    PerTriangle(state, triangles);
}

// ---- holes ----

void BM_HolesOursPlanar(benchmark::State& state)
{
    if (!GetHoleFillerCreators().borderFiller) {
        state.SkipWithError("skipped: no planar hole filler is registered");
        return;
    }
    const BenchFile& f = File(state.range(0), true);
    MStlBaseOperatorFixerProfile profile;
    ResetToApplicationDefaults(profile);
    profile.holes.holesType = 0;
    for (auto _ : state) {
        std::unique_ptr<MStlBase> mesh = benchmeshes::ReadStlFile(f.wpath);
        const auto a = Clock::now();
        FillHolesByProfile(mesh.get(), profile);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        if (mesh->GetSurfaceBorder(true).GetCount() != 0) {
            state.SkipWithError("holes were left open");
            return;
        }
    }
    PerTriangle(state, f.triangles);
}

void BM_HolesAdmeshFill(benchmark::State& state)
{
    const BenchFile& f = File(state.range(0), true);
    for (auto _ : state) {
        stl_file stl;
        if (!OpenAdmesh(stl, f.path)) {
            state.SkipWithError("admesh cannot open the file");
            return;
        }
        stl_check_facets_exact(&stl);
        const auto a = Clock::now();
        stl_fill_holes(&stl);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        const bool filled = stl.stats.facets_added > 0;
        stl_close(&stl);
        if (!filled) {
            state.SkipWithError("admesh filled no hole");
            return;
        }
    }
    PerTriangle(state, f.triangles);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000000)->Arg(2000000)->Arg(4000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_DuplicatesOurs)->Apply(Sizes);
BENCHMARK(BM_DuplicatesAdmeshExact)->Apply(Sizes);
BENCHMARK(BM_DuplicatesFanOurs)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HolesOursPlanar)->Apply(Sizes);
BENCHMARK(BM_HolesAdmeshFill)->Apply(Sizes);

} // namespace
