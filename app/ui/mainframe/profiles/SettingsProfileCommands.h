#pragma once
// The frame's two settings-profile commands: what the export collects and from where, what
// the import does around its two reading passes. What they need of the frame, the GUI
// profile, the preferences and the file dialogs comes through a host the frame provides.
#include <string>

#include "ui/mainframe/profiles/SettingsProfileFile.h"

class MGuiManaged;

// An imported GUI profile made current: loaded into the managed GUI's profile, the
// registrars' defaults added, every mode's docking layout repaired, the GUI rebuilt.
// False (nothing changed) when there is no profile or the file cannot be read.
bool ApplyImportedGuiProfile(MGuiManaged& gui, const std::wstring& path);

class ProfileCommandHost {
public:
    virtual ~ProfileCommandHost() = default;
    // The chosen ".mpf" path, empty when cancelled; `title` and `filter` ("|" separated)
    // are the texts of the language library.
    virtual std::wstring AskProfilePath(bool save, const std::wstring& title, const std::wstring& filter) = 0;
    // Before the save dialog shows: the file types and default platforms into the registry.
    virtual void WriteRegistrySettings() {}
    // Stores the current mode's state and saves the current GUI profile as `path`.
    virtual bool SaveGuiProfile(const std::wstring& path) = 0;
    // Loads `path` into the current GUI profile, adds the registrars' defaults, repairs
    // every mode's docking layout and rebuilds the GUI.
    virtual void ApplyGuiProfile(const std::wstring& path) = 0;
    // Saves the active preference set; its name (without "mpf_").
    virtual std::wstring SavePreferenceSet() = 0;
    virtual void SetPreferenceSetName(const std::wstring& name) = 0;
    virtual void LoadPreferenceSet(const std::wstring& path) = 0;
    // The preference folder (where the sets lie).
    virtual std::wstring PreferenceFolder() = 0;
    // A folder preference of a slot (3 to 11; 9 the folder in use for work).
    virtual std::wstring Folder(int slot) = 0;
    virtual void SetFolder(int slot, const std::wstring& folder) = 0;
    // The user's temporary folder.
    virtual std::wstring TemporaryFolder() = 0;
    // The import's choices; true for OK.
    virtual bool RunImportDialog(ProfileTransferSettings& target, const ProfileTransferSettings& source);
    // After an import: default platforms read again, the dock bar states and the view's
    // rendering preferences applied.
    virtual void AfterImport() {}
    virtual void Message(const std::wstring& text, unsigned icon) = 0;
};

// "Options.ExportCorvanProfile"; false when nothing was written (cancelled or failed).
bool ExportCorvanProfile(ProfileCommandHost& host);
// "Options.ImportCorvanProfile"; false when cancelled or the profile could not be read.
bool ImportCorvanProfile(ProfileCommandHost& host);
