#pragma once
// Toolbars of the top bars and tool pages that follow the skin: their PNG strip is flattened
// over the skin's background colour, which also masks it, into a normal and a disabled image
// list, and both are made again whenever the skin changes.
#include "guicontrols/skin/CSkinner.h"
#include "platform/mfc/CToolBar.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"

namespace ToolbarImages {
// The strip's 24-pixel cells over the skin's background, which is also the mask colour,
// replacing what the list held; false, the list unchanged, without the strip.
bool BuildSkinImageList(CImageList& list, LPCWSTR pngName, bool disabled, COLORREF background);
} // namespace ToolbarImages

template <typename T>
class CToolBarCtrlAutoDisabled : public ISkinnable, public T {
public:
    void SetPngResource(UINT id) { m_png = id; }
    UINT GetPngResource() const { return m_png; }
    CImageList& GetNormalImages() { return m_normal; }
    CImageList& GetDisabledImages() { return m_disabled; }

    // Both lists from the strip in the skin's colours, installed in the bar.
    bool RebuildImages()
    {
        if (!m_png)
            return false;
        const LPCWSTR name = MAKEINTRESOURCEW(m_png);
        // The skin's toolbar background is its button face.
        const COLORREF background = this->_GetSkinner().GetColor3DFace();
        if (!ToolbarImages::BuildSkinImageList(m_normal, name, false, background) ||
            !ToolbarImages::BuildSkinImageList(m_disabled, name, true, background))
            return false;
        if (this->m_hWnd) {
            this->SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_normal.GetSafeHandle()));
            this->SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_disabled.GetSafeHandle()));
        }
        return true;
    }

protected:
    void SkinReloaded() override { RebuildImages(); }

private:
    UINT m_png = 0;
    CImageList m_normal;
    CImageList m_disabled;
};
