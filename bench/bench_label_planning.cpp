// Label planning: a 20 x 10 mm label placed from a window rectangle and its outline traced,
// on flat grids of 0.5 to 4 million triangles of one cell size, so that the label covers
// the same triangles at every size. The placer grows its patch from the picked triangle and
// the tracer walks the label's own triangles: the time follows the covered triangles (the
// "covered" counter), not the size of the mesh. Each size is checked first: the placement
// is ready, the label traced from its top-left to its bottom-left corner. No open tool
// places texture labels, so there is no peer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "machines/buildprep/labels/LabelOutline.h"
#include "machines/buildprep/labels/LabelPlacer.h"
#include "model/projectmodel/assembly/Label.h"

namespace {

constexpr int64_t kCell = 2'000;             // 0.2 mm at 10000 units a millimetre
constexpr double kUnitsPerPixel = 1000;      // 0.1 mm a pixel
constexpr double kX0 = 103'137, kY0 = 111'411; // off the grid lines
constexpr double kWidth = 200'000, kHeight = 100'000;

struct Grid {
    int64_t cells = -1;
    std::unique_ptr<MStlBase> mesh;
    std::vector<MStlTriangle*> triangles; // cell (i, j): 2 (j n + i) below the diagonal, + 1 above
};

Grid& GridFor(int64_t triangles)
{
    static Grid& g = *new Grid;
    const int64_t n = int64_t(std::llround(std::sqrt(double(triangles) / 2)));
    if (g.cells == n && g.mesh)
        return g;
    g.mesh = std::make_unique<MStlBase>();
    g.triangles.clear();
    g.cells = n;
    auto at = [](int64_t i) { return int32_t(i * kCell); };
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i) {
            const int32_t a[3] = {at(i), at(j), 0}, b[3] = {at(i + 1), at(j), 0};
            const int32_t c[3] = {at(i + 1), at(j + 1), 0}, d[3] = {at(i), at(j + 1), 0};
            g.triangles.push_back(g.mesh->AddTriangle(a, b, c));
            g.triangles.push_back(g.mesh->AddTriangle(a, c, d));
        }
    return g;
}

MStlTriangle* TriangleAt(const Grid& g, double x, double y)
{
    const double cell = double(kCell);
    const int64_t i = int64_t(x / cell), j = int64_t(y / cell);
    const bool above = (y - j * cell) > (x - i * cell);
    return g.triangles[size_t(2 * (j * g.cells + i) + (above ? 1 : 0))];
}

// The label and its texture go again, so that every placement meets the same mesh.
void Remove(MStlBase& mesh, HvnAM::Label* label)
{
    MStlTexture* texture = label->GetTexture();
    LabelPlanning::GetMeshLabels(&mesh)->labels.clear();
    delete texture;
}

void PlaceAndTrace(benchmark::State& state)
{
    Grid& g = GridFor(state.range(0));
    MMTransformMatrix toWindow;
    toWindow.SetScale(1 / kUnitsPerPixel, -1 / kUnitsPerPixel, 1);
    const double l = kX0 / kUnitsPerPixel, r = (kX0 + kWidth) / kUnitsPerPixel;
    const double b = -kY0 / kUnitsPerPixel, t = -(kY0 + kHeight) / kUnitsPerPixel;
    const LabelPlanning::WindowRectangle rect{{LabelPlanning::Point2(l, t), LabelPlanning::Point2(r, t),
                                               LabelPlanning::Point2(r, b), LabelPlanning::Point2(l, b)}};
    MStlTriangle* hit = TriangleAt(g, kX0, kY0 + kHeight);
    {
        const LabelPlanning::LabelPlacement check =
            LabelPlanning::PrepareLabel(*g.mesh, hit, rect, toWindow, kUnitsPerPixel, nullptr);
        HvnAM::Label* label = LabelPlanning::CreateLabel(*g.mesh, check);
        LabelPlanning::Polyline outline;
        if (!label || !LabelPlanning::TraceLabelOutline(*label->GetTexture(), outline, &check.triangles) ||
            outline.size() < 4 ||
            std::abs(outline.front().x - kX0) > 1 || std::abs(outline.back().y - kY0) > 1) {
            state.SkipWithError("the label was not placed and traced as drawn");
            return;
        }
        state.counters["covered"] = double(check.triangles.size());
        state.counters["outline points"] = double(outline.size());
        Remove(*g.mesh, label);
    }
    LabelPlanning::Polyline outline;
    for (auto _ : state) {
        const LabelPlanning::LabelPlacement placement =
            LabelPlanning::PrepareLabel(*g.mesh, hit, rect, toWindow, kUnitsPerPixel, nullptr);
        HvnAM::Label* label = LabelPlanning::CreateLabel(*g.mesh, placement);
        LabelPlanning::TraceLabelOutline(*label->GetTexture(), outline, &placement.triangles);
        benchmark::DoNotOptimize(outline.data());
        state.PauseTiming();
        Remove(*g.mesh, label);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(PlaceAndTrace)->Arg(500'000)->Arg(1'000'000)->Arg(2'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);
