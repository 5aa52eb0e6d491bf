/*
 * Answers what lies under the pointer for the support editor and passes pointer moves to its
 * translate handles. The tree mode rebuilds its picker's provider and switches from the sub-mode
 * before each pick, while the angled mode picks parts and tells support surfaces from part
 * surfaces. Both read the shared editor state at each event, so handles may appear or vanish
 * between two events. A pointer event that needs the view point is dropped when the view has no
 * data set.
 */
#include "ui/mouse/tooling/SupportModes.h"

#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/handles/InteractiveTranslate.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace {

using CorvanCore::IPickable;
using Parts = ProviderByPredicate<CorvanCore::QueryDepthType<IPickable, CorvanCore::Part>>;
using Machines = ProviderByPredicate<CorvanCore::QueryDepthType<IPickable, MachineLayer::IMachine>>;
using PartsAndMachines =
    ProviderByPredicate<CorvanCore::QueryDepthOr<IPickable, CorvanCore::QueryDepthType<IPickable, CorvanCore::Part>,
                                                 CorvanCore::QueryDepthType<IPickable, MachineLayer::IMachine>>>;

constexpr int kBaseCursor = 189;
// The first four entries serve sub-modes 1 to 4 in order; the last repeats the base cursor for the
// others.
constexpr int kCursorIds[5] = {1480, 1481, 1482, 1483, 189};

// What the picker's fall-backs take in a sub-mode.
struct Accepts {
    bool surfaces, supportLines, supportPoints;
};

// Decides which kinds of geometry the picker may hit. Sub-mode 3 takes support lines and points,
// and Ctrl turns it to surfaces instead. Sub-modes without a case, such as 0 and 5, take support
// points only.
Accepts AcceptsOf(int subMode, bool ctrl)
{
    switch (subMode) {
    case 1:
        return {true, false, false};
    case 2:
    case 4:
        return {false, true, true};
    case 3:
        return ctrl ? Accepts{true, false, false} : Accepts{false, true, true};
    case 6:
    case 7:
        return {true, false, false};
    default:
        return {false, false, true};
    }
}

// The pointer leads into the view itself, so fetch it for each event instead of keeping it.
const CorvanCore::ViewPoint* ViewPointOf(const MMOUSE& mode)
{
    CorvanCore::DataSetView* view = mode.GetOwnerView();
    return view && view->GetDataSet() ? &view->GetViewPoint() : nullptr;
}

} // namespace

namespace SupportEditing {

EditorState& GetEditorState()
{
    // Created at the first call and not deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* state = new EditorState();
    return *state;
}

} // namespace SupportEditing

MMouseTreeSupport::MMouseTreeSupport(CWnd* owner) : MMouseItemPick(owner, kBaseCursor)
{
    for (int k = 0; k < 5; ++k)
        m_cursors[k] = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kCursorIds[k]));
    SetTrackOnlyWhileDown(false);
    SetSubMode(0);
}

MMouseTreeSupport::~MMouseTreeSupport() = default;

void MMouseTreeSupport::OnActivate(bool active)
{
    MMouseManagerBase* manager = GetManager();
    if (active) {
        // Without a tree context there is nothing to edit, so the mode drops itself. Otherwise
        // each activation starts again at sub-mode 0, whatever was set before.
        if (!SupportEditing::GetEditorState().tree) {
            if (manager && manager->GetActiveMode() == this)
                manager->DropActiveMode();
            return;
        }
        SetSubMode(0);
        ToolingModes::RefreshOverlays();
    } else if (IsSuspendedByTool() && manager && manager->IsModeActive(kIndex)) {
        manager->DropActiveMode();
    }
}

void MMouseTreeSupport::OnMove(UINT flags, POINT at)
{
    const int subMode = GetSubMode();
    // These two sub-modes pick while the left button is dragged. They return even with the button
    // up, so the handles get no moves from them.
    if (subMode == 6 || subMode == 7) {
        if (flags & MK_LBUTTON) {
            MMPoint3d<double> point;
            PickAt(point, at, (flags & MK_CONTROL) != 0);
        }
        return;
    }
    SupportEditing::TreeSupportContext* tree = SupportEditing::GetEditorState().tree;
    const CorvanCore::ViewPoint* view = ViewPointOf(*this);
    // The handles get the move only if they exist, are not suspended and a view point is known.
    if (tree && tree->handles && !tree->suspended && view)
        tree->handles->OnMouseMove(*view, at, flags);
}

void MMouseTreeSupport::UpdateCursor(UINT, const POINT*)
{
    const int subMode = GetSubMode();
    // Sub-modes count from 1 and the array from 0: sub-mode 3 takes m_cursors[2], loaded from id
    // 1482. Numbers outside 0 to 7 leave the cursor unchanged.
    if (subMode >= 1 && subMode <= 4)
        ::SetCursor(m_cursors[subMode - 1]);
    else if (subMode == 0 || subMode == 5 || subMode == 6 || subMode == 7)
        ::SetCursor(m_cursors[4]);
}

// Returns the mode's own picker, reconfigured in place. The caller must not delete it, and a
// picker from an earlier call changes along with it. Sub-mode 1 offers parts and machines, 7
// machines only, the rest parts only.
MSPicker* MMouseTreeSupport::CreatePicker(bool ctrl)
{
    const int subMode = GetSubMode();
    // A new provider for every pick: what the sub-mode offers changes between editing steps.
    MStlPickRPWrapper* picker = subMode == 1   ? PickerOver<PartsAndMachines>(true)
                                : subMode == 7 ? PickerOver<Machines>(true)
                                               : PickerOver<Parts>(true);
    if (!picker)
        return nullptr;
    if (IItemsProvider* provider = picker->GetProvider())
        provider->Refresh();
    // Every switch is written on each call, since the picker is reused and would otherwise carry
    // settings over from the previous sub-mode.
    const Accepts accepts = AcceptsOf(subMode, ctrl);
    picker->acceptSurfaces = accepts.surfaces;
    picker->acceptSupportLines = accepts.supportLines;
    picker->acceptSupportPoints = accepts.supportPoints;
    picker->pickSections = false;
    picker->pickSlices = false;
    picker->pickUsedPoints = false;
    picker->pickFreePoints = false;
    picker->pickWireframe = false;
    picker->pickBorders = false;
    return picker;
}

MSPicker::MIntersection* MMouseTreeSupport::PickAt(MMPoint3d<double>& point, POINT at, bool ctrl)
{
    MSPicker* picker = CreatePicker(ctrl);
    if (!picker || !PickQueries::QueryPoint(at.x, at.y, *picker, point))
        return nullptr;
    // This is the picker's current hit and not a copy, so use it before the next pick.
    return picker->current;
}

MMouseInteractiveAngledSupport::MMouseInteractiveAngledSupport(CWnd* owner) : MMouseItemPick(owner, kBaseCursor)
{
    SetTrackOnlyWhileDown(false);
    SetSubMode(0);
}

void MMouseInteractiveAngledSupport::OnLButtonDown(UINT, POINT at)
{
    ManagerInteractiveTranslate* handles = SupportEditing::GetEditorState().angledHandles;
    if (const CorvanCore::ViewPoint* view = ViewPointOf(*this); handles && view)
        handles->OnLButtonDown(*view, at);
}

void MMouseInteractiveAngledSupport::OnLButtonUp(UINT, POINT at)
{
    // Releasing the button needs no view point, so a drag can still be ended after the view has
    // lost its data set.
    if (ManagerInteractiveTranslate* handles = SupportEditing::GetEditorState().angledHandles)
        handles->OnLButtonUp(at);
}

void MMouseInteractiveAngledSupport::OnMove(UINT flags, POINT at)
{
    ManagerInteractiveTranslate* handles = SupportEditing::GetEditorState().angledHandles;
    if (const CorvanCore::ViewPoint* view = ViewPointOf(*this); handles && view)
        handles->OnMouseMove(*view, at, flags);
}

// The Ctrl argument has no effect here, and the picker's switches are left as they are.
MSPicker* MMouseInteractiveAngledSupport::CreatePicker(bool)
{
    return PickerOver<ProviderByType<CorvanCore::Part>>(true);
}

MSPicker::MIntersection* MMouseInteractiveAngledSupport::PickAt(MMPoint3d<double>& point, POINT at, UINT)
{
    // Reset before anything can fail, so the two getters describe this pick and not an earlier
    // one.
    m_pickedSupportSurface = nullptr;
    m_pickedIsCurrent = false;
    MSPicker* picker = CreatePicker(false);
    if (!picker)
        return nullptr;
    // Off, the pass takes the current support surface only.
    const bool allSurfaces = CorvanCore::GetPreference<bool>(L"Support_Generation_Module", L"edit_all_surfaces", false);
    PickQueries::SupportPick pick;
    // Support surfaces win over parts. A null return therefore has two meanings, and the caller
    // tells them apart with GetPickedSupportSurface; `point` is not set in either case.
    if (MSupportSurface* surface = PickQueries::QuerySupport(at.x, at.y, *picker, allSurfaces ? 0 : 1, pick)) {
        m_pickedSupportSurface = surface;
        m_pickedIsCurrent = pick.isCurrentSurface;
        return nullptr;
    }
    // The same query also reports the part surface it met, so no second pass is needed.
    if (!pick.surfaceHit)
        return nullptr;
    point = pick.surfaceHit->world;
    return pick.surfaceHit;
}
