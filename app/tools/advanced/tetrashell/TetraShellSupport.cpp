/*
 * Estimates and builds the strut lattice that stiffens a hollowed part. For the estimate, one
 * function measures the mesh in the lattice's orientation and the other counts the elements for a
 * box of such extents. The undoable operation converts its user-unit settings to fixed units, has
 * a lattice built for each part that has a mesh, and merges it into that mesh. The solids it trims
 * to are borrowed and only read.
 */
#include "tools/advanced/tetrashell/TetraShellSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include <boost/any.hpp>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/structures/MStlOperatorTetraLattice.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;

namespace TetraShell {

long double CountTetraLatticeElements(double x, double y, double z, double legThickness, double legLength)
{
    // The cell edge grows with leg length and thickness; row spacing h and layer spacing t follow
    // from it. Legs of length 2 and thickness 2 give a = 4.60, h = 3.98 and t = 3.76.
    const long double a = 2.0L / 3.0L * (std::sqrt(6.0L) * legLength + legThickness);
    // Written as a negation so that NaN ends here too.
    if (!(a > 0))
        return 0;
    const long double h = std::sqrt(3.0L) / 2.0L * a;
    const long double t = std::sqrt(2.0L / 3.0L) * a;
    const auto atLeastOne = [](long double v) { return std::max(1.0L, std::ceil(v)); };
    const long double nx = atLeastOne((x + a / 2) / a);
    const long double ny = atLeastOne((y + h / 2) / h);
    const long double nz = atLeastOne(z / t);
    // With all extents zero, nx, ny and nz are 1 each, which gives 2 * 3 + 24 = 30.
    return 2 * (nx * ny + nx * nz + ny * nz) + 24 * nx * ny * nz;
}

std::array<int32_t, 3> RotatedExtents(MStlBase& mesh)
{
    if (!mesh.GetPointContainer().GetHead())
        return {0, 0, 0};
    // The centre cancels out in hi - lo, so truncating it does not shift the extents.
    const double cy = std::trunc((mesh.GetBoundingBoxMinY() + mesh.GetBoundingBoxMaxY()) / 2);
    const double cz = std::trunc((mesh.GetBoundingBoxMinZ() + mesh.GetBoundingBoxMaxZ()) / 2);
    const double angle = -54.735 * M_PI / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        const double y = p->y - cy, z = p->z - cz;
        const double q[3] = {double(p->x), c * y - s * z, s * y + c * z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
        }
    }
    std::array<int32_t, 3> out{};
    // Capped before the cast, which could not hold a larger value. A cube of side 100 gives 100,
    // 139 and 139, as 57.7 + 81.6 = 139.4 is cut to whole units.
    for (int k = 0; k < 3; ++k)
        out[size_t(k)] = int32_t(std::min(double(INT32_MAX), std::trunc(hi[k] - lo[k])));
    return out;
}

bool BuildSupportLattice(MStlBase& mesh, const MStlBase& solid, int32_t legThickness, int32_t legLength,
                         int32_t inset, MStlBase& lattice)
{
    // The inset comes off both sides: a box from 0 to 100 with inset 10 starts at 10 and is 80
    // long, and with inset 50 nothing is left and the build fails.
    const double x0 = mesh.GetBoundingBoxMinX() + inset, y0 = mesh.GetBoundingBoxMinY() + inset,
                 z0 = mesh.GetBoundingBoxMinZ() + inset;
    const double dx = mesh.GetBoundingBoxMaxX() - inset - x0, dy = mesh.GetBoundingBoxMaxY() - inset - y0,
                 dz = mesh.GetBoundingBoxMaxZ() - inset - z0;
    if (!(dx > 0 && dy > 0 && dz > 0))
        return false;
    MStlTetraLatticeParams set;
    set.Find(TetraLatticeParamNames::kResult)->SetValue(boost::any(MStlBaseContainer(&lattice)));
    set.Params() = {dx, dy, dz, double(legLength), double(legThickness)};
    MStlOperatorTetraLattice<MStlBaseContainer> op(set);
    if (!op.Operate() || !lattice.GetPointContainer().GetHead())
        return false;
    // The parameters carry sizes but no position, so the lattice is moved to the inset corner
    // before it is cut.
    lattice.Translate(int32_t(x0), int32_t(y0), int32_t(z0));
    // The common part with the solid keeps the legs closed where the part's surface cuts them.
    MStlBase clip, inside;
    // The solid is const and must survive for the caller, so the combination gets a copy.
    clip.CopyFrom(solid);
    if (CombineMeshPair(&inside, &lattice, nullptr, &clip) != 0 || !inside.GetPointContainer().GetHead())
        return false;
    lattice.CopyFrom(inside);
    return true;
}

OperationTetraShellSupport::OperationTetraShellSupport() : OperationUndoFileBase<SupportParameters>(kKind)
{
    m_infos.Add(new UndoStateInfoPart(140));
    m_infos.Add(new UndoStateInfoUniquePart(1));
    m_recoveryPoint = IsRecoveryPointKind(kKind);
    m_merge = false;
    SetName(LoadResourceText(kName));
}

bool OperationTetraShellSupport::_PreOperation()
{
    // Zero, negative and NaN leg sizes all fail these negated tests.
    if (m_parameters.parts.empty() || !(m_parameters.legThickness > 0) || !(m_parameters.legLength > 0))
        return false;
    for (Part* part : m_parameters.parts)
        AddToUndoScope(part);
    return true;
}

bool OperationTetraShellSupport::SaveState(bool before)
{
    UndoScope scope(m_parameters.parts.begin(), m_parameters.parts.end());
    return SaveScope(before, scope, m_infos);
}

bool OperationTetraShellSupport::_DoOperation()
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    const int32_t thickness = UnitValueToFixed(unit, m_parameters.legThickness);
    const int32_t length = UnitValueToFixed(unit, m_parameters.legLength);
    const int32_t inset = UnitValueToFixed(unit, m_parameters.halfWallThickness);
    bool any = false;
    for (size_t i = 0; i < m_parameters.parts.size(); ++i) {
        Part* part = m_parameters.parts[i];
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        // The list of solids may be shorter than the list of parts or hold nulls; such a part is
        // trimmed to its own mesh.
        const MStlBase* solid = i < m_parameters.solids.size() && m_parameters.solids[i] ? m_parameters.solids[i] : mesh;
        MStlBase lattice;
        // In the mesh's own frame, where the solid it is trimmed to was taken.
        if (!BuildSupportLattice(*mesh, *solid, thickness, length, inset, lattice))
            continue;
        mesh->AppendMesh(&lattice, nullptr);
        if (UnifyMesh(mesh) != 0)
            return false;
        mesh->Update(0x05);
        MarkMeshRevisionChanged(mesh);
        any = true;
    }
    // True once at least one part got its lattice; parts without a mesh or a fitting lattice are
    // passed over.
    return any;
}

} // namespace TetraShell
