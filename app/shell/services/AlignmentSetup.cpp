/*
 * Connects the alignment windows, data and overlay drawing to the main frame, which reaches them
 * through registered windows, actions and facts. InstallAlignmentTools fills those slots or
 * empties them again. The handlers capture nothing: at each call they look up the main frame, the
 * active data set and the tool windows afresh, so a changed data set or a closed window is
 * noticed. The alignment window and the alignment data are made by separate actions, and preparing
 * the data binds it to the window if that exists by then.
 */
#include "shell/services/AlignmentSetup.h"

#include <memory>

#include "alignment/model/AlignmentData.h"
#include "alignment/ui/AlignMouseMode.h"
#include "alignment/ui/AlignmentOverlay.h"
#include "alignment/ui/AlignmentDialogs.h"
#include "alignment/ui/UserCoordinateSystemDialog.h"
#include "common/strings/LoadResourceText.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mouse/construct/ConstructServices.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

namespace {

using FrameHandling::Action;
using FrameHandling::Fact;
using FrameHandling::Window;

// Null when there is no main window or it is of another type, so callers test the result.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

CorvanCore::Database* AppDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

CorvanCore::DataSet* ActiveSet()
{
    CorvanCore::Database* database = AppDatabase();
    return database ? database->GetActiveDataSet() : nullptr;
}

Alignment::MAlignData* ActiveAlignment() { return Alignment::GetAlignData(ActiveSet()); }

// Finds a tool window without creating it. An object left in the slot after its window was
// destroyed has no m_hWnd and counts as absent, as does a window of another type.
template <class T>
T* Made(FrameToolWindow slot)
{
    CMainFrame* frame = Frame();
    auto* window = frame ? dynamic_cast<T*>(frame->GetToolWindow(slot)) : nullptr;
    return window && window->m_hWnd ? window : nullptr;
}

Alignment::CDlgAlignment* AlignmentWindow() { return Made<Alignment::CDlgAlignment>(FrameToolWindow::Alignment); }
Alignment::CDlgUserCoordinateSystem* SystemsWindow()
{
    return Made<Alignment::CDlgUserCoordinateSystem>(FrameToolWindow::UserCoordinateSystem);
}

// Unlike SystemsWindow this goes through EnsureToolWindow. The result can still be null, without a
// frame or when the window has no handle.
Alignment::CDlgUserCoordinateSystem* EnsureSystemsWindow()
{
    CMainFrame* frame = Frame();
    auto* window =
        frame ? dynamic_cast<Alignment::CDlgUserCoordinateSystem*>(frame->EnsureToolWindow(FrameToolWindow::UserCoordinateSystem))
              : nullptr;
    return window && window->m_hWnd ? window : nullptr;
}

bool HasSupport(const CorvanCore::Part* part)
{
    // The service may be unset; a part then counts as having no support instead of an empty
    // function being called.
    const auto& test = CorvanCore::GetPartOperationServices().hasSupport;
    return part && test && test(part->GetStl());
}

void MakeAlignmentWindow(bool blockCommands)
{
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    // A window ended by an earlier alignment is made anew.
    if (CWnd* old = frame->GetToolWindow(FrameToolWindow::Alignment); old && !old->m_hWnd)
        frame->SetToolWindow(FrameToolWindow::Alignment, nullptr);
    // A live window is kept as it is, so blockCommands from a second call has no effect on it.
    if (AlignmentWindow())
        return;
    auto dialog = std::make_unique<Alignment::CDlgAlignment>(frame);
    // Set before Create so that the value is in place when the handlers that run during window
    // creation look at it.
    dialog->blockCommands = blockCommands;
    dialog->Create(Alignment::CDlgAlignment::kTemplate, frame);
    // The frame takes ownership even if Create failed. Such a dialog has no m_hWnd, so
    // AlignmentWindow reports none and the next call replaces it.
    frame->SetToolWindow(FrameToolWindow::Alignment, std::move(dialog));
}

void PrepareAlignmentData()
{
    CorvanCore::DataSet* set = ActiveSet();
    if (!set)
        return;
    // Existing alignment data is reused and only its coordinate systems are set again below.
    Alignment::MAlignData* data = Alignment::GetAlignData(set);
    if (!data)
        data = Alignment::CreateAlignData(set);
    if (Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(AppDatabase())) {
        Alignment::CDlgUserCoordinateSystem* systems = SystemsWindow();
        // The start is the active system, and the target is the one selected in the
        // coordinate-system window, even if that window is hidden. Without that window both are
        // the active system. If there is no manager, neither field is touched.
        data->targetSystem = systems ? systems->GetSelectedSystem() : manager->GetActiveSystem();
        data->startSystem = manager->GetActiveSystem();
    }
    if (Alignment::CDlgAlignment* window = AlignmentWindow())
        window->Bind(data);
}

// A window bound to data is ended through its own OK or Cancel command, so its handlers run as if
// the user had pressed the button; SendMessage returns only after they have finished. Data without
// such a window is accepted or rejected directly.
void EndAlignment(bool apply)
{
    if (Alignment::CDlgAlignment* window = AlignmentWindow(); window && window->GetAlignData()) {
        window->SendMessage(WM_COMMAND, apply ? IDOK : IDCANCEL);
        return;
    }
    if (Alignment::MAlignData* data = ActiveAlignment()) {
        if (apply)
            data->Accept();
        else
            data->Reject();
    }
}

// The overlay layers are added once: the view keeps them for the run.
void AddOverlayLayers()
{
    using Draw = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);
    // target<Draw>() gives null for a layer holding another type of callable, so only plain
    // functions of this signature are compared. Layers must therefore be added as Draw pointers:
    // wrapped in a lambda, they would not be recognised and a second install would add them again.
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().annotations;
    for (Draw draw : {&Alignment::DrawCoordinateSystems, &Alignment::DrawPendingEntities}) {
        bool present = false;
        for (const FrameLayer& layer : layers)
            if (const Draw* target = layer.target<Draw>(); target && *target == draw)
                present = true;
        if (!present)
            layers.emplace_back(draw);
    }
}

void LoadUcsFile()
{
    // The window is obtained before the file dialog opens, so the user is not asked for a file
    // that nothing could load. Cancelling the dialog loads nothing.
    Alignment::CDlgUserCoordinateSystem* systems = EnsureSystemsWindow();
    if (!systems)
        return;
    const std::wstring filter = LoadResourceText(35716), title = LoadResourceText(34518);
    auto dialog = CFileDialogCorvan::CreateInstance(TRUE, title.c_str(), Frame(), 3078, L"ucs", filter.c_str(), L"");
    if (dialog && dialog->DoModal() == IDOK)
        systems->LoadFile(static_cast<LPCWSTR>(dialog->GetPathName()));
}

} // namespace

// With install false the slots are emptied and the function returns early; with true it may run
// again, since AddOverlayLayers skips layers already present.
void InstallAlignmentTools(bool install)
{
    Alignment::RegisterAlignMouseMode(install);
    Alignment::CDlgUserCoordinateSystem::SupportTest() = install ? &HasSupport : nullptr;
    {
        // The section mode's three points define the coordinate-system window's system.
        ConstructServices::Services construct = ConstructServices::GetServices();
        if (install)
            construct.defineUserCoordinateSystem = [](const MMPoint3d<double>& origin, const MMPoint3d<double>& onX,
                                                      const MMPoint3d<double>& inPlane) {
                // Does not create the window: without one the three points are dropped.
                if (Alignment::CDlgUserCoordinateSystem* systems = SystemsWindow())
                    systems->DefineSelectedFromPoints(origin, onX, inPlane);
            };
        else
            construct.defineUserCoordinateSystem = nullptr;
        ConstructServices::SetServices(construct);
    }
    if (!install) {
        // These lists mirror the registrations further down. A window, action or fact added there
        // needs an entry here too, or its handler stays in place after removal.
        for (Window w : {Window::Alignment, Window::UserCoordinateSystem})
            FrameHandling::RegisterFrameWindow(w, {});
        for (Action a : {Action::MakeAlignmentWindow, Action::AlignmentWindowAlignsSystem, Action::PrepareAlignmentData,
                         Action::RemoveAlignmentData, Action::EndAlignment, Action::UndoAlignmentStep,
                         Action::LoadUcsFile})
            FrameHandling::RegisterFrameAction(a, {});
        for (Fact f : {Fact::AlignmentData, Fact::AlignmentState, Fact::CoordinateSystemAligns})
            FrameHandling::RegisterFrameFact(f, {});
        FrameHandling::GetServiceSlots().alignedPartName = {};
        return;
    }
    AddOverlayLayers();
    // The dialog is returned even when Create fails; the lookups above detect that by its missing
    // m_hWnd.
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::UserCoordinateSystem, [](CMainFrame& frame) {
        auto dialog = std::make_unique<Alignment::CDlgUserCoordinateSystem>(AppDatabase(), &frame);
        dialog->Create(Alignment::CDlgUserCoordinateSystem::kTemplate, &frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    // With show false this is a pure lookup that may return null; only show true can bring the
    // window into being.
    FrameHandling::RegisterFrameWindow(Window::UserCoordinateSystem, [](bool show) -> CWnd* {
        if (!show)
            return SystemsWindow();
        Alignment::CDlgUserCoordinateSystem* window = EnsureSystemsWindow();
        if (window)
            window->ShowWindow(SW_SHOW);
        return window;
    });
    // Showing does not create this window, so MakeAlignmentWindow has to run first. The buttons
    // are refreshed at each show because the alignment may have moved on since the last one.
    FrameHandling::RegisterFrameWindow(Window::Alignment, [](bool show) -> CWnd* {
        Alignment::CDlgAlignment* window = AlignmentWindow();
        if (show && window) {
            window->ShowWindow(SW_SHOW);
            window->UpdateButtons();
        }
        return window;
    });
    FrameHandling::RegisterFrameAction(Action::MakeAlignmentWindow,
                                       [](int64_t a, int64_t, int64_t) { MakeAlignmentWindow(a != 0); });
    // The choice is stored in the window itself, so it is lost if no alignment window exists yet.
    FrameHandling::RegisterFrameAction(Action::AlignmentWindowAlignsSystem, [](int64_t, int64_t, int64_t) {
        if (Alignment::CDlgAlignment* window = AlignmentWindow())
            window->target = Alignment::TargetCoordinateSystem;
    });
    FrameHandling::RegisterFrameAction(Action::PrepareAlignmentData,
                                       [](int64_t, int64_t, int64_t) { PrepareAlignmentData(); });
    FrameHandling::RegisterFrameAction(Action::RemoveAlignmentData,
                                       [](int64_t, int64_t, int64_t) { Alignment::RemoveAlignData(ActiveSet()); });
    FrameHandling::RegisterFrameAction(Action::EndAlignment, [](int64_t a, int64_t, int64_t) { EndAlignment(a != 0); });
    FrameHandling::RegisterFrameAction(Action::UndoAlignmentStep, [](int64_t, int64_t, int64_t) {
        if (Alignment::MAlignData* data = ActiveAlignment())
            data->UndoStep();
    });
    FrameHandling::RegisterFrameAction(Action::LoadUcsFile, [](int64_t, int64_t, int64_t) { LoadUcsFile(); });
    FrameHandling::RegisterFrameFact(Fact::AlignmentData, [] { return int64_t(ActiveAlignment() ? 1 : 0); });
    // Reports -1 when there is no alignment data, so a caller needs no separate check before
    // asking for the state.
    FrameHandling::RegisterFrameFact(Fact::AlignmentState, [] {
        const Alignment::MAlignData* data = ActiveAlignment();
        return int64_t(data ? data->GetState() : -1);
    });
    // A request left set in a hidden window does not count; the window must exist, be visible and
    // have the request set.
    FrameHandling::RegisterFrameFact(Fact::CoordinateSystemAligns, [] {
        const Alignment::CDlgUserCoordinateSystem* systems = SystemsWindow();
        return int64_t(systems && systems->IsWindowVisible() && systems->alignmentRequested ? 1 : 0);
    });
    // Gives an empty name both when no alignment is under way and when the data has no part to
    // transform.
    FrameHandling::GetServiceSlots().alignedPartName = [] {
        const Alignment::MAlignData* data = ActiveAlignment();
        const CorvanCore::Part* part = data ? data->GetPartToTransform() : nullptr;
        return part ? part->GetName() : std::wstring();
    };
}
