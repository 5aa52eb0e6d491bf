#pragma once
// The 2D editor's changes of the tooling's holes, sweeps and operations as undo steps. A step
// keeps copies of the features and the operations as they were before the change and, from
// its first undo, as they were after it; undo and redo put one or the other back. A body a
// feature has stays with it (the same feature, known by its identifier); a body deleted with
// its feature does not come back.
#include <functional>
#include <memory>

class MToolingGlobal;

namespace ToolingEditor2D {

struct EditorSnapshot;

// The tooling's features (without their bodies) and operations as they are now.
std::shared_ptr<const EditorSnapshot> TakeEditorSnapshot(const MToolingGlobal& tooling);
// The features and operations of the snapshot in place of the tooling's; each body goes to the
// snapshot's feature that the feature holding it was taken from, the others are deleted.
void RestoreEditorSnapshot(MToolingGlobal& tooling, const EditorSnapshot& snapshot);

// Runs `change` as one undo step of the operation manager; the change answers whether it
// changed anything (no step otherwise). `before`, when given, is the state the step goes back
// to (taken when a change began earlier, as a hole's move). Without a manager the change
// still runs. The editor showing the tooling is cleared and refilled after undo and redo.
bool RunEditorStep(MToolingGlobal& tooling, const std::function<bool()>& change,
                   std::shared_ptr<const EditorSnapshot> before = {});

} // namespace ToolingEditor2D
