/*
 * Computes figures over a part's meshes and over a machine's platform. The plain counts go
 * straight to GetPartStatistic, while the figures with sub-parts run through ForEachMesh, whose
 * visitor either adds up one figure per mesh or stops the walk by returning false. The platform
 * figures build on the volume sum and relate it to machine sizes converted to millimetres. No
 * state is kept here between calls.
 */
#include "model/operations/parts/PartStatistics.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "common/MInternalUnits.h"
#include "machines/MSAXMachine.h"
#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"

namespace Operations {
namespace {

// A kind outside the range from UnitUser to UnitInch becomes internal units, so 7 or -1 gives the
// same figure as 0 and does not reach the property getters.
int32_t KnownUnit(int32_t unit) { return unit >= UnitUser && unit <= UnitInch ? unit : UnitInternal; }

int32_t Count(CorvanCore::Part* part, ComponentStatistic statistic)
{
    return int32_t(GetPartStatistic(part, statistic));
}

// The part's mesh, then each sub-part's in preorder, until the visitor returns false.
template <class Visit>
bool ForEachMesh(CorvanCore::Part* part, Visit visit)
{
    // A null part counts as a finished walk, so the sums come out as 0 and the volume check as
    // true.
    if (!part)
        return true;
    if (MStlBase* mesh = part->GetStl())
        if (!visit(mesh))
            return false;
    if (!part->HasSubPartData())
        return true;
    CorvanCore::SubPartsQuery<> tree{part->GetSubPart()};
    using Walk = CorvanCore::SubPartPreorderQuery<>;
    // A sub-part without a mesh is passed over, but the walk still goes on to the sub-parts below
    // it.
    for (auto it = Walk::begin(tree); it != Walk::end(tree); ++it)
        if (CorvanCore::SubPart* sub = *it)
            if (MStlBase* mesh = sub->GetStl())
                if (!visit(mesh))
                    return false;
    return true;
}

// The figure gets each mesh's properties and returns a double. Edge and contour counts pass
// through here too and lose nothing, as a double holds every int32_t exactly.
template <class Figure>
double Sum(CorvanCore::Part* part, Figure figure)
{
    double total = 0;
    ForEachMesh(part, [&](MStlBase* mesh) {
        total += figure(mesh->GetProperties());
        return true;
    });
    return total;
}

// Sub-part meshes are placed by the part's own transformation as well. The whole record is
// calculated for each call, and the caller picks one area from it.
MStlBaseStatistics AreaRecord(CorvanCore::Part* part, MStlBase* mesh)
{
    const MMTransformMatrix transform = part->GetTransformation();
    MStlBaseStatistics record;
    mesh->GetProperties().CalculateStatisticsInUnit(&transform, record, UnitMillimetre);
    return record;
}

// The count sits in a different place for each storage state. Any state other than these two
// counts as having no triangles, which keeps such a mesh out of the calculation.
bool HasTriangles(MStlBase* mesh)
{
    switch (mesh->GetStorageState()) {
    case MStlStorageState::Standard: return mesh->CountTriangles() > 0;
    case MStlStorageState::Compact: return mesh->GetHybrid().GetTriangleCount() > 0;
    default: return false;
    }
}

} // namespace

int32_t GetPartTriangleCount(CorvanCore::Part* part) { return Count(part, ComponentStatistic::Triangles); }
int32_t GetPartVisibleTriangleCount(CorvanCore::Part* part) { return Count(part, ComponentStatistic::VisibleTriangles); }
int32_t GetPartPointCount(CorvanCore::Part* part) { return Count(part, ComponentStatistic::Points); }
int32_t GetPartShellCount(CorvanCore::Part* part) { return Count(part, ComponentStatistic::Shells); }

double GetPartSurfaceAreaWithSubParts(CorvanCore::Part* part, int32_t unit)
{
    return Sum(part, [&](MStlBaseProperties& p) { return p.GetMeshSurfaceArea(KnownUnit(unit)); });
}

double GetPartVolumeWithSubParts(CorvanCore::Part* part, int32_t unit)
{
    return Sum(part, [&](MStlBaseProperties& p) { return p.GetMeshVolume(KnownUnit(unit)); });
}

double GetPartLateralAreaWithSubParts(CorvanCore::Part* part)
{
    double total = 0;
    ForEachMesh(part, [&](MStlBase* mesh) {
        total += AreaRecord(part, mesh).sideArea;
        return true;
    });
    return total;
}

double GetPartProjectedAreaWithSubParts(CorvanCore::Part* part)
{
    double total = 0;
    ForEachMesh(part, [&](MStlBase* mesh) {
        total += AreaRecord(part, mesh).projectedArea;
        return true;
    });
    return total;
}

int32_t GetPartBadEdgeCountWithSubParts(CorvanCore::Part* part)
{
    return int32_t(Sum(part, [](MStlBaseProperties& p) { return double(p.GetBadEdgeCount()); }));
}

int32_t GetPartBadContourCountWithSubParts(CorvanCore::Part* part)
{
    return int32_t(Sum(part, [](MStlBaseProperties& p) { return double(p.GetBadContourCount()); }));
}

void GetPartDownFacingStatisticsWithSubParts(CorvanCore::Part* part, double& maxHeight, double& area, double& volume,
                                             int32_t level, float angle, int32_t unit)
{
    // Cleared before the null check, so a caller that passes no part reads zeros and not its old
    // values.
    maxHeight = area = volume = 0;
    if (!part)
        return;
    const MMTransformMatrix transform = part->GetTransformation();
    MStlBase* own = part->GetStl();
    // The part's own mesh may be standard or compact and writes straight into the outputs, so it
    // comes before the walk that adds to them.
    if (own && HasTriangles(own))
        own->GetProperties().CalculateDownFacingStatistics(&transform, maxHeight, area, volume, level, angle, unit);
    bool first = true;
    ForEachMesh(part, [&](MStlBase* mesh) {
        // Only the first visited mesh can be the own one. Without an own mesh the pointer is null,
        // nothing matches, and the first sub-part mesh is counted.
        if (std::exchange(first, false) && mesh == own)
            return true; // the part's own mesh is done above
        // Stricter than for the own mesh: a compact sub-part mesh adds nothing.
        if (mesh->GetStorageState() != MStlStorageState::Standard || mesh->CountPoints() == 0)
            return true;
        double height = 0, subArea = 0, subVolume = 0;
        mesh->GetProperties().CalculateDownFacingStatistics(&transform, height, subArea, subVolume, level, angle, unit);
        // Heights do not add up: 5 and 8 give 8, while areas of 5 and 8 give 13.
        maxHeight = std::max(maxHeight, height);
        area += subArea;
        volume += subVolume;
        return true;
    });
}

bool IsPartVolumeCurrentWithSubParts(CorvanCore::Part* part)
{
    // Stops at the first mesh whose volume is out of date. A part without meshes counts as
    // current.
    return ForEachMesh(part, [](MStlBase* mesh) { return mesh->GetProperties().IsVolumeCurrent(); });
}

PlatformFillFigures ComputePlatformFillFigures(const MachineLayer::IMachine* machine)
{
    PlatformFillFigures figures;
    const CorvanCore::DataSet* set = machine ? machine->GetDataSet() : nullptr;
    if (!set)
        return figures;
    const double units = StdBase::MInternalUnits::Get();
    double total = 0, inside = 0;
    bool anyInside = false;
    int32_t top = 0;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
        // Kind 2 is millimetres, to match the sizes below. The total is taken before the box
        // checks, so parts outside the envelope count towards the fill too.
        const double volume = GetPartVolumeWithSubParts(part, 2);
        total += volume;
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, false, MMTransformMatrix());
        if (!box.IsNonEmpty())
            continue;
        int32_t centre[3];
        CorvanCore::BoxCentre(box, centre);
        const double point[3] = {double(centre[0]), double(centre[1]), double(centre[2])};
        // The centre alone decides: a part that sticks out of the envelope still counts with its
        // whole volume.
        if (!MachineLayer::IsPointInEnvelope(point, machine))
            continue;
        inside += volume;
        // The first part inside sets the top outright. With tops of -50 and -20 the result is -20,
        // where a plain maximum would keep the starting 0.
        top = anyInside ? std::max(top, box[5]) : box[5];
        anyInside = true;
    }
    // The machine's sizes are internal units: squared and cubed into millimetres.
    const double area = MachineLayer::GetPlatformArea(machine) / (units * units);
    // With 10 internal units to the millimetre, 1,000,000 square units would be 10,000 mm² and
    // 1,000,000 cubic units 1,000 mm³.
    const double buildVolume = MachineLayer::GetEnvelopeVolume(machine) / (units * units * units);
    if (buildVolume > 0)
        figures.fillPercent = total / buildVolume * 100.0;
    if (anyInside) {
        figures.highestTop = top;
        // Measured from the machine's origin. A top at or below it gives no positive height, so
        // the density stays 0 although highestTop is set. An area of 10,000, a height of 50 and
        // 125,000 inside give 25 percent.
        const double height = (double(top) - double(machine->GetMachineDefinition().GetOriginZ())) / units;
        if (area * height > 0)
            figures.densityPercent = inside / (area * height) * 100.0;
    }
    return figures;
}

} // namespace Operations
