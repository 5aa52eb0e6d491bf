#pragma once
// The editor's hole and sweep templates kept in the tooling settings between runs: read when
// the editor's view is made, written back whenever a dialog accepts new values and when
// the view goes. Lengths are whole internal units of the current user unit's value.
#include "tooling/design/editor2d/HoleEditing.h"
#include "tooling/design/editor2d/SweepEditing.h"

namespace ToolingEditor2D {

// Every stored and working hole template and the sweep template from the settings; nothing
// changes without preferences.
void LoadEditorTemplates(HoleTemplates& holes, SweepValues& sweep, double unitsPerMm);
// The stored templates and the sweep template into the settings (fractions dropped, the
// cone's angle in ten-thousandths of a degree).
void StoreEditorTemplates(const HoleTemplates& holes, const SweepValues& sweep, double unitsPerMm);

} // namespace ToolingEditor2D
