#include "tooling/kernel/calculation/MtlCrossingMend.h"
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>
#include "common/progress/ProgressReporter.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/geometry/predicates/GridTriangleCrossing.h"
#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

// Unions of the mesh with itself, each on the last one's result.
constexpr int kRounds = 6;
// Cubic units a corner moved on the built mesh may sweep: the cavities and the moulded part
// fill the mould block together, and a move of one of them is not followed by the others.
// A unit step over a fan of thin slivers sweeps a few thousand; over a tall wall, millions.
constexpr double kMostSweptByBuiltMoves = 3e4;
// Pieces the union's mending of its rounded pieces may try, per faulty triangle of the
// built mesh and at least: where the rounding spoils far more pieces than the mesh had
// faults, the union leaves more than it found, however long it tries.
constexpr size_t kRoundingWorkPerFault = 2, kRoundingWorkLeast = 256;

// The triangles crossing others, with those whose corners lie on one line; -1 when the
// marker fails.
long FaultyTriangles(const MStlBase& mesh)
{
    return CountCrossingTriangles(mesh, true);
}

// Sides without as many triangles running the other way as their own, and sides with
// more than one each way (sheets touching along them).
std::pair<long, long> OpenAndSharedSides(MStlBase& mesh)
{
    long open = 0, shared = 0;
    MStlEdgeQuery q;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            if (!q.Collect(t->points[k], t->points[(k + 1) % 3])) {
                ++(q.Edges(0).size() != q.Edges(1).size() ? open : shared);
            }
    });
    return {open, shared};
}

// Where the union's new points went onto the grid, two parts of the solid can end up
// touching along a side one grid step long (two triangles each way on it). Such a side is
// drawn into one of its ends, its triangles falling flat and leaving: the parts then touch
// at a point, which PartPinchedPoints parts by a unit. How many sides went.
int CollapseTouchingGridSteps(MStlBase& mesh)
{
    int collapsed = 0;
    MStlEdgeQuery q;
    for (bool found = true; found && collapsed < 64;) {
        found = false;
        MStlPoint *from = nullptr, *to = nullptr;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            for (int k = 0; k < 3 && !found; ++k) {
                MStlPoint *a = t->points[k], *b = t->points[(k + 1) % 3];
                const int64_t dx = int64_t(b->x) - a->x, dy = int64_t(b->y) - a->y, dz = int64_t(b->z) - a->z;
                if (dx * dx + dy * dy + dz * dz > 3 || q.Collect(a, b) || q.Edges(0).size() != q.Edges(1).size())
                    continue;
                found = true;
                from = b;
                to = a;
            }
        });
        if (!found)
            break;
        const std::vector<MStlTriangle*> fan(from->fan, from->fan + from->fanCount);
        for (MStlTriangle* t : fan)
            mesh.ReplaceCorner(from, to, t);
        ++collapsed;
    }
    return collapsed;
}

// The exact crossing test takes positions within this bound.
constexpr int64_t kGridBound = int64_t(1) << 30;

GridPosition PlaceOf(const MStlPoint* p)
{
    return {p->x, p->y, p->z};
}

// Corners on one line: no face to the crossing test (the marker counts them apart).
bool OnOneLine(const GridPosition t[3])
{
    const __int128 ux = int64_t(t[1][0]) - t[0][0], uy = int64_t(t[1][1]) - t[0][1], uz = int64_t(t[1][2]) - t[0][2];
    const __int128 vx = int64_t(t[2][0]) - t[0][0], vy = int64_t(t[2][1]) - t[0][1], vz = int64_t(t[2][2]) - t[0][2];
    return uy * vz == uz * vy && uz * vx == ux * vz && ux * vy == uy * vx;
}

// A side's ends by place, the lesser first: what the union's new sheets are told apart by.
using SidePlaces = std::pair<GridPosition, GridPosition>;

SidePlaces PlacesOf(const MStlPoint* a, const MStlPoint* b)
{
    const GridPosition p = PlaceOf(a), q = PlaceOf(b);
    return p < q ? SidePlaces{p, q} : SidePlaces{q, p};
}

// The sides with more than one triangle each way: two parts of the solid touching along
// them. With `ends`, their end points, each once.
std::vector<SidePlaces> SharedSides(MStlBase& mesh, std::vector<MStlPoint*>* ends = nullptr)
{
    std::vector<SidePlaces> sides;
    MStlEdgeQuery q;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            MStlPoint *a = t->points[k], *b = t->points[(k + 1) % 3];
            if (a > b || q.Collect(a, b) || q.Edges(0).size() != q.Edges(1).size() || q.Edges(0).size() < 2)
                continue;
            // Each side is met once per triangle on it: its first one running from the
            // lesser point names it.
            if (q.Edges(0)[0].triangle != t)
                continue;
            sides.push_back(PlacesOf(a, b));
            if (ends) {
                ends->push_back(a);
                ends->push_back(b);
            }
        }
    });
    std::sort(sides.begin(), sides.end());
    if (ends) {
        std::sort(ends->begin(), ends->end());
        ends->erase(std::unique(ends->begin(), ends->end()), ends->end());
    }
    return sides;
}

// Of the triangles of p's fan on side p-w (indices into the fan, `runsIn` telling which run
// from w to p), the one each shares a part of the solid with: round the side, a triangle
// running from p to w faces the way the angle grows, so its part lies towards the triangle
// before it, and one running the other way has its part towards the one after it. Pairs
// found are joined by `join`; a side round which the ways do not take turns joins none.
template <class Join>
void JoinAcrossSharedSide(const MStlPoint* p, const MStlPoint* w, const std::vector<uint32_t>& on,
                          const std::vector<bool>& runsIn, Join&& join)
{
    const double e[3] = {double(w->x) - p->x, double(w->y) - p->y, double(w->z) - p->z};
    // Two directions square to the side and to each other, the first made from the axis the
    // side runs least along.
    int least = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(e[k]) < std::fabs(e[least]))
            least = k;
    double axis[3] = {0, 0, 0};
    axis[least] = 1;
    const auto cross = [](const double a[3], const double b[3], double out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1], out[1] = a[2] * b[0] - a[0] * b[2], out[2] = a[0] * b[1] - a[1] * b[0];
    };
    double u[3], v[3];
    cross(e, axis, u);
    cross(e, u, v);
    std::vector<std::pair<double, size_t>> round;
    for (size_t k = 0; k < on.size(); ++k) {
        const MStlTriangle* t = p->fan[on[k]];
        const MStlPoint* c = t->points[0] != p && t->points[0] != w   ? t->points[0]
                             : t->points[1] != p && t->points[1] != w ? t->points[1]
                                                                      : t->points[2];
        const double d[3] = {double(c->x) - p->x, double(c->y) - p->y, double(c->z) - p->z};
        // v = e x u: the angle from u towards v grows as a turn about e does.
        round.emplace_back(std::atan2(d[0] * v[0] + d[1] * v[1] + d[2] * v[2], d[0] * u[0] + d[1] * u[1] + d[2] * u[2]),
                           k);
    }
    std::sort(round.begin(), round.end());
    const size_t n = round.size();
    for (size_t i = 0; i < n; ++i)
        if (runsIn[round[i].second] == runsIn[round[(i + 1) % n].second])
            return;
    for (size_t i = 0; i < n; ++i)
        if (!runsIn[round[i].second])
            join(on[round[i].second], on[round[(i + n - 1) % n].second]);
}

// The fans round p where triangles join across sides that hold one triangle each way: at
// the end of a side two parts of the solid touch along, each part's triangles make a fan of
// their own. Where two such sides meet at p, a part's triangles there lie on both sides of
// them and make two fans, each with more triangles running one way than the other on a
// shared side: moved apart, they would tear the part open. Across such a side, each
// triangle joins the one it shares a part of the solid with; a side each fan holds as many
// triangles of each way on joins none (the fans keep their parts whole there). How many;
// `fanOf` gets each fan triangle's fan.
uint32_t FansApartFromSharedSides(const MStlPoint* p, std::vector<uint32_t>& fanOf)
{
    const uint32_t n = p->fanCount;
    std::vector<uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    const auto root = [&parent](uint32_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    struct Side {
        const MStlPoint* w;
        std::vector<uint32_t> on; // the fan's triangles on side p-w
        std::vector<bool> runsIn; // which of them run from w to p
    };
    std::vector<Side> shared;
    for (uint32_t i = 0; i < n; ++i)
        for (const MStlPoint* w : p->fan[i]->points) {
            if (w == p)
                continue;
            Side side{w, {}, {}};
            size_t in = 0;
            for (uint32_t j = 0; j < n; ++j) {
                const int c = p->fan[j]->CornerOf(w);
                if (c < 0)
                    continue;
                side.on.push_back(j);
                side.runsIn.push_back(p->fan[j]->points[(c + 1) % 3] == p);
                in += side.runsIn.back();
            }
            // Each side once, from its first triangle; an open side joins nothing.
            if (side.on[0] != i || 2 * in != side.on.size())
                continue;
            if (side.on.size() == 2)
                parent[root(side.on[0])] = root(side.on[1]);
            else
                shared.push_back(std::move(side));
        }
    std::vector<int> balance(n);
    for (bool joined = true; joined;) {
        joined = false;
        for (Side& side : shared) {
            if (side.on.empty())
                continue;
            std::fill(balance.begin(), balance.end(), 0);
            bool even = true;
            for (size_t k = 0; k < side.on.size(); ++k)
                balance[root(side.on[k])] += side.runsIn[k] ? 1 : -1;
            for (const uint32_t j : side.on)
                even = even && balance[root(j)] == 0;
            if (even)
                continue;
            JoinAcrossSharedSide(p, side.w, side.on, side.runsIn,
                                 [&](uint32_t a, uint32_t b) { parent[root(a)] = root(b); });
            side.on.clear();
            joined = true;
        }
    }
    fanOf.assign(n, 0);
    std::vector<uint32_t> number(n, UINT32_MAX);
    uint32_t fans = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = root(i);
        if (number[r] == UINT32_MAX)
            number[r] = fans++;
        fanOf[i] = number[r];
    }
    return fans;
}

// Where two parts of the solid touch at a point (more than one fan of triangles round it),
// every fan but one gets a point of its own one unit away (or, where no unit step will do,
// two or three), in the first direction towards its own triangles where none of them meets
// another face beyond the corners and sides they share: the parts then keep apart by it. A point moved onto its own copy
// would only hide the touch from the mesh, not from an outside checker. How many fans
// were parted; those no direction parts stay.
int PartPinchedPoints(MStlBase& mesh, const std::vector<SidePlaces>& builtShared)
{
    std::vector<MStlPoint*> pinched;
    CountPinchedPoints(mesh, &pinched);
    // The ends of sides that two parts of the solid came to touch along in the union are
    // parted as pinched points are, each part's fan kept apart from the shared side; sides
    // the mesh was built with are left to the acceptance.
    std::vector<MStlPoint*> sharedEnds;
    const std::vector<SidePlaces> shared = SharedSides(mesh, &sharedEnds);
    std::vector<MStlPoint*> atShared;
    if (!std::includes(builtShared.begin(), builtShared.end(), shared.begin(), shared.end()))
        for (MStlPoint* e : sharedEnds) {
            bool made = false;
            for (uint32_t i = 0; i < e->fanCount && !made; ++i)
                for (const MStlPoint* w : e->fan[i]->points)
                    made = made || (w != e && std::binary_search(shared.begin(), shared.end(), PlacesOf(e, w)) &&
                                    !std::binary_search(builtShared.begin(), builtShared.end(), PlacesOf(e, w)));
            if (made)
                atShared.push_back(e);
        }
    std::sort(atShared.begin(), atShared.end(),
              [](const MStlPoint* a, const MStlPoint* b) { return PlaceOf(a) < PlaceOf(b); });
    for (MStlPoint* e : atShared)
        if (std::find(pinched.begin(), pinched.end(), e) == pinched.end())
            pinched.push_back(e);
    // Each fan tried walks the whole mesh for the faces near it: a mesh with more such
    // points than this is left to the acceptance to refuse.
    constexpr size_t kMostPoints = 64;
    if (pinched.size() > kMostPoints)
        pinched.resize(kMostPoints);
    // The steps by how far they reach: a fan pressed between faces closer than a unit
    // may find room a little further.
    constexpr int kReach = 3;
    std::vector<GridPosition> shells[kReach + 1];
    for (int x = -kReach; x <= kReach; ++x)
        for (int y = -kReach; y <= kReach; ++y)
            for (int z = -kReach; z <= kReach; ++z)
                if (x || y || z)
                    shells[std::max({std::abs(x), std::abs(y), std::abs(z)})].push_back({x, y, z});
    int parted = 0;
    std::vector<uint32_t> fanOf;
    for (MStlPoint* v : pinched) {
        const bool onShared =
            std::binary_search(atShared.begin(), atShared.end(), v,
                               [](const MStlPoint* a, const MStlPoint* b) { return PlaceOf(a) < PlaceOf(b); });
        const uint32_t fans = onShared ? FansApartFromSharedSides(v, fanOf) : CountFansRoundPoint(v, &fanOf);
        if (fans < 2)
            continue;
        const std::vector<MStlTriangle*> round(v->fan, v->fan + v->fanCount);
        // The smaller fans first; the largest too where others could not move, until one
        // fan is left at the point.
        std::vector<uint32_t> size(fans, 0), turn(fans);
        for (uint32_t f : fanOf)
            ++size[f];
        std::iota(turn.begin(), turn.end(), 0u);
        std::stable_sort(turn.begin(), turn.end(), [&size](uint32_t a, uint32_t b) { return size[a] < size[b]; });
        uint32_t left = fans;
        for (const uint32_t fan : turn) {
            if (left < 2)
                break;
            std::vector<MStlTriangle*> moving;
            for (size_t i = 0; i < round.size(); ++i)
                if (fanOf[i] == fan)
                    moving.push_back(round[i]);
            bool movedFan = false;
            for (int reach = 1; reach <= kReach && !movedFan; ++reach) {
                const std::vector<GridPosition>& steps = shells[reach];
                // The faces near enough to meet the moving ones wherever their point goes.
                int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
                double towards[3] = {0, 0, 0};
                for (const MStlTriangle* t : moving)
                    for (const MStlPoint* c : t->points) {
                        const GridPosition at = PlaceOf(c);
                        for (int k = 0; k < 3; ++k)
                            lo[k] = std::min(lo[k], int64_t(at[k]) - reach),
                            hi[k] = std::max(hi[k], int64_t(at[k]) + reach);
                        if (c != v) {
                            const double d[3] = {double(c->x) - v->x, double(c->y) - v->y, double(c->z) - v->z};
                            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                            for (int k = 0; k < 3 && length > 0; ++k)
                                towards[k] += d[k] / length;
                        }
                    }
                if (std::min({lo[0], lo[1], lo[2]}) < -kGridBound || std::max({hi[0], hi[1], hi[2]}) > kGridBound)
                    continue;
                std::vector<std::array<GridPosition, 3>> near;
                mesh.ForEachTriangle([&](MStlTriangle* t) {
                    if (std::find(moving.begin(), moving.end(), t) != moving.end())
                        return;
                    const std::array<GridPosition, 3> f = {PlaceOf(t->points[0]), PlaceOf(t->points[1]),
                                                           PlaceOf(t->points[2])};
                    bool apart = false;
                    for (int k = 0; k < 3 && !apart; ++k)
                        apart = std::max({f[0][k], f[1][k], f[2][k]}) < lo[k] ||
                                std::min({f[0][k], f[1][k], f[2][k]}) > hi[k];
                    if (!apart && !OnOneLine(f.data()))
                        near.push_back(f);
                });
                std::vector<GridPosition> order = steps;
                std::stable_sort(order.begin(), order.end(), [&towards](const GridPosition& a, const GridPosition& b) {
                    const auto along = [&towards](const GridPosition& s) {
                        return (s[0] * towards[0] + s[1] * towards[1] + s[2] * towards[2]) /
                               std::sqrt(double(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
                    };
                    return along(a) > along(b);
                });
                for (const GridPosition& step : order) {
                    const GridPosition to = {v->x + step[0], v->y + step[1], v->z + step[2]};
                    // The test takes corners at one place for one corner: the new point must
                    // have its place to itself, or it would touch what lies there unseen.
                    bool refused = false;
                    for (const auto& f : near)
                        refused = refused || f[0] == to || f[1] == to || f[2] == to;
                    std::vector<std::array<GridPosition, 3>> moved;
                    for (const MStlTriangle* t : moving) {
                        std::array<GridPosition, 3> f;
                        for (int k = 0; k < 3; ++k)
                            f[k] = t->points[k] == v ? to : PlaceOf(t->points[k]);
                        refused = refused || OnOneLine(f.data());
                        moved.push_back(f);
                    }
                    bool meets = refused;
                    for (size_t i = 0; i < moved.size() && !meets; ++i) {
                        for (size_t j = i + 1; j < moved.size() && !meets; ++j)
                            meets = GridTrianglesCross(moved[i].data(), moved[j].data());
                        for (size_t j = 0; j < near.size() && !meets; ++j)
                            meets = GridTrianglesCross(moved[i].data(), near[j].data());
                    }
                    if (meets)
                        continue;
                    movedFan = true;
                    MStlPoint* p = mesh.AddPoint(int32_t(to[0]), int32_t(to[1]), int32_t(to[2]), true);
                    for (MStlTriangle* t : moving)
                        mesh.ReplaceCorner(v, p, t);
                    ++parted;
                    --left;
                    break;
                }
            }
        }
    }
    return parted;
}

// The places of the corners of the triangles that cross others or have their corners on
// one line, each once, in order.
std::vector<GridPosition> FaultyCorners(MStlBase& mesh)
{
    std::vector<GridPosition> corners;
    const auto add = [&corners](const MStlTriangle& t) {
        for (const MStlPoint* c : t.points)
            corners.push_back(PlaceOf(c));
    };
    if (VisitCrossingTriangles(mesh, add) < 0)
        return {};
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const GridPosition f[3] = {PlaceOf(t->points[0]), PlaceOf(t->points[1]), PlaceOf(t->points[2])};
        if (OnOneLine(f))
            corners.insert(corners.end(), f, f + 3);
    });
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    return corners;
}

// Twice the triangle's area as a vector: a move that turns it against the old one turns
// the triangle over.
std::array<double, 3> TurnOf(const std::array<GridPosition, 3>& f)
{
    const double ux = double(f[1][0]) - f[0][0], uy = double(f[1][1]) - f[0][1], uz = double(f[1][2]) - f[0][2];
    const double vx = double(f[2][0]) - f[0][0], vy = double(f[2][1]) - f[0][1], vz = double(f[2][2]) - f[0][2];
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

// Per surface of the feature tree, in its order, whether it holds triangles. The union
// keeps each piece in its triangle's surface, so a surface it empties lost what it stood for.
std::vector<bool> FilledSurfaces(MStlBase& mesh)
{
    std::vector<bool> filled;
    mesh.GetSurfaceList().VisitSurfaces([&filled](MStlSurface* s) { filled.push_back(s->GetTriangles().GetHead() != nullptr); });
    return filled;
}

} // namespace

// Where the union's rounding leaves a few small triangles crossing others (new points a
// unit or two apart, their faces nearly in one plane), another round rounds them again
// into new crossings. A corner is moved instead: points are taken in place order, and
// again while a pass moves any, the moves counted on the faces near enough to meet the
// moving ones wherever the corner goes.
int MoveCrossingCorners(MStlBase& mesh, double mostSwept)
{
    constexpr int kReach = 2, kPasses = 4;
    // Each corner asks only the faces near its own fan, so the work grows with the corners
    // and the pairs of faces their trials test: a mesh with more such corners than a
    // quarter of its triangles is more than a local step should take on, a fan whose
    // trials would test more pairs than kMostPairs is passed over, and a pass ends once its
    // fans have tested as many pairs as the mesh has triangles times kPairsPerTriangle.
    const size_t mostPoints = 64 + mesh.CountTriangles() / 4;
    constexpr size_t kMostPairs = size_t(1) << 16, kPairsPerTriangle = 256;
    std::vector<GridPosition> steps;
    for (int x = -kReach; x <= kReach; ++x)
        for (int y = -kReach; y <= kReach; ++y)
            for (int z = -kReach; z <= kReach; ++z)
                if (x || y || z)
                    steps.push_back({x, y, z});
    // The nearer steps first, so that among equal outcomes the least move wins.
    std::stable_sort(steps.begin(), steps.end(), [](const GridPosition& a, const GridPosition& b) {
        return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    });
    int moves = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::vector<GridPosition> corners = FaultyCorners(mesh);
        if (corners.empty() || corners.size() > mostPoints)
            break;
        // The faces by their boxes at the pass's start: a corner moves once a pass, by at most
        // kReach on each axis, so a face's box grows by no more than that in the pass.
        std::vector<MStlTriangle*> faces;
        mesh.ForEachTriangle([&faces](MStlTriangle* t) { faces.push_back(t); });
        const BoxTree<MStlTriangle> tree(
            faces.begin(), faces.end(),
            [](const MStlTriangle* t) {
                BoxTreeCore::Box b;
                for (const MStlPoint* c : t->points) {
                    const int32_t at[3] = {c->x, c->y, c->z};
                    for (int k = 0; k < 3; ++k)
                        b.v[2 * k] = std::min(b.v[2 * k], at[k]), b.v[2 * k + 1] = std::max(b.v[2 * k + 1], at[k]);
                }
                return b;
            },
            false, true, 16);
        std::vector<MStlPoint*> points;
        std::vector<GridPosition> taken;
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
            if (p->fanCount > 0) {
                taken.push_back(PlaceOf(p));
                if (std::binary_search(corners.begin(), corners.end(), PlaceOf(p)))
                    points.push_back(p);
            }
        std::sort(taken.begin(), taken.end());
        std::sort(points.begin(), points.end(),
                  [](const MStlPoint* a, const MStlPoint* b) { return PlaceOf(a) < PlaceOf(b); });
        int moved = 0;
        size_t pairs = kPairsPerTriangle * mesh.CountTriangles();
        for (MStlPoint* v : points) {
            const std::vector<MStlTriangle*> fan(v->fan, v->fan + v->fanCount);
            int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
            for (const MStlTriangle* t : fan)
                for (const MStlPoint* c : t->points) {
                    const GridPosition at = PlaceOf(c);
                    for (int k = 0; k < 3; ++k)
                        lo[k] = std::min(lo[k], int64_t(at[k]) - kReach), hi[k] = std::max(hi[k], int64_t(at[k]) + kReach);
                }
            if (std::min({lo[0], lo[1], lo[2]}) < -kGridBound || std::max({hi[0], hi[1], hi[2]}) > kGridBound)
                continue;
            std::vector<std::array<GridPosition, 3>> near;
            BoxTreeCore::Box query;
            for (int k = 0; k < 3; ++k)
                query.v[2 * k] = int32_t(lo[k] - kReach), query.v[2 * k + 1] = int32_t(hi[k] + kReach);
            tree.Query(tree.GetRoot(), query, [&](const MStlTriangle* t) {
                if (std::find(fan.begin(), fan.end(), t) != fan.end())
                    return;
                const std::array<GridPosition, 3> f = {PlaceOf(t->points[0]), PlaceOf(t->points[1]),
                                                       PlaceOf(t->points[2])};
                for (int k = 0; k < 3; ++k)
                    if (std::max({f[0][k], f[1][k], f[2][k]}) < lo[k] || std::min({f[0][k], f[1][k], f[2][k]}) > hi[k])
                        return;
                if (!OnOneLine(f.data()))
                    near.push_back(f);
            });
            const size_t tested = fan.size() * (near.size() + fan.size());
            if (tested > kMostPairs)
                continue;
            if (tested > pairs)
                break;
            pairs -= tested;
            const GridPosition here = PlaceOf(v);
            std::vector<std::array<double, 3>> turns;
            const auto crossings = [&](const GridPosition& to, bool check) {
                std::vector<std::array<GridPosition, 3>> placed;
                for (size_t i = 0; i < fan.size(); ++i) {
                    std::array<GridPosition, 3> f;
                    for (int k = 0; k < 3; ++k)
                        f[k] = fan[i]->points[k] == v ? to : PlaceOf(fan[i]->points[k]);
                    if (check) {
                        const std::array<double, 3> a = turns[i], b = TurnOf(f);
                        // A triangle on one line had no turn to keep: any face will do.
                        const bool flat = a[0] == 0 && a[1] == 0 && a[2] == 0;
                        if (OnOneLine(f.data()) || (!flat && a[0] * b[0] + a[1] * b[1] + a[2] * b[2] <= 0))
                            return LONG_MAX;
                    }
                    placed.push_back(f);
                }
                long count = 0;
                for (size_t i = 0; i < placed.size(); ++i) {
                    if (OnOneLine(placed[i].data())) {
                        ++count;
                        continue;
                    }
                    for (size_t j = i + 1; j < placed.size(); ++j)
                        count += !OnOneLine(placed[j].data()) && GridTrianglesCross(placed[i].data(), placed[j].data());
                    for (const auto& f : near)
                        count += GridTrianglesCross(placed[i].data(), f.data());
                }
                return count;
            };
            for (const MStlTriangle* t : fan)
                turns.push_back(TurnOf({PlaceOf(t->points[0]), PlaceOf(t->points[1]), PlaceOf(t->points[2])}));
            long best = crossings(here, false);
            if (best == 0)
                continue;
            // The volume a move sweeps: the solid grows or shrinks by each of the fan's cones
            // over the step, which the neighbouring solid its faces lie on does not follow.
            // A cone it gains over one face is no amends for one it loses under another: the
            // neighbour is crossed there and left apart here.
            const auto swept = [&](const GridPosition& step) {
                double v6 = 0;
                for (const MStlTriangle* t : fan) {
                    const int k = t->CornerOf(v);
                    const MStlPoint *q = t->points[(k + 1) % 3], *r = t->points[(k + 2) % 3];
                    const double a[3] = {double(q->x) - here[0], double(q->y) - here[1], double(q->z) - here[2]};
                    const double b[3] = {double(r->x) - here[0], double(r->y) - here[1], double(r->z) - here[2]};
                    v6 += std::fabs(step[0] * (a[1] * b[2] - a[2] * b[1]) + step[1] * (a[2] * b[0] - a[0] * b[2]) +
                                    step[2] * (a[0] * b[1] - a[1] * b[0]));
                }
                return v6 / 6;
            };
            std::optional<GridPosition> to;
            for (const GridPosition& step : steps) {
                const GridPosition at = {here[0] + step[0], here[1] + step[1], here[2] + step[2]};
                if (std::binary_search(taken.begin(), taken.end(), at))
                    continue;
                if (swept(step) > mostSwept)
                    continue;
                const long count = crossings(at, true);
                if (count < best) {
                    best = count;
                    to = at;
                    if (count == 0)
                        break;
                }
            }
            if (!to)
                continue;
            taken.insert(std::lower_bound(taken.begin(), taken.end(), *to), *to);
            MStlPoint* p = mesh.AddPoint((*to)[0], (*to)[1], (*to)[2], true);
            for (MStlTriangle* t : fan)
                mesh.ReplaceCorner(v, p, t);
            ++moved;
        }
        if (moved == 0)
            break;
        moves += moved;
        mesh.Update(0xffff);
    }
    return moves;
}

MtlCrossingMendReport MendCrossingFaces(MStlBase& mesh, const boost::shared_ptr<IProgressDelegate>& progress)
{
    MtlCrossingMendReport report;
    std::optional<IncrementalProgress> step;
    if (progress)
        step.emplace(progress, "Recreating STL", 2 + 2 * kRounds, true);
    const auto advance = [&step] {
        if (step)
            step->IncValue();
        return !(step && step->IsAborted());
    };
    report.crossingsBefore = report.crossingsAfter = FaultyTriangles(mesh);
    if (report.crossingsBefore <= 0)
        return report; // sound, or the marker could not tell: nothing to mend by it
    std::tie(report.openBefore, report.sharedBefore) = OpenAndSharedSides(mesh);
    report.openAfter = report.openBefore, report.sharedAfter = report.sharedBefore;
    report.volumeBefore = report.volumeAfter = mesh.GetProperties().GetMeshVolume(UnitInternal);
    report.pinchedBefore = report.pinchedAfter = long(CountPinchedPoints(mesh));
    const std::vector<bool> surfaces = FilledSurfaces(mesh);
    const std::vector<SidePlaces> builtShared = SharedSides(mesh);
    report.outcome = MtlCrossingMendReport::Cancelled;
    if (!advance())
        return report;
    // What the union cuts away are the overlaps of slivers that whole units turned over:
    // less than a skin a unit thick over the surface. More means it took a real part of
    // the mesh for an inner one. Sheets touching where none did, open sides or an emptied
    // surface are no better a mesh than crossing faces; nor are parts touching at more
    // points than were built, to an outside checker.
    const double skin = mesh.GetProperties().GetMeshSurfaceArea(UnitInternal);
    const auto Acceptable = [&](MStlBase& m) {
        const auto [open, shared] = OpenAndSharedSides(m);
        return long(CountPinchedPoints(m)) <= report.pinchedBefore && open <= report.openBefore &&
               shared <= report.sharedBefore && FilledSurfaces(m) == surfaces &&
               std::fabs(m.GetProperties().GetMeshVolume(UnitInternal) - report.volumeBefore) <= skin;
    };
    // The acceptable mesh with the fewest faults so far.
    long crossings = -1;
    MStlBase best;
    const auto Offer = [&](MStlBase& m, long left) {
        if (left < 0 || (crossings >= 0 && left >= crossings) || !Acceptable(m))
            return false;
        crossings = left;
        best.CopyFrom(m);
        return true;
    };
    // One union at a time from `start` (built with `faults` faults), each on the last one's
    // result, the touching sides drawn together after each: the union's own rounding can
    // make new crossings, so the acceptable mesh with the fewest faults is kept. With
    // `moveLeft`, the corners of the faults a union leaves are moved before it is judged. A
    // first union that leaves as many as it was given, or a later one more than twice the
    // fewest, ends the rounds: further ones would only multiply them. False when cancelled.
    const auto Rounds = [&](const MStlBase& start, long faults, bool moveLeft) {
        MStlBase mended;
        mended.CopyFrom(start);
        long kept = -1, fewestLeft = -1;
        for (int round = 0; round < kRounds; ++round) {
            const int code =
                UnifyMesh(&mended, nullptr, {}, 1, kRoundingWorkLeast + kRoundingWorkPerFault * size_t(faults));
            report.roundingStopped = report.roundingStopped || code == kUnifyRoundingStopped;
            if (!advance())
                return false;
            if (code == 0 && CollapseTouchingGridSteps(mended) > 0)
                mended.Update(0xffff);
            if (code == 0 && PartPinchedPoints(mended, builtShared) > 0)
                mended.Update(0xffff);
            long left = code == 0 ? FaultyTriangles(mended) : -1;
            if (moveLeft && left > 0) {
                MStlBase moved;
                moved.CopyFrom(mended);
                moved.Update(0xffff);
                const long fewer =
                    MoveCrossingCorners(moved, kMostSweptByBuiltMoves) > 0 ? FaultyTriangles(moved) : -1;
                if (fewer >= 0 && fewer < left) {
                    mended.CopyFrom(moved);
                    mended.Update(0xffff);
                    left = fewer;
                }
            }
            if (left < 0 || (round == 0 && faults > 0 && left >= faults))
                break;
            // A round refused may still be followed by one that betters the mesh.
            if (Offer(mended, left))
                kept = left;
            // Without a round kept yet, the fewest faults any round left bounds the growth.
            fewestLeft = fewestLeft < 0 ? left : std::min(fewestLeft, left);
            const long bar = kept >= 0 ? kept : fewestLeft;
            if (crossings == 0 || (bar > 0 && left > 2 * bar))
                break;
        }
        return true;
    };
    if (!Rounds(mesh, report.crossingsBefore, false))
        return report;
    // The few crossings the best round left lie where its rounding put new points a unit
    // apart: moving a corner there parts them where another union would round anew.
    if (crossings > 0) {
        MStlBase moved;
        moved.CopyFrom(best);
        moved.Update(0xffff);
        if (MoveCrossingCorners(moved) > 0)
            Offer(moved, FaultyTriangles(moved));
    }
    // Where the union gave up or its best still crosses, most faults are fans of long slivers
    // folded over their neighbours' by a unit or two where both hubs went onto whole units:
    // the union cuts each fold into pieces whose rounding spoils more than it mends. Their
    // corners are moved on the built mesh first, and the rounds run again on the few faults
    // left, moving the corners of what each union leaves in turn. Even with none left the
    // union runs once: it joins the points the mesh was built with twice at one place, and
    // parts the sheets that then touch. The moved mesh itself is kept where no round is.
    if (crossings != 0) {
        MStlBase moved;
        moved.CopyFrom(mesh);
        moved.Update(0xffff);
        const long left = MoveCrossingCorners(moved, kMostSweptByBuiltMoves) > 0 ? FaultyTriangles(moved) : -1;
        if (left >= 0 && left < report.crossingsBefore) {
            if (!Rounds(moved, left, true))
                return report;
            Offer(moved, left);
        }
    }
    const bool sound = crossings >= 0 && crossings < report.crossingsBefore;
    if (sound) {
        best.Update(0xffff);
        std::tie(report.openAfter, report.sharedAfter) = OpenAndSharedSides(best);
        report.crossingsAfter = crossings;
        report.volumeAfter = best.GetProperties().GetMeshVolume(UnitInternal);
        report.pinchedAfter = long(CountPinchedPoints(best));
        mesh.CopyFrom(best);
        mesh.Update(0xffff);
    }
    report.outcome = sound ? MtlCrossingMendReport::Mended : MtlCrossingMendReport::Kept;
    advance();
    return report;
}
