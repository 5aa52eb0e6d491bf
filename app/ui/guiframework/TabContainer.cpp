#include "ui/guiframework/TabContainer.h"

#include <algorithm>

#include "guicontrols/skin/CSkinner.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace {
constexpr int kTabMargin = 16;
constexpr int kTabGap = 2;
constexpr int kMinTabWidth = 40;
} // namespace

void CTabContainerBase::AddEntry(const std::wstring& caption, const std::wstring& key)
{
    m_entries.push_back(TabEntry{caption, key, RECT{}, true});
}

int CTabContainerBase::FindIndex(const std::wstring& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == key)
            return int(i);
    return -1;
}

bool CTabContainerBase::SetActive(const std::wstring& key)
{
    const int index = FindIndex(key);
    if (index < 0)
        return false;
    m_active = index;
    return true;
}

void CTabContainerBase::Layout(const RECT& rect)
{
    m_rect = rect;
    HDC screen = ::GetDC(nullptr);
    const HGDIOBJ previous = screen ? ::SelectObject(screen, ::GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    int x = rect.left + kTabGap;
    for (TabEntry& entry : m_entries) {
        SIZE extent{};
        if (!screen ||
            !::GetTextExtentPoint32W(screen, entry.caption.c_str(), int(entry.caption.size()), &extent))
            extent.cx = LONG(entry.caption.size()) * 7;
        const int width = std::max(kMinTabWidth, int(extent.cx) + kTabMargin);
        entry.rect = RECT{x, rect.top + kTabGap, x + width, rect.bottom};
        x += width + kTabGap;
    }
    if (screen) {
        if (previous)
            ::SelectObject(screen, previous);
        ::ReleaseDC(nullptr, screen);
    }
}

void CTabContainerBase::Paint(CDC* dc, CSkinner& skin) const
{
    if (!dc || !m_visible)
        return;
    const HGDIOBJ previousFont = ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc->SetTextColor(skin.GetColorWindowText());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TabEntry& entry = m_entries[i];
        if (entry.rect.right <= entry.rect.left)
            continue;
        const CRect rect(entry.rect);
        const bool selected = int(i) == m_active;
        skin.DrawTabLikeButton(dc, rect, selected, false, selected ? skin.GetColorWindow() : COLORREF(0));
        RECT text = entry.rect;
        ::DrawTextW(dc->GetSafeHdc(), entry.caption.c_str(), int(entry.caption.size()), &text,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SetTextColor(previousColour);
    dc->SetBkMode(previousMode);
    if (previousFont)
        ::SelectObject(dc->GetSafeHdc(), previousFont);
}

std::wstring CTabContainerBase::HitTest(POINT point) const
{
    for (const TabEntry& entry : m_entries)
        if (point.x >= entry.rect.left && point.x < entry.rect.right && point.y >= entry.rect.top &&
            point.y < entry.rect.bottom)
            return entry.key;
    return {};
}
