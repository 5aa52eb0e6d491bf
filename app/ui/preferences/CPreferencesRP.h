#pragma once
// The application's preference root: the chapters of every subsystem in one tree, saved as
// one XML file, and the process-wide preferences that the model reads by chapter and name.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/scene/core/IPreferences.h"
#include "ui/preferences/PreferenceChapters.h"
#include "ui/preferences/PreferenceElements.h"
#include "xmlpersist/xml/PreferenceTree.h"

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

    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override;
    bool SetValue(const std::wstring& chapter, const std::wstring& name,
                  const CorvanCore::PreferenceValue& value) override;
    std::optional<MMaterial> GetCurrentPartMaterial() const override;
    CPreferencesRPMaterials* GetMaterials() const { return m_materials; }

private:
    IPreferenceValueRP* FindValueElement(const std::wstring& chapter, const std::wstring& name) const;

    std::vector<std::unique_ptr<CPreferencesChapterRP>> m_chapters;
    CPreferencesRPMaterials* m_materials = nullptr;
    // The root registered before this one, registered again when this one goes.
    CPreferencesRP* m_previous = nullptr;
};
