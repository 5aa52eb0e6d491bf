#pragma once
// The Direct3D 7 display surface (an off-screen render target of the window's size with its
// z-buffer, blitted to the screen through the primary surface's clipper) and the read-back
// copy in system memory; its texture is in TextureD3D.h.
#include <memory>

#include "platform/d3d/D3D7.h"
#include "platform/d3d/DDraw.h"
#include "platform/mfc/CWnd.h"
#include "render/DisplaySurface.h"
#include "render/Texture.h"

class IVDisplaySurfaceD3D7 : public IVDisplaySurface {
public:
    IVDisplaySurfaceD3D7() = default;
    ~IVDisplaySurfaceD3D7() override;
    IVDisplaySurfaceD3D7(const IVDisplaySurfaceD3D7&) = delete;
    IVDisplaySurfaceD3D7& operator=(const IVDisplaySurfaceD3D7&) = delete;

    void ReleaseBuffers() override;
    bool CreateBuffers(int width, int height) override;
    // The device viewport is set after the buffers are rebuilt.
    bool SetWindowRect(const RECT& rect, bool resize, HDC dc) override;
    bool SetViewport(const RECT& rect) override;
    float ReadDepth(int, int) override { return 0.f; }
    void GetDepthRange(float* nearest, float* farthest) override;
    // The target is made current by the renderer's SelectSurface, not here.
    void Clear(COLORREF colour, bool colourBuffer, bool depth) override;
    void ClearGradient(COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft, COLORREF bottomRight,
                       bool depth) override;
    bool IsReady() override { return true; }
    // A lost target is restored (with the primary surface) and asked once more.
    CDC* GetDC() override;
    // Onto the screen under the window of the context's clip box.
    void Present(CDC* target) override;
    bool IsUsable() override { return m_target && m_zBuffer; }
    std::unique_ptr<IVColorBufferCopy> CopyColorBuffer() override;

    IDirectDrawSurface7* GetRenderTarget() const { return m_target; }
    IDirectDrawSurface7* GetZBuffer() const { return m_zBuffer; }

private:
    void GiveBackDC();

    IDirectDrawSurface7* m_target = nullptr;
    IDirectDrawSurface7* m_zBuffer = nullptr;
    HDC m_dc = nullptr;
    CDC m_cdc;
};

// A null source, a DirectDraw the source cannot name, and a capture or copy out without a
// snapshot surface raise hvn::com::ComError.
class IVColorBufferCopy_D3D7 : public IVColorBufferCopy {
public:
    explicit IVColorBufferCopy_D3D7(IDirectDrawSurface7* source);
    ~IVColorBufferCopy_D3D7() override;
    IVColorBufferCopy_D3D7(const IVColorBufferCopy_D3D7&) = delete;
    IVColorBufferCopy_D3D7& operator=(const IVColorBufferCopy_D3D7&) = delete;

    void Capture() override;
    void BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop) override;

private:
    IDirectDrawSurface7* m_source;
    IDirectDrawSurface7* m_copy = nullptr;
};
