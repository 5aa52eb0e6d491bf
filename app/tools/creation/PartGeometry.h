#pragma once
// Meshes of parts in the scene's coordinates and back, for tools that cut or combine parts:
// the kernel works on copies, so the originals (and the platform copies sharing their mesh)
// stay as they are until the tool stores its results.
#include <memory>

class MStlBase;
namespace CorvanCore {
class Part;
}

namespace CreationTools {

// A copy of the part's mesh under the part's placement.
std::unique_ptr<MStlBase> WorldCopyOfPart(const CorvanCore::Part& part);
// A mesh in the scene's coordinates moved into the part's own (its placement undone).
void IntoPartCoordinates(MStlBase& mesh, const CorvanCore::Part& part);

} // namespace CreationTools
