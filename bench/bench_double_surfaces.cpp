// The double-surface search on large meshes: tori of 1M and 4M triangles with a doubled
// patch, and a pin standing on a plate (tall slivers over a small x-y footprint beside a
// wide flat face). Beside it CGAL's box_intersection_d with the same boxes and the same
// exact pair test (CGAL is used here only, never by the product).
#include <benchmark/benchmark.h>

#include <CGAL/box_intersection_d.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/repair/overlaps/MOverlappingTrianglesOperator.h"
#include "kernel/repair/overlaps/MStlBaseOperatorDoubleSurfaces.h"
#include "kernel/repair/overlaps/PairSearchTriangleCollection.h"
#include "kernel/repair/overlaps/TrianglePairCursor.h"
#include "kernel/repair/overlaps/TriangleSweepGrid.h"
#include "stdbase/MDataMask.h"

namespace {

constexpr double kDistance = 1000; // 0.1 mm
const double kCosAngle = std::cos(5 * M_PI / 180);

void Insert(MStlBase& mesh, const std::vector<int32_t>& soup)
{
    MStlBulkTriangleInsert bulk(mesh, int64_t(soup.size() / 9));
    for (size_t i = 0; i + 9 <= soup.size(); i += 9)
        bulk.Add(&soup[i]);
    bulk.Finish();
}

// A torus of u x u/2 quads (the same shape of triangles at every size) with every 97th
// triangle repeated 0.03 mm higher, same facing.
std::unique_ptr<MStlBase> TorusWithPatch(int64_t triangles)
{
    const int v = int(std::lround(std::sqrt(double(triangles) / 4)));
    std::vector<int32_t> soup;
    soup.reserve(size_t(4) * v * v * 9 * 102 / 100);
    benchmeshes::AppendTorus(soup, 2 * v, v);
    const size_t n = soup.size() / 9;
    for (size_t t = 0; t < n; t += 97) {
        int32_t copy[9];
        for (int k = 0; k < 9; ++k)
            copy[k] = soup[t * 9 + k];
        for (int c = 0; c < 3; ++c)
            copy[c * 3 + 2] += 300;
        soup.insert(soup.end(), copy, copy + 9);
    }
    auto mesh = std::make_unique<MStlBase>();
    Insert(*mesh, soup);
    return mesh;
}

// A 700 x 700 quad plate of 300 mm at z = 0 and, on its middle, a pin of 20 mm radius and
// 100 mm height: 2000 segments around, 125 rings up, every triangle a sliver 0.06 mm wide
// and 0.8 mm tall. A ring of the pin opens 4000 triangles at once over a few cells.
std::unique_ptr<MStlBase> PinOnPlate()
{
    std::vector<int32_t> soup;
    const int plate = 700;
    const double step = 3000000.0 / plate;
    for (int j = 0; j < plate; ++j)
        for (int i = 0; i < plate; ++i) {
            const int32_t x0 = int32_t(i * step), x1 = int32_t((i + 1) * step);
            const int32_t y0 = int32_t(j * step), y1 = int32_t((j + 1) * step);
            const int32_t t[18] = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y0, 0, x1, y1, 0, x0, y1, 0};
            soup.insert(soup.end(), t, t + 18);
        }
    const int segments = 2000, rings = 125;
    const double r = 200000, h = 1000000, cx = 1500000, cy = 1500000;
    auto at = [&](int s, int k, int32_t* out) {
        const double a = 2 * M_PI * (s % segments) / segments;
        out[0] = int32_t(std::lround(cx + r * std::cos(a)));
        out[1] = int32_t(std::lround(cy + r * std::sin(a)));
        out[2] = int32_t(std::lround(h * k / rings)) + 1;
    };
    for (int k = 0; k < rings; ++k)
        for (int s = 0; s < segments; ++s) {
            int32_t t[18];
            at(s, k, t);
            at(s + 1, k, t + 3);
            at(s + 1, k + 1, t + 6);
            at(s, k, t + 9);
            at(s + 1, k + 1, t + 12);
            at(s, k + 1, t + 15);
            soup.insert(soup.end(), t, t + 18);
        }
    auto mesh = std::make_unique<MStlBase>();
    Insert(*mesh, soup);
    return mesh;
}

// Triangles of the torus that got a copy: every 97th of the 4 v^2 of the torus.
int64_t Patches(int kind)
{
    const int64_t v = std::lround(std::sqrt(double(kind) * 1000000 / 4));
    return (4 * v * v + 96) / 97;
}

void PerTriangle(benchmark::State& state, MStlBase& mesh)
{
    const double n = mesh.CountTriangles();
    state.counters["triangles"] = n;
    state.counters["ns_per_triangle"] =
        benchmark::Counter(n * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Outside the timed loop: each doubled triangle and its copy are found, and nothing on the
// pin and plate (upright slivers against a flat plate, edge neighbours only).
void ReportFound(benchmark::State& state, int kind, MStlBase& mesh, int64_t found)
{
    const bool ok = kind == 0 ? found == 0 : found >= 2 * Patches(kind);
    if (!ok)
        state.SkipWithError("double-surface count is wrong");
    state.counters["found"] = double(found);
    PerTriangle(state, mesh);
}

MStlBase& Mesh(int kind)
{
    static std::map<int, std::unique_ptr<MStlBase>> cache;
    auto& m = cache[kind];
    if (!m)
        m = kind == 0 ? PinOnPlate() : TorusWithPatch(int64_t(kind) * 1000000);
    return *m;
}

void Search(benchmark::State& state, int kind, int threads)
{
    MStlBase& mesh = Mesh(kind);
    MDataMaskBits<MStlTriangle> marking(1, 0, &mesh.GetMasks());
    const int saved = omp_get_max_threads();
    if (threads > 0)
        omp_set_num_threads(threads);
    int32_t found = 0;
    for (auto _ : state) {
        MStlBaseOperatorDoubleSurfaces op;
        op.mesh = &mesh;
        op.faceMode = 3;
        op.distance = kDistance;
        op.cosAngle = kCosAngle;
        op.marking = &marking;
        op.markInMesh = false;
        op.Run();
        found = op.count;
    }
    omp_set_num_threads(saved);
    ReportFound(state, kind, mesh, found);
}

// The candidate stage alone: collection, sweep order and grid, and the pair cursor.
void Candidates(benchmark::State& state, int kind)
{
    MStlBase& mesh = Mesh(kind);
    size_t pairs = 0;
    for (auto _ : state) {
        HvnRational::MemoryManager pool;
        HvnRational::CurrentScope current(&pool);
        PairSearchTriangleCollection collection;
        collection.CollectMesh(&mesh, 1);
        TriangleSweepGrid grid;
        grid.Build(collection);
        TrianglePairCursor cursor(grid, int64_t(kDistance), kDistance);
        std::vector<TrianglePair> buffer;
        pairs = 0;
        do {
            buffer.clear();
            cursor.Fill(buffer, 1 << 20);
            pairs += buffer.size();
        } while (!cursor.AtEnd());
    }
    // Every copy lies within the distance of its original, so is a candidate with it.
    if (kind != 0 && int64_t(pairs) < Patches(kind))
        state.SkipWithError("too few candidate pairs");
    state.counters["candidates"] = double(pairs);
    PerTriangle(state, mesh);
}

// The same boxes (x-y widened by the distance, z by its whole units) and the same exact test,
// through CGAL's box intersection on one thread.
void SearchCgal(benchmark::State& state, int kind)
{
    using Box = CGAL::Box_intersection_d::Box_with_info_d<double, 3, MStlTriangle*>;
    MStlBase& mesh = Mesh(kind);
    std::vector<Box> boxes;
    boxes.reserve(mesh.CountTriangles());
    const double zTol = std::trunc(kDistance);
    uint32_t maxIndex = 0;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take()) {
        maxIndex = std::max(maxIndex, t->index);
        int32_t b[6];
        t->GetBoundingBox(b);
        double lo[3] = {b[0] - kDistance / 2, b[2] - kDistance / 2, b[4] - zTol / 2};
        double hi[3] = {b[1] + kDistance / 2, b[3] + kDistance / 2, b[5] + zTol / 2};
        boxes.emplace_back(Box(lo, hi, t));
    }
    std::vector<uint8_t> marks;
    int32_t found = 0;
    for (auto _ : state) {
        marks.assign(size_t(maxIndex) + 1, 0);
        found = 0;
        MOverlappingTrianglesOperator test;
        test.mesh = &mesh;
        test.faceMode = 3;
        test.distance = kDistance;
        test.cosAngle = kCosAngle;
        std::vector<Box> work = boxes;
        size_t candidates = 0;
        CGAL::box_self_intersection_d(work.begin(), work.end(), [&](const Box& a, const Box& b) {
            ++candidates;
            test.triangleA = a.info();
            test.triangleB = b.info();
            if (test.Run()) {
                for (MStlTriangle* t : {a.info(), b.info()}) {
                    uint8_t& m = marks[t->index];
                    if (!m) {
                        m = 1;
                        ++found;
                    }
                }
            }
        });
        state.counters["candidates"] = double(candidates);
    }
    ReportFound(state, kind, mesh, found);
}

void BM_DoubleSurfaces_Torus1M(benchmark::State& s) { Search(s, 1, 0); }
void BM_DoubleSurfaces_Torus4M(benchmark::State& s) { Search(s, 4, 0); }
void BM_DoubleSurfaces_PinOnPlate(benchmark::State& s) { Search(s, 0, 0); }
void BM_DoubleSurfaces_Torus4M_OneThread(benchmark::State& s) { Search(s, 4, 1); }
void BM_DoubleSurfaces_Torus1M_OneThread(benchmark::State& s) { Search(s, 1, 1); }
void BM_DoubleSurfaces_PinOnPlate_OneThread(benchmark::State& s) { Search(s, 0, 1); }
void BM_Candidates_Torus1M(benchmark::State& s) { Candidates(s, 1); }
void BM_Candidates_Torus4M(benchmark::State& s) { Candidates(s, 4); }
void BM_Candidates_PinOnPlate(benchmark::State& s) { Candidates(s, 0); }
void BM_Cgal_BoxIntersection_Torus1M(benchmark::State& s) { SearchCgal(s, 1); }
void BM_Cgal_BoxIntersection_PinOnPlate(benchmark::State& s) { SearchCgal(s, 0); }

} // namespace

BENCHMARK(BM_DoubleSurfaces_Torus1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DoubleSurfaces_Torus4M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DoubleSurfaces_PinOnPlate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DoubleSurfaces_Torus4M_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DoubleSurfaces_Torus1M_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DoubleSurfaces_PinOnPlate_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Candidates_Torus1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Candidates_Torus4M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Candidates_PinOnPlate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cgal_BoxIntersection_Torus1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cgal_BoxIntersection_PinOnPlate)->Unit(benchmark::kMillisecond)->UseRealTime();
