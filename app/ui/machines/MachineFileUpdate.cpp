/*
 * Copies a tree of machine files by loading each one and saving it again below the destination,
 * rather than by copying bytes. RunMachineFileUpdate trims and checks both folders first, and
 * UpdateFolder then walks the source recursively, carrying the same settings down to each level. A
 * file that does not load is passed over silently, so a true result tells that the walk ran, not
 * how many files were written.
 */
#include "ui/machines/MachineFileUpdate.h"

#include <filesystem>
#include <vector>

#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachineTexts.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"

namespace fs = std::filesystem;

namespace machines_ui {

namespace {

// symlink_status examines the link itself, so a link to a folder answers false here, as does a
// path that does not exist.
bool IsRealFolder(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::is_directory(status);
}

std::wstring Wide(const fs::path& path) { return hvn::win::Utf8ToWide(path.string()); }

// Whether `inner` is `outer` or lies below it, both made canonical.
bool IsInside(const fs::path& inner, const fs::path& outer)
{
    // Compares whole path components, not characters: "C:\data2" is not inside "C:\data", though
    // its text begins the same way.
    std::error_code error;
    const fs::path a = fs::weakly_canonical(inner, error);
    const fs::path b = fs::weakly_canonical(outer, error);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty() && std::next(bi) == b.end())
            break; // a trailing separator
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}

void UpdateFolder(const fs::path& source, const fs::path& destination, const MachineFileUpdate& update)
{
    std::error_code error;
    // Entries are gathered before the work starts, so the directory iterator is closed again
    // before the recursion opens the next one.
    std::vector<fs::path> folders, files;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_directory(status))
            folders.push_back(it->path());
        else if (fs::is_regular_file(status) && hvn::win::WildcardMatch(L"*.mmcf", Wide(it->path().filename()).c_str()))
            files.push_back(it->path());
    }
    for (const fs::path& folder : folders)
        UpdateFolder(folder, destination / folder.filename(), update);
    static const wchar_t* const kClasses[] = {L"General", L"Zezedav Ozovuri", L"Kyvern"};
    for (const fs::path& file : files) {
        MSAXMachine machine;
        if (!machine.Load(MFileName(Wide(file).c_str()), false))
            continue;
        if (!update.keepClass && update.machineClass >= 0 && update.machineClass < 3)
            machine.SetMachineClass(kClasses[update.machineClass]);
        // Made only once a machine has loaded, so a source folder without loadable machine files
        // gets no counterpart in the destination.
        hvn::win::MakeFolders(destination.string());
        // The name follows the file: "Lathe.mmcf" is saved as machine "Lathe", whatever name it
        // held inside.
        machine.SetName(Wide(file.stem()));
        machine.Save(MFileName(Wide(destination / file.filename()).c_str()));
    }
}

} // namespace

std::wstring TrimFolderText(const std::wstring& text)
{
    const size_t end = text.find_last_not_of(L"\t \\");
    return end == std::wstring::npos ? std::wstring() : text.substr(0, end + 1);
}

bool RunMachineFileUpdate(MachineFileUpdate update)
{
    update.source = TrimFolderText(update.source);
    update.destination = TrimFolderText(update.destination);
    const fs::path source(hvn::win::ToFsPath(update.source));
    const fs::path destination(hvn::win::ToFsPath(update.destination));
    if (update.source.empty() || !IsRealFolder(source)) {
        AfxMessageBox(LoadText(kTextWrongSource).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (update.destination.empty() || !IsRealFolder(destination) || IsInside(destination, source)) {
        AfxMessageBox(LoadText(kTextWrongDestination).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    UpdateFolder(source, destination, update);
    return true;
}

} // namespace machines_ui
