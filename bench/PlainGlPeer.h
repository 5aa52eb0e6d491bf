#pragma once
// The physical bound for drawing a static PN mesh on Mesa: the OpenGL back-end on a child
// window (the rig), and a plain program's draw of the same vertex bytes from one buffer
// object with one glDrawArrays, lit by the fixed-function light the renderer configured,
// finished and read back once per frame as the view's present does.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gl/Wgl.h"
#include "platform/mfc/CWnd.h"
#include "render/RenderFactory.h"
#include "render/gl/OGLEngine.h"
#include "render/gl/RenderOGL.h"
#include "render/gl/SurfaceOGL.h"

namespace benchgl {

// Before the first EGL call of the process.
inline const bool kSoftware = [] {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

// The OpenGL back-end on a window of w x h; the identity matrices put x and y on pixels.
struct Rig {
    int width, height;
    CWnd window;
    HDC windowDC = nullptr;
    CDC dc;
    IVRenderOGL* render = nullptr;
    std::unique_ptr<IVDisplaySurface> surface;

    Rig(int w, int h) : width(w), height(h)
    {
        render = dynamic_cast<IVRenderOGL*>(SelectRenderBackEnd(kRenderOpenGLBufferObjects));
        if (!render)
            return;
        window.Create(nullptr, L"", WS_CHILD, RECT{0, 0, w, h}, nullptr, 1);
        windowDC = GetDC(window.m_hWnd);
        dc.Attach(windowDC);
        surface.reset(CreateDisplaySurface(render, window.m_hWnd));
        surface->SetWindowRect(RECT{0, 0, w, h}, true, windowDC);
        if (!render->Attach(surface.get(), &dc)) {
            render = nullptr;
            return;
        }
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        render->SetProjectionMatrix(kIdentity);
        render->SetViewMatrix(kIdentity);
        render->SetWorldMatrix(kIdentity);
        for (float& s : render->headLight.specular)
            s = 0.f;
        render->ApplyLights();
        render->SetMaterialColor(0x00FFFFFFu);
    }
    ~Rig()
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
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void Clear() { surface->Clear(RGB(0, 0, 0), true, true); }
    // Waits for the frame and reads it back, as a present does.
    void Finish(std::vector<uint8_t>& frame) const
    {
        frame.resize(size_t(width) * size_t(height) * 4);
        glFinish();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    }
};

// Vertex bytes (position then normal, as IVVertexPN) in one buffer object.
class PlainGlPeer {
public:
    explicit PlainGlPeer(const std::vector<float>& vertices) : m_count(GLsizei(vertices.size() / 6))
    {
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        gl.GenBuffers(1, &m_name);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, m_name);
        gl.BufferData(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(float)), vertices.data(),
                      GL_STATIC_DRAW_ARB);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    }
    ~PlainGlPeer()
    {
        if (m_name)
            OGLBufferObjects().DeleteBuffers(1, &m_name);
    }
    PlainGlPeer(const PlainGlPeer&) = delete;
    PlainGlPeer& operator=(const PlainGlPeer&) = delete;

    // The vertex bytes of buffer object `name`, `count` vertices of six floats.
    static void ReadBack(GLuint name, size_t count, std::vector<float>& out)
    {
        using GetSubData = void (*)(GLenum, GLintptrARB, GLsizeiptrARB, void*);
        static const auto get = reinterpret_cast<GetSubData>(wglGetProcAddress("glGetBufferSubDataARB"));
        const size_t at = out.size();
        out.resize(at + count * 6);
        if (!get)
            return;
        OGLBufferObjects().BindBuffer(GL_ARRAY_BUFFER_ARB, name);
        get(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(count * 6 * sizeof(float)), out.data() + at);
        OGLBufferObjects().BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    }

    // The renderer's matrices, light and depth test stay; one white matte material.
    void Draw() const
    {
        glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        OGLBufferObjects().BindBuffer(GL_ARRAY_BUFFER_ARB, m_name);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
        glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
        glDrawArrays(GL_TRIANGLES, 0, m_count);
        OGLBufferObjects().BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        glPopClientAttrib();
        glPopAttrib();
    }

private:
    GLuint m_name = 0;
    GLsizei m_count = 0;
};

} // namespace benchgl
