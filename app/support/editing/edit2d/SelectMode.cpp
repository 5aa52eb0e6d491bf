#include "support/editing/edit2d/SelectMode.h"

#include <algorithm>
#include <memory>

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

MMouse2DSelect::MMouse2DSelect(CWnd* owner) : MMouse2DEdit(owner, 0)
{
    SetTrackOnlyWhileDown(true);
}

void MMouse2DSelect::OnLButtonDown(UINT, POINT point)
{
    m_changed = false;
    m_box = RECT{point.x, point.y, point.x, point.y};
    m_press = point;
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd)
        owner->SetCapture();
}

void MMouse2DSelect::OnMove(UINT, POINT point)
{
    m_box = RECT{std::min(m_press.x, point.x), std::min(m_press.y, point.y), std::max(m_press.x, point.x),
                 std::max(m_press.y, point.y)};
    m_draw |= kDrawBox;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMouse2DSelect::OnLButtonUp(UINT, POINT)
{
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd && ::GetCapture() == owner->m_hWnd)
        ::ReleaseCapture();
    bool pointClick = true;
    POINT at{m_box.left, m_box.top};
    if (m_box.left != m_box.right || m_box.top != m_box.bottom) {
        const LONG width = m_box.right - m_box.left, height = m_box.bottom - m_box.top;
        pointClick = width < kClickBox && height < kClickBox;
        if (pointClick)
            at = POINT{m_box.left + width / 2, m_box.top + height / 2};
        m_draw &= ~kDrawBox;
        if (CorvanCore::DataSetView* view = GetOwnerView())
            view->RequestOverlayRedraw();
    }
    if (EditedSupport() && (pointClick ? SelectAtPoint(at) : SelectInBox()))
        m_changed = true;
    if (m_changed) {
        if (MSupport* support = EditedSupport())
            SupportGeneration::RefreshAfterSupportEdit(support->mesh);
        if (CorvanCore::DataSetView* view = GetOwnerView())
            view->RequestRedraw();
    }
}

bool MMouse2DSelect::SelectAtPoint(POINT pixel)
{
    MSupportSurface* surface = EditedSurface();
    if (!surface)
        return false;
    const Edit2D::ModelPoint model = ToModel(pixel);
    const int32_t x = SupportTruncate(float(model.x)), y = SupportTruncate(float(model.y));
    const bool chain = m_tool == 1;
    CorvanCore::UndoableActionScope step(chain ? kChainKind : kSingleKind);
    CorvanCore::OperationFake::LogExtendedInfo(hvn::win::FormatW(L"Selection point: [%d, %d]", x, y));
    return TogglePicked(*surface, chain, x, y);
}

bool MMouse2DSelect::SelectInBox()
{
    MSupportSurface* surface = EditedSurface();
    if (!surface)
        return false;
    const Edit2D::ModelBox box = ToModelBox(m_box);
    const int32_t left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    const bool chain = m_tool == 1;
    CorvanCore::UndoableActionScope step(chain ? kChainKind : kSingleKind);
    CorvanCore::OperationFake::LogExtendedInfo(
        hvn::win::FormatW(L"Selection Box: left:%d, top:%d, right:%d, bottom:%d", left, top, right, bottom));
    return ::SelectInBox(*surface, chain, left, top, right, bottom);
}

void MMouse2DSelect::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    if (m_draw & kDrawBox)
        Edit2D::DrawSelectionFrame(context, m_box);
}

void RegisterSelectMode(bool install)
{
    if (install)
        RegisterMouseMode(MMouse2DSelect::kModeIndex, [](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<MMouse2DSelect>(owner);
        });
    else
        RegisterMouseMode(MMouse2DSelect::kModeIndex, {});
}
