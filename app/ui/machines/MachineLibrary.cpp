/*
 * Brings machines into the user's folder, either by copying a file of the library folder or by
 * reading outside files and saving them as machines. Both ways check the title with
 * CheckMachineName and ask through MayWriteTarget before they touch a target. They also keep
 * `names` in step with what was written, without listing a name twice. An import first probes
 * whether the file holds a machine definition and otherwise tries it as a machine configuration
 * file.
 */
#include "ui/machines/MachineLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "machines/import/MachineConfigFile.h"
#include "xmlpersist/MSAXReader.h"
#include "ui/machines/MachineTexts.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/files/Paths.h"

namespace fs = std::filesystem;

namespace machines_ui {

namespace {

constexpr const wchar_t* kLibraryExtension = L".mmcf";

std::wstring WithPath(unsigned textId, const std::wstring& path) { return LoadText(textId) + path; }

// Stands for the machine while the file is parsed and notes whether the file holds one: any
// other file the persistence library reads parses without error and names no machine.
class MachineProbe : public ISAXPersist {
public:
    explicit MachineProbe(MSAXMachine& machine) : m_machine(machine) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // Once set, the flag stays set through later tags. Each tag still goes on to the machine,
        // so the parse runs as it would without the probe.
        m_found = m_found || tag == L"Machine";
        return m_machine.HandleTag(tag, reader);
    }
    bool Found() const { return m_found; }

private:
    MSAXMachine& m_machine;
    bool m_found = false;
};

// The scratch machine is thrown away: only the answer counts, and the caller's machine stays
// untouched by the probe. Any exception during the parse means no.
bool HoldsMachineDefinition(const std::wstring& path)
{
    MSAXMachine scratch;
    MachineProbe probe(scratch);
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), &probe);
    } catch (...) {
        return false;
    }
    return probe.Found();
}

// A machine file as the machine library and the user's folder keep them, or a machine
// configuration file; anything else is refused with one message that names the file.
bool ReadImportedMachine(const std::wstring& path, MSAXMachine& machine)
{
    // The definition test comes first, so the configuration reader sees only files without a
    // machine tag. A file that passes is parsed a second time by Load, this time into the caller's
    // machine.
    if (HoldsMachineDefinition(path))
        return machine.Load(MFileName(path.c_str()), true);
    if (!IsMachineConfigFile(path)) {
        AfxMessageBox(WithPath(kTextNotAMachine, path).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (ReadMachineConfigFile(path, machine))
        return true;
    AfxMessageBox(WithPath(kTextConfigurationUnreadable, path).c_str(), MB_OK | MB_ICONERROR);
    return false;
}

} // namespace

std::wstring FileTitle(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: "C:/x/Mill.v2.mmcf" gives "Mill.v2". A dot at the very start
    // is kept, so ".mmcf" does not become an empty title.
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot != 0)
        name.erase(dot);
    return name;
}

bool MayWriteTarget(const std::wstring& target)
{
    std::error_code error;
    if (!fs::exists(hvn::win::ToFsPath(target), error))
        return true;
    const std::wstring question = LoadText(kTextOverwriteQuestion) + L"\n'" + target + L"'";
    return AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

CopyResult CopyLibraryMachine(const MachineFolders& folders, const std::wstring& title, std::vector<std::wstring>& names)
{
    if (!CheckMachineName(title))
        return CopyResult::Refused;
    const std::wstring source = JoinPath(folders.libraryFolder, title + kLibraryExtension);
    const std::wstring target = MachineFilePath(folders, title);
    if (!MayWriteTarget(target))
        return CopyResult::Refused;
    // Remembered before the name is added, so that a failed copy takes back only an entry made
    // here. Overwriting a machine already in the list must leave its entry alone, and pop_back is
    // right because the new name is the last one.
    const bool listed = std::find(names.begin(), names.end(), title) != names.end();
    if (!listed)
        names.push_back(title);
    std::error_code error;
    const fs::path to(hvn::win::ToFsPath(target));
    // Copying onto a symbolic link would overwrite the file it points to, so a link is refused.
    // Setting an error code sends this case through the same rollback and message as a failed
    // copy.
    if (!fs::is_symlink(to, error))
        fs::copy_file(hvn::win::ToFsPath(source), to, fs::copy_options::overwrite_existing, error);
    else
        error = std::make_error_code(std::errc::operation_not_permitted);
    if (error) {
        if (!listed)
            names.pop_back();
        AfxMessageBox(LoadText(kTextCopyFailed).c_str(), MB_OK | MB_ICONERROR);
        return CopyResult::Failed;
    }
    // A library on read-only media gives read-only copies the user could never change.
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, error);
    return CopyResult::Copied;
}

int ImportConfigurationFiles(const MachineFolders& folders, const std::vector<std::wstring>& paths,
                             std::vector<std::wstring>& names)
{
    int written = 0;
    // Each file stands alone: a refusal or failure moves on to the next path, and neither `names`
    // nor the count changes for it.
    for (const std::wstring& path : paths) {
        MSAXMachine machine;
        if (!ReadImportedMachine(path, machine))
            continue;
        const std::wstring title = FileTitle(path);
        if (!CheckMachineName(title))
            continue;
        const std::wstring target = MachineFilePath(folders, title);
        if (!MayWriteTarget(target))
            continue;
        // The file title replaces the name read from the file, so the machine's name and its file
        // name agree.
        machine.SetName(title);
        if (!machine.Save(MFileName(target.c_str()))) {
            AfxMessageBox(WithPath(kTextSaveFailed, path).c_str(), MB_OK | MB_ICONERROR);
            continue;
        }
        // Importing over a listed machine adds no second entry, though it still counts as written.
        // The result can therefore exceed the number of new names.
        if (std::find(names.begin(), names.end(), title) == names.end())
            names.push_back(title);
        ++written;
    }
    return written;
}

} // namespace machines_ui
