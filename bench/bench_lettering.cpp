// Lettering: the outline of a 200-character text, and a texture label built on a textured
// band of a cylinder of 250k, 1M and 4M triangles whose band stays the same. The label's
// time should follow the band's triangles, not the part's: flat across the sweep. Every
// result is checked closed before it is timed. No installed library builds lettering.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/modelling/lettering/TextOutline.h"
#include "kernel/modelling/lettering/TextureLabel.h"

namespace {

constexpr int32_t kMm = 10000;
constexpr double kPi = 3.14159265358979323846;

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
// (u = arc length, v = z) on the 200 rings between 10 and 30 mm whatever its length.
struct BandedCylinder {
    static constexpr int kSides = 128;
    static constexpr double kRadius = 20 * kMm;
    static constexpr int32_t kStep = 1000;
    MStlBase mesh;
    MStlTexture* texture = nullptr;
    explicit BandedCylinder(int64_t triangles)
    {
        const int rings = std::max<int>(300, int(triangles / (2 * kSides)));
        std::vector<MStlPoint*> previous, current;
        texture = mesh.GetTextureFactory().CreateTexture();
        texture->m_bitmapSize[0] = 2 * kPi * kRadius;
        texture->m_bitmapSize[1] = double(rings) * kStep;
        const auto ring = [&](int k, std::vector<MStlPoint*>& out) {
            out.clear();
            for (int i = 0; i < kSides; ++i) {
                const double a = 2 * kPi * i / kSides;
                out.push_back(mesh.AddPoint(int32_t(std::lround(kRadius * std::cos(a))),
                                            int32_t(std::lround(kRadius * std::sin(a))), k * kStep));
            }
        };
        ring(0, previous);
        MStlPoint* bottom = mesh.AddPoint(0, 0, 0);
        for (int i = 0; i < kSides; ++i)
            mesh.AddTriangle(bottom, previous[(i + 1) % kSides], previous[i]);
        for (int k = 1; k <= rings; ++k) {
            ring(k, current);
            const bool band = k > 100 && k <= 300;
            for (int i = 0; i < kSides; ++i) {
                const int j = (i + 1) % kSides;
                MStlTriangle* t0 = mesh.AddTriangle(previous[i], previous[j], current[j]);
                MStlTriangle* t1 = mesh.AddTriangle(previous[i], current[j], current[i]);
                if (!band)
                    continue;
                const float u0 = float(kRadius * 2 * kPi * i / kSides), u1 = float(kRadius * 2 * kPi * (i + 1) / kSides);
                const float v0 = float((k - 1) * kStep), v1 = float(k * kStep);
                const float uv0[6] = {u0, u1, u1, v0, v0, v1}, uv1[6] = {u0, u1, u0, v0, v1, v1};
                texture->AddTriangle(t0, uv0, false);
                texture->AddTriangle(t1, uv1, false);
            }
            std::swap(previous, current);
        }
        MStlPoint* top = mesh.AddPoint(0, 0, rings * kStep);
        for (int i = 0; i < kSides; ++i)
            mesh.AddTriangle(top, previous[i], previous[(i + 1) % kSides]);
        texture->GetTriangles(); // the list is built once, as a part's texture keeps it
    }
};

// Every directed edge used once and its reverse once.
bool Closed(MStlBase& mesh)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[{t->points[k], t->points[(k + 1) % 3]}];
    });
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        if (n != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return !edges.empty();
}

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
        if (!Label(part, solid) || !Closed(solid)) {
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
