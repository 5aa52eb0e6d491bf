#include "tooling/kernel/fill/M2dFieldContourFiller.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include "kernel/field2d/M2dContourTriangulation.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/fill/M2dFieldLayers.h"
#include "tooling/kernel/fill/M2dFieldReducer.h"

namespace {

bool FillerStripBlocked(const M2dFieldFillerPoint* p)
{
    return p->data.blocked != 0;
}

const M2dFieldCrossing* FillerCrossingOf(const M2dFieldFillerPoint* p)
{
    const M2dFieldPosition& pos = p->data.source->data.position;
    return pos.IsCrossing() ? pos.crossing : nullptr;
}

// A part layer whose mesh triangle faces down (< 0) or up (> 0).
int FillerPartFacing(const M2dFieldZData& z)
{
    if (!z.IsPartRecord() || !z.source)
        return 0;
    const float nz = static_cast<const MStlTriangle*>(z.source)->normal[2];
    return nz < 0 ? -1 : nz > 0 ? 1 : 0;
}

// Some of the pieces turn left and some right, by the exact corners `value` gives.
template <class Value>
bool PiecesTurnBothWays(const std::vector<const MtlDividedPoint*>& triples, const Value& value)
{
    bool left = false, right = false;
    for (size_t i = 0; i + 2 < triples.size() && !(left && right); i += 3) {
        const int side = SideOfLine(value(triples[i]), value(triples[i + 1]), value(triples[i + 2]));
        left = left || side > 0;
        right = right || side < 0;
    }
    return left && right;
}

// The clipping's turns told on the exact places the contour's doubles were taken from:
// a field point's own value, a crossing's on its edge.
auto ExactSourcePoints(const M2dField& field)
{
    return contourtri::WithExactPoints([&field](const M2dFieldFillerPoint* p) {
        const M2dFieldPosition& at = p->data.source->data.position;
        const uint32_t q = PositionEndPoint(field, at);
        return q == M2dField::NONE ? PositionPoint(field, at) : field.Point(q).Value();
    });
}

} // namespace

M2dFieldContourFiller::M2dFieldContourFiller(M2dField& field) : m_field(field) {}

M2dFieldContourFiller::~M2dFieldContourFiller()
{
    for (const auto& w : m_writers)
        StopWriting(*w);
}

void M2dFieldContourFiller::SetWriteBehind(bool on)
{
    if (!on)
        WaitForWrites();
    m_writeBehind = on && ProcessorCount() > 1;
}

void M2dFieldContourFiller::WaitForWrites()
{
    for (const auto& w : m_writers)
        if (!w->filling.writes.empty())
            HandOverBatch(*w);
    std::exception_ptr failure;
    for (const auto& w : m_writers) {
        StopWriting(*w);
        if (!failure)
            failure = w->failure;
        w->failure = nullptr;
    }
    if (failure)
        std::rethrow_exception(failure);
}

uint32_t M2dFieldContourFiller::HandedOver() const
{
    uint32_t n = 0;
    for (const auto& w : m_writers)
        n += w->handedOver;
    return n;
}

void M2dFieldContourFiller::StopWriting(TargetWriter& w)
{
    if (!w.thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(w.mutex);
        w.closed = true;
        w.changed.notify_all();
    }
    w.thread.join();
    w.closed = false;
}

void M2dFieldContourFiller::HandOverBatch(TargetWriter& w)
{
    if (!w.thread.joinable())
        w.thread = std::thread([this, &w] { WriteBatches(w); });
    std::unique_lock<std::mutex> lock(w.mutex);
    w.changed.wait(lock, [&] { return !w.readyFull; });
    std::swap(w.ready, w.filling);
    w.readyFull = true;
    w.changed.notify_all();
    lock.unlock();
    w.filling.Clear();
}

void M2dFieldContourFiller::WriteBatches(TargetWriter& w)
{
    WriteBatch working;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(w.mutex);
            w.changed.wait(lock, [&] { return w.readyFull || w.closed; });
            if (!w.readyFull)
                return;
            std::swap(working, w.ready);
            w.readyFull = false;
            w.changed.notify_all();
        }
        // After a failure the field is left as it is: WaitForWrites raises it.
        if (!w.failure)
            try {
                const M2dFieldZData* layers = working.layers.data();
                for (const Write& write : working.writes) {
                    if (write.count)
                        WriteLayersNow(w, write.corners, write.expected, layers, write.count);
                    else
                        EndPieceNow(w);
                    layers += write.count;
                }
            } catch (...) {
                w.failure = std::current_exception();
            }
        working.Clear();
    }
}

size_t M2dFieldContourFiller::PointKeyHash::operator()(const PointKey& k) const
{
    const uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull ^ (uint64_t(k.y) + 0x632BE59BD9B4E019ull) * 31u ^
                       uint64_t(k.w) * 0xC2B2AE3D27D4EB4Full;
    return size_t(h ^ (h >> 29));
}

void M2dFieldContourFiller::NoteCrossing(const M2dFieldCrossing& c)
{
    if (!m_handOver || c.Edge() >= m_field.Edges().size() || c.OtherEdge() >= m_field.Edges().size())
        return;
    const M2dFieldPointValue v = PositionPoint(m_field, M2dFieldPosition::Crossing(&c));
    EdgesAtCrossing& edges = *CrossingSlot({v.x, v.y, v.w}, true);
    for (const uint32_t e : {c.Edge(), c.OtherEdge()})
        AddEdgeAtCrossing(edges, e);
}

M2dFieldContourFiller::EdgesAtCrossing* M2dFieldContourFiller::CrossingSlot(const PointKey& key, bool add)
{
    const auto slotOf = [](size_t hash, size_t n) { return uint64_t(hash >> 32) << 32 | n; };
    const size_t live = m_crossingEdges.size() - m_freeCrossings.size();
    if (add && 4 * (live + 1) > 3 * m_crossingSlots.size()) {
        m_crossingSlots.assign(std::max<size_t>(64, 2 * m_crossingSlots.size()), kFreeSlot);
        const size_t mask = m_crossingSlots.size() - 1;
        for (size_t n = 0; n < m_crossingEdges.size(); ++n) {
            if (m_crossingEdges[n].count == 0)
                continue;
            const size_t h = PointKeyHash{}(m_crossingEdges[n].key);
            size_t i = h & mask;
            while (m_crossingSlots[i] != kFreeSlot)
                i = (i + 1) & mask;
            m_crossingSlots[i] = slotOf(h, n);
        }
    }
    if (m_crossingSlots.empty())
        return nullptr;
    const size_t mask = m_crossingSlots.size() - 1;
    const size_t h = PointKeyHash{}(key);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const uint64_t slot = m_crossingSlots[i];
        if (slot == kFreeSlot) {
            if (!add)
                return nullptr;
            size_t n = m_crossingEdges.size();
            if (!m_freeCrossings.empty()) {
                n = m_freeCrossings.back();
                m_freeCrossings.pop_back();
                m_crossingEdges[n] = EdgesAtCrossing{};
            } else {
                // The points wait through much of the walk: grown by doubling, the list
                // stood at up to twice the most points held at once.
                if (m_crossingEdges.size() == m_crossingEdges.capacity())
                    m_crossingEdges.reserve(m_crossingEdges.size() + m_crossingEdges.size() / 8 + 256);
                m_crossingEdges.emplace_back();
            }
            m_crossingSlots[i] = slotOf(h, n);
            EdgesAtCrossing& e = m_crossingEdges[n];
            e.key = key;
            return &e;
        }
        if ((slot >> 32) == (uint64_t(h) >> 32) && m_crossingEdges[uint32_t(slot)].key == key)
            return &m_crossingEdges[uint32_t(slot)];
    }
}

void M2dFieldContourFiller::SeenAtCrossing(uint32_t entry)
{
    EdgesAtCrossing& e = m_crossingEdges[entry];
    if (e.count != 0 && ++e.seen >= 2 * uint64_t(e.count))
        FreeCrossing(entry);
}

void M2dFieldContourFiller::FreeCrossing(uint32_t entry)
{
    // Taken out of its run of slots, the later slots of the run are moved back so that
    // no probe stops short of them (a table without marks for taken-out slots).
    const size_t mask = m_crossingSlots.size() - 1;
    size_t i = PointKeyHash{}(m_crossingEdges[entry].key) & mask;
    while (uint32_t(m_crossingSlots[i]) != entry)
        i = (i + 1) & mask;
    for (size_t j = (i + 1) & mask; m_crossingSlots[j] != kFreeSlot; j = (j + 1) & mask) {
        const size_t home = PointKeyHash{}(m_crossingEdges[uint32_t(m_crossingSlots[j])].key) & mask;
        // The slot at j may fill the hole at i when its home does not lie in (i, j].
        if (((j - home) & mask) >= ((j - i) & mask)) {
            m_crossingSlots[i] = m_crossingSlots[j];
            i = j;
        }
    }
    m_crossingSlots[i] = kFreeSlot;
    EdgesAtCrossing& e = m_crossingEdges[entry];
    if (e.more != EdgesAtCrossing::kNoMore)
        std::vector<uint32_t>().swap(m_moreEdges[e.more]);
    e = EdgesAtCrossing{};
    m_freeCrossings.push_back(entry);
}

void M2dFieldContourFiller::AddEdgeAtCrossing(EdgesAtCrossing& at, uint32_t e)
{
    const uint32_t held = std::min<uint32_t>(at.count, EdgesAtCrossing::kInline);
    if (std::find(at.first, at.first + held, e) != at.first + held)
        return;
    if (at.count < EdgesAtCrossing::kInline) {
        at.first[at.count++] = e;
        return;
    }
    if (at.more == EdgesAtCrossing::kNoMore) {
        at.more = uint32_t(m_moreEdges.size());
        m_moreEdges.emplace_back();
    }
    std::vector<uint32_t>& more = m_moreEdges[at.more];
    if (std::find(more.begin(), more.end(), e) != more.end())
        return;
    more.push_back(e);
    ++at.count;
}

uint32_t M2dFieldContourFiller::ExpectedUsesOfPoint(uint32_t point)
{
    if (point >= m_field.GetPointCount())
        return NEVER;
    if (m_edgesAtPoint.size() < m_field.GetPointCount())
        m_edgesAtPoint.resize(m_field.GetPointCount(), 0);
    uint32_t& n = m_edgesAtPoint[point];
    if (n == 0) {
        // Every edge appears once or twice round the fan: sorted, the distinct ones are
        // counted without a search per edge, which grew with the square of a wide fan.
        std::vector<uint32_t>& edges = m_fanEdges;
        edges.clear();
        for (const uint32_t t : m_field.Point(point).triangles) {
            const M2dFieldTriangle& T = m_field.Triangle(t);
            for (int k = 0; k < 3; ++k)
                if (T.corners[k] == point)
                    for (const uint32_t e : {m_field.TriangleEdge(t, k), m_field.TriangleEdge(t, (k + 2) % 3)})
                        if (e != M2dField::NONE)
                            edges.push_back(e);
        }
        std::sort(edges.begin(), edges.end());
        const auto distinct = std::unique(edges.begin(), edges.end()) - edges.begin();
        n = distinct == 0 ? NEVER : uint32_t(distinct);
    }
    return n;
}

uint32_t M2dFieldContourFiller::ExpectedUses(const M2dFieldPosition& p, const M2dFieldPointValue& v,
                                             uint32_t* crossing)
{
    if (crossing)
        *crossing = kNoCrossing;
    if (p.IsEnd())
        return ExpectedUsesOfPoint(PositionEndPoint(m_field, p));
    if (!p.IsCrossing() || !p.crossing)
        return NEVER;
    const EdgesAtCrossing* at = CrossingSlot({v.x, v.y, v.w}, false);
    if (at && crossing)
        *crossing = uint32_t(at - m_crossingEdges.data());
    return at ? 2 * at->count : NEVER;
}

void M2dFieldContourFiller::PiecePoints(TargetWriter& w, const M2dFieldPointValue corners[3],
                                        const uint32_t expected[3], uint32_t pts[3])
{
    for (int k = 0; k < 3; ++k) {
        pts[k] = w.target.FindOrAddPointValue(corners[k]);
        if (m_handOver) {
            const Use u{pts[k], expected[k]};
            if (std::find(w.pieceUses.begin(), w.pieceUses.end(), u) == w.pieceUses.end())
                w.pieceUses.push_back(u);
        }
    }
}

void M2dFieldContourFiller::AddLayerTo(M2dField* target, const M2dFieldPointValue corners[3],
                                       const uint32_t expected[3], const M2dFieldZData& z)
{
    if (target)
        WriteLayers(target, corners, expected, &z, 1);
}

void M2dFieldContourFiller::WriteLayers(M2dField* target, const M2dFieldPointValue corners[3],
                                        const uint32_t expected[3], const M2dFieldZData* layers, uint32_t count)
{
    if (!target || count == 0)
        return;
    TargetWriter& w = WriterOf(*target);
    if (!m_writeBehind) {
        WriteLayersNow(w, corners, expected, layers, count);
        return;
    }
    Write& write = w.filling.writes.emplace_back();
    std::copy(corners, corners + 3, write.corners);
    std::copy(expected, expected + 3, write.expected);
    write.count = count;
    w.filling.layers.insert(w.filling.layers.end(), layers, layers + count);
    if (w.filling.Full())
        HandOverBatch(w);
}

void M2dFieldContourFiller::WriteLayersNow(TargetWriter& w, const M2dFieldPointValue corners[3],
                                           const uint32_t expected[3], const M2dFieldZData* layers, uint32_t count)
{
    uint32_t pts[3];
    PiecePoints(w, corners, expected, pts);
    const uint32_t t = AddRecordOver(w.target, pts, layers[0].z, layers[0]);
    if (t != M2dField::NONE)
        for (uint32_t i = 1; i < count; ++i)
            w.target.InsertRecord(t, pts, layers[i]);
}

void M2dFieldContourFiller::PieceTargets::Add(M2dField* target, const M2dFieldZData& z)
{
    if (!target)
        return;
    int i = 0;
    while (i < m_count && m_targets[i] != target)
        ++i;
    if (i == m_count) {
        if (m_count == int(std::size(m_targets))) {
            m_filler.AddLayerTo(target, m_corners, m_expected, z);
            return;
        }
        m_targets[m_count++] = target;
        m_filler.m_targetLayers[i].clear();
    }
    m_filler.m_targetLayers[i].push_back(z);
}

void M2dFieldContourFiller::PieceTargets::Write()
{
    for (int i = 0; i < m_count; ++i) {
        const std::vector<M2dFieldZData>& layers = m_filler.m_targetLayers[i];
        m_filler.WriteLayers(m_targets[i], m_corners, m_expected, layers.data(), uint32_t(layers.size()));
    }
    m_count = 0;
}

M2dFieldContourFiller::TargetWriter::TargetWriter(M2dField& f) : target(f) {}

M2dFieldContourFiller::TargetWriter::~TargetWriter() = default;

M2dFieldContourFiller::TargetWriter& M2dFieldContourFiller::WriterOf(M2dField& target)
{
    for (const auto& w : m_writers)
        if (&w->target == &target)
            return *w;
    m_writers.push_back(std::make_unique<TargetWriter>(target));
    return *m_writers.back();
}

void M2dFieldContourFiller::EndPiece()
{
    // Each target counts its own points and drops its own: the targets' order does not
    // matter, only each target's own order of writes.
    for (const auto& w : m_writers) {
        if (!m_writeBehind) {
            EndPieceNow(*w);
            continue;
        }
        w->filling.writes.push_back(Write{{}, {}, 0});
        if (w->filling.Full())
            HandOverBatch(*w);
    }
}

void M2dFieldContourFiller::EndPieceNow(TargetWriter& w)
{
    for (const Use& u : w.pieceUses) {
        w.counting = true;
        if (w.count.size() <= u.point) {
            // The lists follow the target's points, which come a few at a time: grown by
            // doubling they stood up to twice the points' count, beside points that take
            // their room block by block.
            const size_t points = w.target.GetPointCount();
            if (w.count.capacity() < points) {
                const size_t room = points + points / 8 + 1024;
                w.count.reserve(room);
                w.expected.reserve(room);
            }
            w.count.resize(points, 0);
            w.expected.resize(points, 0);
        }
        // A point that two places of the divided field round to cannot be told complete:
        // the reduction after the division takes it.
        uint32_t& want = w.expected[u.point];
        if (want == 0)
            want = u.expected;
        else if (want != u.expected)
            want = NEVER;
        if (++w.count[u.point] == want)
            HandOver(w, u.point);
    }
    w.pieceUses.clear();
    if (w.counting && w.target.GetPointCount() >= w.dropAt)
        DropHandedOverPoints(w);
}

void M2dFieldContourFiller::DropHandedOverPoints(TargetWriter& t)
{
    // A point handed over has had every use the division expected of it, so no later
    // piece comes back to it; the reduction mostly leaves it without triangles. On a part
    // of many layers (a threaded rod) such points were nearly all of a half-field's and
    // of the undercut field's, and their list, index and counts the division's largest
    // share of memory. Dropped when the count has doubled since the last time, the scan
    // costs a constant per point made. Dropped more often (at a quarter more), they left
    // the result meshes different: when they go is part of the result.
    constexpr size_t kFewest = 1024;
    // Made for each drop, not kept: the drops come when the points have doubled, and a
    // number for every point held through the pass stood beside them at its peak.
    std::vector<uint32_t> newNumber;
    const auto handedOver = [&t](uint32_t p) {
        return p < t.count.size() && t.expected[p] != 0 && t.expected[p] != NEVER && t.count[p] >= t.expected[p];
    };
    if (t.target.DropUnusedPoints(handedOver, newNumber)) {
        // In place: the points kept are numbered in their old order, so a new number is
        // never above the old one. The lists end with the last point they counted (those
        // after it count nothing yet) and keep their room for the points still to come.
        size_t counted = 0;
        for (size_t p = 0; p < t.count.size(); ++p)
            if (const uint32_t n = newNumber[p]; n != M2dField::NONE) {
                t.count[n] = t.count[p];
                t.expected[n] = t.expected[p];
                counted = size_t(n) + 1;
            }
        t.count.resize(counted);
        t.expected.resize(counted);
        // The room of the count before the drop would stand idle until the points have
        // grown back to it.
        t.count.shrink_to_fit();
        t.expected.shrink_to_fit();
    }
    t.dropAt = std::max(kFewest, 2 * size_t(t.target.GetPointCount()));
}

void M2dFieldContourFiller::HandOver(TargetWriter& w, uint32_t point)
{
    if (!w.reducer) {
        w.reducer = std::make_unique<M2dFieldReducer>(w.target);
        w.reducer->SetMergeStraightBorders(m_straightBorders);
    }
    if (w.target.GetKind() == FIELD_KIND_UNDERCUT)
        w.reducer->ProcessMode2(point);
    else
        w.reducer->TryRemoveMode1(point);
    ++w.handedOver;
}

void M2dFieldContourFiller::FillContour(MtlDividedContour& contour)
{
    m_source = &contour;
    m_pieceLayers.Reset();
    m_contour.DeleteAllPoints();
    const MtlDividedPoint* p = contour.head;
    for (uint32_t i = 0; i < contour.pointCount; ++i, p = MtlDividedContour::Next(p))
        m_contour.AddPoint({p, 0}, p->x, p->y);
    std::vector<const MtlDividedPoint*> triples;
    if (m_contour.pointCount > 2) {
        triples.reserve(3 * (m_contour.pointCount - 2));
        Triangulate(triples);
        ProcessTriangles(triples);
    }
    m_contour.DeleteAllPoints();
    m_pieceLayers.Reset(); // a later contour may sit at the same address
    contour.ResetContour();
    m_source = nullptr;
}

void M2dFieldContourFiller::Triangulate(std::vector<const MtlDividedPoint*>& triples)
{
    if (StripTriples(triples, true))
        return;
    // Gone once round without a corner the strip may cut: what is left runs along one
    // line or turns only at blocked nodes. The face is clipped by its geometry instead,
    // which never cuts a straight corner; a ring it cannot clip is stripped as it comes.
    if (m_source) {
        std::vector<const MtlDividedPoint*> clipped = ClippedTriples();
        if (!clipped.empty()) {
            triples = std::move(clipped);
            return;
        }
        triples.clear();
        const MtlDividedPoint* p = m_source->head;
        for (uint32_t i = 0; i < m_source->pointCount; ++i, p = MtlDividedContour::Next(p))
            m_contour.AddPoint({p, 0}, p->x, p->y);
    }
    StripTriples(triples, false);
}

bool M2dFieldContourFiller::StripTriples(std::vector<const MtlDividedPoint*>& triples, bool withArea)
{
    M2dFieldFillerContour& c = m_contour;
    M2dFieldFillerPoint* n = c.head;
    // A node's doubles are its place rounded, except at a field point off the whole units,
    // which is placed truncated: there the doubles cannot clear a turn.
    bool rounded = true;
    for (uint32_t i = 0; i < c.pointCount; ++i, n = M2dFieldFillerContour::Next(n)) {
        const M2dFieldCrossing* x = FillerCrossingOf(n);
        n->data.blocked = x && x->Edge() == x->OtherEdge();
        if (withArea && !x) {
            const uint32_t q = PositionEndPoint(m_field, n->data.source->data.position);
            rounded = rounded && q != M2dField::NONE && m_field.Point(q).Value().IsIntegral();
        }
    }
    const double reach = withArea && rounded ? contourtri::ReachOf(c.head, c.pointCount) : 0;
    // The strip cuts without looking, but a face's border runs straight through many of
    // its nodes (crossings along one edge, a field point on another's side): a piece cut
    // at such a node has no area, a fin of the layer once placed. Told on the places the
    // pieces get, from the doubles wherever their rounding cannot turn the sign (see
    // contourtri::SideOf); two corners on one place make a piece that is never placed.
    const auto flat = [&](const M2dFieldFillerPoint* a, const M2dFieldFillerPoint* b, const M2dFieldFillerPoint* d) {
        if (!withArea)
            return false;
        if (rounded) {
            const double t = (b->x - a->x) * (d->y - a->y) - (b->y - a->y) * (d->x - a->x);
            if (std::fabs(t) > 2e-14 * reach * reach)
                return false;
        }
        const M2dFieldPointValue u = PositionPoint(m_field, a->data.source->data.position),
                                 v = PositionPoint(m_field, b->data.source->data.position),
                                 w = PositionPoint(m_field, d->data.source->data.position);
        return !(u == v || v == w || u == w) && SideOfLine(u, v, w) == 0;
    };
    uint32_t k = 0;
    while (c.pointCount > 2) {
        M2dFieldFillerPoint* p = c.head;
        M2dFieldFillerPoint* q = M2dFieldFillerContour::Next(p);
        M2dFieldFillerPoint* r = M2dFieldFillerContour::Next(q);
        M2dFieldFillerPoint* s = M2dFieldFillerContour::Next(r);
        M2dFieldFillerPoint* o = M2dFieldFillerContour::Previous(p);
        bool cut = !FillerStripBlocked(q);
        if (cut && FillerStripBlocked(s) && FillerStripBlocked(o)) {
            const M2dFieldCrossing *xs = FillerCrossingOf(s), *xo = FillerCrossingOf(o);
            cut = !(xs && xo && xs->Edge() == xo->Edge());
        }
        cut = cut && !flat(p, q, r);
        if (cut || (k == c.pointCount && !flat(p, q, r))) {
            p->data.blocked = r->data.blocked = 0;
            triples.push_back(p->data.source);
            triples.push_back(q->data.source);
            triples.push_back(r->data.source);
            c.RemovePoint(q);
            c.head = r;
            k = 0;
        } else if (k == c.pointCount) {
            return false;
        } else {
            ++k;
            c.head = q;
        }
    }
    return true;
}

M2dFieldZList M2dFieldContourFiller::PieceLayers(const MtlDividedPoint* const corners[3]) const
{
    M2dFieldZList layers;
    if (!m_source)
        return layers;
    // Every piece of a contour lies under the same layers, and each node is a corner of
    // several pieces: the layers are listed once a contour, each height once a node.
    PieceLayerCache& c = m_pieceLayers;
    if (c.source != m_source) {
        c.Reset();
        c.source = m_source;
        for (const uint32_t t : m_source->Triangles()) {
            const M2dFieldTriangle& T = m_field.Triangle(t);
            for (uint32_t r = 0; r < T.zdata.size(); ++r) {
                c.layers.push_back(T.zdata[r]);
                c.from.emplace_back(t, r);
            }
        }
    }
    const size_t n = c.layers.size();
    uint32_t at[3];
    for (int k = 0; k < 3; ++k) {
        const auto [it, added] = c.heightsAt.try_emplace(corners[k], uint32_t(c.heights.size()));
        at[k] = it->second;
        if (added)
            for (size_t i = 0; i < n; ++i)
                c.heights.push_back(FieldHeightToPayload(
                    PositionHeight(m_field, c.from[i].first, corners[k]->data.position, c.from[i].second), true));
    }
    c.piece.assign(c.layers.begin(), c.layers.end());
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            c.piece[i].z[k] = c.heights[at[k] + i];
    layers.InsertAll(c.piece.data(), uint32_t(n));
    return layers;
}

void M2dFieldContourFiller::PieceLayerCache::Reset()
{
    source = nullptr;
    layers.clear();
    from.clear();
    heightsAt.clear();
    heights.clear();
}

void M2dFieldContourFiller::PlaceTriangle(uint32_t triangle)
{
    const M2dFieldTriangle& T = m_field.Triangle(triangle);
    const M2dFieldPointValue corners[3] = {m_field.Point(T.corners[0]).Value(), m_field.Point(T.corners[1]).Value(),
                                           m_field.Point(T.corners[2]).Value()};
    uint32_t expected[3] = {NEVER, NEVER, NEVER};
    if (m_handOver)
        for (int k = 0; k < 3; ++k)
            expected[k] = ExpectedUsesOfPoint(T.corners[k]);
    M2dFieldZList layers = T.zdata;
    // No side of the triangle crosses another's, so its face is under the same layers
    // all over: its own and those of the triangles it lies in, whose sides pass round it
    // and gather it into no face of theirs.
    if (m_nested) {
        const auto first = std::lower_bound(m_nested->begin(), m_nested->end(), std::pair{triangle, uint32_t(0)});
        for (auto it = first; it != m_nested->end() && it->first == triangle; ++it) {
            const M2dFieldTriangle& outer = m_field.Triangle(it->second);
            if (outer.IsRemoved())
                continue;
            for (uint32_t r = 0; r < outer.zdata.size(); ++r) {
                double plane[4];
                if (!ZRecordPlane(m_field, it->second, r, plane))
                    continue;
                M2dFieldZData z = outer.zdata[r];
                for (int k = 0; k < 3; ++k)
                    z.z[k] = FieldHeightToPayload(
                        (plane[3] - plane[0] * double(corners[k].X()) - plane[1] * double(corners[k].Y())) / plane[2],
                        true);
                layers.Insert(z);
            }
        }
    }
    PlaceLayers(layers, corners, expected);
    EndPiece();
}

void M2dFieldContourFiller::PlaceTriples(const std::vector<const MtlDividedPoint*>& strip)
{
    // A node is a corner of several pieces: its exact point (a division for a crossing)
    // and the pieces expected round it are worked out once.
    m_nodes.clear();
    auto node = [this](const MtlDividedPoint* p) -> Node& {
        const auto [it, added] = m_nodes.try_emplace(p);
        if (added) {
            it->second.value = PositionPoint(m_field, p->data.position);
            it->second.expected =
                m_handOver ? ExpectedUses(p->data.position, it->second.value, &it->second.crossing) : NEVER;
        }
        return it->second;
    };
    const auto value = [&node](const MtlDividedPoint* p) { return node(p).value; };
    // The strip cuts corners in ring order without looking at them, which fills a convex
    // face. A face inside a triangle left whole at a point of another layer is not always
    // convex: the point's star was complete when the triangle was spared, but a half pass
    // takes its surely hidden triangles from the root before dividing it, and where those
    // were the star's triangles on one side the face wraps round the point. A strip piece
    // cut there turns over and lies outside the face (a fold of the layer), so such a face
    // is clipped by its geometry instead.
    const std::vector<const MtlDividedPoint*>* pieces = &strip;
    std::vector<const MtlDividedPoint*> clipped;
    if (m_source && PiecesTurnBothWays(strip, value)) {
        clipped = ClippedTriples();
        if (!clipped.empty() && !PiecesTurnBothWays(clipped, value))
            pieces = &clipped;
    }
    const std::vector<const MtlDividedPoint*>& triples = *pieces;
    for (size_t i = 0; i + 2 < triples.size(); i += 3) {
        const MtlDividedPoint* const c[3] = {triples[i], triples[i + 1], triples[i + 2]};
        Node* n[3] = {&node(c[0]), &node(c[1]), &node(c[2])};
        const M2dFieldPointValue corners[3] = {n[0]->value, n[1]->value, n[2]->value};
        if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
            continue;
        for (Node* k : n)
            k->used = true;
        const uint32_t expected[3] = {n[0]->expected, n[1]->expected, n[2]->expected};
        PlaceLayers(PieceLayers(c), corners, expected);
    }
    // The contour is one piece round each crossing point it placed a corner on (two
    // nodes on one point count once, as the targets count their points).
    m_pieceCrossings.clear();
    for (const auto& [p, nd] : m_nodes)
        if (nd.used && nd.crossing != kNoCrossing)
            m_pieceCrossings.push_back(nd.crossing);
    std::sort(m_pieceCrossings.begin(), m_pieceCrossings.end());
    m_pieceCrossings.erase(std::unique(m_pieceCrossings.begin(), m_pieceCrossings.end()), m_pieceCrossings.end());
    for (const uint32_t e : m_pieceCrossings)
        SeenAtCrossing(e);
    m_nodes.clear();
    EndPiece();
}

std::vector<const MtlDividedPoint*> M2dFieldContourFiller::ClippedTriples()
{
    m_contour.DeleteAllPoints();
    const MtlDividedPoint* p = m_source->head;
    for (uint32_t i = 0; i < m_source->pointCount; ++i, p = MtlDividedContour::Next(p))
        m_contour.AddPoint({p, 0}, p->x, p->y);
    std::vector<M2dFieldFillerNode> out;
    contourtri::TriangulateContour(m_contour, out, ExactSourcePoints(m_field));
    m_contour.DeleteAllPoints();
    std::vector<const MtlDividedPoint*> triples;
    triples.reserve(out.size());
    for (const M2dFieldFillerNode& n : out)
        triples.push_back(n.source);
    return triples;
}

// ---- into the new-triangle list ----

void M2dFieldToNewTriangleListContourFiller::FillTriangle(uint32_t triangle)
{
    const M2dFieldTriangle& T = m_field.Triangle(triangle);
    const uint32_t a = T.corners[0], b = T.corners[1], c = T.corners[2];
    if (a == b || b == c || a == c)
        return;
    const M2dFieldZList records = T.zdata;
    const uint32_t t = m_field.AddNewTriangle(a, b, c);
    m_field.NewTriangles()[t].zdata = records;
}

void M2dFieldToNewTriangleListContourFiller::Triangulate(std::vector<const MtlDividedPoint*>& triples)
{
    std::vector<M2dFieldFillerNode> out;
    contourtri::TriangulateContour(m_contour, out, ExactSourcePoints(m_field));
    for (const M2dFieldFillerNode& n : out)
        triples.push_back(n.source);
}

void M2dFieldToNewTriangleListContourFiller::ProcessTriangles(const std::vector<const MtlDividedPoint*>& triples)
{
    for (size_t i = 0; i + 2 < triples.size(); i += 3) {
        const MtlDividedPoint* const corners[3] = {triples[i], triples[i + 1], triples[i + 2]};
        uint32_t pts[3];
        for (int k = 0; k < 3; ++k)
            pts[k] = m_doubleCorners ? m_field.AddPoint(corners[k]->x, corners[k]->y, 0, 0)
                                     : m_field.FindOrAddPointValue(PositionPoint(m_field, corners[k]->data.position));
        if (pts[0] == pts[1] || pts[1] == pts[2] || pts[0] == pts[2])
            continue;
        M2dFieldZList layers = PieceLayers(corners);
        const uint32_t t = m_field.AddNewTriangle(pts[0], pts[1], pts[2]);
        m_field.NewTriangles()[t].zdata = std::move(layers);
    }
}

// ---- into the side fields ----

M2dFieldSubFieldContourFiller::M2dFieldSubFieldContourFiller(M2dField& field, bool lower, bool upper, bool undercut)
    : M2dFieldContourFiller(field)
{
    m_lower = lower ? &field.EnsureChild(FIELD_KIND_LOWER) : nullptr;
    m_upper = upper ? &field.EnsureChild(FIELD_KIND_UPPER) : nullptr;
    m_undercut = undercut ? &field.EnsureChild(FIELD_KIND_UNDERCUT) : nullptr;
}

void M2dFieldSubFieldContourFiller::PlaceLayers(const M2dFieldZList& layers, const M2dFieldPointValue corners[3],
                                                const uint32_t expected[3])
{
    const uint32_t count = layers.size();
    const auto wholly = [&](uint32_t i) { return m_wholly && m_wholly->count(layers[i].source) > 0; };
    const uint32_t low = count > 0 && FillerPartFacing(layers[0]) < 0 && !wholly(0) ? 0 : count;
    const uint32_t high =
        count > 0 && FillerPartFacing(layers[count - 1]) > 0 && !wholly(count - 1) ? count - 1 : count;
    PieceTargets targets(*this, corners, expected);
    auto send = [&](M2dField* target, const M2dFieldZData& z) { targets.Add(target, z); };
    const bool gather = m_sets && m_hidden;
    long double area = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const M2dFieldZData& z = layers[i];
        if (z.IsPartRecord()) {
            if (i == low || i == high) {
                send(i == low ? m_lower : m_upper, z);
                if (gather && z.source)
                    m_visible.insert(z.source);
            } else {
                // The piece's area, the same for each of its hidden layers.
                if (area < 0) {
                    const long double ax = corners[0].X(), ay = corners[0].Y();
                    area = std::fabs((corners[1].X() - ax) * (corners[2].Y() - ay) -
                                     (corners[2].X() - ax) * (corners[1].Y() - ay)) /
                           2;
                }
                M2dField& root = m_field.Root();
                root.SetUndercutArea(root.GetUndercutArea() + double(area));
                send(m_undercut, z);
                if (m_hidden && z.source && m_hiddenSeen.insert(z.source).second)
                    m_hidden->push_back(z.source);
                if (gather && z.source) {
                    const auto [it, added] = m_hidersOf.try_emplace(z.source, uint32_t(m_hiders.size()));
                    if (added)
                        m_hiders.emplace_back(z.source, std::vector<void*>{});
                    std::vector<void*>& hiders = m_hiders[it->second].second;
                    for (const uint32_t k : {low, high})
                        if (k < count && layers[k].source &&
                            std::find(hiders.begin(), hiders.end(), layers[k].source) == hiders.end())
                            hiders.push_back(layers[k].source);
                }
            }
        } else {
            M2dFieldZData below = z, above = z;
            below.facing = 0;
            above.facing = 1;
            send(m_lower, below);
            send(m_upper, above);
        }
    }
    targets.Write();
}

void M2dFieldSubFieldContourFiller::CollectHiddenLayers()
{
    if (!m_sets)
        return;
    // In the order the hidden layers were met: the undercut pass takes the hiding layers in
    // this order, and an order of addresses made its field differ from run to run.
    for (auto& [hidden, hiders] : m_hiders) {
        if (!m_visible.count(hidden)) {
            m_sets->whollyHidden.insert(hidden);
            continue;
        }
        m_sets->hiding.insert(m_sets->hiding.end(), hiders.begin(), hiders.end());
    }
    m_hidersOf.clear();
    m_hiders.clear();
    m_visible.clear();
}

void M2dFieldSubFieldContourFiller::FillTriangle(uint32_t triangle)
{
    PlaceTriangle(triangle);
}

void M2dFieldSubFieldContourFiller::ProcessTriangles(const std::vector<const MtlDividedPoint*>& triples)
{
    PlaceTriples(triples);
}

// ---- into the drafted field ----

M2dFieldDraftFieldContourFiller::M2dFieldDraftFieldContourFiller(M2dField& field, bool keepLowest)
    : M2dFieldContourFiller(field),
      m_target(&field.EnsureChild(field.GetKind() == FIELD_KIND_UPPER ? FIELD_KIND_DRAFTED_UPPER
                                                                      : FIELD_KIND_DRAFTED_LOWER)),
      m_keepLowest(keepLowest)
{
}

void M2dFieldDraftFieldContourFiller::PlaceLayers(const M2dFieldZList& layers, const M2dFieldPointValue corners[3],
                                                  const uint32_t expected[3])
{
    if (!layers.empty())
        AddLayerTo(m_target, corners, expected, layers[m_keepLowest ? 0 : layers.size() - 1]);
}

void M2dFieldDraftFieldContourFiller::FillTriangle(uint32_t triangle)
{
    PlaceTriangle(triangle);
}

void M2dFieldDraftFieldContourFiller::ProcessTriangles(const std::vector<const MtlDividedPoint*>& triples)
{
    PlaceTriples(triples);
}
