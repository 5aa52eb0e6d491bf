#include "kernel/boolean/operator/MrtMeshCombinations.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/progress/ProgressDelegate.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtSelfUnionPreparation.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/core/MStlTemporaryTransformation.h"

namespace {

bool Contains(const std::vector<MStlBase*>& meshes, const MStlBase* mesh)
{
    return std::find(meshes.begin(), meshes.end(), mesh) != meshes.end();
}

bool AnyNull(const std::vector<MStlBase*>& meshes)
{
    return Contains(meshes, nullptr);
}

// Removed meshes turned inside out for a run and back on every exit. A mesh listed twice
// is turned once: a second turn would put it back before the run. The normals and boxes
// are worked out on the boolean's team: OpenMP's threads would still be spinning when the
// run's first stages want the cores.
class InsideOut {
public:
    InsideOut(const std::vector<MStlBase*>& meshes, MStlBase* target)
        : m_target(target), m_runner(MrtTeamRunner(ProcessorCount()))
    {
        for (MStlBase* m : meshes) {
            if (Contains(m_turned, m))
                continue;
            m->InvertNormals(m_runner);
            m_turned.push_back(m);
        }
    }
    InsideOut(const InsideOut&) = delete;
    InsideOut& operator=(const InsideOut&) = delete;
    // The target holds the result now and is not the removed mesh any more.
    void KeepTarget() { m_keepTarget = true; }
    ~InsideOut()
    {
        for (MStlBase* m : m_turned)
            if (!(m == m_target && m_keepTarget))
                m->InvertNormals(m_runner);
    }

private:
    MStlBase* m_target;
    PartsRunner m_runner;
    std::vector<MStlBase*> m_turned;
    bool m_keepTarget = false;
};

// Meshes held in their placements for a call, each once (a mesh passed twice would be
// moved twice).
class PlacedMeshes {
public:
    explicit PlacedMeshes(std::initializer_list<MStlBase*> meshes)
    {
        std::vector<MStlBase*> seen;
        for (MStlBase* m : meshes) {
            if (!m || Contains(seen, m))
                continue;
            seen.push_back(m);
            const MMTransformMatrix& toWorld = m->GetPosition().GetTransformationToWorld();
            if (!toWorld.IsIdentity())
                m_held.emplace_back(std::make_unique<MStlTempTransformation>(m, toWorld));
        }
    }

private:
    std::vector<std::unique_ptr<MStlTempTransformation>> m_held;
};

// The target with label 0, then each mesh to add and each mesh to remove (inside out) with a
// label of its own; the regions of the wanted level go into the target.
int Combine(MStlBase* target, const std::vector<MStlBase*>& add, const std::vector<MStlBase*>& remove,
            uint8_t level, const MrtMeshRest* removedRest = nullptr,
            const boost::shared_ptr<IProgressDelegate>& progress = {})
{
    MrtOperandSet set;
    std::vector<MStlBase*> order{target};
    set.AddMesh(target, true, false, 0);
    for (MStlBase* m : add) {
        set.AddMesh(m, true, false);
        order.push_back(m);
    }
    InsideOut turned(remove, target);
    for (MStlBase* m : remove) {
        set.AddMesh(m, true, false);
        order.push_back(m);
    }
    // The rest of the first removed mesh is turned with it.
    MrtMeshRest turnedRest;
    if (removedRest && !remove.empty()) {
        turnedRest = *removedRest;
        turnedRest.inverted = !turnedRest.inverted;
        set.SetMeshRest(remove.front(), &turnedRest);
    }
    // A point that finds no free spot keeps its collinear triangle; the boolean then reports
    // what it cannot take.
    std::vector<MStlBase*> distinct;
    for (MStlBase* m : order)
        if (!Contains(distinct, m))
            distinct.push_back(m);
    PerturbCollinearTriangles(distinct);
    int code;
    {
        MrtOperatorBoolean op;
        op.SetOperandSet(&set);
        op.SetKeepMode(0);
        op.SetKeepLabel(level);
        op.AddTarget(target);
        if (progress)
            op.SetProgressDelegate(progress);
        code = op.Execute();
    }
    if (code == MrtOperatorBoolean::kDone)
        turned.KeepTarget();
    target->RemoveDoubleTriangles(0, 2);
    target->Update(0xffff);
    return code;
}

int Report(int code, int* result)
{
    if (result)
        *result = code;
    return code;
}

} // namespace

int MergeMeshes(MStlBase* target, MStlBase* a, MStlBase* b, int* result)
{
    if (!target || !a || !b)
        return Report(MrtOperatorBoolean::kNoOperands, result);
    PlacedMeshes placed{a, b};
    return Report(Combine(target, {a, b}, {}, 0), result);
}

int CombineMeshPair(MStlBase* target, MStlBase* a, int* result, MStlBase* b)
{
    if (!target || !a || !b)
        return Report(MrtOperatorBoolean::kNoOperands, result);
    PlacedMeshes placed{a, b};
    return CombineMeshList(result, target, {a, b});
}

int CombineMeshList(int* result, MStlBase* target, const std::vector<MStlBase*>& meshes,
                    const boost::shared_ptr<IProgressDelegate>& progress)
{
    // The wanted level is one below the operand count and must fit its byte.
    if (!target || meshes.empty() || meshes.size() > 256 || AnyNull(meshes))
        return Report(MrtOperatorBoolean::kNoOperands, result);
    return Report(Combine(target, meshes, {}, uint8_t(meshes.size() - 1), nullptr, progress), result);
}

int AddAndSubtractMesh(MStlBase* remove, MStlBase* add, int* result, MStlBase* target,
                       const boost::shared_ptr<IProgressDelegate>& progress)
{
    if (!target || !add || !remove)
        return Report(MrtOperatorBoolean::kNoOperands, result);
    PlacedMeshes placed{remove, add};
    return MergeAndSubtract({add}, result, {remove}, target, progress);
}

int AddAndSubtractMeshPart(MStlBase* remove, const MrtMeshRest& rest, MStlBase* add, int* result, MStlBase* target)
{
    if (!target || !add || !remove || target == remove || add == remove)
        return Report(MrtOperatorBoolean::kNoOperands, result);
    PlacedMeshes placed{remove, add};
    return Report(Combine(target, {add}, {remove}, 0, &rest), result);
}

int MergeAndSubtract(const std::vector<MStlBase*>& add, int* result, const std::vector<MStlBase*>& remove,
                     MStlBase* target, const boost::shared_ptr<IProgressDelegate>& progress)
{
    if (!target || AnyNull(add) || AnyNull(remove))
        return Report(MrtOperatorBoolean::kNoOperands, result);
    return Report(Combine(target, add, remove, 0, nullptr, progress), result);
}
