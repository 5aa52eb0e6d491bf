// Full frames of the 3D view on Mesa (llvmpipe, OpenGL with buffer objects) at 1280 x 800:
// a torus part of 1, 2 and 4 M triangles, its containers filled once (static streams). A
// frame is one whole paint: the 3D pass, the overlay pass with the rulers, the capture and
// the present. Beside it the physical bound: a plain OpenGL program drawing the same vertex
// bytes (the part's stream buffers read back into one buffer object) on the view's surface
// with the camera, light and depth test the view left, finished and read back once. Before
// timing, both pictures must cover the same sampled pixels and a frame must upload nothing.
// Frames interleaved, medians in milliseconds; per triangle, 4 M should cost about what
// 1 M does. Where the view's frame goes: the same paint taken apart through the composer
// (the 3D pass waited for, the read-back into the picture, the overlay pass on its copy,
// the present into the window).
// Beside it a camera drag of 30 steps on the 1 M part with the minimum frame rate at 25 (above
// what a full frame of 1 M reaches on the software rasteriser, so that the row keeps timing
// fast frames; the drag is to reach 10 a second): the full frame before it is slower, so the
// drag runs in fast frames (the part's clustered copy, built on the first drag, which is timed
// apart), and the release draws one full frame.
// Beside it the drag as the program meets it, 60 steps on a 1 M part with the preferences the
// program starts with, each step drawn by the view before the next as the view does it: on the
// OpenGL back-end and on the software one the program falls back to where its preferred
// Direct3D one cannot run, beside the plain OpenGL frame of the same buffers at rest.
// Beside the wall times, the drawing thread's processor time: where a frame takes much longer
// than that, it waited (a busy machine), it did not work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingData.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "render/gl/StreamsOGL.h"
#include "render/mesh/MeshContainers.h"
#include "render/mesh/ReducedTriangles.h"
#include "ui/view/PerformanceMeasurer.h"
#include "ui/view/CorvanView.h"

#include "PlainGlPeer.h"
#include "StlBenchMeshes.h"

namespace {

constexpr int kW = 1280, kH = 800;

struct Preferences : CorvanCore::IPreferences {
    std::map<std::pair<std::wstring, std::wstring>, CorvanCore::PreferenceValue> values{
        {{L"Visualisation/Renderer", L"type"}, int32_t(kRenderOpenGLBufferObjects)},
        {{L"Visualisation/Renderer", L"static_vertex_arrays"}, true}};
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override
    {
        const auto found = values.find({chapter, name});
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[{chapter, name}] = value;
        return true;
    }
};

struct Scene {
    CorvanCore::Application app;
    Preferences preferences;
    CCorvanView* view = new CCorvanView; // deleted with its window
    CorvanCore::Part* part = nullptr;
    int64_t triangles = 0;
    bool ready = false;

    Scene()
    {
        if (!view->Create(nullptr, L"view", WS_POPUP | WS_VISIBLE, RECT{0, 0, kW, kH}, nullptr, 1))
            return;
        view->SetPasses(view->OwnPasses());
        view->UpdateRenderSurface();
        ready = GetRenderBackEndType() == kRenderOpenGLBufferObjects && view->GetDisplaySurface();
    }
    CorvanCore::DataSet* Set() { return app.GetDatabase()->GetActiveDataSet(); }
    void Use(int64_t count)
    {
        if (part && triangles == count)
            return;
        if (part)
            app.GetDatabase()->DetachItem(part, false);
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(count, false));
        part = new CorvanCore::Part(mesh);
        app.GetDatabase()->MoveItemToDataSet(Set(), part, false);
        triangles = count;
    }
    void Frame()
    {
        view->RequestRedraw();
        InvalidateRect(view->m_hWnd, nullptr, FALSE);
        UpdateWindow(view->m_hWnd);
    }
    // What the window shows, rows from the top, blue in the low byte.
    std::vector<uint32_t> Shown() const
    {
        BITMAPINFO info = TopDownInfo32(kW, kH);
        std::vector<uint32_t> pixels(size_t(kW) * kH);
        HDC memory = CreateCompatibleDC(nullptr);
        const int rows = GetDIBits(memory, hvn::win::GetClientSurface(view->m_hWnd), 0, UINT(kH), pixels.data(), &info,
                                   DIB_RGB_COLORS);
        DeleteDC(memory);
        if (rows != kH)
            pixels.clear();
        for (uint32_t& p : pixels)
            p &= 0xFFFFFFu;
        return pixels;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

using GlStream = IVVertexStreamStaticVBOOGL<IVVertexPN>;

// The plain program on the view's surface: attached, cleared to the view's background,
// under the camera the view loads, drawn, finished and read back (rows from the bottom).
// Runs `work` with the back-end's renderer attached to the view's surface, its context
// current; false when it does not attach.
template <class F>
bool OnViewSurface(Scene& scene, F&& work)
{
    IVRender* renderer = GetCurrentRenderFactoryStub()->GetRender();
    HDC windowDC = GetDC(scene.view->m_hWnd);
    CDC dc;
    dc.Attach(windowDC);
    const bool attached = renderer && renderer->Attach(scene.view->GetDisplaySurface(), &dc);
    if (attached) {
        work(renderer);
        renderer->Detach();
    }
    dc.Detach();
    ReleaseDC(scene.view->m_hWnd, windowDC);
    return attached;
}

void PeerFrame(Scene& scene, const benchgl::PlainGlPeer& peer, std::vector<uint8_t>& frame)
{
    OnViewSurface(scene, [&](IVRender* renderer) {
        scene.view->GetDisplaySurface()->Clear(scene.view->GetBackgroundColour(), true, true);
        CorvanCore::LoadViewPointMatrices(renderer, scene.Set()->GetViewPoint(), scene.part->GetTransformation());
        renderer->ApplyLights();
        peer.Draw();
        frame.resize(size_t(kW) * kH * 4);
        glFinish();
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    });
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0. : v[v.size() / 2];
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The calling thread's processor time in milliseconds. Mesa's software rasteriser shades the
// vertices and sets the triangles up on the thread that draws, so a frame whose time runs far
// beyond this one waited: for its raster threads or for a processor on a busy machine.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// One full paint of the view taken apart: 3D pass (finished), read-back, overlay, present.
struct Phases {
    std::vector<double> scene, readBack, overlay, present;
};

void PhasedFrame(Scene& scene, Phases& phases)
{
    CCorvanView& view = *scene.view;
    ViewComposer* composer = view.GetComposer();
    if (!composer || !ViewComposer::EnterDraw())
        return;
    const ComposedPaint passes = view.OwnPasses();
    // As the view's paint: a fast frame draws its overlays on the frame itself.
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (application && application->GetRenderSettings().fastFrame)
        composer->KeepCleanPicture(false);
    HDC windowDC = GetDC(view.m_hWnd);
    CDC dc;
    dc.Attach(windowDC);
    const auto t0 = Clock::now();
    if (IVRender* renderer = composer->BeginScene(&dc, view.GetBackgroundColour())) {
        passes.scene(renderer);
        glFinish();
    }
    const auto t1 = Clock::now();
    composer->EndScene();
    const auto t2 = Clock::now();
    if (CDC* memory = composer->BeginOverlay(&dc)) {
        passes.overlay(memory);
        composer->EndOverlay();
    }
    const auto t3 = Clock::now();
    composer->Present(&dc);
    const auto t4 = Clock::now();
    dc.Detach();
    ReleaseDC(view.m_hWnd, windowDC);
    phases.scene.push_back(Ms(t0, t1));
    phases.readBack.push_back(Ms(t1, t2));
    phases.overlay.push_back(Ms(t2, t3));
    phases.present.push_back(Ms(t3, t4));
}

// The plain program holding the part's drawn vertex bytes (its static buffer-object stream
// read back); null, with the benchmark skipped, when the part is not drawn so.
std::unique_ptr<benchgl::PlainGlPeer> PeerOfPart(benchmark::State& state, Scene& scene,
                                                 CorvanCore::StlRenderingData*& data)
{
    // The unique part holds the drawing's cache.
    CorvanCore::PropertyCollection* holder =
        scene.part->GetUniquePart() ? static_cast<CorvanCore::PropertyCollection*>(scene.part->GetUniquePart())
                                    : static_cast<CorvanCore::PropertyCollection*>(scene.part);
    data = CorvanCore::GetOrCreateRenderingData(*holder, scene.part->GetStl());
    const IVVertexContainerSTLDataTriangles* plain = data ? data->GetPlain() : nullptr;
    const auto* stream = plain ? dynamic_cast<const GlStream*>(plain->GetStream()) : nullptr;
    if (!stream) {
        state.SkipWithError("the part is not drawn from a static buffer-object stream");
        return nullptr;
    }
    // The buffers belong to the view's context: read and made while it is current.
    std::vector<float> bytes;
    std::unique_ptr<benchgl::PlainGlPeer> made;
    OnViewSurface(scene, [&](IVRender*) {
        for (size_t i = 0; i < stream->ChunkCount(); ++i)
            benchgl::PlainGlPeer::ReadBack(stream->GetChunk(i).GetName(), stream->GetChunk(i).GetCount(), bytes);
        made = std::make_unique<benchgl::PlainGlPeer>(bytes);
    });
    if (!made || bytes.size() != size_t(scene.part->GetStl()->CountTriangles()) * 18) {
        state.SkipWithError("the stream does not hold every triangle");
        return nullptr;
    }
    return made;
}

void BM_ViewFrameBesidePlainGl(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL back-end with buffer objects on Mesa");
        return;
    }
    scene.Use(triangles);
    scene.Frame(); // fills the containers
    CorvanCore::StlRenderingData* data = nullptr;
    const std::unique_ptr<benchgl::PlainGlPeer> made = PeerOfPart(state, scene, data);
    if (!made)
        return;
    const benchgl::PlainGlPeer& peer = *made;

    const int builds = data->GetBuildCount();
    // The overlays drawn over a copy of the frame and drawn on the frame itself (as fast
    // frames are) must give the same picture.
    ViewComposer* composer = scene.view->GetComposer();
    scene.Frame();
    const bool keptClean = composer && composer->HasCleanPicture();
    const std::vector<uint32_t> overCopy = scene.Shown();
    if (composer)
        composer->KeepCleanPicture(false);
    Phases unused;
    PhasedFrame(scene, unused);
    const bool inPlace = composer && !composer->HasCleanPicture();
    const std::vector<uint32_t> drawnInPlace = scene.Shown();
    scene.Frame();
    const std::vector<uint32_t> mine = scene.Shown();
    if (!keptClean || !inPlace || overCopy.empty() || drawnInPlace != overCopy) {
        state.SkipWithError("the overlays drawn in place do not give the picture drawn over a copy");
        return;
    }
    std::vector<uint8_t> theirs;
    PeerFrame(scene, peer, theirs);
    if (data->GetBuildCount() != builds) {
        state.SkipWithError("a frame filled the containers again");
        return;
    }
    // The sampled pixels of the 3D viewport (the rulers' bands aside) that differ from the
    // background must be the same in both pictures.
    const COLORREF b = scene.view->GetBackgroundColour();
    const uint32_t background = uint32_t(GetRValue(b)) << 16 | uint32_t(GetGValue(b)) << 8 | GetBValue(b);
    int covered = 0, differ = 0;
    for (int y = 7; y < kH - 40; y += 37)
        for (int x = 45; x < kW; x += 41) {
            const bool a = mine.size() == size_t(kW) * kH && mine[size_t(y) * kW + size_t(x)] != background;
            const uint8_t* p = &theirs[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
            const bool c = (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) != background;
            covered += a || c;
            differ += a != c;
        }
    if (covered == 0 || differ * 20 > covered) {
        state.SkipWithError("the view's picture does not cover the plain program's");
        return;
    }

    std::vector<double> ownMs, peerMs, ownThreadMs, peerThreadMs;
    Phases phases;
    for (auto _ : state) {
        const double c0 = ThreadMs();
        const auto t0 = Clock::now();
        scene.Frame();
        const auto t1 = Clock::now();
        const double c1 = ThreadMs();
        ownThreadMs.push_back(c1 - c0);
        PeerFrame(scene, peer, theirs);
        const auto t2 = Clock::now();
        peerThreadMs.push_back(ThreadMs() - c1);
        PhasedFrame(scene, phases);
        ownMs.push_back(Ms(t0, t1));
        peerMs.push_back(Ms(t1, t2));
    }
    if (data->GetBuildCount() != builds)
        state.SkipWithError("a timed frame filled the containers again");
    const double s = Median(ownMs), p = Median(peerMs);
    state.counters["frame_ms"] = s;
    state.counters["frame_thread_ms"] = Median(ownThreadMs);
    state.counters["plain_gl_thread_ms"] = Median(peerThreadMs);
    state.counters["plain_gl_ms"] = p;
    state.counters["fps"] = s > 0 ? 1000. / s : 0.;
    state.counters["plain_gl_fps"] = p > 0 ? 1000. / p : 0.;
    state.counters["ratio"] = p > 0 ? s / p : 0.;
    state.counters["ns/triangle"] = s * 1e6 / double(triangles);
    state.counters["sampled"] = covered;
    state.counters["3d_ms"] = Median(phases.scene);
    state.counters["readback_ms"] = Median(phases.readBack);
    state.counters["overlay_ms"] = Median(phases.overlay);
    state.counters["present_ms"] = Median(phases.present);
}

// The camera drag as the camera modes drive it: each step turns the view point and asks for
// the interaction, which repaints at once (the first one starts the fast frames), the release
// ends the interaction and one paint follows.
struct Drag {
    double stepsMs = 0, releaseMs = 0;
    std::vector<double> stepMs, stepThreadMs;
    bool fastDuring = false, fullAfter = false;
};

Drag CameraDrag(Scene& scene, int steps)
{
    CCorvanView& view = *scene.view;
    CorvanCore::ViewPoint& camera = scene.Set()->GetViewPoint();
    const CorvanCore::RenderSettings& settings = scene.app.GetRenderSettings();
    Drag drag;
    drag.fastDuring = true;
    double a1, a2, a3;
    camera.GetAngles(a1, a2, a3);
    const auto t0 = Clock::now();
    for (int i = 1; i <= steps; ++i) {
        const auto s0 = Clock::now();
        const double c0 = ThreadMs();
        camera.SetAngles(a1 + 1.5 * i, a2 + 0.5 * i, a3);
        view.SetInteracting(true);
        drag.stepThreadMs.push_back(ThreadMs() - c0);
        drag.stepMs.push_back(Ms(s0, Clock::now()));
        drag.fastDuring = drag.fastDuring && settings.fastFrame;
    }
    const auto t1 = Clock::now();
    view.SetInteracting(false);
    const bool pending = !settings.fastFrame;
    UpdateWindow(view.m_hWnd);
    const auto t2 = Clock::now();
    drag.stepsMs = Ms(t0, t1);
    drag.releaseMs = Ms(t1, t2);
    drag.fullAfter = pending && !settings.fastFrame;
    camera.SetAngles(a1, a2, a3);
    return drag;
}

void DragRow(benchmark::State& state, Scene& scene, int kSteps, bool fastRequired = true);

void BM_ViewCameraDragFastFrames(benchmark::State& state)
{
    constexpr int kSteps = 30;
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL back-end with buffer objects on Mesa");
        return;
    }
    scene.preferences.values[{L"Visualisation/Renderer", L"fast_render"}] = true;
    scene.preferences.values[{L"Visualisation/Renderer", L"minimum_framerate"}] = 25.0f;
    scene.Use(state.range(0));
    DragRow(state, scene, kSteps, true);
}

// The drag as a user of the program meets it: the preferences the program starts with
// (fast frames on, the minimum frame rate at its default), 60 steps, and beside the drag's
// rate the plain program's full frame of the same buffers, at rest.
void BM_ViewCameraDragAsProgram(benchmark::State& state)
{
    constexpr int kSteps = 60;
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL back-end with buffer objects on Mesa");
        return;
    }
    scene.preferences.values.erase({L"Visualisation/Renderer", L"fast_render"});
    scene.preferences.values.erase({L"Visualisation/Renderer", L"minimum_framerate"});
    scene.Use(state.range(0));
    scene.Frame();
    CorvanCore::StlRenderingData* data = nullptr;
    const std::unique_ptr<benchgl::PlainGlPeer> peer = PeerOfPart(state, scene, data);
    if (!peer)
        return;
    std::vector<double> own, plain;
    std::vector<uint8_t> frame;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        scene.Frame();
        const auto t1 = Clock::now();
        PeerFrame(scene, *peer, frame);
        own.push_back(Ms(t0, t1));
        plain.push_back(Ms(t1, Clock::now()));
    }
    state.counters["full_frame_ms"] = Median(own);
    state.counters["plain_gl_ms"] = Median(plain);
    state.counters["plain_gl_fps"] = Median(plain) > 0 ? 1000. / Median(plain) : 0.;
    state.counters["full_vs_plain"] = Median(plain) > 0 ? Median(own) / Median(plain) : 0.;
    if (state.range(1) == 1) {
        // The back-end the program starts with here: its preferred Direct3D one cannot run,
        // and with no back-end before it the view falls back to the software one.
        scene.view->SwitchRenderBackEnd(kRenderSoftware, true);
        scene.Frame();
        std::vector<double> soft;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = Clock::now();
            scene.Frame();
            soft.push_back(Ms(t0, Clock::now()));
        }
        state.counters["software_full_frame_ms"] = Median(soft);
    }
    state.counters["drag_back_end"] = GetRenderBackEndType();
    DragRow(state, scene, kSteps, false);
    if (state.range(1) == 1) {
        scene.view->SwitchRenderBackEnd(kRenderOpenGLBufferObjects, true);
    }
}

void DragRow(benchmark::State& state, Scene& scene, const int kSteps, bool fastRequired)
{
    scene.Frame();
    scene.Frame(); // timed by the view: slower than 10 a second makes the next drag fast
    CCorvanView::PerformanceMeasurer* measurer = scene.view->GetPerformanceMeasurer();
    if (measurer && !measurer->IsFastWanted() && !fastRequired) {
        // The full frame keeps the minimum frame rate: the drag draws full frames.
        std::vector<double> fps;
        for (auto _ : state) {
            const Drag drag = CameraDrag(scene, kSteps);
            fps.push_back(drag.stepsMs > 0 ? 1000. * kSteps / drag.stepsMs : 0.);
        }
        state.counters["drag_fps"] = Median(fps);
        state.counters["fast_frames"] = 0;
        return;
    }
    if (!measurer || !measurer->IsFastWanted()) {
        state.SkipWithError("the full frame keeps the minimum frame rate: no fast frames are asked for");
        return;
    }
    state.counters["fast_frames"] = 1;
    // The first drag builds the part's clustered copy.
    const Drag first = CameraDrag(scene, kSteps);
    CorvanCore::PropertyCollection* holder =
        scene.part->GetUniquePart() ? static_cast<CorvanCore::PropertyCollection*>(scene.part->GetUniquePart())
                                    : static_cast<CorvanCore::PropertyCollection*>(scene.part);
    CorvanCore::StlRenderingData* data = CorvanCore::GetOrCreateRenderingData(*holder, scene.part->GetStl());
    const IVVertexContainerReducedTriangles* reduced = data ? data->GetReduced() : nullptr;
    if (!first.fastDuring || !first.fullAfter || !reduced) {
        state.SkipWithError("the drag did not run in fast frames of a reduced copy, or no full frame followed");
        return;
    }
    std::vector<double> fps, release, stepMs, stepThreadMs;
    bool fast = true, full = true;
    for (auto _ : state) {
        scene.Frame(); // the full frame that decides the next drag
        const Drag drag = CameraDrag(scene, kSteps);
        fast = fast && drag.fastDuring;
        full = full && drag.fullAfter;
        fps.push_back(drag.stepsMs > 0 ? 1000. * kSteps / drag.stepsMs : 0.);
        release.push_back(drag.releaseMs);
        stepMs.insert(stepMs.end(), drag.stepMs.begin(), drag.stepMs.end());
        stepThreadMs.insert(stepThreadMs.end(), drag.stepThreadMs.begin(), drag.stepThreadMs.end());
    }
    if (!fast || !full)
        state.SkipWithError("a timed drag left fast frames, or its release drew no full frame");
    // Where a fast frame goes: whole paints and paints taken apart in turn, each pair at the
    // drag's next camera angle (a frame's cost follows the angle), so that the two compare;
    // none of them makes the copy again.
    Phases phases;
    std::vector<double> paintMs, paintThreadMs, phasedThreadMs;
    const int builds = data->GetBuildCount();
    CorvanCore::ViewPoint& camera = scene.Set()->GetViewPoint();
    double a1, a2, a3;
    camera.GetAngles(a1, a2, a3);
    scene.app.GetRenderSettings().fastFrame = true;
    for (int i = 1; i <= kSteps; ++i) {
        camera.SetAngles(a1 + 1.5 * i, a2 + 0.5 * i, a3);
        const double c0 = ThreadMs();
        const auto t0 = Clock::now();
        scene.Frame();
        paintMs.push_back(Ms(t0, Clock::now()));
        const double c1 = ThreadMs();
        paintThreadMs.push_back(c1 - c0);
        PhasedFrame(scene, phases);
        phasedThreadMs.push_back(ThreadMs() - c1);
    }
    camera.SetAngles(a1, a2, a3);
    scene.app.GetRenderSettings().fastFrame = false;
    if (data->GetBuildCount() != builds)
        state.SkipWithError("a fast frame made the clustered copy again");
    state.counters["fast_paint_ms"] = Median(paintMs);
    state.counters["fast_paint_thread_ms"] = Median(paintThreadMs);
    state.counters["fast_phased_thread_ms"] = Median(phasedThreadMs);
    state.counters["fast_3d_ms"] = Median(phases.scene);
    state.counters["fast_readback_ms"] = Median(phases.readBack);
    state.counters["fast_overlay_ms"] = Median(phases.overlay);
    state.counters["fast_present_ms"] = Median(phases.present);
    state.counters["drag_fps"] = Median(fps);
    state.counters["fast_frame_ms"] = Median(fps) > 0 ? 1000. / Median(fps) : 0.;
    // A step's median, beside the mean above, and the drawing thread's own share of it.
    state.counters["step_median_ms"] = Median(stepMs);
    state.counters["step_thread_ms"] = Median(stepThreadMs);
    state.counters["release_full_ms"] = Median(release);
    state.counters["first_drag_fps"] = first.stepsMs > 0 ? 1000. * kSteps / first.stepsMs : 0.;
    state.counters["fast_triangles"] = double(reduced->GetTriangleCount());
    state.counters["full_fps"] = measurer->GetFullFrameRate();
}

} // namespace

BENCHMARK(BM_ViewFrameBesidePlainGl)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Arg(4 << 20)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewCameraDragFastFrames)->Arg(1 << 20)->Iterations(5)->Unit(benchmark::kMillisecond);
// range(1): 0 the drag on the OpenGL back-end, 1 on the one the program falls back to.
BENCHMARK(BM_ViewCameraDragAsProgram)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
