#pragma once
// The Direct3D 9 display surface (a swap chain of its own per window, a multisampled one to
// draw into when the device gave multisampling, and a depth-stencil surface), the texel
// conversion of its textures (TextureD3D.h) and the read-back copy of a finished picture.
#include <algorithm>
#include <cstddef>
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

// COLORREF (0x00BBGGRR, alpha above) to Direct3D's 0xAARRGGBB.
inline D3DCOLOR SwapRedBlue(uint32_t c)
{
    return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

// A colour channel of 0 .. 1 as a byte: truncated, and held to 0 .. 255 so that a channel of
// 1 or more stays full instead of wrapping round to dark (NaN gives 0).
inline uint32_t ChannelByteD3D(float v)
{
    return !(v > 0.f) ? 0u : v >= 1.f ? 255u : uint32_t(v * 255.f);
}

// A texture's border colour (red, green, blue, alpha floats) as 0xAARRGGBB.
inline D3DCOLOR BorderColourD3D(const float border[4])
{
    return ChannelByteD3D(border[3]) << 24 | ChannelByteD3D(border[0]) << 16 | ChannelByteD3D(border[1]) << 8 |
           ChannelByteD3D(border[2]);
}

// The smallest power of two at or above n (1 for n below 1).
int PaddedTextureSize(int n);

// How 8-bit channels become texels: (c >> right) << left per channel (red, green, blue,
// alpha), into the device format.
struct TexelConversion {
    uint32_t mask[4]{};
    int right[4]{}, left[4]{};
    D3DFORMAT format = 0;
    // 0xAARRGGBB texels come out as they go in.
    bool IsIdentityArgb() const
    {
        return mask[0] == 0x00FF0000u && mask[1] == 0x0000FF00u && mask[2] == 0x000000FFu && mask[3] == 0xFF000000u &&
               left[0] == 16 && left[1] == 8 && left[2] == 0 && left[3] == 24 && !right[0] && !right[1] && !right[2] &&
               !right[3];
    }
    bool HasAllChannels() const { return mask[0] && mask[1] && mask[2] && mask[3]; }
    uint32_t Convert(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const
    {
        return ((r >> right[0]) << left[0] & mask[0]) | ((g >> right[1]) << left[1] & mask[1]) |
               ((b >> right[2]) << left[2] & mask[2]) | ((a >> right[3]) << left[3] & mask[3]);
    }
};

// Rows of a source of `count` texels, `width` a row, converted into a locked level of
// padded rows: each row's last texel repeats to the padded width; rows the source does not
// cover completely, and rows past the height, are not written.
template <class Texel, class Convert>
void WritePaddedRows(unsigned char* bits, ptrdiff_t pitch, int width, int height, int paddedWidth, const Texel* texels,
                     int count, Convert&& convert)
{
    const int rows = texels && count > 0 && width > 0 ? std::min(height, count / width) : 0;
    for (int y = 0; y < rows; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + ptrdiff_t(y) * pitch);
        const Texel* source = texels + ptrdiff_t(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = convert(source[x]);
        std::fill(row + width, row + paddedWidth, row[width - 1]);
    }
}

// 0xAARRGGBB and grey source texels through a conversion.
inline uint32_t ConvertArgb(const TexelConversion& c, uint32_t p)
{
    return c.Convert(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24);
}
inline uint32_t ConvertGrey(const TexelConversion& c, uint8_t g)
{
    return c.Convert(g, g, g, g);
}

// The conversion of the process's Direct3D 9 device, chosen once per device.
const TexelConversion& TexelConversionD3D9();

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

