/*
 * Builds the outlines of surfaces, and of mesh edges without a usable neighbour, as rings of point
 * records, and keeps them current while triangles come and go. Records come from the mesh's store,
 * are linked in a circle inside a contour, and are also entered in the reference list of the mesh
 * point they stand on. Those reference lists are how the code gets from a point to its contours,
 * for pairing opposite segments and for patching. A border first refreshes the neighbour cache,
 * walks edges from triangle to triangle, and then validates its cache slot. Single edits go
 * through Update, which patches the rings locally and falls back to a new calculation or a stale
 * slot.
 */
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <unordered_map>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/geometry/VectorMath.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/core/MStlTriangleListOrder.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/regions/MStlShellManager.h"

const double STL_CORNER_COSINE = std::cos(30.0);

namespace {

MStlContourPointStore& StoreOf(MStlBase* mesh)
{
    return mesh->GetContourPoints();
}

// Edge-visited marks of the border scans (attribute byte 3).
inline bool Visited(const MStlTriangle* t, int k) { return (t->attributes[3] >> k) & 1; }
inline void MarkVisited(MStlTriangle* t, int k) { t->attributes[3] |= uint8_t(1u << k); }

// The same marks, kept either in the triangles (cleared beforehand) or, when few sides are
// ever marked, in a table of their own.
class VisitMarks {
public:
    // The choice is fixed for the life of the object, because marks set in one place are not seen
    // in the other. Without apart, the caller has to zero attribute byte 3 first.
    explicit VisitMarks(bool apart) : m_apart(apart) {}
    bool Apart() const { return m_apart; }
    bool Visited(const MStlTriangle* t, int k) const
    {
        // The qualified name reaches the free function; unqualified it would be this method.
        if (!m_apart)
            return ::Visited(t, k);
        // Looked up with find, so that asking about a triangle never adds an entry; an absent
        // triangle has no marks.
        const auto it = m_marks.find(t);
        return it != m_marks.end() && ((it->second >> k) & 1);
    }
    void Mark(MStlTriangle* t, int k)
    {
        if (m_apart)
            m_marks[t] |= uint8_t(1u << k);
        else
            MarkVisited(t, k);
    }

private:
    bool m_apart;
    std::unordered_map<const MStlTriangle*, uint8_t> m_marks;
};

// Only the count of triangles is used; the triangle and third point are outputs the query has to
// be given.
bool HasDirectedEdge(MStlPoint* p, MStlPoint* q)
{
    MStlTriangle* t;
    MStlPoint* third;
    return GetEdgeTriangles(p, q, t, third, true) > 0;
}

} // namespace

// ---- contour points ----

bool MStlContourPoint::HasTriangleAlong() const
{
    // The last record of a contour points on to the first, so it is asked about the closing
    // segment too, even if the contour is open.
    return next && point && next->point && HasDirectedEdge(point, next->point);
}

bool MStlContourPoint::HasTriangleAgainst() const
{
    return next && point && next->point && HasDirectedEdge(next->point, point);
}

// One triangle on either side is enough; a segment that fails both tests joins two points with no
// mesh edge between them.
bool MStlContourPoint::IsMeshEdge() const
{
    return HasTriangleAlong() || HasTriangleAgainst();
}

// A pair of zeros allocates nothing while there is no array, so absent parameters stay absent. An
// existing array is overwritten, with zeros as well.
void MStlContourPoint::SetParameters(double u, double v)
{
    if (u == 0 && v == 0 && !parameters)
        return;
    if (!parameters)
        parameters = new double[2];
    parameters[0] = u;
    parameters[1] = v;
}

void CopyParameters(const MStlContourPoint* source, MStlContourPoint* target)
{
    if (source->parameters)
        target->SetParameters(source->parameters[0], source->parameters[1]);
    else
        target->FreeParameters();
    // The corner is worked out afresh from the source's ring, not copied from its stored flag,
    // since the target may be in no position to work it out itself.
    target->corner = source->ComputeCorner();
}

// Drops this record from its point's list and deletes the list when it was the last entry. A null
// list therefore means that no contour uses the point.
void MStlContourPoint::DetachFromPoint()
{
    if (!point || !point->users)
        return;
    if (point->users->Remove(this) && point->users->GetCount() == 0) {
        delete point->users;
        point->users = nullptr;
    }
}

// Marks the segments between the two points, in both directions and in whatever contour, as
// needing a new partner search. A segment belongs to the record at its start, so a segment a to b
// is marked on the record at a, and b to a on the record before it. Points are told apart by their
// reference lists, as each used point has its own.
void InvalidatePartners(const MStlContourPoint* a, const MStlContourPoint* b)
{
    if (!a || !b || !a->point || !b->point || !a->point->users)
        return;
    const MStlContourRefList* la = a->point->users;
    const MStlContourRefList* lb = b->point->users;
    for (uint32_t i = 0; i < la->GetCount(); ++i) {
        MStlContourPoint* r = (*la)[i];
        if (r->next && r->next->point && r->next->point->users == lb)
            r->partnerValid = false;
        if (r->prev && r->prev->point && r->prev->point->users == lb)
            r->prev->partnerValid = false;
    }
}

namespace {
bool Tracks(const MStlContourPoint* r)
{
    return r->contour && r->contour->GetBorder() && r->contour->GetBorder()->TracksPartners();
}
} // namespace

// Finds the record that runs the same segment the other way in a tracked border. Where several
// segments share two points, they are paired by rank: if this is the second tracked record going P
// to Q, its partner is the second one going Q to P. The pairing thus depends on the order of the
// reference lists.
void MStlContourPoint::FindPartner()
{
    partner = nullptr;
    if (Tracks(this) && next && point && point->users && next->point && next->point->users) {
        MStlBase* mesh = contour->GetMesh();
        // Never recalculates the border this record belongs to: the record would go.
        if (mesh && !mesh->GetSurfaceBordersSlot().IsValid())
            mesh->UpdateSurfaceBorders(false, contour->GetBorder());
        // The points are read only after the update above, which can change other borders' records
        // and so the lists searched here.
        MStlPoint* P = point;
        MStlPoint* Q = next->point;
        uint32_t position = UINT32_MAX, seen = 0;
        for (uint32_t i = 0; i < P->users->GetCount(); ++i) {
            MStlContourPoint* r = (*P->users)[i];
            if (!Tracks(r) || !r->next || r->next->point != Q)
                continue;
            if (r == this) {
                position = seen;
                break;
            }
            ++seen;
        }
        if (position != UINT32_MAX && Q->users) {
            seen = 0;
            for (uint32_t i = 0; i < Q->users->GetCount(); ++i) {
                MStlContourPoint* r = (*Q->users)[i];
                if (!Tracks(r) || !r->next || r->next->point != P)
                    continue;
                if (seen++ == position) {
                    partner = r;
                    // Both sides are linked at once, so the partner does not keep pointing at an
                    // older match.
                    r->partner = this;
                    break;
                }
            }
        }
    }
    // Set even if nothing was found, so a failed search is not repeated until a change at the
    // segment invalidates it.
    partnerValid = true;
}

// Decides from the surroundings whether the contour turns a corner here. The stored flag is the
// answer only where the surroundings say nothing: no contour, no neighbours, or an untracked
// border with no change in kind. In a tracked border the stored flag is ignored.
bool MStlContourPoint::ComputeCorner() const
{
    if (!contour)
        return corner;
    // The ends of an open contour are corners by definition. This has to come before the tests on
    // prev and next, because the ring links the two ends to each other.
    if (!contour->IsClosed() && (this == contour->GetFirst() || this == contour->GetLast()))
        return true;
    if (!prev || !next)
        return corner;
    if (!Tracks(this)) {
        // Without partners the only sign is a change from a mesh edge to a segment off the mesh,
        // or back.
        if (IsMeshEdge() != prev->IsMeshEdge())
            return true;
        return corner;
    }
    // Partner links are a cache filled on demand, so this const method may refresh them. Both the
    // segment leaving this point and the one arriving, held by prev, are needed below.
    auto* self = const_cast<MStlContourPoint*>(this);
    if (!self->partnerValid)
        self->FindPartner();
    if (!prev->partnerValid)
        prev->FindPartner();
    // One segment borders another outline and the other does not, or, in the next test, the
    // outline on the far side changes here.
    if ((partner != nullptr) != (prev->partner != nullptr))
        return true;
    if (partner && prev->partner && partner->contour != prev->partner->contour)
        return true;
    const double u = StdBase::MInternalUnits::Get();
    MMPoint3d<double> d1((point->x - prev->point->x) / u, (point->y - prev->point->y) / u,
                         (point->z - prev->point->z) / u);
    MMPoint3d<double> d2((next->point->x - point->x) / u, (next->point->y - point->y) / u,
                         (next->point->z - point->z) / u);
    NormalizeVector(d1);
    NormalizeVector(d2);
    if (d1.x * d2.x + d1.y * d2.y + d1.z * d2.z < STL_CORNER_COSINE)
        return true;
    uint32_t tracked = 0;
    if (point->users)
        for (uint32_t i = 0; i < point->users->GetCount(); ++i)
            if (Tracks((*point->users)[i]))
                ++tracked;
    // Where two outlines run side by side, the point has one tracked record from each, so 2 is the
    // ordinary case. With 3 or more, further outlines meet here, or one passes twice.
    return tracked > 2;
}

// ---- reference lists ----

void MStlContourRefList::Add(MStlContourPoint* r)
{
    // Grows by four entries at a time. The new array is filled before the old one is freed, so a
    // failed allocation leaves the list as it was.
    if (m_count == m_capacity) {
        const uint32_t capacity = m_capacity + 4;
        auto* items = static_cast<MStlContourPoint**>(std::malloc(capacity * sizeof(MStlContourPoint*)));
        if (!items)
            throw std::bad_alloc();
        for (uint32_t i = 0; i < m_count; ++i)
            items[i] = m_items[i];
        std::free(m_items);
        m_items = items;
        m_capacity = capacity;
    }
    m_items[m_count++] = r;
}

// Removes the first entry equal to r and returns false if there is none. The rest move up in
// order, which partner pairing by rank relies on.
bool MStlContourRefList::Remove(MStlContourPoint* r)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_items[i] != r)
            continue;
        for (uint32_t j = i + 1; j < m_count; ++j)
            m_items[j - 1] = m_items[j];
        --m_count;
        // Gives back memory once four places are unused: with capacity 8, going from 5 entries to
        // 4 shrinks the array to 4. An empty list ends with no array at all.
        if (m_capacity - m_count >= 4) {
            MStlContourPoint** items = nullptr;
            if (m_count) {
                items = static_cast<MStlContourPoint**>(std::malloc(m_count * sizeof(MStlContourPoint*)));
                if (!items)
                    return true; // keep the larger array
                for (uint32_t j = 0; j < m_count; ++j)
                    items[j] = m_items[j];
            }
            std::free(m_items);
            m_items = items;
            m_capacity = m_count;
        }
        return true;
    }
    return false;
}

// ---- store ----

MStlContourPoint* MStlContourPointStore::Take()
{
    if (!m_free) {
        // Room in the chunk list is made before the chunk is allocated, so that push_back cannot
        // throw and lose it.
        if (m_chunks.size() == m_chunks.capacity())
            m_chunks.reserve(m_chunks.size() + CHUNK_SIZE);
        MStlContourPoint* chunk = new MStlContourPoint[CHUNK_SIZE];
        m_chunks.push_back(chunk);
        // Filled from the back, so the free list starts at the chunk's first record and hands them
        // out in memory order.
        for (uint32_t i = CHUNK_SIZE; i-- > 0;) {
            chunk[i].next = m_free;
            m_free = &chunk[i];
        }
        m_freeCount += CHUNK_SIZE;
    }
    MStlContourPoint* r = m_free;
    m_free = r->next;
    --m_freeCount;
    // A reused record still carries values of its last use, so the fields are reset one by one.
    // Parameters need no reset here, as Release has freed them.
    r->next = r->prev = nullptr;
    r->point = nullptr;
    r->partner = nullptr;
    r->contour = nullptr;
    r->corner = false;
    r->spare = 0;
    // A new record has no segment and so nothing to look up; Link invalidates it once it has
    // neighbours and partners are tracked.
    r->partnerValid = true;
    m_last = r;
    return r;
}

// The record's next now serves the free list, so it has to be out of its ring and its point's list
// before it comes here.
void MStlContourPointStore::Release(MStlContourPoint* r)
{
    r->point = nullptr;
    r->FreeParameters();
    r->prev = nullptr;
    r->next = m_free;
    m_free = r;
    ++m_freeCount;
}

// Frees whole chunks, including records still handed out; any pointer to a record is dead
// afterwards.
void MStlContourPointStore::Clear()
{
    for (MStlContourPoint* chunk : m_chunks) {
        for (uint32_t i = 0; i < CHUNK_SIZE; ++i)
            chunk[i].FreeParameters();
        delete[] chunk;
    }
    m_chunks.clear();
    m_free = nullptr;
    m_freeCount = 0;
    m_last = nullptr;
}

// ---- contours ----

MStlSurfaceBorderContour::MStlSurfaceBorderContour(MStlBase* m) : mesh(m) {}

// Notes the border but does not enter its list; AddContour does that.
MStlSurfaceBorderContour::MStlSurfaceBorderContour(MStlSurfaceBorder* b) : border(b), mesh(b->GetMesh()) {}

MStlSurfaceBorderContour::~MStlSurfaceBorderContour()
{
    // Unlinking first clears the border pointer, so the removal of the points below no longer
    // invalidates partners through it.
    if (border)
        border->Unlink(this);
    Clear();
    ReleaseRegisteredEntry(this);
}

void MStlSurfaceBorderContour::Clear()
{
    // Sub-contours go first, so that removing the points one by one finds none left to check.
    for (MStlSubContour* s : subContours)
        delete s;
    subContours.clear();
    while (count)
        RemovePoint(first, true);
}

// The record is only prepared here: it joins the ring and the point's reference list in Link.
MStlContourPoint* MStlSurfaceBorderContour::Take(MStlPoint* p)
{
    MStlContourPoint* r = StoreOf(mesh).Take();
    r->point = p;
    return r;
}

// The one place where a record enters a contour. The ring is circular even for an open contour,
// where the closed flag alone tells that the step from last to first is no segment. A first record
// is linked to itself, and after is then unused.
void MStlSurfaceBorderContour::Link(MStlContourPoint* after, MStlContourPoint* r)
{
    if (!first) {
        r->next = r->prev = r;
        first = r;
    } else {
        r->prev = after;
        r->next = after->next;
        after->next->prev = r;
        after->next = r;
    }
    ++count;
    r->contour = this;
    if (r->point) {
        if (!r->point->users)
            r->point->users = new MStlContourRefList();
        r->point->users->Add(r);
    }
    // Inserting r between prev and next creates two segments and ends the old one from prev to
    // next, so the pairings of all three are dropped. A lone record has no segment.
    if (border && border->trackPartners && count > 1) {
        InvalidatePartners(r, r->prev);
        InvalidatePartners(r, r->next);
        InvalidatePartners(r->prev, r->next);
    }
}

void MStlSurfaceBorderContour::AddPoint(MStlContourPoint* r)
{
    // In a ring the place after the last record is also the place before the first.
    Link(first ? first->prev : nullptr, r);
}

void MStlSurfaceBorderContour::LinkAfter(MStlContourPoint* after, MStlContourPoint* r)
{
    Link(first ? after : nullptr, r);
}

void MStlSurfaceBorderContour::RemovePoint(MStlContourPoint* r, bool release)
{
    // Remembered now because the links of r are cleared, and with a single record there is no
    // neighbour to speak of.
    MStlContourPoint* previous = count > 1 ? r->prev : nullptr;
    if (mesh)
        r->DetachFromPoint();
    if (count == 1)
        first = nullptr;
    else {
        if (r == first)
            first = r->next;
        r->prev->next = r->next;
        r->next->prev = r->prev;
    }
    --count;
    // The two segments at r vanish and the one that closes the gap appears. This runs while r
    // still has its point, which the lookup needs.
    if (previous && border && border->trackPartners) {
        InvalidatePartners(r, previous);
        InvalidatePartners(r, previous->next);
        InvalidatePartners(previous, previous->next);
    }
    // A sub-contour that starts or ends at r has lost its end and is deleted; those that merely
    // pass over r stay.
    for (auto it = subContours.begin(); it != subContours.end();) {
        if ((*it)->start == r || (*it)->end == r) {
            delete *it;
            it = subContours.erase(it);
        } else
            ++it;
    }
    r->contour = nullptr;
    r->partner = nullptr;
    r->next = r->prev = nullptr;
    // With release false the record keeps its point and parameters, and the caller can link it
    // into another contour.
    if (release)
        StoreOf(mesh).Release(r);
}

MStlContourPoint* MStlSurfaceBorderContour::AppendPoint(MStlPoint* p)
{
    MStlContourPoint* r = Take(p);
    AddPoint(r);
    return r;
}

MStlContourPoint* MStlSurfaceBorderContour::InsertPointAfter(MStlPoint* p, MStlContourPoint* after)
{
    MStlContourPoint* r = Take(p);
    LinkAfter(after, r);
    return r;
}

// Appending and then moving first gives the new record the first place, since the ring has no
// other mark of where it begins. An open contour now has its gap elsewhere, hence the check of the
// sub-contours.
MStlContourPoint* MStlSurfaceBorderContour::PrependPoint(MStlPoint* p)
{
    MStlContourPoint* r = Take(p);
    AddPoint(r);
    first = r;
    RepairSubContoursAfterFirstChanged();
    return r;
}

// Returns the first match from the contour's start, or null. The loop counts, as a ring has no
// null at its end.
MStlContourPoint* MStlSurfaceBorderContour::FindPoint(const MStlPoint* p) const
{
    MStlContourPoint* r = first;
    for (int32_t i = 0; i < count; ++i, r = r->next)
        if (r->point == p)
            return r;
    return nullptr;
}

// Replaces this contour's points, parameters and flags with the source's. Sub-contours are lost
// and not taken over. Across meshes each point is added to this mesh first.
void MStlSurfaceBorderContour::CopyFrom(const MStlSurfaceBorderContour& source)
{
    if (&source == this)
        return;
    Clear();
    closed = source.closed;
    marked = source.marked;
    const MStlContourPoint* s = source.first;
    for (int32_t i = 0; i < source.count; ++i, s = s->next) {
        MStlPoint* p = source.mesh == mesh ? s->point : mesh->AddPoint(s->point);
        MStlContourPoint* r = Take(p);
        AddPoint(r);
        CopyParameters(s, r);
    }
}

// Drops sub-contours of an open contour that would run across the gap between its ends. In A B C D
// with first at A, B to D passes C and reaches D, so it stays; C to B passes D and meets A first,
// so it goes.
void MStlSurfaceBorderContour::RepairSubContoursAfterFirstChanged()
{
    if (closed)
        return;
    for (auto it = subContours.begin(); it != subContours.end();) {
        MStlSubContour* s = *it;
        if (s->whole) {
            s->start = s->end = first;
            ++it;
            continue;
        }
        bool keep = false;
        MStlContourPoint* r = s->start->next;
        for (int32_t i = 0; i < count; ++i, r = r->next) {
            if (r == first)
                break; // wrapped past the open ends
            if (r == s->end) {
                keep = true;
                break;
            }
        }
        if (keep)
            ++it;
        else {
            delete s;
            it = subContours.erase(it);
        }
    }
}

void MStlSurfaceBorderContour::Reverse()
{
    if (!first)
        return;
    MStlContourPoint* r = first;
    for (int32_t i = 0; i < count; ++i) {
        // Saved before the swap, after which next leads backwards.
        MStlContourPoint* n = r->next;
        std::swap(r->next, r->prev);
        r = n;
    }
    for (MStlSubContour* s : subContours)
        std::swap(s->start, s->end);
    // Open A B C has become A C B in ring order with the gap in the wrong place. Moving first to
    // its new successor, the former last point, gives C B A. A closed contour keeps its first
    // point.
    if (!closed) {
        first = first->next;
        RepairSubContoursAfterFirstChanged();
    }
}

// Sum of the straight segments, in the mesh's own coordinates. Each difference is taken in double.
double MStlSurfaceBorderContour::GetLength() const
{
    const int segments = GetSegmentCount();
    double length = 0;
    const MStlContourPoint* r = first;
    for (int i = 0; i < segments; ++i, r = r->next) {
        const double dx = double(r->next->point->x) - r->point->x;
        const double dy = double(r->next->point->y) - r->point->y;
        const double dz = double(r->next->point->z) - r->point->z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return length;
}

// Signed area in the parameter plane, summed as trapezoids below each segment. The unit square
// (0,0), (1,0), (1,1), (0,1) gives 0 + (0 - 1) * (1 + 1) * 0.5 = -1, so counter-clockwise rings
// are negative and clockwise ones positive. The step from last to first is counted for open
// contours as well.
double MStlSurfaceBorderContour::GetParameterArea() const
{
    double area = 0;
    const MStlContourPoint* r = first;
    for (int32_t i = 0; i < count; ++i, r = r->next) {
        const double u = r->U(), un = r->next->U();
        if (u == un)
            continue;
        area += (un - u) * (r->next->V() + r->V()) * 0.5;
    }
    return area;
}

// Returns null if an end is missing or belongs to another contour, or if both ends are the same
// point of an open contour, which has no full round to describe.
MStlSubContour* MStlSurfaceBorderContour::AddSubContour(MStlContourPoint* start, MStlContourPoint* end, bool whole)
{
    if (!start || !end || start->contour != this || end->contour != this)
        return nullptr;
    if (!closed && start == end)
        return nullptr;
    // The place is taken before the object is made, so a failing list growth cannot leak it; if
    // making the object fails, the empty place is taken back.
    subContours.push_back(nullptr);
    try {
        subContours.back() = new MStlSubContour(this, start, end);
    } catch (...) {
        subContours.pop_back();
        throw;
    }
    subContours.back()->whole = whole;
    return subContours.back();
}

// True unless each segment has a triangle in both directions. A contour without segments gives
// false.
bool MStlSurfaceBorderContour::HasBadSegments()
{
    const int segments = GetSegmentCount();
    int good = 0;
    const MStlContourPoint* r = first;
    for (int i = 0; i < segments; ++i, r = r->next)
        if (r->HasTriangleAlong() && r->HasTriangleAgainst())
            ++good;
    return good != segments;
}

// ---- sub-contours ----

MStlSubContour::MStlSubContour(MStlSurfaceBorderContour* c, MStlContourPoint* s, MStlContourPoint* e)
    : start(s), end(e), contour(c)
{
    // Equal ends mean a full round, which is then stored as running from the contour's first point
    // to its last.
    if (s == e) {
        whole = true;
        start = c->GetFirst();
        end = start ? start->prev : nullptr;
    }
}

MStlSubContour::~MStlSubContour()
{
    ReleaseRegisteredEntry(this);
}

void MStlSubContour::SetName(const wchar_t* text)
{
    if (!text) {
        name.reset();
        return;
    }
    const size_t n = std::wcslen(text) + 1;
    name.reset(new wchar_t[n]);
    std::wmemcpy(name.get(), text, n);
}

int MStlSubContour::GetSegmentCount() const
{
    if (whole)
        return contour->GetCount();
    if (!start || !end)
        return 0;
    // The step comes before the test, so equal ends count a full round: 4 in a ring of four. The
    // limit ends the loop if end is never met, and the result is then one more than the point
    // count.
    int n = 0;
    const MStlContourPoint* r = start;
    do {
        r = r->next;
        ++n;
    } while (r != end && n <= contour->GetCount());
    return n;
}

// Counts segments that have a triangle on both sides, in the two opposite directions.
int MStlSubContour::GetGoodSegmentCount() const
{
    const int segments = GetSegmentCount();
    int good = 0;
    const MStlContourPoint* r = start;
    for (int i = 0; i < segments && r; ++i, r = r->next)
        if (r->HasTriangleAlong() && r->HasTriangleAgainst())
            ++good;
    return good;
}

// ---- borders ----

MStlSurfaceBorder::MStlSurfaceBorder(MStlBase* m) : MStlSurfaceBorder(m, false, true) {}

MStlSurfaceBorder::MStlSurfaceBorder(MStlBase* m, bool partners, bool flag)
    : mesh(m), constructionFlag(flag), trackPartners(partners)
{
    if (m)
        Attach(m);
}

MStlSurfaceBorder::~MStlSurfaceBorder()
{
    Clear();
    ReleaseRegisteredEntry(this);
    cacheSlot.UnregisterCacheSlot();
}

MStlBase* MStlSurfaceBorder::GetMesh() const
{
    // A surface's border takes the mesh from its surface; the stored pointer serves only borders
    // without one.
    return surface ? surface->GetMesh() : mesh;
}

// Makes a contour if none is given. Either way the border owns it from here on and deletes it in
// Clear. A contour passed in must not be in another border's list, since its links are
// overwritten.
MStlSurfaceBorderContour* MStlSurfaceBorder::AddContour(MStlSurfaceBorderContour* c)
{
    if (!c)
        c = new MStlSurfaceBorderContour(this);
    c->border = this;
    c->prev = last;
    c->next = nullptr;
    if (last)
        last->next = c;
    else
        first = c;
    last = c;
    ++count;
    return c;
}

// Takes the contour out without deleting it. Clearing its border pointer is what stops the
// contour's destructor from unlinking a second time.
void MStlSurfaceBorder::Unlink(MStlSurfaceBorderContour* c)
{
    if (c->border != this)
        return;
    if (c->prev)
        c->prev->next = c->next;
    else
        first = c->next;
    if (c->next)
        c->next->prev = c->prev;
    else
        last = c->prev;
    c->next = c->prev = nullptr;
    c->border = nullptr;
    --count;
}

void MStlSurfaceBorder::Clear()
{
    while (MStlSurfaceBorderContour* c = first) {
        // Emptied while still attached, so that the removal of its points can invalidate the
        // partners other borders hold.
        c->Clear();
        Unlink(c);
        delete c;
    }
}

void MStlSurfaceBorder::CopyFrom(const MStlSurfaceBorder& source)
{
    if (&source == this)
        return;
    Clear();
    for (MStlSurfaceBorderContour* c = source.first; c; c = c->next)
        AddContour(nullptr)->CopyFrom(*c);
    // The copy counts as current, so it is not calculated again merely for being new.
    cacheSlot.Validate();
}

bool MStlSurfaceBorder::HasBadSegments()
{
    for (MStlSurfaceBorderContour* c = first; c; c = c->next)
        if (c->HasBadSegments())
            return true;
    return false;
}

// With a surface, the triangle has to belong to it, and either direction of the edge will do.
// Without one, a triangle running from P to Q is preferred, and one that merely holds both points
// is the second choice.
MStlTriangle* MStlSurfaceBorder::FindTriangleOfSegment(const MStlContourPoint* r) const
{
    if (!r->next || !r->point || !r->point->fan)
        return nullptr;
    MStlPoint* P = r->point;
    MStlPoint* Q = r->next->point;
    if (surface) {
        for (uint32_t i = 0; i < P->fanCount; ++i) {
            MStlTriangle* t = P->fan[i];
            if (t->owner && t->owner->GetItem() == surface && t->CornerOf(Q) >= 0)
                return t;
        }
        return nullptr;
    }
    for (uint32_t i = 0; i < P->fanCount; ++i) {
        MStlTriangle* t = P->fan[i];
        const int k = t->CornerOf(P);
        if (t->points[(k + 1) % 3] == Q)
            return t;
    }
    for (uint32_t i = 0; i < P->fanCount; ++i)
        if (P->fan[i]->CornerOf(Q) >= 0)
            return P->fan[i];
    return nullptr;
}

void MStlSurfaceBorder::ReverseContours()
{
    for (MStlSurfaceBorderContour* c = first; c; c = c->next)
        c->Reverse();
}

int MStlSurfaceBorder::GetSegmentCount() const
{
    int n = 0;
    for (MStlSurfaceBorderContour* c = first; c; c = c->next)
        n += c->GetSegmentCount();
    return n;
}

namespace {
// Triangles without an owner give null, so two of them compare as lying on the same surface.
const MStlFeatureItem* SurfaceOf(const MStlTriangle* t)
{
    return t->owner ? t->owner->GetItem() : nullptr;
}
} // namespace

// True if the side is shared with a triangle of the same surface, which the caller then finds in
// neighbour. On false, neighbour is always null.
bool MStlSurfaceBorder::IsInteriorEdge(MStlTriangle* t, int k, MStlTriangle*& neighbour)
{
    MStlNeighbourCache& cache = GetMesh()->GetNeighbourCache();
    neighbour = nullptr;
    MStlTriangle* n = cache.FindNeighbour(t, k, &neighbour);
    if (n && SurfaceOf(n) == SurfaceOf(t))
        return true;
    if (cache.IsAmbiguous() && cache.GetPickBySurface()) {
        // PickBySurface takes no argument: its choice can only arrive through the pointer given to
        // FindNeighbour. The value is cleared first so that the test below sees this choice and
        // not the earlier one.
        neighbour = nullptr;
        if (!cache.PickBySurface() && neighbour)
            return true;
    }
    neighbour = nullptr;
    return false;
}

// Outlines the surface, or the mesh's first surface if the border has none. Each unvisited side is
// either shared, and both halves are marked, or starts a walk around the outline. The walk follows
// the direction of the triangles' own corners.
void MStlSurfaceBorder::Calculate()
{
    MStlBase* m = GetMesh();
    if (!m)
        return;
    MStlScratchClaim claim(m, MStlScratch::TriangleByte, "surface border", this);
    // Before any neighbour is asked for, and the old contours go before new ones are added.
    m->GetNeighbourCache().Refresh();
    Clear();
    MStlSurface* source = surface;
    if (!source) {
        MStlSurfaceList& root = m->GetSurfaceList();
        if (root.GetCount())
            source = root.GetSurface(0);
    }
    if (source) {
        MStlTriangleList& list = source->GetTriangles();
        for (MStlTriangle* t = list.GetHead(); t; t = t->Next())
            t->attributes[3] = 0;
        // A walk can never take more steps than there are edge sides.
        const uint64_t bound = uint64_t(list.GetCount()) * 3 + 3;
        for (MStlTriangle* T = list.GetHead(); T; T = T->Next()) {
            for (int k = 0; k < 3; ++k) {
                if (Visited(T, k))
                    continue;
                MStlTriangle* N;
                if (IsInteriorEdge(T, k, N)) {
                    MarkVisited(T, k);
                    // Side k runs from corner k to the next, and the neighbour runs it backwards.
                    // For T = A B C and N = B A D with side A-B, A is corner 1 of N, and (1 + 2) %
                    // 3 = 0 is its side B-A.
                    const int e = (N->CornerOf(T->points[k]) + 2) % 3;
                    MarkVisited(N, e);
                    continue;
                }
                MStlSurfaceBorderContour* c = AddContour(nullptr);
                c->closed = false;
                MarkVisited(T, k);
                // The contour starts with the far end of the starting side; the near end is
                // reached last, just before the walk comes back to this side.
                c->AppendPoint(T->points[(k + 1) % 3]);
                MStlTriangle* C = T;
                int j = (k + 1) % 3;
                uint64_t steps = 0;
                while (!c->closed && ++steps <= bound) {
                    // A shared side is crossed: the walk goes on in the neighbour with the side
                    // after the shared one. It thereby turns about the same point until it finds
                    // an open side.
                    if (IsInteriorEdge(C, j, N)) {
                        MarkVisited(C, j);
                        MStlPoint* v = C->points[(j + 1) % 3];
                        const int i = N->CornerOf(v);
                        MarkVisited(N, i);
                        C = N;
                        j = (i + 1) % 3;
                        continue;
                    }
                    MarkVisited(C, j);
                    MStlPoint* a = C->points[(j + 1) % 3];
                    // Reaching the first point is not enough, as the outline may touch itself
                    // there. Only in the starting triangle does it mean that the walk is back at
                    // the starting side.
                    if (a == c->first->point && C == T) {
                        c->closed = true;
                        // Two points enclose nothing. The destructor takes the contour out of the
                        // list, and the break keeps it from being used again.
                        if (c->count == 2)
                            delete c;
                        break;
                    }
                    bool onContour = false;
                    if (a->users)
                        for (uint32_t u = 0; u < a->users->GetCount(); ++u)
                            if ((*a->users)[u]->contour == c) {
                                onContour = true;
                                break;
                            }
                    // The outline touches itself at a, so the loop since the earlier visit becomes
                    // a ring of its own. With S X Y Z and a = X, the new contour gets X Y Z and
                    // this one goes on as S X. If a is the first point, this contour empties and
                    // starts again with a, so the closing test still works.
                    if (onContour) {
                        MStlContourPoint* D = c->GetLast();
                        while (D->point != a)
                            D = D->prev;
                        MStlSurfaceBorderContour* c2 = AddContour(nullptr);
                        // Move D and everything after it, in order.
                        std::vector<MStlContourPoint*> moved;
                        for (MStlContourPoint* r = D;; r = r->next) {
                            moved.push_back(r);
                            if (r == c->GetLast())
                                break;
                        }
                        for (MStlContourPoint* r : moved) {
                            c->RemovePoint(r, false);
                            c2->AddPoint(r);
                        }
                        if (c2->count == 2)
                            delete c2;
                    }
                    c->AppendPoint(a);
                    j = (j + 1) % 3;
                }
            }
        }
    }
    cacheSlot.Validate();
}

void MStlSurfaceBorder::FollowEdits(bool follow)
{
    if (follow) {
        Subscribe(STL_EVENT_TRIANGLE_ADDED);
        Subscribe(STL_EVENT_TRIANGLE_REMOVED);
    } else {
        Unsubscribe(STL_EVENT_TRIANGLE_ADDED);
        Unsubscribe(STL_EVENT_TRIANGLE_REMOVED);
    }
}

void MStlSurfaceBorder::Notify(int event, void* data)
{
    if ((event != STL_EVENT_TRIANGLE_ADDED && event != STL_EVENT_TRIANGLE_REMOVED) || !data)
        return;
    MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
    // A surface's outline follows only its own triangles.
    if (!t || (surface && SurfaceOf(t) != surface))
        return;
    Update(t, event == STL_EVENT_TRIANGLE_ADDED);
}

// Sorts the triangle's three sides into shared and open, then tries to change only the rings
// around it.
void MStlSurfaceBorder::Update(MStlTriangle* t, bool added)
{
    bool border[3];
    for (int k = 0; k < 3; ++k) {
        MStlTriangle* N;
        border[k] = !IsInteriorEdge(t, k, N);
    }
    if (PatchContours(t, border, added))
        return;
    // Where contours touch at a point the rings need not hold the pattern the update
    // looks for: recompute once the triangle is in place, else leave the border stale.
    if (added)
        Calculate();
    else
        cacheSlot.Invalidate();
}

// Changes the rings for one triangle added or removed, by its number of open sides. Returns false,
// with nothing changed, if the expected run of points is not found.
bool MStlSurfaceBorder::PatchContours(MStlTriangle* t, const bool onContour[3], bool added)
{
    const int n = int(onContour[0]) + int(onContour[1]) + int(onContour[2]);
    // With one contour edge, or one that is not, that edge leads.
    int j = 0;
    for (int k = 0; k < 3; ++k)
        if ((n == 1 && onContour[k]) || (n == 2 && !onContour[k]))
            j = k;
    // P(0) to P(1) is the leading side and P(2) the point opposite it, whatever corner the
    // triangle starts with.
    MStlPoint* p[3] = {t->points[0], t->points[1], t->points[2]};
    auto P = [&](int i) { return p[(j + i) % 3]; };
    auto newContour = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c) {
        MStlSurfaceBorderContour* contour = AddContour(nullptr);
        contour->AppendPoint(a);
        contour->AppendPoint(b);
        contour->AppendPoint(c);
        cacheSlot.Validate();
        return true;
    };
    // No open side: the triangle fills a three-sided hole, whose ring ran against it, or leaves
    // one when removed. Three open sides: it stands alone and is its own ring.
    switch (n) {
    case 0:
        return added ? RemoveTriangleContour(p[2], p[1], p[0]) : newContour(p[2], p[1], p[0]);
    case 1:
        // One open side: before the triangle came, the outline went P(0), P(2), P(1) around it;
        // now it goes straight from P(0) to P(1). Removal puts P(2) back.
        return added ? RemoveBetween(P(2), P(0), P(1)) : InsertBetween(P(1), P(0), P(2));
    case 2:
        // One shared side: the outline went P(1) to P(0) along the neighbour and now takes the
        // detour over P(2). Removal cuts the detour off.
        return added ? InsertBetween(P(0), P(1), P(2)) : RemoveBetween(P(2), P(1), P(0));
    default:
        return added ? newContour(p[0], p[1], p[2]) : RemoveTriangleContour(p[0], p[1], p[2]);
    }
}

// Deletes this border's three-point ring that runs a, b, c. Looking from the records at a makes it
// irrelevant where the ring begins.
bool MStlSurfaceBorder::RemoveTriangleContour(MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    if (!a->users)
        return false;
    for (uint32_t i = 0; i < a->users->GetCount(); ++i) {
        MStlContourPoint* r = (*a->users)[i];
        MStlSurfaceBorderContour* contour = r->contour;
        if (!contour || contour->border != this || contour->count != 3)
            continue;
        if (r->next->point == b && r->next->next->point == c) {
            // Emptying the contour may delete the very list being searched, so the method returns
            // right after.
            contour->Clear();
            Unlink(contour);
            delete contour;
            cacheSlot.Validate();
            return true;
        }
    }
    return false;
}

// Puts point into the segment that runs from q to p, in that direction only. The first such
// segment in this border is taken.
bool MStlSurfaceBorder::InsertBetween(MStlPoint* p, MStlPoint* q, MStlPoint* point)
{
    if (!q->users)
        return false;
    for (uint32_t i = 0; i < q->users->GetCount(); ++i) {
        MStlContourPoint* r = (*q->users)[i];
        if (!r->contour || r->contour->border != this || !r->next || r->next->point != p)
            continue;
        r->contour->InsertPointAfter(point, r);
        cacheSlot.Validate();
        return true;
    }
    return false;
}

// Takes p out where the ring runs q, p, r. All three points are compared, since q to p alone could
// be another passage of the outline.
bool MStlSurfaceBorder::RemoveBetween(MStlPoint* p, MStlPoint* q, MStlPoint* r)
{
    if (!q->users)
        return false;
    for (uint32_t i = 0; i < q->users->GetCount(); ++i) {
        MStlContourPoint* s = (*q->users)[i];
        if (!s->contour || s->contour->border != this || !s->next || s->next->point != p ||
            s->next->next->point != r)
            continue;
        s->contour->RemovePoint(s->next, true);
        cacheSlot.Validate();
        return true;
    }
    return false;
}

// ---- bad edges ----

MStlSurfaceBorderBadEdges::MStlSurfaceBorderBadEdges(MStlBase* m) : MStlSurfaceBorder(m)
{
    // Tied to the topology tracker, so that the outline's validity follows changes in how
    // triangles join. The base is built without partner tracking.
    GetCacheSlot().RegisterCacheSlot(&m->GetTracker(TrackTopology), L"Border of Bad Edges");
}

// True if no neighbour can be settled on for the side. Where the cache finds the side ambiguous
// and may choose, the choice by position decides, and it is bad if that still yields no neighbour.
bool MStlSurfaceBorderBadEdges::IsBadEdge(MStlTriangle* t, int k, MStlTriangle*& neighbour)
{
    MStlNeighbourCache& cache = GetMesh()->GetNeighbourCache();
    neighbour = nullptr;
    if (cache.FindNeighbour(t, k, &neighbour))
        return false;
    if (!cache.IsAmbiguous() || !cache.GetPickBySurface())
        return true;
    neighbour = nullptr;
    return cache.PickByPosition() || !neighbour;
}

// Chains the sides without a usable neighbour into closed rings. Candidate sides come from the
// shell manager's table if it has one, else from a parallel scan, and each candidate not yet
// walked starts a walk.
void MStlSurfaceBorderBadEdges::Calculate()
{
    MStlBase* m = GetMesh();
    if (!m)
        return;
    MStlScratchClaim claim(m, MStlScratch::TriangleByte, "bad edge border", this);
    m->GetNeighbourCache().Refresh();
    // Nearly every side is asked for its neighbour in list order; the shell search may
    // have the answers at hand already.
    MStlShellManager* const manager = MStlShellManager::Find(m);
    MStlShellManager* const shells = manager && manager->HasSideTable() ? manager : nullptr;
    // With the table, triangles whose sides are all joined are never read; when few sides are
    // open, only those around them are ever marked: their marks live apart, which spares
    // clearing a byte in every triangle.
    VisitMarks marks(shells && shells->GetOpenSidesInTable().size() <= m->CountTriangles() / 64);
    uint64_t triangles = 0;
    // The triangles are counted either way, as the step limit below needs the number.
    if (marks.Apart())
        triangles = m->CountTriangles();
    else
        m->ForEachTriangle([&triangles](MStlTriangle* t) {
            t->attributes[3] = 0;
            ++triangles;
        });
    Clear();
    const uint64_t bound = triangles * 3 + 3;
    auto side = [&](MStlTriangle* T, int k) {
        MStlTriangle* N;
        // Checks again what the candidates promise, so a candidate list may hold too many sides,
        // but must not miss one that starts a ring.
        if (marks.Visited(T, k) || !IsBadEdge(T, k, N))
            return;
        MStlSurfaceBorderContour* c = AddContour(nullptr);
        c->SetClosed(false);
        c->AppendPoint(T->points[k]);
        c->AppendPoint(T->points[(k + 1) % 3]);
        marks.Mark(T, k);
        MStlTriangle* D = T;
        int i = (k + 1) % 3;
        MStlPoint* pivot = T->points[(k + 1) % 3];
        MStlPoint* F = D->points[(i + 1) % 3];
        uint64_t steps = 0;
        // The walk follows the bad edges until it comes back to one it has taken already (its
        // first, as every bad edge has one successor and one predecessor). Rings that touch at
        // a point are passed one after the other: closing a ring at a touching point must not
        // end the walk, or the rest of its rings would be walked again from a later edge.
        while (++steps <= bound) {
            // Read before marking, or each side would look taken. It only ends the walk on a bad
            // side; passing a shared side twice is harmless.
            const bool taken = marks.Visited(D, i);
            marks.Mark(D, i);
            if (IsBadEdge(D, i, N)) {
                if (taken)
                    break;
                // The ring is complete without repeating its first point. For a hole A B C, F = A
                // closes it; a new contour holding just A is begun, the next bad side A-B is
                // already taken, and the leftover is removed after the loop.
                if (F == c->GetFirst()->point) {
                    c->SetClosed(true);
                    c = AddContour(nullptr);
                    c->SetClosed(false);
                    c->AppendPoint(F);
                    i = (i + 1) % 3;
                    pivot = D->points[i];
                    F = D->points[(i + 1) % 3];
                    continue;
                }
                MStlContourPoint* earlier = nullptr;
                if (F->users)
                    for (uint32_t u = 0; u < F->users->GetCount(); ++u)
                        if ((*F->users)[u]->contour == c) {
                            earlier = (*F->users)[u];
                            break;
                        }
                c->AppendPoint(F);
                // The chain touches itself at F, which has just been appended. S X Y Z X is cut
                // behind the first X: Y Z X becomes a ring of its own and the walk goes on with S
                // X. Moving from the back and prepending keeps the order.
                if (earlier) {
                    MStlSurfaceBorderContour* c2 = AddContour(nullptr);
                    while (c->GetLast() != earlier) {
                        MStlContourPoint* last = c->GetLast();
                        c2->PrependPoint(last->point);
                        c->RemovePoint(last, true);
                    }
                }
                i = (i + 1) % 3;
                pivot = D->points[i];
            } else {
                // The neighbour runs the shared side from F to pivot, so its index there is the
                // corner of F. The walk goes on with the neighbour's side that leaves pivot,
                // turning about that point.
                marks.Mark(N, N->CornerOf(F));
                D = N;
                i = N->CornerOf(pivot);
            }
            F = D->points[(i + 1) % 3];
        }
        // What is left after the last closed ring is the point the walk stopped at (or, where
        // the walk ran out of steps, a chain too short to outline anything).
        if (!c->IsClosed() && c->GetCount() <= 2) {
            c->Clear();
            delete c;
        }
    };
    // Every side in list order; with the table only the sides it leaves open, in the same
    // order, as a joined side never starts a contour.
    if (shells) {
        for (const MStlShellManager::TriangleSide& open : shells->GetOpenSidesInTable())
            side(open.triangle, open.side);
    } else {
        // Without the table the sides are sorted out first on all threads, read-only: a side
        // with a consistent neighbour never starts a contour, so only the others are walked
        // from, in list order as before. A triangle repeating a corner may get other answers
        // from its two sides: every side is walked from then.
        MStlFansForWalk fans(m);
        MLargeArray<MStlTriangle*> order;
        MLargeArray<uint32_t> indices;
        TakeTrianglesInListOrder(m, order, indices);
        // Only the order is needed from here on, so the second array is given back before the next
        // one is allocated.
        indices.Release();
        const int64_t n = int64_t(order.Size());
        MLargeArray<uint8_t> openSides;
        openSides.Resize(size_t(n));
        int repeated = 0;
        constexpr int64_t kParallelFrom = int64_t(1) << 15;
#pragma omp parallel for schedule(dynamic, 8192) reduction(| : repeated) if (n >= kParallelFrom)
        // Each thread writes only the byte of its own triangle, and repeated is merged by the
        // reduction, so no locking is needed. Below 32,768 triangles the loop runs on one thread.
        for (int64_t i = 0; i < n; ++i) {
            const MStlTriangle* T = order[size_t(i)];
            const MStlPoint* const* p = T->points;
            if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0])
                repeated = 1;
            uint8_t bits = 0;
            for (int k = 0; k < 3; ++k)
                if (!T->GetConsistentNeighbourAcrossEdge(k))
                    bits = uint8_t(bits | (1 << k));
            openSides[size_t(i)] = bits;
        }
        for (int64_t i = 0; i < n; ++i) {
            // Bit k stands for side k: 5 means sides 0 and 2, and 7 means all three.
            const uint8_t bits = repeated ? 7 : openSides[size_t(i)];
            for (int k = 0; k < 3; ++k)
                if (bits & (1 << k))
                    side(order[size_t(i)], k);
        }
    }
    // Only now, as the walk above reads the open sides straight from the table.
    if (manager)
        manager->ReleaseSideTable();
    // The walks ran along the triangles' own direction; turned round, the rings run the way
    // triangles filling the gap would.
    ReverseContours();
    GetCacheSlot().Validate();
}
