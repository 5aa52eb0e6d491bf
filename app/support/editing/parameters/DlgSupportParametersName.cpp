#include "support/editing/parameters/DlgSupportParametersName.h"

#include <algorithm>
#include <utility>

CDlgSupportParametersName::CDlgSupportParametersName(const std::vector<std::wstring>& taken, std::wstring caption,
                                                     std::wstring prompt, std::wstring initialName, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_taken(taken), m_caption(std::move(caption)), m_prompt(std::move(prompt)),
      m_name(initialName.c_str())
{
}

INT_PTR CDlgSupportParametersName::Run(std::wstring& name)
{
    const INT_PTR result = DoModal();
    if (result == IDOK)
        name = static_cast<const wchar_t*>(m_name);
    return result;
}

BOOL CDlgSupportParametersName::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetWindowText(m_caption.c_str());
    SetDlgItemText(kPrompt, m_prompt.c_str());
    return TRUE;
}

void CDlgSupportParametersName::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Control(dx, kNameEdit, m_nameEdit);
    DDX_Text(dx, kNameEdit, m_name);
}

void CDlgSupportParametersName::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const std::wstring typed = static_cast<const wchar_t*>(m_name);
    if (std::find(m_taken.begin(), m_taken.end(), typed) != m_taken.end()) {
        AfxMessageBox(kDuplicateMessage, MB_OK);
        m_nameEdit.SetFocus();
        return;
    }
    EndDialog(IDOK);
}
