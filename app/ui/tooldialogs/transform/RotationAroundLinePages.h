#pragma once
// Two pages of the part rotation dialog: rotation by an angle about a line picked on a part
// (mouse mode 60 holds the line and reports the part it was picked on) and rotation about a
// typed centre point. The dialog that hosts them applies the rotation; the line page turns
// its line and angle into the same three angles about X, Y and Z and integer centre that
// the host's own page gives.
#include <cstdint>
#include <string>

#include "guicontrols/input/MEdit.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/mouse/placing/RotateAroundLine.h"

// Angles in degrees about X, Y and Z, the centre in internal units, and whether copies
// are turned instead of the parts.
struct LineRotation {
    double angles[3] = {0, 0, 0};
    int32_t centre[3] = {0, 0, 0};
    bool copy = false;
};

// The parameter text the rotation writes to the operation log:
// "Angles: x, y, z, Rotation Center [cx cy cz]".
std::wstring FormatRotationLog(const LineRotation& rotation);

class CDlgRotationAroundLine : public CGradientTabDialog,
                               public DialogWithLog,
                               public MListener,
                               public IRotationAroundLineDialog {
public:
    static constexpr UINT kTemplate = 1417;
    static constexpr UINT kAngle = 6670, kAngleLabel = 6673, kPickLine = 6671, kCopy = 4197, kPicture = 5274;
    static constexpr int kLineMode = 60;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Rotate_Part_Dialog";

    explicit CDlgRotationAroundLine(CWnd* parent = nullptr);
    ~CDlgRotationAroundLine() override;

    BOOL OnInitDialog() override;
    void LoadSettings();
    void SaveSettings();

    // The host's OK: mode 60 is left when it is on top, picking ends.
    void FinishLinePicking();
    // False, and nothing filled, without a picked line, with mode 60 not on top or with an
    // angle of practically zero. The angle is first brought into (-360, 360).
    bool GetLineRotation(LineRotation& rotation);
    // Mode 60 found the line on this part (null: on none).
    void OnAxisPart(const MStlRevisionSystem::MGlobalGuid* part, const MMTransformMatrix* placement) override;
    void OnNotify(INotification* notification) override;

    float GetAngle() const { return m_angle; }
    void SetAngle(float degrees) { m_angle = degrees; }
    int GetCopyOption() const { return m_copy; }
    void SetCopyOption(int copy) { m_copy = copy; }
    void SetHideCopyOption(bool hide) { m_hideCopy = hide; }
    bool IsPicking() const { return m_picking; }
    void ClearPicking() { m_picking = false; }
    const MStlRevisionSystem::MGuid& GetReferencePart() const { return m_referencePart; }
    const MMTransformMatrix& GetReferenceTransformation() const { return m_referenceTransformation; }
    CTransparentImage& GetPicture() { return m_picture; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void WriteLog() override;
    void OnPickLine();
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    // The line moved with its part since the pick, or cleared when the part is gone.
    void FollowReferencePart();
    void ClearLine();

    float m_angle = 0.0f;
    int m_copy = 0;
    bool m_picking = false;
    bool m_hideCopy = false;
    MStlRevisionSystem::MGuid m_referencePart; // zero: none
    MMTransformMatrix m_referenceTransformation;
    CTransparentImage m_picture;
    MEdit m_angleEdit;
};

class CDlgRotationAroundPoint : public CGradientTabDialog, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 1416;
    static constexpr UINT kCentreX = 1069, kCentreY = 1070, kCentreZ = 1071, kCopy = 4197, kPicture = 5274,
                          kTitle = 6675, kLabelX = 5327, kLabelY = 6332, kLabelZ = 6333;
    // The view update the host asks for when the centre was left as it was.
    static constexpr LPARAM kUnchangedCentreUpdate = 5;
    static constexpr const wchar_t* kChapter = CDlgRotationAroundLine::kChapter;

    explicit CDlgRotationAroundPoint(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void LoadSettings();

    // The host's OK: an unchanged centre asks the active view for its update of kind 5;
    // whether it was unchanged.
    bool ConfirmCentre();

    float centre[3] = {0, 0, 0};
    float previousCentre[3] = {0, 0, 0};
    int GetCopyOption() const { return m_copy; }
    void SetCopyOption(int copy) { m_copy = copy; }
    void SetHideCopyOption(bool hide) { m_hideCopy = hide; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void WriteLog() override;
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    int m_copy = 0;
    bool m_hideCopy = false;
    CTransparentImage m_picture;
    MEdit m_centreEdits[3];
};
