#include "shell/services/FrameServicesSetup.h"

#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/handlers/FrameServices.h"

namespace Corvan {

namespace {

using FrameHandling::Action;
using FrameHandling::Fact;

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// A command of the document, as its menu item sends it to the main window.
void SendToMainWindow(UINT command)
{
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command);
}

// Each row: what the frame asks and the owner's call. Facts stay cheap: they are read on
// every idle pass, so none walks a mesh.
void Fill(bool install)
{
    using namespace FrameHandling;
    const auto action = [install](Action which, FrameActionRun run) {
        RegisterFrameAction(which, install ? std::move(run) : nullptr);
    };
    const auto fact = [install](Fact which, FrameFactAnswer answer) {
        RegisterFrameFact(which, install ? std::move(answer) : nullptr);
    };

    action(Action::Redraw, [](int64_t, int64_t, int64_t) { ViewFit::RedrawAllViews(); });
    action(Action::RefreshViews, [](int64_t, int64_t, int64_t) { ViewFit::RedrawAllViews(); });
    action(Action::UpdateAllViews, [](int64_t, int64_t, int64_t) { ViewFit::RedrawAllViews(); });
    action(Action::RefreshViewOverlays, [](int64_t, int64_t, int64_t) { ViewFit::RefreshAllViewOverlays(); });
    action(Action::ZoomToFit, [](int64_t, int64_t, int64_t) { ViewFit::ZoomActiveViewToFit(); });
    action(Action::MergeSelectedParts, [](int64_t, int64_t, int64_t) { SendToMainWindow(32924); });

    fact(Fact::ActiveMachine, [] {
        const CorvanCore::Database* database = TheDatabase();
        return int64_t(database && MachineLayer::ActiveDataSetHasMachine(database) ? 1 : 0);
    });
    fact(Fact::DocumentExists, [] {
        auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        return int64_t(frame && frame->GetActiveDocument() ? 1 : 0);
    });
}

} // namespace

void InstallFrameServices(bool install) { Fill(install); }

} // namespace Corvan
