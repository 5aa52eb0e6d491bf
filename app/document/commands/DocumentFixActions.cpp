// The repair actions of the document: they collect the parts to repair (the fix wizard's
// part while it runs, else the selection), show a status text, run one repair utility of
// the fix subsystem and tell the listeners and views what changed.
#include <memory>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"

namespace {

// Most repairs here take one path. A command checks that the active data set has parts and
// prepares a profile or a flag, a method resolves the target parts under a wait cursor and a
// status text, and a call on Fix() does the geometry work. Most results then go to AfterRepair,
// which notifies listeners only on a change but redraws either way. This code keeps no state of
// its own; target parts come from the caller, the running wizard or the selection.
constexpr int32_t kCodeMeshesChanged = 17;
constexpr int32_t kCodePartsSeparated = 14;
constexpr int32_t kCodePartsMerged = 15;
constexpr int32_t kCodeShellsUnified = 20;
constexpr int32_t kCodeNormalsInverted = 23;
constexpr UINT kUnmarkAllCommand = 32916;
constexpr int32_t kColourMarkedKind = 305;
// FixParts and UnifyShells answer with a code, and only this value counts as a change; any other
// posts no meshes-changed notification.
constexpr int kResultChanged = 2;
constexpr int32_t kSelectionMode = 11;

DocumentHooks::IFixUtilities& Fix()
{
    return DocumentHooks::GetFixUtilities();
}

// The status text of an action for its whole run.
using ActionStatus = DocumentHooks::ScopedStatusMessage;

// Looks at the data set, not at the selection: a count above zero does not mean that a part is
// selected, so the callers still meet empty part lists further on.
bool ActiveHasParts()
{
    return CorvanCore::DataSet::CountParts(GetActiveDataSet(), false) > 0;
}

} // namespace

// A running wizard wins over the selection. When it has no part the result is empty, with no
// fallback to the selection, so with the wizard running and three parts selected a caller gets one
// part at most.
std::vector<CorvanCore::Part*> CollectPartsToRepair()
{
    if (Fix().IsFixWizardRunning()) {
        CorvanCore::Part* part = Fix().GetFixWizardPart();
        return part ? std::vector<CorvanCore::Part*>{part} : std::vector<CorvanCore::Part*>{};
    }
    return GetSelectedPartsOfActiveDataSet();
}

// The flag decides only about the notification. After a repair that changed nothing the views are
// still redrawn and SetModifiedAndRefresh still runs.
void CCorvanDoc::AfterRepair(int32_t code, bool changed)
{
    if (changed)
        PostDocumentNotification(code, this, nullptr);
    DocumentHooks::GetCommandHost().RedrawAllViews();
    SetModifiedAndRefresh();
}

bool CCorvanDoc::FixPartsWithProfile(const MStlBaseOperatorFixerProfile& profile,
                                     const std::vector<CorvanCore::Part*>& parts, int32_t logKind)
{
    CWaitCursorScope wait(*this);
    const bool changed = Fix().FixParts(profile, parts, logKind) == kResultChanged;
    AfterRepair(kCodeMeshesChanged, changed);
    return changed;
}

bool CCorvanDoc::RunFixOnParts(const MStlBaseOperatorFixerProfile& profile, int32_t logKind)
{
    ActionStatus status(523);
    const std::vector<CorvanCore::Part*> parts = CollectPartsToRepair();
    // The && keeps an empty list away from the fixer and from AfterRepair. A false result
    // therefore means either that there was nothing to repair or that the repair changed nothing.
    return !parts.empty() && FixPartsWithProfile(profile, parts, logKind);
}

void CCorvanDoc::DeleteMarkedTriangles()
{
    CWaitCursorScope wait(*this);
    ActionStatus status(2210);
    std::vector<CorvanCore::Part*> parts;
    // A part may have no marking at all, so the pointer is tested before the count. Of three parts
    // with no marking, 0 marks and 5 marks, only the last reaches the utility.
    for (CorvanCore::Part* part : CollectPartsToRepair())
        if (part->GetMarking() && part->GetMarking()->CountMarkedTriangles() > 0)
            parts.push_back(part);
    if (parts.empty())
        return;
    AfterRepair(kCodeMeshesChanged, Fix().DeleteMarkedTriangles(parts));
}

void CCorvanDoc::SeparateMarkedTriangles(bool copy)
{
    CWaitCursorScope wait(*this);
    ActionStatus status(2209);
    const std::vector<CorvanCore::Part*> parts = CollectPartsToRepair();
    if (!parts.empty())
        AfterRepair(kCodePartsSeparated, Fix().SeparateMarkedTriangles(parts, copy));
}

void CCorvanDoc::MergeParts()
{
    CWaitCursorScope wait(*this);
    ActionStatus status(2208);
    // Takes the selection even while the wizard runs: CollectPartsToRepair would then give one
    // part at most, which leaves nothing to merge.
    const std::vector<CorvanCore::Part*> parts = GetSelectedPartsOfActiveDataSet();
    if (!parts.empty())
        AfterRepair(kCodePartsMerged, Fix().MergeParts(parts));
}

void CCorvanDoc::MergeSelectedParts()
{
    ActionStatus status(2204);
    MergeParts();
}

void CCorvanDoc::DivideInShells(const std::vector<CorvanCore::Part*>& parts)
{
    CWaitCursorScope wait(*this);
    ActionStatus status(2203);
    if (!parts.empty())
        AfterRepair(kCodePartsSeparated, Fix().DivideInShells(parts));
}

bool CCorvanDoc::RunFixProfileOnPart(int32_t kind, const MStlBaseOperatorFixerProfile& profile,
                                     CorvanCore::Part* part)
{
    CWaitCursorScope wait(*this);
    // The null test comes first so that no null pointer is put in the list. False covers three
    // cases: no part, a part refused by the validation, and a repair without a change.
    if (!part || !Fix().ValidateParts({part}))
        return false;
    const bool changed = Fix().FixParts(profile, {part}, kind) == kResultChanged;
    AfterRepair(kCodeMeshesChanged, changed);
    return changed;
}

void CCorvanDoc::InvertNormalsOfParts()
{
    CWaitCursorScope wait(*this);
    ActionStatus status(2215);
    const std::vector<CorvanCore::Part*> parts = CollectPartsToRepair();
    if (!parts.empty())
        AfterRepair(kCodeNormalsInverted, Fix().InvertNormals(parts));
}

void CCorvanDoc::InvertMarkedTriangles()
{
    CWaitCursorScope wait(*this);
    ActionStatus status(2214);
    const std::vector<CorvanCore::Part*> parts = CollectPartsToRepair();
    if (!parts.empty())
        AfterRepair(kCodeNormalsInverted, Fix().InvertMarkedTriangles(parts));
}

void CCorvanDoc::UnmarkParts()
{
    CWaitCursorScope wait(*this);
    ActionStatus status(2213);
    const std::vector<CorvanCore::Part*> parts = CollectPartsToRepair();
    if (!parts.empty())
        AfterRepair(kCodeMeshesChanged, Fix().UnmarkParts(parts));
}

bool CCorvanDoc::DeleteShells(CorvanCore::Part* part, const std::vector<uint32_t>& shells)
{
    CWaitCursorScope wait(*this);
    // The deletion happens inside the condition, so listeners and views hear of it only after it
    // has reported success.
    if (!part || !Fix().DeleteShells(part, shells))
        return false;
    ActionStatus status(2207);
    PostDocumentNotification(kCodeMeshesChanged, this, nullptr);
    DocumentHooks::GetCommandHost().RedrawAllViews();
    return true;
}

void CCorvanDoc::SeparateMarkedTrianglesOfPart(CorvanCore::Part* part)
{
    CWaitCursorScope wait(*this);
    ActionStatus status(2205);
    if (part)
        AfterRepair(kCodePartsSeparated, Fix().SeparateMarkedTriangles({part}, false));
}

void CCorvanDoc::MarkIntersections(const std::vector<CorvanCore::Part*>& parts, bool colour)
{
    CWaitCursorScope wait(*this);
    // SendMessageW returns once the command has been handled, so the unmarking comes before the
    // loop below sets new marks. A posted message would be handled later and could wipe them.
    if (CWnd* frame = AfxGetMainWnd())
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, WPARAM(kUnmarkAllCommand), 0);
    for (CorvanCore::Part* part : parts) {
        ActionStatus status(2206);
        Fix().MarkIntersectingTriangles(part);
    }
    MStlBaseOperatorFixerProfile* profile = Fix().GetCurrentFixProfile();
    // The colour comes from the current fix profile; without a profile the triangles are marked
    // but not coloured.
    if (colour && profile) {
        auto operation = std::make_unique<OperationColorMarkedTriangles>(kColourMarkedKind);
        operation->GetParameters().color = profile->triangles.color;
        for (CorvanCore::Part* part : CollectPartsToRepair())
            operation->AddToUndoScope(part);
        // ExecuteOperation takes a reference to a pointer of the base type, so ownership moves
        // into one here. The concrete pointer is empty afterwards, which is why parameters and
        // undo scope are set before.
        std::unique_ptr<CorvanCore::IOperation> owned(std::move(operation));
        ExecuteOperation(owned);
    }
    DocumentHooks::GetCommandHost().RedrawAllViews();
    SetModifiedAndRefresh();
}

// ---- commands ---------------------------------------------------------------------------------

void CCorvanDoc::OnFixCopyMarked()
{
    if (ActiveHasParts())
        SeparateMarkedTriangles(true);
}

void CCorvanDoc::OnFixSeparateMarked()
{
    if (ActiveHasParts())
        SeparateMarkedTriangles(false);
}

void CCorvanDoc::OnFixStitching()
{
    MStlBaseOperatorFixerProfile* current = Fix().GetCurrentFixProfile();
    if (!ActiveHasParts() || !current)
        return;
    MStlBaseOperatorFixerProfile profile;
    // The delta is half the distance in whole numbers: a distance of 25 gives 12, and 1 gives 0.
    const int32_t tolerance = current->badEdges.tolerances.distance;
    profile.automatic.stitch = true;
    profile.badEdges.tolerances.distance = tolerance;
    profile.badEdges.tolerances.delta = tolerance / 2;
    // The half is also written to the shared current profile and stays there after the command;
    // the distance in that profile is only read.
    current->badEdges.tolerances.delta = tolerance / 2;
    // The selected parts' histories record the run (event 6) until the command ends.
    CorvanCore::HistoryUtilities::BatchOfScopedEvents history(GetSelectedPartsOfActiveDataSet(), 6);
    RunFixOnParts(profile, 89);
}

void CCorvanDoc::OnShellsUnify()
{
    CWaitCursorScope wait(*this);
    if (!ActiveHasParts())
        return;
    ActionStatus status(2201);
    const std::vector<CorvanCore::Part*> parts = CollectPartsToRepair();
    if (parts.empty())
        return;
    // AfterRepair posts one code at most, so its steps are written out here: a change posts 17 and
    // then 20, no change posts 20 alone.
    const bool changed = Fix().UnifyShells(parts, 21) == kResultChanged;
    if (changed)
        PostDocumentNotification(kCodeMeshesChanged, this, nullptr);
    // Posted whether or not the shells changed.
    PostDocumentNotification(kCodeShellsUnified, this, nullptr);
    DocumentHooks::GetCommandHost().RedrawAllViews();
    SetModifiedAndRefresh();
}

void CCorvanDoc::OnFixHolesProfile()
{
    if (!ActiveHasParts())
        return;
    MStlBaseOperatorFixerProfile profile;
    profile.automatic.holes = true;
    profile.automatic.removeNoiseShellsBeforeHoles = true;
    profile.automatic.removeNoiseShellsAfterFilter = true;
    ActionStatus status(2202);
    // The same steps as RunFixOnParts, but under this command's own status text.
    const std::vector<CorvanCore::Part*> parts = CollectPartsToRepair();
    if (!parts.empty())
        FixPartsWithProfile(profile, parts, 97);
}

void CCorvanDoc::OnShellsToParts()
{
    const std::vector<CorvanCore::Part*> parts = GetSelectedPartsOfActiveDataSet();
    if (!parts.empty())
        DivideInShells(parts);
}

void CCorvanDoc::OnDeleteSelected()
{
    // Measurements are picked in the selection mode only: elsewhere the key means the marks.
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    // Each missing link passes null on to the next, so testing the set alone is enough below.
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    const DocumentHooks::SelectedMeasurementsDeleter& deleter = DocumentHooks::GetSelectedMeasurementsDeleter();
    // The deleter is called last, after the mode test, so in another mouse mode no measurement is
    // touched. The overlays are refreshed only when it returns true.
    if (set && deleter && DocumentHooks::GetApplicationHost().GetTopMouseMode() == kSelectionMode && deleter(*set))
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    DeleteMarkedTriangles();
}
