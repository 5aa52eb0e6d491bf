#pragma once
// The machine setup's lines and actions, the machine properties' check boxes and window
// size: what the dialogs show and do, apart from their windows.
#include <string>
#include <vector>

#include "ui/machines/MachineCatalogue.h"
#include "ui/machines/MachineFiles.h"

namespace machines_ui {

// "(position) *" for an active machine, the printer prefix for a printer, then the name.
std::wstring SetupLine(const MachineInformation& entry, const ActiveMachineList& active);
// Names of 31 characters or more become their first 27 and "...".
std::wstring ShortMachineName(const std::wstring& name);
// The position combo's index 0-9 as a position 1-10.
inline int PositionFromIndex(int index) { return index + 1; }

// The machine setup's list: the catalogue's entries as lines, the active list's toggle and
// position for the selected entry.
class MachineSetupList {
public:
    MachineSetupList(IMachineCatalogue& catalogue, const MachineFolders& folders, ActiveMachineList& active);

    // Drops unopenable and no-machine names from the active list, queries the catalogue
    // again and selects the line of the previous entry's name (else none).
    void Fill();
    const std::vector<std::wstring>& Lines() const { return m_lines; }
    // The display names of the machine files listed.
    std::vector<std::wstring> Names() const;
    int SelectedLine() const { return m_selected; }
    MachineInformation* Current() const;
    // Selects the first line whose definition's "Name" is `name`, loading definitions in
    // list order until it is found (one that fails to load is passed over); an empty name
    // selects the no-machine entry.
    void SelectByMachineName(const std::wstring& name);
    void Select(int line);

    // For the selected entry: the toggle's caption, the position combo's index and whether
    // it is enabled, the name as shown.
    const std::wstring& ToggleCaption() const { return m_toggleCaption; }
    int PositionIndex() const { return m_positionIndex; }
    bool PositionEnabled() const { return m_positionEnabled; }
    const std::wstring& NameText() const { return m_nameText; }

    // Takes the selected entry into the active list or out of it; fills again.
    void Toggle();
    // The combo's index 0-9 as the selected active entry's position; fills again.
    void SetPositionIndex(int index);

private:
    void Show();

    IMachineCatalogue& m_catalogue;
    MachineFolders m_folders;
    ActiveMachineList& m_active;
    MachineEntries m_entries;
    std::vector<std::wstring> m_lines;
    int m_selected = -1;
    std::wstring m_toggleCaption, m_nameText;
    int m_positionIndex = 0;
    bool m_positionEnabled = false;
};

// Asks for the new name (prompt, starting with `name`) until it is a valid one whose file
// does not exist or may be overwritten; then saves a copy of the definition under it.
// False when the user cancelled or the save failed.
bool SaveMachineAs(const MachineFolders& folders, const MSAXMachine& definition, const std::wstring& name);
// Asks, deletes the machine's file and drops it from the active list; a failure is told.
bool DeleteMachine(const MachineFolders& folders, const std::wstring& name, ActiveMachineList& active);

// The properties dialog's three check boxes: bit 0 the current platform, bit 1 every
// platform with this machine, bit 2 the machine file.
enum PropertyOption : unsigned {
    kApplyToCurrent = 1,
    kApplyToAll = 2,
    kSaveFile = 4,
};
// The options after the user set or cleared `changed`: the all-platforms box takes the
// current-platform box with it when set, and goes with it when that is cleared, where the
// other box is enabled.
unsigned ToggleOption(unsigned options, unsigned enabled, unsigned changed, bool checked);

struct WindowSize {
    int width = 0;
    int height = 0;
};
// The first size for the screen's dots per inch, and the smallest the window may get.
WindowSize PropertiesWindowSize(int dpiX, int dpiY);
constexpr WindowSize kPropertiesMinimumSize{944, 600};

// Saves the edited definition as its name's machine file unless the file is read-only,
// which is told with the path. False when nothing was written.
bool SavePropertiesTarget(const MachineFolders& folders, MSAXMachine& definition);

} // namespace machines_ui
