/*
 * Turns a border of integer contours into the walls of a cut and sorts a mesh's triangles by them.
 * Contours are first rounded or freed of open coordinates where needed, then BuildEdges makes the
 * wall list from them. Point and triangle classification reads the contours directly and yields
 * flags, which FloodClassification spreads in the triangles' scratch byte, attributes[3].
 * DistributeTriangles reads that same byte to copy triangles into the result parts, so the parts
 * must exist and the flags be set before it runs. The profile owns the edges and the result parts,
 * the working mesh only when told so, and never the source mesh.
 */
#include "kernel/modelling/profilecut/MCutProfile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include "common/MInternalUnits.h"
#include "common/files/MFileName.h"
#include "kernel/geometry/shapes/CornerArc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/textures/MStlTextureTransfer.h"
#include "kernel/modelling/profilecut/CutProgress.h"
#include "kernel/polygon2d/M2dBorderOperations.h"

namespace {

constexpr size_t kMaxBaseName = 256;
constexpr size_t kMaxName = 260;


// A point given as (x / scale, y / scale) with integer numerators, against the contours.
// Products stay within 2^67: compared in 128 bits.
template <class Border>
uint8_t ClassifyScaledPoint(const Border& border, int64_t x, int64_t y, int64_t scale)
{
    using Contour = typename Border::ContourType;
    // Parity runs over all contours together, so a hole flips the result back whatever its
    // orientation.
    bool inside = false;
    for (const Contour* c = border.head; c; c = c->next) {
        const auto* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = Contour::Next(p)) {
            const auto* q = Contour::Next(p);
            const int64_t x1 = int64_t(p->x) * scale, y1 = int64_t(p->y) * scale;
            const int64_t x2 = int64_t(q->x) * scale, y2 = int64_t(q->y) * scale;
            if (x == x1 && y == y1)
                return 0;
            if (y1 == y2) {
                if (y == y1 && x >= std::min(x1, x2) && x <= std::max(x1, x2))
                    return 0;
                continue;
            }
            // Half-open in y, so a corner level with the point counts once: for y = 5, a side from
            // 0 to 5 is skipped and the next from 5 to 10 is counted. Counting both would flip the
            // parity twice.
            if ((y1 > y) == (y2 > y))
                continue;
            // Crossing abscissa against x, both sides times (y2 - y1), which may be negative.
            const __int128 dy = __int128(y2 - y1);
            const __int128 lhs = __int128(x - x1) * dy;
            const __int128 rhs = __int128(x2 - x1) * __int128(y - y1);
            if (lhs == rhs)
                return 0;
            // True when the crossing lies left of the point. For point (5, 3), the side (0, 0)-(0,
            // 10) gives lhs 50 and rhs 0 and counts; the side (10, 10)-(10, 0) has dy = -10, again
            // lhs 50 and rhs 0, and does not.
            if (dy > 0 ? rhs < lhs : rhs > lhs)
                inside = !inside;
        }
    }
    return inside ? 1 : 2;
}

// The point's numerators over `scale` when both are whole and small enough to stay exact.
bool ScaledExactly(double v, int64_t scale, int64_t& out)
{
    // The product is rounded, so the double nearest to 1/3 gives exactly 1 at scale 3 and passes
    // as a true third. The negated comparison below also turns NaN away before the conversion to
    // an integer.
    const double s = v * double(scale);
    if (!(std::fabs(s) < 0x1p52) || s != std::trunc(s))
        return false;
    out = int64_t(s);
    return true;
}

} // namespace

MStlTriangle* FindTriangleOnEdge(MStlPoint* a, MStlPoint* b, MStlPoint** third)
{
    MStlTriangle* found = nullptr;
    MStlPoint* other = nullptr;
    for (uint32_t i = 0; a && i < a->fanCount; ++i) {
        MStlTriangle* t = a->fan[i];
        for (int k = 0; k < 3; ++k)
            if (t->points[k] == a && t->points[(k + 1) % 3] == b) {
                // A second, different triangle on the same directed side makes the neighbour
                // ambiguous; the same triangle met twice does not.
                if (found && found != t)
                    return nullptr;
                found = t;
                other = t->points[(k + 2) % 3];
            }
    }
    // The third corner is written only on success, so a caller must not read it after a null
    // result.
    if (found && third)
        *third = other;
    return found;
}

std::wstring CutProfileResultName(const wchar_t* sourceName, bool inside)
{
    const MFileName source(sourceName ? sourceName : L"");
    std::wstring base = inside ? L"inside_of_" : L"outside_of_";
    base += source.GET_FILE_PART();
    // The limit is applied with the prefix already in front, so the prefix survives and the end of
    // the file part is lost.
    if (base.size() > kMaxBaseName)
        base.resize(kMaxBaseName);
    // Only the base is cleaned, before the drive and directory are joined to it; their separators
    // have to stay.
    for (wchar_t& c : base)
        if (c == L'/' || c == L':' || c == L'<' || c == L'>' || c == L'\\' || c == L'|')
            c = L' ';
    std::wstring name = source.GET_DRIVE_PART();
    name += source.GET_DIR_PART();
    name += base;
    name += source.GET_EXT_PART();
    if (name.size() > kMaxName)
        name.resize(kMaxName);
    return name;
}

int32_t CutProfileCoordinate(double v)
{
    // Written as a negated comparison so that NaN also ends at the lower limit. Both limits come
    // before the cast, because converting a double outside the int32 range is undefined.
    if (!(v > double(INT_MIN + 1)))
        return INT_MIN + 1;
    if (!(v < double(INT_MAX - 1)))
        return INT_MAX - 1;
    return int32_t(std::trunc(v));
}

int32_t ResolveOpenCoordinate(int32_t value, int32_t low, int32_t high, double margin)
{
    // Truncation goes toward zero, not outward: low = 5 with margin 10.5 gives -5.5 and so -5.
    if (value == INT_MIN)
        return CutProfileCoordinate(double(low) - margin);
    if (value == INT_MAX)
        return CutProfileCoordinate(double(high) + margin);
    return value;
}

// The surface map and attribute copier for one result part, alive only during a distribution. Both
// are built on the working mesh and the part.
struct MCutProfile::PartCopy {
    PartCopy(MStlBase* working, MStlBase* part) : surfaces(working, part), attributes(working, part) {}
    MStlClonerItemMap surfaces;
    MStlBaseCopyTriangleAttributes attributes;
};

MCutProfile::MCutProfile() = default;

MCutProfile::~MCutProfile()
{
    // As a member, m_copies would be destroyed only after this body, when the meshes it was built
    // on are already deleted; so it is emptied first.
    EndPartCopies();
    DeleteResultParts();
    delete edges;
    if (ownsWorkingMesh)
        delete workingMesh;
}

void MCutProfile::DeleteResultParts()
{
    EndPartCopies();
    delete insidePart;
    delete outsidePart;
    insidePart = outsidePart = nullptr;
}

void MCutProfile::CreateResultParts(bool inside, bool outside)
{
    // The old parts go even when there is no source. A caller that wants to keep one has to take
    // the pointer and null the member before calling this again.
    DeleteResultParts();
    if (!sourceMesh)
        return;
    auto create = [this](bool in) {
        MStlBase* part = sourceMesh->CreateEmpty();
        part->SetName(CutProfileResultName(sourceMesh->GetName(), in).c_str());
        return part;
    };
    if (inside)
        insidePart = create(true);
    if (outside)
        outsidePart = create(false);
}

void MCutProfile::ResolveOpenCoordinates()
{
    int32_t minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    if (workingMesh)
        for (const MStlPoint* p = workingMesh->GetPointContainer().GetHead(); p; p = p->Next()) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
    const double margin = StdBase::MInternalUnits::Get();
    for (MCutProfileContour* c = head; c; c = c->next) {
        MCutProfilePoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MCutProfileContour::Next(p)) {
            p->x = ResolveOpenCoordinate(p->x, minX, maxX, margin);
            p->y = ResolveOpenCoordinate(p->y, minY, maxY, margin);
        }
    }
}

void MCutProfile::RoundCorners(int32_t radius)
{
    // The arcs are collected in a border of their own, so that each corner is computed from its
    // original neighbours and not from points already rounded.
    MCutProfileBorder rounded;
    CornerArc arc;
    arc.radius = double(radius);
    arc.tolerance = StdBase::MInternalUnits::Get() * 0.01;
    for (const MCutProfileContour* c = head; c; c = c->next) {
        MCutProfileContour* target = rounded.AddContour();
        const MCutProfilePoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MCutProfileContour::Next(p)) {
            const MCutProfilePoint* before = MCutProfileContour::Previous(p);
            const MCutProfilePoint* after = MCutProfileContour::Next(p);
            arc.previous = {double(before->x), double(before->y), 0.0};
            arc.corner = {double(p->x), double(p->y), 0.0};
            arc.next = {double(after->x), double(after->y), 0.0};
            arc.Compute();
            for (int k = 0; k < arc.GetPointCount(); ++k) {
                const MMPoint3d<double>& q = arc.GetPoint(k);
                // The null payload matters later: BuildEdges starts a surface only at a point with
                // a payload, so payloads are to be set after rounding.
                target->AddPoint(nullptr, CutProfileCoordinate(q.x), CutProfileCoordinate(q.y));
            }
        }
    }
    DeleteAllContours();
    // Contours are moved over, not copied: each is unlinked before it is appended, which also
    // advances the head and ends the loop.
    while (MCutProfileContour* c = rounded.head) {
        rounded.UnlinkContour(c);
        AppendContour(c);
    }
}

void MCutProfile::AppendPoint(int32_t x, int32_t y)
{
    MCutProfileContour* c = tail ? tail : AddContour();
    c->AddPoint(nullptr, x, y);
}

MCutProfile::PartCopy* MCutProfile::BeginPartCopy(int slot)
{
    MStlBase* part = slot == 0 ? insidePart : outsidePart;
    // A slot without a part, or without a working mesh, holds null, and DistributeTriangles skips
    // it. The pointer handed out stays owned by m_copies and is dead after EndPartCopies.
    m_copies[slot].reset(part && workingMesh ? new PartCopy(workingMesh, part) : nullptr);
    return m_copies[slot].get();
}

void MCutProfile::EndPartCopies()
{
    m_copies[0].reset();
    m_copies[1].reset();
}

void MCutProfile::DistributeTriangles()
{
    if (!workingMesh || cancelled)
        return;
    std::vector<MStlSurface*> surfaces;
    workingMesh->GetSurfaceList().VisitSurfaces([&surfaces](MStlSurface* s) { surfaces.push_back(s); });
    const int parts = (insidePart ? 1 : 0) + (outsidePart ? 1 : 0);
    CutProgressRange progress(double(workingMesh->CountTriangles()) + double(surfaces.size()) * parts);

    PartCopy* copies[2] = {BeginPartCopy(0), BeginPartCopy(1)};
    for (MStlSurface* s : surfaces) {
        for (PartCopy* copy : copies)
            if (copy) {
                // All surfaces are mapped before any triangle is copied, so their order in the
                // part follows the working mesh and not the order in which triangles happen to use
                // them.
                copy->surfaces.MapSurface(s, true);
                if (!CutProgressRange::Step()) {
                    // Whatever was copied so far stays in the parts, so callers have to look at
                    // `cancelled` before using them.
                    cancelled = true;
                    EndPartCopies();
                    return;
                }
            }
    }
    for (int slot = 0; slot < 2 && !cancelled; ++slot) {
        if (!copies[slot])
            continue;
        const uint8_t flag = slot == 0 ? CUT_TRIANGLE_INSIDE : CUT_TRIANGLE_OUTSIDE;
        MStlTriangleCursor cursor(workingMesh);
        while (MStlTriangle* t = cursor.Take()) {
            // A bit test, because a closing triangle carries a further flag beside its side. A
            // triangle with neither side's flag reaches no part.
            if (t->attributes[3] & flag)
                CopyTriangleToPart(t, slot == 0);
            if (!CutProgressRange::Step()) {
                cancelled = true;
                break;
            }
        }
    }
    EndPartCopies();
}

void MCutProfile::CopyTriangleToPart(MStlTriangle* triangle, bool inside)
{
    MStlBase* part = inside ? insidePart : outsidePart;
    if (!triangle || !part)
        return;
    // Null outside a distribution; the triangle is then copied with no surface given.
    PartCopy* copy = m_copies[inside ? 0 : 1].get();
    MStlSurface* surface = nullptr;
    if (copy)
        if (MStlSurface* own = StlContainerDetail::SurfaceOf(triangle))
            surface = copy->surfaces.MapSurface(own, true);
    // The cut's own marks belong to the run on the working mesh, not to the result.
    if (MStlTriangle* added = CopyTriangleByCoordinates(*part, triangle, surface))
        added->attributes[3] = uint8_t(added->attributes[3] & ~CUT_TRIANGLE_FLAGS);
}

uint8_t MCutProfile::ClassifyPoint(double x, double y) const
{
    for (const int64_t scale : {int64_t(1), int64_t(3)}) {
        int64_t sx, sy;
        // Both coordinates must be whole at the same scale: (10/3, 2) fails at 1 and becomes (10,
        // 6) at 3.
        if (ScaledExactly(x, scale, sx) && ScaledExactly(y, scale, sy))
            return ClassifyScaledPoint(*this, sx, sy, scale);
    }
    // Other fractions: nearest to them in thousandths, far finer than any integer contour.
    const int64_t scale = 3000;
    // Contour coordinates are int32, so a point this far out is outside anyway. The bound keeps
    // the product with 3000 near 3e15, well within int64, and NaN ends here too.
    if (!(std::fabs(x) < 1e12 && std::fabs(y) < 1e12))
        return 2;
    return ClassifyScaledPoint(*this, std::llround(x * scale), std::llround(y * scale), scale);
}

uint8_t MCutProfile::ClassifyTriangle(const MStlTriangle* triangle) const
{
    int64_t sumX = 0, sumY = 0;
    for (const MStlPoint* p : triangle->points) {
        switch (ClassifyPoint(double(p->x), double(p->y))) {
        case 1:
            return CUT_TRIANGLE_INSIDE;
        case 2:
            return CUT_TRIANGLE_OUTSIDE;
        default:
            break;
        }
        sumX += p->x;
        sumY += p->y;
    }
    // The corner sums are the centroid's numerators over 3, so it is tested exactly, without a
    // division.
    const uint8_t centroid = ClassifyScaledPoint(*this, sumX, sumY, 3);
    if (centroid != 0)
        return centroid == 1 ? CUT_TRIANGLE_INSIDE : CUT_TRIANGLE_OUTSIDE;
    // An upright triangle lying in a wall bounds the material behind its front: a step
    // back from the centroid, far less than a third of a unit, tells which side that is.
    const MStlPoint* const* c = triangle->points;
    const __int128 a[3] = {__int128(c[1]->x) - c[0]->x, __int128(c[1]->y) - c[0]->y, __int128(c[1]->z) - c[0]->z};
    const __int128 b[3] = {__int128(c[2]->x) - c[0]->x, __int128(c[2]->y) - c[0]->y, __int128(c[2]->z) - c[0]->z};
    // The x and y parts of the triangle's normal; z is not needed, as the walls are upright.
    // Corner differences reach 2^32 and their products 2^64, too much for int64.
    const long double nx = (long double)(a[1] * b[2] - a[2] * b[1]), ny = (long double)(a[2] * b[0] - a[0] * b[2]);
    const long double longest = std::max(std::fabs(nx), std::fabs(ny));
    // Both parts are zero for a level or degenerate triangle, which has no sideways direction to
    // step in.
    if (longest > 0) {
        constexpr int64_t steps = 1000000;
        // The larger part becomes 1000 in units of 1/3000000, a step of 1/3000. With sumX = 30 and
        // a normal along +x, the tested x is (30000000 - 1000) / 3000000, just under 10.
        const int64_t dx = std::llround(nx / longest * 1000), dy = std::llround(ny / longest * 1000);
        const uint8_t behind = ClassifyScaledPoint(*this, sumX * steps - dx, sumY * steps - dy, 3 * steps);
        if (behind != 0)
            return behind == 1 ? CUT_TRIANGLE_INSIDE : CUT_TRIANGLE_OUTSIDE;
    }
    return CUT_TRIANGLE_OUTSIDE;
}

void MCutProfile::FloodClassification(MStlTriangle* triangle)
{
    if (!triangle)
        return;
    MStlBase* mesh = triangle->GetMesh();
    if (!mesh)
        return;
    // FindTriangleOnEdge reads the points' fans, so this object is made before the first lookup
    // and lives until the walk ends.
    MStlFansForWalk fans(mesh);
    const uint8_t flags = triangle->attributes[3];
    if (flags == 0)
        return; // nothing to hand on, and the walk would not know where it had been
    MStlTriangleQueue queue;
    queue.Push(triangle);
    while (!queue.Empty()) {
        MStlTriangle* t = queue.Pop();
        for (int k = 0; k < 3; ++k) {
            // The side is asked for in reverse, since a neighbour of the same orientation runs it
            // the other way; asked forwards, it would find t itself.
            MStlTriangle* n = FindTriangleOnEdge(t->points[(k + 1) % 3], t->points[k]);
            if (n && n->attributes[3] == 0) {
                // Flagged before it is queued, so no triangle enters the queue twice and the walk
                // ends.
                n->attributes[3] = flags;
                queue.Push(n);
            }
        }
    }
}

int MCutProfile::BuildEdges()
{
    delete edges;
    edges = new D_LIST<MCutEdge>();
    OrientContours();
    OrientBorderByNesting(*this);
    RegulariseBorder(*this);
    // A straight run of points is one wall: points inside a run would stand inside the
    // crossed triangles, their pieces falling flat between them.
    const auto continues = [](const MCutEdge& e, int64_t dx, int64_t dy, MStlSurface* surface) {
        // Parallel by the cross product and the same way by the dot product: a run that doubles
        // back is parallel too, but its dot product is negative and it stays a separate edge.
        return e.surface == surface && __int128(e.deltaX) * dy == __int128(e.deltaY) * dx &&
               __int128(e.deltaX) * dx + __int128(e.deltaY) * dy > 0;
    };
    // Kept across contours: a contour without payloads goes on with the last surface, and edges
    // before the first payload have none.
    MStlSurface* surface = nullptr;
    for (const MCutProfileContour* c = head; c; c = c->next) {
        const MCutProfilePoint* p = c->head;
        D_LIST<MCutEdge>::Node* first = nullptr;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MCutProfileContour::Next(p)) {
            // Comes before the zero-length test, so a payload on a point that coincides with the
            // next still starts its surface.
            if (p->data)
                surface = workingMesh ? workingMesh->GetSurfaceList().AddSurface() : nullptr;
            const MCutProfilePoint* q = MCutProfileContour::Next(p);
            const int64_t dx = int64_t(q->x) - p->x, dy = int64_t(q->y) - p->y;
            if (dx == 0 && dy == 0)
                continue;
            // `first` is null until this contour has an edge, which keeps its first edge from
            // being merged into the previous contour's last.
            if (first && continues(edges->tail->value, dx, dy, surface)) {
                edges->tail->value.deltaX += dx;
                edges->tail->value.deltaY += dy;
                continue;
            }
            D_LIST<MCutEdge>::Node* node = edges->NewNode();
            if (!node)
                throw std::bad_alloc();
            node->value.startX = p->x;
            node->value.startY = p->y;
            node->value.deltaX = dx;
            node->value.deltaY = dy;
            node->value.surface = surface;
            edges->LinkTail(node);
            if (!first)
                first = node;
        }
        // The run through the contour's first point.
        D_LIST<MCutEdge>::Node* last = edges->tail;
        // A contour may start in the middle of a wall. With a last edge from (0, 0) by (5, 0) and
        // a first from (5, 0) by (5, 0), the first becomes (0, 0) by (10, 0) and the last is
        // dropped. A lone edge must not be merged with itself.
        if (first && last != first && continues(last->value, first->value.deltaX, first->value.deltaY, first->value.surface)) {
            first->value.startX = last->value.startX;
            first->value.startY = last->value.startY;
            first->value.deltaX += last->value.deltaX;
            first->value.deltaY += last->value.deltaY;
            edges->Remove(last);
            edges->DeleteNode(last);
        }
    }
    return 0;
}
