/*
 * Makes changes to the editor's features undoable by recording the whole feature and operation
 * lists before and after a change and rebuilding them from the record on undo or redo. Steps that
 * add or remove bodies also record the scene's structure, which is restored before the features so
 * that they can take their bodies back. A hole move spans two calls: picking up takes the before
 * snapshot and detaches the hole, and putting down rebuilds it, with that early snapshot handed to
 * the step.
 */
#include "tooling/design/editor2d/EditorUndo.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/strings/LoadResourceText.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/Operation.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/SceneRecord.h"
#include "tooling/design/editor2d/ToolingEdit2D.h"
#include "tooling/design/pages/FeaturesPage.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/objects/Holes.h"

namespace ToolingEditor2D {

// Restoring creates new feature objects, so operations refer to features by index and bodies by
// undo reference; a pointer to a recorded feature would dangle.
struct EditorSnapshot {
    struct Feature {
        std::unique_ptr<MToolingFeature> copy;
        // Matches a copy with the live feature it replaces when the body has to be carried over.
        vis::UidValue uid;
        // The body the feature had in the scene's registry (0: none).
        CorvanCore::UndoReference body = 0;
    };
    // An operation's features by their place in the list (-1: none).
    struct Operation {
        // Kept as a plain pointer: the snapshot neither copies nor owns the target.
        MToolingStlData* target = nullptr;
        ptrdiff_t tool = -1, extra = -1;
        MToolingOperand* otherExtra = nullptr;
        int16_t valueA = 0, valueB = 0, valueC = 0, kind = 0;
    };
    std::vector<Feature> features;
    std::vector<Operation> operations;
};

namespace {

constexpr int32_t kEditorStepKind = 1021;
constexpr uint32_t kEditorStepName = 34791;

// A copy with everything the editor shows of the feature, but never its body.
std::unique_ptr<MToolingFeature> CopyFeature(const MToolingFeature& feature)
{
    std::unique_ptr<MToolingFeature> copy;
    if (const auto* hole = dynamic_cast<const MHole*>(&feature))
        copy = hole->Clone();
    else if (const auto* sweep = dynamic_cast<const MToolingSweep*>(&feature))
        copy = std::make_unique<MToolingSweep>(*sweep);
    // Features other than holes and sweeps give null and TakeEditorSnapshot skips them, so the
    // copies in a snapshot can themselves be copied again on restore without a test.
    if (!copy)
        return nullptr;
    copy->name = feature.name;
    copy->visible = feature.visible;
    copy->outline = feature.outline;
    copy->viewOutline = feature.viewOutline;
    copy->boxMin = feature.boxMin;
    copy->boxMax = feature.boxMax;
    // Selection is not part of the record: a feature selected at the snapshot comes back
    // unselected.
    copy->SetSelected(false);
    return copy;
}

// One undo step, holding complete states rather than differences. It refers to the MToolingGlobal
// without owning it, so that object must outlive the step.
class OperationEditorObjects : public CorvanCore::IOperation {
public:
    OperationEditorObjects(MToolingGlobal& tooling, std::function<bool()> change,
                           std::shared_ptr<const EditorSnapshot> before, bool withBodies)
        : m_tooling(tooling), m_change(std::move(change)), m_before(std::move(before)), m_withBodies(withBodies)
    {
    }
    int32_t GetKind() override { return kEditorStepKind; }
    void GetName(std::wstring& name) override { name = LoadResourceText(kEditorStepName); }
    CorvanCore::IUndoProvider* GetUndoProvider() override { return &m_provider; }
    bool SaveStateBefore() override
    {
        // A caller whose change began earlier, such as a hole already picked up, passes its own
        // snapshot; one taken now would miss the hole.
        if (!m_before)
            m_before = TakeEditorSnapshot(m_tooling);
        // Recorded now even when the feature snapshot is older, so a body must still be in the
        // scene when the step starts and leave it only inside the change.
        if (m_withBodies)
            m_sceneBefore = ToolingDesign::SceneStructure();
        return true;
    }
    bool _DoOperation() override { return m_change(); }
    bool SaveStateAfter() override
    {
        // Comes before the snapshot so that whatever the view settles is included in the after
        // state.
        if (auto* view = dynamic_cast<CToolingEdit2DView*>(m_tooling.editView))
            view->SettleForUndo();
        m_after = TakeEditorSnapshot(m_tooling);
        if (m_withBodies)
            m_sceneAfter = ToolingDesign::SceneStructure();
        return true;
    }
    bool RestoreStateBefore() override { return Restore(m_before, m_sceneBefore); }
    bool RestoreStateAfter() override { return Restore(m_after, m_sceneAfter); }

private:
    bool Restore(const std::shared_ptr<const EditorSnapshot>& snapshot, const std::vector<unsigned char>& scene)
    {
        if (!snapshot)
            return false;
        // The bodies come or go with the scene first, so that each feature can take the
        // one it had.
        const bool ok = !m_withBodies || ToolingDesign::RestoreSceneStructure(scene);
        // If the scene could not be restored, the features still are, but they take over live
        // bodies by UID instead of the recorded ones, and the step reports failure.
        RestoreEditorSnapshot(m_tooling, *snapshot, m_withBodies && ok);
        return ok;
    }

    MToolingGlobal& m_tooling;
    std::function<bool()> m_change;
    std::shared_ptr<const EditorSnapshot> m_before, m_after;
    bool m_withBodies;
    std::vector<unsigned char> m_sceneBefore, m_sceneAfter;
    CorvanCore::IUndoProviderImpl<1> m_provider;
};

} // namespace

std::shared_ptr<const EditorSnapshot> TakeEditorSnapshot(const MToolingGlobal& tooling)
{
    auto snapshot = std::make_shared<EditorSnapshot>();
    std::map<const MToolingOperand*, ptrdiff_t> place;
    for (const auto& feature : tooling.features) {
        std::unique_ptr<MToolingFeature> copy = feature ? CopyFeature(*feature) : nullptr;
        if (!copy)
            continue;
        // The index counts recorded copies, not list positions: with a hole, an empty entry and a
        // sweep, the sweep gets 1.
        place[feature.get()] = ptrdiff_t(snapshot->features.size());
        const CorvanCore::Part* body = feature->part;
        snapshot->features.push_back(
            {std::move(copy), feature->GetUID(), ToolingDesign::ReferenceOf(body)});
    }
    for (const auto& op : tooling.operations) {
        if (!op)
            continue;
        EditorSnapshot::Operation o;
        o.target = op->target;
        // An operation whose tool was not recorded is left out, so a recorded tool index is never
        // -1.
        const auto tool = place.find(op->tool);
        if (tool == place.end())
            continue;
        o.tool = tool->second;
        // An extra operand among the recorded features is kept by index, since its object will be
        // replaced; one from elsewhere keeps its pointer.
        if (op->extra) {
            const auto extra = place.find(op->extra);
            if (extra != place.end())
                o.extra = extra->second;
            else
                o.otherExtra = op->extra;
        }
        o.valueA = op->valueA, o.valueB = op->valueB, o.valueC = op->valueC, o.kind = op->kind;
        snapshot->operations.push_back(o);
    }
    return snapshot;
}

void RestoreEditorSnapshot(MToolingGlobal& tooling, const EditorSnapshot& snapshot, bool bodiesAsRecorded)
{
    // Nothing of the editor's may point at the features that go.
    if (tooling.editView)
        tooling.editView->ClearEditorState();
    // These pointers are valid only until the feature list is cleared below, so bodies must be
    // taken over before that.
    std::map<std::pair<uint32_t, uint32_t>, MToolingFeature*> live;
    for (const auto& feature : tooling.features) {
        if (!feature)
            continue;
        live[{feature->PeekUID().first, feature->PeekUID().second}] = feature.get();
        // The scene's registry keeps these bodies, in the scene or for redo: the features
        // going must not delete them.
        if (bodiesAsRecorded && feature->part && feature->part->GetRegistry())
            feature->part = nullptr;
    }
    std::vector<std::unique_ptr<MToolingFeature>> features;
    for (const EditorSnapshot::Feature& f : snapshot.features) {
        features.push_back(CopyFeature(*f.copy));
        if (bodiesAsRecorded) {
            // The visibility comes from the body as the restored scene has it, not from the copy.
            if (CorvanCore::Part* body = ToolingDesign::LivePart(f.body)) {
                features.back()->part = body;
                features.back()->visible = body->IsVisible() ? 1 : 0;
                continue;
            }
        }
        // Reached for plain steps, or when no recorded body is live. Exchanging the pointer leaves
        // the old feature without a body, so its destruction cannot take the body along.
        const auto same = live.find({f.uid.first, f.uid.second});
        if (same != live.end() && same->second->part) {
            features.back()->part = std::exchange(same->second->part, nullptr);
            features.back()->visible = same->second->visible;
        }
    }
    // Operations point at features, so they go first.
    tooling.operations.clear();
    tooling.features.clear();
    for (size_t i = 0; i < features.size(); ++i) {
        // The recorded UID goes onto the new object because the next undo or redo matches features
        // by it.
        features[i]->SetUID(snapshot.features[i].uid);
        tooling.features.push_back(std::move(features[i]));
    }
    // The rebuilt list has one feature for each recorded one in the same order, so the indices fit
    // directly.
    for (const EditorSnapshot::Operation& o : snapshot.operations) {
        auto op = std::make_unique<MToolingOperation>(o.target, tooling.features[size_t(o.tool)].get(), o.kind);
        op->extra = o.extra >= 0 ? tooling.features[size_t(o.extra)].get() : o.otherExtra;
        op->valueA = o.valueA, op->valueB = o.valueB, op->valueC = o.valueC;
        tooling.operations.push_back(std::move(op));
    }
    if (auto* view = dynamic_cast<CToolingEdit2DView*>(tooling.editView))
        view->ContentRestored();
    else if (ToolingDesign::CToolPageMouldFeatures* page = ToolingDesign::CToolPageMouldFeatures::Instance();
             page && page->Tooling() == &tooling)
        page->FillFeatureList();
}

bool RunEditorStep(MToolingGlobal& tooling, const std::function<bool()>& change,
                   std::shared_ptr<const EditorSnapshot> before)
{
    // Without an operation manager the change still runs, but nothing is recorded for undo.
    if (!GetGlobalOperationManager())
        return change();
    std::unique_ptr<CorvanCore::IOperation> operation =
        std::make_unique<OperationEditorObjects>(tooling, change, std::move(before), false);
    return ExecuteOperation(operation);
}

bool RunEditorBodyStep(MToolingGlobal& tooling, const std::function<bool()>& change,
                       std::shared_ptr<const EditorSnapshot> before)
{
    if (!GetGlobalOperationManager())
        return change();
    std::unique_ptr<CorvanCore::IOperation> operation =
        std::make_unique<OperationEditorObjects>(tooling, change, std::move(before), true);
    return ExecuteOperation(operation);
}

// Removes a feature's body from the scene while keeping the object for undo. Where undo cannot
// hold it, for want of a manager, database or registry, the body is deleted through the feature
// instead.
void TakeBodyOutForUndo(MToolingFeature& feature)
{
    CorvanCore::Part* body = feature.part;
    CorvanCore::DataSet* set = body ? body->GetDataSet() : nullptr;
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    if (!GetGlobalOperationManager() || !database || !body->GetRegistry()) {
        feature.DeletePart();
        return;
    }
    feature.part = nullptr;
    database->RemoveItem(body, false);
}

bool RunRemovalStep(MToolingGlobal& tooling, MToolingFeature& removed, const std::function<bool()>& change,
                    std::shared_ptr<const EditorSnapshot> before)
{
    const bool held = std::any_of(tooling.features.begin(), tooling.features.end(),
                                  [&](const auto& f) { return f.get() == &removed; });
    // A feature outside the list is in no snapshot, and one without a body leaves the scene alone,
    // so the plain step is enough.
    if (!held || !removed.part)
        return RunEditorStep(tooling, change, std::move(before));
    // The body is taken out inside the change, after the scene structure was recorded, so the
    // before state still contains it.
    return RunEditorBodyStep(
        tooling,
        [&] {
            TakeBodyOutForUndo(removed);
            return change();
        },
        std::move(before));
}

} // namespace ToolingEditor2D

namespace ToolingEditor2D {

void PickUpHole(MToolingGlobal& tooling, MHole& hole, HoleMove& move)
{
    // The snapshot and the remembered operations must be taken while the hole is still in the
    // list. After this call the caller's reference to the hole must not be used.
    move.before = TakeEditorSnapshot(tooling);
    move.remembered = RememberOperations(tooling, &hole);
    move.hole = hole.Clone();
    move.hole->name = hole.name;
    move.uid = hole.GetUID();
    // The hole goes without deleting its body: undo of the move must find it again.
    move.body = std::exchange(hole.part, nullptr);
    DeleteEditorFeature(tooling, &hole);
}

MHole* PutHoleDown(MToolingGlobal& tooling, HoleMove& move, const CorvanCore::ViewPoint& view, ToolingPoint3 at,
                   bool moved)
{
    if (!move.hole)
        return nullptr;
    MHole* hole = AddEditorHole(tooling, *move.hole, view, at, move.hole->side, true);
    // The new object takes the old UID and operations, so it stands in for the hole that was
    // picked up.
    hole->SetUID(move.uid);
    RelinkOperations(tooling, move.remembered, hole);
    hole->part = std::exchange(move.body, nullptr);
    // The body was made for the old position, so a real move takes it out of the scene; a hole put
    // back where it was keeps it.
    if (moved && hole->part)
        TakeBodyOutForUndo(*hole);
    // Emptying the move makes a second call return null.
    move = HoleMove();
    return hole;
}

bool RunHoleMoveStep(MToolingGlobal& tooling, const HoleMove& move, const std::function<bool()>& change)
{
    // Decided before the change runs, since putting the hole down empties the move. The step
    // receives its own share of the snapshot and keeps it alive.
    if (move.body)
        return RunEditorBodyStep(tooling, change, move.before);
    return RunEditorStep(tooling, change, move.before);
}

} // namespace ToolingEditor2D
