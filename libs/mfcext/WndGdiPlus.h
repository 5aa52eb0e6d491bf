#pragma once
// Makes a window paint through GDI+: its system painting messages become the library's
// GDI+ paint (0x8000, client area) and frame paint (0x8001, whole window) messages, each
// carrying a ready Gdiplus::Graphics. GDI+ must be started by the application.
#include "mfcext/Extras.h"

namespace MFCA::WndGdiPlus {

class Impl;

HVN_MFCA_API void BeCompatible(WndExtras& window, bool on);
HVN_MFCA_API bool IsCompatible(const WndExtras& window);

} // namespace MFCA::WndGdiPlus
