#pragma once
// The tetrahedral shell's support: the lattice element count the support page shows and the
// undoable step (kind 2005) that fills a shelled part's cavity with a strut lattice.
#include <array>
#include <cstdint>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class Part;
}
class MStlBase;

namespace TetraShell {

// Elements of a lattice filling a box of the given extents (internal units) with legs of the
// given thickness and length (internal units). Empty extents still count one cell.
long double CountTetraLatticeElements(double x, double y, double z, double legThickness, double legLength);

// The mesh's box extents in the lattice's orientation: its points turned by -54.735 degrees
// about the x axis through the box centre. The mesh is not changed.
std::array<int32_t, 3> RotatedExtents(MStlBase& mesh);

struct SupportParameters {
    std::vector<CorvanCore::Part*> parts;
    // The user unit.
    float legThickness = 0.5f;
    float legLength = 2.0f;
    float halfWallThickness = 0.5f;
    // What the lattice is trimmed to (the part's solid before hollowing), per part; null: the
    // part's own mesh.
    std::vector<const MStlBase*> solids;
};

class OperationTetraShellSupport : public CorvanCore::OperationUndoFileBase<SupportParameters> {
public:
    static constexpr int32_t kKind = 2005;
    static constexpr uint32_t kName = 40589;
    OperationTetraShellSupport();
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool SaveState(bool before) override;
};

// The lattice that goes into one part: the box inside its wall, cut to `solid` and closed. False
// when no sound lattice fits.
bool BuildSupportLattice(MStlBase& mesh, const MStlBase& solid, int32_t legThickness, int32_t legLength,
                         int32_t inset, MStlBase& lattice);

} // namespace TetraShell
