// The composer on the software back-end in a 320 x 240 window: the first paint draws the
// scene whatever it asks for, overlay-only paints reuse the kept picture under fresh
// overlays, a paint inside a paint returns at once, and the copy out matches the window.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/RenderSoft.h"
#include "ui/view/ViewComposer.h"

namespace {

constexpr int kW = 320, kH = 240;
constexpr COLORREF kClear = RGB(0, 0, 128);
constexpr uint32_t kClearDib = 0x00000080u, kGreenDib = 0x0000FF00u; // blue in the low byte

std::vector<uint32_t> Pixels(HDC source, HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = TopDownInfo32(width, height);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    if (GetDIBits(source, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) != height)
        pixels.clear();
    for (uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

// A software picture that, as OpenGL's does, holds its pixels in a memory context the overlays
// may draw on in place.
struct InPlaceCopy : IVColorBufferCopy {
    std::unique_ptr<IVColorBufferCopy> inner;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    InPlaceCopy(std::unique_ptr<IVColorBufferCopy> copy, HDC reference) : inner(std::move(copy))
    {
        dc = CreateCompatibleDC(reference);
        bitmap = CreateCompatibleBitmap(reference, kW, kH);
        previous = SelectObject(dc, bitmap);
    }
    ~InPlaceCopy() override
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Capture() override
    {
        inner->Capture();
        inner->BitBltTo(dc, 0, 0, kW, kH, 0, 0, SRCCOPY);
    }
    void BitBltTo(HDC target, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop) override
    {
        BitBlt(target, x, y, cx, cy, dc, srcX, srcY, rop);
    }
    HDC GetPictureDC() const override { return dc; }
};

struct InPlaceSurface : IVDisplaySurfaceSoft {
    HDC reference = nullptr;
    InPlaceCopy* copy = nullptr;
    std::unique_ptr<IVColorBufferCopy> CopyColorBuffer() override
    {
        auto made = std::make_unique<InPlaceCopy>(IVDisplaySurfaceSoft::CopyColorBuffer(), reference);
        copy = made.get();
        return made;
    }
};

struct ComposerRig {
    CWnd window;
    HDC windowDC = nullptr;
    std::unique_ptr<CDC> dc;
    std::unique_ptr<IVDisplaySurface> surface;
    std::unique_ptr<ViewComposer> composer;
    int scenes = 0;
    ComposedPaint passes;

    explicit ComposerRig(bool inPlace = false)
    {
        auto stub = std::make_unique<IVRenderFactoryStubSoftware>();
        EXPECT_TRUE(stub->Init(1));
        SetCurrentRenderFactoryStub(std::move(stub));
        EXPECT_TRUE(window.Create(nullptr, L"", WS_CHILD, RECT{0, 0, kW, kH}, nullptr, 1));
        windowDC = GetDC(window.m_hWnd);
        dc = std::make_unique<CDC>(windowDC);
        if (inPlace) {
            auto own = std::make_unique<InPlaceSurface>();
            own->reference = windowDC;
            surface = std::move(own);
        } else {
            surface.reset(CreateDisplaySurface(GetCurrentRenderFactoryStub()->GetRender(), window.m_hWnd));
        }
        EXPECT_TRUE(surface && surface->SetWindowRect(RECT{0, 0, kW, kH}, true, windowDC));
        composer = std::make_unique<ViewComposer>(surface.get(), dc.get());
        passes.scene = [this](IVRender* render) {
            ++scenes;
            viewtest::DrawTriangle(render);
        };
    }
    ~ComposerRig()
    {
        composer.reset();
        surface.reset();
        dc.reset();
        ReleaseDC(window.m_hWnd, windowDC);
        window.DestroyWindow();
        SetCurrentRenderFactoryStub(nullptr);
    }
    bool Paint(bool full, bool overlay) { return PaintComposed(*composer, dc.get(), full, overlay, kClear, passes); }
    std::vector<uint32_t> Shown() { return viewtest::Shown(window.m_hWnd, kW, kH); }
    // The composer's copy out, into a bitmap.
    std::vector<uint32_t> CopiedOut()
    {
        HDC memory = CreateCompatibleDC(windowDC);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDC, kW, kH);
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        CDC target(memory);
        composer->CopyTo(&target, kW, kH);
        SelectObject(memory, previous);
        std::vector<uint32_t> pixels = Pixels(memory, bitmap, kW, kH);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return pixels;
    }
    // An overlay mark: a green square at x.
    void MarkAt(int x)
    {
        passes.overlay = [x](CDC* memory) {
            const RECT mark{x, 5, x + 10, 15};
            memory->FillSolidRect(&mark, RGB(0, 255, 0));
        };
    }
};

uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kW + size_t(x)]; }

TEST(ViewComposer, TheFirstPaintDrawsTheSceneEvenWhenOnlyOverlaysAreAsked)
{
    ComposerRig rig;
    EXPECT_FALSE(rig.composer->IsPictureValid());
    rig.MarkAt(100);
    ASSERT_TRUE(rig.Paint(false, false));
    EXPECT_EQ(rig.scenes, 1);
    EXPECT_TRUE(rig.composer->IsPictureValid());
    const std::vector<uint32_t> shown = rig.Shown();
    ASSERT_EQ(shown.size(), size_t(kW * kH));
    const uint32_t triangle = At(shown, 160, 93); // the centroid
    EXPECT_NE(triangle, kClearDib);
    EXPECT_NE(triangle, 0u);
    for (const auto& [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
        EXPECT_EQ(At(shown, x, y), kClearDib) << x << "," << y;
    EXPECT_EQ(At(shown, 105, 10), kGreenDib); // the overlay drawn as well, the picture being new
}

TEST(ViewComposer, OverlayOnlyPaintsKeepThePictureUnderFreshOverlays)
{
    ComposerRig rig;
    rig.MarkAt(20);
    ASSERT_TRUE(rig.Paint(true, true));
    const uint32_t triangle = At(rig.Shown(), 160, 93);
    for (int x : {200, 250}) {
        rig.MarkAt(x);
        ASSERT_TRUE(rig.Paint(false, true));
        const std::vector<uint32_t> shown = rig.Shown();
        EXPECT_EQ(At(shown, x + 5, 10), kGreenDib) << x;
        EXPECT_EQ(At(shown, 25, 10), kClearDib) << x; // the first mark is gone: the overlay starts from the picture
        EXPECT_EQ(At(shown, 160, 93), triangle) << x;
    }
    EXPECT_EQ(rig.scenes, 1);

    // Neither layer asked with a valid picture: only the last composed picture is copied.
    rig.MarkAt(100);
    ASSERT_TRUE(rig.Paint(false, false));
    EXPECT_EQ(At(rig.Shown(), 105, 10), kClearDib);
    EXPECT_EQ(At(rig.Shown(), 255, 10), kGreenDib);
    EXPECT_EQ(rig.scenes, 1);
}

TEST(ViewComposer, CopyToGivesWhatTheWindowShows)
{
    ComposerRig rig;
    rig.MarkAt(60);
    ASSERT_TRUE(rig.Paint(true, true));
    EXPECT_EQ(rig.CopiedOut(), rig.Shown());
}

// A frame asked to spare the clean picture takes its overlays on the picture itself (then copied
// once, into the window); an overlay-only paint after it draws the scene again, and later ones
// reuse the clean picture.
TEST(ViewComposer, OverlaysGoOnThePictureInPlaceOnlyWhereNoCleanOneIsKept)
{
    ComposerRig rig(true);
    const InPlaceCopy* copy = static_cast<InPlaceSurface*>(rig.surface.get())->copy;
    ASSERT_NE(copy, nullptr);
    const auto picture = [&](int x) { return GetPixel(copy->dc, x, 10) & 0xFFFFFFu; };
    const COLORREF green = RGB(0, 255, 0);
    struct Step {
        bool full, keepClean;
        int mark, scenes;
        bool inPlace; // the mark was drawn on the picture
    };
    const Step steps[] = {
        {true, false, 20, 1, true},
        {false, true, 200, 2, false}, // the picture under the last mark is gone: drawn again
        {false, true, 250, 2, false}, // kept clean now
        {true, true, 100, 3, false},
        {true, false, 150, 4, true},
        {true, false, 60, 5, true}, // the fresh frame carries no earlier mark
    };
    uint32_t triangle = 0;
    int last = -1;
    for (const Step& step : steps) {
        rig.MarkAt(step.mark);
        rig.composer->KeepCleanPicture(step.keepClean);
        ASSERT_TRUE(rig.Paint(step.full, true));
        const std::vector<uint32_t> shown = rig.Shown();
        if (!triangle)
            triangle = At(shown, 160, 93);
        EXPECT_EQ(rig.scenes, step.scenes) << step.mark;
        EXPECT_EQ(At(shown, step.mark + 5, 10), kGreenDib) << step.mark;
        if (last >= 0)
            EXPECT_EQ(At(shown, last + 5, 10), kClearDib) << step.mark; // no overlay left behind
        EXPECT_EQ(At(shown, 160, 93), triangle) << step.mark;
        EXPECT_EQ(picture(step.mark + 5) == green, step.inPlace) << step.mark;
        last = step.mark;
    }
    // A paint asking for neither layer, and the copy out, give the last composed picture.
    const std::vector<uint32_t> composed = rig.Shown();
    ASSERT_TRUE(rig.Paint(false, false));
    EXPECT_EQ(rig.Shown(), composed);
    EXPECT_EQ(rig.CopiedOut(), composed);
}

TEST(ViewComposer, APaintInsideAPaintReturnsAtOnce)
{
    ComposerRig rig;
    bool inner = true;
    auto draw = rig.passes.scene;
    rig.passes.scene = [&](IVRender* render) {
        draw(render);
        EXPECT_TRUE(ViewComposer::IsDrawing());
        inner = rig.Paint(true, true);
    };
    EXPECT_TRUE(rig.Paint(true, true));
    EXPECT_FALSE(inner);
    EXPECT_EQ(rig.scenes, 1);
    EXPECT_FALSE(ViewComposer::IsDrawing());
}

TEST(ViewComposer, AWindowRefusedWhileDrawingIsInvalidatedWhenTheDrawingEnds)
{
    ComposerRig rig;
    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr, 0));
    const auto invalid = [&other] {
        RECT update{};
        const bool is = GetUpdateRect(other.m_hWnd, &update, FALSE) != FALSE;
        ValidateRect(other.m_hWnd, nullptr);
        return is;
    };
    invalid();
    auto draw = rig.passes.scene;
    bool duringDrawing = true;
    rig.passes.scene = [&](IVRender* render) {
        draw(render);
        ViewComposer::RepaintWhenDrawn(other.m_hWnd);
        ViewComposer::RepaintWhenDrawn(other.m_hWnd);
        duringDrawing = invalid();
    };
    ASSERT_TRUE(rig.Paint(true, true));
    EXPECT_FALSE(duringDrawing) << "not while the drawing runs";
    EXPECT_TRUE(invalid());
    // Outside a paint, at once.
    ViewComposer::RepaintWhenDrawn(other.m_hWnd);
    EXPECT_TRUE(invalid());
    other.DestroyWindow();
}

TEST(ViewComposer, APassThatThrowsLeavesNoPaintRefused)
{
    ComposerRig rig;
    rig.passes.scene = [](IVRender*) { throw std::runtime_error("pass"); };
    EXPECT_THROW(rig.Paint(true, true), std::runtime_error);
    EXPECT_FALSE(ViewComposer::IsDrawing());
    rig.passes.scene = nullptr;
    EXPECT_TRUE(rig.Paint(true, true));
}

TEST(ViewComposer, WithoutARendererThePictureStaysInvalidAndTheNextPaintDrawsTheScene)
{
    ComposerRig rig;
    auto stub = std::make_unique<IVRenderFactoryStubSoftware>(); // no Init: no renderer
    SetCurrentRenderFactoryStub(std::move(stub));
    ASSERT_TRUE(rig.Paint(false, true));
    EXPECT_EQ(rig.scenes, 0);
    EXPECT_FALSE(rig.composer->IsPictureValid());
    EXPECT_FALSE(ViewComposer::IsDrawing());

    auto working = std::make_unique<IVRenderFactoryStubSoftware>();
    ASSERT_TRUE(working->Init(1));
    SetCurrentRenderFactoryStub(std::move(working));
    ASSERT_TRUE(rig.Paint(false, true));
    EXPECT_EQ(rig.scenes, 1);
    EXPECT_TRUE(rig.composer->IsPictureValid());
}

} // namespace
