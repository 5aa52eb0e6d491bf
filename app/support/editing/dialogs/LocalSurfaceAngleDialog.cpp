/*
 * Lets the user change the angle of the current support surface, through a modal dialog or
 * directly by SetCurrentSurfaceAngle. ChangeSurfaceAngle fills the dialog from the surface and, on
 * OK, hands the number to SetCurrentSurfaceAngle, which looks the surface up again and edits it.
 * The dialog works on its own copy in m_angle, so the surface stays untouched until OK.
 */
#include "support/editing/dialogs/LocalSurfaceAngleDialog.h"

#include <algorithm>

#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/commands/SupportCommands.h"

BEGIN_MESSAGE_MAP(CDlgLocalSurfaceAngle, CDialogCorvan)
ON_WM_SHOWWINDOW()
ON_EN_KILLFOCUS(CDlgLocalSurfaceAngle::kAngleEdit, OnAngleKillFocus)
END_MESSAGE_MAP()

CDlgLocalSurfaceAngle::CDlgLocalSurfaceAngle(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

float CDlgLocalSurfaceAngle::Clamp(float angle)
{
    // Limits from above, then from below: 120 becomes 90 and -5 becomes 0.
    return std::max(std::min(angle, 90.0f), 0.0f);
}

BOOL CDlgLocalSurfaceAngle::OnInitDialog()
{
    if (!CDialogCorvan::OnInitDialog())
        return FALSE;
    return TRUE;
}

void CDlgLocalSurfaceAngle::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Control(dx, int(kAngleEdit), m_edit);
    DDX(dx, int(kAngleEdit), m_angle, 4);
    // Needed besides the clamp on leaving the edit: Enter triggers OK without moving the focus, so
    // OnAngleKillFocus may not have run by then.
    if (dx->m_bSaveAndValidate)
        m_angle = Clamp(m_angle);
}

void CDlgLocalSurfaceAngle::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (!show)
        return;
    m_edit.SetFocus();
    // Selects the whole text, so that the first key typed replaces the old angle.
    m_edit.SendMessage(EM_SETSEL, 0, -1);
    m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
}

void CDlgLocalSurfaceAngle::OnAngleKillFocus()
{
    // A text that is no number keeps the angle; OK then asks for a number.
    float typed = m_angle;
    if (m_edit.m_hWnd && m_edit.GetValue(typed))
        m_angle = Clamp(typed);
    // Writes the held angle back, so the edit shows what will be used: a typed 120 turns into 90
    // as soon as the focus leaves.
    if (m_edit.m_hWnd)
        m_edit.SetValue(m_angle, 4);
}

namespace SupportGeneration {

namespace {

// Also hands back the selected part, which the caller needs for the edit event and the refresh.
MSupportSurface* CurrentSurfaceOfSelection(CorvanCore::Part*& part)
{
    part = FirstSelectedPart();
    MSupport* support = GetPartSupport(part);
    return support ? support->currentSurface : nullptr;
}

} // namespace

// Stores the angle as given, without clamping it; ChangeSurfaceAngle passes a value the dialog has
// already limited.
bool SetCurrentSurfaceAngle(float angle)
{
    CorvanCore::Part* part = nullptr;
    MSupportSurface* surface = CurrentSurfaceOfSelection(part);
    if (!surface)
        return false;
    {
        CorvanCore::UndoableActionScope step(kSurfaceAngleKind);
        if (auto event = BeginSupportEditEvent(part))
            event->Close();
        surface->supportAngle = angle;
        // An angle of 0, or a surface type that is not grown by angle, only stores the number and
        // skips growth and rebuild. The box is marked dirty only after a rebuild.
        if (angle != 0.0f && IsGrownByAngle(surface->supportType)) {
            surface->GrowByAngle(double(angle));
            surface->Rebuild();
            if (surface->owner)
                surface->owner->boxDirty = true;
        }
    }
    // Runs after the inner block, so the undo step is already closed when the refresh starts.
    RefreshAfterSupportEdit(part->GetStl());
    return true;
}

void ChangeSurfaceAngle()
{
    CorvanCore::Part* part = nullptr;
    MSupportSurface* surface = CurrentSurfaceOfSelection(part);
    if (!surface)
        return;
    CWinThread* thread = AfxGetThread();
    CDlgLocalSurfaceAngle dialog(thread ? thread->GetMainWnd() : nullptr);
    // Only the dialog's copy is clamped: a stored angle of 95 shows as 90, and Cancel leaves the
    // surface at 95.
    dialog.m_angle = CDlgLocalSurfaceAngle::Clamp(surface->supportAngle);
    if (dialog.DoModal() == IDOK)
        SetCurrentSurfaceAngle(dialog.m_angle);
}

} // namespace SupportGeneration
