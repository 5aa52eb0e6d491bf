#include "shell/services/FixWizardSide.h"

#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/fix/MarkingTools.h"
#include "ui/mainframe/FixToolModes.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/ToolPageState.h"
#include "ui/mainframe/fix/FixWizardHooks.h"

namespace Corvan {

namespace {

class WizardSide : public FixWizardHooks::IFixWizardSide {
public:
    void Run() override { Fix::RunFixWizardCommand(); }
    void BroadcastUnitChanged() override { Fix::BroadcastFixWizardUnitChanged(); }
    void ActivatePage(int key) override { Fix::ActivateFixWizardPage(key); }
    void RefreshPage(int key) override { Fix::RefreshFixWizardPage(key); }
    void ClearMarkingTask() override { Fix::ClearFixWizardMarkingTask(); }
};

WizardSide g_side;

} // namespace

void JoinFixWizardToFrame()
{
    FixWizardHooks::InstallFixWizardSide(&g_side);
    Fix::InstallMarkingToolFrame({
        [] {
            auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
            return frame ? dynamic_cast<CorvanCore::DataSetView*>(frame->GetActiveView()) : nullptr;
        },
        [] {
            int32_t code = 0;
            ToolPages::GetFixToolCode(code);
            return int(code);
        },
        [](CorvanCore::DataSetView* view) { ActivateMouseModeForToolPage(view); },
    });
    Fix::SetFixWizardClosedHandler([] {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->OnFixWizardClosed();
    });
}

void SeparateFixWizardFromFrame()
{
    Fix::SetFixWizardClosedHandler(nullptr);
    Fix::InstallMarkingToolFrame({});
    FixWizardHooks::InstallFixWizardSide(nullptr);
}

} // namespace Corvan
