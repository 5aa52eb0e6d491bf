// The curvature estimation on large meshes: the discrete operators (method 1) and the
// sphere quadric (method 2) on tori of 1M and 4M triangles, on 1, 2, 4 and 8 threads; the
// time per triangle is printed with the speed-up over one thread. Then method 2 beside
// CGAL's Monge_via_jet_fitting (degree 2, when CGAL has Eigen) on one thread, both fed the
// very samples method 2 gathers around each of 20000 vertices of the 1M torus; before
// timing, both must give a sphere's mean curvature within 2 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/reduction/MCurvCalculator.h"
#include "kernel/reduction/MLocalQuadricFit.h"
#include "kernel/reduction/MStlCurvatureEstimation.h"
#include "kernel/reduction/tests/CurvatureTestSupport.h"

#if defined(CGAL_EIGEN3_ENABLED)
#include <CGAL/Monge_via_jet_fitting.h>
#include <CGAL/Simple_cartesian.h>
#endif

namespace {

using Estimator = MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>;
using ResultMask = MStlBaseOperatorCurvatureEstExBase::ResultMask;
using P = MMPoint3d<double>;

// The torus of about `triangles` triangles (a 2:1 grid) and the sphere radius of method 2,
// about two edge lengths, so that both sizes gather alike.
struct Torus {
    std::unique_ptr<MStlBase> mesh;
    uint32_t radius;
};

Torus& GetTorus(int64_t triangles)
{
    static std::map<int64_t, Torus> made;
    Torus& t = made[triangles];
    if (!t.mesh) {
        const int v = int(std::lround(std::sqrt(double(triangles) / 4))), u = 2 * v;
        std::vector<int32_t> soup;
        soup.reserve(size_t(u) * v * 18);
        benchmeshes::AppendTorus(soup, u, v);
        t.mesh = std::make_unique<MStlBase>();
        MStlBulkTriangleInsert bulk(*t.mesh, int64_t(soup.size() / 9));
        for (size_t i = 0; i + 9 <= soup.size(); i += 9)
            bulk.Add(&soup[i]);
        bulk.Finish();
        const benchmeshes::TorusShape s;
        t.radius = uint32_t(2 * 2 * M_PI * s.r / v);
    }
    return t;
}

std::map<std::pair<int, int64_t>, double> g_oneThread; // ns per triangle on one thread

void BM_Curvature(benchmark::State& state)
{
    const int method = int(state.range(0));
    const int64_t size = state.range(1);
    const int threads = int(state.range(2));
    Torus& torus = GetTorus(size);
    MStlBase& mesh = *torus.mesh;
    ResultMask result(&mesh.GetMasks(), MStlBaseOperatorCurvatureEstExBase::MCurvInf());
    ScopedProcessorCount count(threads);
    Estimator e(&mesh);
    e.Params().method = method;
    e.Params().measure = 0;
    e.Params().radius = torus.radius;
    e.Params().parallel = threads > 1;
    e.Params().colourTriangles = false;
    e.Params().result = &result;
    e.Run(); // the adjacency table, built once per estimator, stays out of the timing
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        e.Run();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    const double n = mesh.CountTriangles();
    const double perTriangle = seconds * 1e9 / n;
    state.counters["triangles"] = n;
    state.counters["ns_per_triangle"] = perTriangle;
    if (threads == 1)
        g_oneThread[{method, size}] = perTriangle;
    else if (g_oneThread.count({method, size}))
        state.counters["speedup"] = g_oneThread[{method, size}] / perTriangle;
}

// Every k-th point's first triangle and corner: the vertices of the comparison.
std::vector<std::pair<MStlTriangle*, int>> Vertices(MStlBase& mesh, size_t wanted)
{
    std::vector<std::pair<MStlTriangle*, int>> out;
    const size_t step = std::max<size_t>(1, size_t(mesh.CountPoints()) / wanted);
    size_t k = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p && out.size() < wanted; p = p->Next(), ++k)
        if (k % step == 0 && p->fanCount)
            out.emplace_back(p->fan[0], p->fan[0]->CornerOf(p));
    return out;
}

struct Samples {
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
    P x;
};

// The samples method 2 fits at each vertex, gathered once.
std::vector<Samples> Gathered(MStlBase& mesh, const MAdjacentTrianglesCalculatorCached& table,
                              const MCurvSettings& settings, const std::vector<std::pair<MStlTriangle*, int>>& vertices)
{
    MCurvCalculator calculator(settings, &mesh, table);
    std::vector<Samples> out;
    out.reserve(vertices.size());
    for (const auto& [t, c] : vertices) {
        double w[3] = {0, 0, 0};
        w[c] = 1;
        calculator.SphereCurvature(t, w);
        Samples s;
        s.points = calculator.GetSamples();
        s.weights = calculator.GetSampleWeights();
        s.normal = calculator.GetGatheredNormal();
        s.x = P(t->points[c]->x, t->points[c]->y, t->points[c]->z);
        out.push_back(std::move(s));
    }
    return out;
}

#if defined(CGAL_EIGEN3_ENABLED)
using Kernel = CGAL::Simple_cartesian<double>;
using Monge = CGAL::Monge_via_jet_fitting<Kernel>;

double CgalMean(const Samples& s, std::vector<Kernel::Point_3>& buffer)
{
    buffer.clear();
    // The evaluation point first: the jet fitting puts its origin at the first point.
    buffer.emplace_back(s.x.x, s.x.y, s.x.z);
    for (const P& q : s.points)
        if (!(q == s.x))
            buffer.emplace_back(q.x, q.y, q.z);
    Monge fit;
    const Monge::Monge_form form = fit(buffer.begin(), buffer.end(), 2, 2);
    return 0.5 * (form.principal_curvatures(0) + form.principal_curvatures(1));
}
#endif

// Both on a sphere of radius 1e6 (100 mm) around 200 vertices, with method 2's samples.
bool SphereCheck()
{
    const double R = 1e6;
    MStlBase sphere;
    curvature_test::AddStaggeredSphere(sphere, R, 512, 296);
    MAdjacentTrianglesCalculatorCached table(&sphere, false, std::cos(0.5235987755982988));
    MCurvSettings settings;
    settings.method = 2;
    settings.measure = 0;
    settings.radius = R / 5;
    settings.neighbourCosine = table.GetNeighbourCosine();
    MCurvCalculator calculator(settings, &sphere, table);
    double worstOurs = 0, worstCgal = 0;
    const auto vertices = Vertices(sphere, 200);
    for (const auto& [t, c] : vertices) {
        // Away from the poles, whose fans are of another kind.
        if (std::fabs(t->points[c]->z) > 0.9 * R)
            continue;
        double w[3] = {0, 0, 0};
        w[c] = 1;
        worstOurs = std::max(worstOurs, std::fabs(std::fabs(calculator.SphereCurvature(t, w)) * R - 1));
#if defined(CGAL_EIGEN3_ENABLED)
        Samples s;
        s.points = calculator.GetSamples();
        s.x = P(t->points[c]->x, t->points[c]->y, t->points[c]->z);
        std::vector<Kernel::Point_3> buffer;
        worstCgal = std::max(worstCgal, std::fabs(std::fabs(CgalMean(s, buffer)) * R - 1));
#endif
    }
    std::printf("sphere check: mean curvature off by at most %.2f %% (ours), %.2f %% (CGAL)\n", 100 * worstOurs,
                100 * worstCgal);
    return worstOurs <= 0.02 && worstCgal <= 0.02;
}

constexpr size_t kCompared = 20000;

// The compared vertices of the 1M torus with method 2's table and settings.
struct Comparison {
    Torus& torus;
    MAdjacentTrianglesCalculatorCached table;
    MCurvSettings settings;
    std::vector<std::pair<MStlTriangle*, int>> vertices;

    Comparison() : torus(GetTorus(1000000)), table(torus.mesh.get(), false, std::cos(0.5235987755982988))
    {
        settings.method = 2;
        settings.measure = 0;
        settings.radius = torus.radius;
        settings.neighbourCosine = table.GetNeighbourCosine();
        vertices = Vertices(*torus.mesh, kCompared);
    }
    std::vector<Samples> Gather() const { return Gathered(*torus.mesh, table, settings, vertices); }
};

bool Checked(benchmark::State& state)
{
    static const bool checked = SphereCheck();
    if (!checked)
        state.SkipWithError("the sphere check failed");
    return checked;
}

// Times the loop's body over every vertex, once per iteration, and reports microseconds per
// vertex.
template <class F>
void PerVertex(benchmark::State& state, size_t vertices, F&& body)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_vertex"] = seconds * 1e6 / (double(vertices) * double(state.iterations()));
}

void BM_SphereMethodPerVertex(benchmark::State& state)
{
    if (!Checked(state))
        return;
    const Comparison c;
    MCurvCalculator calculator(c.settings, c.torus.mesh.get(), c.table);
    double sink = 0;
    PerVertex(state, c.vertices.size(), [&] {
        for (const auto& [t, k] : c.vertices) {
            double w[3] = {0, 0, 0};
            w[k] = 1;
            sink += calculator.SphereCurvature(t, w);
        }
    });
    benchmark::DoNotOptimize(sink);
}

// Our fit alone on the gathered samples, to set beside CGAL's, which gets them the same way.
void BM_SphereFitOnlyPerVertex(benchmark::State& state)
{
    const std::vector<Samples> samples = Comparison().Gather();
    double sink = 0, count = 0;
    for (const Samples& s : samples)
        count += double(s.points.size());
    PerVertex(state, samples.size(), [&] {
        for (const Samples& s : samples) {
            LocalQuadricFit fit;
            P n = s.normal;
            if (FitLocalQuadric(fit, n, s.x, s.points, s.weights, true))
                sink += QuadricMeanCurvature(fit);
        }
    });
    benchmark::DoNotOptimize(sink);
    state.counters["samples_per_vertex"] = count / double(samples.size());
}

#if defined(CGAL_EIGEN3_ENABLED)
void BM_CgalJetFittingPerVertex(benchmark::State& state)
{
    if (!Checked(state))
        return;
    const std::vector<Samples> samples = Comparison().Gather();
    std::vector<Kernel::Point_3> buffer;
    double sink = 0;
    PerVertex(state, samples.size(), [&] {
        for (const Samples& s : samples)
            sink += CgalMean(s, buffer);
    });
    benchmark::DoNotOptimize(sink);
}
#endif

void CurvatureArguments(benchmark::internal::Benchmark* b)
{
    for (int method : {1, 2})
        for (int64_t size : {1000000, 4000000})
            for (int threads : {1, 2, 4, 8})
                b->Args({method, size, threads});
}

} // namespace

BENCHMARK(BM_Curvature)->Apply(CurvatureArguments)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SphereMethodPerVertex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SphereFitOnlyPerVertex)->Unit(benchmark::kMillisecond)->Iterations(3);
#if defined(CGAL_EIGEN3_ENABLED)
BENCHMARK(BM_CgalJetFittingPerVertex)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
