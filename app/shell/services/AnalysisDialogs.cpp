/*
 * Connects the analysis tools to the main frame by filling their seams with small callbacks and
 * factories, all in one registration call. The callbacks that need the frame or its view look them
 * up through the main window at each call instead of keeping a pointer. A missing frame or a view
 * of another type therefore gives null or a neutral value. Requests for the wall-thickness results
 * go to a frame slot whose factory is registered in the same call.
 */
#include "shell/services/AnalysisDialogs.h"

#include "platform/mfc/CWinApp.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/core/Application.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/trappedvolumes/TrappedVolumes.h"
#include "ui/tooldialogs/analysis/TrappedVolumesDetect.h"
#include "ui/tooldialogs/analysis/TrappedVolumesResults.h"
#include "ui/tooldialogs/analysis/TriangleAngleDialog.h"
#include "ui/tooldialogs/wallthickness/WallThicknessResults.h"
#include "ui/tooldialogs/wallthickness/WallThicknessAnalysis.h"
#include "ui/tooldialogs/wallthickness/WallThicknessDialog.h"
#include "ui/view/CorvanView.h"

namespace {

// Holds no state of its own: the results window is found through its class's single instance, so
// one shared object serves every request.
class Dialogs : public TrappedVolumesDetection::ITrappedVolumeDialogs {
public:
    bool RunDetectDialog(CWnd* parent) override
    {
        // The dialog object ends with this call, so the caller learns only whether OK closed it.
        CDlgTrappedVolumesDetect dialog(parent);
        return dialog.DoModal() == IDOK;
    }
    CWnd* GetResultsWindow() override { return CDlgTrappedVolumesResults::GetInstance(); }
    void CreateResultsWindow(CWnd* parent) override { CDlgTrappedVolumesResults::Open(parent); }
};

CView* ActiveFrameView()
{
    // A dynamic_cast of null is null, so this one test covers both a missing main window and one
    // of another class.
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetActiveView() : nullptr;
}

float ActiveViewTransparency()
{
    auto* view = dynamic_cast<CCorvanView*>(ActiveFrameView());
    // 0 also stands for "no such view"; a caller cannot tell it from a view whose level is 0.
    return view ? view->GetTransparency() : 0.0f;
}

CorvanCore::ViewPoint* ActiveViewPoint()
{
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(ActiveFrameView());
    // The view point is handed out by address, not copied, so fetch it again for each use rather
    // than keep it beyond the view's life. A view without a data set counts as having none.
    return view && view->GetDataSet() ? &view->GetViewPoint() : nullptr;
}

} // namespace

void RegisterAnalysisDialogs()
{
    // Static because its address is handed over below and must stay valid after this function
    // returns.
    static Dialogs dialogs;
    TrappedVolumesDetection::InstallTrappedVolumeDialogs(&dialogs);
    TrappedVolumesDetection::FrameHelpers helpers;
    helpers.isTransparencyModeOn = [] { return TrappedVolumesDetection::IsViewTransparencyModeOn(); };
    helpers.setTransparencyMode = [](bool on) { TrappedVolumesDetection::SetViewTransparencyMode(on); };
    helpers.transparencyLevel = [] { return ActiveViewTransparency(); };
    helpers.restoreTransparency = [](float level, bool locked) {
        TrappedVolumesDetection::RestoreViewTransparency(level, locked);
    };
    helpers.restoreTransparencyMode = [](bool on, bool changedByUser) {
        TrappedVolumesDetection::RestoreViewTransparencyMode(on, changedByUser);
    };
    helpers.zoomToItems = [](const std::vector<CorvanCore::IDataItem*>& items) {
        TrappedVolumesDetection::ZoomToItems(items);
    };
    TrappedVolumesDetection::SetFrameHelpers(std::move(helpers));

    WallThickness::Frame wall;
    wall.activeViewPoint = [] { return ActiveViewPoint(); };
    wall.zoomToBox = [](const CorvanCore::IntegerBox& box) { ViewFit::ZoomActiveViewToBox(box); };
    wall.machineProperties = [] {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        // Without an application object or a database the request does nothing.
        if (CorvanCore::Database* database = application ? application->GetDatabase() : nullptr)
            machines_ui::ShowActiveMachineProperties(database);
    };
    WallThickness::SetFrame(std::move(wall));
    // The frame is the window's parent, while ownership of the C++ object passes to the caller as
    // a plain CWnd; the provider below has to cast it back to the results class.
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::WallThicknessResults, [](CMainFrame& frame) {
        auto results = std::make_unique<CDlgWallThicknessResults>(&frame);
        results->Create(CDlgWallThicknessResults::kTemplate, &frame);
        return std::unique_ptr<CWnd>(std::move(results));
    });
    WallThickness::RegisterWallThicknessAnalysis();
    WallThickness::SetResultsWindowProvider([]() -> CDlgWallThicknessResults* {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        // Must name the same slot as the factory above. The result is null without a main frame,
        // or when the slot holds another class of window.
        return frame ? dynamic_cast<CDlgWallThicknessResults*>(frame->EnsureToolWindow(FrameToolWindow::WallThicknessResults))
                     : nullptr;
    });
    WallThickness::RegisterWallThicknessCommand();
    RegisterTriangleAngleTools();
    // Command 41501 shows it; it opens only with a machine and is its own single instance.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::TriangleAngle, [](bool show) -> CWnd* {
        // With false the instance is only looked up, so asking for the window does not open it.
        return show ? CDlgVisualiseTriangleAngle::Open() : CDlgVisualiseTriangleAngle::GetInstance();
    });
}
