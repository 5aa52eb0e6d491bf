#pragma once
// The application's side of the frame's settings-profile commands: the program's file
// dialogs, the frame's GUI profile, the preference root's set and folders, the registry
// settings and what an import changes afterwards.
class CPreferencesRP;
class ProfileCommandHost;

namespace Corvan {

// The one host, valid for the process; it reaches the application and the main frame when
// called and does nothing where one is missing. The preference root is made on first use,
// so it is never missing.
ProfileCommandHost& GetSettingsProfileHost();
// The folder preferences a profile carries that no other subsystem makes; before the set
// is read, so that saved values reach them.
void AddSettingsProfilePreferences(CPreferencesRP& root);

} // namespace Corvan
