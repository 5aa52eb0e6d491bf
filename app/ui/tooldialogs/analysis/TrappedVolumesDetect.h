#pragma once
// Trapped volumes: the settings dialog of the detection, the detection over parts (one item
// per closed pocket, in the part's data set), and what the frame lends the results window
// (the view's see-through display and its zoom), filled at start-up.
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

namespace TrappedVolumesDetection {

class TrappedVolumeItem;

inline constexpr const wchar_t* kChapter = L"Dialog_Settings/Trapped_Volumes_Detection";

// Empty members do nothing (and answer false).
struct FrameHelpers {
    std::function<bool()> isTransparencyModeOn;
    std::function<void(bool)> setTransparencyMode;
    // The active view's level (0 without a view) and its setter.
    std::function<float()> transparencyLevel;
    std::function<void(float level, bool locked)> restoreTransparency;
    std::function<void(bool on, bool changedByUser)> restoreTransparencyMode;
    std::function<void(const std::vector<CorvanCore::IDataItem*>&)> zoomToItems;
};
void SetFrameHelpers(FrameHelpers helpers);
const FrameHelpers& GetFrameHelpers();

// The grid step of a stored choice code in internal units: codes 0 to 4 from the table,
// 5 the user-defined step.
int32_t GridStepOfCode(int32_t code, int32_t userDefinedStep);

// The trapped volumes of the data set, in data-set order.
std::vector<TrappedVolumeItem*> CollectItems(const CorvanCore::DataSet* set);

// A part the detection could not look into, and why (text 1611 or 1614).
struct SkippedPart {
    CorvanCore::Part* part = nullptr;
    uint32_t reason = 0;
};
inline constexpr uint32_t kSkippedFormat = 1610, kGridTooFine = 1611, kNotInMemory = 1614;

// The detection with the chapter's step and minimal volume over each part's own mesh: the
// pockets go into the part's data set, with boxes placed like the part. The number of
// pockets found; parts whose grid would be too large or whose mesh is not held in memory
// are skipped and named in `skipped`.
int DetectInParts(const std::vector<CorvanCore::Part*>& parts, std::vector<SkippedPart>* skipped = nullptr);

} // namespace TrappedVolumesDetection

class CDlgTrappedVolumesDetect : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1600;
    static constexpr UINT kMinimalVolume = 7100, kMinimalVolumeUnit = 7101, kGridChoice = 7102, kUserStep = 7136,
                          kUserStepUnit = 7137, kFineStepWarning = 7138, kFoldOut = 7125;
    enum Choice : int { kFinest = 0, kFine = 1, kCoarse = 2, kUserDefined = 3 };

    explicit CDlgTrappedVolumesDetect(CWnd* parent = nullptr);
    ~CDlgTrappedVolumesDetect() override;

    double minimalVolume = 0.1; // cubic user units
    int choice = kCoarse;
    double userStep = 1.0; // user length units, as stored
    double typedUserStep = 1.0; // as typed

    void LoadSettings() override;
    void SaveSettings() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnChoiceChanged();
    void OnUserStepChanged();
    DECLARE_MESSAGE_MAP()

private:
    MEditUnitCubed m_volumeEdit{true, false};
    MEditUnit m_stepEdit{true, false};
};
