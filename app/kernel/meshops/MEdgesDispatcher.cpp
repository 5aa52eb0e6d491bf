/*
 * Gives undirected mesh edges integer ids, each kept in a sorted array at the end with the lower
 * address, so both orders of the two points lead to one entry. Construction connects to the mesh
 * callbacks and then numbers the edges already there. Later triangle additions, removals and
 * corner changes count the triangles on an edge through the point fans to decide whether it
 * appears, moves or goes. Ids only count upwards and are not reused, so registered properties can
 * use them as array indices and grow in step. A storage reset drops the whole index and leaves its
 * properties without one.
 */
#include "kernel/meshops/MEdgesDispatcher.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "kernel/meshops/MStlCallbackDispatcher.h"
#include "kernel/meshops/MStlCompanionRegistry.h"

namespace HvnMesh::Generic {

using Pivot = MEdgesDispatcher::MPivotVertexIndices;

// ---- pivot entries

MEdgesDispatcher::MPivotVertexIndices::MPivotVertexIndices(const MPivotVertexIndices& o)
{
    // An empty source allocates nothing, and the copy keeps its null array and zero capacity.
    if (!o.m_count)
        return;
    m_others = static_cast<MStlPoint**>(::operator new(size_t(o.m_count) * (sizeof(MStlPoint*) + sizeof(uint32_t))));
    // Set before Ids() is called, because the ids start right behind m_capacity pointers. The copy
    // is packed: 3 entries in a source with room for 4 have their ids behind slot 4 there and
    // behind slot 3 here.
    m_capacity = o.m_count;
    m_count = o.m_count;
    std::memcpy(m_others, o.m_others, m_count * sizeof(MStlPoint*));
    std::memcpy(Ids(), o.Ids(), m_count * sizeof(uint32_t));
}

// The copy is made before anything changes, so an allocation that throws leaves this entry as it
// was.
Pivot& MEdgesDispatcher::MPivotVertexIndices::operator=(const MPivotVertexIndices& o)
{
    if (this != &o) {
        MPivotVertexIndices copy(o);
        Swap(copy);
    }
    return *this;
}

// The old array passes to the local object and is freed on return, and the source is left empty.
// Moving an entry onto itself gives its content back.
Pivot& MEdgesDispatcher::MPivotVertexIndices::operator=(MPivotVertexIndices&& o) noexcept
{
    MPivotVertexIndices gone(std::move(o));
    Swap(gone);
    return *this;
}

void MEdgesDispatcher::MPivotVertexIndices::Swap(MPivotVertexIndices& o) noexcept
{
    std::swap(m_count, o.m_count);
    std::swap(m_capacity, o.m_capacity);
    std::swap(m_others, o.m_others);
}

// Capacity runs 0, 4, 8, 16. The ids lie behind the last pointer slot, so they move as well, and
// Ids() finds the old ones only until m_capacity is replaced.
void MEdgesDispatcher::MPivotVertexIndices::Grow()
{
    const uint32_t capacity = std::max<uint32_t>(2 * m_capacity, 4);
    auto* others = static_cast<MStlPoint**>(::operator new(size_t(capacity) * (sizeof(MStlPoint*) + sizeof(uint32_t))));
    auto* ids = reinterpret_cast<uint32_t*>(others + capacity);
    if (m_count) {
        std::memcpy(others, m_others, m_count * sizeof(MStlPoint*));
        std::memcpy(ids, Ids(), m_count * sizeof(uint32_t));
    }
    ::operator delete(m_others);
    m_others = others;
    m_capacity = capacity;
}

uint32_t MEdgesDispatcher::MPivotVertexIndices::LowerBound(const MStlPoint* other) const
{
    // std::less orders pointers to unrelated objects, which a plain comparison does not promise.
    // Sort and Lower rely on the same order.
    return uint32_t(std::lower_bound(m_others, m_others + m_count, other, std::less<const MStlPoint*>()) - m_others);
}

uint32_t MEdgesDispatcher::MPivotVertexIndices::Find(const MStlPoint* other) const
{
    const uint32_t i = LowerBound(other);
    return i < m_count && m_others[i] == other ? Ids()[i] : NoEdge;
}

// The caller makes sure that other is absent, as a duplicate is not noticed here. Ids() is read
// after Grow, which moves the ids.
void MEdgesDispatcher::MPivotVertexIndices::Insert(MStlPoint* other, uint32_t id)
{
    if (m_count == m_capacity)
        Grow();
    const uint32_t i = LowerBound(other);
    uint32_t* ids = Ids();
    std::memmove(m_others + i + 1, m_others + i, (m_count - i) * sizeof(MStlPoint*));
    std::memmove(ids + i + 1, ids + i, (m_count - i) * sizeof(uint32_t));
    m_others[i] = other;
    ids[i] = id;
    ++m_count;
}

uint32_t MEdgesDispatcher::MPivotVertexIndices::Remove(const MStlPoint* other)
{
    const uint32_t i = LowerBound(other);
    if (i >= m_count || m_others[i] != other)
        return NoEdge;
    uint32_t* ids = Ids();
    const uint32_t id = ids[i];
    std::memmove(m_others + i, m_others + i + 1, (m_count - i - 1) * sizeof(MStlPoint*));
    std::memmove(ids + i, ids + i + 1, (m_count - i - 1) * sizeof(uint32_t));
    --m_count;
    return id;
}

void MEdgesDispatcher::MPivotVertexIndices::AppendUnique(MStlPoint* other)
{
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_others[i] == other)
            return;
    if (m_count == m_capacity)
        Grow();
    m_others[m_count++] = other;
}

// Moves the other ends but not the ids, so it has to run before Number; later it would pair ids
// with the wrong edges.
void MEdgesDispatcher::MPivotVertexIndices::Sort()
{
    std::sort(m_others, m_others + m_count, std::less<const MStlPoint*>());
}

void MEdgesDispatcher::MPivotVertexIndices::Number(uint32_t& next)
{
    uint32_t* ids = Ids();
    for (uint32_t i = 0; i < m_count; ++i)
        ids[i] = next++;
}

// ---- the index

namespace {

// Triangles of `around`'s fan that also have `other` as a corner. The fan of the unchanged
// end is the one to walk while a point merge re-points corners: the merged point's own fan
// is brought up to date only after all its triangles have moved.
uint32_t EdgesDispatcherTrianglesOn(const MStlPoint* around, const MStlPoint* other, uint32_t enough)
{
    uint32_t n = 0;
    if (!around->fan)
        return 0;
    // Stops at enough, since callers only tell none from some or one from more.
    for (uint32_t i = 0; i < around->fanCount && n < enough; ++i) {
        const MStlTriangle* t = around->fan[i];
        if (t->CornerOf(other) >= 0 && t->CornerOf(around) >= 0)
            ++n;
    }
    return n;
}

uint32_t EdgesDispatcherTrianglesOnEdge(const MStlPoint* a, const MStlPoint* b, uint32_t enough)
{
    return a->fanCount <= b->fanCount ? EdgesDispatcherTrianglesOn(a, b, enough)
                                      : EdgesDispatcherTrianglesOn(b, a, enough);
}

} // namespace

MEdgesDispatcher::MEdgesDispatcher(const View& view) : m_view(view)
{
    m_pivots = std::make_unique<MDataMask<MStlPoint, MPivotVertexIndices>>(view.GetMaskOwner(), MPivotVertexIndices());
    auto* callbacks = StlBase::Handle::StlCallbackDispatcher::For(view.GetMesh());
    if (!callbacks)
        return;
    m_connections[0] = callbacks->ConnectTriangleAdded([this](const View&, MStlTriangle* t) { OnAdded(t); });
    m_connections[1] = callbacks->ConnectTriangleRemoved([this](const View&, MStlTriangle* t) { OnRemove(t); });
    m_connections[2] = callbacks->ConnectTriangleCorner(
        [this](const View&, MStlTriangle* t, uint8_t corner, MStlPoint* w) { OnModify(t, corner, w); });
    m_connections[3] = callbacks->ConnectStorageReset([](const View& v) {
        // Last thing this slot does: it may destroy the dispatcher that connected it.
        StlBase::Handle::MStlCompanionRegistry<MEdgesDispatcher>::Drop(v.GetMesh());
    });
    Number();
}

MEdgesDispatcher::~MEdgesDispatcher()
{
    for (auto& c : m_connections)
        if (c.connected())
            c.disconnect();
    // A property may outlive the index; with the pointer cleared, its destructor does not reach
    // into the freed list.
    for (MEdgesPropertyBase* p : m_properties)
        p->m_dispatcher = nullptr;
    m_properties.clear();
}

MEdgesDispatcher* MEdgesDispatcher::For(MStlBase* mesh)
{
    // Only the editable form has the points and triangles to number; an index made on
    // another form would stay empty once the mesh is brought back, as nothing tells it.
    if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard)
        return nullptr;
    return StlBase::Handle::MStlCompanionRegistry<MEdgesDispatcher>::Get(mesh).get();
}

void MEdgesDispatcher::Number()
{
    MStlBase* mesh = m_view.GetMesh();
    std::vector<MStlPoint*> points;
    points.reserve(size_t(std::max(mesh->GetPointContainer().GetCount(), 0)));
    for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next())
        points.push_back(p);
    // One walk over the triangles; the other-end lists are short, so a repeat is found by
    // a scan. Tried: gathering each point's edges from its own fan on all cores was slower
    // (every triangle met three times, fans scattered in memory).
    for (auto it = m_view.TrianglesBegin(), end = m_view.TrianglesEnd(); it != end; ++it) {
        MStlTriangle* t = *it;
        for (int k = 0; k < 3; ++k) {
            MStlPoint* a = t->points[k];
            MStlPoint* b = t->points[(k + 1) % 3];
            if (a != b)
                PivotOf(a, b).AppendUnique(Lower(a, b) ? b : a);
        }
    }
    // With points p, q, r in ascending address and container order and one triangle on them, p
    // gets q as 0 and r as 1, q gets r as 2, and r holds nothing. The next free id is then 3.
    uint32_t next = 0;
    for (MStlPoint* p : points) {
        MPivotVertexIndices& entry = m_pivots->GetInfo(*p);
        entry.Sort();
        entry.Number(next);
    }
    m_edgeCount = next;
    m_removedCount = 0;
}

uint32_t MEdgesDispatcher::GetEdgeId(const MStlPoint* u, const MStlPoint* w) const
{
    // A point whose index lies beyond the mask has no entry that could be read.
    if (!u || !w || u == w || u->index >= m_pivots->GetCount() || w->index >= m_pivots->GetCount())
        return NoEdge;
    return PivotOf(u, w).Find(Lower(u, w) ? w : u);
}

void MEdgesDispatcher::AddEdge(MStlPoint* u, MStlPoint* w, uint32_t id)
{
    PivotOf(u, w).Insert(Lower(u, w) ? w : u, id);
}

uint32_t MEdgesDispatcher::RemoveEdge(MStlPoint* u, MStlPoint* w)
{
    return PivotOf(u, w).Remove(Lower(u, w) ? w : u);
}

// Properties grow before the counter does, so the appended value lands at the id returned: with 10
// ids given, it goes to index 10 and the count becomes 11.
uint32_t MEdgesDispatcher::NewEdgeId()
{
    for (MEdgesPropertyBase* p : m_properties)
        p->AppendEdgeValue();
    return m_edgeCount++;
}

// Needs t to be in the fans of its corners already: a count of 1 is then t alone, while 2 means a
// neighbour brought the edge earlier. The id lookup keeps a triangle with a repeated corner, whose
// sides a-b and b-a are one edge, from numbering it twice.
void MEdgesDispatcher::OnAdded(MStlTriangle* t)
{
    for (int k = 0; k < 3; ++k) {
        MStlPoint* a = t->points[k];
        MStlPoint* b = t->points[(k + 1) % 3];
        if (a != b && EdgesDispatcherTrianglesOnEdge(a, b, 2) == 1 && GetEdgeId(a, b) == NoEdge)
            AddEdge(a, b, NewEdgeId());
    }
}

// Needs t to be still in the fans, where a count of 1 means that the edge goes with it. The
// removed count rises only when an entry was really taken out.
void MEdgesDispatcher::OnRemove(MStlTriangle* t)
{
    for (int k = 0; k < 3; ++k) {
        MStlPoint* a = t->points[k];
        MStlPoint* b = t->points[(k + 1) % 3];
        if (a != b && EdgesDispatcherTrianglesOnEdge(a, b, 2) == 1 && RemoveEdge(a, b) != NoEdge)
            ++m_removedCount;
    }
}

// Has to run before the corner changes, as the old point u is read from the triangle. The two
// sides at that corner turn from u-r into w-r, and counting is done in the fan of r, which stays
// valid during a merge.
void MEdgesDispatcher::OnModify(MStlTriangle* t, uint8_t corner, MStlPoint* w)
{
    if (corner > 2 || !w)
        return;
    MStlPoint* u = t->points[corner];
    if (u == w)
        return;
    for (int step = 1; step <= 2; ++step) {
        MStlPoint* r = t->points[(corner + step) % 3];
        if (r == w || r == u)
            continue;
        const bool onlyThis = EdgesDispatcherTrianglesOn(r, u, 2) == 1;
        const bool targetExists = EdgesDispatcherTrianglesOn(r, w, 1) >= 1;
        // The side joins an edge that exists already, so two edges become one and the id of u-r is
        // retired.
        if (onlyThis && targetExists) {
            if (RemoveEdge(u, r) != NoEdge)
                ++m_removedCount;
        } else if (onlyThis) {
            // The edge moves as a whole and keeps its id, and so its property values. It is taken
            // out and inserted again because the lower end, which holds the entry, may be another
            // point now.
            const uint32_t id = RemoveEdge(u, r);
            AddEdge(w, r, id != NoEdge ? id : NewEdgeId());
        } else if (!targetExists) {
            // Other triangles still use u-r, so w-r becomes a new edge with copied values. If two
            // triangles share u-r with id 4 and both move, the first gives w-r id 10 with the
            // values of 4; the second then finds w-r present and retires 4.
            const uint32_t source = GetEdgeId(u, r);
            const uint32_t id = m_edgeCount;
            for (MEdgesPropertyBase* p : m_properties) {
                p->AppendEdgeValue();
                if (source != NoEdge)
                    p->CopyEdgeValue(id, source);
            }
            ++m_edgeCount;
            AddEdge(w, r, id);
        }
    }
}

// ---- properties

MEdgesPropertyBase::MEdgesPropertyBase(MStlBase* mesh) : m_dispatcher(MEdgesDispatcher::For(mesh))
{
    if (m_dispatcher)
        m_dispatcher->m_properties.push_back(this);
}

MEdgesPropertyBase::~MEdgesPropertyBase()
{
    if (!m_dispatcher)
        return;
    auto& list = m_dispatcher->m_properties;
    // The constructor registered this property once and the index is still alive, so the search
    // finds it; erase would not accept the end iterator.
    list.erase(std::find(list.begin(), list.end(), this));
}

} // namespace HvnMesh::Generic
