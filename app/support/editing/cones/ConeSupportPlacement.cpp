/*
 * Places cone supports under a part: it decides whether a triangle faces down enough, finds the
 * height a vertical cone stands on, and turns a picked triangle into a cone surface.
 * FacesDownForCone and DropToSupportBase are plain calculations that change nothing.
 * CommitConeSupport does the edit: it checks that part, support, mesh and triangle are still
 * there, opens one undo step, and passes the triangle to the support through the mesh's marking.
 * It then fills in the cone, rebuilds the surface and makes it current.
 */
#include "support/editing/cones/ConeSupportPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportCone.h"
#include "support/SupportServices.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/editing/modes/SupportPlacement.h"

namespace SupportGeneration {

namespace {

// A crossing this close under the contact is the contact's own triangle.
constexpr double kOwnTriangleClearance = 0.05;

// Looks the part up by pointer among the active data set's items. CommitConeSupport calls it
// before it uses the part for anything else, because the pick may be older than the last undo.
bool InActiveDataSet(const CorvanCore::Part* part)
{
    CorvanCore::DataSet* set = part ? ActiveSupportDataSet() : nullptr;
    if (!set)
        return false;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (item == part)
            return true;
    return false;
}

int32_t Truncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    // The clamp has to come before the cast, as converting an out-of-range double to int32_t is
    // undefined. Fractions drop towards zero: -2.7 gives -2, and 3e9 gives 2147483647.
    return int32_t(std::trunc(std::clamp(v, double(INT32_MIN), double(INT32_MAX))));
}

} // namespace

bool FacesDownForCone(const double normal[3])
{
    // The cosine of 80 degrees is about 0.1736, so a normal passes with z at or below about
    // -0.1726. Straight down (-1) passes, a vertical wall (0) does not.
    return normal[2] <= 0.001 - std::cos(kConeFacingLimitDegrees * std::numbers::pi / 180.0);
}

double DropToSupportBase(MStlBase* mesh, const double upper[3], double platform)
{
    double z = platform;
    if (!mesh)
        return z;
    MStlBaseOperatorRaycast ray;
    ray.mesh = mesh;
    for (int k = 0; k < 3; ++k)
        ray.origin[k] = upper[k];
    ray.direction[2] = 1.0;
    ray.Run();
    // The hits come ordered along +Z, the lowest first.
    for (const RaycastHit& hit : ray.GetHits()) {
        // With the platform at 0, the contact at 10 and crossings at 2, 5 and 9.98, z rises to 2
        // and then 5. The walk stops at 9.98, which is not below 9.95, and the cone stands on 5.
        if (!(hit.position > z && hit.position < upper[2] - kOwnTriangleClearance))
            break;
        z = hit.position;
    }
    return z;
}

MSupportSurface* CommitConeSupport(CorvanCore::Part* part, MStlTriangle* triangle, const double upper[3],
                                   const double lower[3], const ConePlacementParameters& parameters)
{
    if (!InActiveDataSet(part))
        return nullptr;
    MSupport* support = GetPartSupport(part);
    MStlBase* mesh = part->GetStl();
    if (!support || !mesh || !triangle || !MeshHolds(*mesh, triangle))
        return nullptr;
    // Opened only after all the checks, so a refused placement leaves no undo step behind.
    CorvanCore::UndoableActionScope step(kPlaceConeKind);
    if (auto event = BeginSupportEditEvent(part))
        event->Close();
    // InsertSurface gets no triangle as an argument; the marking tells it which one to take. Older
    // marks are cleared first so that they do not join the surface, and the pick is unmarked again
    // afterwards.
    mesh->UnmarkAllTriangles();
    mesh->GetMarking().Mark(triangle);
    MSupportSurface* surface = support->InsertSurface();
    mesh->UnmarkAllTriangles();
    if (!surface || surface->TriangleCount() == 0) {
        if (surface)
            support->DeleteSurface(surface);
        // The empty surface is already deleted here, so the step is closed as one that changed
        // nothing.
        step.EndUnchanged();
        return nullptr;
    }
    surface->supportType = kConeSurfaceType;
    const double perMm = double(MUnit::GetISU());
    SupportCone cone;
    for (int k = 0; k < 3; ++k) {
        // The points are already in internal units and are only cut to integers, while the radii
        // below come in millimetres and are scaled by perMm first.
        cone.tip[k] = Truncated(upper[k]);
        cone.base[k] = Truncated(lower[k]);
    }
    cone.tipRadius = Truncated(perMm * parameters.contactPart);
    cone.baseRadius = Truncated(perMm * parameters.contactPlatform);
    cone.baseRadiusFromAngle = parameters.sizeByAngle > 0;
    cone.angle = float(parameters.angle);
    surface->parameters.surfaceOffset.UpperOffset = ValueToFixed(parameters.upperZOffset);
    surface->parameters.surfaceOffset.LowerOffset = ValueToFixed(parameters.lowerZOffset);
    surface->AddConeItem(cone);
    surface->Rebuild();
    support->currentSurface = surface;
    support->boxDirty = true;
    RefreshAfterSupportEdit(mesh);
    return surface;
}

} // namespace SupportGeneration
