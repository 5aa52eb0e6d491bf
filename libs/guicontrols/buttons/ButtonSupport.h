#pragma once
// What the library's self-drawn buttons share inside the library (not exported).
#include <memory>
#include <vector>

#include "guicontrols/drawing/MControlDrawing.h"
#include "platform/mfc/AfxControls.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/mfc/CWnd.h"

namespace buttonsupport {

// A timer at the period under the first identifier from 1 up that the window accepts; 0
// when none is accepted within a bound.
UINT_PTR StartTimer(HWND window, UINT period);

// The caption rectangle and image position of a flat or menu button's layout in the
// button rectangle B with the image size: 0 caption only, 1 image centred, 2 image left,
// 3 image right. Layouts 4 and 5 are not implemented: the caption takes B, the position
// stays, and a message box says so.
void PlaceCaptionAndImage(HWND owner, int layout, const CRect& button, CSize image, CRect& caption, CPoint& position);

// The bitmap resource recoloured for buttons as an image list of cells `cx` wide, masked
// by the button face; its cell size (or 0 x 0 when nothing was loaded). A cell height of -1
// takes the bitmap's.
// A null map gives the standard recolouring (0x808080 shadow, 0xC0C0C0 face, 0xFFFFFF
// highlight); a count below 1 none.
CSize LoadButtonImageList(CImageList& list, UINT bitmapId, int cx, int cy, UINT flags, const COLORMAP* map = nullptr,
                          int mapCount = 3);

// The single-line caption of a flat or menu button in the parent's font: enabled once in
// the text colour one pixel up and left of the rectangle, disabled in the highlight colour
// at the rectangle and in the shadow colour one pixel up and left.
void DrawCaption(CWnd& button, CDC& dc, CRect rect, const CString& text, UINT format, bool enabled);

// A button's own enabled flag changed: enabling enables the window; disabling clears hot,
// repaints at once and then disables the window. Nothing when the flag does not change.
void ChangeEnabled(CWnd& button, bool& enabled, bool& hot, bool enable);
// The button's own flag and its parent's enabled state.
bool EnabledWithParent(const CWnd& button, bool enabled);

// The PNG strip of the current resource module in cells of the size, replacing what the
// holder had; its number of cells, 0 (and no strip) when it cannot be read.
UINT LoadPngStrip(std::unique_ptr<CGuiImage>& strip, LPCWSTR name, LPCWSTR type, CSize cell);

// Cell `index` of a PNG strip of cells of the size, blended at `at` with the constant alpha;
// nothing without a strip.
void BlendCell(HDC dc, CGuiImage* strip, CSize cell, int index, CPoint at, int alpha);

// A raised (highlight at top-left) or sunken 3D frame.
void DrawEdge3d(CDC& dc, const CRect& rect, bool sunken);

} // namespace buttonsupport
