#include "dyndialog/preferences/CDlgPreferences.h"

#include <algorithm>

#include "platform/win/controls/CommCtrl.h"

namespace {

const CSize kMargin(2, 2);
const EGridPosition kFill = GP_HFILL | GP_VFILL;

} // namespace

BEGIN_MESSAGE_MAP(CDlgPreferences, CDialogDynamic)
ON_WM_SIZE()
ON_NOTIFY(TVN_SELCHANGINGW, CDlgPreferences::kTree, OnTreeSelChangingMapped)
ON_NOTIFY(TVN_ITEMEXPANDEDW, CDlgPreferences::kTree, OnExpandMapped)
END_MESSAGE_MAP()

CDlgPreferences::CDlgPreferences(const wchar_t* title, CWnd* parent) : CDialogDynamic(title, parent)
{
    SetDialogStyle(CDialogDynamicLayout::kLayoutStyle);
}

CDlgPreferences::~CDlgPreferences()
{
    for (CPreferencesPageInfo* record : m_pages) {
        delete record->m_page;
        delete record;
    }
}

void CDlgPreferences::AddPage(const wchar_t* name, IPreferencesPage* page)
{
    AddPage(name, page, name, nullptr);
}

void CDlgPreferences::AddPage(const wchar_t* name, IPreferencesPage* page, const wchar_t* parentKey)
{
    AddPage(name, page, name, parentKey);
}

void CDlgPreferences::AddPage(const wchar_t* label, IPreferencesPage* page, const wchar_t* key,
                              const wchar_t* parentKey)
{
    auto* record = new CPreferencesPageInfo;
    record->m_key = key ? key : L"";
    record->m_parentKey = parentKey ? parentKey : L"";
    record->m_label = label ? label : L"";
    record->m_page = page;
    m_pages.push_back(record);
}

bool CDlgPreferences::CreateImageList(UINT bitmapId, UINT imageWidth, COLORREF mask)
{
    return m_images.Create(bitmapId, static_cast<int>(imageWidth), 4, mask) != FALSE;
}

BOOL CDlgPreferences::OnInitDialog()
{
    // So that the keyboard reaches into the page dialogs.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    const BOOL result = CDialogDynamic::OnInitDialog();
    MoveWindow(0, 0, 675, 440, FALSE);
    _SetApplicationIcon();

    CGridItem* main = _InitControlsCreate();
    CRect area;
    GetClientRect(&area);
    area.DeflateRect(2, 2);
    CGridItem* treeColumn = m_layout.AddColumn(main, m_treeWidth, 0.0f, kMargin);
    // Folders show their expand boxes: a click opens them, not only a double click or Right.
    const DWORD style = WS_CHILD | WS_BORDER | WS_TABSTOP | TVS_TRACKSELECT | TVS_HASBUTTONS | TVS_HASLINES |
                        TVS_LINESATROOT | (m_singleExpand ? TVS_SINGLEEXPAND : 0);
    m_tree.Create(style, CRect(0, 0, m_treeWidth, 100), this, kTree);
    m_tree.ShowWindow(SW_SHOW);
    m_tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images.m_hImageList));
    if (treeColumn)
        treeColumn->AddControl(m_tree.GetSafeHwnd(), kFill);
    m_pageCell = m_layout.AddColumn(main, 50, 100.0f, kMargin);

    _InitControlsAdd(main);
    m_grip.Create(this);
    _InitPages();

    m_layout.GetRoot()->m_rect = area;
    m_layout.Resize();
    CenterWindow();
    _AssignImages();
    if (!_RestorePageByPath(m_startPage))
        if (HTREEITEM first = m_tree.GetRootItem())
            m_tree.SelectItem(first);
    return result;
}

CGridItem* CDlgPreferences::_InitControlsCreate()
{
    const DWORD style = WS_CHILD | WS_TABSTOP;
    m_ok.Create(L"Ok", style, CRect(0, 0, 100, 100), this, IDOK);
    m_cancel.Create(L"Cancel", style, CRect(0, 0, 100, 100), this, IDCANCEL);
    for (CButton* button : {&m_ok, &m_cancel}) {
        button->SetFont(GetFont(), FALSE);
        button->ShowWindow(SW_SHOW);
    }
    CGridItem* root = m_layout.GetRoot();
    if (root->m_children.empty())
        root->m_row = true;
    CSize margin = kMargin;
    return root->AddSibling(true, 0, 100.0f, margin, nullptr);
}

void CDlgPreferences::_InitControlsAdd(CGridItem*)
{
    CSize margin = kMargin;
    CGridItem* row = m_layout.GetRoot()->AddSibling(true, 30, 0.0f, margin, nullptr);
    m_layout.AddColumn(row, 10, 0.0f, kMargin);
    m_layout.AddColumn(row, 0, 50.0f, kMargin)->AddControl(m_ok.GetSafeHwnd(), kFill);
    m_layout.AddColumn(row, 0, 50.0f, kMargin)->AddControl(m_cancel.GetSafeHwnd(), kFill);
    m_layout.AddColumn(row, 10, 0.0f, kMargin);
}

void CDlgPreferences::_InitPages()
{
    for (CPreferencesPageInfo* record : m_pages) {
        if (record->m_parentKey.IsEmpty()) {
            HTREEITEM item = m_tree.InsertItem(record->m_label, TVI_ROOT, TVI_LAST);
            m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(record));
            continue;
        }
        for (HTREEITEM top = m_tree.GetRootItem(); top; top = m_tree.GetNextSiblingItem(top))
            if (_FindParentAndInsertItem(top, record))
                break;
    }
}

CDlgPreferences::CPreferencesPageInfo* CDlgPreferences::_Record(HTREEITEM item) const
{
    return item ? reinterpret_cast<CPreferencesPageInfo*>(m_tree.GetItemData(item)) : nullptr;
}

bool CDlgPreferences::_FindParentAndInsertItem(HTREEITEM item, CPreferencesPageInfo* record)
{
    const CPreferencesPageInfo* here = _Record(item);
    if (here && here->m_key == record->m_parentKey) {
        HTREEITEM child = m_tree.InsertItem(record->m_label, item, TVI_LAST);
        m_tree.SetItemData(child, reinterpret_cast<DWORD_PTR>(record));
        if (m_expandOnInsert)
            m_tree.Expand(item, TVE_EXPAND);
        return true;
    }
    for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
        if (_FindParentAndInsertItem(child, record))
            return true;
    return false;
}

bool CDlgPreferences::_ActivatePage(CPreferencesPageInfo* record)
{
    if (!record || !record->m_page)
        return false;
    if (m_activePage) {
        if (!m_activePage->Deactivate())
            return false;
        m_activePage->ShowPageWindow(SW_HIDE);
    }
    IPreferencesPage* page = record->m_page;
    m_activePage = page;
    if (std::find(m_created.begin(), m_created.end(), page) == m_created.end()) {
        CRect area;
        GetClientRect(&area);
        area.DeflateRect(2, 2);
        page->CreatePageWindow(this, &area);
        m_created.push_back(page);
    }
    // A page's window joins the cell once; pages shown again are already there.
    HWND window = page->GetPageSafeHwnd();
    if (m_pageCell && window && !m_pageCell->FindGridItem(window))
        m_pageCell->AddControl(window, kFill);
    m_layout.PositionControls();
    page->ShowPageWindow(SW_SHOW);
    return page->Activate();
}

void CDlgPreferences::OnTreeSelChanging(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    HTREEITEM item = change->itemNew.hItem ? change->itemNew.hItem : change->itemOld.hItem;
    CPreferencesPageInfo* record = _Record(item);
    _ActivatePage(record);
    if (record && record->m_page == m_activePage)
        return;
    *result = 1;
    CWnd* focus = CWnd::GetFocus();
    PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus ? focus->GetSafeHwnd() : nullptr), TRUE);
}

void CDlgPreferences::OnTreeClicked(NMHDR*, LRESULT* result)
{
    *result = 1;
}

void CDlgPreferences::OnExpand(NMHDR*, LRESULT*)
{
    _AssignImages();
}

void CDlgPreferences::OnOK()
{
    if (m_activePage && !m_activePage->Apply())
        return;
    m_startPage = _GetFullPath(m_tree.GetSelectedItem());
    CDialogDynamic::OnOK();
}

IPreferencesPage* CDlgPreferences::_FindPage(const CString& key) const
{
    for (const CPreferencesPageInfo* record : m_pages)
        if (record->m_key == key)
            return record->m_page;
    return nullptr;
}

HTREEITEM CDlgPreferences::_FindItemByTextLabel(const wchar_t* text, HTREEITEM start)
{
    for (HTREEITEM item = start ? start : m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        if (m_tree.GetItemText(item) == text)
            return item;
        if (HTREEITEM child = m_tree.GetChildItem(item))
            if (HTREEITEM found = _FindItemByTextLabel(text, child))
                return found;
    }
    return nullptr;
}

HTREEITEM CDlgPreferences::_FindChildItem(HTREEITEM parent, const CString& text)
{
    for (HTREEITEM item = parent ? m_tree.GetChildItem(parent) : m_tree.GetRootItem(); item;
         item = m_tree.GetNextSiblingItem(item))
        if (m_tree.GetItemText(item) == text)
            return item;
    return nullptr;
}

bool CDlgPreferences::_RestorePageByPath(const CString& path)
{
    if (path.IsEmpty())
        return false;
    HTREEITEM found = nullptr;
    const std::wstring text = path.GetString();
    if (text[0] == L'\\') {
        size_t at = 1;
        do {
            const size_t end = text.find(L'\\', at);
            const std::wstring part = text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
            found = _FindChildItem(found, CString(part.c_str()));
            if (!found)
                return false;
            at = end == std::wstring::npos ? std::wstring::npos : end + 1;
        } while (at != std::wstring::npos);
    } else {
        found = _FindItemByTextLabel(text.c_str(), nullptr);
    }
    if (!found)
        return false;
    m_tree.SelectItem(found);
    return true;
}

CString CDlgPreferences::_GetFullPath(HTREEITEM item)
{
    CString path;
    for (; item; item = m_tree.GetParentItem(item))
        path = L"\\" + m_tree.GetItemText(item) + path;
    return path;
}

void CDlgPreferences::_AssignImages()
{
    for (HTREEITEM item = m_tree.GetFirstVisibleItem(); item; item = m_tree.GetNextVisibleItem(item)) {
        if (m_tree.ItemHasChildren(item)) {
            const int image = (m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) ? 1 : 0;
            m_tree.SetItemImage(item, image, image);
        } else {
            m_tree.SetItemImage(item, 2, 3);
        }
    }
}

void CDlgPreferences::OnSize(UINT type, int cx, int cy)
{
    CDialogDynamic::OnSize(type, cx, cy);
    if (!m_tree.GetSafeHwnd())
        return;
    _FitLayout(m_layout, 2);
    m_grip.NewParentSize();
}
