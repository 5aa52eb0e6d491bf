#pragma once
// The mirror tool: the selected parts mirrored in a coordinate plane (through a typed
// coordinate or the centre of their common box) or in a plane indicated in the view (three
// points, the section mode's second pick, a triangle, or across the line of sight), in place
// (kind 43) or into copies (kind 46). Modeless: OK applies and stays open, Cancel hides.
#include <cstdint>

#include "model/scene/core/Notifications.h"
#include "model/operations/parts/OperationMirror.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

class CDlgMirrorParts : public CDialogCorvan, public DialogWithLog, public MListener {
public:
    static constexpr UINT kTemplate = 4980;
    // Radio group: YZ, XZ, XY, the indicated plane.
    static constexpr UINT kAroundButtons[4] = {3212, 3213, 3214, 6336};
    static constexpr UINT kIndicateType = 6337, kUseCentre = 3222, kCreateCopy = 3485;
    static constexpr UINT kCentreEdits[3] = {1375, 1374, 1400}, kUnitLabels[3] = {3220, 3219, 3221};
    static constexpr UINT kPlaneLabel = 5915, kCentreLabels[3] = {5916, 5917, 5918};
    static constexpr UINT kDropContainers[2] = {5919, 5920};
    // The combo's texts: the commands of the menu.
    static constexpr UINT kIndicateMenu = 5159, kIndicateCommands[4] = {38424, 38426, 38427, 38428};
    static constexpr UINT kSupportsMoveInZ = 34930;
    static constexpr int32_t kIndicatedPlane = 3, kViewPlane = 3;
    static constexpr int32_t kMirrorKind = 43, kMirroredCopiesKind = 46;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Mirror_Part";

    explicit CDlgMirrorParts(CWnd* parent = nullptr);
    ~CDlgMirrorParts() override;
    BOOL Create(CWnd* parent);

    // The document forbids copies (quotation mode): create_copy cleared, its box hidden.
    void SetCopyAllowed(bool allowed);
    // Applies the mirror; false when nothing was mirrored.
    bool Apply();
    void OnNotify(INotification* notification) override;
    bool IsIndicating() const { return m_indicating; }
    const CorvanCore::PlaneRecord& GetPlane() const { return m_plane; }
    // The enabling rules (also on every showing).
    void UpdateControls();

    int32_t mirrorAround = 0;
    int32_t indicateType = 0;
    int useCentre = 1;
    int useCentreByType[4] = {0, 1, 0, 1};
    int useCentrePlain = 1;
    int createCopy = 0;
    float centre[3] = {0, 0, 0};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void OnAroundClicked(UINT id);
    void OnIndicateTypeChanged();
    void OnUseCentreClicked();
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void EnableCentreEdits();
    void StartIndicating();
    void StopIndicating();
    // The plane across the line of sight of the active data set's view, through the origin.
    void TakeViewPlane();

    CorvanCore::PlaneRecord m_plane;
    double m_planePoint[3] = {0, 0, 0};
    bool m_indicating = false;
    bool m_copyAllowed = true;
    MEditUnit m_centreEdits[3];
};
