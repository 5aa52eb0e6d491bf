#pragma once
// The 2D editor's changes of the tooling's holes, sweeps and operations as undo steps. A step
// keeps copies of the features and the operations as they were before the change and, from
// its first undo, as they were after it; undo and redo put one or the other back. A body a
// feature has stays with it (the same feature, known by its identifier). Building, rebuilding
// or taking away bodies is a step that also keeps which parts the scene holds: undo takes the
// new bodies out of the scene and off their features and puts the old ones back on theirs,
// redo the other way round, always the same parts. A hole being moved keeps its body in the
// scene until it goes down; a move that moves it is a body step that keeps the old body.
#include <functional>
#include <memory>
#include <vector>

#include "tooling/design/editor2d/HoleEditing.h"

class MToolingFeature;
class MToolingGlobal;
namespace CorvanCore {
class Part;
class ViewPoint;
} // namespace CorvanCore

namespace ToolingEditor2D {

struct EditorSnapshot;

// The tooling's features (without their bodies) and operations as they are now.
std::shared_ptr<const EditorSnapshot> TakeEditorSnapshot(const MToolingGlobal& tooling);
// The features and operations of the snapshot in place of the tooling's; each body goes to the
// snapshot's feature that the feature holding it was taken from, the others are deleted.
// With `bodiesAsRecorded` (the scene's parts already put back as they were when the snapshot
// was taken) each feature instead gets the body it had then, while the scene still holds it,
// and the bodies the scene keeps are never deleted.
void RestoreEditorSnapshot(MToolingGlobal& tooling, const EditorSnapshot& snapshot, bool bodiesAsRecorded = false);

// Runs `change` as one undo step of the operation manager; the change answers whether it
// changed anything (no step otherwise). `before`, when given, is the state the step goes back
// to (taken when a change began earlier, as a hole's move). Without a manager the change
// still runs. The editor showing the tooling is cleared and refilled after undo and redo.
bool RunEditorStep(MToolingGlobal& tooling, const std::function<bool()>& change,
                   std::shared_ptr<const EditorSnapshot> before = {});
// As RunEditorStep for a change that builds features' bodies into the scene: the step also
// keeps which parts the scene's data sets hold, so undo takes the bodies out (kept for redo,
// which puts the same parts back on their features).
bool RunEditorBodyStep(MToolingGlobal& tooling, const std::function<bool()>& change,
                       std::shared_ptr<const EditorSnapshot> before = {});

// Inside a body step: the feature lets go of its body, which leaves the scene but stays in
// the scene's registry, so that undo puts the same part back on the feature. Without an
// operation manager nothing could bring it back, and the body is deleted.
void TakeBodyOutForUndo(MToolingFeature& feature);

// Runs `change`, which takes `removed` out of the tooling (deleted or replaced), as one step
// (`before` as for RunEditorStep). A body the feature has first leaves the scene kept for
// undo, so that undo gives the feature back with that same body.
bool RunRemovalStep(MToolingGlobal& tooling, MToolingFeature& removed, const std::function<bool()>& change,
                    std::shared_ptr<const EditorSnapshot> before = {});

// A hole picked up to be moved: out of the tooling's lists, with what it goes down with
// again: its operations, its identity and its body, which stays in the scene meanwhile.
struct HoleMove {
    std::unique_ptr<MHole> hole;
    std::vector<RememberedOperation> remembered;
    // The tooling's objects before the pick-up: the move's step goes back there.
    std::shared_ptr<const EditorSnapshot> before;
    vis::UidValue uid;
    CorvanCore::Part* body = nullptr;
};
void PickUpHole(MToolingGlobal& tooling, MHole& hole, HoleMove& move);
// The hole down at `at` with its operations and identity; the move is empty afterwards.
// Moved, it is no longer where its body is: the body leaves the scene, kept for undo (call
// inside RunHoleMoveStep). Put back where it was (`moved` false), it keeps its body.
MHole* PutHoleDown(MToolingGlobal& tooling, HoleMove& move, const CorvanCore::ViewPoint& view, ToolingPoint3 at,
                   bool moved);
// Runs `change`, which puts the hole down moved, as one step back to before the pick-up; a
// body step when the hole has a body.
bool RunHoleMoveStep(MToolingGlobal& tooling, const HoleMove& move, const std::function<bool()>& change);

} // namespace ToolingEditor2D
