// View and display and marking commands of the main frame.
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/RenderTestLauncher.h"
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

bool InteractionLocked(CMainFrame& frame)
{
    const auto* view = dynamic_cast<const CCorvanView*>(frame.GetActiveView());
    return view && view->IsInteractionLocked();
}

// ---- view and display ---------------------------------------------------------------------------

void OnZoomWindow(CMainFrame& frame)
{
    S().Run(Action::ActivateToolPageMouseMode);
    SendToActiveView(frame, 32812);
}

// The preference and the view count shading modes differently: the preference's 2 is
// wireframe, the view's 2 shade-and-wire.
template <int Preference, int ViewMode>
void OnShading(CMainFrame&)
{
    S().Run(Action::ShadingPreference, Preference);
    S().Run(Action::ShadingMode, ViewMode);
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
    EnableAndTick(ui, true, log ? log->IsWindowVisible() != FALSE : S().IsWindowVisible(Window::LogWindow));
}

void OnRenderTest(CMainFrame& frame)
{
    ToggleRenderTest(dynamic_cast<CCorvanView*>(frame.GetActiveView()), &frame);
}

void OnMarkedBorders(CMainFrame&)
{
    S().Run(Action::ToggleMarkedBorders);
    S().Run(Action::RefreshViews);
}

void OnAllSupports(CMainFrame&)
{
    S().Run(Action::ToggleShowAllSupports);
    if (MainFrameHooks::FrameHost().GetApplicationMode() == 1)
        S().Run(Action::RefreshSupportView);
    S().Run(Action::Redraw);
}

// ---- marking ----------------------------------------------------------------------------------

// The mouse modes that draw a marking wait while an interaction holds the view; then no
// error box comes either.
template <int Mode>
void OnDrawnMarking(CMainFrame& frame)
{
    if (InteractionLocked(frame) || !RequireSelection(MB_ICONERROR))
        return;
    S().Run(Action::MouseMode, Mode);
}

template <int Mode, int SubMode>
void OnPickMarking(CMainFrame&)
{
    if (!RequireSelection(MB_ICONERROR))
        return;
    S().Run(Action::MouseSubMode, Mode, Mode, SubMode);
}

void OnColourMarking(CMainFrame&)
{
    if (!RequireSelection(MB_ICONERROR))
        return;
    S().Run(Action::MouseSubMode, 0, 0, 13);
    S().Run(Action::MouseMode, 0);
    S().Run(Action::ColourPicking, 1, 1);
}

template <int Kind, int Notification>
void OnMarkingOperation(CMainFrame&)
{
    if (SelectedParts() > 0)
        S().Run(Action::Marking, Kind, Notification);
}

// ---- tool pages ------------------------------------------------------------------------------

void OnToolingPage(CMainFrame&) { ToggleWindow(Window::ToolingPage); }
void OnUpdateToolingPage(CMainFrame&, CCmdUI& ui)
{
    EnableAndTick(ui, S().GetFact(Fact::ToolingPageAllows) && S().GetFact(Fact::ToolingValid),
                  S().IsWindowVisible(Window::ToolingPage));
}

} // namespace

void BindViewHandlers(Binder& b)
{
    b.Command(32812, &OnZoomWindow);
    b.Command(32783, &OnShading<1, 1>);
    b.Command(32781, &OnShading<2, 3>);
    b.Command(32784, &OnShading<4, 4>);
    b.Command(33440, &OnShading<5, 5>);
    b.Both(873, &OnLogWindow, &OnUpdateLogWindow);
    b.Command(38502, &OnRenderTest);
    b.Command(32920, &OnMarkedBorders);
    b.Command(33011, &OnAllSupports);

    b.Command(164, &OnDrawnMarking<1>);
    b.Command(32910, &OnPickMarking<0, 0>);
    b.Command(33232, &OnPickMarking<3, 5>);
    b.Command(32912, &OnPickMarking<4, 9>);
    b.Command(32913, &OnPickMarking<5, 7>);
    b.Command(33533, &OnColourMarking);
    b.Command(38135, &OnDrawnMarking<7>);
    b.Command(38458, &OnDrawnMarking<8>);
    b.Command(32915, &OnMarkingOperation<76, 20>);
    b.Command(32916, &OnMarkingOperation<75, 20>);
    b.Command(32917, &OnMarkingOperation<77, 21>);
    b.Command(32918, &OnMarkingOperation<78, 21>);
    b.Command(32919, &OnMarkingOperation<79, 21>);
    b.Command(38137, &OnMarkingOperation<1041, 20>);
    b.Command(38136, &OnMarkingOperation<1042, 20>);
    b.Command(38138, &OnMarkingOperation<1043, 20>);
    b.Command(38139, &OnMarkingOperation<1044, 20>);

    b.Both(33692, &OnToolingPage, &OnUpdateToolingPage);
}

} // namespace FrameHandling
