/*
 * Turns machine names into file paths, checks and classifies machines, and keeps the process-wide
 * list of active ones. FoldersFromPreferences supplies the folders and extension from which
 * MachineFilePath builds a path, and both PruneActiveMachines and LoadDefaultMachine go through
 * that path to reach a machine's file. CreateMachineItem takes a loaded definition and chooses the
 * item by its class and by the factories registered in ItemFactories. That registry and the active
 * list are function-local statics, handed out by reference so that callers change the shared
 * object itself.
 */
#include "ui/machines/MachineFiles.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachineTexts.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/files/Paths.h"

namespace machines_ui {

namespace {

constexpr const wchar_t* kFolders = L"General/Working_Folders";

// A value that is missing or holds another type than text reads as an empty string, so callers
// cannot tell an unset folder from an empty one.
std::wstring TextPreference(CorvanCore::IPreferences& root, const wchar_t* name)
{
    const auto value = root.FindValue(kFolders, name);
    if (value && std::holds_alternative<std::wstring>(*value))
        return std::get<std::wstring>(*value);
    return {};
}

bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    // The lengths are compared first because std::equal reads as many characters of the second
    // text as the first one has.
    const std::wstring other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

} // namespace

MachineFolders FoldersFromPreferences(CorvanCore::IPreferences& root)
{
    MachineFolders folders;
    folders.userFolder = TextPreference(root, L"machines_user_folder");
    folders.libraryFolder = TextPreference(root, L"machines_library_folder");
    folders.extension = LoadText(kTextMachineExtension);
    return folders;
}

void StoreUserFolder(CorvanCore::IPreferences& root, const std::wstring& folder)
{
    root.SetValue(kFolders, L"machines_user_folder", folder);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    // Without a folder the bare name is returned, since a leading backslash would point it at the
    // root of the drive. Otherwise "C:\m" and "a" give "C:\m\a", and "C:/m/" and "a" give
    // "C:/m/a".
    if (folder.empty())
        return name;
    const wchar_t last = folder.back();
    return (last == L'\\' || last == L'/') ? folder + name : folder + L'\\' + name;
}

std::wstring MachineFilePath(const MachineFolders& folders, const std::wstring& name)
{
    return JoinPath(folders.userFolder, name + folders.extension);
}

std::wstring NoMachineName() { return LoadText(kTextNoMachine); }

bool IsValidMachineName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (const wchar_t c : name) {
        // Refusing both separators and the colon keeps a name from reaching another folder or
        // drive once it is joined to the user folder.
        if (c < 0x20 || c == 0x7f || std::wcschr(L"\\/:*?\"<>|", c))
            return false;
    }
    // Windows drops trailing dots and blanks, which would name another file there.
    if (name.back() == L'.' || name.back() == L' ')
        return false;
    return true;
}

bool CheckMachineName(const std::wstring& name)
{
    if (IsValidMachineName(name))
        return true;
    CString text;
    text.Format(LoadText(kTextInvalidName).c_str(), name.c_str());
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return false;
}

bool IsKyvernMachine(const MSAXMachine& definition) { return EqualsNoCase(definition.GetMachineClass(), L"Kyvern"); }

bool IsConceptModelerMachine(const MSAXMachine& definition)
{
    return EqualsNoCase(definition.GetMachineClass(), L"Zezedav Ozovuri");
}

MachineItemFactories& ItemFactories()
{
    static MachineItemFactories factories;
    return factories;
}

// A Kyvern definition asks only the kyvern factory and any other definition only the brightlay
// one. An unset factory, or one that returns null, leads to a MachineRP.
MachineLayer::IMachine* CreateMachineItem(const MSAXMachine& definition)
{
    const MachineItemFactories& factories = ItemFactories();
    MachineLayer::IMachine* item = nullptr;
    if (IsKyvernMachine(definition) && factories.kyvern)
        item = factories.kyvern();
    else if (!IsKyvernMachine(definition) && factories.brightlay)
        item = factories.brightlay();
    if (!item)
        item = new MachineLayer::MachineRP();
    // The definition has to be in place before the platform is rebuilt; the update flag is cleared
    // last, after that rebuild.
    item->SetMachineDefinition(definition);
    item->RebuildPlatform();
    item->SetNeedsUpdate(false);
    return item;
}

// Zero can stand for "not listed" because stored positions start at 1 in Add and SetPosition
// clamps them to at least 1.
bool ActiveMachineList::Contains(const std::wstring& name) const { return Position(name) != 0; }

int ActiveMachineList::Position(const std::wstring& name) const
{
    for (const auto& [listed, position] : m_entries) {
        if (listed == name)
            return position;
    }
    return 0;
}

// The check keeps names unique, which is why Position may stop at its first match.
void ActiveMachineList::Add(const std::wstring& name)
{
    if (!Contains(name))
        m_entries.emplace_back(name, 1);
}

void ActiveMachineList::Remove(const std::wstring& name)
{
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == name; });
}

void ActiveMachineList::SetPosition(const std::wstring& name, int position)
{
    for (auto& entry : m_entries) {
        // A position of 0 is stored as 1 and one of 15 as 10. The order of the entries does not
        // change, so the first name stays the one LoadDefaultMachine reads.
        if (entry.first == name)
            entry.second = std::clamp(position, 1, 10);
    }
}

std::vector<std::wstring> ActiveMachineList::Names() const
{
    std::vector<std::wstring> names;
    for (const auto& entry : m_entries)
        names.push_back(entry.first);
    return names;
}

void ActiveMachineList::RemoveIf(const std::function<bool(const std::wstring&)>& drop)
{
    std::erase_if(m_entries, [&](const auto& entry) { return drop(entry.first); });
}

ActiveMachineList& ActiveMachines()
{
    static ActiveMachineList list;
    return list;
}

void PruneActiveMachines(ActiveMachineList& list, const MachineFolders& folders)
{
    const std::wstring none = NoMachineName();
    // The no-machine name is dropped before a path is built, as it stands for no file. For other
    // names a successful open is the whole test: the handle is closed at once and the contents are
    // not read, so a listed machine may still fail to load later.
    list.RemoveIf([&](const std::wstring& name) {
        if (name == none)
            return true;
        std::FILE* file = hvn::win::OpenRegularFile(hvn::win::ToFsPath(MachineFilePath(folders, name)));
        if (!file)
            return true;
        std::fclose(file);
        return false;
    });
}

// Only the first entry is tried; when its file does not load, the names after it are not used
// instead.
bool LoadDefaultMachine(const ActiveMachineList& list, const MachineFolders& folders, MSAXMachine& definition)
{
    if (list.Entries().empty())
        return false;
    const std::wstring& name = list.Entries().front().first;
    if (name == NoMachineName())
        return false;
    return definition.Load(MFileName(MachineFilePath(folders, name).c_str()), false);
}

} // namespace machines_ui
