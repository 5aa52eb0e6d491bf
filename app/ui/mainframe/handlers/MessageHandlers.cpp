// The frame's private window messages: status texts and progress in the status bar, help,
// and what modules, tools and the view pass on through the frame.
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/shell/Shell.h"
#include "document/CorvanDoc.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/bars/MStatusInfo.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace FrameHandling {

namespace {

IFrameServices& S() { return Services(); }

FrameMenuLoop g_menuLoop;

LRESULT OnEnterMenuLoop(CMainFrame&, WPARAM, LPARAM)
{
    g_menuLoop = {true, 0};
    return 0;
}
LRESULT OnExitMenuLoop(CMainFrame&, WPARAM, LPARAM)
{
    g_menuLoop = {};
    return 0;
}
// The high word holds the item's flags, 0xFFFF when the menu closes; a pop-up's item is
// named by its position, not a command.
// The status bar tells the entry under the pointer (a greyed one why), the idle text over a
// sub-menu's entry and when the menu closes.
LRESULT OnMenuSelect(CMainFrame& frame, WPARAM wParam, LPARAM)
{
    const UINT flags = HIWORD(wParam);
    g_menuLoop.commandUnderCursor = (flags == 0xFFFF || (flags & (MF_POPUP | MF_SEPARATOR))) ? 0 : LOWORD(wParam);
    frame.SetMessageText(g_menuLoop.commandUnderCursor ? g_menuLoop.commandUnderCursor : UINT(AFX_IDS_IDLEMESSAGE));
    return 0;
}

LRESULT ToActiveView(CMainFrame& frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CView* view = frame.GetActiveView(); view && view->m_hWnd)
        view->SendMessage(message, wParam, lParam);
    return 0;
}

LRESULT OnDisplayChange(CMainFrame& frame, WPARAM wParam, LPARAM lParam)
{
    return ToActiveView(frame, WM_DISPLAYCHANGE, wParam, lParam);
}

LRESULT OnNavigationMode(CMainFrame&, WPARAM, LPARAM)
{
    S().Run(Action::ActivateToolPageMouseMode);
    return 0;
}
LRESULT OnSelectMode(CMainFrame& frame, WPARAM, LPARAM)
{
    S().Run(Action::ActivateToolPageMouseMode);
    return ToActiveView(frame, WM_COMMAND, 32847, 0);
}
LRESULT OnPickAndPlace(CMainFrame& frame, WPARAM, LPARAM)
{
    S().Run(Action::ActivateToolPageMouseMode);
    return ToActiveView(frame, 32848, 0, 0);
}

LRESULT OnCommandHelp(CMainFrame& frame, WPARAM, LPARAM lParam)
{
    const bool menu = S().GetFact(Fact::MenuTracking) != 0;
    const DWORD_PTR context = frame.CommandHelpContext(
        static_cast<DWORD_PTR>(lParam), menu, menu ? UINT(S().GetFact(Fact::MenuCommandUnderCursor)) : 0);
    if (context == 0)
        return 0;
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(context, HELP_CONTEXT);
    return 1;
}

void ShowInFirstPane(CMainFrame& frame, const CString& text)
{
    if (MStatusBar* bar = frame.GetStatusBar(); bar && bar->m_hWnd && bar->GetCount() > 0)
        bar->SetPaneTextNow(0, text);
    else
        frame.SetMessageText(text);
}

// A sent record travels by address (only the process's own record is read); a posted text
// as its own copy. The kind's bit 0 asks for display.
LRESULT OnStatusInfo(CMainFrame& frame, WPARAM wParam, LPARAM lParam)
{
    int16_t kind = 0;
    CString text;
    if (wParam == kPostedStatusText) {
        const auto* posted = reinterpret_cast<const PostedStatusText*>(lParam);
        if (!posted)
            return 0;
        kind = posted->kind;
        text = posted->text;
    } else {
        auto* record = reinterpret_cast<MStatusInfo*>(lParam);
        if (!record || record != MStatusInfo::GetInstance())
            return 0;
        kind = record->m_kind;
        text = record->m_text;
    }
    if (!(kind & 1))
        return 0;
    ShowInFirstPane(frame, text);
    frame.RememberStatusText(text);
    return 0;
}

// The progress messages address panes 0 and 2; a bar with fewer panes leaves them unheard
// instead of failing.
MStatusBar* ProgressBar(CMainFrame& frame)
{
    MStatusBar* bar = frame.GetStatusBar();
    return bar && bar->m_hWnd && bar->GetCount() >= 3 ? bar : nullptr;
}
CProgressCtrl* ProgressControl(CMainFrame& frame)
{
    MStatusBar* bar = ProgressBar(frame);
    MStatusBar::MPaneInfo* info = bar ? bar->GetPaneExtra(MStatusBar::kProgressPane) : nullptr;
    return info && info->m_progress.m_hWnd ? &info->m_progress : nullptr;
}

LRESULT OnProgressBegin(CMainFrame& frame, WPARAM, LPARAM)
{
    if (CProgressCtrl* progress = ProgressControl(frame))
        progress->ShowWindow(SW_SHOW);
    return 0;
}
LRESULT OnProgressPosition(CMainFrame& frame, WPARAM wParam, LPARAM)
{
    if (CProgressCtrl* progress = ProgressControl(frame)) {
        progress->SendMessage(PBM_SETPOS, wParam, 0);
        frame.UpdateWindow();
    }
    return 0;
}
LRESULT OnProgressEnd(CMainFrame& frame, WPARAM, LPARAM)
{
    if (CProgressCtrl* progress = ProgressControl(frame))
        progress->ShowWindow(SW_HIDE);
    return 0;
}
LRESULT OnProgressText(CMainFrame& frame, WPARAM, LPARAM lParam)
{
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    if (MStatusBar* bar = ProgressBar(frame); bar && text)
        bar->SetPaneTextNow(0, text);
    return 0;
}

// The parting-plane editing the horizontal dialog started ends in the view.
LRESULT OnPartingPlaneEdited(CMainFrame& frame, WPARAM wParam, LPARAM)
{
    ToActiveView(frame, 1438, wParam, 0);
    if (auto* dialog = dynamic_cast<IControlEditing*>(frame.GetToolWindow(FrameToolWindow::PartingPlanesHorizontal)))
        dialog->ClearEditingFlag();
    return 0;
}
// After a standard view the cut-and-punch window's controls follow the new view.
LRESULT OnRefreshCutControls(CMainFrame& frame, WPARAM, LPARAM)
{
    CWnd* cut = frame.GetToolWindow(FrameToolWindow::Cut);
    if (auto* window = dynamic_cast<IControlStatesRefresh*>(cut); window && cut->m_hWnd)
        window->RefreshControlStates();
    return 0;
}
LRESULT OnVendorPreviewFinished(CMainFrame&, WPARAM, LPARAM)
{
    S().Run(Action::VendorPreviewFinished);
    S().DestroyWindow(Window::VendorPreview);
    return 0;
}
LRESULT OnVendorPreviewSettings(CMainFrame&, WPARAM, LPARAM)
{
    S().Run(Action::VendorPreviewSettings);
    return 0;
}

// Files dragged from a file manager onto the frame: the program comes to the front and the
// document imports them.
LRESULT OnDropFiles(CMainFrame& frame, WPARAM wParam, LPARAM)
{
    const HDROP drop = reinterpret_cast<HDROP>(wParam);
    if (frame.m_hWnd)
        frame.SetActiveWindow();
    if (auto* document = dynamic_cast<CCorvanDoc*>(frame.GetActiveDocument()))
        document->DropFiles(drop);
    else
        DragFinish(drop);
    return 0;
}

} // namespace

const FrameMenuLoop& GetFrameMenuLoop() { return g_menuLoop; }

void BindMessageHandlers(Binder& b)
{
    b.Message(WM_DROPFILES, &OnDropFiles);
    b.Message(WM_ENTERMENULOOP, &OnEnterMenuLoop);
    b.Message(WM_EXITMENULOOP, &OnExitMenuLoop);
    b.Message(WM_MENUSELECT, &OnMenuSelect);
    b.Message(WM_DISPLAYCHANGE, &OnDisplayChange);
    b.Message(32810, &OnNavigationMode);
    b.Message(32811, &OnNavigationMode);
    b.Message(32847, &OnSelectMode);
    b.Message(32848, &OnPickAndPlace);
    b.MessageAnswering(WM_COMMANDHELP, &OnCommandHelp);
    b.Message(WM_STATUS_INFO, &OnStatusInfo);
    b.Message(2024, &OnProgressBegin);
    b.Message(2025, &OnProgressPosition);
    b.Message(2026, &OnProgressEnd);
    b.Message(2027, &OnProgressText);
    b.Message(1438, &OnPartingPlaneEdited);
    b.Message(1267, &OnRefreshCutControls);
    b.Message(1779, &OnVendorPreviewFinished);
    b.Message(1780, &OnVendorPreviewSettings);
}

} // namespace FrameHandling
