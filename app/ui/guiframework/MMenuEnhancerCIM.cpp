#include "ui/guiframework/MMenuEnhancerCIM.h"

#include <algorithm>

#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/menus/MImageList.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/modules/Resource.h"
#include "ui/guiframework/MCommandInfoManager.h"

namespace {

COLORREF TowardsWhite(COLORREF colour, double share)
{
    auto up = [share](int c) { return std::clamp(int(c + (255 - c) * share), 0, 255); };
    return RGB(up(GetRValue(colour)), up(GetGValue(colour)), up(GetBValue(colour)));
}

} // namespace

MMenuEnhancerCIM::MMenuEnhancerCIM(MCommandInfoManager* registry, bool largeImages)
    : m_registry(registry), m_largeImages(largeImages)
{
}

MMenuEnhancerCIM::~MMenuEnhancerCIM() = default;

IImageList* MMenuEnhancerCIM::Images() const
{
    return m_registry ? m_registry->GetImageList(m_largeImages ? 3 : 2) : nullptr;
}

void MMenuEnhancerCIM::LoadImages(MCommandInfoManager* registry)
{
    if (!registry)
        return;
    m_registry = registry;
    for (const auto& entry : registry->GetCommands()) {
        const MCommandInfo& command = *entry.second;
        if (command.imageIndex == -1 || command.globalId == uint32_t(-1))
            continue;
        _GetMenuItem(int(command.globalId), true)->image = command.imageIndex;
    }
    if (const IImageList* images = Images()) {
        m_imageWidth = int(images->GetItemWidth());
        m_imageHeight = int(images->GetItemHeight());
    }
}

void MMenuEnhancerCIM::_SetItemText(_MMenuItem* item, const CString& text)
{
    if (!item)
        return;
    item->text = text;
    const MCommandInfo* command = m_registry ? m_registry->FindCommand(uint32_t(item->command)) : nullptr;
    if (!command || command->keys.empty())
        return;
    std::wstring full = text.GetString();
    const size_t tab = full.find(L'\t');
    full =
        (tab == std::wstring::npos ? full : full.substr(0, tab)) + L"\t" + MCommandInfoManager::GetKeyText(*command, 0);
    item->text = full.c_str();
}

void MMenuEnhancerCIM::DrawBackground(CDC& dc, const CRect& rect, int imageWidth, bool highlighted, bool enabled)
{
    CSkinner& skin = _GetSkinner();
    const COLORREF margin = skin.GetColor3DFace(), background = skin.GetColorWindow(),
                   border = skin.GetColorHighlight();
    if (highlighted && enabled) {
        dc.FillSolidRect(rect.left, rect.top, 1, rect.Height(), margin);
        dc.FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), background);
        CRect frame(rect.left + 1, rect.top, rect.right - 1, rect.bottom);
        dc.Draw3dRect(&frame, border, border);
        frame.DeflateRect(1, 1);
        dc.FillSolidRect(&frame, TowardsWhite(border, 0.55));
        return;
    }
    const int marginRight = rect.left + imageWidth + kMarginExtra;
    dc.FillSolidRect(rect.left, rect.top, marginRight - rect.left, rect.Height(), margin);
    dc.FillSolidRect(marginRight, rect.top, rect.right - marginRight, rect.Height(), background);
}

bool MMenuEnhancerCIM::OnDrawItem(DRAWITEMSTRUCT* dis)
{
    if (!dis || dis->CtlType != ODT_MENU)
        return false;
    _MMenuItem* item = RecordOf(dis->itemID, dis->itemData);
    if (!item)
        return true;
    CDC& dc = *CDC::FromHandle(dis->hDC);
    CSkinner& skin = _GetSkinner();
    IImageList* images = Images();
    const int imageWidth = images ? int(images->GetItemWidth()) : kDefaultImageWidth;
    const bool enabled = !(dis->itemState & ODS_DISABLED), highlighted = (dis->itemState & ODS_SELECTED) != 0,
               checked = (dis->itemState & ODS_CHECKED) != 0;
    const CRect rect(dis->rcItem);
    const COLORREF previousInk = dc.GetTextColor();
    const int previousMode = dc.SetBkMode(TRANSPARENT);

    if (item->command == kSeparatorId) {
        DrawBackground(dc, rect, imageWidth, highlighted, enabled);
        const CRect line(rect.left, rect.top + rect.Height() / 2 - 1, rect.right, rect.top + rect.Height() / 2 + 1);
        dc.Draw3dRect(&line, skin.GetColorWindow(), skin.GetColor3DFace());
    } else if (item->command != kCaptionId && !(dis->itemState & ODS_DEFAULT)) {
        DrawBackground(dc, rect, imageWidth, highlighted, enabled);
        if (item->image >= 0) {
            if (images)
                images->Draw(dc, item->image, CPoint(rect.left + 3, rect.top + 3), !enabled, highlighted && enabled);
            if (checked) {
                const CRect frame(rect.left, rect.top, rect.left + imageWidth + kMarginExtra, rect.bottom);
                dc.Draw3dRect(&frame, skin.GetColorHighlight(), skin.GetColorWindow());
            }
        } else if (checked) {
            CRect box(rect.left, rect.top, rect.left + rect.Height(), rect.bottom);
            box.DeflateRect(2, 2);
            dc.Draw3dRect(&box, skin.GetColorHighlight(), skin.GetColorHighlight());
            box.DeflateRect(1, 1);
            dc.FillSolidRect(&box, highlighted ? skin.GetColorHighlightMenu() : skin.GetColor3DFace());
            if (HBITMAP mark = LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_CHECK))) {
                HDC source = CreateCompatibleDC(dis->hDC);
                const HGDIOBJ previous = SelectObject(source, mark);
                // The mark's white ground stays out; a disabled mark is the grey text colour.
                if (!enabled)
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x)
                            if (GetPixel(source, x, y) != RGB(255, 255, 255))
                                SetPixel(source, x, y, skin.GetColorGrayedText());
                MControlDrawing::TransparentBlt(dis->hDC, rect.left + 4, rect.top + 3, 16, 16, source, 0, 0, 16, 16,
                                                RGB(255, 255, 255));
                SelectObject(source, previous);
                DeleteDC(source);
                DeleteObject(mark);
            }
        }
        CFont* font = highlighted && enabled ? &m_boldFont : &m_menuFont;
        CFont* previousFont = font->m_hObject ? dc.SelectObject(font) : nullptr;
        CRect text(rect.left + imageWidth + 9, rect.top, rect.right, rect.bottom);
        text.DeflateRect(4, 2);
        const std::wstring all = item->text.GetString();
        const size_t tab = all.find(L'\t');
        const std::wstring label = all.substr(0, tab);
        const std::wstring shortcut = tab == std::wstring::npos ? std::wstring() : all.substr(tab + 1);
        if (tab != std::wstring::npos)
            text.right -= 15;
        dc.SetTextColor(enabled ? skin.GetColorWindowText() : skin.GetColorGrayedText());
        DrawTextW(dis->hDC, label.c_str(), int(label.size()), &text, DT_SINGLELINE | DT_VCENTER);
        if (!shortcut.empty())
            DrawTextW(dis->hDC, shortcut.c_str(), int(shortcut.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        if (previousFont)
            dc.SelectObject(previousFont);
    }
    dc.SetTextColor(previousInk);
    dc.SetBkMode(previousMode);
    return true;
}
