// The exact boolean: the intersection marker on a self-intersecting mesh (a chain of
// interpenetrating tori) beside CGAL's self-intersection search on the same triangles, the
// intersection step and the whole union of many operands, and whole unions and differences
// of spheres (and of a coarse box with a fine sphere) beside CGAL's corefinement with exact
// constructions. Ours runs at 1 thread and at the machine's threads (the second argument).
// Every result of ours is checked outside the timed loops for closedness, duplicate
// triangles, triangles crossing after the rounding of the cut points and its volume against
// CGAL's result of the same operands (1e-6 relative); CGAL's case runs first and leaves its
// time, so ours prints `cgal_over_ours`, the ratio of the two. CGAL is used here only, never
// by the product.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <CGAL/Polygon_mesh_processing/measure.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifdef CGAL_USE_GMP
#include <gmp.h>
#endif

#include "CountedAllocations.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/tests/SolidTestSupport.h"

namespace {

#ifdef CGAL_USE_GMP
// CGAL's exact numbers take their digits from GMP, which calls malloc itself: counted too, so
// that CGAL's peak is of all it holds.
void* GmpAllocate(size_t size)
{
    void* p = std::malloc(size);
    if (!p)
        std::abort(); // GMP has no way to report it
    benchalloc::Track(p, true);
    return p;
}
void* GmpReallocate(void* p, size_t, size_t size)
{
    benchalloc::Track(p, false);
    void* q = std::realloc(p, size);
    if (!q)
        std::abort();
    benchalloc::Track(q, true);
    return q;
}
void GmpFree(void* p, size_t)
{
    benchalloc::Track(p, false);
    std::free(p);
}
const bool g_gmpCounted = [] {
    mp_set_memory_functions(GmpAllocate, GmpReallocate, GmpFree);
    return true;
}();
#endif

// What CGAL's run of a case left for ours: seconds per iteration (0 when not timed) and the
// volume of its result.
struct PeerResult {
    double seconds = 0;
    double volume = 0;
};
std::map<std::string, PeerResult>& PeerResults()
{
    static std::map<std::string, PeerResult> results;
    return results;
}

// Seconds per iteration of the timed loop, by the wall clock (the loops pause for set-up).
class LoopClock {
public:
    void Start() { m_start = std::chrono::steady_clock::now(); }
    void Stop()
    {
        m_total += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        ++m_count;
    }
    double PerIteration() const { return m_count ? m_total / double(m_count) : 0; }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_total = 0;
    long m_count = 0;
};

const int kMachineThreads = std::max(2, ProcessorCount());

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Epick::Point_3>;

struct Soup {
    std::vector<std::array<int32_t, 3>> points;
    std::vector<std::array<uint32_t, 3>> triangles;
};

// Tori in a row along x, each cutting through the next; alternate ones stand upright.
Soup TorusChain(int tori, int n, int k)
{
    Soup s;
    const double big = 6000, small = 1700;
    for (int t = 0; t < tori; ++t) {
        const uint32_t base = uint32_t(s.points.size());
        const double cx = t * 9000.0, cy = (t % 3) * 700.0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < k; ++j) {
                const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / k;
                std::array<double, 3> p = {(big + small * std::cos(v)) * std::cos(u),
                                           (big + small * std::cos(v)) * std::sin(u), small * std::sin(v)};
                if (t % 2)
                    p = {p[0], p[2], p[1]};
                s.points.push_back({int32_t(std::lround(p[0] + cx)), int32_t(std::lround(p[1] + cy)),
                                    int32_t(std::lround(p[2]))});
            }
        }
        auto at = [&](int i, int j) { return base + uint32_t((i % n) * k + (j % k)); };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < k; ++j) {
                s.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                s.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    return s;
}

void Fill(MStlBase& m, const Soup& s, size_t firstTriangle = 0, size_t endTriangle = size_t(-1))
{
    endTriangle = std::min(endTriangle, s.triangles.size());
    for (size_t i = firstTriangle; i < endTriangle; ++i) {
        const auto& t = s.triangles[i];
        m.AddTriangle(s.points[t[0]].data(), s.points[t[1]].data(), s.points[t[2]].data());
    }
}

// Triangles 250k and 1M: 25 tori of 10000 or 40000 triangles.
Soup ChainOf(int64_t triangles)
{
    return triangles <= 250000 ? TorusChain(25, 250, 20) : TorusChain(25, 500, 40);
}

// Closedness of a result: every directed edge once and its reverse once; with `euler` also
// V - E + F. Counted outside the timed loops, so a fast but broken result cannot pass.
bool CheckClosed(benchmark::State& state, MStlBase& m, long euler)
{
    struct PairHash {
        size_t operator()(const std::pair<const MStlPoint*, const MStlPoint*>& e) const
        {
            return std::hash<const void*>()(e.first) * 31 + std::hash<const void*>()(e.second);
        }
    };
    std::unordered_map<std::pair<const MStlPoint*, const MStlPoint*>, int, PairHash> edges;
    std::unordered_set<const MStlPoint*> points;
    long triangles = 0;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        ++triangles;
        for (int i = 0; i < 3; ++i) {
            points.insert(t->points[i]);
            ++edges[{t->points[i], t->points[(i + 1) % 3]}];
        }
    }
    long border = 0;
    for (const auto& [e, n] : edges) {
        auto r = edges.find({e.second, e.first});
        if (n != 1 || r == edges.end() || r->second != 1)
            ++border;
    }
    state.counters["border_edges"] = double(border);
    // Triangles on the corners of another, either way round.
    struct CornersHash {
        size_t operator()(const std::array<const MStlPoint*, 3>& k) const
        {
            return (std::hash<const void*>()(k[0]) * 31 + std::hash<const void*>()(k[1])) * 31 +
                   std::hash<const void*>()(k[2]);
        }
    };
    std::unordered_set<std::array<const MStlPoint*, 3>, CornersHash> corners;
    long duplicates = 0;
    MStlTriangleCursor again(&m);
    while (MStlTriangle* t = again.Take()) {
        std::array<const MStlPoint*, 3> k{t->points[0], t->points[1], t->points[2]};
        std::sort(k.begin(), k.end());
        duplicates += !corners.insert(k).second;
    }
    state.counters["duplicate_triangles"] = double(duplicates);
    // Triangles that cross another after the cut points went onto the grid, by the exact
    // marker on a copy of the result.
    const long crossing = solid_test::CountCrossing(m);
    state.counters["crossing_triangles"] = double(crossing);
    const long chi = long(points.size()) - long(edges.size() / 2) + triangles;
    if (triangles == 0 || border != 0) {
        state.SkipWithError("boolean result is empty or not closed");
        return false;
    }
    if (duplicates != 0 || crossing != 0) {
        state.SkipWithError("boolean result has duplicate or crossing triangles");
        return false;
    }
    if (euler != 0 && chi != euler) {
        state.SkipWithError("boolean result has the wrong V - E + F");
        return false;
    }
    return true;
}

void BM_CgalSelfIntersections(benchmark::State& state)
{
    LoopClock clock;
    const Soup soup = ChainOf(state.range(0));
    Mesh mesh;
    std::vector<Mesh::Vertex_index> v;
    for (const auto& p : soup.points)
        v.push_back(mesh.add_vertex(Epick::Point_3(p[0], p[1], p[2])));
    for (const auto& t : soup.triangles)
        mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
    size_t pairs = 0;
    for (auto _ : state) {
        clock.Start();
        std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> out;
        CGAL::Polygon_mesh_processing::self_intersections(mesh, std::back_inserter(out));
        pairs = out.size();
        clock.Stop();
    }
    if (pairs == 0)
        state.SkipWithError("no intersecting pair found");
    PeerResults()["self " + std::to_string(state.range(0))].seconds = clock.PerIteration();
    state.counters["pairs"] = double(pairs);
    state.counters["per_triangle"] =
        benchmark::Counter(double(soup.triangles.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_CgalSelfIntersections)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The ratio to the peer's time of the same case, when the peer ran.
void ReportRatio(benchmark::State& state, const std::string& key, double ours)
{
    const auto it = PeerResults().find(key);
    if (it != PeerResults().end() && it->second.seconds > 0 && ours > 0)
        state.counters["cgal_over_ours"] = it->second.seconds / ours;
}

void BM_MarkIntersections(benchmark::State& state)
{
    const Soup soup = ChainOf(state.range(0));
    const int threads = int(state.range(1));
    int marked = 0;
    LoopClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Fill(*mesh, soup);
        state.ResumeTiming();
        clock.Start();
        {
            MrtOperandSet set;
            set.AddMesh(mesh.get(), true, false);
            MrtOperatorMarkIntersections op;
            op.SetOperandSet(&set);
            op.SetThreadCount(threads);
            if (op.Execute() != 0)
                state.SkipWithError("marker failed");
            marked = op.GetMarkedCount();
        }
        clock.Stop();
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    // Every torus of the chain cuts its neighbours.
    if (marked == 0)
        state.SkipWithError("no intersecting triangle marked");
    state.counters["marked"] = marked;
    state.counters["threads"] = threads;
    state.counters["per_triangle"] =
        benchmark::Counter(double(soup.triangles.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    ReportRatio(state, "self " + std::to_string(state.range(0)), clock.PerIteration());
}
BENCHMARK(BM_MarkIntersections)
    ->Args({250000, 1})
    ->Args({250000, kMachineThreads})
    ->Args({1000000, 1})
    ->Args({1000000, kMachineThreads})
    ->Unit(benchmark::kMillisecond);

// Many operands (one torus each, every one cutting its neighbours): with `write` the whole
// union into the first, else the run up to and including the re-triangulation.
void RunManyOperands(benchmark::State& state, bool write)
{
    const int operands = int(state.range(0));
    const Soup soup = TorusChain(operands, 60, 12);
    const size_t per = 60 * 12 * 2;
    std::vector<std::unique_ptr<MStlBase>> meshes;
    for (auto _ : state) {
        state.PauseTiming();
        meshes.clear();
        for (int i = 0; i < operands; ++i) {
            meshes.push_back(std::make_unique<MStlBase>());
            Fill(*meshes.back(), soup, i * per, (i + 1) * per);
        }
        state.ResumeTiming();
        {
            MrtOperandSet set;
            for (auto& m : meshes)
                set.AddMesh(m.get(), true, false);
            MrtOperatorBoolean op;
            op.SetOperandSet(&set);
            op.SetThreadCount(int(state.range(1)));
            if (write) {
                op.SetKeepMode(0);
                op.SetKeepLabel(0);
                op.AddTarget(meshes[0].get());
            }
            if (op.Execute() != 0)
                state.SkipWithError("boolean failed");
        }
    }
    if (write && !meshes.empty())
        CheckClosed(state, *meshes[0], 0);
    state.counters["per_operand"] = benchmark::Counter(
        double(operands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ManyOperandIntersectionStep(benchmark::State& state)
{
    RunManyOperands(state, false);
}
BENCHMARK(BM_ManyOperandIntersectionStep)->ArgsProduct({{25, 50, 100}, {1, kMachineThreads}})->Unit(benchmark::kMillisecond);

// A closed UV sphere of about `triangles` triangles, corners rounded to integers.
Soup SphereSoup(int64_t triangles, double cx, double r)
{
    const int stacks = std::max(4, int(std::sqrt(double(triangles) / 4)));
    const int slices = std::max(6, int(triangles / (2 * stacks)));
    Soup s;
    s.points.push_back({int32_t(std::lround(cx)), 0, int32_t(std::lround(r))});
    for (int j = 1; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            const double th = M_PI * j / stacks, ph = 2 * M_PI * i / slices;
            s.points.push_back({int32_t(std::lround(cx + r * std::sin(th) * std::cos(ph))),
                                int32_t(std::lround(r * std::sin(th) * std::sin(ph))),
                                int32_t(std::lround(r * std::cos(th)))});
        }
    }
    s.points.push_back({int32_t(std::lround(cx)), 0, int32_t(std::lround(-r))});
    const uint32_t south = uint32_t(s.points.size() - 1);
    auto at = [&](int i, int j) { return uint32_t(1 + (j - 1) * slices + (i % slices)); };
    for (int i = 0; i < slices; ++i) {
        s.triangles.push_back({0, at(i, 1), at(i + 1, 1)});
        s.triangles.push_back({south, at(i + 1, stacks - 1), at(i, stacks - 1)});
        for (int j = 1; j < stacks - 1; ++j) {
            s.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            s.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return s;
}

Soup BoxSoup(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    Soup s;
    s.points = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const uint32_t q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& f : q) {
        s.triangles.push_back({f[0], f[1], f[2]});
        s.triangles.push_back({f[0], f[2], f[3]});
    }
    return s;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

size_t KeptPoolBytes()
{
    return HvnRational::MemoryManager::GetKeptChunkBytes();
}

void CheckVolume(benchmark::State& state, const std::string& key, MStlBase& m, const Soup& a, const Soup& b, int op);

// a op b into a, keep mode 0, label 0; `atEnd` runs before the operator and its operand set
// are destroyed. False when the boolean fails.
template <class AtEnd>
bool Combine(MStlBase& a, MStlBase& b, int threads, AtEnd atEnd)
{
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    set.AddMesh(&b, true, false);
    MrtOperatorBoolean op;
    op.SetOperandSet(&set);
    op.SetKeepMode(0);
    op.SetKeepLabel(0);
    op.SetThreadCount(threads);
    op.AddTarget(&a);
    const bool ok = op.Execute() == 0;
    atEnd();
    return ok;
}

// Keep mode 0, label 0, into the first mesh; `invertSecond` subtracts the second. Every
// case here gives one closed shell without handles (V - E + F = 2).
void RunOurs(benchmark::State& state, const std::string& key, const Soup& a, const Soup& b, bool invertSecond)
{
    size_t result = 0;
    double bytes = 0;
    const int threads = int(state.range(1));
    std::unique_ptr<MStlBase> ma, mb;
    LoopClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        ma.reset();
        mb.reset();
        ma = std::make_unique<MStlBase>();
        mb = std::make_unique<MStlBase>();
        Fill(*ma, a);
        Fill(*mb, b);
        // Inverted as the difference tool inverts it, on the boolean's team: OpenMP's threads
        // left spinning by a loop of their own would hold the cores the timed run starts on.
        if (invertSecond)
            mb->InvertNormals(MrtTeamRunner(threads));
        // Chunks the pool keeps from earlier runs are in use to the heap already (or mapped
        // apart from it): a run counts those it takes.
        const size_t before = HeapInUse();
        const size_t keptBefore = KeptPoolBytes();
        state.ResumeTiming();
        clock.Start();
        if (!Combine(*ma, *mb, threads, [&] {
                bytes = double(HeapInUse()) - double(before) + double(keptBefore) - double(KeptPoolBytes());
            }))
            state.SkipWithError("boolean failed");
        clock.Stop();
    }
    // The peak in a run of its own, untimed (counting every allocation at 8 threads would
    // slow the timed ones). The pool's kept chunks are given back first, so that every chunk
    // the run takes is a fresh allocation the counter sees.
    double peak = 0;
    {
        MStlBase pa, pb;
        Fill(pa, a);
        Fill(pb, b);
        if (invertSecond)
            pb.InvertNormals(MrtTeamRunner(threads));
        const size_t keptLimit = HvnRational::MemoryManager::SetKeptChunkLimit(0);
        {
            benchalloc::PeakBytes counter;
            if (!Combine(pa, pb, threads, [] {}))
                state.SkipWithError("boolean failed");
            peak = double(counter.Peak());
        }
        HvnRational::MemoryManager::SetKeptChunkLimit(keptLimit);
    }
    if (ma) {
        result = ma->CountTriangles();
        if (CheckClosed(state, *ma, 2))
            CheckVolume(state, key, *ma, a, b, invertSecond ? 1 : 0);
    }
    state.counters["threads"] = threads;
    ReportRatio(state, key, clock.PerIteration());
    state.counters["result_triangles"] = double(result);
    state.counters["per_result_triangle"] = benchmark::Counter(
        double(result), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Heap held at the end of the run, and the most held during it (the exact mesh's pool
    // included), above the heap before it, per million result triangles.
    state.counters["bytes_per_M_result"] = result ? bytes * 1e6 / double(result) : 0;
    state.counters["peak_bytes_per_M_result"] = result ? peak * 1e6 / double(result) : 0;
    state.counters["per_triangle"] = benchmark::Counter(
        double(a.triangles.size() + b.triangles.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Epeck::Point_3>;

ExactMesh ToExactMesh(const Soup& s)
{
    ExactMesh m;
    std::vector<ExactMesh::Vertex_index> v;
    for (const auto& p : s.points)
        v.push_back(m.add_vertex(Epeck::Point_3(p[0], p[1], p[2])));
    for (const auto& t : s.triangles)
        m.add_face(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

// CGAL's result of a op b (0 union, 1 difference, 2 intersection); false when it fails.
bool CgalCorefine(ExactMesh& a, ExactMesh& b, int op, ExactMesh& out)
{
    return op == 0   ? CGAL::Polygon_mesh_processing::corefine_and_compute_union(a, b, out)
           : op == 1 ? CGAL::Polygon_mesh_processing::corefine_and_compute_difference(a, b, out)
                     : CGAL::Polygon_mesh_processing::corefine_and_compute_intersection(a, b, out);
}

bool CgalBoolean(const Soup& a, const Soup& b, int op, ExactMesh& out)
{
    ExactMesh ma = ToExactMesh(a), mb = ToExactMesh(b);
    return CgalCorefine(ma, mb, op, out);
}

double ExactVolume(const ExactMesh& m)
{
    return CGAL::to_double(CGAL::Polygon_mesh_processing::volume(m));
}

// Our result's volume against CGAL's of the same case (computed here, untimed, when CGAL's
// case did not run).
void CheckVolume(benchmark::State& state, const std::string& key, MStlBase& m, const Soup& a, const Soup& b, int op)
{
    auto it = PeerResults().find(key);
    if (it == PeerResults().end()) {
        ExactMesh out;
        if (!CgalBoolean(a, b, op, out)) {
            state.SkipWithError("CGAL boolean failed");
            return;
        }
        it = PeerResults().emplace(key, PeerResult{0, ExactVolume(out)}).first;
    }
    const double ours = double(solid_test::Measure(m).sixVolume) / 6, theirs = it->second.volume;
    const double relative = std::abs(ours - theirs) / std::max(std::abs(theirs), 1.0);
    state.counters["volume_rel_diff"] = relative;
    if (relative > 1e-6)
        state.SkipWithError("result volume differs from CGAL's by more than 1e-6");
}

void RunCgal(benchmark::State& state, const std::string& key, const Soup& a, const Soup& b, int op)
{
    size_t result = 0;
    double volume = 0;
    LoopClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        ExactMesh ma = ToExactMesh(a), mb = ToExactMesh(b), out;
        state.ResumeTiming();
        clock.Start();
        const bool ok = CgalCorefine(ma, mb, op, out);
        clock.Stop();
        if (!ok)
            state.SkipWithError("CGAL boolean failed");
        result = out.number_of_faces();
        state.PauseTiming();
        volume = ExactVolume(out);
        state.ResumeTiming();
    }
    PeerResults()[key] = PeerResult{clock.PerIteration(), volume};
    // The peak of one more run, untimed, as for ours.
    double peak = 0;
    {
        ExactMesh ma = ToExactMesh(a), mb = ToExactMesh(b), out;
        benchalloc::PeakBytes counter;
        CgalCorefine(ma, mb, op, out);
        peak = double(counter.Peak());
    }
    state.counters["peak_bytes_per_M_result"] = result ? peak * 1e6 / double(result) : 0;
    state.counters["result_triangles"] = double(result);
    state.counters["per_result_triangle"] = benchmark::Counter(
        double(result), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_triangle"] = benchmark::Counter(
        double(a.triangles.size() + b.triangles.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each case: CGAL's run first (it leaves its time and volume), then ours at 1 thread and at
// the machine's threads.
std::string Key(const char* name, int64_t triangles)
{
    return std::string(name) + " " + std::to_string(triangles);
}

// Two spheres of the given total size, offset by half a radius.
void BM_CgalSphereUnion(benchmark::State& state)
{
    RunCgal(state, Key("union", state.range(0)), SphereSoup(state.range(0) / 2, 0, 100000),
            SphereSoup(state.range(0) / 2, 50000, 100000), 0);
}
BENCHMARK(BM_CgalSphereUnion)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_SphereUnion(benchmark::State& state)
{
    RunOurs(state, Key("union", state.range(0)), SphereSoup(state.range(0) / 2, 0, 100000),
            SphereSoup(state.range(0) / 2, 50000, 100000), false);
}
BENCHMARK(BM_SphereUnion)
    ->ArgsProduct({{20000, 2000000}, {1, kMachineThreads}})
    ->Unit(benchmark::kMillisecond);

// A sphere minus an offset sphere, 2k to 4M triangles: the time per result triangle should
// stay flat.
void BM_CgalSphereDifference(benchmark::State& state)
{
    RunCgal(state, Key("difference", state.range(0)), SphereSoup(state.range(0) / 2, 0, 100000),
            SphereSoup(state.range(0) / 2, 50000, 100000), 1);
}
BENCHMARK(BM_CgalSphereDifference)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond);

void BM_SphereDifference(benchmark::State& state)
{
    RunOurs(state, Key("difference", state.range(0)), SphereSoup(state.range(0) / 2, 0, 100000),
            SphereSoup(state.range(0) / 2, 50000, 100000), true);
}
BENCHMARK(BM_SphereDifference)
    ->ArgsProduct({{2000, 10000, 100000, 1000000, 2000000, 4000000}, {1, kMachineThreads}})
    ->Unit(benchmark::kMillisecond);

// A coarse box against a fine sphere (a scan stand-in) of 1M triangles.
void BM_CgalBoxAgainstFineSphere(benchmark::State& state)
{
    RunCgal(state, Key("box minus sphere", state.range(0)), SphereSoup(state.range(0), 0, 100000),
            BoxSoup(-30000, -40000, -50000, 150000, 150000, 150000), 1);
}
BENCHMARK(BM_CgalBoxAgainstFineSphere)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BoxAgainstFineSphere(benchmark::State& state)
{
    RunOurs(state, Key("box minus sphere", state.range(0)), SphereSoup(state.range(0), 0, 100000),
            BoxSoup(-30000, -40000, -50000, 150000, 150000, 150000), true);
}
BENCHMARK(BM_BoxAgainstFineSphere)->ArgsProduct({{1000000}, {1, kMachineThreads}})->Unit(benchmark::kMillisecond);

// The whole union of many tori, written into the first.
void BM_ManyOperandUnion(benchmark::State& state)
{
    RunManyOperands(state, true);
}
BENCHMARK(BM_ManyOperandUnion)->ArgsProduct({{100}, {1, kMachineThreads}})->Unit(benchmark::kMillisecond);

} // namespace
