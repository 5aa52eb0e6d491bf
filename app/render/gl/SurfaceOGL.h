#pragma once
// The OpenGL display surface: a window target (optionally with an off-screen bitmap that
// OpenGL draws into, or that is composited over the frame), presented to windows and to
// memory contexts, with depth read back; and the read-back copy of the finished picture.
#include <cstdint>
#include <memory>

#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "render/DisplaySurface.h"

// Render options the OpenGL surfaces read.
inline constexpr uint32_t kOGLOptionOffscreenOverlay = 0x8; // the off-screen bitmap is composited over the frame
inline constexpr uint32_t kOGLOptionFinishFrames = 0x10;    // every Present waits for the pipeline

class IVDisplaySurfaceOGL : public IVDisplaySurface {
public:
    IVDisplaySurfaceOGL() = default;
    ~IVDisplaySurfaceOGL() override;
    IVDisplaySurfaceOGL(const IVDisplaySurfaceOGL&) = delete;
    IVDisplaySurfaceOGL& operator=(const IVDisplaySurfaceOGL&) = delete;

    void ReleaseBuffers() override;
    // Sizes below 1 become 1; always true.
    bool CreateBuffers(int width, int height) override;
    bool SetWindowRect(const RECT& rect, bool resize, HDC dc) override;
    bool SetViewport(const RECT& rect) override;
    // OpenGL window coordinates (rows from the bottom): FLT_MAX outside the viewport,
    // -FLT_MAX on the background, else the depth.
    float ReadDepth(int x, int y) override;
    void GetDepthRange(float* nearest, float* farthest) override;
    void Clear(COLORREF colour, bool colourBuffer, bool depth) override;
    // Top-left, top-right, bottom-left, bottom-right.
    void ClearGradient(COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft, COLORREF bottomRight,
                       bool depth) override;
    bool IsReady() override { return m_memoryDC != nullptr; }
    CDC* GetDC() override;
    void Present(CDC* target) override;
    bool IsUsable() override { return true; }
    std::unique_ptr<IVColorBufferCopy> CopyColorBuffer() override;

    bool IsPixelFormatSet() const { return m_formatSet; }
    void MarkPixelFormatSet() { m_formatSet = true; }
    HDC GetOwnDC() const { return m_memoryDC; }
    const uint32_t* GetOffscreenBits() const { return m_bits; }
    bool IsComposited() const { return m_composited; }

private:
    // 1 when a context was made current here, 0 when one already was, -1 on failure.
    int SelectContext(HDC dc);
    bool CreateOffscreenBitmap(HDC windowDC);
    void ReleaseOffscreenBitmap();
    void AfterClear();
    void CompositeOffscreenBitmap();
    void PresentIntoBitmap(HDC target);
    void DrawErrorPicture(HDC target);

    bool m_formatSet = false;
    HBITMAP m_dib = nullptr;
    HDC m_memoryDC = nullptr;
    HGDIOBJ m_previousBitmap = nullptr;
    uint32_t* m_bits = nullptr;
    int m_bitsWidth = 0, m_bitsHeight = 0;
    bool m_composited = false;
    HWND m_window = nullptr; // the window the surface last drew for
    CDC m_cdc;
};

// The picture of a window's client area (or of the current context's surface) read back
// into a 32-bit bottom-up DIB section.
class IVColorBufferCopy_OGL : public IVColorBufferCopy {
public:
    IVColorBufferCopy_OGL(HWND window, int width, int height);
    ~IVColorBufferCopy_OGL() override;
    IVColorBufferCopy_OGL(const IVColorBufferCopy_OGL&) = delete;
    IVColorBufferCopy_OGL& operator=(const IVColorBufferCopy_OGL&) = delete;

    // From the context current on this thread (whose release then leaves the window's
    // bitmap alone: the picture has the pixels), else from the window's context.
    void Capture() override;
    bool CapturesWhileAttached() const override { return true; }
    HDC GetPictureDC() const override { return m_dc; }
    void BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop) override;

    HDC GetHDC() const { return m_dc; }
    const uint32_t* GetBits() const { return m_bits; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    void Read();

    HWND m_window;
    int m_width = 0, m_height = 0;
    HBITMAP m_dib = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
    uint32_t* m_bits = nullptr;
};
