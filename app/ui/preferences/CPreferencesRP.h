#pragma once
// The application's preference root: the chapters of every subsystem in one tree, saved as
// one XML file, and the process-wide preferences that the model reads by chapter and name.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "model/scene/core/IPreferences.h"
#include "ui/preferences/chapters/DialogSettings.h"
#include "ui/preferences/chapters/GeneralChapters.h"
#include "ui/preferences/chapters/ImportExportChapters.h"
#include "ui/preferences/chapters/ModuleChapters.h"
#include "ui/preferences/chapters/PreferenceChapters.h"
#include "ui/preferences/elements/PreferenceElements.h"
#include "xmlpersist/xml/PreferenceTree.h"

// What the root learns from the program above it.
struct PreferenceSetHost {
    // The product definition's product string and product line code.
    std::wstring product;
    wchar_t productLine = 0;
    // Rebuilds the customised mouse commands from the preferences; empty while the program
    // has no mouse manager.
    std::function<void()> rebuildMouseCommands;
};

class CPreferencesRP : public CPreferenceRoot, public CorvanCore::IPreferences {
public:
    // The root is "preferences" with the application chapters; it becomes the registered
    // preferences until it is destroyed, when the one registered before it is again.
    CPreferencesRP();
    ~CPreferencesRP() override;

    // The one root, made on the first call; the application deletes it at exit.
    static CPreferencesRP* GetInstance();

    // Takes a top-level chapter.
    CPreferencesChapterRP* AddChapter(std::unique_ptr<CPreferencesChapterRP> chapter);
    // The chapter at a path of tags joined by '/'; null when any step is missing.
    CPreferenceChapter* FindChapterPath(const std::wstring& path) const;
    // The chapter at the path, each missing step made; null when a chapter of another kind
    // holds a step's tag (it is left alone).
    CPreferencesChapterRP* EnsureChapterPath(const std::wstring& path);
    // Adds the element with its default to the chapter at the path unless it holds one.
    template <class T>
    void EnsureElement(const std::wstring& path, const wchar_t* tag, T value)
    {
        CPreferencesChapterRP* chapter = EnsureChapterPath(path);
        if (chapter && !chapter->FindElement(tag))
            chapter->AddElement<CPreferencesElementSimpleRP<T>>(value, tag);
    }
    void ResetToDefaults();
    // Change detection over every top-level chapter, for the preferences dialog.
    void TakeMonitorSnapshot();
    bool HasMonitoredChanges(const wchar_t* filter = nullptr) const;

    // The jewellery line's own dialog defaults come with it.
    void SetHost(PreferenceSetHost host);
    // The version whose preference folder is used: by default the program's file version
    // (major, minor, fixed, build).
    void SetRunningVersion(std::array<uint16_t, 4> version) { m_version = version; }

    // Loads the given file, or the set the folder lookup finds; false when no file is given
    // and the lookup finds no application-data folder. The registry is imported first while
    // no lookup has succeeded; the machine-wide set follows while none found the running
    // version's folder. A given file never sets elements marked as program paths.
    bool LoadPreferenceSet(const MFileName* file = nullptr);
    // The machine-wide set read over the current values, as a load reads it: only while no
    // lookup found the running version's own folder and the file exists.
    bool ReloadSharedPreferenceSet();
    // Writes the set into profiles_folder, the set name into the registry; false, with
    // nothing written, while that folder is no absolute path (no application-data folder
    // was found to put it in) or when the file cannot be written.
    bool SavePreferenceSet();
    // The set file of the running version in the user's or the shared preferences folder;
    // false without an application-data folder. Left empty when that version has no folder.
    bool FindPreferenceFile(MFileName& file, bool machineWide);
    const MFileName& GetPrimaryFile() const { return m_primaryFile; }
    // "mpf_" + set name + ".xml" and the folder it is saved into; neither is in the file.
    CPreferencesElementSimpleRP<std::wstring>& GetProfilesName() { return *m_profilesName; }
    CPreferencesElementSimpleRP<std::wstring>& GetProfilesFolder() { return *m_profilesFolder; }
    // The product string without blanks.
    std::wstring GetProductName() const;

    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override;
    bool SetValue(const std::wstring& chapter, const std::wstring& name,
                  const CorvanCore::PreferenceValue& value) override;
    std::optional<MMaterial> GetCurrentPartMaterial() const override;
    CPreferencesRPMaterials* GetMaterials() const { return m_materials; }
    // The tools' own chapters, each reached as a member or by tag.
    CPreferencesRPDialogSettings* GetDialogSettings() const { return m_dialogSettings; }
    CPreferencesRPGeneral* GetGeneral() const { return m_general; }

private:
    void ApplyEditionColours();
    void ApplyEditionDialogDefaults();
    void AfterLoad();
    // The folder element's value moves into the user's application data when the folder
    // refuses writing; with `copy` an empty new folder takes the old one's contents.
    void RepairFolder(CPreferencesElementSimpleRP<std::wstring>& folder, bool copy);
    bool LoadKeepingProgramPaths(const std::wstring& path);
    IPreferenceValueRP* FindValueElement(const std::wstring& chapter, const std::wstring& name) const;

    std::vector<std::unique_ptr<CPreferencesChapterRP>> m_chapters;
    CPreferencesRPMaterials* m_materials = nullptr;
    CPreferencesRPDialogSettings* m_dialogSettings = nullptr;
    // The root registered before this one, registered again when this one goes.
    CPreferencesRP* m_previous = nullptr;

    PreferenceSetHost m_host;
    std::optional<std::array<uint16_t, 4>> m_version;
    MFileName m_primaryFile;
    MFileName m_machineWideFile;
    // -1 until a folder lookup finds an application-data folder.
    int32_t m_registryImportPending = -1;
    bool m_sameVersionFolderFound = false;
    CPreferencesRPGeneral* m_general = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* m_profilesName = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* m_profilesFolder = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* m_fixProfilesFolder = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* m_machinesUserFolder = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* m_loggingFolder = nullptr;
    CPreferencesElementCollectionSimpleRP<uint32_t>* m_customColors = nullptr;
};
