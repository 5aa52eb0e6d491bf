#pragma once
// Colour buffers on DirectDraw off-screen surfaces in the screen's own pixel format, one per
// pixel size (16, 24 and 32 bits), presented by a blit onto the primary surface through its
// clipper. The screen's DirectDraw object, primary surface and clipper are handed in and held.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/DDraw.h"
#include "render/ColorBuffer.h"

// The three bytes of a 24-bit pixel, lowest byte first.
struct CColor24 {
    uint8_t b[3];
};
static_assert(sizeof(CColor24) == 3);

struct DirectDrawScreen {
    IDirectDraw7* directDraw = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawClipper* clipper = nullptr;
};

// How long CreateBuffer waits for surface memory that another program holds, on the
// process clock, before it gives up.
inline constexpr uint64_t kSurfaceWaitMs = 10000;

template <class P> class IVColorBufferDirectDraw : public IVColorBuffer {
public:
    explicit IVColorBufferDirectDraw(const DirectDrawScreen& screen);
    ~IVColorBufferDirectDraw() override;
    IVColorBufferDirectDraw(const IVColorBufferDirectDraw&) = delete;
    IVColorBufferDirectDraw& operator=(const IVColorBufferDirectDraw&) = delete;

    bool Lock() override;
    void Unlock() override;
    // The first pixel row, pixels of P's size (locks when needed, gives up a taken context).
    uint32_t* GetBits() override;
    HDC GetHDC() override;
    uint32_t ToNative(uint32_t rgba) const override;
    void Fill(COLORREF colour) override;
    // Black has no gradient: it is a plain clear.
    void FillGradient(COLORREF colour) override;
    void BlitTo(IVColorBuffer*, const RECT&) override {}
    void Present(CDC* dc) override;
    // False without a surface when the screen's pixels are not P's size, when surface memory
    // stays held past kSurfaceWaitMs, or on any other refusal.
    bool Create(int width, int height) override;
    void Release() override;
    std::unique_ptr<IVColorBufferCopy> CreateCopy() override;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetPitch() const { return m_pitch; }
    IDirectDrawSurface7* GetSurface() const { return m_surface; }
    // The surface's pixel at (x, y) widened to 8-bit channels, red in the low byte; locks.
    uint32_t ReadPixel(int x, int y);

private:
    void ReleaseDC();

    DirectDrawScreen m_screen;
    DWORD m_mask[3] = {};
    int m_drop[3] = {}, m_shift[3] = {};
    uint32_t m_fill = 0;
    IDirectDrawSurface7* m_surface = nullptr;
    HDC m_dc = nullptr;
    unsigned char* m_pixels = nullptr;
    DDSURFACEDESC2 m_desc{};
    int m_width = 0, m_height = 0, m_pitch = 0;
};

extern template class IVColorBufferDirectDraw<uint16_t>;
extern template class IVColorBufferDirectDraw<CColor24>;
extern template class IVColorBufferDirectDraw<uint32_t>;

// A DirectDraw buffer's picture as it was at the last capture, kept as 32-bit pixels.
template <class P> class IVColorBufferCopy_DirectDraw : public IVColorBufferCopy {
public:
    explicit IVColorBufferCopy_DirectDraw(IVColorBufferDirectDraw<P>& buffer) : m_buffer(buffer) {}
    void Capture() override;
    // 1:1 from the picture at (srcX, srcY); only SRCCOPY is drawn.
    void BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop) override;

private:
    IVColorBufferDirectDraw<P>& m_buffer;
    BITMAPINFO m_info{};
    std::vector<uint32_t> m_pixels;
};
