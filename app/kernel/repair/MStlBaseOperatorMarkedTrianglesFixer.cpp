#include "kernel/repair/fixes/MStlBaseOperatorMarkedTrianglesFixer.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

namespace {

using Point = MStlBorderPoint;
using Contour = MStlBorderContour;

constexpr double kPi = 3.14159265358979323846;
constexpr double kShort = 1.0 / (1 << 26);

using V3 = MMPoint3d<double>;

V3 Difference(const MStlPoint* to, const MStlPoint* from)
{
    return V3(double(to->x) - from->x, double(to->y) - from->y, double(to->z) - from->z);
}

// Unit length unless shorter than 2^-26, which stays as it is.
V3 Unit(V3 v)
{
    const double l = VectorLength(v);
    if (l >= kShort)
        v = V3(v.x / l, v.y / l, v.z / l);
    return v;
}

double AngleBetween(const V3& a, const V3& b)
{
    return std::acos(std::clamp(DotProduct(Unit(a), Unit(b)), -1.0, 1.0));
}

// The angle at p between the directions to a and to b.
double AngleAt(const MStlPoint* p, const MStlPoint* a, const MStlPoint* b)
{
    return AngleBetween(Difference(a, p), Difference(b, p));
}

// The other triangle at p that has the edge p-r, or null.
MStlTriangle* AcrossEdge(const MStlPoint* p, const MStlPoint* r, const MStlTriangle* current)
{
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        MStlTriangle* t = p->fan[i];
        if (t && t != current && t->CornerOf(r) >= 0 && t->CornerOf(p) >= 0)
            return t;
    }
    return nullptr;
}

MStlPoint* FarCorner(const MStlTriangle* t, const MStlPoint* a, const MStlPoint* b)
{
    for (MStlPoint* c : t->points)
        if (c != a && c != b)
            return c;
    return nullptr;
}

} // namespace

bool MStlBaseOperatorMarkedTrianglesFixer::Fix()
{
    MStlBase* mesh = GetMesh();
    if (!mesh)
        return true;
    m_angleLimit = angle * kPi / 180.0;

    m_stage = 0;
    SetMarkedOnly(true);
    SetMarkTaken(false);
    GrowAll();

    m_stage = 1;
    SetMarkedOnly(false);
    SetMarkTaken(true);
    {
        MStlScratchClaim triangles(mesh, MStlScratch::TriangleByte, "marked triangles fixer", this);
        MStlScratchClaim points(mesh, MStlScratch::PointByte, "marked triangles fixer", this);
        MStlFansForWalk fans(mesh);
        // The marked triangles are the region the border encloses.
        IStlMarkTriangles* marking = GetMarking();
        mesh->ForEachTriangle([marking](MStlTriangle* t) { t->attributes[3] = marking->IsMarked(t) ? 1 : 0; });
        ResumeOnContours();
        MStlGrowBorder::Run();
        ClearGrowState(*this, true);
    }
    m_stage = 0;
    SetMarkTaken(false);
    return true;
}

bool MStlBaseOperatorMarkedTrianglesFixer::FindCandidate()
{
    if (!MStlGrowBorder::FindCandidate())
        return false;
    if (m_stage == 0)
        return true;
    return IsSharpNotch() || IsShortNotch() || BridgesNarrowGap();
}

bool MStlBaseOperatorMarkedTrianglesFixer::IsSharpNotch() const
{
    const Point* current = GetCurrentPoint();
    const MStlPoint* p = current->data.point;
    const MStlPoint* next = Contour::Next(current)->data.point;
    const MStlPoint* previous = Contour::Previous(current)->data.point;
    if (AngleAt(p, next, previous) > m_angleLimit)
        return false;
    // Round the fan of p from the triangle beyond the border edge towards the previous
    // node; the unmarked triangles on the way must together open no wider than the limit.
    IStlMarkTriangles* marking = GetMarking();
    const MStlTriangle* t = GetCandidate();
    const MStlPoint* before = next;
    const MStlPoint* far = GetThirdPoint();
    double sum = 0;
    for (uint32_t steps = 0; steps <= p->fanCount; ++steps) {
        if (!marking || !marking->IsMarked(t)) {
            const double a = AngleAt(p, before, far);
            if (a > m_angleLimit)
                return false;
            sum += a;
        }
        if (far == previous)
            return sum <= m_angleLimit;
        const MStlTriangle* across = AcrossEdge(p, far, t);
        if (!across)
            return false;
        before = far;
        far = FarCorner(across, p, far);
        t = across;
        if (!far)
            return false;
    }
    return false;
}

bool MStlBaseOperatorMarkedTrianglesFixer::IsShortNotch() const
{
    const Point* current = GetCurrentPoint();
    const V3 edge = Difference(Contour::Next(current)->data.point, current->data.point);
    // The far corner is the next-but-one or the previous node; on a ring of three nodes it
    // is both, and the triangle closes a one-triangle hole.
    const int32_t kase = GetCase();
    return VectorLength(edge) <= maxEdgeLength &&
           (kase == CASE_REMOVE_NEXT || kase == CASE_REMOVE_START || kase == CASE_CLOSE);
}

bool MStlBaseOperatorMarkedTrianglesFixer::IsNearEdge(const Point* node, const MStlPoint* far) const
{
    const MStlPoint* q = node->data.point;
    const MStlPoint* qn = Contour::Next(node)->data.point;
    const V3 e = Difference(qn, q);
    const V3 f = Difference(far, q);
    const double l = VectorLength(e);
    if (l == 0)
        return VectorLength(f) <= maxEdgeLength;
    const double t = DotProduct(f, e) / l;
    if (t < -maxEdgeLength || t > l + maxEdgeLength)
        return false;
    return VectorLength(Cross(f, e)) / l <= maxEdgeLength;
}

bool MStlBaseOperatorMarkedTrianglesFixer::IsFacingEdge(const Point* node, const MMPoint3d<double>& currentUnit) const
{
    const V3 back(-currentUnit.x, -currentUnit.y, -currentUnit.z);
    return AngleBetween(back, Difference(Contour::Next(node)->data.point, node->data.point)) < m_angleLimit;
}

bool MStlBaseOperatorMarkedTrianglesFixer::BridgesNarrowGap() const
{
    const Point* current = GetCurrentPoint();
    const MStlPoint* far = GetThirdPoint();
    if (!IsNearEdge(current, far))
        return false;
    const V3 unit = Unit(Difference(Contour::Next(current)->data.point, current->data.point));
    auto flagged = [&](const Point* x) { return x != current && IsNearEdge(x, far) && IsFacingEdge(x, unit); };
    // Edges joined to the current one by an unbroken chain of such edges are the same
    // stretch of border folding back, not another part facing it.
    const Contour* own = GetCurrentContour();
    std::vector<const Point*> chain;
    const Point* x = Contour::Next(current);
    for (uint32_t i = 0; i < own->pointCount && x != current && flagged(x); ++i, x = Contour::Next(x))
        chain.push_back(x);
    x = Contour::Previous(current);
    for (uint32_t i = 0; i < own->pointCount && x != current && flagged(x); ++i, x = Contour::Previous(x))
        chain.push_back(x);
    std::sort(chain.begin(), chain.end());
    for (const Contour* c = head; c; c = c->next) {
        const Point* y = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, y = Contour::Next(y))
            if (flagged(y) && !std::binary_search(chain.begin(), chain.end(), y))
                return true;
    }
    return false;
}
