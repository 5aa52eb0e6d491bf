#include "kernel/modelling/ModellingServices.h"
#include <memory>
#include "kernel/modelling/MRuledSurfaceBorderFiller.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/modelling/MStlSurfaceGridOperator.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

void RegisterModellingServices(bool install)
{
    HoleFillerCreators& creators = GetHoleFillerCreators();
    if (!install) {
        creators.borderFiller = nullptr;
        creators.ruledFiller = nullptr;
        creators.gridFiller = nullptr;
        return;
    }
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
