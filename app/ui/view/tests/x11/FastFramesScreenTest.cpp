// A camera drag on a large part on a real screen (a private Xvfb) with the OpenGL back-end:
// a full frame slower than the minimum frame rate makes the drag run in fast frames, which
// draw the part's clustered copy, and the release draws one full frame of the whole part.
// The part has a million triangles; on the virtual clock each 3D pass takes 200 ms, so that
// the frame-rate rule does not hang on the machine's speed.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "../ViewTestSupport.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/render/RenderingData.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "render/mesh/ReducedTriangles.h"
#include "ui/view/PerformanceMeasurer.h"

namespace {

constexpr int kW = 400, kH = 300;

// A torus of u x v quads, two triangles each, in internal units around the origin.
MStlBase* TorusMesh(int u, int v)
{
    auto* mesh = new MStlBase();
    auto at = [&](int i, int j, int32_t out[3]) {
        const double a = 2 * M_PI * (i % u) / u, b = 2 * M_PI * (j % v) / v;
        const double r = 200000 + 80000 * std::cos(b);
        out[0] = int32_t(std::lround(r * std::cos(a)));
        out[1] = int32_t(std::lround(r * std::sin(a)));
        out[2] = int32_t(std::lround(80000 * std::sin(b)));
    };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            int32_t p00[3], p10[3], p11[3], p01[3];
            at(i, j, p00);
            at(i + 1, j, p10);
            at(i + 1, j + 1, p11);
            at(i, j + 1, p01);
            mesh->AddTriangle(p00, p10, p11);
            mesh->AddTriangle(p00, p11, p01);
        }
    return mesh;
}

// The right drag as the camera modes run it: the interaction starts at the press, each move
// turns the camera, the release ends it (and makes the next frames take 250 ms).
struct DragMouse : CorvanCore::IMouseManager {
    CCorvanView* view = nullptr;
    uint64_t* frameMs = nullptr;
    int moves = 0, fastMoves = 0, releases = 0;
    bool moved = false;
    bool PointerMovedSincePress() const override { return moved; }
    void OnRButtonDown(uint32_t, POINT) override
    {
        moved = false;
        view->SetInteracting(true);
    }
    void OnMouseMove(uint32_t flags, POINT) override
    {
        if (!(flags & MK_RBUTTON))
            return;
        moved = true;
        double a1, a2, a3;
        view->GetViewPoint().GetAngles(a1, a2, a3);
        view->GetViewPoint().SetAngles(a1 + 3, a2 + 2, a3);
        view->SetInteracting(true);
        ++moves;
        fastMoves += CorvanCore::Application::Instance()->GetRenderSettings().fastFrame;
    }
    void OnRButtonUp(uint32_t, POINT) override
    {
        *frameMs = 250;
        view->SetInteracting(false);
        ++releases;
    }
};

// Some sampled pixel of the window's middle is not the background.
bool PartShows(unsigned long background)
{
    for (int y = kH / 4; y < kH * 3 / 4; y += 20)
        for (int x = kW / 4; x < kW * 3 / 4; x += 20)
            if (x11_test::ScreenPixel(x, y) != background)
                return true;
    return false;
}

// The view goes with its window, before the application and the mouse stand-in.
struct WindowGone {
    CCorvanView* view;
    ~WindowGone()
    {
        if (view->m_hWnd)
            DestroyWindow(view->m_hWnd);
    }
};

} // namespace

TEST(ViewFastFramesScreen, ADragOnALargePartRunsFastFramesOfTheCopyAndEndsInOneFullFrame)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    CorvanCore::Application app;
    viewtest::TestPreferences preferences;
    preferences.values[{L"Visualisation/Renderer", L"type"}] = int32_t(kRenderOpenGLBufferObjects);
    preferences.values[{L"Visualisation/Renderer", L"static_vertex_arrays"}] = true;
    preferences.values[{L"Visualisation/Renderer", L"fast_render"}] = true;
    preferences.values[{L"Visualisation/Renderer", L"minimum_framerate"}] = 25.0f;
    hvn::win::VirtualClockScope clock;
    uint64_t frameMs = 200;
    DragMouse mouse;
    mouse.frameMs = &frameMs;
    auto* view = new CCorvanView; // deleted with its window
    mouse.view = view;
    ASSERT_TRUE(view->Create(nullptr, L"view", WS_POPUP | WS_VISIBLE, RECT{0, 0, kW, kH}, nullptr, 1));
    WindowGone gone{view};
    view->UpdateRenderSurface();
    if (GetRenderBackEndType() != kRenderOpenGLBufferObjects || !view->GetDisplaySurface())
        GTEST_SKIP() << "no OpenGL with buffer objects on this server";
    const ComposedPaint own = view->OwnPasses();
    int fullScenes = 0, fastScenes = 0;
    ComposedPaint counted = own;
    counted.scene = [&](IVRender* renderer) {
        ++(app.GetRenderSettings().fastFrame ? fastScenes : fullScenes);
        own.scene(renderer);
        clock.Advance(frameMs);
    };
    view->SetPasses(counted);
    auto* part = new CorvanCore::Part(TorusMesh(1000, 500));
    app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetActiveDataSet(), part, false);
    ASSERT_EQ(part->GetStl()->CountTriangles(), 1000000u);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(view->m_hWnd); }));
    view->RequestRedraw();
    ASSERT_TRUE(x11_test::PumpUntil([&] { return fullScenes > 0; }));
    CCorvanView::PerformanceMeasurer* measurer = view->GetPerformanceMeasurer();
    ASSERT_NE(measurer, nullptr);
    EXPECT_TRUE(measurer->IsFastWanted()) << "a full frame of 200 ms is below 25 a second";
    EXPECT_EQ(measurer->GetFastFrameRate(), 0.0);
    const unsigned long background = x11_test::ScreenPixel(3, kH - 3);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return PartShows(background); })) << "the part shows";

    Display* d = x11_test::Observer();
    // The button goes up however the test ends, so that the next test starts without it.
    struct ButtonUp {
        Display* d;
        bool down = true;
        ~ButtonUp()
        {
            if (down) {
                XTestFakeButtonEvent(d, 3, False, CurrentTime);
                XFlush(d);
            }
        }
    } up{d};
    XTestFakeMotionEvent(d, -1, 120, 150, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    // One step at a time: the server may merge moves that queue up.
    for (int i = 1; i <= 6; ++i) {
        XTestFakeMotionEvent(d, -1, 120 + 15 * i, 150 + 5 * i, CurrentTime);
        XFlush(d);
        ASSERT_TRUE(x11_test::PumpUntil([&] { return mouse.moves == i; })) << mouse.moves;
    }
    EXPECT_EQ(mouse.fastMoves, 6) << "every step of the drag in fast frames";
    EXPECT_GE(fastScenes, 6);
    const int fullBefore = fullScenes;
    EXPECT_DOUBLE_EQ(measurer->GetFastFrameRate(), 5.0);
    // The unique part holds the drawing's cache.
    CorvanCore::PropertyCollection* holder = part->GetUniquePart()
                                                 ? static_cast<CorvanCore::PropertyCollection*>(part->GetUniquePart())
                                                 : static_cast<CorvanCore::PropertyCollection*>(part);
    CorvanCore::StlRenderingData* data = CorvanCore::GetOrCreateRenderingData(*holder, part->GetStl());
    ASSERT_NE(data->GetReduced(), nullptr) << "fast frames draw the clustered copy";
    EXPECT_GT(data->GetReduced()->GetTriangleCount(), 0u);
    EXPECT_LT(data->GetReduced()->GetTriangleCount(), 100000u);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 1000000u) << "the part keeps every triangle";

    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    XFlush(d);
    up.down = false;
    ASSERT_TRUE(x11_test::PumpUntil([&] { return mouse.releases == 1 && fullScenes > fullBefore; }));
    EXPECT_FALSE(app.GetRenderSettings().fastFrame);
    EXPECT_DOUBLE_EQ(measurer->GetFullFrameRate(), 4.0) << "the full frame after the release was timed";
    UpdateWindow(view->m_hWnd);
    EXPECT_EQ(fullScenes, fullBefore + 1) << "one full frame after the release";
    EXPECT_TRUE(x11_test::PumpUntil([&] { return PartShows(background); }));
    EXPECT_EQ(GetCapture(), nullptr);
}
