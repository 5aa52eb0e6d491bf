/*
 * Stores up to eight mark channels per triangle, in a byte or in lazily made masks, and changes
 * them over whole meshes or connected regions. The bulk and region functions go through
 * IStlMarkTriangles, so they work with either storage, and changes are reported to the marking's
 * tracker. Region functions first change the seed, then pass Grow a callback that tests a
 * neighbour and changes its mark in one go. That change is also what keeps a triangle from being
 * visited again. The storages differ on hidden triangles: the byte version's IsMarked denies them,
 * the mask version's does not look at visibility.
 */
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

// ---- the mesh's own marking: the triangle's mark byte ----

void MStlMarkTrianglesDefault::Mark(MStlTriangle* t)
{
    // Replaces the whole byte, so a triangle marked in channel 2 alone goes from 4 to 1. The mask
    // marking adds channel 0 instead and would give 5.
    t->attributes[0] = 1;
    m_tracker.MarkChanged();
}

void MStlMarkTrianglesDefault::Unmark(MStlTriangle* t)
{
    // An unmarked triangle is not reported as a change, so clearing an already clear mesh leaves
    // the tracker alone.
    if (t->attributes[0]) {
        t->attributes[0] = 0;
        m_tracker.MarkChanged();
    }
}

void MStlMarkTrianglesDefault::MarkBit(MStlTriangle* t, int channel)
{
    if (channel < 0 || channel > 7)
        return;
    t->attributes[0] = uint8_t(t->attributes[0] | (1u << channel));
    m_tracker.MarkChanged();
}

bool MStlMarkTrianglesDefault::IsMarked(const MStlTriangle* t) const
{
    return t->IsVisible() && t->attributes[0] != 0;
}

bool MStlMarkTrianglesDefault::IsMarkedBit(const MStlTriangle* t, int channel) const
{
    // Visibility is not asked here or in GetMarks, so a hidden triangle can show a set channel
    // while IsMarked returns false.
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
    ReleaseChannels();
}

void MStlMarkTrianglesByMasks::ReleaseChannels()
{
    bool any = false;
    for (auto*& c : m_channels) {
        any = any || c;
        delete c;
        // Channel makes a new mask when it finds null, so the marking stays usable after a
        // release.
        c = nullptr;
    }
    m_channelCount = 0;
    if (any)
        m_tracker.MarkChanged();
}

MDataMaskBits<MStlTriangle>* MStlMarkTrianglesByMasks::Channel(int channel)
{
    if (channel < 0 || channel >= CHANNELS)
        return nullptr;
    if (!m_channels[channel]) {
        m_channels[channel] = new MDataMaskBits<MStlTriangle>(1, 0, &m_mesh->GetMasks());
        // This is the highest channel made plus one, not the number of masks. If channel 5 is the
        // first one used, the count is 6 and channels 0 to 4 are still null, which is why loops up
        // to it test each pointer.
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
    // Clears the triangle in all channels, not just in the channel 0 that Mark sets.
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
    // Asks HasChannel rather than Channel, so that a query never creates a mask.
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
    // Old channels go first, as the loop below can only add. For marks = 5 it sets channels 0 and
    // 2 and creates no masks for the others.
    Unmark(t);
    for (int i = 0; i < CHANNELS; ++i)
        if (marks & (1u << i))
            MarkBit(t, i);
    m_tracker.MarkChanged();
}

// ---- operations over a marking ----

namespace {

// Breadth-first over clean manifold neighbours; take(s, n) decides and applies.
template <class Take>
void Grow(MStlTriangle* seed, Take&& take)
{
    MStlFansForWalk fans(seed->GetMesh());
    MStlTriangleQueue queue;
    // The seed is queued untested. Callers have already changed its mark, so it is not taken again
    // when a neighbour leads back to it.
    queue.Push(seed);
    while (!queue.Empty()) {
        MStlTriangle* s = queue.Pop();
        for (int k = 0; k < 3; ++k) {
            MStlTriangle* n = s->GetConsistentNeighbourAcrossEdge(k);
            // The walk ends only because take refuses a triangle it has accepted before; a
            // callback that returns true without changing what it tests would loop forever.
            if (n && take(s, n))
                queue.Push(n);
        }
    }
}

float NormalDot(const MStlTriangle* n, const MStlTriangle* s)
{
    // Summed in double and then rounded to float, the type of the thresholds. A product of
    // 0.99999999 becomes 1.0f and so still passes a threshold of 1.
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
    if (from == to) {
        from->ForEachTriangle([&](MStlTriangle* t) { target.SetMarks(t, source.GetMarks(t)); });
        return;
    }
    // Triangles are paired by their order in the two meshes. With 5 source and 8 target triangles,
    // the last 3 targets keep the marks they had.
    MStlTriangleCursor a(from), b(to);
    for (MStlTriangle *x = a.Take(), *y = b.Take(); x && y; x = a.Take(), y = b.Take())
        target.SetMarks(y, source.GetMarks(x));
}

void SwapMarks(IStlMarkTriangles& a, IStlMarkTriangles& b)
{
    if (!a.GetMarkingMesh() || !b.GetMarkingMesh())
        return;
    MStlTriangleCursor x(a.GetMarkingMesh()), y(b.GetMarkingMesh());
    for (MStlTriangle *s = x.Take(), *t = y.Take(); s && t; s = x.Take(), t = y.Take()) {
        // Both values are read before either is written, otherwise one side's marks would be lost.
        const uint8_t ma = a.GetMarks(s);
        const uint8_t mb = b.GetMarks(t);
        a.SetMarks(s, mb);
        b.SetMarks(t, ma);
    }
}

void DeleteMarkedTriangles(IStlMarkTriangles* marking, MStlBase* mesh, bool notify)
{
    if (!mesh)
        return;
    IStlMarkTriangles& m = marking ? *marking : mesh->GetMarking();
    MStlTriangleCursor cursor(mesh);
    // Hidden triangles survive with the byte marking, since its IsMarked denies them; with the
    // mask marking they are removed as well.
    while (MStlTriangle* t = cursor.Take())
        if (m.IsMarked(t))
            mesh->RemoveTriangle(t);
    // Without notify this step is skipped, and points that lost their last triangle stay in the
    // mesh until someone cleans up.
    if (notify)
        mesh->RemoveUnusedPointsAndUpdate(false);
}

void MarkSmoothRegion(MStlTriangle* seed, IStlMarkTriangles& marking, float threshold)
{
    marking.Mark(seed);
    Grow(seed, [&](MStlTriangle* s, MStlTriangle* n) {
        // The normal is compared with that of the neighbour just left, not with the seed's, so a
        // region may bend gradually: at a threshold of 0.98, nine steps of 10 degrees each pass
        // (0.985) and turn it by 90. Triangles already marked stop the growth and are not crossed.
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
        // Here unmarked triangles are the boundary, so a gap in the marking separates regions.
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
    // Read before the seed is changed, as it sets the direction for the whole region.
    const bool unmark = marking.IsMarked(seed);
    if (unmark)
        marking.Unmark(seed);
    else
        marking.Mark(seed);
    Grow(seed, [&](MStlTriangle*, MStlTriangle* n) {
        // Takes only triangles in the state the seed had. If the seed was unmarked, unmark is
        // false and a marked neighbour is refused, so marks of both kinds are never mixed in one
        // call.
        if (!n->IsVisible() || !ColorsEqual(*n->GetColor(), c) || marking.IsMarked(n) != unmark)
            return false;
        if (unmark)
            marking.Unmark(n);
        else
            marking.Mark(n);
        return true;
    });
}
