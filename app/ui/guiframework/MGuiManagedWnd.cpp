#include "ui/guiframework/MGuiManagedWnd.h"

#include <memory>

#include "platform/win/controls/Menu.h"
#include "platform/win/system/SystemFacts.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/toolbars/CToolBarTabbedEx.h"

namespace {

UINT DockBarOfSide(DWORD style)
{
    switch (style & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_BOTTOM:
        return AFX_IDW_DOCKBAR_BOTTOM;
    case CBRS_ALIGN_LEFT:
        return AFX_IDW_DOCKBAR_LEFT;
    case CBRS_ALIGN_RIGHT:
        return AFX_IDW_DOCKBAR_RIGHT;
    default:
        return AFX_IDW_DOCKBAR_TOP;
    }
}

} // namespace

CFrameWnd* MGuiManagedWnd::GetFrame() const
{
    return dynamic_cast<CFrameWnd*>(GetWindow());
}

MGuiToolbarHost* MGuiManagedWnd::CreateTabbedToolbar()
{
    return new CToolBarTabbedEx;
}

MGuiToolbarHost* MGuiManagedWnd::CreateToolbarHost()
{
    CFrameWnd* frame = GetFrame();
    MGuiToolbarHost* host = frame ? CreateTabbedToolbar() : nullptr;
    if (!host)
        return nullptr;
    host->SetCommandRegistry(Registry());
    if (auto* tabbed = dynamic_cast<CToolBarTabbedEx*>(host)) {
        // The strip lives in a control bar of its own that docks at the frame's top.
        tabbed->SetManagedGui(this);
        if (!tabbed->GetSafeHwnd() && !tabbed->CreateDocked(frame, kToolbarId)) {
            delete host;
            return nullptr;
        }
    } else if (!host->GetSafeHwnd() &&
        !host->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, kToolbarId)) {
        delete host;
        return nullptr;
    }
    host->SetOwner(frame);
    host->SetTearOffAllowed(AllowsTearOff());
    return host;
}

CMenu* MGuiManagedWnd::BuildToolbarsMenu(CMenu* parent)
{
    m_toolbarsMenu = MGuiManaged::BuildToolbarsMenu(parent);
    return m_toolbarsMenu;
}

bool MGuiManagedWnd::IsDockStateUsable(const CDockState& state) const
{
    for (const CControlBarInfo* info : state.m_arrBarInfo) {
        if (!info)
            continue;
        if (!info->m_bFloating && !ControlBarExists(info->m_nBarID))
            return false;
        for (DWORD element : info->m_arrBarID) {
            if (element == 0)
                continue; // a row break
            const uint32_t id = element >= 0x10000u ? (element & 0xFFFFu) : element;
            if (!ControlBarExists(id))
                return false;
        }
    }
    return true;
}

void MGuiManagedWnd::StoreDockState()
{
    CFrameWnd* frame = GetFrame();
    if (!frame)
        return;
    auto captured = std::make_unique<MGuiProfileDockState>();
    frame->GetDockState(*captured);
    AdjustDockState(*captured);
    MGuiProfileMode* mode = EnsureCurrentMode();
    if (!mode || !IsDockStateUsable(*captured))
        return;
    mode->m_dockState = std::move(captured);
    RemoveEmptyFloatingFrames(*mode->m_dockState);
}

bool MGuiManagedWnd::ApplyDockState(MGuiProfileDockState* state)
{
    if (!state)
        return true;
    CFrameWnd* frame = GetFrame();
    if (!frame || !IsDockStateUsable(*state))
        return false;
    state->SetScreenSize(CSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    frame->SetDockState(*state);
    RestoreBarNeighbours(*state);
    RestoreFloatingBars(*state);
    return true;
}

void MGuiManagedWnd::RestoreBarNeighbours(MGuiProfileDockState& state)
{
    if (CFrameWnd* frame = GetFrame()) {
        for (const auto& [barId, neighbourId] : state.m_dockingPairs) {
            CControlBar* bar = frame->GetControlBar(barId);
            CControlBar* neighbour = frame->GetControlBar(neighbourId);
            if (bar && neighbour)
                DockBarBeside(bar, neighbour);
        }
    }
    state.m_dockingPairs.clear();
}

void MGuiManagedWnd::DockBarBeside(CControlBar* bar, CControlBar* neighbour)
{
    CFrameWnd* frame = GetFrame();
    if (!frame || !bar || !neighbour)
        return;
    frame->RecalcLayout();
    CRect rect;
    bar->GetWindowRect(&rect);
    bar->SetBarStyle(bar->GetBarStyle());
    const DWORD side = bar->GetBarStyle() & CBRS_ALIGN_ANY;
    if (side & CBRS_ORIENT_HORZ)
        rect.OffsetRect(1, 0);
    else if (side & CBRS_ORIENT_VERT)
        rect.OffsetRect(0, 1);
    frame->DockControlBar(neighbour, DockBarOfSide(neighbour->GetBarStyle()), &rect);
}

void MGuiManagedWnd::RestoreFloatingBars(MGuiProfileDockState& state)
{
    CFrameWnd* frame = GetFrame();
    MGuiController* controller = GetController();
    auto* sink = controller ? static_cast<IGuiNotificationSink*>(controller->GetNotificationSink()) : nullptr;
    if (frame) {
        for (const MGuiProfileDockState::Placement& placement : state.m_floatingPlacements) {
            CControlBar* bar = frame->GetControlBar(placement.barId);
            if (!bar)
                continue;
            if (placement.x == -1 && placement.y == -1) {
                // Without a sink the bar stays where the state put it.
                if (sink)
                    sink->OnGuiRequest(kDefaultPlaceRequest, bar);
                continue;
            }
            frame->FloatControlBar(bar, CPoint(placement.x, placement.y), placement.floatStyle);
        }
    }
    state.m_floatingPlacements.clear();
}

void MGuiManagedWnd::DockToolbarHost()
{
    CFrameWnd* frame = GetFrame();
    MGuiToolbarHost* host = GetToolbarHost();
    auto* bar = dynamic_cast<CControlBar*>(host);
    if (auto* tabbed = dynamic_cast<CToolBarTabbedEx*>(host); tabbed && !bar)
        bar = tabbed->GetDockContainer();
    if (!frame || !bar)
        return;
    bar->EnableDocking(CBRS_ALIGN_TOP);
    frame->EnableDocking(CBRS_ALIGN_TOP);
    frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
}

void MGuiManagedWnd::InstallMenuBar()
{
    CFrameWnd* frame = GetFrame();
    CMenu* bar = GetMenuBar();
    if (!ManagesMenus() || !frame || !frame->GetSafeHwnd() || !bar)
        return;
    const HMENU previous = ::GetMenu(frame->GetSafeHwnd());
    ::SetMenu(frame->GetSafeHwnd(), bar->GetSafeHmenu());
    if (previous && previous != bar->GetSafeHmenu())
        ::DestroyMenu(previous);
}

void MGuiManagedWnd::Rebuild()
{
    MGuiManaged::Rebuild();
    if (CFrameWnd* frame = GetFrame(); frame && frame->GetSafeHwnd())
        frame->RecalcLayout();
}
