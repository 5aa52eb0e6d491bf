#pragma once
// The starter of the marking and construction tools the fix pages offer: a task number
// (1 to 11), chosen on a wizard page or on the frame's fix tool pages, becomes a mouse mode
// of the active 3D view. The frame's side (its active view, its fix tool pages and their
// mode switch) lives above this module: the program installs it at start-up.
#include <functional>

namespace CorvanCore {
class DataSetView;
}

namespace Corvan::Fix {

struct MarkingToolFrame {
    // The main frame's active 3D view; null when it has none.
    std::function<CorvanCore::DataSetView*()> activeView;
    // The number of the fix tool chosen on the frame's active fix tool page (0: none).
    std::function<int()> activeFixToolCode;
    // The frame's own mode switch of the active fix tool page.
    std::function<void(CorvanCore::DataSetView*)> activateToolPageMode;
};
// An empty member leaves that part out (no view: nothing starts).
void InstallMarkingToolFrame(MarkingToolFrame frame);

// With `wizardFlag` and an open wizard the task is the wizard's, else the frame's fix tool
// page's. Without the flag the parts to fix must not be empty. Task 11 leaves the active
// mode; values outside 1 to 11 start nothing. The view gets the keyboard focus.
void StartMarkingTool(bool wizardFlag);
// The fix tool page's mode first, then the line-selection mode is left when it is active,
// else started for the fix tools.
void ToggleSelectLineMode();

} // namespace Corvan::Fix
