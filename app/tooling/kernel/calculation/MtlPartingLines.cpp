#include "tooling/kernel/calculation/MtlPartingLines.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

std::string PartingLineProgressText(bool lower, bool upper, bool undercuts)
{
    if (!lower && !upper && !undercuts)
        return {};
    std::string passes;
    for (auto [on, name] : {std::pair{lower, "lower"}, {upper, "upper"}, {undercuts, "undercuts"}})
        if (on)
            passes += (passes.empty() ? "" : ",") + std::string(name);
    return "Calculating Parting Lines (" + passes + ")";
}

void CreateChildFields(M2dField& root, bool lower, bool upper, bool undercuts)
{
    root.DeleteChild(FIELD_KIND_LOWER);
    root.DeleteChild(FIELD_KIND_UPPER);
    if (lower)
        root.EnsureChild(FIELD_KIND_LOWER);
    if (upper)
        root.EnsureChild(FIELD_KIND_UPPER);
    if (undercuts)
        root.EnsureChild(FIELD_KIND_UNDERCUT);
}

void ResetUndercuts(M2dField& root, std::vector<MStlTriangle*>& undercutTriangles)
{
    undercutTriangles.clear();
    root.SetUndercutArea(0);
    if (M2dField* u = root.GetChild(FIELD_KIND_UNDERCUT))
        u->ClearTriangulation();
}

void SelectTriangles(M2dField& root, double low, double high, MtlBoundaryPoints* boundary)
{
    MStlBase* mesh = root.GetMesh();
    if (!mesh)
        return;
    if (boundary)
        boundary->clear();
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        const double nz = t->normal[2];
        if (nz >= low && nz <= high) {
            root.AddMeshTriangle(t, true);
        } else if (boundary) {
            for (const MStlPoint* p : t->points)
                if (p)
                    boundary->emplace_back(p->x, p->y);
        }
    });
    if (boundary) {
        std::sort(boundary->begin(), boundary->end());
        boundary->erase(std::unique(boundary->begin(), boundary->end()), boundary->end());
    }
}

void AddUndercutTriangles(M2dField& root, const std::vector<MStlTriangle*>& triangles)
{
    for (MStlTriangle* t : triangles)
        if (t && t->normal[2] != 0)
            root.AddMeshTriangle(t, true);
}

int LocateInTriangle(const M2dField& field, uint32_t triangle, int64_t x, int64_t y)
{
    const M2dFieldTriangle& t = field.Triangle(triangle);
    int64_t cx[3], cy[3];
    for (int k = 0; k < 3; ++k) {
        const M2dFieldPoint& p = field.Point(t.corners[k]);
        cx[k] = p.numeratorX;
        cy[k] = p.numeratorY;
        if (cx[k] == x && cy[k] == y)
            return 1 << k;
    }
    int onSide = -1;
    for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        // Left of a clockwise triangle's side is outside.
        const __int128 cross = __int128(cx[j] - cx[k]) * (y - cy[k]) - __int128(cy[j] - cy[k]) * (x - cx[k]);
        if (cross > 0)
            return 0;
        if (cross == 0) {
            if (onSide >= 0) // on two sides' lines: their common corner
                return k == onSide + 1 ? 1 << k : 1 << onSide;
            onSide = k;
        }
    }
    return onSide < 0 ? 64 : 8 << onSide;
}

namespace {

struct Box {
    int64_t minX, maxX, minY, maxY;
};

Box TriangleBox(const M2dField& f, uint32_t t)
{
    Box b{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
          std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    for (uint32_t c : f.Triangle(t).corners) {
        const M2dFieldPoint& p = f.Point(c);
        const auto x = int64_t(p.GetX()), y = int64_t(p.GetY());
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
    }
    return b;
}

// The record's height at (x, y) on the plane through its three corners; the corner's own
// height at a corner, and the first corner's when the record stands vertical.
int32_t HeightOnRecord(const M2dField& f, const M2dFieldTriangle& t, const M2dFieldZData& r, long double x,
                       long double y)
{
    long double px[3], py[3];
    for (int k = 0; k < 3; ++k) {
        const M2dFieldPointValue v = f.Point(t.corners[k]).Value();
        px[k] = v.X();
        py[k] = v.Y();
    }
    const long double ux = px[1] - px[0], uy = py[1] - py[0], uz = (long double)r.z[1] - r.z[0];
    const long double vx = px[2] - px[0], vy = py[2] - py[0], vz = (long double)r.z[2] - r.z[0];
    const long double a = uy * vz - uz * vy, b = uz * vx - ux * vz, c = ux * vy - uy * vx;
    if (c == 0)
        return r.z[0];
    const long double z = r.z[0] - (a * (x - px[0]) + b * (y - py[0])) / c;
    return FieldHeightToPayload(double(z), true);
}

// Triangle t split at point p (on side `side`, or inside for side 3): the new triangles,
// each with every record of t at their corners; t removed.
std::vector<uint32_t> SplitTriangle(M2dField& f, uint32_t t, uint32_t p, int side, bool searchExisting)
{
    const M2dFieldTriangle old = f.Triangle(t);
    const uint32_t c0 = old.corners[0], c1 = old.corners[1], c2 = old.corners[2];
    std::vector<std::array<uint32_t, 3>> parts;
    if (side == 0)
        parts = {{p, c1, c2}, {c0, p, c2}};
    else if (side == 1)
        parts = {{c0, c1, p}, {c0, p, c2}};
    else if (side == 2)
        parts = {{c0, c1, p}, {p, c1, c2}};
    else
        parts = {{p, c0, c1}, {p, c1, c2}, {p, c2, c0}};
    const M2dFieldPointValue pv = f.Point(p).Value();
    std::vector<uint32_t> made;
    for (const auto& q : parts) {
        const uint32_t n = f.GetOrCreateTriangle(q[0], q[1], q[2], searchExisting);
        if (n == M2dField::NONE)
            continue;
        for (uint32_t k = 0; k < old.zdata.size(); ++k) {
            const M2dFieldZData& r = old.zdata[k];
            M2dFieldZData copy = r;
            for (int j = 0; j < 3; ++j) {
                if (q[j] == p) {
                    copy.z[j] = HeightOnRecord(f, old, r, pv.X(), pv.Y());
                    continue;
                }
                for (int i = 0; i < 3; ++i)
                    if (old.corners[i] == q[j])
                        copy.z[j] = r.z[i];
            }
            f.Triangle(n).zdata.Insert(copy);
        }
        made.push_back(n);
    }
    f.RemoveTriangle(t);
    return made;
}

// One family of sweeps of points in x order against the triangles: splits while any
// point lies on (or, with `inside`, in) a triangle. Returns the splits made.
uint32_t SplitSweeps(M2dField& f, const std::vector<std::pair<int64_t, int64_t>>& points, bool inside,
                     bool searchExisting)
{
    std::vector<uint32_t> queue;
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        if (!f.Triangle(t).IsRemoved() && !f.Triangle(t).zdata.empty())
            queue.push_back(t);
    std::vector<int8_t> starComplete; // per point of `points` when inside: -1 unknown
    uint32_t splits = 0;
    while (!queue.empty()) {
        std::vector<Box> boxes(f.GetTriangleSlotCount() + queue.size() * 3 + 16);
        for (uint32_t t : queue)
            boxes[t] = TriangleBox(f, t);
        std::sort(queue.begin(), queue.end(), [&](uint32_t a, uint32_t b) { return boxes[a].minX < boxes[b].minX; });
        // Per slot: 1 active, 2 split away (a queued entry of it is skipped; a triangle
        // made later in the slot is active already).
        std::vector<uint8_t> state(boxes.size(), 0);
        std::vector<uint32_t> active, made;
        size_t next = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const int64_t x = points[i].first, y = points[i].second;
            for (; next < queue.size() && boxes[queue[next]].minX <= x; ++next)
                if (state[queue[next]] == 0) {
                    state[queue[next]] = 1;
                    active.push_back(queue[next]);
                }
            std::erase_if(active, [&](uint32_t t) {
                if (boxes[t].maxX >= x)
                    return false;
                state[t] = 2;
                return true;
            });
            for (size_t k = 0; k < active.size(); ++k) {
                const uint32_t t = active[k];
                const Box& b = boxes[t];
                if (y < b.minY || y > b.maxY || f.Triangle(t).IsRemoved() || f.Triangle(t).zdata.empty())
                    continue;
                const int code = LocateInTriangle(f, t, x, y);
                int side = code == 8 ? 0 : code == 16 ? 1 : code == 32 ? 2 : -1;
                if (side < 0 && code == 64 && inside) {
                    const uint32_t p = f.FindPoint(int32_t(x), int32_t(y));
                    if (p == M2dField::NONE || !StarIsComplete(f, p))
                        side = 3;
                }
                if (side < 0)
                    continue;
                const uint32_t p = f.FindOrAddPoint(int32_t(x), int32_t(y), FIELD_POINT_FREE, 0);
                const std::vector<uint32_t> parts = SplitTriangle(f, t, p, side, searchExisting);
                ++splits;
                std::erase(active, t);
                std::erase(made, t);
                state[t] = 2;
                if (boxes.size() < f.GetTriangleSlotCount()) {
                    boxes.resize(f.GetTriangleSlotCount() * 2);
                    state.resize(boxes.size(), 0);
                }
                for (uint32_t n : parts) {
                    boxes[n] = TriangleBox(f, n);
                    if (std::find(active.begin(), active.end(), n) == active.end())
                        active.push_back(n);
                    state[n] = 1;
                    if (std::find(made.begin(), made.end(), n) == made.end())
                        made.push_back(n);
                }
                k = size_t(-1); // the point may lie on one of the parts' other sides too
            }
        }
        queue = std::move(made);
    }
    return splits;
}

std::vector<std::pair<int64_t, int64_t>> FieldIntegralPoints(const M2dField& f)
{
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const M2dFieldPoint& p : f.Points())
        if (p.denominator == 1 && !p.triangles.empty())
            out.emplace_back(p.numeratorX, p.numeratorY);
    std::sort(out.begin(), out.end());
    return out;
}

void MergeIdenticalTriangles(M2dField& f)
{
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
        if (f.Triangle(t).IsRemoved())
            continue;
        const uint32_t a = f.Triangle(t).corners[0], b = f.Triangle(t).corners[1], c = f.Triangle(t).corners[2];
        const std::vector<uint32_t> fan = f.Point(a).triangles;
        for (uint32_t r : fan) {
            if (r == t || f.Triangle(r).IsRemoved())
                continue;
            M2dFieldTriangle& other = f.Triangle(r);
            int at = -1;
            for (int k = 0; k < 3; ++k)
                if (other.corners[k] == a)
                    at = k;
            if (at < 0 || other.corners[(at + 1) % 3] != b || other.corners[(at + 2) % 3] != c)
                continue;
            for (uint32_t k = 0; k < other.zdata.size(); ++k) {
                M2dFieldZData moved = other.zdata[k];
                for (int j = 0; j < 3; ++j)
                    moved.z[j] = other.zdata[k].z[(at + j) % 3];
                f.Triangle(t).zdata.Insert(moved);
            }
            f.Triangle(r).zdata.Clear();
        }
    }
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        if (!f.Triangle(t).IsRemoved() && f.Triangle(t).zdata.empty())
            f.RemoveTriangle(t);
}

} // namespace

uint32_t PrepareDataMode1(M2dField& field, const MtlBoundaryPoints& points)
{
    std::vector<std::pair<int64_t, int64_t>> list(points.begin(), points.end());
    std::sort(list.begin(), list.end());
    return SplitSweeps(field, list, false, true);
}

uint32_t PrepareDataMode2(M2dField& field, const MtlBoundaryPoints* points)
{
    uint32_t splits = points && !points->empty() ? PrepareDataMode1(field, *points) : 0;
    splits += SplitSweeps(field, FieldIntegralPoints(field), true, false);
    MergeIdenticalTriangles(field);
    return splits;
}

void ResetPass(M2dField& root)
{
    root.ClearTriangulation();
}
