#pragma once
// The cavities step: the calculated field's lower and upper cavities (and the undercuts and
// the moulded part when the set-up asked for them) become named parts of the moulded part's
// data set, and the cavities the mesh operands that the 2D tooling editor's features cut and
// add to. One undo step, under a progress window whose cancel leaves everything as it was.
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

class MToolingGlobal;
class M2dField;
namespace CorvanCore {
class Part;
}

namespace ToolingDesign {

// Whether the tooling holds any result part.
bool HasCavityResults(const MToolingGlobal& tooling);
// False when the moulded part has no calculated half-field, when the step was cancelled or
// when it gave no part; nothing changed then. A calculation that found no parting line is
// refused with a message saying why.
bool CreateCavityResults(MToolingGlobal& tooling, const MtlNearLineTable* nearLine);
// The result parts taken out of the scene and deleted, their mesh operands and the
// operations on them gone, the moulded part shown again. Not undoable: the caller clears
// the history first.
void RemoveCavityResults(MToolingGlobal& tooling);
// The tooling lets go of result parts, operands and operations whose parts no data set
// holds any more (deleted from the scene meanwhile); the moulded part stays unless asked
// for too.
void ForgetVanishedParts(MToolingGlobal& tooling, bool mouldedPart = false);
// A new set-up's start: the earlier work's result parts stay in the scene as parts of
// their own, no longer the tooling's, each shown; their operands and the operations on
// them go.
void ForgetCavityResults(MToolingGlobal& tooling);
// The preview's cavities switch came on: the parting planes made into the field part
// ("Creating Cavities ..."), which takes the place of the part the tooling showed there.
// Not an undo step: the history goes. False when there is nothing to build from or the
// build was cancelled; the switch still counts as on.
bool BuildCavityPreview(MToolingGlobal& tooling);
// The switch went off: the preview's field part hidden.
void EndCavityPreview(MToolingGlobal& tooling);
// The moulded part's parting planes (with the parting lines as curves) as a new part
// "PartingPlanesExport" of the active data set of its database; null without a calculated
// field or when no database holds the moulded part.
CorvanCore::Part* ExportPartingPlanesToPart(MToolingGlobal& tooling);
// Every generated mesh the field or its children still own deleted, and the slots that
// handed theirs over forgotten.
void ForgetGeneratedMeshes(M2dField& root);

} // namespace ToolingDesign
