/*
 * Turns each tool command's question into one modal dialog over the main window and copies the
 * answers into the caller's references. A cancelled dialog returns false and leaves those
 * references untouched. Registration must run before the commands can reach these dialogs.
 */
#include "ui/tooldialogs/commands/ToolCommandDialogs.h"

#include "platform/mfc/CWinApp.h"
#include "ui/tooldialogs/commands/PartFilterDialog.h"
#include "ui/tooldialogs/commands/SmallToolDialogs.h"

namespace {

CWnd* CommandDialogParent()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

} // namespace

bool ToolCommandDialogs::RunPartFilterDialog(DocumentHooks::PartFilterValues& values)
{
    CDlgPartFilter dialog(CommandDialogParent());
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.GetValues(values);
    return true;
}

bool ToolCommandDialogs::RunRemoveIdenticalTrianglesDialog(int32_t& same, int32_t& opposite)
{
    CDlgRemoveIdenticalTriangles dialog(CommandDialogParent());
    // Only Cancel stops the command; the dialog's own close answers as OK does.
    if (dialog.DoModal() == IDCANCEL)
        return false;
    same = dialog.identical;
    opposite = dialog.opposite;
    return true;
}

bool ToolCommandDialogs::RunMarkedTrianglesStitcher(double& maxEdgeLength, double& angle)
{
    // The dialog edits floats, so the doubles are narrowed on the way in; a confirmed value comes
    // back with float precision only.
    CDlgMarkedTrianglesStitcher dialog(float(maxEdgeLength), float(angle), CommandDialogParent());
    if (dialog.DoModal() != IDOK)
        return false;
    maxEdgeLength = double(dialog.tolerance);
    angle = double(dialog.angle);
    return true;
}

void RegisterToolCommandDialogs()
{
    // Static because the slot receives its address and uses it after this function has returned.
    static ToolCommandDialogs dialogs;
    DocumentHooks::InstallToolDialogs(&dialogs);
    SetContainerPasswordAsker(&CDlgPassword::Ask);
}
