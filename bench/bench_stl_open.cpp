// Opening a binary STL file into standard storage (points merged, fans: neighbours usable)
// against admesh's library on the same file (stl_open + stl_check_facets_exact, its exact
// neighbour matching). Before anything is timed, both results are checked: points against
// an independent count of distinct corners, open edges and shells against each other.
// Counters: ns per triangle (wall clock, and CPU time of the opening thread, the fairer
// figure on a busy machine), peak bytes per triangle (resident set growth while opening),
// and the time to destroy the result in percent of the time to open it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>
extern "C" {
#include <admesh/stl.h>
}
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// CPU time of this thread: on a busy machine the fairer comparison.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Resident set and its peak (kB) from /proc; the peak is reset before each open.
int64_t StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atoll(line.c_str() + n);
    return 0;
}

void ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct UnionFind {
    std::vector<uint32_t> parent;
    explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
    uint32_t Find(uint32_t a)
    {
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    }
    void Join(uint32_t a, uint32_t b) { parent[Find(a)] = Find(b); }
    size_t Roots()
    {
        size_t n = 0;
        for (uint32_t i = 0; i < parent.size(); ++i)
            n += Find(i) == i;
        return n;
    }
};

struct Figures {
    int64_t triangles = 0, points = 0, openEdges = 0, shells = 0;
};

// Through the fans: an edge with no other triangle on it is open; triangles sharing an
// edge are in one shell.
Figures Measure(MStlBase& mesh)
{
    Figures f;
    f.points = mesh.CountPoints();
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    f.triangles = int64_t(all.size());
    uint32_t maxIndex = 0;
    for (MStlTriangle* t : all)
        maxIndex = std::max(maxIndex, t->index);
    std::vector<uint32_t> number(size_t(maxIndex) + 1);
    for (uint32_t i = 0; i < all.size(); ++i)
        number[all[i]->index] = i;
    UnionFind shells(all.size());
    for (MStlTriangle* t : all)
        for (int k = 0; k < 3; ++k) {
            MStlPoint* a = t->points[k];
            MStlPoint* b = t->points[(k + 1) % 3];
            bool shared = false;
            for (uint32_t i = 0; i < a->fanCount; ++i) {
                MStlTriangle* o = a->fan[i];
                if (o != t && o->CornerOf(b) >= 0) {
                    shared = true;
                    shells.Join(number[t->index], number[o->index]);
                }
            }
            f.openEdges += !shared;
        }
    f.shells = int64_t(shells.Roots());
    return f;
}

Figures MeasureAdmesh(stl_file& stl)
{
    Figures f;
    const int n = stl.stats.number_of_facets;
    f.triangles = n;
    UnionFind shells(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const int o = stl.neighbors_start[i].neighbor[k];
            if (o < 0)
                ++f.openEdges;
            else
                shells.Join(uint32_t(i), uint32_t(o));
        }
    f.shells = int64_t(shells.Roots());
    stl_generate_shared_vertices(&stl);
    f.points = stl.stats.shared_vertices;
    return f;
}

struct TorusFile {
    int64_t triangles = 0;
    std::string path;
    std::wstring wpath;
    int64_t distinctCorners = 0;

    ~TorusFile()
    {
        if (!path.empty())
            unlink(path.c_str());
    }

    void Make(int64_t n)
    {
        if (n == triangles)
            return;
        if (!path.empty())
            unlink(path.c_str());
        triangles = n;
        path = benchmeshes::TempPath("benchstlopen");
        wpath.assign(path.begin(), path.end());
        // Millimetres as floats, as any program writes them.
        const std::vector<int32_t> soup = benchmeshes::TorusSoup(n, false);
        std::vector<unsigned char> bytes(84 + 50 * (soup.size() / 9), 0);
        std::memset(bytes.data(), ' ', 80);
        const uint32_t count = uint32_t(soup.size() / 9);
        std::memcpy(bytes.data() + 80, &count, 4);
        std::vector<std::array<int32_t, 3>> corners;
        corners.reserve(soup.size() / 3);
        for (size_t t = 0; t < count; ++t) {
            unsigned char* r = bytes.data() + 84 + 50 * t;
            int32_t c[9] = {};
            for (int i = 0; i < 9; ++i) {
                const float v = float(soup[9 * t + size_t(i)] / 10000.0);
                std::memcpy(r + 12 + 4 * i, &v, 4);
                StlFileToInternal(double(v) * 10000.0, c[i]);
            }
            auto same = [&c](int a, int b) { return c[a] == c[b] && c[a + 1] == c[b + 1] && c[a + 2] == c[b + 2]; };
            if (same(0, 3) || same(0, 6) || same(3, 6))
                continue;
            for (int k = 0; k < 3; ++k)
                corners.push_back({c[3 * k], c[3 * k + 1], c[3 * k + 2]});
        }
        std::sort(corners.begin(), corners.end());
        distinctCorners = std::unique(corners.begin(), corners.end()) - corners.begin();
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    }
};

TorusFile* g_file = nullptr;

TorusFile& File(int64_t n)
{
    if (!g_file)
        g_file = new TorusFile;
    g_file->Make(n);
    return *g_file;
}

std::unique_ptr<MStlBase> OpenCorvan(const TorusFile& f)
{
    return benchmeshes::ReadStlFile(f.wpath);
}

void OpenAdmesh(stl_file& stl, const TorusFile& f)
{
    std::memset(&stl, 0, sizeof stl);
    stl_open(&stl, const_cast<char*>(f.path.c_str()));
    if (!stl.error)
        stl_check_facets_exact(&stl);
}

// Both programs must see the same mesh, and ours the distinct corners of the file.
bool Check(benchmark::State& state, const TorusFile& f)
{
    Figures ours;
    {
        std::unique_ptr<MStlBase> mesh = OpenCorvan(f);
        ours = Measure(*mesh);
    }
    stl_file stl;
    OpenAdmesh(stl, f);
    if (stl.error) {
        state.SkipWithError("admesh cannot open the file");
        return false;
    }
    const Figures theirs = MeasureAdmesh(stl);
    stl_close(&stl);
    state.counters["points"] = double(ours.points);
    state.counters["open_edges"] = double(ours.openEdges);
    state.counters["shells"] = double(ours.shells);
    if (ours.points != f.distinctCorners || ours.openEdges != theirs.openEdges || ours.shells != theirs.shells ||
        ours.triangles != theirs.triangles) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "results differ: points %lld (distinct %lld, admesh %lld), open edges %lld/%lld, shells "
                      "%lld/%lld, triangles %lld/%lld",
                      (long long)ours.points, (long long)f.distinctCorners, (long long)theirs.points,
                      (long long)ours.openEdges, (long long)theirs.openEdges, (long long)ours.shells,
                      (long long)theirs.shells, (long long)ours.triangles, (long long)theirs.triangles);
        state.SkipWithError(message);
        return false;
    }
    return true;
}

// Open (timed), peak memory while opening, destroy (timed apart).
template <class Open, class Destroy>
void Run(benchmark::State& state, const TorusFile& f, Open open, Destroy destroy)
{
    double opened = 0, destroyed = 0, cpu = 0;
    int64_t peak = 0;
    for (auto _ : state) {
        ResetPeak();
        const int64_t before = StatusKb("VmRSS:");
        const double cpuBefore = ThreadSeconds();
        const Clock::time_point a = Clock::now();
        open();
        const Clock::time_point b = Clock::now();
        cpu += ThreadSeconds() - cpuBefore;
        peak = std::max(peak, StatusKb("VmHWM:") - before);
        destroy();
        const Clock::time_point c = Clock::now();
        opened += Seconds(a, b);
        destroyed += Seconds(b, c);
        state.SetIterationTime(Seconds(a, b));
    }
    const double n = double(f.triangles), it = double(state.iterations());
    state.counters["ns_per_tri"] = opened / it / n * 1e9;
    state.counters["cpu_ns_per_tri"] = cpu / it / n * 1e9;
    state.counters["bytes_per_tri"] = double(peak) * 1024.0 / n;
    state.counters["destroy_pct"] = opened > 0 ? 100.0 * destroyed / opened : 0;
}

void BM_OpenCorvan(benchmark::State& state)
{
    const TorusFile& f = File(state.range(0));
    if (!Check(state, f))
        return;
    std::unique_ptr<MStlBase> mesh;
    Run(
        state, f, [&] { mesh = OpenCorvan(f); }, [&] { mesh.reset(); });
}

void BM_OpenAdmesh(benchmark::State& state)
{
    const TorusFile& f = File(state.range(0));
    if (!Check(state, f))
        return;
    stl_file stl;
    Run(
        state, f, [&] { OpenAdmesh(stl, f); }, [&] { stl_close(&stl); });
}

struct Cleanup {
    ~Cleanup() { delete g_file; }
} cleanup;

} // namespace

// Side by side, size by size, so each file is made once.
static const bool registered = [] {
    for (int64_t n : {1000000, 2000000, 4000000}) {
        // Several seconds a size for both, so the first runs' waits for fresh memory weigh little.
        benchmark::RegisterBenchmark("BM_OpenCorvan", BM_OpenCorvan)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
        benchmark::RegisterBenchmark("BM_OpenAdmesh", BM_OpenAdmesh)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
    }
    return true;
}();
