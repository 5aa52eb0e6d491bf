#include "tooling/design/modes/PlanePickModes.h"

#include <cmath>

#include "document/CorvanDoc.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tooling/model/ToolingGlobal.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace ToolingDesign {

namespace {

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

CorvanCore::Part* ToolingPart()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    return tooling ? tooling->GetMainPart() : nullptr;
}

void ArrowCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }

} // namespace

MMouseSelectPartingPlane::MMouseSelectPartingPlane(CWnd* owner) : MMousePick(owner, kCursor) {}

bool& MMouseSelectPartingPlane::HasTarget()
{
    static bool target = false;
    return target;
}

void MMouseSelectPartingPlane::UpdateCursor(UINT flags, const POINT* point)
{
    if (point)
        MMousePick::UpdateCursor(flags, point);
    else
        ArrowCursor();
}

void MMouseSelectPartingPlane::OnLButtonDown(UINT, POINT point)
{
    CorvanCore::Part* part = ToolingPart();
    MStlPickRPWrapper* picker = HasTarget() && part ? _GetPicker() : nullptr;
    if (!picker)
        return;
    MtlPartingSurface* surface = PickQueries::QueryToolingArea(point.x, point.y, *picker, part);
    CMainFrame* frame = Frame();
    if (!surface || !frame)
        return;
    // A click on the surface that is current already would leave an undo step that restores nothing.
    const ToolingPages::IPartingPlaneList* planes = ToolingPages::GetHooks().planes;
    if (planes && planes->GetCurrentNumber() == surface->number)
        return;
    CorvanCore::UndoableActionScope action(kSelectAction);
    ToolingPages::SelectPlane(*frame, surface->number);
}

MMouseSelectPoint::MMouseSelectPoint(CWnd* owner) : MMousePick(owner, kCursor)
{
    // The point under the cursor shows before any button is pressed.
    SetTrackOnlyWhileDown(false);
}

void MMouseSelectPoint::ResetState()
{
    m_hovered.reset();
    m_marker.Reset();
}

bool MMouseSelectPoint::Track(POINT point)
{
    MMPoint3d<double> found{0, 0, 0};
    // Points of the parts only: a grid node or an origin is no place on a parting line (and
    // the grid's pick outside its extent answers the zero point).
    PickDataItem<CorvanCore::Part> onParts;
    const int32_t result = PickPoint(found, point, &onParts);
    std::optional<MMPoint3d<double>> now;
    // "Same" also answers a miss while the stored pick is the zero point: only a hit counts.
    if ((result == PICK_NEW || result == PICK_SAME) && HasPick())
        now = found;
    const bool changed = now.has_value() != m_hovered.has_value() || (now && !(*now == *m_hovered));
    m_hovered = now;
    return changed;
}

void MMouseSelectPoint::ShowNow()
{
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd)
        owner->UpdateWindow();
}

void MMouseSelectPoint::OnLButtonDown(UINT, POINT point)
{
    Track(point);
    ShowNow();
}

void MMouseSelectPoint::OnMove(UINT, POINT point)
{
    if (Track(point))
        ShowNow();
}

void MMouseSelectPoint::OnLButtonUp(UINT flags, POINT)
{
    if (m_hovered && !m_hold) {
        const double at[3] = {m_hovered->x, m_hovered->y, m_hovered->z};
        // Ctrl is the surface split's option, Shift merges the new piece, as the frame reads them.
        if (CMainFrame* frame = Frame())
            ToolingPages::SplitPlaneAt(*frame, at, flags);
    }
    m_hovered.reset();
    ViewFit::RefreshAllViewOverlays();
}

void MMouseSelectPoint::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc || !m_hovered)
        return;
    const POINT at = ToWindow(ViewTransformation(), *m_hovered);
    // Every overlay pass starts from the clean picture: nothing of the last pass to undo.
    m_marker.Reset();
    m_marker.Draw(dc, CPoint(at.x, at.y));
}

} // namespace ToolingDesign
