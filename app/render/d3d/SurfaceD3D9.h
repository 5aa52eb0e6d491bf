#pragma once
// The Direct3D 9 display surface (a swap chain of its own per window, a multisampled one to
// draw into when the device gave multisampling, and a depth-stencil surface), the texture
// uploaded into a padded power-of-two level, and the read-back copy of a finished picture.
#include <cstdint>
#include <memory>

#include "platform/d3d/D3D9.h"
#include "platform/mfc/CWnd.h"
#include "render/DisplaySurface.h"
#include "render/Texture.h"

class IVDisplaySurfaceD3D9 : public IVDisplaySurface {
public:
    explicit IVDisplaySurfaceD3D9(HWND window) : m_window(window) {}
    ~IVDisplaySurfaceD3D9() override { ReleaseBuffers(); }
    IVDisplaySurfaceD3D9(const IVDisplaySurfaceD3D9&) = delete;
    IVDisplaySurfaceD3D9& operator=(const IVDisplaySurfaceD3D9&) = delete;

    void ReleaseBuffers() override;
    // False while the window is gone or the size is 0, or when the device refuses a chain.
    bool CreateBuffers(int width, int height) override;
    // The viewport is stored before the buffers are rebuilt.
    bool SetWindowRect(const RECT& rect, bool resize, HDC dc) override;
    float ReadDepth(int, int) override { return 0.f; }
    void GetDepthRange(float* nearest, float* farthest) override;
    // Makes this surface the device's target; clears what the flags ask (none: nothing).
    void Clear(COLORREF colour, bool colourBuffer, bool depth) override;
    // Top-left, top-right, bottom-left, bottom-right; the device state is put back after.
    void ClearGradient(COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft, COLORREF bottomRight,
                       bool depth) override;
    bool IsReady() override { return true; }
    // Held until Present, Clear or ReleaseBuffers; null at once once the device is lost.
    CDC* GetDC() override;
    // The part under the context's clip box, without waiting for the display.
    void Present(CDC* target) override;
    std::unique_ptr<IVColorBufferCopy> CopyColorBuffer() override;

    IDirect3DSurface9* GetBackBuffer() const { return m_back; }
    IDirect3DSurface9* GetMultisampleBackBuffer() const { return m_msBack; }
    IDirect3DSurface9* GetDepthStencil() const { return m_depth; }
    HDC GetHeldDC() const { return m_dc; }

private:
    void GiveBackDC();
    void ResolveMultisampling();

    HWND m_window;
    IDirect3DSwapChain9* m_chain = nullptr;
    IDirect3DSwapChain9* m_msChain = nullptr;
    IDirect3DSurface9* m_back = nullptr;
    IDirect3DSurface9* m_msBack = nullptr;
    IDirect3DSurface9* m_depth = nullptr;
    HDC m_dc = nullptr;
    CDC m_cdc;
};

// How 8-bit channels become texels: (c >> right) << left per channel (red, green, blue,
// alpha), into the device format.
struct TexelConversion {
    uint32_t mask[4]{};
    int right[4]{}, left[4]{};
    D3DFORMAT format = 0;
    uint32_t Convert(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const
    {
        return ((r >> right[0]) << left[0] & mask[0]) | ((g >> right[1]) << left[1] & mask[1]) |
               ((b >> right[2]) << left[2] & mask[2]) | ((a >> right[3]) << left[3] & mask[3]);
    }
};

// The conversion of the process's Direct3D 9 device, chosen once per device.
const TexelConversion& TexelConversionD3D9();

class IVTextureD3D9 : public IVTexture {
public:
    IVTextureD3D9() = default;
    ~IVTextureD3D9() override { Release(); }
    IVTextureD3D9(const IVTextureD3D9&) = delete;
    IVTextureD3D9& operator=(const IVTextureD3D9&) = delete;

    void Bind() override;
    void Unbind() override;
    // Cube maps (format 2) are refused.
    bool Create(int width, int height, int format) override;
    void Release() override;
    // 0xAARRGGBB pixels, row by row; rows the count does not cover completely are not written.
    bool UploadRGBA(const uint32_t* texels, int count, const IVTextureUpload& upload) override;
    bool UploadLuminance(const uint8_t* texels, int count, const IVTextureUpload& upload) override;

    int GetPaddedWidth() const { return m_paddedWidth; }
    int GetPaddedHeight() const { return m_paddedHeight; }
    float GetExtentU() const { return m_u; }
    float GetExtentV() const { return m_v; }
    bool IsBound() const { return m_bound; }
    IDirect3DTexture9* GetDeviceTexture() const { return m_texture; }

private:
    template <class Texel, class Convert> bool Upload(const Texel* texels, int count, Convert&& convert);

    IDirect3DTexture9* m_texture = nullptr;
    bool m_bound = false;
    int m_paddedWidth = 0, m_paddedHeight = 0;
    float m_u = 0.f, m_v = 0.f;
};

// A snapshot of a surface's back buffer in system memory, copied to device contexts.
// A null source raises hvn::com::ComError (E_POINTER), as do a capture without a source
// and a copy out without a snapshot surface.
class IVColorBufferCopy_D3D9 : public IVColorBufferCopy {
public:
    explicit IVColorBufferCopy_D3D9(IDirect3DSurface9* source);
    ~IVColorBufferCopy_D3D9() override;
    IVColorBufferCopy_D3D9(const IVColorBufferCopy_D3D9&) = delete;
    IVColorBufferCopy_D3D9& operator=(const IVColorBufferCopy_D3D9&) = delete;

    void Capture() override;
    // Raises the error of a device context the snapshot cannot give.
    void BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop) override;
    IDirect3DSurface9* GetCopySurface() const { return m_copy; }

private:
    IDirect3DSurface9* m_source;
    IDirect3DSurface9* m_copy = nullptr;
};

// The smallest power of two at or above n (1 for n below 1).
int PaddedTextureSize(int n);
