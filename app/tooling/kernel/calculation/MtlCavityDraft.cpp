#include "tooling/kernel/calculation/MtlCavityDraft.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <vector>
#include "common/progress/ProgressReporter.h"
#include "kernel/geometry/predicates/GridMeshCrossing.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlPointContainer.h"

namespace {

using Vec = std::array<double, 3>;

Vec Normal(const MStlPoint& a, const MStlPoint& b, const MStlPoint& c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

Vec NormalAt(const std::array<const int64_t*, 3>& c)
{
    const double ux = double(c[1][0] - c[0][0]), uy = double(c[1][1] - c[0][1]), uz = double(c[1][2] - c[0][2]);
    const double vx = double(c[2][0] - c[0][0]), vy = double(c[2][1] - c[0][1]), vz = double(c[2][2] - c[0][2]);
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

uint32_t Find(std::vector<uint32_t>& parent, uint32_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// What the walls round one point ask of its sideways move u: u·n = δ for each wall's
// horizontal unit normal n, solved in the least-squares sense.
struct PointDemand {
    double xx = 0, xy = 0, yy = 0, rx = 0, ry = 0, sx = 0, sy = 0, largest = 0;
    uint32_t walls = 0;
};

// All three corners on one side of the mesh's outline in XY.
bool OnOneSide(const MStlTriangle& t, int32_t low, int32_t high, bool x)
{
    for (const int32_t side : {low, high}) {
        bool all = true;
        for (const MStlPoint* p : t.points)
            all = all && (x ? p->x : p->y) == side;
        if (all)
            return true;
    }
    return false;
}

struct Triangle {
    MStlTriangle* t;
    uint32_t corner[3];
};

using Moved = std::vector<std::array<int64_t, 3>>;

// The turn of (a, b, c) in XY where the points stand after the draft, exactly.
int Turn(const Moved& at, uint32_t a, uint32_t b, uint32_t c)
{
    const __int128 ux = at[b][0] - at[a][0], uy = at[b][1] - at[a][1];
    const __int128 vx = at[c][0] - at[a][0], vy = at[c][1] - at[a][1];
    const __int128 cross = ux * vy - uy * vx;
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// A level face beside moved points, as a parting plane fanned from the block's corners to
// the part's rim, may have long thin triangles that a rim point moved outwards would turn
// over though the face itself takes the move. Edges inside such a face are flipped until
// none of its triangles turns; a flip keeps the face's outline, so the cavity keeps its
// shape. `changed` marks the triangles whose corners changed; false when some level
// triangle would still turn over (nothing else is decided here).
bool FlipLevelFolds(std::vector<Triangle>& triangles, const std::vector<Vec>& normals, const std::vector<uint8_t>& wall,
                    const std::vector<MStlPoint*>& points, const Moved& moved, std::vector<uint8_t>& changed)
{
    const size_t n = triangles.size();
    const auto facing = [&](size_t i) { return normals[i][2] > 0 ? 1 : -1; };
    const auto level = [&](size_t i) {
        const uint32_t* c = triangles[i].corner;
        return !wall[i] && normals[i][0] == 0 && normals[i][1] == 0 && normals[i][2] != 0 &&
               points[c[0]]->z == points[c[1]]->z && points[c[0]]->z == points[c[2]]->z;
    };
    const auto turns = [&](size_t i) {
        const uint32_t* c = triangles[i].corner;
        return Turn(moved, c[0], c[1], c[2]) != facing(i);
    };
    std::vector<uint32_t> candidates;
    bool anyTurns = false;
    for (size_t i = 0; i < n; ++i)
        if (level(i)) {
            const uint32_t* c = triangles[i].corner;
            bool touched = false;
            for (int k = 0; k < 3; ++k)
                touched = touched || moved[c[k]][0] != points[c[k]]->x || moved[c[k]][1] != points[c[k]]->y;
            if (touched) {
                candidates.push_back(uint32_t(i));
                anyTurns = anyTurns || turns(i);
            }
        }
    if (!anyTurns)
        return true;
    // Every directed edge of the mesh: a flip must not make an edge that is there already.
    const auto key = [](uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; };
    std::unordered_map<uint64_t, uint32_t> edges;
    edges.reserve(3 * n);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            edges.emplace(key(triangles[i].corner[k], triangles[i].corner[(k + 1) % 3]), uint32_t(i));
    std::vector<uint8_t> queued(n, 0);
    for (const uint32_t i : candidates)
        queued[i] = 1;
    // Each pass flips what it can; a face whose folds no flip mends is left to the refusal.
    for (size_t pass = 0, flips = 1; flips && pass < 64; ++pass) {
        flips = 0;
        for (size_t q = 0; q < candidates.size(); ++q) {
            const uint32_t i = candidates[q];
            if (!turns(i))
                continue;
            for (int k = 0; k < 3; ++k) {
                uint32_t* ci = triangles[i].corner;
                const uint32_t a = ci[k], b = ci[(k + 1) % 3], c = ci[(k + 2) % 3];
                const auto across = edges.find(key(b, a));
                if (across == edges.end())
                    continue;
                const uint32_t j = across->second;
                if (j == i || !(queued[j] || level(j)) || facing(j) != facing(i) ||
                    points[triangles[j].corner[0]]->z != points[a]->z)
                    continue;
                uint32_t* cj = triangles[j].corner;
                const uint32_t d = cj[0] != a && cj[0] != b ? cj[0] : cj[1] != a && cj[1] != b ? cj[1] : cj[2];
                if (d == c || edges.count(key(c, d)) || edges.count(key(d, c)))
                    continue;
                const int f = facing(i);
                if (Turn(moved, c, a, d) != f || Turn(moved, d, b, c) != f)
                    continue;
                for (const uint32_t t : {i, j})
                    for (int m = 0; m < 3; ++m)
                        edges.erase(key(triangles[t].corner[m], triangles[t].corner[(m + 1) % 3]));
                ci[0] = c, ci[1] = a, ci[2] = d;
                cj[0] = d, cj[1] = b, cj[2] = c;
                for (const uint32_t t : {i, j}) {
                    for (int m = 0; m < 3; ++m)
                        edges[key(triangles[t].corner[m], triangles[t].corner[(m + 1) % 3])] = t;
                    changed[t] = 1;
                }
                if (!queued[j]) {
                    queued[j] = 1;
                    candidates.push_back(j);
                }
                ++flips;
                break;
            }
        }
    }
    for (const uint32_t i : candidates)
        if (turns(i))
            return false;
    return true;
}

} // namespace

MtlDraftOutcome DraftCavityWalls(MStlBase& mesh, const MtlCavityDraft& draft,
                                 const boost::shared_ptr<IProgressDelegate>& progress)
{
    const double angle = std::min(std::fabs(draft.angle), 60.0) * M_PI / 180.0;
    if (!(angle > 0))
        return MtlDraftOutcome::NoWalls;
    std::optional<IncrementalProgress> step;
    if (progress)
        step.emplace(progress, "Drafting Cavities ...", 4, true);
    const auto advance = [&] {
        if (step)
            step->IncValue();
        return !(step && step->IsAborted());
    };

    // The points by number, the triangles over those numbers.
    std::vector<MStlPoint*> points;
    std::unordered_map<const MStlPoint*, uint32_t> number;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        number.emplace(p, uint32_t(points.size()));
        points.push_back(p);
    }
    std::vector<Triangle> triangles;
    triangles.reserve(mesh.CountTriangles());
    bool known = true;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        Triangle r{t, {}};
        for (int k = 0; k < 3; ++k) {
            const auto it = number.find(t->points[k]);
            known = known && it != number.end();
            r.corner[k] = it == number.end() ? 0 : it->second;
        }
        triangles.push_back(r);
    });
    if (!known || points.empty())
        return MtlDraftOutcome::NoWalls;
    int32_t minX = points[0]->x, maxX = minX, minY = points[0]->y, maxY = minY;
    for (const MStlPoint* p : points) {
        minX = std::min(minX, p->x), maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y), maxY = std::max(maxY, p->y);
    }

    // The walls, with their unit normals; every triangle's normal is kept to see folds.
    const double sine = std::sin(angle);
    const size_t n = triangles.size();
    std::vector<Vec> normals(n);
    std::vector<uint8_t> wall(n, 0), side(n, 0);
#pragma omp parallel for schedule(static)
    for (long long i = 0; i < (long long)n; ++i) {
        const MStlTriangle& t = *triangles[size_t(i)].t;
        Vec v = Normal(*t.points[0], *t.points[1], *t.points[2]);
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        normals[size_t(i)] = v;
        const bool outline = OnOneSide(t, minX, maxX, true) || OnOneSide(t, minY, maxY, false);
        side[size_t(i)] = outline;
        if (length == 0)
            continue;
        const double flat = std::hypot(v[0], v[1]) / length;
        wall[size_t(i)] = !outline && flat > 0 && std::fabs(v[2]) / length <= sine * (1 + 1e-12);
    }
    if (std::find(wall.begin(), wall.end(), 1) == wall.end())
        return MtlDraftOutcome::NoWalls;
    if (!advance())
        return MtlDraftOutcome::Cancelled;

    // Walls that share a point stand together and turn about one height: where the part
    // meets the parting surface (its highest point in the lower cavity, lowest in the
    // upper), or their far end when the part takes the draft, or the given height.
    std::vector<uint32_t> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0u);
    for (size_t i = 0; i < n; ++i)
        if (wall[i])
            for (int k = 1; k < 3; ++k)
                parent[Find(parent, triangles[i].corner[k])] = Find(parent, triangles[i].corner[0]);
    std::vector<int32_t> highest(points.size(), std::numeric_limits<int32_t>::min());
    std::vector<int32_t> lowest(points.size(), std::numeric_limits<int32_t>::max());
    for (size_t i = 0; i < n; ++i)
        if (wall[i])
            for (const uint32_t c : triangles[i].corner) {
                const uint32_t r = Find(parent, c);
                highest[r] = std::max(highest[r], points[c]->z);
                lowest[r] = std::min(lowest[r], points[c]->z);
            }
    const bool turnAtTop = draft.upper == draft.outside;
    const auto pivot = [&](uint32_t c) -> double {
        if (draft.referenceHeight != MtlCavityDraft::kNoReference)
            return draft.referenceHeight;
        const uint32_t r = Find(parent, c);
        return turnAtTop ? highest[r] : lowest[r];
    };

    // Each wall asks its points to move along its horizontal normal (outward from the
    // cavity's material, into the hollow) by what brings its lean to the angle.
    const double tangent = std::tan(angle);
    const double towards = draft.upper ? -1 : 1; // the part's way out, in z
    std::vector<PointDemand> demand(points.size());
    // The block's sides stay where they are, and so do their points.
    std::vector<uint8_t> fixed(points.size(), 0);
    for (size_t i = 0; i < n; ++i)
        if (side[i])
            for (const uint32_t c : triangles[i].corner)
                fixed[c] = 1;
    for (size_t i = 0; i < n; ++i) {
        if (!wall[i])
            continue;
        const Vec& v = normals[i];
        const double flat = std::hypot(v[0], v[1]);
        const double nx = v[0] / flat, ny = v[1] / flat;
        const double lean = towards * v[2] / flat; // tangent of the lean it has
        for (const uint32_t c : triangles[i].corner) {
            const double delta = towards * (pivot(c) - points[c]->z) * (tangent - lean);
            PointDemand& d = demand[c];
            d.xx += nx * nx, d.xy += nx * ny, d.yy += ny * ny;
            d.rx += delta * nx, d.ry += delta * ny;
            d.sx += nx, d.sy += ny;
            d.largest = std::max(d.largest, std::fabs(delta));
            ++d.walls;
        }
    }
    // A point's neighbours along the walls' level edges, two where the walls run as a band.
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    std::vector<std::array<uint32_t, 2>> level(points.size(), {kNone, kNone});
    std::vector<uint8_t> levelCount(points.size(), 0);
    for (size_t i = 0; i < n; ++i) {
        if (!wall[i])
            continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = triangles[i].corner[k], b = triangles[i].corner[(k + 1) % 3];
            if (points[a]->z != points[b]->z)
                continue;
            for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
                auto& l = level[from];
                if (l[0] == to || l[1] == to)
                    continue;
                if (levelCount[from] < 2)
                    l[levelCount[from]] = to;
                levelCount[from] = uint8_t(std::min(3, levelCount[from] + 1));
            }
        }
    }
    // The level band's direction at c seen over a chord at least `reach` long: short edges on
    // the integer grid turn by as much as their rounding, and a move many times their length
    // along such a jittered normal would fold them over.
    const auto chordNormal = [&](uint32_t c, double reach, double& ax, double& ay) {
        if (levelCount[c] != 2)
            return false;
        uint32_t end[2];
        for (int way = 0; way < 2; ++way) {
            uint32_t previous = c, current = level[c][way];
            for (size_t steps = 0; steps < points.size(); ++steps) {
                if (current == c || levelCount[current] != 2)
                    return false;
                if (std::hypot(double(points[current]->x) - points[c]->x, double(points[current]->y) - points[c]->y) >=
                    reach)
                    break;
                const uint32_t next = level[current][0] == previous ? level[current][1] : level[current][0];
                previous = current, current = next;
            }
            end[way] = current;
        }
        const double dx = double(points[end[1]]->x) - points[end[0]]->x, dy = double(points[end[1]]->y) - points[end[0]]->y;
        const double l = std::hypot(dx, dy);
        if (!(l > 0))
            return false;
        double px = -dy / l, py = dx / l;
        const double agree = px * ax + py * ay;
        if (std::fabs(agree) < 0.9)
            return false;
        if (agree < 0)
            px = -px, py = -py;
        ax = px, ay = py;
        return true;
    };
    std::vector<std::array<int64_t, 3>> moved(points.size());
    bool any = false, fits = true;
    for (size_t c = 0; c < points.size(); ++c) {
        const MStlPoint& p = *points[c];
        moved[c] = {p.x, p.y, p.z};
        const PointDemand& d = demand[c];
        if (d.walls == 0 || fixed[c])
            continue;
        const double det = d.xx * d.yy - d.xy * d.xy, trace = d.xx + d.yy;
        double ux, uy;
        const double l = std::hypot(d.sx, d.sy);
        double ax = l > 0 ? d.sx / l : 0, ay = l > 0 ? d.sy / l : 0;
        // Walls within a few degrees of one another round a point of a level band: the band's
        // own direction over an eighth of the move stands in for theirs. Short edges on the
        // integer grid turn by as much as their rounding, and a move many times their length
        // along their own normals would fold them over; over the chord the rounding parts
        // neighbouring points' moves by a few units, and it keeps within a small angle of the
        // walls where the band curves.
        if (det <= 1e-2 * trace * trace && l > 0 && d.largest > 0 && chordNormal(uint32_t(c), d.largest / 8, ax, ay)) {
            const double along = (d.rx * ax + d.ry * ay) / d.walls;
            ux = along * ax, uy = along * ay;
        } else if (det > 1e-4 * trace * trace) {
            ux = (d.yy * d.rx - d.xy * d.ry) / det;
            uy = (d.xx * d.ry - d.xy * d.rx) / det;
        } else {
            // One wall direction: the move along it.
            const double along = (d.rx * ax + d.ry * ay) / d.walls;
            ux = along * ax, uy = along * ay;
        }
        // A sharp corner's mitre is held to a few times the walls' own move.
        const double length = std::hypot(ux, uy), most = 4 * d.largest;
        if (length > most && length > 0)
            ux *= most / length, uy *= most / length;
        const double x = std::round(p.x + ux), y = std::round(p.y + uy);
        if (!(std::fabs(x) < 2147483647.0 && std::fabs(y) < 2147483647.0)) {
            fits = false;
            continue;
        }
        moved[c][0] = int64_t(x), moved[c][1] = int64_t(y);
        any = any || moved[c][0] != p.x || moved[c][1] != p.y;
    }
    // The exact crossing test below takes positions within 2^30.
    for (const auto& m : moved)
        fits = fits && std::abs(m[0]) < (1 << 30) && std::abs(m[1]) < (1 << 30) && std::abs(m[2]) < (1 << 30);
    if (!fits)
        return MtlDraftOutcome::WallsWouldCross;
    if (!any)
        return MtlDraftOutcome::NoWalls;
    std::vector<uint8_t> flipped(n, 0);
    if (!FlipLevelFolds(triangles, normals, wall, points, moved, flipped))
        return MtlDraftOutcome::WallsWouldCross;
    // No triangle may turn over or shrink to nothing.
    bool folds = false;
#pragma omp parallel for schedule(static) reduction(|| : folds)
    for (long long i = 0; i < (long long)n; ++i) {
        const Triangle& t = triangles[size_t(i)];
        const Vec& before = normals[size_t(i)];
        const Vec after = NormalAt({moved[t.corner[0]].data(), moved[t.corner[1]].data(), moved[t.corner[2]].data()});
        const double dot = before[0] * after[0] + before[1] * after[1] + before[2] * after[2];
        const bool hadArea = before[0] != 0 || before[1] != 0 || before[2] != 0;
        folds = folds || (hadArea && !(dot > 0));
    }
    if (folds)
        return MtlDraftOutcome::WallsWouldCross;

    if (!advance())
        return MtlDraftOutcome::Cancelled;

    // A leant wall must not run into another face of the cavity: every triangle with a moved
    // corner against every other, exactly, where they stand after the draft.
    GridMesh after;
    after.points.resize(points.size());
    for (size_t c = 0; c < points.size(); ++c)
        after.points[c] = {int32_t(moved[c][0]), int32_t(moved[c][1]), int32_t(moved[c][2])};
    after.triangles.resize(n);
    after.taking.resize(n);
    after.asked.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const Triangle& t = triangles[i];
        after.triangles[i] = {t.corner[0], t.corner[1], t.corner[2]};
        const Vec& v = normals[i];
        after.taking[i] = v[0] != 0 || v[1] != 0 || v[2] != 0;
        for (const uint32_t c : t.corner)
            after.asked[i] = after.asked[i] || moved[c][0] != points[c]->x || moved[c][1] != points[c]->y;
    }
    const bool crosses = FindGridMeshCrossing(after).crosses;
    if (crosses)
        return MtlDraftOutcome::WallsWouldCross;
    if (!advance())
        return MtlDraftOutcome::Cancelled;
    for (size_t c = 0; c < points.size(); ++c)
        points[c]->x = int32_t(moved[c][0]), points[c]->y = int32_t(moved[c][1]);
    mesh.PointsMoved();
    // The flipped level triangles, made anew in their surfaces with their marks.
    for (size_t i = 0; i < n; ++i) {
        if (!flipped[i])
            continue;
        MStlTriangle* old = triangles[i].t;
        const uint32_t* c = triangles[i].corner;
        if (MStlTriangle* made = mesh.AddTriangle(points[c[0]], points[c[1]], points[c[2]], SurfaceOfTriangle(old)))
            made->CopyAttributesFrom(old, true, true);
        mesh.RemoveTriangle(old);
    }
    return MtlDraftOutcome::Drafted;
}
