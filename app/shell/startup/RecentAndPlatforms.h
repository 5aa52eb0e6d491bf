#pragma once
// What the application keeps per user between runs besides its preferences: the default
// platforms the machine library offers first (a list of names with counts, one registry
// text "name:count;name:count;") and the association of the program's file extensions with
// its document type.
#include <functional>
#include <list>
#include <string>
#include <utility>

#include "platform/mfc/CString.h"

namespace Corvan {

using DefaultPlatformList = std::list<std::pair<CString, int>>;

// The registry text into entries: each "name:count" up to ";", the count read as _wtol
// reads it (non-digits give 0); a text without ":" is one name of count 1.
void ParseDefaultPlatforms(const std::wstring& text, DefaultPlatformList& list);
std::wstring FormatDefaultPlatforms(const DefaultPlatformList& list);

// Appends (name, 1). A name with ":" or ";" could not be read back from the registry text:
// it is refused (false).
bool AddDefaultPlatform(DefaultPlatformList& list, const CString& name);
// Removes the first entry of the name (case-sensitive); nothing when there is none.
void RemoveDefaultPlatform(DefaultPlatformList& list, const CString& name);
// Calls the callable on the entries in order until it answers false; false then, else true.
// An empty callable raises "call to empty boost::function".
bool ForEachDefaultPlatform(const DefaultPlatformList& list, const std::function<bool(const CString&, int)>& call);
// Removes every entry whose machine is gone; `exists` tells of one name.
void PruneDefaultPlatforms(DefaultPlatformList& list, const std::function<bool(const CString&)>& exists);

// Start-up: the list from HKEY_CURRENT_USER "SOFTWARE\Harrowgrove\CorvanV", value
// "DefaultPlatforms.MiniCorvan", written back at once. A missing key is made first through
// WriteAssociationsAndDefaultPlatforms; false when that fails, which ends start-up.
bool ReadDefaultPlatforms(DefaultPlatformList& list);
// A text value under the application's key; false when the key or value is missing or
// holds no text.
bool ReadApplicationRegistryText(const wchar_t* value, std::wstring& text);
// Exit: ".STL" and ".CVX" of the user's classes follow the association preferences (an
// association of another program is never removed), and the list is written.
bool WriteAssociationsAndDefaultPlatforms(const DefaultPlatformList& list);
// The first view update: the preferences take the shell's state, the project extension is
// always associated, and with "ask at start" set the preferences are applied to the shell.
// Skipped for embedded and automation starts.
void SettleFileAssociations(bool embeddedOrAutomation);

} // namespace Corvan
