/*
 * Connects the repair's slots to the reduction code and translates between their types. A local
 * operation arrives as a context; its request is converted field by field, and the remesher held
 * in the context's settings computes the plan and later carries it out. Registration fills or
 * clears three process-wide slots: the local operations, the reduction's named creator and the
 * chain triangulator for hole filling.
 */
#include "kernel/reduction/ReductionServices.h"
#include <memory>
#include "kernel/reduction/MLocalRemesher.h"
#include "kernel/reduction/MOperatorCreatorRegistry.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"
#include "kernel/reduction/MTriangulatorBetweenChains.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/repair/sharp/MLocalOperation.h"

namespace {

MStlBase* MeshOfRequest(const LocalRemeshRequest& r)
{
    // The triangle wins over the points. A point in no triangle has no fan entry to read, so it is
    // passed over: with no triangle and an empty fan at pointA, pointB's first triangle gives the
    // mesh. Null when none of them does.
    if (r.triangleA)
        return r.triangleA->GetMesh();
    for (const MStlPoint* p : {r.pointA, r.pointB})
        if (p && p->fanCount)
            return p->fan[0]->GetMesh();
    return nullptr;
}

// The repair's request names the same fields in the same order.
LocalRemeshRequest ToRemeshRequest(const MLocalOperationRequest& q)
{
    LocalRemeshRequest r;
    r.kind = q.kind;
    r.shapeMeasure = q.level;
    r.pointA = q.firstPoint;
    r.triangleA = q.firstTriangle;
    r.pointB = q.secondPoint;
    for (int i = 0; i < 3; ++i)
        r.target[i] = q.target[i];
    r.edgeIndex = q.selector;
    r.optimisePosition = q.optimisePosition != 0;
    r.weight = q.ratio;
    r.angle = q.maximumAngle;
    r.aggregation = q.option;
    r.updateMesh = q.flags[0] != 0;
    r.useDescent = q.flags[1] != 0;
    r.startSubdivisions = q.limit;
    return r;
}

// Holds no state of its own; what has to last from Plan to Apply lives in the remesher inside the
// context's settings, so both calls need the same context.
class RemesherLocalOperations : public ILocalOperations {
public:
    std::shared_ptr<void> CreateSettings() const override { return std::make_shared<LocalRemesher>(); }

    bool Plan(MLocalOperationContext& context, MLocalOperationPlan& plan) override
    {
        LocalRemesher* remesher = RemesherOf(context);
        if (!remesher)
            return false;
        const LocalRemeshRequest request = ToRemeshRequest(context.GetRequest());
        remesher->SetMesh(MeshOfRequest(request));
        LocalRemeshResult result;
        if (!remesher->Calculate(request, result))
            return false;
        // Written only after a successful calculation; on false the caller's plan keeps its
        // earlier values.
        plan.cost = result.error;
        for (int i = 0; i < 3; ++i)
            plan.position[i] = result.position[i];
        return true;
    }

    bool Apply(MLocalOperationContext& context, std::vector<MStlTriangle*>& created) override
    {
        LocalRemesher* remesher = RemesherOf(context);
        return remesher && remesher->Apply(created);
    }

private:
    static LocalRemesher* RemesherOf(MLocalOperationContext& context)
    {
        // The settings are untyped, so this cast is valid only for an object made by
        // CreateSettings above; empty settings give null, which Plan and Apply turn into false.
        return static_cast<LocalRemesher*>(context.GetSettings().get());
    }
};

const wchar_t* const kReduceOperatorName = L"MStlBaseOperatorReduceEx";

} // namespace

std::shared_ptr<ILocalOperations> CreateRemesherLocalOperations()
{
    return std::make_shared<RemesherLocalOperations>();
}

void RegisterReductionServices(bool install)
{
    HoleFillerCreators& creators = GetHoleFillerCreators();
    InstallLocalOperations(install ? CreateRemesherLocalOperations() : nullptr);
    // Installing twice leaves one creator, not two tried in turn.
    MOperatorCreatorRegistry& registry = GetOperatorCreatorRegistry();
    registry.Unregister(kReduceOperatorName);
    if (install)
        registry.Register(kReduceOperatorName, new MStlReduceOperatorCreator());
    if (!install) {
        creators.chainTriangulator = nullptr;
        return;
    }
    // Each call makes a new triangulator owned by the caller, so chains and created triangles are
    // not shared between holes.
    creators.chainTriangulator = []() -> std::unique_ptr<IContourChainTriangulator> {
        return std::make_unique<MStlCurveOperatorTriangulationBetweenCurves>();
    };
}
