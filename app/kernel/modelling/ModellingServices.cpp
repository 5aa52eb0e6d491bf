/*
 * Connects the modelling operators to the slots that the repair and the operator registry offer.
 * One function both installs and removes them, and either way it first takes the two named
 * creators out of the registry, so that calling it repeatedly ends in the same state as calling it
 * once.
 */
#include "kernel/modelling/ModellingServices.h"
#include <memory>
#include "kernel/modelling/MRuledSurfaceBorderFiller.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/modelling/MStlSurfaceGridOperator.h"
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"
#include "kernel/modelling/structures/MStlOperatorTetraLattice.h"
#include "kernel/reduction/MOperatorCreatorRegistry.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

namespace {

const wchar_t* const kTetraLatticeName = L"MStlOperatorTetraLattice";
const wchar_t* const kPatternFillerName = L"MStlOperatorInternalStructurePatternFiller";

} // namespace

void RegisterModellingServices(bool install)
{
    HoleFillerCreators& creators = GetHoleFillerCreators();
    // Installing twice leaves one creator per name, not two tried in turn.
    MOperatorCreatorRegistry& registry = GetOperatorCreatorRegistry();
    registry.Unregister(kTetraLatticeName);
    registry.Unregister(kPatternFillerName);
    if (install) {
        registry.Register(kTetraLatticeName, new MStlTetraLatticeCreator());
        registry.Register(kPatternFillerName, new MStlPatternFillerCreator());
    }
    // The two names were already unregistered above, so removal only has to empty the three filler
    // slots and leave.
    if (!install) {
        creators.borderFiller = nullptr;
        creators.ruledFiller = nullptr;
        creators.gridFiller = nullptr;
        return;
    }
    // Each call of a creator builds a new filler that the caller owns. Assigning the slot replaces
    // what it held, so the fillers need no clearing before a second install.
    creators.borderFiller = []() -> std::unique_ptr<MStlBaseOperatorHolefiller> {
        return std::make_unique<MStlBorderFiller>();
    };
    creators.ruledFiller = []() -> std::unique_ptr<MRuledHoleFiller> {
        return std::make_unique<MRuledHoleFillerAdapter>();
    };
    creators.gridFiller = []() -> std::unique_ptr<MGridHoleFiller> {
        return std::make_unique<MStlSurfaceGridOperator>();
    };
}
