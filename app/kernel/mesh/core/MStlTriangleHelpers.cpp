/*
 * Answers questions about single triangles and their surroundings: duplicates, consistent
 * orientation, edge lengths, distances, marks, angles across a shared edge and the points around a
 * point. Neighbours are reached through a point's fan, its array of triangles, or through
 * CountEdgeNeighbours. The topology methods compare corners by pointer, while the two angle
 * functions compare positions and so also work where two triangles have separate points at the
 * same place. State that outlives a call sits in the triangles' attribute bytes and in a table per
 * thread used for collecting neighbours.
 */
#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/geometry/predicates/ClosestPointOnTriangle.h"

// Starts comparing at the corner where the other triangle has p0, so rotation does not matter: (a,
// b, c) finds (b, c, a), or with `reversed` (c, b, a). One fan is enough, because a duplicate also
// has points[0] as a corner.
MStlTriangle* MStlTriangle::FindDuplicate(bool reversed) const
{
    MStlPoint* p0 = points[0];
    if (!p0->fan)
        return nullptr;
    for (uint32_t i = 0; i < p0->fanCount; ++i) {
        MStlTriangle* t = p0->fan[i];
        if (t == this)
            continue;
        const int k = t->CornerOf(p0);
        if (k < 0)
            continue;
        if (!reversed) {
            if (t->points[(k + 1) % 3] == points[1] && t->points[(k + 2) % 3] == points[2])
                return t;
        } else if (t->points[(k + 1) % 3] == points[2] && t->points[(k + 2) % 3] == points[1]) {
            return t;
        }
    }
    return nullptr;
}

// attributes[3] holds the state of the walk: 0 not reached, 1 aligned and waiting, 2 done.
// Triangles must hold 0 beforehand to be visited. The starting triangle is never turned and sets
// the direction for the rest. The explicit stack keeps a large mesh from exhausting the call
// stack.
void MStlTriangle::PropagateOrientation()
{
    std::vector<MStlTriangle*> stack;
    stack.push_back(this);
    while (!stack.empty()) {
        MStlTriangle* t = stack.back();
        stack.pop_back();
        t->attributes[3] = 2;
        for (int i = 0; i < 3; ++i) {
            MStlTriangle* n = nullptr;
            // Crosses only edges with exactly one neighbour: an open edge leads nowhere, and where
            // several triangles meet the edge does not settle a direction.
            if (CountEdgeNeighbours(t, i, n, false) != 1 || n->attributes[3] != 0)
                continue;
            const int a = n->CornerOf(t->points[i]);
            const int b = n->CornerOf(t->points[(i + 1) % 3]);
            // Triangles that face the same way run along their common edge in opposite directions,
            // so in n corner a follows corner b. With a = 2 and b = 1, c is 1 and n stays; with a
            // = 1 and b = 2, c is 2 and n is inverted.
            const int c = (a - b + 3) % 3;
            if (c == 2)
                n->Invert(a);
            else if (c != 1)
                continue;
            n->attributes[3] = 1;
            stack.push_back(n);
        }
    }
}

// The order is minimum and maximum per axis (x, x, y, y, z, z), not all minima followed by all
// maxima.
void MStlTriangle::GetBoundingBox(int32_t box[6]) const
{
    const MStlPoint& a = *points[0];
    const MStlPoint& b = *points[1];
    const MStlPoint& c = *points[2];
    box[0] = std::min({a.x, b.x, c.x});
    box[1] = std::max({a.x, b.x, c.x});
    box[2] = std::min({a.y, b.y, c.y});
    box[3] = std::max({a.y, b.y, c.y});
    box[4] = std::min({a.z, b.z, c.z});
    box[5] = std::max({a.z, b.z, c.z});
}

namespace {
// Corner-to-corner distance from single-precision differences.
double EdgeLength(const MStlPoint* p, const MStlPoint* q)
{
    // The 64-bit step keeps the difference of two distant 32-bit coordinates from overflowing. As
    // a float, a difference beyond 16777216 units may be rounded.
    const float dx = float(int64_t(q->x) - p->x), dy = float(int64_t(q->y) - p->y), dz = float(int64_t(q->z) - p->z);
    return std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
}
} // namespace

double MStlTriangle::GetLongestEdgeLength() const
{
    return std::max({EdgeLength(points[0], points[1]), EdgeLength(points[1], points[2]), EdgeLength(points[2], points[0])});
}

double MStlTriangle::GetShortestEdgeLength() const
{
    return std::min({EdgeLength(points[0], points[1]), EdgeLength(points[1], points[2]), EdgeLength(points[2], points[0])});
}

// Compares pointers and returns the first corner that is neither a nor b, so the answer is unique
// only when both are distinct corners of this triangle.
MStlPoint* MStlTriangle::GetOtherCorner(const MStlPoint* a, const MStlPoint* b) const
{
    for (MStlPoint* p : points)
        if (p != a && p != b)
            return p;
    return nullptr;
}

void MStlTriangle::CopyAttributesFrom(const MStlTriangle* source, bool marks, bool flags)
{
    CopyTriangleColor(source, this);
    if (marks)
        attributes[0] = source->attributes[0];
    if (flags) {
        attributes[2] = source->attributes[2];
        attributes[3] = source->attributes[3];
        // Takes only the low four bits from the source and keeps the own high ones: 0xA5 with a
        // source of 0x3C becomes 0xAC.
        attributes[1] = uint8_t((attributes[1] & 0xF0) | (source->attributes[1] & 0x0F));
    }
    MStlBase* mesh = GetMesh();
    // Comes last so that observers find the copied attributes in place.
    if (mesh && mesh->HasObservers(STL_EVENT_TRIANGLE_CREATED)) {
        MStlEventTriangleCreated record{this, const_cast<MStlTriangle*>(source)};
        mesh->Notify(STL_EVENT_TRIANGLE_CREATED, &record);
    }
}

double MStlTriangle::DistanceToPoint(const double p[3], double closest[3], int& region, double direction[3]) const
{
    const MMPoint3d<double> c[3] = {{double(points[0]->x), double(points[0]->y), double(points[0]->z)},
                                    {double(points[1]->x), double(points[1]->y), double(points[1]->z)},
                                    {double(points[2]->x), double(points[2]->y), double(points[2]->z)}};
    const MMPoint3d<double> n{double(normal[0]), double(normal[1]), double(normal[2])};
    const MMPoint3d<double> q{p[0], p[1], p[2]};
    MMPoint3d<double> x, unused;
    const double distance = std::sqrt(ClosestPointOnTriangle(c, n, q, x, region, unused));
    closest[0] = x.x;
    closest[1] = x.y;
    closest[2] = x.z;
    // Over the face the direction is the triangle's normal, whichever side the point is on; at an
    // edge or corner it runs from the closest point to the given one.
    MMPoint3d<double> d = region == TRIANGLE_REGION_FACE ? n : q - x;
    // At 0.2 units or less the difference stays unscaled, which avoids dividing by a zero or tiny
    // distance. A distance of 5 gives a unit vector, one of 0.1 a vector of length 0.1.
    if (region != TRIANGLE_REGION_FACE && distance > 0.2)
        d = d * (1.0 / distance);
    direction[0] = d.x;
    direction[1] = d.y;
    direction[2] = d.z;
    return distance;
}

// Marks are kept through the mesh's marking object, so this method, Mark and Unmark need a
// triangle that belongs to a mesh.
bool MStlTriangle::IsMarked() const
{
    return GetMesh()->GetMarking().IsMarked(this);
}

void MStlTriangle::Mark()
{
    GetMesh()->GetMarking().Mark(this);
}

void MStlTriangle::Unmark()
{
    GetMesh()->GetMarking().Unmark(this);
}

// The lowest set bit wins: 0x0C gives 2. The result 0 means either bit 0 or no mark at all.
int MStlTriangle::GetFirstMarkBit() const
{
    const uint8_t m = attributes[0];
    for (int i = 0; i < 8; ++i)
        if (m & (1u << i))
            return i;
    return 0;
}

// Null for a null triangle, for one without an owner and for an owner whose item is not a surface.
MStlSurface* SurfaceOfTriangle(const MStlTriangle* t)
{
    return t && t->owner ? dynamic_cast<MStlSurface*>(t->owner->GetItem()) : nullptr;
}

namespace {

bool SamePosition(const MStlPoint* a, const MStlPoint* b)
{
    return a->x == b->x && a->y == b->y && a->z == b->z;
}

MMPoint3d<double> Position(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

} // namespace

// The angle between the normals, positive where the surface bends away from t's normal (a ridge)
// and negative in a valley. Exactly two corners of t must match positions in u; otherwise, as for
// coinciding triangles, the result is STL_NO_SHARED_EDGE_BEND.
double SignedBend(const MStlTriangle* t, const MStlTriangle* u)
{
    // The corners of t that u has too, and the corner of each that the other lacks.
    int shared = 0;
    int tOff = -1;
    for (int i = 0; i < 3; ++i) {
        bool found = false;
        for (int j = 0; j < 3 && !found; ++j)
            found = SamePosition(t->points[i], u->points[j]);
        if (found)
            ++shared;
        else
            tOff = i;
    }
    if (shared != 2 || tOff < 0)
        return STL_NO_SHARED_EDGE_BEND;
    int uOff = -1;
    for (int j = 0; j < 3; ++j) {
        bool found = false;
        for (int i = 0; i < 3 && !found; ++i)
            found = SamePosition(t->points[i], u->points[j]);
        if (!found)
            uOff = j;
    }
    if (uOff < 0)
        return STL_NO_SHARED_EDGE_BEND;
    const MMPoint3d<double> n{t->normal[0], t->normal[1], t->normal[2]};
    const MMPoint3d<double> m{u->normal[0], u->normal[1], u->normal[2]};
    // Rounding can push the product of two unit normals slightly past 1, where acos would return
    // NaN.
    const double angle = std::acos(std::clamp(DotProduct(n, m), -1.0, 1.0));
    const MMPoint3d<double> edgeMid =
        (Position(t->points[(tOff + 1) % 3]) + Position(t->points[(tOff + 2) % 3])) * 0.5;
    const MMPoint3d<double> offMid = (Position(t->points[tOff]) + Position(u->points[uOff])) * 0.5;
    // Take t flat at z = 0 with normal (0, 0, 1) and u hanging down to z = -10: the edge's middle
    // is at 0, that of the off corners at -5, so the product is 5 and the right angle comes out as
    // +1.57.
    return DotProduct(n, edgeMid - offMid) > 0 ? angle : -angle;
}

// Unlike SignedBend, it accepts only an edge that the two triangles run through in opposite
// directions, and it takes the sign from b's normal. The first matching edge decides, without a
// look at the third corners.
double SignedDihedralAngle(const MStlTriangle* a, const MStlTriangle* b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const MStlPoint* b0 = b->points[i];
            const MStlPoint* b1 = b->points[(i + 1) % 3];
            if (!SamePosition(b0, a->points[(j + 1) % 3]) || !SamePosition(b1, a->points[j]))
                continue;
            const MMPoint3d<double> na{a->normal[0], a->normal[1], a->normal[2]};
            const MMPoint3d<double> nb{b->normal[0], b->normal[1], b->normal[2]};
            const MMPoint3d<double> edgeMid = (Position(b0) + Position(b1)) * 0.5;
            const MMPoint3d<double> offMid = (Position(a->points[(j + 2) % 3]) + Position(b->points[(i + 2) % 3])) * 0.5;
            const double angle = std::acos(std::clamp(DotProduct(na, nb), -1.0, 1.0));
            return DotProduct(nb, edgeMid - offMid) > 0 ? angle : -angle;
        }
    return STL_NO_SHARED_EDGE_BEND;
}

// In a closed fan each neighbour turns up in two triangles, so the raw list holds it twice. The
// result keeps the order of first appearance; with a filter, only triangles of that surface
// contribute.
void CollectPointNeighbours(const MStlPoint* p, std::vector<MStlPoint*>& out, const MStlSurface* filter)
{
    out.clear();
    out.reserve(size_t(p->fanCount) * 2);
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        const MStlTriangle* t = p->fan[i];
        if (filter && SurfaceOfTriangle(t) != filter)
            continue;
        for (MStlPoint* q : t->points)
            if (q != p)
                out.push_back(q);
    }
    // Keep the first occurrence of each point. A usual fan is searched in place; a large one
    // goes through an open-addressed set of the thread's own, linear also for the apex of a
    // large fan. Neither allocates once the thread's set has grown: operators call this for
    // every point they visit.
    size_t kept = 0;
    if (out.size() <= 64) {
        for (size_t i = 0; i < out.size(); ++i) {
            MStlPoint* q = out[i];
            size_t j = 0;
            while (j < kept && out[j] != q)
                ++j;
            if (j == kept)
                out[kept++] = q;
        }
    } else {
        thread_local std::vector<MStlPoint*> table;
        // The size is a power of two, so that `mask` can replace a division, and at least twice
        // the number of entries, so that probing always meets an empty slot. 66 entries need 132
        // slots and get 256. A larger table from an earlier call is used only up to `mask`.
        size_t size = 128;
        while (size < out.size() * 2)
            size *= 2;
        if (table.size() < size)
            table.assign(size, nullptr);
        const size_t mask = size - 1;
        for (size_t i = 0; i < out.size(); ++i) {
            MStlPoint* q = out[i];
            size_t h = (reinterpret_cast<uintptr_t>(q) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
            while (table[h] && table[h] != q)
                h = (h + 1) & mask;
            if (!table[h]) {
                table[h] = q;
                out[kept++] = q;
            }
        }
        // Only the slots of this call were filled: empty them the same way.
        for (size_t i = 0; i < kept; ++i) {
            size_t h = (reinterpret_cast<uintptr_t>(out[i]) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
            // Slots emptied earlier in this loop leave gaps in the probe chains, so the search
            // passes over empty slots until it meets the pointer itself. The next call relies on
            // finding the whole table null.
            while (table[h] != out[i])
                h = (h + 1) & mask;
            table[h] = nullptr;
        }
    }
    out.resize(kept);
}
