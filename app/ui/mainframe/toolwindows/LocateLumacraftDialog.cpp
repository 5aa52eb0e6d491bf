#include "ui/mainframe/toolwindows/LocateLumacraftDialog.h"

#include "platform/win/files/Registry.h"

namespace {

constexpr const wchar_t* kKey = L"SOFTWARE\\BrightlayHarrowgroveDataInterchange";
constexpr const wchar_t* kValue = L"LumacraftLocation";

} // namespace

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
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                                       DWORD((location.size() + 1) * 2));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL CDLgLocateLumacraft::OnInitDialog()
{
    m_path = RecordedLocation().c_str();
    CDialogCorvan::OnInitDialog();
    return TRUE;
}

void CDLgLocateLumacraft::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, IDC_PATH, m_path);
}

void CDLgLocateLumacraft::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_path.Trim();
    RecordLocation(m_path.GetString());
    EndDialog(IDOK);
}
