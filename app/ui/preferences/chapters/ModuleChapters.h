#pragma once
// The remaining top-level chapters of plain values: "CAD_Operations" (automatic placement,
// the default fix profile, plane selection, the slicer, the bottom plane), "Hearing_Aids",
// "Module_Settings" (the support, tooling, light-edition and print-framework modules) and
// "Corvan" with the version of the program that wrote the set.
#include <memory>

#include "ui/preferences/elements/PreferenceElements.h"

std::unique_ptr<CPreferencesChapterRP> MakeCadOperationsChapter();
std::unique_ptr<CPreferencesChapterRP> MakeHearingAidsChapter();
std::unique_ptr<CPreferencesChapterRP> MakeModuleSettingsChapter();
// "Support_Generation_Module": the support surface list's columns, shown and wide.
std::unique_ptr<CPreferencesChapterRP> MakeSupportGenerationChapter();

// "Corvan/Version": the main frame sets it to the running program at start-up. It keeps
// its values through a reset of the tree.
class CPreferencesRPCorvan : public CPreferencesChapterRP {
public:
    CPreferencesRPCorvan();
    void ResetToDefaults() override {}
    // The file version's four words: major, minor, fixed, build.
    void SetVersion(int32_t major, int32_t minor, int32_t fixed, int32_t build);
};
