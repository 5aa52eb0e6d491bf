/*
 * Runs the trapped-volume command and lends its results window a few operations on the active
 * view. The command reaches its dialogs through one installed pointer, so it does nothing until
 * that pointer is set. The view functions look up the active view on each call and keep no
 * reference to it, so a switch of views between calls is harmless to them.
 */
#include "ui/mainframe/trappedvolumes/TrappedVolumes.h"

#include "kernel/geometry/transforms/MMTransform.h"
#include "mfcext/CmdDispatch.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/TrappedVolumeItem.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/view/CorvanView.h"

namespace TrappedVolumesDetection {

namespace {

ITrappedVolumeDialogs* g_dialogs = nullptr;

CCorvanView* ActiveCorvanView()
{
    // A cast of null gives null, so a missing main window ends up the same as a frame without a
    // matching view.
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

} // namespace

void InstallTrappedVolumeDialogs(ITrappedVolumeDialogs* dialogs)
{
    g_dialogs = dialogs;
}

void BindTrappedVolumeCommand(MFCA::CmdMessageDispatcher& dispatcher)
{
    MFCA::SetCommandHandler(dispatcher, kDetectCommand, 0, +[] { DetectTrappedVolumes(); });
    MFCA::SetUIStatusHandler<MFCA::Param::CmdUI>(
        dispatcher, kDetectCommand, +[](CCmdUI& ui) { ui.Enable(CorvanCore::Database::CountActiveParts(true) > 0); });
}

void DetectTrappedVolumes()
{
    if (!g_dialogs)
        return;
    CWnd* main = AfxGetMainWnd();
    if (!g_dialogs->RunDetectDialog(main))
        return;
    // An existing results window is reused; creation hands nothing back, so the window is asked
    // for again below and may still be null.
    if (!g_dialogs->GetResultsWindow())
        g_dialogs->CreateResultsWindow(main);
    // A results window that nothing showed would stay behind unseen.
    CWnd* results = g_dialogs->GetResultsWindow();
    if (results && results->m_hWnd && !results->IsWindowVisible())
        results->DestroyWindow();
}

bool IsViewTransparencyModeOn()
{
    CCorvanView* view = ActiveCorvanView();
    // Without a view the mode reads as off, which RestoreViewTransparencyMode relies on in its
    // comparison.
    return view && view->IsTransparent();
}

void SetViewTransparencyMode(bool on)
{
    if (CCorvanView* view = ActiveCorvanView())
        view->SetTransparencyMode(on);
}

void RestoreViewTransparency(float level, bool locked)
{
    if (locked)
        return;
    if (CCorvanView* view = ActiveCorvanView())
        view->SetTransparency(level);
}

void RestoreViewTransparencyMode(bool on, bool changedByUser)
{
    if (!changedByUser && on != IsViewTransparencyModeOn())
        SetViewTransparencyMode(on);
}

void ZoomToItems(const std::vector<CorvanCore::IDataItem*>& items)
{
    CorvanCore::IntegerBox united;
    const MMTransformMatrix identity;
    // The cast drops null items and those without a bounding box, so a mixed list still zooms to
    // the rest.
    for (CorvanCore::IDataItem* item : items)
        if (auto* boxed = dynamic_cast<CorvanCore::IBoundingBox*>(item)) {
            CorvanCore::IntegerBox box;
            boxed->GetBoundingBox(box, false, identity);
            ViewFit::Unite(united, box);
        }
    if (united.IsNonEmpty())
        ViewFit::ZoomActiveViewToBox(united);
}

} // namespace TrappedVolumesDetection
