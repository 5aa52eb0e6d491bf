// The tooling analyses on large parts, per triangle, at two sizes so that the growth shows:
// the curvature colours with fillet bands on boxes of about 1M and 4M triangles; the XY
// shadow of a perforated plate of about 1M and 4M triangles, beside Clipper's non-zero union
// of the same projected triangles (libpolyclipping, for this comparison only; the level-0
// areas must agree within 1e-9 relative before anything is timed); a sheet bent onto a
// wave field with refinement, about 1M and 4M triangles after it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/modelling/MStlBaseOperator3DTransform2.h"
#include "kernel/modelling/MStlDataXYBorder.h"
#include "kernel/modelling/ToolingCurvatureAnalysis.h"

#ifdef CORVAN_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

using Soup = std::vector<int32_t>;

void Add(Soup& s, const int32_t a[3], const int32_t b[3], const int32_t c[3])
{
    s.insert(s.end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
}

void Fill(MStlBase& mesh, const Soup& soup)
{
    MStlBulkTriangleInsert bulk(mesh, int64_t(soup.size() / 9));
    for (size_t i = 0; i + 9 <= soup.size(); i += 9)
        bulk.Add(&soup[i]);
    bulk.Finish();
}

// A closed box of side `side`, each face an n x n grid of squares, outward.
Soup GridBox(int n, int32_t side)
{
    Soup s;
    const int32_t d = side / n;
    side = d * n;
    struct Face {
        int32_t o[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{0, 0, 0}, {0, d, 0}, {d, 0, 0}}, {{0, 0, side}, {d, 0, 0}, {0, d, 0}},
        {{0, 0, 0}, {d, 0, 0}, {0, 0, d}}, {{0, side, 0}, {0, 0, d}, {d, 0, 0}},
        {{0, 0, 0}, {0, 0, d}, {0, d, 0}}, {{side, 0, 0}, {0, d, 0}, {0, 0, d}},
    };
    for (const Face& f : faces)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                int32_t c[4][3];
                const int ij[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                for (int k = 0; k < 4; ++k)
                    for (int a = 0; a < 3; ++a)
                        c[k][a] = f.o[a] + ij[k][0] * f.u[a] + ij[k][1] * f.v[a];
                Add(s, c[0], c[1], c[2]);
                Add(s, c[0], c[2], c[3]);
            }
    return s;
}

// A plate of g x g cells of `cell` units, `thick` high, with a square hole through every
// cell whose both numbers are odd: top, bottom, the hole walls and the rim.
Soup PerforatedPlate(int g, int32_t cell, int32_t thick, double& shadowArea)
{
    Soup s;
    auto quad = [&](const int32_t a[3], const int32_t b[3], const int32_t c[3], const int32_t d[3]) {
        Add(s, a, b, c);
        Add(s, a, c, d);
    };
    int holes = 0;
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j) {
            const int32_t x0 = i * cell, x1 = x0 + cell, y0 = j * cell, y1 = y0 + cell;
            const int32_t b00[3] = {x0, y0, 0}, b10[3] = {x1, y0, 0}, b11[3] = {x1, y1, 0}, b01[3] = {x0, y1, 0};
            const int32_t t00[3] = {x0, y0, thick}, t10[3] = {x1, y0, thick}, t11[3] = {x1, y1, thick},
                          t01[3] = {x0, y1, thick};
            if (i % 2 == 1 && j % 2 == 1) {
                ++holes; // walls facing into the hole
                quad(b00, t00, t10, b10);
                quad(b10, t10, t11, b11);
                quad(b11, t11, t01, b01);
                quad(b01, t01, t00, b00);
                continue;
            }
            quad(t00, t10, t11, t01);
            quad(b00, b01, b11, b10);
            if (j == 0)
                quad(b00, b10, t10, t00);
            if (j == g - 1)
                quad(b11, b01, t01, t11);
            if (i == 0)
                quad(b01, b00, t00, t01);
            if (i == g - 1)
                quad(b10, b11, t11, t10);
        }
    shadowArea = double(g) * g * cell * cell - double(holes) * cell * cell;
    return s;
}

// Lifts the plane z = 0 into waves of a fixed period in units, so that a larger sheet of
// the same step has the same work per triangle.
struct Waves : MStlBaseOperator3DTransform2::IPointTransformation {
    double amplitude = 20000, period = 80000;
    double* Map(double d[3], const double s[3]) override
    {
        const double k = 2 * M_PI / period;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2] + amplitude * std::sin(k * s[0]) * std::sin(k * s[1]);
        return d;
    }
};

Soup Sheet(int n, int32_t step)
{
    Soup s;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int32_t a[3] = {i * step, j * step, 0}, b[3] = {(i + 1) * step, j * step, 0},
                          c[3] = {(i + 1) * step, (j + 1) * step, 0}, d[3] = {i * step, (j + 1) * step, 0};
            Add(s, a, b, c);
            Add(s, a, c, d);
        }
    return s;
}

void Report(benchmark::State& state, double seconds, double triangles)
{
    state.counters["triangles"] = triangles;
    state.counters["ns_per_triangle"] = seconds * 1e9 / triangles;
}

void BM_ToolingCurvature(benchmark::State& state)
{
    const int n = int(std::lround(std::sqrt(double(state.range(0)) / 12)));
    const Soup soup = GridBox(n, 2000000);
    double seconds = 0, triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase mesh;
        Fill(mesh, soup);
        triangles = mesh.CountTriangles();
        ToolingCurvatureAnalysis a;
        a.mesh = &mesh;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        a.Run();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    Report(state, seconds, triangles);
}

double LevelZeroArea(MStlDataXYBorder& b)
{
    b.ExtractLevel(0);
    b.AssignHoles();
    return b.GetArea();
}

void BM_XYBorder(benchmark::State& state)
{
    const int g = int(std::lround(std::sqrt(double(state.range(0)) / 5)));
    double expected = 0;
    const Soup soup = PerforatedPlate(g, 10000, 3000, expected);
    MStlBase mesh;
    Fill(mesh, soup);
    double seconds = 0;
    for (auto _ : state) {
        MStlDataXYBorder b(&mesh);
        const auto start = std::chrono::steady_clock::now();
        b.ComputeLevels();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        const double area = LevelZeroArea(b);
        if (std::fabs(area - expected) > 1e-9 * expected) {
            state.SkipWithError("level 0 is not the plate's shadow");
            break;
        }
        state.counters["holes"] = b.GetHoleCounts().empty() ? 0 : b.GetHoleCounts()[0];
    }
    Report(state, seconds, mesh.CountTriangles());
}

#ifdef CORVAN_BENCH_CLIPPER
void BM_XYBorderClipper(benchmark::State& state)
{
    const int g = int(std::lround(std::sqrt(double(state.range(0)) / 5)));
    double expected = 0;
    const Soup soup = PerforatedPlate(g, 10000, 3000, expected);
    // Every projected triangle with area, turned one way, as the shadow's sheets.
    ClipperLib::Paths paths;
    for (size_t i = 0; i + 9 <= soup.size(); i += 9) {
        const int64_t ax = soup[i], ay = soup[i + 1], bx = soup[i + 3], by = soup[i + 4], cx = soup[i + 6],
                      cy = soup[i + 7];
        const int64_t s = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (s == 0)
            continue;
        ClipperLib::Path p = {{ax, ay}, {bx, by}, {cx, cy}};
        if (s < 0)
            std::swap(p[1], p[2]);
        paths.push_back(std::move(p));
    }
    double seconds = 0;
    for (auto _ : state) {
        ClipperLib::Paths solution;
        const auto start = std::chrono::steady_clock::now();
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, true);
        c.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        double area = 0;
        for (const ClipperLib::Path& p : solution)
            area += ClipperLib::Area(p);
        if (std::fabs(std::fabs(area) - expected) > 1e-9 * expected) {
            state.SkipWithError("Clipper's union is not the plate's shadow");
            break;
        }
    }
    Report(state, seconds, double(soup.size() / 9));
}
BENCHMARK(BM_XYBorderClipper)->Arg(1000000)->Arg(4000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

void BM_PointTransform(benchmark::State& state)
{
    const int n = int(std::lround(std::sqrt(double(state.range(0)) / 2)));
    const Soup soup = Sheet(n, 2000);
    double seconds = 0, triangles = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase mesh;
        Fill(mesh, soup);
        triangles = mesh.CountTriangles();
        Waves waves;
        MStlBaseOperator3DTransform2 op(&waves, &mesh);
        op.SetChordTolerance(0.05);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        op.Run();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        after = mesh.CountTriangles();
    }
    // Per triangle of the result: the waves refine each one the sheet starts with about
    // 250-fold, to about 1M and 4M.
    Report(state, seconds, after);
    state.counters["triangles_before"] = triangles;
}

} // namespace

BENCHMARK(BM_ToolingCurvature)->Arg(1000000)->Arg(4000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XYBorder)->Arg(1000000)->Arg(4000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PointTransform)->Arg(4000)->Arg(16000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
