#pragma once
// The rename dialog of the part list and the assemblies tree: caption 34402 with the
// current name, the validator keeping the dialog open while it refuses the text.
#include <string>

class IRenameValidator;

// False when the user cancels or keeps the name; else the new name.
bool AskNewName(const std::wstring& current, IRenameValidator& validator, std::wstring& name);
