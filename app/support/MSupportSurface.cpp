/*
 * Keeps the state of a support surface consistent while it is emptied, copied, moved with its part
 * or switched between two storage forms. Triangles and border points are held either as pointers
 * into the part's mesh or as indices, and the owner's trianglesAsIndices says which form holds, so
 * much of the code tests it first. The surface does not move the part's mesh points: a move reads
 * them in their new place, shifts or maps the planes, gussets and support meshes, then drops
 * caches through SettleMovedSurface. Caches are marked stale by flags, by resetting the object, or
 * by the revision count. CopyFrom carries references across meshes by list index.
 */
#include "support/MSupportSurface.h"

#include <climits>
#include <cmath>
#include <unordered_map>
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "support/MSupport.h"
#include "support/walls/HangingWalls.h"
#include "support/walls/HatchGrid.h"

// ---------------------------------------------------------------- small records

SupportContourLayer::SupportContourLayer()
{
    InitContourLayer(&layer);
}

SupportContourLayer::~SupportContourLayer()
{
    ClearContourLayer(&layer);
}

void SupportContourLayer::Clear()
{
    ClearContourLayer(&layer);
}

void SupportContourLayer::CopyFrom(const SupportContourLayer& source)
{
    if (&source != this)
        CopyContourLayer(&layer, &source.layer);
}

void SupportBox::Extend(int32_t x, int32_t y, int32_t z)
{
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
}

SupportPlaneList::~SupportPlaneList()
{
    DropOwner();
    Clear();
}

// Whatever owner and next link the plane came with are overwritten, so a copy taken from another
// surface's chain can be appended directly. The returned pointer stays good while the list grows,
// because the vector moves the unique_ptr and not the plane.
SupportPlane* SupportPlaneList::Append(std::unique_ptr<SupportPlane> plane)
{
    if (!plane)
        return nullptr;
    plane->owner = m_owner;
    plane->next = nullptr;
    if (!m_planes.empty())
        m_planes.back()->next = plane.get();
    if (m_owner)
        m_owner->planeKinds |= PlaneKindMask(plane->type);
    m_planes.push_back(std::move(plane));
    return m_planes.back().get();
}

void SupportPlaneList::Clear()
{
    m_planes.clear();
}

// The planes picked are still held by the old vector after the swap and die with it at the end of
// the method. Links are made again for the whole chain, since a kept plane may have pointed at a
// destroyed one. The owner's planeKinds is not touched: bits are added by Append and taken away
// elsewhere.
void SupportPlaneList::RemoveIf(const std::function<bool(const SupportPlane&)>& pick)
{
    std::vector<std::unique_ptr<SupportPlane>> kept;
    kept.reserve(m_planes.size());
    for (auto& p : m_planes)
        if (!pick(*p))
            kept.push_back(std::move(p));
    m_planes.swap(kept);
    for (size_t i = 0; i < m_planes.size(); ++i)
        m_planes[i]->next = i + 1 < m_planes.size() ? m_planes[i + 1].get() : nullptr;
}

void SupportPlaneList::PopBack(size_t count)
{
    // The count is capped first because the size is unsigned: with 5 planes and a count of 7 the
    // cap gives 5 and the list ends empty, where 5 - 7 would wrap to a huge size.
    m_planes.resize(m_planes.size() - std::min(count, m_planes.size()));
    if (!m_planes.empty())
        m_planes.back()->next = nullptr;
}

void SupportPlaneList::DropOwner()
{
    for (auto& p : m_planes)
        p->owner = nullptr;
}

// Type 0 depends on its triangles: with some it is rebuilt as planes, without any it has no class.
// Negative types and those above 17, such as 28 or 40, fall through to SUPPORT_CLASS_NONE.
int32_t GetSupportTypeClass(int32_t type, bool hasTriangles)
{
    if (type == 0)
        return hasTriangles ? SUPPORT_CLASS_PLANES : SUPPORT_CLASS_NONE;
    if (type >= 1 && type <= 12)
        return SUPPORT_CLASS_PLANES;
    if (type == 13)
        return SUPPORT_CLASS_VOLUME;
    if (type == 14)
        return SUPPORT_CLASS_CONES;
    if (type >= 15 && type <= 17)
        return SUPPORT_CLASS_MESHES;
    return SUPPORT_CLASS_NONE;
}

int32_t NormaliseSupportType(int32_t type)
{
    if (type == 1 || type == 4)
        return 1;
    if (type == 2 || type == 6)
        return 2;
    return 0;
}

bool IsGrownByAngle(int32_t type)
{
    return type != 1 && type != 2 && type != 4 && type != 6;
}

// ---------------------------------------------------------------- surface

namespace {

// Marks a border point that has no mesh point while the border is held as indices. A real index
// comes from a non-negative int32, so it cannot reach this value.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// The sum is taken in 64 bits, as two large int32 bounds would overflow. Division rounds towards
// zero: 10 and 25 give 17, -3 and 0 give -1.
int32_t Centre(int32_t a, int32_t b)
{
    // The sum of an empty box's bounds is -1, which halves to 0.
    return int32_t((int64_t(a) + int64_t(b)) / 2);
}

MStlBase* MeshOf(const MSupportSurface& s)
{
    return s.owner ? s.owner->mesh : nullptr;
}

// A moved support mesh item keeps only its raw mesh, moved; the trimmed and post-processed
// ones are made again from it.
template <class Move>
void MoveRawMesh(SupportStlItem* item, Move&& move)
{
    if (!item)
        return;
    // The derived meshes go even when there is no raw mesh to move, since they show the old place.
    item->trimmed.reset();
    item->postProcessed.reset();
    if (item->raw)
        move(*item->raw);
}

} // namespace

// With no triangles yet, ComputeBox leaves the box empty and puts the angulation centre at 0, 0.
// It reads the owner, which is declared before the other members and so is already set.
MSupportSurface::MSupportSurface(MSupport* owner) : owner(owner), meshes(this), planes(this)
{
    ComputeBox();
}

MSupportSurface::~MSupportSurface()
{
    Clear();
    planes.DropOwner();
}

// A surface without an owner counts as holding pointers.
bool MSupportSurface::trianglesAsIndices() const
{
    return owner && owner->trianglesAsIndices;
}

// Empties what was selected and built, while the parameters, angulation, border and box stay as
// they are; CopyFrom therefore deletes the border contours itself.
void MSupportSurface::Clear()
{
    // Swapping with a temporary gives the memory back, which clear() would keep.
    std::vector<MStlTriangle*>().swap(triangles);
    std::vector<int32_t>().swap(triangleIndices);
    planeKinds = 0;
    planes.Clear();
    gussets.clear();
    for (SupportRegion& r : regions) {
        r.contours.Clear();
        r.valid = false;
    }
    volumeContours.Clear();
    volumeLines.Clear();
    localMinima.clear();
    localMinimaValid = false;
    meshes.Clear();
    // Makes a band or lowered surface built at the earlier count stale without freeing it under a
    // rebuild that may still use its records.
    ++revision;
}

// Only the flags fall; the old contours stay in memory until the region is made again, so check
// valid before reading them.
void MSupportSurface::InvalidateRegions()
{
    for (SupportRegion& r : regions)
        r.valid = false;
    localMinimaValid = false;
}

// In index form there are no points to read, so the box comes out empty and the centre goes to 0,
// 0. A caller that wants to keep the old box must not get here in that form.
void MSupportSurface::ComputeBox()
{
    box = SupportBox();
    if (!trianglesAsIndices())
        for (const MStlTriangle* t : triangles)
            for (const MStlPoint* p : t->points)
                if (p)
                    box.Extend(p->x, p->y, p->z);
    parameters.angulation.CenterX = Centre(box.xmin, box.xmax);
    parameters.angulation.CenterY = Centre(box.ymin, box.ymax);
}

void MSupportSurface::ComputeFullBox()
{
    // Leaving early keeps the present box and centre. Translate relies on this: it shifts the box
    // itself, and that result stands when there are no triangles to measure.
    if (trianglesAsIndices() || triangles.empty())
        return;
    ComputeBox();
    // The border is traced from the triangles; until that is built here only a valid one
    // widens the box.
    if (borderValid)
        for (const MStlBorderContour* c = border.head; c; c = c->next) {
            const MStlBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
                if (p->data.point)
                    box.Extend(p->data.point->x, p->data.point->y, p->data.point->z);
        }
    // ComputeBox centred on the triangles alone; the border may have widened the box since, so the
    // centre is taken again.
    parameters.angulation.CenterX = Centre(box.xmin, box.xmax);
    parameters.angulation.CenterY = Centre(box.ymin, box.ymax);
}

// A border point holds its own x and y beside the pointer to its mesh point. After the mesh points
// move these copies are out of date until they are read again here; a point without a mesh point
// keeps its old values.
void MSupportSurface::RefreshBorderCoordinates()
{
    if (trianglesAsIndices() || !borderValid)
        return;
    for (MStlBorderContour* c = border.head; c; c = c->next) {
        MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            if (p->data.point) {
                p->x = p->data.point->x;
                p->y = p->data.point->y;
            }
    }
}

// Compares pointers one by one, so the cost grows with the surface. In index form the answer is
// false for every triangle.
bool MSupportSurface::HasTriangle(const MStlTriangle* t) const
{
    if (!t || trianglesAsIndices())
        return false;
    for (const MStlTriangle* x : triangles)
        if (x == t)
            return true;
    return false;
}

void MSupportSurface::TakeSurfaceOffsets()
{
    const SupportSurfaceOffsetParameters& o = parameters.surfaceOffset;
    // Both values must match for the cached regions to stand. Scale and Transform set the cached
    // pair to INT32_MAX to make this test fail on the next call.
    if (wallOffset == o.WallOffset && wallSearchLimit == o.NoSupportOffsetTreshold)
        return;
    wallOffset = o.WallOffset;
    wallSearchLimit = o.NoSupportOffsetTreshold;
    // Region 0, the outline, does not depend on these offsets and keeps its state.
    for (int k = 1; k <= 3; ++k)
        regions[k].valid = false;
}

void MSupportSurface::ResetStructureRange()
{
    structureRangeSet = false;
    structureLow = INT32_MIN;
    structureHigh = INT32_MAX;
}

// Replaces this surface's content by a copy that refers to this owner's mesh. The border is copied
// before the gussets, which need its new points. References go over unchanged when both supports
// share a mesh, and by list index when they do not; an index the target mesh lacks gives a null
// border point or a missing triangle.
void MSupportSurface::CopyFrom(const MSupportSurface& source)
{
    if (&source == this)
        return;
    Clear();
    // A surface made without an owner takes the source's, so MeshOf below then finds the same mesh
    // for both.
    if (!owner)
        owner = source.owner;
    MStlBase* targetMesh = MeshOf(*this);
    MStlBase* sourceMesh = MeshOf(source);
    const bool sameMesh = targetMesh == sourceMesh;
    const bool targetIndices = trianglesAsIndices();
    const bool sourceIndices = source.trianglesAsIndices();
    const MStlIndexing* targetIx = targetMesh ? &targetMesh->GetIndexing() : nullptr;
    // Checks table, sign and range before the lookup, so -1 for a point that has no mesh point
    // comes back as null.
    const auto targetPoint = [&](int32_t i) -> MStlPoint* {
        const MStlIndexTable* t = targetIx ? targetIx->GetPointTable() : nullptr;
        return t && i >= 0 && uint32_t(i) < t->GetCount() ? targetIx->GetTablePoint(uint32_t(i)) : nullptr;
    };
    const auto targetTriangle = [&](int32_t i) -> MStlTriangle* {
        const MStlIndexTable* t = targetIx ? targetIx->GetTriangleTable() : nullptr;
        return t && i >= 0 && uint32_t(i) < t->GetCount() ? targetIx->GetTableTriangle(uint32_t(i)) : nullptr;
    };

    // Border.
    border.DeleteAllContours();
    borderValid = source.borderValid;
    if (source.borderValid)
        for (const MStlBorderContour* c = source.border.head; c; c = c->next) {
            MStlBorderContour* copy = border.AddContour();
            copy->closed = c->closed;
            copy->outer = c->outer;
            copy->group = c->group;
            copy->spare = c->spare;
            copy->userValue = c->userValue;
            const MStlBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
                MStlBorderPoint* q = copy->AppendCopy(*p);
                if (sameMesh || targetIndices || sourceIndices)
                    continue;
                // Across two meshes the pointer is useless but the position in the list still
                // names the matching point. The copied data is reset first, so nothing in it still
                // refers to the source's mesh.
                const int32_t index = p->data.point ? p->data.point->GetListIndex() : -1;
                q->data = MStlBorderPointData();
                q->data.point = targetPoint(index);
            }
        }

    // Planes without extent are dropped.
    for (const auto& p : source.planes)
        if (p->length != 0.0f)
            planes.Append(std::make_unique<SupportPlane>(*p));

    // Gussets stand on the same border edge of the copied border: by place in its rings.
    {
        // Pairs each source border point with its copy by walking both borders in step, which
        // works because the contours and points were added above in the source's order.
        std::unordered_map<const MStlBorderPoint*, MStlBorderPoint*> place;
        if (source.borderValid) {
            const MStlBorderContour* from = source.border.head;
            MStlBorderContour* to = border.head;
            for (; from && to; from = from->next, to = to->next) {
                const MStlBorderPoint* a = from->head;
                MStlBorderPoint* b = to->head;
                for (uint32_t i = 0; i < from->pointCount && i < to->pointCount;
                     ++i, a = MStlBorderContour::Next(a), b = MStlBorderContour::Next(b))
                    place[a] = b;
            }
        }
        for (const auto& g : source.gussets) {
            auto copy = std::make_unique<SupportGusset>(*g);
            copy->owner = this;
            const auto found = place.find(g->borderPoint);
            // A gusset whose edge is not in the copied border, for instance because the source
            // border is not valid, stands on no border point.
            copy->borderPoint = found != place.end() ? found->second : nullptr;
            gussets.push_back(std::move(copy));
        }
    }

    // Triangles, in order, in this support's form.
    if (sourceIndices) {
        // Indices copy over as they are, even between meshes. Turning them into pointers skips
        // those the target mesh does not have, so the new list can be shorter than the source's.
        if (targetIndices)
            triangleIndices = source.triangleIndices;
        else
            for (int32_t i : source.triangleIndices)
                if (MStlTriangle* t = targetTriangle(i))
                    triangles.push_back(t);
    } else if (targetIndices) {
        for (const MStlTriangle* t : source.triangles)
            triangleIndices.push_back(t->GetListIndex());
    } else if (sameMesh) {
        triangles = source.triangles;
    } else {
        triangles.reserve(source.triangles.size());
        for (const MStlTriangle* t : source.triangles)
            if (MStlTriangle* mapped = targetTriangle(t->GetListIndex()))
                triangles.push_back(mapped);
    }

    // The contours, their valid flags and the offsets they were built with go over together; a
    // flag copied without its offsets would make TakeSurfaceOffsets judge the regions wrongly.
    for (int k = 0; k < 4; ++k) {
        regions[k].contours.CopyFrom(source.regions[k].contours);
        regions[k].valid = source.regions[k].valid;
    }
    wallOffset = source.wallOffset;
    wallSearchLimit = source.wallSearchLimit;
    typeOffset = source.typeOffset;
    box = source.box;
    structureRangeSet = source.structureRangeSet;
    structureLow = source.structureLow;
    structureHigh = source.structureHigh;
    area = source.area;
    borderLength = source.borderLength;
    width = source.width;
    slenderness = source.slenderness;
    overhang = source.overhang;
    pctSelfSupporting = source.pctSelfSupporting;
    supEdgesGussetSupportedArea = source.supEdgesGussetSupportedArea;
    allEdgesGussetSupportedArea = source.allEdgesGussetSupportedArea;
    centroidX = source.centroidX;
    centroidY = source.centroidY;
    propertiesValid = source.propertiesValid;
    supportType = source.supportType;
    edited = source.edited;
    supportAngle = source.supportAngle;
    parameters = source.parameters;

    if (source.meshes.volumeItem) {
        if (!meshes.volumeItem)
            meshes.volumeItem = std::make_unique<SupportStlItem>();
        meshes.volumeItem->CopyMeshesFrom(*source.meshes.volumeItem);
    } else {
        meshes.volumeItem.reset();
    }
    meshes.CopyItemsFrom(source.meshes);

    angulation = source.angulation;
    // Replaces the mask Append gathered above. The source's mask can hold more kinds than the
    // copied planes show, as planes of zero length were left out.
    planeKinds = source.planeKinds;
    perforationsApplied = source.perforationsApplied;
}

namespace {

// What every move leaves behind: the caches of the old place dropped, the box made again
// (or, without triangles to make it from, kept as moved) with the angulation centred on it,
// and the hatch grid's shifts taken from the planes where they stand now; with `reorient`
// the hatch orientation too.
void SettleMovedSurface(MSupportSurface& s, bool reorient)
{
    s.InvalidateRegions();
    s.band.reset();
    s.cutCache.reset();
    s.ResetStructureRange();
    s.propertiesValid = false;
    // The box is measured on the mesh points, so the part's mesh must already stand in its new
    // place when a move gets here.
    s.ComputeFullBox();
    if (!s.box.IsEmpty()) {
        s.parameters.angulation.CenterX = Centre(s.box.xmin, s.box.xmax);
        s.parameters.angulation.CenterY = Centre(s.box.ymin, s.box.ymax);
    }
    // Translation leaves the directions of the planes alone and passes false; scaling and general
    // transformations can turn them and pass true.
    if (reorient)
        HatchOrientationFromPlanes(s);
    UpdateHatchShifts(s);
}

} // namespace

// Call it after the part's mesh has moved: the border coordinates and the box are read from the
// mesh points, while planes, gussets and support meshes are shifted here by the same amounts.
void MSupportSurface::Translate(int32_t dx, int32_t dy, int32_t dz)
{
    const float platform = float(owner ? owner->platformHeight : MSupport::kDefaultPlatformHeight);
    // A lower end exactly at platform height stands on the platform and stays there, so the span
    // grows or shrinks instead of moving. With the platform at 1000 and dz 500, a span from 1000
    // to 3000 becomes 1000 to 3500, and one from 1200 to 3000 becomes 1700 to 3500.
    const auto moveSpans = [&](PlaneProfile& profile) {
        for (ProfileSpan* s : profile.Spans()) {
            if (s->lower1 != platform)
                s->lower1 += float(dz);
            if (s->lower2 != platform)
                s->lower2 += float(dz);
            s->upper1 += float(dz);
            s->upper2 += float(dz);
        }
    };
    const auto move = [&](SupportPlane* p) {
        // The sums are made in double because a start near the int32 limit plus the shift could
        // overflow. The direction stays the same.
        MakePlaneLine(*p, SupportTruncate(double(p->startX) + dx), SupportTruncate(double(p->startY) + dy), p->dirX,
                      p->dirY);
        // A top or bottom set for the plane follows the part; a locked one keeps its height.
        if ((p->flags & PLANE_TOP_DEFINED) && !(p->flags & PLANE_TOP_LOCKED))
            if (const PlaneProperty* t = FindProperty(*p, PROPERTY_TOP))
                SetPlaneTop(false, *p, t->value0 + float(dz), t->value1 + float(dz));
        if ((p->flags & PLANE_BOTTOM_DEFINED) && !(p->flags & PLANE_BOTTOM_LOCKED))
            if (const PlaneProperty* b = FindProperty(*p, PROPERTY_BOTTOM))
                SetPlaneBottom(false, *p, b->value0 + float(dz), b->value1 + float(dz));
        moveSpans(p->profile);
        if (dz != 0)
            for (PlaneSegment& s : p->segments) {
                s.z1 += float(dz);
                s.z2 += float(dz);
            }
        // The centre and the height range are positions and move; the shifts are offsets and stay.
        if (p->angled) {
            p->angled->ScaleCenter[0] += dx;
            p->angled->ScaleCenter[1] += dy;
            p->angled->Top += dz;
            p->angled->Bottom += dz;
        }
    };
    for (const auto& p : planes)
        move(p.get());
    for (const auto& g : gussets) {
        move(g.get());
        // The heights the gusset's walk met move with it: the sections lean from its top.
        g->topHeight += float(dz);
        g->lowestHeight += float(dz);
        g->lowestSurfaceHeight += float(dz);
    }
    RefreshBorderCoordinates();
    for (SupportStlItem* item : {meshes.volumeItem.get(), meshes.thicknessItem.get()})
        if (item)
            for (MStlBase* m : {item->raw.get(), item->trimmed.get(), item->postProcessed.get()})
                if (m)
                    m->Translate(dx, dy, dz);
    // Cones moved up or down reach other contact points: they are placed again below.
    const bool placeCones = supportType == 14 && dz != 0 && !trianglesAsIndices();
    // When the cones are to be placed again, moving their old meshes would be wasted work, since
    // PlaceCones makes them anew.
    if (!placeCones)
        for (const auto& item : meshes.items)
            for (MStlBase* m : {item->raw.get(), item->trimmed.get(), item->postProcessed.get()})
                if (m)
                    m->Translate(dx, dy, dz);
    // The bounds of an empty box are markers, not positions, and must not be shifted.
    if (!box.IsEmpty()) {
        const auto shift = [](int32_t& v, int32_t d) { v = SupportTruncate(double(v) + d); };
        shift(box.xmin, dx);
        shift(box.xmax, dx);
        shift(box.ymin, dy);
        shift(box.ymax, dy);
        shift(box.zmin, dz);
        shift(box.zmax, dz);
    }
    angulation.ScaleCenter[0] += dx;
    angulation.ScaleCenter[1] += dy;
    angulation.Top += dz;
    angulation.Bottom += dz;
    SettleMovedSurface(*this, false);
    // Placing comes last so that it starts from the box, angulation and dropped caches of the new
    // place.
    if (placeCones)
        PlaceCones();
}

// Scales lines in the platform plane only; the z factor matters for the mirror test and the volume
// mesh, not for plane heights.
void MSupportSurface::Scale(const float factors[3], const int32_t centre[3])
{
    const double fx = factors[0], fy = factors[1];
    // An odd number of negative factors mirrors: -1, 1, 1 does, while -1, -1, 1 is a half turn and
    // leaves the border's direction alone.
    const bool mirrored = double(factors[0]) * factors[1] * factors[2] < 0.0;
    const auto scale = [&](SupportPlane* p) {
        // Start and end are scaled about the centre, and the direction is then measured from the
        // integer start, so rounding the start does not shift the end as well. With centre 100,
        // factor 2, startX 300 and dirX 50, the start goes to 500, the end to 600 and the
        // direction to 100.
        const double sx = centre[0] + (double(p->startX) - centre[0]) * fx;
        const double sy = centre[1] + (double(p->startY) - centre[1]) * fy;
        const double ex = centre[0] + (double(p->startX) + p->dirX - centre[0]) * fx;
        const double ey = centre[1] + (double(p->startY) + p->dirY - centre[1]) * fy;
        const int32_t x = SupportTruncate(sx), y = SupportTruncate(sy);
        MakePlaneLine(*p, x, y, SupportTruncate(ex - x), SupportTruncate(ey - y));
        if (p->angled) {
            p->angled->ScaleCenter[0] = centre[0] + (p->angled->ScaleCenter[0] - centre[0]) * fx;
            p->angled->ScaleCenter[1] = centre[1] + (p->angled->ScaleCenter[1] - centre[1]) * fy;
            // Shifts are distances, so they take the factor without the centre.
            p->angled->Shift[0] *= fx;
            p->angled->Shift[1] *= fy;
        }
    };
    for (const auto& p : planes)
        scale(p.get());
    for (const auto& g : gussets) {
        scale(g.get());
        // Reversed below, the border runs the other way: the gusset's edge then starts at
        // what is now its end point.
        if (mirrored && g->borderPoint)
            g->borderPoint = MStlBorderContour::Next(g->borderPoint);
    }
    // Must follow the gusset loop, whose step to the next point relies on the border's old
    // direction.
    if (mirrored)
        for (MStlBorderContour* c = border.head; c; c = c->next)
            c->Reverse();
    // Mirror and scaling share the centre, so together they equal the negative factor: for -2
    // about 100, a point at 130 is mirrored to 70 and then scaled to 40, which is 100 + 30 * -2.
    MoveRawMesh(meshes.volumeItem.get(), [&](MStlBase& m) {
        // The mesh scales by positive factors only: a negative one is a mirror first.
        for (int axis = 0; axis < 3; ++axis)
            if (factors[axis] < 0)
                m.MirrorAxis(axis, centre[axis]);
        m.Scale(std::fabs(factors[0]), std::fabs(factors[1]), std::fabs(factors[2]), centre);
    });
    angulation.ScaleCenter[0] = centre[0] + (angulation.ScaleCenter[0] - centre[0]) * fx;
    angulation.ScaleCenter[1] = centre[1] + (angulation.ScaleCenter[1] - centre[1]) * fy;
    angulation.Shift[0] *= fx;
    angulation.Shift[1] *= fy;
    // Forces TakeSurfaceOffsets to see a change and drop the regions that depend on the offsets.
    wallOffset = wallSearchLimit = INT32_MAX;
    // Unequal factors turn the lines: direction 100, 100 scaled by 2 and 1 becomes 200, 100, so
    // the hatch orientation has to be read again.
    SettleMovedSurface(*this, true);
}

// Maps plane and gusset lines by their two end points in the platform plane. The points go in at z
// 0 and the resulting z is ignored, so plane heights do not change here.
void MSupportSurface::Transform(const MMTransform& transformation)
{
    // Takes x and y by value, so a caller may pass the same variables as input and output, as
    // moveAngled does. A failed, throwing or non-finite result gives the input back, and ox and oy
    // are set on every path.
    const auto apply = [&](double x, double y, bool isVector, double& ox, double& oy) {
        MMPoint3d<double> in(x, y, 0.0), out(x, y, 0.0);
        bool done = false;
        try {
            done = transformation.Transform(out, in, isVector);
        } catch (...) {
            done = false; // a point the transformation cannot map stays where it was
        }
        if (done && std::isfinite(out.x) && std::isfinite(out.y)) {
            ox = out.x;
            oy = out.y;
        } else {
            ox = x;
            oy = y;
        }
    };
    const auto moveAngled = [&](AngledTransformation& a) {
        // The centre is mapped as a point, the two shifts as vectors.
        apply(a.ScaleCenter[0], a.ScaleCenter[1], false, a.ScaleCenter[0], a.ScaleCenter[1]);
        apply(a.Shift[0], a.Shift[1], true, a.Shift[0], a.Shift[1]);
        apply(a.DraftShift[0], a.DraftShift[1], true, a.DraftShift[0], a.DraftShift[1]);
    };
    const auto place = [&](SupportPlane* p) {
        double sx, sy, ex, ey;
        apply(p->startX, p->startY, false, sx, sy);
        apply(double(p->startX) + p->dirX, double(p->startY) + p->dirY, false, ex, ey);
        // Both ends are made integers before the direction is taken from their difference. A
        // plane's end and the next plane's start at the same point thus get the same coordinates,
        // and the chain stays joined.
        const int32_t x = SupportTruncate(sx), y = SupportTruncate(sy);
        MakePlaneLine(*p, x, y, SupportTruncate(double(SupportTruncate(ex)) - x),
                      SupportTruncate(double(SupportTruncate(ey)) - y));
        if (p->angled)
            moveAngled(*p->angled);
    };
    for (const auto& p : planes)
        place(p.get());
    for (const auto& g : gussets)
        place(g.get());
    moveAngled(angulation);
    const auto transform = [&](MStlBase& m) { m.Transform(transformation); };
    MoveRawMesh(meshes.volumeItem.get(), transform);
    for (const auto& item : meshes.items)
        MoveRawMesh(item.get(), transform);
    wallOffset = wallSearchLimit = INT32_MAX;
    SettleMovedSurface(*this, true);
}

// After this, neither the triangle list nor the border points refer to the mesh, so its objects
// can be replaced; IndicesToTriangles is the way back. Neither method changes the owner's
// trianglesAsIndices, which has to be switched to match.
void MSupportSurface::TrianglesToIndices()
{
    // The border goes over as point indices, so it must match the triangles first.
    EnsureBorder();
    triangleIndices.clear();
    triangleIndices.reserve(triangles.size());
    for (const MStlTriangle* t : triangles)
        triangleIndices.push_back(t->GetListIndex());
    // Frees the pointer list only; the triangles themselves belong to the mesh.
    std::vector<MStlTriangle*>().swap(triangles);
    for (MStlBorderContour* c = border.head; c; c = c->next) {
        MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
            // The index goes into the point's spare field, and kNoIndex keeps a point without a
            // mesh point apart from index 0.
            const int32_t index = p->data.point ? p->data.point->GetListIndex() : -1;
            p->data.spare = index < 0 ? kNoIndex : uint32_t(index);
            p->data.point = nullptr;
        }
    }
}

// Restores pointers from the given mesh, which must number its triangles and points as the mesh
// did when the indices were taken. Without a table in the indexing, none of its indices can be
// resolved.
void MSupportSurface::IndicesToTriangles(MStlBase& mesh)
{
    const MStlIndexing& ix = mesh.GetIndexing();
    const MStlIndexTable* triangleTable = ix.GetTriangleTable();
    const MStlIndexTable* pointTable = ix.GetPointTable();
    triangles.clear();
    triangles.reserve(triangleIndices.size());
    // An index the mesh does not have (a damaged file) names no triangle.
    for (int32_t i : triangleIndices)
        if (triangleTable && i >= 0 && uint32_t(i) < triangleTable->GetCount())
            if (MStlTriangle* t = ix.GetTableTriangle(uint32_t(i)))
                triangles.push_back(t);
    std::vector<int32_t>().swap(triangleIndices);
    bool lost = false;
    for (MStlBorderContour* c = border.head; c; c = c->next) {
        MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
            // Read before spare is set back to 0 below, as this is the only place the index is
            // kept.
            const uint32_t index = p->data.spare;
            p->data.point =
                pointTable && index != kNoIndex && index < pointTable->GetCount() ? ix.GetTablePoint(index) : nullptr;
            p->data.spare = 0;
            if (p->data.point) {
                // The mesh point's coordinates win over the border's own copies, which may date
                // from before the mesh was moved or loaded.
                p->x = p->data.point->x;
                p->y = p->data.point->y;
            } else {
                lost = true;
            }
        }
    }
    // A border naming points the mesh does not have is traced again from the triangles.
    if (lost) {
        // A single unresolved point, kNoIndex included, gives up the whole border, because a ring
        // with a gap no longer follows the triangles' edges.
        border.DeleteAllContours();
        borderValid = false;
    }
}
