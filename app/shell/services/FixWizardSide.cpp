#include "shell/services/FixWizardSide.h"

#include "platform/mfc/CWinApp.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/mainframe/MainFrame.h"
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
    Fix::SetFixWizardClosedHandler([] {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->OnFixWizardClosed();
    });
}

void SeparateFixWizardFromFrame()
{
    Fix::SetFixWizardClosedHandler(nullptr);
    FixWizardHooks::InstallFixWizardSide(nullptr);
}

} // namespace Corvan
