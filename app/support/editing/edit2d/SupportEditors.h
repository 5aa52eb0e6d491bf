#pragma once
// What the support windows have in common when the support around them changes: the 2D
// orientation, a refresh after an edit, undo or redo, the reset when support editing starts
// over, and the question about unapplied volume outlines before a step would replace them.
#include <cstdint>

namespace SupportGeneration {

// Passes the stored 2D orientation to the parameter pages and both 2D windows, then lets
// them read the support again: `reload` brings the volume outlines back from the surface,
// `zoom` fits the views as their options say. Nothing without a current surface.
void RefreshSupportEditors(bool reload, bool zoom);
// Support editing starts over: no current surface, number 0 in the surface list and both
// 2D windows emptied.
void ResetSupportEditors();
// Stores the 2D orientation (from above or below) and turns every support window to it.
void SetSupportViewOrientation2D(bool fromAbove);
bool SupportViewOrientation2D();
// Before an undo or redo: false when it must not run, because the user kept or applied the
// volume window's unapplied outlines.
bool SupportEditorsAllowUndoStep();
// Before another surface becomes current: false when the user kept the unapplied outlines.
bool SupportEditorsAllowSurfaceChange();
// Whether the 2D window that edits the first part's current surface shows: the volume window
// for a volume surface, the 2D support edit window for the other walled and flat kinds.
// 1 shown, 0 not; -1 when the part has no current surface or one neither window edits.
int64_t SupportEditorOfSurfaceShown();
// Resets the windows at each new project of the current document; off again with false.
void ListenForNewProjects(bool listen);

} // namespace SupportGeneration
