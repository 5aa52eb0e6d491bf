#pragma once
// GDI over off-screen rasters: device contexts, bitmaps (compatible bitmaps and DIB
// sections of 24 or 32 bits), brushes, pens, a rectangular clip, system colours, and the
// raster surface of a window's client area that painting draws into. Drawing is exact (no
// anti-aliasing): fills, outlines, pixels and nearest-neighbour stretching. Pixels in
// memory are Windows DIB bytes: blue, green, red(, unused), rows padded to 4 bytes.
// Painting: invalidation collects a window's update region (one bounding rectangle); the
// message pump sends WM_PAINT to visible windows that have one; UpdateWindow and
// RedrawWindow(RDW_UPDATENOW) paint at once. BeginPaint sends WM_ERASEBKGND only when an
// invalidation asked for erasing. A window's surface is made when it is first drawn into
// and follows its client rectangle.
#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HPEN__;
using HPEN = HPEN__*;
using HGDIOBJ = void*;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// The width is lopnWidth.x; y is unused.
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

#define RGB(r, g, b) \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>(static_cast<WORD>(c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFu

#define BI_RGB 0L
#define DIB_RGB_COLORS 0
#define CBM_INIT 0x04L
#define SRCCOPY 0x00CC0020u
#define GDI_ERROR 0xFFFFFFFFu

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8

#define PS_SOLID 0
#define PS_NULL 5

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_BITMAP 7

#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// RedrawWindow flags.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_INTERSECTRGN 0x00000080L

extern "C" {
// The screen's context for a null window, else one onto the window's client surface.
HVN_PLATFORM_API HDC GetDC(HWND window);
HVN_PLATFORM_API int ReleaseDC(HWND window, HDC dc);
// A context onto the client surface like GetDC; DCX_INTERSECTRGN clips it to the bounding
// box of `region` (screen coordinates; 1 or null means the whole window). There is no
// surface for the frame: DCX_WINDOW answers null for a window whose frame has a size.
HVN_PLATFORM_API HDC GetDCEx(HWND window, void* region, DWORD flags);
// A memory context with a 1 x 1 monochrome-sized default bitmap selected.
HVN_PLATFORM_API HDC CreateCompatibleDC(HDC dc);
HVN_PLATFORM_API BOOL DeleteDC(HDC dc);

// 32-bit top-down raster, zero-filled.
HVN_PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The description of a 32-bit BI_RGB picture with its rows from the top.
inline BITMAPINFO TopDownInfo32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
// 24- or 32-bit BI_RGB only; a positive height is bottom-up. *bits points at the pixels,
// which live as long as the bitmap. Rasters above the picture pixel limit are refused.
HVN_PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                          HANDLE section, DWORD offset);
// Bitmaps only into memory contexts, and a bitmap into one context at a time.
HVN_PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HVN_PLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Stock objects are never deleted; a bitmap selected into a context is refused.
HVN_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
// BITMAP for bitmaps, LOGFONTW for fonts, LOGPEN for pens.
HVN_PLATFORM_API int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
HVN_PLATFORM_API HGDIOBJ GetStockObject(int index);
HVN_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF colour);
// The top-left 8 x 8 pixels of the bitmap, repeated from the device origin (a smaller
// bitmap repeats itself within the tile); null for a bitmap that is not one.
HVN_PLATFORM_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
// Solid or null pens; every visible pen draws one pixel wide.
HVN_PLATFORM_API HPEN CreatePen(int style, int width, COLORREF colour);
HVN_PLATFORM_API HPEN CreatePenIndirect(const LOGPEN* pen);

HVN_PLATFORM_API DWORD GetSysColor(int index);
HVN_PLATFORM_API HBRUSH GetSysColorBrush(int index);
// Top-level windows hear WM_SYSCOLORCHANGE afterwards.
HVN_PLATFORM_API BOOL SetSysColors(int count, const INT* indices, const COLORREF* colours);

// Without bits: completes info's header (the bitmap's format when biBitCount is 0, else
// biSizeImage for the asked format). With bits: copies `lines` scan lines from `start`
// (counted from the bottom for a positive height) in 24- or 32-bit format; the number of
// lines copied, 0 on failure.
HVN_PLATFORM_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
                               UINT usage);
// SRCCOPY of a 1-, 8- (through their colour tables), 24- or 32-bit DIB into logical
// coordinates, nearest neighbour; negative destination sizes mirror.
// The number of source scan lines, 0 on failure.
HVN_PLATFORM_API int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                                   int ySrc, int srcWidth, int srcHeight, const void* bits,
                                   const BITMAPINFO* info, UINT usage, DWORD rop);
// Unscaled: `lines` scan lines from `startScan` (counted from the bottom of a bottom-up DIB,
// which the bits hold alone) drawn at (xDest, yDest) in logical coordinates. The number of
// scan lines, 0 on failure.
HVN_PLATFORM_API int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                                       UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                                       UINT usage);
// A device bitmap compatible with dc of the header's size; with CBM_INIT it takes the
// DIB's pixels (1, 8, 24 or 32 bits), otherwise its pixels are undefined (zero here).
HVN_PLATFORM_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                        const BITMAPINFO* info, UINT usage);

HVN_PLATFORM_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Outline with the current pen, interior with the current brush; right and bottom excluded.
HVN_PLATFORM_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
HVN_PLATFORM_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
HVN_PLATFORM_API COLORREF GetPixel(HDC dc, int x, int y);

// The clip is one rectangle inside the selected raster.
HVN_PLATFORM_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// A null region restores the whole raster.
HVN_PLATFORM_API int SelectClipRgn(HDC dc, void* region);
HVN_PLATFORM_API int GetClipBox(HDC dc, LPRECT rect);

// Client coordinates; a null rectangle is the whole client area. Children are included
// unless the window has WS_CLIPCHILDREN. Hidden windows keep what was invalidated.
HVN_PLATFORM_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// A rectangle that covers the update region (or a whole side of it) takes it away.
HVN_PLATFORM_API BOOL ValidateRect(HWND window, const RECT* rect);
// Only rectangles (the region must be null); RDW_UPDATENOW paints at once like UpdateWindow.
HVN_PLATFORM_API BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);
// Sends WM_PAINT when part of the window is invalid.
HVN_PLATFORM_API BOOL UpdateWindow(HWND window);
HVN_PLATFORM_API BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Takes the update region: WM_NCPAINT when the frame waits for it, WM_ERASEBKGND when
// erasing was asked for (fErase stays TRUE when the window did not erase); the context is
// clipped to rcPaint.
HVN_PLATFORM_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
HVN_PLATFORM_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
}

namespace hvn::win {
// Sizes the window so that its client area is width x height (position and Z order kept),
// gives it its surface (contents kept where they overlap, the rest zero) and invalidates it.
HVN_PLATFORM_API BOOL SetClientSize(HWND window, int width, int height);
// The client surface, owned by the window system (for tests to read back); null if none.
HVN_PLATFORM_API HBITMAP GetClientSurface(HWND window);
// Drops the window's surface (it goes with the window anyway).
HVN_PLATFORM_API void ReleaseClientSurface(HWND window);
// What the screen shows of a top-level window's client area (the surfaces of its tree with
// the children's frames), as a 32-bit top-down DIB section the caller deletes; null for
// anything but a top-level window. Headless tests read it as the display tests read the
// screen.
HVN_PLATFORM_API HBITMAP CaptureWindowPicture(HWND window);
} // namespace hvn::win
