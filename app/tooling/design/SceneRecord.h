#pragma once
// Which items the scene's data sets and registry hold, as the undo files record it: taken
// before and after a step that adds parts, it lets undo take the new parts out of the scene
// (the registry keeps them for redo) and redo put the same parts back.
#include <vector>

#include "model/scene/core/UndoPersist.h"

namespace CorvanCore {
class Part;
}

namespace ToolingDesign {

// Empty when the scene cannot be recorded.
std::vector<unsigned char> SceneStructure();
// False for an empty record or one the scene does not read.
bool RestoreSceneStructure(const std::vector<unsigned char>& record);
// The part of the reference while the scene holds it, else null.
CorvanCore::Part* LivePart(CorvanCore::UndoReference reference);
// The part's reference in the scene's registry (0 when it has none).
CorvanCore::UndoReference ReferenceOf(const CorvanCore::Part* part);

} // namespace ToolingDesign
