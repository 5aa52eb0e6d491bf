/*
 * Edits measurements already in the data set: MeasurementSelection takes the selection mode's
 * mouse events and hands them to one MMouseMeasureEdit, which runs a cycle of grab, drag and
 * release. Grabbing leaves the held item in m_grabbed and its grip in m_handle, and the later
 * steps branch on these two. Labels, texts and tags move in the live item during the drag, while a
 * picked end changes only a cloned preview until the release writes it into the item. Reset closes
 * any undo step still open, and both a new grab and a release go through it. The held editor is
 * kept in g_dragging, shared by the editors, which the document's drag query reads.
 */
#include "measure/ui/EditMode.h"

#include <algorithm>
#include <climits>

#include "measure/items/AnnotationTextItem.h"
#include "measure/items/NameTagItem.h"

#include "document/DocumentHooks.h"
#include "measure/Measurements.h"
#include "measure/drawing/AnnotationDrawing.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/ui/AnnotationPage.h"
#include "measure/ui/DistancePage.h"
#include "measure/ui/RealLifeMeasurement.h"
#include "measure/features/CoordinateSystem.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/mouse/selection/SelectMode.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace Measure {

namespace {

// Label moves, follower moves and replaced ends all register under this one kind.
constexpr int32_t kChangedUndoKind = 151;

// The editor whose press holds an item, until its release: one mouse, one drag at a time.
const MMouseMeasureEdit* g_dragging = nullptr;

// A null item passes on a default-built record; without an installed service nothing happens.
void ShowRecord(const RPMeasurement* item)
{
    const ToolingModes::Services& services = ToolingModes::GetServices();
    if (!services.showMeasurement)
        return;
    CorvanCore::MeasureInfo info;
    if (item)
        item->FillMeasureInfo(info);
    services.showMeasurement(info);
}

// Turns the feature's class back into the kind that Hover needs to pick another like it. Null and
// unlisted classes give 0, which GrabAt takes as a refusal.
int32_t KindOf(const IMeasurementFeature* feature)
{
    if (dynamic_cast<const RPMeasurementPoint*>(feature))
        return MMouseMeasureFeatures::KIND_POINT;
    if (dynamic_cast<const RPMeasurementLine*>(feature))
        return MMouseMeasureFeatures::KIND_LINE;
    if (dynamic_cast<const RPMeasurementPlane*>(feature))
        return MMouseMeasureFeatures::KIND_PLANE;
    if (dynamic_cast<const RPMeasurementArc*>(feature))
        return MMouseMeasureFeatures::KIND_ARC;
    if (dynamic_cast<const RPMeasurementCylinder*>(feature))
        return MMouseMeasureFeatures::KIND_CYLINDER;
    if (dynamic_cast<const RPMeasurementSphere*>(feature))
        return MMouseMeasureFeatures::KIND_SPHERE;
    return 0;
}

} // namespace

MMouseMeasureEdit::MMouseMeasureEdit(CWnd* owner) : MMouseMeasureFeatures(owner, MMouseSelect::kCursor) {}

MMouseMeasureEdit::~MMouseMeasureEdit()
{
    // Another editor may be the holder, so only an own entry is cleared. Left behind, it would
    // keep AnyDragInProgress true with no drag to end it.
    if (g_dragging == this)
        g_dragging = nullptr;
}

bool MMouseMeasureEdit::AnyDragInProgress()
{
    // True from a successful grab on, even before the pointer has moved.
    return g_dragging != nullptr;
}

void MMouseMeasureEdit::BeginMoveStep(POINT at)
{
    // A press that has not moved opens no step, so a plain click leaves no undo entry. Once open,
    // the step stays open even if the pointer comes back to where it was pressed.
    if (m_moveStep || (at.x == m_pressedAt.x && at.y == m_pressedAt.y))
        return;
    m_moveStep = std::make_unique<CorvanCore::UndoableActionScope>(kChangedUndoKind);
}

void MMouseMeasureEdit::EndMoveStep()
{
    // Release and Reset both come here during one release; the second call finds no step and does
    // nothing.
    if (!m_moveStep)
        return;
    m_moveStep->End(true);
    m_moveStep.reset();
}

// Makes follower moves undoable after the fact. A drawing point dragged from x 100 to 130 is set
// back to 100, `open` starts the step, and the point then returns to 130 inside it, so undo leads
// to 100.
template <class Open> void MMouseMeasureEdit::RecordFollowers(Open open)
{
    // Nothing is pending when the followers moved inside an open step or there are none; the step
    // is then simply opened.
    if (!m_unrecorded) {
        open();
        return;
    }
    // Cleared first, so that the Reset ending the release does not record the same moves a second
    // time.
    m_unrecorded = false;
    std::vector<std::vector<std::array<int32_t, 2>>> moved;
    moved.reserve(m_followers.size());
    // The drawing objects hold on to these very vectors: only their contents change.
    for (auto& [item, before] : m_followers) {
        moved.push_back(item->screenPoints);
        item->screenPoints.assign(before.begin(), before.end());
    }
    open();
    for (size_t i = 0; i < m_followers.size(); ++i)
        m_followers[i].first->screenPoints.assign(moved[i].begin(), moved[i].end());
}

void MMouseMeasureEdit::MoveFollowers(POINT at)
{
    // The offset counts from the previous move, not from the press: pointer x 10, 14, 12 gives +4
    // and then -2. The 64-bit difference cannot overflow, whatever the two coordinates are.
    const int64_t dx = int64_t(at.x) - m_lastAt.x, dy = int64_t(at.y) - m_lastAt.y;
    if (!dx && !dy)
        return;
    m_lastAt = at;
    CorvanCore::DataSet* set = DataSet();
    // The list is taken once per drag, before the first offset is applied, so the copied points
    // are the places to restore. Without a data set the flag stays false and the next move tries
    // again.
    if (!m_followersTaken && set) {
        m_followersTaken = true;
        for (CorvanCore::IDataItem* candidate : set->GetItems())
            if (auto* m = dynamic_cast<RPMeasurement*>(candidate); m && m->selected && m->GetScreenAnnotation())
                m_followers.emplace_back(m, m->screenPoints);
        // An open move step already covers these moves. Only a picked end drags without one, and
        // then RecordFollowers has to catch up.
        m_unrecorded = !m_moveStep && !m_followers.empty();
    }
    if (m_followers.empty())
        return;
    // Brings the 64-bit offset back into the range Offset is given.
    const auto pixels = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    for (auto& follower : m_followers)
        follower.first->GetScreenAnnotation()->Offset(pixels(dx), pixels(dy));
    ToolingModes::RefreshOverlays();
}

void MMouseMeasureEdit::Reset()
{
    // Whatever moved so far stays moved, undoable as one step.
    EndMoveStep();
    // Reached when an end was being picked but no valid replacement was released: the measurement
    // stays, yet its followers have moved. The step is created in the lambda but held out here, so
    // it is still open while the points are put forward again.
    if (m_unrecorded) {
        std::unique_ptr<CorvanCore::UndoableActionScope> step;
        RecordFollowers([&] { step = std::make_unique<CorvanCore::UndoableActionScope>(kChangedUndoKind); });
        step->End(true);
    }
    m_followers.clear();
    m_followersTaken = false;
    if (m_grabbed)
        if (MAnnotation* drawing = m_grabbed->GetDrawing())
            drawing->SetHandleState(MAnnotation::kNoHandle);
    m_grabbed = nullptr;
    m_handle = MAnnotation::kNoHandle;
    if (g_dragging == this)
        g_dragging = nullptr;
    // The base drops the picked feature and the preview, so whatever a release still needs has to
    // be copied before this.
    MMouseMeasureFeatures::Reset();
}

// Also serves as the test for which kind of drag is running: null means that the item moves,
// anything else that an end is picked again. Grip 0 is the from stub, grip 1 the to stub.
IMeasurementFeature* MMouseMeasureEdit::OldFeature() const
{
    const MAnnotation* drawing = m_grabbed ? m_grabbed->GetDrawing() : nullptr;
    if (!drawing || (m_handle != 0 && m_handle != 1))
        return nullptr;
    return dynamic_cast<IMeasurementFeature*>(m_handle == 0 ? drawing->GetStubFrom() : drawing->GetStubTo());
}

bool MMouseMeasureEdit::PreviewValid() const
{
    // After a missed pick m_features[0] is empty, so this is false and the release leaves the
    // measurement alone.
    const MAnnotation* drawing = m_preview ? m_preview->GetDrawing() : nullptr;
    return drawing && m_features[0] && Measurable(*m_features[0]) && drawing->IsMeasurable();
}

bool MMouseMeasureEdit::Grab(POINT at)
{
    // GrabAt starts with a Reset that clears g_dragging, so the editor can be entered only
    // afterwards, and only if something is held.
    const bool grabbed = GrabAt(at);
    if (grabbed)
        g_dragging = this;
    return grabbed;
}

// Tries the grips of selected measurements first, then their labels, then whole selected drawings
// and attachments; the first hit wins.
bool MMouseMeasureEdit::GrabAt(POINT at)
{
    // Ends a drag whose release never arrived, closing its undo step.
    Reset();
    m_pressedAt = at;
    m_lastAt = at;
    CorvanCore::DataSet* set = DataSet();
    // What the view does not show is not dragged either, however it was selected before.
    if (!set || !AreMeasurementsShown(set->GetDatabase()))
        return false;
    const RPCoordinateSystem view(set->GetViewPoint());
    MPoint grip;
    RPMeasurement* item = HitTestSelected(*set, grip, MPoint(at.x, at.y, 0), view);
    MAnnotation* drawing = item ? item->GetDrawing() : nullptr;
    if (!drawing)
        // The label itself moves like its grip.
        for (CorvanCore::IDataItem* candidate : set->GetItems())
            if (auto* m = dynamic_cast<RPMeasurement*>(candidate);
                m && m->selected && m->GetDrawing() && m->IsShown() &&
                m->GetDrawing()->HitTestLabel(MPoint(at.x, at.y, 0), view, 0)) {
                item = m;
                drawing = m->GetDrawing();
                // The handle is read back from the drawing further down, so a label hit is entered
                // there as grip 2.
                drawing->SetHandleState(2);
                break;
            }
    if (!drawing) {
        // A selected drawing or attachment moves whole, with the others selected.
        for (CorvanCore::IDataItem* candidate : set->GetItems())
            if (auto* m = dynamic_cast<RPMeasurement*>(candidate); m && m->selected && m->GetScreenAnnotation() &&
                                                                     HitTestAnnotation(*m, at.x, at.y)) {
                // This item is selected and has a screen annotation, so MoveFollowers finds it
                // among the others. Grip 2 makes OldFeature null, which lets Drag open a move step
                // for it.
                m_grabbed = m;
                m_handle = 2;
                return true;
            }
        return false;
    }
    m_grabbed = item;
    m_handle = drawing->GetHandleState();
    // A tag's anchor is its part's centre: whatever grip is hit, the tag itself moves.
    if (item->IsNameTag()) {
        m_handle = 2;
        return true;
    }
    if (IMeasurementFeature* old = OldFeature()) {
        // An end whose class has no kind cannot be picked again, so the grab is given up.
        m_kind = KindOf(old);
        if (!m_kind) {
            Reset();
            return false;
        }
        // A distance has a vector for each end; other drawings use only the first entry.
        if (const auto* distance = dynamic_cast<const MMeasurementDistance*>(drawing))
            m_vectors = {distance->GetExtensionVectorFrom(), distance->GetExtensionVectorTo()};
        else
            m_vectors = {drawing->GetExtensionVector(), MPoint()};
        m_preview.reset(item->Clone());
        // The base's DrawOverlay shows no preview in WAIT_FIRST, so the state has to move on for
        // the clone to appear.
        m_state = WAIT_SECOND;
    } else if (m_handle != 2 && m_handle != 3) {
        // The third grips of angles and radii are not dragged here.
        Reset();
        return false;
    }
    ToolingModes::RefreshOverlays();
    return true;
}

bool MMouseMeasureEdit::Drag(POINT at)
{
    if (!m_grabbed)
        return false;
    // A picked end changes the measurement at the release, in a step of its own then;
    // everything else moves now, in the step opened before the first move.
    if (!OldFeature())
        BeginMoveStep(at);
    // BeginMoveStep has to come before MoveFollowers, which looks at m_moveStep to decide whether
    // the followers' moves are still unrecorded.
    DragGrabbed(at);
    MoveFollowers(at);
    return true;
}

void MMouseMeasureEdit::DragGrabbed(POINT at)
{
    CorvanCore::DataSet* set = DataSet();
    MAnnotation* drawing = m_grabbed->GetDrawing();
    // Drawings and attachments move with the followers.
    if (!set || !drawing)
        return;
    const RPCoordinateSystem view(set->GetViewPoint());
    if (m_grabbed->IsNameTag()) {
        // The cast is unchecked and relies on IsNameTag being true for this class alone.
        static_cast<RPAnnotationStlTagName*>(m_grabbed)->MoveTag(at.x, at.y);
        ToolingModes::RefreshOverlays();
        return;
    }
    if (m_handle == 2 || m_handle == 3) {
        // A text held at a screen point goes where the pointer is; one that hangs on its
        // anchor keeps its offset from it.
        if (auto* text = dynamic_cast<RPAnnotationText*>(m_grabbed); text && text->HasFixedPoint()) {
            const MPoint fixed(double(at.x), double(at.y), 0.0);
            text->SetFixedPoint(&fixed);
        }
        drawing->SetHandleState(m_handle);
        drawing->DragLabel(at.x, at.y, view, nullptr);
        ToolingModes::RefreshOverlays();
        return;
    }
    if (!OldFeature())
        return;
    // Each pick starts again from the grabbed measurement as it stands.
    m_preview.reset(m_grabbed->Clone());
    MAnnotation* shown = m_preview ? m_preview->GetDrawing() : nullptr;
    // The drag is the only pick there is: a compact part is made editable for it.
    std::unique_ptr<IMeasurementFeature> picked = Hover(m_kind, at, true);
    // The preview is a fresh clone by now, so a miss shows the original again. Emptying
    // m_features[0] also discards an earlier good pick: a release over empty space changes
    // nothing.
    if (!picked || !shown) {
        // Nothing of the kind under the pointer: the measurement stays as it was.
        m_features[0].reset();
        ToolingModes::RedrawViews();
        return;
    }
    // The previous pick is freed here. The preview that used it has already been replaced by the
    // new clone.
    m_features[0] = std::move(picked);
    auto* stub = dynamic_cast<IMeasurementStub*>(m_features[0].get());
    if (auto* distance = dynamic_cast<MMeasurementDistance*>(shown))
        distance->SetExtensionVectors(m_vectors[0], m_vectors[1]);
    else
        shown->SetExtensionVector(m_vectors[0]);
    // The handle state tells the drawing which end to replace, so it is set before the exchange
    // and cleared only after it.
    shown->SetHandleState(m_handle);
    shown->PrepareFeatureReplacement(stub);
    shown->SetStubAtHandle(stub);
    shown->SetHandleState(MAnnotation::kNoHandle);
    ToolingModes::RedrawViews();
}

void MMouseMeasureEdit::Release(POINT)
{
    // Closes a label's move step before anything else; for a picked end none is open, and its own
    // step follows below.
    EndMoveStep();
    CorvanCore::DataSet* set = DataSet();
    // Fetched before the exchange: once the drawing holds the new stub, OldFeature would return
    // the copy.
    IMeasurementFeature* old = OldFeature();
    MAnnotation* drawing = m_grabbed ? m_grabbed->GetDrawing() : nullptr;
    bool changed = false;
    if (set && old && drawing && PreviewValid()) {
        // The features change membership of the data set: undo must know of it.
        CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
        // The drawings and attachments that went along belong to the same step.
        RecordFollowers([&] { CorvanCore::RegisterUndoableAction(kChangedUndoKind, scope); });
        // The data set gets a clone because m_features[0] keeps owning the pick and destroys it in
        // Reset. The picked item is carried over separately.
        auto* copy = dynamic_cast<IMeasurementFeature*>(
            dynamic_cast<IMeasurementStub*>(m_features[0].get())->CloneFeature());
        copy->pickedItem = m_features[0]->pickedItem;
        ToolingModes::AddToDataSet(copy, *set);
        auto* stub = dynamic_cast<IMeasurementStub*>(copy);
        drawing->SetHandleState(m_handle);
        drawing->PrepareFeatureReplacement(stub);
        drawing->SetStubAtHandle(stub);
        // The item refers to the feature in its list as well as through the drawing. If the list
        // kept the old one, the scan below would count it as still in use.
        for (IMeasurementFeature*& f : m_grabbed->features)
            if (f == old)
                f = copy;
        // Two distances may list the same point; moving the end of one must leave the point for
        // the other. The old feature goes only when no measurement of this data set lists it any
        // more.
        bool shared = false;
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* m = dynamic_cast<RPMeasurement*>(item))
                for (IMeasurementFeature* f : m->features)
                    shared = shared || f == old;
        if (!shared) {
            if (CorvanCore::Database* database = set->GetDatabase())
                database->RemoveItem(old, true);
            else
                set->RemoveItem(old, true);
        }
        scope.End(true);
        changed = true;
    }
    // Comes before Reset, which forgets the item. It runs after a press without a drag too.
    if (m_grabbed)
        ShowRecord(m_grabbed);
    Reset();
    if (set && ResetHandleStates(*set))
        changed = true;
    if (changed)
        ToolingModes::RedrawViews();
}

// The base is initialised first and receives a copy, so moving the callback into m_changed
// afterwards is harmless.
MeasurementSelection::MeasurementSelection(CWnd* owner, std::function<void()> selectionChanged)
    : AnnotationSelection(owner, selectionChanged), m_changed(std::move(selectionChanged)),
      m_editor(std::make_unique<MMouseMeasureEdit>(owner))
{
}

MeasurementSelection::~MeasurementSelection() = default;

bool MeasurementSelection::Press(bool shift, POINT point, const MMTransformMatrix&)
{
    CorvanCore::DataSetView* view = m_editor->GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return false;
    RPMeasurement* shown = nullptr;
    // Selecting comes before grabbing, because Grab considers only selected items. One press can
    // thus select a measurement and start dragging it.
    const bool hit = ClickMeasurements(*set, shift, int32_t(point.x), int32_t(point.y), &shown);
    if (shown)
        ShowRecord(shown);
    if (m_changed)
        m_changed();
    CToolPageMeasureAnnotation::SelectionChanged();
    CToolPageMeasureDistance::SelectionChanged();
    const bool grabbed = m_editor->Grab(point);
    // A grab counts as handled even if the click itself hit nothing.
    return hit || grabbed;
}

bool MeasurementSelection::DragTo(POINT point, const MMTransformMatrix&)
{
    return m_editor->Drag(point);
}

void MeasurementSelection::Release(POINT point)
{
    m_editor->Release(point);
}

void MeasurementSelection::DoubleClick(CorvanCore::DataSet* set, POINT point, const MMTransformMatrix& view)
{
    // The record's kinds 1 to 4: distance, radius, angle, bounding box.
    constexpr int32_t kFirstRealLifeKind = 1, kLastRealLifeKind = 4;
    if (RPMeasurement* item = set ? MeasurementAt(*set, int32_t(point.x), int32_t(point.y)) : nullptr) {
        CorvanCore::MeasureInfo info;
        item->FillMeasureInfo(info);
        if (info.kind >= kFirstRealLifeKind && info.kind <= kLastRealLifeKind) {
            // Anything still held is let go first, so that no open drag step or blocked undo
            // outlasts the double click.
            m_editor->Reset();
            MeasurementsRealLifeController::GetInstance().Open(item);
            return;
        }
    }
    AnnotationSelection::DoubleClick(set, point, view);
}

void MeasurementSelection::DeselectAll(CorvanCore::DataSet* set)
{
    // The base clears the selection first; the pages' buttons are then updated from the result.
    AnnotationSelection::DeselectAll(set);
    CToolPageMeasureAnnotation::SelectionChanged();
    CToolPageMeasureDistance::SelectionChanged();
}

void MeasurementSelection::Reset()
{
    m_editor->Reset();
}

void MeasurementSelection::Draw(CorvanCore::IRenderingContext* context)
{
    m_editor->DrawOverlay(context);
}

void RegisterMeasurementSelection(bool install, std::function<void()> selectionChanged)
{
    // An undo run while an item is held would act on the drag's unfinished step, and could
    // take away the very item the pointer still moves.
    DocumentHooks::GetDragInProgress() = install ? DocumentHooks::DragInProgressQuery(&MMouseMeasureEdit::AnyDragInProgress)
                                                 : DocumentHooks::DragInProgressQuery();
    if (!install) {
        SelectionMeasurementsFactory() = nullptr;
        return;
    }
    // The callback is captured by value, so each selection made later gets its own copy and does
    // not depend on this call's arguments.
    SelectionMeasurementsFactory() = [changed = std::move(selectionChanged)](CWnd* owner) {
        return std::make_unique<MeasurementSelection>(owner, changed);
    };
}

} // namespace Measure
