/*
 * Carries out the document's commands on the main frame by passing them on to the frame, the frame
 * services or the view helpers. Tool windows take one of two routes: FrameSlot picks out those the
 * frame keeps itself, and the rest are translated by ServicesWindow and handled by the frame
 * services. The host keeps no state of its own beyond a reference to the frame, so its answers
 * reflect the moment of the call.
 */
#include "ui/mainframe/FrameCommandHost.h"

#include <optional>

#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/MainToolsMenu.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/view/CorvanView.h"

namespace {

using DocumentHooks::ToolWindow;
using DocumentHooks::ToolWindowSettings;

// The tool windows the frame keeps; the others belong to their subsystems.
std::optional<FrameToolWindow> FrameSlot(ToolWindow window)
{
    switch (window) {
    case ToolWindow::Mirror:
        return FrameToolWindow::Mirror;
    case ToolWindow::Offset:
        return FrameToolWindow::Offset;
    case ToolWindow::Smoothing:
        return FrameToolWindow::Smoothing;
    case ToolWindow::TriangleReduction:
        return FrameToolWindow::TriangleReduction;
    default:
        // An empty result is no error: it tells the caller to take the services route.
        return std::nullopt;
    }
}

// Anything not named here becomes AdvancedMeshTools, including the four windows the frame keeps,
// so callers must try FrameSlot first.
FrameHandling::Window ServicesWindow(ToolWindow window)
{
    switch (window) {
    case ToolWindow::OriginalPosition:
        return FrameHandling::Window::OriginalPosition;
    case ToolWindow::Structures:
        return FrameHandling::Window::Structures;
    case ToolWindow::TetraShell:
        return FrameHandling::Window::TetraShell;
    default:
        return FrameHandling::Window::AdvancedMeshTools;
    }
}

class FrameCommandHost : public DocumentHooks::ICommandHost {
public:
    explicit FrameCommandHost(CMainFrame& frame) : m_frame(frame) {}

    int32_t GetApplicationMode() const override { return MainFrameHooks::FrameHost().GetApplicationMode(); }
    // The tool sheets' commands reach their pages through the frame's routing.
    HWND__* GetToolSheetWindow() const override { return m_frame.m_hWnd; }
    bool IsToolWindowVisible(ToolWindow window) const override
    {
        if (std::optional<FrameToolWindow> slot = FrameSlot(window)) {
            CWnd* shown = m_frame.GetToolWindow(*slot);
            // A window object can exist without a window handle; that counts as not visible, just
            // like a missing object.
            return shown && shown->m_hWnd && shown->IsWindowVisible();
        }
        return FrameHandling::Services().IsWindowVisible(ServicesWindow(window));
    }
    bool CanShowToolWindow(ToolWindow window) const override
    {
        const std::optional<FrameToolWindow> slot = FrameSlot(window);
        // Windows on the services route always count as showable. One kept by the frame needs
        // either an existing object or a factory to make it; with neither, the answer is false.
        return !slot || m_frame.GetToolWindow(*slot) || CMainFrame::HasToolWindowFactory(*slot);
    }
    void ShowToolWindow(ToolWindow window, const ToolWindowSettings& settings) override
    {
        std::optional<FrameToolWindow> slot = FrameSlot(window);
        if (!slot) {
            FrameHandling::Services().ShowWindow(ServicesWindow(window), true);
            return;
        }
        // Creates the window if needed, and may still yield nothing usable, in which case the
        // request ends quietly.
        CWnd* shown = m_frame.EnsureToolWindow(*slot);
        if (!shown || !shown->m_hWnd)
            return;
        // Settings go in before the window is shown, so it does not appear with old values. A
        // window that does not implement the target interface is shown without them.
        if (auto* target = dynamic_cast<IToolWindowSettingsTarget*>(shown))
            target->ApplySettings(settings);
        shown->ShowWindow(SW_SHOW);
    }
    bool UndoAlignmentStep() override
    {
        FrameHandling::IFrameServices& services = FrameHandling::Services();
        // Without alignment data nothing is undone, and false tells the caller so.
        if (!services.GetFact(FrameHandling::Fact::AlignmentData))
            return false;
        services.Run(FrameHandling::Action::UndoAlignmentStep);
        return true;
    }
    void AfterUndoRedo(bool redo, int32_t mode) override
    {
        // The direction travels as a number, 1 for redo and 0 for undo, followed by the mode.
        FrameHandling::Services().Run(FrameHandling::Action::AfterUndoRedo, redo ? 1 : 0, mode);
    }
    void RunAdvancedTranslate() override { FrameHandling::Services().Run(FrameHandling::Action::AdvancedTranslate); }
    void RedrawAllViews() override { Redraw(false); }
    void RefreshAllViewOverlays() override { Redraw(true); }
    void ResetAndFitActiveView() override
    {
        // The reset comes first so that the fit is worked out for the reset view; the other way
        // round, the reset could discard the fit.
        ViewFit::ResetActiveView();
        ViewFit::ZoomActiveViewToFit();
    }
    void EnableFrameInput(bool enable) override { m_frame.EnableFrameInput(!enable); }
    // The main-tools pop-up, made anew for each showing.
    void ShowSelectionContextMenu(HWND__* window, int32_t x, int32_t y) override
    {
        BuildMainToolsMenu(&m_frame);
        TrackMainToolsMenu(CWnd::FromHandle(window), x, y);
    }
    void ShowViewContextMenu(HWND__* window, int32_t x, int32_t y) override
    {
        // A handle that does not belong to a 3D view fails the cast, and no menu appears.
        if (auto* view = dynamic_cast<CCorvanView*>(CWnd::FromHandle(window)))
            view->ShowViewMenu(CPoint(x, y));
    }

private:
    void Redraw(bool overlaysOnly) { ViewFit::RedrawFrameViews(m_frame, overlaysOnly); }

    CMainFrame& m_frame;
};

} // namespace

// The caller owns the host and must release it before the frame is destroyed, since the host holds
// only a reference.
std::unique_ptr<DocumentHooks::ICommandHost> MakeFrameCommandHost(CMainFrame& frame)
{
    return std::make_unique<FrameCommandHost>(frame);
}
