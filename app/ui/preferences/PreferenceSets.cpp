// The preference set of the running version: where it is found, how it is loaded and saved,
// and what follows a load.
#include <filesystem>
#include <system_error>

#include "base/files/Directory.h"
#include "base/settings/COXRegistry.h"
#include "base/system/SystemInfo.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellFolders.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

namespace fs = std::filesystem;

const wchar_t* const kProgramKey = L"SOFTWARE\\Harrowgrove\\CorvanV";
// Relative to the application-data folder. Below it lies a folder per version, whose name
// FindPreferenceFile compares with the running version.
const wchar_t* const kPreferencesFolder = L"Harrowgrove/MiniCorvan/Preferences";
const wchar_t* const kMovedFoldersFolder = L"Harrowgrove/Corvan";

fs::path FsPath(const std::wstring& path)
{
    return fs::path(hvn::win::ToFsPath(path));
}

bool IsFile(const std::wstring& path)
{
    // The error_code form keeps a missing or unreadable path from throwing; it counts as no file.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(FsPath(path), ec);
}

// The application-data folder as a wide path; empty when there is none. The user's is made
// when missing, the shared one is only looked at.
std::wstring AppDataFolder(bool machineWide)
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, machineWide ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA, !machineWide))
        return L"";
    return path;
}

// Four numbers of a folder name separated by '.'; a missing part or one that does not start
// with a digit counts as 0.
std::array<uint16_t, 4> VersionOfName(const std::wstring& name)
{
    // "5.2.x.07" gives 5, 2, 0, 7, and "5.2" gives 5, 2, 0, 0.
    std::array<uint16_t, 4> v{};
    size_t at = 0;
    for (uint16_t& part : v) {
        if (at > name.size())
            break;
        uint32_t n = 0;
        size_t i = at;
        for (; i < name.size() && name[i] >= L'0' && name[i] <= L'9'; ++i)
            n = n * 10 + uint32_t(name[i] - L'0');
        part = uint16_t(n);
        const size_t dot = name.find(L'.', at);
        // One past the end marks that no part is left. A name ending in '.' leaves at equal to the
        // size, which still reads as one more part of 0.
        at = dot == std::wstring::npos ? name.size() + 1 : dot + 1;
    }
    return v;
}

std::wstring SetFileName(const std::wstring& folder, const std::wstring& setName)
{
    return hvn::win::JoinPath(folder, L"mpf_" + setName + L".xml");
}

// The position of the last separator, either kind; npos when there is none.
size_t LastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

} // namespace

std::wstring CPreferencesRP::GetProductName() const
{
    std::wstring name;
    for (wchar_t c : m_host.product)
        if (c != L' ')
            name += c;
    return name;
}

// Settles the set's name from the registry, then looks for the folder of the running version and
// composes the file's path in it. True only means that there was an application-data folder: file
// is empty when no version folder matched, and may name a file that does not exist, so callers
// test it with IsFile. It also changes the set name, the folder to save to and
// m_sameVersionFolderFound, on which the later steps of a load depend.
bool CPreferencesRP::FindPreferenceFile(MFileName& file, bool machineWide)
{
    std::array<uint16_t, 4> version{};
    if (m_version) {
        version = *m_version;
    } else {
        MVersionInfo info;
        if (info.GET_MODULE_VERSION_INFO(nullptr))
            for (DWORD i = 0; i < 4; ++i)
                version[i] = uint16_t(info.GET_VERSION_VALUE(i));
    }

    const std::wstring defaultName = CPreferencesRPWorkingFolders::DefaultPreferenceSetName(m_host.product);
    COXRegistry registry;
    const std::wstring valueName = CPreferencesRPWorkingFolders::PreferenceSetRegistryValueName(m_host.product);
    // The name becomes part of a file name: one that would lead out of the folder is refused.
    const bool named = registry.Connect(HKEY_CURRENT_USER) &&
                       m_profilesName->ReadFromRegistry(registry, kProgramKey, valueName.c_str(), 0) &&
                       !m_profilesName->GetValue().empty() &&
                       m_profilesName->GetValue().find_first_of(L"\\/:") == std::wstring::npos;
    if (!named) {
        // Value and default change together, so a reset to defaults keeps the name chosen here.
        m_profilesName->SetValue(defaultName);
        m_profilesName->SetDefault(defaultName);
    }

    const std::wstring appData = AppDataFolder(machineWide);
    if (appData.empty())
        return false;
    const std::wstring base = hvn::win::JoinPath(appData, kPreferencesFolder);

    // Folders of other versions are never read: a set is only taken from the running one.
    file = L"";
    std::error_code ec;
    // A missing base folder sets ec and the loop is skipped, which leaves file empty.
    for (fs::directory_iterator it(FsPath(base), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        const std::wstring name = hvn::win::Utf8ToWide(it->path().filename().string());
        const size_t dot = name.find(L'.');
        // The dot is required because VersionOfName fills up with zeros: a folder called "7" would
        // otherwise pass for version 7.0.0.0.
        if (dot == std::wstring::npos || dot == 0 || VersionOfName(name) != version)
            continue;
        const std::wstring folder = hvn::win::JoinPath(base, name);
        std::wstring path = SetFileName(folder, m_profilesName->GetValue());
        // The version folder does not hold the named set, so the default name takes over, also for
        // the next save.
        if (!IsFile(path)) {
            m_profilesName->SetValue(defaultName);
            m_profilesName->SetDefault(defaultName);
            path = SetFileName(folder, defaultName);
        }
        file = path.c_str();
        // Raised for the folder alone, whether or not the set file is in it.
        m_sameVersionFolderFound = true;
        break;
    }
    if (!machineWide)
        m_profilesFolder->SetValue(hvn::win::JoinPath(
            base, hvn::win::FormatW(L"%d.%d.%d.%.2d", int(version[0]), int(version[1]), int(version[2]),
                                    int(version[3]))));
    // Ends the pending registry import, so LoadPreferenceSet skips it after a successful search;
    // the early return above leaves it pending.
    m_registryImportPending = 0;
    return true;
}

// Collects the values of all program path elements, loads the file, then puts them back, so a set
// from elsewhere cannot redirect them. The walk uses a stack of open chapters instead of
// recursion. The element pointers are held across Load, so Load must fill the existing elements
// and not replace them.
bool CPreferencesRP::LoadKeepingProgramPaths(const std::wstring& path)
{
    std::vector<std::pair<CPreferencesElementSimpleRP<std::wstring>*, std::wstring>> kept;
    std::vector<const CPreferenceChapter*> open;
    for (const auto& [tag, chapter] : CPreferenceChapter::m_chapters)
        open.push_back(chapter);
    while (!open.empty()) {
        const auto* rp = dynamic_cast<const CPreferencesChapterRP*>(open.back());
        open.pop_back();
        if (!rp)
            continue;
        for (const auto& [tag, sub] : rp->GetChapters())
            open.push_back(sub);
        for (const auto& [tag, element] : rp->GetElements())
            if (auto* text = dynamic_cast<CPreferencesElementSimpleRP<std::wstring>*>(element);
                text && text->IsProgramPath())
                kept.emplace_back(text, text->GetValue());
    }
    const bool loaded = Load(path);
    // Done whether or not the load succeeded, since a failed one may already have changed some
    // elements.
    for (auto& [element, value] : kept)
        element->SetValue(value);
    return loaded;
}

// With a file, that set is loaded and the program paths are kept; without one, the user's own set
// is searched for and loaded if it exists. The sources are applied from weakest to strongest, so
// their order matters. False means only that the search found no application-data folder; a failed
// load of a file is not reported.
bool CPreferencesRP::LoadPreferenceSet(const MFileName* file)
{
    if (file) {
        // The caller may pass m_primaryFile itself to load the current set again.
        if (file != &m_primaryFile)
            m_primaryFile = *file;
    } else if (!FindPreferenceFile(m_primaryFile, false)) {
        return false;
    }
    // Before the registry and the file, so that a stored colour replaces the edition's.
    ApplyEditionColours();
    if (m_registryImportPending != 0) {
        COXRegistry registry;
        if (registry.Connect(HKEY_CURRENT_USER))
            for (const auto& [tag, chapter] : CPreferenceChapter::m_chapters)
                if (auto* rp = dynamic_cast<CPreferencesChapterRP*>(chapter))
                    rp->ReadFromRegistry(registry);
    }
    const std::wstring primary = m_primaryFile.GET();
    if (file)
        LoadKeepingProgramPaths(primary);
    else if (IsFile(primary))
        Load(primary);
    ReloadSharedPreferenceSet();
    AfterLoad();
    return true;
}

bool CPreferencesRP::ReloadSharedPreferenceSet()
{
    // The order of the tests matters: the search changes the set name and the folder flag, so it
    // must not run once a version folder was found, and it must fill m_machineWideFile before that
    // is tested.
    if (m_sameVersionFolderFound || !FindPreferenceFile(m_machineWideFile, true) || !IsFile(m_machineWideFile.GET()))
        return false;
    Load(m_machineWideFile.GET());
    return true;
}

bool CPreferencesRP::SavePreferenceSet()
{
    // The list is filled by appending, so without this every save would add another 16 colours.
    m_customColors->Clear();
    const COLORREF* colours = CColorDialog::GetSavedCustomColors();
    for (int i = 0; i < 16; ++i)
        m_customColors->AppendValue(colours[i]);

    const std::wstring folder = m_profilesFolder->GetValue();
    // A folder below no root would land wherever the process happens to run.
    if (folder.empty() || (folder[0] != L'/' && !IsAbsolutePath(folder.c_str())))
        return false;
    COXRegistry registry;
    if (registry.Connect(HKEY_CURRENT_USER) &&
        (registry.OpenKey(kProgramKey, KEY_ALL_ACCESS) || registry.OpenKey(kProgramKey, KEY_READ) ||
         registry.CreateKey(kProgramKey))) {
        // FindPreferenceFile reads this value at the next start to find the set again.
        registry.SetStringValue(CPreferencesRPWorkingFolders::PreferenceSetRegistryValueName(m_host.product).c_str(), m_profilesName->GetValue().c_str());
        registry.CloseKey();
    }
    const std::wstring path = SetFileName(folder, m_profilesName->GetValue());
    std::error_code ec;
    // The error is not looked at here; the result of this method is that of Save alone.
    fs::create_directories(FsPath(folder), ec);
    m_primaryFile = path.c_str();
    return Save(path);
}

void CPreferencesRP::SetHost(PreferenceSetHost host)
{
    // The product name goes into the set's default name and its registry value name, so the host
    // must be set before a set is searched for or saved.
    m_host = std::move(host);
    ApplyEditionDialogDefaults();
}

// Jewellery is refined far finer, and smoothed without holding creases. Values and
// defaults both, before any file is read: a stored value still wins.
void CPreferencesRP::ApplyEditionDialogDefaults()
{
    if (m_host.productLine != L'H')
        return;
    CPreferenceChapter* refine = FindChapterPath(L"Dialog_Settings/RefineAndSmoothParts");
    // A missing chapter, a missing element and one of another type all end as a null pointer here,
    // and the default is then left alone.
    if (auto* e = dynamic_cast<CPreferencesElementSimpleRP<float>*>(refine ? refine->FindElement(L"geometrical_error") : nullptr)) {
        e->SetValue(0.001f);
        e->SetDefault(0.001f);
    }
    if (auto* e = dynamic_cast<CPreferencesElementSimpleRP<bool>*>(refine ? refine->FindElement(L"preserve_features") : nullptr)) {
        e->SetValue(false);
        e->SetDefault(false);
    }
}

void CPreferencesRP::ApplyEditionColours()
{
    if (m_host.productLine != L'L')
        return;
    // Components run from 0 to 1: 155 gives about 0.61 and 205 about 0.80.
    const MColor light(155 / 255.0f, 205 / 255.0f, 1, 1);
    CPreferenceChapter* other = FindChapterPath(L"Visualisation/Colors/Other");
    for (const wchar_t* tag : {L"background", L"background_scenes", L"background_platforms"})
        if (auto* e = dynamic_cast<CPreferencesElementSimpleRP<MColor>*>(other ? other->FindElement(tag) : nullptr)) {
            e->SetValue(light);
            e->SetDefault(light);
        }
}

// Moves a folder setting into the user's application data when the folder exists but may not be
// written to. The last part of the path is kept: "D:\Data\Machines" becomes "Machines" below
// kMovedFoldersFolder. With copy, the old contents go along.
void CPreferencesRP::RepairFolder(CPreferencesElementSimpleRP<std::wstring>& folder, bool copy)
{
    const std::wstring old = folder.GetValue();
    const size_t separator = LastSeparator(old);
    if (separator == std::wstring::npos)
        return;
    // Opening the folder for writing tests the access without creating anything; CreateFileW opens
    // a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE h = CreateFileW(old.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return;
    }
    // Other errors, such as a folder that does not exist, leave the setting as it is.
    if (GetLastError() != DWORD(ERROR_ACCESS_DENIED))
        return;
    const std::wstring appData = AppDataFolder(false);
    if (appData.empty())
        return;
    const std::wstring moved = hvn::win::JoinPath(hvn::win::JoinPath(appData, kMovedFoldersFolder), old.substr(separator + 1));
    std::error_code ec;
    fs::create_directories(FsPath(moved), ec);
    // Only an empty target is filled, so files already there from an earlier repair are not
    // touched.
    if (copy && fs::is_empty(FsPath(moved), ec) && !ec)
        fs::copy(FsPath(old), FsPath(moved), fs::copy_options::recursive, ec);
    folder.SetValue(moved);
}

namespace {

// A set of an earlier version names folders in the Windows-named folders of the home
// folder, which the first start moved: they are followed to where they are now.
void FollowMovedFolders(const CPreferenceChapter::ChapterMap& chapters)
{
    for (const auto& [tag, chapter] : chapters) {
        auto* rp = dynamic_cast<CPreferencesChapterRP*>(chapter);
        if (!rp)
            continue;
        for (const auto& [name, element] : rp->GetElements())
            if (auto* text = dynamic_cast<CPreferencesElementSimpleRP<std::wstring>*>(element)) {
                // Every text element passes through here, not only folders, so MovedEarlierPath
                // has to hand back other text unchanged.
                const std::wstring moved = hvn::win::MovedEarlierPath(text->GetValue());
                if (moved != text->GetValue())
                    text->SetValue(moved);
            }
        FollowMovedFolders(rp->GetChapters());
    }
}

} // namespace

void CPreferencesRP::AfterLoad()
{
    // Comes before the repairs, so that they test the folders at their present place.
    FollowMovedFolders(CPreferenceChapter::m_chapters);
    RepairFolder(*m_loggingFolder, false);
    RepairFolder(*m_machinesUserFolder, false);
    RepairFolder(*m_fixProfilesFolder, true);
    COLORREF* colours = CColorDialog::GetSavedCustomColors();
    const std::vector<uint32_t> saved = m_customColors->GetValues();
    // At most 16 colours fit the dialog's array; with fewer saved, the remaining entries keep
    // their colours.
    for (size_t i = 0; i < saved.size() && i < 16; ++i)
        colours[i] = saved[i];
    // Optional, and called last, when the loaded values and repaired folders are final.
    if (m_host.rebuildMouseCommands)
        m_host.rebuildMouseCommands();
}
