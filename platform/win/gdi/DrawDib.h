#pragma once
// The video-for-windows DIB drawing functions: a drawing handle opened once, then DIBs of
// 24 or 32 bits drawn through it onto a context, stretched to the nearest pixel. The source
// rectangle counts rows from the top of the picture, for bottom-up and top-down DIBs alike.
#include "platform/win/gdi/RasterDC.h"

struct HDRAWDIB__;
using HDRAWDIB = HDRAWDIB__*;

#define DDF_SAME_HDC 0x0004
#define DDF_SAME_DRAW 0x0008

extern "C" {
HVN_PLATFORM_API HDRAWDIB DrawDibOpen();
// FALSE for a handle that is not open.
HVN_PLATFORM_API BOOL DrawDibClose(HDRAWDIB drawing);
// Prepares drawing of DIBs of this format and size; sizes of 0 or below are refused.
HVN_PLATFORM_API BOOL DrawDibBegin(HDRAWDIB drawing, HDC dc, int destWidth, int destHeight,
                                   const BITMAPINFOHEADER* format, int srcWidth, int srcHeight, UINT flags);
HVN_PLATFORM_API BOOL DrawDibEnd(HDRAWDIB drawing);
// A destination or source size of -1 takes the other's, or the DIB's own.
HVN_PLATFORM_API BOOL DrawDibDraw(HDRAWDIB drawing, HDC dc, int xDest, int yDest, int destWidth, int destHeight,
                                  const BITMAPINFOHEADER* format, const void* bits, int xSrc, int ySrc,
                                  int srcWidth, int srcHeight, UINT flags);
}
