/*
 * Fills a temporary image list first, so the caller's list is emptied and takes over the new
 * handle only once the strip has yielded images.
 */
#include "ui/controlkit/toolbars/ToolBarAutoDisabled.h"

#include "platform/mfc/CWinApp.h"

namespace ToolbarImages {

bool BuildSkinImageList(CImageList& list, LPCWSTR pngName, bool disabled, COLORREF background)
{
    constexpr int kItemWidth = 24;
    CImageList made;
    if (!AppendPngStrip(made, AfxFindResourceHandle(pngName, L"PNG"), pngName, kItemWidth, background, disabled))
        return false;
    list.DeleteImageList();
    list.Attach(made.Detach());
    return true;
}

} // namespace ToolbarImages
