#pragma once
// What the supports' screen tests compare with the screen they read back.
#include "platform/win/Types.h"
#include "platform/win/gdi/RasterDC.h"

namespace supportscreen {

// A colour as the screen reads it: 0x00RRGGBB.
inline unsigned long ScreenRgb(COLORREF colour)
{
    return (unsigned long)(GetRValue(colour)) << 16 | (unsigned long)(GetGValue(colour)) << 8 | GetBValue(colour);
}

} // namespace supportscreen
