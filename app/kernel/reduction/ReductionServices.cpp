#include "kernel/reduction/ReductionServices.h"
#include <memory>
#include "kernel/reduction/MTriangulatorBetweenChains.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

void RegisterReductionServices(bool install)
{
    HoleFillerCreators& creators = GetHoleFillerCreators();
    if (!install) {
        creators.chainTriangulator = nullptr;
        return;
    }
    creators.chainTriangulator = []() -> std::unique_ptr<IContourChainTriangulator> {
        return std::make_unique<MStlCurveOperatorTriangulationBetweenCurves>();
    };
}
