#include "tools/modification/mesh/Hollow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/queries/DistanceGridSizing.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "support/VertexOffset.h"

using namespace CorvanCore;

namespace {

// The reducer's work space when the core is reduced too.
constexpr double kCoreReductionBytes = 10485760.0;
// Bytes per triangle of the offset surface: its records and the share of their links.
constexpr double kBytesPerTriangle = 2.221 * 152.0;

// Millimetres in internal units, clamped to the 32-bit range and truncated.
double HollowUnits(double mm, double unitsPerMm)
{
    return std::trunc(std::clamp(unitsPerMm * mm, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

bool EstimateHollowMemory(float detailMm, bool reduceCore, const int32_t extents[3], double wallMm,
                          double surfaceArea, HollowEstimate& out)
{
    out = HollowEstimate();
    if (!std::isfinite(detailMm) || !std::isfinite(wallMm) || !std::isfinite(surfaceArea))
        return false;
    const double perMm = std::trunc(StdBase::MInternalUnits::Get());
    const double wall = HollowUnits(wallMm, perMm);
    const double detail = HollowUnits(double(detailMm), perMm);
    // A detail of no unit (or below) has no grid; the counts are worked in double, so a
    // huge box gives a huge need rather than a wrapped one.
    if (wall == 0.0 || detail <= 0.0)
        return false;
    HollowGridSize grid;
    if (!SizeHollowGrid(extents, int32_t(wall), int32_t(detail), grid))
        return false;
    // Cells per axis from the exact quotient: the grid's single-precision scale can drop
    // one at an exact multiple of the detail.
    double cells = 1.0;
    for (int a = 0; a < 3; ++a)
        cells *= std::trunc(double(extents[a]) / detail) + 2.0 * grid.margin + 1.0;
    double bytes = (reduceCore ? kCoreReductionBytes : 0.0) + 2.0 * cells;
    const double d = grid.cellSizeMm;
    if (d != 0.0)
        out.triangles = std::ceil(surfaceArea / (d * d));
    bytes += out.triangles * kBytesPerTriangle;
    out.bytes = bytes;
    return true;
}

double WallLeavingAHollow(double wallMm, const int32_t extents[3])
{
    int32_t thinnest = 0;
    for (int a = 0; a < 3; ++a)
        if (extents[a] > 0 && (thinnest == 0 || extents[a] < thinnest))
            thinnest = extents[a];
    if (thinnest == 0)
        return wallMm;
    const double sideMm = MUnit::ConvertFromStlUnitsToMm(thinnest);
    return 2.0 * wallMm < sideMm ? wallMm : sideMm / 4.0;
}

HollowReference ChooseHollowReference(const std::vector<Part*>& parts)
{
    HollowReference best;
    double most = 0.0;
    for (size_t i = 0; i < parts.size(); ++i) {
        MStlBase* mesh = parts[i] ? parts[i]->GetStl() : nullptr;
        if (!mesh)
            continue;
        int32_t box[6];
        mesh->GetProperties().GetBoundingBox(box, nullptr, nullptr);
        HollowReference candidate;
        for (int a = 0; a < 3; ++a)
            candidate.extents[a] = int32_t(std::clamp(int64_t(box[2 * a + 1]) - box[2 * a], int64_t(0), int64_t(INT32_MAX)));
        candidate.surfaceArea = mesh->GetProperties().GetMeshSurfaceArea(UnitMillimetre);
        candidate.index = int32_t(i);
        HollowEstimate estimate;
        if (!EstimateHollowMemory(1.0f, false, candidate.extents, 1.0, candidate.surfaceArea, estimate))
            continue;
        if (best.index < 0 || estimate.bytes > most) {
            best = candidate;
            most = estimate.bytes;
        }
    }
    return best;
}

bool HollowMesh(MStlBase& mesh, const HollowParameters& p, const std::function<bool(double done)>& stop)
{
    if (p.wallThickness <= 0 || mesh.CountTriangles() == 0)
        return true;
    VertexOffsetSettings settings;
    settings.mesh = &mesh;
    settings.stop = stop;
    const int32_t inwards = -p.wallThickness;
    if (p.keepCoreOnly) {
        settings.outer = {inwards, inwards, inwards};
        return ApplyOffsetInPlace(settings);
    }
    // The source surface stays as it is; the offset copy comes in reversed, so the wall
    // is closed between two shells of opposite orientation.
    const int32_t d = p.firstDirection ? inwards : p.wallThickness;
    settings.outer = {d, d, d};
    return ApplyThickeningInPlace(settings);
}

OperationHollow::OperationHollow() : OperationUndoFileBase<HollowParameters>(kKind)
{
    m_infos.Add(new UndoStateInfoPart(140));
    m_infos.Add(new UndoStateInfoUniquePart(1));
    m_infos.Add(new UndoStateInfoDataSet(1));
    m_recoveryPoint = IsRecoveryPointKind(kKind);
    m_merge = false;
    SetName(LoadResourceText(kName));
}

void OperationHollow::AddPart(Part* part)
{
    if (!part || std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end())
        return;
    m_parts.push_back(part);
    AddToUndoScope(part);
}

bool OperationHollow::_PreOperation()
{
    if (m_parts.empty() || m_parameters.wallThickness <= 0)
        return false;
    SetContractRequiresNoSupport(m_contract, true);
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationHollow::SaveState(bool before)
{
    UndoScope scope;
    for (Part* part : m_parts) {
        std::vector<Part*> copies;
        Part::GetVirtualCopiesInDataSet(copies, part, part->GetDataSet());
        scope.insert(part);
        for (Part* copy : copies)
            scope.insert(copy);
    }
    return SaveScope(before, scope, m_infos);
}

bool OperationHollow::_DoOperation()
{
    // Copies share their mesh: each mesh is hollowed once.
    std::vector<Part*> parts;
    std::set<MStlBase*> seen;
    for (Part* part : m_parts)
        if (MStlBase* mesh = part->GetStl(); mesh && seen.insert(mesh).second)
            parts.push_back(part);

    const std::wstring title = LoadResourceText(kName);
    MProgressController progressWindow(title.c_str(), false, false, true, true, nullptr, false);
    MProgress progress(0, double(parts.size()));
    progress.SetText(L"");
    for (size_t i = 0; i < parts.size(); ++i) {
        if (MProgress::GetAbortFlag())
            break;
        MStlBase* mesh = parts[i]->GetStl();
        {
            // The wall is measured in the scene, whatever the part's placement scales.
            Utilities::TempTransformedStl scene(parts[i], true);
            if (m_step)
                m_step(*mesh, m_parameters);
            else
                HollowMesh(*mesh, m_parameters, [&progress, i](double done) {
                    progress.Increment(std::max(0.0, double(i) + done - progress.GetPosition()));
                    return MProgress::GetAbortFlag();
                });
        }
        if (MProgress::GetAbortFlag())
            break;
        mesh->Update(0x05);
        MarkMeshRevisionChanged(mesh);
        progress.Increment(std::max(0.0, double(i + 1) - progress.GetPosition()));
    }
    if (MProgress::GetAbortFlag()) {
        MProgress::ResetAbortFlag();
        return false;
    }
    return true;
}
