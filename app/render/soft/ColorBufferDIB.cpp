/*
 * Holds a 32-bit picture in a DIB section that GDI draws on through a memory context and the
 * processor writes through m_bits. Create makes the context, the section and a DrawDib handle
 * together, and Release undoes them. GDI may queue its work, so GdiFlush stands between drawing by
 * one route and access by the other. Present copies the part in the target's clip box at its own
 * size, while BlitTo stretches the whole picture into another DIB buffer. Capture copies the
 * pixels out, and DrawCapturedPicture draws them later through the same stretching helper.
 */
#include "render/soft/ColorBufferDIB.h"

#include <algorithm>
#include <cstring>

#include "platform/mfc/CWnd.h"

namespace {

// Keeps a context's mapping and stretching modes for the length of a blit.
class BlitModes {
public:
    // The initialisers read the old modes before the body changes them. MM_TEXT makes one logical
    // unit one pixel, so rectangles in pixels need no conversion.
    explicit BlitModes(HDC dc) : m_dc(dc), m_map(GetMapMode(dc)), m_stretch(GetStretchBltMode(dc))
    {
        SetMapMode(dc, MM_TEXT);
        // COLORONCOLOR drops surplus rows and columns when a picture shrinks, instead of combining
        // their colours.
        SetStretchBltMode(dc, COLORONCOLOR);
    }
    ~BlitModes()
    {
        SetStretchBltMode(m_dc, m_stretch);
        SetMapMode(m_dc, m_map);
    }
    BlitModes(const BlitModes&) = delete;
    BlitModes& operator=(const BlitModes&) = delete;

private:
    HDC m_dc;
    int m_map, m_stretch;
};

// StretchDIBits counts the source rows of a bottom-up DIB from its last row.
void StretchPicture(HDC dc, const RECT& dest, const RECT& source, const BITMAPINFO& info, const void* bits)
{
    const int height = std::abs(info.bmiHeader.biHeight);
    // With a height of 100, picture rows 10 to 30 of a bottom-up DIB start at 100 - 30 = 70; a
    // top-down one starts at 10.
    const int ySrc = info.bmiHeader.biHeight > 0 ? height - source.bottom : source.top;
    StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.left, ySrc,
                  source.right - source.left, source.bottom - source.top, bits, &info, DIB_RGB_COLORS, SRCCOPY);
}

} // namespace

HDC IVColorBufferDIB::GetHDC()
{
    // Queued drawing must reach the bitmap before the caller mixes the context with direct pixel
    // access.
    GdiFlush();
    return m_dc;
}

uint32_t* IVColorBufferDIB::PixelAt(int x, int y)
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    // In a bottom-up buffer 100 rows high, picture row 0 is memory row 99. Pixels of 32 bits need
    // no row padding, so the width is also the row length in pixels.
    const int row = m_topDown ? y : m_height - 1 - y;
    return m_bits + size_t(row) * size_t(m_width) + size_t(x);
}

void IVColorBufferDIB::Fill(COLORREF colour)
{
    if (!m_dc)
        return;
    const RECT all{0, 0, m_width, m_height};
    // The high byte of a COLORREF selects palette forms, so it is cleared to have the rest read as
    // plain RGB.
    HBRUSH brush = CreateSolidBrush(colour & 0xFFFFFFu);
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
    GdiFlush();
}

void IVColorBufferDIB::FillGradient(COLORREF colour)
{
    if (!m_bits)
        return;
    int channel[3] = {int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)};
    const int largest = std::max({channel[0], channel[1], channel[2]});
    // Black has nothing to darken, and a largest channel of 0 would make the division below fail.
    if (largest == 0) {
        Fill(colour);
        return;
    }
    GdiFlush();
    // For 600 rows and a largest channel of 200 the step is 3 + 4 = 7, so rows 0, 7, 14 and so on
    // darken by one. The first row is already one below the given colour.
    const int step = m_height / largest + 4;
    for (int row = 0; row < m_height; ++row) {
        if (row % step == 0)
            for (int& c : channel)
                c = c > 0 ? c - 1 : 0;
        // Pixel memory has blue in the low byte, the reverse of a COLORREF.
        const uint32_t pixel = uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | uint32_t(channel[2]);
        std::fill_n(m_bits + size_t(row) * size_t(m_width), m_width, pixel);
    }
}

void IVColorBufferDIB::Stretch(HDC dc, const RECT& dest, const RECT& source) const
{
    if (!dc || !m_bits)
        return;
    BlitModes modes(dc);
    StretchPicture(dc, dest, source, m_info, m_bits);
}

void IVColorBufferDIB::BlitTo(IVColorBuffer* target, const RECT& rect)
{
    // Only DIB buffers have a context to stretch into.
    auto* dib = dynamic_cast<IVColorBufferDIB*>(target);
    if (!dib || dib == this)
        return;
    Stretch(dib->GetHDC(), rect, RECT{0, 0, m_width, m_height});
}

void IVColorBufferDIB::Present(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc() || !m_bits)
        return;
    RECT box{};
    GetClipBox(dc->GetSafeHdc(), &box);
    // The clip box comes in logical units, while the buffer is measured in pixels. A RECT is laid
    // out as two POINTs, so both corners convert in one call.
    LPtoDP(dc->GetSafeHdc(), reinterpret_cast<POINT*>(&box), 2);
    // The window's picture is the buffer's top-left part: what lies outside the buffer
    // stays as it was.
    box.right = std::min<LONG>(box.right, m_width);
    box.bottom = std::min<LONG>(box.bottom, m_height);
    box.left = std::max<LONG>(box.left, 0);
    box.top = std::max<LONG>(box.top, 0);
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    GdiFlush();
    HDC target = dc->GetSafeHdc();
    // A window context also takes the stretching path below when there is no DrawDib handle.
    if (GetObjectType(target) == OBJ_DC && m_drawing) {
        // A window's own context: the DIB drawing functions put the part on screen.
        const int w = box.right - box.left, h = box.bottom - box.top;
        DrawDibBegin(m_drawing, target, w, h, &m_info.bmiHeader, w, h, 0);
        DrawDibDraw(m_drawing, target, box.left, box.top, w, h, &m_info.bmiHeader, m_bits, box.left, box.top, w, h,
                    DDF_SAME_HDC);
        DrawDibEnd(m_drawing);
        return;
    }
    // Memory, printer and metafile contexts are stretched into with their modes kept.
    Stretch(target, box, box);
}

bool IVColorBufferDIB::Create(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0)
        return false;
    m_info = {};
    BITMAPINFOHEADER& header = m_info.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    // A negative height is how a DIB header states that the top row comes first.
    header.biHeight = m_topDown ? -height : height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = m_dc ? CreateDIBSection(m_dc, &m_info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!m_bitmap || !bits) {
        // A half-made buffer is taken down at once, so failure leaves the same empty state as
        // Release.
        Release();
        return false;
    }
    // The bitmap that was selected before is kept because Release has to put it back.
    m_previous = SelectObject(m_dc, m_bitmap);
    m_drawing = DrawDibOpen();
    m_bits = static_cast<uint32_t*>(bits);
    m_width = width;
    m_height = height;
    m_stride = 4 * width;
    return true;
}

void IVColorBufferDIB::Release()
{
    // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
    // back first. The handles are cleared at the end, which makes a second call do nothing.
    if (m_dc && m_previous)
        SelectObject(m_dc, m_previous);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
    if (m_drawing)
        DrawDibClose(m_drawing);
    m_drawing = nullptr;
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
    m_bits = nullptr;
    m_width = m_height = m_stride = 0;
}

std::unique_ptr<IVColorBufferCopy> IVColorBufferDIB::CreateCopy()
{
    return std::make_unique<IVColorBufferCopy_DIB>(*this);
}

void IVColorBufferCopy_DIB::Capture()
{
    // The header is copied along with the pixels, so drawing the copy does not depend on the
    // buffer's later size. Without pixels the range is empty and so is the copy.
    m_info = m_buffer.m_info;
    const uint32_t* bits = m_buffer.GetBits();
    GdiFlush();
    m_pixels.assign(bits, bits ? bits + size_t(m_buffer.GetWidth()) * size_t(m_buffer.GetHeight()) : bits);
}

void DrawCapturedPicture(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop, const BITMAPINFO& info,
                         const std::vector<uint32_t>& pixels)
{
    if (!dc || pixels.empty() || rop != SRCCOPY || cx <= 0 || cy <= 0)
        return;
    BlitModes modes(dc);
    StretchPicture(dc, RECT{x, y, x + cx, y + cy}, RECT{srcX, srcY, srcX + cx, srcY + cy}, info, pixels.data());
}

void IVColorBufferCopy_DIB::BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop)
{
    DrawCapturedPicture(dc, x, y, cx, cy, srcX, srcY, rop, m_info, m_pixels);
}
