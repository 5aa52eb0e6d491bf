#include "dyndialog/topics/MControlRadio.h"

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace MControls {

MItem* MItemContainer::Find(UINT key)
{
    for (MItem& item : m_items)
        if (item.key == key)
            return &item;
    return nullptr;
}

const MItem* MItemContainer::Find(UINT key) const
{
    for (const MItem& item : m_items)
        if (item.key == key)
            return &item;
    return nullptr;
}

void MItemContainer::Repaint() const
{
    if (const auto* row = dynamic_cast<const IControl*>(this))
        row->Invalidate();
}

void MItemContainer::AddItem(const CString& text, UINT key)
{
    MItem item;
    item.key = key;
    item.label = text;
    m_items.push_back(item);
    Repaint();
}

void MItemContainer::RemoveItem(UINT key)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->key == key) {
            m_items.erase(it);
            return;
        }
}

bool MItemContainer::SetItemReadOnly(UINT key, bool readOnly)
{
    MItem* item = Find(key);
    if (!item || item->readOnly == readOnly)
        return false;
    item->readOnly = readOnly;
    Repaint();
    return true;
}

bool MItemContainer::IsItemReadOnly(UINT key) const
{
    const MItem* item = Find(key);
    return item && item->readOnly;
}

void MItemContainer::SetItemLabel(UINT key, const CString& text)
{
    if (MItem* item = Find(key))
        item->label = text;
}

bool MItemContainer::SelectItem(UINT key, bool select)
{
    if (key == kNoItem)
        return false;
    MItem* item = Find(key);
    if (!item || item->readOnly || item->selected == select)
        return false;
    if (m_exclusive && select)
        for (MItem& other : m_items)
            if (other.selected) {
                other.selected = false;
                Repaint();
            }
    item->selected = select;
    Repaint();
    return true;
}

UINT MItemContainer::GetSelectedItems(std::vector<UINT>& keys) const
{
    keys.clear();
    for (const MItem& item : m_items)
        if (item.selected)
            keys.push_back(item.key);
    return UINT(keys.size());
}

bool MItemContainer::Step(bool forward)
{
    const int n = int(m_items.size());
    MItem* last = nullptr;
    MItem* target = nullptr;
    for (int k = 0; k < n && !target; ++k) {
        MItem& item = m_items[size_t(forward ? k : n - 1 - k)];
        if (item.selected)
            last = &item;
        else if (last && !item.readOnly)
            target = &item;
    }
    if (!last || !target)
        return false;
    last->selected = false;
    target->selected = true;
    Repaint();
    return true;
}

int MControlRadio::_GetLineHeight() const
{
    return GetParent()->GetDefaultItemHeight() + 1;
}

int MControlRadio::GetMinHeight() const
{
    return int(Items().size()) * _GetLineHeight();
}

void MControlRadio::Draw(CDC& dc, const MDrawInfo& info) const
{
    MTopicPageBase* page = GetParent();
    const int line = _GetLineHeight(), lead = page->GetLeadingSpace();
    const UINT chosen = const_cast<MControlRadio*>(this)->GetSelectedItem();
    int y = info.rect.top;
    for (const MItem& item : Items()) {
        const int left = info.rect.left + lead;
        RECT box{left, y + 2, left + line, y + line - 2};
        UINT state = DFCS_BUTTONRADIO | DFCS_FLAT;
        if (item.key == chosen)
            state |= DFCS_CHECKED;
        if (item.readOnly)
            state |= DFCS_INACTIVE;
        ::DrawFrameControl(dc.m_hDC, &box, DFC_BUTTON, state);
        RECT text{box.right + lead, y, info.rect.right, y + line};
        ::SetTextColor(dc.m_hDC, item.readOnly ? page->GetReadOnlyColorText() : info.colorText);
        ::DrawTextW(dc.m_hDC, item.label, -1, &text, DT_SINGLELINE | DT_VCENTER);
        y += line;
    }
}

UINT MControlRadio::_GetItemAt(CPoint point) const
{
    MTopicPageBase* page = GetParent();
    CRect cell;
    page->GetRectControl(this, cell);
    const int left = cell.left + page->GetLeadingSpace(), line = _GetLineHeight();
    int y = cell.top;
    for (const MItem& item : Items()) {
        const CRect box(left, y + 2, left + line, y + line - 2);
        if (box.PtInRect(point))
            return item.key;
        y += line;
    }
    return kNoItem;
}

void MControlRadio::OnLButtonDown(UINT, CPoint point)
{
    SelectItem(_GetItemAt(point), true);
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
}

void MControlRadio::OnMouseMove(UINT flags, CPoint point)
{
    if ((flags & MK_LBUTTON) && _IsActive())
        OnLButtonDown(flags, point);
}

bool MControlRadio::TraverseControl(UINT key, bool shift, bool control)
{
    bool moved = false;
    if (key == VK_LEFT || key == VK_UP)
        moved = SelectPreviousItem();
    else if (key == VK_RIGHT || key == VK_DOWN)
        moved = SelectNextItem();
    if (moved) {
        GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
        return true;
    }
    return GetParent()->OnTraverseControls(key, shift, control);
}

} // namespace MControls
