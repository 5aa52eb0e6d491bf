#include "kernel/modelling/ModellingServices.h"
#include <memory>
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

void RegisterModellingServices(bool install)
{
    HoleFillerCreators& creators = GetHoleFillerCreators();
    if (!install) {
        creators.borderFiller = nullptr;
        return;
    }
    creators.borderFiller = []() -> std::unique_ptr<MStlBaseOperatorHolefiller> {
        return std::make_unique<MStlBorderFiller>();
    };
}
