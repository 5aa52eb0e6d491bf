#include "kernel/geometry/predicates/GridMeshCrossing.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include "kernel/geometry/trees/BoxTree.h"

namespace {

// A position in the plane of one height.
struct Planar {
    int32_t x, y;
    bool operator==(const Planar&) const = default;
};

// The sweep's order: by x, then by y, as a sweep line turned by an infinitesimal angle meets
// them, so that no segment stands along it.
bool Before(const Planar& a, const Planar& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

int Turn(const Planar& a, const Planar& b, const Planar& c)
{
    const __int128 v =
        __int128(int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - __int128(int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
    return (v > 0) - (v < 0);
}

// From its earlier end to its later one in the sweep's order. `weight` counts the level
// triangles lying beyond it (towards +y across the sweep) less those on its near side, so
// that the weights of the segments below a point add up to the number of level triangles
// holding it.
struct Segment {
    Planar l, r;
    int32_t weight;
};

// Whether two segments meet anywhere but in an end both have.
bool MeetOutsideCommonEnds(const Segment& s, const Segment& t)
{
    const int d1 = Turn(s.l, s.r, t.l), d2 = Turn(s.l, s.r, t.r);
    if (d1 == 0 && d2 == 0) {
        // On one line: they overlap where the later start comes before the earlier end; a
        // single point in common is the end of one and the start of the other.
        const Planar lo = Before(s.l, t.l) ? t.l : s.l, hi = Before(s.r, t.r) ? s.r : t.r;
        return Before(lo, hi);
    }
    const int d3 = Turn(t.l, t.r, s.l), d4 = Turn(t.l, t.r, s.r);
    if (d1 * d2 > 0 || d3 * d4 > 0)
        return false;
    // Not on one line, they meet in one point, which is a common end if they have one.
    return !(s.l == t.l || s.l == t.r || s.r == t.l || s.r == t.r);
}

struct LevelData {
    std::vector<Segment> segments;
    // Corners of the other triangles at this height.
    std::vector<Planar> points;
    // The middle corner (in the sweep's order) of each level triangle lying beyond its long
    // edge: there the long edge's weight counts a triangle the point only bounds.
    std::vector<Planar> bounding;
    std::vector<std::array<Planar, 3>> corners;
    bool degenerate = false;
};

struct SweepState {
    const std::vector<Segment>* segments;
    Planar at;
    bool unsure = false;
};

// The order of the segments crossing the sweep line just beyond `at`. Only a segment starting
// at `at` is ever compared, with the others or with one more starting there; a tie means a
// point lies on a segment or two segments run along one another.
struct Below {
    using is_transparent = void;
    SweepState* state;
    bool operator()(uint32_t a, uint32_t b) const
    {
        const Segment &s = (*state->segments)[a], &t = (*state->segments)[b];
        const Planar& p = state->at;
        int turn;
        bool below;
        if (s.l == p && t.l == p)
            turn = Turn(p, t.r, s.r), below = turn < 0;
        else if (s.l == p)
            turn = Turn(t.l, t.r, p), below = turn < 0;
        else if (t.l == p)
            turn = Turn(s.l, s.r, p), below = turn > 0;
        else
            turn = 0, below = a < b;
        state->unsure = state->unsure || turn == 0;
        return below;
    }
    // Whether the segment passes below the point.
    bool operator()(uint32_t a, const Planar& q) const
    {
        const Segment& s = (*state->segments)[a];
        return Turn(s.l, s.r, q) > 0;
    }
    bool operator()(const Planar& q, uint32_t a) const
    {
        const Segment& s = (*state->segments)[a];
        return Turn(s.l, s.r, q) < 0;
    }
};

// Whether the height's segments meet only in common ends, no point of it lies on a segment
// but at its ends nor inside a level triangle, and no two level triangles have one set of
// corners. One sweep: every pair of segments that are ever neighbours across the sweep line
// is tested, which finds the earliest meeting if there is one; before it the order is
// sound, and so are the running counts of the triangles below each segment.
bool LevelIsClean(LevelData& level)
{
    if (level.degenerate)
        return false;
    std::sort(level.corners.begin(), level.corners.end(), [](const auto& a, const auto& b) {
        for (int k = 0; k < 3; ++k) {
            if (!(a[k] == b[k]))
                return Before(a[k], b[k]);
        }
        return false;
    });
    if (std::adjacent_find(level.corners.begin(), level.corners.end()) != level.corners.end())
        return false;

    // One segment for each pair of ends, with the weights of all it stands for.
    std::vector<Segment>& all = level.segments;
    std::sort(all.begin(), all.end(),
              [](const Segment& a, const Segment& b) { return Before(a.l, b.l) || (a.l == b.l && Before(a.r, b.r)); });
    size_t count = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (count > 0 && all[count - 1].l == all[i].l && all[count - 1].r == all[i].r)
            all[count - 1].weight += all[i].weight;
        else
            all[count++] = all[i];
    }
    all.resize(count);

    enum Kind : uint8_t { kEnd, kBounding, kPoint, kStart };
    struct Event {
        Planar p;
        Kind kind;
        uint32_t segment;
    };
    std::vector<Event> events;
    events.reserve(2 * all.size() + level.points.size() + level.bounding.size());
    for (uint32_t i = 0; i < uint32_t(all.size()); ++i) {
        events.push_back({all[i].r, kEnd, i});
        events.push_back({all[i].l, kStart, i});
    }
    for (const Planar& p : level.bounding)
        events.push_back({p, kBounding, 0});
    for (const Planar& p : level.points)
        events.push_back({p, kPoint, 0});
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (!(a.p == b.p))
            return Before(a.p, b.p);
        return a.kind < b.kind;
    });

    SweepState state{&all, {0, 0}};
    std::set<uint32_t, Below> status(Below{&state});
    using Handle = std::set<uint32_t, Below>::iterator;
    std::vector<Handle> handle(all.size(), status.end());
    // The weights of the segments up to and including each, where it was inserted.
    std::vector<int64_t> below(all.size(), 0);
    std::vector<uint32_t> starts;
    for (size_t e = 0; e < events.size();) {
        const Planar p = events[e].p;
        state.at = p;
        int64_t bounded = 0;
        starts.clear();
        for (; e < events.size() && events[e].p == p; ++e) {
            const Event& ev = events[e];
            if (ev.kind == kEnd) {
                status.erase(handle[ev.segment]);
                handle[ev.segment] = status.end();
            } else if (ev.kind == kBounding) {
                ++bounded;
            } else if (ev.kind == kStart) {
                starts.push_back(ev.segment);
            }
        }
        // Every segment left crosses the sweep line at p: none may pass through p, and the
        // triangles below p, less those p is a corner of, must be none.
        const Handle above = status.lower_bound(p);
        if (above != status.end() && Turn(all[*above].l, all[*above].r, p) == 0)
            return false;
        const int64_t under = above == status.begin() ? 0 : below[*std::prev(above)];
        if (under - bounded != 0)
            return false;

        std::sort(starts.begin(), starts.end(),
                  [&](uint32_t a, uint32_t b) { return Turn(p, all[b].r, all[a].r) < 0; });
        for (size_t k = 1; k < starts.size(); ++k) {
            if (Turn(p, all[starts[k - 1]].r, all[starts[k]].r) <= 0)
                return false;
        }
        int64_t running = under;
        for (const uint32_t s : starts) {
            const Handle h = status.insert(above, s);
            if (*h != s)
                return false;
            handle[s] = h;
            running += all[s].weight;
            below[s] = running;
        }
        if (state.unsure)
            return false;
        // Above the new segments the count goes on as it was.
        if (running != (above == status.end() ? 0 : below[*above] - all[*above].weight))
            return false;
        // The neighbours the event made.
        const auto meet = [&](Handle a, Handle b) { return MeetOutsideCommonEnds(all[*a], all[*b]); };
        if (!starts.empty()) {
            const Handle first = handle[starts.front()], last = handle[starts.back()];
            if (first != status.begin() && meet(std::prev(first), first))
                return false;
            if (std::next(last) != status.end() && meet(last, std::next(last)))
                return false;
        } else if (above != status.begin() && above != status.end() && meet(std::prev(above), above)) {
            return false;
        }
    }
    return status.empty();
}

bool Collinear(const GridPosition& a, const GridPosition& b, const GridPosition& c)
{
    __int128 u[3], v[3];
    for (int k = 0; k < 3; ++k)
        u[k] = int64_t(b[k]) - a[k], v[k] = int64_t(c[k]) - a[k];
    return u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
}

struct Prepared {
    std::vector<uint8_t> taking;
    const GridMesh* mesh;
    bool Asked(uint32_t i) const { return mesh->asked.empty() || mesh->asked[i]; }
    const GridPosition& Corner(uint32_t i, int k) const { return mesh->points[mesh->triangles[i][size_t(k)]]; }
    void Corners(uint32_t i, GridPosition g[3]) const
    {
        for (int k = 0; k < 3; ++k)
            g[k] = Corner(i, k);
    }
    BoxTreeCore::Box Box(uint32_t i) const
    {
        BoxTreeCore::Box b;
        for (int k = 0; k < 3; ++k) {
            const GridPosition& p = Corner(i, k);
            for (int axis = 0; axis < 3; ++axis) {
                b.v[2 * axis] = std::min(b.v[2 * axis], p[size_t(axis)]);
                b.v[2 * axis + 1] = std::max(b.v[2 * axis + 1], p[size_t(axis)]);
            }
        }
        return b;
    }
    bool Cross(uint32_t i, uint32_t j) const
    {
        GridPosition a[3], b[3];
        Corners(i, a);
        Corners(j, b);
        return GridTrianglesCross(a, b);
    }
};

Prepared Prepare(const GridMesh& mesh)
{
    Prepared p{std::vector<uint8_t>(mesh.triangles.size(), 0), &mesh};
    const long long n = (long long)mesh.triangles.size();
#pragma omp parallel for schedule(static)
    for (long long i = 0; i < n; ++i) {
        const uint32_t t = uint32_t(i);
        p.taking[size_t(i)] = (mesh.taking.empty() || mesh.taking[size_t(i)]) &&
                              !Collinear(p.Corner(t, 0), p.Corner(t, 1), p.Corner(t, 2));
    }
    return p;
}

// The items of the tree are the triangles' numbers in `items`, which must outlive it.
std::unique_ptr<BoxTree<const uint32_t>> TreeOver(const Prepared& p, const std::vector<uint32_t>& items)
{
    std::vector<const uint32_t*> pointers(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        pointers[i] = &items[i];
    return std::make_unique<BoxTree<const uint32_t>>(
        pointers.begin(), pointers.end(), [&p](const uint32_t* i) { return p.Box(*i); }, true, true, 8);
}

// Of each pair both in `items` whose boxes meet, one asked: found from the asked one, and
// from the later one where both are.
bool PairsAmongCross(const Prepared& p, const std::vector<uint32_t>& items)
{
    const auto tree = TreeOver(p, items);
    bool crosses = false;
#pragma omp parallel for schedule(dynamic, 256) reduction(|| : crosses)
    for (long long k = 0; k < (long long)items.size(); ++k) {
        const uint32_t i = items[size_t(k)];
        if (crosses || !p.Asked(i))
            continue;
        tree->Query(tree->GetRoot(), p.Box(i), [&](const uint32_t* other) {
            const uint32_t j = *other;
            if (crosses || j == i || (p.Asked(j) && j > i))
                return;
            crosses = crosses || p.Cross(i, j);
        });
    }
    return crosses;
}

bool Pairwise(const Prepared& p)
{
    std::vector<uint32_t> items;
    for (uint32_t i = 0; i < uint32_t(p.taking.size()); ++i)
        if (p.taking[i])
            items.push_back(i);
    return PairsAmongCross(p, items);
}

} // namespace

bool GridMeshCrossesPairwise(const GridMesh& mesh)
{
    return Pairwise(Prepare(mesh));
}

GridMeshCrossing FindGridMeshCrossing(const GridMesh& mesh)
{
    const Prepared p = Prepare(mesh);
    const uint32_t n = uint32_t(mesh.triangles.size());
    const auto level = [&](uint32_t i) {
        return p.Corner(i, 0)[2] == p.Corner(i, 1)[2] && p.Corner(i, 1)[2] == p.Corner(i, 2)[2];
    };
    std::vector<int32_t> heights;
    for (uint32_t i = 0; i < n; ++i)
        if (p.taking[i] && level(i))
            heights.push_back(p.Corner(i, 0)[2]);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    const auto heightAt = [&](int32_t z) {
        const auto it = std::lower_bound(heights.begin(), heights.end(), z);
        return it != heights.end() && *it == z ? int(it - heights.begin()) : -1;
    };

    std::vector<LevelData> levels(heights.size());
    std::vector<uint32_t> flat, others;
    for (uint32_t i = 0; i < n; ++i) {
        if (!p.taking[i])
            continue;
        Planar c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = {p.Corner(i, k)[0], p.Corner(i, k)[1]};
        if (level(i)) {
            flat.push_back(i);
            LevelData& d = levels[size_t(heightAt(p.Corner(i, 0)[2]))];
            std::sort(c, c + 3, Before);
            const int turn = Turn(c[0], c[2], c[1]);
            d.degenerate = d.degenerate || turn == 0;
            // Beyond its long edge (towards +y) when the middle corner lies beyond it.
            const int32_t beyond = turn > 0 ? 1 : -1;
            d.segments.push_back({c[0], c[2], beyond});
            d.segments.push_back({c[0], c[1], -beyond});
            d.segments.push_back({c[1], c[2], -beyond});
            if (turn > 0)
                d.bounding.push_back(c[1]);
            d.corners.push_back({c[0], c[1], c[2]});
            continue;
        }
        others.push_back(i);
        for (int k = 0; k < 3; ++k) {
            const int h = heightAt(p.Corner(i, k)[2]);
            if (h < 0)
                continue;
            LevelData& d = levels[size_t(h)];
            d.points.push_back(c[k]);
            const int next = (k + 1) % 3;
            if (p.Corner(i, next)[2] == p.Corner(i, k)[2]) {
                const bool forward = Before(c[k], c[next]);
                d.segments.push_back({forward ? c[k] : c[next], forward ? c[next] : c[k], 0});
            }
        }
    }

    bool clean = true;
#pragma omp parallel for schedule(dynamic, 1) reduction(&& : clean)
    for (long long k = 0; k < (long long)levels.size(); ++k)
        clean = clean && LevelIsClean(levels[size_t(k)]);
    levels.clear();
    if (!clean)
        return {Pairwise(p), false};

    // Clean heights: a level triangle meets only the triangles passing through its height.
    const auto tree = TreeOver(p, flat);
    bool crosses = false;
#pragma omp parallel for schedule(dynamic, 64) reduction(|| : crosses)
    for (long long k = 0; k < (long long)others.size(); ++k) {
        const uint32_t i = others[size_t(k)];
        if (crosses)
            continue;
        GridPosition g[3];
        p.Corners(i, g);
        const int32_t low = std::min({g[0][2], g[1][2], g[2][2]}), high = std::max({g[0][2], g[1][2], g[2][2]});
        for (auto h = std::upper_bound(heights.begin(), heights.end(), low);
             !crosses && h != heights.end() && *h < high; ++h) {
            // Where the triangle cuts the plane, with a lattice step to spare for rounding.
            double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
            for (int e = 0; e < 3; ++e) {
                const GridPosition &a = g[e], &b = g[(e + 1) % 3];
                if (a[2] == *h) {
                    x0 = std::min(x0, double(a[0])), x1 = std::max(x1, double(a[0]));
                    y0 = std::min(y0, double(a[1])), y1 = std::max(y1, double(a[1]));
                } else if ((a[2] < *h) != (b[2] < *h) && b[2] != *h) {
                    const double t = (double(*h) - a[2]) / (double(b[2]) - a[2]);
                    const double x = a[0] + t * (double(b[0]) - a[0]), y = a[1] + t * (double(b[1]) - a[1]);
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            }
            BoxTreeCore::Box q;
            q.v[0] = int32_t(std::floor(x0)) - 1, q.v[1] = int32_t(std::ceil(x1)) + 1;
            q.v[2] = int32_t(std::floor(y0)) - 1, q.v[3] = int32_t(std::ceil(y1)) + 1;
            q.v[4] = q.v[5] = *h;
            tree->Query(tree->GetRoot(), q, [&](const uint32_t* other) {
                const uint32_t j = *other;
                if (!crosses && (p.Asked(i) || p.Asked(j)))
                    crosses = crosses || p.Cross(i, j);
            });
        }
    }
    // Every other pair is between triangles that are not level.
    crosses = crosses || PairsAmongCross(p, others);
    return {crosses, true};
}
