#include "tooling/design/editor2d/EditorModes.h"

#include "platform/win/window/Input.h"
#include "tooling/design/editor2d/SweepEditing.h"

namespace ToolingEditor2D {

namespace {

// With Shift held the point turns about the polyline's last point onto an eighth of a turn.
POINT Snapped(const IToolingEditor2D& editor, UINT flags, POINT point)
{
    POINT last{};
    if ((flags & MK_SHIFT) && editor.LastPolylinePixel(last))
        SnapToEighthTurn(point.x, point.y, last.x, last.y);
    return point;
}

} // namespace

MMouse2DEditorMode::MMouse2DEditorMode(CWnd* owner, int cursorId) : MMOUSE(owner, cursorId)
{
    // The editor hands every move to its active mode: the outline and the rubber line follow
    // the pointer with no button down.
    SetTrackOnlyWhileDown(false);
}

IToolingEditor2D* MMouse2DEditorMode::Editor() const { return dynamic_cast<IToolingEditor2D*>(GetOwner()); }

MMouse2DPlacing::MMouse2DPlacing(CWnd* owner) : MMouse2DEditorMode(owner, kCursor) { SetSubMode(kKeepPlacing); }

void MMouse2DPlacing::OnLButtonDown(UINT, POINT point)
{
    if (IToolingEditor2D* editor = Editor())
        editor->PointerAt(point);
}

void MMouse2DPlacing::OnLButtonUp(UINT, POINT point)
{
    IToolingEditor2D* editor = Editor();
    if (!editor || (GetSubMode() != kKeepPlacing && GetSubMode() != kPlaceOnce))
        return;
    editor->PlaceAt(point);
}

void MMouse2DPlacing::OnMove(UINT, POINT point)
{
    if (IToolingEditor2D* editor = Editor())
        editor->PointerAt(point);
}

MMouse2DPolyline::MMouse2DPolyline(CWnd* owner) : MMouse2DEditorMode(owner, kCursor) { SetSubMode(kOpen); }

void MMouse2DPolyline::OnLButtonDown(UINT flags, POINT point)
{
    if (IToolingEditor2D* editor = Editor())
        editor->AddPolylinePixel(Snapped(*editor, flags, point));
}

void MMouse2DPolyline::OnLButtonDblClk(UINT, POINT)
{
    // The first click of the pair has put the last point down.
    if (IToolingEditor2D* editor = Editor())
        editor->FinishPolyline();
}

void MMouse2DPolyline::OnRButtonDown(UINT, POINT point)
{
    if (IToolingEditor2D* editor = Editor())
        editor->OpenMenuAt(point);
}

void MMouse2DPolyline::OnMove(UINT flags, POINT point)
{
    if (IToolingEditor2D* editor = Editor())
        editor->PointerAt(Snapped(*editor, flags, point));
}

MMouse2DSelectHole::MMouse2DSelectHole(CWnd* owner) : MMouse2DEditorMode(owner, kCursor) {}

void MMouse2DSelectHole::OnLButtonDown(UINT, POINT point)
{
    if (IToolingEditor2D* editor = Editor())
        editor->SelectAt(point);
}

void MMouse2DSelectHole::OnRButtonDown(UINT, POINT point)
{
    if (IToolingEditor2D* editor = Editor())
        editor->OpenMenuAt(point);
}

} // namespace ToolingEditor2D
