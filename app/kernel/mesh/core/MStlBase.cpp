/*
 * Edits a triangle mesh: it adds, merges and removes points and triangles, refreshes derived data
 * and transforms coordinates. Points sit in one container that can be sorted by position,
 * triangles in the lists of their surfaces, and each point counts its triangles and, while fans
 * are kept, also lists them. Edits mark change trackers and tell observers through Notify. The
 * bulk versions of adding and removing fall back to one-by-one work when observers or unusual
 * elements demand it. Transforms pass through MovePoints, which leaves sorting, normals and
 * mesh-wide events to its callers.
 */
#include "kernel/mesh/core/MStlBase.h"
#include <algorithm>
#include <mutex>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/containers/MPrefetchForWrite.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/core/MStlTriangleListOrder.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlNamedMaskList.h"
#include "kernel/mesh/regions/MStlTrianglesInView.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/geometry/transforms/MMTransform.h"

// ---- construction ----

IStlMarkTriangles& MStlBase::GetMarking()
{
    return *m_marking;
}

MStlBaseTagBox* MStlBase::EnsureTagBox()
{
    if (!m_tagBox)
        m_tagBox = std::make_unique<MStlBaseTagBox>(this);
    return m_tagBox.get();
}

// Takes a mask index for the mesh and enters the mesh under it. Being a member set up before the
// constructor's body, it gives the index back even when a later part of the mesh throws while
// being made.
MStlBase::MaskIndexSlot::MaskIndexSlot(MStlBase* m) : mesh(m)
{
    MStlBaseMaskContainer& meshes = GetStlBaseMaskContainer();
    mesh->m_maskIndex = meshes.TakeIndex();
    meshes.SetElement(mesh->m_maskIndex, mesh);
}

MStlBase::MaskIndexSlot::~MaskIndexSlot()
{
    // The entry is emptied before the index is released. In the other order, a mesh that took the
    // index in between would have its own entry wiped.
    MStlBaseMaskContainer& meshes = GetStlBaseMaskContainer();
    meshes.SetElement(mesh->m_maskIndex, nullptr);
    meshes.ReleaseIndex(mesh->m_maskIndex);
}

MStlBase::MStlBase() : m_points(this), m_maskIndexSlot(this)
{
    // A part that throws leaves the members made so far to their own destructors.
    m_dependencies = std::make_unique<MStlDependencyList>(this);
    m_callbacks = std::make_unique<MStlCallbackTable>(this);
    m_elementStores = std::make_unique<MStlElementStores>(this);
    m_contourPoints = std::make_unique<MStlContourPointStore>();
    m_surfaceList = std::make_unique<MStlSurfaceList>(this);
    m_masks = std::make_unique<MStlBaseMasks>(this);
    m_curveList = std::make_unique<MStlFeature>(this, false, false, true, false);
    m_graphFeature = std::make_unique<MStlGraphFeature>(this);
    m_triangleColors = std::make_unique<MStlTriangleColors>(this);
    m_namedMasks = std::make_unique<MStlNamedMaskList>(this);
    m_marking = std::make_unique<MStlMarkTrianglesDefault>(this);
    m_markedBorder = std::make_unique<MStlMarkedTrianglesInfo>(this, nullptr);
    m_neighbourCache = std::make_unique<MStlNeighbourCache>(this);
    m_properties = std::make_unique<MStlBaseProperties>(this);
    m_position = std::make_unique<MStlBasePosition>(this);
    m_surfaceBordersSlot.RegisterCacheSlot(&m_trackers[TrackTopology], L"Surface Borders");
    m_indexing = std::make_unique<MStlIndexing>(this);
    m_trianglesInView = std::make_unique<MStlTrianglesInView>(this);
    m_hybrid = std::make_unique<MStlHybrid>(this);
    // Last: on failure it leaves nothing registered for this mesh.
    MStlDependency<MInternalUnitObserverStlBase>::Create(this);
}

// For points with large fans, the place of each triangle within the fan, so that a removal needs
// no scan. RemoveFromLargeFan makes a point's table on the first removal, and AddToFan only
// extends tables that already exist.
struct MStlBase::LargeFanPositions {
    std::unordered_map<const MStlPoint*, std::unordered_map<const MStlTriangle*, uint32_t>> fans;
};

// Clear has to run here and not be left to the members' destructors: it reaches through the
// surface list, the curves, the graph, the masks, the stores and the properties, so all of them
// must still exist.
MStlBase::~MStlBase()
{
    MStlDependency<MInternalUnitObserverStlBase>::DetachAll(this);
    m_wireframe.reset();
    m_tagBox.reset();
    // Textures go while the mesh and its masks are whole.
    m_textureFactory.reset();
    NotifyMeshDestroyed(m_callbacks.get());
    // Without fans the triangles leave their points without a search; a mesh dropped
    // whole needs neither.
    if (!CanDropElementsWholesale())
        SetKeepFans(false);
    Clear(true);
    ReleaseRegisteredEntry(this);
    // The parts go now, in the reverse of their declaration.
}

MStlStorageState MStlBase::GetStorageState() const
{
    return m_hybrid->GetState();
}

void MStlBase::PreallocateTriangles(uint32_t n)
{
    m_elementStores->Triangles().Preallocate(n);
}

MChangeTracker& MStlBase::GetColourTracker()
{
    return m_triangleColors->GetTracker();
}

bool MStlBase::HasColours()
{
    return m_triangleColors->HasColours();
}

bool MStlBase::CanDropElementsWholesale() const
{
    // Observers of removals hear them one by one; fans from the heap need their point.
    return !HasObservers(STL_EVENT_TRIANGLE_REMOVED) && m_heapFans == 0;
}

// Makes the surface lists and the point container forget their elements without visiting them,
// then frees the fan memory in one go. Afterwards the old slots hold fan pointers to freed memory,
// so the slots must go too: Clear calls this only when it also drops both stores.
void MStlBase::DropElementsWholesale()
{
    m_surfaceList->VisitSurfaces([](MStlSurface* s) { s->GetTriangles().ForgetAll(); });
    m_points.Container().ForgetAll();
    m_allocator.ReleaseAll();
    FreeFanBlocks();
}

// With releaseStorage false the elements are removed but the stores and the mask indices stay as
// they are for the next filling. The cleared event goes out last, so its listeners find an empty
// mesh with its box and position already reset.
void MStlBase::Clear(bool releaseStorage)
{
    ReleaseTracedContours();
    m_surfaceList->GetBadEdges().Clear();
    // Every slot goes with its chunk below: nothing is unlinked one by one.
    if (releaseStorage && CanDropElementsWholesale())
        DropElementsWholesale();
    MStlFeature* const surfaces = m_surfaceList.get();
    for (MStlFeature* f : {surfaces, surfaces, m_curveList.get(), static_cast<MStlFeature*>(m_graphFeature.get())}) {
        f->ClearSurfaces();
        f->ClearCurveSets();
        f->ClearFeatures();
        f->ClearCurves();
        f->ClearGraphs();
    }
    m_surfaceList->ClearFeatures();
    m_points.Container().RemoveAll();
    FreeFanBlocks();
    if (m_triangleColors->GetMask())
        m_triangleColors->RemoveMask();
    m_namedMasks->Clear();
    if (releaseStorage) {
        m_contourPoints->Clear();
        m_elementStores->Triangles().DropAll();
        m_elementStores->Points().DropAll();
        // Every slot has gone, so every index is free again.
        m_masks->Triangles().Reset();
        m_masks->Points().Reset();
    }
    for (MStlChangeKind k : {TrackGeometry, TrackTopology, TrackPoints, TrackBoundingBox})
        m_trackers[k].MarkChanged();
    m_properties->ResetBoundingBox();
    m_position->Reset();
    MStlEventMesh record{this};
    Notify(STL_EVENT_CLEARED, &record);
}

// Recalculates the borders that are out of date, or all of them when forced. The border passed as
// keep is left alone, and if it was due for recalculation the mesh-wide slot is not validated, so
// a later call still sees work to do. A keep that is already valid does not hold the validation
// back unless force is set.
void MStlBase::UpdateSurfaceBorders(bool force, const MStlSurfaceBorder* keep)
{
    bool all = true;
    m_surfaceList->VisitSurfaces([&](MStlSurface* s) {
        MStlSurfaceBorder& b = s->GetBorder();
        if (!force && b.GetCacheSlot().IsValid())
            return;
        if (&b == keep) {
            all = false;
            return;
        }
        b.Calculate();
    });
    if (all)
        m_surfaceBordersSlot.Validate();
}

void RefreshSurfaceFeatures(MStlBase& mesh)
{
    mesh.GetSurfaceList().VisitSurfaces([](MStlSurface* s) { s->GetTracker().MarkChanged(); });
    mesh.UpdateSurfaceBorders(false);
}

MStlSurfaceBorderBadEdges& MStlBase::GetSurfaceBorder(bool refresh)
{
    // Without refresh the caller gets the bad edges as last calculated, which may be out of date.
    MStlSurfaceBorderBadEdges& b = m_surfaceList->GetBadEdges();
    if (refresh && !b.GetCacheSlot().IsValid())
        b.Calculate();
    return b;
}

// ---- points ----

MStlPoint* MStlBase::AddPoint(const double xyz[3], bool forceNew)
{
    // All three coordinates are rounded before anything is added, so one that does not fit an
    // int32 gives null and leaves the mesh untouched.
    int32_t v[3];
    for (int i = 0; i < 3; ++i)
        if (!RoundToInt32(xyz[i], v[i]))
            return nullptr;
    return AddPoint(v[0], v[1], v[2], forceNew);
}

MStlPoint* MStlBase::AddPoint(const int32_t xyz[3], bool forceNew)
{
    return AddPoint(xyz[0], xyz[1], xyz[2], forceNew);
}

MStlPoint* MStlBase::AddPoint(const MStlPoint* p, bool forceNew)
{
    return p ? AddPoint(p->x, p->y, p->z, forceNew) : nullptr;
}

// Adds the point and reports it. A point found already present is reported only when forceNew
// asked for a new one.
MStlPoint* MStlBase::AddPoint(int32_t x, int32_t y, int32_t z, bool forceNew)
{
    bool inserted = false;
    MStlPoint* p = InsertPoint(x, y, z, forceNew, inserted);
    if ((inserted || forceNew) && HasObservers(STL_EVENT_POINT_ADDED)) {
        MStlEventPoint record{p};
        Notify(STL_EVENT_POINT_ADDED, &record);
    }
    return p;
}

// Finds or adds a point through the container's one shared key record, so two calls must never
// overlap on different threads. In mode 0 the point is appended at once and only compared with the
// tail; otherwise it is searched for, and an existing point at the place is returned. The bounding
// box is widened in either case.
MStlPoint* MStlBase::InsertPoint(int32_t x, int32_t y, int32_t z, bool forceNew, bool& inserted)
{
    MStlPointContainer& c = m_points.Container();
    MStlPoint& key = m_points.Key();
    key.x = x;
    key.y = y;
    key.z = z;
    key.duplicateRank = 0;
    key.state = 0;
    m_properties->Widen(x, y, z);
    MStlPointNode* node;
    if (c.GetMode() == 0) {
        if (MStlPointNode* tail = c.GetTailNode()) {
            const MStlPoint& t = tail->value;
            // The order is z first, then x, then y. After a tail at (5, 0, 10), a new point (4, 9,
            // 10) has the same z and a smaller x, so it comes before the tail and the container is
            // flagged unsorted.
            const int order = key.z != t.z ? (key.z < t.z ? -1 : 1)
                              : key.x != t.x ? (key.x < t.x ? -1 : 1)
                              : key.y != t.y ? (key.y < t.y ? -1 : 1) : 0;
            if (order < 0)
                c.SetUnsorted();
            // Only a duplicate asked for is ranked apart: a repeated corner keeps rank 0 so
            // that the merge when indexing comes back meets its twin.
            else if (order == 0 && forceNew)
                key.duplicateRank = uint16_t(t.duplicateRank + 1);
        }
        node = c.PushBack(key);
        inserted = true;
    } else {
        inserted = false;
        node = c.FindOrInsert(key, inserted);
        // A forced duplicate climbs the ranks until one is free: three points forced at the same
        // place get ranks 0, 1 and 2. When the ranks run out, the point found last is returned
        // instead of a new one.
        while (!inserted && forceNew && key.duplicateRank < UINT16_MAX) {
            ++key.duplicateRank;
            node = c.FindOrInsert(key, inserted);
        }
        if (inserted || forceNew) {
            m_trackers[TrackGeometry].MarkChanged();
            m_trackers[TrackPoints].MarkChanged();
        }
    }
    // This applies to found points as well as new ones, so list bits set on a point do not survive
    // adding the same position again.
    node->value.flags &= uint8_t(~STL_POINT_LIST_BITS);
    node->value.owner = &m_points;
    return &node->value;
}

// Adds many points, first looking up their places in parallel and then inserting them together.
// Small batches, and containers that cannot prepare for placing, go through AddPoint one at a
// time. On the batch path observers hear of the new points only after all of them are in and out
// is completely filled.
void MStlBase::AddPoints(const std::array<int32_t, 3>* at, size_t n, MStlPoint** out, const MStlShareParts& share)
{
    // Below this many a batch's tables cost more than the searches it shares.
    constexpr size_t kFewPoints = 64;
    MStlPointContainer& c = m_points.Container();
    if (n < kFewPoints || !c.PrepareToPlace()) {
        for (size_t i = 0; i < n; ++i)
            out[i] = AddPoint(at[i][0], at[i][1], at[i][2]);
        return;
    }
    std::vector<MStlPoint> keys(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i].x = at[i][0];
        keys[i].y = at[i][1];
        keys[i].z = at[i][2];
        m_properties->Widen(at[i][0], at[i][1], at[i][2]);
    }
    constexpr size_t kPart = 512;
    std::vector<MStlPointPlace> places(n);
    // Parts run on several threads at once, each writing its own stretch of places. With 1300
    // points there are three parts, of 512, 512 and 276. share must not return before the last
    // part has finished, because InsertPlaced reads all places next.
    share((n + kPart - 1) / kPart, [&](size_t part) {
        const size_t end = std::min(n, (part + 1) * kPart);
        for (size_t i = part * kPart; i < end; ++i)
            places[i] = c.Place(keys[i]);
    });
    std::vector<MStlPointNode*> nodes(n);
    std::vector<uint8_t> inserted(n);
    c.InsertPlaced(keys.data(), places.data(), n, nodes.data(), inserted.data(), share);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        MStlPoint& p = nodes[i]->value;
        p.flags &= uint8_t(~STL_POINT_LIST_BITS);
        p.owner = &m_points;
        out[i] = &p;
        any |= inserted[i] != 0;
    }
    if (!any)
        return;
    m_trackers[TrackGeometry].MarkChanged();
    m_trackers[TrackPoints].MarkChanged();
    if (HasObservers(STL_EVENT_POINT_ADDED)) {
        for (size_t i = 0; i < n; ++i) {
            if (!inserted[i])
                continue;
            MStlEventPoint record{out[i]};
            Notify(STL_EVENT_POINT_ADDED, &record);
        }
    }
}

// Makes n triangles, the k-th in lists[k] with corners[k], and writes them to out, which needs
// room for n. fill is called on one thread with ranges that cover 0 to n in order, after the
// triangles of each range are linked. When somebody listens for added triangles, they are made one
// by one and the given normals are not used; the normals are then computed.
void MStlBase::AppendTriangles(size_t n, MStlTriangleList* const* lists, const std::array<MStlPoint*, 3>* corners,
                               const std::array<float, 3>* normals, MStlTriangle** out,
                               const std::function<void(size_t begin, size_t end)>& fill)
{
    if (HasObservers(STL_EVENT_TRIANGLE_ADDED)) {
        // Each listener hears of a triangle before it is filled and the next one is made.
        for (size_t k = 0; k < n; ++k) {
            MStlTriangleList& list = *lists[k];
            MStlTriangle* t = out[k] = list.NewTriangle();
            t->points[0] = corners[k][0];
            t->points[1] = corners[k][1];
            t->points[2] = corners[k][2];
            t->CalculateNormal();
            list.Append(t);
            fill(k, k + 1);
        }
        return;
    }
    if (n == 0)
        return;
    // Taking the slots straight from the store passes by the lists' NewTriangle, so the mask
    // entries, attributes, corners, normals, fans and trackers are all set by hand below.
    m_elementStores->Triangles().TakeSlots(n, out);
    // Each mask in one sweep, its entries for neighbouring slots side by side, instead of
    // every mask for each slot in turn.
    {
        std::vector<uint32_t> indices(n);
        for (size_t k = 0; k < n; ++k)
            indices[k] = out[k]->index;
        for (IDataMask* m : GetMasks().Triangles().GetMasks())
            for (uint32_t index : indices)
                m->ResetInfo(index);
    }
    // A block at a time, so that the filling finds the block's slots still in the cache.
    constexpr size_t kBlock = 256;
    bool live = false;
    MStlTriangleList* marked = nullptr;
    // With 600 triangles the blocks are 0 to 256, 256 to 512 and 512 to 600, and fill is called
    // after each.
    for (size_t begin = 0; begin < n; begin += kBlock) {
        const size_t end = std::min(n, begin + kBlock);
        for (size_t k = begin; k < end; ++k) {
            MStlTriangle* t = out[k];
            t->points[0] = corners[k][0];
            t->points[1] = corners[k][1];
            t->points[2] = corners[k][2];
            // A slot may carry values from an earlier triangle. Everything is cleared except the
            // visible bit in attributes[1].
            t->attributes[0] = t->attributes[2] = t->attributes[3] = 0;
            t->attributes[1] &= STL_TRI_VISIBLE;
            if (normals) {
                t->normal[0] = normals[k][0];
                t->normal[1] = normals[k][1];
                t->normal[2] = normals[k][2];
            } else {
                t->CalculateNormal();
            }
            MStlTriangleList& list = *lists[k];
            list.LinkTail(t);
            if (!list.IsLive())
                continue;
            live = true;
            for (MStlPoint* p : t->points) {
                if (m_keepFans)
                    AddToFan(p, t);
                else
                    ++p->fanCount;
            }
            for (MStlPoint* p : t->points)
                p->flags |= STL_POINT_FAN_CHANGED;
            // Remembers the last list marked, so a run of triangles for one surface marks its
            // tracker once instead of once per triangle.
            if (&list != marked && list.GetItem()) {
                list.GetItem()->GetTracker().MarkChanged();
                marked = &list;
            }
        }
        fill(begin, end);
    }
    if (live) {
        GetTracker(TrackGeometry).MarkChanged();
        GetTracker(TrackTopology).MarkChanged();
    }
}

// Looks the position up with rank 0, so it does not ask for forced duplicates, which carry higher
// ranks. It overwrites the same shared key record as InsertPoint, so even this lookup must not run
// beside another one.
MStlPoint* MStlBase::FindPoint(int32_t x, int32_t y, int32_t z)
{
    MStlPoint& key = m_points.Key();
    key.x = x;
    key.y = y;
    key.z = z;
    key.duplicateRank = 0;
    key.state = 0;
    MStlPointNode* node = m_points.Container().FindNode(key);
    return node ? &node->value : nullptr;
}

// Moves a point and returns the point that now stands for it. With merge set this may be a
// different point already at the target, so callers must go on with the result and not with p. The
// normals of the triangles around it are not recomputed here.
MStlPoint* MStlBase::MovePoint(MStlPoint* p, int32_t x, int32_t y, int32_t z, bool resort, bool merge)
{
    if (!p)
        return nullptr;
    const int32_t oldX = p->x, oldY = p->y, oldZ = p->z;
    m_trackers[TrackGeometry].MarkChanged();
    m_trackers[TrackPoints].MarkChanged();
    MStlPointContainer& c = m_points.Container();
    MStlPoint* result = p;
    MStlPointNode* node = MStlPointNode::FromValue(p);
    if (resort && c.GetMode() != 0 && c.IsSorted()) {
        // The search goes by the coordinates, so the predecessor must be found and the node
        // unlinked while p still has its old position. A null predecessor means that p is the head
        // of the list.
        MStlPointNode* pred = c.Find(*p);
        if ((pred ? pred->next : c.GetHeadNode()) != node) {
            // Not where the order says: find its link by walking.
            pred = nullptr;
            for (MStlPointNode* n = c.GetHeadNode(); n && n != node; n = n->next)
                pred = n;
        }
        c.RemovePoint(pred, false);
        p->x = x;
        p->y = y;
        p->z = z;
        p->duplicateRank = 0;
        result = &c.InsertNodeResolving(node, merge)->value;
    } else {
        p->x = x;
        p->y = y;
        p->z = z;
        // The node keeps its link although its position has changed, so the order can no longer be
        // relied on until the container is sorted again.
        c.SetUnsorted();
    }
    m_properties->Widen(x, y, z);
    m_trackers[TrackBoundingBox].MarkChanged();
    if (HasObservers(STL_EVENT_POINT_MOVED)) {
        MStlEventPointMoved record{result, oldX, oldY, oldZ};
        Notify(STL_EVENT_POINT_MOVED, &record);
    }
    return result;
}

// ---- fans ----

void MStlBase::ReallocateFan(MStlPoint* p, uint32_t capacity)
{
    // Moves the fan to an array of exactly the given capacity; 0 frees it. The new array is
    // obtained before the old one is touched, so a failed allocation leaves the point as it was.
    // fanCount is not changed, so a caller must not pass a capacity below it if it means to keep
    // using the fan.
    MStlTriangle** fan = nullptr;
    if (capacity) {
        fan = static_cast<MStlTriangle**>(m_allocator.NewObject(capacity * unsigned(sizeof(MStlTriangle*))));
        if (!fan)
            throw std::bad_alloc();
        if (!m_allocator.IsPooled(fan))
            ++m_heapFans;
        if (p->fanCount)
            std::memcpy(fan, p->fan, std::min(p->fanCount, capacity) * sizeof(MStlTriangle*));
    }
    ReleaseFan(p->fan);
    p->fan = fan;
    p->fanCapacity = capacity;
}

void MStlBase::ReserveFan(MStlPoint* p, uint32_t n)
{
    if (p->fanCapacity < n)
        ReallocateFan(p, n);
}

MStlTriangle** MStlBase::AllocateFanBlock(size_t n)
{
    if (n == 0)
        return nullptr;
    // The table's room is made before the block is allocated. Otherwise a push_back that failed to
    // grow would lose the block just obtained.
    m_fanBlocks.reserve(m_fanBlocks.size() + 1);
    m_fanBlocks.push_back({static_cast<MStlTriangle**>(LargeAllocate(n * sizeof(MStlTriangle*))), n});
    return m_fanBlocks.back().data;
}

void MStlBase::ReleaseFan(MStlTriangle** fan)
{
    if (!fan)
        return;
    // A fan inside a shared block cannot be freed on its own: its space stays unused until
    // FreeFanBlocks releases the whole block.
    for (const FanBlock& b : m_fanBlocks)
        if (fan >= b.data && fan < b.data + b.size)
            return;
    // Asked before the release, since the pointer means nothing afterwards. The count must fall by
    // one for each heap fan that rose in ReallocateFan, or CanDropElementsWholesale would give the
    // wrong answer.
    if (!m_allocator.IsPooled(fan))
        --m_heapFans;
    m_allocator.ReleaseObject(fan);
}

// Does not touch the points. Whoever calls this must first have cleared the fan pointers, as
// SetKeepFans does, or have removed the points, as Clear does.
void MStlBase::FreeFanBlocks()
{
    m_largeFans.reset();
    for (const FanBlock& b : m_fanBlocks)
        LargeFree(b.data, b.size * sizeof(MStlTriangle*));
    m_fanBlocks.clear();
    m_fanBlocks.shrink_to_fit();
}

// Appends a triangle, enlarging a full array first. A small fan grows by six, from 12 to 18 for
// example, while a large one grows by an eighth, so that many additions to one point do not copy
// the array each time.
void MStlBase::AddToFan(MStlPoint* p, MStlTriangle* t)
{
    const bool large = p->fanCount >= LARGE_FAN;
    if (p->fanCapacity == p->fanCount)
        ReallocateFan(p, p->fanCapacity + (large ? p->fanCount / 8 : 6));
    // The position is recorded before the count rises, because the old count is the index at which
    // the triangle is about to be stored.
    if (large && m_largeFans) {
        auto it = m_largeFans->fans.find(p);
        if (it != m_largeFans->fans.end())
            it->second[t] = p->fanCount;
    }
    p->fan[p->fanCount++] = t;
}

// Removes a triangle without scanning by moving the last one into its place: taking b from a, b,
// c, d leaves a, d, c. Large fans therefore do not keep their order, unlike small ones. Returns
// false when the triangle is not in the fan.
bool MStlBase::RemoveFromLargeFan(MStlPoint* p, MStlTriangle* t)
{
    if (!m_largeFans)
        m_largeFans = std::make_unique<LargeFanPositions>();
    auto& positions = m_largeFans->fans[p];
    auto it = positions.find(t);
    // Fans filled elsewhere (bulk inserts, rebuilds) leave the table behind: it is only a
    // hint, checked against the fan, and made afresh when it misses.
    if (it == positions.end() || it->second >= p->fanCount || p->fan[it->second] != t) {
        positions.clear();
        positions.reserve(p->fanCount);
        for (uint32_t i = 0; i < p->fanCount; ++i)
            positions[p->fan[i]] = i;
        it = positions.find(t);
        if (it == positions.end())
            return false;
    }
    const uint32_t i = it->second;
    const uint32_t last = p->fanCount - 1;
    positions.erase(it);
    if (i != last) {
        MStlTriangle* moved = p->fan[last];
        p->fan[i] = moved;
        positions[moved] = i;
    }
    --p->fanCount;
    // Erasing the point's table ends the life of positions and it, so neither may be used from
    // here on and the function returns at once.
    if (p->fanCount < LARGE_FAN) {
        // Back to the small fans' rules: exact size, order kept from here on.
        m_largeFans->fans.erase(p);
        ReallocateFan(p, p->fanCount);
        return true;
    }
    // Shrinks only when more than a quarter of the used size lies idle. With 800 triangles in an
    // array of 1001, 201 places are free, which exceeds 200, so the array becomes 900 and still
    // has room for additions.
    if (p->fanCapacity - p->fanCount > p->fanCount / 4)
        ReallocateFan(p, p->fanCount + p->fanCount / 8);
    // Erasing never gives buckets back: a fan that shrinks a lot would keep the table of its
    // largest size. Shrinking once it is a quarter full keeps the cost constant per removal.
    if (positions.bucket_count() > 4 * positions.size() + 64)
        positions.rehash(0);
    return true;
}

// Takes a triangle out of a point's fan, or only lowers the count when fans are not kept. A
// triangle that is not in the fan changes nothing in a kept fan.
void MStlBase::RemoveFromFan(MStlPoint* p, MStlTriangle* t)
{
    if (!p->fan) {
        if (p->fanCount)
            --p->fanCount;
        return;
    }
    if (p->fanCount >= LARGE_FAN) {
        RemoveFromLargeFan(p, t);
        return;
    }
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        if (p->fan[i] != t)
            continue;
        std::memmove(p->fan + i, p->fan + i + 1, (p->fanCount - i - 1) * sizeof(MStlTriangle*));
        --p->fanCount;
        // Mirrors the growth by six: an array of 12 whose count falls from 7 to 6 shrinks to 6.
        // The test is for exactly six free places, so the array is not copied again at each
        // further removal, and an empty fan gives up its array entirely. A fan lying in a shared
        // block moves to an array of its own here.
        if (p->fanCapacity - p->fanCount == 6 || p->fanCount == 0)
            ReallocateFan(p, p->fanCount);
        return;
    }
}

void MStlBase::ShrinkFans()
{
    if (!m_keepFans)
        return;
    for (MStlPoint* p = m_points.Container().GetHead(); p; p = p->Next())
        if (p->fan && p->fanCapacity > p->fanCount)
            ReallocateFan(p, p->fanCount);
}

// Switches between fans with arrays and mere counts. Turning them off frees the arrays but keeps
// each fanCount, which the edits go on updating and from which RebuildFans later sizes the new
// arrays.
void MStlBase::SetKeepFans(bool keep)
{
    if (keep == m_keepFans)
        return;
    if (!keep) {
        for (MStlPoint* p = m_points.Container().GetHead(); p; p = p->Next()) {
            ReleaseFan(p->fan);
            p->fan = nullptr;
            p->fanCapacity = 0;
        }
        FreeFanBlocks();
        m_keepFans = false;
        return;
    }
    // Set before rebuilding, because SetKeepFans(false) in the handler would return at once if the
    // flag were still false and leave the failed rebuild in place.
    m_keepFans = true;
    try {
        RebuildFans();
    } catch (const std::bad_alloc&) {
        SetKeepFans(false);
        throw;
    }
}

// Rebuilds each fan from the triangles, relying on the fanCount of each point being right. Counts
// of 2, 0 and 3 give a block of five: the first fan starts at 0, the second is null and the third
// starts at 2.
void MStlBase::RebuildFans()
{
    // The fans share one block laid out in point order: one allocation instead of one per
    // point, and fans of neighbouring points lie side by side for the walks that follow.
    // The points of a long list are walked in stretches on all cores, each stretch's fans
    // starting where the stretches before it end; fans of their own that must go back to
    // the allocator, one at a time, keep the walk on one thread.
    std::vector<MStlPointRun> runs = m_points.Container().Runs(kPointRunSize);
    std::vector<size_t> sizes(runs.size(), 0);
    std::vector<uint8_t> ownFans(runs.size(), 0);
    const bool apart = WalkPointRuns(runs, [&sizes, &ownFans](size_t r, const MStlPoint* p) {
        sizes[r] += p->fanCount;
        ownFans[r] |= p->fan != nullptr;
    });
    const bool shared = apart && runs.size() > 1 &&
                        std::find(ownFans.begin(), ownFans.end(), uint8_t(1)) == ownFans.end();
    size_t total = 0;
    if (apart) {
        for (const size_t n : sizes)
            total += n;
    } else {
        for (MStlPoint* p = m_points.Container().GetHead(); p; p = p->Next())
            total += p->fanCount;
    }
    m_largeFans.reset();
    // Allocated before any count is zeroed, so running out of memory here leaves the counts intact
    // for the fallback to mere counting.
    MStlTriangle** block = AllocateFanBlock(total);
    const auto layOut = [](MStlPoint* p, MStlTriangle**& at) {
        p->flags |= STL_POINT_FAN_CHANGED;
        const uint32_t n = p->fanCount;
        // The count starts again at zero while the capacity takes the old count. The AddToFan
        // calls below then fill each fan exactly, without enlarging it.
        p->fanCount = 0;
        p->fan = n ? at : nullptr;
        p->fanCapacity = n;
        at += n;
    };
    if (shared) {
        std::vector<MStlTriangle**> at(runs.size());
        // Turns the run sizes into starting places: sizes 5, 3 and 4 start at 0, 5 and 8. Each
        // thread then lays out its own run without touching another's part of the block.
        for (size_t r = 0; r < runs.size(); ++r) {
            at[r] = block;
            block += sizes[r];
        }
        WalkPointRuns(runs, [&at, &layOut](size_t r, MStlPoint* p) { layOut(p, at[r]); });
    } else {
        for (MStlPoint* p = m_points.Container().GetHead(); p; p = p->Next()) {
            // Kept aside because layOut overwrites p->fan, and the old array would otherwise never
            // be given back.
            MStlTriangle** own = p->fan;
            layOut(p, block);
            ReleaseFan(own);
        }
    }
    // Done on one thread in the order of the triangle lists, which thereby decides the order
    // within each fan.
    ForEachTriangle([this](MStlTriangle* t) {
        for (MStlPoint* p : t->points)
            AddToFan(p, t);
    });
}

// ---- triangles ----

MStlSurface* MStlBase::GetDefaultSurface()
{
    if (m_surfaceList->GetCount())
        return m_surfaceList->GetSurface(0);
    return m_surfaceList->AddSurface();
}

MStlTriangle* MStlBase::AddTriangle(const int32_t a[3], const int32_t b[3], const int32_t c[3],
                                    MStlSurface* surface)
{
    // The corners are added from last to first. Where points are appended this is also their order
    // in the point list, so changing it would change the mesh's point order.
    MStlPoint* pc = AddPoint(c);
    MStlPoint* pb = AddPoint(b);
    MStlPoint* pa = AddPoint(a);
    return AddTriangle(pa, pb, pc, surface);
}

MStlTriangle* MStlBase::AddTriangle(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                                    int32_t x2, int32_t y2, int32_t z2, MStlSurface* surface)
{
    const int32_t a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1}, c[3] = {x2, y2, z2};
    return AddTriangle(a, b, c, surface);
}

MStlTriangle* MStlBase::AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface)
{
    // The corners are compared by address, not by position. Nothing is made when one is null or
    // repeated, though the overloads taking coordinates have added their points by then.
    if (!a || !b || !c || a == b || b == c || a == c)
        return nullptr;
    if (!surface)
        surface = GetDefaultSurface();
    MStlTriangleList& list = surface->GetTriangles();
    MStlTriangle* t = list.NewTriangle();
    t->points[0] = a;
    t->points[1] = b;
    t->points[2] = c;
    t->CalculateNormal();
    list.Append(t);
    return t;
}

// What removal means depends on the mode. Mode 0 unlinks the triangle and frees its slot, and mode
// 1 moves it to the list of removed triangles if there is one. Otherwise the triangle stays where
// it is, so callers that loop until a fan is empty must allow for that.
void MStlBase::RemoveTriangle(MStlTriangle* t)
{
    if (!t)
        return;
    if (m_removalMode == 0) {
        if (t->owner)
            t->owner->Remove(t);
        m_elementStores->Triangles().ReturnSlot(t);
    } else if (m_removalMode == 1 && m_removedTriangles) {
        m_removedTriangles->Splice(t);
    }
}

// Removes a batch with the outcome of removing its triangles one after another. A first pass only
// reads, to check that the quick way is allowed and to note the corners; then the lists are
// unlinked and the fans thinned, side by side if threads allow. A triangle must appear only once,
// since its slot is returned once per entry.
void MStlBase::RemoveTriangles(const std::vector<MStlTriangle*>& triangles)
{
    const int64_t n = int64_t(triangles.size());
    constexpr int64_t kParallelFrom = int64_t(1) << 12;
    // The fans are thinned apart from the lists only where one removal after another would
    // change nothing but the fans themselves: small fans (they keep their order) or mere
    // counts, live lists, nobody told of each removal.
    const bool quiet = m_removalMode == 0 && !HasObservers(STL_EVENT_TRIANGLE_REMOVED);
    const int64_t asked = quiet ? n : 0;
    // Each corner's fan is thinned by one thread, chosen by the page its fan lies in: the
    // fans of neighbouring points lie side by side and would share cache lines.
    std::vector<MStlPoint*> corners(size_t(asked) * 3);
    std::vector<uint32_t> shard(size_t(asked) * 3);
    int plain = quiet;
#pragma omp parallel for schedule(static) reduction(& : plain) if (asked >= kParallelFrom)
    for (int64_t i = 0; i < asked; ++i) {
        const MStlTriangle* t = triangles[size_t(i)];
        bool ok = t && t->owner && t->owner->IsLive();
        for (int k = 0; ok && k < 3; ++k) {
            MStlPoint* p = t->points[k];
            ok = p && p->fanCount < LARGE_FAN;
            if (ok) {
                const uintptr_t at = p->fan ? uintptr_t(p->fan) : uintptr_t(p);
                corners[size_t(i * 3 + k)] = p;
                // The address without its low 12 bits is the same for all fans of one 4096-byte
                // page. The multiplication spreads neighbouring pages, and shifting the 64-bit
                // product by 40 leaves a 24-bit number.
                shard[size_t(i * 3 + k)] = uint32_t((at >> 12) * 0x9E3779B97F4A7C15ull >> 40);
            }
        }
        plain &= int(ok);
    }
    // A single triangle that is null, unowned, outside a live list or at a large fan sends the
    // whole batch the slow way. Nothing has been changed up to here, so starting over is possible.
    if (!plain) {
        for (MStlTriangle* t : triangles)
            RemoveTriangle(t);
        return;
    }
    // The unlinks write the neighbours in the lists: those of the triangles ahead are asked
    // for early. The lists and the slots are apart from the points and fans the thinning
    // writes (it only compares the triangles' addresses): with threads to spare, one thread
    // walks the lists while the others thin the fans.
    const auto unlinkAndReturn = [&](bool andReturn) {
        constexpr size_t kNeighboursAhead = 8;
        for (size_t i = 0; i < triangles.size(); ++i) {
            if (i + kNeighboursAhead < triangles.size()) {
                const MStlTriangle* ahead = triangles[i + kNeighboursAhead];
                __builtin_prefetch(ahead->Previous(), 1);
                __builtin_prefetch(ahead->Next(), 1);
            }
            triangles[i]->owner->RemoveLeavingFans(triangles[i]);
        }
        if (andReturn)
            for (MStlTriangle* t : triangles)
                m_elementStores->Triangles().ReturnSlot(t);
    };
    // Each thread takes its corners' triangles out of their fans in the batch's order with
    // the one-by-one rules; a fan that those rules would move to a smaller array keeps its
    // array for now and only notes the size it would get.
    std::vector<std::vector<MStlPoint*>> resized;
    bool returned = false;
#pragma omp parallel if (n >= kParallelFrom)
    {
        uint32_t threads = 1, me = 0;
#ifdef _OPENMP
        threads = uint32_t(omp_get_num_threads());
        me = uint32_t(omp_get_thread_num());
#endif
#pragma omp single
        {
            // The single block ends in a barrier, so no thread indexes resized before it has its
            // final size.
            resized.resize(size_t(threads));
            returned = threads > 1;
        }
        // The last thread walks the lists; the others share the fans.
        const uint32_t thinners = threads > 1 ? threads - 1 : 1;
        if (threads > 1 && me == thinners) {
            unlinkAndReturn(true);
        } else {
            if (threads == 1)
                unlinkAndReturn(false);
            std::vector<MStlPoint*>& mine = resized[size_t(me)];
            // A corner, then its fan, is asked for ahead of its turn: one after another, each
            // would be waited for in turn.
            constexpr size_t kPointAhead = 128, kFanAhead = 64;
            // The 24-bit shard is scaled to the threads rather than divided: a division for
            // each corner and each look ahead would cost more than the thinning itself.
            const auto own = [&](size_t j) { return thinners == 1 || (uint64_t(shard[j]) * thinners) >> 24 == me; };
            // Each thinning thread walks all the corners and skips those of others, so one thread
            // alone writes a given fan, in batch order and without locks. With three thinners,
            // shard 0x800000 times 3, shifted right by 24, gives 1, so thread 1 takes it.
            for (size_t j = 0; j < corners.size(); ++j) {
                if (j + kPointAhead < corners.size() && own(j + kPointAhead))
                    __builtin_prefetch(corners[j + kPointAhead]);
                if (j + kFanAhead < corners.size() && own(j + kFanAhead) && corners[j + kFanAhead]->fan)
                    __builtin_prefetch(corners[j + kFanAhead]->fan);
                if (!own(j))
                    continue;
                MStlPoint* p = corners[j];
                p->flags |= STL_POINT_FAN_CHANGED;
                if (!p->fan) { // fans not kept: only counted
                    if (p->fanCount)
                        --p->fanCount;
                    continue;
                }
                // Three corners were noted per triangle, so corner 7 belongs to triangle 2. Only
                // the pointer is used: the triangle's slot may already have been returned by the
                // thread walking the lists.
                const MStlTriangle* t = triangles[j / 3];
                for (uint32_t i = 0; i < p->fanCount; ++i) {
                    if (p->fan[i] != t)
                        continue;
                    std::memmove(p->fan + i, p->fan + i + 1, (p->fanCount - i - 1) * sizeof(MStlTriangle*));
                    --p->fanCount;
                    // Only the number is lowered; the array keeps its real size until the threads
                    // are done, since the allocator is not for several threads. A fan of 7 in an
                    // array of 12 is noted at 6, and if all its triangles go it is noted again at
                    // 0.
                    if (p->fanCapacity - p->fanCount == 6 || p->fanCount == 0) {
                        p->fanCapacity = p->fanCount;
                        mine.push_back(p);
                    }
                    break;
                }
            }
        }
    }
    // The fans that shrink move in address order, whatever the number of threads.
    std::vector<MStlPoint*> moved;
    for (const std::vector<MStlPoint*>& r : resized)
        moved.insert(moved.end(), r.begin(), r.end());
    // A point can be noted more than once, as its fan passes several shrinking steps. Sorting
    // brings the repeats together for unique, so each array moves once, to the last size noted.
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    for (MStlPoint* p : moved)
        ReallocateFan(p, p->fanCapacity);
    // With several threads the one walking the lists has already returned the slots. On a single
    // thread it is done here, again in the batch's order.
    if (!returned)
        for (MStlTriangle* t : triangles)
            m_elementStores->Triangles().ReturnSlot(t);
}

// Removes triangles one by one through RemoveTriangle, in the given order, while fetching memory
// for the coming ones. Although RemoveTriangle accepts null, the look-ahead reads through the
// entries, so each one must point to a triangle.
void MStlBase::RemoveTrianglesInTurn(MStlTriangle* const* triangles, size_t n)
{
    // Each step needs what the one before fetched: a triangle's node, then its list
    // neighbours and corners, then the corners' fans.
    constexpr size_t kNodeAhead = 48, kCornersAhead = 32, kFansAhead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (i + kNodeAhead < n) {
            const char* node = reinterpret_cast<const char*>(MStlTriangleNode::FromValue(triangles[i + kNodeAhead]));
            MPrefetchForWrite(node);
            // The node may lie across a cache line boundary, so its last byte is asked for as well
            // as its first.
            MPrefetchForWrite(node + sizeof(MStlTriangleNode) - 1);
        }
        if (i + kCornersAhead < n) {
            const MStlTriangleNode* node = MStlTriangleNode::FromValue(triangles[i + kCornersAhead]);
            MPrefetchForWrite(node->previous);
            MPrefetchForWrite(node->next);
            for (const MStlPoint* p : node->value.points)
                MPrefetchForWrite(p);
        }
        if (i + kFansAhead < n)
            for (const MStlPoint* p : triangles[i + kFansAhead]->points)
                if (p)
                    MPrefetchForWrite(p->fan);
        RemoveTriangle(triangles[i]);
    }
}

// Puts newPoint in place of oldPoint in one triangle. Returns true when that is done or the two
// points are the same, and false when the triangle does not use oldPoint or collapsed and was
// handed to RemoveTriangle.
bool MStlBase::ReplaceCorner(MStlPoint* oldPoint, MStlPoint* newPoint, MStlTriangle* t)
{
    if (oldPoint == newPoint)
        return true;
    const int k = t->CornerOf(oldPoint);
    if (k < 0)
        return false;
    // Replacing b by c in a triangle a, b, c would give a, c, c, which has no area, so the
    // triangle is removed instead.
    if (t->CornerOf(newPoint) >= 0) {
        RemoveTriangle(t);
        return false;
    }
    m_trackers[TrackGeometry].MarkChanged();
    m_trackers[TrackTopology].MarkChanged();
    const bool live = t->owner && t->owner->IsLive();
    if (t->owner && t->owner->GetItem())
        t->owner->GetItem()->GetTracker().MarkChanged();
    // Listeners are told while the triangle still has its old corner: they can read that from the
    // triangle, and the new point from the record.
    if (HasObservers(STL_EVENT_CORNER_REPLACED)) {
        MStlEventCorner record{t, newPoint, uint8_t(k)};
        Notify(STL_EVENT_CORNER_REPLACED, &record);
    }
    // The corner changes before the fans do, and the normal is computed only after it, since it is
    // derived from the corners.
    t->points[k] = newPoint;
    if (live) {
        RemoveFromFan(oldPoint, t);
        if (m_keepFans)
            AddToFan(newPoint, t);
        else
            ++newPoint->fanCount;
    }
    // A merge of coinciding points leaves the normal as it was.
    if (oldPoint->x != newPoint->x || oldPoint->y != newPoint->y || oldPoint->z != newPoint->z)
        t->CalculateNormal();
    for (MStlPoint* p : t->points)
        p->flags |= STL_POINT_FAN_CHANGED;
    return true;
}

// Makes all triangles of oldPoint use the replacement and passes the merge on to the surface list.
// Triangles having both points as corners are removed on the way.
void MStlBase::ReplacePoint(MStlPoint* oldPoint, MStlPoint* replacement)
{
    if (!oldPoint || !replacement || oldPoint == replacement)
        return;
    if (oldPoint->fan) {
        uint32_t i = 0;
        // A successful replacement takes the triangle out of this very fan and another moves up to
        // index i, so i advances only when the same triangle is still there. Counting up each time
        // would skip triangles.
        while (i < oldPoint->fanCount) {
            MStlTriangle* t = oldPoint->fan[i];
            ReplaceCorner(oldPoint, replacement, t);
            // A triangle the mesh would not remove stays in the fan: go past it.
            if (i < oldPoint->fanCount && oldPoint->fan[i] == t)
                ++i;
        }
    } else if (oldPoint->fanCount) {
        // Without arrays the triangles have to be searched for in the whole mesh. They are
        // collected first because ReplaceCorner may remove triangles, which would disturb the
        // lists while they are being walked.
        std::vector<MStlTriangle*> users;
        ForEachTriangle([&](MStlTriangle* t) {
            if (t->CornerOf(oldPoint) >= 0)
                users.push_back(t);
        });
        for (MStlTriangle* t : users)
            ReplaceCorner(oldPoint, replacement, t);
    }
    m_surfaceList->PointMerged(oldPoint, replacement, true);
    if (HasObservers(STL_EVENT_POINT_REPLACED)) {
        MStlEventPointReplaced record{oldPoint, replacement};
        Notify(STL_EVENT_POINT_REPLACED, &record);
    }
}

// Does the work of ReplacePoint on several threads, holding the lock only for the trackers, the
// fans and the removals. The fans, the triangles and their normals are read or written outside the
// lock, so no other thread may work on these two points or the triangles around them. Listeners
// are called without the lock and possibly from several threads at once.
void MStlBase::ReplacePointSharing(MStlPoint* oldPoint, MStlPoint* replacement, MSpinLock& shared)
{
    if (!oldPoint || !replacement || oldPoint == replacement)
        return;
    // Large fans keep a position table of the mesh's, contours are shared, triangles outside
    // a live list stay in their fans: such a replacement goes the whole way under the lock.
    bool plain = m_keepFans && oldPoint->fan && oldPoint->fanCount < LARGE_FAN &&
                 replacement->fanCount + oldPoint->fanCount < LARGE_FAN && !oldPoint->users;
    for (uint32_t i = 0; plain && i < oldPoint->fanCount; ++i)
        plain = oldPoint->fan[i]->owner && oldPoint->fan[i]->owner->IsLive();
    if (!plain) {
        std::lock_guard<MSpinLock> guard(shared);
        ReplacePoint(oldPoint, replacement);
        return;
    }
    thread_local std::vector<MStlTriangle*> moved, gone;
    // The vectors outlive the call to reuse their memory, so they still hold the triangles of the
    // thread's last replacement.
    moved.clear();
    gone.clear();
    // For an old fan of t1, t2 and t3 where t2 also touches the replacement, t1 and t3 go to moved
    // and t2 to gone.
    for (uint32_t i = 0; i < oldPoint->fanCount; ++i) {
        MStlTriangle* t = oldPoint->fan[i];
        (t->CornerOf(replacement) >= 0 ? gone : moved).push_back(t);
    }
    // The triangles that keep their area change corners and normals: they are the caller's.
    const bool samePlace =
        oldPoint->x == replacement->x && oldPoint->y == replacement->y && oldPoint->z == replacement->z;
    const bool tell = HasObservers(STL_EVENT_CORNER_REPLACED);
    for (MStlTriangle* t : moved) {
        const int k = t->CornerOf(oldPoint);
        if (tell) {
            MStlEventCorner record{t, replacement, uint8_t(k)};
            Notify(STL_EVENT_CORNER_REPLACED, &record);
        }
        t->points[k] = replacement;
        if (!samePlace)
            t->CalculateNormal();
    }
    {
        std::lock_guard<MSpinLock> guard(shared);
        m_trackers[TrackGeometry].MarkChanged();
        m_trackers[TrackTopology].MarkChanged();
        MStlFeatureItem* marked = nullptr;
        for (MStlTriangle* t : moved)
            if (MStlFeatureItem* item = t->owner->GetItem(); item && item != marked) {
                item->GetTracker().MarkChanged();
                marked = item;
            }
        // The replacement's fan takes the moved triangles in the old fan's order; the old fan
        // keeps the ones that collapse, which go with their removal.
        ReserveFan(replacement, replacement->fanCount + uint32_t(moved.size()));
        for (MStlTriangle* t : moved)
            replacement->fan[replacement->fanCount++] = t;
        // The old fan is cut down to the collapsing triangles before they are removed, because
        // RemoveTriangle looks each of them up there. The loop runs over gone and not over the
        // fan, which shrinks meanwhile.
        std::copy(gone.begin(), gone.end(), oldPoint->fan);
        oldPoint->fanCount = uint32_t(gone.size());
        for (MStlTriangle* t : moved)
            for (MStlPoint* p : t->points)
                p->flags |= STL_POINT_FAN_CHANGED;
        for (MStlTriangle* t : gone)
            RemoveTriangle(t);
        // When no triangle collapsed, no removal has freed the old array, so it is given back
        // here.
        if (oldPoint->fanCount == 0 && oldPoint->fan)
            ReallocateFan(oldPoint, 0);
    }
    if (HasObservers(STL_EVENT_POINT_REPLACED)) {
        MStlEventPointReplaced record{oldPoint, replacement};
        Notify(STL_EVENT_POINT_REPLACED, &record);
    }
}

// ---- updates ----

void MStlBase::RecalculateNormals(bool)
{
    CalculateAllNormals();
}

namespace {

constexpr int64_t kNormalsInParallelFrom = int64_t(1) << 15;

std::vector<MStlTriangle*> AllTriangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> triangles;
    triangles.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&triangles](MStlTriangle* t) { triangles.push_back(t); });
    return triangles;
}

// Whether the triangle's new normal came out zero.
uint32_t CalculateNormal(MStlTriangle* t)
{
    t->CalculateNormal();
    return t->normal[0] == 0 && t->normal[1] == 0 && t->normal[2] == 0 ? 1 : 0;
}

} // namespace

// Returns how many triangles came out with a zero normal, which have no usable direction.
uint32_t MStlBase::CalculateAllNormals()
{
    // Each normal depends on its own corners alone: any order gives the same bits. The
    // list is taken on all threads where it runs through the store's slots.
    MLargeArray<MStlTriangle*> triangles;
    TakeTrianglesInListOrder(this, triangles);
    const int64_t n = int64_t(triangles.Size());
    uint32_t zero = 0;
#pragma omp parallel for schedule(static) reduction(+ : zero) if (n >= kNormalsInParallelFrom)
    for (int64_t i = 0; i < n; ++i)
        zero += CalculateNormal(triangles[size_t(i)]);
    return zero;
}

// The same work on a runner supplied by the caller. Below 32768 triangles it is one part on the
// calling thread; above that the parts hold 8192 each, so 40000 triangles make five. The runner
// must have finished all parts when it returns, as the counts are summed right after.
uint32_t MStlBase::CalculateAllNormals(const PartsRunner& runner)
{
    const std::vector<MStlTriangle*> triangles = AllTriangles(*this);
    const size_t n = triangles.size();
    constexpr size_t kPart = size_t(1) << 13;
    const size_t parts = int64_t(n) >= kNormalsInParallelFrom ? (n + kPart - 1) / kPart : 1;
    std::vector<uint32_t> zero(parts, 0);
    // Each part counts into its own entry of zero, so the parts need no lock between them.
    const auto part = [&](size_t p) {
        for (size_t i = p * kPart, end = parts == 1 ? n : std::min(n, i + kPart); i < end; ++i)
            zero[p] += CalculateNormal(triangles[i]);
    };
    if (parts == 1)
        part(0);
    else
        runner(parts, part);
    uint32_t sum = 0;
    for (uint32_t z : zero)
        sum += z;
    return sum;
}

void MStlBase::UpdateProperties(bool full, bool)
{
    if (full)
        m_trackers[TrackBoundingBox].MarkChanged();
    m_properties->UpdateBoundingBox(full);
}

// Runs the chosen steps in a fixed order, whatever the combination of bits: topology, normals,
// properties, data, borders. Bit 0x10 wins over 0x08, so flags of 0x18 update the topology once,
// with true.
void MStlBase::Update(uint32_t flags)
{
    if (flags & 0x10)
        OnUpdateTopology(true);
    else if (flags & 0x08)
        OnUpdateTopology(false);
    if (flags & 0x40)
        RecalculateNormals(true);
    if (flags & 0x01)
        UpdateProperties(true, true);
    if (flags & 0x04)
        OnUpdateData(true);
    if (flags & 0x20)
        UpdateSurfaceBorders(true);
}

void MStlBase::UpdateAll(bool value)
{
    OnUpdateTopology(value);
    RecalculateNormals(value);
    UpdateProperties(value, true);
    OnUpdateData(value);
}

// The box is stored as minimum and maximum per axis: x in 0 and 1, y in 2 and 3, z in 4 and 5.
// Each getter asks for a refresh before reading, so reading box directly could give old limits.
double MStlBase::GetBoundingBoxMinX() { m_properties->UpdateBoundingBox(false); return m_properties->box[0]; }
double MStlBase::GetBoundingBoxMaxX() { m_properties->UpdateBoundingBox(false); return m_properties->box[1]; }
double MStlBase::GetBoundingBoxMinY() { m_properties->UpdateBoundingBox(false); return m_properties->box[2]; }
double MStlBase::GetBoundingBoxMaxY() { m_properties->UpdateBoundingBox(false); return m_properties->box[3]; }
double MStlBase::GetBoundingBoxMinZ() { m_properties->UpdateBoundingBox(false); return m_properties->box[4]; }
double MStlBase::GetBoundingBoxMaxZ() { m_properties->UpdateBoundingBox(false); return m_properties->box[5]; }

void MStlBase::SetDisplayAttributes(const MStlDisplayAttributes& a)
{
    MStlDisplayAttributes& d = m_displayAttributes;
    // Equal values return early, so the colour tracker is not marked for nothing. hasColour is not
    // part of the comparison and keeps its value in that case; a real change resets it.
    if (d.material0 == a.material0 && d.colour == a.colour && d.material2 == a.material2 &&
        d.material3 == a.material3 && d.materialValue == a.materialValue)
        return;
    d.material0 = a.material0;
    d.colour = a.colour;
    d.material2 = a.material2;
    d.material3 = a.material3;
    d.materialValue = a.materialValue;
    d.hasColour = false;
    m_trackers[TrackColours].MarkChanged();
}

// Sorts the points anew after their coordinates changed. The ranks told twins apart at the old
// positions and mean nothing at the new ones, so they are zeroed before the sort. The box and the
// topology are brought up to date after it.
void MStlBase::ResortPoints(bool)
{
    MStlPointContainer& c = m_points.Container();
    for (MStlPoint* p = c.GetHead(); p; p = p->Next()) {
        p->duplicateRank = 0;
        p->flags |= STL_POINT_FAN_CHANGED;
    }
    c.Resort(false);
    UpdateProperties(true, true);
    OnUpdateTopology(true);
}

// Brings the mesh up to date after coordinates were written straight into the points. The
// container cannot have noticed such writes, so it is flagged unsorted before the sort is asked
// for.
void MStlBase::PointsMoved()
{
    MStlPointContainer& c = m_points.Container();
    for (MStlPoint* p = c.GetHead(); p; p = p->Next())
        p->state = 0;
    c.SetUnsorted();
    ResortPoints(false);
    RecalculateNormals(true);
    m_trackers[TrackGeometry].MarkChanged();
    m_trackers[TrackPoints].MarkChanged();
    OnUpdateData(true);
    OnGeometryChanged(false);
}

void MStlBase::Defragment()
{
    // Read before the stores are rearranged, so that the caller's choice can be put back.
    // SetKeepFans returns at once if the setting is unchanged, and otherwise rebuilds the fans
    // over the elements in their new places.
    const bool keep = m_keepFans;
    m_elementStores->Triangles().Defragment();
    m_elementStores->Points().Defragment();
    SetKeepFans(keep);
    m_masks->Triangles().CompactIndices();
    m_masks->GraphEdges().CompactIndices();
    m_masks->Points().CompactIndices();
    m_masks->Surfaces().CompactIndices();
}

// ---- transforms ----

template <class F>
void MStlBase::MovePoints(F f, bool perPointEvent, bool keepsOrder)
{
    // The box is emptied first and widened again by each moved point, so it fits the new positions
    // instead of enclosing the old ones as well. Results are cut towards zero: 2.7 becomes 2 and
    // -2.7 becomes -2.
    m_properties->ResetBoundingBox();
    MStlPointContainer& c = m_points.Container();
    bool exact = true;
    for (MStlPoint* p = c.GetHead(); p; p = p->Next()) {
        const int32_t oldX = p->x, oldY = p->y, oldZ = p->z;
        double out[3];
        f(double(p->x), double(p->y), double(p->z), out);
        for (int i = 0; i < 3; ++i) {
            int32_t v;
            if (!TruncateToInt32(out[i], v)) {
                exact = false; // NaN: the coordinate stays
                continue;
            }
            if (double(v) != std::trunc(out[i]))
                exact = false; // saturated
            (i == 0 ? p->x : i == 1 ? p->y : p->z) = v;
        }
        m_properties->Widen(p->x, p->y, p->z);
        if (perPointEvent && HasObservers(STL_EVENT_POINT_MOVED)) {
            MStlEventPointMoved record{p, oldX, oldY, oldZ};
            Notify(STL_EVENT_POINT_MOVED, &record);
        }
    }
    // keepsOrder is the caller's promise that the mapping preserves the sort order. It is void
    // once a coordinate was clamped or left in place, since that point no longer moved along with
    // the others.
    if (!keepsOrder || !exact)
        c.SetUnsorted();
    m_trackers[TrackGeometry].MarkChanged();
    m_trackers[TrackPoints].MarkChanged();
}

void MStlBase::InvertAll()
{
    // A mirror image reverses the sense of each triangle's corners, so both mirror functions call
    // this after moving the points.
    ForEachTriangle([](MStlTriangle* t) {
        t->Invert(0);
        t->CalculateNormal();
    });
}

void MStlBase::RotateAroundAxis(const double axisPoint[3], const double axisDirection[3], float degrees)
{
    if (degrees == 0.0f)
        return;
    // The degrees are turned into radians here, 90 becoming about 1.5708. If no rotation can be
    // formed from the axis, the function returns before any point has moved.
    MMTransformMatrix m;
    if (!m.SetRotationAroundAxis(MMPoint3d<double>(axisPoint[0], axisPoint[1], axisPoint[2]),
                                 MMPoint3d<double>(axisDirection[0], axisDirection[1], axisDirection[2]),
                                 double(degrees) * 3.141592653589793 / 180))
        return;
    MovePoints(
        [&m](double x, double y, double z, double out[3]) {
            MMPoint3d<double> q;
            m.Transform(q, MMPoint3d<double>(x, y, z), false);
            out[0] = q.x;
            out[1] = q.y;
            out[2] = q.z;
        },
        true);
    RecalculateNormals(true);
    ResortPoints(true);
    // The record points to a local matrix, so listeners may use it only during the call and must
    // copy what they want to keep.
    MStlEventTransformed record{&m, false};
    Notify(STL_EVENT_TRANSFORMED, &record);
    OnUpdateData(true);
    OnGeometryChanged(false);
}

namespace {
// A rotation by three angles in degrees, applied about z first, then y, then x; another order
// would give another result. With az at 90 and the others at 0, the vector (1, 0, 0) becomes (0,
// 1, 0) but for rounding.
struct FloatRotation {
    float cx, sx, cy, sy, cz, sz;
    FloatRotation(float ax, float ay, float az)
    {
        const double k = 0.017453292519943295;
        cx = float(std::cos(ax * k));
        sx = float(std::sin(ax * k));
        cy = float(std::cos(ay * k));
        sy = float(std::sin(ay * k));
        cz = float(std::cos(az * k));
        sz = float(std::sin(az * k));
    }
    void Apply(float dx, float dy, float dz, float& ox, float& oy, float& oz) const
    {
        const float x1 = dx * cz - dy * sz;
        const float y1 = dx * sz + dy * cz;
        const float x2 = x1 * cy + dz * sy;
        const float z2 = dz * cy - x1 * sy;
        const float y3 = y1 * cx - z2 * sx;
        const float z3 = y1 * sx + z2 * cx;
        ox = x2;
        oy = y3;
        oz = z3;
    }
};
} // namespace

// Turns the points about the centre and the normals along with them. Rotate computes the normals
// afresh afterwards, while RotateKeepNormals leaves the turned ones in place.
void MStlBase::RotatePoints(float ax, float ay, float az, const int32_t centre[3])
{
    const FloatRotation rot(ax, ay, az);
    MovePoints(
        [&](double x, double y, double z, double out[3]) {
            float ox, oy, oz;
            // The centre is subtracted in double and only the offset becomes a float. Precision
            // thus depends on the distance from the centre and not from the origin: a float holds
            // whole numbers exactly up to 16777216.
            rot.Apply(float(x - centre[0]), float(y - centre[1]), float(z - centre[2]), ox, oy, oz);
            out[0] = double(centre[0]) + ox;
            out[1] = double(centre[1]) + oy;
            out[2] = double(centre[2]) + oz;
        },
        true);
    // Normals are directions, so they are turned without the centre.
    ForEachTriangle([&rot](MStlTriangle* t) {
        float n[3];
        rot.Apply(t->normal[0], t->normal[1], t->normal[2], n[0], n[1], n[2]);
        std::memcpy(t->normal, n, sizeof n);
    });
}

void MStlBase::Rotate(float ax, float ay, float az, const int32_t centre[3])
{
    if (ax == 0.0f && ay == 0.0f && az == 0.0f)
        return;
    RotatePoints(ax, ay, az, centre);
    RecalculateNormals(true);
    ResortPoints(true);
    // This matrix only informs the listeners; the points were already turned by FloatRotation. It
    // is built from right to left: move the centre to the origin, rotate, move back.
    MMTransformMatrix m, r, back;
    m.SetTranslation(MMPoint3d<double>(-centre[0], -centre[1], -centre[2]));
    r.SetIdentity();
    r.RotateZYX(ax, ay, az);
    m.PreMultiply(r);
    back.SetTranslation(MMPoint3d<double>(centre[0], centre[1], centre[2]));
    m.PreMultiply(back);
    MStlEventTransformed record{&m, false};
    Notify(STL_EVENT_TRANSFORMED, &record);
    OnGeometryChanged(false);
}

// Like Rotate, but the normals are those turned by RotatePoints, not ones derived from the
// truncated corners. It sends no STL_EVENT_TRANSFORMED.
void MStlBase::RotateKeepNormals(float ax, float ay, float az, const int32_t centre[3])
{
    if (ax == 0.0f && ay == 0.0f && az == 0.0f)
        return;
    RotatePoints(ax, ay, az, centre);
    ResortPoints(true);
}

void MStlBase::Translate(int32_t dx, int32_t dy, int32_t dz)
{
    if (dx == 0 && dy == 0 && dz == 0)
        return;
    // Adding the same offset to all points keeps their order and the triangles' normals, so
    // neither is redone. Listeners get one event for the whole mesh instead of one per point.
    MovePoints(
        [&](double x, double y, double z, double out[3]) {
            out[0] = x + dx;
            out[1] = y + dy;
            out[2] = z + dz;
        },
        false, true);
    MStlEventTranslated record{dx, dy, dz};
    Notify(STL_EVENT_TRANSLATED, &record);
    m_trackers[TrackBoundingBox].MarkChanged();
    OnGeometryChanged(false);
}

void MStlBase::Scale(float sx, float sy, float sz, const int32_t centre[3])
{
    // Written as a negated test so that NaN is refused too. Zero would flatten the mesh and a
    // negative factor would mirror it, which needs the triangles inverted as well.
    if (!(sx > 0 && sy > 0 && sz > 0) || (sx == 1.0f && sy == 1.0f && sz == 1.0f))
        return;
    MovePoints(
        [&](double x, double y, double z, double out[3]) {
            // With factor 1.5 and centre 10, a coordinate of 20 goes to 25, and 13 goes to 14.5,
            // which is stored as 14.
            out[0] = double(sx) * (x - centre[0]) + centre[0];
            out[1] = double(sy) * (y - centre[1]) + centre[1];
            out[2] = double(sz) * (z - centre[2]) + centre[2];
        },
        true);
    ResortPoints(true);
    const float factors[3] = {sx, sy, sz};
    MStlEventScaled record{factors, centre};
    Notify(STL_EVENT_SCALED, &record);
    m_trackers[TrackBoundingBox].MarkChanged();
    OnUpdateData(true);
    OnGeometryChanged(false);
}

// Reflects the mesh in the plane where x * nx + y * ny + z * nz + d is zero. The normal must have
// unit length, for only then is t the distance to the plane. With normal (1, 0, 0) and d -5, x = 8
// gives t = 3 and lands on 2.
void MStlBase::MirrorPlane(double nx, double ny, double nz, double d)
{
    MovePoints(
        [&](double x, double y, double z, double out[3]) {
            const double t = x * nx + y * ny + z * nz + d;
            out[0] = x - 2 * t * nx;
            out[1] = y - 2 * t * ny;
            out[2] = z - 2 * t * nz;
        },
        true);
    InvertAll();
    ResortPoints(true);
    OnUpdateData(true);
    OnGeometryChanged(false);
}

void MStlBase::MirrorAxis(int axis, int32_t coordinate)
{
    // The axis indexes the three-element arrays below, so other values must be turned away before
    // them.
    if (axis < 0 || axis > 2)
        return;
    MovePoints(
        [&](double x, double y, double z, double out[3]) {
            out[0] = x;
            out[1] = y;
            out[2] = z;
            out[axis] = 2.0 * coordinate - out[axis];
        },
        true);
    InvertAll();
    ResortPoints(true);
    // Mirroring is reported as a scaling by -1 about the mirror plane. For a plane at 10, the
    // coordinate 3 becomes 17 by the formula above, and -1 * (3 - 10) + 10 gives 17 as well.
    float factors[3] = {1, 1, 1};
    factors[axis] = -1;
    int32_t centre[3] = {0, 0, 0};
    centre[axis] = coordinate;
    MStlEventScaled record{factors, centre};
    Notify(STL_EVENT_SCALED, &record);
    m_trackers[TrackBoundingBox].MarkChanged();
    OnUpdateData(true);
    OnGeometryChanged(false);
}

void MStlBase::Transform(const MMTransformMatrix& m)
{
    Transform(static_cast<const MMTransform&>(m));
}

void MStlBase::Transform(const MMTransform& t)
{
    if (t.IsIdentity())
        return;
    MovePoints(
        [&t](double x, double y, double z, double out[3]) {
            MMPoint3d<double> q(x, y, z);
            // An exception passing through here would leave the mesh with some points moved and
            // the rest not. A NaN result makes MovePoints keep the old coordinates and flag the
            // container unsorted.
            try {
                t.Transform(q, MMPoint3d<double>(x, y, z), false);
            } catch (...) {
                q = MMPoint3d<double>(NAN, NAN, NAN); // a point the transform cannot map stays
            }
            out[0] = q.x;
            out[1] = q.y;
            out[2] = q.z;
        },
        true);
    ResortPoints(true);
    RecalculateNormals(true);
    MStlEventTransformed record{&t, false};
    Notify(STL_EVENT_TRANSFORMED, &record);
    OnUpdateData(true);
    OnGeometryChanged(false);
}

// Applies a matrix stored as three rows of three factors followed by the offset in m[9] to m[11].
// Normals are recomputed after the corners have moved, but no STL_EVENT_TRANSFORMED is sent.
void MStlBase::TransformByMatrix(const double m[12])
{
    MovePoints(
        [m](double x, double y, double z, double out[3]) {
            for (int r = 0; r < 3; ++r)
                out[r] = m[r * 3] * x + m[r * 3 + 1] * y + m[r * 3 + 2] * z + m[9 + r];
        },
        true);
    ResortPoints(true);
    RecalculateNormals(true);
}

// Undoes TransformByMatrix for a pure rotation with offset: it subtracts the offset and multiplies
// by the transposed matrix, which is the inverse only when there is no scaling or shear. With rows
// (0, -1, 0), (1, 0, 0), (0, 0, 1) and offset (10, 0, 0), the point (1, 0, 0) maps to (10, 1, 0)
// and comes back here as (1, 0, 0). Truncation at each step can leave other points slightly off.
void MStlBase::TransformInverseRigid(const double m[12])
{
    MovePoints(
        [m](double x, double y, double z, double out[3]) {
            const double d[3] = {x - m[9], y - m[10], z - m[11]};
            for (int r = 0; r < 3; ++r)
                out[r] = m[r] * d[0] + m[3 + r] * d[1] + m[6 + r] * d[2];
        },
        true);
    ResortPoints(true);
    RecalculateNormals(true);
}
