#pragma once
// The picture of dragged items: a bitmap of the size filled with the mask colour, drawn
// into by the caller (window: its screen context, dc: the bitmap's), then put into a new
// image list (32-bit colour with mask) with that colour as the mask. False when the size is
// empty or the list cannot be made; the list is then empty.
#include <functional>

#include "platform/mfc/AfxControls.h"

namespace controlkit {

bool ComposeDragPicture(CImageList& list, HWND window, SIZE size, COLORREF mask,
                        const std::function<void(HDC window, HDC dc)>& draw);

} // namespace controlkit
