/*
 * Turns mouse input into cut data in two separate modes. The drawing mode keeps no points itself:
 * a click first brings the shared cut data up to date with the camera, then adds a point or takes
 * one back, and a refresh of the overlays shows the result. The contour mode marks selected
 * contours in the contours themselves and keeps only a count and the first one, which ties later
 * clicks to the same group. Marks and count therefore have to change together.
 */
#include "ui/mouse/construct/CutModes.h"

#include <cmath>
#include <vector>

#include "document/DocumentHooks.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/construct/ConstructOverlay.h"
#include "ui/mouse/construct/CutData.h"

namespace {

// The first three are indexed directly by the cut data's mode, 0 to 2, so their order must match
// the mode values.
constexpr int kStageCursors[3] = {203, 674, 675};
constexpr int kContourCursor = 198;
constexpr int kOtherGroup = 36235;

// Left squared because it is compared with kTakeBackDistance, which is squared too: 5 across and 2
// down gives 29 and is within 32, while 4 and 4 gives exactly 32 and is not.
double SquaredDistance(const MMPoint2d<double>& p, POINT q)
{
    const double dx = p.x - q.x, dy = p.y - q.y;
    return dx * dx + dy * dy;
}

bool HoverPicksContours()
{
    return CorvanCore::GetPreference<bool>(L"Snapping", L"contours_hover_picking", true);
}

// Contours of one section of one part form a group: from the clicked one back to the head
// of its list, then along the list.
bool InGroupOf(const MSliceContour* clicked, const MSliceContour* member)
{
    // The clicked contour may sit anywhere in its list, so the walk starts from the head; going
    // forward alone would miss the members before it.
    const MSliceContour* top = clicked;
    while (top->previous)
        top = top->previous;
    for (const MSliceContour* c = top; c; c = c->next)
        if (c == member)
            return true;
    return false;
}

POINT Pixel(const MMTransformMatrix& transform, const MMPoint2d<double>& model)
{
    return ConstructOverlay::ToPixel(transform, MMPoint3d<double>(model.x, model.y, 0));
}

void Marker(HDC dc, POINT p)
{
    // GDI leaves out the right and bottom edges of the box, so the extra 1 makes the marker 7
    // pixels wide and centred on the point.
    constexpr int r = 3;
    ::Ellipse(dc, p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
}

} // namespace

// Draws from the model points rather than the stored pixels, so lines, circle and preview stay in
// place when the camera moves.
void MMouseCut::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc || !m_data)
        return;
    const MCutData& data = *m_data;
    // `data` refers to the same object as m_data, so the drawing below already uses the transform
    // renewed here.
    if (CorvanCore::DataSetView* view = GetOwnerView(); data.followsView && view && view->GetDataSet())
        m_data->FollowView(view->GetViewPoint(), false);
    HDC hdc = dc->GetSafeHdc();
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(HOLLOW_BRUSH));
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    HandleSupport::PenScope pen(hdc, 2, ConstructOverlay::PreviewColour());
    std::vector<POINT> line;
    switch (data.mode) {
    case MCutData::MODE_POLYLINE:
        for (const MCutData::Point& p : data.modelPoints)
            line.push_back(Pixel(data.transform, p));
        break;
    case MCutData::MODE_CIRCLE:
        if (data.circleCentreSet && data.circleRadius > 0) {
            // Steps of 5 degrees; k = 72 repeats the start angle and closes the circle with 73
            // points. They are laid out in the model plane, so the radius scales with the view.
            for (int k = 0; k <= 72; ++k) {
                const double a = k * 3.14159265358979323846 / 36;
                line.push_back(Pixel(data.transform, MCutData::Point(data.circleCentreModel.x + data.circleRadius * std::cos(a),
                                                                     data.circleCentreModel.y + data.circleRadius * std::sin(a))));
            }
            Marker(hdc, Pixel(data.transform, data.circleCentreModel));
        }
        break;
    case MCutData::MODE_STRAIGHT:
        if (data.firstPointSet)
            line.push_back(Pixel(data.transform, data.straightFirstModel));
        if (data.secondPointSet)
            line.push_back(Pixel(data.transform, data.straightSecondModel));
        break;
    default:
        break;
    }
    // The circle's points only approximate the curve and get no markers; its centre was marked
    // above.
    for (const POINT& p : line)
        if (data.mode != MCutData::MODE_CIRCLE)
            Marker(hdc, p);
    if (line.size() > 1)
        ::Polyline(hdc, line.data(), int(line.size()));
    if (data.previewShown && data.previewPoints.size() > 2) {
        std::vector<POINT> outline;
        for (const MCutData::Point& p : data.previewPoints)
            outline.push_back(Pixel(data.transform, p));
        // Polyline does not close a figure, so the first point is repeated at the end.
        outline.push_back(outline.front());
        HandleSupport::PenScope white(hdc, 1, RGB(255, 255, 255));
        ::Polyline(hdc, outline.data(), int(outline.size()));
    }
    ::SetBkMode(hdc, oldMode);
    ::SelectObject(hdc, oldBrush);
}

MMouseCut::MMouseCut(CWnd* owner) : MMOUSE(owner, kStageCursors[0]) {}

MMouseCut::~MMouseCut() { m_data = nullptr; }

int MMouseCut::GetCursorId() const
{
    // Keeps the array index in range: no mode (-1) and the section mode (3) both give 0.
    if (!m_data || m_data->mode < 0 || m_data->mode > 2)
        return 0;
    return kStageCursors[m_data->mode];
}

void MMouseCut::UpdateCursor(UINT flags, const POINT* point)
{
    if (!m_data) {
        MMOUSE::UpdateCursor(flags, point);
        return;
    }
    if (!ConstructOverlay::ShowCursor(GetCursorId()))
        MMOUSE::UpdateCursor(flags, point);
    // A call without a point leaves the drawing flag set.
    if (point)
        m_data->drawing = false;
}

// The order matters: the transform is renewed first, so the click is converted with the present
// camera, and the constrained point is set before the switch, because AddPixelPoint and
// SetStraightPoint read it for every point after the first.
void MMouseCut::OnLButtonDown(UINT, POINT point)
{
    if (!m_data)
        return;
    MCutData& data = *m_data;
    if (CorvanCore::DataSetView* view = GetOwnerView(); data.followsView && view && view->GetDataSet())
        data.FollowView(view->GetViewPoint(), false);
    // The mode puts no constraint of its own on the pointer.
    data.constrainedPixel = MCutData::Point(point.x, point.y);
    data.constrainedModel = data.ToModel(data.constrainedPixel);
    switch (data.mode) {
    case MCutData::MODE_POLYLINE:
        // Tested before a point is added, so a click on the last point removes it instead of
        // placing a second one on top.
        if (!data.pixelPoints.empty() && SquaredDistance(data.pixelPoints.back(), point) < kTakeBackDistance) {
            data.RemoveLastPoint();
            DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
            return;
        }
        if (data.closed)
            return;
        data.AddPixelPoint(point.x, point.y);
        break;
    case MCutData::MODE_CIRCLE:
        // Each accepted click replaces the centre, so the circle needs no take-back.
        data.SetCircleCentreFromPixel(point.x, point.y);
        break;
    case MCutData::MODE_STRAIGHT:
        // Only the most recently set point is tested: the second if there is one, otherwise the
        // first.
        if (data.DistanceToStraightPoint(point.x, point.y) < kTakeBackDistance) {
            data.RemoveStraightPoint();
            DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
            return;
        }
        if (data.secondPointSet)
            return;
        data.SetStraightPoint(point.x, point.y);
        break;
    default:
        return;
    }
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

MMouseCutContour::MMouseCutContour(CWnd* owner) : MMousePick(owner, kContourCursor)
{
    SetTrackOnlyWhileDown(false);
}

bool MMouseCutContour::PickContourUnderPointer(POINT point)
{
    MStlPickRPWrapper* picker = _GetPicker();
    if (!picker)
        return false;
    // Set before the pick so that it already limits this one to selected parts.
    picker->selectedOnly = true;
    MSliceContour* contour = nullptr;
    // Any result other than nothing counts as a hit, including the contour that was already
    // picked.
    if (PickContour(contour, point) == PICK_NOTHING || !contour)
        return false;
    CorvanCore::IPickable* item = picker->current ? picker->current->item : nullptr;
    // The contour is passed on together with its item's placement; without an item a default
    // matrix stands in.
    const MMTransformMatrix placement = item ? MMTransformMatrix(item->GetPickTransformation()) : MMTransformMatrix();
    SetContour(contour, &placement);
    return true;
}

void MMouseCutContour::OnMove(UINT, POINT point)
{
    // With hover picking off, moves change nothing and the pick is left to the button release.
    if (!HoverPicksContours())
        return;
    if (PickContourUnderPointer(point)) {
        SetModeState(GetModeState() | DRAW_CONTOUR);
        ConstructOverlay::RedrawOverlayNow(*this);
        return;
    }
    SetModeState(GetModeState() & ~DRAW_CONTOUR);
    ConstructOverlay::RedrawOverlayNow(*this);
    ResetPicks();
}

void MMouseCutContour::OnLButtonUp(UINT, POINT point)
{
    // With hover picking on, the contour found by the last move is used; otherwise it is picked
    // here, and a miss drops the old pick so that it is not toggled again.
    if (!HoverPicksContours() && !PickContourUnderPointer(point))
        ResetPicks();
    MSliceContour* clicked = nullptr;
    if (!GetContour(clicked) || !clicked)
        return;
    // The first selected contour stands for the group. Once the count is back to 0, the next click
    // may start in any group.
    if (m_selectedCount > 0 && !InGroupOf(clicked, m_firstSelected)) {
        ConstructOverlay::Inform(*this, kOtherGroup);
        return;
    }
    if (clicked->userValue == kSelected) {
        clicked->userValue = 0;
        --m_selectedCount;
    } else {
        clicked->userValue = kSelected;
        // The post-increment makes this true only on the step from 0 to 1. Unselecting that
        // contour later does not move the pointer, which still identifies the group while others
        // remain selected.
        if (m_selectedCount++ == 0)
            m_firstSelected = clicked;
    }
    ConstructOverlay::RedrawOverlayNow(*this);
}

void MMouseCutContour::ResetContourSelection()
{
    CorvanCore::DataSetView* view = GetOwnerView();
    std::vector<CorvanCore::Part*> parts;
    if (view && view->GetDataSet())
        CorvanCore::CollectPartsOfDataSet(parts, view->GetDataSet());
    // The marks are cleared in every part of the data set, selected or not, and parts without
    // section data are skipped.
    for (CorvanCore::Part* part : parts)
        if (CorvanCore::MStlSectionInfo* info = part->GetSectionInfo())
            info->ClearContourMarks();
    // Reset even when there is no view or data set, so the mode keeps no pointer to an earlier
    // contour.
    m_firstSelected = nullptr;
    m_selectedCount = 0;
    ConstructOverlay::RedrawOverlayNow(*this);
}
