/*
 * Turns mouse presses into selection of support walls, gussets and meshes, in the 2D editor and on
 * parts in the 3D view. The tool kind splits every handler: below kViewItemTool a press opens a
 * box, moves stretch it and the release decides between click and box, while from kViewItemTool on
 * the press itself picks and the release only refreshes. m_changed links the two halves, being
 * cleared at the press and read at the release. Walls are toggled directly inside an undoable
 * scope. Support meshes go through an operation that names its target by indices, which
 * SupportMeshSelection turns back into an item.
 */
#include "support/editing/edit2d/SelectMode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/editing/edit2d/SupportEditors.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/editing/view/SupportRenderCache.h"
#include "support/surface/PlaneEditing.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace {

// Whether a wall or gusset of the surface passes within the squared distance of the point.
bool WithinReach(const MSupportSurface& surface, float x, float y, float squared)
{
    // SegmentDistance needs this output; only the distance matters here. The search ends at the
    // first hit, because it answers whether anything is near and leaves the choice of wall to
    // TogglePicked.
    bool endNearer = false;
    for (const auto& gusset : surface.gussets)
        if (SegmentDistance(x, y, *gusset, endNearer) <= squared)
            return true;
    for (const auto& wall : surface.planes)
        if (SegmentDistance(x, y, *wall, endNearer) <= squared)
            return true;
    return false;
}

// Read afresh at each call, so a changed preference counts from the next pick on. One pick reads
// it twice: for the query in PickInView and again in ApplyViewPick.
bool ShowAllSurfaces()
{
    return CorvanCore::GetPreference<bool>(L"Module_Settings/Support", L"ShowViewAllSupports", false);
}

// ApplyViewPick passes the result of a dynamic_cast, which can be null, and tests only the support
// it gets back.
MSupport* SupportOfPart(CorvanCore::Part* part)
{
    return SupportGeneration::GetPartSupport(part);
}

// Found by address. The index counts from 0 while the surface list counts from 1, which is why
// TakePickedSurface adds one. A surface the support does not hold gives -1.
int32_t SurfaceIndexIn(const MSupport& support, const MSupportSurface* surface)
{
    for (size_t i = 0; i < support.SurfaceCount(); ++i)
        if (support.Surface(i) == surface)
            return int32_t(i);
    return -1;
}

// The surface list's row and the support's current surface follow the pick; with `rowOnly`
// the list's row alone (Ctrl with every surface shown). Unapplied volume outlines are asked
// about before another surface becomes current. Whether anything changed.
bool TakePickedSurface(MSupport& support, MSupportSurface& surface, bool rowOnly)
{
    const int32_t index = SurfaceIndexIn(support, &surface);
    if (index < 0)
        return false;
    CToolPageSupportSurfaceList* page = CToolPageSupportSurfaceList::Instance();
    // The list may be showing another support, whose rows have nothing to do with this pick; it is
    // then left alone.
    const bool pageShowsIt = page && page->ValidSupport() == &support;
    if (rowOnly) {
        if (!pageShowsIt)
            return false;
        // Compared before the row is set, as afterwards the numbers would agree. Surface index 2
        // is list number 3.
        const bool differs = page->GetCurrentNumber() != index + 1;
        page->SetSurfaceSelected(index + 1, true);
        return differs;
    }
    // The order matters: picking the surface that is already current returns before the user can
    // be asked about unapplied outlines.
    if (support.currentSurface == &surface || !SupportGeneration::SupportEditorsAllowSurfaceChange())
        return false;
    if (pageShowsIt) {
        page->SetSurfaceSelected(index + 1, true);
    } else {
        surface.selected = true;
        support.currentSurface = &surface;
    }
    // The branch through the list page does not assign currentSurface here, so the answer is read
    // back from the support instead of being assumed.
    return support.currentSurface == &surface;
}

// The untyped element is only compared by address and never dereferenced, so an element of another
// kind ends in null instead of a bad cast.
SupportPlane* PickedWall(MSupportSurface& surface, void* element)
{
    for (const auto& plane : surface.planes)
        if (plane.get() == element)
            return plane.get();
    return nullptr;
}

// The element kind and index of a picked support mesh: 0 an item of the list, 1 the volume
// mesh, 2 the thickness mesh; false when the pick holds none.
bool PickedMesh(const MSupportSurface& surface, const PickQueries::SupportPick& pick, int32_t& kind,
                int32_t& index, bool& selected)
{
    const SupportStlSet& meshes = surface.meshes;
    if (pick.elements[1]) {
        kind = 0;
        index = 0;
        selected = false;
        for (size_t i = 0; i < meshes.items.size(); ++i)
            if (meshes.items[i] && meshes.items[i]->CurrentMesh() == pick.elements[1]) {
                index = int32_t(i);
                selected = meshes.items[i]->selected;
                break;
            }
        return true;
    }
    // The order of this array carries the kind: k = 0 reads elements[2] and gives kind 1, k = 1
    // reads elements[3] and gives kind 2. SetElementSelected decodes the same numbers, so both
    // must change together.
    const SupportStlItem* fixed[2] = {meshes.volumeItem.get(), meshes.thicknessItem.get()};
    for (int k = 0; k < 2; ++k)
        if (pick.elements[2 + k]) {
            kind = k + 1;
            index = 0;
            selected = fixed[k] && fixed[k]->selected;
            return true;
        }
    return false;
}

// The receiving end of the selection operation. It gets indices, not pointers, so each one is
// checked against the support as it is now, and a target that no longer exists is refused with
// false.
class SupportMeshSelection : public Operations::ISupportElementSelection {
public:
    bool SetElementSelected(CorvanCore::Part& part, int32_t surfaceIndex, int32_t elementKind, int32_t elementIndex,
                            bool selected) override
    {
        MSupport* support = SupportOfPart(&part);
        if (!support || surfaceIndex < 0 || size_t(surfaceIndex) >= support->SurfaceCount())
            return false;
        SupportStlSet& meshes = support->Surface(size_t(surfaceIndex))->meshes;
        SupportStlItem* item = nullptr;
        // The element index counts for kind 0 alone; kinds 1 and 2 name a single mesh each and
        // ignore it.
        if (elementKind == 0 && elementIndex >= 0 && size_t(elementIndex) < meshes.items.size())
            item = meshes.items[size_t(elementIndex)].get();
        else if (elementKind == 1)
            item = meshes.volumeItem.get();
        else if (elementKind == 2)
            item = meshes.thicknessItem.get();
        if (!item)
            return false;
        item->selected = selected;
        // Dropped after the flag is set, since a renderer built earlier would still show the old
        // selection.
        SupportGeneration::DropSupportRenderer(part.GetStl());
        return true;
    }
};

} // namespace

MMouse2DSelect::MMouse2DSelect(CWnd* owner) : MMouse2DEdit(owner, 0)
{
    // OnMove has no button test of its own; if plain hovering reached it, it would stretch a box
    // from the last press.
    SetTrackOnlyWhileDown(true);
}

void MMouse2DSelect::SetSubMode(int subMode)
{
    MMOUSE::SetSubMode(subMode);
    // GetSubMode and all the handlers read m_tool, so it has to follow the base class's sub-mode
    // at each change.
    m_tool = subMode;
}

void MMouse2DSelect::OnLButtonDown(UINT flags, POINT point)
{
    // Cleared before the tools part ways, so that the release reports on this press alone.
    m_changed = false;
    if (m_tool >= kViewItemTool) {
        PickInView(flags, point);
        return;
    }
    // An empty box at the pressed pixel: a release without any move then counts as a click exactly
    // there.
    m_box = RECT{point.x, point.y, point.x, point.y};
    m_press = point;
    // With the mouse captured, the moves and the release still arrive when the drag leaves the
    // window.
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd)
        owner->SetCapture();
}

void MMouse2DSelect::OnMove(UINT, POINT point)
{
    if (m_tool >= kViewItemTool)
        return;
    // Sorted, so a drag in any direction gives left <= right and top <= bottom: from (50, 40) to
    // (10, 90) the box is 10, 40, 50, 90.
    m_box = RECT{std::min(m_press.x, point.x), std::min(m_press.y, point.y), std::max(m_press.x, point.x),
                 std::max(m_press.y, point.y)};
    m_draw |= kDrawBox;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMouse2DSelect::OnLButtonUp(UINT, POINT)
{
    if (m_tool >= kViewItemTool) {
        if (m_changed) {
            SupportGeneration::RefreshAfterSupportEdit(nullptr);
            SupportGeneration::RefreshSupportEditors(false, false);
        }
        return;
    }
    // The capture is given up only while this window holds it; another window may have taken it
    // during the drag.
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd && ::GetCapture() == owner->m_hWnd)
        ::ReleaseCapture();
    bool pointClick = true;
    POINT at{m_box.left, m_box.top};
    if (m_box.left != m_box.right || m_box.top != m_box.bottom) {
        const LONG width = m_box.right - m_box.left, height = m_box.bottom - m_box.top;
        // Both sides must be below kClickBox. A drag from (100, 100) to (104, 103) is 4 by 3 and
        // becomes a click at (102, 101); one 5 pixels wide is a box, however low.
        pointClick = width < kClickBox && height < kClickBox;
        if (pointClick)
            at = POINT{m_box.left + width / 2, m_box.top + height / 2};
        m_draw &= ~kDrawBox;
        if (CorvanCore::DataSetView* view = GetOwnerView())
            view->RequestOverlayRedraw();
    }
    if (EditedSupport() && (pointClick ? SelectAtPoint(at) : SelectInBox()))
        m_changed = true;
    if (m_changed) {
        // The support is fetched again for its mesh, which the refresh takes here; the 3D tools
        // have no single edited support and pass null.
        if (MSupport* support = EditedSupport())
            SupportGeneration::RefreshAfterSupportEdit(support->mesh);
        if (CorvanCore::DataSetView* view = GetOwnerView())
            view->RequestRedraw();
    }
}

bool MMouse2DSelect::SelectAtPoint(POINT pixel)
{
    MSupportSurface* surface = EditedSurface();
    if (!surface)
        return false;
    const Edit2D::ModelPoint model = ToModel(pixel);
    const int32_t x = SupportTruncate(float(model.x)), y = SupportTruncate(float(model.y));
    const bool chain = m_tool == 1;
    // Opened before the reach test below, so a click that hits nothing is a step as well.
    CorvanCore::UndoableActionScope step(chain ? kChainKind : kSingleKind);
    CorvanCore::OperationFake::LogExtendedInfo(hvn::win::FormatW(L"Selection point: [%d, %d]", x, y));
    // A click in empty space selects nothing: the nearest wall counts only within a click
    // box's width of the pointer.
    const Edit2D::ModelPoint beside = ToModel(POINT{pixel.x + kClickBox, pixel.y});
    // The width of kClickBox pixels in model units, measured between two converted points so that
    // a turned or mirrored view gives the same length. At 10 units a pixel the reach is 50, and
    // WithinReach gets its square, 2500.
    const double reach = std::hypot(beside.x - model.x, beside.y - model.y);
    if (!WithinReach(*surface, float(x), float(y), float(reach * reach)))
        return false;
    return TogglePicked(*surface, chain, x, y);
}

bool MMouse2DSelect::SelectInBox()
{
    MSupportSurface* surface = EditedSurface();
    if (!surface)
        return false;
    const Edit2D::ModelBox box = ToModelBox(m_box);
    const int32_t left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    const bool chain = m_tool == 1;
    CorvanCore::UndoableActionScope step(chain ? kChainKind : kSingleKind);
    CorvanCore::OperationFake::LogExtendedInfo(
        hvn::win::FormatW(L"Selection Box: left:%d, top:%d, right:%d, bottom:%d", left, top, right, bottom));
    // The qualifier selects the free function; the bare name would find this member, which takes
    // no arguments.
    return ::SelectInBox(*surface, chain, left, top, right, bottom);
}

void MMouse2DSelect::PickInView(UINT flags, POINT point)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    std::vector<CorvanCore::Part*> parts;
    // The null test comes first, so no parts are collected from a missing data set. A set also
    // proves that the view exists, which the lines below rely on.
    if (!set || CorvanCore::CollectPartsOfDataSet(parts, set) == 0)
        return;
    MStlPickRPWrapper picker(set, new ProviderByType<CorvanCore::Part>(set));
    picker.SetView(view->GetViewTransformation());
    PickQueries::SupportPick pick;
    PickQueries::QuerySupport(point.x, point.y, picker, ShowAllSurfaces() ? 0 : 1, pick);
    // Only raised here and never lowered, as the press has already cleared it; OnLButtonUp does
    // the refresh.
    if (ApplyViewPick(pick, (flags & MK_CONTROL) != 0, point))
        m_changed = true;
}

bool MMouse2DSelect::ApplyViewPick(const PickQueries::SupportPick& pick, bool control, POINT pixel)
{
    auto* part = dynamic_cast<CorvanCore::Part*>(pick.item);
    MSupport* support = SupportOfPart(part);
    bool changed = false;
    // Without a support under the cursor, a triangle of the part can still name its surface. Such
    // a hit at most changes the current surface: no wall or mesh is toggled, and Ctrl makes no
    // difference.
    if (!pick.surface || !support) {
        // Beside the supports: the surface that owns the part's triangle under the cursor.
        CorvanCore::Part* hitPart = pick.surfaceHit ? dynamic_cast<CorvanCore::Part*>(pick.surfaceHit->item) : nullptr;
        MSupport* hitSupport = SupportOfPart(hitPart);
        const auto* triangle =
            pick.surfaceHit ? static_cast<const MStlTriangle*>(pick.surfaceHit->elements[0]) : nullptr;
        if (hitSupport && triangle)
            if (MSupportSurface* owner = hitSupport->FindSurfaceOfTriangle(triangle))
                changed = TakePickedSurface(*hitSupport, *owner, false);
        return changed;
    }
    MSupportSurface& surface = *pick.surface;
    // A new current surface counts as a change for every tool: the views must show it.
    if (ShowAllSurfaces())
        changed = TakePickedSurface(*support, surface, control);
    else if (!pick.isCurrentSurface)
        changed = TakePickedSurface(*support, surface, false);
    // The surface tool is done once the current surface is settled; the steps below alter the
    // selection itself.
    if (m_tool == kViewSurfaceTool)
        return changed;
    const bool chain = m_tool == kViewChainTool;
    if (SupportPlane* wall = PickedWall(surface, pick.elements[0])) {
        CorvanCore::UndoableActionScope step(chain ? kChainKind : kSingleKind);
        CorvanCore::OperationFake::LogExtendedInfo(
            part ? hvn::win::FormatW(L"Selection point: [%d, %d], Stl picked: %s", int(pixel.x), int(pixel.y),
                                     part->GetName().c_str())
                 : hvn::win::FormatW(L"Selection point: [%d, %d],", int(pixel.x), int(pixel.y)));
        // Toggled first, so that the chain takes the picked wall's new state. Picking a selected
        // wall clears its whole chain, even where some of the chain's walls were not selected.
        wall->flags ^= PLANE_SELECTED;
        if (chain)
            SelectChain(surface, *wall, (wall->flags & PLANE_SELECTED) != 0);
        return true;
    }
    int32_t kind = 0, index = 0;
    bool selected = false;
    const int32_t surfaceIndex = SurfaceIndexIn(*support, &surface);
    // A pick without a wall or mesh must still report a surface that became current above, hence
    // `changed` and not false.
    if (surfaceIndex < 0 || !PickedMesh(surface, pick, kind, index, selected))
        return changed;
    // The raw pointer serves only to reach the parameters of the concrete type; the unique_ptr
    // below then owns the operation.
    auto* operation = new Operations::OperationSelectSupport();
    // The wanted state is passed, not a request to toggle. The element's index comes before the
    // new state and its kind after it, unlike the argument order of SetElementSelected.
    operation->GetParameters() = {part, surfaceIndex, index, !selected, kind};
    std::unique_ptr<CorvanCore::IOperation> owned(operation);
    // The operation stands first because || stops at the first true: the other way round, a
    // changed surface would keep the mesh from being selected.
    return ExecuteOperation(owned) || changed;
}

void MMouse2DSelect::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    if (m_draw & kDrawBox)
        Edit2D::DrawSelectionFrame(context, m_box);
}

void RegisterSelectMode(bool install)
{
    if (install)
        RegisterMouseMode(MMouse2DSelect::kModeIndex, [](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<MMouse2DSelect>(owner);
        });
    else
        RegisterMouseMode(MMouse2DSelect::kModeIndex, {});
}

bool StartSupportSelection(int toolKind)
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse)
        return false;
    // The tool kind is set before activation, so the mode does not start with the kind of its
    // previous use.
    mouse->SetModeSubKind(MMouse2DSelect::kModeIndex, toolKind);
    return mouse->ActivateMode(MMouse2DSelect::kModeIndex) != nullptr;
}

int GetSelectToolState()
{
    const CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse || mouse->GetActiveModeIndex() != MMouse2DSelect::kModeIndex)
        return 0;
    switch (mouse->GetActiveModeSubKind()) {
    case 0:
    case MMouse2DSelect::kViewItemTool:
        return 1;
    case 1:
    case MMouse2DSelect::kViewChainTool:
        return 2;
    // Tool kind 4, which only makes a surface current, ends here.
    default:
        return 3;
    }
}

void InstallSupportMeshSelection(bool install)
{
    // Static, so the pointer handed over stays valid for as long as the operations may use it.
    // Uninstalling only replaces that pointer with null.
    static SupportMeshSelection selection;
    Operations::InstallSupportElementSelection(install ? &selection : nullptr);
}
