// The repairs of the sharp-triangle filter: centroid and cluster collapse, the local
// operations, and the merge of the largest-angle corner into its opposite edge.
#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>
#include <vector>
#include "kernel/geometry/predicates/PointTriangleDistance.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"

namespace {

MMPoint3d<double> PositionOf(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

double Distance(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Per axis the corners' sum divided by 3, truncated toward zero.
MMPoint3d<int32_t> TruncatedCentroid(const MStlTriangle* t)
{
    // The sum is taken in 64 bits because three coordinates can exceed 32. Coordinates -1, -1 and
    // -3 give -1, not -2.
    const MStlPoint* const* p = t->points;
    return {int32_t((int64_t(p[0]->x) + p[1]->x + p[2]->x) / 3), int32_t((int64_t(p[0]->y) + p[1]->y + p[2]->y) / 3),
            int32_t((int64_t(p[0]->z) + p[1]->z + p[2]->z) / 3)};
}

MMPoint3d<double> ToDouble(const MMPoint3d<int32_t>& p)
{
    return {double(p.x), double(p.y), double(p.z)};
}

bool SamePosition(const MStlPoint* p, const MMPoint3d<int32_t>& c)
{
    return p->x == c.x && p->y == c.y && p->z == c.z;
}

// Holds the sum at 4294967295; wrapping round would make a very large count look small.
uint32_t SaturatedSum(uint64_t sum)
{
    return uint32_t(std::min<uint64_t>(sum, UINT32_MAX));
}

// Whether splitting the edge a-b at p keeps every edge used once each way when p is a point
// with triangles already: only when p is the third corner of a triangle on the edge (which
// the split flattens away) and no other triangle on the edge has a third corner that p is
// joined to already.
bool SplitPointJoinsCleanly(const MStlBase* mesh, const MStlPoint* p, MStlPoint* a, MStlPoint* b)
{
    if (!p->fanCount)
        return true;
    bool flattened = false;
    for (const MStlTriangle* u : EdgeTrianglesBegin(mesh, a, b)) {
        const MStlPoint* c = u->GetOtherCorner(a, b);
        if (c == p) {
            flattened = true;
            continue;
        }
        // The split would create an edge from p to c. If p already has a triangle with c, that
        // edge exists and would be used too often.
        for (uint32_t i = 0; i < p->fanCount; ++i)
            if (p->fan[i]->CornerOf(c) >= 0)
                return false;
    }
    return flattened;
}

// Orders a set of points by index rather than by address, so that merges run in the same order
// each time.
struct ByIndex {
    bool operator()(const MStlPoint* a, const MStlPoint* b) const { return a->index < b->index; }
};

} // namespace

// Merges the three corners into their centroid. The distance and occupancy tests come before the
// first edit, so a refused triangle leaves the mesh as it was. A crowded first corner sends the
// whole neighbourhood to CollapseCluster instead.
void MSharpTriangleFilterBase::CollapseTinyTriangle(const MSharpTriangleClassification& c)
{
    MStlTriangle* t = c.triangle;
    if (t->points[0]->fanCount >= CLUSTER_FAN_SIZE) {
        CollapseCluster(c);
        return;
    }
    const MMPoint3d<int32_t> centroid = TruncatedCentroid(t);
    const MMPoint3d<double> at = ToDouble(centroid);
    for (const MStlPoint* p : t->points)
        if (Distance(PositionOf(p), at) > m_maximumMove)
            return;
    bool onCorner = false;
    for (const MStlPoint* p : t->points)
        onCorner = onCorner || SamePosition(p, centroid);
    // A centroid that coincides with a point in use elsewhere would weld unrelated surface to this
    // one, so the repair is dropped. A point without triangles may be reused, and so may one of
    // the triangle's own corners.
    if (!onCorner) {
        const MStlPoint* existing = m_mesh->FindPoint(centroid.x, centroid.y, centroid.z);
        if (existing && existing->fanCount > 0)
            return;
    }
    // Copied because the merges edit the triangles round these corners, and t->points cannot be
    // relied on afterwards.
    MStlPoint* corners[3] = {t->points[0], t->points[1], t->points[2]};
    MStlPoint* target = m_mesh->AddPoint(centroid.x, centroid.y, centroid.z);
    uint64_t sum = 0;
    for (const MStlPoint* p : corners)
        sum += m_visits->GetInfo(*p);
    uint32_t& visits = m_visits->GetInfo(*target);
    // The target inherits the corners' summed count and never drops below its own, so merging does
    // not reset the count.
    visits = std::max(visits, SaturatedSum(sum));
    // A failed merge stops the repair; the merges already made stay.
    for (MStlPoint* p : corners)
        if (!Merge(target, p))
            return;
    ConsiderFan(target);
}

// Floods outward from one tiny triangle over neighbours queued as tiny. Triangles wholly within
// m_distance of the first one's centroid are deleted together, and the points on the cluster's rim
// are then merged into that centroid.
void MSharpTriangleFilterBase::CollapseCluster(const MSharpTriangleClassification& c)
{
    const MMPoint3d<int32_t> centroid = TruncatedCentroid(c.triangle);
    const MMPoint3d<double> at = ToDouble(centroid);
    std::unordered_set<MStlTriangle*> visited;
    std::vector<MStlTriangle*> cluster;
    std::set<MStlPoint*, ByIndex> toMerge;
    std::deque<MStlTriangle*> work{c.triangle};
    while (!work.empty()) {
        MStlTriangle* t = work.front();
        work.pop_front();
        // A triangle can be pushed several times through different corners; only its first turn
        // counts.
        if (!visited.insert(t).second)
            continue;
        bool inside = true;
        for (MStlPoint* p : t->points) {
            if (Distance(PositionOf(p), at) > m_distance) {
                inside = false;
                break;
            }
            for (uint32_t i = 0; i < p->fanCount; ++i) {
                MStlTriangle* u = p->fan[i];
                if (visited.count(u))
                    continue;
                const Queue::const_iterator& position = m_queuePosition->GetInfo(*u);
                // A neighbour that is not queued as tiny stays in the mesh, so the corner it
                // shares must move to the target, or the deletions would leave a gap there.
                if (position != m_queue.end() && position->kind == SHARP_TINY)
                    work.push_back(u);
                else
                    toMerge.insert(p);
            }
        }
        if (inside) {
            cluster.push_back(t);
        } else {
            // A triangle reaching outside is kept, but its near corners still move. With
            // m_distance 10 and corners at 4, 9 and 12, the first two are merged and the third
            // stays.
            for (MStlPoint* p : t->points)
                if (Distance(PositionOf(p), at) < m_distance)
                    toMerge.insert(p);
        }
    }
    for (MStlTriangle* t : cluster) {
        // Taken out of the queue first, so that no queue entry refers to a deleted triangle.
        Dequeue(t);
        DeleteTriangle(t);
    }
    MStlPoint* target = m_mesh->AddPoint(centroid.x, centroid.y, centroid.z);
    uint64_t sum = 0;
    for (const MStlPoint* p : toMerge)
        sum += m_visits->GetInfo(*p);
    for (MStlPoint* p : toMerge)
        Merge(target, p);
    uint32_t& visits = m_visits->GetInfo(*target);
    visits = std::max(visits, SaturatedSum(sum));
}

// Plans an edge collapse for a short edge and a cap removal for the other kinds, and applies the
// plan only if it costs less than m_maximumMove. When no plan is found, the apex is merged into
// the opposite edge.
void MSharpTriangleFilterBase::RepairByLocalOperation(const MSharpTriangleClassification& c)
{
    MLocalOperationRequest request;
    MStlTriangle* t = c.triangle;
    if (c.kind == SHARP_SHORT_EDGE) {
        request.kind = MLocalOperationRequest::KIND_EDGE_COLLAPSE;
        request.firstPoint = t->points[c.shortEdge];
        request.secondPoint = t->points[(c.shortEdge + 1) % 3];
    } else {
        request.kind = MLocalOperationRequest::KIND_CAP_REMOVAL;
        request.firstTriangle = t;
    }
    request.level = 1;
    request.selector = 255;
    request.optimisePosition = 1;
    request.ratio = 1.0;
    request.option = 0;
    request.flags[0] = request.flags[1] = 0;
    request.limit = 2;
    MLocalOperationPlan plan;
    if (!PlanLocalOperation(request, m_localOperations, plan)) {
        MergeApexIntoOppositeEdge(c);
        return;
    }
    if (!(m_maximumMove > plan.cost))
        return;
    std::vector<MStlTriangle*> created;
    // Set before the operation runs, so the mesh counts as edited even if it fails.
    // ApplyLocalOperation receives neither request nor plan and works from m_localOperations, so
    // no other planning may come between.
    m_edited = true;
    if (ApplyLocalOperation(m_localOperations, created))
        for (MStlTriangle* n : created)
            Consider(n);
}

// Returns the point now standing at the position, which may be an end of the edge, or null when
// the split would leave an edge used more than once each way. Callers must test for null before
// merging.
MStlPoint* MSharpTriangleFilterBase::InsertPointIntoEdge(const MMPoint3d<double>& position, MStlPoint* a, MStlPoint* b)
{
    const double xyz[3] = {position.x, position.y, position.z};
    MStlPoint* p = m_mesh->AddPoint(xyz);
    // A position that rounds onto an end of the edge is that end: nothing to split.
    if (p && p != a && p != b) {
        if (!SplitPointJoinsCleanly(m_mesh, p, a, b))
            return nullptr;
        m_edited = true;
        m_processor->SplitEdge(p, a, b);
    }
    return p;
}

// Moves the apex to f, its nearest point on the opposite edge r-s, by splitting that edge at f and
// merging the apex into the new point.
void MSharpTriangleFilterBase::MergeApexIntoOppositeEdge(const MSharpTriangleClassification& c)
{
    MStlTriangle* t = c.triangle;
    MStlPoint* apex = t->points[c.apex];
    MStlPoint* r = t->points[(c.apex + 1) % 3];
    MStlPoint* s = t->points[(c.apex + 2) % 3];
    const MMPoint3d<double> pa = PositionOf(apex), pr = PositionOf(r), ps = PositionOf(s);
    MMPoint3d<double> f;
    GetClosestPointOnSegment(pa, pr, ps, f);
    if (Distance(f, pa) > m_maximumMove)
        return;

    MStlTriangle* neighbour = nullptr;
    int onEdge = 0;
    for (MStlTriangle* u : EdgeTrianglesBegin(m_mesh, r, s)) {
        ++onEdge;
        if (u != t)
            neighbour = u;
    }
    // Only with exactly two triangles on the edge is the neighbour unambiguous. Splitting r-s cuts
    // that neighbour in two, so both halves are classified beforehand.
    if (onEdge == 2 && neighbour) {
        MStlPoint* k = neighbour->GetOtherCorner(r, s);
        const MMPoint3d<double> pk = PositionOf(k);
        const MMPoint3d<double> first[3] = {pr, f, pk};
        const MMPoint3d<double> second[3] = {f, ps, pk};
        bool capHalf = ClassifySharpTriangle(first, m_distance).kind == SHARP_CAP;
        if (!capHalf)
            capHalf = ClassifySharpTriangle(second, m_distance).kind == SHARP_CAP;
        if (capHalf) {
            const MMPoint3d<double> other[3] = {pr, ps, pk};
            const MSharpTriangleClassification n = ClassifySharpTriangle(other, m_distance);
            // The neighbour's obtuse angle must lie at r or s, the ends of the edge to be split.
            // Its longest side then faces that corner and is split as well, at g, which avoids the
            // thin half.
            if (n.apexCosine < 0.0f && (n.apex == 0 || n.apex == 1)) {
                // With r = (0, 0), s = (10, 0) and k = (-5, 1), side s-k is about 15 long and r-k
                // about 5, so r is the obtuse corner and s-k is split.
                const bool atR = Distance(ps, pk) > Distance(pr, pk);
                MStlPoint* o = atR ? r : s;
                MStlPoint* e0 = atR ? s : k;
                MStlPoint* e1 = atR ? k : r;
                MMPoint3d<double> g;
                GetClosestPointOnSegment(PositionOf(o), PositionOf(e0), PositionOf(e1), g);
                MStlPoint* pg = InsertPointIntoEdge(g, e0, e1);
                MStlPoint* pf = InsertPointIntoEdge(f, r, s);
                if (pf && pf != apex && !Merge(pf, apex))
                    return;
                // After a merge the apex no longer stands for a live point, so a pg equal to it is
                // considered only when pf is the apex too and nothing was merged.
                if (pg != apex || pf == apex)
                    ConsiderFan(pg);
                ConsiderFan(pf);
                return;
            }
        }
    }
    MStlPoint* pf = InsertPointIntoEdge(f, r, s);
    if (pf && pf != apex && !Merge(pf, apex))
        return;
    ConsiderFan(pf);
}
