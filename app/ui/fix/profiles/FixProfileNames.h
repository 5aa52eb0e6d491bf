#pragma once
// The names of the fix profiles in the profile folder, and which names a user may give a
// profile: a name becomes a file name in that folder, so it must stay a plain file name.
#include <string>
#include <vector>

namespace Corvan::Fix {

// The base names of the folder's files ending in ".fix" (any case), sorted, without the
// built-in "default" (any case); sub-folders are skipped. Empty for a missing folder. The
// folder is a Windows-style path ('\' or '/').
std::vector<std::wstring> ListFixProfileNames(const std::wstring& folder);

// False for an empty name (after trimming blanks), ".", "..", the built-in "default" (any
// case), or a name holding one of
// \ / : * ? " < > | or a control character.
bool IsValidFixProfileName(const std::wstring& name);

} // namespace Corvan::Fix
