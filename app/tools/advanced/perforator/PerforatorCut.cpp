#include "tools/advanced/perforator/PerforatorCut.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/parts/Part.h"
#include "tools/creation/BooleanOperation.h"

using namespace CorvanCore;

namespace Perforator {

namespace {
constexpr double kUnitsPerMm = 10000;
constexpr uint32_t kSegments = 48;
} // namespace

bool BuildConeCutter(const ConeParams& cone, double margin, MStlBase& cutter)
{
    const Point& d = cone.axis;
    const double norm = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(norm > 0) || !(cone.length > 0) || !(cone.outerRadius > 0) || !(cone.innerRadius >= 0))
        return false;
    const double ux = d.x / norm, uy = d.y / norm, uz = d.z / norm;
    // The same slope continued over the margins at both ends.
    const double slope = (cone.innerRadius - cone.outerRadius) / cone.length;
    const double base = cone.outerRadius - slope * margin;
    const double top = std::max(0.0, cone.innerRadius + slope * margin);
    const double height = cone.length + 2 * margin;
    const double origin[3] = {0, 0, 0};
    if (!(base > 0) || !CreateConePrimitive(&cutter, origin, base / kUnitsPerMm, top / kUnitsPerMm,
                                            height / kUnitsPerMm, kSegments))
        return false;
    // Turn z onto the axis about their common normal.
    const double cosAngle = std::clamp(uz, -1.0, 1.0);
    double turnAxis[3] = {-uy, ux, 0};
    if (std::hypot(turnAxis[0], turnAxis[1]) < 1e-12)
        turnAxis[0] = 1, turnAxis[1] = 0;
    const float degrees = float(std::acos(cosAngle) * 180 / 3.141592653589793);
    cutter.RotateAroundAxis(origin, turnAxis, degrees);
    const double half = cone.length / 2;
    cutter.Translate(int32_t(std::lround(cone.basePoint.x + ux * half)),
                     int32_t(std::lround(cone.basePoint.y + uy * half)),
                     int32_t(std::lround(cone.basePoint.z + uz * half)));
    cutter.Update(0x05);
    return true;
}

bool ConeLengthThroughMesh(MStlBase& mesh, const ConeParams& cone, bool fromPart, double& length)
{
    const Point& d = cone.axis;
    const double norm = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(norm > 0))
        return false;
    MStlBaseOperatorRaycast cast;
    cast.mesh = &mesh;
    const double origin[3] = {cone.basePoint.x, cone.basePoint.y, cone.basePoint.z};
    const double unit[3] = {d.x / norm, d.y / norm, d.z / norm};
    std::copy(origin, origin + 3, cast.origin);
    std::copy(unit, unit + 3, cast.direction);
    cast.Run();
    // The hits come ordered along the line, so the first kept one is the nearest.
    for (const RaycastHit& hit : cast.GetHits()) {
        const double v[3] = {hit.point[0] - origin[0], hit.point[1] - origin[1], hit.point[2] - origin[2]};
        const double ahead = v[0] * unit[0] + v[1] * unit[1] + v[2] * unit[2];
        const double distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (ahead > 0 && distance > 5 && (!fromPart || hit.facing == 1)) {
            length = distance;
            return true;
        }
    }
    return false;
}

OperationPerforate::OperationPerforate() : OperationUndoFileBase<PerforateParameters>(kKind)
{
    m_infos.Add(new UndoStateInfoPart(140));
    m_infos.Add(new UndoStateInfoUniquePart(1));
    m_recoveryPoint = IsRecoveryPointKind(kKind);
    m_merge = false;
    SetName(L"Perforate");
}

bool OperationPerforate::_PreOperation()
{
    if (!m_parameters.part || !m_parameters.part->GetStl() || m_parameters.cones.empty())
        return false;
    AddToUndoScope(m_parameters.part);
    return true;
}

bool OperationPerforate::SaveState(bool before)
{
    const std::vector<Part*> parts{m_parameters.part};
    UndoScope scope(parts.begin(), parts.end());
    return SaveScope(before, scope, m_infos);
}

bool OperationPerforate::_DoOperation()
{
    MStlBase* mesh = m_parameters.part->GetStl();
    std::vector<std::unique_ptr<MStlBase>> cutters;
    std::vector<MStlBase*> remove;
    for (const ConeParams& cone : m_parameters.cones) {
        auto cutter = std::make_unique<MStlBase>();
        if (!BuildConeCutter(cone, 0.01 * kUnitsPerMm, *cutter))
            return false;
        remove.push_back(cutter.get());
        cutters.push_back(std::move(cutter));
    }
    MStlBase result;
    int code = 0;
    {
        MProgressController window(L"Perforating", false, false, true, true, nullptr, false);
        MProgress bar(0, 1.0);
        MergeAndSubtract({mesh}, &code, remove, &result, BooleanTool::CombinationProgress(bar, 0));
        if (MProgress::GetAbortFlag())
            return false;
    }
    if (code != 0 || !result.GetPointContainer().GetHead())
        return false;
    mesh->CopyFrom(result);
    mesh->Update(0x05);
    MarkMeshRevisionChanged(mesh);
    return true;
}

} // namespace Perforator
