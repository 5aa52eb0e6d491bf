#pragma once
// The interactive translate dialog: beside the translation handles it shows where the
// reference point is and how far it moved, takes a typed move, and holds the snapping step
// and the choice between free translation (mode 58) and translation along a handle's own
// axes (mode 61). One instance for the whole run; closing hides it and brings the selection
// mode back.
#include <cstdint>
#include <functional>

#include "kernel/geometry/transforms/MMTransform.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "ui/mouse/ToolDialogServices.h"

namespace CorvanCore {
class DataSet;
}
namespace Corvan {
class CoordinateSystem;
}

class CDlgInteractiveTranslate : public ModelessDialogSingleton<CDlgInteractiveTranslate, CDialogCorvan>,
                                 public ToolDialogs::IInteractiveTranslateDialog {
public:
    static constexpr UINT kTemplate = 1455;
    // Controls.
    static constexpr UINT kCurrentX = 6776, kCurrentY = 6777, kCurrentZ = 6778, kMoveX = 6785, kMoveY = 6786,
                          kMoveZ = 6787, kSnapping = 6782, kStep = 6783, kHandleMode = 5815, kApply = 1026,
                          kApplyHidden = 4197, kPicture = 6800, kDropContainer = 5926;
    static constexpr UINT kAxisLabels[3] = {5915, 5916, 5917};
    static constexpr UINT kUnitLabels[7] = {6779, 6780, 6781, 6784, 6788, 6789, 6790};
    // Mouse modes.
    static constexpr int kSelectMode = 11, kFreeMode = 58, kAxisMode = 61, kNodeSlidingMode = 62,
                         kAngledSupportMode = 64;
    // "A part with imported slices moves only in X and Y."
    static constexpr UINT kNoMoveInZ = 1606;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Translate_Part";

    CDlgInteractiveTranslate();
    ~CDlgInteractiveTranslate() override;

    // The interactive-translation command: the dialog, made if needed, shows in free
    // translation with mode 58 on top.
    static CDlgInteractiveTranslate* Open();
    // What ends tree-support node sliding when the dialog leaves mode 62; the support tool
    // fills it.
    static std::function<void()>& NodeSlidingEnd();

    Fields& GetFields() override { return m_fields; }
    bool UpdateData(bool saveAndValidate);
    int32_t GetInteractiveTranslateSnapStep() const override;
    // The reference point of the active mode, display unit: from the translate handles
    // under modes 58 and 64, from the mode itself under 61.
    bool ReadTranslatePosition(MMPoint3d<double>& position) override;
    void ResetTranslatePositions() override;
    // The move since the reference, in the handle's axes under mode 61; a tiny negative
    // component shows as 0.
    void UpdateTranslateOffset() override;
    void UpdateInteractiveTranslateControls() override;
    void OnCancel() override;

    // Moves by the typed translation (display unit) under the active coordinate system;
    // `flag` goes to the commit.
    void Translate(bool flag);
    // Handle mode makes the translation read-only and marks the axis labels.
    void RefreshControls();
    bool GetHandleMode() const { return m_handleMode; }
    void SetHandleMode(bool on) { m_handleMode = on; }

    static bool IsZeroVector(const MMPoint3d<double>& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
    static bool HasSelectedImportedSlices(CorvanCore::DataSet* dataSet);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnShowWindow(BOOL show, UINT status);
    void OnApply();
    void OnApplyHidden();
    void OnSnappingClicked();
    void OnHandleModeClicked();
    void OnDestroy();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    ManagerInteractiveTranslate* ActiveManager();

    Fields m_fields;
    bool m_handleMode = false;
    CTransparentImage m_picture;
    MEditUnit m_currentEdits[3];
    MEditUnit m_moveEdits[3];
    MEditUnit m_stepEdit;
};

// The inverse of a user coordinate system's frame: world vectors read in that system.
MMTransformMatrix GetInverseCoordinateSystemTransform(const Corvan::CoordinateSystem& system);

// The translate dialog takes the mouse modes' translate slot, and the view's
// interactive-translation command (38822) opens it. Called at start-up.
void RegisterTranslateToolDialogs();
