/*
 * Manages which tool pages belong to a docking box, which are tabs or hidden, and which tab is
 * active. Pages enter through Take and leave through Forget, which keep the page's back pointer in
 * step with the box's two lists. The lists hold plain pointers and the box never deletes a page,
 * so each destructor cuts the link to the other side. GetToolBoxInfo and SetToolBoxInfo carry the
 * box's state to and from a profile record; only the former deals with the pages.
 */
#include "ui/controlkit/CDockToolBox.h"

#include <algorithm>

#include "platform/mfc/CDocView.h"
#include "ui/guiframework/IToolsheetManager.h"
#include "ui/guiframework/MGuiProfileRecords.h"

namespace {

// Control ids handed out to boxes made without one.
UINT g_nextDynamicId = 61439;

// Removes the first match and keeps the order of the rest; the result tells callers whether the
// item was in that list.
template <class T>
bool Drop(std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

CDockToolPage::CDockToolPage(const std::wstring& caption) : m_caption(caption)
{
    if (IToolsheetManager* manager = IToolsheetManager::GetInstance())
        manager->RegisterPage(this);
}

CDockToolPage::~CDockToolPage()
{
    // Detached first, so that the box keeps no pointer to a page that is being destroyed.
    if (m_box)
        m_box->DetachPage(this);
    if (m_hWnd)
        DestroyWindow();
}

bool CDockToolPage::CreatePage(CWnd* parent)
{
    // An existing window counts as success, so Take may call this again when a page moves to
    // another box.
    return m_hWnd || CreateEx(0, L"STATIC", m_caption.c_str(), WS_CHILD, CRect(0, 0, kDefMinWidth, 200), parent, 0);
}

CDockToolBox::CDockToolBox(const std::wstring& title)
{
    m_title = title;
}

CDockToolBox::~CDockToolBox()
{
    // The pages may outlive the box; with the pointer cleared, their destructors don't call into
    // it.
    for (CDockToolPage* page : GetAllPages())
        page->m_box = nullptr;
}

namespace {
bool g_tabDragging = true;
} // namespace

void CDockToolBox::SetTabDragging(bool allowed)
{
    g_tabDragging = allowed;
}

bool CDockToolBox::IsTabDragging()
{
    return g_tabDragging;
}

UINT CDockToolBox::GenerateId()
{
    return g_nextDynamicId++;
}

UINT CDockToolBox::GetCurrentDynamicID()
{
    return g_nextDynamicId;
}

void CDockToolBox::SetId(UINT id)
{
    g_nextDynamicId = id;
}

BOOL CDockToolBox::Create(CFrameWnd* frame, UINT, DWORD style, UINT id)
{
    // The comma expression sets the title only after the bar has been created and makes the result
    // TRUE whatever SetWindowText returns.
    return CreateBar(L"STATIC", style, CRect(0, 0, m_width, m_height), frame, id) &&
           (SetWindowText(m_title.c_str()), TRUE);
}

void CDockToolBox::Take(CDockToolPage* page)
{
    // A page is in one box at a time. The old box must let go before m_box is set, because Forget
    // resets that pointer to null.
    if (page->m_box && page->m_box != this)
        page->m_box->Forget(page);
    page->m_box = this;
    if (m_hWnd)
        page->CreatePage(this);
}

void CDockToolBox::Forget(CDockToolPage* page)
{
    Drop(m_tabs, page);
    Drop(m_hidden, page);
    // Done after the page is out of the lists, so back() can't return the page that is leaving.
    // The last remaining tab takes over, or none.
    if (m_active == page)
        m_active = m_tabs.empty() ? nullptr : m_tabs.back();
    page->m_box = nullptr;
}

void CDockToolBox::AddPage(CDockToolPage* page)
{
    InsertPage(int(m_tabs.size()), page, false);
}

void CDockToolBox::InsertPage(int index, CDockToolPage* page, bool activate)
{
    // A page already in this box is left alone, hidden or not; ShowPage is what brings a hidden
    // one back.
    if (!page || IsPageVisible(page) >= 0)
        return;
    Take(page);
    // With two tabs, index 9 becomes 2 and the page is appended; a negative index puts it first.
    index = std::clamp(index, 0, int(m_tabs.size()));
    m_tabs.insert(m_tabs.begin() + index, page);
    if (activate || !m_active)
        m_active = page;
}

void CDockToolBox::RemovePage(int index, bool destroy, bool)
{
    if (index < 0 || index >= int(m_tabs.size()))
        return;
    CDockToolPage* page = m_tabs[size_t(index)];
    Forget(page);
    if (destroy && page->m_hWnd)
        page->DestroyWindow();
}

void CDockToolBox::RemoveAllPages(bool destroy)
{
    // GetAllPages returns a copy, so Forget can erase from both lists during the loop.
    for (CDockToolPage* page : GetAllPages()) {
        Forget(page);
        if (destroy && page->m_hWnd)
            page->DestroyWindow();
    }
    m_active = nullptr;
}

void CDockToolBox::ShowPage(CDockToolPage* page, bool activate)
{
    if (!page || page->m_box != this)
        return;
    // Only a page that was really hidden is appended, so a page already shown isn't added twice,
    // though it can still be activated.
    if (Drop(m_hidden, page))
        m_tabs.push_back(page);
    if (activate || !m_active)
        m_active = page;
}

void CDockToolBox::HidePage(CDockToolPage* page)
{
    if (!page || !Drop(m_tabs, page))
        return;
    m_hidden.push_back(page);
    // Here the first remaining tab becomes active, whereas Forget picks the last.
    if (m_active == page)
        m_active = m_tabs.empty() ? nullptr : m_tabs.front();
}

int CDockToolBox::IsPageVisible(const CDockToolPage* page) const
{
    if (std::find(m_tabs.begin(), m_tabs.end(), page) != m_tabs.end())
        return 1;
    return std::find(m_hidden.begin(), m_hidden.end(), page) != m_hidden.end() ? 0 : -1;
}

void CDockToolBox::Activate(CDockToolPage* page)
{
    if (IsPageVisible(page) == 1)
        m_active = page;
}

void CDockToolBox::Activate(int index)
{
    if (index < 0 || m_tabs.empty())
        return;
    // With three tabs, index 5 selects the tab at index 2.
    m_active = m_tabs[size_t(std::min(index, int(m_tabs.size()) - 1))];
}

int CDockToolBox::GetNumberOfPages(bool shownOnly) const
{
    return int(m_tabs.size() + (shownOnly ? 0 : m_hidden.size()));
}

int CDockToolBox::GetCurSel() const
{
    auto it = std::find(m_tabs.begin(), m_tabs.end(), m_active);
    return it == m_tabs.end() ? -1 : int(it - m_tabs.begin());
}

std::vector<CDockToolPage*> CDockToolBox::GetAllPages() const
{
    std::vector<CDockToolPage*> all = m_tabs;
    all.insert(all.end(), m_hidden.begin(), m_hidden.end());
    return all;
}

void CDockToolBox::GetToolBoxInfo(MGuiProfileToolbox* record) const
{
    if (!record)
        return;
    record->ClearToolsheets();
    uint32_t position = 0;
    for (CDockToolPage* page : GetAllPages()) {
        auto* sheet = new MGuiProfileToolsheet(page->GetCaption(), IsPageVisible(page) == 1);
        // Positions run on through the hidden pages: two tabs and one hidden page get 0, 1 and 2.
        sheet->m_tabPosition = position++;
        record->AddToolsheet(sheet);
    }
    record->m_minimized = m_minimized ? 1 : 0;
    record->m_pushpin = m_pinned ? 1 : 0;
    record->m_toolboxId = m_hWnd ? uint32_t(GetDlgCtrlID()) & 0xFFFF : 0;
    // Without an active tab GetCurSel gives -1, which is recorded as 0 because the field is
    // unsigned.
    record->m_activeTab = uint32_t(std::max(GetCurSel(), 0));
    record->m_height = m_height;
    record->m_width = m_width;
    CString text;
    if (m_hWnd)
        GetWindowText(text);
    record->m_caption = text.GetString();
}

void CDockToolBox::SetToolBoxInfo(const MGuiProfileToolbox* record)
{
    if (!record)
        return;
    m_minimized = record->m_minimized == 1;
    m_pinned = record->m_pushpin == 1;
    m_title = record->GetCaption();
    if (m_hWnd)
        SetWindowText(m_title.c_str());
    // A width or height of 0 or less in the record keeps the box's present size.
    if (record->m_width > 0)
        m_width = record->m_width;
    if (record->m_height > 0)
        m_height = record->m_height;
}
