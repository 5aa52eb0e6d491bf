/*
 * Builds label tags as closed meshes, keeps them as data items beside the parts, and merges them
 * into the parts on Apply. PlaceTag takes the world pick into the part's frame, reads the shape
 * file, lets BuildTagMesh join connector and shape, and adds the item only after the optional
 * collision check. The items refer to their part by undo reference, which TagsOfPart and
 * PartsWithTags resolve anew for ApplyTags. Lengths arrive in the user unit and are turned into
 * internal units, 10000 to the millimetre, in GeometryOf.
 */
#include "tools/advanced/labeltags/LabelTags.h"

#include <algorithm>
#include <cmath>

#include "common/MUserUnit.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/UndoableAction.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "tools/advanced/perforator/PerforatorCut.h"

using CorvanCore::Part;

namespace LabelTags {

namespace {

constexpr double kUnitsPerMm = 10000;
constexpr double kPi = 3.141592653589793;
constexpr int kSegments = 32;

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

double Length(const Point& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}
Point Scaled(const Point& p, double s)
{
    return Point(p.x * s, p.y * s, p.z * s);
}
Point Plus(const Point& a, const Point& b)
{
    return Point(a.x + b.x, a.y + b.y, a.z + b.z);
}
Point CrossOf(const Point& a, const Point& b)
{
    return Point(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A user value of 20 in millimetres gives 200000; 1 in inches is 25.4 mm and gives 254000.
double UnitsOfUser(double user)
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(user) * kUnitsPerMm;
}

// A closed solid of revolution about the axis through `base` along the unit `axis`: the
// profile's (height, radius) pairs rise in height; consecutive pairs at one height make a
// flat ring.
void AddRevolution(MStlBase& mesh, const Point& base, const Point& axis,
                   const std::vector<std::pair<double, double>>& profile)
{
    // Two unit vectors across the axis.
    const Point helper = std::fabs(axis.z) < 0.9 ? Point(0, 0, 1) : Point(1, 0, 0);
    // The helper is never near parallel to the axis, so the cross product is at least about 0.43
    // long and can be divided by.
    Point u = CrossOf(helper, axis);
    u = Scaled(u, 1 / Length(u));
    // u, v and the axis form a right-handed frame, so the ring points run counter-clockwise seen
    // from the axis tip; the triangle orders below rely on this to face outwards.
    const Point v = CrossOf(axis, u);
    const auto add = [&mesh](const Point& p) {
        const double xyz[3] = {p.x, p.y, p.z};
        return mesh.AddPoint(xyz, true);
    };
    std::vector<std::vector<MStlPoint*>> rings;
    for (const auto& [height, radius] : profile) {
        std::vector<MStlPoint*> ring;
        for (int k = 0; k < kSegments; ++k) {
            const double a = 2 * kPi * k / kSegments;
            ring.push_back(add(Plus(Plus(base, Scaled(axis, height)),
                                    Plus(Scaled(u, radius * std::cos(a)), Scaled(v, radius * std::sin(a))))));
        }
        rings.push_back(std::move(ring));
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int k = 0; k < kSegments; ++k) {
            const int n = (k + 1) % kSegments;
            mesh.AddTriangle(rings[i][k], rings[i][n], rings[i + 1][n]);
            mesh.AddTriangle(rings[i][k], rings[i + 1][n], rings[i + 1][k]);
        }
    // The end caps are fans round a centre point, wound in opposite orders so that both face out
    // of the body. The profile must not be empty here.
    MStlPoint* bottom = add(Plus(base, Scaled(axis, profile.front().first)));
    MStlPoint* top = add(Plus(base, Scaled(axis, profile.back().first)));
    for (int k = 0; k < kSegments; ++k) {
        const int n = (k + 1) % kSegments;
        mesh.AddTriangle(bottom, rings.front()[n], rings.front()[k]);
        mesh.AddTriangle(top, rings.back()[k], rings.back()[n]);
    }
}

// The shape turned as the flags ask and moved so that the middle of its underside sits at
// `end`.
void PlaceShape(const TagGeometry& geometry, const Point& end, const Point& normal, MStlBase& shape)
{
    const double cx = (shape.GetBoundingBoxMinX() + shape.GetBoundingBoxMaxX()) / 2;
    const double cy = (shape.GetBoundingBoxMinY() + shape.GetBoundingBoxMaxY()) / 2;
    const double bottom = shape.GetBoundingBoxMinZ();
    // The middle of the underside goes to the origin first, so that the turns below, which pass
    // through the origin, leave it in place.
    shape.Translate(int32_t(std::lround(-cx)), int32_t(std::lround(-cy)), int32_t(std::lround(-bottom)));
    const double origin[3] = {0, 0, 0};
    if (geometry.rotate && geometry.lockZ) {
        // Upright: only a turn about z, the shape's x towards the normal's horizontal part.
        double degrees = std::hypot(normal.x, normal.y) > 1e-9 ? std::atan2(normal.y, normal.x) * 180 / kPi : 0;
        // Snaps to the nearest quarter turn: 50 degrees gives 90, 40 gives 0. The flag counts only
        // together with rotate and lockZ.
        if (geometry.lock90)
            degrees = 90 * std::round(degrees / 90);
        const double z[3] = {0, 0, 1};
        if (degrees != 0)
            shape.RotateAroundAxis(origin, z, float(degrees));
    } else if (geometry.rotate) {
        // The shape's z onto the normal about their common perpendicular.
        double axis[3] = {-normal.y, normal.x, 0};
        // A normal straight up or down has no perpendicular of its own in the xy plane, so the x
        // axis stands in; straight down then turns the shape by 180 degrees.
        if (std::hypot(axis[0], axis[1]) < 1e-12)
            axis[0] = 1, axis[1] = 0;
        // Rounding can leave normal.z just beyond 1, where acos would return NaN without the
        // clamp.
        const double degrees = std::acos(std::clamp(normal.z, -1.0, 1.0)) * 180 / kPi;
        if (degrees > 1e-9)
            shape.RotateAroundAxis(origin, axis, float(degrees));
    }
    shape.Translate(int32_t(std::lround(end.x)), int32_t(std::lround(end.y)), int32_t(std::lround(end.z)));
}

} // namespace

TagGeometry GeometryOf(const LabelTagsData& data)
{
    TagGeometry g;
    g.length = UnitsOfUser(data.connectorLength);
    g.thickness = UnitsOfUser(data.connectorThickness);
    g.tipDiameter = UnitsOfUser(data.breakpointTipDiameter);
    g.offset = UnitsOfUser(data.breakpointOffset);
    g.breakpoint = data.breakpoint;
    g.rotate = data.rotate;
    g.lockZ = data.rotateLockZ;
    g.lock90 = data.rotateLock90;
    return g;
}

// Refuses bad sizes or a bad normal before it touches the tag mesh; after that the mesh's old
// content is replaced. The normal need not be of unit length, since it is scaled here.
bool BuildTagMesh(const TagGeometry& g, const MStlBase* shape, const Point& point, const Point& normal, MStlBase& tag)
{
    const double norm = Length(normal);
    // Written as !(x > 0) so that a NaN is refused along with zero and negative values.
    if (!(norm > 0) || !(g.length > 0) || !(g.thickness > 0) || !std::isfinite(g.length) || !std::isfinite(g.thickness))
        return false;
    const Point n = Scaled(normal, 1 / norm);
    const double r = g.thickness / 2;
    // From inside the surface, so that the union with the part leaves no gap, and into the
    // shape's underside.
    std::vector<std::pair<double, double>> profile{{-r, r}};
    const double tip = g.tipDiameter / 2;
    // A tip of no size or as wide as the connector, or an offset outside the length, leaves a
    // plain cylinder.
    if (g.breakpoint && tip > 0 && tip < r && g.offset > 0 && g.offset < g.length) {
        // A shoulder down to the tip at the offset, widening back over 45 degrees.
        profile.push_back({g.offset, r});
        profile.push_back({g.offset, tip});
        // With the defaults r is 5000, the tip 2000 and the offset 10000, so the radius is back at
        // 5000 at height 13000. The length caps the height when the breakpoint lies close to the
        // far end.
        profile.push_back({std::min(g.offset + (r - tip), g.length), r});
    }
    profile.push_back({shape ? g.length + r : g.length, r});
    tag.Clear(false);
    AddRevolution(tag, point, n, profile);
    if (shape) {
        MStlBase placed;
        placed.CopyFrom(*shape);
        PlaceShape(g, Plus(point, Scaled(n, g.length)), n, placed);
        // Appended, not united: connector and shape stay two bodies that overlap by the
        // connector's radius.
        tag.AppendMesh(&placed, nullptr);
    }
    tag.Update(0x05);
    return tag.CountTriangles() > 0;
}

// Loads the file into a scratch database and returns a copy of the first mesh that has triangles,
// with its part's transformation already applied. On null, PlaceTag builds the connector alone.
std::unique_ptr<MStlBase> ReadShapeMesh(const std::wstring& path)
{
    if (path.empty())
        return nullptr;
    // Read aside: the shape must not join the scene as a part of its own.
    CorvanCore::Database scratch;
    CorvanReadContext context(&scratch);
    context.historyRecording = false;
    CorvanSAXProjectFile file;
    if (!Load(context, file, path))
        return nullptr;
    // A part file's parts stand in the listed data sets; the main one holds those of a
    // plain file and the copies the platform parts stand on.
    std::vector<CorvanCore::DataSet*> sets(scratch.GetDataSets().begin(), scratch.GetDataSets().end());
    sets.push_back(scratch.GetMainDataSet());
    for (CorvanCore::DataSet* set : sets)
        for (Part* part : CorvanCore::DataSetQuery<Part>(set))
            if (MStlBase* mesh = part->GetStl(); mesh && mesh->CountTriangles() > 0) {
                // A copy is needed because the scratch database ends with this function, while the
                // caller keeps the mesh.
                auto copy = std::make_unique<MStlBase>();
                copy->CopyFrom(*mesh);
                copy->Transform(part->GetTransformation());
                copy->Update(0x05);
                return copy;
            }
    return nullptr;
}

LabelTagsItem::LabelTagsItem(Part& owner, std::unique_ptr<MStlBase> mesh, const Point& anchor)
    : m_owner(int64_t(owner.GetUndoReference())), m_mesh(std::move(mesh)), m_anchor(anchor)
{
}

LabelTagsItem::~LabelTagsItem() = default;

// Only a reference number is stored, so a part that has gone leaves no dangling pointer; it is
// looked up on each call, and the answer is null once the part is not live.
Part* LabelTagsItem::GetOwner() const
{
    CorvanCore::Database* database = TheDatabase();
    CorvanCore::UndoPersistItems* items = database ? database->GetUndoPersistItems() : nullptr;
    auto* part = items ? dynamic_cast<Part*>(items->Find(CorvanCore::UndoReference(m_owner))) : nullptr;
    return part && items->IsLive(part) ? part : nullptr;
}

bool HasTopologyDefect(MStlBase& mesh)
{
    return mesh.GetProperties().GetBadEdgeCount() != 0;
}

namespace {

// The tag placed in the world against every other part of the data set; a copy sharing the
// owner's mesh takes the same tag and is no other part.
bool ReachesIntoOtherParts(const MStlBase& tag, const Part& owner, const Point& inside, const CorvanCore::DataSet* set)
{
    std::vector<Perforator::WorldBody> body(1);
    body[0].mesh = std::make_unique<MStlBase>();
    body[0].mesh->CopyFrom(tag);
    // The tag's mesh is in the owner's frame, while the inside point is already in world
    // coordinates.
    body[0].mesh->Transform(owner.GetTransformation());
    body[0].inside = inside;
    for (Part* other : CorvanCore::DataSetQuery<Part>(set))
        if (other != &owner && other->GetStl() && other->GetStl() != owner.GetStl() &&
            Perforator::BodiesReachInto(body, *other->GetStl(), other->GetTransformation()))
            return true;
    return false;
}

} // namespace

LabelTagsItem* PlaceTag(const LabelTagsData& data, bool* collided)
{
    if (collided)
        *collided = false;
    CorvanCore::Database* database = TheDatabase();
    Part* part = data.pickedPart;
    if (!database || !part || !part->GetStl())
        return nullptr;
    // The pick into the part's own frame, where the tag's mesh lives.
    const MMTransformMatrix& placement = part->GetTransformation();
    Point point, normal;
    placement.InverseTransform(point, data.pickPoint, false);
    placement.InverseTransform(normal, data.pickNormal, true);
    std::unique_ptr<MStlBase> shape = ReadShapeMesh(data.shapeFile);
    auto mesh = std::make_unique<MStlBase>();
    const TagGeometry geometry = GeometryOf(data);
    if (!BuildTagMesh(geometry, shape.get(), point, normal, *mesh))
        return nullptr;
    CorvanCore::DataSet* set = part->GetDataSet() ? part->GetDataSet() : database->GetActiveDataSet();
    if (!set)
        return nullptr;
    const double l = std::sqrt(data.pickNormal.x * data.pickNormal.x + data.pickNormal.y * data.pickNormal.y +
                               data.pickNormal.z * data.pickNormal.z);
    // Dividing by l allows a pick normal that is not of unit length. A 20 mm connector gives a
    // point 100000 units out from the pick.
    const Point middle = Plus(data.pickPoint, Scaled(data.pickNormal, geometry.length / 2 / l));
    if (data.collisionDetection && ReachesIntoOtherParts(*mesh, *part, middle, set)) {
        if (collided)
            *collided = true;
        return nullptr;
    }
    // Created only after the last check that can refuse the tag, so a refused placement leaves no
    // item behind.
    auto* tag = new LabelTagsItem(*part, std::move(mesh), data.pickPoint);
    database->MoveItemToDataSet(set, tag, false);
    return tag;
}

std::vector<LabelTagsItem*> TagsOfPart(const CorvanCore::DataSet* set, const Part* part)
{
    std::vector<LabelTagsItem*> tags;
    for (LabelTagsItem* tag : CorvanCore::DataSetQuery<LabelTagsItem>(set))
        if (tag->GetOwner() == part)
            tags.push_back(tag);
    return tags;
}

// Tags without a live owner add no entry, so ApplyTags does not merge them and drops them with the
// rest.
std::vector<Part*> PartsWithTags(const CorvanCore::DataSet* set)
{
    std::vector<Part*> parts;
    for (LabelTagsItem* tag : CorvanCore::DataSetQuery<LabelTagsItem>(set))
        if (Part* part = tag->GetOwner(); part && std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
    return parts;
}

// Stops at the first tag found; one without a live owner counts too.
bool HasTags(const CorvanCore::DataSet* set)
{
    for ([[maybe_unused]] LabelTagsItem* tag : CorvanCore::DataSetQuery<LabelTagsItem>(set))
        return true;
    return false;
}

void RemoveTag(LabelTagsItem* tag)
{
    CorvanCore::DataSet* set = tag ? tag->GetDataSet() : nullptr;
    if (CorvanCore::Database* database = set ? set->GetDatabase() : nullptr)
        database->DetachItem(tag, false);
    CorvanCore::RedrawAllViews();
}

void RemoveAllTags(CorvanCore::DataSet* set)
{
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    if (!database)
        return;
    // Gathered first, because detaching changes the data set that the query runs over.
    std::vector<LabelTagsItem*> tags;
    for (LabelTagsItem* tag : CorvanCore::DataSetQuery<LabelTagsItem>(set))
        tags.push_back(tag);
    for (LabelTagsItem* tag : tags)
        database->DetachItem(tag, false);
    if (!tags.empty())
        CorvanCore::RedrawAllViews();
}

// Changes the part meshes in place and removes the tags only at the end, so after a failed union
// the tags still stand and Apply can be tried again, for instance without uniting.
bool ApplyTags(CorvanCore::DataSet* set, bool unite, const std::wstring& description)
{
    const std::vector<Part*> parts = PartsWithTags(set);
    // Opened before the first mesh is touched, so that the step can bring the parts back as they
    // were.
    CorvanCore::UndoableActionScope action(kApplyKind, std::vector<CorvanCore::IDataItem*>(parts.begin(), parts.end()));
    for (Part* part : parts) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        for (LabelTagsItem* tag : TagsOfPart(set, part)) {
            if (!unite) {
                mesh->AppendMesh(&tag->GetMesh(), nullptr);
                continue;
            }
            MStlBase united;
            int code = 0;
            // The result goes into a separate mesh and is copied back only when good; a further
            // tag of the same part is then united with that outcome.
            MergeMeshes(&united, mesh, &tag->GetMesh(), &code);
            if (code != 0 || united.CountTriangles() == 0) {
                // The parts merged so far go back with the step.
                action.EndUnchanged();
                CorvanCore::RedrawAllViews();
                return false;
            }
            mesh->CopyFrom(united);
        }
        mesh->Update(0x05);
        CorvanCore::MarkMeshRevisionChanged(mesh);
        // Lives for one pass of the loop, so each merged part gets a history event of its own.
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kHistoryEvent);
        event.SetDescription(description);
    }
    RemoveAllTags(set);
    CorvanCore::RedrawAllViews();
    return true;
}

} // namespace LabelTags
