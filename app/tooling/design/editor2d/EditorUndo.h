#pragma once
// The 2D editor's changes of the tooling's holes, sweeps and operations as undo steps. A step
// keeps copies of the features and the operations as they were before the change and, from
// its first undo, as they were after it; undo and redo put one or the other back. A body a
// feature has stays with it (the same feature, known by its identifier). Building, rebuilding
// or taking away bodies is a step that also keeps which parts the scene holds: undo takes the
// new bodies out of the scene and off their features and puts the old ones back on theirs,
// redo the other way round, always the same parts. Only a body that goes without such a step
// (with a hole being moved) does not come back.
#include <functional>
#include <memory>

class MToolingFeature;
class MToolingGlobal;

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

} // namespace ToolingEditor2D
