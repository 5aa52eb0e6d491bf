#pragma once
// The frame the OpenGL tests and benchmark draw: a red fixed-function triangle on blue, and
// the context the benchmarks draw it with into a DIB section.
#include <GL/gl.h>

#include "platform/gl/Wgl.h"

namespace gdi_test {

// A context that draws into the bitmap selected into `dc` (32-bit colour, 24-bit depth);
// null when the format or the context cannot be had.
inline HGLRC CreateBitmapGlContext(HDC dc)
{
    PIXELFORMATDESCRIPTOR want{};
    want.nSize = sizeof want;
    want.nVersion = 1;
    want.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    want.cColorBits = 32;
    want.cDepthBits = 24;
    if (!SetPixelFormat(dc, ChoosePixelFormat(dc, &want), nullptr))
        return nullptr;
    return wglCreateContext(dc);
}

inline void DrawRedTriangleOnBlue(int width, int height)
{
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.8f, -0.8f);
    glVertex2f(0.8f, -0.8f);
    glVertex2f(0.0f, 0.8f);
    glEnd();
}

} // namespace gdi_test
