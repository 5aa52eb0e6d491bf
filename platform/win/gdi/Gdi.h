#pragma once
// GDI beyond the basics of RasterDC.h: bit-block transfers with every ternary raster
// operation, monochrome and palette bitmaps, alpha blending, lines with binary raster
// operations, regions as rectangle lists, clipping to any region, mapping modes and device
// capabilities. Colour conversions follow Windows: a monochrome source drawn into colour
// takes the destination's text colour for 0 bits and background colour for 1 bits; a colour
// source drawn into monochrome gives 1 where it equals the source's background colour.
#include "platform/win/gdi/RasterDC.h"

struct HRGN__;
using HRGN = HRGN__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
#define OBJ_PAL 5

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// Ternary raster operations (the high word's low byte is the truth table over P, S, D).
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Binary raster operations of pens.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define TRANSPARENT 1
#define OPAQUE 2

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_INSIDEFRAME 6

#define OBJ_DC 3
#define OBJ_REGION 8
#define OBJ_MEMDC 10
#define OBJ_FONT 6

#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RDH_RECTANGLES 1

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define SIZEPALETTE 104
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 1
#define RC_PALETTE 0x0100
#define RC_STRETCHBLT 0x0800
#define RC_DI_BITMAP 0x0080
#define RC_STRETCHDIB 0x2000

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};

struct XFORM {
    float eM11;
    float eM12;
    float eM21;
    float eM22;
    float eDx;
    float eDy;
};

extern "C" {
// Logical palettes: the halftone palette is 256 colours (a 6 x 6 x 6 cube and 40 greys);
// GetObjectW of a palette gives its entry count as a WORD. Selecting and realising one
// changes no pixel here, as every raster holds its own colours.
HVN_PLATFORM_API HPALETTE CreateHalftonePalette(HDC dc);
HVN_PLATFORM_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// palNumEntries entries follow the header (1 to 1024, version 0x300).
HVN_PLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* palette);
// Entries past the palette's size are left out; the count set is returned.
HVN_PLATFORM_API UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The colour table of the 1- or 8-bit DIB section selected into a memory context.
HVN_PLATFORM_API UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
HVN_PLATFORM_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
HVN_PLATFORM_API UINT RealizePalette(HDC dc);
HVN_PLATFORM_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// Nearest neighbour; a negative width or height on either side mirrors.
HVN_PLATFORM_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                 int srcWidth, int srcHeight, DWORD rop);
HVN_PLATFORM_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Source over: constant alpha, and with AC_SRC_ALPHA the source's premultiplied alpha too.
HVN_PLATFORM_API BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                 int srcWidth, int srcHeight, BLENDFUNCTION blend);
HVN_PLATFORM_API BOOL GdiAlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                    int srcWidth, int srcHeight, BLENDFUNCTION blend);

// A device-dependent bitmap of 1 or 32 bits (bits, when given, are rows padded to 2 bytes).
HVN_PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Drawing is never batched here: nothing waits to be flushed.
HVN_PLATFORM_API BOOL GdiFlush();

HVN_PLATFORM_API COLORREF SetTextColor(HDC dc, COLORREF colour);
HVN_PLATFORM_API COLORREF GetTextColor(HDC dc);
HVN_PLATFORM_API COLORREF SetBkColor(HDC dc, COLORREF colour);
HVN_PLATFORM_API COLORREF GetBkColor(HDC dc);
HVN_PLATFORM_API int SetBkMode(HDC dc, int mode);
HVN_PLATFORM_API int GetBkMode(HDC dc);
HVN_PLATFORM_API int SetROP2(HDC dc, int mode);
HVN_PLATFORM_API int GetROP2(HDC dc);
HVN_PLATFORM_API int SetStretchBltMode(HDC dc, int mode);
HVN_PLATFORM_API int GetStretchBltMode(HDC dc);
HVN_PLATFORM_API DWORD GetObjectType(HGDIOBJ object);
// The window a window context was taken for; null for memory, display and printer contexts.
HVN_PLATFORM_API HWND WindowFromDC(HDC dc);
HVN_PLATFORM_API int GetDeviceCaps(HDC dc, int index);

// Lines: one pixel wide, the last pixel left out; the pen's colour combined by the ROP2.
HVN_PLATFORM_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
HVN_PLATFORM_API BOOL LineTo(HDC dc, int x, int y);
HVN_PLATFORM_API BOOL Polyline(HDC dc, const POINT* points, int count);
// `polylines` polylines one after the other in `points`, counts[i] points each; a polyline
// of fewer than two points draws nothing. Recorded as one primitive.
HVN_PLATFORM_API BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
HVN_PLATFORM_API BOOL GetCurrentPositionEx(HDC dc, LPPOINT point);
// Elliptical arcs of the box's ellipse, counter-clockwise from the radial through the start
// point to the one through the end point, in the pen; ArcTo first draws a line from the
// current position to the arc and leaves the position at the arc's end.
HVN_PLATFORM_API BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
HVN_PLATFORM_API BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                            int yEnd);

// Regions.
HVN_PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
HVN_PLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect);
HVN_PLATFORM_API BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
HVN_PLATFORM_API int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
HVN_PLATFORM_API BOOL EqualRgn(HRGN a, HRGN b);
HVN_PLATFORM_API int OffsetRgn(HRGN region, int dx, int dy);
HVN_PLATFORM_API int GetRgnBox(HRGN region, LPRECT rect);
HVN_PLATFORM_API BOOL PtInRegion(HRGN region, int x, int y);
HVN_PLATFORM_API BOOL RectInRegion(HRGN region, const RECT* rect);
// The header (32 bytes) and the rectangles; with a null buffer or a small size, the size
// needed. 0 on failure.
HVN_PLATFORM_API DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
// Rectangles in any order, overlapping allowed; a transformation scales and moves them
// (rotation and shear are refused).
HVN_PLATFORM_API HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
HVN_PLATFORM_API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
HVN_PLATFORM_API BOOL PaintRgn(HDC dc, HRGN region);
HVN_PLATFORM_API BOOL InvertRgn(HDC dc, HRGN region);
// Clipping: a copy of the region (device coordinates) becomes the clip; null removes it.
HVN_PLATFORM_API int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
HVN_PLATFORM_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// 1 with the clip copied into region, 0 without a clip, -1 on error.
HVN_PLATFORM_API int GetClipRgn(HDC dc, HRGN region);
HVN_PLATFORM_API BOOL PtVisible(HDC dc, int x, int y);
HVN_PLATFORM_API BOOL RectVisible(HDC dc, const RECT* rect);
// The window's update region (client coordinates).
HVN_PLATFORM_API int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
HVN_PLATFORM_API BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);

// Mapping modes (MM_TEXT, MM_ISOTROPIC, MM_ANISOTROPIC; the metric ones at 96 dpi).
// The context's selections, clip, colours, modes and mapping (not its bitmap) on a stack:
// SaveDC answers the new depth (0 on failure); RestoreDC takes a depth, or -1 for the last.
HVN_PLATFORM_API int SaveDC(HDC dc);
HVN_PLATFORM_API BOOL RestoreDC(HDC dc, int saved);
HVN_PLATFORM_API int SetMapMode(HDC dc, int mode);
HVN_PLATFORM_API int GetMapMode(HDC dc);
HVN_PLATFORM_API BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
HVN_PLATFORM_API BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
HVN_PLATFORM_API BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
HVN_PLATFORM_API BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
HVN_PLATFORM_API BOOL GetWindowExtEx(HDC dc, LPSIZE size);
HVN_PLATFORM_API BOOL GetViewportExtEx(HDC dc, LPSIZE size);
HVN_PLATFORM_API BOOL LPtoDP(HDC dc, LPPOINT points, int count);
HVN_PLATFORM_API BOOL DPtoLP(HDC dc, LPPOINT points, int count);
}

#include <string>
#include <vector>

namespace hvn::win {
// One primitive drawn on a recording context, with what it was drawn with (device
// coordinates). Colours are COLORREFs; the brush is CLR_INVALID when null, the pen too.
struct DrawRecord {
    std::string op;            // "FillRect", "Rectangle", "LineTo", "BitBlt", "TextOut", ...
    std::vector<POINT> points; // corners or line ends
    std::vector<DWORD> counts; // PolyPolyline: the points of each polyline
    COLORREF pen = CLR_INVALID;
    int penWidth = 0;
    COLORREF brush = CLR_INVALID;
    COLORREF textColour = 0;
    COLORREF bkColour = 0;
    int bkMode = 0;
    int rop2 = 0;
    DWORD rop = 0;
    std::wstring text;
    std::wstring fontFace;
    LONG fontHeight = 0;
};
// A context that draws into its own 32-bit page like a memory context holding a bitmap of
// the size, and logs each primitive; DeleteDC ends it.
HVN_PLATFORM_API HDC CreateRecordingDC(int width, int height);
// The log so far (empty for other contexts); Graphics on such a context logs too.
HVN_PLATFORM_API std::vector<DrawRecord> RecordedPrimitives(HDC dc);
HVN_PLATFORM_API void ClearRecordedPrimitives(HDC dc);

// Test hooks: the next `count` calls of CreateDIBSection / CreateCompatibleDC fail
// (null, ERROR_NOT_ENOUGH_MEMORY).
HVN_PLATFORM_API void FailNextDibSections(int count);
HVN_PLATFORM_API void FailNextCompatibleDCs(int count);
// What a test printer reports of itself: a monochrome one has one plane of one bit, and
// one that cannot stretch DIBs lacks RC_STRETCHDIB (it still draws them, as a driver would
// through the system).
struct PrinterTraits {
    bool monochrome = false;
    bool stretchesDibs = true;
};
// A printer context of the given page size in pixels and resolution, for tests.
HVN_PLATFORM_API HDC CreatePrinterDC(int width, int height, int dpi, PrinterTraits traits = {});
} // namespace hvn::win

// Shapes and frames.
#define ALTERNATE 1
#define WINDING 2

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

#define DC_ACTIVE 0x0001
#define DC_SMALLCAP 0x0002
#define DC_ICON 0x0004
#define DC_TEXT 0x0008
#define DC_INBUTTON 0x0010
#define DC_GRADIENT 0x0020
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002

using COLOR16 = unsigned short;
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
#define DST_COMPLEX 0x0000
#define DST_TEXT 0x0001
#define DST_PREFIXTEXT 0x0002
#define DST_ICON 0x0003
#define DST_BITMAP 0x0004
#define DSS_NORMAL 0x0000
#define DSS_UNION 0x0010
#define DSS_DISABLED 0x0020
#define DSS_MONO 0x0080
using DRAWSTATEPROC = BOOL (*)(HDC dc, LPARAM lData, WPARAM wData, int cx, int cy);
#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
};

extern "C" {
// Pixels whose centres lie inside the ellipse of the box (right and bottom excluded) take
// the brush; those on its border the pen.
HVN_PLATFORM_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Rounded corners are drawn as ellipse quarters of the given size.
HVN_PLATFORM_API BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// Filled by the polygon fill mode at pixel centres, outlined with the pen.
HVN_PLATFORM_API BOOL Polygon(HDC dc, const POINT* points, int count);
HVN_PLATFORM_API int SetPolyFillMode(HDC dc, int mode);
HVN_PLATFORM_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
HVN_PLATFORM_API BOOL InvertRect(HDC dc, const RECT* rect);
// A dotted outline combined with XOR: drawing it twice removes it.
HVN_PLATFORM_API BOOL DrawFocusRect(HDC dc, const RECT* rect);
// Three-dimensional edges in the system colours.
HVN_PLATFORM_API BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
// The classic frames of controls in the system colours: DFC_BUTTON push buttons (sunken
// with DFCS_PUSHED) and check boxes (a mark with DFCS_CHECKED, greyed with DFCS_INACTIVE),
// DFC_SCROLL arrow buttons (a grey arrow with DFCS_INACTIVE). FALSE for other kinds.
HVN_PLATFORM_API BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
// Text (DST_TEXT; DST_PREFIXTEXT with "&" marking the mnemonic), a bitmap (DST_BITMAP) or
// what a callback draws into a cx x cy picture (DST_COMPLEX) at (x, y); DSS_DISABLED
// embosses it: its shape in the shadow colour over a copy in the highlight colour one
// pixel down and right. Text is lData with wData characters (0: up to the terminator).
HVN_PLATFORM_API BOOL DrawStateW(HDC dc, HBRUSH brush, DRAWSTATEPROC callback, LPARAM lData, WPARAM wData, int x,
                                 int y, int cx, int cy, UINT flags);
// A caption bar in the caption colours of DC_ACTIVE or the inactive ones, shaded across
// towards the gradient colour with DC_GRADIENT; DC_ICON keeps a square at the left for the
// icon (windows have none to draw here); DC_TEXT adds the window's text, bold, vertically
// centred and shortened by an ellipsis. FALSE without a context or rectangle.
HVN_PLATFORM_API BOOL DrawCaption(HWND window, HDC dc, const RECT* rect, UINT flags);
// Rectangles with colours interpolated across (H) or down (V), or triangles with colours
// interpolated between their corners.
HVN_PLATFORM_API BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount,
                                   ULONG mode);
}
