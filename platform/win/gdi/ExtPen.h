#pragma once
// Pens of a brush's colour (ExtCreatePen): the styles CreatePen knows, and PS_ALTERNATE, a
// cosmetic one-pixel pen that sets every other pixel of a line, starting with its first.
#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/gdi/RasterDC.h"

#define PS_ALTERNATE 8
#define PS_STYLE_MASK 0x0000000Fu
#define PS_COSMETIC 0x00000000u
#define PS_GEOMETRIC 0x00010000u
#define PS_TYPE_MASK 0x000F0000u
#define BS_SOLID 0u

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

extern "C" {
// A solid brush only; custom dash styles (count, styles) are refused.
HVN_PLATFORM_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count, const DWORD* styles);
}
