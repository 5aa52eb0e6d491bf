#include "shell/services/TrappedVolumeDialogs.h"

#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/trappedvolumes/TrappedVolumes.h"
#include "ui/tooldialogs/TrappedVolumesDetect.h"
#include "ui/tooldialogs/TrappedVolumesResults.h"
#include "ui/view/CorvanView.h"

namespace {

class Dialogs : public TrappedVolumesDetection::ITrappedVolumeDialogs {
public:
    bool RunDetectDialog(CWnd* parent) override
    {
        CDlgTrappedVolumesDetect dialog(parent);
        return dialog.DoModal() == IDOK;
    }
    CWnd* GetResultsWindow() override { return CDlgTrappedVolumesResults::GetInstance(); }
    void CreateResultsWindow(CWnd* parent) override { CDlgTrappedVolumesResults::Open(parent); }
};

float ActiveViewTransparency()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* view = frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
    return view ? view->GetTransparency() : 0.0f;
}

} // namespace

void RegisterTrappedVolumeDialogs()
{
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
}
