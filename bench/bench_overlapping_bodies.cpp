// Normal fixing of a part made of many small bodies pushed into each other, as a modeller
// exports an assembly merged by hand: spheres on a grid, each crossing its six neighbours,
// every other one inside out, and every tenth hollow (a cavity inside, crossing nothing).
// Ours: the repair's normals step (edge-based agreement plus group volume with the nesting
// of closed groups), 250 to 4000 bodies, to show the cost per body stays flat; admesh's
// library on the same file (stl_open, exact check, normal directions) beside it, which turns
// each body by its own first facet and knows nothing of cavities.
//
// Before timing, our result must have every body facing out and every cavity into its void
// (each shell's volume has the sign it is meant to have). Counters: ns per triangle and
// microseconds per body.
//
// A hollowed part of 1M and 4M triangles (a sphere with a cavity of as many triangles,
// exported facing out) times the same step where one large group lies in another.
//
// Beside CGAL (bench only): the whole automatic repair of a block of 8 and of 27 of these
// bodies must keep the volume of CGAL's exact union of the bodies as they are meant.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
extern "C" {
#include <admesh/stl.h>
}
#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

constexpr double kMm = 10000;
constexpr double kRadius = 4 * kMm, kSpacing = 6.5 * kMm, kCavity = 2 * kMm;

// Body b of the grid as it is meant (facing out, its cavity facing in), with every other
// body and half the cavities turned as the file has them when `asExported`.
std::vector<int32_t> BodySoup(int64_t b, int side, bool asExported, bool* hollow = nullptr)
{
    std::vector<int32_t> soup;
    const double c[3] = {(b % side) * kSpacing, (b / side % side) * kSpacing, (b / (int64_t(side) * side)) * kSpacing};
    benchmeshes::AppendSphere(soup, c, kRadius, 24, 12, asExported && b % 2 == 1);
    if (hollow)
        *hollow = b % 10 == 0;
    if (b % 10 == 0) {
        // Off centre, so that no ray from it runs along a row of sphere poles.
        const double h[3] = {c[0] + 0.3 * kMm, c[1] - 0.2 * kMm, c[2] + 0.1 * kMm};
        benchmeshes::AppendSphere(soup, h, kCavity, 16, 8, !asExported || b % 20 != 0);
    }
    return soup;
}

int Side(int64_t n)
{
    return int(std::ceil(std::cbrt(double(n))));
}

struct Bodies : benchmeshes::TempStlFile {
    int64_t bodies = 0, cavities = 0;
    void Make(int64_t n)
    {
        if (made == n)
            return;
        std::vector<int32_t> soup;
        bodies = cavities = 0;
        for (int64_t b = 0; b < n; ++b) {
            bool hollow = false;
            const std::vector<int32_t> body = BodySoup(b, Side(n), true, &hollow);
            soup.insert(soup.end(), body.begin(), body.end());
            ++bodies;
            cavities += hollow;
        }
        Write("bodies", soup);
        made = n;
    }
};

Bodies& File(int64_t n)
{
    static Bodies file;
    file.Make(n);
    return file;
}

void FixOurs(MStlBase& mesh)
{
    AutomaticFixTarget target;
    ResetToApplicationDefaults(target.ownProfile);
    target.mesh = &mesh;
    MStlBaseOperatorFixNormals fixer;
    SetUpNormalsFixer(fixer, target);
    fixer.Run();
}

// Every shell faces the way it is meant to: the cavities' shells (the small ones) inward.
bool Oriented(MStlBase& mesh, const Bodies& f, std::string& why)
{
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, MStlShellManager::Get(&mesh));
    if (int64_t(shells.size()) != f.bodies + f.cavities) {
        why = "the shells are not the bodies and cavities";
        return false;
    }
    int64_t inward = 0;
    for (const MMShell* s : shells) {
        const bool cavity = s->GetCount() < 300;
        if ((s->GetVolume() < 0) != cavity) {
            why = cavity ? "a cavity faces out" : "a body faces in";
            return false;
        }
        inward += s->GetVolume() < 0;
    }
    return inward == f.cavities;
}

// The file read afresh for every run, the normals step alone timed.
void TimeFixing(benchmark::State& state, const std::wstring& path)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MStlBase> mesh = benchmeshes::ReadStlFile(path);
        state.ResumeTiming();
        FixOurs(*mesh);
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
}

// Time per triangle in nanoseconds and per body in microseconds.
void Count(benchmark::State& state, const Bodies& f)
{
    const double runs = double(state.iterations());
    const auto per = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
    state.counters["ns_per_triangle"] = benchmark::Counter(double(f.triangles) * runs * 1e-9, per);
    state.counters["us_per_body"] = benchmark::Counter(double(f.bodies) * runs * 1e-6, per);
}

void BM_OverlappingBodiesOurs(benchmark::State& state)
{
    const Bodies& f = File(state.range(0));
    {
        std::unique_ptr<MStlBase> mesh = benchmeshes::ReadStlFile(f.wpath);
        FixOurs(*mesh);
        std::string why;
        if (!Oriented(*mesh, f, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    TimeFixing(state, f.wpath);
    Count(state, f);
}

void BM_OverlappingBodiesAdmesh(benchmark::State& state)
{
    const Bodies& f = File(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        stl_file stl;
        std::memset(&stl, 0, sizeof stl);
        stl_open(&stl, const_cast<char*>(f.path.c_str()));
        if (stl.error) {
            state.SkipWithError("admesh cannot read the file");
            return;
        }
        state.ResumeTiming();
        stl_check_facets_exact(&stl);
        stl_fix_normal_directions(&stl);
        state.PauseTiming();
        stl_close(&stl);
        state.ResumeTiming();
    }
    Count(state, f);
}

// A hollowed part: a large sphere with a cavity of as many triangles inside, the cavity
// exported facing out; n triangles in all.
struct HollowPart : benchmeshes::TempStlFile {
    void Make(int64_t n)
    {
        if (made == n)
            return;
        const int stacks = int(std::sqrt(double(n) / 8));
        const int slices = int(n / 2 / (2 * stacks - 2));
        std::vector<int32_t> soup;
        const double c[3] = {0, 0, 0}, h[3] = {0.3 * kMm, -0.2 * kMm, 0.1 * kMm};
        benchmeshes::AppendSphere(soup, c, 100 * kMm, slices, stacks);
        benchmeshes::AppendSphere(soup, h, 80 * kMm, slices, stacks);
        Write("hollow", soup);
        made = n;
    }
};

void BM_HollowPartOurs(benchmark::State& state)
{
    static HollowPart f;
    f.Make(state.range(0));
    {
        std::unique_ptr<MStlBase> mesh = benchmeshes::ReadStlFile(f.wpath);
        FixOurs(*mesh);
        std::vector<MMShell*> shells;
        MStlShellManager::GetShells(shells, MStlShellManager::Get(mesh.get()));
        if (shells.size() != 2 || (shells[0]->GetVolume() > 0) == (shells[1]->GetVolume() > 0)) {
            state.SkipWithError("the cavity does not face into its void");
            return;
        }
    }
    TimeFixing(state, f.wpath);
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(f.triangles) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Epeck::Point_3>;

// The volume of the bodies' union as CGAL's corefinement with exact constructions gives it,
// body after body, the bodies as they are meant; negative when CGAL refuses one.
double CgalUnionVolume(int64_t n)
{
    ExactMesh united;
    for (int64_t b = 0; b < n; ++b) {
        MStlBase body;
        benchmeshes::Build(body, BodySoup(b, Side(n), false));
        ExactMesh next;
        benchmeshes::CopyToCgal<ExactMesh, Epeck::Point_3>(body, next);
        if (b == 0) {
            united = next;
            continue;
        }
        ExactMesh out;
        if (!CGAL::Polygon_mesh_processing::corefine_and_compute_union(united, next, out))
            return -1;
        united = std::move(out);
    }
    return CGAL::to_double(CGAL::Polygon_mesh_processing::volume(united));
}

// The whole automatic repair (application defaults) of a small block of the bodies as the
// file has them, judged by the volume of CGAL's union of the bodies as they are meant: the
// repair must keep every body and every cavity. Timed beside CGAL's unions.
void BM_OverlappingBodiesRepairVsCgal(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const auto a = std::chrono::steady_clock::now();
    const double cgal = CgalUnionVolume(n);
    const double cgalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    if (cgal <= 0) {
        state.SkipWithError("CGAL could not unite the bodies");
        return;
    }
    std::vector<int32_t> soup;
    for (int64_t b = 0; b < n; ++b) {
        const std::vector<int32_t> body = BodySoup(b, Side(n), true);
        soup.insert(soup.end(), body.begin(), body.end());
    }
    double volume = 0, area = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase mesh;
        benchmeshes::Build(mesh, soup);
        AutomaticFixTarget target;
        ResetToApplicationDefaults(target.ownProfile);
        target.mesh = &mesh;
        state.ResumeTiming();
        RunAutomaticFix(target);
        state.PauseTiming();
        volume = mesh.GetProperties().GetStatistics().volume;
        area = mesh.GetProperties().GetStatistics().area;
        state.ResumeTiming();
    }
    // Within what moving the whole surface by one grid unit sweeps.
    if (std::fabs(volume - cgal) > area) {
        state.SkipWithError("the repair's volume is not that of the union of the bodies");
        return;
    }
    state.counters["volume_vs_cgal"] = volume / cgal - 1;
    state.counters["cgal_union_s"] = cgalSeconds;
}

} // namespace

BENCHMARK(BM_HollowPartOurs)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_OverlappingBodiesRepairVsCgal)->Arg(8)->Arg(27)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_OverlappingBodiesOurs)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_OverlappingBodiesAdmesh)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
