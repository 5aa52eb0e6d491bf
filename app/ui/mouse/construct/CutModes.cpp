#include "ui/mouse/construct/CutModes.h"

#include <vector>

#include "document/DocumentHooks.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/construct/ConstructOverlay.h"
#include "ui/mouse/construct/CutData.h"

namespace {

constexpr int kStageCursors[3] = {203, 674, 675};
constexpr int kContourCursor = 198;
constexpr int kOtherGroup = 36235;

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
    const MSliceContour* top = clicked;
    while (top->previous)
        top = top->previous;
    for (const MSliceContour* c = top; c; c = c->next)
        if (c == member)
            return true;
    return false;
}

} // namespace

MMouseCut::MMouseCut(CWnd* owner) : MMOUSE(owner, kStageCursors[0]) {}

MMouseCut::~MMouseCut() { m_data = nullptr; }

int MMouseCut::GetCursorId() const
{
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
    if (point)
        m_data->drawing = false;
}

void MMouseCut::OnLButtonDown(UINT, POINT point)
{
    if (!m_data)
        return;
    MCutData& data = *m_data;
    // The mode puts no constraint of its own on the pointer.
    data.constrainedPixel = MCutData::Point(point.x, point.y);
    switch (data.mode) {
    case MCutData::MODE_POLYLINE:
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
        data.SetCircleCentreFromPixel(point.x, point.y);
        break;
    case MCutData::MODE_STRAIGHT:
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
    picker->selectedOnly = true;
    MSliceContour* contour = nullptr;
    if (PickContour(contour, point) == PICK_NOTHING || !contour)
        return false;
    CorvanCore::IPickable* item = picker->current ? picker->current->item : nullptr;
    const MMTransformMatrix placement = item ? MMTransformMatrix(item->GetPickTransformation()) : MMTransformMatrix();
    SetContour(contour, &placement);
    return true;
}

void MMouseCutContour::OnMove(UINT, POINT point)
{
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
    if (!HoverPicksContours() && !PickContourUnderPointer(point))
        ResetPicks();
    MSliceContour* clicked = nullptr;
    if (!GetContour(clicked) || !clicked)
        return;
    if (m_selectedCount > 0 && !InGroupOf(clicked, m_firstSelected)) {
        ConstructOverlay::Inform(*this, kOtherGroup);
        return;
    }
    if (clicked->userValue == kSelected) {
        clicked->userValue = 0;
        --m_selectedCount;
    } else {
        clicked->userValue = kSelected;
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
    for (CorvanCore::Part* part : parts)
        if (CorvanCore::MStlSectionInfo* info = part->GetSectionInfo())
            info->ClearContourMarks();
    m_firstSelected = nullptr;
    m_selectedCount = 0;
    ConstructOverlay::RedrawOverlayNow(*this);
}
