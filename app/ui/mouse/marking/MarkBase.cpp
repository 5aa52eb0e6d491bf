/*
 * Turns a click into a triangle that a marking tool may change. PickerForClick first collects the
 * markable parts and prepares the shared picker; PickMarkableTriangle then queries it, loads the
 * mesh if needed and can split off a shared one. Both of those steps can replace the triangle
 * objects, so the surface is queried again after each and older triangle pointers are dropped. The
 * virtual IsPartMarkable and CollectMarkableParts decide what a derived mode acts on, and the two
 * should agree.
 */
#include "ui/mouse/marking/MarkBase.h"

#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

MMouseMarkBase::MMouseMarkBase(CWnd* owner, int cursorId) : MMousePick(owner, cursorId)
{
    if (cursorId > 0)
        m_pickCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(cursorId));
    else if (cursorId == 0)
        m_pickCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // One object serves several commands, each of which sets its sub-mode before use.
    SetSubMode(0);
}

void MMouseMarkBase::UpdateCursor(UINT flags, const POINT* point)
{
    // With an id below 0, or a cursor that failed to load, m_pickCursor is null and the base class
    // chooses even when a point is given.
    if (point && m_pickCursor)
        ::SetCursor(m_pickCursor);
    else
        MMousePick::UpdateCursor(flags, point);
}

MStlPickRPWrapper* MMouseMarkBase::_GetPicker()
{
    // Without a view or data set the picker made earlier is returned unchanged, which is null if
    // none was ever made, so callers test the result.
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return ExistingPicker();
    // The picker owns each provider it is handed; for the same set the one it has serves.
    if (MStlPickRPWrapper* picker = ExistingPicker()) {
        // For the same set the picker gets back the provider it already holds. A new one is
        // allocated only when the set changes, and ownership passes to the picker.
        picker->Retarget(set, picker->GetDataSet() == set ? picker->GetProvider()
                                                          : new ProviderByType<CorvanCore::Part>(set));
        return picker;
    }
    AdoptPicker(std::make_unique<MStlPickRPWrapper>(set, new ProviderByType<CorvanCore::Part>(set)));
    return ExistingPicker();
}

bool MMouseMarkBase::DataSetHasMachine()
{
    CorvanCore::DataSetView* view = GetOwnerView();
    return view && view->GetDataSet() && MachineLayer::GetMachine(view->GetDataSet()) != nullptr;
}

bool MMouseMarkBase::IsPartMarkable(CorvanCore::Part* part) { return part && part->IsSelected(); }

int MMouseMarkBase::CollectMarkableParts(std::vector<CorvanCore::Part*>& parts)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view || !view->GetDataSet())
        return 0;
    return CorvanCore::CollectSelectedPartsOfDataSet(parts, view->GetDataSet());
}

MSPicker* MMouseMarkBase::PickerForClick(std::vector<CorvanCore::Part*>& parts)
{
    if (!CollectMarkableParts(parts))
        return nullptr;
    // The flag is set again on each click because a machine may have come or gone since the last
    // one. With a machine the picker also returns unselected parts, so callers must still ask
    // IsPartMarkable about the hit.
    MSPicker* picker = _GetPicker();
    if (picker)
        picker->selectedOnly = !DataSetHasMachine();
    return picker;
}

namespace {

MStlTriangle* SurfaceTriangle(MSPicker& picker, POINT point, CorvanCore::Part*& part)
{
    part = nullptr;
    MSPicker::MIntersection* hit = PickQueries::QuerySurface(point.x, point.y, picker);
    if (!hit)
        return nullptr;
    // An item that is no Part leaves `part` null while a triangle may still be returned, so
    // callers test the part first.
    part = dynamic_cast<CorvanCore::Part*>(hit->item);
    return static_cast<MStlTriangle*>(hit->elements[0]);
}

// A mesh swapped out to disk has no triangles to hit: its part counts as under the cursor
// when its box is.
CorvanCore::Part* OnDiskPartUnderCursor(MSPicker& picker, MMouseMarkBase& mode)
{
    IItemsProvider* provider = picker.GetProvider();
    if (!provider)
        return nullptr;
    provider->Refresh();
    // The first match in provider order wins, not the nearest to the viewer. RejectByBox is given
    // no screen point, so this runs only after the surface query for the click.
    for (size_t i = 0; i < provider->GetCount(); ++i) {
        auto* part = dynamic_cast<CorvanCore::Part*>(provider->GetItem(i));
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (mesh && mesh->GetStorageState() == MStlStorageState::OnDisk && mode.IsPartMarkable(part) &&
            !picker.RejectByBox(part, 0))
            return part;
    }
    return nullptr;
}

} // namespace

MStlTriangle* MMouseMarkBase::PickMarkableTriangle(MSPicker& picker, MMouseMarkBase& mode, CorvanCore::Part*& out,
                                                   POINT point, bool ownMesh)
{
    CorvanCore::Part* part = nullptr;
    MStlTriangle* triangle = SurfaceTriangle(picker, point, part);
    if (!part)
        part = OnDiskPartUnderCursor(picker, mode);
    if (!part || !mode.IsPartMarkable(part))
        return nullptr;
    MStlBase* mesh = part->GetStl();
    // A triangle from the first query is used only if the mesh was already in Standard storage;
    // otherwise it is discarded and queried anew below.
    if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard) {
        if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, int32_t(MStlStorageState::Standard), true))
            return nullptr;
        // The conversion made new triangle objects.
        triangle = SurfaceTriangle(picker, point, part);
        // The second query may hit another part or none, for example when only the box of a
        // swapped-out mesh lay under the cursor, so the part is checked again.
        if (!part || !mode.IsPartMarkable(part))
            return nullptr;
        mesh = part->GetStl();
    }
    if (!triangle)
        return nullptr;
    if (ownMesh) {
        CorvanCore::UndoableActionScope scope(2000);
        std::vector<CorvanCore::Part*> resolved;
        CorvanCore::ResolveSharedMeshesSecondMode(resolved, {part});
        // The same part with the same mesh means nothing was shared, and the triangle already
        // found stays good.
        if (!resolved.empty() && resolved.front() && !(resolved.front() == part && resolved.front()->GetStl() == mesh)) {
            // The part now has a mesh of its own: the triangle to change is that mesh's.
            CorvanCore::Part* replacement = resolved.front();
            CorvanCore::Part* again = nullptr;
            triangle = SurfaceTriangle(picker, point, again);
            if (again != replacement)
                triangle = nullptr;
            part = replacement;
            if (!triangle)
                return nullptr;
        }
    }
    // Written only on success: after a null result the caller's part pointer keeps its former
    // value.
    out = part;
    return triangle;
}
