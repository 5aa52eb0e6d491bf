/*
 * Removes doubled triangles from the operand, a whole mesh or one feature, by handing its
 * triangles to RemoveDoubleTrianglesOf with the two orientation modes.
 */
#include "kernel/repair/fixes/MStlOperatorDoubleTrianglesRemover.h"

#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlDoubleTriangles.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"

namespace {

template <class Container>
uint32_t RemoveIn(const Container& container, int32_t same, int32_t opposite)
{
    return RemoveDoubleTrianglesOf(*container.GetMesh(), same, opposite, [&](std::vector<MStlTriangle*>& order) {
        container.ForEachTriangle([&order](MStlTriangle* t) {
            order.push_back(t);
            return true;
        });
    });
}

} // namespace

bool MStlOperatorDoubleTrianglesRemover::Run()
{
    // Cleared first, so a run that returns false leaves 0 and not an earlier count; true with 0
    // means that nothing was removed.
    removedCount = 0;
    void* target = m_operand.target;
    if (!target)
        return false;
    switch (m_operand.kind) {
    case MStlOperand::KIND_MESH:
        removedCount = RemoveIn(MStlBaseContainer(static_cast<MStlBase*>(target)), sameOrientationMode,
                                oppositeOrientationMode);
        return true;
    case MStlOperand::KIND_FEATURE: {
        auto* feature = static_cast<MStlFeature*>(target);
        // RemoveIn dereferences the container's mesh, so a feature without one must stop here.
        if (!feature->GetMesh())
            return false;
        removedCount = RemoveIn(MStlFeatureContainer(feature), sameOrientationMode, oppositeOrientationMode);
        return true;
    }
    default:
        return false;
    }
}
