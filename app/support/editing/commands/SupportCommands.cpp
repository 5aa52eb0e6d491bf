/*
 * Carries out the support commands: selecting, deleting and stepping work on the first part,
 * adding marked triangles on the selected parts. An edit first looks up and checks its target,
 * then changes the surfaces inside an undo step, and calls RefreshAfterSupportEdit once that step
 * has closed. The refresh brings measures up to date, drops cached renderers, marks the document
 * modified and redraws. The small query functions at the end give -1 when there is no current
 * surface, which the commands' enabling tests build on.
 */
#include "support/editing/commands/SupportCommands.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/surface/SurfaceProperties.h"
#include "support/editing/edit2d/SupportEditors.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/editing/view/SupportRenderCache.h"

namespace SupportGeneration {

namespace {

// The kinds handed to UndoableActionScope, one for each command here that opens a step.
constexpr int32_t kSelectAllKind = 112;
constexpr int32_t kDeselectAllKind = 113;
constexpr int32_t kDeleteSurfacesKind = 161;
constexpr int32_t kUndoPointKind = 102;
constexpr int32_t kAddToSurfaceKind = 137;
// "Mark the triangles to add to the surface first."
constexpr uint32_t kNoMarkedTriangles = 35007;
// The selected bit of a wall's flags.
constexpr uint16_t kWallSelected = 0x100;

// Fills part and support as a side effect, even when it returns null. Callers test only the result
// and then use both without a further check, so a surface must never be returned without them.
MSupportSurface* FirstCurrentSurface(CorvanCore::Part*& part, MSupport*& support)
{
    part = GetFirstPart();
    support = GetPartSupport(part);
    return support ? support->currentSurface : nullptr;
}

// Looks in the same four places that SetElementsSelected writes to. A new store of elements has to
// be added to both, or selecting all would refuse a surface that holds nothing else.
bool HasElements(const MSupportSurface& surface)
{
    return !surface.planes.Empty() || !surface.meshes.items.empty() || surface.meshes.volumeItem ||
           surface.meshes.thicknessItem;
}

void SetElementsSelected(MSupportSurface& surface, bool selected)
{
    // Only the one bit changes and the other flags survive: 0x0003 becomes 0x0103 when selected
    // and goes back to 0x0003. The casts are needed because the bit operations yield int.
    for (const auto& plane : surface.planes)
        plane->flags = selected ? uint16_t(plane->flags | kWallSelected) : uint16_t(plane->flags & ~kWallSelected);
    // The further structure meshes of imported structures keep their own choice.
    const bool furtherMeshes = surface.supportType != 16 && surface.supportType != 17;
    // With four meshes on a surface of type 16 or 17, only those at 0 and 1 are set, while 2 and 3
    // keep their state; other types have all four set. Empty entries are skipped.
    for (size_t i = 0; i < surface.meshes.items.size(); ++i)
        if (surface.meshes.items[i] && (i < 2 || furtherMeshes))
            surface.meshes.items[i]->selected = selected;
    for (SupportStlItem* extra : {surface.meshes.volumeItem.get(), surface.meshes.thicknessItem.get()})
        if (extra)
            extra->selected = selected;
}

} // namespace

// A mesh limits the measuring and the dropped renderer to one part; null stands for an edit that
// may touch several, and covers every part of the active data set. Measures are computed before
// the document refresh and the redraw, so whatever reads them then finds the new values.
void RefreshAfterSupportEdit(MStlBase* mesh)
{
    // A surface whose border an edit changed shows its new measures (the pages read them).
    const auto measure = [](MStlBase* of) {
        SupportAttachment* entry = of ? SupportAttachment::Get(of) : nullptr;
        if (entry && entry->support)
            for (const auto& surface : entry->support->Surfaces())
                if (!surface->propertiesValid)
                    ComputeGeometricProperties(*surface);
    };
    if (mesh) {
        measure(mesh);
    } else if (CorvanCore::DataSet* set = ActiveSupportDataSet()) {
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                measure(part->GetStl());
    }
    if (mesh)
        DropSupportRenderer(mesh);
    else
        DropAllSupportRenderers();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    CorvanCore::RedrawAllViews();
}

bool SelectAllSurfaceElements()
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    MSupportSurface* surface = FirstCurrentSurface(part, support);
    if (!surface)
        return false;
    // Nothing to select leaves no step that undoes nothing.
    if (!HasElements(*surface))
        return false;
    {
        // The inner block closes the undo step before the refresh, which keeps measuring, dropping
        // renderers and marking the document out of the step.
        CorvanCore::UndoableActionScope step(kSelectAllKind);
        SetElementsSelected(*surface, true);
    }
    RefreshAfterSupportEdit(part->GetStl());
    return true;
}

void DeselectAllSurfaceElements()
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    MSupportSurface* surface = FirstCurrentSurface(part, support);
    if (!surface)
        return;
    {
        CorvanCore::UndoableActionScope step(kDeselectAllKind);
        SetElementsSelected(*surface, false);
    }
    RefreshAfterSupportEdit(part->GetStl());
}

// Takes surface numbers counted from 1 and returns false, without an undo step, if none of them
// names a surface. Out-of-range numbers and repeats are dropped: with three surfaces, 2, 2 and 5
// delete just the second. The surface list page is not updated here; that is left to the caller.
bool DeleteSurfaces(const std::vector<int32_t>& numbers)
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    if (!FirstCurrentSurface(part, support))
        return false;
    // Looked up before any goes: removing renumbers the rest.
    std::vector<MSupportSurface*> going;
    for (int32_t number : numbers)
        if (number >= 1 && size_t(number) <= support->SurfaceCount()) {
            MSupportSurface* surface = support->Surface(size_t(number) - 1);
            if (std::find(going.begin(), going.end(), surface) == going.end())
                going.push_back(surface);
        }
    if (going.empty())
        return false;
    {
        // One step spans all the removals, so a single undo brings every surface back.
        CorvanCore::UndoableActionScope step(kDeleteSurfacesKind);
        for (MSupportSurface* surface : going)
            support->DeleteSurface(surface);
    }
    RefreshAfterSupportEdit(part->GetStl());
    return true;
}

bool DeleteSelectedSurfaces()
{
    MSupport* support = GetPartSupport(GetFirstPart());
    if (!support)
        return false;
    std::vector<int32_t> numbers;
    // Positions become numbers from 1, as DeleteSurfaces expects: selected surfaces at 0 and 2
    // give 1 and 3.
    for (size_t i = 0; i < support->SurfaceCount(); ++i)
        if (support->Surface(i)->selected)
            numbers.push_back(int32_t(i) + 1);
    if (numbers.empty() || !DeleteSurfaces(numbers))
        return false;
    // The rows still show the old surfaces and numbering, so an open page is reloaded once the
    // deletion has succeeded.
    if (CToolPageSupportSurfaceList* page = CToolPageSupportSurfaceList::Instance(); page && page->m_hWnd)
        page->Reload();
    return true;
}

// Gives the number, counted from 1, of the surface to step to, or 0 when there are fewer than two
// and so nowhere to go.
int32_t SteppedSurfaceNumber(bool forward)
{
    const MSupport* support = GetPartSupport(GetFirstPart());
    const size_t count = support ? support->SurfaceCount() : 0;
    if (count < 2)
        return 0;
    // The count itself is no valid position and so marks "no current surface found". In that case
    // stepping forward starts at the first surface and stepping back at the last.
    size_t at = count;
    for (size_t i = 0; i < count; ++i)
        if (support->Surface(i) == support->currentSurface)
            at = i;
    if (at == count)
        return forward ? 1 : int32_t(count);
    // Wraps at both ends. With three surfaces, forward from position 2 gives 3 % 3 = 0, number 1;
    // back from position 0 gives (0 + 3 - 1) % 3 = 2, number 3. Adding the count first keeps the
    // unsigned value from going below zero.
    return int32_t((forward ? at + 1 : at + count - 1) % count) + 1;
}

bool StepCurrentSurface(bool forward)
{
    const int32_t number = SteppedSurfaceNumber(forward);
    if (number == 0)
        return false;
    // The page keeps its rows, number field and the editors in step with the new surface.
    if (CToolPageSupportSurfaceList* page = CToolPageSupportSurfaceList::Instance(); page && page->m_hWnd)
        return page->ApplyNumber(number);
    // Without the page, its part of the work is done here: the open editors are asked first, and a
    // refusal leaves the current surface as it was.
    if (!SupportEditorsAllowSurfaceChange())
        return false;
    CorvanCore::Part* part = GetFirstPart();
    MSupport* support = GetPartSupport(part);
    if (!support || !SelectSupportSurface(number))
        return false;
    // Runs after the switch, so currentSurface is already the new one. It becomes the only
    // selected surface, and with that the one DeleteSelectedSurfaces would take.
    for (const auto& surface : support->Surfaces())
        surface->selected = surface.get() == support->currentSurface;
    RefreshAfterSupportEdit(part->GetStl());
    return true;
}

void ToggleShowAllSupports()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        // A missing entry reads as false, so the first toggle turns the display of all supports
        // on.
        const bool all = preferences->Get<bool>(L"Module_Settings/Support", L"ShowViewAllSupports", false);
        preferences->SetValue(L"Module_Settings/Support", L"ShowViewAllSupports", !all);
    }
    // The setting concerns the supports of all parts, hence null, which drops every renderer.
    RefreshAfterSupportEdit(nullptr);
}

// Opens a step that holds no support change of its own; the document is marked modified while the
// step is still open.
void RecordSupportUndoPoint()
{
    CorvanCore::UndoableActionScope step(kUndoPointKind);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
}

int AddMarkedTrianglesToSurface()
{
    CorvanCore::DataSet* set = ActiveSupportDataSet();
    if (!set)
        return 0;
    // Gathered before any edit, so that nothing done in the steps below can disturb the walk over
    // the set's items.
    std::vector<CorvanCore::Part*> selected;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && part->IsSelected())
            selected.push_back(part);
    int changed = 0;
    for (CorvanCore::Part* part : selected) {
        MSupport* support = GetPartSupport(part);
        if (!support)
            continue;
        CorvanCore::StlMarking* marking = part->GetMarking();
        // Ends the whole loop, not just this part. If the second of three parts has no marks, the
        // first keeps its change, the third is not reached and the result is 1. A part without a
        // current surface raises no message and is skipped below.
        if (support->currentSurface && (!marking || marking->CountMarkedTriangles() == 0)) {
            CorvanCore::AskUser(kNoMarkedTriangles, MB_OK | MB_ICONINFORMATION);
            break;
        }
        if (!support->currentSurface)
            continue;
        // marking is non-null from here on, since a current surface without marking has already
        // ended the loop; the predicate below relies on that. The step lasts for one pass of the
        // loop, so each part gets its own.
        CorvanCore::UndoableActionScope step(kAddToSurfaceKind);
        // Opened and closed inside the step, ahead of the change itself. A part may yield no
        // event.
        if (auto event = BeginSupportEditEvent(part))
            event->Close();
        support->currentSurface->AddDownFacingTriangles(
            [marking](const MStlTriangle* t) { return marking->IsMarked(t); });
        // The rebuild has to follow the added triangles to take them in; the support's box is then
        // flagged as out of date, as the surface may have grown.
        support->currentSurface->Rebuild();
        support->boxDirty = true;
        DropSupportRenderer(part->GetStl());
        ++changed;
    }
    RefreshAfterSupportEdit(nullptr);
    return changed;
}

// Goes by the part GetFirstPart gives, whether or not it is selected, unlike
// FirstSelectedPartSupportType.
int64_t FirstPartSupportType()
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    const MSupportSurface* surface = FirstCurrentSurface(part, support);
    return surface ? surface->supportType : -1;
}

// First means first in the data set's item order, not the part that was selected first.
CorvanCore::Part* FirstSelectedPart()
{
    CorvanCore::DataSet* set = ActiveSupportDataSet();
    if (!set)
        return nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && part->IsSelected())
            return part;
    return nullptr;
}

// The result -1 covers three cases: no part selected, no support on it, or a support without a
// current surface. FillPlacementCommands needs a further test to tell the last one from the
// others.
int64_t FirstSelectedPartSupportType()
{
    const MSupport* support = GetPartSupport(FirstSelectedPart());
    return support && support->currentSurface ? support->currentSurface->supportType : -1;
}

int64_t FirstPartCurrentSurfaceIndex()
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    const MSupportSurface* surface = FirstCurrentSurface(part, support);
    return surface ? surface->index : -1;
}

} // namespace SupportGeneration
