// Lettering: the outline of a 200-character text, and a texture label built on a textured
// band of a cylinder of 250k, 1M and 4M triangles whose band stays the same. The label's
// time should follow the band's triangles, not the part's: flat across the sweep. Every
// result is checked closed before it is timed. No installed library builds lettering.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/modelling/lettering/TextOutline.h"
#include "kernel/modelling/lettering/TextureLabel.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"
#include "kernel/modelling/tests/TexturedCylinder.h"

namespace {

constexpr int32_t kMm = 10000;

std::wstring LongText()
{
    std::wstring text;
    const std::wstring words = L"Corvan prints 0123456789 parts ";
    while (text.size() < 200)
        text += words;
    text.resize(200);
    return text;
}

bool AllContoursClosed(const MIntBorder& border)
{
    if (!border.head)
        return false;
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* last = MIntBorderContour::Previous(c->head);
        if (c->pointCount < 3 || last->x != c->head->x || last->y != c->head->y)
            return false;
    }
    return true;
}

void BM_TextOutline200(benchmark::State& state)
{
    const std::wstring text = LongText();
    MIntBorder check;
    TextOutlineJob first;
    first.border = &check;
    first.text = text;
    if (CreateTextOutline(first) != kTextOutlineDone || !AllContoursClosed(check)) {
        state.SkipWithError("the outline is not closed");
        return;
    }
    uint64_t points = 0;
    for (auto _ : state) {
        MIntBorder border;
        TextOutlineJob job;
        job.border = &border;
        job.text = text;
        benchmark::DoNotOptimize(CreateTextOutline(job));
        points = 0;
        for (const MIntBorderContour* c = border.head; c; c = c->next)
            points += c->pointCount;
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_TextOutline200)->Unit(benchmark::kMillisecond);

// A closed cylinder of radius 20 mm, 128 sides and rings 0.1 mm apart, its side textured
// on the 200 rings between 10 and 30 mm whatever its length.
struct BandedCylinder : modellingtest::TexturedCylinder {
    explicit BandedCylinder(int64_t triangles) : TexturedCylinder(128, 20 * kMm, Heights(triangles), 100, 300)
    {
        texture->GetTriangles(); // the list is built once, as a part's texture keeps it
    }
    static std::vector<int32_t> Heights(int64_t triangles)
    {
        const int rings = std::max<int>(300, int(triangles / (2 * 128)));
        std::vector<int32_t> heights;
        for (int k = 0; k <= rings; ++k)
            heights.push_back(k * 1000);
        return heights;
    }
};

bool Label(BandedCylinder& part, MStlBase& solid)
{
    TextureLabel label;
    label.texture = part.texture;
    label.targetMesh = &solid;
    label.text = L"CORVAN";
    label.height = 8 * kMm;
    label.segmentLength = 2000;
    label.expandToFit = false;
    label.depthLow = -5000;
    label.depthHigh = 10000;
    return BuildTextureLabel(label);
}

void BM_TextureLabel(benchmark::State& state)
{
    BandedCylinder part(state.range(0));
    {
        MStlBase solid;
        if (!Label(part, solid) || modellingtest::BadEdges(solid) != 0) {
            state.SkipWithError("the label is not a closed solid");
            return;
        }
    }
    for (auto _ : state) {
        MStlBase solid;
        benchmark::DoNotOptimize(Label(part, solid));
    }
    state.counters["part_triangles"] = double(part.mesh.CountTriangles());
    state.counters["band_triangles"] = double(part.texture->GetTriangleCount());
}
BENCHMARK(BM_TextureLabel)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

} // namespace
