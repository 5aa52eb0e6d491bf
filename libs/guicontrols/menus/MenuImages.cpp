#include "guicontrols/menus/MenuImages.h"

#include <algorithm>
#include <cstring>

#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"

namespace menuimages {

HBITMAP LoadButtonBitmap(UINT id, HMODULE module)
{
    COLORMAP map[] = {
        {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
        {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
        {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)},
    };
    if (!module)
        module = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_BITMAP);
    return CreateMappedBitmap(module, INT_PTR(id), 0, map, 3);
}

void BlendCell(HDC dc, CGuiImage& strip, int sourceX, SIZE cell, POINT at, bool disabled, bool hot)
{
    HDC source = strip.GetDC();
    auto blend = [&](int dx, int dy, int alpha) {
        MControlDrawing::AlphaBlend(dc, at.x + dx, at.y + dy, cell.cx, cell.cy, source, sourceX, 0, cell.cx, cell.cy,
                                    alpha);
    };
    if (hot) {
        blend(1, 1, 79);
        blend(-1, -1, 255);
    } else {
        blend(0, 0, disabled ? 79 : 255);
    }
    strip.ReleaseDC();
}

CGuiImage* CopyCell(CGuiImage& strip, int sourceX, SIZE cell)
{
    if (strip.GetBPP() != 32 || sourceX < 0 || cell.cx <= 0 || cell.cy <= 0 || sourceX + cell.cx > strip.GetWidth())
        return nullptr;
    auto* image = new CGuiImage;
    if (!image->Create(cell.cx, -cell.cy, 32, CImage::createAlphaChannel)) {
        delete image;
        return nullptr;
    }
    const int rows = std::min<int>(cell.cy, strip.GetHeight());
    const auto* from = static_cast<const BYTE*>(strip.GetBits());
    auto* to = static_cast<BYTE*>(image->GetBits());
    for (int y = 0; y < rows; ++y)
        std::memcpy(to + ptrdiff_t(y) * image->GetPitch(), from + ptrdiff_t(y) * strip.GetPitch() + ptrdiff_t(sourceX) * 4,
                    size_t(cell.cx) * 4);
    return image;
}

} // namespace menuimages
