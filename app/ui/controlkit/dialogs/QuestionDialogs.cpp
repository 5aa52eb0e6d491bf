/*
 * Runs three small modal dialogs that show a text, take an answer and leave the outcome in their
 * public members. The caller fills the members through the constructor, and OnInitDialog pushes
 * them into the controls once the base class has set the window up. The two questions also get a
 * frame around their text, while the rename dialog widens itself and closes on OK only with a name
 * its validator accepts.
 */
#include "ui/controlkit/dialogs/QuestionDialogs.h"

#include <algorithm>

#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

using namespace questiondialogs;

namespace {

// The question's frame: the placeholder becomes a framed, open container without a button.
void FrameQuestion(CDialogXPStyle& dialog, CWnd* placeholder)
{
    if (!placeholder)
        return;
    dialog.AddDropContainer(L"", kDropPlaceholder, false, true, true);
    dialog.InitDropContainers();
}

// DDX works on a CString, so the text makes a round trip. When loading the controls it comes back
// unchanged; when saving it takes what the control holds.
void ExchangeText(CDataExchange* dx, int id, std::wstring& text)
{
    CString value = text.c_str();
    DDX_Text(dx, id, value);
    text = value.GetString();
}

} // namespace

CDlgYesToAll::CDlgYesToAll(const std::wstring& question, CWnd* parent)
    : CDialogCorvan(kTemplateId, parent), m_question(question)
{
}

BOOL CDlgYesToAll::OnInitDialog()
{
    const BOOL result = CDialogCorvan::OnInitDialog();
    FrameQuestion(*this, GetDlgItem(kDropPlaceholder));
    UpdateData(FALSE);
    return result;
}

void CDlgYesToAll::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    ExchangeText(dx, kQuestionText, m_question);
}

BOOL CDlgYesToAll::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // These ids end the dialog directly, without a data exchange. Everything else, Cancel
    // included, goes to the base class.
    if (HIWORD(wParam) == BN_CLICKED && (id == IDYES || id == IDNO || id == kYesToAll)) {
        EndDialog(id);
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

CDlgYesNoNeverAskAgain::CDlgYesNoNeverAskAgain(const std::wstring& title, const std::wstring& question, CWnd* parent)
    : CDialogCorvan(kTemplateId, parent), m_title(title), m_question(question)
{
}

BOOL CDlgYesNoNeverAskAgain::OnInitDialog()
{
    const BOOL result = CDialogCorvan::OnInitDialog();
    FrameQuestion(*this, GetDlgItem(kDropPlaceholder));
    SetWindowText(m_title.c_str());
    SetDlgItemText(kQuestionText, m_question.c_str());
    UpdateData(FALSE);
    return result;
}

void CDlgYesNoNeverAskAgain::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // The check box exchanges an int, so the flag is converted on the way in and out; only
    // BST_CHECKED counts as true.
    int checked = m_neverAskAgain ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(dx, kNeverAskAgain, checked);
    m_neverAskAgain = checked == BST_CHECKED;
}

CDlgRename::CDlgRename(const std::wstring& title, const std::wstring& name, IRenameValidator* validator, CWnd* parent)
    : CDialogCorvan(kTemplateId, parent), m_title(title), m_name(name), m_validator(validator)
{
}

BOOL CDlgRename::OnInitDialog()
{
    const BOOL result = CDialogCorvan::OnInitDialog();
    SetWindowText(m_title.c_str());
    UpdateData(FALSE);
    WidenForName();
    return result;
}

void CDlgRename::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    ExchangeText(dx, kNameEdit, m_name);
}

void CDlgRename::WidenForName()
{
    CWnd* edit = GetDlgItem(kNameEdit);
    if (!edit)
        return;
    HWND handle = edit->GetSafeHwnd();
    HDC dc = ::GetDC(handle);
    // Measured in the edit's own font, since the device context starts with the system font and
    // would give another width.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(handle, WM_GETFONT, 0, 0)));
    SIZE text{};
    ::GetTextExtentPoint32W(dc, m_name.c_str(), int(m_name.size()), &text);
    ::SelectObject(dc, old);
    ::ReleaseDC(handle, dc);
    CRect client;
    edit->GetClientRect(&client);
    if (text.cx <= client.Width())
        return;
    // A 520 pixel name in a 150 pixel edit grows the dialog by min(520, 400) - 150 = 250, so
    // longer names still scroll.
    const int grow = std::min<int>(text.cx, kMaxGrowth) - client.Width();
    auto moveBy = [this](CWnd* control, int dx, int dw) {
        if (!control)
            return;
        CRect r;
        control->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's
        // client coordinates.
        ScreenToClient(&r);
        control->MoveWindow(r.left + dx, r.top, r.Width() + dw, r.Height());
    };
    CRect frame;
    GetWindowRect(&frame);
    SetWindowPos(nullptr, 0, 0, frame.Width() + grow, frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    moveBy(GetDlgItem(IDOK), grow, 0);
    moveBy(GetDlgItem(IDCANCEL), grow, 0);
    moveBy(edit, 0, grow);
}

void CDlgRename::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Without a validator any name is accepted, an empty one too. The name was already stored by
    // UpdateData, so m_name holds the refused text while the dialog stays open.
    if (!m_validator || m_validator->IsValidName(m_name)) {
        EndDialog(IDOK);
        return;
    }
    CWnd* edit = GetDlgItem(kNameEdit);
    if (!edit)
        return;
    GotoDlgCtrl(edit);
    ::SendMessageW(edit->GetSafeHwnd(), EM_SETSEL, 0, -1);
    ::SendMessageW(edit->GetSafeHwnd(), EM_SCROLLCARET, 0, 0);
}
