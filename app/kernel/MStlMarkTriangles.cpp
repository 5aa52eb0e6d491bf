/*
 * Stores marks on triangles and runs operations over them. One marking keeps its channels as bits
 * of a byte in the triangle, the other in separate masks made on demand; both report changes
 * through a tracker. The free functions work through the IStlMarkTriangles interface, so they
 * serve either kind. Copying and swapping pair triangles by list position, while the region
 * functions spread from a seed across edges and use the marks themselves to remember where they
 * have been.
 */
#include "kernel/MStlMarkTriangles.h"
#include <utility>
#include <vector>
#include "kernel/MStlBase.h"

// ---- the mesh's own marking: the triangle's mark byte ----

void MStlMarkTrianglesDefault::Mark(MStlTriangle* t)
{
    // This assigns the whole byte, so marks in other channels go: a byte of 6 becomes 1. MarkBit
    // is the call that keeps them.
    t->attributes[0] = 1;
    m_tracker.MarkChanged();
}

void MStlMarkTrianglesDefault::Unmark(MStlTriangle* t)
{
    // Clears all channels, and leaves the tracker alone when there was nothing to clear.
    if (t->attributes[0]) {
        t->attributes[0] = 0;
        m_tracker.MarkChanged();
    }
}

void MStlMarkTrianglesDefault::MarkBit(MStlTriangle* t, int channel)
{
    if (channel < 0 || channel > 7)
        return;
    // Channel 3 adds the value 8, so a byte of 1 becomes 9.
    t->attributes[0] = uint8_t(t->attributes[0] | (1u << channel));
    m_tracker.MarkChanged();
}

bool MStlMarkTrianglesDefault::IsMarked(const MStlTriangle* t) const
{
    // A hidden triangle counts as unmarked here even if its byte is set. IsMarkedBit and GetMarks
    // do not look at visibility.
    return t->IsVisible() && t->attributes[0] != 0;
}

bool MStlMarkTrianglesDefault::IsMarkedBit(const MStlTriangle* t, int channel) const
{
    return channel >= 0 && channel <= 7 && (t->attributes[0] & (1u << channel)) != 0;
}

uint8_t MStlMarkTrianglesDefault::GetMarks(const MStlTriangle* t) const
{
    return t->attributes[0];
}

void MStlMarkTrianglesDefault::SetMarks(MStlTriangle* t, uint8_t marks)
{
    if (t->attributes[0] != marks) {
        t->attributes[0] = marks;
        m_tracker.MarkChanged();
    }
}

// ---- marking in bit masks, one per channel, made on first use ----

MStlMarkTrianglesByMasks::MStlMarkTrianglesByMasks(MStlBase* mesh) : IStlMarkTriangles(mesh), IStlDependency(mesh) {}

MStlMarkTrianglesByMasks::~MStlMarkTrianglesByMasks()
{
    for (auto*& c : m_channels) {
        delete c;
        c = nullptr;
    }
}

// Creates the mask on first use and returns null for a channel out of range. m_channelCount is the
// highest channel made plus one, not the number of masks: using channel 5 first makes it 6 with
// channels 0 to 4 still null. Loops up to it must test each pointer.
MDataMaskBits<MStlTriangle>* MStlMarkTrianglesByMasks::Channel(int channel)
{
    if (channel < 0 || channel >= CHANNELS)
        return nullptr;
    if (!m_channels[channel]) {
        m_channels[channel] = new MDataMaskBits<MStlTriangle>(1, 0, &m_mesh->GetMasks());
        if (m_channelCount < channel + 1)
            m_channelCount = channel + 1;
    }
    return m_channels[channel];
}

void MStlMarkTrianglesByMasks::Mark(MStlTriangle* t)
{
    MarkBit(t, 0);
}

void MStlMarkTrianglesByMasks::Unmark(MStlTriangle* t)
{
    // All channels are cleared, not just the channel 0 that Mark sets.
    for (int i = 0; i < m_channelCount; ++i)
        if (m_channels[i] && m_channels[i]->GetInfo(*t)) {
            m_channels[i]->SetInfo(*t, 0);
            m_tracker.MarkChanged();
        }
}

void MStlMarkTrianglesByMasks::MarkBit(MStlTriangle* t, int channel)
{
    if (MDataMaskBits<MStlTriangle>* c = Channel(channel)) {
        c->SetInfo(*t, 1);
        m_tracker.MarkChanged();
    }
}

bool MStlMarkTrianglesByMasks::IsMarked(const MStlTriangle* t) const
{
    return GetMarks(t) != 0;
}

bool MStlMarkTrianglesByMasks::IsMarkedBit(const MStlTriangle* t, int channel) const
{
    // A query does not create a mask; a channel that was not made reads as unmarked.
    return HasChannel(channel) && m_channels[channel]->GetInfo(*t) != 0;
}

uint8_t MStlMarkTrianglesByMasks::GetMarks(const MStlTriangle* t) const
{
    uint8_t marks = 0;
    for (int i = 0; i < m_channelCount; ++i)
        if (m_channels[i] && m_channels[i]->GetInfo(*t))
            marks = uint8_t(marks | (1u << i));
    return marks;
}

void MStlMarkTrianglesByMasks::SetMarks(MStlTriangle* t, uint8_t marks)
{
    // Old marks go first, so the result is exactly `marks`: 5 leaves channels 0 and 2 set. The
    // tracker is told even when the marks were already equal.
    Unmark(t);
    for (int i = 0; i < CHANNELS; ++i)
        if (marks & (1u << i))
            MarkBit(t, i);
    m_tracker.MarkChanged();
}

// ---- operations over a marking ----

namespace {

// Walks a mesh's triangles in list order, surface by surface.
class TriangleCursor {
public:
    // The surfaces are gathered once at the start; one added later is not visited.
    explicit TriangleCursor(MStlBase* mesh)
    {
        mesh->GetSurfaceList().VisitSurfaces([this](MStlSurface* s) { m_surfaces.push_back(s); });
        Settle();
    }
    MStlTriangle* Get() const { return m_t; }
    void Advance()
    {
        // The next triangle is read from the present one, so that one must still be linked when
        // this runs.
        m_t = m_t ? m_t->Next() : nullptr;
        if (!m_t) {
            ++m_surface;
            Settle();
        }
    }

private:
    void Settle()
    {
        // Skips empty surfaces, so a null m_t after construction or Advance means the walk is
        // over.
        while (!m_t && m_surface < m_surfaces.size()) {
            m_t = m_surfaces[m_surface]->GetTriangles().GetHead();
            if (!m_t)
                ++m_surface;
        }
    }
    std::vector<MStlSurface*> m_surfaces;
    size_t m_surface = 0;
    MStlTriangle* m_t = nullptr;
};

// Switches the mesh's fans on for the length of a walk and off again if they were off before. An
// inner instance finds them on and leaves them alone, so nesting works. A null mesh is accepted.
class FansForWalk {
public:
    explicit FansForWalk(MStlBase* mesh) : m_mesh(mesh), m_was(mesh && mesh->GetKeepFans())
    {
        if (m_mesh && !m_was)
            m_mesh->SetKeepFans(true);
    }
    ~FansForWalk()
    {
        if (m_mesh && !m_was)
            m_mesh->SetKeepFans(false);
    }
    FansForWalk(const FansForWalk&) = delete;
    FansForWalk& operator=(const FansForWalk&) = delete;

private:
    MStlBase* m_mesh;
    bool m_was;
};

// First in, first out, in blocks of 1023 entries and a link; a block goes once it is read.
class TriangleQueue {
public:
    static constexpr uint32_t ENTRIES = 1023;

    TriangleQueue() = default;
    TriangleQueue(const TriangleQueue&) = delete;
    TriangleQueue& operator=(const TriangleQueue&) = delete;
    ~TriangleQueue()
    {
        while (m_head) {
            Block* next = m_head->next;
            delete m_head;
            m_head = next;
        }
    }
    // A fully read last block stays in place with both positions at 1023 and counts as empty. The
    // next Push links a new block, and Pop then steps over to it.
    bool Empty() const { return !m_head || (m_head == m_tail && m_read == m_write); }
    void Push(MStlTriangle* t)
    {
        if (!m_tail || m_write == ENTRIES) {
            Block* b = new Block;
            if (m_tail)
                m_tail->next = b;
            else
                m_head = b;
            m_tail = b;
            m_write = 0;
        }
        m_tail->entries[m_write++] = t;
    }
    // The queue must not be empty; Pop does not check.
    MStlTriangle* Pop()
    {
        if (m_read == ENTRIES) {
            Block* next = m_head->next;
            delete m_head;
            m_head = next;
            m_read = 0;
        }
        return m_head->entries[m_read++];
    }

private:
    struct Block {
        MStlTriangle* entries[ENTRIES];
        Block* next = nullptr;
    };
    Block* m_head = nullptr;
    Block* m_tail = nullptr;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
};

// Breadth-first over clean manifold neighbours; take(s, n) decides and applies.
template <class Take>
void Grow(MStlTriangle* seed, Take&& take)
{
    // The seed is not passed to `take`, so callers treat it first. `take` must accept a triangle
    // at most once, by changing the mark it tests, or the walk would not end.
    FansForWalk fans(seed->GetMesh());
    TriangleQueue queue;
    queue.Push(seed);
    while (!queue.Empty()) {
        MStlTriangle* s = queue.Pop();
        for (int k = 0; k < 3; ++k) {
            MStlTriangle* n = s->GetConsistentNeighbourAcrossEdge(k);
            if (n && take(s, n))
                queue.Push(n);
        }
    }
}

// For unit normals this is the cosine of the angle between the triangles. It is summed in double
// and rounded to float to match the threshold's type.
float NormalDot(const MStlTriangle* n, const MStlTriangle* s)
{
    return float(double(n->normal[1]) * s->normal[1] + double(n->normal[0]) * s->normal[0] +
                 double(n->normal[2]) * s->normal[2]);
}

} // namespace

void IStlMarkTriangles::UnmarkAll()
{
    if (m_mesh)
        m_mesh->ForEachTriangle([this](MStlTriangle* t) { Unmark(t); });
}

void CopyMarks(IStlMarkTriangles& source, IStlMarkTriangles& target)
{
    MStlBase* from = source.GetMarkingMesh();
    MStlBase* to = target.GetMarkingMesh();
    if (!from || !to)
        return;
    // On one mesh each triangle is its own partner. Between two meshes the pairing is by position
    // and stops at the shorter one; further target triangles keep their marks.
    if (from == to) {
        from->ForEachTriangle([&](MStlTriangle* t) { target.SetMarks(t, source.GetMarks(t)); });
        return;
    }
    TriangleCursor a(from), b(to);
    for (; a.Get() && b.Get(); a.Advance(), b.Advance())
        target.SetMarks(b.Get(), source.GetMarks(a.Get()));
}

void SwapMarks(IStlMarkTriangles& a, IStlMarkTriangles& b)
{
    if (!a.GetMarkingMesh() || !b.GetMarkingMesh())
        return;
    TriangleCursor x(a.GetMarkingMesh()), y(b.GetMarkingMesh());
    for (; x.Get() && y.Get(); x.Advance(), y.Advance()) {
        // Both values are read before either is written, since the first write could otherwise
        // replace the value still to be swapped.
        const uint8_t ma = a.GetMarks(x.Get());
        const uint8_t mb = b.GetMarks(y.Get());
        a.SetMarks(x.Get(), mb);
        b.SetMarks(y.Get(), ma);
    }
}

void DeleteMarkedTriangles(IStlMarkTriangles* marking, MStlBase* mesh, bool notify)
{
    if (!mesh)
        return;
    IStlMarkTriangles& m = marking ? *marking : mesh->GetMarking();
    for (TriangleCursor c(mesh); c.Get();) {
        MStlTriangle* t = c.Get();
        // The cursor moves on before the removal, because it needs the triangle's next link. A
        // null `marking` means the mesh's own.
        c.Advance();
        if (m.IsMarked(t))
            mesh->RemoveTriangle(t);
    }
    // Without `notify` this follow-up step is left to the caller.
    if (notify)
        mesh->RemoveUnusedPointsAndUpdate(false);
}

void MarkSmoothRegion(MStlTriangle* seed, IStlMarkTriangles& marking, float threshold)
{
    marking.Mark(seed);
    Grow(seed, [&](MStlTriangle* s, MStlTriangle* n) {
        // The angle is measured against the neighbour just reached, not the seed. With unit
        // normals and a threshold of 0.9, steps of 20 degrees (cosine 0.94) pass, so a region can
        // follow a curve well beyond 20 degrees in total.
        if (threshold <= NormalDot(n, s) && !marking.IsMarked(n) && n->IsVisible()) {
            marking.Mark(n);
            return true;
        }
        return false;
    });
}

void UnmarkSmoothRegion(MStlTriangle* seed, IStlMarkTriangles& marking, float threshold)
{
    marking.Unmark(seed);
    Grow(seed, [&](MStlTriangle* s, MStlTriangle* n) {
        // Unmarked triangles stop the spread, so a marked patch behind a gap stays marked.
        if (threshold <= NormalDot(n, s) && marking.IsMarked(n) && n->IsVisible()) {
            marking.Unmark(n);
            return true;
        }
        return false;
    });
}

void UnmarkConnected(MStlTriangle* seed, IStlMarkTriangles& marking)
{
    marking.Unmark(seed);
    Grow(seed, [&](MStlTriangle*, MStlTriangle* n) {
        // The same walk without the angle test: it covers the marked, visible triangles reachable
        // from the seed.
        if (marking.IsMarked(n) && n->IsVisible()) {
            marking.Unmark(n);
            return true;
        }
        return false;
    });
}

void ToggleSameColourRegion(IStlMarkTriangles& marking, MStlTriangle* seed)
{
    const MStlColor c = *seed->GetColor();
    // The seed's state before the change decides the direction for the whole region.
    const bool unmark = marking.IsMarked(seed);
    if (unmark)
        marking.Unmark(seed);
    else
        marking.Mark(seed);
    Grow(seed, [&](MStlTriangle*, MStlTriangle* n) {
        // A neighbour must still be in the seed's former state. Once toggled it fails this test,
        // which keeps it from being queued twice.
        if (!n->IsVisible() || !ColorsEqual(*n->GetColor(), c) || marking.IsMarked(n) != unmark)
            return false;
        if (unmark)
            marking.Unmark(n);
        else
            marking.Mark(n);
        return true;
    });
}
