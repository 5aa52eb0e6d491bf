/*
 * Backs two commands of the main window: editing the lightweight parameters of the selected parts
 * and switching the active view's density overlay. RegisterPartCommands hands the functions to the
 * command slots, through which a command is run and its enabled or checked state is asked. Nothing
 * is kept between calls; the selection, view and data set are looked up afresh.
 */
#include "measure/ui/PartCommands.h"

#include <vector>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "kernel/formats/MStlBaseElementInfo.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/tooldialogs/commands/AnalysePartsDialog.h"
#include "ui/view/CorvanView.h"

namespace Measure {

namespace {

// Null for a missing part, a part without a mesh, or a mesh that carries no element information;
// callers skip these.
MStlBaseElementInfoStlDependency* ElementInfoOf(const CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    return mesh ? MStlDependency<MStlBaseElementInfoStlDependency>::FindData(mesh) : nullptr;
}

CCorvanView* ActiveView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

// Without a database this answers true, which keeps the overlay command from being enabled by a
// selection.
bool ActiveSetIsMain()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return !database || database->GetActiveDataSet() == database->GetMainDataSet();
}

} // namespace

bool IsLightweightParametersEnabled() { return !GetSelectedPartsOfActiveDataSet().empty(); }

bool EditLightweightParameters()
{
    // Taken before the dialog and used again after it, so the values go to the parts that were
    // selected when it opened.
    const std::vector<CorvanCore::Part*> parts = GetSelectedPartsOfActiveDataSet();
    const MUserUnit& unit = MUserUnit::GetInstance();
    DlgLightweightParameters dialog(AfxGetMainWnd());
    for (const CorvanCore::Part* part : parts)
        if (const MStlBaseElementInfoStlDependency* info = ElementInfoOf(part)) {
            dialog.edgeThickness = FixedToUnitValue(unit, info->Diameter1);
            dialog.accuracy = FixedToUnitValue(unit, info->Tolerance);
            break;
        }
    // Values still unset take the unit's defaults when the dialog starts.
    if (dialog.DoModal() != IDOK)
        return false;
    const int32_t thickness = UnitValueToFixed(unit, dialog.edgeThickness);
    const int32_t accuracy = UnitValueToFixed(unit, dialog.accuracy);
    bool written = false;
    for (const CorvanCore::Part* part : parts)
        if (MStlBaseElementInfoStlDependency* info = ElementInfoOf(part)) {
            // One thickness stands for both diameters: the dialog starts from Diameter1 alone, so
            // a part whose two differ ends with them equal.
            info->Diameter1 = thickness;
            info->Diameter2 = thickness;
            info->Tolerance = accuracy;
            written = true;
        }
    CorvanCore::PostDocumentNotification(kLightweightParametersChanged, nullptr);
    return written;
}

bool IsNestingDensityOn()
{
    const CCorvanView* view = ActiveView();
    return view && view->IsNestingDensityShown();
}

bool IsNestingDensityEnabled()
{
    if (!ActiveView())
        return false;
    // While the overlay is on the command stays enabled whatever is selected; otherwise it could
    // not be switched off once the selection is cleared.
    return IsNestingDensityOn() || (!GetSelectedPartsOfActiveDataSet().empty() && !ActiveSetIsMain());
}

void ToggleNestingDensity()
{
    if (CCorvanView* view = ActiveView()) {
        view->ShowNestingDensity(!view->IsNestingDensityShown());
        DocumentHooks::GetCommandHost().RedrawAllViews();
    }
}

void RegisterPartCommands()
{
    DocumentHooks::ToolPageCommand& lightweight = DocumentHooks::GetToolPageCommand(kLightweightParametersCommand);
    lightweight.run = [] { EditLightweightParameters(); };
    lightweight.enabled = &IsLightweightParametersEnabled;
    DocumentHooks::ToolPageCommand& density = DocumentHooks::GetToolPageCommand(kNestingDensityCommand);
    density.run = &ToggleNestingDensity;
    density.enabled = &IsNestingDensityEnabled;
    density.checked = &IsNestingDensityOn;
}

} // namespace Measure
