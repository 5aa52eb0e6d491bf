#include "guicontrols/CFileDialogEx.h"

#include <cwchar>

CFileDialogEx::CFileDialogEx(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                             CWnd* parent)
    : CFileDialog(openDialog, defaultExt, fileName, flags, filter, parent)
{
    if (defaultExt)
        m_defaultExt = defaultExt;
}

void CFileDialogEx::SetDefaultExtension(const std::wstring& extension)
{
    m_defaultExt = extension;
    m_ofn.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
}

INT_PTR CFileDialogEx::DoModal()
{
    m_paths.clear();
    m_folder.clear();
    // The base sets the structure up and runs the dialog; our hook and our extension ride
    // along: the hook finds this object through the custom data.
    m_ofn.Flags |= OFN_ENABLEHOOK;
    m_ofn.lpfnHook = &CFileDialogEx::HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    return CFileDialog::DoModal();
}

UINT_PTR CFileDialogEx::HookProc(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY || !lParam)
        return 0;
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    auto* self = notify->lpOFN ? reinterpret_cast<CFileDialogEx*>(notify->lpOFN->lCustData) : nullptr;
    if (!self)
        return 0;
    if (notify->hdr.code == CDN_TYPECHANGE) {
        self->OnTypeChange();
        // The base handed the structure its own copy of the extension; ours wins.
        notify->lpOFN->lpstrDefExt = self->m_defaultExt.empty() ? nullptr : self->m_defaultExt.c_str();
    } else if (notify->hdr.code == CDN_FILEOK && notify->pszFile) {
        self->Collect(notify->pszFile);
    }
    return 0;
}

void CFileDialogEx::Collect(const wchar_t* block)
{
    m_paths.clear();
    const std::wstring first = block;
    const wchar_t* next = block + first.size() + 1;
    if (!*next) {
        // One path.
        m_paths.push_back(first);
        const size_t sep = first.find_last_of(L"\\/");
        m_folder = sep == std::wstring::npos ? std::wstring() : first.substr(0, sep);
        return;
    }
    // The folder, then the names.
    m_folder = first;
    std::wstring prefix = first;
    if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/')
        prefix += L'\\';
    for (; *next; next += std::wcslen(next) + 1)
        m_paths.push_back(prefix + next);
}
