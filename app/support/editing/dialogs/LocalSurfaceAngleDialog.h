#pragma once
// The local angle of the current support surface: a modal dialog asks for it (0 to 90
// degrees, clamped when the edit is left), and on OK the surface takes it and is grown again
// by it as one undoable step.
#include "guicontrols/input/MEdit.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgLocalSurfaceAngle : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 489;
    static constexpr UINT kAngleEdit = 1374, kGroup = 5580;

    explicit CDlgLocalSurfaceAngle(CWnd* parent = nullptr);

    float m_angle = 0.0f;

    // The angle within 0 to 90 degrees.
    static float Clamp(float angle);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnShowWindow(BOOL show, UINT status);
    void OnAngleKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    MEdit m_edit{MEdit::eDecimal | MEdit::eSigned};
};

namespace SupportGeneration {

// The undo kind of a surface angle change.
constexpr int32_t kSurfaceAngleKind = 122;

// The first selected part's current surface takes the angle and grows again by it; false
// without such a surface.
bool SetCurrentSurfaceAngle(float angle);
// Command 38481: the dialog over the current surface's angle; OK changes it. Nothing without
// a current surface; Cancel leaves no step.
void ChangeSurfaceAngle();

} // namespace SupportGeneration
