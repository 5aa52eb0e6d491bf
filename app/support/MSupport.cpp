/*
 * Ties supports to meshes through one locked registry and does the work that concerns a support as
 * a whole. Create makes an entry that owns a support, and mesh events then reach that support
 * through OnMeshEvent, which moves, copies, converts or removes it. The support owns an ordered
 * list of surfaces, whose index is meant to equal their place in the list. While
 * trianglesAsIndices is set, the surfaces hold triangle numbers instead of pointers, so code that
 * walks triangles has to look at it first. Every live support, attached or not, is also listed in
 * the shared context.
 */
#include "support/MSupport.h"
#include "support/slicing/SupportSlicing.h"
#include "support/slicing/SupportSections.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "support/ObstacleSets.h"
#include "support/SupportContext.h"

// ---------------------------------------------------------------- context

SupportGenerationContext& GetSupportContext()
{
    // Never destroyed: profiles held by statics may give spans back during exit.
    static SupportGenerationContext* context = new SupportGenerationContext;
    return *context;
}

void ShutdownSupports()
{
    // The attached supports go first, because their profiles may still hold spans of the pool
    // released next.
    SupportAttachment::RemoveAll();
    GetSupportContext().spanPool.Release();
}

// ---------------------------------------------------------------- attachment registry

namespace {

struct AttachmentRegistry {
    // Per mesh in attachment order; the map's own order is never used for results.
    std::map<MStlBase*, std::vector<SupportAttachment*>> byMesh;
    // Counts across all meshes, so the entries of different meshes can be put in the order they
    // were made.
    uint64_t nextSequence = 1;
};

AttachmentRegistry& Registry()
{
    // Allocated once and never destroyed, so a static object torn down at exit can still reach the
    // registry.
    static AttachmentRegistry* registry = new AttachmentRegistry;
    return *registry;
}

void DeleteEntry(SupportAttachment* entry)
{
    // Create sets support and dependencyPart to the same object, so one delete frees it. Both
    // pointers are cleared first, so that code reached from the support's destructor does not find
    // a half-destroyed support through its entry.
    IStlDependency* part = entry->dependencyPart;
    entry->support = nullptr;
    entry->dependencyPart = nullptr;
    delete part;
    delete entry;
}

} // namespace

std::recursive_mutex& MStlDependency<MSupport>::Lock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

MStlDependency<MSupport>::~MStlDependency() = default;

// The removal can delete this very entry while its own Notify is still running, so nothing here
// may touch a member after the call. The event number is not looked at, since Create subscribes
// the entry to the destroyed event alone.
void MStlDependency<MSupport>::Notify(int /*event*/, void* data)
{
    if (data)
        Remove(static_cast<MStlEventMesh*>(data)->mesh, nullptr);
}

// The result is never null, so callers can read its support without testing the entry first, as
// OnMeshEvent does. The empty entry is shared by all meshes without support and must not be
// written to.
MStlDependency<MSupport>* MStlDependency<MSupport>::Get(MStlBase* mesh)
{
    // The entry a mesh without support gets: it holds nothing.
    static MStlDependency* empty = new MStlDependency();
    std::lock_guard<std::recursive_mutex> guard(Lock());
    AttachmentRegistry& r = Registry();
    auto it = r.byMesh.find(mesh);
    if (it != r.byMesh.end())
        for (MStlDependency* e : it->second)
            if (e->support)
                return e;
    return empty;
}

MStlDependency<MSupport>* MStlDependency<MSupport>::Create(MSupport* support, MStlBase* mesh)
{
    if (!mesh)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    auto* entry = new MStlDependency();
    try {
        entry->Attach(mesh);
        entry->Subscribe(STL_EVENT_DESTROYED);
        // A new support attaches itself to the mesh in its constructor, so only a given support
        // that names another mesh, or none, still has to be attached here.
        if (!support)
            support = new MSupport(mesh);
        else if (support->mesh != mesh)
            support->AttachToMesh(mesh);
        entry->support = support;
        entry->dependencyPart = support;
        AttachmentRegistry& r = Registry();
        entry->m_sequence = r.nextSequence++;
        r.byMesh[mesh].push_back(entry);
    } catch (...) {
        delete entry;
        throw;
    }
    return entry;
}

void MStlDependency<MSupport>::Remove(MStlBase* mesh, MSupport* support)
{
    // Held while the supports are deleted as well. The lock is recursive, so a destructor that
    // calls into the registry on the same thread does not block itself.
    std::lock_guard<std::recursive_mutex> guard(Lock());
    AttachmentRegistry& r = Registry();
    auto it = r.byMesh.find(mesh);
    if (it == r.byMesh.end())
        return;
    // Taken out of the registry first: deleting a support may reach the registry again.
    std::vector<MStlDependency*> doomed;
    std::vector<MStlDependency*>& entries = it->second;
    for (auto e = entries.begin(); e != entries.end();) {
        // With a support given, the entries of other supports stay; with null every entry of the
        // mesh goes.
        if (support && (*e)->support != support) {
            ++e;
            continue;
        }
        doomed.push_back(*e);
        // erase returns the entry that follows, so the iterator is not advanced in this branch.
        e = entries.erase(e);
    }
    // A mesh without entries leaves the map, so no key outlives the supports of its mesh. The
    // reference entries is dead after this.
    if (entries.empty())
        r.byMesh.erase(it);
    for (MStlDependency* e : doomed)
        DeleteEntry(e);
}

void MStlDependency<MSupport>::RemoveAll()
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    AttachmentRegistry& r = Registry();
    std::vector<MStlDependency*> all;
    for (auto& [mesh, entries] : r.byMesh)
        all.insert(all.end(), entries.begin(), entries.end());
    r.byMesh.clear();
    // The map runs in the order of mesh addresses, which changes from run to run. If the mesh at
    // the higher address was attached first, the map yields sequences 2, 1 and the sort restores
    // 1, 2.
    std::sort(all.begin(), all.end(),
              [](const MStlDependency* a, const MStlDependency* b) { return a->m_sequence < b->m_sequence; });
    for (MStlDependency* e : all)
        DeleteEntry(e);
}

size_t MStlDependency<MSupport>::CountFor(MStlBase* mesh)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    AttachmentRegistry& r = Registry();
    auto it = r.byMesh.find(mesh);
    return it == r.byMesh.end() ? 0 : it->second.size();
}

std::vector<MSupport*> SupportsOf(MStlBase* mesh)
{
    std::lock_guard<std::recursive_mutex> guard(SupportAttachment::Lock());
    std::vector<MSupport*> out;
    AttachmentRegistry& r = Registry();
    auto it = r.byMesh.find(mesh);
    if (it != r.byMesh.end())
        for (SupportAttachment* e : it->second)
            if (e->support)
                out.push_back(e->support);
    return out;
}

// ---------------------------------------------------------------- support

MSupport::MSupport(MStlBase* mesh)
    : IStlDependency(mesh), offsetMesh(std::make_unique<MStlBase>()), capMesh(std::make_unique<MStlBase>()),
      m_obstacles(std::make_unique<SupportObstacles>())
{
    if (mesh)
        AttachToMesh(mesh);
    // Supports without a mesh are listed too, so a process-wide switch such as
    // SetPerforationsShown reaches them before they are attached.
    GetSupportContext().allSupports.push_back(this);
}

MSupport::~MSupport()
{
    currentSurface = nullptr;
    // Cleared by hand, because members are otherwise destroyed only after the body has run, and by
    // then the pool their profiles take spans from may have been released below.
    m_surfaces.clear();
    offsetMesh.reset();
    capMesh.reset();
    SupportGenerationContext& context = GetSupportContext();
    auto& all = context.allSupports;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Only the last live support releases the pool; until then others may still hold spans of it.
    if (all.empty())
        context.spanPool.Release();
}

void MSupport::AttachToMesh(MStlBase* m)
{
    mesh = m;
    Attach(m);
    // Relies on the events between these two having consecutive numbers. Any event in the range
    // arrives, and OnMeshEvent ignores those it has no case for.
    for (int e = STL_EVENT_CLEARED; e <= STL_EVENT_STORAGE_END; ++e)
        Subscribe(e);
    BindDependencyMesh(m);
}

void MSupport::OnMeshEvent(int event, void* data)
{
    if (!data)
        return;
    switch (event) {
    case STL_EVENT_CLEARED:
        // This support goes too: nothing of it may be touched afterwards.
        SupportAttachment::Remove(static_cast<MStlEventMesh*>(data)->mesh, nullptr);
        return;
    case STL_EVENT_COPIED: {
        MStlBase* target = static_cast<MStlEventMesh*>(data)->mesh;
        // When a mesh is copied onto itself its support is already in place, and going on would
        // attach another one to it.
        if (!target || target == mesh)
            return;
        SupportAttachment::Create(nullptr, target);
        if (MSupport* copy = SupportAttachment::Get(target)->support)
            copy->CopyFrom(*this);
        return;
    }
    case STL_EVENT_TRANSLATED: {
        const auto* r = static_cast<MStlEventTranslated*>(data);
        for (const auto& s : m_surfaces)
            s->Translate(r->dx, r->dy, r->dz);
        // The caches hold the part where it was: gone before the rebuild needs them.
        Moved();
        // The platform stays where it is when the part moves. A sideways move leaves the heights
        // alone, so shifting the surfaces is enough; with dz = 500 the gap below the part grows by
        // 500 and the walls have to be built again.
        if (r->dz != 0)
            Rebuild(false);
        return;
    }
    case STL_EVENT_SCALED: {
        const auto* r = static_cast<MStlEventScaled*>(data);
        if (!r->factors || !r->centre)
            return;
        for (const auto& s : m_surfaces)
            s->Scale(r->factors, r->centre);
        // As with a move, the obstacle caches have to be dropped before the rebuild, or it would
        // meet the part at its old size.
        Moved();
        Rebuild(false);
        return;
    }
    case STL_EVENT_TRANSFORMED: {
        const auto* r = static_cast<MStlEventTransformed*>(data);
        if (r->transform)
            for (const auto& s : m_surfaces)
                s->Transform(*r->transform);
        Moved();
        return;
    }
    case STL_EVENT_STORAGE_BEGIN: {
        const auto* r = static_cast<MStlEventStorage*>(data);
        // The numbers are taken at the start, while the surfaces' triangle pointers still hold. A
        // change between two non-standard states needs nothing, as the surfaces hold numbers
        // already.
        if (r->current == MStlStorageState::Standard && r->target != MStlStorageState::Standard)
            TrianglesToIndices();
        return;
    }
    case STL_EVENT_STORAGE_MOVED: {
        const auto* r = static_cast<MStlEventStorage*>(data);
        // IndicesToTriangles also asks the mesh for its state. If the mesh does not report
        // standard storage yet, this call does nothing and the end event does the work; if it
        // does, the call at the end finds no indices left and returns at once.
        if (r->target == MStlStorageState::Standard && r->current != MStlStorageState::Standard)
            IndicesToTriangles();
        return;
    }
    case STL_EVENT_STORAGE_END: {
        // A conversion that failed leaves the mesh in standard storage: the indices taken
        // when it began resolve to the same triangles again.
        const auto* r = static_cast<MStlEventStorage*>(data);
        if (r->target == MStlStorageState::Standard && mesh && mesh->GetStorageState() == MStlStorageState::Standard)
            IndicesToTriangles();
        return;
    }
    default:
        return;
    }
}

void MSupport::Moved()
{
    boxDirty = true;
    ClearObstacleCaches();
}

// ---- surfaces ----

void MSupport::SetUpSurface(MSupportSurface& s)
{
    // Each surface works with the parameters as they are now; a later change to the support's own
    // set does not pass through here again for surfaces that exist.
    s.parameters = buildParameters;
    s.ComputeBox();
    s.supportAngle = selectionParameters.SelectionAngle;
    s.TakeSurfaceOffsets();
    s.InvalidateRegions();
}

std::unique_ptr<MSupportSurface> MSupport::MakeSurface(int32_t type)
{
    auto s = std::make_unique<MSupportSurface>(this);
    s->supportType = type;
    SetUpSurface(*s);
    if (type == 16)
        s->meshes.AddItem();
    // The tree info is made on the item's raw mesh, so that mesh has to exist first. Whatever
    // AddItem has already put in place is kept.
    if (type == 17) {
        SupportStlItem* item = s->meshes.AddItem();
        if (!item->raw)
            item->raw = std::make_unique<MStlBase>();
        if (!item->tree)
            item->tree = std::make_unique<TreeSupportInfo>(item->raw.get());
    }
    return s;
}

MSupportSurface* MSupport::NewSurface(int32_t type)
{
    std::unique_ptr<MSupportSurface> s = MakeSurface(type);
    // The new surface goes to the end of the list, so the count before it is added is its index.
    // It also becomes the current surface.
    s->index = int32_t(m_surfaces.size());
    currentSurface = s.get();
    m_surfaces.push_back(std::move(s));
    return currentSurface;
}

MSupportSurface* MSupport::InsertSurface()
{
    // The new surface goes right behind the current one, or to the end when there is none. With
    // indices 0, 1, 2 and the first one current, position is 1, the later two become 2 and 3, and
    // the sort below moves the new surface from the end into the gap.
    const int32_t position = currentSurface ? currentSurface->index + 1 : int32_t(m_surfaces.size());
    for (const auto& s : m_surfaces) {
        if (s->index >= position)
            ++s->index;
        s->selected = false;
    }
    MSupportSurface* s = NewSurface(0);
    s->index = position;
    // While the support holds indices no triangles are gathered and the surface starts empty.
    // Marked triangles that are vertical or face up are passed over, yet they lose their mark
    // below like the others.
    if (mesh && !trianglesAsIndices) {
        IStlMarkTriangles& marking = mesh->GetMarking();
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (marking.IsMarked(t) && t->normal[2] < 0.0f)
                s->triangles.push_back(t);
        });
    }
    // MakeSurface ran this on a surface without triangles, so the box, the offsets and the regions
    // are set again now that they are there.
    SetUpSurface(*s);
    s->selected = true;
    if (mesh)
        mesh->UnmarkAllTriangles();
    SortSurfacesByIndex();
    return s;
}

void MSupport::SortSurfacesByIndex()
{
    // Only the owning pointers change places, the surfaces themselves stay put, so currentSurface
    // remains valid. Surfaces of equal index keep their order.
    std::stable_sort(m_surfaces.begin(), m_surfaces.end(),
                     [](const std::unique_ptr<MSupportSurface>& a, const std::unique_ptr<MSupportSurface>& b) {
                         return a->index < b->index;
                     });
}

void MSupport::Renumber()
{
    for (size_t i = 0; i < m_surfaces.size(); ++i)
        m_surfaces[i]->index = int32_t(i);
}

void MSupport::DeleteSurface(MSupportSurface* surface)
{
    if (!surface)
        return;
    size_t position = m_surfaces.size();
    // Usually the index names the place in the list directly; the search below covers a surface
    // whose index does not match its place.
    if (surface->index >= 0 && size_t(surface->index) < m_surfaces.size() &&
        m_surfaces[size_t(surface->index)].get() == surface)
        position = size_t(surface->index);
    else
        for (size_t i = 0; i < m_surfaces.size(); ++i)
            if (m_surfaces[i].get() == surface)
                position = i;
    // A surface of another support is not this support's to delete.
    if (position == m_surfaces.size())
        return;
    surface->triangles.clear();
    surface->triangleIndices.clear();
    // Holds the surface until the method returns, so that it is destroyed only when the list, the
    // numbers and the current surface are in order again.
    std::unique_ptr<MSupportSurface> doomed = std::move(m_surfaces[position]);
    m_surfaces.erase(m_surfaces.begin() + std::ptrdiff_t(position));
    Renumber();
    // The surface that moved into the gap becomes current, or the last one when the end was
    // deleted. Of surfaces 0, 1, 2, deleting a current 1 selects the former 2, and deleting a
    // current 2 selects 1.
    if (currentSurface == surface) {
        if (position < m_surfaces.size())
            currentSurface = m_surfaces[position].get();
        else
            currentSurface = m_surfaces.empty() ? nullptr : m_surfaces.back().get();
    }
}

void MSupport::MergeSurfaces(MSupportSurface* target, const std::vector<MSupportSurface*>& others, bool clearMarks)
{
    if (!mesh || !target)
        return;
    if (clearMarks && !trianglesAsIndices)
        mesh->UnmarkAllTriangles();
    // Null, the target itself, surfaces of other supports and repeats are left out. A repeat would
    // otherwise reach DeleteSurface a second time after its surface is gone.
    std::vector<MSupportSurface*> merged;
    for (MSupportSurface* s : others)
        if (s && s != target && s->owner == this && std::find(merged.begin(), merged.end(), s) == merged.end())
            merged.push_back(s);
    if (trianglesAsIndices) {
        // insert reports whether the number was new, so each one is added once: a target of 4, 7
        // merged with 7, 9 becomes 4, 7, 9.
        std::unordered_set<int32_t> taken(target->triangleIndices.begin(), target->triangleIndices.end());
        for (MSupportSurface* s : merged)
            for (int32_t i : s->triangleIndices)
                if (taken.insert(i).second)
                    target->triangleIndices.push_back(i);
    } else {
        MStlScratchClaim claim(mesh, MStlScratch::TriangleByte, "MSupport::MergeSurfaces");
        // The scratch byte marks triangles already in the merged set; all are 0 again after.
        // Other code leaves the byte as it was, so it is cleared first.
        for (MSupportSurface* s : merged)
            for (MStlTriangle* t : s->triangles)
                t->attributes[3] = 0;
        // Has to follow the clearing above. A triangle held by both the target and a merged
        // surface must end at 1, or it would be added to the target a second time.
        for (MStlTriangle* t : target->triangles)
            t->attributes[3] = 1;
        for (MSupportSurface* s : merged)
            for (MStlTriangle* t : s->triangles)
                if (t->attributes[3] == 0) {
                    t->attributes[3] = 1;
                    target->triangles.push_back(t);
                }
        // Every triangle set to 1 is in the target by now, so this one loop resets them all.
        for (MStlTriangle* t : target->triangles)
            t->attributes[3] = 0;
    }
    // What was worked out from the old triangles no longer fits: the border, the regions'
    // contours, the minima and the perforations are marked as outdated, and the higher revision
    // shows that the surface changed.
    target->ComputeBox();
    target->borderValid = false;
    ++target->revision;
    for (SupportRegion& r : target->regions) {
        r.contours.Clear();
        r.valid = false;
    }
    target->localMinimaValid = false;
    target->perforationsApplied = false;
    target->TakeSurfaceOffsets();
    // Comes last, because the loops above read the triangles of these surfaces. If one of them was
    // current, DeleteSurface picks another.
    for (MSupportSurface* s : merged)
        DeleteSurface(s);
}

MSupportSurface* MSupport::FindSurfaceOfTriangle(const MStlTriangle* t) const
{
    if (!t)
        return nullptr;
    // The current surface is asked first, so it wins when several surfaces hold the triangle.
    if (currentSurface && currentSurface->HasTriangle(t))
        return currentSurface;
    for (const auto& s : m_surfaces)
        if (s.get() != currentSurface && s->HasTriangle(t))
            return s.get();
    return nullptr;
}

// Uses the same byte as MergeSurfaces, which sets it to 0 on the triangles it handles, so the tags
// do not outlast a merge.
void MSupport::TagSurfaceTriangles()
{
    for (const auto& s : m_surfaces)
        for (MStlTriangle* t : s->triangles)
            t->attributes[3] = 100;
}

// The surfaces of the source are added behind those already here; nothing is removed first, so a
// true copy needs an empty support.
void MSupport::CopyFrom(const MSupport& source)
{
    if (&source == this)
        return;
    MStlBase* from = source.mesh;
    std::unique_ptr<MStlTriangleIndexingScope> sourceTriangles;
    std::unique_ptr<MStlPointIndexingScope> sourcePoints;
    std::unique_ptr<MStlTriangleTableScope> targetTriangles;
    std::unique_ptr<MStlPointTableScope> targetPoints;
    // Standard storage on both sides: triangles and points are matched by their numbers.
    if (from && mesh && from != mesh && !source.trianglesAsIndices && !trianglesAsIndices) {
        // The scopes are declared outside this block so that numbers and tables stay valid until
        // the surfaces have been copied below.
        sourceTriangles = std::make_unique<MStlTriangleIndexingScope>(from);
        sourcePoints = std::make_unique<MStlPointIndexingScope>(from);
        targetTriangles = std::make_unique<MStlTriangleTableScope>(mesh);
        targetPoints = std::make_unique<MStlPointTableScope>(mesh);
    }
    fromFile = false;
    supportType = source.supportType;
    buildParameters = source.buildParameters;
    selectionParameters = source.selectionParameters;
    platformHeight = source.platformHeight;
    // Set before the surfaces are copied, as they arrive in the form the source holds them in,
    // pointers or numbers.
    trianglesAsIndices = source.trianglesAsIndices;
    for (const auto& s : source.m_surfaces)
        NewSurface(0)->CopyFrom(*s);
    boxDirty = true;
}

// ---- queries ----

void MSupport::ExtendBox(int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax, int32_t& zmax)
{
    if (boxDirty) {
        box.xmin = xmin;
        box.ymin = ymin;
        box.zmin = zmin;
        box.xmax = xmax;
        box.ymax = ymax;
        box.zmax = zmax;
        for (const auto& s : m_surfaces) {
            if (s->box.IsEmpty())
                continue;
            box.Extend(s->box.xmin, s->box.ymin, s->box.zmin);
            box.Extend(s->box.xmax, s->box.ymax, s->box.zmax);
            // The walls stand on the platform.
            if (!s->planes.Empty())
                box.zmin = std::min(box.zmin, platformHeight);
        }
        // Without surfaces the box holds nothing but the caller's own limits, so it is not kept
        // for the next call.
        if (!m_surfaces.empty())
            boxDirty = false;
    }
    xmin = std::min(xmin, box.xmin);
    ymin = std::min(ymin, box.ymin);
    zmin = std::min(zmin, box.zmin);
    xmax = std::max(xmax, box.xmax);
    ymax = std::max(ymax, box.ymax);
    zmax = std::max(zmax, box.zmax);
}

void MSupport::SliceAt(int32_t z, M2DSlice* first, M2DSlice* second) const
{
    for (const auto& surface : m_surfaces) {
        if (first) {
            // One buffer and one context serve all pieces of the surface; the lambda changes only
            // the piece and whether the slope correction applies, which it does for gussets and
            // not for planes.
            SupportSliceSegments segments;
            PlaneSectionContext context{nullptr, z, false, &segments};
            const auto section = [&](const SupportPlane& plane, bool slope) {
                context.plane = &plane;
                context.slopeCorrection = slope;
                SectionSupportPlane(context);
                if (segments.count != 0)
                    AddSectionVectors(context, *first);
            };
            for (const auto& plane : surface->planes)
                section(*plane, false);
            for (const auto& gusset : surface->gussets)
                section(*gusset, true);
            SliceOpenSupportMeshes(z, *surface, *first);
        }
        if (second)
            SliceClosedSupportMeshes(*surface, z, *second);
    }
}

void GetSupportsBoundingBox(MSupport& supports, int32_t box[6])
{
    // The limits start reversed so that any real extent replaces them. A support without surfaces
    // gives them back as they are, with each minimum above its maximum, which tells the caller
    // that there is no box. The result is ordered by axis, unlike the arguments of ExtendBox.
    int32_t xmin = INT32_MAX, ymin = INT32_MAX, zmin = INT32_MAX;
    int32_t xmax = INT32_MIN, ymax = INT32_MIN, zmax = INT32_MIN;
    supports.ExtendBox(xmin, ymin, zmin, xmax, ymax, zmax);
    const int32_t out[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    std::copy(out, out + 6, box);
}

namespace {

void MergeMeshBox(MStlBase* m, int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax, int32_t& zmax)
{
    // An empty mesh has no box to give.
    if (!m || m->CountTriangles() == 0)
        return;
    xmin = std::min(xmin, SupportTruncate(m->GetBoundingBoxMinX()));
    ymin = std::min(ymin, SupportTruncate(m->GetBoundingBoxMinY()));
    zmin = std::min(zmin, SupportTruncate(m->GetBoundingBoxMinZ()));
    xmax = std::max(xmax, SupportTruncate(m->GetBoundingBoxMaxX()));
    ymax = std::max(ymax, SupportTruncate(m->GetBoundingBoxMaxY()));
    zmax = std::max(zmax, SupportTruncate(m->GetBoundingBoxMaxZ()));
}

} // namespace

void MSupport::ExtendBoxByVolumeMeshes(int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax,
                                       int32_t& zmax) const
{
    for (const auto& s : m_surfaces)
        if (s->meshes.volumeItem)
            MergeMeshBox(s->meshes.volumeItem->raw.get(), xmin, ymin, zmin, xmax, ymax, zmax);
}

void MSupport::ExtendBoxBySupportMeshes(int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax,
                                        int32_t& zmax) const
{
    for (const auto& s : m_surfaces)
        for (const auto& item : s->meshes.items)
            MergeMeshBox(item->CurrentMesh(), xmin, ymin, zmin, xmax, ymax, zmax);
}

bool MSupport::ComputeHasWallSupport() const
{
    for (const auto& s : m_surfaces)
        for (const auto& p : s->planes)
            if (!p->segments.empty())
                return true;
    return false;
}

bool MSupport::ComputeHasVolumeSupport() const
{
    for (const auto& s : m_surfaces) {
        const SupportStlSet& m = s->meshes;
        // A volume item or a second item counts without a look at its mesh. A single item counts
        // only if it has triangles, because surfaces of types 16 and 17 are given an item as soon
        // as they are made.
        if (m.volumeItem || m.items.size() > 1)
            return true;
        for (const auto& item : m.items)
            if (MStlBase* current = item->CurrentMesh(); current && current->CountTriangles() != 0)
                return true;
    }
    return false;
}

uint8_t MSupport::PartTriangleFlags(const MStlTriangle& t, bool onSurface)
{
    // Lying on a surface outweighs the normal: the value is 8 + 2 = 10 whichever way the triangle
    // faces. Elsewhere a vertical triangle, with a normal z of 0, counts as down.
    if (onSurface)
        return SUPPORT_FLAG_SURFACE | SUPPORT_FLAG_DOWN;
    return t.normal[2] > 0.0f ? SUPPORT_FLAG_UP : SUPPORT_FLAG_DOWN;
}

uint32_t MSupport::FlagPartTriangles()
{
    if (!mesh)
        return 0;
    uint32_t count = 0;
    mesh->ForEachTriangle([&count](MStlTriangle* t) {
        // Only the support bits are replaced; the other bits of the byte belong to other uses and
        // are kept.
        t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_ATTR_BITS) | PartTriangleFlags(*t, false));
        ++count;
    });
    // Runs after the pass over the whole mesh, which would otherwise overwrite the surface flag.
    // In index form there are no pointers to follow, so the triangles carry only up or down until
    // IndicesToTriangles calls this again.
    if (!trianglesAsIndices)
        for (const auto& s : m_surfaces)
            for (MStlTriangle* t : s->triangles)
                t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_ATTR_BITS) | PartTriangleFlags(*t, true));
    mesh->GetTracker(TrackTriangleKinds).MarkChanged();
    return count;
}

// ---- the whole support ----

void MSupport::SetPlatformHeight(int32_t height)
{
    // The properties store floats, so the old height is rounded the same way before it is
    // compared. 16777217 becomes 16777216 on both sides and still matches.
    const float old = float(platformHeight);
    for (const auto& s : m_surfaces)
        for (const auto& p : s->planes)
            for (PlaneProperty& property : p->properties)
                if (property.kind == PROPERTY_BOTTOM || property.kind == PROPERTY_TOP) {
                    // Only ends that stood on the old platform follow it. When the height goes
                    // from 10000 to 12000, a value of 10000 becomes 12000 and one of 8000 stays.
                    if (property.value0 == old)
                        property.value0 = float(height);
                    if (property.value1 == old)
                        property.value1 = float(height);
                }
    platformHeight = height;
}

void MSupport::SetPerforationsShown(bool on)
{
    SupportGenerationContext& context = GetSupportContext();
    if (context.perforationsShown == on)
        return;
    context.perforationsShown = on;
    // A copy: refinishing may not change the list, but nothing here relies on that.
    const std::vector<MSupport*> all = context.allSupports;
    // All supports get the new setting before the first one is refinished, so none is finished
    // while others still carry the old one.
    for (MSupport* s : all)
        s->perforationsShown = on;
    for (MSupport* s : all)
        if (s->ComputeHasWallSupport())
            s->RefinishSurfaces();
}

void MSupport::InvertSupportMeshNormals()
{
    for (const auto& s : m_surfaces) {
        if (s->meshes.volumeItem)
            if (MStlBase* m = s->meshes.volumeItem->CurrentMesh())
                m->InvertNormals();
        for (const auto& item : s->meshes.items)
            if (MStlBase* m = item->CurrentMesh())
                m->InvertNormals();
    }
}

void MSupport::TrianglesToIndices()
{
    if (trianglesAsIndices)
        return;
    // The part's records name the triangles of the surfaces, so they are dropped before those
    // pointers are given up.
    ClearObstacleCaches();
    if (mesh) {
        // Both numberings have to stay open while the surfaces turn their pointers into numbers.
        MStlTriangleIndexingScope triangles(mesh);
        MStlPointIndexingScope points(mesh);
        for (const auto& s : m_surfaces)
            s->TrianglesToIndices();
    }
    trianglesAsIndices = 1;
}

void MSupport::IndicesToTriangles()
{
    // Without its mesh a support has nothing to resolve its indices against.
    if (!trianglesAsIndices || !mesh || mesh->GetStorageState() != MStlStorageState::Standard)
        return;
    {
        // The inner block closes the tables before the triangles are flagged.
        MStlTriangleTableScope triangles(mesh);
        MStlPointTableScope points(mesh);
        for (const auto& s : m_surfaces)
            s->IndicesToTriangles(*mesh);
    }
    // Has to be cleared before the flags are set, because FlagPartTriangles passes over the
    // surfaces while they hold indices.
    trianglesAsIndices = 0;
    FlagPartTriangles();
}

MSupport* CreateSupportOfType(MStlBase* mesh, uint8_t type)
{
    if (!mesh)
        return nullptr;
    // This deletes the supports the mesh had, so pointers to them or to their surfaces are dead
    // from here on.
    SupportAttachment::Remove(mesh, nullptr);
    SupportAttachment* entry = SupportAttachment::Create(nullptr, mesh);
    if (!entry || !entry->support)
        return nullptr;
    entry->support->supportType = type;
    return entry->support;
}

MSupport* AttachReadSupport(MSupport* support, MStlBase* mesh, bool resolve)
{
    if (!support || !mesh)
        return nullptr;
    // Comes before the indices are resolved, since attaching is what gives the support the mesh
    // they refer to.
    SupportAttachment::Create(support, mesh);
    // Left unresolved, the support stays in index form, and obstacle caches are not built for it
    // until its indices are turned into triangles.
    if (!resolve)
        return support;
    support->IndicesToTriangles();
    // Gussets read stand on border points of the border as read; a border traced again from
    // the triangles has other points.
    for (const auto& surface : support->Surfaces())
        if (!surface->borderValid)
            for (const auto& g : surface->gussets)
                g->borderPoint = nullptr;
    return support;
}
