#pragma once
// The view's picture out of the window: into image files (the encoder chosen by the file
// name's extension), onto the clipboard as a bitmap, and to the printer. The pictures take
// the client area at its size; files never show the rulers.
#include <string>

#include "platform/win/gdi/GdiText.h"

class CCorvanView;

// The kept 3D picture with the overlays drawn again, on the view's background; true when
// the file was written.
bool SaveViewImage(CCorvanView& view, const std::wstring& path);
// Drawn again on the background given (on the software back-end while OpenGL runs, which
// comes back however the drawing ends), or copied from the screen after 400 ms; true when
// the file was written.
bool RenderViewImage(CCorvanView& view, const std::wstring& path, COLORREF background, bool fromScreen);
// What the window shows, as a bitmap the clipboard owns; nothing when another program holds
// the clipboard.
void CopyViewToClipboard(CCorvanView& view);

// The print dialog's font, shared by every print of the process: it is taken from the
// preference before the dialog and written back after it.
LOGFONTW& PrintFont();
