// One triangle cut by k segments: a coarse face under a fine grid of a part standing flush
// on it (every grid triangle lies in the face's plane). Measured: the coplanar pair step that
// leaves the grid's edges as constraints in the face, and the face's re-triangulation along
// them, beside CGAL's constrained Delaunay triangulation over the exact-constructions kernel
// inserting the same segments. CGAL is used here only, never by the product.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/arrangement/MrtConstraintTriangulator.h"
#include "kernel/boolean/arrangement/MrtIntersectionContext.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"
#include "kernel/boolean/arrangement/MrtTrianglePair.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

namespace {

using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Epeck, CGAL::Default, CGAL::Exact_intersections_tag>;
using Segment = std::array<int32_t, 4>; // x1, y1, x2, y2

// The face (operand 0) and an n x n grid of cells, two triangles each (operand 1), on a
// lattice turned by about 13 degrees, inside the face.
class Scene {
public:
    // Builds in dependency order: the two meshes with their masks, then the triangles, then the
    // merged exact points, and last the context that reads them. The grid gets 2 n^2 triangles.
    explicit Scene(int n)
    {
        // The constructor, Intersect(), Run() and the destructor each open this scope, so that the
        // exact numbers they make or free belong to the scene's own pool.
        HvnRational::CurrentScope scope(&m_pool);
        for (int i = 0; i < 2; ++i) {
            m_meshes[i] = std::make_unique<MStlBase>();
            m_pointMasks[i] = std::make_unique<MrtPointMask>(&m_meshes[i]->GetMasks(), nullptr);
            m_labelMasks[i] = std::make_unique<MrtTriangleLabelMask>(&m_meshes[i]->GetMasks(), uint8_t(0));
            m_pointMaskList[i] = m_pointMasks[i].get();
            m_labelMaskList[i] = m_labelMasks[i].get();
        }
        // With the largest n used, 36, the grid still lies strictly inside this right triangle:
        // its far corner is (166560, 192800), whose sum 359360 stays below 400000, and its
        // leftmost corner has x = 60000 - 36 * 920 = 26880. So no grid point falls on a corner or
        // edge of the face.
        const int32_t size = 400000;
        m_face = m_meshes[0]->AddTriangle(0, 0, 0, size, 0, 0, 0, size, 0);
        // e2 is e1 turned by a quarter, (3880, 920) and (-920, 3880), so the cells are squares,
        // and every lattice point is an exact integer although the grid is turned.
        const int32_t e1[2] = {97 * 40, 23 * 40}, e2[2] = {-23 * 40, 97 * 40}, origin[2] = {60000, 20000};
        auto at = [&](int i, int j) {
            return std::array<int32_t, 3>{origin[0] + i * e1[0] + j * e2[0], origin[1] + i * e1[1] + j * e2[1], 0};
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                // Both triangles of a cell share the diagonal a-c and turn the same way as the
                // face.
                m_grid.push_back(m_meshes[1]->AddTriangle(a.data(), b.data(), c.data()));
                m_grid.push_back(m_meshes[1]->AddTriangle(a.data(), c.data(), d.data()));
            }
        }
        // The operands' points merged into exact points, in the point order.
        m_exact = std::make_unique<MrtRationalStl>(nullptr, m_pointMaskList, 2);
        std::vector<MStlPoint*> points;
        for (int i = 0; i < 2; ++i) {
            m_meshes[i]->ForEachTriangle([&](MStlTriangle* t) {
                m_labelMasks[i]->SetInfo(*t, uint8_t(i + 1));
                for (MStlPoint* p : t->points) {
                    // The point's state serves here as its operand index; the loop after the sort
                    // reads it back to choose the point mask.
                    p->state = uint8_t(i);
                    points.push_back(p);
                }
            });
        }
        std::sort(points.begin(), points.end(), [](const MStlPoint* a, const MStlPoint* b) {
            return std::tie(a->z, a->x, a->y) < std::tie(b->z, b->x, b->y);
        });
        for (MStlPoint* p : points) {
            // A mesh point was collected once for each triangle using it; one that already has its
            // exact point is done.
            if (m_pointMasks[p->state]->GetInfo(*p))
                continue;
            // AddPoint may hand back a point stored earlier at the same place. The mesh point is
            // then attached to that one, which the comparison with GetMeshPoint(0) detects. The
            // cast holds because this loop adds nothing but integer points.
            auto* stored = static_cast<MrtRationalStlIntegerPoint*>(
                m_exact->AddPoint(std::make_unique<MrtRationalStlIntegerPoint>(p)));
            if (stored->GetMeshPoint(0) != p)
                stored->AddMeshPoint(p);
            m_pointMasks[p->state]->SetInfo(*p, stored);
        }
        m_ctx = std::make_unique<MrtIntersectionContext>(*m_exact, m_labelMaskList, 2, int8_t(0));
    }

    ~Scene()
    {
        // The scope ends with this body, before the members are destroyed, so whatever holds exact
        // numbers is released by hand here: first the graphs, whose constraints refer to exact
        // points, then the context, then the points.
        HvnRational::CurrentScope scope(&m_pool);
        m_graphs.clear();
        m_ctx.reset();
        m_exact.reset();
    }

    // Every grid triangle against the face: the grid's edges become the face's constraints.
    void Intersect()
    {
        HvnRational::CurrentScope scope(&m_pool);
        // Each call starts from a face without constraints; otherwise repeated benchmark
        // iterations would pile the same edges onto it.
        m_graphs.clear();
        // This reference stays valid while Graph() adds entries for the grid, since the map owns
        // each graph through a pointer.
        MrtPlanarGraph& face = Graph(m_face);
        for (MStlTriangle* t : m_grid) {
            MrtPlanarGraph& g = Graph(t);
            if (MrtIsTrivialContact(*m_ctx, face, g))
                continue;
            int coplanar = 0;
            MrtIntersectTrianglePair(*m_ctx, face, coplanar, nullptr, g);
        }
    }

    // The face's re-triangulation; returns the number of pieces.
    size_t Run()
    {
        HvnRational::CurrentScope scope(&m_pool);
        // Works on the constraints that Intersect() left in the face's graph, so Intersect() must
        // come first; without it the face would have an empty graph.
        MrtConstraintTriangulator triangulator(*m_ctx);
        triangulator.SetGraph(&Graph(m_face));
        triangulator.Run();
        size_t pieces = 0;
        // The list belongs to the whole exact mesh, so only the pieces cut from the face are
        // counted.
        for (auto* e = m_exact->GetPieces().GetHead(); e; e = e->next)
            pieces += e->value.source == m_face ? 1 : 0;
        return pieces;
    }

    // The length of the graph's list as it stands, whereas Segments() drops repeats and adds the
    // face's three edges, so the two counts can differ.
    size_t ConstraintCount() { return Graph(m_face).GetConstraints().Size(); }

    // The face's distinct constraints and its edges, as integer segments.
    std::vector<Segment> Segments()
    {
        std::set<Segment> out;
        auto add = [&out](const MrtRationalStlPoint* a, const MrtRationalStlPoint* b) {
            // Dropping z loses nothing, as the whole scene lies at z = 0. Rounding is harmless
            // too: the grid's edges meet only at its integer lattice points.
            int32_t ax, ay, az, bx, by, bz;
            a->GetRoundedCoordinates(ax, ay, az);
            b->GetRoundedCoordinates(bx, by, bz);
            out.insert({ax, ay, bx, by});
        };
        for (const mrt_constraint* c : Graph(m_face).GetConstraints())
            add(c->first->point, c->second->point);
        for (int k = 0; k < 3; ++k)
            add(m_ctx->GetVertexPoint(*m_face->points[k]), m_ctx->GetVertexPoint(*m_face->points[(k + 1) % 3]));
        return {out.begin(), out.end()};
    }

private:
    // Creates the triangle's graph at its first use and returns the same one until Intersect() or
    // the destructor clears the map.
    MrtPlanarGraph& Graph(MStlTriangle* t)
    {
        auto& g = m_graphs[t];
        if (!g)
            g = std::make_unique<MrtPlanarGraph>(t);
        return *g;
    }

    // Declared first and so destroyed last, after every member that may use its memory.
    HvnRational::MemoryManager m_pool;
    std::unique_ptr<MStlBase> m_meshes[2];
    std::unique_ptr<MrtPointMask> m_pointMasks[2];
    std::unique_ptr<MrtTriangleLabelMask> m_labelMasks[2];
    // Plain views of the masks owned above, laid out as the arrays that the exact mesh and the
    // context take.
    MrtPointMask* m_pointMaskList[2] = {};
    MrtTriangleLabelMask* m_labelMaskList[2] = {};
    std::unique_ptr<MrtRationalStl> m_exact;
    std::unique_ptr<MrtIntersectionContext> m_ctx;
    MStlTriangle* m_face = nullptr;
    std::vector<MStlTriangle*> m_grid;
    std::map<MStlTriangle*, std::unique_ptr<MrtPlanarGraph>> m_graphs;
};

// Grid sizes whose distinct segments come to about 1000 and 4000 (3 n^2 + 2 n).
int GridFor(int k)
{
    // A grid has 2 n (n + 1) cell sides and n^2 diagonals: 1008 for n = 18 and 3960 for n = 36,
    // before the face's own edges. Any k other than 1000 gives the larger grid.
    return k == 1000 ? 18 : 36;
}

void SetCounters(benchmark::State& state, size_t segments, size_t constraints)
{
    state.counters["segments"] = double(segments);
    state.counters["constraints"] = double(constraints);
    // The rate counts the segments once per iteration and is then inverted, so it reads as seconds
    // per segment.
    state.counters["per_segment"] =
        benchmark::Counter(double(segments), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CoplanarPairStep(benchmark::State& state)
{
    // Built once outside the timed loop; the time includes clearing the previous iteration's
    // graphs.
    Scene scene(GridFor(int(state.range(0))));
    size_t constraints = 0;
    for (auto _ : state) {
        scene.Intersect();
        constraints = scene.ConstraintCount();
    }
    SetCounters(state, scene.Segments().size(), constraints);
}

void BM_Arrangement(benchmark::State& state)
{
    const int n = GridFor(int(state.range(0)));
    size_t segments = 0, constraints = 0, pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh scene for every iteration, so that Run() never meets the pieces of an earlier
        // one. Building and intersecting it stay outside the timing.
        auto scene = std::make_unique<Scene>(n);
        scene->Intersect();
        segments = scene->Segments().size();
        constraints = scene->ConstraintCount();
        state.ResumeTiming();
        pieces = scene->Run();
        state.PauseTiming();
        // Freed while the clock is stopped; left to the end of the loop body, the destructor would
        // be timed.
        scene.reset();
        state.ResumeTiming();
    }
    SetCounters(state, segments, constraints);
    state.counters["pieces"] = double(pieces);
}

void BM_CgalConstrainedDelaunay(benchmark::State& state)
{
    std::vector<Segment> segments;
    {
        // The scene lives only in this block and is gone before CGAL is timed.
        Scene scene(GridFor(int(state.range(0))));
        scene.Intersect();
        segments = scene.Segments();
    }
    // The conversion to the kernel's points is done beforehand, so the loop times only the
    // triangulation.
    std::vector<std::pair<Epeck::Point_2, Epeck::Point_2>> input;
    for (const Segment& s : segments)
        input.emplace_back(Epeck::Point_2(s[0], s[1]), Epeck::Point_2(s[2], s[3]));
    size_t faces = 0;
    for (auto _ : state) {
        Cdt cdt;
        for (const auto& [a, b] : input)
            cdt.insert_constraint(a, b);
        // The face's edges are among the input and enclose the rest, so CGAL's finite faces fill
        // the same triangle as the pieces counted by BM_Arrangement.
        faces = cdt.number_of_faces();
        benchmark::DoNotOptimize(faces);
    }
    SetCounters(state, segments.size(), segments.size());
    state.counters["faces"] = double(faces);
}

} // namespace

BENCHMARK(BM_CoplanarPairStep)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arrangement)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalConstrainedDelaunay)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
