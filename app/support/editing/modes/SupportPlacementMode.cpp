/*
 * Collects clicked points on parts and finishes a support when the chosen tool has enough of them.
 * Each left press tries to add one pick to m_placement, whatever the tool; the releases decide:
 * left for a point (one pick) or a gusset (two), right for a line (two or more). Between clicks,
 * OnMove stores the cursor position and redraws the overlay, where DrawRubberBand shows the picks
 * joined up to the cursor. StartSupportPlacement sets the tool and then enters the mode.
 */
#include "support/editing/modes/SupportPlacementMode.h"

#include <climits>

#include "common/MColor.h"
#include "kernel/geometry/MMPoint.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/construct/ConstructOverlay.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

// Only points on parts: no grid nodes, no origins.
using SupportPickDetails = MMousePick::PickDataItem<CorvanCore::Part>;

// The last cursor position any placement mode saw: a move to the same pixel (the window
// repeats it after a repaint) picks nothing again.
POINT g_lastSeen{INT_MIN, INT_MIN};

} // namespace

MMouseSupport::MMouseSupport(CWnd* owner) : MMousePick(owner, 0) {}

void MMouseSupport::OnActivate(bool active)
{
    // Back from a camera mode taken over it: the points collected so far stay.
    const bool fromCamera = active && !IsSuspendedByTool();
    MMousePick::OnActivate(active);
    if (!fromCamera)
        ClearPicks();
}

void MMouseSupport::ClearPicks()
{
    m_placement.Clear();
    m_rubberBandPending = false;
    SetModeState(0);
}

void MMouseSupport::OnMove(UINT, POINT point)
{
    if (point.x == g_lastSeen.x && point.y == g_lastSeen.y)
        return;
    g_lastSeen = point;
    SupportPickDetails details;
    MMPoint3d<double> at;
    PickPoint(at, point, &details);
    if (HasPick()) {
        SetPoint(at);
        SetModeState(DRAW_POINT);
    } else {
        SetModeState(0);
    }
    m_mouse = point;
    m_rubberBandPending = true;
    ConstructOverlay::RedrawOverlayNow(*this);
}

int MMouseSupport::CursorOf(int subMode)
{
    switch (subMode) {
    case PointTool:
        return 682;
    case LineTool:
        return 206;
    case GussetTool:
        return 683;
    default:
        return 0;
    }
}

void MMouseSupport::UpdateCursor(UINT, const POINT*)
{
    if (!ConstructOverlay::ShowCursor(CursorOf(GetSubMode())))
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void MMouseSupport::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    MMousePick::DrawOverlay(context);
    if (CDC* dc = context ? context->GetDC() : nullptr; dc && m_rubberBandPending)
        DrawRubberBand(*dc);
}

void MMouseSupport::DrawRubberBand(CDC& dc)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    const auto& picks = m_placement.Picks();
    if (!view || picks.empty())
        return;
    // The picks are stored in scene coordinates and projected anew at each drawing, so the band
    // stays on the part when the view changes.
    const MMTransformMatrix toWindow = view->GetViewTransformation();
    const COLORREF lineColour = ButtonColour(CorvanCore::GetPreference<MColor>(
        L"Visualisation/Colors/Support", L"current_support", MColor(1.0f, 1.0f, 0.0f, 1.0f)));
    const COLORREF snapColour =
        ButtonColour(CorvanCore::GetPreference<MColor>(L"Snapping", L"color_snap", MColor(0.41f, 0.71f, 1.0f, 1.0f)));
    // Ellipse leaves out its right and bottom edge, hence the + 1 further down: radius 5 around x
    // = 100 spans 95 to 106 and draws 95 to 105.
    const int radius = CorvanCore::GetPreference<int32_t>(L"Snapping", L"snap_size", 5);
    HDC hdc = dc.GetSafeHdc();
    HPEN linePen = ::CreatePen(PS_SOLID, 1, lineColour);
    HPEN snapPen = ::CreatePen(PS_SOLID, 1, snapColour);
    // The old pen and brush are kept because a pen must not be deleted while still selected; they
    // go back in before both pens are deleted. The hollow brush is a stock object and needs no
    // deletion.
    HGDIOBJ previousPen = ::SelectObject(hdc, linePen);
    HGDIOBJ previousBrush = ::SelectObject(hdc, ::GetStockObject(HOLLOW_BRUSH));
    POINT previous{};
    bool first = true;
    for (const SupportGeneration::SupportPlacement::Pick& pick : picks) {
        const POINT at = ConstructOverlay::ToPixel(toWindow, MMPoint3d<double>{pick.point[0], pick.point[1], pick.point[2]});
        // The first pick has no predecessor: starting at itself makes its line zero long, and only
        // its circle appears.
        if (first)
            previous = at;
        first = false;
        ::MoveToEx(hdc, previous.x, previous.y, nullptr);
        ::LineTo(hdc, at.x, at.y);
        ::Ellipse(hdc, at.x - radius, at.y - radius, at.x + radius + 1, at.y + radius + 1);
        previous = at;
    }
    ::SelectObject(hdc, snapPen);
    ::MoveToEx(hdc, previous.x, previous.y, nullptr);
    ::LineTo(hdc, m_mouse.x, m_mouse.y);
    ::SelectObject(hdc, previousBrush);
    ::SelectObject(hdc, previousPen);
    ::DeleteObject(snapPen);
    ::DeleteObject(linePen);
}

bool MMouseSupport::PickAt(POINT point)
{
    SupportPickDetails details;
    MMPoint3d<double> at;
    if (PickPoint(at, point, &details) == PICK_NOTHING)
        return false;
    MMPlane plane;
    float corners[12] = {};
    MStlTriangle* triangle = nullptr;
    // A second query is needed: PickPoint gave the position, PickPlane gives the triangle under
    // the same pixel. A miss in either adds nothing; plane and corners are only there to be
    // filled.
    PickPlane(plane, corners, point, &triangle);
    if (!triangle)
        return false;
    const double position[3] = {at.x, at.y, at.z};
    m_placement.Add(position, triangle);
    return true;
}

void MMouseSupport::OnLButtonDown(UINT, POINT point)
{
    PickAt(point);
}

void MMouseSupport::OnLButtonUp(UINT, POINT)
{
    // Counts are tested here because the press may have missed. A refused gusset drops its picks
    // as well, so the next click starts a new pair. The line tool matches neither branch and goes
    // on collecting.
    if (GetSubMode() == PointTool && m_placement.Count() >= 1)
        m_placement.AddPointSupport();
    else if (GetSubMode() == GussetTool && m_placement.Count() >= 2)
        m_placement.AddGussetSupport();
}

void MMouseSupport::OnRButtonUp(UINT, POINT)
{
    // With a single point the click does nothing and the point stays, so the line can still be
    // continued.
    if (GetSubMode() == LineTool && m_placement.Count() >= 2)
        m_placement.AddLineSupport();
}

void RegisterSupportPlacementMode(bool install)
{
    if (install)
        RegisterMouseMode(MMouseSupport::kModeIndex,
                          [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMouseSupport>(owner); });
    else
        RegisterMouseMode(MMouseSupport::kModeIndex, {});
}

bool StartSupportPlacement(int subMode)
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse)
        return false;
    // The tool is set ahead of activation, so the mode already has it when it first chooses its
    // cursor.
    mouse->SetModeSubKind(MMouseSupport::kModeIndex, subMode);
    return mouse->ActivateMode(MMouseSupport::kModeIndex) != nullptr;
}
