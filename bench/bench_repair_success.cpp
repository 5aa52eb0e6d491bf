// How often the full repair turns a broken mesh into a sound solid: our automatic repair
// sequence with the application's default profile against admesh's library full repair
// (exact, nearby, unconnected, fill holes, normal directions and values), on the meshes
// bench/make_broken_meshes.py writes from its fixed seed: five classes (holes, flipped
// patches, duplicates, zero-area slivers at creases, self-overlaps), 20 meshes each of 10k
// to 200k triangles, in the program's temporary folder.
//
// One checker judges both results after reading them into our mesh the same way: closed and
// manifold (every edge once each way), outward (every connected body of positive volume),
// no duplicate and no zero-area triangle, no exact self-intersection. Counters per class:
// success_rate (the share of meshes that pass), fail_<criterion> (meshes failing it) and
// ns_per_triangle of the repair alone.
//
// Smaller sets: CORVAN_BROKEN_COUNT (meshes per class), CORVAN_BROKEN_MIN and
// CORVAN_BROKEN_MAX (triangles). At the end a table gives each class's success rate and
// time per triangle for ours beside admesh's, and the undone steps of ours.
//
// BM_DuplicateStepShare: the share of the sequence's time that the duplicate-face step
// takes on a 1M-triangle torus with 5 % copied and 5 % turned-over faces.
//
// BM_JudgeMeasure: the judge's measure of a sound 1M-triangle torus and its crossing proof.
//
// BM_IdleStepLookAhead: on a sound 1M-triangle torus, the mesh copy a judged step that
// changes nothing used to take, beside the look aheads that now leave such a step out.
#include <benchmark/benchmark.h>

#ifdef _OPENMP
#include <omp.h>
#endif
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>
extern "C" {
#include <admesh/stl.h>
}
#include "BenchFolder.h"
#include "StlBenchMeshes.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/modelling/ModellingServices.h"
#include "kernel/reduction/ReductionServices.h"
#include "kernel/repair/sharp/MLocalOperation.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/repair/fixes/DuplicateFaceRemoval.h"

extern char** environ;

namespace {

const char* const kClasses[] = {"holes", "flips", "duplicates", "slivers", "overlaps"};

std::string Setting(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string(fallback);
}

int MeshesPerClass()
{
    return std::max(0, std::atoi(Setting("CORVAN_BROKEN_COUNT", "20").c_str()));
}

// Runs the generator once; false when it failed.
bool GenerateMeshes(const std::string& folder)
{
    const std::string script = std::string(CORVAN_BENCH_SOURCE_DIR) + "/make_broken_meshes.py";
    const std::string count = std::to_string(MeshesPerClass());
    const std::string low = Setting("CORVAN_BROKEN_MIN", "10000");
    const std::string high = Setting("CORVAN_BROKEN_MAX", "200000");
    std::vector<std::string> args = {"/usr/bin/python3", script, folder, "--count", count, "--min", low, "--max", high};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The meshes' folder, filled on first use; empty when the generator failed.
const std::string& MeshFolder()
{
    static const std::string folder = [] {
        const std::string path = benchfolder::Folder("repair_success").Path();
        return GenerateMeshes(path) ? path : std::string();
    }();
    return folder;
}

std::string MeshPath(int cls, int number)
{
    char name[64];
    std::snprintf(name, sizeof name, "/%s_%02d.stl", kClasses[cls], number);
    return MeshFolder() + name;
}

struct Verdict {
    bool closed = true;
    bool outward = true;
    bool noDuplicates = true;
    bool noZeroArea = true;
    bool noCrossing = true;
    bool Ok() const { return closed && outward && noDuplicates && noZeroArea && noCrossing; }
};

int Find(std::vector<int>& parent, int i)
{
    while (parent[size_t(i)] != i)
        i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

// Adds the triangle by its corners' positions; a triangle whose corners are not three
// distinct positions is kept as a failure of the zero-area criterion.
void AddJudged(MStlBase& mesh, const int32_t c[3][3], bool& coincident)
{
    if (!mesh.AddTriangle(c[0], c[1], c[2]))
        coincident = true;
}

// The one checker of both sides.
Verdict Judge(MStlBase& mesh, bool coincident)
{
    Verdict v;
    v.noZeroArea = !coincident;
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
    if (tris.empty()) {
        v.closed = v.outward = false;
        return v;
    }
    struct PairHash {
        size_t operator()(const std::pair<const MStlPoint*, const MStlPoint*>& p) const
        {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    std::unordered_map<std::pair<const MStlPoint*, const MStlPoint*>, std::vector<int>, PairHash> edges;
    edges.reserve(tris.size() * 3);
    std::map<std::array<const MStlPoint*, 3>, int> corners;
    for (size_t i = 0; i < tris.size(); ++i) {
        MStlTriangle* t = tris[i];
        if (MrtCollinear(t->points[0], t->points[1], t->points[2]))
            v.noZeroArea = false;
        std::array<const MStlPoint*, 3> key = {t->points[0], t->points[1], t->points[2]};
        std::sort(key.begin(), key.end());
        if (++corners[key] > 1)
            v.noDuplicates = false;
        for (int k = 0; k < 3; ++k)
            edges[{t->points[k], t->points[(k + 1) % 3]}].push_back(int(i));
    }
    // Bodies: triangles joined across their edges.
    std::vector<int> parent(tris.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto& [e, users] : edges) {
        auto r = edges.find({e.second, e.first});
        if (users.size() != 1 || r == edges.end() || r->second.size() != 1) {
            v.closed = false;
            continue;
        }
        parent[size_t(Find(parent, users[0]))] = Find(parent, r->second[0]);
    }
    std::unordered_map<int, double> volume;
    for (size_t i = 0; i < tris.size(); ++i) {
        const MStlTriangle* t = tris[i];
        const double a[3] = {double(t->points[0]->x), double(t->points[0]->y), double(t->points[0]->z)};
        const double b[3] = {double(t->points[1]->x), double(t->points[1]->y), double(t->points[1]->z)};
        const double c[3] = {double(t->points[2]->x), double(t->points[2]->y), double(t->points[2]->z)};
        volume[Find(parent, int(i))] += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                                        a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    for (const auto& [body, six] : volume)
        if (!(six > 0))
            v.outward = false;
    MrtOperandSet set;
    set.AddMesh(&mesh, true, false);
    MrtOperatorMarkIntersections marker;
    marker.SetOperandSet(&set);
    marker.SetProgressEnabled(false);
    if (marker.Execute() != MrtOperatorBoolean::kDone || marker.GetMarkedCount() != 0)
        v.noCrossing = false;
#ifdef _OPENMP
    // The check's threads would otherwise spin on for a while, on the cores the next timed
    // repair wants.
    omp_pause_resource_all(omp_pause_soft);
#endif
    return v;
}

// The figures of every row, for the table printed at the end.
struct Row {
    double rate = -1, nsPerTriangle = 0;
};
struct Summary {
    std::map<std::string, std::array<Row, 2>> classes; // ours, admesh
    std::map<std::string, int> undone;                  // "class: step" -> meshes
    ~Summary()
    {
        if (classes.empty())
            return;
        std::printf("\n%-11s %12s %12s %14s %14s\n", "class", "ours", "admesh", "ours ns/tri", "admesh ns/tri");
        for (const auto& [name, rows] : classes) {
            std::printf("%-11s", name.c_str());
            for (const Row& r : rows)
                r.rate < 0 ? std::printf(" %12s", "-") : std::printf(" %11.0f%%", 100 * r.rate);
            for (const Row& r : rows)
                r.rate < 0 ? std::printf(" %14s", "-") : std::printf(" %14.0f", r.nsPerTriangle);
            std::printf("\n");
        }
        for (const auto& [what, meshes] : undone)
            std::printf("undone: %s on %d meshes\n", what.c_str(), meshes);
    }
};
Summary g_summary;

struct Tally {
    int meshes = 0, passed = 0;
    int closed = 0, outward = 0, duplicates = 0, zeroArea = 0, crossing = 0;
    double repairSeconds = 0;
    double triangles = 0;

    void Add(const Verdict& v)
    {
        ++meshes;
        passed += v.Ok();
        closed += !v.closed;
        outward += !v.outward;
        duplicates += !v.noDuplicates;
        zeroArea += !v.noZeroArea;
        crossing += !v.noCrossing;
    }
    void Report(benchmark::State& state, const char* cls, int side) const
    {
        Row& row = g_summary.classes[cls][size_t(side)];
        row.rate = meshes ? double(passed) / meshes : 0.0;
        row.nsPerTriangle = triangles > 0 ? repairSeconds * 1e9 / triangles : 0.0;
        state.counters["meshes"] = meshes;
        state.counters["success_rate"] = meshes ? double(passed) / meshes : 0.0;
        state.counters["fail_closed"] = closed;
        state.counters["fail_outward"] = outward;
        state.counters["fail_duplicate"] = duplicates;
        state.counters["fail_zero_area"] = zeroArea;
        state.counters["fail_crossing"] = crossing;
        state.counters["ns_per_triangle"] = triangles > 0 ? repairSeconds * 1e9 / triangles : 0.0;
    }
};


double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// With `remesher` the local remesh toolkit serves the sharp-triangle filter's edge
// collapses and cap removals, as in the program.
void RunRepairSuccessOurs(benchmark::State& state, bool remesher)
{
    const int cls = int(state.range(0));
    state.SetLabel(kClasses[cls]);
    if (MeshFolder().empty()) {
        state.SkipWithError("the broken meshes could not be generated");
        return;
    }
    RegisterModellingServices(true);
    InstallLocalOperations(remesher ? CreateRemesherLocalOperations() : nullptr);
    if (std::strcmp(kClasses[cls], "holes") == 0 && !GetHoleFillerCreators().borderFiller) {
        state.SkipWithError("skipped: no planar hole filler is registered");
        return;
    }
    for (auto _ : state) {
        Tally tally;
        for (int i = 0; i < MeshesPerClass(); ++i) {
            const std::string path = MeshPath(cls, i);
            std::unique_ptr<MStlBase> mesh = benchmeshes::ReadStlFile(std::wstring(path.begin(), path.end()));
            tally.triangles += mesh->CountTriangles();
            AutomaticFixTarget target;
            ResetToApplicationDefaults(target.ownProfile);
            target.mesh = mesh.get();
            const auto a = std::chrono::steady_clock::now();
            const AutomaticFixReport report = RunAutomaticFix(target);
            tally.repairSeconds += Seconds(a, std::chrono::steady_clock::now());
            state.PauseTiming();
            if (!remesher)
                for (const UndoneFixStep& u : report.undoneSteps) {
                    const std::wstring step = AutomaticFixStepName(u.step);
                    ++g_summary.undone[std::string(kClasses[cls]) + ": " + std::string(step.begin(), step.end()) + " (loss " + std::to_string(int(u.loss)) + ")"];
                }
            // The repaired mesh as a file would give it back: points merged by position.
            MStlBase judged;
            bool coincident = false;
            mesh->ForEachTriangle([&](MStlTriangle* t) {
                int32_t c[3][3];
                for (int k = 0; k < 3; ++k) {
                    c[k][0] = t->points[k]->x;
                    c[k][1] = t->points[k]->y;
                    c[k][2] = t->points[k]->z;
                }
                AddJudged(judged, c, coincident);
            });
            tally.Add(Judge(judged, coincident));
            state.ResumeTiming();
        }
        state.PauseTiming();
        if (!remesher)
            tally.Report(state, kClasses[cls], 0);
        else
            tally.Report(state, (std::string(kClasses[cls]) + "+remesh").c_str(), 0);
        state.ResumeTiming();
    }
}

void BM_RepairSuccessOurs(benchmark::State& state)
{
    RunRepairSuccessOurs(state, false);
}

void BM_RepairSuccessOursRemesher(benchmark::State& state)
{
    RunRepairSuccessOurs(state, true);
    InstallLocalOperations(nullptr);
}

void BM_RepairSuccessAdmesh(benchmark::State& state)
{
    const int cls = int(state.range(0));
    state.SetLabel(kClasses[cls]);
    if (MeshFolder().empty()) {
        state.SkipWithError("the broken meshes could not be generated");
        return;
    }
    for (auto _ : state) {
        Tally tally;
        for (int i = 0; i < MeshesPerClass(); ++i) {
            std::string path = MeshPath(cls, i);
            stl_file stl;
            std::memset(&stl, 0, sizeof stl);
            const auto a = std::chrono::steady_clock::now();
            stl_open(&stl, path.data());
            if (!stl.error) {
                // Everything its command line's default run does, with two nearby passes.
                stl_repair(&stl, 1, 1, 0, 0.0f, 0, 0.0f, 1, 2, 1, 1, 1, 1, 0, 0);
                stl_calculate_volume(&stl);
                if (stl.stats.volume < 0)
                    stl_reverse_all_facets(&stl);
            }
            tally.repairSeconds += Seconds(a, std::chrono::steady_clock::now());
            state.PauseTiming();
            MStlBase judged;
            bool coincident = false;
            if (!stl.error) {
                tally.triangles += stl.stats.number_of_facets;
                for (int f = 0; f < stl.stats.number_of_facets; ++f) {
                    int32_t c[3][3];
                    for (int k = 0; k < 3; ++k) {
                        c[k][0] = int32_t(std::lround(double(stl.facet_start[f].vertex[k].x) * 10000));
                        c[k][1] = int32_t(std::lround(double(stl.facet_start[f].vertex[k].y) * 10000));
                        c[k][2] = int32_t(std::lround(double(stl.facet_start[f].vertex[k].z) * 10000));
                    }
                    AddJudged(judged, c, coincident);
                }
            }
            stl_close(&stl);
            tally.Add(Judge(judged, coincident));
            state.ResumeTiming();
        }
        state.PauseTiming();
        tally.Report(state, kClasses[cls], 1);
        state.ResumeTiming();
    }
}

// The duplicate-face step against the whole sequence on one large part.
void BM_DuplicateStepShare(benchmark::State& state)
{
    const int64_t wanted = state.range(0);
    std::vector<int32_t> soup = benchmeshes::TorusSoup(int64_t(double(wanted) / 1.1), false);
    const size_t faces = soup.size() / 9;
    std::vector<int32_t> broken;
    broken.reserve(soup.size() * 11 / 10 + 18);
    uint64_t seed = 196;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 33;
    };
    for (size_t f = 0; f < faces; ++f) {
        const int32_t* t = &soup[f * 9];
        broken.insert(broken.end(), t, t + 9);
        const uint64_t r = next() % 20;
        if (r == 0)
            broken.insert(broken.end(), t, t + 9);
        else if (r == 1) {
            const int32_t turned[9] = {t[0], t[1], t[2], t[6], t[7], t[8], t[3], t[4], t[5]};
            broken.insert(broken.end(), turned, turned + 9);
        }
    }
    RegisterModellingServices(true);
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase alone, whole;
        benchmeshes::Build(alone, broken);
        benchmeshes::Build(whole, broken);
        state.ResumeTiming();
        const auto a = std::chrono::steady_clock::now();
        RemoveDuplicateFaces(alone);
        const double step = Seconds(a, std::chrono::steady_clock::now());
        AutomaticFixTarget target;
        ResetToApplicationDefaults(target.ownProfile);
        target.mesh = &whole;
        const auto b = std::chrono::steady_clock::now();
        const AutomaticFixReport report = RunAutomaticFix(target);
        const double sequence = Seconds(b, std::chrono::steady_clock::now());
        state.counters["triangles"] = double(broken.size() / 9);
        state.counters["duplicate_step_s"] = step;
        state.counters["sequence_s"] = sequence;
        state.counters["share"] = sequence > 0 ? step / sequence : 0.0;
        state.counters["sound"] = report.result.Sound();
    }
}

// What a judged step that finds nothing to mend cost before it was left out (the copy of
// the mesh kept to go back to) against the look ahead that now finds it idle, on a sound
// 1M-triangle torus.
void BM_IdleStepLookAhead(benchmark::State& state)
{
    const std::vector<int32_t> soup = benchmeshes::TorusSoup(state.range(0), false);
    double copy = 0, holes = 0, sharp = 0;
    bool idle = true;
    uint32_t triangles = 0;
    for (auto _ : state) {
        // A fresh part each time: nothing it derives is cached yet.
        MStlBase mesh;
        benchmeshes::Build(mesh, soup);
        triangles = mesh.CountTriangles();
        AutomaticFixTarget target;
        ResetToApplicationDefaults(target.ownProfile);
        target.mesh = &mesh;
        auto a = std::chrono::steady_clock::now();
        {
            MStlBase before;
            before.CopyFrom(mesh);
        }
        auto b = std::chrono::steady_clock::now();
        copy += Seconds(a, b);
        idle = HoleFillingFindsNothing(target) && idle;
        a = std::chrono::steady_clock::now();
        holes += Seconds(b, a);
        idle = SharpTrianglesFindNothing(target) && idle;
        sharp += Seconds(a, std::chrono::steady_clock::now());
    }
    const double n = double(state.iterations());
    state.counters["triangles"] = double(triangles);
    state.counters["copy_ms"] = copy * 1e3 / n;
    state.counters["holes_look_ms"] = holes * 1e3 / n;
    state.counters["sharp_look_ms"] = sharp * 1e3 / n;
    state.counters["idle"] = idle;
}

// The judge's measure of a sound 1M-triangle torus, as the repair takes it of its input: the
// proof that no two triangles cross, and the whole measure (counts, bodies and the proof);
// and the measure after a step that touched every thousandth triangle (their pairs alone
// proved apart).
// Best of the iterations, as the machine's other load only ever adds to a run.
void BM_JudgeMeasure(benchmark::State& state)
{
    MStlBase mesh;
    benchmeshes::Build(mesh, benchmeshes::TorusSoup(state.range(0), false));
    mesh.SetKeepFans(true);
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
    std::vector<const MStlTriangle*> touched;
    for (size_t i = 0; i < tris.size(); i += 1000)
        touched.push_back(tris[i]);
    const MeshSoundness checked = MeasureSoundness(mesh);
    const MeshSoundness local = MeasureSoundness(mesh, false, true, &touched);
    if (!ProvablyFreeOfCrossings(tris) || !checked.Sound() || !local.Sound()) {
        state.SkipWithError("the torus is not measured sound");
        return;
    }
    double proof = 1e30, measure = 1e30, after = 1e30;
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ProvablyFreeOfCrossings(tris));
        auto b = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MeasureSoundness(mesh).edges);
        auto c = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MeasureSoundness(mesh, false, true, &touched).edges);
        proof = std::min(proof, Seconds(a, b));
        measure = std::min(measure, Seconds(b, c));
        after = std::min(after, Seconds(c, std::chrono::steady_clock::now()));
    }
    state.counters["triangles"] = double(tris.size());
    state.counters["proof_ms"] = proof * 1e3;
    state.counters["measure_ms"] = measure * 1e3;
    state.counters["after_step_ms"] = after * 1e3;
}

} // namespace

BENCHMARK(BM_RepairSuccessOurs)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RepairSuccessOursRemesher)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RepairSuccessAdmesh)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleStepLookAhead)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicateStepShare)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_JudgeMeasure)->Arg(1000000)->Iterations(7)->Unit(benchmark::kMillisecond);
