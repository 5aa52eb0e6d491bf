// View and display commands of the main frame.
#include "model/operations/manager/OperationManager.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/window/Input.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/services/RenderTestLauncher.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/view/CorvanView.h"

namespace FrameHandling {

namespace {

IFrameServices& S() { return Services(); }

void SendToActiveView(CMainFrame& frame, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    if (CView* view = frame.GetActiveView(); view && view->m_hWnd)
        view->SendMessage(message, wParam, lParam);
}

// ---- view and display ---------------------------------------------------------------------------

void OnZoomWindow(CMainFrame& frame)
{
    S().Run(Action::ActivateToolPageMouseMode);
    SendToActiveView(frame, 32812);
}

// The frame's own log window where the shell gave it one, else the services'.
CWnd* FrameLogWindow(CMainFrame& frame)
{
    CWnd* log = frame.GetToolWindow(FrameToolWindow::LogWindow);
    return log && log->m_hWnd ? log : nullptr;
}

void OnLogWindow(CMainFrame& frame)
{
    if (CWnd* log = FrameLogWindow(frame))
        log->ShowWindow(log->IsWindowVisible() ? SW_HIDE : SW_SHOW);
    else
        ToggleWindow(Window::LogWindow);
}

void OnUpdateLogWindow(CMainFrame& frame, CCmdUI& ui)
{
    CWnd* log = FrameLogWindow(frame);
    EnableAndTick(ui, {}, log ? log->IsWindowVisible() != FALSE : S().IsWindowVisible(Window::LogWindow));
}

void OnRenderTest(CMainFrame& frame)
{
    ToggleRenderTest(dynamic_cast<CCorvanView*>(frame.GetActiveView()), &frame);
}

void OnAllSupports(CMainFrame&)
{
    S().Run(Action::ToggleShowAllSupports);
    if (MainFrameHooks::FrameHost().GetApplicationMode() == 1)
        S().Run(Action::RefreshSupportView);
    S().Run(Action::Redraw);
}

// ---- the undo and redo lists ------------------------------------------------------------------

// Edit > Undo list (Redo list) shows the frame's list of steps by the pointer, where the menu
// entry was chosen: sweeping down to a step and releasing takes back everything down to it.
void ShowStepList(CMainFrame& frame, FrameToolWindow slot)
{
    CWnd* list = frame.GetToolWindow(slot);
    if (!list || !list->m_hWnd)
        return;
    POINT at{};
    ::GetCursorPos(&at);
    list->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    list->ShowWindow(SW_SHOW);
}

void OnUndoList(CMainFrame& frame) { ShowStepList(frame, FrameToolWindow::UndoList); }
void OnRedoList(CMainFrame& frame) { ShowStepList(frame, FrameToolWindow::RedoList); }

void UpdateStepList(CMainFrame& frame, CCmdUI& ui, FrameToolWindow slot)
{
    const CorvanCore::OperationManagerBase* manager = GetGlobalOperationManager();
    const bool undo = slot == FrameToolWindow::UndoList;
    const bool steps = manager && !(undo ? manager->GetUndoList() : manager->GetRedoList()).empty();
    const CWnd* list = frame.GetToolWindow(slot);
    EnableAndTick(ui, {{steps, undo ? L"nothing to undo" : L"nothing to redo"},
                       {list && list->m_hWnd, L"the list of steps could not be made"}},
                  false);
}

void OnUpdateUndoList(CMainFrame& frame, CCmdUI& ui) { UpdateStepList(frame, ui, FrameToolWindow::UndoList); }
void OnUpdateRedoList(CMainFrame& frame, CCmdUI& ui) { UpdateStepList(frame, ui, FrameToolWindow::RedoList); }

// ---- tool pages ------------------------------------------------------------------------------

void OnToolingPage(CMainFrame&) { ToggleWindow(Window::ToolingPage); }
void OnUpdateToolingPage(CMainFrame&, CCmdUI& ui)
{
    EnableAndTick(ui, {{S().GetFact(Fact::ToolingPageAllows) != 0, L"the tooling page refuses"},
                       {S().GetFact(Fact::ToolingValid) != 0, L"no valid tooling project"}},
                  S().IsWindowVisible(Window::ToolingPage));
}

} // namespace

void BindViewHandlers(Binder& b)
{
    b.Command(32812, &OnZoomWindow);
    b.Both(873, &OnLogWindow, &OnUpdateLogWindow);
    b.Command(38502, &OnRenderTest);
    b.Command(33011, &OnAllSupports).Needs(Action::ToggleShowAllSupports);

    b.Both(33692, &OnToolingPage, &OnUpdateToolingPage).Needs(Window::ToolingPage);
    b.Both(38990, &OnUndoList, &OnUpdateUndoList);
    b.Both(38991, &OnRedoList, &OnUpdateRedoList);
}

} // namespace FrameHandling
