#include "ui/preferences/pages/JobToolPage.h"

#include <string>

#include "ui/preferences/elements/PreferenceLookup.h"

namespace {
constexpr const wchar_t* kChapter = L"Quenly";
constexpr const wchar_t* kTag = L"quenly_gui_executable";
} // namespace

BOOL CPreferencesPageRPJobTool::OnInitDialog()
{
    const BOOL result = CPreferencesPageRP::OnInitDialog();
    _UpdateControls();
    return result;
}

void CPreferencesPageRPJobTool::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kPath, m_path);
}

bool CPreferencesPageRPJobTool::_UpdateControls()
{
    m_path = PreferenceValue<std::wstring>(kChapter, kTag).c_str();
    if (GetSafeHwnd())
        UpdateData(FALSE);
    return true;
}

bool CPreferencesPageRPJobTool::_UpdateValues()
{
    SetPreferenceValue<std::wstring>(kChapter, kTag, std::wstring(m_path.GetString()));
    return true;
}

void CPreferencesPageRPJobTool::ResetToDefaults()
{
    ResetPreferences(kChapter, {kTag});
    _UpdateControls();
}
