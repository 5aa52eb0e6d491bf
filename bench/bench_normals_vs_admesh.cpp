// Normal fixing of a torus with 50 turned-over discs, from the binary STL file to a
// consistently outward mesh: ours (read, then the repair's normals step: edge-based shell
// agreement plus group volume, the application's default tolerances) against admesh's
// library on the same file (stl_open, stl_check_facets_exact, stl_fix_normal_directions, stl_calculate_volume).
// Before timing, both results must pass one orientation check: every edge used once each
// way (ours also with a positive volume; admesh_outward tells whether admesh's is), and they
// must agree triangle by triangle on which way each faces (up to turning the whole over).
// Counter: ns per triangle.
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

struct FlippedTorusFile : benchmeshes::TempStlFile {
    void Make(int64_t n)
    {
        if (made == n)
            return;
        const int v = 500;
        const int u = int(n / (2 * v));
        std::vector<int32_t> soup = benchmeshes::TorusSoup(n, false);
        // 50 discs of radius 6 quads, spread over the torus, turned over.
        for (int d = 0; d < 50; ++d) {
            const int ci = (d * u) / 50, cj = (d * 37) % v;
            for (int i = ci - 6; i <= ci + 6; ++i)
                for (int j = cj - 6; j <= cj + 6; ++j) {
                    if ((i - ci) * (i - ci) + (j - cj) * (j - cj) > 36)
                        continue;
                    const int64_t quad = int64_t((i + u) % u) * v + (j + v) % v;
                    for (int t = 0; t < 2; ++t) {
                        int32_t* tri = &soup[size_t((quad * 2 + t) * 9)];
                        for (int k = 0; k < 3; ++k)
                            std::swap(tri[3 + k], tri[6 + k]);
                    }
                }
        }
        Write("normals", soup);
        made = n;
    }
};

FlippedTorusFile& File(int64_t n)
{
    // Destroyed at exit, which removes the file.
    static FlippedTorusFile file;
    file.Make(n);
    return file;
}

std::unique_ptr<MStlBase> ReadOurs(const FlippedTorusFile& f)
{
    return benchmeshes::ReadStlFile(f.wpath);
}

void FixOurs(MStlBase& mesh)
{
    MStlBaseOperatorFixerProfile profile;
    ResetToApplicationDefaults(profile);
    MStlBaseOperatorFixNormals fixer;
    fixer.mesh = &mesh;
    fixer.steps |= MStlBaseOperatorFixNormals::EDGE_BASED | MStlBaseOperatorFixNormals::GROUP_VOLUME;
    fixer.edgeDistance = profile.normals.tolerances.distance;
    fixer.edgeDelta = profile.normals.tolerances.delta;
    fixer.edgeAngle = std::trunc(double(profile.normals.tolerances.angle));
    fixer.edgeIterations = profile.normals.tolerances.iterations;
    fixer.raycastSamples = uint32_t(profile.normals.raycast.samples);
    fixer.Run();
}

// Every triangle side has a neighbour running it the other way, and the volume is positive.
bool Oriented(MStlBase& mesh, int64_t* inconsistent = nullptr, double* signedVolume = nullptr)
{
    double volume = 0;
    bool consistent = true;
    MStlTriangleCursor cursor(&mesh);
    int64_t bad = 0;
    while (MStlTriangle* t = cursor.Take()) {
        for (int k = 0; k < 3; ++k)
            bad += t->GetConsistentNeighbourAcrossEdge(k) ? 0 : 1;
        t->CalculateNormal();
        volume += t->GetSignedVolumeAbove(0);
    }
    consistent = bad == 0;
    if (inconsistent)
        *inconsistent = bad;
    if (signedVolume)
        *signedVolume = volume;
    return consistent && volume > 0;
}

bool AdmeshOriented(stl_file& stl, int64_t* inconsistent, double* volume)
{
    MStlBase mesh;
    for (int i = 0; i < stl.stats.number_of_facets; ++i) {
        int32_t c[3][3];
        for (int k = 0; k < 3; ++k) {
            c[k][0] = int32_t(std::lround(double(stl.facet_start[i].vertex[k].x) * 10000));
            c[k][1] = int32_t(std::lround(double(stl.facet_start[i].vertex[k].y) * 10000));
            c[k][2] = int32_t(std::lround(double(stl.facet_start[i].vertex[k].z) * 10000));
        }
        mesh.AddTriangle(c[0], c[1], c[2]);
    }
    return Oriented(mesh, inconsistent, volume);
}

void OpenAndFixAdmesh(stl_file& stl, const FlippedTorusFile& f)
{
    std::memset(&stl, 0, sizeof stl);
    stl_open(&stl, const_cast<char*>(f.path.c_str()));
    if (stl.error)
        return;
    stl_check_facets_exact(&stl);
    stl_fix_normal_directions(&stl);
    // Its direction fix keeps the first facet's side; the volume step turns an inside-out
    // result over.
    stl_calculate_volume(&stl);
    if (stl.stats.volume < 0)
        stl_reverse_all_facets(&stl);
}

// Whether every triangle faces the same way in both results, or every one the other way
// (admesh may keep the inside-out side). Both keep the file's triangles in the file's
// order, so the i-th triangles are the same one; null when they agree.
const char* CompareFacing(MStlBase& ours, const stl_file& stl)
{
    if (int64_t(ours.CountTriangles()) != int64_t(stl.stats.number_of_facets))
        return "ours and admesh keep different numbers of triangles";
    MStlTriangleCursor cursor(&ours);
    int64_t same = 0, other = 0;
    for (int i = 0; i < stl.stats.number_of_facets; ++i) {
        const MStlTriangle* t = cursor.Take();
        double a[3][3], b[3][3];
        for (int k = 0; k < 3; ++k) {
            a[k][0] = t->points[k]->x, a[k][1] = t->points[k]->y, a[k][2] = t->points[k]->z;
            b[k][0] = stl.facet_start[i].vertex[k].x, b[k][1] = stl.facet_start[i].vertex[k].y;
            b[k][2] = stl.facet_start[i].vertex[k].z;
        }
        auto normal = [](const double c[3][3], double n[3]) {
            const double u[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
            const double v[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
            n[0] = u[1] * v[2] - u[2] * v[1], n[1] = u[2] * v[0] - u[0] * v[2], n[2] = u[0] * v[1] - u[1] * v[0];
        };
        double na[3], nb[3];
        normal(a, na);
        normal(b, nb);
        const double dot = na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2];
        same += dot > 0 ? 1 : 0;
        other += dot < 0 ? 1 : 0;
    }
    if (same + other != int64_t(stl.stats.number_of_facets))
        return "ours and admesh keep different triangles";
    return same == 0 || other == 0 ? nullptr : "ours and admesh turn different triangles";
}

void BM_NormalsOurs(benchmark::State& state)
{
    const FlippedTorusFile& f = File(state.range(0));
    {
        std::unique_ptr<MStlBase> mesh = ReadOurs(f);
        FixOurs(*mesh);
        if (!Oriented(*mesh)) {
            state.SkipWithError("our result is not consistently outward");
            return;
        }
        stl_file stl;
        OpenAndFixAdmesh(stl, f);
        const char* disagreement = stl.error ? "admesh cannot read the file" : CompareFacing(*mesh, stl);
        stl_close(&stl);
        if (disagreement) {
            state.SkipWithError(disagreement);
            return;
        }
    }
    double reading = 0, fixing = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        std::unique_ptr<MStlBase> mesh = ReadOurs(f);
        const auto b = std::chrono::steady_clock::now();
        FixOurs(*mesh);
        const auto c = std::chrono::steady_clock::now();
        reading += std::chrono::duration<double>(b - a).count();
        fixing += std::chrono::duration<double>(c - b).count();
        benchmark::DoNotOptimize(mesh.get());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    // The share of reading the file in the whole.
    state.counters["read_share"] = reading / (reading + fixing);
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(f.triangles) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NormalsAdmesh(benchmark::State& state)
{
    const FlippedTorusFile& f = File(state.range(0));
    {
        stl_file stl;
        OpenAndFixAdmesh(stl, f);
        int64_t inconsistent = 0;
        double volume = 0;
        const bool outward = !stl.error && AdmeshOriented(stl, &inconsistent, &volume);
        stl_close(&stl);
        // Its side of the surface comes from its own volume figure; counted, not required.
        state.counters["admesh_outward"] = outward ? 1 : 0;
        if (stl.error || inconsistent != 0) {
            char message[160];
            std::snprintf(message, sizeof message, "admesh's result is not consistently outward: %lld sides, volume %g",
                          (long long)inconsistent, volume);
            state.SkipWithError(message);
            return;
        }
    }
    for (auto _ : state) {
        stl_file stl;
        OpenAndFixAdmesh(stl, f);
        state.PauseTiming();
        stl_close(&stl);
        state.ResumeTiming();
    }
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(f.triangles) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Both run for several seconds a size: a process's first runs wait on memory the system has
// not handed out before, which would otherwise weigh on the smallest size most.
BENCHMARK(BM_NormalsOurs)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4);
BENCHMARK(BM_NormalsAdmesh)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4);
