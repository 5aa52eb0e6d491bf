#include "document/dialogs/SmallDialogs.h"

#include <algorithm>

#include "common/MUserUnit.h"
#include "platform/mfc/AfxControls.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/GdiText.h"

namespace {

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CRect ChildRect(CWnd& parent, CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

} // namespace

// ---- text entry -------------------------------------------------------------------------------

CDlgTextEntry::CDlgTextEntry(const CString& caption, const CString& value, CWnd* parent)
    : CDialogCorvan(IDD, parent), m_caption(caption), m_value(value)
{
}

BOOL CDlgTextEntry::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetWindowText(m_caption);
    return TRUE;
}

void CDlgTextEntry::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, IDC_VALUE, m_value);
}

bool ShowTextEntryDialog(const CString& caption, CString& text)
{
    CDlgTextEntry dialog(caption, text);
    if (dialog.DoModal() != IDOK)
        return false;
    text = dialog.m_value;
    return true;
}

// ---- rename on save ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSaveRename, CDialogCorvan)
ON_EN_CHANGE(CSaveRename::IDC_NEW_NAME, OnNameChange)
END_MESSAGE_MAP()

CSaveRename::CSaveRename(CWnd* parent) : CDialogCorvan(IDD, parent) {}

BOOL CSaveRename::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (m_hideCancel)
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->ShowWindow(SW_HIDE);
    UpdateData(FALSE);
    OnNameChange();
    return TRUE;
}

void CSaveRename::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, IDC_LABEL, m_label);
    DDX_Text(dx, IDC_MESSAGE, m_message);
    DDX_Text(dx, IDC_NEW_NAME, m_newName);
}

void CSaveRename::OnNameChange()
{
    UpdateData(TRUE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_newName.IsEmpty());
}

// ---- name -------------------------------------------------------------------------------------

int CDlgName::Growth(int textWidth, int editWidth)
{
    constexpr int kWidestEdit = 400;
    if (textWidth <= editWidth)
        return 0;
    return std::max(0, std::min(textWidth, kWidestEdit) - editWidth);
}

CDlgName::CDlgName(const CString& title, INameValidator* validator, CWnd* parent)
    : CDialog(IDD, parent), m_title(title), m_validator(validator)
{
}

BOOL CDlgName::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    FitTitle();
    UpdateData(FALSE);
    return TRUE;
}

// The title doubles as the label of the name: the edit widens (to a limit) so that a name
// as long as the title fits.
void CDlgName::FitTitle()
{
    CWnd* edit = GetDlgItem(IDC_NAME);
    if (!edit)
        return;
    SIZE extent{0, 0};
    if (HDC dc = ::GetDC(edit->m_hWnd)) {
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(edit->SendMessage(WM_GETFONT)));
        GetTextExtentPoint32W(dc, m_title, m_title.GetLength(), &extent);
        SelectObject(dc, old);
        ::ReleaseDC(edit->m_hWnd, dc);
    }
    CRect client;
    edit->GetClientRect(&client);
    const int growth = Growth(extent.cx, client.Width());
    if (growth == 0)
        return;
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width() + growth, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const CRect editRect = ChildRect(*this, *edit);
    edit->SetWindowPos(nullptr, 0, 0, editRect.Width() + growth, editRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (int id : {IDOK, IDCANCEL})
        if (CWnd* button = GetDlgItem(id)) {
            const CRect r = ChildRect(*this, *button);
            button->SetWindowPos(nullptr, r.left + growth, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
}

void CDlgName::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_text);
}

void CDlgName::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_validator && !m_validator->IsAcceptable(m_text)) {
        if (CWnd* edit = GetDlgItem(IDC_NAME)) {
            GotoDlgCtrl(edit);
            edit->SendMessage(EM_SETSEL, 0, -1);
            edit->SendMessage(EM_SCROLLCARET, 0, 0);
        }
        return;
    }
    EndDialog(IDOK);
}

// ---- wrong units ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgWrongUnits, CDialogCorvan)
ON_BN_CLICKED(CDlgWrongUnits::IDC_CONVERT, OnConvert)
ON_BN_CLICKED(CDlgWrongUnits::IDC_KEEP, OnKeep)
ON_BN_CLICKED(CDlgWrongUnits::IDC_SAME_FOR_ALL, OnSameForAll)
END_MESSAGE_MAP()

CDlgWrongUnits::CDlgWrongUnits(CWnd* parent) : CDialogCorvan(IDD, parent) {}

void CDlgWrongUnits::SetWrongUnitsTexts(int kind, const CString& partName, double sizeMm)
{
    const CString quoted = L"\"" + partName + L"\"";
    const double size = MUserUnit::GetInstance().ConvertFromMmToUI(sizeMm);
    const bool tooLarge = kind == KindTooLarge;
    m_message.Format(Text(tooLarge ? 34836 : 34834).GetString(), quoted.GetString(), size);
    m_question = Text(tooLarge ? 34837 : 34838);
    m_checkText = Text(tooLarge ? 1448 : 1449);
}

BOOL CDlgWrongUnits::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetDlgItemText(IDC_MESSAGE, m_message);
    SetDlgItemText(IDC_QUESTION, m_question);
    SetDlgItemText(IDC_SAME_FOR_ALL, m_checkText);
    if (CWnd* icon = GetDlgItem(IDC_ICON))
        icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
    return TRUE;
}

void CDlgWrongUnits::OnConvert()
{
    OnSameForAll();
    m_answer = 0;
    EndDialog(IDOK);
}

void CDlgWrongUnits::OnKeep()
{
    OnSameForAll();
    m_answer = 1;
    EndDialog(IDOK);
}

void CDlgWrongUnits::OnSameForAll() { m_sameForAll = IsDlgButtonChecked(IDC_SAME_FOR_ALL) == BST_CHECKED; }

// The flag follows the box on every way out, Cancel too.
void CDlgWrongUnits::OnCancel()
{
    OnSameForAll();
    m_answer = 2;
    CDialogCorvan::OnCancel();
}
