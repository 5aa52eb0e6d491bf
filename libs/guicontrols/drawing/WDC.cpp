/*
 * Keeps a picture as a bitmap selected into a memory context, so that whatever is painted into the
 * context lands in the bitmap and a blit copies it out. Both constructors build the pair through
 * Make, and the destructor undoes its steps in reverse. GetImage and Save share one path:
 * HasColourPixels turns shallow bitmaps away, ReadRows converts the pixels to 24-bit rows, and the
 * rows then go into a new array or behind a BMP header written field by field.
 */
#include "guicontrols/drawing/WDC.h"

#include <new>
#include <vector>

#include "platform/gdiplus/ImageEncode.h"

namespace {

constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kInfoBytes = 40;
constexpr DWORD kPixelOffset = kFileHeaderBytes + kInfoBytes + 4; // one empty colour-table entry

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The low half goes first and Put16 writes its low byte first, so 0x12345678 becomes 78 56 34 12,
// the order BMP headers use.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

} // namespace

WDC::WDC(LONG width, LONG height) : m_height(height), m_width(width)
{
    HDC screen = ::GetDC(nullptr);
    Make(screen);
    ::ReleaseDC(nullptr, screen);
}

WDC::WDC(CDC* reference, LONG width, LONG height) : m_height(height), m_width(width)
{
    Make(reference ? reference->m_hDC : nullptr);
}

void WDC::Make(HDC reference)
{
    m_dc.Attach(::CreateCompatibleDC(reference));
    // The bitmap is matched to the reference, not to m_dc: a new memory context holds a one-by-one
    // monochrome bitmap, and a bitmap compatible with that would be monochrome too.
    m_bitmap.CreateCompatibleBitmap(reference, m_width, m_height);
    if (m_dc.m_hDC && m_bitmap.m_hObject)
        m_previous = ::SelectObject(m_dc.m_hDC, m_bitmap.m_hObject);
}

WDC::~WDC()
{
    // GDI does not delete a bitmap that is still selected into a context, so the earlier one goes
    // back in before DeleteObject.
    if (m_previous)
        ::SelectObject(m_dc.m_hDC, m_previous);
    m_bitmap.DeleteObject();
    m_dc.DeleteDC();
}

void WDC::Draw(CDC* target, CPoint point)
{
    if (target) {
        target->BitBlt(point.x, point.y, m_width, m_height, &m_dc, 0, 0, SRCCOPY);
        return;
    }
    HDC screen = ::GetDC(nullptr);
    ::BitBlt(screen, point.x, point.y, m_width, m_height, m_dc.m_hDC, 0, 0, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
}

bool WDC::Grab(CDC* source, const CRect& rect)
{
    return ::BitBlt(m_dc.m_hDC, 0, 0, m_width, m_height, source ? source->m_hDC : nullptr, rect.left, rect.top,
                    SRCCOPY) != FALSE;
}

bool WDC::ReadRows(BITMAPINFO& info, std::vector<BYTE>& rows, LONG xPixelsPerMeter, LONG yPixelsPerMeter)
{
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    info = BITMAPINFO{};
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = kInfoBytes;
    h.biWidth = bm.bmWidth;
    // A positive height asks GetDIBits for the bottom row first.
    h.biHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = xPixelsPerMeter;
    h.biYPelsPerMeter = yPixelsPerMeter;
    ::GetDIBits(m_dc.m_hDC, m_bitmap, 0, UINT(h.biHeight), nullptr, &info, DIB_RGB_COLORS);
    // The call above has no buffer and only completes the header. If the size is still 0 it is
    // computed: 5 x 2 pixels take 16 bytes a row (15 and 1 of padding), 32 in all.
    size_t bytes = h.biSizeImage ? h.biSizeImage : RowBytes(h.biWidth) * size_t(h.biHeight);
    try {
        rows.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (::GetDIBits(m_dc.m_hDC, m_bitmap, 0, UINT(h.biHeight), rows.data(), &info, DIB_RGB_COLORS) == 0)
        return false;
    h.biSizeImage = DWORD(bytes);
    return true;
}

bool WDC::HasColourPixels() const
{
    BITMAP bm{};
    return m_bitmap.GetBitmap(&bm) && uint16_t(bm.bmPlanes * bm.bmBitsPixel) > 8;
}

bool WDC::GetImage(BYTE** image)
{
    if (!image || !HasColourPixels())
        return false;
    BITMAPINFO info{};
    std::vector<BYTE> rows;
    if (!ReadRows(info, rows, 0, 0)) {
        *image = nullptr;
        return false;
    }
    *image = new (std::nothrow) BYTE[rows.size()];
    if (!*image)
        return false;
    std::copy(rows.begin(), rows.end(), *image);
    return true;
}

bool WDC::Save(const wchar_t* path, LONG& xPixelsPerMeter, LONG& yPixelsPerMeter)
{
    if (!path || !path[0] || !HasColourPixels())
        return false;
    BITMAPINFO info{};
    std::vector<BYTE> rows;
    if (!ReadRows(info, rows, xPixelsPerMeter, yPixelsPerMeter))
        return false;
    const BITMAPINFOHEADER& h = info.bmiHeader;
    std::vector<uint8_t> file;
    file.reserve(kPixelOffset + rows.size());
    file.push_back('B');
    file.push_back('M');
    Put32(file, uint32_t(kPixelOffset + rows.size()));
    Put16(file, 0);
    Put16(file, 0);
    Put32(file, kPixelOffset);
    Put32(file, h.biSize);
    Put32(file, uint32_t(h.biWidth));
    Put32(file, uint32_t(h.biHeight));
    Put16(file, h.biPlanes);
    Put16(file, h.biBitCount);
    Put32(file, h.biCompression);
    Put32(file, h.biSizeImage);
    Put32(file, uint32_t(h.biXPelsPerMeter));
    Put32(file, uint32_t(h.biYPelsPerMeter));
    Put32(file, h.biClrUsed);
    Put32(file, h.biClrImportant);
    // The empty colour-table entry that kPixelOffset counts; without these 4 bytes the pixels
    // would start at 54 while the header says 58.
    Put32(file, 0);
    file.insert(file.end(), rows.begin(), rows.end());
    return hvn::gdiplus::WritePictureFile(path, file) == 0;
}
