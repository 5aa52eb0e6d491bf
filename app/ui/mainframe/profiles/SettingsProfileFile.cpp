/*
 * Copies an installation's settings into one archive document and back out of it. On export a root
 * writer runs a folder-list writer, two single-file writers and seven folder walkers on one
 * MSAXWriter, the walkers sharing one size allowance. On import the same classes are tag handlers:
 * the root picks an element by its tag and pushes a folder or file handler, which puts the content
 * on disk. All work from one ProfileTransferSettings record, whose slots are sources on export and
 * destinations on import. ReadSettingsProfileFolders fills slots with the source's paths, so
 * destinations must be set after it and before LoadSettingsProfileFile.
 */
#include "ui/mainframe/profiles/SettingsProfileFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "base/files/Directory.h"
#include "base/logging/MLogManager.h"
#include "base/settings/MRegKey.h"
#include "base/system/SystemInfo.h"
#include "common/progress/MProgress.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/CodePage.h"
#include "ui/controlkit/dialogs/XMessageBox.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXContainerUtilities.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/zip/MZipArchive.h"

namespace fs = std::filesystem;

namespace {

// Deeper folders or longer paths in a profile are refused: no installation has them, and a
// crafted file must not drive the import into unbounded recursion or path lengths.
constexpr int kMaxDepth = 64;
// Counted in characters of the joined Windows path, before ToFsPath converts it; a path of exactly
// 4096 still passes.
constexpr size_t kMaxPathLength = 4096;

const wchar_t* const kUserInfoKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\UserInfo";
const wchar_t* const kProgramKey = L"SOFTWARE\\Harrowgrove\\CorvanV";

// One folder location travels as two values: `preDir` holds the root code and `dir` what follows
// that root. Both names are tags of the file format, so a renamed one is no longer recognised in
// profiles already written.
struct SlotNames {
    int slot;
    const wchar_t* preDir;
    const wchar_t* dir;
};
// In the order the folder list is written.
const SlotNames kFolderList[] = {
    {ProfileTransferSettings::PreferenceSet, L"PreDirProfileSettings", L"DirProfileSettings"},
    {ProfileTransferSettings::GuiProfile, L"PreDirGUISettings", L"DirGUISettings"},
    {ProfileTransferSettings::FixProfiles, L"PreDirFixProfile", L"DirFixProfile"},
    {ProfileTransferSettings::MachineFiles, L"PreDirMachineFiles", L"DirMachineFiles"},
    {ProfileTransferSettings::PylonixParameters, L"PreDirPylonixParameters", L"DirPylonixParameters"},
    {ProfileTransferSettings::ReportTemplates, L"PreDirReportTemplates", L"DirReportTemplates"},
    {ProfileTransferSettings::Holdrex, L"PreDirHoldrex", L"DirHoldrex"},
    {ProfileTransferSettings::WorkingFolder, L"PreDirApplicationWorkingFolder", L"DirApplicationWorkingFolder"},
    {ProfileTransferSettings::LogFolder, L"PreDirLog", L"DirLog"},
    {ProfileTransferSettings::LatticeStructures, L"PreDirLatticeStructures", L"DirLatticeStructures"},
    {ProfileTransferSettings::TessoryProfiles, L"PreDirTessoryProfiles", L"DirTessoryProfiles"},
};

// Ties a content element to its slot and to its import choice. The two enums number the same
// content differently (Holdrex is slot 8 but content 7), so neither index can be derived from the
// other.
struct FolderElement {
    const wchar_t* tag;
    int slot;
    int content;
};
// In the order the folder elements are written.
const FolderElement kFolderElements[] = {
    {L"FixProfile", ProfileTransferSettings::FixProfiles, ProfileTransferSettings::ImportFixProfiles},
    {L"MachineFiles", ProfileTransferSettings::MachineFiles, ProfileTransferSettings::ImportMachineFiles},
    {L"PylonixParameters", ProfileTransferSettings::PylonixParameters,
     ProfileTransferSettings::ImportPylonixParameters},
    {L"LatticeStructure", ProfileTransferSettings::LatticeStructures,
     ProfileTransferSettings::ImportLatticeStructures},
    {L"ReportTemplates", ProfileTransferSettings::ReportTemplates, ProfileTransferSettings::ImportReportTemplates},
    {L"Holdrex", ProfileTransferSettings::Holdrex, ProfileTransferSettings::ImportHoldrex},
    {L"Tessory", ProfileTransferSettings::TessoryProfiles, ProfileTransferSettings::ImportTessoryProfiles},
};

// `machine` selects two things at once: true reads kUserInfoKey under HKEY_LOCAL_MACHINE, false
// reads kProgramKey under HKEY_CURRENT_USER. Tag and value name are separate because they can
// differ, as in the last entry below.
struct GeneralValue {
    const wchar_t* tag;
    bool machine;
    const wchar_t* value;
};
const GeneralValue kGeneralInfo[] = {
    {L"UserName", true, L"UserName"},
    {L"CompanyName", true, L"CompanyName"},
    {L"DefaultPlatform", false, L"DefaultPlatform"},
    {L"DefaultPlatform13", false, L"DefaultPlatforms.13"},
};

// The path helpers below search for "\" only, so text from outside has to pass through here before
// it is split or joined.
std::wstring Backslashed(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring StripTrailingSeparator(std::wstring path)
{
    // The size check keeps a lone "\" from becoming empty. "D:\" does become "D:", and Join puts
    // the separator back when a name is added.
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    return path;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    return folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

std::wstring NamePart(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L'\\');
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Counterpart of NamePart: "C:\Sets\a.mpf" splits into "C:\Sets" and "a.mpf", and Join makes the
// same path of them again. A path without a separator gives an empty folder, for which Join
// returns the bare name.
std::wstring FolderPart(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// One step per content element. An export takes ten: two files, seven folders and the general
// values. An import takes one for each chosen file or folder element it meets, and none for the
// general values.
void Advance()
{
    MProgressManager::IncrementLast(1.0);
}

void LogRefused(const std::wstring& what, const std::wstring& text)
{
    if (MLogManager* log = MLogManager::GetManager()) {
        const std::wstring line = L"Settings profile: " + what + L" refused: \"" + text + L"\"";
        log->Error(nullptr, line.c_str());
    }
}

// A folder that is a folder and not a link: an import never follows a link out of its
// destination.
bool IsPlainFolder(const std::string& fsPath)
{
    // lstat looks at the entry itself, so a link to a folder fails S_ISDIR here; stat would follow
    // the link and accept it.
    struct stat st{};
    return ::lstat(fsPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


} // namespace

// ---------------------------------------------------------------------------------------

ProfileTransferSettings::ProfileTransferSettings(const std::wstring& profilePath)
{
    // Only slot 0 is filled; the other slots stay empty until a caller or the folder-list pass
    // sets them.
    SetSlot(ProfileFile, profilePath, false);
}

void ProfileTransferSettings::SetSlot(int slot, const std::wstring& path, bool folder)
{
    // `slot` is used directly as the array index, so it must be a Slot value from 0 to 11.
    Path& p = slots[size_t(slot)];
    p.path = folder ? StripTrailingSeparator(Backslashed(path)) : Backslashed(path);
    p.folder = folder;
}

// The patterns of one slot must not overlap: the folder walk runs once per pattern, and an entry
// that matched two of them would be written twice.
void SetExportFilters(ProfileTransferSettings& s)
{
    s.filters[ProfileTransferSettings::FixProfiles] = {L"*.fix"};
    s.filters[ProfileTransferSettings::MachineFiles] = {L"*.mmcf"};
    s.filters[ProfileTransferSettings::ReportTemplates] = {L"*.dot", L"*.xlt", L"*.dotx", L"*.xltx"};
    s.filters[ProfileTransferSettings::PylonixParameters] = {L"*.pylonix_par"};
    s.filters[ProfileTransferSettings::LatticeStructures] = {L"*.stl"};
    s.filters[ProfileTransferSettings::Holdrex] = {L"*.bpd", L"*.stl", L"*.bmd"};
    s.filters[ProfileTransferSettings::TessoryProfiles] = {L"*.xml"};
}

namespace SettingsProfile {

std::wstring ProgramVersion()
{
    MVersionInfo version;
    if (!version.GET_MODULE_VERSION_INFO(nullptr))
        return std::wstring();
    return hvn::win::FormatW(L"V%d.%d.%d.%d", int(version.GET_VERSION_VALUE(0)), int(version.GET_VERSION_VALUE(1)),
                             int(version.GET_VERSION_VALUE(2)), int(version.GET_VERSION_VALUE(3)));
}

std::wstring Text(unsigned id)
{
    CString text;
    if (!text.LoadString(id))
        return {};
    return text.GetString();
}

bool IsSafeEntryName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L".." || name.size() > 255)
        return false;
    // The names checked here come from the profile and are joined to a destination folder. With
    // separators and ":" ruled out, a name can add just one level below that folder.
    for (wchar_t c : name) {
        if (c < 32 || c == 127)
            return false;
        switch (c) {
        case L'\\': case L'/': case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool MatchesPattern(const std::wstring& pattern, const std::wstring& name)
{
    if (!pattern.empty() && pattern.back() == L'.') {
        if (name.find(L'.') != std::wstring::npos)
            return false;
        // "*." becomes the stem "*", which matches "Archive"; "a.fix" has already failed above
        // because it contains a point.
        const std::wstring stem = pattern.substr(0, pattern.size() - 1);
        return hvn::win::WildcardMatch(stem.c_str(), name.c_str());
    }
    return hvn::win::WildcardMatch(pattern.c_str(), name.c_str());
}

} // namespace SettingsProfile

// ---------------------------------------------------------------------------------------

ExportSizeAllowance::ExportSizeAllowance()
{
    // The 200 put into the text is kDefaultBytes in units of 1024 * 1024 bytes (200 * 1048576 =
    // 209715200); change both together.
    warning = hvn::win::FormatW(SettingsProfile::Text(2255).c_str(), 200);
}

bool ExportSizeAllowance::Accept(uint64_t size)
{
    if (!active)
        return true;
    // Accepted files use up the remainder. After one of 150 * 1048576 bytes, one of 100 * 1048576
    // no longer fits the 50 * 1048576 left and leads to the question below.
    if (size <= remaining) {
        remaining -= size;
        return true;
    }
    if (!mayAsk)
        return false;
    // Cleared before asking, so the question appears once per export. After a "no" the limit stays
    // in force: files that still fit are accepted, larger ones are turned down without a word.
    mayAsk = false;
    if (AskAssemblyConversion(warning)) {
        // A "yes" lifts the limit for the rest of the export, not just for this file.
        active = false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------

bool CorvanSAXProfileFile::Write(MSAXWriter& writer) const
{
    ExportSizeAllowance allowance;

    writer.WriteStartTag(L"CorvanProfile");
    writer.WriteValue(L"Version", SettingsProfile::ProgramVersion());

    // `ok` gathers failures without ending the export. In the lines below the Write call stands
    // before `&& ok`, because the other way round one failure would short-circuit and skip all
    // later elements.
    bool ok = CorvanSAXProfileFileReadDir(m_settings).Write(writer);

    const struct {
        const wchar_t* tag;
        int slot;
    } files[] = {{L"GUISettings", ProfileTransferSettings::GuiProfile},
                 {L"ProfileSettings", ProfileTransferSettings::PreferenceSet}};
    for (const auto& f : files) {
        const std::wstring& path = m_settings.SlotPath(f.slot);
        writer.WriteStartTag(f.tag);
        ok = CorvanSAXFileSystemFile(FolderPart(path), NamePart(path)).Write(writer) && ok;
        writer.WriteEndTag(f.tag);
        Advance();
    }
    for (const FolderElement& e : kFolderElements) {
        // A copy, so that the added subfolder pattern does not end up in the caller's settings.
        std::vector<std::wstring> patterns = m_settings.filters[size_t(e.slot)];
        // Names without an extension: this is how subfolders are found.
        patterns.push_back(L"*.");
        writer.WriteStartTag(e.tag);
        ok = CorvanSAXFileSystem(m_settings.SlotPath(e.slot), patterns, &allowance, true).Write(writer) && ok;
        writer.WriteEndTag(e.tag);
        Advance();
    }

    writer.WriteStartTag(L"GeneralInfo");
    for (const GeneralValue& g : kGeneralInfo) {
        MRegKey key(g.machine ? kUserInfoKey : kProgramKey, MRegKey(g.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, 0));
        std::wstring value;
        // A value missing from the registry gets no element, and an import then leaves the
        // target's own value as it is.
        if (key.GetRegStr(g.value, value))
            writer.WriteValue(g.tag, value);
    }
    writer.WriteEndTag(L"GeneralInfo");
    Advance();
    writer.WriteEndTag(L"CorvanProfile");
    return ok;
}

bool CorvanSAXProfileFile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // True for the enclosing elements lets their children arrive at this same handler.
    if (tag == L"CorvanProfile" || tag == L"GeneralInfo")
        return true;
    if (reader.GetParentTag(1) == L"GeneralInfo") {
        // Registry values change only with the preference set: an import without choices
        // changes nothing.
        if (!m_settings.import[ProfileTransferSettings::ImportPreferenceSet])
            return false;
        for (const GeneralValue& g : kGeneralInfo) {
            if (tag != g.tag)
                continue;
            std::wstring value;
            reader.ReadValue(value);
            MRegKey key(g.machine ? kUserInfoKey : kProgramKey,
                        MRegKey(g.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, 0));
            key.SetRegStr(g.value, value.c_str());
            return true;
        }
        return false;
    }
    const struct {
        const wchar_t* tag;
        int slot;
        int content;
    } files[] = {{L"GUISettings", ProfileTransferSettings::GuiProfile, ProfileTransferSettings::ImportGuiProfile},
                 {L"ProfileSettings", ProfileTransferSettings::PreferenceSet,
                  ProfileTransferSettings::ImportPreferenceSet}};
    for (const auto& f : files) {
        if (tag != f.tag)
            continue;
        if (!m_settings.import[size_t(f.content)])
            return false;
        Advance();
        ProfileTransferSettings::Path& slot = m_settings.slots[size_t(f.slot)];
        // The slot must hold the destination folder at this point. The handler keeps its own copy
        // of that path, so it can replace the slot's content with the full path of the written
        // file.
        reader.PushTagHandlerHelper(new CorvanSAXFileSystemFile(slot.path, std::wstring(), &slot));
        return true;
    }
    for (const FolderElement& e : kFolderElements) {
        if (tag != e.tag)
            continue;
        if (!m_settings.import[size_t(e.content)])
            return false;
        Advance();
        const std::wstring& destination = m_settings.SlotPath(e.slot);
        if (destination.empty())
            return false;
        // The top folder has no "Name" element that would create it, and the handlers below make
        // one level at a time, so the whole destination path has to exist first.
        hvn::win::MakeFolders(hvn::win::ToFsPath(destination), 0755);
        reader.PushTagHandlerHelper(new CorvanSAXFileSystem(destination, {}, nullptr, true));
        return true;
    }
    // "Version" and "Directories" end here too. Skipping the folder list in this pass matters:
    // reading it would replace the chosen destinations with the source's paths.
    return false;
}

// ---------------------------------------------------------------------------------------

std::wstring CorvanSAXProfileFileReadDir::Root(unsigned code)
{
    // Indexed by code - 2, code 1 being the program folder. The codes are stored in profiles, so
    // reordering this table would send existing ones to the wrong roots.
    static const int kCsidl[] = {CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES, CSIDL_COMMON_APPDATA,
                                 CSIDL_PERSONAL,             CSIDL_DESKTOPDIRECTORY, CSIDL_APPDATA,
                                 CSIDL_LOCAL_APPDATA};
    if (code == 1) {
        // The trailing separator stays on for this root, so the remainder of a path carries none
        // in front: "Logs" here, but "\Logs" under the other roots. Reading simply concatenates
        // the two, so writer and reader must both use this form.
        std::wstring folder = Backslashed(MDirectory::GetApplication());
        if (!folder.empty() && folder.back() != L'\\')
            folder += L'\\';
        return folder;
    }
    if (code < 2 || code > 8)
        return std::wstring();
    const std::string path = hvn::win::SpecialFolderPath(kCsidl[code - 2]);
    return path.empty() ? std::wstring() : StripTrailingSeparator(Backslashed(hvn::win::Utf8ToWide(path)));
}

bool CorvanSAXProfileFileReadDir::Write(MSAXWriter& writer) const
{
    std::wstring roots[9];
    for (unsigned code = 1; code <= 8; ++code)
        roots[code] = Root(code);
    bool ok = writer.WriteStartTag(L"Directories");
    for (const SlotNames& n : kFolderList) {
        const std::wstring& path = m_settings.SlotPath(n.slot);
        unsigned code = 0;
        std::wstring rest = path;
        // The first matching root wins, so the narrower one needs the lower code. A path in the
        // common files folder inside "Program Files" gets code 2, not 3. With no match the code
        // stays 0 and the whole path is written.
        for (unsigned c = 1; c <= 8; ++c) {
            // A whole folder of the root only: "Program Files (x86)" is not under "Program Files".
            const std::wstring& root = roots[c];
            const bool under = !root.empty() && path.compare(0, root.size(), root) == 0 &&
                               (path.size() == root.size() || root.back() == L'\\' || root.back() == L'/' ||
                                path[root.size()] == L'\\' || path[root.size()] == L'/');
            if (under) {
                code = c;
                // With the root "C:\Program Files" (16 characters), "C:\Program Files\X" leaves
                // "\X".
                rest = path.substr(roots[c].size());
                break;
            }
        }
        ok = writer.WriteValue(n.preDir, std::to_wstring(code)) && ok;
        ok = writer.WriteValue(n.dir, rest) && ok;
    }
    return writer.WriteEndTag(L"Directories") && ok;
}

bool CorvanSAXProfileFileReadDir::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"CorvanProfile" || tag == L"Directories")
        return true;
    for (const SlotNames& n : kFolderList) {
        // The code is kept in m_rootCode until the matching `dir` value arrives, which is why
        // Write puts `preDir` first in each pair.
        if (tag == n.preDir) {
            std::wstring text;
            reader.ReadValue(text);
            unsigned long code = 0;
            try {
                code = std::stoul(text);
            } catch (...) {
                code = 0;
            }
            // Text that is no number, or a code above 8, counts as 0. Root(0) is empty, so the
            // path that follows is then taken as it stands.
            m_rootCode = code > 8 ? 0 : unsigned(code);
            return true;
        }
        if (tag == n.dir) {
            std::wstring text;
            reader.ReadValue(text);
            const std::wstring path = Root(m_rootCode) + Backslashed(text);
            // These two slots name a single file; the others are folders and lose a trailing
            // separator.
            const bool folder = n.slot != ProfileTransferSettings::PreferenceSet &&
                                n.slot != ProfileTransferSettings::GuiProfile;
            // A path that is too long or contains a null character is passed over, and the slot
            // keeps what it held before.
            if (path.size() <= kMaxPathLength && text.find(L'\0') == std::wstring::npos)
                m_settings.SetSlot(n.slot, path, folder);
            return true;
        }
    }
    // False for the content elements keeps this pass to the folder list; nothing is unpacked.
    return false;
}

void ReadSettingsProfileFolders(ProfileTransferSettings& settings)
{
    CorvanSAXProfileFileReadDir root(settings);
    ParseFileIntoHandler(settings.SlotPath(ProfileTransferSettings::ProfileFile).c_str(), &root);
}

// ---------------------------------------------------------------------------------------

CorvanSAXFileSystem::CorvanSAXFileSystem(const std::wstring& folder, const std::vector<std::wstring>& filters,
                                         ExportSizeAllowance* allowance, bool topLevel, int depth)
    : m_folder(folder), m_working(folder), m_filters(filters), m_allowance(allowance), m_topLevel(topLevel),
      m_depth(depth)
{
}

bool CorvanSAXFileSystem::Write(MSAXWriter& writer) const
{
    return _WritePath(writer, m_folder, m_topLevel, 0);
}

// Writes one entry and, for a folder, calls itself for the matching entries inside. False stops
// the enclosing folders of the same element as well, so it is kept for real failures; entries left
// out on purpose return true.
bool CorvanSAXFileSystem::_WritePath(MSAXWriter& writer, const std::wstring& path, bool top, int depth) const
{
    const std::wstring name = NamePart(path);
    if (!top && (name == L"." || name == L".."))
        return true;
    std::error_code ec;
    const fs::path fsPath(hvn::win::ToFsPath(path));
    // The exported folder itself may be a link the user set up; a link inside it is not
    // followed, or it would carry files from anywhere into a profile meant for other
    // machines (the import refuses links for the same reason).
    const fs::file_status status = top ? fs::status(fsPath, ec) : fs::symlink_status(fsPath, ec);
    // An entry gone since its folder was listed is skipped; stopping there would leave the
    // rest of its folder out.
    if (ec || !fs::exists(status))
        return !top;
    if (fs::is_symlink(status))
        return true;
    if (fs::is_directory(status)) {
        // The import refuses a deeper tree, so the export does not write one.
        if (depth > kMaxDepth)
            return false;
        if (!top) {
            writer.WriteStartTag(L"Dir");
            writer.WriteValue(L"Name", name);
        }
        std::vector<std::wstring> entries;
        for (fs::directory_iterator it(fsPath, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(hvn::win::Utf8ToWide(it->path().filename().string()));
        // Sorting makes the order of entries independent of the file system's listing order.
        std::sort(entries.begin(), entries.end());
        bool ok = true;
        for (const std::wstring& pattern : m_filters) {
            for (const std::wstring& entry : entries) {
                if (!SettingsProfile::MatchesPattern(pattern, entry))
                    continue;
                // A file turned down by the allowance ends this folder and those above it, but the
                // "Dir" end tag is still written below, so the document stays well formed.
                if (!_WritePath(writer, Join(path, entry), false, depth + 1)) {
                    ok = false;
                    break;
                }
            }
            if (!ok)
                break;
        }
        if (!top)
            writer.WriteEndTag(L"Dir");
        return ok;
    }
    // The "*." pattern that finds subfolders also matches files without an extension. They are
    // dropped here, as are names ending in a point.
    const size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos || dot + 1 == name.size())
        return true;
    const uint64_t size = uint64_t(fs::file_size(fsPath, ec));
    // file_size returns the largest possible value on error. Passing 0 instead keeps an unreadable
    // file from using up the allowance or raising the question.
    if (m_allowance && !m_allowance->Accept(ec ? 0 : size))
        return false;
    writer.WriteStartTag(L"File");
    const bool ok = CorvanSAXFileSystemFile(FolderPart(path), name).Write(writer);
    writer.WriteEndTag(L"File");
    return ok;
}

bool CorvanSAXFileSystem::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // False skips the element, so nothing from a refused folder is placed in its parent, where
    // m_working still points.
    if (m_refused)
        return false;
    if (tag == L"Dir") {
        // The top handler has depth 0 and each "Dir" adds one, so the handler at depth 64 refuses
        // a further level. Write allows the same 64 levels, and the two limits must stay equal.
        if (m_depth >= kMaxDepth) {
            LogRefused(L"folder nesting", m_working);
            return false;
        }
        // The child starts in this handler's working folder and moves into its own once its "Name"
        // has been read.
        reader.PushTagHandlerHelper(new CorvanSAXFileSystem(m_working, {}, nullptr, false, m_depth + 1));
        return true;
    }
    if (tag == L"Name") {
        std::wstring text;
        reader.ReadValue(text);
        const std::wstring path = Join(m_folder, text);
        if (!SettingsProfile::IsSafeEntryName(text) || path.size() > kMaxPathLength) {
            LogRefused(L"folder name", text);
            m_refused = true;
            return true;
        }
        // The result of mkdir is not used, because the folder may already exist; the check that
        // follows decides whether there is a real folder to write into.
        const std::string fsPath = hvn::win::ToFsPath(path);
        ::mkdir(fsPath.c_str(), 0755);
        if (!IsPlainFolder(fsPath)) {
            LogRefused(L"folder", path);
            m_refused = true;
            return true;
        }
        // From here on files and subfolders go into the new folder, so "Name" has to come before
        // them, as _WritePath writes it.
        m_working = path;
        return true;
    }
    if (tag == L"File") {
        reader.PushTagHandlerHelper(new CorvanSAXFileSystemFile(m_working, std::wstring()));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------

bool CorvanSAXFileSystemFile::Write(MSAXWriter& writer) const
{
    // "Name" goes before "Data" because the reader needs the target before it can store the bytes.
    bool ok = writer.WriteValue(L"Name", m_name);
    ISAXBlobWrite* blob = writer.GetBlob();
    if (!blob)
        return false;
    // An unreadable file travels as an empty one; a stream that drops bytes fails the export.
    if (HvnSAXUtilities::CopyFileToStream(Join(m_folder, m_name), *blob->GetStream()) == -2)
        ok = false;
    return writer.WriteValue(L"Data", blob) && ok;
}

bool CorvanSAXFileSystemFile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Name") {
        std::wstring text;
        reader.ReadValue(text);
        const std::wstring target = Join(m_folder, text);
        if (!SettingsProfile::IsSafeEntryName(text) || target.size() > kMaxPathLength) {
            LogRefused(L"file name", text);
            // Without a target the "Data" that follows is skipped, so a refused name cannot reuse
            // an earlier target.
            m_target.clear();
            return true;
        }
        m_target = target;
        return true;
    }
    if (tag != L"Data" || m_target.empty())
        return false;
    // Only the archive's own error is caught here, costing this one file; other exceptions pass on
    // to the caller of the import.
    ISAXBlobRead* blob = nullptr;
    MSAXStreamBinaryIn* in = nullptr;
    try {
        in = reader.ReadValue(blob) && blob ? blob->GetStream() : nullptr;
    } catch (const MZipArchiveError::MGeneric& error) {
        // A damaged profile may name a blob the archive does not hold: that file is left out.
        LogRefused(L"file data", m_target + L" (" + error.message + L")");
        return false;
    }
    if (!in)
        return false;
    if (HvnSAXUtilities::CopyStreamToFile(*in, m_target) < 0)
        return false;
    // Set only after the copy succeeded. If it fails, the slot still holds the destination folder
    // with `folder` unchanged, which tells the caller that no file arrived.
    if (m_result) {
        m_result->path = m_target;
        m_result->folder = false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------

bool SaveSettingsProfileFile(ProfileTransferSettings& settings, bool* fileWritten)
{
    // Set first, so that the early return for a failed Open also reports that nothing was written.
    if (fileWritten)
        *fileWritten = false;
    const std::wstring& path = settings.SlotPath(ProfileTransferSettings::ProfileFile);
    bool ok = false;
    bool written = false;
    {
        // The inner scope ends the writer's life before the file may be removed below. Close is
        // called explicitly because its result decides whether the file counts as written.
        MSAXWriter writer;
        if (!writer.Open(path.c_str(), ESAXEncryptionLevel(0), ESAXCompressionLevel(-1), false))
            return false;
        ok = CorvanSAXProfileFile(settings).Write(writer);
        written = writer.Close();
    }
    if (fileWritten)
        *fileWritten = written;
    if (!written) {
        // A half-written profile would fail at every import: it goes.
        std::error_code ignored;
        fs::remove(fs::path(hvn::win::ToFsPath(path)), ignored);
        return false;
    }
    // False here with `fileWritten` true means that the archive was completed and kept, but some
    // element in it is incomplete.
    return ok;
}

// Runs the content pass. Without any import choice set, no file, folder or registry value is
// changed. Afterwards the GUI profile and preference set slots name the files that were unpacked.
void LoadSettingsProfileFile(ProfileTransferSettings& settings)
{
    CorvanSAXProfileFile root(settings);
    ParseFileIntoHandler(settings.SlotPath(ProfileTransferSettings::ProfileFile).c_str(), &root);
}
