// Frames of a 1, 2 and 4 M-triangle torus at 1280 × 800 drawn by the software back-end
// (transform, shading by the facet normal, z-buffered spans into the DIB colour buffer),
// and the same triangles drawn by Mesa's llvmpipe through the OpenGL stand-in into a DIB
// section for a figure beside it (threaded and vectorised: no ratio is drawn from it).
// Each picture is checked before it is timed: the part's colour at the centre, the
// background at a corner.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gl/Wgl.h"
#include "platform/tests/GdiFixtures.h"
#include "platform/tests/GlFixtures.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/RenderSoft.h"

namespace {

constexpr int W = 1280, H = 800;
constexpr float kScale = 300.f; // pixels per unit
constexpr float kMajor = 1.f, kMinor = 0.4f;
constexpr float kTilt = 0.17f; // radians about x, so that the tube still covers the centre

struct Torus {
    std::vector<Vec3> points, normals;
    std::vector<uint32_t> indices;
    size_t Triangles() const { return indices.size() / 3; }
};

// 2 · around · across triangles, the axis along y tilted towards the viewer.
Torus MakeTorus(int around, int across)
{
    Torus t;
    t.points.reserve(size_t(around) * size_t(across));
    t.normals.reserve(t.points.capacity());
    const float c = std::cos(kTilt), s = std::sin(kTilt);
    for (int i = 0; i < around; ++i) {
        const float u = 2.f * float(M_PI) * float(i) / float(around);
        for (int j = 0; j < across; ++j) {
            const float v = 2.f * float(M_PI) * float(j) / float(across);
            const Vec3 n{std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u)};
            const Vec3 p{kMajor * std::cos(u) + kMinor * n.x, kMinor * n.y, kMajor * std::sin(u) + kMinor * n.z};
            t.points.push_back({p.x, c * p.y - s * p.z, s * p.y + c * p.z});
            t.normals.push_back({n.x, c * n.y - s * n.z, s * n.y + c * n.z});
        }
    }
    t.indices.reserve(size_t(around) * size_t(across) * 6);
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            const uint32_t a = uint32_t(i * across + j), b = uint32_t(((i + 1) % around) * across + j);
            const uint32_t a1 = uint32_t(i * across + (j + 1) % across);
            const uint32_t b1 = uint32_t(((i + 1) % around) * across + (j + 1) % across);
            // Wound so that the facet normal of the first corner faces out.
            t.indices.insert(t.indices.end(), {a, b, b1, a, b1, a1});
        }
    return t;
}

const Torus& TorusOf(int64_t millions)
{
    static Torus one = MakeTorus(1000, 500), two = MakeTorus(1414, 708), four = MakeTorus(2000, 1000);
    return millions == 1 ? one : millions == 2 ? two : four;
}

// Part colour: red only; background: blue only. Pixels in DIB order (blue low).
bool IsPart(uint32_t pixel)
{
    return (pixel >> 16 & 0xFF) > 0 && (pixel & 0xFFFF) == 0;
}

bool IsBackground(uint32_t pixel)
{
    return (pixel & 0xFFFFFFu) == 0x0000FFu;
}

void SetCounters(benchmark::State& state, const Torus& torus)
{
    state.counters["triangles"] = double(torus.Triangles());
    state.counters["per_triangle"] = benchmark::Counter(
        double(torus.Triangles()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DrawSoft(IVRenderSoft& render, IVDisplaySurfaceSoft& surface, const Torus& torus)
{
    surface.Clear(RGB(0, 0, 255), true, true);
    const Vec3* p = torus.points.data();
    const Vec3* n = torus.normals.data();
    const uint32_t* index = torus.indices.data();
    for (size_t i = 0, count = torus.Triangles(); i < count; ++i, index += 3)
        render.DrawTriangle(&p[index[0]], &p[index[1]], &p[index[2]], &n[index[0]]);
    render.ReleaseSurface();
}

void BM_SoftTorusFrame(benchmark::State& state)
{
    const Torus& torus = TorusOf(state.range(0));
    IVDisplaySurfaceSoft surface;
    IVRenderSoft render;
    if (!surface.SetWindowRect(RECT{0, 0, W, H}, true, nullptr) || !render.Attach(&surface, nullptr)) {
        state.SkipWithError("no surface");
        return;
    }
    // Window pixels: x right, y down, depth unchanged (larger nearer).
    const float projection[16] = {kScale, 0, 0, W / 2.f, 0, -kScale, 0, H / 2.f, 0, 0, 1, 0, 0, 0, 0, 1};
    render.SetProjectionMatrix(projection);
    render.SetMaterialColor(0x000000FFu);
    DrawSoft(render, surface, torus);
    IVColorBufferDIB& pixels = *surface.GetColorBuffer();
    if (!IsPart(*pixels.PixelAt(W / 2, H / 2)) || !IsBackground(*pixels.PixelAt(0, 0))) {
        state.SkipWithError("the picture is not the torus on its background");
        return;
    }
    for (auto _ : state) {
        DrawSoft(render, surface, torus);
        benchmark::DoNotOptimize(pixels.GetBits());
    }
    SetCounters(state, torus);
}
BENCHMARK(BM_SoftTorusFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void DrawGl(const Torus& torus)
{
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-W / 2.0 / kScale, W / 2.0 / kScale, -H / 2.0 / kScale, H / 2.0 / kScale, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat red[4] = {1, 0, 0, 1}, none[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vec3), torus.points.data());
    glNormalPointer(GL_FLOAT, sizeof(Vec3), torus.normals.data());
    glDrawElements(GL_TRIANGLES, GLsizei(torus.indices.size()), GL_UNSIGNED_INT, torus.indices.data());
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void BM_LlvmpipeTorusFrame(benchmark::State& state)
{
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const Torus& torus = TorusOf(state.range(0));
    gdi_test::Dib target(W, H, true);
    HGLRC rc = gdi_test::CreateBitmapGlContext(target.dc);
    if (!rc || !wglMakeCurrent(target.dc, rc)) {
        state.SkipWithError("no context");
        return;
    }
    DrawGl(torus);
    SwapBuffers(target.dc);
    const uint32_t* bits = target.bits;
    // The DIB is bottom-up: its first memory row is the bottom of the picture.
    const uint32_t centre = bits[size_t(H / 2) * W + W / 2], corner = bits[0];
    if (!IsPart(centre) || !IsBackground(corner)) {
        state.SkipWithError("the picture is not the torus on its background");
    } else {
        for (auto _ : state) {
            DrawGl(torus);
            SwapBuffers(target.dc);
        }
        SetCounters(state, torus);
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
}
BENCHMARK(BM_LlvmpipeTorusFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
