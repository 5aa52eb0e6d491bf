// A part's mesh into its two-dimensional field (AttachMesh and every triangle into a
// root) for 0.25M, 1M and 4M triangles of a torus and of a finned heat sink (fins with
// vertical walls, whose floor and top points share their XY positions). Each field is
// checked first: its points are the distinct XY positions of a sorted baseline and it
// holds one Z record per non-vertical triangle. meshoptimizer's vertex remap of the same
// XY positions (an unindexed stream of three per triangle) runs beside it. Reported: time
// per triangle and heap bytes per triangle of the field.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#if defined(CORVAN_BENCH_MESHOPT)
#include <meshoptimizer.h>
#endif

namespace {

struct FieldBenchMesh {
    std::unique_ptr<MStlBase> mesh;
    std::vector<int32_t> xy; // three corners of every triangle, x and y
    size_t nonVertical = 0;
    size_t distinctXY = 0;
};

void FieldBenchFinish(FieldBenchMesh& m)
{
    m.mesh->ForEachTriangle([&m](MStlTriangle* t) {
        for (MStlPoint* p : t->points) {
            m.xy.push_back(p->x);
            m.xy.push_back(p->y);
        }
        const int64_t cross = (int64_t(t->points[1]->x) - t->points[0]->x) * (t->points[2]->y - t->points[0]->y) -
                              (int64_t(t->points[1]->y) - t->points[0]->y) * (t->points[2]->x - t->points[0]->x);
        m.nonVertical += cross != 0;
    });
    std::vector<int64_t> keys;
    keys.reserve(m.xy.size() / 2);
    for (size_t i = 0; i < m.xy.size(); i += 2)
        keys.push_back((int64_t(m.xy[i]) << 32) | uint32_t(m.xy[i + 1]));
    std::sort(keys.begin(), keys.end());
    m.distinctXY = size_t(std::unique(keys.begin(), keys.end()) - keys.begin());
}

// u x v quads on a torus of radii 500 mm and 200 mm.
void FieldBenchTorus(FieldBenchMesh& m, int64_t triangles)
{
    const int v = int(std::sqrt(double(triangles) / 4));
    const int u = int(triangles / (2 * v));
    const double R = 5000000, r = 2000000;
    std::vector<MStlPoint*> pts(size_t(u) * v);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const double a = 2 * M_PI * i / u, b = 2 * M_PI * j / v;
            pts[size_t(i) * v + j] = m.mesh->AddPoint(int32_t(std::lround((R + r * std::cos(b)) * std::cos(a))),
                                                      int32_t(std::lround((R + r * std::cos(b)) * std::sin(a))),
                                                      int32_t(std::lround(r * std::sin(b))), true);
        }
    auto at = [&](int i, int j) { return pts[size_t(i % u) * v + (j % v)]; };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            m.mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
}

// A heat sink: a plate with fins along y. Its top runs over n x n cells, every fourth
// column of cells a fin 20 mm up with vertical walls; the bottom is the same grid flat.
void FieldBenchHeatSink(FieldBenchMesh& m, int64_t triangles)
{
    const int n = int(std::sqrt(double(triangles) / 5));
    const int32_t step = 1000, base = 50000, fin = 250000;
    // Column c of cells is a fin when c % 4 == 1.
    auto isFin = [](int c) { return c % 4 == 1; };
    auto top = [&](int i, int j, bool high) { return m.mesh->AddPoint(i * step, j * step, high ? fin : base); };
    auto quad = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlPoint* d) {
        m.mesh->AddTriangle(a, b, c);
        m.mesh->AddTriangle(a, c, d);
    };
    for (int i = 0; i < n; ++i) {
        const bool high = isFin(i);
        for (int j = 0; j < n; ++j) {
            // Top, facing up (counter-clockwise in x-y).
            quad(top(i, j, high), top(i + 1, j, high), top(i + 1, j + 1, high), top(i, j + 1, high));
            // Bottom, facing down.
            MStlPoint* a = m.mesh->AddPoint(i * step, j * step, 0);
            MStlPoint* b = m.mesh->AddPoint((i + 1) * step, j * step, 0);
            MStlPoint* c = m.mesh->AddPoint((i + 1) * step, (j + 1) * step, 0);
            MStlPoint* d = m.mesh->AddPoint(i * step, (j + 1) * step, 0);
            quad(a, d, c, b);
        }
        // The wall between column i and i + 1 where one is a fin.
        if (i + 1 < n && isFin(i) != isFin(i + 1))
            for (int j = 0; j < n; ++j)
                quad(top(i + 1, j, false), top(i + 1, j + 1, false), top(i + 1, j + 1, true), top(i + 1, j, true));
    }
}

FieldBenchMesh& FieldBenchGet(int shape, int64_t triangles)
{
    static std::map<std::pair<int, int64_t>, FieldBenchMesh> cache;
    FieldBenchMesh& m = cache[{shape, triangles}];
    if (!m.mesh) {
        m.mesh = std::make_unique<MStlBase>();
        if (shape == 0)
            FieldBenchTorus(m, triangles);
        else
            FieldBenchHeatSink(m, triangles);
        FieldBenchFinish(m);
    }
    return m;
}

size_t FieldBenchHeapBytes()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// The field's points must be the baseline's distinct positions, one record per
// non-vertical triangle.
bool FieldBenchCheck(const M2dField& f, const FieldBenchMesh& m)
{
    if (f.GetPointCount() != m.distinctXY)
        return false;
    size_t records = 0;
    for (const M2dFieldTriangle& t : f.Triangles())
        records += t.zdata.size();
    if (records != m.nonVertical)
        return false;
    for (size_t i = 0; i < m.xy.size(); i += 2 * 997)
        if (f.FindPoint(m.xy[i], m.xy[i + 1]) == M2dField::NONE)
            return false;
    return true;
}

void BM_ToolingField_Build(benchmark::State& state)
{
    FieldBenchMesh& m = FieldBenchGet(int(state.range(0)), state.range(1));
    const int64_t count = int64_t(m.mesh->CountTriangles());
    {
        M2dField check;
        check.AttachMesh(m.mesh.get(), 1.0f, 1000.0f);
        check.AddMeshTriangles(*m.mesh);
        if (!FieldBenchCheck(check, m)) {
            state.SkipWithError("the field does not match the baseline");
            return;
        }
    }
    double bytes = 0;
    for (auto _ : state) {
        const size_t before = FieldBenchHeapBytes();
        auto f = std::make_unique<M2dField>();
        f->AttachMesh(m.mesh.get(), 1.0f, 1000.0f);
        f->AddMeshTriangles(*m.mesh);
        benchmark::DoNotOptimize(f->GetPointCount());
        bytes = double(FieldBenchHeapBytes() - before);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(count);
    state.counters["points"] = double(m.distinctXY);
    state.counters["bytes_per_triangle"] = bytes / double(count);
    state.counters["per_triangle"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

#if defined(CORVAN_BENCH_MESHOPT)
void BM_ToolingField_MeshoptRemap(benchmark::State& state)
{
    FieldBenchMesh& m = FieldBenchGet(int(state.range(0)), state.range(1));
    const size_t vertices = m.xy.size() / 2;
    std::vector<unsigned int> remap(vertices);
    size_t unique = 0;
    for (auto _ : state) {
        unique =
            meshopt_generateVertexRemap(remap.data(), nullptr, vertices, m.xy.data(), vertices, 2 * sizeof(int32_t));
        benchmark::DoNotOptimize(remap.data());
    }
    if (unique != m.distinctXY)
        state.SkipWithError("meshoptimizer's remap does not match the baseline");
    state.counters["triangles"] = double(vertices / 3);
    state.counters["per_triangle"] = benchmark::Counter(
        double(vertices / 3), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
#endif

void FieldBenchSizes(benchmark::internal::Benchmark* b)
{
    for (const int shape : {0, 1})
        for (const int64_t n : {250000, 1000000, 4000000})
            b->Args({shape, n});
    b->ArgNames({"heatsink", "triangles"});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ToolingField_Build)->Apply(FieldBenchSizes);
#if defined(CORVAN_BENCH_MESHOPT)
BENCHMARK(BM_ToolingField_MeshoptRemap)->Apply(FieldBenchSizes);
#endif
