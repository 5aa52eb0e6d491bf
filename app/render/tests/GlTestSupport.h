#pragma once
// What the OpenGL back-end's tests share: Mesa's software rasteriser, the back-end started
// through the factory on a child window of the test size, and pictures read back with
// glReadPixels. Each rig starts from the default driver and option word and shuts the
// back-end down again, so the engine is torn down between tests.
#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gl/Wgl.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/RasterDC.h"
#include "render/RenderFactory.h"
#include "render/gl/OGLEngine.h"
#include "render/gl/RenderOGL.h"
#include "render/gl/SurfaceOGL.h"

namespace gltest {

// Before the first EGL call of the process.
inline const bool kSoftware = [] {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

constexpr int kW = 64, kH = 48;

inline void ResetDriver()
{
    hvn::win::SetWglDriverOptions({});
    hvn::win::FailNextGlContexts(0);
    SetRenderOption(false, 0xFFFFFFFFu);
}

// The identity projection puts world x and y on window pixels, rows from the top.
struct GlRig {
    CWnd window;
    HDC windowDC = nullptr;
    CDC dc;
    IVRenderOGL* render = nullptr;
    std::unique_ptr<IVDisplaySurface> surface;

    explicit GlRig(int typeId = kRenderOpenGLBufferObjects, bool reset = true, int width = kW, int height = kH)
    {
        if (reset)
            ResetDriver();
        render = dynamic_cast<IVRenderOGL*>(SelectRenderBackEnd(typeId));
        if (!render)
            return;
        window.Create(nullptr, L"", WS_CHILD, RECT{0, 0, width, height}, nullptr, 1);
        windowDC = GetDC(window.m_hWnd);
        dc.Attach(windowDC);
        surface.reset(CreateDisplaySurface(render, window.m_hWnd));
        surface->SetWindowRect(RECT{0, 0, width, height}, true, windowDC);
        if (!render->Attach(surface.get(), &dc))
            render = nullptr;
        else
            LoadIdentities();
    }
    void LoadIdentities()
    {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        render->SetProjectionMatrix(kIdentity);
        render->SetViewMatrix(kIdentity);
        render->SetWorldMatrix(kIdentity);
        surface->Clear(RGB(0, 0, 0), true, true);
    }
    ~GlRig()
    {
        if (render)
            render->Detach();
        surface.reset();
        dc.Detach();
        if (windowDC)
            ReleaseDC(window.m_hWnd, windowDC);
        if (window.m_hWnd)
            window.DestroyWindow();
        ShutdownRenderBackEnd();
        ResetDriver();
    }
    GlRig(const GlRig&) = delete;
    GlRig& operator=(const GlRig&) = delete;

    // The pixel at x, y (rows from the top) as a COLORREF.
    static COLORREF Pixel(int x, int y)
    {
        GLubyte p[4]{};
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return RGB(p[0], p[1], p[2]);
    }
    // An unlit, untextured quad in pixels at depth z.
    static void FlatQuad(float x0, float y0, float x1, float y1, float z, COLORREF colour)
    {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        glBegin(GL_QUADS);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glEnd();
        glPopAttrib();
    }
};

// A 32-bit DIB section selected into a memory context.
struct MemoryDib {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
    MemoryDib(int w, int h, bool topDown = false)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = topDown ? -h : h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        previous = SelectObject(dc, bitmap);
        bits = static_cast<uint32_t*>(pixels);
    }
    ~MemoryDib()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryDib(const MemoryDib&) = delete;
    MemoryDib& operator=(const MemoryDib&) = delete;
};

// A material that only scatters: a face toward the light shows its diffuse colour.
inline IVMaterial Matte(float r, float g, float b)
{
    IVMaterial m;
    m.diffuse = {r, g, b, 1.f};
    m.ambient = {0.f, 0.f, 0.f, 1.f};
    m.specular = {0.f, 0.f, 0.f, 1.f};
    return m;
}

// Within one step of the expected channel values.
inline bool Near(COLORREF a, COLORREF b)
{
    auto close = [](int x, int y) { return x - y <= 1 && y - x <= 1; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

} // namespace gltest
