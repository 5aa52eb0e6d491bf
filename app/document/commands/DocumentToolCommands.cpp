// The document's tool commands that run one undoable step, most after a dialog asks their
// values: Z compensation, connecting marked triangles, removing repeated triangles, the
// small-part filter, the automatic colouring, the noise-shell removal and the painting of
// marked surfaces.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "model/operations/commands/PartsByMail.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartColumns.h"
#include "document/parts/OperationImport.h"
#include "document/commands/PaintColours.h"
#include "document/parts/PartHelpers.h"
#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/operations/parts/PartCleanupOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/PreferenceChapters.h"

namespace {

// Most commands first get their parts or the dialog's values and return before touching a mesh
// when there are none or the dialog is cancelled. Lengths typed in user units become whole
// internal units. The work then runs through an undoable operation or a utility, with the history
// events written around or beside it, and most commands end by notifying listeners and updating
// the views. The small-part filter differs in that it opens its own undo step and removes the
// parts itself.
constexpr UINT kFilteringParts = 35005;
constexpr UINT kZeroWall = 34183;
constexpr UINT kHollowing = 2200;
constexpr int32_t kHollowEvent = 46;
constexpr int32_t kSmallPartFilterKind = 414;
constexpr int32_t kZCompensationEvent = 55;
constexpr UINT kMachineCompensatesAtExport = 37317;
constexpr int32_t kSmallPartFilterEvent = 16;

// Null when there is no application yet, as well as when the application has no database.
CorvanCore::Database* Db()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    return app ? app->GetDatabase() : nullptr;
}

bool IsInches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

std::wstring LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s.GetString();
}

// The operation over the parts, which its undo state keeps, through the operation manager.
template <class Operation>
bool ExecuteOver(std::unique_ptr<Operation> operation, const std::vector<CorvanCore::Part*>& parts)
{
    // The parts join the undo scope before the operation runs, since the state to restore is the
    // one before the change.
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    // The caller's pointer has been moved from by now, so parameters must be set before
    // ExecuteOver is called.
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    return ExecuteOperation(owned);
}

} // namespace

void CCorvanDoc::OnEditCreate()
{
    DocumentHooks::GetToolDialogs().RunCreatePartDialog();
}

void CCorvanDoc::OnToolsRescale()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, GetActiveDataSet());
    OperationRescaleParameters values;
    // The || keeps the dialog from opening when nothing is selected; the command then ends without
    // doing anything.
    if (parts.empty() || !DocumentHooks::GetToolDialogs().RunRescaleDialog(parts, values))
        return;
    auto operation = std::make_unique<OperationRescale>();
    operation->GetParameters() = values;
    ExecuteOver(std::move(operation), parts);
}

void CCorvanDoc::OnHollow()
{
    std::vector<CorvanCore::Part*> parts;
    if (!GetSelectedPartsOrShowError(parts))
        return;
    // The contract is checked before the dialog opens, so nobody enters values for parts that
    // would be refused afterwards.
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    CorvanCore::SetContractRequiresStdMode(contract, true);
    CorvanCore::SetContractRequiresNoSupport(contract, true);
    if (!CorvanCore::ValidateOperationContract(contract,
                                               std::vector<CorvanCore::IDataItem*>(parts.begin(), parts.end())))
        return;
    DocumentHooks::IToolDialogs& dialogs = DocumentHooks::GetToolDialogs();
    DocumentHooks::HollowValues values;
    if (!dialogs.RunHollowDialog(values))
        return;
    // Half away from zero, as every length the tools take in internal units.
    const double wall = std::round(values.wallThickness * StdBase::MInternalUnits::GetUserUnits());
    // The wall must fit an int32_t, because converting a double outside that range is undefined. A
    // thickness below half an internal unit has been rounded to 0 and is refused. Writing the test
    // as !(x < limit) also catches NaN, which a plain >= would let through.
    if (wall == 0.0 || !(std::fabs(wall) < 2147483647.0)) {
        AfxMessageBox(kZeroWall, MB_OK | MB_ICONERROR);
        return;
    }
    DocumentHooks::ScopedStatusMessage status(LoadText(kHollowing));
    CorvanCore::LogUtilities::LogParameters(values.logText);
    {
        // The batch lives for this block only: it is open while the parts are hollowed and closed
        // before listeners and views are told.
        CorvanCore::HistoryUtilities::BatchOfScopedEvents batch(parts, kHollowEvent);
        batch.SetDescription(values.logText);
        dialogs.RunHollow(parts, values, int32_t(wall));
    }
    PostDocumentNotification(17, this, nullptr);
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnZCompensation()
{
    std::vector<CorvanCore::Part*> parts;
    if (!GetSelectedPartsOrShowError(parts))
        return;
    // A machine that compensates its parts at export would compensate them twice.
    if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(GetActiveDataSet()))
        if (machine->GetMachineDefinition().GetExportPart().ApplyZCompensation) {
            AfxMessageBox(kMachineCompensatesAtExport, MB_OK | MB_ICONINFORMATION);
            return;
        }
    DocumentHooks::IToolDialogs& dialogs = DocumentHooks::GetToolDialogs();
    ZCompensation::ZCompensationParameters values;
    if (!dialogs.RunZCompensationDialog(values))
        return;
    // No compensation: no step, no notification.
    if (values.compensation == 0.0)
        return;
    // The history is written only after a run that reported success. The batch exists just to
    // carry the description and ends with this block.
    if (dialogs.RunZCompensation(parts, values)) {
        CorvanCore::HistoryUtilities::BatchOfScopedEvents batch(parts, kZCompensationEvent);
        batch.SetDescription(values.logText);
    }
    PostDocumentNotification(10, this, nullptr);
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnMarkConnect()
{
    std::vector<CorvanCore::Part*> parts;
    if (!GetSelectedPartsOrShowError(parts))
        return;
    // Starting values in the user's own unit: 0.005 inch is 0.127 mm, close to the metric 0.1.
    double length = IsInches() ? 0.005 : 0.1;
    double angle = 5.0;
    if (!DocumentHooks::GetToolDialogs().RunMarkedTrianglesStitcher(length, angle))
        return;
    // Rounds to the nearest whole internal unit, halves away from zero. If a user unit held 1000
    // internal units, 0.1 would become 100.
    const double internal = std::llround(length * StdBase::MInternalUnits::GetUserUnits());
    // A length past the integer range is no length the fixer could use.
    const int32_t fixed = std::fabs(internal) < 2147483647.0 ? int32_t(internal) : 0;
    RunConnectMarked(fixed, float(angle), parts);
    PostDocumentNotification(17, this, nullptr);
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnRemoveDoubleTriangles()
{
    std::vector<CorvanCore::Part*> parts;
    if (!GetSelectedPartsOrShowError(parts))
        return;
    int32_t same = 0, opposite = 0;
    if (!DocumentHooks::GetToolDialogs().RunRemoveIdenticalTrianglesDialog(same, opposite))
        return;
    RunRemoveIdenticalTriangles(same, opposite, parts);
    PostDocumentNotification(17, this, nullptr);
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnAutoColor()
{
    if (std::vector<CorvanCore::Part*> parts; GetSelectedPartsOrShowError(parts)) {
        ExecuteOver(std::make_unique<OperationAutoColorPart>(), parts);
        PostDocumentNotification(29, this, nullptr);
        UpdateAllViews(nullptr, 0, nullptr);
    }
}

void CCorvanDoc::OnNoiseSelection()
{
    std::vector<CorvanCore::Part*> parts;
    // Shells are told apart on the triangles themselves: a compact or swapped-out mesh is
    // brought back first (the user may refuse).
    CorvanCore::Part* part = GetSelectedPartsOrShowError(parts) ? parts.front() : nullptr;
    // The order matters: the mesh pointer is asked for only once the part has been brought into
    // memory. Only the first selected part is treated; the others stay as they are.
    if (!part || !DocumentHooks::GetPartMemoryStates().EnsurePartsInMemory({part}, true) || !part->GetStl())
        return;
    auto operation = std::make_unique<OperationNoiseShells>();
    // The operation works on this mesh, so it has to be set before ownership passes to
    // ExecuteOver.
    operation->SetMesh(part->GetStl());
    // The part in the step's scope is what lets Undo give the removed shells back.
    ExecuteOver(std::move(operation), {part});
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnColorMarkedSurfaces()
{
    if (std::vector<CorvanCore::Part*> parts; GetSelectedPartsOrShowError(parts)) {
        const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        // The paint tool's remove mode must not turn this command into an eraser.
        const bool removing = std::exchange(PaintColours::RemoveMode(), false);
        // RemoveMode() gives access to state shared with the paint tool. The old value goes back
        // on the next line, so no return may be added between the exchange and that line.
        PaintColours::ColorMarkedTrianglesOfSelectedParts(PackColorRGBA(grey), false);
        PaintColours::RemoveMode() = removing;
        UpdateAllViews(nullptr, 0, nullptr);
    }
}

void CCorvanDoc::OnSendPartsByMail() { SendPartsByMail(); }

void CCorvanDoc::OnSmallPartFilter()
{
    DocumentHooks::PartFilterValues values;
    if (!DocumentHooks::GetToolDialogs().RunPartFilterDialog(values))
        return;
    DocumentHooks::ScopedStatusMessage status(LoadText(kFilteringParts));
    // Open until the method returns, so all removals below fall into one undo step.
    CorvanCore::UndoableActionScope action(kSmallPartFilterKind);
    CorvanCore::DataSet* set = GetActiveDataSet();
    {
        // The event belongs to the data set rather than to the parts, which may be gone after the
        // loop.
        CorvanCore::HistoryUtilities::ScopedPlatformEvent event(set, kSmallPartFilterEvent);
        event.SetDescription(values.logText);
    }
    std::vector<CorvanCore::Part*> candidates;
    if (values.allParts)
        CorvanCore::CollectPartsOfDataSet(candidates, set);
    else
        CorvanCore::CollectSelectedPartsOfDataSet(candidates, set);
    // Area, volume and triangle count all need the mesh. If the parts cannot be brought back,
    // nothing is removed.
    if (!DocumentHooks::GetPartMemoryStates().EnsurePartsInMemory(candidates, true))
        return;
    bool removed = false;
    for (CorvanCore::Part* part : candidates) {
        double area = 0, volume = 0;
        MeasurePartMesh(part, area, volume);
        bool small = false;
        // The limits are exclusive: with a limit of 100 a part measuring 100 stays and one
        // measuring 99 goes. An unknown criterion leaves the flag false and so removes nothing.
        switch (values.criterion) {
        case 0:
            small = area < values.areaLimit;
            break;
        case 1:
            small = volume < values.volumeLimit;
            break;
        case 2:
            // A part without a mesh is kept, not taken as one with zero triangles.
            small = part->GetStl() && int64_t(part->GetStl()->CountTriangles()) < values.triangleLimit;
            break;
        default:
            break;
        }
        if (!small)
            continue;
        // The loop walks its own list of pointers, so taking parts out of the database does not
        // disturb the iteration.
        Db()->RemoveItem(part, true);
        removed = true;
    }
    if (removed) {
        SetModifiedAndRefresh();
        // Counted after the removals: the material counter is reset only when the filter has
        // emptied the data set, and each preference object may be absent.
        if (CorvanCore::DataSet::CountParts(set, false) == 0)
            if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
                if (CPreferencesRPMaterials* materials = preferences->GetMaterials())
                    materials->ResetCounter();
        // Listeners get both codes once for the whole run, not per part, and neither when every
        // candidate was kept.
        PostDocumentNotification(2, this, nullptr);
        PostDocumentNotification(33, this, nullptr);
    }
    UpdateAllViews(nullptr, 0, nullptr);
}
