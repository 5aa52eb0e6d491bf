/*
 * Runs a fix profile over scene parts as one logged, undoable action and supplies the part
 * selection, contract check and log texts around it. FixParts validates the parts, registers the
 * action, logs the profile, then passes each part to RepairPart, which lends the mesh the part's
 * marks and calls the repair. Undone steps reported by a repair collect in a static list that
 * lasts until the next run or an explicit clear. That list, the repair override and the depth of
 * joined runs are function-local statics without locking. The process-wide abort flag is polled
 * around each part and reset once acted on.
 */
#include "ui/fix/FixRunner.h"

#include <new>

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/Format.h"
#include "ui/fix/FixCommands.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/fix/FixWizardRepairPage.h"

namespace Corvan::Fix {

namespace {

constexpr uint32_t kFixingPartText = 2212;
constexpr uint32_t kNotEnoughMemoryText = 36045;
constexpr uint32_t kStitchDistanceText = 36474;
constexpr uint32_t kStitchIterationsText = 36475;
constexpr uint32_t kUndoneStepText = 36850;
// The name of step n is text 36851 + n, so step 2 reads text 36853; the texts must stay in the
// order of the step values.
constexpr uint32_t kFirstStepNameText = 36851;

using LogScope = CorvanCore::LogUtilities::ScopedLogOperation;

PartRepair& RepairSlot()
{
    static PartRepair repair;
    return repair;
}

std::vector<std::wstring>& Notes()
{
    static std::vector<std::wstring> notes;
    return notes;
}

double InUserUnit(int32_t length)
{
    return FixedToUnitValue(MUserUnit::GetInstance(), length);
}

const wchar_t* TrueFalse(bool value)
{
    return value ? L"true" : L"false";
}

// Whether the undo list's newest entries, stepping back only over merged ones, reach an
// entry of the kind.
bool FollowsRunOfKind(const CorvanCore::OperationManagerBase& manager, int32_t kind)
{
    // Called before the new action is registered, so the newest entry is still an earlier one. The
    // kind is tested before the grouping: with entries K, x, y where x and y are grouped with
    // their predecessors, the walk passes y and x and finds K. Were y not grouped, the walk would
    // stop there and the answer would be false.
    const CorvanCore::OperationManagerBase::EntryList& list = manager.GetUndoList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CorvanCore::IOperation* operation = (*it)->GetOperation();
        if (operation && operation->GetKind() == kind)
            return true;
        if (!(*it)->IsGroupedWithPrevious())
            return false;
    }
    return false;
}

// A count rather than a flag, so that nested JoinedFixRuns objects keep joining active until the
// outermost one ends.
int& JoinedRunsDepth()
{
    static int depth = 0;
    return depth;
}

// The process-wide cancel, taken when it is acted on.
bool TakeCancel()
{
    if (!MProgress::GetAbortFlag())
        return false;
    // Without the reset the same cancel would also end the next run that polls the flag.
    MProgressManager::ResetAbortFlag();
    return true;
}

// The part's marks in the mesh's own marking for the repair, which reads those; exchanged
// back when the scope ends, however it ends.
class MarksForRepair {
public:
    // Both pointers are taken once, so the destructor exchanges the same two markings that the
    // constructor did.
    explicit MarksForRepair(CorvanCore::Part& part) : m_marking(part.GetMarking()), m_mesh(part.GetStl())
    {
        Swap();
    }
    ~MarksForRepair()
    {
        try {
            Swap();
        } catch (...) {
            // Runs while an exception may be unwinding: nothing may leave here.
        }
    }
    MarksForRepair(const MarksForRepair&) = delete;
    MarksForRepair& operator=(const MarksForRepair&) = delete;

private:
    void Swap()
    {
        // The exchange is its own inverse: the first call lends the marks, the second returns them
        // together with whatever the repair did to them. When the part lacks a marking or a mesh,
        // both calls do nothing.
        if (m_marking && m_mesh)
            SwapMarks(*m_marking, m_mesh->GetMarking());
    }
    CorvanCore::StlMarking* m_marking;
    MStlBase* m_mesh;
};

// The steps the repair took back, in the run's log and the notes.
void NoteUndoneSteps(const AutomaticFixReport& report, CorvanCore::Part& part, LogScope& scope)
{
    for (const UndoneFixStep& undone : report.undoneSteps) {
        const std::wstring line = part.GetName() + L": " + DescribeUndoneRepairStep(undone);
        scope.LogInfo(line);
        Notes().push_back(line);
    }
}

// One part in scene coordinates; false when a cancel came during its repair.
bool RepairPart(MStlBaseOperatorFixerProfile& profile, CorvanCore::Part& part, bool showStatus, LogScope& scope)
{
    // Declared first and therefore destroyed last: the marks are back in the part before the
    // temporary placement ends.
    CorvanCore::Utilities::TempTransformedStl placed(&part, true);
    AutomaticFixTarget target;
    DocumentHooks::ScopedStatusMessage status;
    if (showStatus)
        status.Begin(kFixingPartText);
    MStlBase* mesh = part.GetStl();
    // A part without a mesh counts as done, so the run goes on to the next part.
    if (!mesh)
        return true;
    mesh->MergeCoincidentPoints();
    target.mesh = mesh;
    target.profile = &profile;
    {
        // The inner block ends the loan of the marks before the part is recorded as changed; the
        // early return on a cancel gives them back too.
        MarksForRepair marks(part);
        if (const PartRepair& repair = RepairSlot())
            repair(target);
        else
            RunAutomaticFix(target);
        // Noted before the cancel is looked at, so a cancelled run still reports the steps undone
        // in its last part.
        NoteUndoneSteps(target.report, part, scope);
        if (TakeCancel())
            return false;
    }
    MarkPartChanged(&part);
    return true;
}

void LogOutOfMemory()
{
    // The logged location names FixParts, which catches the exception, while the line number is
    // the one in this helper.
    log4cxx::LoggerPtr logger = MLogManager::GetLogger();
    if (logger->isErrorEnabled())
        logger->forcedLog(log4cxx::Level::getError(), std::wstring(L"Not enough memory"),
                          log4cxx::spi::LocationInfo("FixUtility", "FixUtility", "Corvan::Fix::FixParts", __LINE__));
}

} // namespace

bool GetSelectedPartsForFix(std::vector<CorvanCore::Part*>& parts)
{
    parts.clear();
    if (GetFixProfileProductCode() == kProductCodeAllParts)
        CorvanCore::CollectPartsOfDataSet(parts, GetActiveDataSet());
    else
        CorvanCore::CollectSelectedPartsOfDataSet(parts, GetActiveDataSet());
    return !parts.empty();
}

bool GetPartsToFix(std::vector<CorvanCore::Part*>& parts)
{
    if (!IsFixWizardRunning())
        return GetSelectedPartsForFix(parts);
    // With a wizard open there is no fallback to the selection: if it has no part, the list stays
    // empty and the answer is false.
    parts.clear();
    if (CorvanCore::Part* part = GetFixWizardPart())
        parts.push_back(part);
    return !parts.empty();
}

bool ValidateFixParts(const std::vector<CorvanCore::Part*>& parts)
{
    if (parts.empty())
        return false;
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    CorvanCore::SetContractRequiresNoSupport(contract, true);
    CorvanCore::SetContractRequiresStdMode(contract, true);
    // A vector of Part pointers does not convert to one of IDataItem pointers, so a new vector is
    // built with each pointer converted.
    return CorvanCore::ValidateOperationContract(contract,
                                                 std::vector<CorvanCore::IDataItem*>(parts.begin(), parts.end()));
}

bool CollectPartsForFix(std::vector<CorvanCore::Part*>& parts, bool registerUndo)
{
    // Works on a local list, so a refusal leaves the caller's `parts` as it was.
    std::vector<CorvanCore::Part*> working;
    if (!GetPartsToFix(working) || !ValidateFixParts(working))
        return false;
    LogScope scope(LogScope::Execution);
    // Registered before the shared meshes are resolved, so that the resolution falls under this
    // action.
    if (registerUndo)
        RegisterFixAction(kPrepareFixKind, scope, true);
    CorvanCore::LogUtilities::LogPartNames(working);
    std::vector<CorvanCore::Part*> resolved;
    CorvanCore::ResolveSharedMeshes(resolved, working);
    parts = std::move(resolved);
    return !parts.empty();
}

// FixParts calls this before the first repair, so the log shows the profile as it was passed in,
// not a stitch tolerance changed by the run.
void DescribeFixProfile(const MStlBaseOperatorFixerProfile& profile)
{
    using hvn::win::FormatW;
    using CorvanCore::LogUtilities::LogParameters;
    const FixProfileAutomatic& steps = profile.automatic;
    if (steps.normals) {
        const FixProfileTolerances& t = profile.normals.tolerances;
        LogParameters(FormatW(L"Normal Fixing: Edge tolerance: %f, Delta tolerance: %f, Angle tolerance: %f, Iterations: %d",
                              InUserUnit(t.distance), InUserUnit(t.delta), double(t.angle), t.iterations));
    }
    if (steps.stitch) {
        const FixProfileTolerances& t = profile.badEdges.tolerances;
        // With self-estimation the stored distance is not the one to rely on, so "auto" is logged
        // instead. The string is a named local because its c_str() must stay valid during the
        // formatting call below.
        const std::wstring edge = profile.badEdges.selfEstimate ? L"auto" : FormatW(L"%f", InUserUnit(t.distance));
        LogParameters(FormatW(L"Stitching: Edge tolerance: %s, Delta tolerance: %f, Angle tolerance: %f, Iterations: %d",
                              edge.c_str(), InUserUnit(t.delta), double(t.angle), t.iterations));
    }
    if (steps.holes) {
        const FixProfileHoles& h = profile.holes;
        switch (h.holesType) {
        case 0:
            LogParameters(FormatW(L"Hole Filling: Fill type: planar, Conditional: %s", TrueFalse(h.conditional)));
            break;
        case 1:
            LogParameters(FormatW(L"Hole Filling: Fill type: ruled, Conditional: %s", TrueFalse(h.conditional)));
            break;
        case 2:
            LogParameters(FormatW(L"Hole Filling: Fill type: freeform, Conditional: %s, Grid size: %f, Tangent: %s",
                                  TrueFalse(h.conditional), InUserUnit(h.gridSize), TrueFalse(h.tangent)));
            break;
        default:
            // Other types fill nothing, so there is nothing to describe.
            break;
        }
    }
    if (steps.unify)
        LogParameters(L"Unify");
    if (steps.sharpTriangles) {
        const FixProfileTolerances& t = profile.sharpTriangles.tolerances;
        LogParameters(FormatW(L"Filter Small Triangles: Filter distance: %f, Threshold angle: %f", InUserUnit(t.distance),
                              double(t.angle)));
    }
}

OperationResult FixParts(MStlBaseOperatorFixerProfile& profile, const std::vector<CorvanCore::Part*>& parts,
                         int32_t operationKind, bool showStatus)
{
    // Cleared ahead of the validation, so a refused run does not show the notes of an earlier one.
    ClearLastRepairNotes();
    if (!ValidateFixParts(parts))
        return OperationResult::Failed;
    LogScope scope(LogScope::Execution);
    try {
        if (operationKind != 0) {
            OperationManager* manager = GetGlobalOperationManager();
            // Joining needs both a live JoinedFixRuns and an earlier run of this kind reachable
            // over grouped entries. The search is evaluated before the registration adds its own
            // entry, which would otherwise match at once.
            RegisterFixAction(operationKind, scope,
                              manager && JoinedFixRuns::Active() && FollowsRunOfKind(*manager, operationKind));
        }
        DescribeFixProfile(profile);
        CorvanCore::LogUtilities::LogPartNames(parts);
        for (CorvanCore::Part* part : parts) {
            // The flag is polled before each part, the first included, and RepairPart polls it
            // again after the repair. A cancel during the last part therefore still yields
            // Cancelled. Null entries are skipped.
            if (TakeCancel() || (part && !RepairPart(profile, *part, showStatus, scope))) {
                scope.LogCancelled();
                return OperationResult::Cancelled;
            }
        }
    } catch (const std::bad_alloc&) {
        // What the failed part held is released by now; the parts done before stay
        // repaired, under the action registered at the start.
        LogOutOfMemory();
        // The log scope is closed before the modal message box waits for the user.
        scope.End(false);
        AfxMessageBox(LoadResourceText(kNotEnoughMemoryText).c_str(), MB_ICONERROR);
        return OperationResult::Failed;
    }
    scope.End(true);
    return OperationResult::Succeeded;
}

// The reference is to the live list, which the next FixParts call empties; a caller that needs the
// lines longer must copy them.
const std::vector<std::wstring>& GetLastRepairNotes()
{
    return Notes();
}

void ClearLastRepairNotes()
{
    Notes().clear();
}

std::wstring DescribeUndoneRepairStep(const UndoneFixStep& undone)
{
    const int32_t step = int32_t(undone.step);
    // The range check keeps an unknown step value from reading an unrelated text. Such a step,
    // like one whose text is missing, gets its name from AutomaticFixStepName.
    std::wstring name = step >= 0 && step < kAutomaticFixStepCount ? LoadResourceText(kFirstStepNameText + uint32_t(step))
                                                                    : std::wstring();
    if (name.empty())
        name = AutomaticFixStepName(undone.step);
    return FormatWithName(kUndoneStepText, name, L"%s made the part worse and was undone.");
}

void FormatStitchDistanceLine(std::wstring& out, int32_t length)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    // The precision is passed to the `%.*f` below: 0.5 prints as 0.500 in millimetres and as
    // 0.5000 in another unit.
    const int decimals = unit.GetUnit() == MUserUnit::UNIT_MM ? 3 : 4;
    out = hvn::win::FormatW(L"[%s] = %.*f %s\r\n", LoadResourceText(kStitchDistanceText).c_str(), decimals,
                            FixedToUnitValue(unit, length), unit.GetName());
}

const std::wstring& FormatStitchParameterLines(std::wstring& out, const MStlBaseOperatorFixerProfile& profile)
{
    // This call assigns `out`, dropping its earlier content, and the iterations line is then
    // appended; the order cannot be swapped.
    FormatStitchDistanceLine(out, profile.badEdges.tolerances.distance);
    out += hvn::win::FormatW(L"[%s] = %d\r\n", LoadResourceText(kStitchIterationsText).c_str(),
                             profile.badEdges.tolerances.iterations);
    return out;
}

void RegisterFixAction(int32_t kind, CorvanCore::LogUtilities::ScopedLogOperation& scope, bool merge)
{
    OperationManager* manager = GetGlobalOperationManager();
    // Gives the address of the newest undo entry, or null without a manager or with an empty list.
    // It serves only for comparison and is never dereferenced.
    const auto newest = [manager]() -> const void* {
        return manager && !manager->GetUndoList().empty() ? manager->GetUndoList().back().get() : nullptr;
    };
    const void* before = newest();
    CorvanCore::RegisterUndoableAction(kind, scope);
    // An unchanged address means the registration added no entry; joining then would tie an older,
    // unrelated step to its predecessor.
    if (merge && manager && newest() && newest() != before)
        manager->JoinLastEntryWithPrevious();
}

JoinedFixRuns::JoinedFixRuns()
{
    ++JoinedRunsDepth();
}

JoinedFixRuns::~JoinedFixRuns()
{
    --JoinedRunsDepth();
}

bool JoinedFixRuns::Active()
{
    return JoinedRunsDepth() > 0;
}

// The replacement stays in force for every later run until this is called again.
void SetPartRepair(PartRepair repair)
{
    RepairSlot() = std::move(repair);
}

} // namespace Corvan::Fix
