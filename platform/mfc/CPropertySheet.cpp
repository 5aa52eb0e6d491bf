#include "platform/mfc/CPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

namespace {

void PutWord(std::vector<unsigned char>& out, uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// UTF-16 with its terminator, as templates keep their texts (no character here needs a
// surrogate pair: the caption is cut at the first one).
void PutText(std::vector<unsigned char>& out, const std::wstring& text)
{
    for (wchar_t c : text) {
        if (uint32_t(c) > 0xFFFF)
            break;
        PutWord(out, uint16_t(c));
    }
    PutWord(out, 0);
}

} // namespace

// ------------------------------------------------------------------ page

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId, nullptr), m_templateId(templateId) {}

BOOL CPropertyPage::OnSetActive()
{
    UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnWizardFinish() { return OnKillActive(); }

void CPropertyPage::OnOK()
{
    if (m_sheet)
        m_sheet->PressButton((m_sheet->GetWizardButtons() & PSWIZB_FINISH) ? ID_WIZFINISH : ID_WIZNEXT);
}

void CPropertyPage::OnCancel()
{
    if (m_sheet)
        m_sheet->PressButton(IDCANCEL);
}

// ------------------------------------------------------------------ sheet

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent) : CDialog(), m_caption(caption ? caption : L"")
{
    m_pParentWnd = parent;
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    page->m_sheet = this;
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

BOOL CPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return FALSE;
    if (!GetSafeHwnd()) {
        m_active = index;
        return TRUE;
    }
    return ShowPage(index) ? TRUE : FALSE;
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_pages.empty())
        return -1;
    // A template without items: the pages and the buttons are made when the sheet opens.
    m_template.clear();
    const DWORD style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    for (DWORD v : {style, DWORD(0)}) {
        PutWord(m_template, uint16_t(v & 0xFFFF));
        PutWord(m_template, uint16_t(v >> 16));
    }
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(200), uint16_t(100)})
        PutWord(m_template, v);
    PutWord(m_template, 0); // no menu
    PutWord(m_template, 0); // the dialog class
    PutText(m_template, m_caption);
    PutWord(m_template, 8);
    PutText(m_template, L"MS Shell Dlg");
    m_lpDialogTemplate = m_template.data();
    m_hDialogTemplate = nullptr;
    m_lpszTemplateName = nullptr;
    return CDialog::DoModal();
}

BOOL CPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (CPropertyPage* page : m_pages) {
        page->m_sheet = this;
        if (!page->GetSafeHwnd())
            page->Create(page->GetTemplateId(), this);
        if (page->GetSafeHwnd())
            page->ShowWindow(SW_HIDE);
    }
    const HFONT font = HFONT(SendMessage(WM_GETFONT, 0, 0));
    const struct {
        int id;
        const wchar_t* text;
    } buttons[] = {{ID_WIZBACK, L"< Back"}, {ID_WIZNEXT, L"Next >"}, {ID_WIZFINISH, L"Finish"}, {IDCANCEL, L"Cancel"}};
    for (const auto& b : buttons) {
        HWND button = ::CreateWindowExW(0, L"BUTTON", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                        kButtonWidth, kButtonHeight, m_hWnd, reinterpret_cast<HMENU>(intptr_t(b.id)),
                                        nullptr, nullptr);
        if (button && font)
            ::SendMessageW(button, WM_SETFONT, WPARAM(font), FALSE);
    }
    Layout();
    const int first = m_active;
    m_active = -1;
    if (!ShowPage(first))
        ShowPage(0);
    SetWizardButtons(m_buttons);
    return TRUE;
}

void CPropertySheet::Layout()
{
    int width = 0, height = 0;
    for (CPropertyPage* page : m_pages) {
        if (!page->GetSafeHwnd())
            continue;
        RECT r{};
        ::GetWindowRect(page->m_hWnd, &r);
        width = std::max(width, int(r.right - r.left));
        height = std::max(height, int(r.bottom - r.top));
    }
    width = std::max(width, 4 * (kButtonWidth + kMargin));
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd())
            ::SetWindowPos(page->m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    const int top = height + kMargin;
    // Back and Next (or Finish, in the same place) side by side, Cancel right of them.
    const int cancelLeft = width - kMargin - kButtonWidth;
    const int nextLeft = cancelLeft - kMargin - kButtonWidth;
    const int backLeft = nextLeft - kButtonWidth;
    const struct {
        int id, left;
    } places[] = {{ID_WIZBACK, backLeft}, {ID_WIZNEXT, nextLeft}, {ID_WIZFINISH, nextLeft}, {IDCANCEL, cancelLeft}};
    for (const auto& p : places)
        if (HWND button = ::GetDlgItem(m_hWnd, p.id))
            ::SetWindowPos(button, nullptr, p.left, top, kButtonWidth, kButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT window{}, client{};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    const int frameX = int((window.right - window.left) - (client.right - client.left));
    const int frameY = int((window.bottom - window.top) - (client.bottom - client.top));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width + frameX, top + kButtonHeight + kMargin + frameY,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CPropertySheet::ShowPage(int index)
{
    CPropertyPage* next = GetPage(index);
    if (!next || !next->GetSafeHwnd() || !next->OnSetActive())
        return false;
    if (CPropertyPage* old = GetPage(m_active); old && old != next && old->GetSafeHwnd())
        old->ShowWindow(SW_HIDE);
    m_active = index;
    next->ShowWindow(SW_SHOW);
    return true;
}

void CPropertySheet::SetWizardButtons(DWORD flags)
{
    m_buttons = flags;
    if (!GetSafeHwnd())
        return;
    const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK))
        ::EnableWindow(back, (flags & PSWIZB_BACK) ? TRUE : FALSE);
    if (HWND next = ::GetDlgItem(m_hWnd, ID_WIZNEXT)) {
        ::ShowWindow(next, finish ? SW_HIDE : SW_SHOW);
        ::EnableWindow(next, (flags & PSWIZB_NEXT) ? TRUE : FALSE);
    }
    if (HWND done = ::GetDlgItem(m_hWnd, ID_WIZFINISH)) {
        ::ShowWindow(done, finish ? SW_SHOW : SW_HIDE);
        ::EnableWindow(done, (flags & PSWIZB_FINISH) ? TRUE : FALSE);
    }
}

BOOL CPropertySheet::PressButton(int button)
{
    if (!GetSafeHwnd())
        return FALSE;
    CPropertyPage* page = GetActivePage();
    switch (button) {
    case ID_WIZBACK:
        if (!(m_buttons & PSWIZB_BACK) || !page || page->OnWizardBack() != 0)
            return FALSE;
        return ShowPage(m_active - 1) ? TRUE : FALSE;
    case ID_WIZNEXT:
        if (!(m_buttons & PSWIZB_NEXT) || (m_buttons & PSWIZB_FINISH) || !page || !page->OnKillActive() ||
            page->OnWizardNext() != 0)
            return FALSE;
        return ShowPage(m_active + 1) ? TRUE : FALSE;
    case ID_WIZFINISH:
        if (!(m_buttons & PSWIZB_FINISH) || !page || !page->OnWizardFinish())
            return FALSE;
        EndDialog(ID_WIZFINISH);
        return TRUE;
    case IDCANCEL:
        if (page && !page->OnQueryCancel())
            return FALSE;
        EndDialog(IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = int(LOWORD(wParam));
    if (HIWORD(wParam) == BN_CLICKED &&
        (id == ID_WIZBACK || id == ID_WIZNEXT || id == ID_WIZFINISH || id == IDCANCEL)) {
        PressButton(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPropertySheet::OnOK() { PressButton((m_buttons & PSWIZB_FINISH) ? ID_WIZFINISH : ID_WIZNEXT); }

void CPropertySheet::OnCancel() { PressButton(IDCANCEL); }
