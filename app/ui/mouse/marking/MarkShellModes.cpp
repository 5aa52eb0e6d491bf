/*
 * Turns a left click into a change to a whole shell, a grown surface or a hole border of the part
 * under the pointer. Shell clicks do their work here: they open an undo scope, carry the part's
 * marks to the mesh, change the shell, carry the marks back, then notify and redraw. Surface and
 * border clicks only pick and check the target, then hand it to an operation object to execute.
 * The sub-mode decides between the variants of a click. Picks that need the standard storage form
 * first ask for the part to be brought into it and then pick again.
 */
#include "ui/mouse/marking/MarkShellModes.h"

#include <memory>
#include <string>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MMTriangleCollection.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/commands/OperationShells.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/Picker.h"
#include "ui/mouse/marking/MarkTriangle.h"

namespace {

constexpr int kShellCursor = 196;
constexpr int kSurfaceCursor = 230;
constexpr int kBorderCursor = 198;
constexpr int kFillHoleCursor = 199;
// The kinds label undo scopes and the event code goes to the part's history; the last two values
// are document notifications. They are separate number ranges and must not be swapped.
constexpr int kShellKind = 72;
constexpr int kInvertShellKind = 81;
constexpr int32_t kInvertShellEvent = 28;
constexpr int32_t kMarksChanged = 20;
constexpr int32_t kOrientationChanged = 23;

// Shared by the shell modes of all windows and empty until SetFixShellMarking is called, so it is
// tested before each use.
MMouseMarkShell::FixShellMarking g_fixShellMarking;

// Taking the base pointer by value lets callers move in an operation of a derived type;
// ExecuteOperation then gets a named pointer of the base type.
void Execute(std::unique_ptr<CorvanCore::IOperation> operation) { ExecuteOperation(operation); }

// Without a hit both results are null. If the item hit is not a part, the result is null although
// `triangle` may be set, so callers have to test the part as well.
CorvanCore::Part* PartOfHit(MSPicker::MIntersection* hit, MStlTriangle*& triangle)
{
    triangle = hit ? static_cast<MStlTriangle*>(hit->elements[0]) : nullptr;
    return hit ? dynamic_cast<CorvanCore::Part*>(hit->item) : nullptr;
}

// False also for a null part or a part without a mesh, so callers need no test of their own first.
bool InStandardStorage(CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    return mesh && mesh->GetStorageState() == MStlStorageState::Standard;
}

} // namespace

// ------------------------------------------------------------------ shell

MMouseMarkShell::MMouseMarkShell(CWnd* owner) : MMouseMarkBase(owner, kShellCursor) {}

void MMouseMarkShell::SetFixShellMarking(FixShellMarking marking) { g_fixShellMarking = std::move(marking); }

void MMouseMarkShell::OnLButtonDown(UINT flags, POINT point)
{
    std::vector<CorvanCore::Part*> parts;
    if (!CollectMarkableParts(parts))
        return;
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view || !view->GetDataSet())
        return;
    MSPicker picker(view->GetDataSet(), new ProviderByType<CorvanCore::Part>(view->GetDataSet()));
    picker.selectedOnly = !DataSetHasMachine();
    const int subMode = GetSubMode();
    // Leaves before picking when the sub-mode belongs to another mode; below this line anything
    // that is not MarkShell is InvertShell.
    if (subMode != MarkShellSubMode::MarkShell && subMode != MarkShellSubMode::InvertShell)
        return;
    CorvanCore::Part* part = nullptr;
    MStlTriangle* triangle =
        PickMarkableTriangle(picker, *this, part, point, subMode == MarkShellSubMode::InvertShell);
    if (!triangle || !part)
        return;
    if (subMode == MarkShellSubMode::MarkShell)
        MarkShell(triangle, part, (flags & MK_SHIFT) != 0);
    else
        InvertShell(triangle, part);
}

void MMouseMarkShell::MarkShell(MStlTriangle* triangle, CorvanCore::Part* part, bool throughFixPages)
{
    // The clicked triangle sets the direction for the whole shell, and it is read before any mark
    // changes. If 5 of 12 triangles are marked and the click lands on an unmarked one, all 12 end
    // up marked; on a marked one, all 12 end up unmarked.
    const bool mark = !part->GetMarking()->IsMarked(triangle);
    CorvanCore::UndoableActionScope scope(kShellKind);
    CString line;
    line.Format(L"%s Shell based on triangle: %s, Shell marked: %s", mark ? L"Mark" : L"Unmark",
                MMouseMarkTriangle::CornersText(*triangle).c_str(), part->GetName().c_str());
    CorvanCore::OperationFake::LogExtendedInfo(std::wstring(line.GetString()));
    ApplyShellMarking(triangle, *part, mark, throughFixPages);
    PostCurrentDocumentNotification(kMarksChanged, nullptr);
    scope.End(true);
    CorvanCore::RedrawAllViews();
}

// Opens no undo scope and sends no notification: the caller does both, as MarkShell shows. The
// part must have a mesh and the triangle must belong to it.
void MMouseMarkShell::ApplyShellMarking(MStlTriangle* triangle, CorvanCore::Part& part, bool mark, bool throughFixPages)
{
    // Both ways change the mesh's marks; the part's marking is brought along on both sides
    // so that what the view shows follows.
    CorvanCore::Part::SyncMarkingToMesh(&part);
    if (throughFixPages && g_fixShellMarking) {
        g_fixShellMarking(triangle, mark);
    } else {
        MStlShellManager* shells = MStlShellManager::Get(part.GetStl());
        // The shells are brought up to date before the lookup, since the collection found for the
        // triangle is only as current as the manager.
        shells->Update();
        MMTriangleCollection* shell = shells->GetCollectionOf(triangle);
        // A triangle that is in no shell leaves the marks as they were; the marking is still
        // carried back below.
        if (!MStlTriangleCollectionManagerBase::IsNoCollection(shell)) {
            IStlMarkTriangles& marks = part.GetStl()->GetMarking();
            MMTriangleCollectionIterator it(shell);
            while (MStlTriangle* t = it.Next()) {
                if (mark)
                    marks.Mark(t);
                else
                    marks.Unmark(t);
            }
        }
    }
    // Needed after both branches: without it the changed marks would stay in the mesh and the
    // part's marking would keep the old state.
    CorvanCore::Part::SyncMarkingFromMesh(&part);
}

void MMouseMarkShell::InvertShell(MStlTriangle* triangle, CorvanCore::Part* part)
{
    CorvanCore::UndoableActionScope scope(kInvertShellKind);
    CorvanCore::OperationFake::LogExtendedInfo(L"Invert Shell based on triangle: " +
                                               MMouseMarkTriangle::CornersText(*triangle) + L", part: " + part->GetName());
    {
        // The history event spans just the mesh change and is closed inside this block, before
        // listeners are told and the undo scope ends.
        auto event = CorvanCore::HistoryUtilities::ScopedOperationEvent::ScopedOperationEventForPart(part, kInvertShellEvent);
        CorvanCore::Part::SyncMarkingToMesh(part);
        MStlShellManager* shells = MStlShellManager::Get(part->GetStl());
        shells->Update();
        MMTriangleCollection* shell = shells->GetCollectionOf(triangle);
        if (!MStlTriangleCollectionManagerBase::IsNoCollection(shell))
            shell->InvertTriangles();
        CorvanCore::Part::SyncMarkingFromMesh(part);
        event.Close();
    }
    // Names the part whose orientation changed, whereas the marks notification in MarkShell passes
    // no object.
    PostCurrentDocumentNotification(kOrientationChanged, part);
    scope.End(true);
    CorvanCore::RedrawAllViews();
}

// ------------------------------------------------------------------ surface

MMouseMarkSurface::MMouseMarkSurface(CWnd* owner) : MMouseMarkBase(owner, kSurfaceCursor) {}

void MMouseMarkSurface::OnLButtonDown(UINT flags, POINT point)
{
    std::vector<CorvanCore::Part*> parts;
    MSPicker* picker = PickerForClick(parts);
    if (!picker)
        return;
    MStlTriangle* triangle = nullptr;
    CorvanCore::Part* part = PartOfHit(PickQueries::QuerySurface(point.x, point.y, *picker), triangle);
    if (!part)
        return;
    // Changing the storage form may replace the mesh data, so the pick is repeated and both part
    // and triangle come from the new result. That second pick can miss, hence the fresh null tests
    // below.
    if (!InStandardStorage(part) &&
        DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, int32_t(MStlStorageState::Standard), true))
        part = PartOfHit(PickQueries::QuerySurface(point.x, point.y, *picker), triangle);
    if (!triangle || !part || !IsPartMarkable(part) || GetSubMode() != MarkShellSubMode::MarkSurface)
        return;
    auto operation = std::make_unique<OperationMarkSurface>();
    operation->GetParameters() = {part, triangle, (flags & MK_SHIFT) != 0};
    Execute(std::move(operation));
}

// ------------------------------------------------------------------ border

MMouseMarkEdge::MMouseMarkEdge(CWnd* owner) : MMouseMarkBase(owner, kBorderCursor)
{
    // If the cursor cannot be loaded the handle stays null and UpdateCursor falls back to the base
    // class.
    m_fillCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kFillHoleCursor));
}

void MMouseMarkEdge::UpdateCursor(UINT flags, const POINT* point)
{
    if (point && m_fillCursor && IsSubMode(MarkShellSubMode::FillHole))
        ::SetCursor(m_fillCursor);
    else
        MMouseMarkBase::UpdateCursor(flags, point);
}

void MMouseMarkEdge::OnLButtonDown(UINT, POINT point)
{
    std::vector<CorvanCore::Part*> parts;
    MSPicker* picker = PickerForClick(parts);
    if (!picker)
        return;
    CorvanCore::IPickable* item = nullptr;
    MStlSurfaceBorderContour* border = PickQueries::QueryBorder(point.x, point.y, *picker, item);
    if (!border) {
        // A compact mesh keeps no border contours: bring it into memory, then look again.
        MStlTriangle* triangle = nullptr;
        CorvanCore::Part* under = PartOfHit(PickQueries::QuerySurface(point.x, point.y, *picker), triangle);
        if (under && IsPartMarkable(under) && under->GetStl() &&
            under->GetStl()->GetStorageState() == MStlStorageState::Compact &&
            DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(under, int32_t(MStlStorageState::Standard), true))
            border = PickQueries::QueryBorder(point.x, point.y, *picker, item);
    }
    // The item comes from whichever border query ran last, so border and part belong to the same
    // pick.
    auto* part = dynamic_cast<CorvanCore::Part*>(item);
    if (!border || !part || !IsPartMarkable(part))
        return;
    const int subMode = GetSubMode();
    if (subMode == MarkShellSubMode::MarkAlongBorder || subMode == MarkShellSubMode::ToggleBorder) {
        auto operation = std::make_unique<OperationMarkEdge>();
        // The last value tells the two border variants apart: true marks along the border, false
        // toggles it.
        operation->GetParameters() = {part, border, subMode == MarkShellSubMode::MarkAlongBorder};
        Execute(std::move(operation));
    } else if (subMode == MarkShellSubMode::FillHole) {
        auto operation = std::make_unique<OperationFillHole>();
        operation->GetParameters() = {part, border};
        Execute(std::move(operation));
    }
}
