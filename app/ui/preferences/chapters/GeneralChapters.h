#pragma once
// "General": the folders the program looks in and keeps its files in, undo and recovery,
// history, logging, file associations, the miscellaneous settings ("Other"), the custom
// mouse commands and the part-name lists.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/preferences/elements/PreferenceElements.h"

using PreferenceText = CPreferencesElementSimpleRP<std::wstring>;

// The folders, each with a default computed from the special folders when it is built. A
// few are members that the chapter does not list: they are fixed per installation or kept
// by the root, so the set file, resets and the registry import never touch them.
class CPreferencesRPWorkingFolders : public CPreferencesChapterRP {
public:
    CPreferencesRPWorkingFolders();
    // The walk over the listed folders, then the last-used folder is forgotten.
    void ResetToDefaults() override;
    CPreferenceElement* FindUnlisted(const std::wstring& tag) const override;

    // "defaults_" / "UserPreferencesName_" and the product string without blanks.
    static std::wstring DefaultPreferenceSetName(const std::wstring& product);
    static std::wstring PreferenceSetRegistryValueName(const std::wstring& product);

    PreferenceText* applicationWorkingFolder = nullptr;
    PreferenceText* fixProfilesFolder = nullptr;
    PreferenceText* machinesUserFolder = nullptr;
    PreferenceText* exportPlatformFolder = nullptr;
    PreferenceText* jewelryProjectFolder = nullptr;
    PreferenceText* jewelryResultFolder = nullptr;
    PreferenceText* jewelrySrgFolder = nullptr;
    PreferenceText* docGenFolder = nullptr;
    PreferenceText& ProfilesFolder() { return *m_profilesFolder; }
    PreferenceText& ProfilesName() { return *m_profilesName; }
    PreferenceText& HoldrexFolder() { return *m_holdrexFolder; }
    PreferenceText& MachinesLibraryFolder() { return *m_machinesLibraryFolder; }
    // The fixture module's folder the user picked (empty or the default: the shipped one),
    // kept for the next start; false when it could not be kept.
    bool ChooseHoldrexFolder(const std::wstring& folder);

    // Never saved: the folder chosen last in this session (folder mode 1).
    std::wstring lastUsedFolder;

private:
    // Once per user the shipped machine definitions go into the user's machine folder;
    // files already there are the user's and are never overwritten.
    void CopyShippedMachines(const std::wstring& shipped);
    void ReadChosenHoldrexFolder();

    std::unique_ptr<PreferenceText> m_profilesFolder;
    std::unique_ptr<PreferenceText> m_profilesName;
    std::unique_ptr<PreferenceText> m_holdrexFolder;
    std::unique_ptr<PreferenceText> m_machinesLibraryFolder;
};

class CPreferencesRPUndoRecovery : public CPreferencesChapterRP {
public:
    CPreferencesRPUndoRecovery();
    // The undo size in bytes, as the operation manager takes it.
    int64_t UndoBytes() const;
};

class CPreferencesRPLogging : public CPreferencesChapterRP {
public:
    CPreferencesRPLogging();
    // The log folder below the common application data, whether it exists yet or not.
    static std::wstring DefaultFolder();
    PreferenceText* folder = nullptr;
};

// One saved print label.
class CPreferencesElementPrintLabel : public CPreferencesChapterRP {
public:
    CPreferencesElementPrintLabel();
};

class CPreferencesRPOther : public CPreferencesChapterRP {
public:
    CPreferencesRPOther();
    // Keeps the two last-opened page names through the walk; labels and custom colours go.
    void ResetToDefaults() override;
    // 1 (inches) when the unit's name is the inch name in any letter case, else 0.
    int32_t GetUnitCode() const;
    void SetUnitCode(int32_t code);

    PreferenceText* applicationUnits = nullptr;
    CPreferencesElementSimpleRP<int32_t>* folderMode = nullptr;
    PreferenceText* preferencesPageLastOpened = nullptr;
    PreferenceText* machinePropertiesPageLastOpened = nullptr;
    CPreferencesElementCollectionChapterRP<CPreferencesElementPrintLabel>* printLabels = nullptr;
    CPreferencesElementCollectionSimpleRP<uint32_t>* customColors = nullptr;
    PreferenceText* textureEtagrionPath = nullptr;
};

class CPreferencesRPFileAssociations : public CPreferencesChapterRP {
public:
    CPreferencesRPFileAssociations();
    // The walk, then the three association switches, which the chapter does not list.
    void ResetToDefaults() override;
    // Takes over the answers that older versions kept in the registry.
    void OnRegistryRead() override;
    CPreferenceElement* FindUnlisted(const std::wstring& tag) const override;

    CPreferencesElementSimpleRP<bool>& AssociateStl() { return *m_stl; }
    CPreferencesElementSimpleRP<bool>& AssociateCvx() { return *m_cvx; }
    CPreferencesElementSimpleRP<bool>& AssociateHvnamx() { return *m_hvnamx; }
    CPreferencesElementSimpleRP<bool>* askAtStartup = nullptr;

private:
    // The system's associations, read and written by the association page.
    std::unique_ptr<CPreferencesElementSimpleRP<bool>> m_stl;
    std::unique_ptr<CPreferencesElementSimpleRP<bool>> m_cvx;
    std::unique_ptr<CPreferencesElementSimpleRP<bool>> m_hvnamx;
};

class CPreferencesRPCustomMouseShortcut : public CPreferencesChapterRP {
public:
    CPreferencesRPCustomMouseShortcut();
    CPreferencesElementSimpleRP<bool>* control = nullptr;
    CPreferencesElementSimpleRP<bool>* shift = nullptr;
    CPreferencesElementSimpleRP<bool>* alt = nullptr;
    CPreferencesElementSimpleRP<int32_t>* action = nullptr;
};

class CPreferencesRPCustomMouseCommand : public CPreferencesChapterRP {
public:
    CPreferencesRPCustomMouseCommand();
    // The command's display name; empty for an id the program does not name.
    std::wstring GetName() const;
    CPreferencesElementSimpleRP<int32_t>* id = nullptr;
    CPreferencesElementSimpleRP<int32_t>* imageIndex = nullptr;
    CPreferencesElementCollectionChapterRP<CPreferencesRPCustomMouseShortcut>* shortcuts = nullptr;
};

// The view's mouse commands; a reset gives the three built-in ones.
class CPreferencesRPCustomMouseCommandArr : public CPreferencesElementCollectionRP {
public:
    CPreferencesRPCustomMouseCommandArr() : CPreferencesElementCollectionRP(L"Mouse_Commands") {}
    CPreferenceItem* CreateItem() override { return Append(std::make_unique<CPreferencesRPCustomMouseCommand>()); }
    void ResetToDefault() override;
    CPreferencesRPCustomMouseCommand* GetItem(size_t index) const
    {
        return static_cast<CPreferencesRPCustomMouseCommand*>(GetItems().at(index));
    }
};

// Per operation that makes a new part, the names (or name patterns) used most recently,
// the first being the one in use, with a flag saying whether the list was ever filled.
class CPreferencesRPPartNameAfterOperations : public CPreferencesChapterRP {
public:
    static constexpr int kOperations = 10;
    CPreferencesRPPartNameAfterOperations();
    // Fills every list that is empty or was never filled with its default entries.
    void EnsureDefaultNames();
    CPreferencesElementCollectionSimpleRP<std::wstring>* List(int operation) const { return m_lists[operation]; }
    CPreferencesElementSimpleRP<bool>* Flag(int operation) const { return m_flags[operation]; }

private:
    CPreferencesElementCollectionSimpleRP<std::wstring>* m_lists[kOperations] = {};
    CPreferencesElementSimpleRP<bool>* m_flags[kOperations] = {};
};

class CPreferencesRPGeneral : public CPreferencesChapterRP {
public:
    CPreferencesRPGeneral();

    // After a file was chosen or opened: by the folder mode, the folder becomes the
    // session's last-used folder (1), the working folder (2), or nothing happens (0).
    void RememberFolder(const std::wstring& folder);
    void SetApplicationWorkingFolder(const std::wstring& folder);
    // The folder mode and the working folder back to their defaults; last-used forgotten.
    void ResetWorkingFolder();
    // Where a file dialog starts; empty when that folder no longer exists.
    std::wstring StartFolder() const;

    CPreferencesRPWorkingFolders* workingFolders = nullptr;
    CPreferencesRPUndoRecovery* undoRecovery = nullptr;
    CPreferencesChapterRP* history = nullptr;
    CPreferencesRPFileAssociations* fileAssociations = nullptr;
    CPreferencesRPLogging* logging = nullptr;
    CPreferencesRPOther* other = nullptr;
    CPreferencesRPCustomMouseCommandArr* mouseCommands = nullptr;
    CPreferencesRPPartNameAfterOperations* partNames = nullptr;
};
