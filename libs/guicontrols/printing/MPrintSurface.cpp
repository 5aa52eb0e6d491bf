/*
 * Keeps a piece of a page in a bottom-up 24-bit bitmap and stretches it into a rectangle of the
 * settings' target context. Create has to succeed before Draw shows anything: it works out the
 * pixel size, makes the bitmap and its context and sets the mapping under which callers draw
 * through GetDC. Draw ends in Halftone, Colour or Grey, which read the pixels straight from m_bits
 * as m_header describes them. Destroy returns the surface to its empty state, and Create uses it
 * both at its start and when GDI refuses an object.
 */
#include "guicontrols/printing/MPrintSurface.h"

#include <cmath>
#include <vector>

#include "platform/win/gdi/Gdi.h"

namespace {

// A BITMAPINFO with room for a colour table of 256 entries.
struct PaletteInfo {
    // The colours must follow the header directly, as in BITMAPINFO, because pointers to this
    // struct are cast to that type.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// Bytes in one bitmap row, rounded up to a multiple of four as DIB rows are. Five pixels of 24
// bits are 120 bits, which round up to 128 and give 16 bytes.
size_t Stride(LONG width, int bits)
{
    return (size_t(width) * size_t(bits) + 31) / 32 * 4;
}

} // namespace

MPrintSurface::MPrintSurface(const MPrintInfo* settings) : m_settings(settings) {}

MPrintSurface::~MPrintSurface()
{
    Destroy();
}

void MPrintSurface::Destroy()
{
    if (m_dc) {
        // GDI does not delete a bitmap that is still selected into a context, so the earlier one
        // goes back in first.
        if (m_previous)
            SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_dc = nullptr;
    m_previous = nullptr;
    m_bitmap = nullptr;
    m_bits = nullptr;
    m_header = BITMAPINFOHEADER{};
}

bool MPrintSurface::Create(const CSize& size)
{
    Destroy();
    if (!m_settings || size.cx <= 0 || size.cy <= 0)
        return false;
    const double resolution = m_settings->GetResolution();
    // Rounded to the nearest pixel. The check below is a negated condition so that a NaN fails it
    // too; its area limit of 1 << 27 pixels is about 400 MB at three bytes each.
    const double wide = std::floor(double(size.cx) * resolution + 0.5);
    const double high = std::floor(double(size.cy) * resolution + 0.5);
    // Past these a picture would not fit its coordinates or would take gigabytes.
    if (!(wide >= 1 && high >= 1 && wide < 32768 && high < 32768 && wide * high <= double(1 << 27)))
        return false;
    LONG width = LONG(wide);
    LONG height = LONG(high);
    const HDC target = m_settings->GetTargetDC();
    if (target && target != m_settings->GetPrinterDC()) {
        // A preview shows no more pixels than its target has for the area.
        SIZE viewport{}, window{};
        GetViewportExtEx(target, &viewport);
        GetWindowExtEx(target, &window);
        if (window.cx && window.cy &&
            (int64_t(width) > int64_t(size.cx) * viewport.cx / window.cx ||
             int64_t(height) > int64_t(size.cy) * viewport.cy / window.cy)) {
            // If either side has too many pixels, both are taken from the target: 2000 units under
            // a viewport of 500 to a window of 1000 become 1000 pixels.
            width = LONG(std::floor(double(size.cx) * viewport.cx / window.cx + 0.5));
            height = LONG(std::floor(double(viewport.cy) * size.cy / window.cy + 0.5));
        }
    }
    // Page units in 100 mm, the divisor below. With 2000 of them and 1000 logical units, an area
    // 500 wide measures 250 logical units.
    const unsigned long hundredMm = m_settings->ConvertMmToPointsInX(100.0f);
    if (width <= 0 || height <= 0 || hundredMm == 0)
        return false;
    const unsigned long logicalWidth = (unsigned long)(m_settings->GetLogicalUnits()) * (unsigned long)(size.cx) / hundredMm;

    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biPlanes = 1;
    m_header.biBitCount = 24;
    m_header.biCompression = BI_RGB;
    BITMAPINFO info{};
    info.bmiHeader = m_header;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<BYTE*>(bits);
    m_dc = m_bitmap ? CreateCompatibleDC(nullptr) : nullptr;
    if (!m_dc) {
        Destroy();
        return false;
    }
    m_previous = SelectObject(m_dc, m_bitmap);
    const RECT all{0, 0, width, height};
    // Done while the context still counts in pixels, so the rectangle covers the whole bitmap. A
    // new DIB section is all zeros, which would be black paper.
    FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetMapMode(m_dc, MM_ISOTROPIC);
    // An isotropic mapping needs its window extent before its viewport extent, because GDI adjusts
    // the viewport to keep units square. The logical height follows the bitmap's proportions: 250
    // units across 1000 by 2000 pixels give 500.
    SetWindowExtEx(m_dc, int(logicalWidth), int(std::floor(double(logicalWidth) * height / width + 0.5)), nullptr);
    SetViewportExtEx(m_dc, width, height, nullptr);
    SetWindowOrgEx(m_dc, 0, 0, nullptr);
    SetViewportOrgEx(m_dc, 0, 0, nullptr);
    return true;
}

void MPrintSurface::Draw(const CRect& rect)
{
    if (!m_bits || !m_settings || !m_settings->GetTargetDC())
        return;
    if (m_settings->GetTargetDC() == m_settings->GetPrinterDC())
        _Print(rect);
    else
        _Preview(rect);
}

void MPrintSurface::_Print(const CRect& rect)
{
    if (m_settings->GetUseHalftoning())
        Halftone(rect);
    else
        Colour(rect);
}

void MPrintSurface::_Preview(const CRect& rect)
{
    if (m_settings->GetUseHalftoning())
        Halftone(rect);
    else if (m_settings->IsPrinterColored())
        Colour(rect);
    else
        Grey(rect);
}

void MPrintSurface::Colour(const CRect& rect)
{
    BITMAPINFO info{};
    info.bmiHeader = m_header;
    StretchDIBits(m_settings->GetTargetDC(), rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, m_header.biWidth,
                  m_header.biHeight, m_bits, &info, DIB_RGB_COLORS, SRCCOPY);
}

void MPrintSurface::Grey(const CRect& rect)
{
    PaletteInfo grey{};
    grey.header = m_header;
    grey.header.biBitCount = 8;
    for (int i = 0; i < 256; ++i)
        grey.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&grey), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture)
        return;
    const size_t from = Stride(m_header.biWidth, 24), to = Stride(m_header.biWidth, 8);
    auto* out = static_cast<BYTE*>(bits);
    // Both bitmaps run bottom-up: rows correspond one to one.
    for (LONG y = 0; y < m_header.biHeight; ++y) {
        // Bytes lie in the order blue, green, red. The weights add up to 100, so white stays 255;
        // red 200, green 100, blue 50 give 12450 / 100 = 124.
        const BYTE* p = m_bits + size_t(y) * from;
        BYTE* q = out + size_t(y) * to;
        for (LONG x = 0; x < m_header.biWidth; ++x, p += 3)
            q[x] = BYTE((30 * p[2] + 59 * p[1] + 11 * p[0]) / 100);
    }
    StretchDIBits(m_settings->GetTargetDC(), rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, m_header.biWidth,
                  m_header.biHeight, bits, reinterpret_cast<BITMAPINFO*>(&grey), DIB_RGB_COLORS, SRCCOPY);
    DeleteObject(picture);
}

void MPrintSurface::Halftone(const CRect& rect)
{
    const HDC target = m_settings->GetTargetDC();
    HPALETTE palette = CreateHalftonePalette(target);
    WORD entries = 0;
    // Without a usable palette the picture is still drawn, by Colour. For a palette, GetObject
    // stores just the number of entries, as a WORD.
    if (!palette || !GetObjectW(palette, sizeof entries, &entries) || entries == 0) {
        if (palette)
            DeleteObject(palette);
        Colour(rect);
        return;
    }
    // The intermediate picture has the pixels the destination shows of the rectangle.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(target, corners, 2);
    // Absolute values, because a mapping with a flipped axis reverses the order of the corners.
    const LONG width = std::abs(corners[1].x - corners[0].x), height = std::abs(corners[1].y - corners[0].y);
    if (width == 0 || height == 0) {
        DeleteObject(palette);
        return;
    }
    PaletteInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(entries <= 2 ? 1 : entries <= 16 ? 4 : 8);
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = entries;
    std::vector<PALETTEENTRY> colours(entries);
    GetPaletteEntries(palette, 0, entries, colours.data());
    // PALETTEENTRY starts with red and RGBQUAD with blue, so the channels are reordered one by
    // one.
    for (WORD i = 0; i < entries && i < 256; ++i)
        info.colours[i] = RGBQUAD{colours[i].peBlue, colours[i].peGreen, colours[i].peRed, 0};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC memory = picture ? CreateCompatibleDC(target) : nullptr;
    if (memory) {
        const HPALETTE oldPalette = SelectPalette(memory, palette, FALSE);
        RealizePalette(memory);
        const HGDIOBJ oldBitmap = SelectObject(memory, picture);
        const int oldMode = SetStretchBltMode(memory, HALFTONE);
        BITMAPINFO page{};
        page.bmiHeader = m_header;
        StretchDIBits(memory, 0, 0, width, height, 0, 0, m_header.biWidth, m_header.biHeight, m_bits, &page,
                      DIB_RGB_COLORS, SRCCOPY);
        SetStretchBltMode(memory, oldMode);
        // One device pixel for each of the picture's: at the rectangle, in the target's units.
        StretchDIBits(target, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, width, height, bits,
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
        // Bitmap and palette have to leave the context before they are deleted below.
        SelectObject(memory, oldBitmap);
        SelectPalette(memory, oldPalette, TRUE);
        DeleteDC(memory);
    }
    if (picture)
        DeleteObject(picture);
    DeleteObject(palette);
}
