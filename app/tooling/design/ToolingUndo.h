#pragma once
// The tooling's part in the undo of its actions: which part is tooled, its tooling state
// written to and read from an undo file, and what shows it brought up to date after a
// restore (the parting-planes page, the view's surfaces, the near-line triangles).
#include "model/operations/commands/OperationUndoTooling.h"

class M2dField;

namespace ToolingDesign {

// The part the document's tooling works on, when it has tooling data.
CorvanCore::Part* DocumentToolingPart();
// That part; without one the first selected part of the active data set with tooling data.
CorvanCore::Part* SelectedToolingPart();

bool WriteToolingUndo(MFile& file, CorvanCore::Part& part, ToolingUndoRecord record, bool lower, bool upper);
bool ReadToolingUndo(MFile& file, CorvanCore::Part& part, ToolingUndoRecord record);
// The page's figures, the renderer's streams, the near-line triangles of a re-read tree
// and the active mode's hover follow the restored field.
void ShowRestoredTooling(CorvanCore::Part& part, ToolingUndoRecord record);

// Fills the operation manager's tooling undo hooks. Once at start-up.
void InstallToolingUndo();

} // namespace ToolingDesign
