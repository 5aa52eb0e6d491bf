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
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

// Unions of the mesh with itself, each on the last one's result.
constexpr int kRounds = 6;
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

// Exact tests on whole-unit points: products of three coordinate differences need at most
// 99 bits.
using Place = std::array<int64_t, 3>;

int Sign(__int128 v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Above (positive), on or below the plane through a, b, c.
int Orient(const Place& a, const Place& b, const Place& c, const Place& d)
{
    const __int128 bx = b[0] - a[0], by = b[1] - a[1], bz = b[2] - a[2];
    const __int128 cx = c[0] - a[0], cy = c[1] - a[1], cz = c[2] - a[2];
    const __int128 dx = d[0] - a[0], dy = d[1] - a[1], dz = d[2] - a[2];
    return Sign(bx * (cy * dz - cz * dy) - by * (cx * dz - cz * dx) + bz * (cx * dy - cy * dx));
}

// The two coordinates kept when the plane of a, b, c is seen along its normal's largest
// component; -1 when the corners lie on one line.
int DroppedAxis(const Place& a, const Place& b, const Place& c)
{
    const __int128 ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const __int128 vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    const __int128 n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const auto size = [](__int128 v) { return v < 0 ? -v : v; };
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (size(n[k]) > size(n[axis]))
            axis = k;
    return n[axis] == 0 ? -1 : axis;
}

int Orient2(const Place& a, const Place& b, const Place& c, int dropped)
{
    const int i = dropped == 0 ? 1 : 0, j = dropped == 2 ? 1 : 2;
    return Sign(__int128(b[i] - a[i]) * (c[j] - a[j]) - __int128(b[j] - a[j]) * (c[i] - a[i]));
}

// c on the closed segment a-b, all three on one line.
bool Between(const Place& a, const Place& b, const Place& c)
{
    for (int k = 0; k < 3; ++k)
        if (c[k] < std::min(a[k], b[k]) || c[k] > std::max(a[k], b[k]))
            return false;
    return true;
}

// Closed segments in one plane (seen without axis `dropped`) that meet.
bool SegmentsMeet(const Place& a, const Place& b, const Place& c, const Place& d, int dropped)
{
    const int d1 = Orient2(a, b, c, dropped), d2 = Orient2(a, b, d, dropped);
    const int d3 = Orient2(c, d, a, dropped), d4 = Orient2(c, d, b, dropped);
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return (d1 == 0 && Between(a, b, c)) || (d2 == 0 && Between(a, b, d)) || (d3 == 0 && Between(c, d, a)) ||
           (d4 == 0 && Between(c, d, b));
}

// The closed segment p-q meets the closed triangle t (corners on one line: never).
bool SegmentMeetsTriangle(const Place& p, const Place& q, const std::array<Place, 3>& t)
{
    const int dropped = DroppedAxis(t[0], t[1], t[2]);
    if (dropped < 0)
        return false; // counted apart, as a triangle on one line
    const int op = Orient(t[0], t[1], t[2], p), oq = Orient(t[0], t[1], t[2], q);
    if (op * oq > 0)
        return false;
    const auto inside = [&](const Place& x) {
        const int s0 = Orient2(t[0], t[1], x, dropped), s1 = Orient2(t[1], t[2], x, dropped),
                  s2 = Orient2(t[2], t[0], x, dropped);
        return !((s0 > 0 || s1 > 0 || s2 > 0) && (s0 < 0 || s1 < 0 || s2 < 0));
    };
    if (op == 0 && oq == 0)
        return inside(p) || inside(q) || SegmentsMeet(p, q, t[0], t[1], dropped) ||
               SegmentsMeet(p, q, t[1], t[2], dropped) || SegmentsMeet(p, q, t[2], t[0], dropped);
    const int s0 = Orient(p, q, t[0], t[1]), s1 = Orient(p, q, t[1], t[2]), s2 = Orient(p, q, t[2], t[0]);
    return !((s0 > 0 || s1 > 0 || s2 > 0) && (s0 < 0 || s1 < 0 || s2 < 0));
}

struct PlacedFace {
    std::array<Place, 3> at;
    std::array<const MStlPoint*, 3> corner;
};

// Whether two faces meet other than in the corners and the side they share, as an outside
// checker asks it: without a shared corner anywhere; with one, beyond it; with a side,
// folded onto each other.
bool FacesMeet(const PlacedFace& f, const PlacedFace& g)
{
    int shared = 0, fi = -1, gi = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (f.corner[i] == g.corner[j]) {
                ++shared;
                fi = i, gi = j;
            }
    if (shared >= 3)
        return true;
    if (shared == 2) {
        int fu = 0, gw = 0; // the corners off the shared side
        for (int i = 0; i < 3; ++i) {
            if (std::find(g.corner.begin(), g.corner.end(), f.corner[i]) == g.corner.end())
                fu = i;
            if (std::find(f.corner.begin(), f.corner.end(), g.corner[i]) == f.corner.end())
                gw = i;
        }
        const Place &s = f.at[(fu + 1) % 3], &t = f.at[(fu + 2) % 3];
        if (Orient(s, t, f.at[fu], g.at[gw]) != 0)
            return false;
        const int dropped = DroppedAxis(s, t, f.at[fu]);
        return dropped < 0 || Orient2(s, t, f.at[fu], dropped) * Orient2(s, t, g.at[gw], dropped) >= 0;
    }
    if (shared == 1)
        return SegmentMeetsTriangle(f.at[(fi + 1) % 3], f.at[(fi + 2) % 3], g.at) ||
               SegmentMeetsTriangle(g.at[(gi + 1) % 3], g.at[(gi + 2) % 3], f.at);
    for (int k = 0; k < 3; ++k)
        if (SegmentMeetsTriangle(f.at[k], f.at[(k + 1) % 3], g.at) || SegmentMeetsTriangle(g.at[k], g.at[(k + 1) % 3], f.at))
            return true;
    return false;
}

Place PlaceOf(const MStlPoint* p)
{
    return {p->x, p->y, p->z};
}

// Where two parts of the solid touch at a point (more than one fan of triangles round it),
// every fan but one gets a point of its own one unit away, in the first direction
// towards its own triangles where none of them meets another face beyond the corners and
// sides they share: the parts then keep apart by the unit. A point moved onto its own copy
// would only hide the touch from the mesh, not from an outside checker. How many fans
// were parted; those no direction parts stay.
int PartPinchedPoints(MStlBase& mesh)
{
    std::vector<MStlPoint*> pinched;
    CountPinchedPoints(mesh, &pinched);
    constexpr size_t kMostPoints = 64;
    if (pinched.size() > kMostPoints)
        pinched.resize(kMostPoints);
    std::vector<Place> steps;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x || y || z)
                    steps.push_back({x, y, z});
    int parted = 0;
    std::vector<uint32_t> fanOf;
    for (MStlPoint* v : pinched) {
        const uint32_t fans = CountFansRoundPoint(v, &fanOf);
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
            // The faces near enough to meet the moving ones wherever their point goes.
            int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
            double towards[3] = {0, 0, 0};
            for (const MStlTriangle* t : moving)
                for (const MStlPoint* c : t->points) {
                    const Place at = PlaceOf(c);
                    for (int k = 0; k < 3; ++k)
                        lo[k] = std::min(lo[k], at[k] - 1), hi[k] = std::max(hi[k], at[k] + 1);
                    if (c != v) {
                        const double d[3] = {double(c->x) - v->x, double(c->y) - v->y, double(c->z) - v->z};
                        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                        for (int k = 0; k < 3 && length > 0; ++k)
                            towards[k] += d[k] / length;
                    }
                }
            std::vector<PlacedFace> near;
            mesh.ForEachTriangle([&](MStlTriangle* t) {
                if (std::find(moving.begin(), moving.end(), t) != moving.end())
                    return;
                PlacedFace f;
                bool apart = false;
                for (int k = 0; k < 3; ++k) {
                    f.at[k] = PlaceOf(t->points[k]);
                    f.corner[k] = t->points[k];
                }
                for (int k = 0; k < 3 && !apart; ++k)
                    apart = std::max({f.at[0][k], f.at[1][k], f.at[2][k]}) < lo[k] ||
                            std::min({f.at[0][k], f.at[1][k], f.at[2][k]}) > hi[k];
                if (!apart)
                    near.push_back(f);
            });
            std::vector<Place> order = steps;
            std::stable_sort(order.begin(), order.end(), [&towards](const Place& a, const Place& b) {
                const auto along = [&towards](const Place& s) {
                    return (s[0] * towards[0] + s[1] * towards[1] + s[2] * towards[2]) /
                           std::sqrt(double(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
                };
                return along(a) > along(b);
            });
            MStlPoint* const own = nullptr; // the moved point's stand-in while trying
            for (const Place& step : order) {
                const Place to = {v->x + step[0], v->y + step[1], v->z + step[2]};
                if (to[0] < INT32_MIN || to[0] > INT32_MAX || to[1] < INT32_MIN || to[1] > INT32_MAX ||
                    to[2] < INT32_MIN || to[2] > INT32_MAX)
                    continue;
                std::vector<PlacedFace> moved;
                bool flat = false;
                for (const MStlTriangle* t : moving) {
                    PlacedFace f;
                    for (int k = 0; k < 3; ++k) {
                        const bool here = t->points[k] == v;
                        f.at[k] = here ? to : PlaceOf(t->points[k]);
                        f.corner[k] = here ? own : t->points[k];
                    }
                    flat = flat || DroppedAxis(f.at[0], f.at[1], f.at[2]) < 0;
                    moved.push_back(f);
                }
                bool meets = flat;
                for (size_t i = 0; i < moved.size() && !meets; ++i) {
                    for (size_t j = i + 1; j < moved.size() && !meets; ++j)
                        meets = FacesMeet(moved[i], moved[j]);
                    for (size_t j = 0; j < near.size() && !meets; ++j)
                        meets = FacesMeet(moved[i], near[j]);
                }
                if (meets)
                    continue;
                MStlPoint* p = mesh.AddPoint(int32_t(to[0]), int32_t(to[1]), int32_t(to[2]), true);
                for (MStlTriangle* t : moving)
                    mesh.ReplaceCorner(v, p, t);
                ++parted;
                --left;
                break;
            }
        }
    }
    return parted;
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

MtlCrossingMendReport MendCrossingFaces(MStlBase& mesh, const boost::shared_ptr<IProgressDelegate>& progress)
{
    MtlCrossingMendReport report;
    std::optional<IncrementalProgress> step;
    if (progress)
        step.emplace(progress, "Recreating STL", 2 + kRounds, true);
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
    report.outcome = MtlCrossingMendReport::Cancelled;
    if (!advance())
        return report;
    // On a copy: a mesh the union does not better stays as it was built, to the point.
    MStlBase mended;
    mended.CopyFrom(mesh);
    // One union at a time, each on the last one's result, the touching sides drawn together
    // after each: the union's own rounding can make new crossings, so the mesh with the
    // fewest faults is kept. A first union that leaves as many as were found, or a later one
    // more than twice the fewest, ends the rounds: further ones would only multiply them.
    long crossings = -1;
    MStlBase best;
    for (int round = 0; round < kRounds; ++round) {
        const int code = UnifyMesh(&mended, nullptr, {}, 1,
                         kRoundingWorkLeast + kRoundingWorkPerFault * size_t(report.crossingsBefore));
        report.roundingStopped = report.roundingStopped || code == kUnifyRoundingStopped;
        if (!advance())
            return report;
        if (code == 0 && CollapseTouchingGridSteps(mended) > 0)
            mended.Update(0xffff);
        if (code == 0 && PartPinchedPoints(mended) > 0)
            mended.Update(0xffff);
        const long left = code == 0 ? FaultyTriangles(mended) : -1;
        if (left < 0 || (round == 0 && left >= report.crossingsBefore))
            break;
        // Parts touching at a point are no solid to an outside checker either: a round
        // that leaves more such points than were built is never kept.
        if ((crossings < 0 || left < crossings) && long(CountPinchedPoints(mended)) <= report.pinchedBefore) {
            crossings = left;
            best.CopyFrom(mended);
        }
        if (crossings == 0 || (crossings > 0 && left > 2 * crossings))
            break;
    }
    // What the union cuts away are the overlaps of slivers that whole units turned over:
    // less than a skin a unit thick over the surface. More means it took a real part of
    // the mesh for an inner one.
    bool sound = crossings >= 0 && crossings < report.crossingsBefore;
    if (sound) {
        best.Update(0xffff);
        const auto [open, shared] = OpenAndSharedSides(best);
        const double volume = best.GetProperties().GetMeshVolume(UnitInternal);
        sound = open <= report.openBefore && shared <= report.sharedBefore && FilledSurfaces(best) == surfaces &&
                std::fabs(volume - report.volumeBefore) <= mesh.GetProperties().GetMeshSurfaceArea(UnitInternal);
        if (sound) {
            report.crossingsAfter = crossings;
            report.openAfter = open;
            report.sharedAfter = shared;
            report.volumeAfter = volume;
            report.pinchedAfter = long(CountPinchedPoints(best));
            mesh.CopyFrom(best);
            mesh.Update(0xffff);
        }
    }
    report.outcome = sound ? MtlCrossingMendReport::Mended : MtlCrossingMendReport::Kept;
    advance();
    return report;
}
