#pragma once
// Meshes of parts in the scene's coordinates and back, for tools that cut or combine parts:
// the kernel works on copies, so the originals (and the platform copies sharing their mesh)
// stay as they are until the tool stores its results. The scene model holds them.
#include "model/scene/items/ItemPlacement.h"

namespace CreationTools {

using CorvanCore::IntoPartCoordinates;
using CorvanCore::WorldCopyOfPart;

} // namespace CreationTools
