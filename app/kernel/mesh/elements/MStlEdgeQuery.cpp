/*
 * Finds the triangles on the edge between two points by scanning the fan of one end point, the
 * array of triangles that point holds. Edge k of a triangle runs from corner k to corner (k + 1) %
 * 3, so two neighbours with matching orientation run their shared edge in opposite directions. The
 * collecting query sorts its hits into two lists by direction, and three wrappers reuse one such
 * query per thread. The other searches and the iterator read the fans directly. The fans must stay
 * unchanged while a search or a loop over a range is under way.
 */
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include <algorithm>
#include <numeric>
#include <utility>
#include "kernel/mesh/core/MStlBase.h"

namespace {

// True when t runs the edge a->b (b follows a in t's corner order).
inline bool Runs(const MStlTriangle* t, const MStlPoint* a, const MStlPoint* b, int& ia)
{
    // The modulo wraps the side that starts at corner 2 round to corner 0; ia is negative when a
    // is not a corner of t.
    ia = t->CornerOf(a);
    return ia >= 0 && t->points[(ia + 1) % 3] == b;
}

} // namespace

// Both counts are read here, so neither point may be null. With 6 triangles at a and 4 at b, b is
// walked and walkedIsSecond is set, which later keeps the lists in the caller's direction.
void SetEdgeQueryPoints(MStlEdgeQuery& query, MStlPoint* a, MStlPoint* b)
{
    if (b->fanCount < a->fanCount || (b->fanCount == a->fanCount && b < a)) {
        query.walked = b;
        query.other = a;
        query.walkedIsSecond = true;
    } else {
        query.walked = a;
        query.other = b;
        query.walkedIsSecond = false;
    }
}

MStlTriangle* CollectEdgeTriangles(MStlEdgeQuery& query)
{
    // Emptied before the early return, so a point without a fan leaves empty lists and not the
    // hits of the previous query.
    query.forward.clear();
    query.backward.clear();
    MStlPoint* first = query.walked;
    MStlPoint* second = query.other;
    if (!first || !second || !first->fan)
        return nullptr;
    // Entries of first->second belong to list `walkedIsSecond`, those of second->first to
    // the other list; without backward collection only list 0 is filled.
    std::vector<MStlEdgeRecord>& along = query.Edges(query.walkedIsSecond ? 1 : 0);
    std::vector<MStlEdgeRecord>& against = query.Edges(query.walkedIsSecond ? 0 : 1);
    // With backward collection off, exactly one of these two is true: the caller's direction is
    // walked->other if the first given point is walked, and other->walked if the second is.
    const bool takeAlong = query.collectBackward || !query.walkedIsSecond;
    const bool takeAgainst = query.collectBackward || query.walkedIsSecond;
    for (uint32_t i = 0; i < first->fanCount; ++i) {
        MStlTriangle* t = first->fan[i];
        const int j = t->CornerOf(first);
        if (j < 0)
            continue;
        // The recorded edge is the corner the side starts from. With first at corner 0, second at
        // corner 1 gives edge 0 running first->second, while second at corner 2 gives edge 2
        // running second->first.
        if (t->points[(j + 1) % 3] == second) {
            if (takeAlong)
                along.push_back({t, t->points[(j + 2) % 3], uint8_t(j)});
        } else if (t->points[(j + 2) % 3] == second) {
            if (takeAgainst)
                against.push_back({t, t->points[(j + 1) % 3], uint8_t((j + 2) % 3)});
        }
    }
    // With backward collection off the second list stays empty, so the result is then null even
    // for an edge with one triangle each way.
    if (query.forward.size() == 1 && query.backward.size() == 1)
        return along[0].triangle;
    return nullptr;
}

MStlTriangle* MStlEdgeQuery::Collect(MStlPoint* p, MStlPoint* q)
{
    SetEdgeQueryPoints(*this, p, q);
    return CollectEdgeTriangles(*this);
}

MStlTriangle* FindLonePartnerAcrossEdge(const MStlTriangle* t, int k)
{
    // As the query asked from q to p: the smaller fan walked (ties: the lower address), the
    // partners running q->p, t and its like p->q.
    MStlPoint* p = t->points[k];
    MStlPoint* q = t->points[(k + 1) % 3];
    const bool walkP = p->fanCount < q->fanCount || (p->fanCount == q->fanCount && p < q);
    const MStlPoint* walked = walkP ? p : q;
    const MStlPoint* other = walkP ? q : p;
    if (!walked->fan)
        return nullptr;
    uint32_t along = 0, against = 0;
    MStlTriangle* firstAlong = nullptr;
    MStlTriangle* firstAgainst = nullptr;
    for (uint32_t i = 0; i < walked->fanCount; ++i) {
        MStlTriangle* f = walked->fan[i];
        const int j = f->CornerOf(walked);
        if (j < 0)
            continue;
        if (f->points[(j + 1) % 3] == other) {
            if (along++ == 0)
                firstAlong = f;
        } else if (f->points[(j + 2) % 3] == other) {
            if (against++ == 0)
                firstAgainst = f;
        }
    }
    // t counts as the one p->q triangle when it is in the walked fan, so a border edge gives null,
    // and so does a second triangle in either direction.
    if (along != 1 || against != 1)
        return nullptr;
    // The partner runs q->p: seen from p it ends at the walked point and was counted as against,
    // seen from q it starts there and was counted as along.
    return walkP ? firstAgainst : firstAlong;
}

// A neighbour must run b->a; triangles running a->b like this one are passed over. With
// allowNonManifold the first match in the walked fan wins, otherwise a second match makes the
// answer null.
MStlTriangle* MStlTriangle::GetNeighbourAcrossEdge(int k, bool allowNonManifold) const
{
    MStlPoint* a = points[k];
    MStlPoint* b = points[(k + 1) % 3];
    MStlPoint* walked = b->fanCount < a->fanCount ? b : a;
    if (!walked->fan)
        return nullptr;
    MStlTriangle* found = nullptr;
    for (uint32_t i = 0; i < walked->fanCount; ++i) {
        MStlTriangle* t = walked->fan[i];
        int ib;
        if (t == this || !Runs(t, b, a, ib))
            continue;
        if (allowNonManifold)
            return t;
        if (found)
            return nullptr;
        found = t;
    }
    return found;
}

// Stricter than GetNeighbourAcrossEdge: another triangle running a->b also gives null, so a result
// is the only other triangle found on the edge.
MStlTriangle* MStlTriangle::GetConsistentNeighbourAcrossEdge(int k) const
{
    MStlPoint* a = points[k];
    MStlPoint* b = points[(k + 1) % 3];
    MStlPoint* walked = b->fanCount < a->fanCount ? b : a;
    if (!walked->fan)
        return nullptr;
    MStlTriangle* found = nullptr;
    for (uint32_t i = 0; i < walked->fanCount; ++i) {
        MStlTriangle* t = walked->fan[i];
        if (t == this)
            continue;
        const MStlPoint* const* q = t->points;
        bool same, reverse;
        if (q[0] != q[1] && q[1] != q[2] && q[2] != q[0]) {
            // Distinct corners: one search, the side either way read from the corners
            // after and before a.
            const int ia = t->CornerOf(a);
            if (ia < 0)
                continue;
            same = q[ia == 2 ? 0 : ia + 1] == b;
            reverse = q[ia == 0 ? 2 : ia - 1] == b;
        } else {
            // With a repeated corner, one position of a need not settle both directions, so each
            // direction is searched from its own start point.
            int ix;
            same = Runs(t, a, b, ix);
            reverse = Runs(t, b, a, ix);
        }
        if (same)
            return nullptr;
        if (reverse) {
            if (found)
                return nullptr;
            found = t;
        }
    }
    return found;
}

// Direction is ignored, and p's fan is walked whatever its size, so the answer follows the order
// of that fan.
MStlTriangle* FindOtherTriangleOnEdge(MStlPoint* p, const MStlTriangle* excluded, MStlPoint* q)
{
    if (!p->fan)
        return nullptr;
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        MStlTriangle* t = p->fan[i];
        if (t != excluded && t->CornerOf(q) >= 0)
            return t;
    }
    return nullptr;
}

// Triangles running b->a are counted; those running a->b like t are added only when consistentOnly
// is off. An edge shared by t, one opposite and one like triangle gives 1 or 2 accordingly.
int32_t CountEdgeNeighbours(const MStlTriangle* t, int k, MStlTriangle*& last, bool consistentOnly)
{
    last = nullptr;
    MStlPoint* a = t->points[k];
    MStlPoint* b = t->points[(k + 1) % 3];
    if (!b->fan)
        return 0;
    int32_t n = 0;
    for (uint32_t i = 0; i < b->fanCount; ++i) {
        MStlTriangle* o = b->fan[i];
        if (o == t)
            continue;
        int ix;
        if (Runs(o, b, a, ix) || (!consistentOnly && Runs(o, a, b, ix))) {
            ++n;
            last = o;
        }
    }
    return n;
}

namespace {
// Each thread collects into its own arrays, so parallel loops over one mesh do not wait
// for each other; the answers are those of a shared query.
MStlEdgeQuery& ThreadQuery()
{
    thread_local MStlEdgeQuery query;
    return query;
}
} // namespace

int32_t GetEdgeTriangles(MStlPoint* p, MStlPoint* q, MStlTriangle*& triangle, MStlPoint*& third, bool forwardOnly)
{
    MStlEdgeQuery& s = ThreadQuery();
    // The query outlives the call and keeps its last setting, so the flag has to be set before
    // each Collect.
    s.collectBackward = !forwardOnly;
    s.Collect(p, q);
    if (s.forward.empty()) {
        triangle = nullptr;
        third = nullptr;
    } else {
        triangle = s.forward[0].triangle;
        third = s.forward[0].third;
    }
    // With forwardOnly the backward list is empty and adds nothing to the sum.
    return int32_t(s.forward.size() + s.backward.size());
}

// A border edge, or one with two triangles in the same direction, gives false and sets both
// outputs to null.
bool GetManifoldEdgeTriangles(MStlPoint* p, MStlPoint* q, MStlTriangle*& forward, MStlTriangle*& backward)
{
    MStlEdgeQuery& s = ThreadQuery();
    s.collectBackward = true;
    s.Collect(p, q);
    if (s.forward.size() == 1 && s.backward.size() == 1) {
        forward = s.forward[0].triangle;
        backward = s.backward[0].triangle;
        return true;
    }
    forward = backward = nullptr;
    return false;
}

// A direction with no triangle and one with several both give a null single; the counts tell them
// apart.
void GetEdgeTriangleCounts(MStlPoint* p, MStlPoint* q, MStlTriangle*& backwardSingle, MStlTriangle*& forwardSingle,
                           int32_t& forwardCount, int32_t& backwardCount)
{
    MStlEdgeQuery& s = ThreadQuery();
    s.collectBackward = true;
    s.Collect(p, q);
    forwardCount = int32_t(s.forward.size());
    backwardCount = int32_t(s.backward.size());
    forwardSingle = forwardCount == 1 ? s.forward[0].triangle : nullptr;
    backwardSingle = backwardCount == 1 ? s.backward[0].triangle : nullptr;
}

// ---- triangles of an edge ----

MStlEdgeTriangleIterator::MStlEdgeTriangleIterator(const MStlBase* mesh, MStlPoint* a, MStlPoint* b, bool atEnd)
    : m_mesh(mesh)
{
    // On equal fans a is scanned. Iterators compare their scanned and other points, so a begin and
    // an end must be built with the points in the same order.
    if (b->fanCount < a->fanCount) {
        m_scanned = b;
        m_other = a;
    } else {
        m_scanned = a;
        m_other = b;
    }
    if (atEnd || !m_scanned->fan)
        m_position = m_scanned->fan ? m_scanned->fanCount : 0;
    else
        Seek(0);
}

// Stops at the next triangle that belongs to a list of this mesh and uses the other point, in
// either direction. Without one it lands on the fan count, the same position the end iterator
// holds.
void MStlEdgeTriangleIterator::Seek(uint32_t from)
{
    const uint32_t n = m_scanned->fan ? m_scanned->fanCount : 0;
    for (uint32_t i = from; i < n; ++i) {
        MStlTriangle* t = m_scanned->fan[i];
        if (!t->owner || t->owner->GetMesh() != m_mesh)
            continue;
        if (t->CornerOf(m_other) >= 0) {
            m_position = i;
            return;
        }
    }
    m_position = n;
}

MStlEdgeTriangleRange EdgeTrianglesBegin(const MStlBase* mesh, MStlPoint* a, MStlPoint* b)
{
    return {MStlEdgeTriangleIterator(mesh, a, b, false), MStlEdgeTriangleIterator(mesh, a, b, true)};
}

MStlEdgeTriangleRange EdgeTrianglesEnd(const MStlBase* mesh, MStlPoint* a, MStlPoint* b)
{
    MStlEdgeTriangleIterator e(mesh, a, b, true);
    return {e, e};
}

namespace {

// Fans round p, with reused lists: `ends` and `group` are the caller's scratch.
uint32_t FansRoundPoint(const MStlPoint* p, std::vector<std::pair<const MStlPoint*, uint32_t>>& ends,
                        std::vector<uint32_t>& group, std::vector<uint32_t>* fanOf)
{
    // Each fan triangle's two other corners, with the triangle's place in the fan: sorted,
    // the triangles on one side through p come together and are joined.
    const uint32_t n = p->fan ? p->fanCount : 0;
    ends.clear();
    for (uint32_t i = 0; i < n; ++i)
        for (const MStlPoint* q : p->fan[i]->points)
            if (q != p)
                ends.emplace_back(q, i);
    // Triangles with side points (A,B), (B,C) and (D,E) sort to A0 B0 B1 C1 D2 E2; the two Bs join
    // triangles 0 and 1, leaving 2 fans.
    std::sort(ends.begin(), ends.end());
    group.resize(n);
    std::iota(group.begin(), group.end(), 0u);
    const auto find = [&group](uint32_t i) {
        // Each step also points i at its grandparent, which keeps later searches short.
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    uint32_t fans = n;
    for (size_t k = 1; k < ends.size(); ++k)
        if (ends[k].first == ends[k - 1].first) {
            const uint32_t a = find(ends[k].second), b = find(ends[k - 1].second);
            // In a closed ring the last shared side finds both triangles already joined, so it
            // must not lower the count again.
            if (a != b) {
                group[a] = b;
                --fans;
            }
        }
    if (fanOf) {
        fanOf->assign(n, UINT32_MAX);
        // Numbers are handed out per group root when first met, so the example above yields 0, 0,
        // 1.
        std::vector<uint32_t> number(n, UINT32_MAX);
        uint32_t next = 0;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t& r = number[find(i)];
            if (r == UINT32_MAX)
                r = next++;
            (*fanOf)[i] = r;
        }
    }
    return fans;
}

} // namespace

uint32_t CountFansRoundPoint(const MStlPoint* p, std::vector<uint32_t>* fanOf)
{
    std::vector<std::pair<const MStlPoint*, uint32_t>> ends;
    std::vector<uint32_t> group;
    return FansRoundPoint(p, ends, group, fanOf);
}

// Points are appended to the caller's list without clearing it. The scratch lists live outside the
// loop so that their storage is reused from point to point.
size_t CountPinchedPoints(MStlBase& mesh, std::vector<MStlPoint*>* points)
{
    std::vector<std::pair<const MStlPoint*, uint32_t>> ends;
    std::vector<uint32_t> group;
    size_t pinched = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        if (FansRoundPoint(p, ends, group, nullptr) > 1) {
            ++pinched;
            if (points)
                points->push_back(p);
        }
    return pinched;
}
