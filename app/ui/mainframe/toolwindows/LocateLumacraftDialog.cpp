/*
 * Lets the user choose a program's path and keeps it under the current user's registry key. The
 * dialog starts from the recorded path, browsing changes only m_fullPath, and OK writes that
 * member back. The path control shows a shortened text, so the full path is never read from it.
 */
#include "ui/mainframe/toolwindows/LocateLumacraftDialog.h"

#include "base/files/AbbreviatePath.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/files/Registry.h"

namespace {

constexpr const wchar_t* kKey = L"SOFTWARE\\BrightlayHarrowgroveDataInterchange";
constexpr const wchar_t* kValue = L"LumacraftLocation";

} // namespace

BEGIN_MESSAGE_MAP(CDLgLocateLumacraft, CDialogCorvan)
    ON_BN_CLICKED(CDLgLocateLumacraft::IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDLgLocateLumacraft::CDLgLocateLumacraft(CWnd* parent) : CDialogCorvan(IDD, parent) {}

std::wstring CDLgLocateLumacraft::RecordedLocation()
{
    std::wstring location;
    hvn::win::ReadRegistryString(HKEY_CURRENT_USER, kKey, kValue, location);
    return location;
}

bool CDLgLocateLumacraft::RecordLocation(const std::wstring& location)
{
    HKEY key = nullptr;
    // Opens the key, or creates it on first use, with just the right to set values.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminating null: a path of 10 characters is stored as
    // 22 bytes.
    const LONG result = RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                                       DWORD((location.size() + 1) * 2));
    // Closed before the result is examined, so a failed write does not leak the handle.
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL CDLgLocateLumacraft::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_fullPath = RecordedLocation();
    ShowPath();
    return TRUE;
}

void CDLgLocateLumacraft::ShowPath()
{
    SetDlgItemText(IDC_PATH, AbbreviatePath(m_fullPath, kShownLength).c_str());
}

void CDLgLocateLumacraft::OnBrowse()
{
    CString filter, title;
    filter.LoadString(kFilter);
    title.LoadString(kTitle);
    // The file dialog's buffer takes a path of at most 260 characters.
    const std::wstring initial = m_fullPath.substr(0, kMaximumPath);
    // No default extension: the programs of this system carry none, and one added to the
    // chosen name would point at a file that is not there.
    CFileDialog dialog(TRUE, nullptr, initial.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString(), this);
    // The structure keeps only the pointer, so title has to outlive DoModal.
    dialog.m_ofn.lpstrTitle = title.GetString();
    // Cancelling the file dialog leaves both the path and its display unchanged.
    if (dialog.DoModal() != IDOK)
        return;
    m_fullPath = dialog.GetPathName().GetString();
    ShowPath();
}

void CDLgLocateLumacraft::OnOK()
{
    RecordLocation(m_fullPath);
    EndDialog(IDOK);
}
