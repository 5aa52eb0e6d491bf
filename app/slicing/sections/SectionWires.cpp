/*
 * Cuts a triangle mesh with an axis-aligned plane and delivers the cut as line segments.
 * CountCrossingTriangles classifies triangles into a scratch byte and remembers the crossing ones,
 * TraceSectionWires follows them from neighbour to neighbour into an integer buffer, and
 * AppendSectionWires turns that buffer into wires in space. The count has to come first, with the
 * same axis and level, because the trace trusts the bytes it left. Tracing marks triangles as
 * visited, so another trace needs another count. A process-wide cache under one lock lets repeated
 * cuts of an unchanged mesh look at a few triangles only.
 */
#include "slicing/sections/SectionWires.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>
#include "common/progress/IStatusCallback.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/queries/MSliceTriangleSweep.h"

namespace {

// The scratch byte holds the code in its low six bits and the state - 1 in its top two.
constexpr uint8_t kBelow = 1, kAbove = 2, kCrossing = 3, kVisited = 4;

// Codes go up to 33 and fit in six bits; states 1 to 4 are stored as 0 to 3. Code 21 with state 3
// becomes 21 + 128 = 149.
inline uint8_t Pack(int code, int state) { return uint8_t(code | ((state - 1) << 6)); }
inline int CodeOf(const MStlTriangle* t) { return t->attributes[3] & 0x3F; }
inline int StateOf(const MStlTriangle* t) { return (t->attributes[3] >> 6) + 1; }
inline void SetState(MStlTriangle* t, int state)
{
    // Replaces the state and keeps the code bits.
    t->attributes[3] = uint8_t((t->attributes[3] & 0x3F) | ((state - 1) << 6));
}

inline int32_t Coordinate(const MStlPoint* p, int k) { return k == 0 ? p->x : (k == 1 ? p->y : p->z); }

// Whether the triangle's span along axis k holds c. Only such triangles had their byte
// written by the last count; any other's byte is left from earlier work and means nothing.
inline bool Reaches(const MStlTriangle* t, int k, int32_t c)
{
    const int32_t a = Coordinate(t->points[0], k), b = Coordinate(t->points[1], k), d = Coordinate(t->points[2], k);
    return std::min({a, b, d}) <= c && c <= std::max({a, b, d});
}

const wchar_t* InconsistencyWarning(SectionAxis axis)
{
    switch (axis) {
    case SectionAxis::X:
        return L"Error 25 while slicing";
    case SectionAxis::Y:
        return L"Error 26 while slicing";
    default:
        return L"Error 24 in slicing";
    }
}

// A point of a wire inside a triangle: a vertex or the crossing of an edge.
struct Place {
    // At most one of the two is set. Edge i runs from corner i to corner (i + 1) % 3, the
    // numbering that Write and the classification share.
    int8_t vertex; // 0-2, or -1
    int8_t edge;   // 0-2, or -1
};
constexpr Place V(int i) { return {int8_t(i), -1}; }
constexpr Place E(int i) { return {-1, int8_t(i)}; }
constexpr Place kNone = {-1, -1};
inline bool Same(Place a, Place b) { return a.vertex == b.vertex && a.edge == b.edge; }

// A wire is started (first point, second point, exit) or continued (entry, new point which
// is also the exit) by the triangle's code; the point and the exit always coincide.
struct Start {
    Place first, second;
};
bool StartOf(int code, Start& s)
{
    // Codes below 10 add 1, 2 and 4 for crossed edges 0, 1 and 2, so 5 means edges 0 and 2. Codes
    // 10 to 12 are one corner on the plane plus the edge opposite it, and 21 to 23 are two corners
    // on it. A triangle lying in the plane (33) starts nothing.
    switch (code) {
    case 3: s = {E(0), E(1)}; return true;
    case 5: s = {E(0), E(2)}; return true;
    case 6: s = {E(1), E(2)}; return true;
    case 10: s = {V(0), E(1)}; return true;
    case 11: s = {V(1), E(2)}; return true;
    case 12: s = {V(2), E(0)}; return true;
    case 21: s = {V(0), V(1)}; return true;
    case 22: s = {V(2), V(0)}; return true;
    case 23: s = {V(1), V(2)}; return true;
    default: return false;
    }
}

// The two places of a crossing triangle; entering through one leaves through the other.
bool PlacesOf(int code, Place& a, Place& b)
{
    // Has to list the same pairs as StartOf, though the order within a pair is free here. A code
    // present in one switch but not in the other would start wires that cannot go on, or the
    // reverse.
    switch (code) {
    case 3: a = E(0), b = E(1); return true;
    case 5: a = E(0), b = E(2); return true;
    case 6: a = E(2), b = E(1); return true;
    case 10: a = E(1), b = V(0); return true;
    case 11: a = E(2), b = V(1); return true;
    case 12: a = E(0), b = V(2); return true;
    case 21: a = V(0), b = V(1); return true;
    case 22: a = V(0), b = V(2); return true;
    case 23: a = V(1), b = V(2); return true;
    default: return false;
    }
}

// With code 10, entering at corner 0 leaves through edge 1 and the other way round. An entry that
// is neither place means the two triangles disagree about the cut, and the caller gets kNone.
Place Continue(int code, Place entry)
{
    Place a, b;
    if (!PlacesOf(code, a, b))
        return kNone;
    if (Same(entry, a))
        return b;
    if (Same(entry, b))
        return a;
    return kNone;
}

// Half away from zero of n / d, d != 0, exact.
__int128 RoundDivide(__int128 n, __int128 d)
{
    // The sign is moved to the numerator first, so that the half added below rounds away from zero
    // on both sides: 5 / 2 gives 12 / 4 = 3, and -5 / 2 gives -3.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    if (n >= 0)
        return (2 * n + d) / (2 * d);
    return -((-2 * n + d) / (2 * d));
}

int32_t Saturate(__int128 v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v));
}

// Walks wires and writes them as separate segments of four integers: start p, start q, end p, end
// q. Here p and q are the two axes after the cutting axis in cyclic order: Y, Z for X; Z, X for Y;
// X, Y for Z. AppendSectionWires relies on that order.
class Tracer {
public:
    Tracer(std::vector<int32_t>& buffer, size_t& written, SectionAxis axis, int32_t c)
        : m_buffer(buffer), m_written(written), m_a(int(axis)), m_p((int(axis) + 1) % 3), m_q((int(axis) + 2) % 3),
          m_c(c), m_axis(axis)
    {
    }

    // Follows the cut in one direction only, from the starting triangle's second place. If an open
    // cut is entered in its middle, the stretch on the other side becomes a wire of its own later,
    // possibly running the opposite way, which Join allows for.
    void Wire(MStlTriangle* t)
    {
        Start s;
        if (!StartOf(CodeOf(t), s) || !Room())
            return;
        int32_t end[2];
        Write(t, s.first);
        Write(t, s.second, end);
        // Marked before the walk goes on, so a closed loop ends when it comes back to this
        // triangle, and no triangle is written twice.
        SetState(t, kVisited);
        Place exit = s.second;
        for (;;) {
            Place entry;
            MStlTriangle* n = Next(t, exit, entry);
            if (!n)
                return;
            const Place next = Continue(CodeOf(n), entry);
            // A neighbour that counts as crossing but not at the shared place ends the wire with a
            // warning; what has been written so far stays.
            if (next.vertex < 0 && next.edge < 0) {
                IStatusCallback::STATUS_WARNING(InconsistencyWarning(m_axis));
                return;
            }
            if (!Room())
                return;
            // The previous end is repeated as the new start, so each group of four stands alone.
            // Room is checked before this, so a segment is never left half written.
            m_buffer[m_written++] = end[0];
            m_buffer[m_written++] = end[1];
            Write(n, next, end);
            SetState(n, kVisited);
            t = n;
            exit = next;
        }
    }

private:
    bool Room() const { return m_written + 4 <= m_buffer.size(); }

    void Write(const MStlTriangle* t, Place place, int32_t* out = nullptr)
    {
        int32_t p, q;
        if (place.vertex >= 0) {
            const MStlPoint* v = t->points[place.vertex];
            p = Coordinate(v, m_p);
            q = Coordinate(v, m_q);
        } else {
            // The neighbour across this edge usually sees its ends in the other order.
            // SectionCrossing rounds one exact fraction that is the same both ways, so both
            // triangles give the identical point and segments can be joined by exact comparison.
            const MStlPoint* A = t->points[place.edge];
            const MStlPoint* B = t->points[(place.edge + 1) % 3];
            const int32_t aA = Coordinate(A, m_a), aB = Coordinate(B, m_a);
            p = SectionCrossing(aA, aB, Coordinate(A, m_p), Coordinate(B, m_p), m_c);
            q = SectionCrossing(aA, aB, Coordinate(A, m_q), Coordinate(B, m_q), m_c);
        }
        m_buffer[m_written++] = p;
        m_buffer[m_written++] = q;
        if (out) {
            out[0] = p;
            out[1] = q;
        }
    }

    // The crossing triangle the wire goes on in, and where it enters it; null ends the wire.
    MStlTriangle* Next(MStlTriangle* t, Place exit, Place& entry) const
    {
        if (exit.edge >= 0) {
            MStlTriangle* n = t->GetNeighbourAcrossEdge(exit.edge, false);
            // Reaches has to come before the state is read: a triangle away from the plane may
            // carry a byte from earlier work that merely looks like a crossing.
            if (!n || !Reaches(n, m_a, m_c) || StateOf(n) != kCrossing)
                return nullptr;
            const int a = n->CornerOf(t->points[exit.edge]);
            const int b = n->CornerOf(t->points[(exit.edge + 1) % 3]);
            if (a < 0 || b < 0)
                return nullptr;
            // The sum of two different corners names the edge between them: 0 + 1 is edge 0, 0 + 2
            // is edge 2 and 1 + 2 is edge 1.
            switch (a + b) {
            case 1: entry = E(0); return n;
            case 2: entry = E(2); return n;
            case 3: entry = E(1); return n;
            default: return nullptr;
            }
        }
        // When the cut leaves through a corner, the next triangle may be any around that corner,
        // so its fan is searched and the first unvisited crossing one is taken. Triangles lying in
        // the plane (code 33) are skipped, as a wire cannot pass through them.
        MStlPoint* v = t->points[exit.vertex];
        for (uint32_t i = 0; v->fan && i < v->fanCount; ++i) {
            MStlTriangle* n = v->fan[i];
            if (n == t || !Reaches(n, m_a, m_c) || StateOf(n) != kCrossing || CodeOf(n) >= 30)
                continue;
            entry = V(n->CornerOf(v));
            return n;
        }
        return nullptr;
    }

    // Both belong to the caller, and writing goes on from the caller's count. The buffer is never
    // enlarged; a full one ends the tracing of further segments.
    std::vector<int32_t>& m_buffer;
    size_t& m_written;
    const int m_a, m_p, m_q;
    const int32_t m_c;
    const SectionAxis m_axis;
};

// ---- merging ----

struct Segment {
    int32_t a[2], b[2]; // start and end, plane coordinates
};

inline bool Equal(const int32_t* u, const int32_t* v) { return u[0] == v[0] && u[1] == v[1]; }

inline void Reverse(Segment& s)
{
    std::swap(s.a[0], s.b[0]);
    std::swap(s.a[1], s.b[1]);
}

// Whether `last` and `next` share an end; if so both are turned to run through it (last
// ends there, next starts there). Pairings tried: start-start, start-end, end-start,
// end-end.
bool Join(Segment& last, Segment& next)
{
    // Only `last` is turned here: its start is the shared point, and after the turn it is its end.
    if (Equal(last.a, next.a)) {
        Reverse(last);
        return true;
    }
    if (Equal(last.a, next.b)) {
        Reverse(last);
        Reverse(next);
        return true;
    }
    if (Equal(last.b, next.a))
        return true;
    if (Equal(last.b, next.b)) {
        Reverse(next);
        return true;
    }
    return false;
}

constexpr float kMergeTolerance = 1.0f;

// Expects Join to have succeeded first, so that last.b is the point both segments share.
bool Collinear(const Segment& last, const Segment& next)
{
    return IsCollinearTurn(SectionTurnAngle(last.a, last.b, next.b), kMergeTolerance);
}

// Collinear segments of each chain (a run of segments sharing ends) merged, in place; the
// number of segments kept.
size_t MergeCollinear(std::vector<Segment>& s, size_t n)
{
    // w counts the segments kept and never overtakes the read index, so results can overwrite the
    // input.
    size_t w = 0, chainStart = 0;
    // Treats the seam of a closed chain. For a square traced from the middle of a side, the last
    // piece (0,0)-(5,0) and the first (5,0)-(10,0) become (0,0)-(10,0), and four sides remain out
    // of five segments. An open chain, whose ends do not meet, is left as it is.
    auto closeChain = [&] {
        if (w - chainStart < 2)
            return;
        Segment& first = s[chainStart];
        Segment last = s[w - 1];
        Segment head = first;
        if (!Join(last, head))
            return;
        if (Collinear(last, head)) {
            // The merged segment goes into the first slot and the last slot is given up, which
            // keeps the chain's order.
            first.a[0] = last.a[0];
            first.a[1] = last.a[1];
            first.b[0] = head.b[0];
            first.b[1] = head.b[1];
            --w;
        } else {
            // Not collinear, but Join may have turned both, so the turned versions are stored to
            // run through the shared point.
            s[w - 1] = last;
            first = head;
        }
    };
    for (size_t r = 0; r < n; ++r) {
        Segment next = s[r];
        if (w > chainStart) {
            // Join works on copies, as it may reverse them; the stored segment changes only once
            // an end is shared.
            Segment last = s[w - 1];
            if (Join(last, next)) {
                if (Collinear(last, next)) {
                    // The kept segment now reaches to the new one's far end, and the shared point
                    // disappears.
                    s[w - 1].a[0] = last.a[0];
                    s[w - 1].a[1] = last.a[1];
                    s[w - 1].b[0] = next.b[0];
                    s[w - 1].b[1] = next.b[1];
                } else {
                    s[w - 1] = last;
                    s[w++] = next;
                }
                continue;
            }
            // No common end means a new chain. The old one is closed first, while chainStart still
            // points to its beginning.
            closeChain();
            chainStart = w;
        }
        s[w++] = next;
    }
    closeChain();
    return w;
}

} // namespace

// ---- classification ----

SectionTriangleClass ClassifySectionTriangle(const int32_t a[3], int32_t c)
{
    // The differences are taken in 64 bits, because two 32-bit coordinates of opposite sign can
    // lie further apart than 32 bits can hold.
    int64_t d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = int64_t(a[i]) - c;
    if (d[0] < 0 && d[1] < 0 && d[2] < 0)
        return {0, kBelow};
    if (d[0] > 0 && d[1] > 0 && d[2] > 0)
        return {0, kAbove};
    int code = 0, on = 0, vertex = -1;
    // Adds 10 + i for each corner on the plane, so corners 0 and 2 give 22. `vertex` is meaningful
    // only when exactly one was found.
    for (int i = 0; i < 3; ++i)
        if (d[i] == 0) {
            code += 10 + i;
            ++on;
            vertex = i;
        }
    // Counted as crossing, although no wire starts in it or passes through it. The count can
    // therefore exceed the number of segments traced.
    if (on == 3)
        return {33, kCrossing};
    if (on == 2) {
        // An edge lying in the plane belongs to the triangle whose third corner is below. Where
        // one neighbour is below and the other above, the edge is thus drawn once and not twice.
        const int third = 3 - (code - 20); // 21: V2, 22: V1, 23: V0
        return {uint8_t(code), d[third] < 0 ? kCrossing : kAbove};
    }
    if (on == 1) {
        // With the other corners on one side, the plane only touches the triangle at a point and
        // yields no segment. With one on either side, the cut runs from the corner through the
        // opposite edge.
        const int64_t next = d[(vertex + 1) % 3], other = d[(vertex + 2) % 3];
        if ((next < 0) == (other < 0))
            return {0, next < 0 ? kBelow : kAbove};
        return {uint8_t(code), kCrossing};
    }
    // No corner is on the plane and not all are on one side, so exactly two edges change sign.
    // Distances -4, 6, 6 set 1 and 4, giving code 5.
    code = ((d[0] < 0) != (d[1] < 0) ? 1 : 0) + ((d[1] < 0) != (d[2] < 0) ? 2 : 0) + ((d[2] < 0) != (d[0] < 0) ? 4 : 0);
    return {uint8_t(code), kCrossing};
}

// Only decodes the byte. It has meaning just for triangles the last count classified, which after
// an indexed count are those whose span holds the level.
SectionTriangleClass GetSectionTriangleClass(const MStlTriangle* t)
{
    return {uint8_t(CodeOf(t)), uint8_t(StateOf(t))};
}

// Interpolates along the edge without floating point. From height 0 to 10 and p from 100 to 200,
// level 4 gives num -4, den -10 and n -1400, hence 140. An edge parallel to the plane has no
// single crossing and returns its first point.
int32_t SectionCrossing(int32_t aA, int32_t aB, int32_t pA, int32_t pB, int32_t c)
{
    const int64_t num = int64_t(aA) - c, den = int64_t(aA) - aB;
    if (den == 0)
        return pA;
    // pA - (pA - pB) num / den over the common denominator.
    const __int128 n = __int128(pA) * den - __int128(int64_t(pA) - pB) * num;
    return Saturate(RoundDivide(n, den));
}

namespace {

// What is kept for one mesh and axis: whether the mesh is unchanged since its last count, the
// triangle index along the axis (built at the second count of an unchanged mesh, so that a
// mesh moved in place for every count is never indexed), and the crossing triangles of the
// last count in the mesh's order, which the trace starts from.
struct SectionIndex {
    const MStlBase* mesh = nullptr;
    int axis = 2;
    MCacheSlot geometry, topology;
    MSliceTriangleSweep sweep;
    int32_t level = 0;
    bool listed = false;
    std::vector<MStlTriangle*> crossing;
    uint64_t lastUse = 0;
    uint64_t builds = 0;

    bool Unchanged(MStlBase& m)
    {
        // Besides both slots being valid, the geometry slot must be registered with this mesh's
        // own tracker, since the entry was found by address alone.
        return geometry.GetTracker() == &m.GetTracker(TrackGeometry) && geometry.IsValid() && topology.IsValid();
    }
    size_t Bytes() const { return sizeof(*this) + sweep.GetMemoryBytes() + crossing.capacity() * sizeof(crossing[0]); }
};

// Gives 0 when the system does not tell, and the cache budget then falls back to its fixed
// minimum.
size_t PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? size_t(pages) * size_t(page) : size_t(0);
}

// Process-wide, one lock for all: the indexes register with the meshes' change trackers. The
// least recently cut go once the indexes together pass a sixteenth of the memory (at least
// 256 MiB); one whose mesh is gone goes at the next call.
class SectionIndexCache {
public:
    // Get and Find hand out entries owned by the cache, so callers hold this lock for as long as
    // they use an entry, not just during the lookup.
    std::mutex lock;

    // One pass both looks up the entry and drops those no longer registered. Entries not yet
    // listed are spared, because they have not registered so far. Erasing moves the owning
    // pointers but not the entries, so `found` stays valid.
    SectionIndex& Get(const MStlBase* mesh, int axis)
    {
        SectionIndex* found = nullptr;
        for (size_t i = 0; i < m_entries.size();) {
            SectionIndex& e = *m_entries[i];
            if (e.mesh == mesh && e.axis == axis)
                found = &e;
            else if (e.listed && !e.geometry.IsRegistered()) {
                m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
                continue;
            }
            ++i;
        }
        if (!found) {
            m_entries.push_back(std::make_unique<SectionIndex>());
            found = m_entries.back().get();
            found->mesh = mesh;
            found->axis = axis;
        }
        found->lastUse = ++m_clock;
        return *found;
    }

    // Neither creates an entry nor refreshes its last use, so tracing and queries leave the
    // eviction order alone.
    SectionIndex* Find(const MStlBase* mesh, int axis)
    {
        for (auto& e : m_entries)
            if (e->mesh == mesh && e->axis == axis)
                return e.get();
        return nullptr;
    }

    // The entry in use is never removed, so a single large one may exceed the budget by itself.
    void Trim(const SectionIndex& used)
    {
        for (;;) {
            size_t bytes = 0;
            SectionIndex* oldest = nullptr;
            for (auto& e : m_entries) {
                bytes += e->Bytes();
                if (e.get() != &used && (!oldest || e->lastUse < oldest->lastUse))
                    oldest = e.get();
            }
            if (bytes <= m_budget || !oldest)
                return;
            std::erase_if(m_entries, [oldest](const auto& e) { return e.get() == oldest; });
        }
    }

private:
    std::vector<std::unique_ptr<SectionIndex>> m_entries;
    size_t m_budget = std::max<size_t>(size_t(256) << 20, PhysicalMemory() / 16);
    uint64_t m_clock = 0;
};

SectionIndexCache& IndexCache()
{
    // Never destroyed: a mesh may outlive the cache's static destruction.
    static SectionIndexCache* cache = new SectionIndexCache;
    return *cache;
}

} // namespace

uint32_t CountCrossingTriangles(MStlBase& mesh, SectionAxis axis, int32_t c)
{
    const int k = int(axis);
    MStlScratchClaim claim(&mesh, MStlScratch::TriangleByte, "section classes");
    SectionIndexCache& cache = IndexCache();
    std::lock_guard<std::mutex> held(cache.lock);
    SectionIndex& index = cache.Get(&mesh, k);
    index.crossing.clear();
    // Writes the triangle's byte and tells whether it crosses. It changes nothing else, which lets
    // the parallel loop below call it for different triangles at once.
    auto classify = [&](MStlTriangle* t) {
        const int32_t a[3] = {Coordinate(t->points[0], k), Coordinate(t->points[1], k), Coordinate(t->points[2], k)};
        const SectionTriangleClass s = ClassifySectionTriangle(a, c);
        t->attributes[3] = Pack(s.code, s.state);
        return s.state == kCrossing;
    };
    // Bind may build its index here, and the difference in build counts is what
    // GetSectionIndexBuilds reports.
    if (index.Unchanged(mesh)) {
        // Only the triangles whose span holds c, in the mesh's order as a full pass meets them.
        const uint32_t built = index.sweep.GetBuildCount();
        index.sweep.Bind(mesh, nullptr, k);
        index.builds += index.sweep.GetBuildCount() - built;
        index.sweep.Advance(c, c);
        std::vector<uint32_t> candidates = index.sweep.GetCandidates();
        // Sorting brings back the mesh's order, so wires start from the same triangles as after a
        // full pass.
        std::sort(candidates.begin(), candidates.end());
        const std::ptrdiff_t n = std::ptrdiff_t(candidates.size());
        // Bytes and not vector<bool>, whose packed bits would let threads write to the same word.
        // The list itself is filled serially afterwards to keep the order.
        std::vector<uint8_t> crossing(candidates.size());
#pragma omp parallel for schedule(static) num_threads(ProcessorCount()) if (n > 16384)
        for (std::ptrdiff_t i = 0; i < n; ++i)
            crossing[size_t(i)] = classify(index.sweep.GetTriangle(candidates[size_t(i)]));
        for (std::ptrdiff_t i = 0; i < n; ++i)
            if (crossing[size_t(i)])
                index.crossing.push_back(index.sweep.GetTriangle(candidates[size_t(i)]));
        // The trace walks from neighbour to neighbour: the fans stay, as the slicer keeps them.
        if (!mesh.GetKeepFans())
            mesh.SetKeepFans(true);
    } else {
        // First count, or the mesh has changed: the old index is dropped and each triangle is
        // classified directly. The slots are then registered and validated, so the next count
        // finds the mesh unchanged unless something was altered in between.
        index.sweep.Unbind();
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            if (classify(t))
                index.crossing.push_back(t);
        });
        index.geometry.RegisterCacheSlot(&mesh.GetTracker(TrackGeometry), L"Section index");
        index.topology.RegisterCacheSlot(&mesh.GetTracker(TrackTopology), L"Section index");
        index.geometry.Validate();
        index.topology.Validate();
    }
    index.level = c;
    index.listed = true;
    cache.Trim(index);
    // The trace writes at most one segment per crossing triangle, so a buffer of four integers for
    // each one counted is large enough.
    return uint32_t(index.crossing.size());
}

uint64_t GetSectionIndexBuilds(const MStlBase& mesh, SectionAxis axis)
{
    SectionIndexCache& cache = IndexCache();
    std::lock_guard<std::mutex> held(cache.lock);
    const SectionIndex* index = cache.Find(&mesh, int(axis));
    return index ? index->builds : 0;
}

void TraceSectionWires(MStlBase& mesh, std::vector<int32_t>& buffer, size_t& written, SectionAxis axis, int32_t c)
{
    MStlScratchClaim claim(&mesh, MStlScratch::TriangleByte, "section wires");
    MStlFansForWalk fans(&mesh);
    Tracer tracer(buffer, written, axis, c);
    SectionIndexCache& cache = IndexCache();
    std::lock_guard<std::mutex> held(cache.lock);
    SectionIndex* index = cache.Find(&mesh, int(axis));
    // The list serves only for the level it was made at and for an unchanged mesh. Otherwise all
    // triangles are visited, with Reaches keeping out those whose byte was not written by the
    // count.
    if (index && index->listed && index->level == c && index->Unchanged(mesh)) {
        // The state is tested again for each entry, since earlier wires of this same loop have
        // visited many of them.
        for (MStlTriangle* t : index->crossing)
            if (StateOf(t) == kCrossing)
                tracer.Wire(t);
        return;
    }
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (StateOf(t) == kCrossing && Reaches(t, int(axis), c))
            tracer.Wire(t);
    });
}

// ---- appending ----

float SectionTurnAngle(const int32_t q1[2], const int32_t p[2], const int32_t q2[2])
{
    // Without any change in p the direction counts as 90 degrees, upwards and downwards alike.
    // Going on straight and doubling back are then not told apart.
    auto direction = [](const int32_t* from, const int32_t* to) {
        const double dp = double(to[0]) - from[0], dq = double(to[1]) - from[1];
        if (dp == 0)
            return 90.0f;
        return float(std::atan2(float(dq), float(dp))) * (180.0f / 3.14159265358979f);
    };
    const float g = direction(q1, p);
    const float h = direction(p, q2);
    // Straight on gives 180: from (0,0) through (5,0) to (10,0) both directions are 0. Turning at
    // (10,0) towards (10,10) gives 90 + 180 - 0 = 270.
    float turn = h + 180.0f - g;
    while (turn >= 360.0f)
        turn -= 360.0f;
    while (turn <= -360.0f)
        turn += 360.0f;
    return turn;
}

bool IsCollinearTurn(float turn, float tolerance)
{
    // The tolerance is the full width of the band: 1 degree accepts less than half a degree to
    // either side. Both 0 and 360 are tested because a reversal may come out just above the one or
    // just below the other.
    const float half = tolerance / 2;
    return std::fabs(turn) < half || std::fabs(turn - 180.0f) < half || std::fabs(turn - 360.0f) < half;
}

void AppendSectionWires(std::vector<int32_t>& buffer, SectionWireList& list, size_t written, SectionAxis axis,
                        int32_t c)
{
    // Cuts the buffer to the part written and to whole segments: 10 integers leave 8. The caller's
    // buffer is shortened by this.
    buffer.resize(std::min(written, buffer.size()) / 4 * 4);
    size_t n = buffer.size() / 4;
    std::vector<Segment> segments(n);
    for (size_t i = 0; i < n; ++i)
        segments[i] = {{buffer[4 * i], buffer[4 * i + 1]}, {buffer[4 * i + 2], buffer[4 * i + 3]}};
    // Cuts along Z keep their segments as traced; only X and Y sections are merged.
    if (axis != SectionAxis::Z)
        n = MergeCollinear(segments, n);
    for (size_t i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        SECTION_WIRE w;
        // Puts p and q back on their axes, with the level filling the cutting axis at both ends.
        // For Y, p is Z and q is X, which is why index 1 goes into the x values.
        switch (axis) {
        case SectionAxis::X:
            w = {c, c, s.a[0], s.b[0], s.a[1], s.b[1]};
            break;
        case SectionAxis::Y:
            w = {s.a[1], s.b[1], c, c, s.a[0], s.b[0]};
            break;
        default:
            w = {s.a[0], s.b[0], s.a[1], s.b[1], c, c};
            break;
        }
        // A non-zero answer is taken as failure to append. Wires added before the exception remain
        // in the list.
        if (list.AddTail(w))
            throw std::bad_alloc();
    }
}

void SectionWireBounds(SectionWireRecord& r)
{
    // An empty list leaves the minima above the maxima, which marks bounds without content. The
    // lowest value is written as a subtraction because 2147483648 does not fit in an int.
    r.minX = r.minY = r.minZ = 2147483647;
    r.maxX = r.maxY = r.maxZ = -2147483647 - 1;
    for (auto* node = r.wires.head; node; node = node->next) {
        const SECTION_WIRE& w = node->value;
        r.minX = std::min({r.minX, w.x1, w.x2});
        r.maxX = std::max({r.maxX, w.x1, w.x2});
        r.minY = std::min({r.minY, w.y1, w.y2});
        r.maxY = std::max({r.maxY, w.y1, w.y2});
        r.minZ = std::min({r.minZ, w.z1, w.z2});
        r.maxZ = std::max({r.maxZ, w.z1, w.z2});
    }
}
