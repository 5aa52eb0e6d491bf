/*
 * Turns left-button presses into click or rubber-band selections and right clicks into a context
 * menu for what was pointed at. The press sets the anchor and an empty band, moves stretch the
 * band, and the release treats a band of no extent as a click before SelectInRect gathers the hits
 * and applies them. SelectInRect takes its mode from m_isClick and m_replaceSelection, so a caller
 * must set both first. An optional measurement helper sees the mouse input before the selection
 * does, and a press it takes is marked in g_pressTaken, which all instances of the mode share.
 */
#include "ui/mouse/selection/SelectMode.h"

#include <algorithm>

#include "document/DocumentHooks.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/Picker.h"

using CorvanCore::IDataItem;
using CorvanCore::Part;

namespace {

// A press the inner measurement mode took (or one made in the slice preview): its release
// never selects.
bool g_pressTaken = false;

// The items of the last replacing selection, in order: the same selection again is not
// logged again.
std::vector<CorvanCore::ISelectable*>& LastSelection()
{
    // The pointers are only compared, never followed, so entries may outlive their items.
    static std::vector<CorvanCore::ISelectable*> last;
    return last;
}

// Shift or Control adds to the selection; without them it is replaced.
bool Replacing(UINT flags)
{
    return !(flags & (MK_SHIFT | MK_CONTROL));
}

int32_t ActiveModule()
{
    return DocumentHooks::GetApplicationHost().GetActiveModuleNumber();
}

CorvanCore::ISelectable* Selectable(IDataItem* item)
{
    return dynamic_cast<CorvanCore::ISelectable*>(item);
}

// An item that has no notion of visibility counts as shown.
bool IsShown(IDataItem* item)
{
    const auto* visible = dynamic_cast<CorvanCore::IVisible*>(item);
    return !visible || visible->IsVisible();
}

// The item's box in model coordinates, when it has one.
bool BoxOf(IDataItem* item, CorvanCore::IntegerBox& box)
{
    auto* boxed = dynamic_cast<CorvanCore::IBoundingBox*>(item);
    if (!boxed)
        return false;
    boxed->GetBoundingBox(box, false, MMTransformMatrix());
    return box.IsNonEmpty();
}

// Accepts null, and leaves an item alone that is already in the wanted state, so that it is not
// set again for nothing.
void Select(CorvanCore::ISelectable* item, bool selected)
{
    if (item && item->IsSelected() != selected)
        item->SetSelected(selected);
}

void LogSelection()
{
    if (ActiveModule() != 3)
        CorvanCore::OperationFake::LogExtendedInfo(MMouseSelect::kLogText);
}

using PartsAndSubParts = CorvanCore::QueryDepthOr<CorvanCore::IPickable,
                                                  CorvanCore::QueryDepthType<CorvanCore::IPickable, Part>,
                                                  CorvanCore::QueryDepthType<CorvanCore::IPickable, CorvanCore::SubPart>>;

} // namespace

// The maker has to be set before a mode is constructed, because the constructor is where it is
// used. Without one m_measurements stays null, which each use tests for.
SelectionMeasurementsMaker& SelectionMeasurementsFactory()
{
    static SelectionMeasurementsMaker maker;
    return maker;
}

MMouseSelect::MMouseSelect(CWnd* owner) : MMOUSE(owner, kCursor)
{
    if (const SelectionMeasurementsMaker& maker = SelectionMeasurementsFactory())
        m_measurements = maker(owner);
    SetEnabled(true);
}

MMouseSelect::~MMouseSelect() = default;

// A list that outlived its items could match new ones at the same addresses and keep a real change
// of selection out of the log.
void MMouseSelect::ForgetLastSelection()
{
    LastSelection().clear();
    g_pressTaken = false;
}

CorvanCore::DataSet* MMouseSelect::DataSet() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    return view ? view->GetDataSet() : nullptr;
}

// Falls back to a default matrix without a view or data set, so callers need no test of their own.
MMTransformMatrix MMouseSelect::ViewTransformation() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    return view && view->GetDataSet() ? view->GetViewTransformation() : MMTransformMatrix();
}

void MMouseSelect::OnLButtonDown(UINT flags, POINT point)
{
    m_pressed = true;
    const bool grabbed =
        m_measurements && m_measurements->Press(m_shiftGrabsMeasurement && (flags & MK_SHIFT), point, ViewTransformation());
    if (grabbed || ActiveModule() == 1) {
        // The release must never count as a click.
        g_pressTaken = true;
        // Moving the left side makes an empty band one pixel wide: 0 to 0 becomes -1 to 0, which
        // fails the click test of equal sides.
        --m_band.left;
        --m_anchor.x;
    } else {
        g_pressTaken = false;
        m_band = RECT{point.x, point.y, point.x, point.y};
        m_anchor = point;
        // A negative left side marks that no measurement drag has stored its rectangle yet.
        m_annotationDragRect.left = -1;
        m_replaceSelection = Replacing(flags);
        m_isClick = true;
    }
    SetModeState(0);
    // With the capture, moves and the release still arrive when the pointer leaves the window
    // during the drag; OnLButtonUp gives it back.
    if (CWnd* owner = GetOwner(); owner && owner->GetSafeHwnd())
        ::SetCapture(owner->GetSafeHwnd());
}

void MMouseSelect::OnMove(UINT flags, POINT point)
{
    if (!(flags & MK_LBUTTON))
        return;
    // A measurement being dragged uses up the move, so no selection band grows beside it.
    if (m_measurements && m_measurements->DragTo(point, ViewTransformation())) {
        m_annotationDragRect = m_band;
        return;
    }
    const int32_t controller = DocumentHooks::GetApplicationHost().GetInteractionControllerKind();
    if (!m_pressed || (controller >= 0 && controller != 2))
        return;
    // The sides are ordered whichever way the drag goes: from anchor (100,80) to (40,120) the band
    // is left 40, top 80, right 100, bottom 120. The hit test relies on this order.
    m_band = RECT{std::min(m_anchor.x, point.x), std::min(m_anchor.y, point.y), std::max(m_anchor.x, point.x),
                  std::max(m_anchor.y, point.y)};
    SetModeState(GetModeState() | 1);
    InvalidateOwnerView();
    m_replaceSelection = Replacing(flags);
}

// Collapses a band that is small both ways onto the anchor, so that a slightly shaky click still
// ends as one. With 5 pixels a band of 3 by 4 collapses, while one of 3 by 20 stays.
void MMouseSelect::DropSmallBand(int pixels)
{
    if (m_band.right - m_band.left < pixels && m_band.bottom - m_band.top < pixels)
        m_band = RECT{m_anchor.x, m_anchor.y, m_anchor.x, m_anchor.y};
}

void MMouseSelect::OnLButtonUp(UINT flags, POINT point)
{
    SetModeState(0);
    // A release whose press did not come here has no band of its own to apply.
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_measurements)
        m_measurements->Release(point);
    ::ReleaseCapture();
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    // Tested only now, since the helper's release and the end of the capture are due for a taken
    // press as well.
    if (g_pressTaken)
        return;
    // Goes by the final extent, so a drag that returns to its anchor also counts as a click.
    m_isClick = m_band.left == m_band.right && m_band.top == m_band.bottom;
    if (m_isClick)
        m_anchor = POINT{m_band.left, m_band.top};
    // The keys held at the release decide, not those at the press.
    m_replaceSelection = Replacing(flags);
    if (SelectInRect(m_band))
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

// Tests the centres of the items' boxes in window space, not their outlines. The data set must
// exist: it is used here without a test, and both callers check it first.
void MMouseSelect::CollectHits(const RECT& band, bool click, std::vector<CorvanCore::ISelectable*>& hits)
{
    CorvanCore::DataSet* set = DataSet();
    const MMTransformMatrix view = ViewTransformation();
    CorvanCore::ISelectable* nearest = nullptr;
    double nearestDepth = 0;
    for (IDataItem* item : set->GetItems()) {
        CorvanCore::ISelectable* selectable = Selectable(item);
        CorvanCore::IntegerBox box;
        // A band that adds passes over items already selected. A click keeps them, so that the
        // right button can find a selected item.
        if (!selectable || !IsShown(item) || (!click && !m_replaceSelection && selectable->IsSelected()) ||
            !BoxOf(item, box))
            continue;
        // The box holds its low and high bounds in pairs for x, y and z. Converting to double
        // before adding keeps large coordinates from overflowing the integer sum.
        const MMPoint3d<double> centre{(double(box[0]) + box[1]) / 2, (double(box[2]) + box[3]) / 2,
                                       (double(box[4]) + box[5]) / 2};
        MMPoint3d<double> at;
        view.Transform(at, centre, false);
        if (click) {
            const double dx = at.x - band.left, dy = at.y - band.top;
            // Depth grows towards the viewer: the nearest candidate has the largest.
            if (dx * dx + dy * dy < kClickRadiusSquared && (!nearest || at.z > nearestDepth)) {
                nearest = selectable;
                nearestDepth = at.z;
            }
        } else if (at.x >= band.left && at.x < band.right && at.y >= band.top && at.y < band.bottom) {
            // The band includes its left and top sides but not the right and bottom ones: from 10
            // to 20 a centre at 10 is in and one at 20 is out.
            hits.push_back(selectable);
        }
    }
    if (!click)
        return;
    // A centre within the click radius wins over any surface under the pointer, even one that lies
    // in front of it.
    if (nearest) {
        hits.push_back(nearest);
        return;
    }
    // No centre near the click: what the ray meets first decides.
    MSPicker picker(set, new ProviderByPredicate<PartsAndSubParts>(set));
    // View and cursor define the ray, so both have to be set before the surfaces are picked. The
    // provider offers parts and sub-parts only; other items are reached by their centres.
    picker.SetView(view);
    picker.SetCursor(band.left, band.top);
    picker.PickSurfaces();
    if (MSPicker::MIntersection* best = picker.FindBest(MSPicker::KIND_SURFACE))
        if (auto* item = dynamic_cast<CorvanCore::ISelectable*>(best->item))
            hits.push_back(item);
}

// Returns whether the views need a redraw. It is false when there is no data set, when there is
// too little to choose among, or when an adding selection finds nothing new.
bool MMouseSelect::SelectInRect(const RECT& band)
{
    CorvanCore::DataSet* set = DataSet();
    if (!set)
        return false;
    CorvanCore::Database* database = set->GetDatabase();
    std::unique_ptr<ScopedNotificationSuspend> quiet;
    // Lasts until the function returns, so the many single changes below happen while
    // notifications are suspended.
    if (database && database->GetNotificationProxy())
        quiet = std::make_unique<ScopedNotificationSuspend>(*database->GetNotificationProxy());

    // A lone boxed item is never chosen by clicks or bands, unless it is a part that holds
    // sub-parts to choose among.
    std::vector<IDataItem*> boxed;
    for (IDataItem* item : set->GetItems()) {
        CorvanCore::IntegerBox box;
        if (Selectable(item) && BoxOf(item, box))
            boxed.push_back(item);
    }
    const auto* firstPart = boxed.empty() ? nullptr : dynamic_cast<const Part*>(boxed.front());
    if (boxed.size() < 2 && !(firstPart && firstPart->HasSubPartData()))
        return false;

    // Gathered before anything is deselected, because the filter for adding looks at the present
    // state.
    std::vector<CorvanCore::ISelectable*> hits;
    CollectHits(band, m_isClick, hits);
    std::vector<CorvanCore::ISelectable*> parts, others;
    for (CorvanCore::ISelectable* hit : hits)
        (dynamic_cast<Part*>(hit) ? parts : others).push_back(hit);

    if (m_replaceSelection) {
        std::vector<CorvanCore::ISelectable*>& last = LastSelection();
        // Compares the order too, so the same items hit in another order are logged as a new
        // selection.
        const bool same = last == hits;
        last = hits;
        if (!same)
            LogSelection();
        if (database)
            for (Part* part : CorvanCore::DatabaseQuery<Part>(database)) {
                // Sub-parts are reached through their part: the root first, then those below it.
                // The walk covers the parts of the whole database, while the loop after it clears
                // the items of this data set.
                if (!part->HasSubPartData())
                    continue;
                CorvanCore::SubPart* root = part->GetSubPart();
                Select(root, false);
                CorvanCore::SubPartsQuery<> below{root};
                for (auto it = CorvanCore::SubPartPreorderQuery<>::begin(below);
                     it != CorvanCore::SubPartPreorderQuery<>::end(below); ++it)
                    Select(*it, false);
            }
        for (IDataItem* item : set->GetItems())
            Select(Selectable(item), false);
    }

    // Sorting brings equal pointers together, which std::unique needs to drop duplicates. Parts
    // are therefore selected in address order, ahead of the other items, which keep the order of
    // the hits.
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    bool added = false;
    for (const std::vector<CorvanCore::ISelectable*>* list : {&parts, &others})
        for (CorvanCore::ISelectable* selectable : *list) {
            if (selectable->IsSelected())
                continue;
            // An adding selection is logged once, just before its first real change; a replacing
            // one was dealt with above.
            if (!m_replaceSelection && !added)
                LogSelection();
            added = true;
            selectable->SetSelected(true);
        }
    // Replacing reports a change even without hits: a click on empty space has just cleared the
    // selection.
    return m_replaceSelection || added;
}

void MMouseSelect::OnLButtonDblClk(UINT, POINT point)
{
    if (m_measurements)
        if (CorvanCore::DataSet* set = DataSet())
            m_measurements->DoubleClick(set, point, ViewTransformation());
}

// Picks as a click does, but leaves the selection alone when the item under the pointer already
// belongs to it, so the menu can serve several items.
void MMouseSelect::OnRButtonUp(UINT, POINT point)
{
    CWnd* owner = GetOwner();
    if (!owner || !owner->GetSafeHwnd())
        return;
    // The menu holds the commands for the selection. Over an item the selection takes it
    // when it is not part of it yet, so that they work on what was pointed at; over empty
    // space with nothing selected they could do nothing, and the view's own menu comes.
    std::vector<CorvanCore::ISelectable*> hits;
    CorvanCore::DataSet* set = DataSet();
    if (set)
        CollectHits(RECT{point.x, point.y, point.x, point.y}, true, hits);
    if (hits.empty()) {
        const bool anySelected =
            set && std::any_of(set->GetItems().begin(), set->GetItems().end(), [](IDataItem* item) {
                const CorvanCore::ISelectable* selectable = Selectable(item);
                return selectable && selectable->IsSelected();
            });
        if (anySelected)
            DocumentHooks::GetCommandHost().ShowSelectionContextMenu(owner->GetSafeHwnd(), point.x, point.y);
        else
            DocumentHooks::GetCommandHost().ShowViewContextMenu(owner->GetSafeHwnd(), point.x, point.y);
        return;
    }
    if (!hits.front()->IsSelected()) {
        // SelectInRect reads these two members, so they are set for a replacing click and put back
        // afterwards, leaving the left button's state as it was.
        const bool replacing = m_replaceSelection, click = m_isClick;
        m_replaceSelection = true;
        m_isClick = true;
        if (SelectInRect(RECT{point.x, point.y, point.x, point.y}))
            DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
        m_replaceSelection = replacing;
        m_isClick = click;
        // A lone part is not chosen by clicks: it is taken here all the same.
        if (!hits.front()->IsSelected())
            hits.front()->SetSelected(true);
    }
    DocumentHooks::GetCommandHost().ShowSelectionContextMenu(owner->GetSafeHwnd(), point.x, point.y);
}

void MMouseSelect::OnCancel()
{
    Notification escape(1);
    Notify(&escape);
    if (m_measurements)
        if (CorvanCore::DataSet* set = DataSet())
            m_measurements->DeselectAll(set);
}

void MMouseSelect::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    // The bit is set by a move that stretches the band and cleared at press and release, so a
    // plain click never flashes a frame.
    if ((GetModeState() & 1) && dc) {
        CBrush yellow(RGB(255, 255, 0));
        ::FrameRect(dc->GetSafeHdc(), &m_band, static_cast<HBRUSH>(yellow));
    }
    if (m_measurements)
        m_measurements->Draw(context);
}

// Empties the band and the anchor and marks the measurement rectangle as unused, again by a left
// side of -1.
void MMouseSelect::ResetSelectionState()
{
    m_anchor = POINT{0, 0};
    m_band = RECT{0, 0, 0, 0};
    m_annotationDragRect = RECT{-1, 0, 0, 0};
    if (m_measurements)
        m_measurements->Reset();
}
