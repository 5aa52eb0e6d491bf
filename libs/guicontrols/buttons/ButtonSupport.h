#pragma once
// What the library's self-drawn buttons share inside the library (not exported).
#include <vector>

#include "platform/mfc/AfxControls.h"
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
// takes the bitmap's. With `map` false the colours stay as they are.
CSize LoadButtonImageList(CImageList& list, UINT bitmapId, int cx, int cy, UINT flags, bool map = true);

// The single-line caption of a flat or menu button in the parent's font: enabled once in
// the text colour one pixel up and left of the rectangle, disabled in the highlight colour
// at the rectangle and in the shadow colour one pixel up and left.
void DrawCaption(CWnd& button, CDC& dc, CRect rect, const CString& text, UINT format, bool enabled);

// A raised (highlight at top-left) or sunken 3D frame.
void DrawEdge3d(CDC& dc, const CRect& rect, bool sunken);

} // namespace buttonsupport
