#pragma once
// The machine library's work: the machines of the library folder, copied into the user's
// folder, and machine files and machine configuration files imported there. `names` stands for the dialog's
// list of machine names.
#include <string>
#include <vector>

#include "ui/machines/MachineFiles.h"

namespace machines_ui {

enum class CopyResult { Copied, Refused, Failed };

// Asks whether an existing target may be overwritten; true when it does not exist.
bool MayWriteTarget(const std::wstring& target);

// Copies the library machine of the title into the user's folder: the name joins `names`,
// and leaves it again when the copy fails (with a message); the copy is made writable.
CopyResult CopyLibraryMachine(const MachineFolders& folders, const std::wstring& title,
                              std::vector<std::wstring>& names);

// Reads each machine file or machine configuration file and saves it as the machine of its
// file title; a file that is neither, or cannot be read or saved, gets a message naming it and
// the next one follows. Answers how many
// machines were written.
int ImportConfigurationFiles(const MachineFolders& folders, const std::vector<std::wstring>& paths,
                             std::vector<std::wstring>& names);

// The title of a path of either separator, without its extension.
std::wstring FileTitle(const std::wstring& path);

} // namespace machines_ui
