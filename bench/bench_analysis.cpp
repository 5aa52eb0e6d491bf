// The mesh analysis as the part list and the analysis page ask it (the application's
// default profile: inverted normals, bad edges, near bad edges, holes, shells, noise shells)
// of a 2M-triangle torus with 1000 holes, from the binary STL file, against admesh's
// library on the same file (stl_open, stl_check_facets_exact, stl_check_facets_nearby).
// Both must find the 1000 holes' bad edges before timing. Then the hole classification of
// one open border of 25k to 100k points, whose time must grow linearly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
extern "C" {
#include <admesh/stl.h>
}
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/holes/HoleContourAnalysis.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

constexpr int kHoles = 1000;

struct HoledTorusFile : benchmeshes::TempStlFile {
    void Make(int64_t n)
    {
        if (made == n)
            return;
        std::vector<int32_t> soup = benchmeshes::TorusSoup(n, false);
        // 1000 single triangles left out, spread evenly and never neighbours.
        const int64_t count = int64_t(soup.size() / 9);
        std::vector<int32_t> kept;
        kept.reserve(soup.size());
        const int64_t step = count / kHoles;
        for (int64_t t = 0; t < count; ++t)
            if (t % step != step / 2 || t / step >= kHoles)
                kept.insert(kept.end(), soup.begin() + t * 9, soup.begin() + t * 9 + 9);
        Write("analysis", kept);
        made = n;
    }
};

HoledTorusFile& File(int64_t n)
{
    // Destroyed at exit, which removes the file.
    static HoledTorusFile file;
    file.Make(n);
    return file;
}

struct OurFigures {
    int32_t badEdges = 0, holes = 0, inverted = 0, noise = 0;
};

OurFigures AnalyseOurs(const HoledTorusFile& f)
{
    std::unique_ptr<MStlBase> read = benchmeshes::ReadStlFile(f.wpath);
    MStlBase& mesh = *read;
    MStlBaseOperatorFixerProfile profile;
    ResetToApplicationDefaults(profile);
    MStlAnalyser& a = GetMeshAnalyser(&mesh);
    a.profile = &profile;
    OurFigures r;
    r.inverted = a.GetInvertedNormalsCount();
    a.UpdateBadEdgeCounts();
    r.badEdges = a.badEdges;
    a.UpdateNearBadEdges();
    r.holes = a.GetHolesCount();
    benchmark::DoNotOptimize(MStlShellManager::GetShellCount(MStlShellManager::Get(&mesh)));
    r.noise = a.GetNoiseShellsCount();
    return r;
}

void AnalyseAdmesh(stl_file& stl, const HoledTorusFile& f)
{
    std::memset(&stl, 0, sizeof stl);
    stl_open(&stl, const_cast<char*>(f.path.c_str()));
    if (stl.error)
        return;
    stl_check_facets_exact(&stl);
    // The fix profile's stitch distance (0.025 mm) as admesh's nearby tolerance.
    stl_check_facets_nearby(&stl, 0.025f);
}

void BM_AnalysisOurs(benchmark::State& state)
{
    const HoledTorusFile& f = File(state.range(0));
    const OurFigures check = AnalyseOurs(f);
    state.counters["bad_edges"] = check.badEdges;
    state.counters["holes"] = check.holes;
    if (check.badEdges != 3 * kHoles || check.holes != kHoles || check.inverted != 0) {
        char message[128];
        std::snprintf(message, sizeof message, "the analysis does not find the holes: bad edges %d, holes %d, inverted %d",
                      check.badEdges, check.holes, check.inverted);
        state.SkipWithError(message);
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(AnalyseOurs(f));
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(f.triangles) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnalysisAdmesh(benchmark::State& state)
{
    const HoledTorusFile& f = File(state.range(0));
    {
        stl_file stl;
        AnalyseAdmesh(stl, f);
        const bool ok = !stl.error && stl.stats.connected_facets_3_edge < stl.stats.number_of_facets;
        stl_close(&stl);
        if (!ok) {
            state.SkipWithError("admesh does not find the holes");
            return;
        }
    }
    for (auto _ : state) {
        stl_file stl;
        AnalyseAdmesh(stl, f);
        state.PauseTiming();
        stl_close(&stl);
        state.ResumeTiming();
    }
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(f.triangles) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A wavy ring of n points as one border contour, classified for self-crossing and facing.
void BM_ClassifyOpenBorder(benchmark::State& state)
{
    const int n = int(state.range(0));
    MStlBase mesh;
    MStlSurfaceBorder border(&mesh);
    MStlSurfaceBorderContour* contour = border.AddContour();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = 1000000 * (1 + 0.05 * std::sin(50 * a));
        contour->AppendPoint(mesh.AddPoint(int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a))),
                                           int32_t(std::lround(1000 * std::sin(7 * a)))));
    }
    contour->SetClosed(true);
    for (auto _ : state) {
        HoleContourAnalysis classifier;
        classifier.contour = contour;
        classifier.flags = HoleContourAnalysis::TEST_SELF_INTERSECTION | HoleContourAnalysis::TEST_FACING;
        classifier.Run();
        if (classifier.selfIntersecting)
            state.SkipWithError("a simple ring reported as crossing itself");
    }
    state.SetComplexityN(n);
    state.counters["ns_per_point"] = benchmark::Counter(double(n) * double(state.iterations()) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_AnalysisOurs)->Arg(2000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalysisAdmesh)->Arg(2000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClassifyOpenBorder)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
