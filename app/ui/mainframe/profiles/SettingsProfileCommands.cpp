#include "ui/mainframe/profiles/SettingsProfileCommands.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>

#include "base/files/Directory.h"
#include "base/logging/MLogManager.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mainframe/windows/DockStateRepair.h"
#include "ui/mainframe/profiles/ImportProfileDialog.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/zip/MZipArchive.h"

namespace fs = std::filesystem;

namespace {

using S = ProfileTransferSettings;

constexpr unsigned kExportTitle = 38768;
constexpr unsigned kImportTitle = 40181;
constexpr unsigned kFilter = 40184;
constexpr unsigned kImportError = 2254;
constexpr unsigned kCopyWarning = 36795;
constexpr unsigned kExportError = 38770;
constexpr DWORD kGenericWrite = 0x40000000u;

const std::wstring kSetPrefix = L"mpf_";

// The folders whose location an import may adopt, with their adopt flags.
const struct {
    int slot;
    int adopt;
} kAdoptable[] = {
    {S::FixProfiles, S::AdoptFixProfiles},
    {S::MachineFiles, S::AdoptMachineFiles},
    {S::ReportTemplates, S::AdoptReportTemplates},
    {S::PylonixParameters, S::AdoptPylonixParameters},
    {S::LatticeStructures, S::AdoptLatticeStructures},
    {S::TessoryProfiles, S::AdoptTessoryProfiles},
};

std::wstring Join(std::wstring folder, const std::wstring& name)
{
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return folder + name;
}

std::string Fs(const std::wstring& path)
{
    return hvn::win::ToFsPath(path);
}

void Remove(const std::wstring& path)
{
    std::error_code ignored;
    fs::remove(Fs(path), ignored);
}

void LogError(const std::wstring& line)
{
    if (MLogManager* log = MLogManager::GetManager())
        log->Error(nullptr, line.c_str());
}

std::wstring NamePart(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The progress window of a reading or writing pass, over the disabled main window, with
// the pass's ten steps; closed however the pass ends.
class PassProgress {
public:
    explicit PassProgress(unsigned titleId)
        : m_title(SettingsProfile::Text(titleId)),
          m_controller(m_title.c_str(), false, false, false, false, nullptr, false), m_steps(0.0, 10.0, false)
    {
        m_controller.SetTitle(m_title.c_str());
        m_controller.Start();
        m_steps.Begin(0, 10);
    }
    PassProgress(const PassProgress&) = delete;
    PassProgress& operator=(const PassProgress&) = delete;

private:
    std::wstring m_title;
    MProgressController m_controller;
    MProgress m_steps;
};

// A folder another installation named is taken only when this one can work in it.
bool UsableFolder(const std::wstring& folder)
{
    if (folder.empty() || !hvn::win::MakeFolders(Fs(folder), 0755))
        return false;
    return MDirectory::DirectoryHasAccess(folder, kGenericWrite);
}

} // namespace

bool ApplyImportedGuiProfile(MGuiManaged& gui, const std::wstring& path)
{
    MGuiProfile* profile = gui.GetProfile();
    if (!profile || !profile->LoadFile(path))
        return false;
    profile->ResetToDefaults(false, false, nullptr);
    RepairProfileDockStates(*profile);
    gui.Rebuild();
    return true;
}

bool ProfileCommandHost::RunImportDialog(ProfileTransferSettings& target, const ProfileTransferSettings& source)
{
    CDlgImportCorvanProfile dialog(target, source);
    return dialog.DoModal() == IDOK;
}

bool ExportCorvanProfile(ProfileCommandHost& host)
{
    host.WriteRegistrySettings();
    const std::wstring path =
        host.AskProfilePath(true, SettingsProfile::Text(kExportTitle), SettingsProfile::Text(kFilter));
    if (path.empty())
        return false;
    S settings(path);

    const std::wstring gui = Join(host.TemporaryFolder(), L"GUISettings.uip");
    host.SaveGuiProfile(gui);
    settings.SetSlot(S::GuiProfile, gui, false);
    const std::wstring set = host.SavePreferenceSet();
    settings.SetSlot(S::PreferenceSet, Join(host.PreferenceFolder(), kSetPrefix + set + L".xml"), false);
    for (int slot = S::FixProfiles; slot < S::SlotCount; ++slot)
        settings.SetSlot(slot, host.Folder(slot), true);
    SetExportFilters(settings);

    bool written = false;
    {
        PassProgress progress(kExportTitle);
        SaveSettingsProfileFile(settings, &written);
    }
    Remove(gui);
    if (!written) {
        const std::wstring text = hvn::win::FormatW(SettingsProfile::Text(kExportError).c_str(), path.c_str());
        LogError(L"Failed to export profile: " + path);
        host.Message(text, MB_ICONERROR);
    }
    return written;
}

bool ImportCorvanProfile(ProfileCommandHost& host)
{
    const std::wstring path =
        host.AskProfilePath(false, SettingsProfile::Text(kImportTitle), SettingsProfile::Text(kFilter));
    if (path.empty())
        return false;

    // A reading pass that fails is reported with the library's text and ends the import;
    // what a content pass wrote before its error stays.
    auto read = [&](const std::function<void()>& pass) {
        std::wstring error;
        try {
            pass();
            return true;
        } catch (const MSAXError::MGeneric& e) {
            error = e.message;
        } catch (const MZipArchiveError::MGeneric& e) {
            error = e.message;
        } catch (const std::exception& e) {
            // Out of memory or a file-system error: told like the readers' own errors.
            error = hvn::win::Utf8ToWide(e.what());
        } catch (...) {
            error = L"unknown error";
        }
        host.Message(hvn::win::FormatW(SettingsProfile::Text(kImportError).c_str(), error.c_str()), MB_ICONERROR);
        LogError(L"Failed to import profile: " + path + L". " + error);
        return false;
    };
    S source(path);
    if (!read([&] { ReadSettingsProfileFolders(source); }))
        return false;

    S target(path);
    if (!host.RunImportDialog(target, source))
        return false;
    if (MLogManager* log = MLogManager::GetManager()) {
        const std::wstring line = L"Import Corvan Profile: " + path;
        log->Info(nullptr, line.c_str());
    }

    std::wstring folders[S::SlotCount];
    for (const auto& a : kAdoptable)
        folders[a.slot] = target.adopt[size_t(a.adopt)] ? source.SlotPath(a.slot) : host.Folder(a.slot);
    const std::wstring temp = host.TemporaryFolder();
    target.SetSlot(S::GuiProfile, temp, true);
    target.SetSlot(S::PreferenceSet, temp, true);
    for (const auto& a : kAdoptable)
        target.SetSlot(a.slot, folders[a.slot], true);
    target.SetSlot(S::Holdrex, host.Folder(S::Holdrex), true);

    if (!read([&] {
            PassProgress progress(kImportTitle);
            LoadSettingsProfileFile(target);
        }))
        return false;

    const S::Path& gui = target.slots[S::GuiProfile];
    if (target.import[S::ImportGuiProfile] && !gui.folder) {
        host.ApplyGuiProfile(gui.path);
        Remove(gui.path);
    }
    const S::Path& set = target.slots[S::PreferenceSet];
    if (target.import[S::ImportPreferenceSet] && !set.folder) {
        std::wstring stem = NamePart(set.path);
        if (const size_t dot = stem.find_last_of(L'.'); dot != std::wstring::npos)
            stem.erase(dot);
        if (stem.compare(0, kSetPrefix.size(), kSetPrefix) != 0)
            stem = kSetPrefix + stem;
        const std::wstring folder = host.PreferenceFolder();
        const std::wstring stored = Join(folder, stem + L".xml");
        std::error_code ec;
        hvn::win::MakeFolders(Fs(folder), 0755);
        fs::copy_file(Fs(set.path), Fs(stored), fs::copy_options::overwrite_existing, ec);
        const std::wstring name = stem.substr(kSetPrefix.size());
        if (ec)
            host.Message(hvn::win::FormatW(SettingsProfile::Text(kCopyWarning).c_str(), name.c_str()), MB_ICONWARNING);
        host.SetPreferenceSetName(name);
        Remove(set.path);
        host.LoadPreferenceSet(stored);
    }

    for (const auto& a : kAdoptable)
        host.SetFolder(a.slot, folders[a.slot]);
    for (int slot : {int(S::LogFolder), int(S::WorkingFolder)})
        if (UsableFolder(source.SlotPath(slot)))
            host.SetFolder(slot, source.SlotPath(slot));
    host.AfterImport();
    return true;
}
