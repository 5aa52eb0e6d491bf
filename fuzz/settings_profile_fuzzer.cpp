// Any bytes read as a settings profile (".mpf"): the folder-list pass, then the content pass
// with every content chosen, into a sandbox of its own. Reading fails with the library's
// error or succeeds, never crashes, hangs or leaks, and writes nothing outside the sandbox.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "FuzzSupport.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/profiles/SettingsProfileFile.h"
#include "xmlpersist/zip/MZipArchive.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Sandbox()
{
    static const fs::path path = fuzz::ScratchFolder() + "profile";
    return path;
}

std::wstring Wide(const fs::path& p)
{
    std::wstring w = hvn::win::Utf8ToWide(p.string());
    for (wchar_t& c : w)
        if (c == L'/')
            c = L'\\';
    return w;
}

// Whether the path lies in the folder, compared by whole components after ".." and links
// are resolved: "temp2" is not in "temp", nor is "temp\..\..\x".
bool Within(const std::wstring& path, const fs::path& folder)
{
    const auto normal = [](const fs::path& p) {
        std::error_code ec;
        fs::path n = fs::weakly_canonical(p, ec);
        if (ec)
            n = p.lexically_normal();
        return n.has_filename() ? n : n.parent_path();
    };
    const fs::path inside = normal(fs::path(hvn::win::ToFsPath(path)));
    const fs::path root = normal(folder);
    auto p = inside.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == inside.end() || *p != *r)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    std::error_code ignored;
    fs::remove_all(Sandbox(), ignored);
    fs::create_directories(Sandbox() / "temp");
    // The special folders and the temporary folder lie in the sandbox too, so that the
    // folder list's roots resolve there.
    setenv("CORVAN_SHELL_ROOT", (Sandbox() / "shell").c_str(), 1);
    setenv("TMP", (Sandbox() / "temp").c_str(), 1);

    const std::wstring input = hvn::win::Utf8ToWide(fuzz::InputPath());
    ProfileTransferSettings source(input);
    try {
        ReadSettingsProfileFolders(source);
    } catch (const MSAXError::MGeneric&) {
    } catch (const MZipArchiveError::MGeneric&) {
    } catch (const std::exception&) {
    }

    ProfileTransferSettings target(input);
    target.import.fill(true);
    target.adopt.fill(true);
    const fs::path into = Sandbox() / "into";
    target.SetSlot(ProfileTransferSettings::GuiProfile, Wide(Sandbox() / "temp"), true);
    target.SetSlot(ProfileTransferSettings::PreferenceSet, Wide(Sandbox() / "temp"), true);
    for (int slot = ProfileTransferSettings::FixProfiles; slot < ProfileTransferSettings::SlotCount; ++slot)
        target.SetSlot(slot, Wide(into / std::to_string(slot)), true);
    try {
        LoadSettingsProfileFile(target);
    } catch (const MSAXError::MGeneric&) {
    } catch (const MZipArchiveError::MGeneric&) {
    } catch (const std::exception&) {
    }
    // Every destination, and every file named as imported, still lies in the folder it was
    // given.
    for (int slot = ProfileTransferSettings::GuiProfile; slot < ProfileTransferSettings::SlotCount; ++slot) {
        const fs::path folder = slot < ProfileTransferSettings::FixProfiles ? Sandbox() / "temp"
                                                                            : into / std::to_string(slot);
        if (!Within(target.slots[size_t(slot)].path, folder))
            std::abort();
    }
    fs::remove_all(Sandbox(), ignored);
    hvn::win::Prompter::ClearLog();
    return 0;
}
