#include "platform/mfc/CommonDialogs.h"

#include <algorithm>

CFileDialog::CFileDialog(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter, CWnd* parent)
    : CCommonDialog(parent), m_bOpenFileDialog(openDialog), m_file(4096, L'\0')
{
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER;
    if (defaultExt)
        m_defExt = defaultExt;
    if (fileName) {
        const std::wstring name = fileName;
        std::copy_n(name.begin(), std::min(name.size(), m_file.size() - 1), m_file.begin());
    }
    if (filter) {
        // "|" separates the pairs; the list ends with a double null.
        m_filter = filter;
        std::replace(m_filter.begin(), m_filter.end(), L'|', L'\0');
        m_filter.push_back(L'\0');
    }
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
    const BOOL ok = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 && m_file[m_ofn.nFileOffset - 1] == L'\0') {
        POSITION pos = GetStartPosition();
        return GetNextPathName(pos);
    }
    return CString(m_file.data());
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    const int sep = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return path.Mid(sep + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    const CString path = GetPathName();
    const int sep = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return sep < 0 ? CString() : path.Left(sep);
}

POSITION CFileDialog::GetStartPosition() const
{
    return m_file[0] ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(1)) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    size_t at = reinterpret_cast<uintptr_t>(pos) - 1;
    const wchar_t* block = m_file.data();
    const size_t first = std::wcslen(block);
    const bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && block[first + 1] != L'\0' && first + 1 < m_file.size();
    if (!multi) {
        pos = nullptr;
        return CString(block);
    }
    if (at == 0)
        at = first + 1;
    const std::wstring name = block + at;
    const size_t next = at + name.size() + 1;
    pos = next < m_file.size() && block[next] ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(next + 1)) : nullptr;
    std::wstring folder = block;
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return CString(folder + name);
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CCommonDialog(parent)
{
    m_cc.lStructSize = sizeof m_cc;
    m_cc.rgbResult = initial;
    m_cc.Flags = flags | CC_RGBINIT;
    m_cc.lpCustColors = GetSavedCustomColors();
}

COLORREF* CColorDialog::GetSavedCustomColors()
{
    static COLORREF colours[16] = {};
    return colours;
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    return ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}

CFontDialog::CFontDialog(const LOGFONTW* initial, DWORD flags, CWnd* parent) : CCommonDialog(parent)
{
    if (initial)
        m_lf = *initial;
    m_cf.lStructSize = sizeof m_cf;
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = flags | (initial ? CF_INITTOLOGFONTSTRUCT : 0);
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    return ChooseFontW(&m_cf) ? IDOK : IDCANCEL;
}

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent) : CCommonDialog(parent)
{
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nCopies = 1;
}

INT_PTR CPrintDialog::DoModal()
{
    m_pd.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    return PrintDlgW(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    const DWORD flags = m_pd.Flags;
    m_pd.Flags |= PD_RETURNDEFAULT;
    const BOOL ok = PrintDlgW(&m_pd);
    m_pd.Flags = flags;
    return ok;
}

CString CPrintDialog::GetDeviceName() const
{
    return CString(hvn::win::DeviceOfDevNames(m_pd.hDevNames).c_str());
}

CPageSetupDialog::CPageSetupDialog(DWORD flags, CWnd* parent) : CCommonDialog(parent)
{
    m_psd.lStructSize = sizeof m_psd;
    m_psd.Flags = flags;
}

INT_PTR CPageSetupDialog::DoModal()
{
    m_psd.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    return PageSetupDlgW(&m_psd) ? IDOK : IDCANCEL;
}

void CPageSetupDialog::GetMargins(LPRECT margins, LPRECT minMargins) const
{
    if (margins)
        *margins = m_psd.rtMargin;
    if (minMargins)
        *minMargins = m_psd.rtMinMargin;
}
