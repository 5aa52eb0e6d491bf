#pragma once
// The prop tool: props placed between two points of a part (or a point and another prop)
// live as preview items while the tool is open and are made real together by one operation.
// The dialog holds the prop's sizes and type; its controller keeps the previews in step with
// the document and serves the prop mouse mode.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "ui/mouse/tooling/PropMode.h"
#include "ui/tooldialogs/supports/PropGeometry.h"

class CDlgPropGeneration;

namespace CorvanCore {
class StlRenderingData;
}

namespace PropGeneration {

// A prop while the tool is open: its own mesh in its part's coordinates, placed by the part.
// Not undoable: the previews come and go with the tool.
class PropItem : public PropDataItem, public CorvanCore::IBoundingBox, public CorvanCore::IRenderable {
public:
    PropItem();
    ~PropItem() override;
    PropParameters parameters;
    bool IsExcludedFromUndo() const override { return true; }
    // Follows the part when it has moved.
    void FollowPart();
    // Shaded in purple under the part's placement, in the 3D pass only.
    void Render(CorvanCore::IRenderingContext* context) override;

protected:
    // Computed on each call: a prop's mesh has a few hundred triangles at most.
    void _GetBoundingBox(CorvanCore::IntegerBox& box, bool exact, const MMTransformMatrix& reference) override;

private:
    std::unique_ptr<CorvanCore::StlRenderingData> m_drawing;
};

// The prop sizes in use and the previews of the whole database.
class Manager {
public:
    Manager() = default;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;
    ~Manager();

    void SetParameters(const PropParameters& parameters) { m_parameters = parameters; }
    const PropParameters& GetParameters() const { return m_parameters; }

    // Points in world coordinates; an end on a prop moves onto that prop's axis and gets no end
    // section. The item joins the active data set.
    PropItem* CreatePropItem(CorvanCore::Part* part, const PropDataItem* startProp, const PropDataItem* endProp,
                             const MMPoint3d<double>& start, const MMPoint3d<double>& end, const std::wstring& logText);
    // True when there was any.
    bool RemoveAllProps();
    // One operation makes every preview real; the previews go when it ran and stay when not.
    bool ApplyPropsOperation(const std::wstring& logText);
    // The main data set's previews first, then those of each further data set.
    static std::vector<PropDataItem*> CollectProps();

private:
    PropParameters m_parameters;
};

class PropGenerationController : public MListener, public IPropController {
public:
    explicit PropGenerationController(CDlgPropGeneration* dialog);
    ~PropGenerationController() override;

    Manager& GetManager() { return *m_manager; }
    // True when the previews were made real (or there were none).
    bool ApplyProps();
    void CancelProps();
    void DiscardProps();
    // Every part a preview of the active data set rests on stays selected.
    void SelectPropParts();

    bool IsPreviewOn() const override { return m_manager->GetParameters().preview; }
    bool CreateProp(PropDataItem* endProp, const MMPoint3d<double>& start, const MMPoint3d<double>& end,
                    CorvanCore::Part* part, PropDataItem* startProp) override;
    // The end's outline at the hovered point: the strong section's on a prop, else the end
    // section's.
    void DrawStartPreview(CorvanCore::IRenderingContext* context, const MMPoint3d<double>& point,
                          const MMPoint3d<double>& normal, bool onProp, const MMTransformMatrix& view) override;
    // The rings of the prop being placed and the lines from tip to tip through their corners.
    void DrawPropPreview(const MMTransformMatrix& view, const MMPoint3d<double>& start, const MMPoint3d<double>& end,
                         bool startOnPart, bool endOnPart, CorvanCore::IRenderingContext* context) override;
    void OnNotify(INotification* notification) override;

private:
    void LeavePropMode();

    CDlgPropGeneration* m_dialog;
    std::unique_ptr<Manager> m_manager;
    bool m_registered = false;
};

} // namespace PropGeneration

class CDlgPropGeneration : public ModelessDialogSingleton<CDlgPropGeneration, CDialogCorvan>, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 1446;
    static constexpr UINT kAdd = 6740, kDelete = 6741, kRound = 6742, kSquare = 6743, kStrong = 6744,
                          kStrongUnit = 6745, kEndThickness = 6746, kEndThicknessUnit = 6747, kEndLength = 6748,
                          kEndLengthUnit = 6749, kUnite = 995, kPreview = 5666, kSquarePicture = 6800,
                          kRoundPicture = 6801, kTypeLabel = 6819, kStrongLabel = 6820, kEndThicknessLabel = 6821,
                          kEndLengthLabel = 6822, kShapeContainer = 5610, kResultContainer = 5919;
    static constexpr UINT kQuestion = 1461, kApplyFailed = 1462;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/PropGeneration";

    CDlgPropGeneration();
    ~CDlgPropGeneration() override;

    // The tool's command: made when missing, shown, and focused when it was there already.
    static CDlgPropGeneration* Open();

    PropGeneration::PropGenerationController& GetController() { return *m_controller; }
    // Display units.
    double strongThickness = 5.0, endThickness = 2.0, endLength = 5.0;
    int propType = 0; // 0 round, 1 square
    int unite = 1, preview = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void PostNcDestroy() override { delete this; }
    bool ValidatedExchange();
    void ApplyParameters();
    void ShowTypePicture();
    void OnAddClicked();
    void OnDeleteClicked();
    void OnTypeClicked(UINT id);
    void OnValueChanged();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<PropGeneration::PropGenerationController> m_controller;
    // The lengths and their unit labels follow a change of the user's unit while open.
    MEditUnit m_lengthEdits[3];
    MStaticUnit m_unitLabels[3];
};

namespace PropGeneration {
// The apply operation's geometry: every part's props united with it (a boolean union), or
// added to its mesh as shells of their own when the props are to stay separate.
// Each part's history gets one entry with the texts of its props.
bool ApplyPropGeometry(const OperationApplyPropsParameters& parameters, const std::vector<CorvanCore::Part*>& parts,
                       const std::map<CorvanCore::Part*, std::vector<std::unique_ptr<MStlBase>>>& geometry,
                       const std::map<CorvanCore::Part*, std::wstring>& historyTexts);
} // namespace PropGeneration

constexpr UINT kPropGenerationCommand = 38821;
// The view's prop command opens the tool, and the apply operation gets its geometry step.
// Called at start-up.
void RegisterPropGenerationDialog();
