#pragma once
// What the menu painters and the image lists share inside the library (not exported).
#include "guicontrols/drawing/MControlDrawing.h"
#include "platform/mfc/AfxGdi.h"

namespace menuimages {

// The bitmap resource of the resource chain (or of `module` when given) recoloured for
// buttons: 0x808080 the shadow, 0xC0C0C0 the face and 0xFFFFFF the highlight colour.
HBITMAP LoadButtonBitmap(UINT id, HMODULE module = nullptr);

// One cell of a 32-bit strip drawn with its alpha at `at`: hot lifts it (faded one pixel
// down and right, whole one pixel up and left), disabled fades it (constant alpha 79).
void BlendCell(HDC dc, CGuiImage& strip, int sourceX, SIZE cell, POINT at, bool disabled, bool hot);

// A new 32-bit image of the strip's cell at `sourceX` with its straight alpha; null when
// it cannot be made.
CGuiImage* CopyCell(CGuiImage& strip, int sourceX, SIZE cell);

} // namespace menuimages
