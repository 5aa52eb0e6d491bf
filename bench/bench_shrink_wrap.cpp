// The shrink-wrap envelope of a 200k-triangle part (a torus 140 mm across) at 1, 0.5 and
// 0.25 mm beside CGAL's alpha wrap with the ball as large as our growth and the offset as our
// thickness. Each envelope is checked closed and oriented first; triangles and peak memory
// are reported per run.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/alpha_wrap_3.h>

#include "BenchMemory.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/wrap/MeshWrap.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

constexpr double kMm = 10000.0;

MStlBase& Part()
{
    static MStlBase* part = [] {
        auto* mesh = new MStlBase();
        benchmeshes::TorusShape shape;
        shape.R = 50 * kMm;
        shape.r = 20 * kMm;
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(200000, false, shape));
        return mesh;
    }();
    return *part;
}

// The growth and thickness the dialog gives for the cell with a 1 mm gap fill.
MeshWrap::Request RequestFor(double cellMm)
{
    MeshWrap::Request r;
    r.cellSize = cellMm * kMm;
    r.thickness = std::ceil(r.cellSize * 0.71);
    r.radius = std::max(0.525 * kMm, r.thickness);
    return r;
}

bool ClosedAndOriented(MStlBase& mesh)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int i = 0; i < 3; ++i)
            ++edges[{t->points[i], t->points[(i + 1) % 3]}];
    });
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            return false;
    }
    return !edges.empty();
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_ShrinkWrap(benchmark::State& state)
{
    MStlBase& part = Part();
    const MeshWrap::Request request = RequestFor(double(state.range(0)) / 100.0);
    {
        MStlBase check;
        if (MeshWrap::Wrap(part, request, check) != MeshWrap::Result::Done || !ClosedAndOriented(check)) {
            state.SkipWithError("the envelope is not closed and oriented");
            return;
        }
    }
    size_t triangles = 0;
    ResetPeak();
    const double base = benchmeshes::PeakKilobytes();
    for (auto _ : state) {
        MStlBase out;
        MeshWrap::Wrap(part, request, out);
        triangles = out.CountTriangles();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = (benchmeshes::PeakKilobytes() - base) / 1024.0;
}

void BM_CgalAlphaWrap(benchmark::State& state)
{
    MStlBase& part = Part();
    const MeshWrap::Request request = RequestFor(double(state.range(0)) / 100.0);
    std::vector<Kernel::Point_3> points;
    std::vector<std::array<size_t, 3>> faces;
    std::map<const MStlPoint*, size_t> index;
    part.ForEachTriangle([&](MStlTriangle* t) {
        std::array<size_t, 3> f;
        for (int i = 0; i < 3; ++i) {
            auto [at, added] = index.emplace(t->points[i], points.size());
            if (added)
                points.emplace_back(t->points[i]->x, t->points[i]->y, t->points[i]->z);
            f[size_t(i)] = at->second;
        }
        faces.push_back(f);
    });
    size_t triangles = 0;
    ResetPeak();
    const double base = benchmeshes::PeakKilobytes();
    for (auto _ : state) {
        CgalMesh out;
        CGAL::alpha_wrap_3(points, faces, request.radius, request.thickness, out);
        triangles = out.number_of_faces();
        if (!CGAL::is_closed(out))
            state.SkipWithError("CGAL's wrap is not closed");
    }
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = (benchmeshes::PeakKilobytes() - base) / 1024.0;
}

} // namespace

// The cell in hundredths of a millimetre.
BENCHMARK(BM_ShrinkWrap)->Arg(100)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalAlphaWrap)->Arg(100)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
