#include "kernel/boolean/sweep/MrtSweepOrder.h"

#include <algorithm>
#include <cmath>

#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlPointContainer.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

namespace {
const auto PointLess = MrtPointOrderLess;
} // namespace

std::vector<MStlPoint*> MrtOrderedPoints(MStlBase* mesh, bool usedOnly, int threads)
{
    // The list is a chain through memory, a cache miss per point: a long one is read in
    // stretches side by side, each into a part of its own, and the parts are joined in list
    // order. A stretch that does not end where the next begins (an index out of step with
    // the list) sends the whole walk back to one thread.
    const MStlPointContainer& c = mesh->GetPointContainer();
    struct Part {
        std::vector<MStlPoint*> points;
        MStlPointNode* after = nullptr;
        bool sorted = true;
        bool complete = true;
    };
    auto walk = [usedOnly](MStlPointNode* node, int64_t count, Part& part) {
        for (int64_t k = 0; k < count; ++k, node = node->next) {
            if (!node) {
                part.complete = false;
                return;
            }
            MStlPoint* p = &node->value;
            if (usedOnly && !p->fanCount)
                continue;
            if (!part.points.empty() && PointLess(p, part.points.back()))
                part.sorted = false;
            part.points.push_back(p);
        }
        part.after = node;
    };
    std::vector<MStlPointRun> runs;
    if (threads > 1)
        runs = c.Runs(kPointRunSize);
    std::vector<Part> parts(runs.size());
    bool joined = runs.size() > 1;
    if (joined) {
        MrtRunParts(runs.size(), threads, [&](size_t r, int) {
            parts[r].points.reserve(size_t(runs[r].count));
            walk(runs[r].first, runs[r].count, parts[r]);
        });
        for (size_t r = 0; joined && r < runs.size(); ++r)
            joined = parts[r].complete && parts[r].after == (r + 1 < runs.size() ? runs[r + 1].first : nullptr);
    }
    std::vector<MStlPoint*> out;
    bool sorted = true;
    if (joined) {
        size_t total = 0;
        for (const Part& part : parts)
            total += part.points.size();
        out.reserve(total);
        for (const Part& part : parts) {
            if (!part.sorted || (!out.empty() && !part.points.empty() && PointLess(part.points.front(), out.back())))
                sorted = false;
            out.insert(out.end(), part.points.begin(), part.points.end());
        }
    } else {
        Part whole;
        whole.points.reserve(size_t(std::max(mesh->CountPoints(), 0)));
        walk(c.GetHeadNode(), INT64_MAX, whole);
        sorted = whole.sorted;
        out = std::move(whole.points);
    }
    if (!sorted)
        std::stable_sort(out.begin(), out.end(), PointLess);
    return out;
}

uint32_t MrtGridCellCount(uint32_t maxOpen)
{
    uint32_t root = uint32_t(std::sqrt(double(maxOpen)));
    // Exact integer square root despite rounding of the double.
    while (uint64_t(root) * root > maxOpen)
        --root;
    while (uint64_t(root + 1) * (root + 1) <= maxOpen)
        ++root;
    uint32_t n = root / 5;
    if (n < 2)
        n = 1;
    return std::min<uint32_t>(n, 256);
}

namespace {

// From this many points in all the lists the walk of the merged points is worth the team.
constexpr size_t kPointsForTeamWalk = size_t(1) << 15;

// The fans and their triangles are asked for a few points ahead in each list (the merge
// asks for the points themselves).
void PrefetchFans(const std::vector<MStlPoint*>& list, size_t k)
{
    if (k + 4 < list.size())
        __builtin_prefetch(list[k + 4]->fan);
    if (k + 2 < list.size()) {
        const MStlPoint* q = list[k + 2];
        for (uint32_t f = 0; f < q->fanCount && q->fan; ++f)
            __builtin_prefetch(q->fan[f]);
    }
}

// A run's points are summarized in list order: each point needs its fan, the fan's
// triangles (the corners and, maybe a line further, the mask index) and their other corners,
// a chain of dependent cache misses. Each link is asked for a few points before the next
// needs it, so that by a point's turn all of them have arrived. Nothing here chooses by what
// it reads (a corner is asked for even where it is the point itself): a wrong guess of the
// processor would drop the requests in flight. It must be inlined before the compiler
// judges calls: a call of a function that only reads and asks for lines has no effect to
// the compiler, and it drops the call.
[[gnu::always_inline]] inline void PrefetchFanWalk(const std::vector<MStlPoint*>& points, size_t k)
{
    constexpr size_t kPointAhead = 32, kFanAhead = 24, kTrianglesAhead = 16, kCornersAhead = 8;
    const size_t n = points.size();
    // A point without a fan counts as one with none.
    auto fanCount = [](const MStlPoint* q) { return q->fan ? q->fanCount : 0u; };
    if (k + kPointAhead < n)
        __builtin_prefetch(points[k + kPointAhead]);
    if (k + kFanAhead < n) {
        const MStlPoint* q = points[k + kFanAhead];
        // The fan's last entry may lie on the next line; the address is only asked for.
        const uintptr_t fan = reinterpret_cast<uintptr_t>(q->fan);
        __builtin_prefetch(reinterpret_cast<const void*>(fan));
        __builtin_prefetch(reinterpret_cast<const void*>(fan + (q->fanCount - 1) * sizeof(MStlTriangle*)));
    }
    if (k + kTrianglesAhead < n) {
        const MStlPoint* q = points[k + kTrianglesAhead];
        for (uint32_t f = 0, m = fanCount(q); f < m; ++f) {
            __builtin_prefetch(q->fan[f]);
            __builtin_prefetch(&q->fan[f]->index);
        }
    }
    if (k + kCornersAhead < n) {
        const MStlPoint* q = points[k + kCornersAhead];
        for (uint32_t f = 0, m = fanCount(q); f < m; ++f) {
            for (const MStlPoint* corner : q->fan[f]->points)
                __builtin_prefetch(corner);
        }
    }
}

// Widens the box (the set-up's, or a run's) by a point, or by another box.
template <class Box>
void Widen(Box& box, int32_t loX, int32_t hiX, int32_t loY, int32_t hiY, int32_t loZ, int32_t hiZ)
{
    box.minX = std::min(box.minX, loX);
    box.maxX = std::max(box.maxX, hiX);
    box.minY = std::min(box.minY, loY);
    box.maxY = std::max(box.maxY, hiY);
    box.minZ = std::min(box.minZ, loZ);
    box.maxZ = std::max(box.maxZ, hiZ);
}
template <class Box>
void Widen(Box& box, const MStlPoint& p)
{
    Widen(box, p.x, p.x, p.y, p.y, p.z, p.z);
}

// The serial walk: visit counters tell a triangle's first and third corner.
void WalkMergedPoints(MrtGridSetup& setup, MrtTriangleByteMask* const* labels,
                      std::vector<std::vector<uint8_t>>& counters, const std::vector<std::vector<MStlPoint*>>& lists)
{
    uint32_t open = 0;
    std::vector<size_t> reached(lists.size(), 0);
    MrtMergePointLists(lists, [&](MStlPoint* p, unsigned operand) {
        PrefetchFans(lists[operand], reached[operand]++);
        if (!p->fanCount)
            return;
        std::vector<uint8_t>& visit = counters[operand];
        bool any = false;
        auto step = [&](MStlTriangle* t) {
            uint8_t& counter = visit[t->index];
            if (!counter)
                return;
            any = true;
            if (counter == 1) {
                ++open;
                setup.maxOpen = std::max(setup.maxOpen, open);
                MrtTriangleRecord r;
                r.triangle = t;
                r.label = labels[operand]->GetInfo(*t);
                setup.records.push_back(r);
            }
            if (++counter == 4)
                --open;
        };
        if (p->fan) {
            for (uint32_t k = 0; k < p->fanCount; ++k)
                step(p->fan[k]);
        }
        if (any)
            Widen(setup, *p);
    });
}

// Where a triangle stands at its corner `p` in the point order: whether `p` comes before
// both other corners (it opens there), after both (it closes there), or shares its position
// with one of them (tied: only the serial walk's visit counters tell those apart).
struct CornerPlace {
    bool lowest = false, highest = false, tied = false;
};
CornerPlace PlaceOfCorner(const MStlTriangle& t, const MStlPoint* p)
{
    const MStlPoint* const* c = t.points;
    const MStlPoint* o1 = c[1];
    const MStlPoint* o2 = c[2];
    if (c[1] == p) {
        o1 = c[0];
    } else if (c[2] == p) {
        o1 = c[0];
        o2 = c[1];
    }
    const bool below1 = MrtPointOrderLess(p, o1), above1 = !below1 && MrtPointOrderLess(o1, p);
    const bool below2 = MrtPointOrderLess(p, o2), above2 = !below2 && MrtPointOrderLess(o2, p);
    CornerPlace place;
    place.tied = !(below1 || above1) || !(below2 || above2);
    place.lowest = below1 && below2;
    place.highest = above1 && above2;
    return place;
}

// The open and close walk over the merged points, cut into runs of positions that the team
// walks side by side. A triangle opens at its lowest corner and closes at its highest; with
// three corners of distinct positions that is decided at each corner from the corners
// themselves, without the visit counters the serial walk needs, and each run lists its
// records in the serial walk's order. Every pair of corners is compared at one of the
// triangle's corners, so a triangle whose corners share a position is always found; then
// nothing is kept and the answer is false (the serial walk must run). The runs' records are
// joined in run order; the widest front is the best of each run's highest running count
// plus the count at its start. The winding bytes are set in the same job as the join.
// Nothing of the result depends on the thread count or on where the runs are cut.
bool WalkMergedPointsOnTeam(MrtGridSetup& setup, MStlBase* const* meshes, MrtTriangleByteMask* const* labels,
                            MrtTriangleByteMask* const* visits, const std::vector<std::vector<MStlPoint*>>& lists,
                            size_t room, int threads)
{
    const size_t count = lists.size();
    size_t longest = 0;
    for (size_t i = 1; i < count; ++i) {
        if (lists[i].size() > lists[longest].size())
            longest = i;
    }
    // Runs end before positions taken from the longest list: equal points of several lists
    // fall into one run, as they come together in the merge.
    const size_t runs = size_t(threads) * 4;
    std::vector<const MStlPoint*> keys;
    const std::vector<MStlPoint*>& spine = lists[longest];
    for (size_t c = 1; c < runs; ++c) {
        const MStlPoint* key = spine[c * spine.size() / runs];
        if (keys.empty() || MrtPointOrderLess(keys.back(), key))
            keys.push_back(key);
    }
    // cut[i][c]: where run c starts in list i.
    std::vector<std::vector<size_t>> cut(count, std::vector<size_t>(keys.size() + 2, 0));
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < keys.size(); ++c)
            cut[i][c + 1] = size_t(std::lower_bound(lists[i].begin(), lists[i].end(), keys[c], MrtPointOrderLess) -
                                   lists[i].begin());
        cut[i][keys.size() + 1] = lists[i].size();
    }
    struct Run {
        std::vector<MrtTriangleRecord> records;
        int64_t change = 0; // opened less closed
        int64_t highest = 0; // the highest running count after an opening, from 0 at the start
        bool opened = false;
        bool tied = false;
        int32_t minX = 2147483647, maxX = -2147483647 - 1;
        int32_t minY = 2147483647, maxY = -2147483647 - 1;
        int32_t minZ = 2147483647, maxZ = -2147483647 - 1;
    };
    std::vector<Run> out(keys.size() + 1);
    // The records' room is made while the runs walk, by the job's first part (its first
    // touch of fresh memory is no short wait).
    const size_t before = setup.records.size();
    MrtRunParts(out.size() + 1, threads, [&](size_t k, int) {
        if (k == 0) {
            setup.records.resize(before + room);
            return;
        }
        const size_t c = k - 1;
        Run& run = out[c];
        size_t here = 0;
        for (size_t i = 0; i < count; ++i)
            here += cut[i][c + 1] - cut[i][c];
        // About two triangles open at each point.
        run.records.reserve(here * 2 + here / 8);
        std::vector<std::vector<MStlPoint*>> part(count);
        for (size_t i = 0; i < count; ++i)
            part[i].assign(lists[i].begin() + ptrdiff_t(cut[i][c]), lists[i].begin() + ptrdiff_t(cut[i][c + 1]));
        // First each list's points are summarized in list order, on their own: what a point
        // opens and closes is known from its fan and the triangles' corners alone. In a
        // plain walk of one list what lies ahead is known, so the cache misses of the coming
        // points are asked for early (in the merged walk the next point is known only at its
        // turn). The merged walk then reads only the compact summary: each point's openings
        // and closings in its fan's order (the widest front depends on it).
        struct Change {
            MStlTriangle* opens; // null: a triangle closes
            uint8_t group;
        };
        struct AtPoint {
            uint32_t changesEnd = 0; // where its changes end in the list's changes
            bool any = false; // a triangle that takes part meets here
        };
        std::vector<std::vector<Change>> changes(count);
        std::vector<std::vector<AtPoint>> summaries(count);
        for (size_t i = 0; i < count && !run.tied; ++i) {
            const MrtTriangleByteMask& label = *labels[i];
            const std::vector<MStlPoint*>& points = part[i];
            // About two triangles open and two close at each point.
            changes[i].reserve(points.size() * 4 + points.size() / 4);
            summaries[i].resize(points.size());
            for (size_t k = 0; k < points.size() && !run.tied; ++k) {
                PrefetchFanWalk(points, k);
                const MStlPoint* p = points[k];
                AtPoint& summary = summaries[i][k];
                if (p->fanCount && p->fan) {
                    for (uint32_t f = 0; f < p->fanCount; ++f) {
                        MStlTriangle* t = p->fan[f];
                        const uint8_t group = label.GetInfo(*t);
                        if (!group)
                            continue;
                        summary.any = true;
                        const CornerPlace place = PlaceOfCorner(*t, p);
                        if (place.tied) {
                            run.tied = true;
                            break;
                        }
                        if (place.lowest)
                            changes[i].push_back({t, group});
                        else if (place.highest)
                            changes[i].push_back({nullptr, 0});
                    }
                }
                summary.changesEnd = uint32_t(changes[i].size());
            }
        }
        if (run.tied)
            return;
        std::vector<size_t> reached(count, 0);
        int64_t open = 0;
        MrtMergePointLists(part, [&](MStlPoint* p, unsigned operand) {
            const size_t k = reached[operand]++;
            const AtPoint& summary = summaries[operand][k];
            if (!summary.any)
                return;
            for (size_t e = k ? summaries[operand][k - 1].changesEnd : 0; e < summary.changesEnd; ++e) {
                const Change& change = changes[operand][e];
                if (!change.opens) {
                    --open;
                    continue;
                }
                ++open;
                run.opened = true;
                run.highest = std::max(run.highest, open);
                MrtTriangleRecord r;
                r.triangle = change.opens;
                r.label = change.group;
                run.records.push_back(r);
            }
            Widen(run, *p);
        });
        run.change = open;
    });
    int64_t start = 0, widest = 0;
    std::vector<size_t> at(out.size() + 1, before);
    for (const Run& run : out) {
        if (run.tied) {
            setup.records.resize(before);
            return false;
        }
    }
    for (size_t c = 0; c < out.size(); ++c) {
        const Run& run = out[c];
        if (run.opened)
            widest = std::max(widest, start + run.highest);
        start += run.change;
        at[c + 1] = at[c] + run.records.size();
        Widen(setup, run.minX, run.maxX, run.minY, run.maxY, run.minZ, run.maxZ);
    }
    // The runs' records go to their places side by side (the room made above is cut to what
    // came out), and beside them each operand's winding bytes: 4 for a triangle that takes
    // part (met at its three corners), 0 otherwise.
    setup.records.resize(at.back());
    MrtRunParts(out.size() + count, threads, [&](size_t k, int) {
        if (k >= out.size()) {
            const size_t i = k - out.size();
            MStlTriangleCursor cursor(meshes[i]);
            while (MStlTriangle* t = cursor.Take())
                visits[i]->SetInfo(*t, labels[i]->GetInfo(*t) ? 4 : 0);
            return;
        }
        std::copy(out[k].records.begin(), out[k].records.end(), setup.records.begin() + ptrdiff_t(at[k]));
        std::vector<MrtTriangleRecord>().swap(out[k].records);
    });
    setup.maxOpen = uint32_t(std::min<int64_t>(widest, UINT32_MAX));
    return true;
}

} // namespace

void MrtSweepPrepare(MrtGridSetup& setup, MStlBase* const* meshes, unsigned count,
                     MrtTriangleByteMask* const* labels, MrtTriangleByteMask* const* visits,
                     const std::vector<std::vector<MStlPoint*>>* orderedPoints, int threads)
{
    setup.records.clear();
    setup.maxOpen = 0;
    // k-way merge of the operands' point lists; on equal points the operand listed first.
    std::vector<std::vector<MStlPoint*>> own;
    if (!orderedPoints || orderedPoints->size() != count) {
        own.resize(count);
        for (unsigned i = 0; i < count; ++i)
            own[i] = MrtOrderedPoints(meshes[i], true, threads);
        orderedPoints = &own;
    }
    size_t points = 0;
    for (const std::vector<MStlPoint*>& list : *orderedPoints)
        points += list.size();
    bool walked = false;
    if (threads > 1 && points >= kPointsForTeamWalk) {
        // The team walk needs no walk of the triangles first: at most every triangle takes
        // part, and the room left over is cut off at the end.
        size_t room = 0;
        for (unsigned i = 0; i < count; ++i)
            room += size_t(meshes[i]->CountTriangles());
        setup.records.reserve(room);
        walked = WalkMergedPointsOnTeam(setup, meshes, labels, visits, *orderedPoints, room, threads);
    }
    if (!walked) {
        // The visit counters run in plain arrays by triangle index and go to the winding
        // bytes at the end: the fan walk meets triangles in no order, and a mask costs a
        // second lookup.
        std::vector<std::vector<uint8_t>> counters(count);
        std::vector<size_t> participating(count, 0);
        MrtForEachOperand(count, threads, [&](size_t i) {
            counters[i].assign(visits[i]->GetCount(), 0);
            MStlTriangleCursor cursor(meshes[i]);
            while (MStlTriangle* t = cursor.Take()) {
                const bool takesPart = labels[i]->GetInfo(*t) != 0;
                if (t->index >= counters[i].size())
                    counters[i].resize(size_t(t->index) + 1, 0);
                counters[i][t->index] = takesPart ? 1 : 0;
                participating[i] += takesPart;
            }
        });
        size_t records = 0;
        for (size_t n : participating)
            records += n;
        setup.records.reserve(records);
        WalkMergedPoints(setup, labels, counters, *orderedPoints);
        MrtForEachOperand(count, threads, [&](size_t i) {
            MStlTriangleCursor cursor(meshes[i]);
            while (MStlTriangle* t = cursor.Take())
                visits[i]->SetInfo(*t, counters[i][t->index]);
        });
    }

    const uint32_t n = MrtGridCellCount(setup.maxOpen);
    setup.nx = setup.ny = n;
    if (setup.records.empty()) {
        setup.cx = setup.cy = 1;
        return;
    }
    // Coordinates lie within +-(2^29 - 1), so the widened box fits.
    setup.minX -= 10;
    setup.maxX += 10;
    setup.minY -= 10;
    setup.maxY += 10;
    setup.cx = (uint32_t(setup.maxX) - uint32_t(setup.minX)) / n + 1;
    setup.cy = (uint32_t(setup.maxY) - uint32_t(setup.minY)) / n + 1;
}
