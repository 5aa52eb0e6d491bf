// The surface's triangle set and its border: tracing, re-selection by angle, additions by
// a caller's test.
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/surface/SupportGrowBorder.h"

namespace {

constexpr uint8_t kOutside = 16;

// The single triangle across edge i of t (running the edge the other way), or null.
MStlTriangle* Across(const MStlTriangle* t, int i)
{
    MStlTriangle* n = nullptr;
    MStlPoint* third = nullptr;
    return GetEdgeTriangles(t->points[(i + 1) % 3], t->points[i], n, third, true) == 1 ? n : nullptr;
}

int CornerOf(const MStlTriangle* t, const MStlPoint* p)
{
    for (int k = 0; k < 3; ++k)
        if (t->points[k] == p)
            return k;
    return -1;
}

void AddBorderPoint(MStlBorderContour* c, MStlPoint* p)
{
    MStlBorderPointData d;
    d.point = p;
    c->AddPoint(d, double(p->x), double(p->y));
}

// After the triangles or the border changed: what derives from them is stale.
void DropDerived(MSupportSurface& s)
{
    s.InvalidateRegions();
    ++s.revision;
}

} // namespace

void MSupportSurface::TraceBorder(const void* who, bool outsideMarked)
{
    MStlBase* mesh = owner ? owner->mesh : nullptr;
    if (!mesh)
        return;
    border.DeleteAllContours();
    if (trianglesAsIndices())
        return;
    MStlScratchClaim claim(mesh, MStlScratch::TriangleByte, "support border", who ? who : this);
    MStlFansForWalk fans(mesh);
    // Only the surface's triangles and their neighbours are ever asked: those are marked,
    // so that tracing stays local to the surface.
    if (!outsideMarked)
        for (MStlTriangle* t : triangles)
            for (int i = 0; i < 3; ++i)
                if (MStlTriangle* n = Across(t, i))
                    n->attributes[3] = kOutside;
    for (MStlTriangle* t : triangles)
        t->attributes[3] = 0;
    const auto inside = [](const MStlTriangle* n) { return n && n->attributes[3] != kOutside; };
    const auto walked = [](MStlTriangle* t, int e) { t->attributes[3] |= uint8_t(1u << e); };
    // A contour returns to its start after at most every surface edge once.
    const uint64_t cap = uint64_t(triangles.size()) * 3 + 3;
    for (MStlTriangle* T : triangles)
        for (int i = 0; i < 3; ++i) {
            if (T->attributes[3] & (1u << i))
                continue;
            MStlTriangle* N = Across(T, i);
            if (inside(N)) {
                const int j = CornerOf(N, T->points[i]);
                if (j >= 0)
                    walked(N, (j + 2) % 3);
                walked(T, i);
                continue;
            }
            MStlBorderContour* contour = border.AddContour();
            contour->closed = 1;
            walked(T, i);
            MStlPoint* first = T->points[(i + 1) % 3];
            AddBorderPoint(contour, first);
            MStlTriangle* U = T;
            int c = (i + 1) % 3;
            for (uint64_t step = 0; step < cap; ++step) {
                MStlTriangle* n = Across(U, c);
                if (inside(n)) {
                    walked(U, c);
                    const int j = CornerOf(n, U->points[(c + 1) % 3]);
                    if (j < 0)
                        break; // a damaged fan: end the contour here
                    walked(n, j);
                    U = n;
                    c = (j + 1) % 3;
                    continue;
                }
                walked(U, c);
                MStlPoint* v = U->points[(c + 1) % 3];
                if (v == first && U == T)
                    break;
                AddBorderPoint(contour, v);
                c = (c + 1) % 3;
            }
            if (contour->pointCount <= 2)
                border.RemoveContour(contour, true);
        }
}

void MSupportSurface::BuildBorder()
{
    if (!owner || !owner->mesh)
        return;
    TraceBorder();
    borderValid = true;
    propertiesValid = false; // the properties follow the new border when next asked for
    DropDerived(*this);
}

void MSupportSurface::EnsureBorder()
{
    if (!borderValid)
        BuildBorder();
}

void MSupportSurface::GrowByAngle(double angle)
{
    MStlBase* mesh = owner ? owner->mesh : nullptr;
    if (angle == 0.0 || !IsGrownByAngle(supportType) || !mesh || trianglesAsIndices())
        return;
    supportAngle = float(angle);
    MSupportGrowBorder grow(mesh);
    MStlScratchClaim claim(mesh, MStlScratch::TriangleByte, "support border", &grow);
    MStlScratchClaim points(mesh, MStlScratch::PointByte, "support border", &grow);
    MStlFansForWalk fans(mesh);
    grow.threshold = float(std::cos((180.0 - angle) * M_PI / 180.0));

    // Shrink: selected triangles that do not qualify leave from the border inward.
    mesh->ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = MARK_FREE; });
    for (const auto& other : owner->Surfaces())
        for (MStlTriangle* t : other->triangles)
            t->attributes[3] = MARK_OTHER_SURFACE;
    for (MStlTriangle* t : triangles)
        t->attributes[3] = MARK_SELECTED;
    grow.mode = 1;
    grow.Shrink(triangles);
    std::vector<MStlTriangle*> kept;
    kept.reserve(triangles.size());
    for (MStlTriangle* t : triangles)
        if (t->attributes[3] == MARK_SELECTED)
            kept.push_back(t);
    triangles.swap(kept);

    // Grow from the border of what is left.
    // Two plain passes over the mesh cost less than finding every neighbour twice.
    mesh->ForEachTriangle([](MStlTriangle* t) {
        if (t->attributes[3] != MARK_SELECTED)
            t->attributes[3] = kOutside;
    });
    TraceBorder(&grow, true);
    // The growth reads the border counters of triangle corners only: clearing them here,
    // in triangle order, costs less than a walk of the point list.
    mesh->ForEachTriangle([](MStlTriangle* t) {
        t->attributes[3] = MARK_FREE;
        for (MStlPoint* p : t->points)
            p->state = 0;
    });
    for (const auto& other : owner->Surfaces())
        if (other.get() != this)
            for (MStlTriangle* t : other->triangles)
                t->attributes[3] = MARK_OTHER_SURFACE;
    for (MStlTriangle* t : triangles)
        t->attributes[3] = MARK_SELECTED;
    CopyStlBorder(grow, border);
    grow.mode = 2;
    grow.ResumeSweepOnContours(false);
    grow.Run();
    // Only points on the final border still count border points.
    for (MStlBorderContour* c = grow.head; c; c = c->next) {
        MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            if (p->data.point)
                p->data.point->state = 0;
    }

    triangles.clear();
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->attributes[3] != MARK_SELECTED)
            return;
        triangles.push_back(t);
        t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_ATTR_BITS) | SUPPORT_FLAG_SURFACE | SUPPORT_FLAG_DOWN);
    });
    mesh->GetTracker(TrackTriangleKinds).MarkChanged();
    ComputeBox();
    CopyStlBorder(border, grow);
    for (MStlBorderContour* c = border.head; c; c = c->next)
        c->closed = 1;
    borderValid = true;
    propertiesValid = false;
    DropDerived(*this);
    owner->ClearPartObstacleCache();
}

bool MSupportSurface::AddDownFacingTriangles(const std::function<bool(const MStlTriangle*)>& test)
{
    MStlBase* mesh = owner ? owner->mesh : nullptr;
    if (!mesh || trianglesAsIndices())
        return false;
    MStlScratchClaim claim(mesh, MStlScratch::TriangleByte, "support border", this);
    mesh->ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = 0; });
    for (MStlTriangle* t : triangles)
        t->attributes[3] = 1;
    size_t count = 0;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->attributes[3] == 0 && t->normal[2] < 0 && test(t))
            t->attributes[3] = 1;
        count += t->attributes[3];
    });
    if (count == triangles.size())
        return false;
    triangles.clear();
    triangles.reserve(count);
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->attributes[3])
            triangles.push_back(t);
    });
    ComputeBox();
    borderValid = false;
    propertiesValid = false;
    DropDerived(*this);
    owner->ClearPartObstacleCache();
    return true;
}
