// The view's picture on the software back-end and on OpenGL (Mesa): the surface the view
// makes on the preferred back-end shows a lit triangle over the background in the window,
// and an overlay-only paint keeps that picture under its overlay without drawing the scene.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexFormats.h"
#include "ui/view/CorvanView.h"
#include "ui/view/ViewPictures.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Clock.h"

namespace {

// This runs while statics are initialised, before main, so Mesa finds the variable when a test
// makes its first OpenGL context and draws in software. The final 1 of setenv replaces a value
// already in the environment.
const bool kSoftwareGl = [] {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

// The triangle of the software rig in window pixels, facing the viewer, lit by the head light.
void DrawLitTriangle(IVRender* render)
{
    // With the identity in all three matrices nothing scales or moves the vertices, so the corner
    // coordinates below can be compared directly with the pixels read back from the window.
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    render->SetProjectionMatrix(kIdentity);
    render->SetViewMatrix(kIdentity);
    render->SetWorldMatrix(kIdentity);
    std::unique_ptr<IIVVertexStream<IVVertexPNC>> stream(CreateVertexStream<IVVertexPNC>(render, false, false));
    // ASSERT in a void helper leaves only the helper, not the test: a missing stream is recorded
    // here and the test then goes on to its pixel checks without a triangle.
    ASSERT_NE(stream, nullptr);
    // The centroid of the three corners is ((40 + 280 + 160) / 3, (40 + 40 + 200) / 3) = (160,
    // 93.3), which is why the test reads pixel (160, 93). Moving a corner means moving that point
    // too.
    const IVVertexPNC a{{40, 40, 0}, {0, 0, 1}, {220, 0, 0, 255}};
    const IVVertexPNC b{{280, 40, 0}, {0, 0, 1}, {220, 0, 0, 255}};
    const IVVertexPNC c{{160, 200, 0}, {0, 0, 1}, {220, 0, 0, 255}};
    stream->BeginTriangles();
    // The order a, c, b runs top left, bottom, top right, counter-clockwise on a screen whose y
    // points down. Swapping two corners would turn the other side of the triangle to the viewer.
    stream->AddTriangle(a, c, b);
    stream->End();
}

// A COLORREF holds red in its low byte, the shown pixels hold it in bits 16 to 23. RGB(255, 0, 0)
// is 0x0000FF as a COLORREF and comes out as 0xFF0000, with the top byte zero.
uint32_t Dib(COLORREF c)
{
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

class ViewPicture : public ::testing::TestWithParam<int> {};

// Paints twice with the same view: first the scene alone, then an overlay-only request. The pixels
// of the first paint are the reference for the second, and the scene counter tells a kept picture
// from one that was drawn again and merely looks the same.
TEST_P(ViewPicture, TheTriangleShowsOverTheBackgroundAndAnOverlayOnlyPaintKeepsIt)
{
    const int type = GetParam();
    viewtest::ViewRig rig;
    // The preference has to be written before UpdateRenderSurface, which makes the surface for the
    // type preferred at that moment. The ASSERT after it stops the test when another back-end is
    // running, so one back-end cannot pass in the other's name.
    CorvanCore::IPreferences::GetInstance()->SetValue(L"Visualisation/Renderer", L"type", int32_t(type));
    rig.view->UpdateRenderSurface();
    ASSERT_EQ(GetRenderBackEndType(), type);
    int scenes = 0;
    ComposedPaint passes;
    passes.scene = [&scenes](IVRender* render) {
        ++scenes;
        DrawLitTriangle(render);
    };
    rig.view->SetPasses(passes);
    rig.Paint();
    std::vector<uint32_t> shown = rig.Shown();
    ASSERT_EQ(shown.size(), size_t(viewtest::kW * viewtest::kH));
    // The lambda holds shown by reference, so after the second paint assigns a new picture to
    // shown the same lambda reads that one. Pixels lie row by row, kW to a row.
    const auto at = [&shown](int x, int y) { return shown[size_t(y) * viewtest::kW + size_t(x)]; };
    const uint32_t clear = Dib(rig.view->GetBackgroundColour());
    const uint32_t centroid = at(160, 93);
    // Red over the light background, whatever each back-end's lighting adds to it.
    const int red = int(centroid >> 16 & 0xFF), green = int(centroid >> 8 & 0xFF), blue = int(centroid & 0xFF);
    EXPECT_GT(red, 100) << std::hex << centroid;
    // Differences between channels are tested because a light grey background also has much red:
    // (230, 230, 230) passes the check above but gives 0 here.
    EXPECT_GT(red - green, 60) << std::hex << centroid;
    EXPECT_GT(red - blue, 60) << std::hex << centroid;
    // All three points lie outside the triangle; the last, at y 30, is above its upper edge at y
    // 40. The first entry spells out std::pair so that the type of the other braces can be
    // deduced.
    for (const auto& [x, y] : {std::pair{1, viewtest::kH - 2}, {viewtest::kW - 2, viewtest::kH - 2}, {viewtest::kW - 2, 30}})
        EXPECT_EQ(at(x, y), clear) << x << "," << y;
    EXPECT_EQ(scenes, 1);

    passes.overlay = viewtest::MarkOverlay;
    rig.view->SetPasses(passes);
    // From here on the scene must not run: the counter stays at 1 although the passes were set
    // anew, and the centroid must match the first paint exactly.
    rig.view->RequestOverlayRedraw();
    rig.Paint();
    shown = rig.Shown();
    EXPECT_EQ(scenes, 1);
    EXPECT_EQ(at(160, 93), centroid);
    // The triangle ends at y 200, so white at y 225 can come only from the overlay.
    EXPECT_EQ(at(160, 225), 0xFFFFFFu);
    EXPECT_EQ(at(viewtest::kW - 2, viewtest::kH - 2), clear);
}

// The parameter is the back-end type itself, so the test above runs once for each of these two
// values.
INSTANTIATE_TEST_SUITE_P(BackEnds, ViewPicture, ::testing::Values(kRenderSoftware, kRenderOpenGLBufferObjects));

} // namespace

namespace {

// Gives the pixels as 0x00RRGGBB, row by row. A file that is absent, too short, not 24-bit or not
// decodable gives an empty list and leaves width and height as they were.
std::vector<uint32_t> ReadBmp(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    hvn::gdiplus::DecodedImage image;
    // Byte 28 of a BMP file is the low byte of its bits per pixel. The size test comes first so
    // that a short or absent file is never indexed.
    if (bytes.size() < 30 || bytes[28] != 24 || !hvn::gdiplus::DecodeBmp(bytes.data(), bytes.size(), image))
        return {};
    width = image.width;
    height = image.height;
    // The top byte carries no colour here; clearing it lets the pixels compare equal to those of
    // the rig and of Dib.
    for (uint32_t& p : image.pixels)
        p &= 0xFFFFFFu;
    return image.pixels;
}

// The screen picture is what the view shows after the settling pause; the scene picture is
// drawn again on the view's background, with the off-screen overlays only.
TEST(ViewPictures, TheScreenShowsWhatTheViewShowsAndTheSceneIsDrawnAgain)
{
    hvn::win::VirtualClockScope clock;
    testsupport::TempFolder temp{"viewpictures-"};
    viewtest::ViewRig rig;
    ComposedPaint passes;
    passes.scene = DrawLitTriangle;
    passes.overlay = viewtest::MarkOverlay;
    rig.view->SetPasses(passes);
    rig.Paint();
    const std::vector<uint32_t> shown = rig.Shown();

    const DWORD before = GetTickCount();
    ASSERT_TRUE(ViewPictures::WriteScreenPicture(*rig.view, hvn::win::Utf8ToWide(temp.File("screen.bmp"))));
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x000000C0
    // it is 0x1C0, or 448.
    EXPECT_GE(GetTickCount() - before, 400u);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(ReadBmp(temp.File("screen.bmp"), width, height), shown);
    EXPECT_EQ(width, uint32_t(viewtest::kW));
    EXPECT_EQ(height, uint32_t(viewtest::kH));

    ASSERT_TRUE(ViewPictures::WriteScenePicture(*rig.view, hvn::win::Utf8ToWide(temp.File("scene.bmp"))));
    const std::vector<uint32_t> scene = ReadBmp(temp.File("scene.bmp"), width, height);
    ASSERT_EQ(scene.size(), size_t(viewtest::kW * viewtest::kH));
    const uint32_t clear = Dib(rig.view->GetBackgroundColour());
    // The third point, (160, 225), is where the overlay leaves white in the window. Background
    // there shows that the window's overlay was left out of the scene picture.
    for (const auto& [x, y] : {std::pair{1, 1}, {viewtest::kW - 2, viewtest::kH - 2}, {160, 225}})
        EXPECT_EQ(scene[size_t(y) * viewtest::kW + size_t(x)], clear) << x << "," << y;

    // The folder does not exist: writing must report failure and must not create the folder on the
    // way.
    EXPECT_FALSE(ViewPictures::WriteScenePicture(*rig.view, hvn::win::Utf8ToWide(temp.File("none/scene.bmp"))));
    EXPECT_FALSE(std::filesystem::exists(temp.File("none")));
}

// A window lying over a corner of the view shows in the screen picture there, as it would
// on a screen; a hidden one does not.
TEST(ViewPictures, TheScreenPictureShowsTheWindowsOverTheView)
{
    hvn::win::VirtualClockScope clock;
    testsupport::TempFolder temp{"viewpictures-"};
    viewtest::ViewRig rig;
    rig.Paint();
    const std::vector<uint32_t> shown = rig.Shown();
    // A window class name can be registered only once in a process, so the static keeps the result
    // for a repeated run of this test.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ViewPicturesCover";
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    const RECT place{200, 150, 300, 230};
    // DefWindowProcW paints no content, so each cover is filled through its own device context
    // right after it is made. The colours differ so that a pixel tells which window it came from.
    auto cover = [&](COLORREF colour, bool visible) {
        HWND window = CreateWindowExW(0, L"ViewPicturesCover", L"", WS_POPUP | (visible ? WS_VISIBLE : 0), place.left,
                                      place.top, 100, 80, nullptr, nullptr, nullptr, nullptr);
        HDC dc = GetDC(window);
        const RECT all{0, 0, 100, 80};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
        return window;
    };
    HWND over = cover(RGB(0, 0, 255), true);
    HWND hidden = cover(RGB(255, 0, 0), false); // above the other one
    ASSERT_TRUE(ViewPictures::WriteScreenPicture(*rig.view, hvn::win::Utf8ToWide(temp.File("screen.bmp"))));
    DestroyWindow(over);
    DestroyWindow(hidden);
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = ReadBmp(temp.File("screen.bmp"), width, height);
    ASSERT_EQ(picture.size(), shown.size());
    const auto at = [](const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * viewtest::kW + size_t(x)]; };
    // Blue here means the visible cover was copied and the hidden red one, with the same place and
    // size, was passed over.
    EXPECT_EQ(at(picture, 250, 190), 0x0000FFu);
    // Columns 200 and 199 pin the cover's left edge to the pixel: the first belongs to the cover,
    // the second still to the view.
    EXPECT_EQ(at(picture, 200, 150), 0x0000FFu);
    EXPECT_EQ(at(picture, 199, 150), at(shown, 199, 150));
    EXPECT_EQ(at(picture, 10, 10), at(shown, 10, 10));
}

} // namespace
