// Pictures of the scene renderers through real back-ends: the software rasteriser and
// OpenGL over Mesa's software driver, each on a window of its own.
#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "../../tests/SceneTestSupport.h"
#include "TestPreferences.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "model/projectmodel/Object.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/render/BorderDrawing.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWnd.h"
#include "render/RenderFactory.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/ColorBufferDIB.h"
#include "render/soft/ZBuffer.h"
#include "slicing/properties/PersistentProperties.h"

using namespace CorvanCore;

namespace {

// Before the first EGL call of the process.
const bool kMesaSoftware = [] {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

constexpr int kPictureW = 64, kPictureH = 48;
constexpr COLORREF kBackground = RGB(20, 30, 40);

// A back-end started through the factory on a window of the picture's size; a frame is
// drawn by a callback and read back rows from the top.
class PictureRig {
public:
    explicit PictureRig(int typeId)
    {
        render = SelectRenderBackEnd(typeId);
        if (!render)
            return;
        m_window.Create(nullptr, L"", WS_CHILD, RECT{0, 0, kPictureW, kPictureH}, nullptr, 1);
        m_windowDC = GetDC(m_window.m_hWnd);
        m_dc.Attach(m_windowDC);
        m_surface.reset(CreateDisplaySurface(render, m_window.m_hWnd));
        if (!m_surface || !m_surface->SetWindowRect(RECT{0, 0, kPictureW, kPictureH}, true, m_windowDC) ||
            !render->Attach(m_surface.get(), &m_dc))
            render = nullptr;
    }
    ~PictureRig()
    {
        if (render)
            render->Detach();
        m_surface.reset();
        m_dc.Detach();
        if (m_windowDC)
            ReleaseDC(m_window.m_hWnd, m_windowDC);
        if (m_window.m_hWnd)
            m_window.DestroyWindow();
        ShutdownRenderBackEnd();
    }
    PictureRig(const PictureRig&) = delete;
    PictureRig& operator=(const PictureRig&) = delete;

    // A lit frame under the view point's camera.
    template <class F>
    void Frame(const ViewPoint& view, F&& draw)
    {
        m_surface->Clear(kBackground, true, true);
        LoadViewPointMatrices(render, view, MMTransformMatrix());
        render->lighting = true;
        render->ApplyLightingSwitch();
        render->ApplyLights();
        ClipPlaneState clipPlanes;
        InitClipPlaneState(clipPlanes, render);
        FixedRenderingContext context;
        context.renderer = render;
        context.surface = m_surface.get();
        context.viewPoint = const_cast<ViewPoint*>(&view);
        context.clipPlanes = &clipPlanes;
        draw(&context);
        Read();
    }
    COLORREF Pixel(int x, int y) const { return m_pixels[size_t(y) * kPictureW + size_t(x)]; }

    IVRender* render = nullptr;

private:
    void Read()
    {
        m_pixels.assign(size_t(kPictureW) * kPictureH, 0);
        if (auto* soft = dynamic_cast<IVDisplaySurfaceSoft*>(m_surface.get())) {
            soft->GetRasterizer()->Resolve();
            for (int y = 0; y < kPictureH; ++y)
                for (int x = 0; x < kPictureW; ++x) {
                    const uint32_t p = *soft->GetColorBuffer()->PixelAt(x, y); // blue in the low byte
                    m_pixels[size_t(y) * kPictureW + size_t(x)] = RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
                }
            return;
        }
        std::vector<GLubyte> rgba(size_t(kPictureW) * kPictureH * 4);
        glReadPixels(0, 0, kPictureW, kPictureH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = 0; y < kPictureH; ++y)
            for (int x = 0; x < kPictureW; ++x) {
                const GLubyte* p = &rgba[(size_t(kPictureH - 1 - y) * kPictureW + size_t(x)) * 4];
                m_pixels[size_t(y) * kPictureW + size_t(x)] = RGB(p[0], p[1], p[2]);
            }
    }

    CWnd m_window;
    HDC m_windowDC = nullptr;
    CDC m_dc;
    std::unique_ptr<IVDisplaySurface> m_surface;
    std::vector<COLORREF> m_pixels;
};

// The camera at a fixed tilt over the centre of a cube `size` wide at the origin.
void CubeCamera(ViewPoint& view, double size)
{
    view.SetViewportRect(0, 0, kPictureW, kPictureH);
    view.SetCenter(MMPoint3d<double>(size / 2, size / 2, size / 2));
    view.SetAngles(35, 25, 0);
    view.SetViewWindow(size / 2 - 1.2 * size, size / 2 - 1.2 * size, size / 2 + 1.2 * size, size / 2 + 1.2 * size);
    view.SetDepthRange(size / 2 - 2 * size, size / 2 + 2 * size);
}

struct ScreenPoint {
    int x, y;
    double depth;
};

ScreenPoint Project(const ViewPoint& view, const MMPoint3d<double>& p)
{
    MMTransformMatrix toScreen;
    view.GetViewMatrix(toScreen);
    MMPoint3d<double> s;
    toScreen.Transform(s, p, false);
    return {int(s.x), int(s.y), s.z};
}

bool Dominant(COLORREF c, int channel)
{
    const int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    for (int k = 0; k < 3; ++k)
        if (k != channel && v[channel] < v[k] + 60)
            return false;
    return true;
}

class Pictures : public ::testing::TestWithParam<int> {};

// A unit cube in view mode 1, in red: lit in the part's colour at the centre of the face
// most turned to the camera, the background at the corners, and a marked face in the
// marked colour.
TEST_P(Pictures, ShadedCubeWithAMarkedFace)
{
    PictureRig rig(GetParam());
    ASSERT_NE(rig.render, nullptr);
    scenetest::TestPreferences prefs;
    prefs.SetValue(L"Visualisation/Colors/Stl", L"marked_triangles", MColor(0, 1, 0, 1));
    Application app;
    const double unit = StdBase::MInternalUnits::Get();
    std::unique_ptr<Part> part(scenetest::NewPart(L"cube", int32_t(unit)));
    GetOrCreatePartMaterial(*part)->SetViewMode(1);
    auto* properties = new PersistentProperties;
    properties->SetTyped<uint32_t>(L"PartMaterialColor", 0xFF0000D0u); // red in the low byte
    part->GetObject()->SetProperties(properties, true);
    ViewPoint view;
    CubeCamera(view, unit);

    // The faces in the order the camera sees them best: centre depth minus the cube's.
    const double h = unit / 2;
    const MMPoint3d<double> centres[6] = {{h, h, 2 * h}, {h, h, 0}, {2 * h, h, h}, {0, h, h}, {h, 2 * h, h}, {h, 0, h}};
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const double middle = Project(view, {h, h, h}).depth;
    int best = 0, second = -1;
    for (int f = 1; f < 6; ++f) {
        const double d = Project(view, centres[f]).depth - middle;
        if (d > Project(view, centres[best]).depth - middle) {
            second = best;
            best = f;
        } else if (second < 0 || d > Project(view, centres[second]).depth - middle) {
            second = f;
        }
    }
    // Really in sight, not seen edge on.
    ASSERT_GT(Project(view, centres[second]).depth - middle, 0.2 * (Project(view, centres[best]).depth - middle));
    for (MStlTriangle* t : scenetest::Triangles(*part->GetStl()))
        if (t->normal[0] == normals[second][0] && t->normal[1] == normals[second][1] &&
            t->normal[2] == normals[second][2])
            part->GetMarking()->Mark(t);

    rig.Frame(view, [&](IRenderingContext* context) { part->Render(context); });
    const ScreenPoint lit = Project(view, centres[best]);
    EXPECT_TRUE(Dominant(rig.Pixel(lit.x, lit.y), 0)) << std::hex << rig.Pixel(lit.x, lit.y);
    const ScreenPoint marked = Project(view, centres[second]);
    EXPECT_TRUE(Dominant(rig.Pixel(marked.x, marked.y), 1)) << std::hex << rig.Pixel(marked.x, marked.y);
    for (const auto& [x, y] : {std::pair{0, 0}, {kPictureW - 1, 0}, {0, kPictureH - 1}, {kPictureW - 1, kPictureH - 1}})
        EXPECT_EQ(rig.Pixel(x, y), kBackground) << x << "," << y;
}

// A closed square border drawn five pixels wide in front of the scene (a block whose top
// is nearer than the border's plane): pixels of the edge and within two pixels of it take
// the colour, the inside and the outside show what lies there.
TEST_P(Pictures, ThickBorderOnTheWindowPixels)
{
    PictureRig rig(GetParam());
    ASSERT_NE(rig.render, nullptr);
    Application app;
    std::unique_ptr<Part> block(new Part(scenetest::Cube(40, 0, 0, 20)));
    GetOrCreatePartMaterial(*block)->SetViewMode(1);
    ViewPoint view; // from above: a world unit a pixel, y up
    view.SetAngles(0, 0, 0);
    const double box[6] = {0, kPictureW, 0, kPictureH, -100, 100};
    view.SetViewBox(box);
    view.SetViewportRect(0, 0, kPictureW, kPictureH);
    MStlBorder border;
    MStlBorderContour* square = border.AddContour();
    for (const auto& [x, y] : {std::pair{16, 12}, {48, 12}, {48, 36}, {16, 36}})
        square->AddPoint(MStlBorderPointData{}, x, y);
    const float yellow[4] = {1, 1, 0, 1};
    rig.Frame(view, [&](IRenderingContext* context) {
        block->Render(context);
        DrawBorderThick(context, &border, yellow, MMTransformMatrix(), 5);
    });
    const ScreenPoint edge = Project(view, {32, 12, 0});
    auto isYellow = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 60; };
    for (int dy : {-2, 0, 2})
        EXPECT_TRUE(isYellow(rig.Pixel(edge.x, edge.y + dy))) << dy << " " << std::hex << rig.Pixel(edge.x, edge.y + dy);
    const ScreenPoint side = Project(view, {16, 24, 0});
    EXPECT_TRUE(isYellow(rig.Pixel(side.x, side.y)));
    // Over the block the edge still shows; beside the border the block or the background.
    const ScreenPoint onBlock = Project(view, {30, 36, 0});
    EXPECT_TRUE(isYellow(rig.Pixel(onBlock.x, onBlock.y))) << std::hex << rig.Pixel(onBlock.x, onBlock.y);
    const ScreenPoint blockInside = Project(view, {30, 30, 0});
    EXPECT_NE(rig.Pixel(blockInside.x, blockInside.y), kBackground);
    EXPECT_FALSE(isYellow(rig.Pixel(blockInside.x, blockInside.y)));
    const ScreenPoint right = Project(view, {48, 24, 0});
    EXPECT_TRUE(isYellow(rig.Pixel(right.x, right.y)));
    for (const ScreenPoint& clear : {Project(view, {43, 18, 0}), Project(view, {56, 4, 0}), ScreenPoint{right.x + 5, right.y, 0}})
        EXPECT_EQ(rig.Pixel(clear.x, clear.y), kBackground) << clear.x << "," << clear.y;
}

INSTANTIATE_TEST_SUITE_P(BackEnds, Pictures, ::testing::Values(kRenderSoftware, kRenderOpenGLBufferObjects),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kRenderSoftware ? "Software" : "OpenGL";
                         });

} // namespace
