/*
 * Draws frames with an OpenGL context obtained through COGLEngine, shows them in a window or a GDI
 * memory context, and reads finished pictures back into a DIB. SetWindowRect fixes the size, the
 * viewport and, where called for, an off-screen bitmap; Clear or ClearGradient begins a frame and
 * Present ends it. The overlay option decides the bitmap's role: without it OpenGL draws into the
 * bitmap, with it the bitmap is a GDI layer blended over the frame. SelectContext tells its
 * callers whether it made a context current, so that they let go only of one they took.
 */
#include "render/gl/SurfaceOGL.h"

#include <cfloat>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/window/Window.h"
#include "render/RenderFactory.h"
#include "render/gl/OGLEngine.h"

namespace {

bool OptionSet(uint32_t bit)
{
    return (GetRenderOptions() & bit) != 0;
}

bool IsMemory(HDC dc)
{
    return GetObjectType(dc) == OBJ_MEMDC;
}

// A 32-bit DIB section selected into a new memory context; false leaves nothing behind.
bool MakeDibContext(HDC reference, int width, int height, bool topDown, HBITMAP& dib, HDC& dc, HGDIOBJ& previous,
                    uint32_t*& bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative biHeight puts the top row first in memory. A positive one puts the bottom row
    // first, the order glReadPixels and glDrawPixels use.
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    dib = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!dib)
        return false;
    dc = CreateCompatibleDC(reference);
    if (!dc) {
        DeleteObject(dib);
        dib = nullptr;
        return false;
    }
    // The displaced bitmap is kept so that FreeDibContext can put it back before the context is
    // deleted.
    previous = SelectObject(dc, dib);
    bits = static_cast<uint32_t*>(pixels);
    return true;
}

void FreeDibContext(HBITMAP& dib, HDC& dc, HGDIOBJ& previous, uint32_t*& bits)
{
    if (dc) {
        // The DIB must leave the context first: GDI does not delete a bitmap that is still
        // selected.
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    if (dib)
        DeleteObject(dib);
    // Cleared handles make a second call do nothing.
    dib = nullptr;
    dc = nullptr;
    previous = nullptr;
    bits = nullptr;
}

// COLORREF keeps red in its low byte: 0x00FF8000 gives red 0, green 128/255 and blue 1. The top
// byte becomes alpha, which is 0 for a plain RGB() value.
void ClearColour(COLORREF c)
{
    glClearColor(GLfloat(c & 0xFF) / 255.f, GLfloat((c >> 8) & 0xFF) / 255.f, GLfloat((c >> 16) & 0xFF) / 255.f,
                 GLfloat((c >> 24) & 0xFF) / 255.f);
}

void VertexColour(COLORREF c)
{
    glColor3ub(GLubyte(c & 0xFF), GLubyte((c >> 8) & 0xFF), GLubyte((c >> 16) & 0xFF));
}

} // namespace

IVDisplaySurfaceOGL::~IVDisplaySurfaceOGL()
{
    ReleaseOffscreenBitmap();
    m_width = m_height = 0;
    m_viewport = RECT{};
}

// Only the sizes and the viewport go to zero; the off-screen bitmap stays until
// ReleaseOffscreenBitmap runs.
void IVDisplaySurfaceOGL::ReleaseBuffers()
{
    m_width = m_height = 0;
    m_viewport = RECT{};
    glViewport(0, 0, 0, 0);
}

bool IVDisplaySurfaceOGL::CreateBuffers(int width, int height)
{
    m_width = width < 1 ? 1 : width;
    m_height = height < 1 ? 1 : height;
    return true;
}

// A context that is already current is kept, whichever dc it was bound to. Otherwise the pixel
// format is set on dc first, because Windows binds a context only to a DC that has one.
// m_formatSet limits this to a single time, as a window's format cannot be changed once set.
int IVDisplaySurfaceOGL::SelectContext(HDC dc)
{
    if (wglGetCurrentContext())
        return 0;
    COGLEngine& engine = COGLEngine::Get();
    if (!m_formatSet) {
        if (!dc || !engine.SetPixelFormatOn(dc))
            return -1;
        m_formatSet = true;
    }
    // Without the overlay option an existing bitmap is the drawing target. With it OpenGL draws to
    // the given dc and the bitmap is left to GDI.
    HDC on = m_memoryDC && !OptionSet(kOGLOptionOffscreenOverlay) ? m_memoryDC : dc;
    return on && engine.MakeCurrentOn(on) == 1 ? 1 : -1;
}

bool IVDisplaySurfaceOGL::SetWindowRect(const RECT& rect, bool resize, HDC dc)
{
    const int selected = SelectContext(dc);
    if (selected < 0)
        return false;
    // WindowFromDC gives null for a memory context, so the last real window is remembered for
    // CopyColorBuffer.
    if (HWND window = WindowFromDC(dc))
        m_window = window;
    // Stored before the resize, because CreateOffscreenBitmap takes its size from this rectangle.
    m_windowRect = rect;
    bool result = true;
    if (resize) {
        result = CreateBuffers(rect.right - rect.left, rect.bottom - rect.top);
        const bool overlay = OptionSet(kOGLOptionOffscreenOverlay);
        // The bitmap is the drawing target when the format is not accelerated, or the overlay when
        // the display has 32 bits per pixel. The call stands to the left of && so that it runs
        // even if result is already false.
        if (!overlay && !COGLEngine::Get().IsAcceleratedFormat(dc))
            result = CreateOffscreenBitmap(dc) && result;
        else if (overlay) {
            if (GetDeviceCaps(dc, BITSPIXEL) == 32)
                result = CreateOffscreenBitmap(dc) && result;
            else
                ReleaseOffscreenBitmap();
        }
    }
    // Comes after CreateBuffers, since the flip in SetViewport uses the new m_height.
    SetViewport(rect);
    if (selected == 1)
        wglMakeCurrent(nullptr, nullptr);
    return result;
}

// Turns a top-down rectangle into OpenGL's bottom-up one. With m_height 600, top 10 and bottom
// 110, the viewport starts at y = 600 - 110 = 490 and is 100 high.
bool IVDisplaySurfaceOGL::SetViewport(const RECT& rect)
{
    m_viewport = rect;
    glViewport(rect.left, m_height - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
    return true;
}

// Tests against the viewport OpenGL holds, not m_viewport, so a context must be current. The right
// and top limits are exclusive.
float IVDisplaySurfaceOGL::ReadDepth(int x, int y)
{
    GLint viewport[4]{};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (x < viewport[0] || y < viewport[1] || x >= viewport[0] + viewport[2] || y >= viewport[1] + viewport[3])
        return FLT_MAX;
    // Starting at the far value makes a read that OpenGL rejects count as background.
    GLfloat depth = 1.f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth >= 0.9999999f ? -FLT_MAX : depth;
}

// No range is tracked: both ends are reported as 0, and either pointer may be null.
void IVDisplaySurfaceOGL::GetDepthRange(float* nearest, float* farthest)
{
    if (nearest)
        *nearest = 0.f;
    if (farthest)
        *farthest = 0.f;
}

void IVDisplaySurfaceOGL::Clear(COLORREF colour, bool colourBuffer, bool depth)
{
    // The stored colour drops the top byte, while the clear itself uses that byte as alpha.
    m_clearColour = colour & 0xFFFFFFu;
    ClearColour(colour);
    const GLbitfield mask = (colourBuffer ? GL_COLOR_BUFFER_BIT : 0u) | (depth ? GL_DEPTH_BUFFER_BIT : 0u);
    if (mask)
        glClear(mask);
    AfterClear();
}

// Covers the whole surface with a two-triangle strip whose corner colours are interpolated, so no
// colour clear is needed. The viewport and both matrices are replaced for this and not put back.
void IVDisplaySurfaceOGL::ClearGradient(COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft,
                                       COLORREF bottomRight, bool depth)
{
    if (depth)
        glClear(GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, m_width, m_height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 0, 1);
    // With the depth test off the strip writes no depth either, so it cannot hide geometry drawn
    // later.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLE_STRIP);
    VertexColour(bottomLeft);
    glVertex2f(-1.f, -1.f);
    VertexColour(topLeft);
    glVertex2f(-1.f, 1.f);
    VertexColour(bottomRight);
    glVertex2f(1.f, -1.f);
    VertexColour(topRight);
    glVertex2f(1.f, 1.f);
    glEnd();
    glLoadIdentity(); // the projection too is left as an identity
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    AfterClear();
}

// Starts an empty overlay for the new frame. The black fill leaves zero pixels, which
// CompositeOffscreenBitmap skips, and resetting m_composited lets the next Present blend the layer
// again.
void IVDisplaySurfaceOGL::AfterClear()
{
    if (!m_memoryDC || !OptionSet(kOGLOptionOffscreenOverlay))
        return;
    const RECT all{0, 0, m_width, m_height};
    FillRect(m_memoryDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    GdiFlush();
    m_composited = false;
}

CDC* IVDisplaySurfaceOGL::GetDC()
{
    if (!m_memoryDC)
        return nullptr;
    // The wrapper is re-attached only when the bitmap's context has changed, so repeated calls
    // return the same object.
    if (m_cdc.GetSafeHdc() != m_memoryDC) {
        m_cdc.Detach();
        m_cdc.Attach(m_memoryDC);
    }
    return &m_cdc;
}

// The old bitmap goes first, so a refused request leaves none. Memory contexts, displays of 8 bits
// per pixel or fewer and empty rectangles are refused. The new context needs a pixel format of its
// own before OpenGL can draw into it.
bool IVDisplaySurfaceOGL::CreateOffscreenBitmap(HDC windowDC)
{
    ReleaseOffscreenBitmap();
    if (!windowDC || IsMemory(windowDC) || GetDeviceCaps(windowDC, BITSPIXEL) <= 8)
        return false;
    const int width = m_windowRect.right - m_windowRect.left, height = m_windowRect.bottom - m_windowRect.top;
    if (width < 1 || height < 1)
        return false;
    if (!MakeDibContext(windowDC, width, height, false, m_dib, m_memoryDC, m_previousBitmap, m_bits))
        return false;
    m_bitsWidth = width;
    m_bitsHeight = height;
    return COGLEngine::Get().SetPixelFormatOn(m_memoryDC);
}

void IVDisplaySurfaceOGL::ReleaseOffscreenBitmap()
{
    // Detached first, so the wrapper does not hold a handle that FreeDibContext is about to
    // delete.
    m_cdc.Detach();
    FreeDibContext(m_dib, m_memoryDC, m_previousBitmap, m_bits);
    m_bitsWidth = m_bitsHeight = 0;
}

// Makes no context current itself: it reads the back buffer of the one the caller has. The read
// buffer and pack alignment are saved and restored around the read.
void IVDisplaySurfaceOGL::PresentIntoBitmap(HDC target)
{
    const int width = m_width, height = m_height;
    if (width < 1 || height < 1)
        return;
    // OpenGL's rows run bottom-up, as a bottom-up DIB's do: described so, the picture
    // arrives upright.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(GLenum(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    for (uint32_t& p : pixels) {
        uint8_t* b = reinterpret_cast<uint8_t*>(&p);
        // OpenGL delivers bytes as R, G, B, A, but a 32-bit DIB wants blue first: 10 20 30 FF
        // becomes 30 20 10 FF.
        std::swap(b[0], b[2]);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(target, 0, 0, width, height, 0, 0, width, height, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// Uses GDI alone, since it is shown when no context could be made current: two red diagonals on
// black.
void IVDisplaySurfaceOGL::DrawErrorPicture(HDC target)
{
    const RECT all{0, 0, m_width, m_height};
    FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HGDIOBJ previous = SelectObject(target, pen);
    MoveToEx(target, 0, 0, nullptr);
    LineTo(target, m_width, m_height);
    MoveToEx(target, m_width, 0, nullptr);
    LineTo(target, 0, m_height);
    // The pen must be out of the context before it can be deleted.
    SelectObject(target, previous);
    DeleteObject(pen);
}

void IVDisplaySurfaceOGL::CompositeOffscreenBitmap()
{
    // GDI may batch its drawing; the flush makes the pixels complete before they are read
    // directly.
    GdiFlush();
    const int width = m_bitsWidth, height = m_bitsHeight;
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        uint32_t& p = m_bits[i];
        if (p == 0)
            continue;
        const uint32_t a = p >> 24;
        // GDI drawing usually leaves alpha at 0, so a coloured pixel with zero alpha counts as
        // opaque.
        if (a == 0 || a == 255) {
            p |= 0xFF000000u;
            continue;
        }
        // The overlay was drawn with its colours multiplied by alpha: undo that.
        uint32_t out = a << 24;
        // With alpha 128 a channel of 64 becomes 64 * 255 / 128 = 127. A channel above alpha, such
        // as 200, would give 398 and is held at 255.
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = std::min<uint32_t>(((p >> shift) & 0xFF) * 255 / a, 255);
            out |= c << shift;
        }
        p = out;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width - 1, 0, height - 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    // The small offset keeps the raster position inside the clip volume; glDrawPixels draws
    // nothing from an invalid position.
    glRasterPos3f(0.375f, 0.375f, 0.f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, m_bits);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // The bits are changed in place, so a second pass would raise that 127 to 253. This flag
    // prevents it until AfterClear.
    m_composited = true;
}

void IVDisplaySurfaceOGL::Present(CDC* target)
{
    HDC dc = target ? target->GetSafeHdc() : nullptr;
    if (!dc)
        return;
    // A memory target has no buffers to swap, so the pixels are copied through GDI. A surface with
    // its own bitmap goes on to the general path.
    if (IsMemory(dc) && !m_memoryDC) {
        PresentIntoBitmap(dc);
        return;
    }
    if (HWND window = WindowFromDC(dc))
        m_window = window;
    const int selected = SelectContext(dc);
    if (selected < 0) {
        DrawErrorPicture(dc);
        return;
    }
    const bool overlay = OptionSet(kOGLOptionOffscreenOverlay);
    // Blended before the flush and swap, so the overlay is part of the frame shown.
    if (m_memoryDC && overlay && !m_composited && m_bits)
        CompositeOffscreenBitmap();
    glFlush();
    // Here the frame lies in the bitmap, not in a back buffer, so it is blitted.
    if (m_memoryDC && !overlay)
        StretchBlt(dc, 0, 0, m_width, m_height, m_memoryDC, 0, 0, m_width, m_height, SRCCOPY);
    else
        SwapBuffers(dc);
    if (OptionSet(kOGLOptionFinishFrames))
        glFinish();
    if (selected == 1)
        wglMakeCurrent(nullptr, nullptr);
    // That driver needed the pause between presented frames; others never take it.
    if (COGLEngine::Get().IsVendorNvidia() && !(m_memoryDC && overlay))
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

std::unique_ptr<IVColorBufferCopy> IVDisplaySurfaceOGL::CopyColorBuffer()
{
    return std::make_unique<IVColorBufferCopy_OGL>(m_window, m_width, m_height);
}

// The window's client area overrides the given size, which serves only when there is no window or
// its rectangle cannot be had. An empty size or a failed allocation leaves m_bits null, and
// Capture and BitBltTo then do nothing.
IVColorBufferCopy_OGL::IVColorBufferCopy_OGL(HWND window, int width, int height) : m_window(window)
{
    if (window) {
        RECT client{};
        if (GetClientRect(window, &client)) {
            width = client.right - client.left;
            height = client.bottom - client.top;
        }
    }
    if (width < 1 || height < 1)
        return;
    if (MakeDibContext(nullptr, width, height, false, m_dib, m_dc, m_previous, m_bits)) {
        m_width = width;
        m_height = height;
    }
}

IVColorBufferCopy_OGL::~IVColorBufferCopy_OGL()
{
    FreeDibContext(m_dib, m_dc, m_previous, m_bits);
}

// Needs a current context and non-null bits. The flush finishes pending GDI work on the DIB before
// OpenGL writes to the same memory, and GL_BGRA matches the DIB's byte order.
void IVColorBufferCopy_OGL::Read()
{
    GdiFlush();
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Both run bottom-up: no flip.
    glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, m_bits);
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
}

// A context that was already current stays current; one taken from the window is let go after the
// read. If none can be had, the bitmap keeps its earlier contents.
void IVColorBufferCopy_OGL::Capture()
{
    if (!m_bits)
        return;
    if (wglGetCurrentContext()) {
        Read();
        hvn::win::MarkGlPixelsTaken();
        return;
    }
    if (!m_window)
        return;
    HDC dc = ::GetDC(m_window);
    if (!dc)
        return;
    if (COGLEngine::Get().MakeCurrentOn(dc) == 1) {
        Read();
        wglMakeCurrent(nullptr, nullptr);
    }
    // Reached whether or not the context could be made current, so the window's DC is returned
    // either way.
    ReleaseDC(m_window, dc);
}

void IVColorBufferCopy_OGL::BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop)
{
    if (m_dc)
        BitBlt(dc, x, y, cx, cy, m_dc, srcX, srcY, rop);
}
