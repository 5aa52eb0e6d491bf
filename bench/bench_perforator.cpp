// The perforator's cone length as the mouse mode asks it at every pointer move: the line
// from a point on the surface into the material, its nearest exit through the wall. Tori
// of 100k, 1M and 5M triangles, 20k moves each from evenly spread triangles. Ours casts
// through the mesh's cached triangle tree (`ConeLengthThroughMesh`); beside it CGAL's AABB
// tree with every crossing of the same rays, the nearest exit taken the same way (CGAL is
// used here only, never by the product). On the 100k torus the lengths are first checked
// against every triangle tried for 200 of the moves.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "kernel/modelling/tests/RaycastScan.h"
#include "tools/advanced/perforator/PerforatorCut.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/compute_normal.h>
#include <CGAL/Surface_mesh.h>
#include "CgalBenchMeshes.h"

namespace {

constexpr size_t kMoves = 20000;

struct Torus {
    std::unique_ptr<MStlBase> mesh;
    std::vector<Perforator::ConeParams> cones;
};

Torus MakeTorus(int64_t triangles)
{
    Torus t{std::make_unique<MStlBase>(), {}};
    benchmeshes::Build(*t.mesh, benchmeshes::TorusSoup(triangles, false));
    const size_t every = std::max<size_t>(1, size_t(t.mesh->CountTriangles()) / kMoves);
    size_t i = 0;
    t.mesh->ForEachTriangle([&](MStlTriangle* tri) {
        if (i++ % every || t.cones.size() >= kMoves)
            return;
        Perforator::ConeParams cone;
        for (const MStlPoint* p : tri->points) {
            cone.basePoint.x += p->x / 3.0;
            cone.basePoint.y += p->y / 3.0;
            cone.basePoint.z += p->z / 3.0;
        }
        cone.axis = {-tri->normal[0], -tri->normal[1], -tri->normal[2]};
        t.cones.push_back(cone);
    });
    return t;
}

// The nearest exit among the hits of every triangle, under the length's own rule.
bool ScannedLength(MStlBase& mesh, const Perforator::ConeParams& cone, double& length)
{
    MStlBaseOperatorRaycast op;
    op.mesh = &mesh;
    const double n = std::sqrt(cone.axis.x * cone.axis.x + cone.axis.y * cone.axis.y + cone.axis.z * cone.axis.z);
    const double o[3] = {cone.basePoint.x, cone.basePoint.y, cone.basePoint.z};
    const double d[3] = {cone.axis.x / n, cone.axis.y / n, cone.axis.z / n};
    std::copy_n(o, 3, op.origin);
    std::copy_n(d, 3, op.direction);
    bool found = false;
    for (const RaycastHit& hit : modelling_test::ScanAllTriangles(op)) {
        const double v[3] = {hit.point[0] - o[0], hit.point[1] - o[1], hit.point[2] - o[2]};
        const double distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (v[0] * d[0] + v[1] * d[1] + v[2] * d[2] > 0 && distance > 5 && hit.facing == 1 &&
            (!found || distance < length)) {
            length = distance;
            found = true;
        }
    }
    return found;
}

// The tree's build apart, the share of moves with a length, their mean, the time a move.
void Report(benchmark::State& state, double build, int64_t found, double sum, size_t moves)
{
    state.counters["tree_build_ms"] = build * 1000;
    state.counters["found"] = double(found) / double(moves);
    state.counters["mean_length"] = found ? sum / double(found) : 0;
    state.counters["us_per_move"] = benchmark::Counter(double(moves) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

void BM_ConeLengthTree(benchmark::State& state)
{
    Torus torus = MakeTorus(state.range(0));
    MStlBase& mesh = *torus.mesh;
    const auto build0 = std::chrono::steady_clock::now();
    MeshQueries::GetTriangleTree(&mesh);
    const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - build0).count();
    if (state.range(0) <= 100000)
        for (size_t k = 0; k < torus.cones.size(); k += torus.cones.size() / 200) {
            double tree = -1, scan = -1;
            const bool a = Perforator::ConeLengthThroughMesh(mesh, torus.cones[k], true, tree);
            const bool b = ScannedLength(mesh, torus.cones[k], scan);
            if (a != b || std::fabs(tree - scan) > 1e-6) {
                state.SkipWithError("the tree's length differs from every triangle tried");
                return;
            }
        }
    int64_t found = 0;
    double sum = 0;
    for (auto _ : state) {
        found = 0;
        sum = 0;
        for (const Perforator::ConeParams& cone : torus.cones) {
            double length = 0;
            if (Perforator::ConeLengthThroughMesh(mesh, cone, true, length)) {
                ++found;
                sum += length;
            }
        }
    }
    Report(state, build, found, sum, torus.cones.size());
}
BENCHMARK(BM_ConeLengthTree)->Arg(100000)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(1);

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<CgalMesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;
using Intersection = boost::optional<Tree::Intersection_and_primitive_id<Kernel::Ray_3>::Type>;

void BM_ConeLengthCgal(benchmark::State& state)
{
    Torus torus = MakeTorus(state.range(0));
    CgalMesh cgal;
    benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(*torus.mesh, cgal);
    const auto build0 = std::chrono::steady_clock::now();
    Tree tree(faces(cgal).first, faces(cgal).second, cgal);
    tree.build();
    const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - build0).count();
    std::vector<Intersection> crossings;
    int64_t found = 0;
    double sum = 0;
    for (auto _ : state) {
        found = 0;
        sum = 0;
        for (const Perforator::ConeParams& cone : torus.cones) {
            crossings.clear();
            const Kernel::Point_3 origin(cone.basePoint.x, cone.basePoint.y, cone.basePoint.z);
            const Kernel::Vector_3 axis(cone.axis.x, cone.axis.y, cone.axis.z);
            tree.all_intersections(Kernel::Ray_3(origin, axis), std::back_inserter(crossings));
            double best = -1;
            for (const Intersection& c : crossings) {
                const Kernel::Point_3* p = c ? boost::get<Kernel::Point_3>(&c->first) : nullptr;
                if (!p)
                    continue;
                const double distance = std::sqrt(CGAL::to_double(CGAL::squared_distance(origin, *p)));
                // Leaving the material: the face turns along the ray.
                const Kernel::Vector_3 n = CGAL::Polygon_mesh_processing::compute_face_normal(c->second, cgal);
                if (distance > 5 && CGAL::to_double(n * axis) > 0 && (best < 0 || distance < best))
                    best = distance;
            }
            if (best > 0) {
                ++found;
                sum += best;
            }
        }
    }
    Report(state, build, found, sum, torus.cones.size());
}
BENCHMARK(BM_ConeLengthCgal)->Arg(100000)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
