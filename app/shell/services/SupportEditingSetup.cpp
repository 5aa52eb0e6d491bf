#include "shell/services/SupportEditingSetup.h"

#include "support/editing/SupportEditing.h"
#include <functional>

#include "document/DocumentHooks.h"
#include "platform/mfc/CWinApp.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"

namespace {

// Command 38398 shows the 2D support edit window, or hides it while it shows.
void ToggleSupportEdit2D()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* editor = frame ? dynamic_cast<CDlgEdit2D*>(frame->EnsureToolWindow(FrameToolWindow::SupportEdit2D)) : nullptr;
    if (!editor || !editor->m_hWnd)
        return;
    if (editor->IsWindowVisible()) {
        editor->ShowWindow(SW_HIDE);
        return;
    }
    editor->ShowWindow(SW_SHOW);
    editor->RefreshFromSupport(true);
}

void InstallSupportEdit2D(bool install)
{
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::SupportEdit2D,
                                          install ? CMainFrame::ToolWindowFactory([](CMainFrame& frame) {
                                              return MakeSupportEdit2DWindow(&frame);
                                          })
                                                  : CMainFrame::ToolWindowFactory());
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(38398);
    command.run = install ? std::function<void()>(&ToggleSupportEdit2D) : std::function<void()>();
    command.enabled = install ? std::function<bool()>([] { return true; }) : std::function<bool()>();
}

} // namespace

void InstallSupportEditingServices(bool install)
{
    InstallSupportEdit2D(install);
    using namespace FrameHandling;
    if (install)
        InstallSupportEditing();
    const auto action = [install](Action which, FrameActionRun run) {
        RegisterFrameAction(which, install ? std::move(run) : nullptr);
    };
    const auto fact = [install](Fact which, FrameFactAnswer answer) {
        RegisterFrameFact(which, install ? std::move(answer) : nullptr);
    };
    action(Action::SupportSelect, [](int64_t, int64_t, int64_t) { SupportGeneration::SelectAllSurfaceElements(); });
    action(Action::SupportDeselectAll,
           [](int64_t, int64_t, int64_t) { SupportGeneration::DeselectAllSurfaceElements(); });
    action(Action::ToggleShowAllSupports, [](int64_t, int64_t, int64_t) { SupportGeneration::ToggleShowAllSupports(); });
    // Undo and redo may have brought other supports back: what the display cached goes.
    action(Action::AfterUndoRedo, [](int64_t, int64_t, int64_t) {
        SupportGeneration::RefreshAfterSupportEdit(nullptr);
        // The 2D editor shows the support as the step left it.
        if (CDlgEdit2D* editor = CDlgEdit2D::Instance(); editor && editor->m_hWnd)
            editor->RefreshFromSupport(false);
    });
    fact(Fact::FirstPartSupportType, &SupportGeneration::FirstPartSupportType);
    fact(Fact::FirstPartSupportSurfaces, &SupportGeneration::FirstPartCurrentSurfaceIndex);
    if (!install)
        RemoveSupportEditing();
}
