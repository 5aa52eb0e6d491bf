#include "ui/preferences/pages/FolderPages.h"

#include <filesystem>

#include "dyndialog/topics/MControlChoosers.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/files/Paths.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/pages/FileAssociations.h"
#include "ui/preferences/chapters/GeneralChapters.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/pages/PreferencesPageRPQuality.h"

namespace {

const wchar_t* const kFolders = L"General/Working_Folders";

CPreferencesRPGeneral* General()
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    return root ? root->GetGeneral() : nullptr;
}

void ForgetLastUsedFolder()
{
    if (CPreferencesRPGeneral* general = General(); general && general->workingFolders)
        general->workingFolders->lastUsedFolder.clear();
}

// The program's picker where it gives one, else the shell's folder browser.
bool PickFolder(std::wstring& folder, HWND owner)
{
    if (const auto& picker = PreferencesHooks().pickFolder)
        return picker(folder);
    CString chosen;
    if (!MControls::BrowseForFolder(owner, CString(), CString(folder.c_str()), chosen))
        return false;
    folder = static_cast<LPCWSTR>(chosen);
    return true;
}

bool IsFolder(const std::wstring& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(hvn::win::ToFsPath(path), error);
}

std::wstring Trimmed(const CString& text)
{
    std::wstring s = text.GetString();
    const size_t first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    s = s.substr(first, s.find_last_not_of(L" \t") - first + 1);
    // A trailing separator names the same folder.
    while (s.size() > 1 && (s.back() == L'\\' || s.back() == L'/') && s[s.size() - 2] != L':')
        s.pop_back();
    return s;
}

} // namespace

// ------------------------------------------------------------------ working folder

BEGIN_MESSAGE_MAP(CPreferencesPageRPWorkingFolders, CPreferencesPageRP)
ON_BN_CLICKED(1063, OnRefresh)
ON_BN_CLICKED(4847, OnRefresh)
ON_BN_CLICKED(5729, OnRefresh)
ON_BN_CLICKED(CPreferencesPageRPWorkingFolders::kBrowse, OnBrowse)
ON_BN_CLICKED(CPreferencesPageRPWorkingFolders::kBrowseFixtureFolder, OnBrowseFixtureFolder)
END_MESSAGE_MAP()

void CPreferencesPageRPWorkingFolders::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4848, m_path);
    DDX_Radio(dx, 1063, m_mode);
    DDX_Text(dx, kFixtureFolder, m_fixtureFolder);
}

bool CPreferencesPageRPWorkingFolders::_UpdateControls()
{
    m_mode = PreferenceValue<int32_t>(L"General/Other", L"show_advanced_options_every_file_dialog");
    m_folder = PreferenceValue<std::wstring>(kFolders, L"application_working_folder");
    m_fixtureFolder = PreferenceValue<std::wstring>(kFolders, L"holdrex_folder").c_str();
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        OnRefresh();
    }
    return true;
}

void CPreferencesPageRPWorkingFolders::OnRefresh()
{
    if (!UpdateData(TRUE))
        return;
    m_path.SetPath(m_folder);
    if (CWnd* browse = GetDlgItem(kBrowse))
        browse->EnableWindow(m_mode != 2);
    UpdateData(FALSE);
}

void CPreferencesPageRPWorkingFolders::OnBrowse()
{
    std::wstring folder = m_folder;
    if (!PickFolder(folder, m_hWnd))
        return;
    m_folder = folder;
    m_path.SetPath(m_folder);
    _UpdateValues();
}

void CPreferencesPageRPWorkingFolders::OnBrowseFixtureFolder()
{
    UpdateData(TRUE);
    std::wstring folder = Trimmed(m_fixtureFolder);
    if (!PickFolder(folder, m_hWnd))
        return;
    m_fixtureFolder = folder.c_str();
    UpdateData(FALSE);
    _UpdateValues();
}

bool CPreferencesPageRPWorkingFolders::_UpdateValues()
{
    SetPreferenceValue<int32_t>(L"General/Other", L"show_advanced_options_every_file_dialog", m_mode);
    SetPreferenceValue(kFolders, L"application_working_folder", m_folder);
    if (GetSafeHwnd())
        UpdateData(TRUE);
    if (CPreferencesRPGeneral* general = General(); general && general->workingFolders)
        general->workingFolders->ChooseHoldrexFolder(Trimmed(m_fixtureFolder));
    ForgetLastUsedFolder();
    return true;
}

void CPreferencesPageRPWorkingFolders::ResetToDefaults()
{
    ResetPreferences(L"General/Other", {L"show_advanced_options_every_file_dialog"});
    ResetPreferences(kFolders, {L"application_working_folder"});
    if (CPreferencesRPGeneral* general = General(); general && general->workingFolders)
        general->workingFolders->ChooseHoldrexFolder({});
    ForgetLastUsedFolder();
}

// ------------------------------------------------------------------ associations

BOOL CPreferencesPageFileAssociations::OnInitDialog()
{
    ReadFileAssociationsFromRegistry();
    _UpdateControls();
    return CDialog::OnInitDialog();
}

void CPreferencesPageFileAssociations::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, 4858, m_stl);
    DDX_Check(dx, 4861, m_cvx);
    DDX_Check(dx, 4862, m_hvnamx);
    DDX_Check(dx, 4856, m_askAtStartup);
}

bool CPreferencesPageFileAssociations::_UpdateControls()
{
    CPreferencesRPGeneral* general = General();
    if (!general || !general->fileAssociations)
        return false;
    CPreferencesRPFileAssociations& a = *general->fileAssociations;
    m_stl = a.AssociateStl().GetValue();
    m_cvx = a.AssociateCvx().GetValue();
    m_hvnamx = a.AssociateHvnamx().GetValue();
    m_askAtStartup = a.askAtStartup->GetValue();
    return true;
}

bool CPreferencesPageFileAssociations::_UpdateValues()
{
    CPreferencesRPGeneral* general = General();
    if (!general || !general->fileAssociations)
        return false;
    CPreferencesRPFileAssociations& a = *general->fileAssociations;
    a.AssociateStl().SetValue(m_stl == BST_CHECKED);
    a.AssociateCvx().SetValue(m_cvx == BST_CHECKED);
    a.AssociateHvnamx().SetValue(m_hvnamx == BST_CHECKED);
    a.askAtStartup->SetValue(m_askAtStartup == BST_CHECKED);
    return true;
}

void CPreferencesPageFileAssociations::ResetToDefaults()
{
    ReadFileAssociationsFromRegistry();
    if (CPreferencesRPGeneral* general = General(); general && general->fileAssociations)
        general->fileAssociations->askAtStartup->ResetToDefault();
}

// ------------------------------------------------------------------ tolerance folder

BEGIN_MESSAGE_MAP(CPreferencesPageRPAdvancedToleranceWorkingFolder, CPreferencesPageRP)
ON_BN_CLICKED(CPreferencesPageRPWorkingFolders::kBrowse, OnBrowse)
END_MESSAGE_MAP()

void CPreferencesPageRPAdvancedToleranceWorkingFolder::DoDataExchange(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate) {
        DDX_Text(dx, 7237, m_folder);
        return;
    }
    CString typed;
    DDX_Text(dx, 7237, typed);
    const std::wstring folder = Trimmed(typed);
    if (folder.empty())
        AfxMessageBox(kEmptyPath, MB_OK | MB_ICONERROR);
    if (IsFolder(folder)) {
        m_folder = folder.c_str();
        return;
    }
    // A folder that is not there gives way to the default one, and the page can be left.
    ResetPreferences(kFolders, {L"advanced_tolerance_profiles_folder"});
    m_folder = PreferenceValue<std::wstring>(kFolders, L"advanced_tolerance_profiles_folder").c_str();
    SetDlgItemText(7237, m_folder);
}

bool CPreferencesPageRPAdvancedToleranceWorkingFolder::_UpdateControls()
{
    const CString stored = PreferenceValue<std::wstring>(kFolders, L"advanced_tolerance_profiles_folder").c_str();
    if (stored != m_folder)
        m_folder = stored;
    if (GetSafeHwnd())
        UpdateData(FALSE);
    return true;
}

void CPreferencesPageRPAdvancedToleranceWorkingFolder::OnBrowse()
{
    CString shown;
    GetDlgItemText(7237, shown);
    std::wstring folder = shown.GetString();
    if (!PickFolder(folder, m_hWnd))
        return;
    SetDlgItemText(7237, folder.c_str());
    UpdateData(TRUE);
}

bool CPreferencesPageRPAdvancedToleranceWorkingFolder::_UpdateValues()
{
    SetPreferenceValue(kFolders, L"advanced_tolerance_profiles_folder", std::wstring(m_folder.GetString()));
    return true;
}

bool CPreferencesPageRPAdvancedToleranceWorkingFolder::Deactivate()
{
    if (!UpdateData(TRUE))
        return false;
    _UpdateValues();
    ReloadAdvancedToleranceProfile();
    return true;
}

void CPreferencesPageRPAdvancedToleranceWorkingFolder::ResetToDefaults()
{
    ResetPreferences(kFolders, {L"advanced_tolerance_profiles_folder"});
}
