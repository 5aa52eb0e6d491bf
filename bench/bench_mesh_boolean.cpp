// The exact boolean's intersection step: the intersection marker on a self-intersecting mesh
// (a chain of interpenetrating tori) beside CGAL's self-intersection search on the same
// triangles, and the intersection step of a many-operand union. CGAL is used here only,
// never by the product.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "kernel/MStlBase.h"
#include "kernel/boolean/MrtOperandSet.h"
#include "kernel/boolean/MrtOperatorBoolean.h"
#include "kernel/boolean/MrtOperatorMarkIntersections.h"

namespace {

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

void BM_MarkIntersections(benchmark::State& state)
{
    const Soup soup = ChainOf(state.range(0));
    int marked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Fill(*mesh, soup);
        state.ResumeTiming();
        {
            MrtOperandSet set;
            set.AddMesh(mesh.get(), true, false);
            MrtOperatorMarkIntersections op;
            op.SetOperandSet(&set);
            if (op.Execute() != 0)
                state.SkipWithError("marker failed");
            marked = op.GetMarkedCount();
        }
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["marked"] = marked;
    state.counters["per_triangle"] =
        benchmark::Counter(double(soup.triangles.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_MarkIntersections)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CgalSelfIntersections(benchmark::State& state)
{
    const Soup soup = ChainOf(state.range(0));
    Mesh mesh;
    std::vector<Mesh::Vertex_index> v;
    for (const auto& p : soup.points)
        v.push_back(mesh.add_vertex(Epick::Point_3(p[0], p[1], p[2])));
    for (const auto& t : soup.triangles)
        mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
    size_t pairs = 0;
    for (auto _ : state) {
        std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> out;
        CGAL::Polygon_mesh_processing::self_intersections(mesh, std::back_inserter(out));
        pairs = out.size();
    }
    state.counters["pairs"] = double(pairs);
    state.counters["per_triangle"] =
        benchmark::Counter(double(soup.triangles.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_CgalSelfIntersections)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A union of many operands (one torus each, every one cutting its neighbours), up to and
// including the re-triangulation of the cut triangles.
void BM_ManyOperandIntersectionStep(benchmark::State& state)
{
    const int operands = int(state.range(0));
    const Soup soup = TorusChain(operands, 60, 12);
    const size_t per = 60 * 12 * 2;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<MStlBase>> meshes;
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
            if (op.Execute() != 0)
                state.SkipWithError("intersection step failed");
        }
        state.PauseTiming();
        meshes.clear();
        state.ResumeTiming();
    }
    state.counters["per_operand"] = benchmark::Counter(
        double(operands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManyOperandIntersectionStep)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
