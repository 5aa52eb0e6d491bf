#include "guicontrols/drawing/MControlDrawing.h"

#include "guicontrols/drawing/ScopedMemoryDC.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/com/ComBase.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/GlobalMemory.h"

CGuiImage::~CGuiImage() = default;

namespace {

HBITMAP Dib32(int width, int height, BYTE** bits)
{
    const BITMAPINFO bi = DibInfo(width, height, 32);
    return ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(bits), nullptr, 0);
}

BYTE Channel(COLORREF c, int shift)
{
    return BYTE(c >> shift);
}

// Pixel (c, r) of the pattern: 0 outside, 1 border, 2 inside.
int CornerPixel(int c, int r)
{
    if (r == 0 || c == 0)
        return 0;
    if (r == 1)
        return c == 1 ? 0 : 1;
    return c == 1 ? 1 : 2;
}

void DrawCorner(CDC& dc, CPoint point, MControlDrawing::ECorner corner, const COLORREF* colours, bool inner)
{
    const int sx = corner == MControlDrawing::eTopRight || corner == MControlDrawing::eBottomRight ? -1 : 1;
    const int sy = corner == MControlDrawing::eBottomLeft || corner == MControlDrawing::eBottomRight ? -1 : 1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!inner && r >= 2 && c >= 2)
                continue;
            dc.SetPixelV(point.x + sx * c, point.y + sy * r, colours[CornerPixel(c, r)]);
        }
}

} // namespace

namespace MControlDrawing {

int AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
               int srcHeight, int constantAlpha)
{
    if (width <= 0 || height <= 0)
        return 0;
    BYTE* source = nullptr;
    BYTE* background = nullptr;
    HBITMAP sourceBits = Dib32(width, height, &source);
    HBITMAP backgroundBits = Dib32(width, height, &background);
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    int result = 0;
    if (sourceBits && backgroundBits && mem) {
        HGDIOBJ previous = ::SelectObject(mem, sourceBits);
        bool copied = ::StretchBlt(mem, 0, 0, width, height, src, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY) != FALSE;
        ::SelectObject(mem, backgroundBits);
        copied = copied && ::BitBlt(mem, 0, 0, width, height, dest, x, y, SRCCOPY) != FALSE;
        if (copied) {
            const uint32_t alpha = uint32_t(constantAlpha < 0 ? 0 : constantAlpha > 255 ? 255 : constantAlpha);
            const size_t pixels = size_t(width) * size_t(height);
            for (size_t i = 0; i < pixels; ++i) {
                BYTE* s = source + i * 4;
                const BYTE* b = background + i * 4;
                const uint32_t w = uint32_t(s[3]) * alpha;
                for (int k = 0; k < 3; ++k)
                    s[k] = BYTE((uint32_t(s[k]) * w + uint32_t(b[k]) * (65536u - w)) >> 16);
            }
            ::SelectObject(mem, sourceBits);
            result = ::BitBlt(dest, x, y, width, height, mem, 0, 0, SRCCOPY) ? 1 : 0;
        }
        ::SelectObject(mem, previous);
    }
    if (mem)
        ::DeleteDC(mem);
    if (sourceBits)
        ::DeleteObject(sourceBits);
    if (backgroundBits)
        ::DeleteObject(backgroundBits);
    return result;
}

int TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                   int srcHeight, UINT transparent)
{
    if (width < 1 || height < 1 || srcWidth < 1 || srcHeight < 1)
        return 0;
    using Scratch = ScopedMemoryDC;
    Scratch image(ScreenCompatibleBitmap(srcWidth, srcHeight), Scratch::kOwned);
    Scratch mask(::CreateBitmap(srcWidth, srcHeight, 1, 1, nullptr), Scratch::kOwned);
    Scratch maskBig(ScreenCompatibleBitmap(width, height), Scratch::kOwned);
    Scratch imageBig(ScreenCompatibleBitmap(width, height), Scratch::kOwned);
    if (!image.Ok() || !mask.Ok() || !maskBig.Ok() || !imageBig.Ok())
        return 0;
    if (!::BitBlt(image, 0, 0, srcWidth, srcHeight, src, xSrc, ySrc, SRCCOPY))
        return 0;
    // The mask: 1 exactly where the image has the transparent colour.
    ::SetBkColor(mask, RGB(0, 0, 0));
    ::SetTextColor(mask, RGB(255, 255, 255));
    ::PatBlt(mask, 0, 0, srcWidth, srcHeight, BLACKNESS);
    ::SetBkColor(image, transparent);
    if (!::BitBlt(mask, 0, 0, srcWidth, srcHeight, image, 0, 0, SRCINVERT))
        return 0;
    // The transparent pixels of the image become black.
    ::SetBkColor(image, RGB(0, 0, 0));
    ::SetTextColor(image, RGB(255, 255, 255));
    if (!::BitBlt(image, 0, 0, srcWidth, srcHeight, mask, 0, 0, SRCAND))
        return 0;
    ::SetStretchBltMode(maskBig, COLORONCOLOR);
    if (!::StretchBlt(maskBig, 0, 0, width, height, mask, 0, 0, srcWidth, srcHeight, SRCCOPY) ||
        !::StretchBlt(imageBig, 0, 0, width, height, image, 0, 0, srcWidth, srcHeight, SRCCOPY))
        return 0;
    if (!::BitBlt(dest, x, y, width, height, maskBig, 0, 0, SRCAND))
        return 0;
    return ::BitBlt(dest, x, y, width, height, imageBig, 0, 0, SRCPAINT);
}

void GradientFillRect(HDC dc, RECT rect, COLORREF first, COLORREF second, int bands, EGradientDirection direction)
{
    if (rect.top == rect.bottom || rect.left == rect.right)
        return;
    if (bands < 2) {
        HBRUSH brush = ::CreateSolidBrush(first);
        ::FillRect(dc, &rect, brush);
        ::DeleteObject(brush);
        return;
    }
    if (direction == eBottomToTop || direction == eRightToLeft) {
        std::swap(first, second);
        direction = direction == eBottomToTop ? eTopToBottom : eLeftToRight;
    }
    const bool vertical = direction == eTopToBottom;
    const int extent = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    int n = bands;
    if (std::min(n, extent) < 2)
        n = 2;
    else if (n >= extent)
        n = extent;
    const int band = extent / n;
    if (band > 0)
        for (int i = 0; i < n; ++i) {
            COLORREF colour = 0;
            for (int shift : {0, 8, 16}) {
                const int a = Channel(first, shift), b = Channel(second, shift);
                colour |= COLORREF(BYTE(a + MulDiv(i, b - a, n - 1))) << shift;
            }
            RECT r = rect;
            if (vertical) {
                r.top = rect.top + i * band;
                r.bottom = r.top + band;
            } else {
                r.left = rect.left + i * band;
                r.right = r.left + band;
            }
            HBRUSH brush = ::CreateSolidBrush(colour);
            ::FillRect(dc, &r, brush);
            ::DeleteObject(brush);
        }
    const int rest = extent > 0 ? extent % n : 0;
    if (rest > 0) {
        RECT r = rect;
        if (vertical)
            r.top = rect.bottom - rest;
        else
            r.left = rect.right - rest;
        HBRUSH brush = ::CreateSolidBrush(second);
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
    }
}

void DrawRectangleGradientHorizontal(CDC& dc, const CRect& rect, COLORREF first, COLORREF second)
{
    GradientFillRect(dc.m_hDC, rect, first, second, 30, eLeftToRight);
}

void DrawRectangleGradientVertical(CDC& dc, const CRect& rect, COLORREF first, COLORREF second)
{
    GradientFillRect(dc.m_hDC, rect, first, second, 30, eTopToBottom);
}

void DrawRoundedCorner4x4(CDC& dc, CPoint point, ECorner corner, COLORREF outside, COLORREF border)
{
    const COLORREF colours[3] = {outside, border, 0};
    DrawCorner(dc, point, corner, colours, false);
}

void DrawRoundedCorner4x4(CDC& dc, CPoint point, ECorner corner, COLORREF outside, COLORREF border, COLORREF inside)
{
    const COLORREF colours[3] = {outside, border, inside};
    DrawCorner(dc, point, corner, colours, true);
}

void DrawRoundedRectangleBorder(CDC& dc, const CRect& rect, COLORREF border, COLORREF outside)
{
    CPen pen(PS_SOLID, 0, border);
    HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, ::GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = ::SelectObject(dc.m_hDC, pen.m_hObject);
    ::Rectangle(dc.m_hDC, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(dc.m_hDC, oldPen);
    ::SelectObject(dc.m_hDC, oldBrush);
    DrawRoundedCorner4x4(dc, CPoint(rect.left, rect.top), eTopLeft, outside, border);
    DrawRoundedCorner4x4(dc, CPoint(rect.right - 1, rect.top), eTopRight, outside, border);
    DrawRoundedCorner4x4(dc, CPoint(rect.left, rect.bottom - 1), eBottomLeft, outside, border);
    DrawRoundedCorner4x4(dc, CPoint(rect.right - 1, rect.bottom - 1), eBottomRight, outside, border);
}

void DrawRoundedRectangleGradientHorizontal(CDC& dc, const CRect& rect, COLORREF first, COLORREF second,
                                            COLORREF border, COLORREF outside)
{
    GradientFillRect(dc.m_hDC, rect, first, second, 30, eLeftToRight);
    DrawRoundedRectangleBorder(dc, rect, border, outside);
}

void DrawRoundedRectangleGradientVertical(CDC& dc, const CRect& rect, COLORREF first, COLORREF second,
                                          COLORREF border, COLORREF outside)
{
    GradientFillRect(dc.m_hDC, rect, first, second, 30, eTopToBottom);
    DrawRoundedRectangleBorder(dc, rect, border, outside);
}

bool ReadPng(CGuiImage** image, UINT& cells, HMODULE module, LPCWSTR name, LPCWSTR type, CSize& cell)
{
    if (!image || cell.cx < 1)
        return false;
    HRSRC found = ::FindResourceW(module, name, type);
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    HGLOBAL loaded = size ? ::LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return false;
    bool ok = false;
    if (void* copy = ::GlobalLock(block)) {
        std::memcpy(copy, bytes, size);
        ::GlobalUnlock(block);
        IStream* stream = nullptr;
        if (SUCCEEDED(CreateStreamOnHGlobal(block, FALSE, &stream)) && stream) {
            auto picture = std::make_unique<CGuiImage>();
            const HRESULT loadedPicture = picture->Load(stream);
            stream->Release();
            if (SUCCEEDED(loadedPicture)) {
                const int width = picture->GetWidth(), height = picture->GetHeight();
                bool accepted = width >= cell.cx && width % cell.cx == 0;
                if (cell.cy == 0)
                    cell.cy = height;
                else
                    accepted = accepted || cell.cy == height;
                if (accepted) {
                    cells = UINT(width / cell.cx);
                    *image = picture.release();
                    ok = true;
                }
            }
        }
    }
    ::GlobalFree(block);
    return ok;
}

} // namespace MControlDrawing

namespace MControlDrawing {

void DrawEmbossed(HDC target, const RECT& targetRect, HDC source, POINT sourceAt, COLORREF face, COLORREF highlight,
                  COLORREF shadow)
{
    constexpr DWORD kPatternWhereSourceIsBlack = 0x00E20746u; // DSPDxax
    const int w = targetRect.right - targetRect.left, h = targetRect.bottom - targetRect.top;
    if (!target || !source || w <= 0 || h <= 0)
        return;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HBITMAP mask = ::CreateBitmap(w, h, 1, 1, nullptr);
    if (!mem || !mask) {
        if (mem)
            ::DeleteDC(mem);
        if (mask)
            ::DeleteObject(mask);
        return;
    }
    HGDIOBJ previousMask = ::SelectObject(mem, mask);
    ::PatBlt(mem, 0, 0, w, h, WHITENESS);
    // White where the source has the face or the highlight colour, black elsewhere.
    const COLORREF sourceBack = ::GetBkColor(source);
    ::SetBkColor(source, face);
    ::BitBlt(mem, 0, 0, w, h, source, sourceAt.x, sourceAt.y, SRCCOPY);
    ::SetBkColor(source, highlight);
    ::BitBlt(mem, 0, 0, w, h, source, sourceAt.x, sourceAt.y, SRCPAINT);
    if (source != target)
        ::SetBkColor(source, sourceBack);

    HBRUSH faceBrush = ::CreateSolidBrush(face);
    ::FillRect(target, &targetRect, faceBrush);
    ::DeleteObject(faceBrush);
    ::SetBkColor(target, RGB(0, 0, 0));
    ::SetTextColor(target, RGB(255, 255, 255));
    HBRUSH light = ::CreateSolidBrush(highlight), dark = ::CreateSolidBrush(shadow);
    HGDIOBJ previousBrush = ::SelectObject(target, light);
    ::BitBlt(target, targetRect.left + 1, targetRect.top + 1, w, h, mem, 0, 0, kPatternWhereSourceIsBlack);
    ::SelectObject(target, dark);
    ::BitBlt(target, targetRect.left, targetRect.top, w, h, mem, 0, 0, kPatternWhereSourceIsBlack);
    ::SelectObject(target, previousBrush);
    ::DeleteObject(light);
    ::DeleteObject(dark);
    ::SelectObject(mem, previousMask);
    ::DeleteObject(mask);
    ::DeleteDC(mem);
}

} // namespace MControlDrawing
