#include "guicontrols/CFileDialogEx.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>

#include "guicontrols/frame/MessageBox.h"
#include "platform/com/ShellLink.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"

#ifndef OFN_ENABLETEMPLATE
#define OFN_ENABLETEMPLATE 0x00000040
#endif

namespace {

// File names cannot hold these (a save dialog's field may still hold a folder's backslash).
constexpr wchar_t kForbidden[] = L"/\"<>*?|";
constexpr UINT kNoSuchCharacters = 11478;
constexpr size_t kPathLength = 260;

bool HasFolder(const std::wstring& name)
{
    return name.find_first_of(L"\\/") != std::wstring::npos;
}

bool IsLink(const std::wstring& extension)
{
    return extension.size() == 3 && std::towlower(extension[0]) == L'l' && std::towlower(extension[1]) == L'n' &&
           std::towlower(extension[2]) == L'k';
}

// The dialog each running hook window belongs to, for the messages that do not carry the record.
std::map<HWND, CFileDialogEx*>& HookedDialogs()
{
    thread_local std::map<HWND, CFileDialogEx*> dialogs;
    return dialogs;
}

} // namespace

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
    m_fileString.clear();
    m_directory.clear();
    m_quotes.clear();
    m_hook = nullptr;
    // The base sets the structure up and runs the dialog; our hook and our extension ride
    // along: the hook finds this object through the custom data.
    m_ofn.Flags |= OFN_ENABLEHOOK;
    m_ofn.lpfnHook = &CFileDialogEx::HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    const INT_PTR result = CFileDialog::DoModal();
    for (auto it = HookedDialogs().begin(); it != HookedDialogs().end();)
        it = it->second == this ? HookedDialogs().erase(it) : std::next(it);
    m_hook = nullptr;
    // A selection longer than the buffer is still read from the field, for open dialogs only:
    // a save dialog's one name never reached the buffer, and its old text is not the answer.
    if (m_newerStyle ||
        (result != IDOK && (!m_bOpenFileDialog || CommDlgExtendedError() != FNERR_BUFFERTOOSMALL)))
        return result;
    _ParseFileString();
    return IDOK;
}

UINT_PTR CFileDialogEx::HookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        auto* self = ofn ? reinterpret_cast<CFileDialogEx*>(ofn->lCustData) : nullptr;
        if (!self || !hook)
            return TRUE;
        self->m_hook = hook;
        HookedDialogs()[hook] = self;
        self->OnHookMessage(hook, message, wParam, lParam);
        return TRUE;
    }
    if (message != WM_NOTIFY || !lParam) {
        const auto found = HookedDialogs().find(hook);
        if (found == HookedDialogs().end())
            return 0;
        CFileDialogEx* self = found->second;
        if (message == WM_NCDESTROY || message == WM_DESTROY) {
            HookedDialogs().erase(found);
            if (self->m_hook == hook)
                self->m_hook = nullptr;
            return 0;
        }
        return self->OnHookMessage(hook, message, wParam, lParam);
    }
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    auto* self = notify->lpOFN ? reinterpret_cast<CFileDialogEx*>(notify->lpOFN->lCustData) : nullptr;
    if (!self)
        return 0;
    if (hook)
        self->m_hook = hook;
    if (notify->hdr.code == CDN_TYPECHANGE) {
        self->OnTypeChange();
        // The base handed the structure its own copy of the extension; ours wins.
        notify->lpOFN->lpstrDefExt = self->m_defaultExt.empty() ? nullptr : self->m_defaultExt.c_str();
    } else if (notify->hdr.code == CDN_SELCHANGE) {
        if (!self->m_newerStyle)
            self->OnFileNameChange();
    } else if (notify->hdr.code == CDN_FILEOK) {
        if (!self->m_newerStyle && self->OnFileNameOK())
            return 1;
        if (notify->pszFile)
            self->Collect(notify->pszFile);
    }
    return 0;
}

std::wstring CFileDialogEx::AskDialogBox(UINT message, int size) const
{
    const HWND box = DialogBox();
    if (!box || size <= 0)
        return {};
    std::vector<wchar_t> buffer(size_t(size) + 1, 0);
    ::SendMessageW(box, message, WPARAM(size), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.back() = 0;
    return buffer.data();
}

bool CFileDialogEx::_QueryFileNames()
{
    const HWND box = DialogBox();
    const int length = box ? int(::SendMessageW(box, CDM_GETSPEC, 0, 0)) : 0;
    if (length <= 0) {
        m_fileString.clear();
        return false;
    }
    if (m_bOpenFileDialog) {
        m_fileString = AskDialogBox(CDM_GETSPEC, 2 * length);
    } else {
        const std::wstring field = AskDialogBox(CDM_GETSPEC, int(kPathLength));
        if (field.find_first_of(kForbidden) != std::wstring::npos) {
            MESSAGE_BOX(MB_OK, kNoSuchCharacters);
            return false;
        }
        m_fileString = m_ofn.lpstrFile ? std::wstring(m_ofn.lpstrFile, wcsnlen(m_ofn.lpstrFile, m_ofn.nMaxFile))
                                       : std::wstring();
    }
    if (!m_fileString.empty() && m_fileString.find(L'.') == std::wstring::npos && m_ofn.lpstrDefExt &&
        *m_ofn.lpstrDefExt) {
        m_fileString += L'.';
        m_fileString += m_ofn.lpstrDefExt;
    }
    return true;
}

bool CFileDialogEx::_QueryDirectory()
{
    const HWND box = DialogBox();
    const int length = box ? int(::SendMessageW(box, CDM_GETFOLDERPATH, 0, 0)) : 0;
    m_directory = length > 0 ? AskDialogBox(CDM_GETFOLDERPATH, length) : std::wstring();
    return true;
}

BOOL CFileDialogEx::OnFileNameOK()
{
    _QueryDirectory();
    return _QueryFileNames() ? FALSE : TRUE;
}

void CFileDialogEx::OnFileNameChange()
{
    _QueryFileNames();
    _QueryDirectory();
}

bool CFileDialogEx::_ParseFileString()
{
    m_quotes.clear();
    if (m_fileString.empty())
        return false;
    for (size_t i = 0; i < m_fileString.size(); ++i)
        if (m_fileString[i] == L'"')
            m_quotes.push_back(int(i));
    return true;
}

unsigned CFileDialogEx::GetNumFiles() const
{
    if (m_fileString.empty())
        return 0;
    return m_quotes.empty() ? 1u : unsigned(m_quotes.size() / 2);
}

std::wstring CFileDialogEx::GetFileName(unsigned index) const
{
    if (m_quotes.empty())
        return index == 0 ? m_fileString : std::wstring();
    const size_t open = size_t(index) * 2;
    if (open + 1 >= m_quotes.size())
        return {};
    const size_t from = size_t(m_quotes[open]) + 1;
    return m_fileString.substr(from, size_t(m_quotes[open + 1]) - from);
}

std::wstring CFileDialogEx::GetFileExt(unsigned index) const
{
    const std::wstring name = GetFileName(index);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::wstring CFileDialogEx::GetFileTitle(unsigned index) const
{
    // The name without its folder and last extension, as the plain dialog gives it.
    std::wstring name = GetFileName(index);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::wstring CFileDialogEx::GetPathName(unsigned index) const
{
    std::wstring path = GetFileName(index);
    if (path.empty())
        return path;
    // Either separator makes a name its own path: both are taken on input.
    if (!HasFolder(path) && !m_directory.empty()) {
        const wchar_t last = m_directory.back();
        path = m_directory + (last == L'\\' || last == L'/' ? L"" : L"\\") + path;
    }
    if (m_bOpenFileDialog && IsLink(GetFileExt(index)) && !(m_ofn.Flags & OFN_NODEREFERENCELINKS))
        _GetLinkPath(path);
    while (!path.empty() && std::iswspace(wint_t(path.back())))
        path.pop_back();
    return path;
}

HRESULT CFileDialogEx::_GetLinkPath(std::wstring& path) const
{
    IShellLinkW* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    if (FAILED(hr))
        return hr;
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr))
        hr = file->Load(path.c_str(), STGM_READ);
    if (SUCCEEDED(hr))
        hr = link->Resolve(nullptr, SLR_ANY_MATCH);
    wchar_t target[kPathLength] = {0};
    if (SUCCEEDED(hr))
        hr = link->GetPath(target, int(kPathLength), nullptr, SLGP_UNCPRIORITY);
    if (SUCCEEDED(hr) && target[0])
        path = target;
    if (file)
        file->Release();
    link->Release();
    return hr;
}

void CFileDialogEx::SetFileName(const std::wstring& name)
{
    const size_t room = std::min<size_t>(m_file.size(), m_ofn.nMaxFile ? m_ofn.nMaxFile : m_file.size());
    if (room == 0)
        return;
    const size_t n = std::min(name.size(), room - 1);
    std::copy_n(name.data(), n, m_file.data());
    m_file[n] = 0;
}

void CFileDialogEx::SetTemplate(LPCWSTR, LPCWSTR explorerStyle)
{
    // Only the Explorer-style dialog runs here.
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpTemplateName = explorerStyle;
    if (explorerStyle)
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
    else
        m_ofn.Flags &= ~DWORD(OFN_ENABLETEMPLATE);
    m_lpszTemplateName = m_ofn.lpTemplateName;
}

void CFileDialogEx::SetTemplate(UINT oldStyle, UINT explorerStyle)
{
    SetTemplate(MAKEINTRESOURCEW(oldStyle), explorerStyle ? MAKEINTRESOURCEW(explorerStyle) : nullptr);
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
