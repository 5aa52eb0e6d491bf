#include "shell/services/SupportEditingSetup.h"

#include "support/editing/SupportEditing.h"
#include <functional>
#include <memory>

#include "document/DocumentHooks.h"
#include "platform/mfc/CWinApp.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/editing/cones/ConeSupportDialog.h"
#include "support/editing/dialogs/LocalSurfaceAngleDialog.h"
#include "support/editing/dialogs/RescaleSupportDialog.h"
#include "support/editing/dialogs/RotateSupportDialog.h"
#include "support/editing/dialogs/TranslateSupportDialog.h"
#include "support/editing/import/SupportImporter.h"
#include "support/editing/modes/PickAndPlaceSupportMode.h"
#include "support/editing/pages/SupportSurfaceInfoPage.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/editing/pages/SupportViewModePage.h"
#include "support/editing/parameters/SupportParameterSubPages.h"
#include "support/editing/parameters/SupportParametersManager.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/DlgVolumeEdit2D.h"
#include "support/editing/edit2d/SupportEditors.h"
#include "support/editing/edit2d/SelectMode.h"
#include "ui/view/CorvanView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

namespace {

// The tool-sheet manager reaches the support parameter pages through the one manager.
class SupportParameterPagesRelay : public ISupportParameterPages {
public:
    CDockToolPage* GetPage(int32_t kind, bool create) override
    {
        CorvanSupportParametersManager* manager = GetSupportParametersManager();
        if (!manager)
            return nullptr;
        return create ? manager->GetOrCreatePage(CorvanSupportParametersManager::SheetName(kind))
                      : manager->FindPage(kind);
    }
    void ReleasePages() override
    {
        if (CorvanSupportParametersManager* manager = GetSupportParametersManager())
            manager->DestroyAllPages();
    }
    void SetVisible(int32_t kind, bool visible) override
    {
        if (CorvanSupportParametersManager* manager = GetSupportParametersManager())
            manager->SetPageVisible(kind, visible);
    }
    void RestoreVisibility() override
    {
        if (CorvanSupportParametersManager* manager = GetSupportParametersManager())
            manager->RestorePageVisibility();
    }
};

std::unique_ptr<CorvanSupportParametersManager>& ParametersManager()
{
    static std::unique_ptr<CorvanSupportParametersManager> manager;
    return manager;
}

void InstallSupportParameterPages(bool install)
{
    static SupportParameterPagesRelay relay;
    if (install) {
        if (!ParametersManager())
            ParametersManager() =
                std::make_unique<CorvanSupportParametersManager>(CorvanSupportParametersManager::DefaultLibraryFile());
        ParametersManager()->SetSubPageMaker(&AddStandardSupportSubPages);
        CToolSheetManager::SetSupportParameterPages(&relay);
        return;
    }
    CToolSheetManager::SetSupportParameterPages(nullptr);
    ParametersManager().reset();
}

// Command 38398 shows the 2D editor that fits the current surface (the volume editor for a
// volume support surface, the 2D support edit window otherwise), or hides it while it shows.
void ToggleSupportEdit2D()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    MSupport* support = SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart());
    const MSupportSurface* surface = support ? support->currentSurface : nullptr;
    constexpr int32_t kVolumeClass = 2;
    if (surface && surface->GetTypeClass() == kVolumeClass) {
        auto* volume =
            dynamic_cast<CDlgVolumeEdit2D*>(frame->EnsureToolWindow(FrameToolWindow::VolumeEdit2D));
        if (!volume || !volume->m_hWnd)
            return;
        if (volume->IsWindowVisible()) {
            if (!volume->askForApply || volume->AskApply())
                volume->ShowWindow(SW_HIDE);
            return;
        }
        volume->ShowWindow(SW_SHOW);
        volume->Refresh(true, true);
        return;
    }
    auto* editor = dynamic_cast<CDlgEdit2D*>(frame->EnsureToolWindow(FrameToolWindow::SupportEdit2D));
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
                                              SupportGeneration::ListenForNewProjects(true);
                                              return MakeSupportEdit2DWindow(&frame);
                                          })
                                                  : CMainFrame::ToolWindowFactory());
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::VolumeEdit2D,
                                          install ? CMainFrame::ToolWindowFactory([](CMainFrame& frame) {
                                              SupportGeneration::ListenForNewProjects(true);
                                              return MakeVolumeEdit2DWindow(&frame);
                                          })
                                                  : CMainFrame::ToolWindowFactory());
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(38398);
    command.run = install ? std::function<void()>(&ToggleSupportEdit2D) : std::function<void()>();
    command.enabled = install ? std::function<bool()>([] { return true; }) : std::function<bool()>();
    // Unapplied volume outlines are asked about before undo or redo would reload them.
    DocumentHooks::GetUndoStepGuard() = install ? DocumentHooks::UndoStepGuard([](bool) {
        return SupportGeneration::SupportEditorsAllowUndoStep();
    })
                                                : DocumentHooks::UndoStepGuard();
    // 33741 and 33742 show the 2D support windows from below or from above.
    CorvanViewHooks& view = CCorvanView::Hooks();
    view.supportDisplaySetting = install ? std::function<bool()>(&SupportGeneration::SupportViewOrientation2D)
                                         : std::function<bool()>();
    view.setSupportDisplaySetting = install
                                        ? std::function<void(bool)>(&SupportGeneration::SetSupportViewOrientation2D)
                                        : std::function<void(bool)>();
    if (!install)
        SupportGeneration::ListenForNewProjects(false);
}

// The structure dialogs: made at their first showing, then kept and shown again.
template <class Dialog>
CWnd* ShowStructureDialog(bool show, Dialog* existing)
{
    if (!show)
        return existing;
    return Dialog::Open();
}

void InstallStructureDialogs(bool install)
{
    using namespace FrameHandling;
    const auto window = [install](Window which, FrameWindowAccess access) {
        RegisterFrameWindow(which, install ? std::move(access) : nullptr);
    };
    window(Window::SupportRescale, [](bool show) -> CWnd* {
        return ShowStructureDialog(show, CDlgRescaleSupport::GetInstance());
    });
    window(Window::SupportRotate, [](bool show) -> CWnd* {
        return ShowStructureDialog(show, CDlgRotateSupport::GetInstance());
    });
    window(Window::SupportTranslate, [](bool show) -> CWnd* {
        return ShowStructureDialog(show, CDlgTranslateSupport::Instance());
    });
    window(Window::ConeSupport, [](bool show) -> CWnd* {
        return ShowStructureDialog(show, CDlgConeSupport::GetInstance());
    });
    RegisterFrameFact(Fact::SelectedSupportSurfaceType,
                      install ? FrameFactAnswer(&SupportGeneration::FirstSelectedPartSupportType) : nullptr);
    DocumentHooks::ToolPageCommand& angle = DocumentHooks::GetToolPageCommand(38481);
    angle.run = install ? std::function<void()>(&SupportGeneration::ChangeSurfaceAngle) : std::function<void()>();
    angle.enabled = install ? std::function<bool()>([] { return SupportGeneration::FirstSelectedPartSupportType() >= 0; })
                            : std::function<bool()>();
}

} // namespace

void InstallSupportEditingServices(bool install)
{
    InstallSupportEdit2D(install);
    InstallStructureDialogs(install);
    InstallSupportParameterPages(install);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::SupportViewMode,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPageSupportViewMode(); })
                : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::SupportSurfaceList,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPageSupportSurfaceList(); })
                : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::SupportSurfaceInfo,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPageSupportSurfaceInfo(); })
                : nullptr);
    using namespace FrameHandling;
    if (install)
        InstallSupportEditing();
    const auto action = [install](Action which, FrameActionRun run) {
        RegisterFrameAction(which, install ? std::move(run) : nullptr);
    };
    const auto fact = [install](Fact which, FrameFactAnswer answer) {
        RegisterFrameFact(which, install ? std::move(answer) : nullptr);
    };
    action(Action::ImportSupports, [](int64_t, int64_t, int64_t) { SupportGeneration::ImportSupportFiles(); });
    action(Action::SupportSelectTool, [](int64_t tool, int64_t, int64_t) { StartSupportSelection(int(tool)); });
    fact(Fact::SupportSelectionTool, [] { return int64_t(GetSelectToolState()); });
    action(Action::SupportSelect, [](int64_t, int64_t, int64_t) { SupportGeneration::SelectAllSurfaceElements(); });
    action(Action::SupportDeselectAll,
           [](int64_t, int64_t, int64_t) { SupportGeneration::DeselectAllSurfaceElements(); });
    action(Action::ToggleShowAllSupports, [](int64_t, int64_t, int64_t) { SupportGeneration::ToggleShowAllSupports(); });
    // Undo and redo may have brought other supports back: what the display cached goes.
    action(Action::AfterUndoRedo, [](int64_t redo, int64_t, int64_t) {
        SupportGeneration::RefreshAfterSupportEdit(nullptr);
        // The support windows show the support as the step left it (the volume outlines come
        // again from the surface: the question about unapplied ones came before the step).
        SupportGeneration::RefreshSupportEditors(true, false);
        // The surface list shows the rows of the support the step left, not blank ones.
        if (CToolPageSupportSurfaceList* list = CToolPageSupportSurfaceList::Instance(); list && list->m_hWnd)
            list->Reload();
        // After redo the whole support fits in the window of the current surface's kind.
        if (redo != 0) {
            MSupport* support = SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart());
            const MSupportSurface* surface = support ? support->currentSurface : nullptr;
            constexpr int32_t kVolumeClass = 2;
            if (surface && surface->GetTypeClass() == kVolumeClass) {
                if (CDlgVolumeEdit2D* volume = CDlgVolumeEdit2D::Instance(); volume && volume->m_hWnd)
                    volume->RefreshAfterRedo();
            } else if (surface) {
                if (CDlgEdit2D* editor = CDlgEdit2D::Instance(); editor && editor->m_hWnd)
                    editor->Refresh();
            }
        }
        // The current surface may be another one now: pick-and-place follows it.
        SyncPickAndPlaceSupportMode();
    });
    fact(Fact::SupportPageForSurfaceVisible, &SupportGeneration::SupportEditorOfSurfaceShown);
    fact(Fact::FirstPartSupportType, &SupportGeneration::FirstPartSupportType);
    fact(Fact::FirstPartSupportSurfaces, &SupportGeneration::FirstPartCurrentSurfaceIndex);
    if (!install)
        RemoveSupportEditing();
}
