/*
 * Cuts placed cones, each with an optional side notch, out of a part's mesh and can keep the
 * removed material as new parts. Cone parameters become closed cutter meshes, which the undoable
 * operation subtracts from the part in one pass, after taking the kept pieces from the uncut mesh.
 * The same builders serve the collision test, so it judges the shapes that a cut without clearance
 * would use. The operation relies on its pre-step having checked the part and the cones, and it
 * leaves the part's mesh alone until the boolean work has succeeded.
 */
#include "tools/advanced/perforator/PerforatorCut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/queries/CompactCollisionSet.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePartNames.h"
#include "tools/creation/BooleanOperation.h"

using namespace CorvanCore;

namespace Perforator {

namespace {
// Cone lengths are held in units and only the cone primitive is given millimetres, hence the
// divisions in BuildConeCutter. The margin of 0.01 mm below comes to 100 units.
constexpr double kUnitsPerMm = 10000;
constexpr uint32_t kSegments = 48;
// The cutters reach this far past the surface and the far side.
constexpr double kMargin = 0.01 * kUnitsPerMm;
constexpr int32_t kPerforatorEvent = 37;
constexpr double kPi = 3.141592653589793;
} // namespace

// Builds the cone along z about the origin, turns it onto the axis and then moves it into place.
// The turn has to come before the move because it is made about the origin.
bool BuildConeCutter(const ConeParams& cone, double margin, MStlBase& cutter)
{
    const Point& d = cone.axis;
    const double norm = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The comparisons are negated so that a NaN is refused as well as a zero or negative size. An
    // inner radius of 0, a pointed cone, is allowed.
    if (!(norm > 0) || !(cone.length > 0) || !(cone.outerRadius > 0) || !(cone.innerRadius >= 0))
        return false;
    const double ux = d.x / norm, uy = d.y / norm, uz = d.z / norm;
    // The same slope continued over the margins at both ends.
    const double slope = (cone.innerRadius - cone.outerRadius) / cone.length;
    // With outer radius 10000, inner radius 5000, length 50000 and margin 100 the slope is -0.1,
    // which gives base 10010, top 4990 and height 50200. The side therefore still has the given
    // radii at the true ends. A pointed cone would get a negative top, so that is held at 0.
    const double base = cone.outerRadius - slope * margin;
    const double top = std::max(0.0, cone.innerRadius + slope * margin);
    const double height = cone.length + 2 * margin;
    const double origin[3] = {0, 0, 0};
    if (!(base > 0) ||
        !CreateConePrimitive(&cutter, origin, base / kUnitsPerMm, top / kUnitsPerMm, height / kUnitsPerMm, kSegments))
        return false;
    // Turn z onto the axis about their common normal.
    const double cosAngle = std::clamp(uz, -1.0, 1.0);
    // This is the cross product of z and the unit axis. It vanishes when the axis runs along z,
    // either way, and x then serves as the turning axis for the angle of 0 or 180 degrees.
    double turnAxis[3] = {-uy, ux, 0};
    if (std::hypot(turnAxis[0], turnAxis[1]) < 1e-12)
        turnAxis[0] = 1, turnAxis[1] = 0;
    const float degrees = float(std::acos(cosAngle) * 180 / 3.141592653589793);
    cutter.RotateAroundAxis(origin, turnAxis, degrees);
    const double half = cone.length / 2;
    // Half the cone's length, without the margins, brings the middle of the cutter to the middle
    // of the cone, so the margin is shared equally between both ends. Mesh coordinates are whole
    // units, so the position is rounded.
    cutter.Translate(int32_t(std::lround(cone.basePoint.x + ux * half)),
                     int32_t(std::lround(cone.basePoint.y + uy * half)),
                     int32_t(std::lround(cone.basePoint.z + uz * half)));
    cutter.Update(0x05);
    return true;
}

namespace {

double Dot(const Point& a, const Point& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Point CrossOf(const Point& a, const Point& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The notch's turn about the axis in radians, measured as the preview measures it.
double NotchTurn(const ConeParams& cone)
{
    // An angle of 90 gives no turn, which leaves the notch pointing along the frame's y.
    return (cone.notchAngle - 90.0) * kPi / 180.0;
}

} // namespace

// Turns the frame's y by the notch turn. Angle 90 gives y, angle 0 gives x and angle 180 gives -x.
Point NotchDirection(const ConeParams& cone)
{
    const Frame frame = ConeFrame(cone);
    const double turn = NotchTurn(cone);
    return frame.x * -std::sin(turn) + frame.y * std::cos(turn);
}

void PointNotchAlong(ConeParams& cone, const Point& direction)
{
    const Frame frame = ConeFrame(cone);
    const double x = Dot(direction, frame.x), y = Dot(direction, frame.y);
    // A direction that runs along the axis has no part across it and so names no angle; the cone
    // then keeps the one it has.
    if (!(std::hypot(x, y) > 1e-12))
        return;
    // The inverse of NotchDirection: a direction along the frame's x gives atan2(-1, 0) = -90 and
    // so angle 0. The sum can reach 270, and taking off a full turn brings it back to the range of
    // -180 to 180 that the dialog accepts.
    double degrees = std::atan2(-x, y) * 180.0 / kPi + 90.0;
    if (degrees > 180.0)
        degrees -= 360.0;
    cone.notchAngle = degrees;
}

// Builds a box of eight points and twelve triangles whose width and reach follow the cone's radius
// at each end. The points are added to whatever the cutter already holds, so callers pass an empty
// mesh.
bool BuildNotchCutter(const ConeParams& cone, double margin, MStlBase& cutter, Point& inside)
{
    const double norm = std::sqrt(Dot(cone.axis, cone.axis));
    if (!cone.notchEnabled || !(norm > 0) || !(cone.length > 0) || !(cone.notchWidthRatio > 0) ||
        !(cone.notchHeight >= 0) || !(cone.outerRadius > 0))
        return false;
    const Point along = cone.axis / norm, out = NotchDirection(cone);
    const Point across = CrossOf(out, along);
    const double slope = (cone.innerRadius - cone.outerRadius) / cone.length;
    const auto radius = [&](double z) { return std::max(0.0, cone.outerRadius + slope * z); };
    // A notch that narrows to nothing with a pointed cone keeps a sliver of width: a cutter
    // needs faces of some size.
    constexpr double kNarrowest = 100;
    // The ends match those of the cone cutter when both are given the same margin, so that neither
    // stops short of the other at the surface or the far side.
    const double z[2] = {-margin, cone.length + margin};
    std::array<std::array<MStlPoint*, 4>, 2> ring{};
    for (int end = 0; end < 2; ++end) {
        // With a width ratio of 0.5, a local radius of 10000 and a notch height of 5000, the half
        // width is 2500 and the reach 15000. At a tip of radius 0 the width is held at 100, so
        // half is 50.
        const double r = radius(z[end]), half = std::max(cone.notchWidthRatio * r, kNarrowest) / 2;
        const double reach = r + cone.notchHeight;
        // The box starts on the cone's axis and not at its side, so it overlaps the cone's body
        // and the two can be united or subtracted without a gap between them.
        const double corner[4][2] = {{-half, 0}, {half, 0}, {half, reach}, {-half, reach}};
        for (int k = 0; k < 4; ++k) {
            const Point p = cone.basePoint + across * corner[k][0] + out * corner[k][1] + along * z[end];
            const double xyz[3] = {p.x, p.y, p.z};
            ring[end][k] = cutter.AddPoint(xyz, true);
        }
    }
    // (across, out, along) is right-handed, so the rings run anticlockwise seen from the far
    // end: the sides and the far end face outwards in this order, the near end reversed.
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        cutter.AddTriangle(ring[0][k], ring[0][n], ring[1][n]);
        cutter.AddTriangle(ring[0][k], ring[1][n], ring[1][k]);
    }
    // The near end faces against the axis, so its corners are taken in the order 0, 2, 1 and 0, 3,
    // 2. Turning one of these faces round would leave the mesh without a consistent outside, on
    // which InsideMesh depends.
    cutter.AddTriangle(ring[0][0], ring[0][2], ring[0][1]);
    cutter.AddTriangle(ring[0][0], ring[0][3], ring[0][2]);
    cutter.AddTriangle(ring[1][0], ring[1][1], ring[1][2]);
    cutter.AddTriangle(ring[1][0], ring[1][2], ring[1][3]);
    cutter.Update(0x05);
    const double middle = cone.length / 2;
    // Half way along the cone and half way from the axis to the notch's outer face. With a radius
    // of 7500 there and a height of 5000 the point lies 6250 from the axis.
    inside = cone.basePoint + along * middle + out * ((radius(middle) + cone.notchHeight) / 2);
    return true;
}

// Moves both radii by the same amount, which keeps the slope and so the angle of the side. The
// result may already have been written when false is returned, so callers must not use it then.
bool OffsetConeSide(const ConeParams& cone, double offset, ConeParams& moved)
{
    if (!(cone.length > 0) || !std::isfinite(offset))
        return false;
    // A slope of -0.75 gives a factor of 1.25, so an offset of 1000 changes each radius by 1250.
    const double slope = (cone.innerRadius - cone.outerRadius) / cone.length;
    // At right angles to a sloped side the radius changes by more than the offset.
    const double radial = offset * std::sqrt(1 + slope * slope);
    moved = cone;
    moved.outerRadius = cone.outerRadius + radial;
    moved.innerRadius = cone.innerRadius + radial;
    if (!(moved.outerRadius > 0))
        return false;
    // For outer radius 10000, inner radius 2500 and length 10000, an offset of -4000 leaves radii
    // of 5000 and -2500. The side reaches the axis after 5000 / 0.75, about 6667, and that becomes
    // the length.
    if (moved.innerRadius < 0) {
        // Narrowing (slope < 0 here): the side meets the axis before the far end.
        moved.length = moved.outerRadius / -slope;
        moved.innerRadius = 0;
    }
    return moved.length > 0;
}

ClearanceSplit SplitClearance(double clearance, int32_t side)
{
    // A negative clearance counts as none, so neither wall moves. A side other than 1 or 2 halves
    // the value: 2000 becomes 1000 for the hole and 1000 for the piece.
    const double c = std::max(0.0, clearance);
    switch (side) {
    case 1:
        return {0, c};
    case 2:
        return {c, 0};
    default:
        return {c / 2, c / 2};
    }
}

namespace {

// Whether the point (mesh coordinates) lies inside the closed, outward mesh: the nearest
// crossing ahead on a line from it is one where the line leaves the material.
bool InsideMesh(MStlBase& mesh, const MMPoint3d<double>& point)
{
    // The line runs along +z, so comparing z is enough to pass over hits behind the point. The
    // first hit ahead decides; with none ahead the point is outside.
    MStlBaseOperatorRaycast cast;
    cast.mesh = &mesh;
    const double origin[3] = {point.x, point.y, point.z}, up[3] = {0, 0, 1};
    std::copy(origin, origin + 3, cast.origin);
    std::copy(up, up + 3, cast.direction);
    cast.Run();
    for (const RaycastHit& hit : cast.GetHits())
        if (hit.point[2] > origin[2])
            return hit.facing == 1;
    return false;
}

} // namespace

// Works in the mesh's own coordinates by taking the bodies back through the inverted placement, so
// one search tree of the unmoved mesh serves all of them. A placement that cannot be inverted and
// a mesh without triangles both count as no contact.
bool BodiesReachInto(const std::vector<WorldBody>& bodies, MStlBase& mesh, const MMTransformMatrix& placement)
{
    MMTransformMatrix toMesh = placement;
    if (!toMesh.Invert() || mesh.CountTriangles() == 0)
        return false;
    // One unit of slack on each side keeps a body that just touches the box in the search.
    const double low[3] = {mesh.GetBoundingBoxMinX() - 1, mesh.GetBoundingBoxMinY() - 1, mesh.GetBoundingBoxMinZ() - 1};
    const double high[3] = {mesh.GetBoundingBoxMaxX() + 1, mesh.GetBoundingBoxMaxY() + 1,
                            mesh.GetBoundingBoxMaxZ() + 1};
    // Only bodies whose box meets the mesh's are searched, and the mesh's tree is built
    // only when there is one.
    std::vector<const WorldBody*> near;
    for (const WorldBody& body : bodies) {
        if (!body.mesh)
            continue;
        // A body without points keeps these reversed limits, which lie beyond any mesh box, and so
        // drops out as apart.
        double from[3] = {1e300, 1e300, 1e300}, to[3] = {-1e300, -1e300, -1e300};
        for (MStlPoint* p = body.mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
            MMPoint3d<double> at;
            toMesh.Transform(at, MMPoint3d<double>(p->x, p->y, p->z), false);
            const double c[3] = {at.x, at.y, at.z};
            for (int k = 0; k < 3; ++k)
                from[k] = std::min(from[k], c[k]), to[k] = std::max(to[k], c[k]);
        }
        // A gap along one axis is enough to rule out contact.
        bool apart = false;
        for (int k = 0; k < 3; ++k)
            apart = apart || to[k] < low[k] || from[k] > high[k];
        if (!apart)
            near.push_back(&body);
    }
    if (near.empty())
        return false;
    const ClearanceTriangles triangles(mesh);
    const ClearanceTree tree(triangles);
    for (const WorldBody* body : near) {
        // The query triangles stay in world coordinates; the matrix handed to the search brings
        // them to the mesh.
        const ClearanceTriangles query(*body->mesh);
        bool failed = false;
        MMPoint3d<double> inside;
        toMesh.Transform(inside, body->inside, false);
        // A body that meets no face may still lie wholly inside the part.
        if (AnyTriangleWithinClearance(tree, query, toMesh, 0.0, failed) || InsideMesh(mesh, inside))
            return true;
    }
    return false;
}

bool ConesReachInto(const std::vector<ConeParams>& cones, MStlBase& mesh, const MMTransformMatrix& placement)
{
    std::vector<WorldBody> bodies;
    for (const ConeParams& cone : cones) {
        auto cutter = std::make_unique<MStlBase>();
        if (!BuildConeCutter(cone, kMargin, *cutter))
            continue;
        const double norm =
            std::sqrt(cone.axis.x * cone.axis.x + cone.axis.y * cone.axis.y + cone.axis.z * cone.axis.z);
        // The builder has already refused an axis of zero length, so the division holds. The
        // middle of the axis lies inside the cone and is the point tested for a body wholly within
        // the mesh.
        bodies.push_back({std::move(cutter), cone.basePoint + cone.axis * (cone.length / 2 / norm)});
        auto notch = std::make_unique<MStlBase>();
        Point inside;
        if (BuildNotchCutter(cone, kMargin, *notch, inside))
            bodies.push_back({std::move(notch), inside});
    }
    return BodiesReachInto(bodies, mesh, placement);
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
        // The line is searched both ways, so the dot product with the unit axis sorts out hits
        // behind the base point. The distance limit passes over the surface on which the base
        // point itself lies.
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

// The only check of the part, its mesh and the cone list; _DoOperation uses them without asking
// again.
bool OperationPerforate::_PreOperation()
{
    if (!m_parameters.part || !m_parameters.part->GetStl() || m_parameters.cones.empty())
        return false;
    AddToUndoScope(m_parameters.part);
    return true;
}

// Before the cut the scope holds the part alone. Afterwards it also holds the new parts that
// _DoOperation collected in m_pieces.
bool OperationPerforate::SaveState(bool before)
{
    // The kept pieces exist only after the cut: the state after it holds them too.
    UndoScope scope;
    scope.insert(m_parameters.part);
    if (!before)
        for (Part* piece : m_pieces)
            scope.insert(piece);
    return SaveScope(before, scope, m_infos);
}

// Runs in stages: build the cutters, take the pieces, subtract the holes, replace the mesh, add
// the new parts. The failures all return before the mesh is replaced, so a refused or cancelled
// cut leaves the part as it was.
bool OperationPerforate::_DoOperation()
{
    MStlBase* mesh = m_parameters.part->GetStl();
    const bool keep = m_parameters.keepPieces;
    // Without kept pieces there is nothing to leave a gap to, so the holes are cut to the cone's
    // exact size.
    const ClearanceSplit gap = SplitClearance(keep ? m_parameters.clearance : 0, m_parameters.clearanceSide);
    std::vector<std::unique_ptr<MStlBase>> cutters, pieceCutters;
    // Borrowed pointers for the boolean call; the meshes belong to the vector of cutters, which
    // must outlive it. Growing that vector moves the owners and not the meshes.
    std::vector<MStlBase*> remove;
    for (const ConeParams& cone : m_parameters.cones) {
        ConeParams hole, piece;
        auto cutter = std::make_unique<MStlBase>();
        if (!OffsetConeSide(cone, gap.hole, hole) || !BuildConeCutter(hole, kMargin, *cutter))
            return false;
        remove.push_back(cutter.get());
        cutters.push_back(std::move(cutter));
        Point inside;
        // The notch is built from the moved cone, so its outer face shifts with the side. A false
        // result only means that there is no notch and does not stop the cut.
        if (auto notch = std::make_unique<MStlBase>(); BuildNotchCutter(hole, kMargin, *notch, inside)) {
            remove.push_back(notch.get());
            cutters.push_back(std::move(notch));
        }
        if (!keep)
            continue;
        // A clearance that leaves nothing of the piece is refused, not cut without it.
        auto pieceCutter = std::make_unique<MStlBase>();
        if (!OffsetConeSide(cone, -gap.piece, piece) || !BuildConeCutter(piece, kMargin, *pieceCutter))
            return false;
        // The piece keeps its notch: it fills the hole as the material it came from did.
        if (MStlBase notch; BuildNotchCutter(piece, kMargin, notch, inside)) {
            auto united = std::make_unique<MStlBase>();
            int code = 0;
            MergeAndSubtract({pieceCutter.get(), &notch}, &code, {}, united.get());
            if (code != 0 || united->CountTriangles() == 0)
                return false;
            pieceCutter = std::move(united);
        }
        pieceCutters.push_back(std::move(pieceCutter));
    }
    MStlBase result;
    std::vector<std::unique_ptr<MStlBase>> pieces;
    int code = 0;
    {
        MProgressController window(L"Perforating", false, false, true, true, nullptr, false);
        // One share of the bar for each piece and one for the final subtraction, which takes index
        // 0 while the pieces take 1 onwards.
        MProgress bar(0, double(1 + pieceCutters.size()));
        // Every piece from the part as it was, before its mesh takes the holes.
        for (size_t i = 0; i < pieceCutters.size(); ++i) {
            auto piece = std::make_unique<MStlBase>();
            CombineMeshList(&code, piece.get(), {mesh, pieceCutters[i].get()},
                            BooleanTool::CombinationProgress(bar, i + 1));
            if (MProgress::GetAbortFlag() || code != 0)
                return false;
            // A cone beside the wall takes nothing out: no piece.
            if (piece->CountTriangles() > 0)
                pieces.push_back(std::move(piece));
        }
        // The cones and notches go in as one list, so overlapping cutters need not be united
        // first. The code is checked after the progress window has closed.
        MergeAndSubtract({mesh}, &code, remove, &result, BooleanTool::CombinationProgress(bar, 0));
        if (MProgress::GetAbortFlag())
            return false;
    }
    if (code != 0 || !result.GetPointContainer().GetHead())
        return false;
    // The contents are replaced within the same mesh object, so pointers to the part's mesh stay
    // valid. From here on the operation reports success.
    mesh->CopyFrom(result);
    mesh->Update(0x05);
    MarkMeshRevisionChanged(mesh);
    // Front ends that keep their own history (the shell's holes step) give no text.
    if (!m_parameters.description.empty()) {
        HistoryUtilities::ScopedOperationEvent event(mesh, kPerforatorEvent);
        event.SetDescription(m_parameters.description);
    }

    Part& part = *m_parameters.part;
    Application* application = Application::Instance();
    Database* database = application ? application->GetDatabase() : nullptr;
    // New parts join the part's own data set, or the active one if it has none. With no pieces, or
    // nowhere to put them, the step ends with the holes alone.
    DataSet* set = part.GetDataSet() ? part.GetDataSet() : database ? database->GetActiveDataSet() : nullptr;
    if (pieces.empty() || !database || !set)
        return true;
    UniquePartNames names;
    names.InitUniquePartNames(database, 0, false, 1);
    for (std::unique_ptr<MStlBase>& body : pieces) {
        auto* piece = new Part(body.release());
        // The piece was computed in the part's coordinates, so the same transformation puts it
        // exactly where it was cut out.
        piece->SetTransformation(part.GetTransformation());
        std::wstring name = part.GetName();
        names.MakeUniquePartName(name);
        piece->SetName(name);
        database->MoveItemToDataSet(set, piece, false);
        if (!m_parameters.description.empty()) {
            HistoryUtilities::ScopedOperationEvent event(piece->GetStl(), kPerforatorEvent);
            event.SetDescription(m_parameters.description);
        }
        m_pieces.push_back(piece);
    }
    // Sent once after all pieces are in place, with the first as its subject; the list cannot be
    // empty here.
    PostDocumentNotification(DocPartsAdded, m_pieces.front());
    return true;
}

} // namespace Perforator
