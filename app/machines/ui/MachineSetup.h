#pragma once
// The machine setup's lines and actions, the machine properties' check boxes and window
// size: what the dialogs show and do, apart from their windows.
#include <string>
#include <vector>

#include "machines/ui/MachineCatalogue.h"
#include "machines/ui/MachineFiles.h"

namespace machines_ui {

// "(position) *" for an active machine, the printer prefix for a printer, then the name.
std::wstring SetupLine(const MachineInformation& entry, const ActiveMachineList& active);
// Names of 31 characters or more become their first 27 and "...".
std::wstring ShortMachineName(const std::wstring& name);
// The position combo's index 0-9 as a position 1-10.
inline int PositionFromIndex(int index) { return index + 1; }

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
