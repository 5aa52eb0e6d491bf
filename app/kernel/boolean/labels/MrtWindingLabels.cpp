#include "kernel/boolean/labels/MrtWindingLabels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRational.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"

#include "kernel/boolean/sweep/MrtOperandThreads.h"

int MrtWindingLabels::s_threads = 0;
uint64_t MrtWindingLabels::s_regionTriangles = 0;

namespace {

// A neighbour entry nobody asked for: found on the spot.
MStlTriangle* const kUnknown = reinterpret_cast<MStlTriangle*>(alignof(MStlTriangle*));

// Below this many operand triangles in total the spreading walks triangle by triangle: the
// regions' set-up would cost more than it saves. Two spheres of a thousand triangles each
// already label about a third faster by regions.
constexpr uint64_t kRegionTriangles = 256;

// Operand triangles from which a ray without trees scans them on threads.
constexpr size_t kRayScanTriangles = 16384;

// The number of ranges a job of n items is cut into: a few a thread, so that a thread the
// system runs late holds up a short range, not its whole share.
size_t RangeCount(size_t n, int threads)
{
    return threads <= 1 ? 1 : std::max<size_t>(1, std::min(n, size_t(threads) * 4));
}

// Calls body(from, to, part) for the RangeCount(n, threads) consecutive ranges of [0, n).
template <class F>
void ForRanges(size_t n, int threads, F&& body)
{
    const size_t parts = RangeCount(n, threads);
    MrtRunParts(parts, threads, [&](size_t part, int) { body(n * part / parts, n * (part + 1) / parts, int(part)); });
}

// The same for bodies that do not care which range they get.
template <class F>
void ForSmallRanges(size_t n, int threads, F&& body)
{
    ForRanges(n, threads, [&](size_t from, size_t to, int) { body(from, to); });
}

// A range of one operand's list.
struct Stretch {
    unsigned operand;
    size_t from, to;
};

// Each operand's list cut into a few ranges a thread (one on one thread), in operand order:
// a thread the system runs late then holds up a short range, not a thread's share.
std::vector<Stretch> CutStretches(const std::vector<std::vector<MStlTriangle*>>& lists, int threads)
{
    std::vector<Stretch> stretches;
    for (unsigned i = 0; i < lists.size(); ++i) {
        const size_t n = lists[i].size();
        const size_t parts = n ? RangeCount(n, threads) : 0;
        for (size_t p = 0; p < parts; ++p)
            stretches.push_back({i, n * p / parts, n * (p + 1) / parts});
    }
    return stretches;
}

using Big = MrtLongIntegerPtr;

Big Int(int64_t v)
{
    return MrtLongInteger::FromInt64(v);
}

Big Mul(const MrtLongInteger& a, const MrtLongInteger& b)
{
    return MrtLongInteger::Product(a, b);
}

Big Sub(const MrtLongInteger& a, const MrtLongInteger& b)
{
    return MrtLongInteger::Difference(a, b);
}

Big Add(const MrtLongInteger& a, const MrtLongInteger& b)
{
    return MrtLongInteger::Sum(a, b);
}

// The exact coordinate n/d (d > 0) of a kernel point.
void ExactCoordinate(const MrtRationalStlPoint& p, int axis, Big& n, Big& d)
{
    if (p.IsInteger()) {
        n = Int(static_cast<const MrtRationalStlIntegerPoint&>(p).Get(axis));
        d = Int(1);
    } else {
        const auto& r = static_cast<const MrtRationalStlRationalPoint&>(p);
        n = MrtLongInteger::Clone(r.GetNumerator(axis));
        d = MrtLongInteger::Clone(r.GetDenominator());
    }
}

// sign(b - a) on one axis of two kernel points.
int CompareAxis(const MrtRationalStlPoint& a, const MrtRationalStlPoint& b, int axis)
{
    if (a.IsInteger() && b.IsInteger()) {
        const int32_t x = static_cast<const MrtRationalStlIntegerPoint&>(a).Get(axis);
        const int32_t y = static_cast<const MrtRationalStlIntegerPoint&>(b).Get(axis);
        return (y > x) - (y < x);
    }
    if (a.GetUpperBound(axis) < b.GetLowerBound(axis))
        return 1;
    if (b.GetUpperBound(axis) < a.GetLowerBound(axis))
        return -1;
    Big na, da, nb, db;
    ExactCoordinate(a, axis, na, da);
    ExactCoordinate(b, axis, nb, db);
    return Sub(*Mul(*nb, *da), *Mul(*na, *db))->sign;
}

// Empties each container and gives its memory back.
template <class... C>
void ReleaseAll(C&... c)
{
    (C().swap(c), ...);
}

int SignOf(__int128 v)
{
    return (v > 0) - (v < 0);
}

} // namespace

MrtWindingLabels::MrtWindingLabels(MrtOperatorBoolean& op) : m_op(op) {}

MrtWindingLabels::~MrtWindingLabels() = default;

// ---- element bytes ----

int8_t MrtWindingLabels::GetLabel(MrtElement e) const
{
    if (!e.mesh)
        return e.Piece()->winding;
    const MStlTriangle& t = *e.Mesh();
    if (const uint32_t r = RegionOf(t); r != kNoRegion)
        return m_regionLabel[r];
    return int8_t(m_op.GetWindingMask(MrtOperatorBoolean::OperandOf(t))->GetInfo(t));
}

void MrtWindingLabels::SetLabel(MrtElement e, int8_t label)
{
    if (!e.mesh) {
        e.Piece()->winding = label;
        return;
    }
    const MStlTriangle& t = *e.Mesh();
    if (const uint32_t r = RegionOf(t); r != kNoRegion) {
        m_regionLabel[r] = label;
        return;
    }
    m_op.GetWindingMask(MrtOperatorBoolean::OperandOf(t))->SetInfo(t, uint8_t(label));
}

bool MrtWindingLabels::IsWaiting(MrtElement e) const
{
    if (!e.mesh)
        return (e.Piece()->flags & MRT_PIECE_WAITING) != 0;
    if (const uint32_t r = RegionOf(*e.Mesh()); r != kNoRegion)
        return m_regionWaiting[r] != 0;
    return (m_op.GetTriangleFlags(*e.Mesh()) & MRT_TRI_WAITING) != 0;
}

void MrtWindingLabels::SetWaiting(MrtElement e, bool waiting)
{
    if (!e.mesh) {
        uint8_t& f = e.Piece()->flags;
        f = uint8_t(waiting ? f | MRT_PIECE_WAITING : f & ~MRT_PIECE_WAITING);
        return;
    }
    if (const uint32_t r = RegionOf(*e.Mesh()); r != kNoRegion) {
        m_regionWaiting[r] = waiting ? 1 : 0;
        return;
    }
    const uint8_t f = m_op.GetTriangleFlags(*e.Mesh());
    m_op.SetTriangleFlags(*e.Mesh(), uint8_t(waiting ? f | MRT_TRI_WAITING : f & ~MRT_TRI_WAITING));
}

bool MrtWindingLabels::IsFixed(MrtElement e) const
{
    const MStlTriangle* t = e.mesh ? e.Mesh() : e.Piece()->source;
    return t && (m_op.GetTriangleFlags(*t) & MRT_TRI_FIXED) != 0;
}

bool MrtWindingLabels::IsReplaced(const MStlTriangle& t) const
{
    return (m_op.GetTriangleFlags(t) & MRT_TRI_REPLACED) != 0;
}

uint8_t MrtWindingLabels::GetGroup(const MStlTriangle& t) const
{
    return m_op.GetLabelMask(MrtOperatorBoolean::OperandOf(t))->GetInfo(t);
}

int MrtWindingLabels::GetWeight(const MStlTriangle& t) const
{
    const MrtTriangleWeightMask* w = m_op.GetOperandSet()->GetOperand(MrtOperatorBoolean::OperandOf(t)).weights;
    return w ? int(w->GetInfo(t)) : 1;
}

const MrtRationalStlPoint* MrtWindingLabels::GetVertex(MrtElement e, int i) const
{
    if (!e.mesh)
        return e.Piece()->vertices[i];
    const MStlPoint& p = *e.Mesh()->points[i];
    return m_op.GetPointMask(p.state)->GetInfo(p);
}

int MrtWindingLabels::FindVertexIndex(MrtElement e, const MrtRationalStlPoint* p) const
{
    if (e.mesh) {
        // A mesh corner is at p exactly when it is one of p's mesh points: no mask lookups.
        if (!p->IsInteger())
            return -1;
        const auto* ip = static_cast<const MrtRationalStlIntegerPoint*>(p);
        const MStlTriangle& t = *e.Mesh();
        for (int i = 0; i < 3; ++i) {
            for (unsigned k = 0; k < ip->GetMeshPointCount(); ++k) {
                if (t.points[i] == ip->GetMeshPoint(k))
                    return i;
            }
        }
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        if (GetVertex(e, i) == p)
            return i;
    }
    return -1;
}

template <class F>
void MrtWindingLabels::ForEachOwner(const MrtRationalStlPoint* p, const MrtRationalStlPoint* q, F&& visit) const
{
    if (p->IsInteger() && q->IsInteger()) {
        const auto* ip = static_cast<const MrtRationalStlIntegerPoint*>(p);
        for (unsigned k = 0; k < ip->GetMeshPointCount(); ++k) {
            const MStlPoint* mp = ip->GetMeshPoint(k);
            for (uint32_t f = 0; f < mp->fanCount; ++f) {
                MStlTriangle* t = mp->fan[f];
                if (!IsTaking(*t, mp->state))
                    continue;
                visit(MrtElement{t, true});
            }
        }
    }
    for (auto* e = p->GetIncidentPieces().GetHead(); e; e = e->next)
        visit(MrtElement{e->value, false});
}

inline bool MrtWindingLabels::IsTaking(const MStlTriangle& t, unsigned operand) const
{
    return m_op.GetLabelMask(operand)->GetInfo(t) != 0 && !(m_op.GetFlagMask(operand)->GetInfo(t) & MRT_TRI_REPLACED);
}

inline bool MrtWindingLabels::IsPlain(const MStlPoint& p) const
{
    if (p.state >= m_plain.size())
        return false;
    const std::vector<uint64_t>& bits = m_plain[p.state];
    return (p.index >> 6) < bits.size() && ((bits[p.index >> 6] >> (p.index & 63)) & 1) != 0;
}

void MrtWindingLabels::MarkPlainPoints()
{
    // Every operand point has its exact point from the merge: all are plain but those the
    // merge shared between operands and the corners of pieces.
    const unsigned n = m_op.GetOperandCount();
    m_plain.assign(n, {});
    for (unsigned i = 0; i < n; ++i) {
        if (const MrtPointMask* mask = m_op.GetPointMask(i))
            m_plain[i].assign((size_t(mask->GetCount()) + 63) / 64, ~uint64_t(0));
    }
    auto clear = [this](const MrtRationalStlPoint* p) {
        if (!p->IsInteger())
            return;
        const auto* ip = static_cast<const MrtRationalStlIntegerPoint*>(p);
        for (unsigned k = 0; k < ip->GetMeshPointCount(); ++k) {
            const MStlPoint* mp = ip->GetMeshPoint(k);
            if (mp->state < m_plain.size() && (mp->index >> 6) < m_plain[mp->state].size())
                m_plain[mp->state][mp->index >> 6] &= ~(uint64_t(1) << (mp->index & 63));
        }
    };
    for (const MrtRationalStlIntegerPoint* p : m_op.GetSharedPoints())
        clear(p);
    for (auto* e = m_op.GetExactMesh()->GetPieces().GetHead(); e; e = e->next) {
        for (const MrtRationalStlPoint* v : e->value.vertices)
            clear(v);
    }
}

MrtElement MrtWindingLabels::FindEdgeNeighbour(MrtElement e, int edge) const
{
    // Another mesh triangle at the edge; false once it is the second (more than two meet).
    MStlTriangle* found = nullptr;
    auto take = [this, &found](MStlTriangle* n, unsigned operand) {
        if (!IsTaking(*n, operand))
            return true;
        if (found)
            return false;
        found = n;
        return true;
    };
    if (e.mesh) {
        // Where the edge's first end stands for its own mesh point only and no piece touches
        // it, the triangles at the edge are the triangles of that mesh with both ends.
        const MStlTriangle& t = *e.Mesh();
        const MStlPoint* a = t.points[edge];
        const MStlPoint* b = t.points[(edge + 1) % 3];
        if (IsPlain(*a)) {
            if (b->fanCount < a->fanCount)
                std::swap(a, b);
            for (uint32_t f = 0; f < a->fanCount; ++f) {
                MStlTriangle* n = a->fan[f];
                if (n == &t || (n->points[0] != b && n->points[1] != b && n->points[2] != b))
                    continue;
                if (!take(n, a->state))
                    return {};
            }
            return found ? MrtElement{found, true} : MrtElement{};
        }
    }
    const MrtRationalStlPoint* p = GetVertex(e, edge);
    const MrtRationalStlPoint* q = GetVertex(e, (edge + 1) % 3);
    if (!p->IsInteger() || !q->IsInteger())
        return {};
    // Any piece at the edge needs the ring.
    for (auto* n = p->GetIncidentPieces().GetHead(); n; n = n->next) {
        if (FindVertexIndex({n->value, false}, q) >= 0)
            return {};
    }
    // The triangles at the edge are the same seen from either end: walk the smaller fans.
    const auto* ip = static_cast<const MrtRationalStlIntegerPoint*>(p);
    const auto* iq = static_cast<const MrtRationalStlIntegerPoint*>(q);
    auto fans = [](const MrtRationalStlIntegerPoint* x) {
        uint64_t n = 0;
        for (unsigned k = 0; k < x->GetMeshPointCount(); ++k)
            n += x->GetMeshPoint(k)->fanCount;
        return n;
    };
    if (fans(iq) < fans(ip))
        std::swap(ip, iq);
    for (unsigned k = 0; k < ip->GetMeshPointCount(); ++k) {
        const MStlPoint* mp = ip->GetMeshPoint(k);
        for (uint32_t f = 0; f < mp->fanCount; ++f) {
            MStlTriangle* t = mp->fan[f];
            // The cheap corner test first: most of a fan does not reach the other end.
            if (t == e.triangle || FindVertexIndex({t, true}, iq) < 0)
                continue;
            if (!take(t, mp->state))
                return {};
        }
    }
    return found ? MrtElement{found, true} : MrtElement{};
}

// ---- classification ----

void MrtWindingLabels::Reset()
{
    MarkPlainPoints();
    for (auto* e = m_op.GetExactMesh()->GetPieces().GetHead(); e; e = e->next) {
        e->value.flags |= MRT_PIECE_WAITING;
        e->value.winding = kMrtUnlabelled;
    }
    // The walk keeps the triangles of a group, which Classify walks again; the bytes of
    // each are its own, so they are written on threads.
    const unsigned count = m_op.GetOperandCount();
    m_grouped.assign(count, {});
    // Each operand's walk reads and writes only its own triangles and bytes.
    uint64_t total = 0;
    for (unsigned i = 0; i < count; ++i)
        total += m_op.GetOperandMesh(i)->CountTriangles();
    const int operandThreads = total < kMrtTrianglesForOperandThreads ? 1 : m_op.GetThreadCount();
    MrtForEachOperand(count, operandThreads, [&](size_t i) {
        // The operand's own masks: asking a triangle for its operand reads its first corner,
        // a wait on memory for every triangle.
        std::vector<MStlTriangle*>& grouped = m_grouped[i];
        grouped.reserve(m_op.GetOperandMesh(i)->CountTriangles());
        const MrtTriangleByteMask* groups = m_op.GetLabelMask(i);
        MStlTriangleCursor cursor(m_op.GetOperandMesh(i));
        while (MStlTriangle* t = cursor.Take()) {
            if (groups->GetInfo(*t) != 0)
                grouped.push_back(t);
        }
        MrtTriangleByteMask* winding = m_op.GetWindingMask(i);
        MrtTriangleByteMask* flags = m_op.GetFlagMask(i);
        const int threads = std::max(1, s_threads > 0 ? s_threads : std::min(m_op.GetThreadCount(), int(grouped.size() / 16384)));
        ForSmallRanges(grouped.size(), threads, [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) {
                const MStlTriangle& t = *grouped[k];
                winding->SetInfo(t, uint8_t(kMrtUnlabelled));
                flags->SetInfo(t, uint8_t(flags->GetInfo(t) | MRT_TRI_WAITING));
            }
        });
    });
    m_groupedByReset = true;
}

bool MrtWindingLabels::FindAllMeshNeighbours()
{
    const unsigned count = m_op.GetOperandCount();
    m_across.assign(count, {});
    m_taking.assign(count, {});
    // Reset's lists stand while nothing between changes the groups (the run calls the two
    // one after the other); without them the operands are walked here.
    const bool kept = m_groupedByReset && m_grouped.size() == count;
    m_groupedByReset = false;
    if (!kept)
        m_grouped.assign(count, {});
    for (unsigned i = 0; kept && i < count; ++i) {
        const MrtTriangleByteMask* flags = m_op.GetFlagMask(i);
        m_taking[i].reserve(m_grouped[i].size());
        for (MStlTriangle* t : m_grouped[i]) {
            if (!(flags->GetInfo(*t) & MRT_TRI_REPLACED))
                m_taking[i].push_back(t);
        }
    }
    // Whether regions are used depends on the size alone, never on the thread count, so that
    // every thread count labels alike.
    uint64_t total = 0;
    for (unsigned i = 0; i < count; ++i)
        total += m_op.GetOperandMesh(i)->CountTriangles();
    const bool regions = total >= (s_regionTriangles ? s_regionTriangles : kRegionTriangles);
    constexpr size_t kPart = 512;
    std::vector<Stretch> parts;
    int jobThreads = 1;
    for (unsigned i = 0; i < count; ++i) {
        // Without regions the table only moves the searches onto threads: with one, they
        // stay where the spreading asks (no table to fill and read back).
        const int triangles = int(std::min<uint32_t>(m_op.GetOperandMesh(i)->CountTriangles(), INT32_MAX));
        int threads = s_threads > 0 ? s_threads : std::min(m_op.GetThreadCount(), triangles / 4096);
        if (threads <= 1) {
            if (!regions)
                continue;
            threads = 1;
        }
        std::vector<MStlTriangle*>& asked = m_taking[i];
        if (!kept) {
            MStlTriangleCursor cursor(m_op.GetOperandMesh(i));
            std::vector<MStlTriangle*>& grouped = m_grouped[i];
            while (MStlTriangle* t = cursor.Take()) {
                if (GetGroup(*t) == 0)
                    continue;
                grouped.push_back(t);
                if (!IsReplaced(*t))
                    asked.push_back(t);
            }
        }
        uint32_t top = 0;
        for (const MStlTriangle* t : asked)
            top = std::max(top, t->index + 1);
        std::vector<MStlTriangle*>& across = m_across[i];
        across.assign(size_t(top) * 3, kUnknown);
        // A triangle's three searches are a few fan walks: threads pay off from thousands.
        jobThreads = std::max(jobThreads, std::min(threads, std::max(1, int(asked.size() / 4096))));
        for (size_t from = 0; from < asked.size(); from += kPart)
            parts.push_back({i, from, std::min(asked.size(), from + kPart)});
    }
    // Every operand's searches are one job, in short parts; the calling thread looks for a
    // cancel every few parts, so it is seen within milliseconds even on one thread.
    std::atomic<bool> stop{false};
    size_t callerParts = 0;
    // On one thread an answer between two plain points is written for the neighbour too:
    // its own search would find the same triangle, so it is spared. On several, each
    // triangle writes only its own answers.
    const bool mirror = jobThreads == 1;
    MrtRunParts(parts.size(), jobThreads, [&](size_t part, int slot) {
        if (slot == 0 && ++callerParts % 32 == 0 && m_op.IsCancelled())
            stop.store(true, std::memory_order_relaxed);
        if (stop.load(std::memory_order_relaxed))
            return;
        const Stretch& stretch = parts[part];
        const std::vector<MStlTriangle*>& asked = m_taking[stretch.operand];
        std::vector<MStlTriangle*>& across = m_across[stretch.operand];
        for (size_t k = stretch.from; k < stretch.to; ++k) {
            MStlTriangle* t = asked[k];
            for (int edge = 0; edge < 3; ++edge) {
                MStlTriangle*& answer = across[size_t(t->index) * 3 + size_t(edge)];
                if (mirror && answer != kUnknown)
                    continue;
                answer = static_cast<MStlTriangle*>(FindEdgeNeighbour({t, true}, edge).triangle);
                if (mirror && answer)
                    MirrorAnswer(*t, edge, *answer, across);
            }
        }
    });
    if (m_op.IsCancelled())
        return false;
    if (!regions)
        return true;
    if (!FindRegions())
        return false;
    FindPieceRegions();
    return !m_op.IsCancelled();
}

void MrtWindingLabels::MirrorAnswer(MStlTriangle& t, int edge, const MStlTriangle& n,
                                    std::vector<MStlTriangle*>& across) const
{
    // Between two plain points the triangles at the edge are those of one mesh with both
    // ends, the same set seen from t or n: with n the only other one taking part, t is n's
    // only other one. A triangle with a repeated corner is left to its own search.
    const MStlPoint* a = t.points[edge];
    const MStlPoint* b = t.points[(edge + 1) % 3];
    if (!IsPlain(*a) || !IsPlain(*b))
        return;
    if (n.points[0] == n.points[1] || n.points[1] == n.points[2] || n.points[2] == n.points[0])
        return;
    for (int e = 0; e < 3; ++e) {
        const MStlPoint* x = n.points[e];
        const MStlPoint* y = n.points[(e + 1) % 3];
        if ((x == a && y == b) || (x == b && y == a)) {
            const size_t at = size_t(n.index) * 3 + size_t(e);
            if (at < across.size())
                across[at] = &t;
            return;
        }
    }
}

bool MrtWindingLabels::FindRegions()
{
    const unsigned count = m_op.GetOperandCount();
    std::vector<uint32_t> first(count + 1, 0);
    for (unsigned i = 0; i < count; ++i) {
        const uint64_t next = uint64_t(first[i]) + m_across[i].size() / 3;
        if (next >= kNoRegion)
            return true; // too many to name: triangle by triangle
        first[i + 1] = uint32_t(next);
    }
    const uint32_t slots = first[count];
    const int threads = std::max(1, s_threads > 0 ? s_threads : std::min(m_op.GetThreadCount(), int(slots / 16384)));
    // The slot of a neighbour that takes part and has its own answers; kNoRegion else (the
    // spreading then crosses to it as to any other triangle).
    auto slotOf = [&](const MStlTriangle& n) {
        const unsigned o = MrtOperatorBoolean::OperandOf(n);
        if (o >= count || n.index >= first[o + 1] - first[o] || m_across[o][size_t(n.index) * 3] == kUnknown)
            return kNoRegion;
        return first[o] + n.index;
    };
    // The same for the neighbour n of triangle t (of operand i) across edge `edge`. One that
    // shares the edge's mesh point is of t's mesh and, taking part, had its own answers
    // found with t's: no read of its corner or of its answers.
    auto slotAcross = [&](const MStlTriangle& t, int edge, const MStlTriangle& n, unsigned i) {
        const MStlPoint* a = t.points[edge];
        if (n.points[0] == a || n.points[1] == a || n.points[2] == a)
            return n.index < first[i + 1] - first[i] ? first[i] + n.index : kNoRegion;
        return slotOf(n);
    };
    // Every operand's taking triangles in stretches, a few a thread, and each step below one
    // job over the stretches of all operands: here a job's start and the wait for its last
    // part cost more than the walks, so the jobs are few and their parts short.
    const std::vector<Stretch> stretches = CutStretches(m_taking, threads);
    const size_t fills = RangeCount(slots, threads);
    // Union-find without locks: a root only ever joins a smaller root, so each region ends
    // named by its smallest slot whatever order the threads join in.
    std::unique_ptr<std::atomic<uint32_t>[]> parent(new std::atomic<uint32_t>[slots]);
    // Which stretch holds each slot: each stretch first joins the edges inside it alone,
    // writing only its own slots, and leaves the edges to other stretches for a shared pass
    // (the halving writes of a shared pass land on slots that other threads read).
    std::unique_ptr<uint16_t[]> owner(new uint16_t[slots]);
    const bool local = stretches.size() < UINT16_MAX;
    MrtRunParts(fills + stretches.size(), threads, [&](size_t part, int) {
        if (part < fills) {
            for (size_t s = slots * part / fills; s < slots * (part + 1) / fills; ++s)
                parent[s].store(uint32_t(s), std::memory_order_relaxed);
            return;
        }
        const Stretch& stretch = stretches[part - fills];
        if (!local)
            return;
        const uint32_t base = first[stretch.operand];
        const std::vector<MStlTriangle*>& taking = m_taking[stretch.operand];
        for (size_t k = stretch.from; k < stretch.to; ++k)
            owner[base + taking[k]->index] = uint16_t(part - fills);
    });
    auto findLocal = [&parent](uint32_t x) {
        for (;;) {
            const uint32_t p = parent[x].load(std::memory_order_relaxed);
            if (p == x)
                return x;
            const uint32_t g = parent[p].load(std::memory_order_relaxed);
            parent[x].store(g, std::memory_order_relaxed);
            x = g;
        }
    };
    auto find = [&parent](uint32_t x) {
        for (;;) {
            uint32_t p = parent[x].load(std::memory_order_relaxed);
            if (p == x)
                return x;
            const uint32_t g = parent[p].load(std::memory_order_relaxed);
            // Halving: x skips to its grandparent, which is in its region too.
            if (g != p)
                parent[x].compare_exchange_weak(p, g, std::memory_order_relaxed);
            x = g;
        }
    };
    auto unite = [&](uint32_t a, uint32_t b) {
        for (;;) {
            a = find(a);
            b = find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            uint32_t expected = a;
            if (parent[a].compare_exchange_strong(expected, b, std::memory_order_relaxed))
                return;
        }
    };
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> shared(stretches.size());
    MrtRunParts(stretches.size(), threads, [&](size_t part, int) {
        const Stretch& stretch = stretches[part];
        const unsigned i = stretch.operand;
        const std::vector<MStlTriangle*>& taking = m_taking[i];
        const std::vector<MStlTriangle*>& across = m_across[i];
        std::vector<std::pair<uint32_t, uint32_t>>& later = shared[part];
        const uint16_t me = uint16_t(part);
        for (size_t k = stretch.from; k < stretch.to; ++k) {
            const MStlTriangle* t = taking[k];
            for (int edge = 0; edge < 3; ++edge) {
                const MStlTriangle* n = across[size_t(t->index) * 3 + size_t(edge)];
                if (!n)
                    continue;
                const uint32_t s = slotAcross(*t, edge, *n, i);
                if (s == kNoRegion)
                    continue;
                if (!local || owner[s] != me) {
                    later.emplace_back(first[i] + t->index, s);
                    continue;
                }
                const uint32_t a = findLocal(first[i] + t->index), b = findLocal(s);
                if (a != b)
                    parent[std::max(a, b)].store(std::min(a, b), std::memory_order_relaxed);
            }
        }
    });
    MrtRunParts(shared.size(), threads, [&](size_t part, int) {
        for (const auto& [a, b] : shared[part])
            unite(a, b);
    });
    if (m_op.IsCancelled())
        return false;
    // Every join is done: the roots are read without writes, so no thread writes a line
    // that another reads.
    auto root = [&parent](uint32_t x) {
        for (uint32_t p; (p = parent[x].load(std::memory_order_relaxed)) != x;)
            x = p;
        return x;
    };
    // Each slot's region; each region starts with its first triangle's bytes (all alike after
    // Reset); the rim edges, in operand then cursor order.
    m_region.assign(slots, kNoRegion);
    m_regionLabel.assign(slots, kMrtUnlabelled);
    m_regionWaiting.assign(slots, 0);
    std::vector<std::vector<Rim>> parts(stretches.size());
    MrtRunParts(stretches.size(), threads, [&](size_t part, int) {
        const Stretch& stretch = stretches[part];
        const unsigned i = stretch.operand;
        const std::vector<MStlTriangle*>& taking = m_taking[i];
        const std::vector<MStlTriangle*>& across = m_across[i];
        std::vector<Rim>& rims = parts[part];
        for (size_t k = stretch.from; k < stretch.to; ++k) {
            MStlTriangle* t = taking[k];
            const uint32_t s = first[i] + t->index;
            const uint32_t r = root(s);
            m_region[s] = r;
            if (r == s) {
                m_regionLabel[s] = int8_t(m_op.GetWindingMask(i)->GetInfo(*t));
                m_regionWaiting[s] = (m_op.GetFlagMask(i)->GetInfo(*t) & MRT_TRI_WAITING) != 0;
            }
            for (int edge = 0; edge < 3; ++edge) {
                const MStlTriangle* n = across[size_t(t->index) * 3 + size_t(edge)];
                if (n && slotAcross(*t, edge, *n, i) != kNoRegion)
                    continue;
                // An edge with a ring: a single piece across it takes the label as is.
                MrtRationalStlTriangle* link = nullptr;
                int otherEdge = 0;
                if (const MrtElement o = n ? MrtElement{} : JoinedElement({t, true}, edge, otherEdge); o.triangle && !o.mesh)
                    link = o.Piece();
                rims.push_back({r, t, edge, link});
            }
        }
    });
    m_rims.clear();
    for (const std::vector<Rim>& rims : parts)
        m_rims.insert(m_rims.end(), rims.begin(), rims.end());
    std::stable_sort(m_rims.begin(), m_rims.end(), [](const Rim& a, const Rim& b) { return a.region < b.region; });
    m_firstSlot = std::move(first);
    return !m_op.IsCancelled();
}

MrtElement MrtWindingLabels::JoinedElement(MrtElement self, int edge, int& otherEdge) const
{
    if (IsFixed(self))
        return {};
    if (self.mesh) {
        const MStlTriangle& t = *self.Mesh();
        if (MrtCollinear(t.points[0], t.points[1], t.points[2]))
            return {};
    } else if (!(self.Piece()->flags & (MRT_PIECE_CROSS_EDGE0 << edge)) || !self.Piece()->source) {
        return {};
    }
    const MrtRationalStlPoint* p = GetVertex(self, edge);
    const MrtRationalStlPoint* q = GetVertex(self, (edge + 1) % 3);
    // The ring's owners but this one, as the ring collects them; more than one: no join.
    MrtElement other;
    bool more = false;
    ForEachOwner(p, q, [&](MrtElement t) {
        if (more || t == self || FindVertexIndex(t, q) < 0)
            return;
        if (other.triangle)
            more = true;
        other = t;
    });
    if (more || !other.triangle || IsFixed(other) || (!other.mesh && !other.Piece()->source))
        return {};
    const MStlTriangle& source = other.mesh ? *other.Mesh() : *other.Piece()->source;
    // A flat mesh triangle stands in no ring.
    if (other.mesh && MrtCollinear(source.points[0], source.points[1], source.points[2]))
        return {};
    // From q to p, crossable there too, of the same weight.
    const int j = FindVertexIndex(other, p);
    if (j < 0 || GetVertex(other, (j + 2) % 3) != q ||
        GetWeight(source) != GetWeight(self.mesh ? *self.Mesh() : *self.Piece()->source))
        return {};
    otherEdge = (j + 2) % 3;
    if (!other.mesh && !(other.Piece()->flags & (MRT_PIECE_CROSS_EDGE0 << otherEdge)))
        return {};
    return other;
}

uint32_t MrtWindingLabels::PieceRegionOf(const MrtRationalStlTriangle* piece) const
{
    if (m_pieceTable.empty())
        return kNoRegion;
    const size_t mask = m_pieceTable.size() - 1;
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(piece)) * 0x9E3779B97F4A7C15ull;
    for (size_t at = size_t(h ^ (h >> 29)) & mask;; at = (at + 1) & mask) {
        if (m_pieceTable[at].first == piece)
            return m_pieceRegion[m_pieceTable[at].second];
        if (!m_pieceTable[at].first)
            return kNoRegion;
    }
}

void MrtWindingLabels::FindPieceRegions()
{
    m_pieces.clear();
    for (auto* e = m_op.GetExactMesh()->GetPieces().GetHead(); e; e = e->next)
        m_pieces.push_back(&e->value);
    const size_t n = m_pieces.size();
    if (n < 2 || n >= kNoRegion / 2)
        return;
    // A piece's three rings are a few short walks: threads pay off from a thousand.
    const int threads = std::max(1, s_threads > 0 ? s_threads : std::min(m_op.GetThreadCount(), int(n / 1024)));
    size_t size = 1;
    while (size < 2 * n)
        size <<= 1;
    m_pieceTable.assign(size, {nullptr, 0});
    for (uint32_t s = 0; s < n; ++s) {
        uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(m_pieces[s])) * 0x9E3779B97F4A7C15ull;
        size_t at = size_t(h ^ (h >> 29)) & (size - 1);
        while (m_pieceTable[at].first)
            at = (at + 1) & (size - 1);
        m_pieceTable[at] = {m_pieces[s], s};
    }
    // The slot of a piece while the regions are still being found: the table's answer.
    m_pieceRegion.resize(n);
    for (uint32_t s = 0; s < n; ++s)
        m_pieceRegion[s] = s;
    // The rings are read on threads; each join of two pieces is kept once, by its smaller
    // slot, and the mesh triangle across an edge by its piece.
    struct Join {
        uint32_t a, b;
        uint8_t edgeA, edgeB;
    };
    std::vector<std::vector<Join>> joins(RangeCount(n, threads));
    std::vector<MStlTriangle*> meshAcross(n * 3, nullptr);
    std::atomic<bool> linked{false};
    ForRanges(n, threads, [&](size_t from, size_t to, int part) {
        bool any = false;
        for (size_t s = from; s < to; ++s) {
            for (int edge = 0; edge < 3; ++edge) {
                int otherEdge = 0;
                const MrtElement other = JoinedElement({m_pieces[s], false}, edge, otherEdge);
                if (!other.triangle)
                    continue;
                if (other.mesh) {
                    meshAcross[s * 3 + size_t(edge)] = other.Mesh();
                    any = true;
                    continue;
                }
                const uint32_t b = PieceRegionOf(other.Piece());
                if (b != kNoRegion && b > s)
                    joins[size_t(part)].push_back({uint32_t(s), b, uint8_t(edge), uint8_t(otherEdge)});
            }
        }
        if (any)
            linked.store(true, std::memory_order_relaxed);
    });
    // Each region named by its first slot; the joined edges are no rims.
    std::vector<uint32_t>& parent = m_pieceRegion;
    auto find = [&parent](uint32_t x) {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    };
    std::vector<uint8_t> joined(n, 0);
    bool any = linked.load(std::memory_order_relaxed);
    for (const std::vector<Join>& part : joins) {
        for (const Join& j : part) {
            const uint32_t a = find(j.a), b = find(j.b);
            if (a != b)
                parent[std::max(a, b)] = std::min(a, b);
            joined[j.a] |= uint8_t(1u << j.edgeA);
            joined[j.b] |= uint8_t(1u << j.edgeB);
            any = true;
        }
    }
    if (!any) {
        ReleaseAll(m_pieceTable, m_pieceRegion);
        return;
    }
    for (uint32_t s = 0; s < n; ++s)
        parent[s] = find(s);
    // Per region its pieces, then its rim edges, in slot order.
    m_pieceMembersFrom.assign(n, 0);
    m_pieceMembersTo.assign(n, 0);
    m_pieceRimsFrom.assign(n, 0);
    m_pieceRimsTo.assign(n, 0);
    auto isRim = [&](uint32_t s, int edge) {
        return (m_pieces[s]->flags & (MRT_PIECE_CROSS_EDGE0 << edge)) && !(joined[s] & (1u << edge));
    };
    for (uint32_t s = 0; s < n; ++s) {
        ++m_pieceMembersTo[parent[s]];
        for (int edge = 0; edge < 3; ++edge)
            m_pieceRimsTo[parent[s]] += isRim(s, edge) ? 1 : 0;
    }
    uint32_t members = 0, rims = 0;
    for (uint32_t s = 0; s < n; ++s) {
        if (parent[s] != s)
            continue;
        m_pieceMembersFrom[s] = members;
        members += m_pieceMembersTo[s];
        m_pieceMembersTo[s] = m_pieceMembersFrom[s];
        m_pieceRimsFrom[s] = rims;
        rims += m_pieceRimsTo[s];
        m_pieceRimsTo[s] = m_pieceRimsFrom[s];
    }
    m_pieceMembers.resize(members);
    m_pieceRims.resize(rims);
    for (uint32_t s = 0; s < n; ++s) {
        const uint32_t r = parent[s];
        m_pieceMembers[m_pieceMembersTo[r]++] = m_pieces[s];
        for (int edge = 0; edge < 3; ++edge) {
            if (!isRim(s, edge))
                continue;
            MStlTriangle* link = meshAcross[size_t(s) * 3 + size_t(edge)];
            m_pieceRims[m_pieceRimsTo[r]++] = {m_pieces[s], edge, link ? MrtElement{link, true} : MrtElement{}};
        }
    }
    m_pieceRegionTaken.assign(n, 0);
}

template <class Batch>
void MrtWindingLabels::TakePieceRegion(uint32_t region, MrtElement from, Batch& batch)
{
    if (m_pieceRegionTaken[region])
        return;
    m_pieceRegionTaken[region] = 1;
    const int8_t label = from.Piece()->winding;
    for (uint32_t k = m_pieceMembersFrom[region]; k < m_pieceMembersTo[region]; ++k) {
        MrtRationalStlTriangle* m = m_pieceMembers[k];
        if (m != from.triangle && (m->flags & MRT_PIECE_WAITING)) {
            m->winding = label;
            m->flags = uint8_t(m->flags & ~MRT_PIECE_WAITING);
        }
    }
    for (uint32_t k = m_pieceRimsFrom[region]; k < m_pieceRimsTo[region]; ++k)
        batch.push_back({{m_pieceRims[k].piece, false}, m_pieceRims[k].edge, m_pieceRims[k].link});
}

uint32_t MrtWindingLabels::RegionOf(const MStlTriangle& t) const
{
    if (m_region.empty())
        return kNoRegion;
    const unsigned o = MrtOperatorBoolean::OperandOf(t);
    if (o + 1 >= m_firstSlot.size() || t.index >= m_firstSlot[o + 1] - m_firstSlot[o])
        return kNoRegion;
    return m_region[m_firstSlot[o] + t.index];
}

void MrtWindingLabels::StoreRegions()
{
    if (!m_region.empty()) {
        const int threads = std::max(1, s_threads > 0 ? s_threads : std::min(m_op.GetThreadCount(), int(m_region.size() / 16384)));
        // One job for every operand.
        const std::vector<Stretch> stretches = CutStretches(m_taking, threads);
        MrtRunParts(stretches.size(), threads, [&](size_t part, int) {
            const Stretch& stretch = stretches[part];
            const unsigned i = stretch.operand;
            if (i + 1 >= m_firstSlot.size())
                return;
            const std::vector<MStlTriangle*>& taking = m_taking[i];
            MrtTriangleByteMask* winding = m_op.GetWindingMask(i);
            MrtTriangleByteMask* flags = m_op.GetFlagMask(i);
            for (size_t k = stretch.from; k < stretch.to; ++k) {
                MStlTriangle* t = taking[k];
                const uint32_t r = m_region[m_firstSlot[i] + t->index];
                if (r == kNoRegion)
                    continue;
                winding->SetInfo(*t, uint8_t(m_regionLabel[r]));
                const uint8_t f = flags->GetInfo(*t);
                flags->SetInfo(*t, uint8_t(m_regionWaiting[r] ? f | MRT_TRI_WAITING : f & ~MRT_TRI_WAITING));
            }
        });
    }
    ReleaseAll(m_firstSlot, m_region, m_regionLabel, m_regionWaiting, m_rims, m_pieces, m_pieceTable, m_pieceRegion,
               m_pieceMembersFrom, m_pieceMembersTo, m_pieceRimsFrom, m_pieceRimsTo, m_pieceMembers, m_pieceRims,
               m_pieceRegionTaken, m_taking, m_grouped);
}

MStlTriangle* MrtWindingLabels::KnownNeighbour(const MStlTriangle& t, int edge) const
{
    const unsigned operand = MrtOperatorBoolean::OperandOf(t);
    if (operand >= m_across.size())
        return kUnknown;
    const std::vector<MStlTriangle*>& across = m_across[operand];
    const size_t at = size_t(t.index) * 3 + size_t(edge);
    return at < across.size() ? across[at] : kUnknown;
}

bool MrtWindingLabels::Classify(MrtEdgeContext& context)
{
    m_seeded = false;
    m_ringsDone.clear();
    m_ringsDoneCount = 0;
    if (!FindAllMeshNeighbours()) {
        StoreRegions();
        m_across.clear();
        return false;
    }
    auto visit = [&](MrtElement e) {
        // A seed that stops in another region leaves this one for a further seed.
        while (GetLabel(e) == kMrtUnlabelled && !IsFixed(e)) {
            if (m_seeded && m_trees.empty())
                BuildTrees();
            m_seeded = true;
            const MrtElement from = RayClassify(e, context.seedMode);
            if (!Spread(from, context) || m_op.IsCancelled())
                return false;
            if (from == e)
                break;
        }
        return true;
    };
    bool ok = true;
    for (unsigned i = 0; ok && i < m_op.GetOperandCount(); ++i) {
        // The taking triangles in cursor order, where the neighbour search listed them.
        if (i < m_taking.size() && !m_taking[i].empty()) {
            // Most are labelled by then: the operand's own masks and regions tell without
            // asking each triangle's first corner for its operand.
            const std::vector<MStlTriangle*>& taking = m_taking[i];
            const MrtTriangleByteMask* winding = m_op.GetWindingMask(i);
            const MrtTriangleByteMask* flags = m_op.GetFlagMask(i);
            const bool regions = !m_region.empty() && i + 1 < m_firstSlot.size();
            const uint32_t first = regions ? m_firstSlot[i] : 0;
            const uint32_t slots = regions ? m_firstSlot[i + 1] - first : 0;
            for (size_t k = 0; ok && k < taking.size(); ++k) {
                const MStlTriangle& t = *taking[k];
                const uint32_t r = t.index < slots ? m_region[first + t.index] : kNoRegion;
                const int8_t label = r != kNoRegion ? m_regionLabel[r] : int8_t(winding->GetInfo(t));
                if (label != kMrtUnlabelled || (flags->GetInfo(t) & MRT_TRI_FIXED))
                    continue;
                ok = visit({taking[k], true});
            }
            continue;
        }
        MStlTriangleCursor cursor(m_op.GetOperandMesh(i));
        while (MStlTriangle* t = ok ? cursor.Take() : nullptr) {
            if (GetGroup(*t) == 0 || IsReplaced(*t))
                continue;
            ok = visit({t, true});
        }
    }
    for (auto* e = m_op.GetExactMesh()->GetPieces().GetHead(); ok && e; e = e->next)
        ok = visit({&e->value, false});
    m_trees.clear();
    StoreRegions();
    std::vector<std::pair<const void*, const void*>>().swap(m_ringsDone);
    m_ringsDoneCount = 0;
    std::vector<std::vector<MStlTriangle*>>().swap(m_across);
    return ok;
}

bool MrtWindingLabels::FindEdgeNeighbours(std::vector<MrtEdgeTask>& batch) const
{
    // Mesh triangles' neighbours were found before the spreading; pieces, and triangles
    // nobody asked for then, are searched here.
    m_open.clear();
    // The kept answers lie in no memory order: ask for each triangle's first corner (its
    // operand), then for the answers, before reading any.
    for (const MrtEdgeTask& task : batch) {
        if (task.element.mesh)
            __builtin_prefetch(task.element.Mesh()->points[0]);
    }
    for (const MrtEdgeTask& task : batch) {
        if (!task.element.mesh)
            continue;
        const MStlTriangle& t = *task.element.Mesh();
        const unsigned operand = MrtOperatorBoolean::OperandOf(t);
        if (operand < m_across.size() && size_t(t.index) * 3 + 2 < m_across[operand].size())
            __builtin_prefetch(&m_across[operand][size_t(t.index) * 3 + size_t(task.edge)]);
    }
    for (MrtEdgeTask& task : batch) {
        // A rim that copies its label to one element across comes with it.
        if (task.neighbour.triangle)
            continue;
        MStlTriangle* known = task.element.mesh ? KnownNeighbour(*task.element.Mesh(), task.edge) : kUnknown;
        if (known == kUnknown)
            m_open.push_back(&task);
        else
            task.neighbour = known ? MrtElement{known, true} : MrtElement{};
    }
    const long n = long(m_open.size());
    // The walks are memory bound: ask for every task's corners, then fans, then fan
    // triangles, a stage at a time, so that the waits of a batch overlap.
    for (const MrtEdgeTask* task : m_open) {
        if (task->element.mesh) {
            __builtin_prefetch(task->element.Mesh()->points[task->edge]);
            __builtin_prefetch(task->element.Mesh()->points[(task->edge + 1) % 3]);
        }
    }
    for (const MrtEdgeTask* task : m_open) {
        if (task->element.mesh)
            __builtin_prefetch(task->element.Mesh()->points[task->edge]->fan);
    }
    for (const MrtEdgeTask* task : m_open) {
        if (!task->element.mesh)
            continue;
        const MStlPoint* a = task->element.Mesh()->points[task->edge];
        for (uint32_t f = 0; f < a->fanCount; ++f)
            __builtin_prefetch(a->fan[f]);
    }
    if (n <= 9) {
        for (MrtEdgeTask* task : m_open)
            task->neighbour = FindEdgeNeighbour(task->element, task->edge);
        return false;
    }
    // Reads only; each iteration writes its own task.
    // A batch is about a hundred short owner walks, a few microseconds together: a second
    // thread costs more in waking than it saves, above all on a busy machine, so each thread
    // takes at least 200 tasks.
    const int threads = s_threads > 0 ? s_threads : std::min(m_op.GetThreadCount(), std::max(1, int(n / 200)));
    ForSmallRanges(size_t(n), int(std::min<long>(threads, n)), [this](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            m_open[k]->neighbour = FindEdgeNeighbour(m_open[k]->element, m_open[k]->edge);
    });
    return true;
}

namespace {

std::pair<const void*, const void*> RingKey(const void* a, const void* b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

size_t RingSlot(const void* a, const void* b, size_t mask)
{
    if (a > b)
        std::swap(a, b);
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(a)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(reinterpret_cast<uintptr_t>(b)) * 0xC2B2AE3D27D4EB4Full;
    return size_t(h ^ (h >> 31)) & mask;
}

} // namespace

bool MrtWindingLabels::RingDone(const MrtRationalStlPoint* p, const MrtRationalStlPoint* q) const
{
    if (m_ringsDone.empty())
        return false;
    const std::pair<const void*, const void*> key = RingKey(p, q);
    const size_t mask = m_ringsDone.size() - 1;
    for (size_t at = RingSlot(p, q, mask);; at = (at + 1) & mask) {
        if (m_ringsDone[at] == key)
            return true;
        if (!m_ringsDone[at].first)
            return false;
    }
}

void MrtWindingLabels::SetRingDone(const MrtRationalStlPoint* p, const MrtRationalStlPoint* q)
{
    // Kept at most half full.
    if (2 * (m_ringsDoneCount + 1) > m_ringsDone.size()) {
        std::vector<std::pair<const void*, const void*>> old(std::max<size_t>(1024, 2 * m_ringsDone.size()),
                                                             {nullptr, nullptr});
        old.swap(m_ringsDone);
        const size_t mask = m_ringsDone.size() - 1;
        for (const auto& key : old) {
            if (!key.first)
                continue;
            size_t at = RingSlot(key.first, key.second, mask);
            while (m_ringsDone[at].first)
                at = (at + 1) & mask;
            m_ringsDone[at] = key;
        }
    }
    const std::pair<const void*, const void*> key = RingKey(p, q);
    const size_t mask = m_ringsDone.size() - 1;
    size_t at = RingSlot(p, q, mask);
    while (m_ringsDone[at].first) {
        if (m_ringsDone[at] == key)
            return;
        at = (at + 1) & mask;
    }
    m_ringsDone[at] = key;
    ++m_ringsDoneCount;
}

bool MrtWindingLabels::Spread(MrtElement start, MrtEdgeContext& context)
{
    std::deque<MrtElement> queue;
    std::vector<MrtEdgeTask> batch;
    batch.reserve(100);
    SetWaiting(start, false);
    queue.push_back(start);
    uint64_t counter = 1;
    for (;;) {
        while (batch.size() < 100 && !queue.empty()) {
            const MrtElement e = queue.front();
            queue.pop_front();
            if (const uint32_t r = e.mesh ? RegionOf(*e.Mesh()) : kNoRegion; r != kNoRegion) {
                // The region got its label at once: only its rim is left to cross.
                auto rim = std::lower_bound(m_rims.begin(), m_rims.end(), r,
                                            [](const Rim& a, uint32_t region) { return a.region < region; });
                for (; rim != m_rims.end() && rim->region == r; ++rim)
                    batch.push_back({{rim->triangle, true}, rim->edge, {rim->link, false}});
                continue;
            }
            if (!e.mesh && !m_pieceRegion.empty()) {
                if (const uint32_t r = PieceRegionOf(e.Piece()); r != kNoRegion) {
                    TakePieceRegion(r, e, batch);
                    continue;
                }
            }
            for (int i = 0; i < 3; ++i) {
                if (!e.mesh && !(e.Piece()->flags & (MRT_PIECE_CROSS_EDGE0 << i)))
                    continue;
                batch.push_back({e, i, {}});
            }
        }
        if (batch.empty())
            return true;
        if (counter % 16 == 0 && m_op.IsCancelled())
            return false;
        ++counter;
        FindEdgeNeighbours(batch);
        for (const MrtEdgeTask& task : batch) {
            const int8_t label = GetLabel(task.element);
            if (task.neighbour.triangle) {
                SetLabel(task.neighbour, label);
                if (IsWaiting(task.neighbour)) {
                    SetWaiting(task.neighbour, false);
                    queue.push_back(task.neighbour);
                }
                continue;
            }
            InitEdgeContext(task.element, task.edge, context);
            // Each element of a ring asks for it once it is labelled: a ring already given
            // out gives the same labels again.
            if (RingDone(context.p, context.q))
                continue;
            if (!RingFastPath(context)) {
                RingSetDirection(context);
                RingCollect(context);
                if (!RingAssignLabels(context))
                    continue;
            }
            SetRingDone(context.p, context.q);
            for (size_t k = 0; k < context.ring.size(); ++k) {
                const MrtElement t = context.ring[k].element;
                SetLabel(t, context.labels[k]);
                if (IsWaiting(t)) {
                    SetWaiting(t, false);
                    queue.push_back(t);
                }
            }
        }
        batch.clear();
    }
}

// ---- radial order ----

void MrtWindingLabels::InitEdgeContext(MrtElement e, int edge, MrtEdgeContext& c) const
{
    c.start = e;
    c.startLabel = GetLabel(e);
    c.ring.clear();
    c.labels.clear();
    c.forwardCount = c.backwardCount = 0;
    c.p = GetVertex(e, edge);
    c.q = GetVertex(e, (edge + 1) % 3);
}

bool MrtWindingLabels::RingFastPath(MrtEdgeContext& c) const
{
    c.ring.clear();
    if (!c.p->IsInteger() || !c.q->IsInteger())
        return false;
    bool piece = false;
    ForEachOwner(c.p, c.q, [&](MrtElement t) {
        if (piece || FindVertexIndex(t, c.q) < 0)
            return;
        if (!t.mesh)
            piece = true;
        else
            c.ring.push_back({MrtDirectionRecord{}, t});
    });
    if (piece) {
        c.ring.clear();
        return false;
    }
    c.labels.assign(c.ring.size(), c.startLabel);
    return true;
}

void MrtWindingLabels::RingSetDirection(MrtEdgeContext& c) const
{
    static const int kClass[3][2] = {{5, 4}, {3, 2}, {0, 1}}; // per axis: positive, negative
    c.directionClass = 4;
    for (int axis : {2, 1, 0}) {
        const int s = CompareAxis(*c.p, *c.q, axis);
        if (s != 0) {
            c.directionClass = kClass[axis][s > 0 ? 0 : 1];
            return;
        }
    }
}

MrtDirectionRecord MrtWindingLabels::MakeDirection(MrtElement e, bool forward, int directionClass) const
{
    const MStlTriangle& source = e.mesh ? *e.Mesh() : *e.Piece()->source;
    int64_t n[3];
    MrtTriangleNormal(source, n[0], n[1], n[2]);
    int64_t x = 0, y = 0;
    switch (directionClass) {
    case 0: x = n[1]; y = -n[0]; break;
    case 1: x = n[0]; y = -n[1]; break;
    case 2: x = n[2]; y = -n[0]; break;
    case 3: x = n[0]; y = -n[2]; break;
    case 4: x = n[1]; y = -n[2]; break;
    default: x = n[2]; y = -n[1]; break;
    }
    MrtDirectionRecord r;
    r.a = forward ? x : -x;
    r.b = forward ? y : -y;
    r.forward = forward ? 1 : 0;
    r.ownerGroup = int8_t(GetGroup(source));
    // Operand position and the triangle's mask index: stable from run to run.
    r.ownerKey = MrtOperatorBoolean::OperandOf(source) + 1;
    r.ownerSerial = (uint64_t(source.index) << 1) | (e.mesh ? 1u : 0u);
    return r;
}

void MrtWindingLabels::RingCollect(MrtEdgeContext& c) const
{
    c.ring.clear();
    auto less = [](const MrtRingEntry& a, const MrtRingEntry& b) {
        return MrtDirectionLess(a.direction, b.direction);
    };
    ForEachOwner(c.p, c.q, [&](MrtElement t) {
        if (t.mesh) {
            const MStlTriangle& m = *t.Mesh();
            if (MrtCollinear(m.points[0], m.points[1], m.points[2]))
                return;
        }
        const int i = FindVertexIndex(t, c.p);
        bool forward;
        if (GetVertex(t, (i + 1) % 3) == c.q) {
            forward = true;
            ++c.forwardCount;
        } else if (GetVertex(t, (i + 2) % 3) == c.q) {
            forward = false;
            ++c.backwardCount;
        } else {
            return;
        }
        MrtRingEntry entry{MakeDirection(t, forward, c.directionClass), t};
        // After every equal entry: equals keep their order of arrival.
        c.ring.insert(std::upper_bound(c.ring.begin(), c.ring.end(), entry, less), entry);
    });
}

bool MrtWindingLabels::RingAssignLabels(MrtEdgeContext& c) const
{
    const size_t n = c.ring.size();
    size_t k = 0;
    while (k < n && GetLabel(c.ring[k].element) == kMrtUnlabelled)
        ++k;
    if (k == n)
        return false;
    c.labels.assign(n, 0);
    auto sourceOf = [](MrtElement e) -> const MStlTriangle& { return e.mesh ? *e.Mesh() : *e.Piece()->source; };
    const MrtRingEntry& first = c.ring[k];
    const int8_t firstLabel = GetLabel(first.element);
    int w = firstLabel;
    if (!IsFixed(first.element) && !first.direction.forward)
        w += GetWeight(sourceOf(first.element));
    c.labels[k] = firstLabel;
    for (size_t j = 1; j < n; ++j) {
        const MrtRingEntry& entry = c.ring[(k + j) % n];
        const int8_t stored = GetLabel(entry.element);
        int8_t given;
        if (IsFixed(entry.element)) {
            given = int8_t(w);
        } else {
            const int a = GetWeight(sourceOf(entry.element));
            if (entry.direction.forward) {
                w -= a;
                given = int8_t(w);
            } else {
                given = int8_t(w);
                w += a;
            }
        }
        if (stored != kMrtUnlabelled && stored != given)
            c.conflict = true;
        c.labels[(k + j) % n] = given;
    }
    return true;
}

// ---- ray ----

void MrtWindingLabels::BuildTrees()
{
    MrtOperandSet* set = m_op.GetOperandSet();
    for (size_t i = 0; i < set->GetCount(); ++i) {
        MStlBase* mesh = set->GetOperand(i).mesh;
        if (!m_trees.count(mesh))
            m_trees[mesh] = std::make_unique<TriangleBoxTree>(*mesh, true, true, 10u);
    }
}

void MrtWindingLabels::RaySetOrigin(MrtElement start)
{
    m_start = start;
    const MStlTriangle& source = start.mesh ? *start.Mesh() : *start.Piece()->source;
    int64_t n[3];
    MrtTriangleNormal(source, n[0], n[1], n[2]);
    m_w = n[2] != 0 ? 2 : n[0] != 0 ? 0 : 1;
    m_u = (m_w + 1) % 3;
    m_v = (m_w + 2) % 3;
    // Centroid (c1 d2 d3 + c2 d1 d3 + c3 d1 d2) / (3 d1 d2 d3) on u and v.
    const MrtRationalStlPoint* p[3] = {GetVertex(start, 0), GetVertex(start, 1), GetVertex(start, 2)};
    auto centroid = [&](int axis, Big& num, Big& den) {
        Big c[3], d[3];
        for (int i = 0; i < 3; ++i)
            ExactCoordinate(*p[i], axis, c[i], d[i]);
        Big t0 = Mul(*Mul(*c[0], *d[1]), *d[2]);
        Big t1 = Mul(*Mul(*c[1], *d[0]), *d[2]);
        Big t2 = Mul(*Mul(*c[2], *d[0]), *d[1]);
        num = Add(*Add(*t0, *t1), *t2);
        den = Mul(*Mul(*Mul(*d[0], *d[1]), *d[2]), *Int(3));
    };
    Big du, dv;
    centroid(m_u, m_U, du);
    centroid(m_v, m_V, dv);
    // Both denominators are the same product.
    m_D0 = std::move(du);
    m_u0 = (p[0]->GetCoordinate(m_u) + p[1]->GetCoordinate(m_u) + p[2]->GetCoordinate(m_u)) / 3.0;
    m_v0 = (p[0]->GetCoordinate(m_v) + p[1]->GetCoordinate(m_v) + p[2]->GetCoordinate(m_v)) / 3.0;
}

bool MrtWindingLabels::RayNearTriangle(const MStlTriangle& t, int64_t pu[3], int64_t pv[3]) const
{
    for (int i = 0; i < 3; ++i) {
        pu[i] = MrtCoordinate(*t.points[i], m_u);
        pv[i] = MrtCoordinate(*t.points[i], m_v);
    }
    return !(m_u0 < double(std::min({pu[0], pu[1], pu[2]}) - 1) ||
             m_u0 > double(std::max({pu[0], pu[1], pu[2]}) + 1) ||
             m_v0 < double(std::min({pv[0], pv[1], pv[2]}) - 1) ||
             m_v0 > double(std::max({pv[0], pv[1], pv[2]}) + 1));
}

bool MrtWindingLabels::RayHitsTriangle(const MStlTriangle& t) const
{
    int64_t pu[3], pv[3];
    if (!RayNearTriangle(t, pu, pv))
        return false;
    const int m = SignOf(__int128(pu[1] - pu[0]) * (pv[2] - pv[0]) - __int128(pv[1] - pv[0]) * (pu[2] - pu[0]));
    if (m == 0)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int64_t du = pu[j] - pu[i], dv = pv[j] - pv[i];
        const Big a = Sub(*m_V, *Mul(*Int(pv[i]), *m_D0));
        const Big b = Sub(*m_U, *Mul(*Int(pu[i]), *m_D0));
        int e = Sub(*Mul(*Int(du), *a), *Mul(*Int(dv), *b))->sign;
        if (e == 0) {
            // On the edge: a half-open rule gives it to exactly one of two neighbours.
            e = SignOf(pv[i] - pv[j]);
            if (e == 0)
                e = SignOf(pu[j] - pu[i]);
        }
        if (e * m < 0)
            return false;
    }
    return true;
}

void MrtWindingLabels::MakeHit(MStlTriangle* t, MrtRayHit& hit) const
{
    MakeHit(t, hit, GetGroup(*t), MrtOperatorBoolean::OperandOf(*t));
}

void MrtWindingLabels::MakeHit(MStlTriangle* t, MrtRayHit& hit, uint8_t group, unsigned operand) const
{
    int64_t n[3];
    MrtTriangleNormal(*t, n[0], n[1], n[2]);
    hit.triangle = t;
    hit.n[0] = n[m_u];
    hit.n[1] = n[m_v];
    hit.n[2] = n[m_w];
    hit.flipped = hit.n[2] < 0;
    if (hit.flipped) {
        for (int64_t& c : hit.n)
            c = -c;
    }
    const MStlPoint& v0 = *t->points[0];
    const int64_t u = MrtCoordinate(v0, m_u), v = MrtCoordinate(v0, m_v), w = MrtCoordinate(v0, m_w);
    Big a = Mul(*Int(w), *Mul(*Int(hit.n[2]), *m_D0));
    Big b = Mul(*Int(hit.n[0]), *Sub(*m_U, *Mul(*Int(u), *m_D0)));
    Big c = Mul(*Int(hit.n[1]), *Sub(*m_V, *Mul(*Int(v), *m_D0)));
    hit.wNum = Sub(*Sub(*a, *b), *c);
    hit.wDen = Mul(*Int(hit.n[2]), *m_D0);
    // The owner as the radial order names it, so that equal hits lie as the ring has them.
    hit.group = int8_t(group);
    hit.ownerKey = operand + 1;
    hit.serial = (uint64_t(t->index) << 1) | 1u;
}

void MrtWindingLabels::MakeRestHit(MStlTriangle* t, unsigned operand, uint8_t group, bool inverted,
                                   MrtRayHit& hit) const
{
    MakeHit(t, hit, group, operand);
    hit.rest = true;
    if (inverted)
        hit.flipped = !hit.flipped;
}

bool MrtWindingLabels::IsFixedHit(const MrtRayHit& h) const
{
    return !h.rest && (m_op.GetTriangleFlags(*h.triangle) & MRT_TRI_FIXED) != 0;
}

int MrtWindingLabels::HitWeight(const MrtRayHit& h) const
{
    return h.rest ? 1 : GetWeight(*h.triangle);
}

bool MrtWindingLabels::HitLess(const MrtRayHit& a, const MrtRayHit& b)
{
    const int w = Sub(*Mul(*a.wNum, *b.wDen), *Mul(*b.wNum, *a.wDen))->sign;
    if (w != 0)
        return w < 0;
    // Slopes -n_u / n_w, then -n_v / n_w, ascending.
    for (int k = 0; k < 2; ++k) {
        const int s = SignOf(__int128(b.n[k]) * a.n[2] - __int128(a.n[k]) * b.n[2]);
        if (s != 0)
            return s < 0;
    }
    // One plane at one place: the coincident order along +w.
    return MrtCoincidentLess(!a.flipped, {a.group, a.ownerKey, a.serial}, !b.flipped, {b.group, b.ownerKey, b.serial});
}

void MrtWindingLabels::RayCollectHits()
{
    m_hits.clear();
    MrtOperandSet* set = m_op.GetOperandSet();
    auto consider = [&](MStlTriangle* t) {
        if (GetGroup(*t) == 0 || GetWeight(*t) == 0 || !RayHitsTriangle(*t))
            return;
        MrtRayHit hit;
        MakeHit(t, hit);
        m_hits.push_back(std::move(hit));
    };
    // The column of the ray through a tree, ten units wide on u and v.
    auto column = [&](const TriangleBoxTree::Node* root) {
        BoxTreeCore::Box box;
        box.v[2 * m_w] = root->m_box[2 * m_w] - 10;
        box.v[2 * m_w + 1] = root->m_box[2 * m_w + 1] + 10;
        box.v[2 * m_u] = int32_t(std::floor(m_u0 - 10));
        box.v[2 * m_u + 1] = int32_t(std::ceil(m_u0 + 10));
        box.v[2 * m_v] = int32_t(std::floor(m_v0 - 10));
        box.v[2 * m_v + 1] = int32_t(std::ceil(m_v0 + 10));
        return box;
    };
    // The first seed has no trees: each large operand is scanned whole. The box test, which
    // allocates nothing, runs on threads, for every operand in one job; the few triangles it
    // leaves are tested exactly below, in cursor order as without threads.
    const int threads = s_threads > 0 ? s_threads : m_op.GetThreadCount();
    struct Range {
        const std::vector<MStlTriangle*>* list;
        size_t from, to;
    };
    std::vector<Range> ranges;
    std::vector<size_t> firstRange(set->GetCount() + 1, 0);
    for (size_t i = 0; i < set->GetCount(); ++i) {
        const std::vector<MStlTriangle*>* grouped = i < m_grouped.size() ? &m_grouped[i] : nullptr;
        if (threads > 1 && grouped && grouped->size() >= kRayScanTriangles && !m_trees.count(set->GetOperand(i).mesh)) {
            const size_t n = grouped->size(), parts = RangeCount(n, threads);
            for (size_t p = 0; p < parts; ++p)
                ranges.push_back({grouped, n * p / parts, n * (p + 1) / parts});
        }
        firstRange[i + 1] = ranges.size();
    }
    std::vector<std::vector<MStlTriangle*>> near(ranges.size());
    MrtRunParts(ranges.size(), threads, [&](size_t part, int) {
        const Range& range = ranges[part];
        int64_t pu[3], pv[3];
        for (size_t k = range.from; k < range.to; ++k) {
            if (RayNearTriangle(*(*range.list)[k], pu, pv))
                near[part].push_back((*range.list)[k]);
        }
    });
    for (size_t i = 0; i < set->GetCount(); ++i) {
        const MrtOperandSet::Operand& operand = set->GetOperand(i);
        if (const MrtMeshRest* rest = operand.rest; rest && rest->tree && rest->tree->GetRoot() && operand.label != 0) {
            rest->tree->Query(rest->tree->GetRoot(), column(rest->tree->GetRoot()), [&](MStlTriangle* t) {
                if (!rest->IsRest(*t) || !RayHitsTriangle(*t))
                    return;
                MrtRayHit hit;
                MakeRestHit(t, unsigned(i), operand.label, rest->inverted, hit);
                m_hits.push_back(std::move(hit));
            });
        }
        MStlBase* mesh = operand.mesh;
        auto found = m_trees.find(mesh);
        if (found == m_trees.end()) {
            if (firstRange[i] == firstRange[i + 1]) {
                MStlTriangleCursor cursor(mesh);
                while (MStlTriangle* t = cursor.Take())
                    consider(t);
                continue;
            }
            for (size_t part = firstRange[i]; part < firstRange[i + 1]; ++part) {
                for (MStlTriangle* t : near[part])
                    consider(t);
            }
            continue;
        }
        const TriangleBoxTree& tree = *found->second;
        const TriangleBoxTree::Node* root = tree.GetRoot();
        if (!root)
            continue;
        tree.Query(root, column(root), consider);
    }
    // The start always stands in the set (its weight may have kept it out).
    MStlTriangle* startSource = m_start.mesh ? m_start.Mesh() : m_start.Piece()->source;
    if (GetWeight(*startSource) == 0) {
        MrtRayHit hit;
        MakeHit(startSource, hit);
        m_hits.push_back(std::move(hit));
    }
    std::sort(m_hits.begin(), m_hits.end(), HitLess);
    // Equal hits count once.
    m_hits.erase(std::unique(m_hits.begin(), m_hits.end(),
                             [](const MrtRayHit& a, const MrtRayHit& b) { return !HitLess(a, b) && !HitLess(b, a); }),
                 m_hits.end());
}

void MrtWindingLabels::RayLabelStart()
{
    MStlTriangle* startSource = m_start.mesh ? m_start.Mesh() : m_start.Piece()->source;
    int s = 0;
    for (const MrtRayHit& h : m_hits) {
        if (IsFixedHit(h))
            continue;
        const int a = HitWeight(h);
        if (h.flipped) {
            if (h.triangle == startSource) {
                SetLabel(m_start, int8_t(s));
                return;
            }
            s += a;
        } else {
            s -= a;
            if (h.triangle == startSource) {
                SetLabel(m_start, int8_t(s));
                return;
            }
        }
    }
    // The ray always meets its own triangle; a degenerate start keeps the outside label.
    SetLabel(m_start, 0);
}

MrtElement MrtWindingLabels::RayClassify(MrtElement start, bool seedMode)
{
    RaySetOrigin(start);
    RayCollectHits();
    if (seedMode) {
        int s = 0;
        for (const MrtRayHit& h : m_hits) {
            if (IsFixedHit(h))
                continue;
            const int a = HitWeight(h);
            const bool open = !h.rest && !IsReplaced(*h.triangle) && GetLabel({h.triangle, true}) == kMrtUnlabelled;
            if (h.flipped) {
                if (s == 0 && open) {
                    SetLabel({h.triangle, true}, 0);
                    return {h.triangle, true};
                }
                s += a;
            } else {
                if (s == a && open) {
                    SetLabel({h.triangle, true}, 0);
                    return {h.triangle, true};
                }
                s -= a;
            }
        }
    }
    RayLabelStart();
    return start;
}
