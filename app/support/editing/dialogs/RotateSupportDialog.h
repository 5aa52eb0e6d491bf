#pragma once
// The support rotate dialog: the current support structure turned by three angles about its
// box centre or a typed centre, in steps with Apply while the dialog stays open; each turn
// is one undoable step with the dialog's log in the platform history. Made once as a child
// of the main frame; OK and Cancel hide it.
#include <array>

#include "support/editing/dialogs/SupportStructureEdits.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "guicontrols/input/MEdit.h"

class CDlgRotateSupport : public ModelessDialogSingleton<CDlgRotateSupport, CDialogCorvan>, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 284;
    static constexpr UINT kAngleEdits[3] = {1069, 1070, 1071};
    static constexpr UINT kAngleLabels[3] = {5327, 6332, 6333};
    static constexpr UINT kCentreEdits[3] = {1072, 1073, 1074};
    static constexpr UINT kCentreLabels[3] = {5285, 5286, 5287};
    static constexpr UINT kUnitNames[3] = {1242, 1243, 1244};
    static constexpr UINT kUseCentre = 1171, kKeepZ = 1348, kReset = 1155, kApply = 1026;
    static constexpr UINT kAngleGroup = 5919, kCentreGroup = 5920;
    // "Cancel" before an apply, "Close" after one.
    static constexpr UINT kCancelText = 33853, kCloseText = 34544;
    // The platform history's event of a turn.
    static constexpr int32_t kHistoryEvent = 7;
    // The front-facing standard view OK turns to, and the frame's camera-changed message.
    static constexpr int32_t kStandardView = 5;
    static constexpr UINT kCameraChangedMessage = 1267;
    // Shared with the part rotate dialog.
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Rotate_Part_Dialog";

    CDlgRotateSupport();
    ~CDlgRotateSupport() override;

    // The command: made once with the main window as parent, then shown.
    static CDlgRotateSupport* Open();
    // Settings loaded, the controls filled, an apply pending, the window shown or hidden.
    void ShowDialog(int command);

    const std::array<float, 3>& GetAngles() const { return m_angles; }
    const std::array<float, 3>& GetCentre() const { return m_centre; }
    bool IsApplyPending() const { return m_notApplied; }
    // The turn of the typed angles; false when there is nothing to turn.
    bool Apply();

    void OnOK() override;
    void OnCancel() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void OnApplyButton();
    void OnUseCentre();
    void OnReset();
    void OnShowWindow(BOOL show, UINT status);
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    void MeasureAndCentre();
    void ShowStandardView();
    void SetCancelText(UINT id);

    std::array<float, 3> m_angles{0, 0, 0};
    std::array<float, 3> m_centre{0, 0, 0};
    std::array<float, 3> m_boxCentre{0, 0, 0};
    std::array<float, 3> m_resetAngles{0, 0, 0};
    SupportGeneration::StructureBox m_box;
    int m_useCentre = 1;
    int m_keepZ = 1;
    bool m_notApplied = true;
    MEdit m_angleEdits[3];
    MEditUnit m_centreEdits[3];
    MStaticUnit m_unitNames[3];
};
