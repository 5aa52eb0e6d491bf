/*
 * Keeps the picture on an off-screen DirectDraw surface whose pixels match the screen's, with one
 * instantiation for each pixel size. Create reads the screen's channel masks, from which ToNative
 * and ReadPixel convert colours. The surface is reached either through locked memory or through a
 * GDI context, and each route gives up the other first; blits need both given up. Present copies
 * the clip box onto the primary surface through the clipper. A copy reads the pixels one by one
 * into 32-bit DIB order and is drawn by the same routine as copies of DIB buffers.
 */
#include "render/soft/ColorBufferDirectDraw.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Window.h"
#include "render/soft/ColorBufferDIB.h"

namespace {

// Gives a channel's position: mask 0xF800 yields 11. The test on the mask itself ends the loop for
// a zero mask, which yields 0.
int TrailingZeros(DWORD mask)
{
    int n = 0;
    for (; mask && !(mask & 1u); mask >>= 1)
        ++n;
    return n;
}

// Each pass clears the lowest set bit, so the loop runs once per set bit: 0x07E0 gives 6.
int Bits(DWORD mask)
{
    int n = 0;
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// Writes the low bytes of value count times. Copying by memcpy asks no alignment of the row, and
// the 24-bit pixel has its own branch because a struct of three bytes cannot be cast from an
// integer.
template <class P> void StorePixels(unsigned char* row, int count, uint32_t value)
{
    if constexpr (std::is_same_v<P, CColor24>) {
        const unsigned char bytes[3] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value >> 16)};
        for (int i = 0; i < count; ++i)
            std::memcpy(row + 3 * size_t(i), bytes, 3);
    } else {
        const P pixel = static_cast<P>(value);
        for (int i = 0; i < count; ++i)
            std::memcpy(row + sizeof(P) * size_t(i), &pixel, sizeof(P));
    }
}

// The reverse of StorePixels for one pixel: the bytes come back in the low end of the result, and
// unused high bits are 0.
template <class P> uint32_t LoadPixel(const unsigned char* at)
{
    if constexpr (std::is_same_v<P, CColor24>) {
        return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16;
    } else {
        P pixel;
        std::memcpy(&pixel, at, sizeof(P));
        return uint32_t(pixel);
    }
}

// 16, 24 or 32; Create compares it with the screen's depth.
template <class P> constexpr DWORD kPixelBits = sizeof(P) * 8;

} // namespace

// Takes a reference on each interface that is present, and the destructor gives it back. The
// caller keeps its own references.
template <class P> IVColorBufferDirectDraw<P>::IVColorBufferDirectDraw(const DirectDrawScreen& screen) : m_screen(screen)
{
    for (IUnknown* held : {static_cast<IUnknown*>(m_screen.directDraw), static_cast<IUnknown*>(m_screen.primary),
                           static_cast<IUnknown*>(m_screen.clipper)})
        if (held)
            held->AddRef();
}

template <class P> IVColorBufferDirectDraw<P>::~IVColorBufferDirectDraw()
{
    // The off-screen surface goes first, while the DirectDraw object that made it is still held.
    Release();
    for (IUnknown* held : {static_cast<IUnknown*>(m_screen.clipper), static_cast<IUnknown*>(m_screen.primary),
                           static_cast<IUnknown*>(m_screen.directDraw)})
        if (held)
            held->Release();
}

template <class P> bool IVColorBufferDirectDraw<P>::Create(int width, int height)
{
    Release();
    if (!m_screen.directDraw || !m_screen.primary || width <= 0 || height <= 0)
        return false;
    DDSURFACEDESC2 screen{};
    screen.dwSize = sizeof screen;
    // StorePixels and LoadPixel step through rows by the size of P, so a screen of another depth
    // must be refused here.
    if (m_screen.primary->GetSurfaceDesc(&screen) != DD_OK || screen.ddpfPixelFormat.dwRGBBitCount != kPixelBits<P>)
        return false;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwHeight = DWORD(height);
    desc.dwWidth = DWORD(width);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.ddpfPixelFormat = screen.ddpfPixelFormat;
    // Surface memory held by a program with the display to itself comes back when that
    // program lets go; waiting for ever would freeze the user interface.
    const uint64_t start = hvn::win::ClockMilliseconds();
    HRESULT hr = m_screen.directDraw->CreateSurface(&desc, &m_surface, nullptr);
    // Only DDERR_NOEXCLUSIVEMODE is worth another try; other errors leave the loop at once. The
    // calling thread sleeps between tries, and time is checked before each sleep, so the last try
    // can come about a second after the limit.
    while (hr == DDERR_NOEXCLUSIVEMODE && hvn::win::ClockMilliseconds() - start < kSurfaceWaitMs) {
        Sleep(1000);
        hr = m_screen.directDraw->CreateSurface(&desc, &m_surface, nullptr);
    }
    if (hr != DD_OK || !m_surface) {
        m_surface = nullptr;
        return false;
    }
    DDSURFACEDESC2 made{};
    made.dwSize = sizeof made;
    // The size is read back from the surface itself, and the bounds checks and loops then use
    // that.
    m_surface->GetSurfaceDesc(&made);
    m_width = int(made.dwWidth);
    m_height = int(made.dwHeight);
    const DWORD masks[3] = {screen.ddpfPixelFormat.dwRBitMask, screen.ddpfPixelFormat.dwGBitMask,
                            screen.ddpfPixelFormat.dwBBitMask};
    // On a 5-6-5 screen the masks 0xF800, 0x07E0 and 0x001F give shifts 11, 5 and 0 and drops 3, 2
    // and 3. The drop is the number of low bits an 8-bit channel loses, held at 0 for masks wider
    // than 8 bits.
    for (int c = 0; c < 3; ++c) {
        m_mask[c] = masks[c];
        m_shift[c] = TrailingZeros(masks[c]);
        m_drop[c] = std::max(0, 8 - Bits(masks[c]));
    }
    return true;
}

template <class P> void IVColorBufferDirectDraw<P>::Release()
{
    // Both calls work on m_surface, so they must come before it is released and cleared.
    Unlock();
    ReleaseDC();
    if (m_surface)
        m_surface->Release();
    m_surface = nullptr;
    m_width = m_height = m_pitch = 0;
}

template <class P> uint32_t IVColorBufferDirectDraw<P>::ToNative(uint32_t rgba) const
{
    uint32_t pixel = 0;
    // Red 0xFF on a 5-6-5 screen becomes 0xFF >> 3 = 31, then 31 << 11 = 0xF800. The top byte of
    // rgba is not used.
    for (int c = 0; c < 3; ++c)
        pixel |= ((rgba >> (8 * c) & 0xFFu) >> m_drop[c]) << m_shift[c];
    return pixel;
}

template <class P> bool IVColorBufferDirectDraw<P>::Lock()
{
    // Locks are not counted: however many calls were made, one Unlock ends the lock.
    if (m_pixels)
        return true;
    if (!m_surface)
        return false;
    // A surface cannot be locked while its context is out. Together with the Unlock in GetHDC this
    // keeps m_pixels and m_dc from being set at the same time.
    ReleaseDC();
    m_desc = DDSURFACEDESC2{};
    m_desc.dwSize = sizeof m_desc;
    if (m_surface->Lock(nullptr, &m_desc, DDLOCK_WAIT, nullptr) != DD_OK || !m_desc.lpSurface)
        return false;
    m_pixels = static_cast<unsigned char*>(m_desc.lpSurface);
    // The pitch is in bytes and may exceed the width times the pixel size, so rows are stepped by
    // it and not by the width.
    m_pitch = int(m_desc.lPitch);
    return true;
}

template <class P> void IVColorBufferDirectDraw<P>::Unlock()
{
    if (!m_pixels)
        return;
    // m_pixels is set only while the surface exists and is locked, which is why m_surface needs no
    // test here.
    m_pixels = nullptr;
    m_surface->Unlock(nullptr);
}

template <class P> uint32_t* IVColorBufferDirectDraw<P>::GetBits()
{
    ReleaseDC();
    return Lock() ? reinterpret_cast<uint32_t*>(m_pixels) : nullptr;
}

template <class P> void IVColorBufferDirectDraw<P>::ReleaseDC()
{
    if (m_dc && m_surface)
        m_surface->ReleaseDC(m_dc);
    m_dc = nullptr;
}

template <class P> HDC IVColorBufferDirectDraw<P>::GetHDC()
{
    // A context once taken is handed out again until ReleaseDC gives it back.
    if (m_dc || !m_surface)
        return m_dc;
    Unlock();
    HRESULT hr = m_surface->GetDC(&m_dc);
    // Restore brings back the memory of a lost surface but not its picture. The context is then
    // tried once more.
    if (hr == DDERR_SURFACELOST) {
        m_screen.primary->Restore();
        m_surface->Restore();
        hr = m_surface->GetDC(&m_dc);
    }
    if (hr != DD_OK)
        m_dc = nullptr;
    return m_dc;
}

template <class P> void IVColorBufferDirectDraw<P>::Fill(COLORREF colour)
{
    if (!m_surface)
        return;
    // The blitter cannot work on a surface that is locked or has its context out.
    Unlock();
    ReleaseDC();
    m_fill = ToNative(colour);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = m_fill;
    if (m_surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx) == DDERR_SURFACELOST)
        m_surface->Restore();
}

template <class P> void IVColorBufferDirectDraw<P>::FillGradient(COLORREF colour)
{
    int channel[3] = {int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)};
    const int largest = std::max({channel[0], channel[1], channel[2]});
    if (largest == 0) {
        Fill(colour);
        return;
    }
    if (!Lock())
        return;
    const int step = m_height / largest + 4;
    // Row 0 is a multiple of the step, so a real colour replaces this 0 before anything is stored.
    uint32_t pixel = 0;
    for (int row = 0; row < m_height; ++row) {
        if (row % step == 0) {
            for (int& c : channel)
                c = c > 0 ? c - 1 : 0;
            // ToNative expects red in the low byte, so the channels are put together in that
            // order.
            pixel = ToNative(uint32_t(channel[0]) | uint32_t(channel[1]) << 8 | uint32_t(channel[2]) << 16);
        }
        // The surface is still locked when the loop ends; Present, Fill, GetHDC and Release unlock
        // it.
        StorePixels<P>(m_pixels + size_t(row) * size_t(m_pitch), m_width, pixel);
    }
}

template <class P> void IVColorBufferDirectDraw<P>::Present(CDC* dc)
{
    if (!m_surface || !dc || !dc->GetSafeHdc() || !m_screen.primary)
        return;
    Unlock();
    ReleaseDC();
    HDC target = dc->GetSafeHdc();
    RECT box{};
    GetClipBox(target, &box);
    // Only what the buffer holds can be copied.
    box.left = std::max<LONG>(box.left, 0);
    box.top = std::max<LONG>(box.top, 0);
    box.right = std::min<LONG>(box.right, m_width);
    box.bottom = std::min<LONG>(box.bottom, m_height);
    // A memory context belongs to no window, so nothing is presented to one.
    HWND window = WindowFromDC(target);
    if (!window || box.right <= box.left || box.bottom <= box.top)
        return;
    // The primary surface is the whole screen. With the client area at (300, 200), a box from (0,
    // 0) to (100, 50) goes to (300, 200) to (400, 250).
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    RECT onScreen{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (m_screen.clipper) {
        // The clipper follows the window, so the blit leaves out parts that other windows cover.
        m_screen.clipper->SetHWnd(0, window);
        m_screen.primary->SetClipper(m_screen.clipper);
    }
    if (m_screen.primary->Blt(&onScreen, m_surface, &box, 0, nullptr) == DDERR_SURFACELOST) {
        // The picture went with the surface: red shows it until the next frame is drawn.
        m_screen.primary->Restore();
        m_surface->Restore();
        Fill(255);
        m_screen.primary->Blt(&onScreen, m_surface, &box, 0, nullptr);
    }
}

template <class P> uint32_t IVColorBufferDirectDraw<P>::ReadPixel(int x, int y)
{
    // The lock is tried only for a point inside, and it stays in place for the next read. A 0 can
    // therefore mean black, a point outside or a surface that could not be locked.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !Lock())
        return 0;
    const uint32_t pixel = LoadPixel<P>(m_pixels + size_t(y) * size_t(m_pitch) + size_t(x) * sizeof(P));
    uint32_t rgb = 0;
    // The bits that ToNative dropped come back as zeros: full red on a 5-6-5 screen reads as 31 <<
    // 3 = 248, not 255.
    for (int c = 0; c < 3; ++c)
        rgb |= (((pixel & m_mask[c]) >> m_shift[c]) << m_drop[c] & 0xFFu) << (8 * c);
    return rgb;
}

template <class P> std::unique_ptr<IVColorBufferCopy> IVColorBufferDirectDraw<P>::CreateCopy()
{
    // The copy refers to this buffer and has no pixels until Capture, so the buffer must live as
    // long as captures are made.
    return std::make_unique<IVColorBufferCopy_DirectDraw<P>>(*this);
}

template <class P> void IVColorBufferCopy_DirectDraw<P>::Capture()
{
    const int width = m_buffer.GetWidth(), height = m_buffer.GetHeight();
    // Pixels that cannot be read are stored as 0, so a failed lock gives a black picture of the
    // full size.
    m_pixels.assign(size_t(width) * size_t(height), 0);
    m_info = TopDownInfo32(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = m_buffer.ReadPixel(x, y);
            // DIB order: blue in the low byte.
            m_pixels[size_t(y) * size_t(width) + size_t(x)] = (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
        }
}

template <class P>
void IVColorBufferCopy_DirectDraw<P>::BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop)
{
    DrawCapturedPicture(dc, x, y, cx, cy, srcX, srcY, rop, m_info, m_pixels);
}

// The member bodies are in this file only, so each pixel type must be instantiated here. A further
// type needs its lines here and an extern declaration in the header.
template class IVColorBufferDirectDraw<uint16_t>;
template class IVColorBufferDirectDraw<CColor24>;
template class IVColorBufferDirectDraw<uint32_t>;
template class IVColorBufferCopy_DirectDraw<uint16_t>;
template class IVColorBufferCopy_DirectDraw<CColor24>;
template class IVColorBufferCopy_DirectDraw<uint32_t>;
