#include "kernel/repair/fixes/DuplicateFaceRemoval.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlDoubleTriangles.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/repair/profile/MeshSoundness.h"

namespace {

constexpr int kSettlingRounds = 8;
// Fewer pairs are not worth waking the threads for.
constexpr size_t kParallelPairsFrom = size_t(1) << 12;
constexpr int64_t kParallelNormalsFrom = int64_t(1) << 15;

// What UpdateAll does but the normals, which the search for copies has made already.
void UpdateAllButNormals(MStlBase& mesh)
{
    mesh.OnUpdateTopology(false);
    mesh.UpdateProperties(false, true);
    mesh.OnUpdateData(false);
}

struct Pair {
    MStlTriangle* first;  // the earlier in the mesh's order
    MStlTriangle* second; // its turned-over copy
};

// The uses of each edge of t, from corner k to corner k+1, by every face.
using TriangleEdgeUses = std::array<EdgeUses, 3>;

// The fan of the first corner holds every face on the two edges that meet there, and the
// second corner's the third edge: two fans read instead of three (most of the cost is
// reading the faces in them).
TriangleEdgeUses UsesOfEdges(const MStlTriangle* t)
{
    const MStlPoint* a = t->points[0];
    const MStlPoint* b = t->points[1];
    const MStlPoint* c = t->points[2];
    TriangleEdgeUses uses;
    for (uint32_t i = 0; i < a->fanCount; ++i) {
        const MStlTriangle* o = a->fan[i];
        for (int j = 0; j < 3; ++j) {
            const MStlPoint* p = o->points[j];
            const MStlPoint* q = o->points[(j + 1) % 3];
            uses[0].along += p == a && q == b;
            uses[0].against += p == b && q == a;
            uses[2].along += p == c && q == a;
            uses[2].against += p == a && q == c;
        }
    }
    uses[1] = CountEdgeUses(b, c);
    return uses;
}

// The uses of t's edges by faces other than t and its turned-over copy that agree with t
// (run its edges the other way) less those that agree with the copy.
int64_t Agreement(const TriangleEdgeUses& uses)
{
    int64_t agree = 0;
    // t runs each edge along, the copy against.
    for (const EdgeUses& u : uses)
        agree += int64_t(u.against) - int64_t(u.along);
    return agree;
}

// The uses of the edges of every pair's first face, into `found`. Reading them is a chain of
// four lookups (the face, its corners, their fans, the faces in those): one pair after
// another would wait for each in turn. The pairs go in blocks on all cores, and every level
// is asked for the whole block before the next level is read, so that many are on their way
// at once.
void CountUsesOfEdges(const std::vector<Pair>& pairs, std::vector<TriangleEdgeUses>& found)
{
    found.resize(pairs.size());
    constexpr size_t kBlock = 32;
    const int64_t blocks = int64_t((pairs.size() + kBlock - 1) / kBlock);
    const auto fetchFan = [](const MStlPoint* p) {
        if (p->fanCount) {
            __builtin_prefetch(p->fan);
            __builtin_prefetch(p->fan + p->fanCount - 1);
        }
    };
    const auto fetchFaces = [](const MStlPoint* p) {
        for (uint32_t i = 0; i < p->fanCount; ++i)
            __builtin_prefetch(p->fan[i]->points);
    };
    // The fan UsesOfEdges reads for the third edge.
    const auto other = [](const MStlTriangle* t) {
        const MStlPoint* b = t->points[1];
        const MStlPoint* c = t->points[2];
        return b->fanCount <= c->fanCount ? b : c;
    };
#pragma omp parallel for schedule(static) if (pairs.size() >= kParallelPairsFrom)
    for (int64_t k = 0; k < blocks; ++k) {
        const size_t from = size_t(k) * kBlock, to = std::min(pairs.size(), from + kBlock);
        for (size_t i = from; i < to; ++i)
            __builtin_prefetch(pairs[i].first->points);
        for (size_t i = from; i < to; ++i)
            for (const MStlPoint* p : pairs[i].first->points)
                __builtin_prefetch(p);
        for (size_t i = from; i < to; ++i) {
            fetchFan(pairs[i].first->points[0]);
            fetchFan(other(pairs[i].first));
        }
        for (size_t i = from; i < to; ++i) {
            fetchFaces(pairs[i].first->points[0]);
            fetchFaces(other(pairs[i].first));
        }
        for (size_t i = from; i < to; ++i)
            found[i] = UsesOfEdges(pairs[i].first);
    }
}

// Whether any face besides the pair uses an edge of t.
bool SharesAnEdge(const TriangleEdgeUses& uses)
{
    for (const EdgeUses& u : uses)
        if (u.along + u.against > 2)
            return true;
    return false;
}

// Marks by mask index. Entries are cleared one by one, so a round costs what it marks.
class IndexMarks {
public:
    explicit IndexMarks(uint32_t count) : m_marks(count, 0) {}
    void Set(uint32_t i)
    {
        if (i >= m_marks.size())
            m_marks.resize(size_t(i) + 1, 0);
        m_marks[i] = 1;
    }
    void Clear(uint32_t i)
    {
        if (i < m_marks.size())
            m_marks[i] = 0;
    }
    bool operator[](uint32_t i) const { return i < m_marks.size() && m_marks[i]; }

private:
    std::vector<uint8_t> m_marks;
};

// The faces other than t and its copy on edge k of t.
template <class Visit>
void ForOthersOnEdge(const MStlTriangle* t, const MStlTriangle* copy, int k, Visit&& visit)
{
    const MStlPoint* a = t->points[k];
    const MStlPoint* b = t->points[(k + 1) % 3];
    const MStlPoint* walked = a->fanCount <= b->fanCount ? a : b;
    for (uint32_t i = 0; i < walked->fanCount; ++i) {
        const MStlTriangle* o = walked->fan[i];
        if (o != t && o != copy && o->CornerOf(a) >= 0 && o->CornerOf(b) >= 0)
            visit(o);
    }
}

// Whether every edge of t keeps two faces or more, an even count, once t and its copy go:
// the pair may be part of the wall between two shells that touch along it (two boxes side
// by side). A face and its copy whose neighbours are all such pairs themselves is only a
// wall when the pairs around it reach a face of neither shell's wall: in a surface that
// merely has turned-over copies on every side of one face, removing it whole would open a
// hole once its neighbours are settled.
bool IsWallCandidate(const TriangleEdgeUses& uses)
{
    for (const EdgeUses& u : uses) {
        const uint32_t left = uint32_t(u.along + u.against) - 2;
        if (left < 2 || left % 2 != 0)
            return false;
    }
    return true;
}

// Removes every wall between touching shells whole: the pairs that could be one joined
// across their edges, where such a group reaches another face (the sides of the shells
// along the wall's rim). Left in `pairs` is what the neighbours decide. `found` receives the
// uses of each first face's edges, and is left empty when walls went (they are out of date).
void RemoveWalls(MStlBase& mesh, std::vector<Pair>& pairs, DuplicateFaceRemoval& out,
                 std::vector<TriangleEdgeUses>& found)
{
    std::vector<uint32_t> group(pairs.size());
    std::vector<uint8_t> candidate(pairs.size()), reachesOut(pairs.size());
    // Only reads the fans: each pair is asked on its own thread. Most parts have no wall,
    // so the lookup of pairs by face is built only when there is one.
    CountUsesOfEdges(pairs, found);
    int any = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        group[i] = uint32_t(i);
        candidate[i] = IsWallCandidate(found[i]);
        any |= candidate[i];
    }
    if (!any)
        return;
    std::unordered_map<const MStlTriangle*, uint32_t> pairOf;
    pairOf.reserve(2 * pairs.size());
    for (uint32_t i = 0; i < pairs.size(); ++i) {
        pairOf.emplace(pairs[i].first, i);
        pairOf.emplace(pairs[i].second, i);
    }
    const auto root = [&group](uint32_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (uint32_t i = 0; i < pairs.size(); ++i) {
        if (!candidate[i])
            continue;
        for (int k = 0; k < 3; ++k)
            ForOthersOnEdge(pairs[i].first, pairs[i].second, k, [&](const MStlTriangle* o) {
                const auto it = pairOf.find(o);
                if (it == pairOf.end()) {
                    reachesOut[i] = 1;
                } else if (candidate[it->second]) {
                    const uint32_t x = root(i), y = root(it->second);
                    group[std::max(x, y)] = std::min(x, y);
                }
            });
    }
    for (uint32_t i = 0; i < pairs.size(); ++i)
        if (candidate[i] && reachesOut[i])
            reachesOut[root(i)] = 1;
    std::vector<Pair> left;
    left.reserve(pairs.size());
    std::vector<MStlTriangle*> walls;
    for (uint32_t i = 0; i < pairs.size(); ++i) {
        if (candidate[i] && reachesOut[root(i)]) {
            walls.push_back(pairs[i].first);
            walls.push_back(pairs[i].second);
            ++out.isolatedPairs;
        } else {
            left.push_back(pairs[i]);
        }
    }
    if (!walls.empty())
        found.clear();
    mesh.RemoveTriangles(walls);
    pairs.swap(left);
}

} // namespace

DuplicateFaceRemoval RemoveDuplicateFaces(MStlBase& mesh)
{
    DuplicateFaceRemoval out;
    const bool hadFans = mesh.GetKeepFans();
    // Merges the coincident points first. The derived data are brought up to date once, at
    // the end. The one search for copies also gives the turned-over pairs that stay: the
    // first face of each orientation on a corner set.
    std::vector<OppositePair> opposite;
    out.copies = RemoveDoubleTrianglesOf(
        mesh, 1, 0,
        [&mesh](std::vector<MStlTriangle*>& order) {
            order.reserve(mesh.CountTriangles());
            mesh.ForEachTriangle([&order](MStlTriangle* t) { order.push_back(t); });
            // The normals are made here, where every triangle is listed anyway: nothing
            // after this moves a corner of a triangle that stays.
            const int64_t n = int64_t(order.size());
            // The corners lie anywhere: those of the triangles ahead are asked for early.
            constexpr int64_t kAhead = 8;
#pragma omp parallel for schedule(static) if (n >= kParallelNormalsFrom)
            for (int64_t i = 0; i < n; ++i) {
                if (i + kAhead < n)
                    for (const MStlPoint* p : order[size_t(i + kAhead)]->points)
                        __builtin_prefetch(p);
                order[size_t(i)]->CalculateNormal();
            }
        },
        false, &opposite);
    std::vector<Pair> pairs;
    pairs.reserve(opposite.size());
    for (const auto& [earlier, later] : opposite)
        pairs.push_back(Pair{earlier, later});
    opposite = {};
    if (pairs.empty()) {
        UpdateAllButNormals(mesh);
        return out;
    }
    if (!hadFans)
        mesh.SetKeepFans(true);
    std::vector<TriangleEdgeUses> found;
    RemoveWalls(mesh, pairs, out, found);
    // The pairs whose neighbours tell which face belongs go first: once the wrong face of a
    // pair is gone, the neighbours of the pairs beside it speak more clearly. What is still
    // undecided when no pair could be settled, or after a few rounds (a large turned-over
    // patch would otherwise be settled one ring per round), keeps its first face.
    // Each round asks every pair on the mesh as the round found it, on all cores. Taken in
    // order, a pair is asked again only on an edge both of whose ends lost a face earlier in
    // the round, ignoring the faces the round has let go so far: the answers are those of
    // removing pair after pair, and the round's faces then go in one batch, in that order.
    IndexMarks gone(mesh.GetMasks().Triangles().GetCount());
    IndexMarks touched(mesh.GetMasks().Points().GetCount());
    std::vector<MStlTriangle*> removed;
    bool settleTies = false;
    for (int round = 0; !pairs.empty(); ++round) {
        // The first round may go by what the search for walls counted.
        if (round > 0 || found.size() != pairs.size())
            CountUsesOfEdges(pairs, found);
        const auto let = [&](MStlTriangle* t) {
            removed.push_back(t);
            gone.Set(t->index);
            for (const MStlPoint* p : t->points)
                touched.Set(p->index);
        };
        std::vector<Pair> open;
        size_t settled = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            // The faces, then their corners, are asked for ahead of their turn.
            constexpr size_t kFacesAhead = 16, kCornersAhead = 8;
            if (i + kFacesAhead < pairs.size()) {
                __builtin_prefetch(pairs[i + kFacesAhead].first);
                __builtin_prefetch(pairs[i + kFacesAhead].second);
            }
            if (i + kCornersAhead < pairs.size())
                for (const MStlPoint* q : pairs[i + kCornersAhead].first->points)
                    __builtin_prefetch(q);
            const Pair& p = pairs[i];
            TriangleEdgeUses& uses = found[i];
            for (int k = 0; k < 3; ++k) {
                const MStlPoint* a = p.first->points[k];
                const MStlPoint* b = p.first->points[(k + 1) % 3];
                if (touched[a->index] && touched[b->index])
                    uses[size_t(k)] = CountEdgeUsesExcept(a, b, [&gone](const MStlTriangle* o) { return gone[o->index]; });
            }
            if (!SharesAnEdge(uses)) {
                let(p.first);
                let(p.second);
                ++out.isolatedPairs;
                ++settled;
                continue;
            }
            const int64_t agree = Agreement(uses);
            if (agree == 0 && !settleTies) {
                open.push_back(p);
                continue;
            }
            let(agree >= 0 ? p.second : p.first);
            ++out.turnedOver;
            ++settled;
        }
        for (const MStlTriangle* t : removed) {
            gone.Clear(t->index);
            for (const MStlPoint* q : t->points)
                touched.Clear(q->index);
        }
        mesh.RemoveTriangles(removed);
        removed.clear();
        settleTies = settled == 0 || round + 1 >= kSettlingRounds;
        pairs.swap(open);
    }
    if (!hadFans)
        mesh.SetKeepFans(false);
    UpdateAllButNormals(mesh);
    return out;
}
