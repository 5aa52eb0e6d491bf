/*
 * Collects three mesh points of one part by clicks and runs an operation that adds the triangle
 * between them. m_state counts the chosen corners and governs which click is accepted, which
 * cursor shows and what the overlay draws. Corners are kept as raw mesh points for the operation,
 * with world positions beside them for drawing. An undo, a data set change, a cancel or a switch
 * to another tool clears the pick, since the held points may not outlive it.
 */
#include "ui/mouse/construct/CreateTriangleMode.h"

#include <memory>
#include <vector>

#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTriangles.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/construct/ConstructOverlay.h"

namespace {

constexpr int32_t kPartChangedByTool = 17;
constexpr int32_t kToolStateCleared = 24;
// A COLORREF keeps red in its lowest byte, so 250 is a strong red.
constexpr COLORREF kCornerColour = 250;
constexpr int kCornerRadius = 4;

// The centre and radius become the bounding box Ellipse expects: centre (100, 50) with radius 4
// gives 96, 46 to 104, 54.
void Circle(HDC dc, POINT centre, int radius)
{
    ::Ellipse(dc, centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
}

} // namespace

MMouseCreateTriangle::MMouseCreateTriangle(CWnd* owner) : MMouseMarkBase(owner, -1)
{
    // The next corner is previewed between clicks, so moves are needed with no button down.
    SetTrackOnlyWhileDown(false);
}

MMouseCreateTriangle::~MMouseCreateTriangle()
{
    // A mode destroyed while active must still leave the notifiers, which hold its address.
    if (m_active)
        ConstructOverlay::Listen(*this, false);
}

void MMouseCreateTriangle::UpdateCursor(UINT flags, const POINT* point)
{
    // Without a pointer position, as after a cancel, the base class chooses the cursor.
    if (!point) {
        MMouseMarkBase::UpdateCursor(flags, point);
        return;
    }
    ConstructOverlay::ShowCursor(GetCursorId());
}

MStlPoint* MMouseCreateTriangle::PickCorner(POINT point, CorvanCore::Part*& part)
{
    part = nullptr;
    MSPicker* picker = _GetPicker();
    if (!picker)
        return nullptr;
    picker->selectedOnly = true;
    // The filter is a set of bits: border points always count, free points join them only when the
    // preference is on. It is read at each pick, so a changed setting works at once.
    int32_t filter = PickQueries::NEAREST_BORDER_POINTS;
    if (CorvanCore::GetPreference<bool>(L"Snapping", L"create_triangle_free_points", false))
        filter |= PickQueries::NEAREST_FREE_POINTS;
    CorvanCore::IPickable* item = nullptr;
    MStlPoint* found = PickQueries::FindNearestFreePoint(point.x, point.y, *picker, filter, item);
    part = dynamic_cast<CorvanCore::Part*>(item);
    // A point whose item is not a part is dropped, so a non-null result always comes with a
    // non-null part.
    return part ? found : nullptr;
}

void MMouseCreateTriangle::Reset(bool notify)
{
    // Saved before the fields are cleared, because the redraw below depends on whether corners had
    // been chosen.
    const int state = m_state;
    m_state = 0;
    m_corner1 = m_corner2 = m_hover = nullptr;
    m_ownerPart = nullptr;
    // The silent form is for the third click, which announces the changed part itself.
    if (!notify)
        return;
    if (state != 0)
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    CorvanCore::PostDocumentNotification(kToolStateCleared, nullptr);
}

void MMouseCreateTriangle::OnLButtonDown(UINT flags, POINT point)
{
    std::vector<CorvanCore::Part*> parts;
    if (!CollectMarkableParts(parts))
        return;
    CorvanCore::Part* part = nullptr;
    MStlPoint* picked = PickCorner(point, part);
    if (picked) {
        // Clicks lead from state 0 to 1 to 2 and back to 0. One on another part, or on a corner
        // already chosen, changes nothing and leaves the pick waiting. Corners are told apart by
        // pointer, not by position.
        const bool ownPart = part == m_ownerPart;
        if (m_state == 0) {
            m_corner1 = picked;
            m_ownerPart = part;
            m_world1 = ConstructOverlay::World(*part, *picked);
            m_state = 1;
            InvalidateOwnerView();
        } else if (m_state == 1 && ownPart && picked != m_corner1) {
            m_corner2 = picked;
            m_world2 = ConstructOverlay::World(*part, *picked);
            m_state = 2;
            InvalidateOwnerView();
        } else if (m_state == 2 && ownPart && picked != m_corner1 && picked != m_corner2) {
            // The corners are copied out first because Reset clears the members. Resetting before
            // the operation runs means no mesh points from before the change are still held while
            // the mesh is edited.
            MStlPoint* first = m_corner1;
            MStlPoint* second = m_corner2;
            Reset(false);
            auto operation = std::make_unique<CorvanCore::OperationCreateTriangle>();
            operation->GetParameters() = {first, second, picked, part};
            std::unique_ptr<CorvanCore::IOperation> run = std::move(operation);
            ExecuteOperation(run);
            CorvanCore::PostDocumentNotification(kPartChangedByTool, part);
            CorvanCore::RedrawAllViews();
        }
    }
    UpdateCursor(flags, &point);
}

void MMouseCreateTriangle::OnMove(UINT, POINT point)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set || CorvanCore::DataSet::CountParts(set, true) == 0)
        return;
    CorvanCore::Part* part = nullptr;
    MStlPoint* picked = PickCorner(point, part);
    // Before the first corner any selected part will do; afterwards only points of the first
    // corner's part are previewed.
    if (m_state != 0 && part != m_ownerPart)
        picked = nullptr;
    // Most moves stay near the same point, and stopping here spares them the immediate repaint
    // below.
    if (picked == m_hover)
        return;
    m_hover = picked;
    // A null hover leaves the old world position in place; DrawOverlay reads it only while m_hover
    // is set.
    if (picked)
        m_worldHover = ConstructOverlay::World(*part, *picked);
    ConstructOverlay::RedrawOverlayNow(*this);
}

void MMouseCreateTriangle::OnCancel()
{
    Reset(true);
    UpdateCursor(0, nullptr);
}

void MMouseCreateTriangle::OnActivate(bool active)
{
    // Keeps joining and leaving the notifiers in step, as a second activation would add the
    // listener again.
    if (active == m_active)
        return;
    ConstructOverlay::Listen(*this, active);
    if (active)
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    else if (IsSuspendedByTool())
        Reset(true); // the corners survive the camera modes, not another tool
    m_active = active;
    MMouseMarkBase::OnActivate(active);
}

void MMouseCreateTriangle::OnNotify(INotification* notification)
{
    // An undo or redo may take away the mesh points a half-done pick holds.
    if (dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification) ||
        dynamic_cast<CorvanCore::Notifications::BeforeUndo*>(notification))
        Reset(true);
}

void MMouseCreateTriangle::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc)
        return;
    HDC hdc = dc->GetSafeHdc();
    const MMTransformMatrix view = ViewTransformation();
    // Both are computed in every state, but a corner not yet chosen is never drawn: the first
    // needs state 1, the second state 2.
    const POINT first = ConstructOverlay::ToPixel(view, m_world1), second = ConstructOverlay::ToPixel(view, m_world2);
    // The hollow brush keeps the circles from covering the mesh beneath; the previous brush is put
    // back at the end.
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(HOLLOW_BRUSH));
    if (m_state >= 1) {
        HandleSupport::PenScope red(hdc, 1, kCornerColour);
        Circle(hdc, first, kCornerRadius);
        if (m_state == 2)
            Circle(hdc, second, kCornerRadius);
    }
    if (m_hover) {
        const POINT hover = ConstructOverlay::ToPixel(view, m_worldHover);
        {
            // The inner block limits the preview pen to the marker, so it is gone before the band
            // is drawn.
            HandleSupport::PenScope pen(hdc, 1, ConstructOverlay::PreviewColour());
            Circle(hdc, hover, ConstructOverlay::PreviewMarkerRadius());
        }
        if (m_state >= 1) {
            // R2_NOT inverts the pixels under the band, which keeps it visible on any background
            // whatever the pen colour.
            const int oldRop = ::SetROP2(hdc, R2_NOT);
            std::vector<POINT> band{first, hover};
            // With one corner the band is a single line to the pointer's point. With two it runs
            // first, hover, second, first, which outlines the triangle a third click would add.
            if (m_state == 2) {
                band.push_back(second);
                band.push_back(first);
            }
            ::Polyline(hdc, band.data(), int(band.size()));
            ::SetROP2(hdc, oldRop);
        }
    }
    ::SelectObject(hdc, oldBrush);
}
