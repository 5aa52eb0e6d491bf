/*
 * Measures the walls of the parts' meshes and returns the triangles inside or outside a thickness
 * band as connected areas. RunAnalysis sets up one operation and executes it; its main step
 * measures each distinct mesh once, refines it in passes if asked, and groups the triangles that
 * IsReported accepts. The areas reach the caller through a target pointer and are written on
 * success only. The results window keeps the parameters as raw bytes and comes in through the
 * object that RegisterWallThicknessAnalysis installs.
 */
#include "ui/tooldialogs/wallthickness/WallThicknessAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/modelling/MStlBaseOperatorWallThickness.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;

namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// Rejects NaN and infinite values as well as a band whose minimum lies above its maximum; equal
// limits pass. The iteration count needs no test, since a count of 0 or less just runs no pass.
bool Finite(const WallThicknessParameters& p)
{
    return std::isfinite(p.bandMinimum) && std::isfinite(p.bandMaximum) && std::isfinite(p.wallAngle) &&
           std::isfinite(p.secondAngle) && std::isfinite(p.maximumEdge) && std::isfinite(p.filterDistance) &&
           std::isfinite(p.fixedDistance) && p.bandMinimum <= p.bandMaximum &&
           // Without a positive edge length every pass splits each thin triangle again.
           (!p.refineTriangles || p.maximumEdge > 0.0);
}

// The reported triangles of the mesh as areas of triangles joined by manifold edges, each
// area in list order of its first triangle; one walk over the mesh and one over each area.
std::vector<std::vector<uint32_t>> GatherAreas(MStlBase& mesh, const MDataMask<MStlTriangle, float>& result,
                                               const WallThicknessParameters& parameters)
{
    MDataMask<MStlTriangle, uint32_t> index(&mesh.GetMasks(), kNoIndex);
    MDataMask<MStlTriangle, bool> taken(&mesh.GetMasks(), false);
    std::vector<MStlTriangle*> reported;
    uint32_t next = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        // Numbers follow the mesh's own triangle order, and the areas hold these numbers. They
        // must therefore be given after the last change to the mesh, or they would name other
        // triangles.
        index.SetInfo(*t, next++);
        if (WallThickness::IsReported(result.GetInfo(*t), parameters))
            reported.push_back(t);
        else
            taken.SetInfo(*t, true);
    });
    std::vector<std::vector<uint32_t>> areas;
    std::vector<MStlTriangle*> stack;
    for (MStlTriangle* seed : reported) {
        if (taken.GetInfo(*seed))
            continue;
        taken.SetInfo(*seed, true);
        std::vector<uint32_t> area;
        stack.assign(1, seed);
        while (!stack.empty()) {
            MStlTriangle* t = stack.back();
            stack.pop_back();
            area.push_back(index.GetInfo(*t));
            for (int k = 0; k < 3; ++k) {
                MStlTriangle* n = t->GetNeighbourAcrossEdge(k, false);
                if (n && !taken.GetInfo(*n)) {
                    // Marked when pushed and not when popped; otherwise a triangle reached from
                    // two neighbours would enter the area twice.
                    taken.SetInfo(*n, true);
                    stack.push_back(n);
                }
            }
        }
        // The walk yields numbers in stack order, such as 7, 2, 5; sorted they are 2, 5, 7. The
        // areas need no sorting, since their seeds are taken in list order.
        std::sort(area.begin(), area.end());
        areas.push_back(std::move(area));
    }
    return areas;
}

class OperationAnalysis : public WallThickness::IAnalysis {
public:
    bool Run(const std::vector<Part*>& parts, const WallThickness::Parameters& parameters,
             std::vector<WallThickness::ThinArea>& areas) override
    {
        return WallThickness::RunAnalysis(parts, WallThickness::ToParameters(parameters), areas);
    }
};

} // namespace

bool OperationWallThickness::_PreOperation()
{
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationWallThickness::_DoOperation()
{
    std::vector<WallThickness::ThinArea> areas;
    const WallThicknessParameters& p = m_parameters;
    if (!Finite(p))
        return false;
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, m_undoScope);
    // Copies share their original's mesh: it is measured (and refined) once.
    std::map<MStlBase*, std::vector<std::vector<uint32_t>>> measured;
    MProgress progress(0, double(parts.size()));
    bool any = false;
    for (Part* part : parts) {
        // Parts without a mesh are skipped; the step fails only if no part has one.
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        auto found = measured.find(mesh);
        if (found == measured.end()) {
            // Triangles the operator never writes to keep -1, which IsReported rejects whatever
            // the outside flag says.
            MDataMask<MStlTriangle, float> result(&mesh->GetMasks(), -1.0f);
            MStlBaseOperatorWallThickness op;
            op.mesh = mesh;
            op.resultMask = &result;
            op.minimum = p.bandMinimum;
            op.maximum = p.bandMaximum;
            op.oppositeAngle = p.secondAngle;
            op.connectionAngle = p.wallAngle;
            op.maximumEdge = p.maximumEdge;
            op.reductionTolerance = p.fixedDistance;
            op.filterTolerance = p.filterDistance;
            // Without refinement the part keeps its triangles: the areas name them.
            op.refine = p.refineTriangles;
            op.reduce = p.refineTriangles;
            op.filterSharpTriangles = p.refineTriangles;
            // Without refinement the loop below does not run, so the results gathered are those
            // left by this call.
            if (op.Prepare() != MStlBaseOperatorWallThickness::DONE || MProgress::GetAbortFlag())
                return false;
            for (int32_t pass = 0; p.refineTriangles && pass < p.iterations; ++pass) {
                const size_t before = mesh->CountTriangles();
                if (!op.Run() || MProgress::GetAbortFlag())
                    return false;
                // A pass that split nothing leaves the next one nothing to do either.
                if (mesh->CountTriangles() == before)
                    break;
            }
            // Done even if no pass split a triangle, because reduction was switched on as well.
            if (p.refineTriangles)
                MarkMeshRevisionChanged(mesh);
            found = measured.emplace(mesh, GatherAreas(*mesh, result, p)).first;
        }
        any = true;
        // Each part sharing the mesh gets its own entries with the same triangle numbers.
        for (const std::vector<uint32_t>& area : found->second)
            areas.push_back({part, area});
        progress.Increment();
        if (MProgress::GetAbortFlag())
            return false;
    }
    // Written once at the very end, so an early return leaves the target untouched. A mesh with
    // nothing to report still succeeds, with an empty list.
    if (any && m_areas)
        *m_areas = std::move(areas);
    return any;
}

namespace WallThickness {

WallThicknessParameters ToParameters(const Parameters& record)
{
    WallThicknessParameters parameters;
    // The sizes are tied by the static_assert in the header, but the order of the fields is not:
    // moving a field would give existing records another meaning.
    std::memcpy(&parameters, record.bytes.data(), sizeof parameters);
    return parameters;
}

Parameters ToRecord(const WallThicknessParameters& parameters)
{
    Parameters record;
    std::memcpy(record.bytes.data(), &parameters, sizeof parameters);
    return record;
}

bool IsReported(float fraction, const WallThicknessParameters& parameters)
{
    // Written as a negation so that NaN is rejected along with negative values.
    if (!(fraction >= 0.0f))
        return false;
    // A fraction of 0 stands for "at or below the minimum": inside only for a band from 0.
    const bool inside = fraction < 1.0f && (fraction > 0.0f || parameters.bandMinimum <= 0.0);
    // A fraction of 0.5 is inside and 1.0 is outside. A fraction of 0 is outside for a band from
    // 0.5 and inside for a band from 0.
    return parameters.outside ? !inside : inside;
}

bool RunAnalysis(const std::vector<Part*>& parts, const WallThicknessParameters& parameters,
                 std::vector<ThinArea>& areas)
{
    if (parts.empty())
        return false;
    auto operation = std::make_unique<OperationWallThickness>();
    for (Part* part : parts)
        operation->AddToUndoScope(part);
    operation->GetParameters() = parameters;
    std::vector<ThinArea> found;
    operation->SetAreasTarget(&found);
    // Ownership passes to a pointer of the base type for the call. The operation may be gone
    // afterwards, so the result is read from the local vector.
    std::unique_ptr<IOperation> owned(operation.release());
    if (!ExecuteOperation(owned))
        return false;
    areas = std::move(found);
    return true;
}

void RegisterWallThicknessAnalysis()
{
    // Static, because the installed pointer has to stay valid after this function returns.
    static OperationAnalysis analysis;
    InstallAnalysis(&analysis);
}

} // namespace WallThickness
