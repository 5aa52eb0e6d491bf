/*
 * Loads, checks and stores the tolerance settings of real measurements, with file helpers that
 * turn a profile name into a path and judge whether that file is usable. Activation takes a copy
 * of the profile folder and creates it if needed, because the combo box is filled from that copy.
 * The preferences feed the members, the members feed the controls, and each click on a mode or
 * switch reads the controls back and greys what does not apply. Leaving the page checks the chosen
 * profile first, then the fields, and writes the preferences only when both pass.
 */
#include "ui/preferences/pages/PreferencesPageRPQuality.h"

#include <filesystem>
#include <fstream>

#include <log4cxx/logger.h>

#include "common/MUserUnit.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/NumericFields.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencesDialog.h"

namespace fs = std::filesystem;

namespace {

const wchar_t* const kMeasurements = L"Measurements";
const wchar_t* const kFolders = L"General/Working_Folders";

// Widens byte by byte, without a code page. The step through unsigned char matters where char is
// signed: byte 0xE9 becomes 0x00E9, while a direct cast would extend the sign and give 0xFFE9.
std::wstring Wide(const char* text)
{
    std::wstring out;
    for (const char* c = text; *c; ++c)
        out.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return out;
}

void LogPathError(const std::wstring& path, const std::error_code& error)
{
    LOG4CXX_ERROR(log4cxx::Logger::getLogger("Log"), L"Error while working with path: " + path +
                                                         L", boost error message: " + Wide(error.message().c_str()));
}

// Looks at the last dot only: "steel.v2.XML" compares ".XML" and passes, a name without a dot
// fails.
bool IsXmlExtension(const std::wstring& name)
{
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring::npos && CString(name.substr(dot).c_str()).CompareNoCase(L".xml") == 0;
}

} // namespace

// With the folder "D:\Profiles" the name "steel" gives "D:\Profiles\steel.xml"; the separator is
// added only when the folder lacks one. A refused name gives an empty path, which
// ReadToleranceProfile answers with false, so callers need no check of their own.
std::wstring ToleranceProfileFile(const std::wstring& name)
{
    // A name from a preference set is a file name, never a way out of the folder.
    if (name.find_first_of(L"\\/") != std::wstring::npos || name.find(L"..") != std::wstring::npos)
        return {};
    std::wstring folder = PreferenceValue<std::wstring>(kFolders, L"advanced_tolerance_profiles_folder");
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return folder + name + L".xml";
}

// An installed hook decides alone. Without one the test is shallow: a regular file whose first
// character after blanks, tabs and line ends is '<'. An empty or all-blank file leaves the stream
// failed and so does not pass.
bool ReadToleranceProfile(const std::wstring& file)
{
    if (file.empty())
        return false;
    if (const auto& reader = PreferencesHooks().readToleranceProfile)
        return reader(file);
    std::error_code error;
    const fs::path path = hvn::win::ToFsPath(file);
    if (!fs::is_regular_file(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    char c = 0;
    while (in.get(c) && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        ;
    return in && c == '<';
}

std::vector<std::wstring> ListToleranceProfileNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code error;
    fs::directory_iterator it(hvn::win::ToFsPath(folder), error);
    // The error_code forms do not throw on a missing or unreadable folder. An error ends the loop,
    // and the names gathered before it are still returned.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::wstring name = it->path().filename().wstring();
        if (IsXmlExtension(name))
            names.push_back(name.substr(0, name.rfind(L'.')));
    }
    if (error)
        LogPathError(folder, error);
    // The one empty name gives the combo box an entry to select, so FillToleranceProfileList can
    // fall back to index 0 without asking whether the list is empty.
    if (names.empty())
        names.emplace_back();
    return names;
}

// Mode 1 is the advanced one; in any other mode the profile is not even read. Only the mode is
// reset, so the stored profile name survives.
void ReloadAdvancedToleranceProfile()
{
    if (PreferenceValue<int32_t>(kMeasurements, L"tolerance_current_mode") != 1)
        return;
    const std::wstring name = PreferenceValue<std::wstring>(kMeasurements, L"advanced_tolerance_current_profile_name");
    if (!ReadToleranceProfile(ToleranceProfileFile(name)))
        ResetPreferences(kMeasurements, {L"tolerance_current_mode"});
}

// ------------------------------------------------------------------ the page

BEGIN_MESSAGE_MAP(CPreferencesPageRPQuality, CPreferencesPageRP)
ON_BN_CLICKED(7169, OnModeOrSwitch)
ON_BN_CLICKED(7198, OnModeOrSwitch)
ON_BN_CLICKED(7244, OnModeOrSwitch)
ON_BN_CLICKED(7245, OnModeOrSwitch)
END_MESSAGE_MAP()

bool CPreferencesPageRPQuality::Activate()
{
    // Must be set before the base activation, which fills the page: FillToleranceProfileList lists
    // this copy, not the preference.
    m_folder = PreferenceValue<std::wstring>(kFolders, L"advanced_tolerance_profiles_folder");
    std::error_code error;
    const fs::path folder = hvn::win::ToFsPath(m_folder);
    // create_directories reports into the same error code, so what is logged below is the outcome
    // of the last call made. A folder that cannot be created is logged and the page still opens.
    if (!fs::is_directory(folder, error))
        fs::create_directories(folder, error);
    if (error)
        LogPathError(m_folder, error);
    return CPreferencesPageRP::Activate();
}

void CPreferencesPageRPQuality::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 7172, m_relativeEdit);
    DDX_Control(dx, 7173, m_absoluteEdit);
    DDX_Control(dx, 7246, m_profileList);
    // The radio group gives an index: 0 for 7244, the simple tolerances, and 1 for 7245, the
    // advanced profile. These are also the numbers stored as tolerance_current_mode.
    DDX_Radio(dx, 7244, m_mode);
    DDX_Check(dx, 7169, m_relative);
    DDX_Check(dx, 7198, m_absolute);
    DDX(dx, 7172, m_relativeTolerance, 2);
    // The relative tolerance is a percentage: its whole part from 0 to 100.
    DDX_IntInRange(dx, 7172, 0, 100);
    DDX(dx, 7173, m_absoluteTolerance, preferencetext::InchesAreCurrent() ? 4 : 3);
}

bool CPreferencesPageRPQuality::_UpdateControls()
{
    m_mode = PreferenceValue<int32_t>(kMeasurements, L"tolerance_current_mode");
    m_relative = PreferenceValue<bool>(kMeasurements, L"use_tolerance_relative");
    m_absolute = PreferenceValue<bool>(kMeasurements, L"use_tolerance_absolute");
    m_relativeTolerance = PreferenceValue<float>(kMeasurements, L"tolerance_relative");
    if (auto* absolute = PreferenceDual<double>(kMeasurements, L"tolerance_absolute"))
        m_absoluteTolerance = absolute->GetCurrent();
    // Without a window only the members are loaded; the steps below need the controls.
    if (!GetSafeHwnd())
        return true;
    UpdateQualityControlStates();
    UpdateData(FALSE);
    FillToleranceProfileList();
    return true;
}

bool CPreferencesPageRPQuality::_UpdateValues()
{
    SetPreferenceValue(kMeasurements, L"use_tolerance_relative", m_relative == BST_CHECKED);
    SetPreferenceValue(kMeasurements, L"use_tolerance_absolute", m_absolute == BST_CHECKED);
    SetPreferenceValue(kMeasurements, L"tolerance_relative", m_relativeTolerance);
    // The assignment goes through GetCurrent straight into the preference, the same value
    // _UpdateControls read.
    if (auto* absolute = PreferenceDual<double>(kMeasurements, L"tolerance_absolute"))
        absolute->GetCurrent() = m_absoluteTolerance;
    SetPreferenceValue<int32_t>(kMeasurements, L"tolerance_current_mode", m_mode);
    SetPreferenceValue(kMeasurements, L"advanced_tolerance_current_profile_name", SelectedProfile());
    return true;
}

bool CPreferencesPageRPQuality::Deactivate()
{
    // m_mode is still the value from the last exchange here, which is enough because every click
    // on a mode button runs one in OnModeOrSwitch. Both tests come before _UpdateValues, so a
    // refusal leaves the preferences as they were.
    if (m_mode == 1 && !CheckToleranceProfile(SelectedProfile()))
        return false;
    if (!UpdateData(TRUE))
        return false;
    _UpdateValues();
    return true;
}

void CPreferencesPageRPQuality::ResetToDefaults()
{
    ResetPreferences(kMeasurements, {L"use_tolerance_relative", L"use_tolerance_absolute", L"tolerance_relative",
                                     L"tolerance_absolute", L"tolerance_current_mode",
                                     L"advanced_tolerance_current_profile_name"});
}

// The exchange brings the members up to date before the states are worked out from them. When it
// refuses a field's text, the controls keep the states they had.
void CPreferencesPageRPQuality::OnModeOrSwitch()
{
    if (UpdateData(TRUE))
        UpdateQualityControlStates();
}

// Works from the members, not the controls, so these must be current. In simple mode with only the
// relative switch on, 7172 and 7174 are enabled, 7173 and 7175 greyed, and the profile controls
// 7252 and 7246 greyed too.
void CPreferencesPageRPQuality::UpdateQualityControlStates()
{
    const bool simple = m_mode == 0;
    const std::pair<int, bool> rows[] = {
        {7169, simple}, {7198, simple}, {7172, simple && m_relative}, {7174, simple && m_relative},
        {7173, simple && m_absolute}, {7175, simple && m_absolute}, {7252, !simple}, {7246, !simple}};
    for (const auto& [id, enable] : rows)
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(enable);
}

void CPreferencesPageRPQuality::FillToleranceProfileList()
{
    CComboBox* list = &m_profileList;
    if (!list->GetSafeHwnd())
        return;
    list->ResetContent();
    for (const std::wstring& name : ListToleranceProfileNames(m_folder))
        list->AddString(name.c_str());
    const std::wstring current = PreferenceValue<std::wstring>(kMeasurements, L"advanced_tolerance_current_profile_name");
    const int found = list->FindStringExact(-1, current.c_str());
    // A stored name that is no longer listed falls back to the first entry, and that entry is then
    // what SelectedProfile returns.
    list->SetCurSel(found == CB_ERR ? 0 : found);
}

std::wstring CPreferencesPageRPQuality::SelectedProfile()
{
    CComboBox* list = &m_profileList;
    const int selected = list->GetSafeHwnd() ? list->GetCurSel() : CB_ERR;
    if (selected == CB_ERR)
        return {};
    CString text;
    list->GetLBText(selected, text);
    return text.GetString();
}

bool CPreferencesPageRPQuality::CheckToleranceProfile(const std::wstring& name)
{
    if (ReadToleranceProfile(ToleranceProfileFile(name)))
        return true;
    AfxMessageBox(kProfileUnreadable, MB_OK | MB_ICONERROR);
    return false;
}
