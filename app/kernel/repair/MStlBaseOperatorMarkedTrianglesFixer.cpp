#include "kernel/repair/MStlBaseOperatorMarkedTrianglesFixer.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

namespace {

using Point = MStlBorderPoint;
using Contour = MStlBorderContour;

constexpr double kPi = 3.14159265358979323846;
constexpr double kShort = 1.0 / (1 << 26);

void Difference(const MStlPoint* to, const MStlPoint* from, double out[3])
{
    out[0] = double(to->x) - from->x;
    out[1] = double(to->y) - from->y;
    out[2] = double(to->z) - from->z;
}

double Length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Unit length unless shorter than 2^-26, which stays as it is.
void Normalise(double v[3])
{
    const double l = Length(v);
    if (l >= kShort)
        for (int k = 0; k < 3; ++k)
            v[k] /= l;
}

double AngleBetween(double a[3], double b[3])
{
    Normalise(a);
    Normalise(b);
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::clamp(dot, -1.0, 1.0));
}

// The angle at p between the directions to a and to b.
double AngleAt(const MStlPoint* p, const MStlPoint* a, const MStlPoint* b)
{
    double u[3], v[3];
    Difference(a, p, u);
    Difference(b, p, v);
    return AngleBetween(u, v);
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
    double edge[3];
    Difference(Contour::Next(current)->data.point, current->data.point, edge);
    // The far corner is the next-but-one or the previous node; on a ring of three nodes it
    // is both, and the triangle closes a one-triangle hole.
    const int32_t kase = GetCase();
    return Length(edge) <= maxEdgeLength &&
           (kase == CASE_REMOVE_NEXT || kase == CASE_REMOVE_START || kase == CASE_CLOSE);
}

bool MStlBaseOperatorMarkedTrianglesFixer::IsNearEdge(const Point* node, const MStlPoint* far) const
{
    const MStlPoint* q = node->data.point;
    const MStlPoint* qn = Contour::Next(node)->data.point;
    double e[3], f[3];
    Difference(qn, q, e);
    Difference(far, q, f);
    const double l = Length(e);
    if (l == 0)
        return Length(f) <= maxEdgeLength;
    const double t = (f[0] * e[0] + f[1] * e[1] + f[2] * e[2]) / l;
    if (t < -maxEdgeLength || t > l + maxEdgeLength)
        return false;
    const double c[3] = {f[1] * e[2] - f[2] * e[1], f[2] * e[0] - f[0] * e[2], f[0] * e[1] - f[1] * e[0]};
    return Length(c) / l <= maxEdgeLength;
}

bool MStlBaseOperatorMarkedTrianglesFixer::IsFacingEdge(const Point* node, const double currentUnit[3]) const
{
    double back[3] = {-currentUnit[0], -currentUnit[1], -currentUnit[2]};
    double e[3];
    Difference(Contour::Next(node)->data.point, node->data.point, e);
    return AngleBetween(back, e) < m_angleLimit;
}

bool MStlBaseOperatorMarkedTrianglesFixer::BridgesNarrowGap() const
{
    const Point* current = GetCurrentPoint();
    const MStlPoint* far = GetThirdPoint();
    if (!IsNearEdge(current, far))
        return false;
    double unit[3];
    Difference(Contour::Next(current)->data.point, current->data.point, unit);
    Normalise(unit);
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
