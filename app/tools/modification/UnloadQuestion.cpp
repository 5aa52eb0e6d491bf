/*
 * Turns a press of one of four buttons into a number from 0 to 3: Ask runs the dialog modally,
 * OnCommand stores the number and ends the dialog, and Ask returns what was stored.
 */
#include "tools/modification/UnloadQuestion.h"

#include <cwctype>
#include <utility>

#include "platform/mfc/CWinApp.h"

namespace {

// The whole name has to match, in upper or lower case; a null name does not.
bool IsMedrixName(const wchar_t* name)
{
    if (!name)
        return false;
    std::wstring lower(name);
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(c));
    return lower == L"medrix";
}

} // namespace

CDlgUnloadQuestion::CDlgUnloadQuestion(uint32_t message, std::wstring path, CWnd* parent)
    : CDialog(kTemplate, parent), m_message(message), m_path(std::move(path))
{
}

BOOL CDlgUnloadQuestion::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString question;
    question.LoadString(m_message);
    SetDlgItemText(int(kQuestion), question);
    SetDlgItemText(int(kPath), m_path.c_str());
    if (IsMedrixName(AfxGetAppName())) {
        CString title;
        title.LoadString(kMedrixTitle);
        SetWindowText(title);
    }
    return TRUE;
}

BOOL CDlgUnloadQuestion::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const int answer = id == kSave ? 0 : id == kDoNotSave ? 1 : id == kNoToAll ? 2 : id == IDCANCEL ? 3 : -1;
    if (answer < 0)
        return CDialog::OnCommand(wParam, lParam);
    m_answer = answer;
    EndDialog(answer == 3 ? IDCANCEL : IDOK);
    return TRUE;
}

int CDlgUnloadQuestion::Ask()
{
    // Reset first, so that a dialog asked again does not return its earlier answer when it closes
    // without one.
    m_answer = 3;
    return DoModal() == -1 ? 3 : m_answer;
}
