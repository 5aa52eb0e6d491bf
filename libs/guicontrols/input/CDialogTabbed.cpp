/*
 * Runs a dialog whose template is built in memory and whose pages are dialogs of their own,
 * switched by a tab control. DoModal builds the template and enters the modal loop; OnInitDialog
 * creates the buttons and the tab control, Init creates and centres the pages, and the dialog is
 * then resized round the result. Pages must be added before DoModal, because Init makes the tabs
 * once. The tab index doubles as the index into the page list. OK and Apply both go through
 * UpdateAllPages, which brings a refusing page to the front.
 */
#include "guicontrols/input/CDialogTabbed.h"

#include <algorithm>

#include "common/strings/ResStringHooks.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Window.h"

namespace {

// 139 would name the language in a language library, which is asked first.
constexpr UINT kTextOk = 9001;
constexpr UINT kTextCancel = 140;
constexpr UINT kTextApply = 397;

// The face is kept as a copy: a caller's text need not outlive the call.
std::wstring& FontName()
{
    static std::wstring name = L"MS Shell Dlg(8)";
    return name;
}

// Low byte first, as a dialog template in memory needs it: 0x1234 is stored as 34 12.
void PutWord(std::vector<BYTE>& bytes, uint32_t value)
{
    bytes.push_back(static_cast<BYTE>(value));
    bytes.push_back(static_cast<BYTE>(value >> 8));
}

// Low word first, so that together with PutWord 0x12345678 becomes 78 56 34 12.
void PutDword(std::vector<BYTE>& bytes, uint32_t value)
{
    PutWord(bytes, value & 0xFFFF);
    PutWord(bytes, value >> 16);
}

CString Text(UINT id)
{
    CString text;
    HvnResLoadStringEx(text, id);
    return text;
}

} // namespace

// --- tab control ---

BEGIN_MESSAGE_MAP(CTabCtrlEx, CTabCtrl)
ON_NOTIFY_REFLECT(TCN_SELCHANGING, OnSelChanging)
ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

bool CTabCtrlEx::AddPage(CTabPageBase* page)
{
    m_pages.push_back(page);
    return true;
}

CTabPageBase* CTabCtrlEx::GetPageAt(int index) const
{
    // GetCurSel gives -1 without a selection, so a negative index must end as null and not reach
    // the vector.
    return index >= 0 && index < GetNumPages() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

bool CTabCtrlEx::SetActivePage(CTabPageBase* page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return false;
    // A selection set by message raises no TCN_SELCHANGING or TCN_SELCHANGE, so neither page hook
    // runs here.
    SetCurSel(static_cast<int>(it - m_pages.begin()));
    return true;
}

void CTabCtrlEx::Show(CTabPageBase* page, bool show)
{
    if (page && page->m_hWnd)
        page->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

bool CTabCtrlEx::UpdateAllPages(bool save)
{
    bool all = true;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->UpdatePageData(save))
            continue;
        // Hidden before the selection moves, because afterwards GetCurrentPage would already name
        // the failing page. SetCurSel sends no notifications, so activating and showing are done
        // by hand. When pages 1 and 3 refuse, page 1 is shown first and then replaced by page 3.
        Show(GetCurrentPage(), false);
        SetCurSel(static_cast<int>(i));
        m_pages[i]->ActivatePage();
        Show(m_pages[i], true);
        all = false;
    }
    return all;
}

bool CTabCtrlEx::Init()
{
    CWnd* parent = GetParent();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CTabPageBase* page = m_pages[i];
        // A page that made its window itself is taken as it is; the others are created from their
        // template here.
        if (!page->m_hWnd)
            page->Create(page->m_lpszTemplateName, parent);
        if (!page->m_hWnd)
            continue;
        CString title;
        page->GetWindowText(title);
        // The caption has done its work as the text of the tab, so the page gives it up.
        page->ModifyStyle(WS_CAPTION, 0);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(title));
        InsertItem(static_cast<int>(i), &item);
    }
    CRect display(0, 0, 0, 0);
    for (CTabPageBase* page : m_pages) {
        if (!page->m_hWnd)
            continue;
        CRect client;
        page->GetClientRect(&client);
        display.right = std::max(display.right, client.Width());
        display.bottom = std::max(display.bottom, client.Height());
    }
    // TRUE converts from display area to whole control, adding the tab row and borders to the
    // largest page. The left and top edges become negative by this, so the width and height are
    // used below, not the right and bottom.
    AdjustRect(TRUE, &display);
    SetWindowPos(nullptr, 0, 0, display.Width(), display.Height(), SWP_NOMOVE | SWP_NOZORDER);
    if (m_pages.empty())
        return false;
    CRect area;
    GetWindowRect(&area);
    // The pages share the tab control's parent, so its screen rectangle is turned into that
    // parent's coordinates before it is shrunk to the display area.
    if (parent)
        parent->ScreenToClient(&area);
    AdjustRect(FALSE, &area);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CTabPageBase* page = m_pages[i];
        if (!page->m_hWnd)
            continue;
        CRect r;
        page->GetWindowRect(&r);
        // A page 200 wide in an area 300 wide starts 50 to the right of the area's left edge.
        page->SetWindowPos(nullptr, area.left + (area.Width() - r.Width()) / 2,
                           area.top + (area.Height() - r.Height()) / 2, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        Show(page, i == 0);
    }
    m_pages.front()->ActivatePage();
    return true;
}

void CTabCtrlEx::OnSelChanging(NMHDR*, LRESULT* result)
{
    // The selection has not moved yet, so this is the page being left. Result 1 makes the tab
    // control refuse the change, and the page stays visible; otherwise it must be hidden now, as
    // OnSelChange sees only the new page.
    CTabPageBase* page = GetCurrentPage();
    if (page && !page->DeactivatePage()) {
        *result = 1;
        return;
    }
    Show(page, false);
    *result = 0;
}

void CTabCtrlEx::OnSelChange(NMHDR*, LRESULT* result)
{
    // By now the selection names the new page. It is activated before it is shown, so work done in
    // ActivatePage happens while it is still hidden.
    if (CTabPageBase* page = GetCurrentPage()) {
        page->ActivatePage();
        Show(page, true);
    }
    *result = 0;
}

// --- tabbed dialog ---

WORD CDialogTabbed::mg_font_size = 8;

BEGIN_MESSAGE_MAP(CDialogTabbed, CDialog)
ON_BN_CLICKED(CDialogTabbed::kApplyId, OnButtonApply)
END_MESSAGE_MAP()

CDialogTabbed::CDialogTabbed(const wchar_t* title, CWnd*, int buttonMode) : m_buttonMode(buttonMode), m_title(title) {}

CDialogTabbed::~CDialogTabbed() = default;

void CDialogTabbed::SetDefaultFont(const wchar_t* faceName, WORD pointSize)
{
    // A null face becomes an empty name. An open dialog keeps its font, as the values are read
    // when the next template is built.
    FontName() = faceName ? faceName : L"";
    mg_font_size = pointSize;
}

const wchar_t* CDialogTabbed::GetDefaultFontName()
{
    return FontName().c_str();
}

// Writes a DLGTEMPLATE and the variable parts behind it, in the fixed order menu, class, title,
// font. The header takes 18 bytes, the three empty parts 6, the point size 2 and the face's
// terminator 2, which makes 28. The 15 characters of "MS Shell Dlg(8)" add 30, so the initial font
// gives 58 bytes.
std::vector<BYTE> CDialogTabbed::BuildTemplate()
{
    const std::wstring& face = FontName();
    std::vector<BYTE> bytes;
    bytes.reserve(28 + 2 * face.size());
    PutDword(bytes, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME);
    PutDword(bytes, 0); // extended style
    PutWord(bytes, 0);  // no items
    PutWord(bytes, 0);  // x
    PutWord(bytes, 0);  // y
    // A provisional size in dialog units: _InitControls fits the window to the tab control later.
    PutWord(bytes, 280);
    PutWord(bytes, 160);
    PutWord(bytes, 0); // no menu
    PutWord(bytes, 0); // the standard class
    PutWord(bytes, 0); // no title
    PutWord(bytes, mg_font_size);
    for (wchar_t c : face) // UTF-16: faces outside the basic plane are not dialog fonts
        PutWord(bytes, static_cast<uint32_t>(c) <= 0xFFFF ? static_cast<uint32_t>(c) : L'?');
    PutWord(bytes, 0);
    return bytes;
}

INT_PTR CDialogTabbed::DoModal()
{
    const std::vector<BYTE> bytes = BuildTemplate();
    const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    // Without memory the caller gets the same result as from a cancelled dialog.
    if (!block)
        return IDCANCEL;
    void* memory = ::GlobalLock(block);
    if (!memory) {
        ::GlobalFree(block);
        return IDCANCEL;
    }
    std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(memory));
    // The base class is given the locked address itself, so the block must stay locked and
    // allocated until the modal loop has returned.
    InitModalIndirect(static_cast<const DLGTEMPLATE*>(memory), nullptr);
    const INT_PTR result = CDialog::DoModal();
    // The block is freed next, and the member must not go on pointing into it.
    m_lpDialogTemplate = nullptr;
    ::GlobalUnlock(block);
    ::GlobalFree(block);
    return result;
}

BOOL CDialogTabbed::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title ? m_title : L"");
    _InitControls();
    return TRUE;
}

void CDialogTabbed::_InitControls()
{
    // 50 by 14 dialog units is the usual size of a push button; mapped to pixels it follows the
    // dialog's font, and the gap is half the height.
    CRect unit(0, 0, 50, 14);
    MapDialogRect(&unit);
    const int h = unit.Height(), g = h / 2, w = unit.Width();
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_ok.Create(Text(kTextOk), buttonStyle, CRect(0, 0, w, h), this, IDOK);
    m_cancel.Create(Text(kTextCancel), buttonStyle, CRect(0, 0, w, h), this, IDCANCEL);
    if (m_buttonMode == 1)
        m_apply.Create(Text(kTextApply), buttonStyle, CRect(0, 0, w, h), this, kApplyId);
    m_tab.Create(m_tabStyle | WS_CHILD, CRect(0, 0, 100, 100), this, kTabId);
    // Just the position set here lasts: Init replaces the size with one that fits the largest page
    // and leaves the corner where it is.
    if (m_tabStyle & TCS_MULTILINE) {
        CRect client;
        GetClientRect(&client);
        m_tab.AdjustRect(FALSE, &client);
        m_tab.MoveWindow(&client);
    } else {
        m_tab.MoveWindow(g, g, 100, 100);
    }
    m_tab.Init();
    m_tab.ShowWindow(SW_SHOW);

    CRect dialog, tab;
    GetWindowRect(&dialog);
    m_tab.GetWindowRect(&tab);
    // The right margin repeats the left one. The two button heights below the tab hold the gap,
    // the button and the rest: with h 24 that is 12, 24 and 12 down to the window's edge.
    const int right = tab.right + (tab.left - dialog.left);
    const int bottom = tab.bottom + 2 * h;
    SetWindowPos(nullptr, 0, 0, right - dialog.left, bottom - dialog.top, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(&dialog);
    const int d = dialog.Width();
    // Room is reckoned for three buttons even without Apply. With w 80 and g 12 the limit is 276,
    // so a dialog 250 wide gets buttons of 75.
    const int b = d < 3 * (w + g) ? static_cast<int>(d / 3.33) : w;

    CRect tabInDialog = tab;
    ScreenToClient(&tabInDialog);
    const int top = tabInDialog.bottom + g;
    int x = tabInDialog.right;
    // Placed from the tab's right edge leftwards, which gives OK, Cancel, Apply on screen. Without
    // Apply there is no window, and Cancel takes the outer place.
    for (CButton* button : {&m_apply, &m_cancel, &m_ok}) {
        if (!button->m_hWnd)
            continue;
        x -= b;
        button->MoveWindow(x, top, b, h);
        x -= g;
    }
    // Controls created in code do not receive the dialog's font as template items do.
    CFont* font = GetFont();
    for (CWnd* child : {static_cast<CWnd*>(&m_ok), static_cast<CWnd*>(&m_cancel), static_cast<CWnd*>(&m_apply),
                        static_cast<CWnd*>(&m_tab)})
        if (child->m_hWnd)
            child->SetFont(font);
}

void CDialogTabbed::OnOK()
{
    // One refusing page keeps the dialog open with that page in front.
    if (m_tab.UpdateAllPages(true))
        CDialog::OnOK();
}

void CDialogTabbed::OnButtonApply()
{
    // The result is not needed, as the dialog stays open either way and a refusing page is already
    // in front.
    m_tab.UpdateAllPages(true);
}
