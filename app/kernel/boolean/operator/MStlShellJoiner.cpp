/*
 * Finds border sides of a mesh's shells that lie close together and uses the pairs in one of three
 * ways: to sew the gaps shut, to measure them in histograms, or to turn shells that face against
 * their neighbours. Run picks the way from the mode and analysisOnly. In each, CollectEdges fills
 * m_edges, SweepPairs hands over pairs whose boxes come near, and MeasurePair accepts or drops a
 * pair and describes its geometry. m_edges is shared by all these steps, and pairs are indices or
 * pointers into it, so it must not change during a sweep. The estimates read the histograms that
 * an analysis run left.
 */
#include "kernel/boolean/operator/MStlShellJoiner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>


#include "common/MInternalUnits.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/regions/MStlShellManager.h"

namespace {

struct V3 {
    double x, y, z;
};
// Coordinates become doubles before any arithmetic, so differences of far apart points cannot
// overflow an integer.
V3 Of(const MStlPoint* p) { return {double(p->x), double(p->y), double(p->z)}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(V3 a) { return std::sqrt(Dot(a, a)); }
// A vector without length comes back unchanged, so callers can test the result for length 0.
V3 Unit(V3 a)
{
    const double l = Len(a);
    return l > 0 ? Mul(a, 1.0 / l) : a;
}
// The foot of p on the line through o along the unit direction u.
V3 Foot(V3 p, V3 o, V3 u) { return Add(o, Mul(u, Dot(Sub(p, o), u))); }

V3 UnitNormal(const MStlTriangle* t)
{
    return Unit({double(t->normal[0]), double(t->normal[1]), double(t->normal[2])});
}

double InternalUnits()
{
    return StdBase::MInternalUnits::Get();
}

} // namespace

// Lays a centre line between the two edges, projects their four ends onto it and measures overlap
// and gaps there. On false g may be partly filled and must not be used. For A from (0,0,0) to
// (10,0,0) and B from (10,4,0) to (0,4,0), the centre line is y = 2, the overlap is 10, both gaps
// are 2, and exponent 1 gives the weight 10 / 3.
bool MStlShellJoiner::MeasurePair(const Edge& A, const Edge& B, double c, double e, int32_t tolerance,
                                  int32_t exponent, PairGeometry& g)
{
    const V3 a0 = Of(A.a), a1 = Of(A.b), b0 = Of(B.a), b1 = Of(B.b);
    const V3 da = Sub(a1, a0), db = Sub(b1, b0);
    const double la = Len(da), lb = Len(db);
    if (la == 0 || lb == 0)
        return false;
    const V3 ua = Mul(da, 1 / la), ub = Mul(db, 1 / lb);
    g.dot = Dot(ua, ub);
    // Edges too far from parallel, in either sense, have no useful centre line.
    if (-c <= g.dot && g.dot <= c)
        return false;
    const bool opposite = g.dot < -c;
    // For opposite edges the start of A faces the end of B, so the ends are averaged crosswise;
    // otherwise the centre line would shrink towards a point.
    const V3 m0 = opposite ? Mul(Add(a0, b1), 0.5) : Mul(Add(a0, b0), 0.5);
    const V3 m1 = opposite ? Mul(Add(a1, b0), 0.5) : Mul(Add(a1, b1), 0.5);
    const V3 dir = Unit(Sub(m1, m0));
    if (Len(dir) == 0)
        return false;
    g.origin[0] = m0.x, g.origin[1] = m0.y, g.origin[2] = m0.z;
    g.direction[0] = dir.x, g.direction[1] = dir.y, g.direction[2] = dir.z;
    // Parameter along the centre line and the gap to the other edge's line.
    auto measure = [&](V3 p, V3 lineStart, V3 lineDir, double& gap) {
        // The gap runs from the centre line to the other edge's line and not from edge to edge, so
        // parallel edges 4 apart have a gap of 2.
        const double t = Dot(Sub(p, m0), dir);
        const V3 x = Add(m0, Mul(dir, t));
        gap = Len(Sub(x, Foot(x, lineStart, lineDir)));
        return t;
    };
    const double tA0 = g.t[0] = measure(a0, b0, ub, g.gaps[0]);
    const double tA1 = g.t[1] = measure(a1, b0, ub, g.gaps[1]);
    const double tB0 = g.t[2] = measure(b0, a0, ua, g.gaps[2]);
    const double tB1 = g.t[3] = measure(b1, a0, ua, g.gaps[3]);
    if (opposite) {
        // Along the centre line an opposite B runs from tB1 to tB0. A positive e also lets through
        // edges that just miss each other, and a negative one asks for more than a touch.
        if (!(tA1 + e > tB1 && tB0 + e > tA0))
            return false;
        // The gaps that count are those where the overlap begins and ends: at the later of the two
        // starts and the earlier of the two ends.
        g.startGap = tA0 <= tB1 ? g.gaps[3] : g.gaps[0];
        g.endGap = tB0 <= tA1 ? g.gaps[2] : g.gaps[1];
        g.overlap = std::min(tA1, tB0) - std::max(tA0, tB1);
    } else {
        if (!(tA1 > tB0 && tB1 > tA0))
            return false;
        g.startGap = tA0 > tB0 ? g.gaps[0] : g.gaps[2];
        g.endGap = tB1 <= tA1 ? g.gaps[3] : g.gaps[1];
        g.overlap = std::min(tA1, tB1) - std::max(tA0, tB0);
    }
    if (g.startGap > tolerance || g.endGap > tolerance)
        return false;
    // The 1 added to the mean gap keeps the weight finite when the edges coincide.
    g.weight = g.overlap / std::pow((g.startGap + g.endGap) / 2 + 1, exponent);
    return true;
}

// Rebuilds m_edges from scratch, which makes earlier indices and pointers into it invalid. With
// orientation set, a side may carry one or two triangles running the same way; without it, any odd
// number.
void MStlShellJoiner::CollectEdges(bool orientation)
{
    m_edges.clear();
    // The shells' open sides (no single consistent neighbour) are the only candidates; the
    // edge query then tells the border sides among them.
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, manager);
    MStlEdgeQuery query;
    for (MMShell* shell : shells) {
        for (const MStlDirectedEdge& e : shell->GetOpenEdges()) {
            MStlPoint* p = e.start;
            MStlPoint* q = e.end;
            if (!p || !q || p == q)
                continue;
            query.collectBackward = true;
            query.Collect(p, q);
            const auto& along = query.forward;
            // A triangle running back from q to p means that the side already has a neighbour, so
            // it is no border.
            if (!query.backward.empty() || along.empty())
                continue;
            if (orientation ? along.size() > 2 : along.size() % 2 == 0)
                continue;
            // One record per triangle on the side (two triangles running the same way give
            // two equal records, which pair with each other), from the triangle's own shell.
            const size_t owners = orientation ? along.size() : 1;
            for (size_t i = 0; i < owners; ++i) {
                MStlTriangle* t = along[i].triangle;
                // Several shells can list the same side. Taking the record only from the
                // triangle's own shell keeps it from being added twice.
                if (manager->GetCollectionOf(t) != shell)
                    continue;
                if (mode == STITCH_MARKED && !t->IsMarked())
                    continue;
                Edge edge{p, q, along[0].triangle, along.size() == 2 ? along[1].triangle : nullptr, {}};
                // Minimum at even places and maximum at odd ones; SweepPairs relies on this when
                // it widens the box.
                edge.box[0] = std::min(p->x, q->x), edge.box[1] = std::max(p->x, q->x);
                edge.box[2] = std::min(p->y, q->y), edge.box[3] = std::max(p->y, q->y);
                edge.box[4] = std::min(p->z, q->z), edge.box[5] = std::max(p->z, q->z);
                m_edges.push_back(edge);
            }
        }
    }
    // The shells list their sides in address order: put the records in an order of their
    // coordinates so that every run pairs them alike.
    auto key = [](const Edge& e) {
        return std::array<int32_t, 6>{e.a->x, e.a->y, e.a->z, e.b->x, e.b->y, e.b->z};
    };
    std::stable_sort(m_edges.begin(), m_edges.end(), [&](const Edge& x, const Edge& y) { return key(x) < key(y); });
}

// Calls visit(n, h) once for each pair of near boxes, h being the earlier edge in sweep order. The
// search may run on several threads, but visit is called on the calling thread alone, so it may
// write shared results without a lock.
template <class F>
void MStlShellJoiner::SweepPairs(int32_t tolerance, bool threaded, F&& visit) const
{
    // Sweep order: by lowest x, ties in record order. Each edge pairs with the earlier
    // edges whose boxes meet its box widened by the tolerance; a box tree finds them, so
    // a crack along y or z, where every edge's x range meets every other's, stays
    // O(n log n) instead of the square of the edges.
    const size_t count = m_edges.size();
    // rank is the inverse of order: order gives the edge at a place in the sweep, rank the place
    // of an edge.
    std::vector<uint32_t> order(count), rank(count);
    for (uint32_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return m_edges[a].box[0] < m_edges[b].box[0]; });
    for (uint32_t r = 0; r < count; ++r)
        rank[order[r]] = r;
    std::vector<const Edge*> items(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = &m_edges[i];
    auto boxOf = [](const Edge* e) {
        BoxTreeCore::Box b;
        std::copy(e->box, e->box + 6, b.v);
        return b;
    };
    // Stitching stays on the calling thread; so do small inputs, where starting the team
    // would cost more than it saves.
    const bool parallel = threaded && count >= 4096;
    const BoxTree<const Edge> tree(items.begin(), items.end(), boxOf, parallel, true, 32);
    // A box near the end of the int32 range would wrap when widened, so the sum is made in 64 bits
    // and clamped.
    auto clampWide = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // The partners of every edge, found in parallel, visited in sweep order.
    std::vector<std::vector<uint32_t>> partners(count);
    const int threadCount = !parallel ? 1 : threads > 0 ? threads : ProcessorCount();
    constexpr size_t kPart = 64;
    // Parts of 64 edges, rounded up: 4100 edges make 65 parts, the last holding places 4096 to
    // 4099. Each part writes only the partner lists of its own edges, so the lists need no lock.
    MrtRunParts((count + kPart - 1) / kPart, threadCount, [&](size_t part, int) {
        for (size_t r = part * kPart; r < std::min(count, (part + 1) * kPart); ++r) {
            const uint32_t n = order[r];
            const Edge& N = m_edges[n];
            BoxTreeCore::Box q;
            for (int k = 0; k < 6; ++k)
                q.v[k] = clampWide(int64_t(N.box[k]) + (k % 2 ? tolerance : -int64_t(tolerance)));
            std::vector<uint32_t>& found = partners[n];
            tree.Query(tree.GetRoot(), q, [&](const Edge* h) {
                const uint32_t i = uint32_t(h - m_edges.data());
                // Keeps partners earlier in the sweep, which drops the edge itself and makes each
                // pair turn up once.
                if (rank[i] < uint32_t(r))
                    found.push_back(i);
            });
            // Puts the partners in sweep order, so the visits do not depend on the order in which
            // the tree finds them.
            std::sort(found.begin(), found.end(), [&](uint32_t a, uint32_t b) { return rank[a] < rank[b]; });
        }
    });
    for (uint32_t n : order)
        for (uint32_t h : partners[n])
            visit(n, h);
}

void MStlShellJoiner::Run()
{
    // These are pointers into m_edges, so they go before the edges are collected again.
    m_paired.clear();
    shellGroups.clear();
    turnedShells.clear();
    passTolerances.clear();
    flipTriangleCount = 0;
    weldedPoints = insertedPoints = collapsedEdges = 0;
    opposedHistogram.assign(histogramBins, 0.0);
    alignedHistogram.assign(histogramBins, 0.0);
    if (!mesh)
        return;
    if (mode == ORIENT_SHELLS) {
        OrientShells();
        return;
    }
    // Each pass with the tolerance halved once less, the last with the full one.
    for (uint32_t p = passes; p-- > 0;) {
        // With distance 100 and 3 passes the tolerances are 25, 50 and 100. The shift stops at 31
        // because shifting a 32-bit value by 32 or more is undefined.
        const int32_t tolerance = int32_t(distance >> std::min<uint32_t>(p, 31));
        passTolerances.push_back(tolerance);
        if (!analysisOnly) {
            StitchPass(tolerance);
            continue;
        }
        // Every analysis pass starts afresh, so the results left at the end are those of the last
        // pass, at full distance.
        m_paired.clear();
        opposedHistogram.assign(histogramBins, 0.0);
        alignedHistogram.assign(histogramBins, 0.0);
        CollectEdges(false);
        SweepPairs(tolerance, false, [&](uint32_t n, uint32_t h) { AnalysePair(m_edges[n], m_edges[h], tolerance); });
    }
}

void MStlShellJoiner::AnalysePair(const Edge& A, const Edge& B, int32_t tolerance)
{
    if (&A == &B || A.first == B.first)
        return;
    // The same two points run both ways: these sides already meet.
    if (A.a == B.b && A.b == B.a)
        return;
    if (A.a == A.b || B.a == B.b)
        return;
    PairGeometry g;
    // The negative slack asks opposite edges to overlap by more than delta, so that ends merely
    // touching do not count.
    if (!MeasurePair(A, B, cosAngle, -double(delta), tolerance, weightExponent, g))
        return;
    const bool opposite = g.dot < 0;
    if (!opposite && skipAlignedInAnalysis)
        return;
    if (!(g.overlap > 0))
        return;
    m_paired.insert(&A);
    m_paired.insert(&B);
    AddToHistogram(opposite ? opposedHistogram : alignedHistogram, std::min(g.startGap, g.endGap),
                   std::max(g.startGap, g.endGap), g.overlap, tolerance);
}

// Spreads the overlap evenly over the gaps from g0 to g1. With tolerance 100 and 10 bins the width
// is 10; gaps 12 to 32 with overlap 40 put 20 on a full bin, so bin 1 gets 0.8 * 20 = 16, bin 2
// gets 20 and bin 3 the remaining 4.
void MStlShellJoiner::AddToHistogram(std::vector<double>& histogram, double g0, double g1, double overlap,
                                     int32_t tolerance)
{
    const uint32_t bins = uint32_t(histogram.size());
    const int32_t wi = bins ? tolerance / int32_t(bins) : 0;
    // A tolerance narrower than the bins gives no width to spread over.
    if (wi <= 0)
        return;
    const double w = wi;
    const double i0 = std::round(g0 / w), i1 = std::round(g1 / w);
    // Gaps past the last bin are dropped; so is whatever is left over when the spreading below
    // reaches the end.
    if (i0 >= bins)
        return;
    // Besides being the simple case, this keeps g1 - g0 from being 0 in the division below.
    if (i0 == i1) {
        histogram[size_t(i0)] += overlap;
        return;
    }
    const double per = w * overlap / (g1 - g0);
    double rest = overlap;
    double first = std::min(rest, std::max(0.0, (i0 + 1 - g0 / w) * per));
    histogram[size_t(i0)] += first;
    rest -= first;
    for (size_t i = size_t(i0) + 1; i < bins && rest > 0; ++i) {
        const double part = std::min(per, rest);
        histogram[i] += part;
        rest -= part;
    }
}

// Returns the upper end of the first bin where the two histograms differ by less than one
// InternalUnits() of overlap, plus a hundredth of that unit. With distance 100 and 10 bins, a
// match in bin 2 gives 30 plus the hundredth. 0 means no estimate.
int32_t MStlShellJoiner::EstimateFromHistogram() const
{
    const size_t n = opposedHistogram.size();
    if (n == 0 || n != alignedHistogram.size())
        return 0;
    const double u = InternalUnits();
    const double w = double(distance / int32_t(n));
    for (size_t i = 0; i < n; ++i)
        if (std::fabs(opposedHistogram[i] - alignedHistogram[i]) < u)
            return int32_t(w * double(i + 1) + 0.01 * u);
    return 0;
}

// Looks for the bin after which little difference between the histograms is left, leaving out bin
// 0. Differences of 80, 16, 3 and 1 in bins 1 to 4 stop at bin 2: 96 are done, 4 remain, and 5
// percent of 96 is 4.8. Equal histograms give 0.
int32_t MStlShellJoiner::EstimateFromTail() const
{
    const size_t n = opposedHistogram.size();
    if (n < 2 || n != alignedHistogram.size())
        return 0;
    const double u = InternalUnits();
    const double w = double(distance / int32_t(n));
    double rest = 0, done = 0;
    for (size_t i = 1; i < n; ++i)
        rest += std::fabs(opposedHistogram[i] - alignedHistogram[i]);
    for (size_t i = 1; i < n; ++i) {
        const double c = std::fabs(opposedHistogram[i] - alignedHistogram[i]);
        done += c;
        rest -= c;
        if (0.05 * done > rest)
            return int32_t(w * double(i + 1) + 0.01 * u);
    }
    return 0;
}

// Lets near border sides vote on whether two shells face the same way, then grows groups from the
// shell with the strongest votes and marks the members that must turn. The seed keeps its side, so
// a group is made consistent within itself and not against other groups.
void MStlShellJoiner::OrientShells()
{
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    const uint32_t n = MStlShellManager::GetShellCount(manager);
    if (!manager || n == 0)
        return;
    auto shellOf = [&](const MStlTriangle* t) -> int64_t {
        const MMTriangleCollection* c = manager->GetCollectionOf(t);
        return c ? int64_t(c->GetIndex()) : -1;
    };
    CollectEdges(true);
    // agree - disagree between two shells, keyed low index first.
    std::map<std::pair<uint32_t, uint32_t>, std::pair<double, double>> weights; // agree, disagree
    SweepPairs(distance, true, [&](uint32_t ni, uint32_t hi) {
        // The earlier record in the edge list is the candidate, so each pair counts once.
        const Edge& A = m_edges[std::min(ni, hi)];
        const Edge& B = m_edges[std::max(ni, hi)];
        // A side with two triangles, or two records of one triangle, is accepted only as a pair of
        // equal records running between the same points.
        if ((A.second || B.second || A.first == B.first) && !(A.a == B.a && A.b == B.b))
            return;
        const MStlTriangle* ta = A.first;
        // For a doubled side both records name the same two triangles, so the second is taken here
        // to compare the two with each other.
        const MStlTriangle* tb = A.second && B.second ? B.second : B.first;
        PairGeometry g;
        if (!MeasurePair(A, B, cosAngle, double(delta), distance, weightExponent, g))
            return;
        // Stricter than MeasurePair, which checks the gaps only where the overlap begins and ends.
        // The positive slack also lets through pairs without overlap, and the weight test drops
        // those.
        if (g.gaps[0] > distance || g.gaps[1] > distance || g.gaps[2] > distance || g.gaps[3] > distance ||
            !(g.weight > 0))
            return;
        const double nn = Dot(UnitNormal(ta), UnitNormal(tb));
        // Neighbours that face the same way run their common side in opposite directions, so sides
        // running alike count as disagreement.
        double s = g.dot > 0 ? g.weight : -g.weight;
        const double q = g.dot > 0 ? nn : -nn;
        // The two faces lie on the same side of the edge, folded onto each other. Opposite sides
        // with normals (0,0,1) and (0,0,-1) give nn = -1 and q = 1, so the pair has no vote.
        if (q > 0.95)
            return;
        const int64_t i = shellOf(ta), j = shellOf(tb);
        if (i < 0 || j < 0 || i == j)
            return;
        // If the mask marks just one of the two triangles as turned, the vote means the reverse.
        if (flipMask && flipMask->GetInfo(*ta) != flipMask->GetInfo(*tb))
            s = -s;
        auto& w = weights[{uint32_t(std::min(i, j)), uint32_t(std::max(i, j))}];
        if (s > 0)
            w.second += s;
        else
            w.first += -s;
    });

    // Neighbours with the net agreement (agree - disagree) and each shell's score.
    std::vector<std::vector<std::pair<uint32_t, double>>> neighbours(n);
    std::vector<double> score(n, 0.0);
    for (const auto& [key, w] : weights) {
        const double net = w.first - w.second;
        neighbours[key.first].push_back({key.second, net});
        neighbours[key.second].push_back({key.first, net});
        // The score adds up the size of the votes whatever their sign, so a shell with strong
        // disagreement is as good a seed as one with strong agreement.
        score[key.first] += std::fabs(net);
        score[key.second] += std::fabs(net);
    }
    std::vector<uint32_t> seeds(n);
    for (uint32_t i = 0; i < n; ++i)
        seeds[i] = i;
    // Highest score first; ties: the lower shell index.
    std::stable_sort(seeds.begin(), seeds.end(), [&](uint32_t a, uint32_t b) { return score[a] > score[b]; });
    // 0 is not reached yet, 1 keeps its orientation, -1 is to be turned.
    std::vector<int8_t> state(n, 0);
    uint32_t group = 0;
    for (uint32_t seed : seeds) {
        if (state[seed] != 0)
            continue;
        std::map<uint32_t, double> priority;           // unvisited neighbours of the group
        std::set<std::pair<double, uint32_t>> queue;   // (priority, shell)
        uint32_t current = seed;
        state[seed] = 1;
        shellGroups[seed] = group;
        for (;;) {
            for (const auto& [k, net] : neighbours[current]) {
                if (state[k] != 0)
                    continue;
                double& p = priority[k];
                // The queue is ordered by priority, so an entry has to be taken out under its old
                // value before the value changes. For a neighbour met for the first time there is
                // nothing to erase.
                queue.erase({p, k});
                // The vote is relative to the shell just reached, so it changes sign when that
                // shell is itself to be turned.
                p += state[current] * net;
                queue.insert({p, k});
            }
            if (queue.empty())
                break;
            const auto low = *queue.begin();
            const auto high = *queue.rbegin();
            // Takes the clearest decision, for or against. With net -5 between shells 0 and 1 and
            // +3 between 1 and 2, shell 1 is the seed with score 8, shell 0 follows at -5 and is
            // turned, and shell 2 follows at +3 and stays.
            const auto pick = std::fabs(high.first) >= std::fabs(low.first) ? high : low;
            // The strongest vote left is a tie, so nothing more can be decided from this group.
            if (pick.first == 0)
                break;
            queue.erase(pick);
            priority.erase(pick.second);
            current = pick.second;
            state[current] = pick.first > 0 ? 1 : -1;
            shellGroups[current] = group;
        }
        // Shells left in the queue seed groups of their own later.
        ++group;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (state[i] < 0)
            turnedShells.push_back(i);
    if (turnedShells.empty())
        return;
    // Toggled bits or a count do not depend on the order the triangles come in: shells that
    // keep their members give them without a pass over the whole mesh.
    bool fromMembers = flipMask || analysisOnly;
    for (const uint32_t s : turnedShells) {
        const MMShell* shell = MStlShellManager::GetShell(manager, s);
        // One shell without a member list is enough to need the pass over the whole mesh.
        fromMembers = fromMembers && shell && shell->KeepsArray();
    }
    if (fromMembers) {
        size_t count = 0;
        for (const uint32_t s : turnedShells) {
            const std::vector<MStlTriangle*>& members = MStlShellManager::GetShell(manager, s)->GetTriangles();
            count += members.size();
            // The bit is toggled and not set, so turning a shell that is already marked takes the
            // mark away.
            if (flipMask)
                for (MStlTriangle* t : members)
                    flipMask->SetInfo(*t, uint8_t(flipMask->GetInfo(*t) ^ 1));
        }
        flipTriangleCount = int32_t(count);
        return;
    }
    // Collects first and turns afterwards, so neither the cursor nor the shell lookup meets a
    // triangle that has already been turned.
    std::vector<MStlTriangle*> turn;
    MStlTriangleCursor cursor(mesh);
    while (MStlTriangle* t = cursor.Take()) {
        const int64_t s = shellOf(t);
        if (s >= 0 && state[size_t(s)] < 0)
            turn.push_back(t);
    }
    flipTriangleCount = int32_t(turn.size());
    if (flipMask) {
        // With a mask the turn is only recorded there; the triangles themselves stay as they are.
        for (MStlTriangle* t : turn)
            flipMask->SetInfo(*t, uint8_t(flipMask->GetInfo(*t) ^ 1));
    } else if (!analysisOnly) {
        for (MStlTriangle* t : turn)
            t->Invert(0);
    }
}

// Chooses the weld and insert steps for an opposite pair from where B's start b and end b1 fall
// along A. With A from 0 to 10, delta 1, b = 10.5 and b1 = 4, the spots are 3 and 2, which is row
// 9: A1 and B0 are welded at m1, and B1 is inserted into A.
MStlShellJoiner::StitchAction MStlShellJoiner::ClassifyStitch(double a, double a1, double b, double b1, double delta)
{
    // Where a parameter lies along A: before it, at its start, inside, at its end, beyond.
    auto spot = [&](double t) {
        if (t < a - delta)
            return 0;
        if (t < a + delta)
            return 1;
        if (t < a1 - delta)
            return 2;
        if (t < a1 + delta)
            return 3;
        return 4;
    };
    using S = StitchStep;
    struct Row {
        int b, b1;
        int count;
        S steps[2];
    };
    // Rows 2 to 14 of the table; row 1 is b before A, which does nothing.
    static const Row kRows[13] = {
        {1, 0, 1, {S{END_A0 | END_B0, PLACE_MID_RAW, 0}, S{}}},
        {1, 1, 1, {S{END_A0 | END_B0 | END_B1, PLACE_ON_LINE, 0}, S{}}},
        {2, 0, 2, {S{END_A0, PLACE_ON_LINE, 'B'}, S{END_B0, PLACE_ON_LINE, 'A'}}},
        {2, 1, 2, {S{END_A0 | END_B1, PLACE_M0, 0}, S{END_B0, PLACE_ON_LINE, 'A'}}},
        {2, 2, 2, {S{END_B0, PLACE_ON_LINE, 'A'}, S{END_B1, PLACE_ON_LINE, 'A'}}},
        {3, 0, 2, {S{END_A1 | END_B0, PLACE_M1, 0}, S{END_A0, PLACE_ON_LINE, 'B'}}},
        {3, 1, 2, {S{END_A1 | END_B0, PLACE_M1, 0}, S{END_A0 | END_B1, PLACE_M0, 0}}},
        {3, 2, 2, {S{END_A1 | END_B0, PLACE_M1, 0}, S{END_B1, PLACE_ON_LINE, 'A'}}},
        {3, 3, 1, {S{END_A1 | END_B0 | END_B1, PLACE_ON_LINE, 0}, S{}}},
        {4, 0, 2, {S{END_A0, PLACE_ON_LINE, 'B'}, S{END_A1, PLACE_ON_LINE, 'B'}}},
        {4, 1, 2, {S{END_A0 | END_B1, PLACE_M0, 0}, S{END_A1, PLACE_ON_LINE, 'B'}}},
        {4, 2, 2, {S{END_A1, PLACE_ON_LINE, 'B'}, S{END_B1, PLACE_ON_LINE, 'A'}}},
        {4, 3, 1, {S{END_A1 | END_B1, PLACE_MID_RAW, 0}, S{}}},
    };
    StitchAction action;
    const int sb = spot(b), sb1 = spot(b1);
    if (sb == 0) {
        action.row = 1;
        return action;
    }
    // A combination that is not in the table, such as B ending further along than it starts,
    // leaves the action as it was constructed.
    for (int i = 0; i < 13; ++i)
        if (kRows[i].b == sb && kRows[i].b1 == sb1) {
            action.row = i + 2;
            action.stepCount = kRows[i].count;
            action.steps[0] = kRows[i].steps[0];
            action.steps[1] = kRows[i].steps[1];
            break;
        }
    return action;
}

// Draws border edges shorter than delta together at their middle. The records in m_edges may then
// name points that have been replaced, so the edges must be collected again before further use.
void MStlShellJoiner::CollapseShortEdges()
{
    CollectEdges(false);
    std::set<MStlPoint*> gone;
    for (const Edge& e : m_edges) {
        // An earlier collapse may have replaced an end of this edge, and a replaced point must not
        // be moved or measured.
        if (e.a == e.b || gone.count(e.a) || gone.count(e.b))
            continue;
        const V3 a = Of(e.a), b = Of(e.b);
        if (!(Len(Sub(b, a)) < delta))
            continue;
        const V3 mid = Mul(Add(a, b), 0.5);
        MStlPoint* keep = mesh->MovePoint(e.a, int32_t(std::lround(mid.x)), int32_t(std::lround(mid.y)),
                                          int32_t(std::lround(mid.z)), true, false);
        gone.insert(e.b);
        mesh->ReplacePoint(e.b, keep);
        ++collapsedEdges;
    }
}

void MStlShellJoiner::StitchPass(int32_t tolerance)
{
    // Short edges go first: they would pair with everything near them.
    CollapseShortEdges();
    // The collapse has changed points and triangles, so its own edge list no longer holds.
    CollectEdges(false);
    // Planned on the edges as they are, then applied: points inserted into partner edges
    // first (the points still stand where they were found), then the welds, each group
    // placed at the mean of the places its pairs gave its points.
    std::map<MStlPoint*, MStlPoint*> parent;
    std::function<MStlPoint*(MStlPoint*)> find = [&](MStlPoint* p) -> MStlPoint* {
        // A point without an entry is its own root, so find may be asked about points that no pair
        // has touched.
        auto it = parent.find(p);
        if (it == parent.end() || it->second == p)
            return p;
        MStlPoint* root = find(it->second);
        // Shortens the chain, so later lookups reach the root directly.
        it->second = root;
        return root;
    };
    auto weld = [&](MStlPoint* p, MStlPoint* q) {
        parent.emplace(p, p);
        parent.emplace(q, q);
        MStlPoint* a = find(p);
        MStlPoint* b = find(q);
        if (a != b)
            parent[b] = a;
    };
    std::map<MStlPoint*, std::pair<V3, int>> places;
    auto placeAt = [&](MStlPoint* p, V3 x) {
        parent.emplace(p, p);
        auto& at = places[p];
        // Adds up the wanted places and counts them; the mean is taken when the groups are moved.
        at.first = Add(at.first, x);
        ++at.second;
    };
    struct Insert {
        uint32_t edge;
        MStlPoint* point;
        double along; // distance from the edge's start
    };
    std::vector<Insert> inserts;
    SweepPairs(tolerance, false, [&](uint32_t n, uint32_t h) {
        const Edge& A = m_edges[n];
        const Edge& B = m_edges[h];
        if (A.first == B.first || A.a == A.b || B.a == B.b || (A.a == B.b && A.b == B.a))
            return;
        PairGeometry g;
        // Only opposite-running sides are stitched.
        if (!MeasurePair(A, B, cosAngle, 0.0, tolerance, weightExponent, g) || g.dot >= -cosAngle)
            return;
        V3 origin{g.origin[0], g.origin[1], g.origin[2]}, dir{g.direction[0], g.direction[1], g.direction[2]};
        const V3 ends[4] = {Of(A.a), Of(A.b), Of(B.a), Of(B.b)};
        V3 onLine[4];
        double t[4] = {g.t[0], g.t[1], g.t[2], g.t[3]};
        V3 m0 = origin, m1 = Add(origin, dir);
        const V3 na = UnitNormal(A.first), nb = UnitNormal(B.first);
        // A cosine of at most 0.5 in size means planes meeting at 60 degrees or more.
        if (std::fabs(Dot(na, nb)) <= 0.5) {
            // Faces meeting steeply close along the line where their planes meet, not
            // along the middle of the gap.
            const V3 u{na.y * nb.z - na.z * nb.y, na.z * nb.x - na.x * nb.z, na.x * nb.y - na.y * nb.x};
            const double uu = Dot(u, u);
            // Unit normals this steep give at least 0.75, so the test stops triangles whose normal
            // has no length and which thus define no plane.
            if (!(uu > 1.0 / (1 << 26)))
                return;
            // Around A0: plane A through the origin, plane B at its offset.
            const double dA = 0, dB = Dot(nb, Sub(ends[2], ends[0]));
            const double nab = Dot(na, nb);
            const double det = 1 - nab * nab;
            // The point nearest to A0 that lies on both planes. With na = (0,0,1), nb = (1,0,0)
            // and B0 offset by 3 along nb, it is A0 + (3,0,0). The determinant is at least 0.75
            // here, so the division is sound.
            const V3 p = Add(ends[0], Add(Mul(na, (dA - dB * nab) / det), Mul(nb, (dB - dA * nab) / det)));
            const V3 lu = Mul(u, 1 / std::sqrt(uu));
            for (int k = 0; k < 4; ++k)
                onLine[k] = Foot(ends[k], p, lu);
            dir = Unit(Sub(onLine[1], onLine[0]));
            if (Len(dir) == 0)
                return;
            origin = onLine[0];
            for (int k = 0; k < 4; ++k)
                t[k] = Dot(Sub(onLine[k], origin), dir);
            m0 = Mul(Add(onLine[0], onLine[3]), 0.5);
            m1 = Mul(Add(onLine[1], onLine[2]), 0.5);
            // The parameters now belong to a different line, so the overlap found on the centre
            // line has to be checked again.
            if (!(t[1] > t[3] && t[2] > t[0]))
                return;
        } else {
            for (int k = 0; k < 4; ++k)
                onLine[k] = Add(origin, Mul(dir, t[k]));
            // m0 is already the middle of A0 and B1, being the start of the centre line; m1 was
            // only one unit along it until now.
            m1 = Mul(Add(ends[1], ends[2]), 0.5);
        }
        const StitchAction action = ClassifyStitch(t[0], t[1], t[2], t[3], double(delta));
        MStlPoint* const points[4] = {A.a, A.b, B.a, B.b};
        for (int s = 0; s < action.stepCount; ++s) {
            const StitchStep& step = action.steps[s];
            // Three places are enough, since no row of the table merges more than three ends. Bit
            // k of the mask must stand for the end at place k in ends, t and points.
            int members[3], count = 0;
            for (int k = 0; k < 4; ++k)
                if (step.merge & (1 << k))
                    members[count++] = k;
            V3 x;
            switch (step.place) {
            case PLACE_MID_RAW:
                // Uses the ends where they really are and not their feet on the line: in these
                // rows the edges meet only at their tips.
                x = Mul(Add(ends[members[0]], ends[members[count - 1]]), 0.5);
                break;
            case PLACE_M0:
                x = m0;
                break;
            case PLACE_M1:
                x = m1;
                break;
            default:
                x = onLine[members[0]];
                break;
            }
            for (int k = 0; k < count; ++k) {
                placeAt(points[members[k]], x);
                // The first member is welded to itself, which changes nothing; a step with a
                // single end thus only records a place for it.
                weld(points[members[0]], points[members[k]]);
            }
            if (step.insertInto) {
                const Edge& into = step.insertInto == 'A' ? A : B;
                MStlPoint* p = points[members[0]];
                // Measured on the coordinates before anything moves; the sort below needs
                // distances from the edge's own start.
                inserts.push_back({step.insertInto == 'A' ? n : h, p, Len(Sub(Of(p), Of(into.a)))});
            }
        }
    });
    // Inserts: along each edge from its start, each point once, not one welded to an end.
    std::stable_sort(inserts.begin(), inserts.end(), [](const Insert& x, const Insert& y) {
        return x.edge != y.edge ? x.edge < y.edge : x.along < y.along;
    });
    for (size_t i = 0; i < inserts.size();) {
        const Edge& e = m_edges[inserts[i].edge];
        MStlPoint* previous = e.a;
        std::set<MStlPoint*> done;
        size_t j = i;
        for (; j < inserts.size() && inserts[j].edge == inserts[i].edge; ++j) {
            MStlPoint* p = inserts[j].point;
            // A point that will be welded to an end of the edge must not split it, as the weld
            // would then leave a triangle with two equal corners. The planning is complete here,
            // so find already knows the final groups.
            if (!done.insert(p).second || find(p) == find(e.a) || find(p) == find(e.b) || p == previous)
                continue;
            // After each split the rest of the edge runs from the new point to e.b. With points at
            // 3 and 7, the first splits a to b, and the second splits the piece from the first to
            // b.
            mesh->SplitEdge(p, previous, e.b);
            previous = p;
            ++insertedPoints;
        }
        i = j;
    }
    // Welds and moves: every group to its first point by coordinates, placed at the mean of
    // its members' places.
    std::map<MStlPoint*, std::vector<MStlPoint*>> groups;
    // find rewrites only the values of existing entries and adds no keys, so the walk over the map
    // stays valid.
    for (const auto& [p, q] : parent)
        groups[find(p)].push_back(p);
    for (auto& [root, members] : groups) {
        // The map is ordered by address, which changes between runs. Sorting by coordinates makes
        // the point that stays independent of it.
        std::sort(members.begin(), members.end(), [](const MStlPoint* x, const MStlPoint* y) {
            return std::array<int32_t, 3>{x->x, x->y, x->z} < std::array<int32_t, 3>{y->x, y->y, y->z};
        });
        V3 mean{0, 0, 0};
        for (MStlPoint* p : members) {
            auto at = places.find(p);
            // Each member counts once, however many pairs placed it: places 2 and 4 for one point
            // and 6 for another give (3 + 6) / 2 = 4.5 and not 4.
            mean = Add(mean, at == places.end() ? Of(p) : Mul(at->second.first, 1.0 / at->second.second));
        }
        mean = Mul(mean, 1.0 / double(members.size()));
        MStlPoint* keep = mesh->MovePoint(members[0], int32_t(std::lround(mean.x)), int32_t(std::lround(mean.y)),
                                          int32_t(std::lround(mean.z)), true, false);
        // The other members are replaced by the point that MovePoint returned, so they must come
        // after the move. A group of one is moved without a weld.
        for (size_t i = 1; i < members.size(); ++i) {
            mesh->ReplacePoint(members[i], keep);
            ++weldedPoints;
        }
    }
}
