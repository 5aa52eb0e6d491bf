// The relief plaque of a picture: 1, 4 and 16 megapixel grey grids built into a closed plaque,
// the triangle count checked before timing. Time and peak memory should follow the pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "BenchMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tools/advanced/parttools/ImageRelief.h"

namespace {

ImageRelief::GreyGrid Picture(uint32_t side)
{
    ImageRelief::GreyGrid grid;
    grid.width = grid.height = side;
    grid.grey.resize(size_t(side) * side);
    // Rows are stored one after another, pixel (i, k) at i * side + k. The mask wraps the slanted
    // ramp into 0 to 255: i = 1, k = 20 gives 7 + 260 = 267, stored as 11, so neighbouring pixels
    // differ in height.
    for (uint32_t i = 0; i < side; ++i)
        for (uint32_t k = 0; k < side; ++k)
            grid.grey[size_t(i) * side + k] = uint16_t((i * 7 + k * 13) & 0xFF);
    return grid;
}

ImageRelief::ReliefSizes Sizes()
{
    ImageRelief::ReliefSizes s;
    // At 100 units to 0.01 mm, the relief below is 3 mm high, the frame 5 mm deep and 2 mm wide on
    // each side.
    s.pixelX = s.pixelY = 100; // 0.01 mm
    s.reliefHeight = 30000;
    s.frameDepth = 50000;
    for (double& f : s.frame)
        f = 20000;
    return s;
}

void BM_ImagePlaque(benchmark::State& state)
{
    const uint32_t side = uint32_t(state.range(0));
    const ImageRelief::GreyGrid grid = Picture(side);
    {
        // Scoped so that the checked mesh is freed before the timed build and the two never add up
        // in memory.
        MStlBase check;
        if (ImageRelief::BuildImageRelief(grid, Sizes(), check) != ImageRelief::ReliefCheck::Ok ||
            check.CountTriangles() != ImageRelief::PlaqueTriangleCount(side, side)) {
            state.SkipWithError("the plaque is not the expected mesh");
            return;
        }
    }
    for (auto _ : state) {
        // Built and destroyed inside the loop, so the time includes freeing the mesh.
        MStlBase mesh;
        ImageRelief::BuildImageRelief(grid, Sizes(), mesh);
        benchmark::DoNotOptimize(mesh.CountTriangles());
    }
    state.counters["megapixels"] = double(side) * side / 1e6;
    state.counters["triangles"] = double(ImageRelief::PlaqueTriangleCount(side, side));
    state.counters["peak_MB"] = benchmeshes::PeakKilobytes() / 1024.0;
}

} // namespace

// The argument is the side in pixels: 4000 gives 16 megapixels. Each size is timed over a single
// build.
BENCHMARK(BM_ImagePlaque)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
