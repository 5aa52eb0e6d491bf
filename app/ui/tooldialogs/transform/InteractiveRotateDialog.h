#pragma once
// The interactive rotate dialog: beside the rotation handles it holds the angles, the
// snapping step and the choice between free rotation (mode 59) and rotation about a handle
// axis (mode 60), and it turns the selected parts from the placements they had when the
// drag began. One instance for the whole run; closing hides it and brings the selection
// mode back.
#include <map>
#include <memory>
#include <vector>

#include "guicontrols/input/MEdit.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "ui/mouse/ToolDialogServices.h"

namespace CorvanCore {
class Part;
}
namespace HandleSupport {
class MovedPartFollowers;
}

class CDlgInteractiveRotate : public ModelessDialogSingleton<CDlgInteractiveRotate, CDialogCorvan>,
                              public ToolDialogs::IInteractiveRotateDialog {
public:
    static constexpr UINT kTemplate = 1457;
    // Controls.
    static constexpr UINT kAngleX = 6792, kAngleY = 6793, kAngleZ = 6794, kSnapping = 6782, kIndividualCentre = 6799,
                          kHandleMode = 5815, kHandleAngle = 6670, kStep = 6783, kStepUp = 1380, kStepDown = 4197,
                          kPicture = 6800, kDropContainer = 5926;
    // Mouse modes.
    static constexpr int kSelectMode = 11, kFreeMode = 59, kAxisMode = 60;
    static constexpr int32_t kUndoKind = 165;
    // The document's code of finished part moves.
    static constexpr int32_t kPartsMovedCode = 9;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Rotate_Part";

    // Three angles (degrees) about X, Y and Z, applied about the centre (internal units) to
    // the parts, each from its start placement.
    struct Rotation {
        double angles[3] = {0, 0, 0};
        int32_t centre[3] = {0, 0, 0};
        std::vector<CorvanCore::Part*> parts;
    };

    CDlgInteractiveRotate();
    ~CDlgInteractiveRotate() override;

    // The interactive-rotation command: nothing opens when the selected items fail the
    // contract; else the dialog, made if needed, shows in free rotation with mode 59 on top.
    static CDlgInteractiveRotate* Open();

    Fields& GetFields() override { return m_fields; }
    bool UpdateData(bool saveAndValidate) override;
    // The enable states: snapping with a selection, its step while snapping, the own centre
    // with more than one part selected.
    void UpdateInteractiveRotateControls() override;
    // The placements of the selected parts of the active data set.
    void RecordStartTransforms() override;
    void ReplaceStartTransforms(const std::map<CorvanCore::Part*, MMTransformMatrix>& transforms) override;
    void RotateAboutLine(double degrees, bool preview) override { RotateAboutHandleAxis(preview, degrees); }
    // Saves, leaves the rotation modes, hides, returns to the selection mode.
    void OnCancel() override;
    // Shown or hidden with the rotation handles; left as it is while the dialog switches
    // between its own modes.
    void ShowDialog(bool shown) override;

    // One undo step: each part set to its start placement and turned; the measurements on it
    // and the coordinate systems attached to it follow. A part without a start placement is
    // left as it is.
    void ApplyRotation(const Rotation& rotation);
    // Only while mode 60 is on top in handle mode: the selected parts turned about its axis
    // by `degrees`; a finished (not quiet) turn tells the document (code 9).
    void RotateAboutHandleAxis(bool quiet, double degrees);
    // Handle mode shows the handle angle, free rotation the three angles.
    void RefreshControls();
    // Mode 59 outside handle mode, mode 60 (reset) in it.
    void SwitchMouseMode();
    const std::map<CorvanCore::Part*, MMTransformMatrix>& GetStartTransforms() const { return m_startTransforms; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnShowWindow(BOOL show, UINT status);
    void OnSnappingClicked();
    void OnIndividualCentreClicked();
    void OnHandleModeClicked();
    void OnStepClicked();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void Close();

    Fields m_fields;
    std::map<CorvanCore::Part*, MMTransformMatrix> m_startTransforms;
    std::unique_ptr<HandleSupport::MovedPartFollowers> m_followers;
    bool m_switchingModes = false;
    CTransparentImage m_picture;
    MEdit m_angleEdits[3];
    MEdit m_stepEdit;
    MEdit m_handleAngleEdit;
};

// The rotate dialog takes the mouse modes' rotate slot, and the view's interactive-rotation
// command (38823) opens it. Called at start-up.
void RegisterToolDialogs();
