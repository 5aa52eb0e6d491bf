/*
 * Trims raw support shapes against a part: the part is subtracted, the result is cut to a box
 * above the base height, and the faces where support and part met are displaced. Attribute byte 2
 * carries each triangle's origin through the booleans; the piece filter and the face split read
 * it, and it is zeroed in the finished mesh. BuildSupportStlSet drives this for one set and shares
 * one part index among its items. Marks, the boolean's copy default and leaned raw meshes are
 * temporary and are put back by destructors, so an early return restores them too.
 */
#include "support/SupportMeshItems.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

#include "kernel/boolean/operator/MStlBaseOperatorMoveSurface.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/modelling/MStlBaseOperatorPlaneCut.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "common/progress/MProgress.h"
#include "support/profile/AngledTransform.h"
#include "machines/support/SupportParameters.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportStlSet.h"
#include "support/VertexOffset.h"

namespace {

// Attribute byte 2 travels through the boolean with every triangle and piece: it carries
// where a trimmed triangle came from and how its part triangle faced.
constexpr uint8_t kFromPart = 0x80;
constexpr uint8_t kOnSupportSurface = 0x10;
// The two low bits hold the facing: 0 for neither way, 2 for down, 3 for up. Because 3 contains
// the bit of 2, a facing has to be compared after masking, not tested bit by bit.
constexpr uint8_t kFacingMask = 0x03;
constexpr uint8_t kFacingDown = 2;
constexpr uint8_t kFacingUp = 3;

// Byte 2 of every triangle of a mesh set for one build and given back on every exit.
class ByteTwoMarks {
public:
    // The triangle list is taken once and used again by the destructor, so the mesh must keep
    // these triangles alive while the marks are in place.
    ByteTwoMarks(MStlBase& mesh, const std::function<uint8_t(const MStlTriangle*)>& mark)
        : m_triangles(MeshTriangles(mesh))
    {
        m_saved.reserve(m_triangles.size());
        for (MStlTriangle* t : m_triangles) {
            m_saved.push_back(t->attributes[2]);
            t->attributes[2] = mark(t);
        }
    }
    ByteTwoMarks(const ByteTwoMarks&) = delete;
    ByteTwoMarks& operator=(const ByteTwoMarks&) = delete;
    ~ByteTwoMarks()
    {
        // Saved bytes are matched to triangles by position, which holds because both lists are
        // filled in the same loop and not changed afterwards.
        for (size_t i = 0; i < m_triangles.size(); ++i)
            m_triangles[i]->attributes[2] = m_saved[i];
    }

private:
    std::vector<MStlTriangle*> m_triangles;
    std::vector<uint8_t> m_saved;
};

// A part triangle's mark: from the part, on the supported surface or not, and its facing.
uint8_t PartMark(const MStlTriangle* t, const std::unordered_set<const MStlTriangle*>& onSurface)
{
    // A down-facing part triangle on the supported surface gets 0x80 | 0x10 | 2 = 0x92; an
    // up-facing one elsewhere on the part gets 0x83.
    uint8_t mark = kFromPart;
    if (onSurface.count(t))
        mark |= kOnSupportSurface;
    // The z component of the stored normal alone decides. A triangle with exactly 0 there gets no
    // facing bits, so SplitContactFaces later leaves it on its surface and it is not moved as a
    // contact face.
    if (t->normal[2] < 0)
        mark |= kFacingDown;
    else if (t->normal[2] > 0)
        mark |= kFacingUp;
    return mark;
}

// The boolean's copying of source surfaces is on for the item's two operations, and back as
// it was however they end.
class CopyFeaturesOn {
public:
    // The setting is a default of the boolean class, not of one operation, so the former value is
    // remembered instead of assuming it was off.
    CopyFeaturesOn() : m_was(MrtOperatorBoolean::GetDefaultCopyFeatures())
    {
        MrtOperatorBoolean::SetDefaultCopyFeatures(true);
    }
    CopyFeaturesOn(const CopyFeaturesOn&) = delete;
    CopyFeaturesOn& operator=(const CopyFeaturesOn&) = delete;
    ~CopyFeaturesOn() { MrtOperatorBoolean::SetDefaultCopyFeatures(m_was); }

private:
    bool m_was;
};

void AddBox(MStlBase& m, const int32_t lo[3], const int32_t hi[3])
{
    // Corners 0 to 3 go round the bottom and 4 to 7 lie above them in the same order.
    const int32_t c[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]},
                             {lo[0], hi[1], lo[2]}, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]},
                             {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    // Each face lists its corners so that both of its triangles face outwards; the bottom runs 0,
    // 3, 2, 1 for that reason. Changing the corner order above would turn faces inside out.
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& f : q) {
        m.AddTriangle(c[f[0]], c[f[1]], c[f[2]]);
        m.AddTriangle(c[f[0]], c[f[2]], c[f[3]]);
    }
}

int32_t Clamp32(double v)
{
    // The limit is the boolean's own coordinate range, as the room box is one of its operands. The
    // cast then drops the fraction towards zero.
    const double lo = -double(MrtOperatorBoolean::kCoordinateLimit), hi = double(MrtOperatorBoolean::kCoordinateLimit);
    return int32_t(std::clamp(v, lo, hi));
}

// Room around the part wide enough for the support's whole footprint, from the base height
// to the part's top.
void BuildRoomBox(MStlBase& box, MStlBase& part, MStlBase& raw, int32_t baseHeight)
{
    // Twice the raw shape's larger horizontal extent, half of it added on each side of the part. A
    // raw shape 100 by 40 gives s = 200 and a margin of 100, so a shape that overlaps the part's
    // footprint box fits whichever way it sticks out.
    const double s =
        2 * std::max(raw.GetBoundingBoxMaxX() - raw.GetBoundingBoxMinX(), raw.GetBoundingBoxMaxY() - raw.GetBoundingBoxMinY());
    const double x0 = part.GetBoundingBoxMinX(), x1 = part.GetBoundingBoxMaxX();
    const double y0 = part.GetBoundingBoxMinY(), y1 = part.GetBoundingBoxMaxY();
    const int32_t lo[3] = {Clamp32(x0 - s / 2), Clamp32(y0 - s / 2), baseHeight};
    const int32_t hi[3] = {Clamp32(x1 + s / 2), Clamp32(y1 + s / 2), Clamp32(part.GetBoundingBoxMaxZ())};
    // With the base height at or above the part's top the box would be flat or inside out, so none
    // is added.
    if (hi[2] > lo[2])
        AddBox(box, lo, hi);
}

// The part's triangles whose boxes meet the raw support's box, copied with their marks and
// with one surface per part surface (the contact faces split by them), in the part's order;
// every part triangle the trim can cut or keep is among them. The others are the rest.
void CopyNearPart(const TriangleBoxTree& tree, MStlBase& raw,
                  const std::unordered_set<const MStlTriangle*>& onSurface, MStlBase& near, MrtMeshRest& rest)
{
    // The box is written straight into the rest, as min and max per axis in turn. It starts
    // inverted, so a raw mesh without triangles fails the test box[0] <= box[1] below and nothing
    // is queried.
    int32_t* box = rest.taken;
    box[0] = box[2] = box[4] = INT32_MAX;
    box[1] = box[3] = box[5] = INT32_MIN;
    for (MStlTriangle* t : MeshTriangles(raw))
        for (const MStlPoint* p : t->points) {
            const int32_t c[3] = {p->x, p->y, p->z};
            for (int axis = 0; axis < 3; ++axis) {
                box[2 * axis] = std::min(box[2 * axis], c[axis]);
                box[2 * axis + 1] = std::max(box[2 * axis + 1], c[axis]);
            }
        }
    // The rest keeps only a pointer to the tree, so the part index must outlive the boolean that
    // reads it.
    rest.tree = &tree;
    std::vector<MStlTriangle*> taken;
    if (const TriangleBoxTree::Node* root = tree.GetRoot(); root && box[0] <= box[1]) {
        BoxTreeCore::Box query;
        std::copy(box, box + 6, query.v);
        tree.Query(root, query, [&](MStlTriangle* t) { taken.push_back(t); });
    }
    // The query reports triangles in the order of the tree; sorting by index makes the new
    // surfaces and triangles follow the part's order.
    std::sort(taken.begin(), taken.end(), [](const MStlTriangle* a, const MStlTriangle* b) { return a->index < b->index; });
    // One new surface for each part surface met. SplitContactFaces later groups by surface, so
    // merging them here would also merge contact faces that belong to different part surfaces.
    std::map<MStlSurface*, MStlSurface*> surfaces;
    for (MStlTriangle* t : taken) {
        MStlSurface* from = SurfaceOfTriangle(t);
        MStlSurface*& into = surfaces[from];
        if (!into)
            into = near.GetSurfaceList().AddSurface();
        const MStlPoint* const* p = t->points;
        MStlTriangle* copy = near.AddTriangle(p[0]->x, p[0]->y, p[0]->z, p[1]->x, p[1]->y, p[1]->z, p[2]->x, p[2]->y,
                                              p[2]->z, into);
        // When no triangle was added there is nothing to carry the attributes, and the loop goes
        // on with the next one.
        if (!copy)
            continue;
        // The stored normal is taken over as it is, so it agrees with the facing in the mark,
        // which PartMark reads from the same normal.
        std::copy(t->normal, t->normal + 3, copy->normal);
        copy->attributes[0] = t->attributes[0];
        // Only the visible flag and the attribute bits come from the part triangle; the remaining
        // bits of this byte stay as AddTriangle set them for the copy.
        copy->attributes[1] = uint8_t((copy->attributes[1] & ~(STL_TRI_VISIBLE | STL_TRI_ATTR_BITS)) |
                                      (t->attributes[1] & (STL_TRI_VISIBLE | STL_TRI_ATTR_BITS)));
        copy->attributes[2] = PartMark(t, onSurface);
        copy->attributes[3] = t->attributes[3];
    }
}

bool InWorldPlace(const MStlBase& mesh)
{
    return mesh.GetPosition().GetTransformationToWorld().IsIdentity();
}

// Removes every piece (edge-connected shell) holding no triangle of the support surface.
void KeepPiecesTouchingSurface(MStlBase& mesh)
{
    // A flood fill over edge neighbours collects one piece per unseen seed. Pieces are judged by
    // their marks, so this must run before SplitContactFaces clears them.
    const std::vector<MStlTriangle*> all = MeshTriangles(mesh);
    std::unordered_set<MStlTriangle*> seen;
    std::vector<MStlTriangle*> doomed;
    for (MStlTriangle* seed : all) {
        if (!seen.insert(seed).second)
            continue;
        std::vector<MStlTriangle*> piece{seed}, stack{seed};
        bool touches = false;
        while (!stack.empty()) {
            MStlTriangle* t = stack.back();
            stack.pop_back();
            // Both bits are required; raw support triangles were marked 0 and cannot make a piece
            // count as touching. The fill goes on after the first hit, because the whole piece
            // must be marked as seen.
            touches = touches || (t->attributes[2] & (kFromPart | kOnSupportSurface)) == (kFromPart | kOnSupportSurface);
            for (int k = 0; k < 3; ++k) {
                MStlTriangle* n = t->GetNeighbourAcrossEdge(k, true);
                if (n && seen.insert(n).second) {
                    piece.push_back(n);
                    stack.push_back(n);
                }
            }
        }
        if (!touches)
            doomed.insert(doomed.end(), piece.begin(), piece.end());
    }
    // Removal waits until every piece has been judged, since the fill walks neighbour links that
    // removing triangles would change.
    for (MStlTriangle* t : doomed)
        mesh.RemoveTriangle(t);
    if (!doomed.empty())
        mesh.RemoveUnusedPointsAndUpdate(true);
}

// The part's faces in the trimmed mesh split off by how they faced: per source surface one
// new surface of down-facing and one of up-facing triangles.
void SplitContactFaces(MStlBase& mesh, std::vector<MStlSurface*>& down, std::vector<MStlSurface*>& up)
{
    // The key pairs the source surface with the facing: a part surface with faces both ways yields
    // two new surfaces, and one with only down-facing triangles yields one.
    std::map<std::pair<MStlSurface*, uint8_t>, MStlSurface*> made;
    MStlSurfaceList& list = mesh.GetSurfaceList();
    for (MStlTriangle* t : MeshTriangles(mesh)) {
        // The mark is read before it is cleared, and it is cleared on every triangle, including
        // those skipped below, so no mark stays in the finished mesh.
        const uint8_t mark = t->attributes[2];
        t->attributes[2] = 0;
        // The facing is that of the part triangle, not of the support's own face: "down" means the
        // part's underside, which is where the support's top ends.
        const uint8_t facing = mark & kFacingMask;
        if (!(mark & kFromPart) || (facing != kFacingDown && facing != kFacingUp))
            continue;
        // The source surface is looked up before the splice, which puts the triangle on its new
        // surface.
        MStlSurface*& into = made[{SurfaceOfTriangle(t), facing}];
        if (!into) {
            into = list.AddSurface();
            (facing == kFacingDown ? down : up).push_back(into);
        }
        into->GetTriangles().Splice(t);
    }
}

void RunMover(MStlBaseOperatorMoveSurface& mover, const std::vector<MStlSurface*>& surfaces, int32_t dz)
{
    // A distance of zero returns before any surface is handed to the operator, so the mesh stays
    // as it is.
    if (dz == 0 || surfaces.empty())
        return;
    for (MStlSurface* s : surfaces)
        mover.AddSurface(s);
    mover.displacement[0] = 0;
    mover.displacement[1] = 0;
    mover.displacement[2] = dz;
    // When the move fails, the clean-up and the mesh update below are skipped.
    if (!mover.Move())
        return;
    // Surfaces go before groups, because a group may become empty only once its empty surfaces are
    // gone.
    mover.RemoveEmptySurfaces();
    mover.RemoveEmptyGroups();
    mover.UpdateMeshes();
}

} // namespace

bool AllItemsPostProcessed(const SupportStlSet& set)
{
    if (set.items.empty() && !set.volumeItem)
        return false;
    if (set.volumeItem && !set.volumeItem->postProcessed)
        return false;
    return std::all_of(set.items.begin(), set.items.end(), [](const auto& item) { return item->postProcessed != nullptr; });
}

bool HasSupportGeometry(const SupportStlSet& set)
{
    // A volume item counts even when its raw mesh is missing or empty; the other items need raw
    // triangles.
    if (set.volumeItem)
        return true;
    return std::any_of(set.items.begin(), set.items.end(),
                       [](const auto& item) { return item->raw && item->raw->CountTriangles() != 0; });
}

bool LiftPointsNearBase(MStlBase& mesh, int32_t baseHeight)
{
    // Points are shared between triangles, so the set keeps each one from being listed twice.
    std::vector<MStlPoint*> low;
    std::unordered_set<MStlPoint*> seen;
    int32_t lowest = std::numeric_limits<int32_t>::max();
    for (MStlTriangle* t : MeshTriangles(mesh))
        for (MStlPoint* p : t->points) {
            lowest = std::min(lowest, p->z);
            if (p->z < baseHeight && seen.insert(p).second)
                low.push_back(p);
        }
    // All or nothing: with a base height of 1000, a lowest point at 998 lifts every point below
    // 1000, while one at 997 (a difference of 3) leaves even a point at 999 alone. The subtraction
    // is done in 64 bits so that a very low point cannot overflow it.
    if (low.empty() || int64_t(baseHeight) - lowest >= 3)
        return false;
    for (MStlPoint* p : low)
        mesh.MovePoint(p, p->x, p->y, baseHeight, false);
    // The point order is rebuilt once after the last move instead of after each point, and the
    // mesh update follows it.
    mesh.ResortPoints(true);
    mesh.Update(0xffff);
    return true;
}

ContactMove ChooseContactMove(int32_t surfaceType, const SupportBuildParameters& parameters)
{
    // Two choices are made: the surface type decides whether the distances are offsets or gaps,
    // and the operator for the down-facing side follows from that, except for types 13, 14 and 15,
    // where a Direction parameter decides.
    ContactMove move;
    const bool offsets = surfaceType == 0 || surfaceType == 1 || surfaceType == 2 || surfaceType == 4 ||
                         surfaceType == 6 || surfaceType == 16 || surfaceType == 17 || surfaceType == 13 ||
                         surfaceType == 14 || surfaceType == 15;
    if (surfaceType == 13)
        move.adjustNeighbours = parameters.volumeOffset.Direction == 0;
    else if (surfaceType == 14 || surfaceType == 15)
        move.adjustNeighbours = parameters.cone.Direction == 1;
    else
        move.adjustNeighbours = !offsets;
    if (offsets) {
        move.first = parameters.surfaceOffset.UpperOffset;
        move.second = parameters.surfaceOffset.LowerOffset;
    } else {
        move.first = parameters.gap.UpperGap;
        move.second = parameters.gap.LowerGap;
    }
    // The neighbour-adjusting operator pulls the faces away from the part.
    if (move.adjustNeighbours) {
        // A gap surface with UpperGap 30 and LowerGap 20 ends with -30 and -20. MoveContactFaces
        // then shifts the support's top by -30 in z and its foot by +20, both away from the part.
        move.first = -move.first;
        move.second = -move.second;
    }
    return move;
}

void MoveContactFaces(const ContactMove& move, const std::vector<MStlSurface*>& down,
                      const std::vector<MStlSurface*>& up)
{
    // The operator is chosen for the down-facing faces only. Both movers work straight along z,
    // and the down-facing faces are moved first.
    std::unique_ptr<MStlBaseOperatorMoveSurface> downMover;
    if (move.adjustNeighbours)
        downMover = std::make_unique<MStlOperatorMoveSurfaceAdjustNeighbours>();
    else
        downMover = std::make_unique<MStlOperatorMoveSurfaceAddSideSurface>();
    RunMover(*downMover, down, move.first);
    MStlOperatorMoveSurfaceAddSideSurface upMover;
    // The distance counts into the part, which lies below the support's foot, hence the minus
    // sign: a second of 20 moves the foot by -20 in z.
    RunMover(upMover, up, -move.second);
}

int BuildSupportStlItem(SupportStlItem& item, const SupportItemContext& context)
{
    // The post-processed mesh belongs to the previous trimmed mesh, so it is dropped first, even
    // if the build then fails.
    item.postProcessed.reset();
    if (!item.trimmed)
        item.trimmed = std::make_unique<MStlBase>();
    else
        item.trimmed->Clear(true);
    // Without these inputs the item is left with an empty trimmed mesh instead of an outdated one.
    if (!context.part || !item.raw || !context.parameters)
        return MrtOperatorBoolean::kNoOperands;
    MStlBase& part = *context.part;
    MStlBase& trimmed = *item.trimmed;
    // The block bounds the temporary marks: raw and part triangles have their own byte 2 back
    // before the trimmed mesh, which carries its own copies, is worked on.
    int code = MrtOperatorBoolean::kDone;
    {
        // The tree holds the part's own coordinates: a mesh placed elsewhere is trimmed whole.
        const SupportPartIndex* index =
            context.partIndex && InWorldPlace(part) && InWorldPlace(*item.raw) ? context.partIndex : nullptr;
        // Without an index the supported triangles are gathered for this item alone; with one, the
        // shared set is used and this one stays empty.
        std::unordered_set<const MStlTriangle*> ownLookup;
        if (context.surface && !index)
            ownLookup.insert(context.surface->triangles.begin(), context.surface->triangles.end());
        const std::unordered_set<const MStlTriangle*>& onSurface = index ? index->onSurface : ownLookup;
        // The raw support's own triangles are not the part's.
        ByteTwoMarks rawMarks(*item.raw, [](const MStlTriangle*) { return uint8_t(0); });
        MStlBase box, work;
        BuildRoomBox(box, part, *item.raw, item.baseHeight);
        CopyFeaturesOn copying;
        if (index) {
            // The near copy carries its own marks, so the part's triangles are not touched on this
            // path. Both the copy and the rest must live until the boolean returns.
            MStlBase near;
            MrtMeshRest rest;
            CopyNearPart(*index->tree, *item.raw, onSurface, near, rest);
            code = AddAndSubtractMeshPart(&near, rest, item.raw.get(), nullptr, &work);
        } else {
            ByteTwoMarks partMarks(part, [&](const MStlTriangle* t) { return PartMark(t, onSurface); });
            code = AddAndSubtractMesh(&part, item.raw.get(), nullptr, &work);
        }
        // The second operation cuts the intermediate result to the room box and runs only when the
        // first one succeeded, so the returned code is that of the first failure.
        if (code == MrtOperatorBoolean::kDone)
            code = CombineMeshPair(&trimmed, &work, nullptr, &box);
    }
    if (code != MrtOperatorBoolean::kDone) {
        trimmed.Clear(true);
        return code;
    }
    // Lifting comes before the contact faces move, so it only concerns points the booleans left,
    // not faces displaced on purpose.
    LiftPointsNearBase(trimmed, item.baseHeight);
    // A surface without triangles could not be touched by any piece, and the filter would then
    // remove the whole support; in that case every piece is kept.
    if (context.surface && context.surface->TriangleCount() != 0)
        KeepPiecesTouchingSurface(trimmed);
    std::vector<MStlSurface*> down, up;
    // Contact faces of type 17 are neither split nor moved. The marks are cleared here because
    // SplitContactFaces, which does it for the other types, is not reached.
    if (context.surfaceType == 17) {
        for (MStlTriangle* t : MeshTriangles(trimmed))
            t->attributes[2] = 0;
        return code;
    }
    SplitContactFaces(trimmed, down, up);
    MoveContactFaces(ChooseContactMove(context.surfaceType, *context.parameters), down, up);
    return code;
}

bool CutConeItem(SupportStlItem& item)
{
    item.postProcessed.reset();
    if (!item.trimmed)
        item.trimmed = std::make_unique<MStlBase>();
    item.trimmed->Clear(true);
    if (!item.raw)
        return false;
    item.trimmed->CopyFrom(*item.raw);
    // An empty raw mesh counts as success with an empty result; the cutter is not run on it.
    if (item.trimmed->CountTriangles() == 0)
        return true;
    MStlBaseOperatorPlaneCut cut;
    cut.mesh = item.trimmed.get();
    cut.inPlace = 1;
    // The plane is z - baseHeight = 0. With a base height of 200, a point at z 250 gives +50 and
    // lies on the side that is kept.
    cut.plane[2] = 1;
    cut.plane[3] = -double(item.baseHeight);
    if (cut.Execute())
        return true;
    item.trimmed->Clear(true);
    return false;
}

namespace {

// The raw mesh leaned by the surface's angled transformation for one build: a leaned copy
// stands in for it and the shape as generated comes back afterwards, so that building
// again does not lean it twice.
class LeanedRaw {
public:
    // When nothing is to be leaned, m_original stays null, which tells the destructor to leave the
    // raw mesh alone.
    LeanedRaw(SupportStlItem& item, const MSupportSurface& surface) : m_item(item)
    {
        if (surface.supportType == 15 || !surface.angulation.Active || !item.raw)
            return;
        auto leaned = std::make_unique<MStlBase>();
        leaned->CopyFrom(*item.raw);
        AngulateMesh(*leaned, surface.angulation);
        // The meshes are exchanged only after the copy has been leaned, so an exception before
        // this point leaves the item with its own raw mesh.
        m_original = std::move(item.raw);
        item.raw = std::move(leaned);
    }
    ~LeanedRaw()
    {
        if (m_original)
            m_item.raw = std::move(m_original);
    }
    LeanedRaw(const LeanedRaw&) = delete;
    LeanedRaw& operator=(const LeanedRaw&) = delete;

private:
    SupportStlItem& m_item;
    std::unique_ptr<MStlBase> m_original;
};

} // namespace

// The set, and the triangles a query of the tree returns, are pointers into the part's mesh, so
// the index must be rebuilt once the part changes. Without a surface no part triangle is marked as
// supported.
SupportPartIndex::SupportPartIndex(MStlBase& part, const MSupportSurface* surface)
    : tree(std::make_unique<TriangleBoxTree>(part, true, true, 10u))
{
    if (surface)
        onSurface.insert(surface->triangles.begin(), surface->triangles.end());
}

// Defined here because the header only declares TriangleBoxTree, and the unique_ptr needs the
// complete type to delete it.
SupportPartIndex::~SupportPartIndex() = default;

int BuildSupportStlSet(SupportStlSet& set, const std::function<bool()>& keepGoing)
{
    MSupportSurface* surface = set.owner;
    if (!surface)
        return 0;
    // A surface without a support gives a null part; each trimmed item then returns kNoOperands
    // and counts as failed.
    SupportItemContext context{surface->owner ? surface->owner->mesh : nullptr, surface, surface->supportType,
                               &surface->parameters};
    const bool coneCut = surface->supportType == 14 && surface->parameters.cone.Direction == 2;
    // One index for all items: the part does not change while they are trimmed.
    std::unique_ptr<SupportPartIndex> index;
    // Cone cuts do not look at the part, so for them the tree is built only when there is also a
    // volume item to trim.
    if (context.part && (set.volumeItem || (!coneCut && !set.items.empty()))) {
        index = std::make_unique<SupportPartIndex>(*context.part, surface);
        context.partIndex = index.get();
    }
    int failed = 0;
    MProgress progress(0, double(set.items.size()));
    for (const auto& item : set.items) {
        // Stopping here also skips the volume item, and the count covers only the items tried so
        // far.
        if (keepGoing && !keepGoing())
            return failed;
        {
            // Lives for one item: the raw mesh is back in place before the progress advances and
            // the next item starts.
            LeanedRaw leaned(*item, *surface);
            if (coneCut)
                failed += !CutConeItem(*item);
            else
                failed += BuildSupportStlItem(*item, context) != 0;
        }
        progress.Increment();
    }
    // The volume item is trimmed from its raw mesh without leaning, also in sets whose items are
    // cone cuts.
    if (set.volumeItem)
        failed += BuildSupportStlItem(*set.volumeItem, context) != 0;
    return failed;
}

// The raw mesh is scaled along with the results, so a later rebuild starts from the scaled shape.
// Meshes not built yet are null and skipped.
void ScaleItemMeshes(SupportStlItem& item, float fx, float fy, float fz, const int32_t reference[3])
{
    for (MStlBase* m : {item.raw.get(), item.trimmed.get(), item.postProcessed.get()})
        if (m)
            m->Scale(fx, fy, fz, reference);
}

void RotateItemMeshes(SupportStlItem& item, float ax, float ay, float az, const int32_t reference[3])
{
    for (MStlBase* m : {item.raw.get(), item.trimmed.get(), item.postProcessed.get()})
        if (m)
            m->Rotate(ax, ay, az, reference);
}

void TransformSet(const MMTransformMatrix& matrix, SupportStlSet& set)
{
    for (const auto& item : set.items)
        for (MStlBase* m : {item->raw.get(), item->trimmed.get(), item->postProcessed.get()})
            if (m)
                m->Transform(matrix);
}

void ExtendBoxBySurfaceContents(const MSupportSurface& surface, int32_t& minX, int32_t& maxX, int32_t& minY,
                                int32_t& maxY, int32_t& minZ, int32_t& maxZ)
{
    // Bounds are only widened, so the caller supplies the starting values. Clamping comes before
    // the cast: a start of 2000000000 plus a direction of 1000000000 gives 3000000000, which
    // becomes 2147483647.
    const auto extend = [&](double x, double y, double z) {
        const auto clamp = [](double v) {
            return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
        };
        minX = std::min(minX, clamp(x)), maxX = std::max(maxX, clamp(x));
        minY = std::min(minY, clamp(y)), maxY = std::max(maxY, clamp(y));
        minZ = std::min(minZ, clamp(z)), maxZ = std::max(maxZ, clamp(z));
    };
    const double platform = surface.owner ? surface.owner->platformHeight : MSupport::kDefaultPlatformHeight;
    for (const auto& p : surface.planes) {
        extend(p->startX, p->startY, platform);
        extend(double(p->startX) + p->dirX, double(p->startY) + p->dirY, platform);
    }
    for (const auto& item : surface.meshes.items) {
        MStlBase* m = item->CurrentMesh();
        // A missing or empty mesh has no extent to contribute and must not widen the bounds.
        if (!m || m->CountTriangles() == 0)
            continue;
        extend(m->GetBoundingBoxMinX(), m->GetBoundingBoxMinY(), m->GetBoundingBoxMinZ());
        extend(m->GetBoundingBoxMaxX(), m->GetBoundingBoxMaxY(), m->GetBoundingBoxMaxZ());
    }
}
