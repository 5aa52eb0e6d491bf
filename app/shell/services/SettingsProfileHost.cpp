/*
 * Gives the settings-profile commands their access to the running application. One Host object
 * implements ProfileCommandHost and keeps no state of its own: the application, main frame and
 * preference root are looked up again in the call that needs them. Folder slots pass through
 * PlaceOf, which both the reading and the writing side use, so a slot maps to the same preference
 * in both directions. AfterImport comes last in an import, because it reads back values that the
 * import has to have stored by then.
 */
#include "shell/services/SettingsProfileHost.h"

#include "document/dialogs/FileDialogCorvan.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/Environment.h"
#include "shell/CorvanApp.h"
#include "shell/startup/RecentAndPlatforms.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/profiles/SettingsProfileCommands.h"
#include "ui/preferences/CPreferencesRP.h"

namespace Corvan {

namespace {

using S = ProfileTransferSettings;

// Shared by saving and opening. Saving must accept a name that does not exist yet, so
// OFN_FILEMUSTEXIST is added for opening alone.
constexpr DWORD kDialogFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING;
// The view applies its rendering preferences again.
constexpr UINT kApplyRenderingPreferences = 1753;

const wchar_t* const kWorkingFolders = L"General/Working_Folders";
const wchar_t* const kTessoryFolder = L"tessory_profiles_folder";
const wchar_t* const kRightDockBar = L"View/DockBar/Right";

// Where each folder slot lives in the preferences; a slot without a place has none here.
struct FolderPlace {
    const wchar_t* chapter;
    const wchar_t* name;
};
// Maps a slot number to its preference. S::LogFolder, for example, gives "General/Logging" and
// "folder", while most slots share the working-folders chapter. A number without a case gives a
// null chapter, which callers must test before use. The pointers refer to string literals or
// constants, so the returned struct can be copied and kept freely.
FolderPlace PlaceOf(int slot)
{
    const wchar_t* const folders = kWorkingFolders;
    switch (slot) {
    case S::FixProfiles: return {folders, L"fix_profiles_folder"};
    case S::MachineFiles: return {folders, L"machines_user_folder"};
    // The document generator's templates are the report templates.
    case S::ReportTemplates: return {folders, L"doc_gen_folder"};
    case S::PylonixParameters: return {folders, L"pylonix_working_folder"};
    case S::LatticeStructures: return {folders, L"lattice_structure_working_folder"};
    case S::Holdrex: return {folders, L"holdrex_folder"};
    case S::WorkingFolder: return {folders, L"application_working_folder"};
    case S::LogFolder: return {L"General/Logging", L"folder"};
    case S::TessoryProfiles: return {folders, kTessoryFolder};
    default: return {nullptr, nullptr};
    }
}

// The cast of a null pointer is null as well, so one test by the caller covers both no application
// and an application of another class.
CCorvanApp* App()
{
    return dynamic_cast<CCorvanApp*>(AfxGetApp());
}

CMainFrame* Frame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

class Host final : public ProfileCommandHost {
public:
    // An empty result means that the user cancelled or the dialog failed to run.
    std::wstring AskProfilePath(bool save, const std::wstring& title, const std::wstring& filter) override
    {
        auto dialog = CFileDialogCorvan::CreateInstance(save ? FALSE : TRUE, title, AfxGetMainWnd(),
                                                        save ? kDialogFlags : kDialogFlags | OFN_FILEMUSTEXIST,
                                                        L"mpf", filter, L"");
        if (dialog->DoModal() != IDOK)
            return {};
        return dialog->GetPathName().GetString();
    }
    void WriteRegistrySettings() override
    {
        if (CCorvanApp* app = App())
            WriteAssociationsAndDefaultPlatforms(app->GetDefaultPlatforms());
    }
    // SaveModeState runs before the file is written, so what it records is in place by then. False
    // with nothing written when there is no frame or the frame has no profile.
    bool SaveGuiProfile(const std::wstring& path) override
    {
        CMainFrame* frame = Frame();
        if (!frame || !frame->GetProfile())
            return false;
        frame->SaveModeState();
        return SaveGuiProfileFile(path, *frame->GetProfile());
    }
    void ApplyGuiProfile(const std::wstring& path) override
    {
        if (CMainFrame* frame = Frame())
            ApplyImportedGuiProfile(*frame, path);
    }
    // The name is read after the save, so the caller gets the one in force once the set is
    // written.
    std::wstring SavePreferenceSet() override
    {
        CPreferencesRP* root = CPreferencesRP::GetInstance();
        root->SavePreferenceSet();
        return root->GetProfilesName().GetValue();
    }
    void SetPreferenceSetName(const std::wstring& name) override
    {
        CPreferencesRP::GetInstance()->GetProfilesName().SetValue(name);
    }
    void LoadPreferenceSet(const std::wstring& path) override
    {
        const MFileName file(path.c_str());
        CPreferencesRP::GetInstance()->LoadPreferenceSet(&file);
    }
    std::wstring PreferenceFolder() override { return CPreferencesRP::GetInstance()->GetProfilesFolder().GetValue(); }
    // A slot without a place and a preference without a value both come back as an empty string,
    // so a caller cannot tell them apart.
    std::wstring Folder(int slot) override
    {
        const FolderPlace place = PlaceOf(slot);
        if (!place.chapter)
            return {};
        return CorvanCore::GetPreference<std::wstring>(place.chapter, place.name, std::wstring());
    }
    // An empty folder leaves the stored preference as it is; it does not clear it. ToFsPath gives
    // UTF-8, hence the widening before the value is stored.
    void SetFolder(int slot, const std::wstring& folder) override
    {
        const FolderPlace place = PlaceOf(slot);
        // A profile names its folders in Windows form; the preference keeps the native path.
        if (place.chapter && !folder.empty())
            CPreferencesRP::GetInstance()->SetValue(
                place.chapter, place.name,
                CorvanCore::PreferenceValue(hvn::win::Utf8ToWide(hvn::win::ToFsPath(std::wstring_view(folder)))));
    }
    std::wstring TemporaryFolder() override
    {
        wchar_t buffer[MAX_PATH + 1] = {};
        // GetTempPathW returns 0 on failure, the length without the terminator on success, and the
        // size it needs when the buffer is too small. With MAX_PATH at 260, a result of 260 still
        // fits, while 300 means the buffer holds no usable path and the result is empty.
        const DWORD n = GetTempPathW(DWORD(MAX_PATH + 1), buffer);
        return n > 0 && n <= MAX_PATH ? std::wstring(buffer, n) : std::wstring();
    }
    void AfterImport() override
    {
        if (CCorvanApp* app = App()) {
            // Emptied first so that platforms from before the import do not stay beside the ones
            // read now. This step needs no main frame and so comes before the frame test.
            app->GetDefaultPlatforms().clear();
            ReadDefaultPlatforms(app->GetDefaultPlatforms());
        }
        CMainFrame* frame = Frame();
        if (!frame)
            return;
        // The imported set says how the right dock bar shows.
        if (CDockBarEx* right = CDockBarEx::GetDockBar(frame, AFX_IDW_DOCKBAR_RIGHT)) {
            // A set that says nothing about the right dock bar leaves it pinned and visible,
            // through the two defaults.
            right->SetPinned(CorvanCore::GetPreference<bool>(kRightDockBar, L"Pinned", true));
            right->SetHidden(CorvanCore::GetPreference<bool>(kRightDockBar, L"Hidden", false));
        }
        // A view object can exist without a window, so the handle is tested too. SendMessage
        // waits, so the view has handled the message when the import returns.
        if (CView* view = frame->GetActiveView(); view && view->m_hWnd)
            view->SendMessage(kApplyRenderingPreferences, 0, 0);
    }
    void Message(const std::wstring& text, unsigned icon) override
    {
        AfxMessageBox(text.c_str(), MB_OK | icon);
    }
};

} // namespace

// The default lies under the common application data folder, which all users of the computer
// share.
void AddSettingsProfilePreferences(CPreferencesRP& root)
{
    const std::wstring shared = hvn::win::Utf8ToWide(hvn::win::SpecialFolderPath(CSIDL_COMMON_APPDATA));
    root.EnsureElement(kWorkingFolders, kTessoryFolder, hvn::win::JoinPath(shared, L"Harrowgrove/MiniCorvan/Settings/Tessory"));
}

ProfileCommandHost& GetSettingsProfileHost()
{
    // Made at the first call and kept until the process ends; callers hold a reference and must
    // not delete it.
    static Host host;
    return host;
}

} // namespace Corvan
