// The 3D view's redraw protocol and paint on the software back-end: requests cost one
// invalidation between paints, the gate holds new drawing back and keeps what was asked,
// a request made while drawing waits for the next paint, a view without a surface asks for
// one once, and the viewport leaves room for a visible tab strip.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "model/scene/core/Application.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Window.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "render/soft/RenderSoft.h"
#include "ui/view/CorvanView.h"
#include "ui/view/PerformanceMeasurer.h"
#include "ui/view/TabCtrlView.h"

namespace {

using viewtest::kClearDib;
using viewtest::kH;
using viewtest::kMarkDib;
using viewtest::kW;
using viewtest::ViewRig;

uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kW + size_t(x)]; }

TEST(CorvanView, APaintShowsTheSceneAndAnOverlayOnlyPaintKeepsIt)
{
    ViewRig rig;
    rig.Paint();
    std::vector<uint32_t> shown = rig.Shown();
    ASSERT_EQ(shown.size(), size_t(kW * kH));
    const uint32_t triangle = At(shown, 160, 93);
    EXPECT_NE(triangle, kClearDib);
    for (const auto& [x, y] : {std::pair{0, kH - 1}, {kW - 1, kH - 1}, {kW - 1, 30}, {0, 30}})
        EXPECT_EQ(At(shown, x, y), kClearDib) << x << "," << y;

    ComposedPaint passes;
    passes.scene = [&rig](IVRender*) { ++rig.scenes; };
    passes.overlay = viewtest::MarkOverlay;
    rig.view->SetPasses(passes);
    rig.view->RequestOverlayRedraw();
    rig.Paint();
    shown = rig.Shown();
    EXPECT_EQ(rig.scenes, 1);
    EXPECT_EQ(At(shown, 160, 93), triangle);
    EXPECT_EQ(At(shown, 160, 225), kMarkDib);
}

TEST(CorvanView, RedrawRequestsCostOneInvalidationBetweenPaints)
{
    ViewRig rig;
    // After construction everything is pending: requests add nothing until a paint.
    rig.view->RequestRedraw();
    EXPECT_FALSE(rig.Invalidated());
    rig.Paint();

    struct Step {
        void (*request)(CCorvanView&);
        bool invalidates;
    };
    const auto full = [](CCorvanView& v) { v.RequestRedraw(); };
    const auto overlay = [](CCorvanView& v) { v.RequestOverlayRedraw(); };
    const Step steps[] = {{full, true}, {full, false}, {overlay, false}};
    for (const Step& step : steps) {
        step.request(*rig.view);
        EXPECT_EQ(rig.Invalidated(), step.invalidates);
    }
    rig.Paint();
    const Step overlayFirst[] = {{overlay, true}, {overlay, false}, {full, true}, {full, false}};
    for (const Step& step : overlayFirst) {
        step.request(*rig.view);
        EXPECT_EQ(rig.Invalidated(), step.invalidates);
    }
    EXPECT_EQ(rig.scenes, 2);
}

TEST(CorvanView, TheGateHoldsDrawingBackAndKeepsWhatWasAsked)
{
    ViewRig rig;
    rig.Paint();
    const uint32_t triangle = At(rig.Shown(), 160, 93);

    EXPECT_TRUE(rig.view->EnableRedraw(false));
    EXPECT_FALSE(rig.view->IsRenderingEnabled());
    EXPECT_FALSE(rig.view->EnableRedraw(false)); // unchanged: answers the state as it is
    rig.view->RequestRedraw();
    rig.view->RequestOverlayRedraw();
    EXPECT_TRUE(rig.Invalidated());
    EXPECT_FALSE(rig.view->EnableRedraw(true));
    EXPECT_TRUE(rig.Invalidated()); // one invalidation for what was asked meanwhile
    EXPECT_TRUE(rig.view->IsRenderingEnabled());

    // A paint behind the closed gate draws nothing new and shows the last picture; the
    // request it found is kept, so opening the gate draws it.
    rig.view->SetRenderingEnabled(false);
    rig.view->RequestRedraw();
    rig.Validate();
    rig.Paint();
    EXPECT_EQ(rig.scenes, 1);
    EXPECT_EQ(At(rig.Shown(), 160, 93), triangle);
    rig.view->SetRenderingEnabled(true);
    EXPECT_TRUE(rig.Invalidated());
    rig.Paint();
    EXPECT_EQ(rig.scenes, 2);
}

TEST(CorvanView, ARequestMadeWhileDrawingWaitsForTheNextPaint)
{
    ViewRig rig;
    rig.duringScene = [&rig] {
        rig.duringScene = nullptr;
        rig.view->RequestRedraw();
    };
    rig.Paint();
    EXPECT_TRUE(rig.Invalidated());
    rig.Paint();
    EXPECT_EQ(rig.scenes, 2);
}

TEST(CorvanView, APaintRefusedWhileDrawingAsksForAnotherSoLaterRequestsAreNotLost)
{
    ViewRig rig;
    rig.Paint();
    // A loop run while drawing paints the view again: that paint is refused and takes the
    // window's invalid area with it.
    rig.duringScene = [&rig] {
        rig.duringScene = nullptr;
        rig.view->RequestRedraw();
        UpdateWindow(rig.view->m_hWnd);
        EXPECT_FALSE(rig.Invalidated()) << "the refused paint validated the window";
    };
    rig.view->RequestRedraw();
    rig.Paint();
    EXPECT_EQ(rig.scenes, 2);
    EXPECT_TRUE(rig.Invalidated()) << "the end of the drawing asked for the refused paint";
    rig.Paint();
    EXPECT_EQ(rig.scenes, 3) << "what the refused paint took is drawn";
    // And the requests after it reach the window again.
    rig.view->RequestRedraw();
    EXPECT_TRUE(rig.Invalidated());
}

TEST(CorvanView, WithoutASurfaceOneRetryIsPostedHoweverManyPaintsCome)
{
    ViewRig rig(false);
    for (int i = 0; i < 3; ++i)
        rig.Paint();
    int retries = 0;
    MSG message{};
    while (PeekMessageW(&message, rig.view->m_hWnd, WM_VIEW_RENDER_RETRY, WM_VIEW_RENDER_RETRY, PM_REMOVE)) {
        ++retries;
        EXPECT_EQ(message.wParam, WPARAM(1));
    }
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(rig.Invalidated()); // no paint after paint while the surface is missing
    EXPECT_EQ(rig.scenes, 0);

    // The surface, once made, brings the pending frame.
    std::unique_ptr<IVDisplaySurface> surface(
        CreateDisplaySurface(GetCurrentRenderFactoryStub()->GetRender(), rig.view->m_hWnd));
    ASSERT_TRUE(surface && surface->SetWindowRect(RECT{0, 0, kW, kH}, true, nullptr));
    rig.view->SetDisplaySurface(std::move(surface));
    EXPECT_TRUE(rig.Invalidated());
    rig.Paint();
    EXPECT_EQ(rig.scenes, 1);
    EXPECT_NE(At(rig.Shown(), 160, 93), kClearDib);
}

TEST(CorvanView, ASurfaceThatCannotTakeTheWindowSizeAsksForTheBackEndAgain)
{
    ViewRig rig;
    // A software surface whose buffers cannot be made leaves the view without a composer.
    rig.view->SetWindowPos(nullptr, 0, 0, 1 << 20, 1 << 20, SWP_NOZORDER);
    ASSERT_NE(rig.view->GetDisplaySurface(), nullptr);
    ASSERT_EQ(rig.view->GetComposer(), nullptr);
    rig.Paint();
    MSG message{};
    EXPECT_TRUE(PeekMessageW(&message, rig.view->m_hWnd, WM_VIEW_RENDER_RETRY, WM_VIEW_RENDER_RETRY, PM_REMOVE));
    EXPECT_EQ(rig.scenes, 0);
    // The retry fails the same way: its forced paint asks for no further retry.
    SendMessageW(rig.view->m_hWnd, WM_VIEW_RENDER_RETRY, 1, 0);
    rig.Paint();
    EXPECT_FALSE(PeekMessageW(&message, rig.view->m_hWnd, WM_VIEW_RENDER_RETRY, WM_VIEW_RENDER_RETRY, PM_REMOVE));
    // A size the surface can take draws again.
    rig.view->SetWindowPos(nullptr, 0, 0, kW, kH, SWP_NOZORDER);
    ASSERT_NE(rig.view->GetComposer(), nullptr);
    rig.Paint();
    EXPECT_EQ(rig.scenes, 1);
}

TEST(CorvanView, TheViewportStartsBelowAVisibleTabStrip)
{
    ViewRig rig;
    struct Case {
        bool strip;
        int32_t top;
    };
    for (const Case c : {Case{true, CCorvanView::kTabStripHeight}, Case{false, 0}}) {
        rig.view->GetTabStrip()->ShowWindow(c.strip ? SW_SHOW : SW_HIDE);
        rig.view->RequestRedraw();
        rig.Paint();
        int32_t viewport[4] = {};
        rig.view->GetViewPoint().GetViewportRect(viewport);
        EXPECT_EQ(viewport[1], c.top) << c.strip;
        EXPECT_EQ(viewport[3], kH - c.top) << c.strip;
        EXPECT_EQ(viewport[2], kW) << c.strip;
    }
}

} // namespace

namespace {

// Pixels of the top right corner's density rows that differ from the background.
int DensityInk(const std::vector<uint32_t>& shown)
{
    int ink = 0;
    for (int y = 22; y < 66; ++y)
        for (int x = kW / 2; x < kW; ++x)
            ink += At(shown, x, y) != kClearDib;
    return ink;
}

TEST(CorvanView, TheNestingDensityRowsShowOnlyWhileOnAndWithAMachine)
{
    ViewRig rig;
    rig.view->SetPasses(ComposedPaint{});
    NestingDensitySource() = [] { return std::optional<NestingDensities>(NestingDensities{42.5, 61.25}); };
    const struct {
        bool on, machine;
        bool ink;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << c.machine);
        rig.view->ShowNestingDensity(c.on);
        EXPECT_EQ(rig.view->IsNestingDensityShown(), c.on);
        if (!c.machine)
            NestingDensitySource() = [] { return std::optional<NestingDensities>(); };
        else
            NestingDensitySource() = [] { return std::optional<NestingDensities>(NestingDensities{42.5, 61.25}); };
        rig.view->RequestOverlayRedraw();
        rig.Paint();
        EXPECT_EQ(DensityInk(rig.Shown()) > 0, c.ink);
    }
    NestingDensitySource() = nullptr;
}

} // namespace

namespace {

// Whether some pixel of the rows top..bottom, columns left..right shows white.
bool WhiteIn(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (pixels[size_t(y) * viewtest::kW + size_t(x)] == 0xFFFFFFu)
                return true;
    return false;
}

} // namespace

TEST(CorvanView, ASlowFullFrameMakesTheNextDragRunInFastFramesAndTheRatesShow)
{
    hvn::win::VirtualClockScope clock;
    viewtest::ViewRig rig;
    uint64_t frameMs = 200;
    rig.duringScene = [&] { clock.Advance(frameMs); };
    rig.preferences.SetValue(L"Visualisation/Renderer", L"fast_render", true);
    rig.preferences.SetValue(L"Visualisation/Renderer", L"minimum_framerate", 10.0f);
    rig.Paint();
    CCorvanView::PerformanceMeasurer* measurer = rig.view->GetPerformanceMeasurer();
    ASSERT_NE(measurer, nullptr);
    EXPECT_DOUBLE_EQ(measurer->GetFullFrameRate(), 5.0);
    EXPECT_TRUE(measurer->IsFastWanted());

    // The drag starts with a fast frame drawn at once; its end goes back to full frames.
    CorvanCore::RenderSettings& settings = rig.app.GetRenderSettings();
    frameMs = 50;
    rig.view->SetInteracting(true);
    EXPECT_TRUE(settings.fastFrame);
    EXPECT_DOUBLE_EQ(measurer->GetFastFrameRate(), 20.0);
    EXPECT_DOUBLE_EQ(measurer->GetFullFrameRate(), 5.0);
    rig.view->SetInteracting(false);
    EXPECT_FALSE(settings.fastFrame);
    EXPECT_TRUE(rig.Invalidated());

    // A frame faster than a millisecond counts as one.
    frameMs = 0;
    rig.view->OnCmdMsg(38477, int(CN_COMMAND), nullptr, nullptr);
    rig.Paint();
    EXPECT_DOUBLE_EQ(measurer->GetFullFrameRate(), 1000.0);
    EXPECT_FALSE(measurer->IsFastWanted());
    const std::vector<uint32_t> shown = rig.Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(WhiteIn(shown, 0, 0, 200, 22)) << "Full frame";
    EXPECT_TRUE(WhiteIn(shown, 200, 22, 250, 44)) << "the fast rate";
    rig.view->OnCmdMsg(38477, int(CN_COMMAND), nullptr, nullptr);
    rig.Paint();
    EXPECT_FALSE(WhiteIn(rig.Shown(), 0, 0, 250, 22));
}

TEST(CorvanView, FastFramesDrawNoMouseModeOverlay)
{
    struct Modes : viewtest::ModeStack {
        int drawn = 0;
        void DrawModes(CorvanCore::IRenderingContext*) override { ++drawn; }
    } modes;
    modes.stack.push_back(1);
    viewtest::ViewRig rig;
    rig.PaintFull();
    EXPECT_EQ(modes.drawn, 1);
    CorvanCore::RenderSettings& settings = rig.app.GetRenderSettings();
    settings.fastFrame = true;
    rig.PaintFull();
    EXPECT_EQ(modes.drawn, 1) << "a fast frame";
    EXPECT_EQ(rig.scenes, 2);
    settings.fastFrame = false;
    rig.PaintFull();
    EXPECT_EQ(modes.drawn, 2);
}
