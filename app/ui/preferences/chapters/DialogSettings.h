#pragma once
// "Dialog_Settings": one chapter per tool dialog, where each tool keeps the values last
// entered. Tools reach their chapter through the root's dialog-settings member and read and
// write its elements directly; the values reach the file at the next save of the set.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/preferences/elements/PreferenceElements.h"

// The sliver analysis's chapter and its threshold's key, under the names settings files
// already carry.
inline constexpr wchar_t kSliverAnalysisChapterName[] = L"Aspect_Ratio_Analysis";
inline constexpr wchar_t kSliverAnalysisChapter[] = L"Dialog_Settings/Aspect_Ratio_Analysis";
inline constexpr wchar_t kSliverThresholdKey[] = L"aspect_ratio";

// "UndoRedo": the list height of each undo and redo pop-up.
class CPreferencesRPDialogSettingsUndoRedo : public CPreferencesChapterRP {
public:
    CPreferencesRPDialogSettingsUndoRedo();
    int GetHeight(bool undo) const;
    void SetHeight(bool undo, int height);

private:
    CPreferencesElementSimpleRP<int32_t>* m_undo;
    CPreferencesElementSimpleRP<int32_t>* m_redo;
};

// "FixWizard": the fix wizard's page shown last and, per repair page, whether its group of
// manual operations was open.
class CPreferencesRPDialogSettingsFixWizard : public CPreferencesChapterRP {
public:
    // The pages with a group of manual operations, in the chapter's order.
    enum ManualGroup {
        CombinedFix,
        Normals,
        Stitching,
        NoiseShells,
        Holes,
        Triangles,
        Overlaps,
        Shells,
        kManualGroups
    };

    CPreferencesRPDialogSettingsFixWizard();
    CPreferencesElementSimpleRP<int32_t>* curPage = nullptr;
    CPreferencesElementSimpleRP<bool>* manual[kManualGroups] = {};
};

// One entry of the rescale tool's factor library.
class CPreferencesRPDialogSettingsRescaleItem : public CPreferencesChapterRP {
public:
    CPreferencesRPDialogSettingsRescaleItem();
};

// Shared by the clearance and the collision detection, told apart by their tags.
class CPreferencesRPDialogSettingsCollisionDetection : public CPreferencesChapterRP {
public:
    explicit CPreferencesRPDialogSettingsCollisionDetection(const wchar_t* tag);
    CPreferencesElementSimpleRP<bool>* useClearance = nullptr;
    // Millimetres.
    CPreferencesElementSimpleRP<double>* clearance = nullptr;
    CPreferencesElementSimpleRP<int32_t>* operateOnParts = nullptr;
    CPreferencesElementSimpleRP<bool>* hidePartsWithNoConflicts = nullptr;
    CPreferencesElementSimpleRP<bool>* useColorTriangles = nullptr;
    CPreferencesElementSimpleRP<MColor>* color = nullptr;
};

// The prop values are the user's own: a reset of the tree leaves them.
class CPreferencesRPDialogSettingsPropGeneration : public CPreferencesChapterRP {
public:
    CPreferencesRPDialogSettingsPropGeneration();
    void ResetToDefaults() override {}
};

class CPreferencesRPDialogSettingsZCompensation : public CPreferencesChapterRP {
public:
    CPreferencesRPDialogSettingsZCompensation();
    // Resets like every chapter, then refills the correction factors with the built-in ones.
    void ResetToDefaults() override;
    CPreferencesElementCollectionSimpleRP<float>* correctionFactor = nullptr;

private:
    void FillCorrectionFactors();
};

class CPreferencesRPDialogSettingsSlicerProperties : public CPreferencesChapterRP {
public:
    // "file_path" starts at the current directory, which is also its reset default.
    CPreferencesRPDialogSettingsSlicerProperties();
    CPreferencesElementSimpleRP<std::wstring>* filePath = nullptr;
};

class CPreferencesRPTreeSupportTrunkProfile : public CPreferencesChapterRP {
public:
    CPreferencesRPTreeSupportTrunkProfile();
    CPreferencesElementSimpleRP<std::wstring>* name = nullptr;
    CPreferencesElementSimpleRP<int32_t>* diameterTop = nullptr;
    CPreferencesElementSimpleRP<int32_t>* diameterBottom = nullptr;
    CPreferencesElementSimpleRP<int32_t>* height = nullptr;
};

class CPreferencesRPTreeSupportBranchProfile : public CPreferencesChapterRP {
public:
    CPreferencesRPTreeSupportBranchProfile();
    CPreferencesElementSimpleRP<std::wstring>* name = nullptr;
    CPreferencesElementSimpleRP<int32_t>* diameterTop = nullptr;
    CPreferencesElementSimpleRP<int32_t>* diameterBottom = nullptr;
    CPreferencesElementSimpleRP<bool>* middlePointCreate = nullptr;
    CPreferencesElementSimpleRP<int32_t>* middlePointDiameter = nullptr;
    CPreferencesElementSimpleRP<int32_t>* middlePointTopDistance = nullptr;
};

class CPreferencesRPDialogSettingsTreeSupport : public CPreferencesChapterRP {
public:
    CPreferencesRPDialogSettingsTreeSupport();
    CPreferencesElementCollectionChapterRP<CPreferencesRPTreeSupportTrunkProfile>* trunkProfiles = nullptr;
    CPreferencesElementCollectionChapterRP<CPreferencesRPTreeSupportBranchProfile>* branchProfiles = nullptr;
    // The profile of that name, compared exactly; null when there is none.
    CPreferencesRPTreeSupportTrunkProfile* FindTrunkProfile(const std::wstring& profileName) const;
    CPreferencesRPTreeSupportBranchProfile* FindBranchProfile(const std::wstring& profileName) const;
};

class CPreferencesRPDialogSettings : public CPreferencesChapterRP {
public:
    // Tags of the plain rotate and translate dialogs' chapters: the interactive tools own
    // "Rotate_Part" and "Translate_Part", which files written so far hold.
    static constexpr const wchar_t* kPlainRotateTag = L"Rotate_Part_Dialog";
    static constexpr const wchar_t* kPlainTranslateTag = L"Translate_Part_Dialog";

    CPreferencesRPDialogSettings();

    // The child of that tag, null when none holds it.
    CPreferencesChapterRP* Child(const std::wstring& tag) const;

    CPreferencesRPDialogSettingsUndoRedo* undoRedo = nullptr;
    CPreferencesRPDialogSettingsFixWizard* fixWizard = nullptr;
    CPreferencesRPDialogSettingsZCompensation* zCompensation = nullptr;
    CPreferencesRPDialogSettingsSlicerProperties* slicerProperties = nullptr;
    CPreferencesRPDialogSettingsCollisionDetection* clearanceDetection = nullptr;
    CPreferencesRPDialogSettingsCollisionDetection* collisionDetection = nullptr;
    CPreferencesRPDialogSettingsPropGeneration* propGeneration = nullptr;
    CPreferencesRPDialogSettingsTreeSupport* treeSupport = nullptr;

private:
    template <class C, class... Args>
    C* Make(Args&&... args);
    CPreferencesChapterRP* Make(const wchar_t* tag) { return Make<CPreferencesChapterRP>(tag); }
};
