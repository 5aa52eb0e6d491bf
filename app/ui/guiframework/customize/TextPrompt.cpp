/*
 * Asks for one line of text in a modal dialog and builds the ids made from such names. The dialog
 * object carries the text both ways: OnInitDialog puts it into the edit line, OnOK reads it back,
 * and AskForText copies it out after OK.
 */
#include "ui/guiframework/customize/TextPrompt.h"

DlgPrimitivesImp<CString>::DlgPrimitivesImp(const CString& title, const CString& value, const CString& prompt,
                                            CWnd* parent)
    : CDialog(IDD, parent), m_value(value), m_title(title), m_prompt(prompt)
{
}

BOOL DlgPrimitivesImp<CString>::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    SetDlgItemText(kPrompt, m_prompt);
    SetDlgItemText(kValue, m_value);
    return TRUE;
}

void DlgPrimitivesImp<CString>::OnOK()
{
    // Read before the base class ends the dialog; m_value outlives the window.
    GetDlgItemText(kValue, m_value);
    CDialog::OnOK();
}

bool AskForText(const CString& title, CString& value, const CString& prompt, CWnd* parent)
{
    DlgPrimitivesImp<CString> dialog(title, value, prompt, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    value = dialog.m_value;
    return true;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return CString(a.c_str()).CompareNoCase(b.c_str()) == 0;
}

std::wstring UniqueCustomId(const std::wstring& name, const std::function<bool(const std::wstring&)>& taken)
{
    const std::wstring base = L"Custom." + name;
    std::wstring id = base;
    // With "Custom.Bar" and "Custom.Bar (2)" taken, the answer is "Custom.Bar (3)".
    for (int n = 2; taken(id); ++n)
        id = base + L" (" + std::to_wstring(n) + L")";
    return id;
}
