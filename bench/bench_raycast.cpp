// The ray cast as normal fixing uses it: a line from a triangle's centre along its normal,
// through tori of 100k, 1M and 4M triangles; 100k such lines a mesh, from triangles evenly
// spread over it. Ours takes its candidates from the mesh's cached triangle tree and lets
// the exact rule decide; beside it CGAL's AABB tree with all intersections of the same lines
// (CGAL is used here only, never by the product). The trees' builds are timed apart.
// Before timing, the tree's hits on the 100k torus are checked against every triangle tried
// (the operator's rule over the whole mesh) for 200 of the lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "kernel/modelling/tests/RaycastScan.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include "CgalBenchMeshes.h"

namespace {

constexpr size_t kLines = 100000;

struct Torus {
    std::unique_ptr<MStlBase> mesh;
    // Origin and direction of every line.
    std::vector<std::array<double, 6>> lines;
};

// A torus of about `triangles` triangles and the lines from evenly spread triangles.
Torus MakeTorus(int64_t triangles)
{
    const int v = triangles >= 1000000 ? 1000 : 200;
    const int u = int(triangles / (2 * v));
    std::vector<int32_t> soup;
    benchmeshes::AppendTorus(soup, u, v);
    Torus t{std::make_unique<MStlBase>(), {}};
    {
        MStlBulkTriangleInsert bulk(*t.mesh, int64_t(soup.size() / 9));
        for (size_t i = 0; i + 9 <= soup.size(); i += 9)
            bulk.Add(&soup[i]);
        bulk.Finish();
    }
    const size_t every = std::max<size_t>(1, size_t(t.mesh->CountTriangles()) / kLines);
    size_t i = 0;
    t.mesh->ForEachTriangle([&](MStlTriangle* tri) {
        if (i++ % every || t.lines.size() >= kLines)
            return;
        std::array<double, 6> l{};
        for (const MStlPoint* p : tri->points) {
            l[0] += p->x / 3.0;
            l[1] += p->y / 3.0;
            l[2] += p->z / 3.0;
        }
        l[3] = tri->normal[0], l[4] = tri->normal[1], l[5] = tri->normal[2];
        t.lines.push_back(l);
    });
    return t;
}

void BM_RaycastTree(benchmark::State& state)
{
    Torus torus = MakeTorus(state.range(0));
    MStlBase* mesh = torus.mesh.get();
    const auto build0 = std::chrono::steady_clock::now();
    MeshQueries::GetTriangleTree(mesh);
    const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - build0).count();
    MStlBaseOperatorRaycast op;
    if (state.range(0) <= 100000) {
        // The tree misses nothing the rule takes and adds nothing.
        for (size_t k = 0; k < torus.lines.size(); k += torus.lines.size() / 200) {
            op.Reset();
            op.mesh = mesh;
            std::copy_n(torus.lines[k].data(), 3, op.origin);
            std::copy_n(torus.lines[k].data() + 3, 3, op.direction);
            op.Run();
            const auto scanned = modelling_test::ScanAllTriangles(op);
            bool same = scanned.size() == op.GetHits().size();
            for (auto a = scanned.begin(), b = op.GetHits().begin(); same && a != scanned.end(); ++a, ++b)
                same = a->triangle == b->triangle && a->position == b->position && a->facing == b->facing;
            if (!same) {
                state.SkipWithError("the tree's hits differ from every triangle tried");
                return;
            }
        }
    }
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& l : torus.lines) {
            op.Reset();
            op.mesh = mesh;
            std::copy_n(l.data(), 3, op.origin);
            std::copy_n(l.data() + 3, 3, op.direction);
            op.Run();
            hits += int64_t(op.GetHits().size());
        }
    }
    state.counters["tree_build_ms"] = build * 1000;
    state.counters["hits_per_line"] = double(hits) / double(torus.lines.size());
    state.counters["us_per_line"] = benchmark::Counter(double(torus.lines.size()) * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaycastTree)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<CgalMesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;
using Intersection = boost::optional<Tree::Intersection_and_primitive_id<Kernel::Line_3>::Type>;

void BM_RaycastCgal(benchmark::State& state)
{
    Torus torus = MakeTorus(state.range(0));
    CgalMesh cgal;
    benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(*torus.mesh, cgal);
    const auto build0 = std::chrono::steady_clock::now();
    Tree tree(faces(cgal).first, faces(cgal).second, cgal);
    tree.build();
    const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - build0).count();
    std::vector<Intersection> found;
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& l : torus.lines) {
            found.clear();
            const Kernel::Line_3 line(Kernel::Point_3(l[0], l[1], l[2]), Kernel::Vector_3(l[3], l[4], l[5]));
            tree.all_intersections(line, std::back_inserter(found));
            hits += int64_t(found.size());
        }
    }
    state.counters["tree_build_ms"] = build * 1000;
    state.counters["hits_per_line"] = double(hits) / double(torus.lines.size());
    state.counters["us_per_line"] = benchmark::Counter(double(torus.lines.size()) * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaycastCgal)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
