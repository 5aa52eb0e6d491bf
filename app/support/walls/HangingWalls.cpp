/*
 * Gives hanging walls their lower end at a set length, either measured down from each plane's top
 * or taken from a copy of the surface lowered by that length. The copy and a band of strips along
 * the border are cached meshes with triangle contexts, handed to an ObstacleSet and rebuilt when
 * the revision or their other keys change. Where a plane runs outside the closed border contours,
 * floor segments carry the border heights on, lowered by the same length. The border has to be
 * traced before any revision is compared.
 */
#include "support/walls/HangingWalls.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/profile/AngledTransform.h"
#include "support/surface/SurfaceGeometry.h"

namespace {

// Lengths below this count as zero, which keeps the divisions by edge length in BuildBorderBand
// away from degenerate edges.
constexpr double kTiny = 1.0 / 67108864.0; // 2^-26

std::vector<TriangleContext> ContextsOf(MStlBase& mesh, uint8_t selected, MSupportSurface* surface)
{
    std::vector<TriangleContext> out;
    out.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        TriangleContext c;
        InitTriangleContext(c, t, selected, surface);
        out.push_back(c);
    });
    return out;
}

// std::lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int32_t Round(double v)
{
    return SupportTruncate(std::lround(v));
}

// Each corner is rounded by itself, so equal input corners stay equal and neighbouring triangles
// still meet.
MStlTriangle* AddTriangle(MStlBase& mesh, const double a[3], const double b[3], const double c[3])
{
    const int32_t A[3] = {Round(a[0]), Round(a[1]), Round(a[2])};
    const int32_t B[3] = {Round(b[0]), Round(b[1]), Round(b[2])};
    const int32_t C[3] = {Round(c[0]), Round(c[1]), Round(c[2])};
    return mesh.AddTriangle(A, B, C);
}

// t is the position along the plane, 0 at its start and 1 at its end; z is the contour's height
// there.
struct Crossing {
    double t, z;
};

} // namespace

// Joins n into a list kept sorted by t0. Intervals that merely touch are joined as well, since
// only a strictly smaller t1 leads to a plain append. Heights travel with the ends they belong to,
// so a joined interval takes z0 and z1 from whichever interval supplied that end.
void MergeFloorInterval(std::vector<FloorInterval>& list, const FloorInterval& n)
{
    if (list.empty() || list.back().t1 < n.t0) {
        list.push_back(n);
        return;
    }
    // Finds the first interval that starts after n.t0 or contains it. The append above has ruled
    // out that all of them end before n.t0, so with t0 <= t1 everywhere the last interval is a
    // match at the latest.
    size_t i = 0;
    while (i < list.size() && !(list[i].t0 > n.t0 || (n.t0 >= list[i].t0 && n.t0 <= list[i].t1)))
        ++i;
    if (i == list.size())
        return;
    FloorInterval& P = list[i];
    if (P.t0 > n.t0) {
        if (P.t0 > n.t1) {
            list.insert(list.begin() + std::ptrdiff_t(i), n);
            return;
        }
        // n overlaps P from the left: [0.2, 0.5] on [0.4, 0.6] gives [0.2, 0.6], with the start
        // height of n and the end height of P.
        P.t0 = n.t0;
        P.z0 = n.z0;
    }
    if (n.t1 >= P.t0 && n.t1 <= P.t1)
        return;
    P.t1 = n.t1;
    P.z1 = n.z1;
    if (i + 1 < list.size()) {
        const FloorInterval Q = list[i + 1];
        if (Q.t0 >= n.t0 && Q.t0 <= n.t1) {
            // n bridges P and its follower: [0.2, 0.6] on [0.1, 0.3] and [0.5, 0.8] leaves one
            // interval [0.1, 0.8]. If the follower lies wholly within n, it is just dropped and
            // the end of n stands.
            if (n.t1 <= Q.t1) {
                list[i].t1 = Q.t1;
                list[i].z1 = Q.z1;
                list.erase(list.begin() + std::ptrdiff_t(i + 1));
            } else if (Q.t1 >= n.t0 && Q.t1 <= n.t1) {
                list.erase(list.begin() + std::ptrdiff_t(i + 1));
            }
        }
    }
}

// The returned mesh belongs to the surface and is replaced by the next rebuild, so callers should
// not hold on to it across a change of width or revision.
MStlBase* MSupportSurface::GetBorderBand(int32_t width)
{
    EnsureBorder(); // first: tracing the border moves the revision on
    if (!band || !band->mesh || band->width != width || band->revision != revision)
        BuildBorderBand(width);
    return band->mesh.get();
}

void MSupportSurface::BuildBorderBand(int32_t width)
{
    if (!band)
        band = std::make_unique<BorderBand>();
    band->mesh = std::make_unique<MStlBase>();
    band->contexts.Clear();
    EnsureBorder();
    MStlBase& mesh = *band->mesh;
    const double W = width;
    for (const MStlBorderContour* c = border.head; c; c = c->next) {
        if (c->pointCount < 2)
            continue;
        const MStlBorderPoint* p = c->head;
        // A closed contour has one more edge, from its last point back to the first.
        const uint32_t edges = c->closed ? c->pointCount : c->pointCount - 1;
        for (uint32_t i = 0; i < edges; ++i, p = MStlBorderContour::Next(p)) {
            const MStlBorderPoint* q = MStlBorderContour::Next(p);
            const MStlPoint* P = p->data.point;
            const MStlPoint* Q = q->data.point;
            if (!P || !Q)
                continue;
            const double pp[3] = {double(P->x), double(P->y), double(P->z)};
            const double qq[3] = {double(Q->x), double(Q->y), double(Q->z)};
            double d[3] = {qq[0] - pp[0], qq[1] - pp[1], qq[2] - pp[2]};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (len < kTiny)
                continue;
            for (double& v : d)
                v /= len;
            // The horizontal normal to the left of the edge's direction: an edge along +x gives
            // +y.
            double n[3] = {-d[1], d[0], 0.0};
            const double nl = std::hypot(n[0], n[1]);
            if (nl < kTiny)
                continue; // a vertical edge
            n[0] /= nl, n[1] /= nl;
            double a[3], b[3], cc[3], e[3];
            // The strip overshoots the edge by W at both ends, so that strips of neighbouring
            // edges overlap around corners. For W = 2 and an edge from (0, 0) to (10, 0) the
            // corners are a (-2, 0), b (-2, 2), cc (12, 0) and e (12, 2). It is level across the
            // edge and follows its slope along it.
            for (int k = 0; k < 3; ++k) {
                a[k] = pp[k] - W * d[k];
                b[k] = a[k] + W * n[k];
                cc[k] = qq[k] + W * d[k];
                e[k] = cc[k] + W * n[k];
            }
            // This corner order makes the strips face down, as do the two added on the other side
            // for type 6.
            AddTriangle(mesh, a, b, cc);
            AddTriangle(mesh, cc, b, e);
            if (supportType == 6) {
                double a2[3], e2[3];
                for (int k = 0; k < 3; ++k) {
                    a2[k] = a[k] - W * n[k];
                    e2[k] = cc[k] - W * n[k];
                }
                AddTriangle(mesh, a2, a, cc);
                AddTriangle(mesh, a2, cc, e2);
            }
        }
    }
    band->width = width;
    band->revision = revision;
    // Filled last, once the mesh has all its triangles.
    band->contexts.Fill(ContextsOf(mesh, 0, this));
}

void MSupportSurface::CollectBorderBand(ObstacleSet& set)
{
    if (supportType != 5 && supportType != 6)
        return;
    const SupportLineParameters& line = LineParameters();
    if (!line.Reinforced)
        return;
    // The band is made wide enough for the longer of the two lengths.
    GetBorderBand(std::max(line.Length, line.RibLength));
    if (!band->contexts.Empty())
        set.AddCache(&band->contexts);
}

// Sets each plane's bottom L - a below its top, separately at both ends. With L = 5000, a = 800
// and a top at 20000 the bottom lies at 15800. A plane whose sunken distance a exceeds L would end
// above its top and is removed instead; at L equal to a it stays with no height.
void MSupportSurface::HangPlanes(ObstacleSet& set)
{
    const double L = parameters.common.HangLength;
    std::unordered_set<const SupportPlane*> gone;
    for (const auto& p : planes) {
        double a = 0;
        const SupportLineParameters* lp = p->type == 9 || p->type == 23 ? &parameters.line
                                          : p->type == 12             ? &parameters.specialLine
                                                                      : nullptr;
        if (lp && lp->CrossLineSunkenEnabled)
            a = lp->CrossLineSunkenDistance;
        if (L < a) {
            gone.insert(p.get());
            continue;
        }
        SetPlaneBottom(false, *p, float(double(PlaneTop(*p, 0)) - (L - a)), float(double(PlaneTop(*p, 1)) - (L - a)));
    }
    if (gone.empty())
        return;
    // The rebuild's records of a removed plane stay in the set without their plane, which
    // the sweep passes by.
    for (PlaneQueryBox* b : set.PlaneBoxes())
        if (gone.count(b->plane))
            b->plane = nullptr;
    // Has to come after the loop above: the boxes are matched by plane address and must let go of
    // it before the planes are removed.
    planes.RemoveIf([&](const SupportPlane& p) { return gone.count(&p) != 0; });
}

// Builds the lowered copy in two steps. Triangles that stay at or above z = 0 go straight into the
// cache, while those with even one corner below it are collected apart and cut at that level, so
// that only their upper pieces are kept. If the cut reports an error, they add nothing.
void MSupportSurface::RebuildLoweredSurface()
{
    if (!cutCache)
        cutCache = std::make_unique<LoweredSurface>();
    LoweredSurface& c = *cutCache;
    c.contexts.Clear();
    c.mesh = std::make_unique<MStlBase>();
    const int32_t L = parameters.common.HangLength;
    c.angulation = angulation;
    MStlBase below;
    for (MStlTriangle* t : triangles) {
        int32_t p[3][3];
        bool under = false;
        for (int i = 0; i < 3; ++i) {
            p[i][0] = t->points[i]->x;
            p[i][1] = t->points[i]->y;
            // Subtracted as double, so a low point and a large L cannot overflow the integer
            // before SupportTruncate brings the result back.
            p[i][2] = SupportTruncate(double(t->points[i]->z) - L);
            under = under || p[i][2] < 0;
        }
        // Turned over: a wall takes a triangle facing up as its floor.
        (under ? below : *c.mesh).AddTriangle(p[0], p[2], p[1]);
    }
    if (below.CountTriangles() > 0) {
        MCutProfile cut;
        cut.sourceMesh = &below;
        cut.workingMesh = &below;
        cut.ownsWorkingMesh = false;
        cut.operation = MCutProfile::OPERATION_CUT_AT_Z;
        cut.closing = 1;
        cut.capPointLimit = 500;
        cut.level = 0;
        if (cut.Execute() == 0 && cut.outsidePart)
            cut.outsidePart->ForEachTriangle([&](MStlTriangle* t) {
                const int32_t a[3] = {t->points[0]->x, t->points[0]->y, t->points[0]->z};
                const int32_t b[3] = {t->points[1]->x, t->points[1]->y, t->points[1]->z};
                const int32_t d[3] = {t->points[2]->x, t->points[2]->y, t->points[2]->z};
                // Only the surface's own pieces: the cut's caps close nothing of an open sheet.
                if (std::min({a[2], b[2], d[2]}) >= 0)
                    c.mesh->AddTriangle(a, b, d);
            });
        // The kept pieces have been copied by now. Both parts are freed here and the pointers
        // cleared, so cut ends up holding neither freed meshes nor the local one.
        delete cut.insidePart;
        delete cut.outsidePart;
        cut.insidePart = cut.outsidePart = nullptr;
        cut.workingMesh = cut.sourceMesh = nullptr;
    }
    // The contexts are made from the transformed triangles, so this must come first.
    AngulateMesh(*c.mesh, c.angulation);
    c.contexts.Fill(ContextsOf(*c.mesh, 1, this));
    // Together with the angulation stored above, these are the keys CollectLoweredSurface compares
    // before it reuses the copy.
    c.length = L;
    c.revision = revision;
}

void MSupportSurface::CollectLoweredSurface(ObstacleSet& set)
{
    const int32_t L = parameters.common.HangLength;
    EnsureBorder(); // first: tracing the border moves the revision on
    if (!cutCache || !cutCache->mesh || cutCache->length != L || cutCache->revision != revision ||
        !SameAngledTransformation(cutCache->angulation, angulation))
        RebuildLoweredSurface();
    if (!cutCache->contexts.Empty())
        set.AddCache(&cutCache->contexts);
    // Runs on every call, even when the copy is reused, because the segments are stored in the
    // planes and not in the cache.
    AddFloorSegments();
}

void MSupportSurface::AddFloorSegments()
{
    EnsureBorder();
    const double L = parameters.common.HangLength;
    const double lowest = box.IsEmpty() ? 0.0 : double(box.zmin);
    std::vector<Crossing> crossings;
    std::vector<FloorInterval> floors;
    for (const auto& p : planes) {
        floors.clear();
        const double x0 = p->startX, y0 = p->startY, dx = p->dirX, dy = p->dirY;
        // t is worked out from the larger component of the direction, so a plane parallel to an
        // axis never divides by zero.
        const bool alongY = std::fabs(dy) >= std::fabs(dx);
        for (const MStlBorderContour* c = border.head; c; c = c->next) {
            if (!c->closed || c->pointCount < 2)
                continue;
            crossings.clear();
            const MStlBorderPoint* q = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, q = MStlBorderContour::Next(q)) {
                const MStlPoint* A = q->data.point;
                const MStlPoint* B = MStlBorderContour::Next(q)->data.point;
                if (!A || !B)
                    continue;
                // The sign tells on which side of the plane's line a point lies. A value of
                // exactly 0 counts with the negative side, so a contour passing through the line
                // at one of its points gives one crossing, not two.
                const double sa = (A->y - y0) * dx - (A->x - x0) * dy;
                const double sb = (B->y - y0) * dx - (B->x - x0) * dy;
                if ((sa > 0) == (sb > 0) || sa == sb)
                    continue;
                // The share of the edge before the crossing: sa = 300 and sb = -100 give 0.75.
                const double f = sa / (sa - sb);
                const double cx = A->x + f * (double(B->x) - A->x), cy = A->y + f * (double(B->y) - A->y);
                const double t = alongY ? (cy - y0) / dy : (cx - x0) / dx;
                crossings.push_back({t, A->z + f * (double(B->z) - A->z)});
            }
            // All crossings, so the parity of those at or before the start says whether
            // the plane starts inside the contour; the stretches are then clipped to it.
            std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
            const auto merge = [&](double t0, double z0, double t1, double z1) {
                // Stretches wholly past the end drop out here: 1.2 to 1.5 becomes 1.2 to 1.0.
                // Clipping changes t only; the heights stay those of the crossings.
                t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
                if (t0 <= t1)
                    MergeFloorInterval(floors, {t0, z0, t1, z1});
            };
            size_t k = 0;
            while (k < crossings.size() && crossings[k].t <= 0.0)
                ++k;
            size_t next = k;
            // An odd count means the plane starts inside the contour. The border gives no height
            // for its start, so the height of the first crossing ahead is used for the whole
            // stretch.
            if (k % 2 == 1 && k < crossings.size()) {
                merge(0.0, crossings[k].z, crossings[k].t, crossings[k].z);
                next = k + 1;
            }
            for (; next + 1 < crossings.size(); next += 2)
                merge(crossings[next].t, crossings[next].z, crossings[next + 1].t, crossings[next + 1].z);
            // Left over only when the total number of crossings is odd, which can happen if an
            // edge without a point was skipped. The last stretch then runs level to the plane's
            // end.
            if (next < crossings.size())
                merge(crossings[next].t, crossings[next].z, 1.0, crossings[next].z);
        }
        // A plane that no contour gives a stretch hangs from the surface's lowest point.
        if (floors.empty()) {
            SetPlaneBottom(false, *p, float(lowest - L), float(lowest - L));
            continue;
        }
        // Segments are made only for the parts outside the stretches. Before the first and after
        // the last they are level; between two they slope from one border height to the next.
        // Stretches 0.2 to 0.5 and 0.7 to 1.0 give floors over 0 to 0.2 and 0.5 to 0.7, each L
        // below the border.
        std::vector<PlaneSegment> add;
        const auto floor = [&](double a, double za, double b, double zb) {
            PlaneSegment s;
            s.kind = SEGMENT_FLOOR;
            s.source = 29;
            s.x1 = float(a), s.x2 = float(b), s.z1 = float(za - L), s.z2 = float(zb - L);
            add.push_back(s);
        };
        if (floors.front().t0 > 0)
            floor(0.0, floors.front().z0, floors.front().t0, floors.front().z0);
        if (floors.back().t1 < 1)
            floor(floors.back().t1, floors.back().z1, 1.0, floors.back().z1);
        for (size_t i = 0; i + 1 < floors.size(); ++i)
            floor(floors[i].t1, floors[i].z1, floors[i + 1].t0, floors[i + 1].z0);
        p->segments.insert(p->segments.begin(), add.begin(), add.end());
    }
}
