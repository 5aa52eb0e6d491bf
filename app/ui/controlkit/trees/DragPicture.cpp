#include "ui/controlkit/trees/DragPicture.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

namespace controlkit {

bool ComposeDragPicture(CImageList& list, HWND window, SIZE size, COLORREF mask,
                        const std::function<void(HDC window, HDC dc)>& draw)
{
    list.DeleteImageList();
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    HDC screen = ::GetDC(window);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    HBRUSH fill = ::CreateSolidBrush(mask);
    const RECT all{0, 0, size.cx, size.cy};
    ::FillRect(dc, &all, fill);
    ::DeleteObject(fill);
    draw(screen, dc);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(window, screen);
    const bool made = list.Create(size.cx, size.cy, ILC_COLOR32 | ILC_MASK, 1, 1) &&
                      ImageList_AddMasked(list.GetSafeHandle(), bitmap, mask) >= 0;
    ::DeleteObject(bitmap);
    if (!made)
        list.DeleteImageList();
    return made;
}

} // namespace controlkit
