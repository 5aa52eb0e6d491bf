#pragma once
// Machines by name: the user's machine folder holds one definition file per machine, the
// library folder the machines a user copies from. Also the machine item a platform gets
// from a definition, the machine classes, and the application's list of active machines.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MSAXMachine;
namespace CorvanCore {
class IPreferences;
}
namespace MachineLayer {
class IMachine;
}

namespace machines_ui {

// The two folders and the user folder's file extension (".ext"), as texts the callers read
// from the preferences; paths may use either separator.
struct MachineFolders {
    std::wstring userFolder;
    std::wstring libraryFolder;
    std::wstring extension;
};

// The folders of the "Working_Folders" chapter and the extension of the language texts.
MachineFolders FoldersFromPreferences(CorvanCore::IPreferences& root);
// Makes `folder` the user folder of the preferences.
void StoreUserFolder(CorvanCore::IPreferences& root, const std::wstring& folder);

// The folder, a backslash unless it ends with a separator, and the name.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// The user folder, a separator, the name and the extension.
std::wstring MachineFilePath(const MachineFolders& folders, const std::wstring& name);
// The language's name of the entry that stands for no machine.
std::wstring NoMachineName();

// Whether a name typed or taken from a file may become a file title: not empty, no path
// separators, no "." or "..", no control characters and none that Windows refuses in
// names (so that a file a user gives away opens there too).
bool IsValidMachineName(const std::wstring& name);
// IsValidMachineName, else a message that says why and false.
bool CheckMachineName(const std::wstring& name);

bool IsKyvernMachine(const MSAXMachine& definition);
bool IsConceptModelerMachine(const MSAXMachine& definition);

// The machine items of the other front ends; unset, the application's own item is made.
struct MachineItemFactories {
    std::function<MachineLayer::IMachine*()> kyvern;
    // Set while the application runs as the Brightlay front end.
    std::function<MachineLayer::IMachine*()> brightlay;
};
MachineItemFactories& ItemFactories();

// A new machine item holding the definition, updated once; the caller owns it.
MachineLayer::IMachine* CreateMachineItem(const MSAXMachine& definition);

// The application's active machines: ordered (name, position) pairs, positions 1 to 10,
// names compared exactly; one list per process.
class ActiveMachineList {
public:
    bool Contains(const std::wstring& name) const;
    // 0 when the name is not listed.
    int Position(const std::wstring& name) const;
    // Appends with position 1; a listed name stays where it is.
    void Add(const std::wstring& name);
    void Remove(const std::wstring& name);
    // Clamped to 1 to 10; nothing for a name not listed.
    void SetPosition(const std::wstring& name, int position);
    const std::vector<std::pair<std::wstring, int>>& Entries() const { return m_entries; }
    std::vector<std::wstring> Names() const;
    // Drops the names for which `drop` answers true.
    void RemoveIf(const std::function<bool(const std::wstring&)>& drop);
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::pair<std::wstring, int>> m_entries;
};
ActiveMachineList& ActiveMachines();

// Drops from the list the no-machine name and every name whose machine file cannot be
// opened.
void PruneActiveMachines(ActiveMachineList& list, const MachineFolders& folders);

// Reads the machine of the list's first name into `definition`; false without a name, for
// the no-machine name and when the file cannot be read.
bool LoadDefaultMachine(const ActiveMachineList& list, const MachineFolders& folders, MSAXMachine& definition);

} // namespace machines_ui
