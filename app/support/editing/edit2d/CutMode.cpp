#include "support/editing/edit2d/CutMode.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/surface/PlaneEditing.h"
#include "ui/mouse/MouseModeFactory.h"

MMouse2DCut::MMouse2DCut(CWnd* owner) : MMouse2DEdit(owner, 0) {}

void MMouse2DCut::OnLButtonDown(UINT, POINT point)
{
    if (m_tool == 0) {
        m_box = RECT{point.x, point.y, point.x, point.y};
        m_dragStart = ToModel(point);
        if (CWnd* owner = GetOwner(); owner && owner->m_hWnd)
            owner->SetCapture();
        return;
    }
    m_vertices.push_back(ToModel(point));
    m_draw |= kDrawPolygon | kDrawRubberBand;
    m_bandStart = point;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMouse2DCut::OnMove(UINT flags, POINT point)
{
    if (m_tool == 0 && (flags & Edit2D::kLeftButton)) {
        // The start is kept in model units: a zoom during the drag keeps it on its point.
        const POINT start = ToPixel(m_dragStart);
        m_box = RECT{std::min(start.x, point.x), std::min(start.y, point.y), std::max(start.x, point.x),
                     std::max(start.y, point.y)};
        m_draw |= kDrawBox;
    } else if (m_tool == 1 && (m_draw & kDrawRubberBand)) {
        m_bandEnd = point;
    } else {
        return;
    }
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMouse2DCut::OnLButtonUp(UINT, POINT)
{
    if (m_tool != 0)
        return;
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd && ::GetCapture() == owner->m_hWnd)
        ::ReleaseCapture();
    if (m_box.left != m_box.right || m_box.top != m_box.bottom) {
        m_draw &= ~kDrawBox;
        if (EditedSupport() && ApplyCutBox())
            AfterCut();
    }
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMouse2DCut::OnRButtonDown(UINT, POINT)
{
    if (m_tool == 1 && EditedSurface())
        ApplyCutPolygon();
}

bool MMouse2DCut::ApplyCutBox()
{
    MSupportSurface* surface = EditedSurface();
    if (!surface)
        return false;
    const Edit2D::ModelBox box = ToModelBox(m_box);
    const int32_t left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    CorvanCore::UndoableActionScope step(kBoxKind);
    CorvanCore::OperationFake::LogExtendedInfo(
        hvn::win::FormatW(L"Cut box: left: %d, top: %d, right: %d, bottom: %d", left, top, right, bottom));
    const bool cut = CutPlanesWithRectangle(*surface, left, top, right, bottom);
    step.End(cut);
    return cut;
}

bool MMouse2DCut::ApplyCutPolygon()
{
    MSupportSurface* surface = EditedSurface();
    if (!surface)
        return false;
    CorvanCore::UndoableActionScope step(kPolygonKind);
    m_draw &= ~(kDrawPolygon | kDrawRubberBand);
    if (!m_vertices.empty())
        m_vertices.push_back(m_vertices.front());
    std::vector<std::pair<int32_t, int32_t>> outline;
    outline.reserve(m_vertices.size());
    for (const Edit2D::ModelPoint& v : m_vertices)
        outline.emplace_back(SupportTruncate(v.x), SupportTruncate(v.y));
    const bool cut = CutPlanesWithPolygon(*surface, outline);
    m_vertices.clear();
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
    AfterCut();
    step.End(cut);
    return cut;
}

void MMouse2DCut::AfterCut()
{
    MSupport* support = EditedSupport();
    if (!support)
        return;
    support->boxDirty = true;
    SupportGeneration::RefreshAfterSupportEdit(support->mesh);
}

void MMouse2DCut::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    if (m_draw & kDrawBox)
        Edit2D::DrawSelectionFrame(context, m_box);
    if (m_draw & kDrawPolygon)
        Edit2D::DrawModelPolyline(context, m_vertices);
    if (m_draw & kDrawRubberBand)
        Edit2D::DrawOverlaySegment(context, m_bandStart, m_bandEnd);
}

void RegisterCutMode(bool install)
{
    if (install)
        RegisterMouseMode(MMouse2DCut::kModeIndex,
                          [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMouse2DCut>(owner); });
    else
        RegisterMouseMode(MMouse2DCut::kModeIndex, {});
}
