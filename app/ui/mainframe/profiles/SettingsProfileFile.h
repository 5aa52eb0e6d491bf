#pragma once
// The settings profile (".mpf"): one installation's GUI profile, preference set, seven
// working folders, eleven folder locations and four registry values in one zip archive of
// the persistence library. The export writes the whole document; the import reads it twice,
// first only the folder list (where the source kept its folders), then, with the user's
// choices and the destinations set, the content.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "xmlpersist/SAXPersist.h"

class MSAXReader;
class MSAXWriter;

// What an export takes from where, or where an import puts things; lives for one command.
struct ProfileTransferSettings {
    enum Slot : int {
        ProfileFile = 0,
        GuiProfile = 1,
        PreferenceSet = 2,
        FixProfiles = 3,
        MachineFiles = 4,
        ReportTemplates = 5,
        PylonixParameters = 6,
        LatticeStructures = 7,
        Holdrex = 8,
        WorkingFolder = 9,
        LogFolder = 10,
        TessoryProfiles = 11,
        SlotCount = 12
    };
    // The nine content elements, in the order the import dialog lists them.
    enum Content : int {
        ImportGuiProfile,
        ImportPreferenceSet,
        ImportFixProfiles,
        ImportMachineFiles,
        ImportReportTemplates,
        ImportPylonixParameters,
        ImportLatticeStructures,
        ImportHoldrex,
        ImportTessoryProfiles,
        ContentCount
    };
    // The six folders whose location the import may adopt from the profile.
    enum Adopt : int {
        AdoptFixProfiles,
        AdoptMachineFiles,
        AdoptReportTemplates,
        AdoptPylonixParameters,
        AdoptLatticeStructures,
        AdoptTessoryProfiles,
        AdoptCount
    };

    struct Path {
        // Windows text with "\" separators; a folder without a trailing one.
        std::wstring path;
        bool folder = false;
    };

    explicit ProfileTransferSettings(const std::wstring& profilePath);

    // Stores path ("/" accepted) into the slot; folders lose a trailing separator.
    void SetSlot(int slot, const std::wstring& path, bool folder);
    const std::wstring& SlotPath(int slot) const { return slots[size_t(slot)].path; }

    std::array<Path, SlotCount> slots;
    std::array<bool, ContentCount> import{};
    std::array<bool, AdoptCount> adopt{};
    // Wildcard patterns per folder slot (3 to 8 and 11); the writer takes what it is given.
    std::array<std::vector<std::wstring>, SlotCount> filters;
};

// The export's patterns, per folder slot.
void SetExportFilters(ProfileTransferSettings& settings);

// Writes slot 0's file. False when an element was incomplete (a missing folder, a file
// left out at the size question) or the file could not be written; a file that could not
// be written at all is removed again and `fileWritten` (when given) says false.
bool SaveSettingsProfileFile(ProfileTransferSettings& settings, bool* fileWritten = nullptr);
// The content pass into the destinations of the record; a damaged profile is reported by
// the library's errors, which propagate (what was written before stays).
void LoadSettingsProfileFile(ProfileTransferSettings& settings);
// The folder-list pass: the slots of the record take the source installation's paths.
void ReadSettingsProfileFolders(ProfileTransferSettings& settings);

// Shared by the seven folder elements of one export: the first file past the remainder
// asks once whether to lift the limit.
struct ExportSizeAllowance {
    static constexpr uint64_t kDefaultBytes = 209715200ull;
    ExportSizeAllowance();
    // True when the file of `size` bytes may be written.
    bool Accept(uint64_t size);

    bool active = true;
    uint64_t remaining = kDefaultBytes;
    bool mayAsk = true;
    std::wstring warning;
};

// The document: written whole, read for the content.
class CorvanSAXProfileFile : public ISAXPersistHelper {
public:
    explicit CorvanSAXProfileFile(ProfileTransferSettings& settings) : m_settings(settings) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ProfileTransferSettings& m_settings;
};

// The "Directories" element: written by the export, read by the folder-list pass.
class CorvanSAXProfileFileReadDir : public ISAXPersistHelper {
public:
    explicit CorvanSAXProfileFileReadDir(ProfileTransferSettings& settings) : m_settings(settings) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // The root of a code (1 to 8), empty for any other; "\" separators, no trailing one
    // except for the program folder (code 1).
    static std::wstring Root(unsigned code);

private:
    ProfileTransferSettings& m_settings;
    unsigned m_rootCode = 0;
};

// One folder of a folder element.
class CorvanSAXFileSystem : public ISAXPersistHelper {
public:
    CorvanSAXFileSystem(const std::wstring& folder, const std::vector<std::wstring>& filters,
                        ExportSizeAllowance* allowance, bool topLevel, int depth = 0);
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    bool _WritePath(MSAXWriter& writer, const std::wstring& path, bool top, int depth) const;

    std::wstring m_folder;
    std::wstring m_working;
    std::vector<std::wstring> m_filters;
    ExportSizeAllowance* m_allowance;
    bool m_topLevel;
    int m_depth;
    // A refused "Name" shuts the folder: its entries are skipped.
    bool m_refused = false;
};

// One file: written from the folder it lies in, read into a target there.
class CorvanSAXFileSystemFile : public ISAXPersistHelper {
public:
    CorvanSAXFileSystemFile(const std::wstring& folder, const std::wstring& name,
                            ProfileTransferSettings::Path* result = nullptr)
        : m_folder(folder), m_name(name), m_result(result)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    std::wstring m_folder;
    std::wstring m_name;
    std::wstring m_target;
    ProfileTransferSettings::Path* m_result;
};

namespace SettingsProfile {
// "V" and the four parts of the program file's version joined by points; empty without a
// version resource.
std::wstring ProgramVersion();
// A text of the language library (the resource module); empty when it has none.
std::wstring Text(unsigned id);
// A name an entry of the profile may have: no separator, drive, "." or "..", control
// character or character Windows forbids in names.
bool IsSafeEntryName(const std::wstring& name);
// Windows wildcards without case; a pattern ending in "." matches names without an extension.
bool MatchesPattern(const std::wstring& pattern, const std::wstring& name);
} // namespace SettingsProfile
