#include "document/dialogs/FileDialogCorvan.h"

#include "ui/preferences/CPreferencesRP.h"

CFileDialogCorvan::CFileDialogCorvan(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags,
                                     LPCWSTR filter, CWnd* parent)
    : CFileDialogEx(openDialog, defaultExt, fileName, flags, filter, parent)
{
    const std::wstring start = CPreferencesRP::GetInstance()->GetGeneral()->StartFolder();
    if (!start.empty()) {
        m_initialFolder = start;
        m_ofn.lpstrInitialDir = m_initialFolder.c_str();
    }
}

std::unique_ptr<CFileDialogCorvan> CFileDialogCorvan::CreateInstance(BOOL openDialog, const std::wstring& title,
                                                                     CWnd* parent, DWORD flags,
                                                                     const std::wstring& defaultExt,
                                                                     const std::wstring& filter,
                                                                     const std::wstring& fileName)
{
    auto dialog = std::make_unique<CFileDialogCorvan>(openDialog, defaultExt.empty() ? nullptr : defaultExt.c_str(),
                                                      fileName.empty() ? nullptr : fileName.c_str(), flags,
                                                      filter.empty() ? nullptr : filter.c_str(), parent);
    dialog->m_title = title;
    dialog->m_ofn.lpstrTitle = dialog->m_title.empty() ? nullptr : dialog->m_title.c_str();
    return dialog;
}

INT_PTR CFileDialogCorvan::DoModal()
{
    const INT_PTR result = CFileDialogEx::DoModal();
    if (result != IDOK && CommDlgExtendedError() != FNERR_BUFFERTOOSMALL)
        return result;
    CPreferencesRP::GetInstance()->GetGeneral()->RememberFolder(GetSelectedFolder());
    return IDOK;
}

void CFileDialogCorvan::OnTypeChange()
{
    if (m_extensions.empty())
        return;
    // The filter index counts from 1; 0 is taken as the first entry.
    const size_t index = m_ofn.nFilterIndex == 0 ? 0 : size_t(m_ofn.nFilterIndex - 1);
    if (index >= m_extensions.size())
        return;
    const std::wstring& extension = m_extensions[index];
    SetDefaultExtension(extension.empty() || extension[0] != L'.' ? extension : extension.substr(1));
}
