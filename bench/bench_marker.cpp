// The polygon triangle marker under a full-HD lasso (an ellipse of 2000 points over a
// 1920 x 1080 screen, 51.8 million raster pixels): five parts, each a torus of 200 000 or
// 1 000 000 triangles, side by side and turned so that their insides show and hide one
// another. The time per triangle should stay flat from 200 000 to 1 000 000 triangles a part.
// `band_MiB` is what the raster's band takes (coverage, depth and records per pixel), the
// same for every size, and `peak_MiB` how much the process's peak grew during the first run
// beyond the meshes. No open peer marks triangles under a lasso; none is run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/PolygonTriangleMarker.h"

namespace {

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Scene {
    int64_t n = -1;
    std::vector<std::unique_ptr<MStlBase>> parts;
    std::vector<MMTransformMatrix> placements;
};

Scene& Parts(int64_t n)
{
    // Kept to the end of the process, past the stores the meshes stand on.
    static Scene& s = *new Scene;
    if (s.n == n)
        return s;
    s.parts.clear();
    s.placements.clear();
    for (int i = 0; i < 5; ++i) {
        auto mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(n, false));
        s.parts.push_back(std::move(mesh));
        // Tori of 1.4 m across, 1.6 m apart, each tilted a little more.
        MMTransformMatrix place;
        place.RotateXYZ(20.0 + 10 * i, 10.0 * i, 0);
        MMTransformMatrix shift;
        shift.SetTranslation(MMPoint3d<double>(16000000.0 * (i - 2), 0, 0));
        place.PreMultiply(shift);
        s.placements.push_back(place);
    }
    s.n = n;
    return s;
}

void BM_MarkUnderFullHdLasso(benchmark::State& state)
{
    Scene& scene = Parts(state.range(0));
    // 1920 screen units take the 8 m row of parts; the screen's centre is the origin.
    MMTransformMatrix view;
    view.SetUniformScale(1920.0 / 84000000.0);
    MMTransformMatrix centre;
    centre.SetTranslation(MMPoint3d<double>(960, 540, 0));
    view.PreMultiply(centre);
    std::vector<MMPoint2d<double>> lasso;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * M_PI * i / 2000;
        lasso.push_back({960 + 959.5 * std::cos(a), 540 + 539.5 * std::sin(a)});
    }
    const double before = PeakMiB();
    double grown = -1;
    size_t changed = 0, bands = 0;
    for (auto _ : state) {
        PolygonTriangleMarker marker;
        marker.SetContour(lasso);
        for (size_t i = 0; i < scene.parts.size(); ++i)
            marker.AddPart(scene.parts[i].get(), scene.placements[i], view, nullptr);
        if (!marker.Run()) {
            state.SkipWithError("the lasso was refused");
            return;
        }
        changed = marker.GetChangedCount();
        bands = marker.GetBandCount();
        if (grown < 0)
            grown = PeakMiB() - before;
        state.PauseTiming();
        for (auto& mesh : scene.parts)
            mesh->UnmarkAllTriangles();
        state.ResumeTiming();
    }
    const PolygonTriangleMarker::RasterRect r = [&] {
        PolygonTriangleMarker marker;
        marker.SetContour(lasso);
        return marker.GetRasterRect();
    }();
    const double w = double(r.maxX - r.minX + 1);
    const double rows = std::floor(double(PolygonTriangleMarker::kBandPixels) / w);
    const double triangles = 5.0 * double(scene.parts[0]->CountTriangles());
    state.counters["marked"] = double(changed);
    state.counters["bands"] = double(bands);
    state.counters["band_MiB"] = w * rows * (1 + 4 + 4) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = grown;
    state.counters["ns_per_triangle"] = benchmark::Counter(
        triangles * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_MarkUnderFullHdLasso)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
