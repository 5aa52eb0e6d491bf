#pragma once
// Rewrites a folder tree of machine files into another folder, optionally giving every
// machine another class.
#include <string>

namespace machines_ui {

struct MachineFileUpdate {
    std::wstring source;
    std::wstring destination;
    bool keepClass = true;
    // 0 "General", 1 "Zezedav Ozovuri", 2 "Kyvern"; read only while the class changes.
    int machineClass = 0;
};

// The folder text without its trailing tabs, blanks and backslashes.
std::wstring TrimFolderText(const std::wstring& text);

// Trims both folders and runs the update. A missing source, a missing destination, or a
// destination inside the source (which would copy itself for ever) is told with a message
// and nothing is written. Links are never followed. False when the dialog stays open.
bool RunMachineFileUpdate(MachineFileUpdate update);

} // namespace machines_ui
