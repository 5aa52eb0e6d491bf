#include "model/exchange/MSection.h"
#include <algorithm>
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {
constexpr uint8_t kVisited = 1;

bool SameEdge(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c, const MStlPoint* d)
{
    return (a == c && b == d) || (a == d && b == c);
}
} // namespace

float MSection::SignedValue(const MStlPoint* p) const
{
    const long double v = (long double)m_plane[0] * p->x + (long double)m_plane[1] * p->y +
                          (long double)m_plane[2] * p->z - (long double)m_plane[3];
    return float(v);
}

MSectionPoint MSection::Intersect(const MStlPoint* r, const MStlPoint* s) const
{
    // Always from the lower-valued end, so both triangles of the edge get the same point.
    const float vr = SignedValue(r), vs = SignedValue(s);
    const MStlPoint* from = r;
    const MStlPoint* to = s;
    float t;
    if (vs > vr) {
        t = float(vr / (vr - vs));
    } else {
        t = float(vs / (vs - vr));
        from = s;
        to = r;
    }
    const double td = t;
    return {float(from->x + td * (double(to->x) - from->x)), float(from->y + td * (double(to->y) - from->y)),
            float(from->z + td * (double(to->z) - from->z))};
}

MStlTriangle* MSection::NextTriangle(MStlPoint* c, MStlPoint* o, MStlPoint*& third)
{
    MStlTriangle* found = nullptr;
    if (!c->fan)
        return nullptr;
    for (uint32_t k = 0; k < c->fanCount; ++k) {
        MStlTriangle* t = c->fan[k];
        if (t->attributes[3] & kVisited)
            continue;
        const int j = t->CornerOf(c);
        if (j < 0 || t->points[(j + 1) % 3] != o)
            continue;
        if (found)
            return nullptr; // the edge is shared by more than two triangles
        found = t;
        third = t->points[(j + 2) % 3];
    }
    return found;
}

void MSection::Calculate()
{
    ClearContours();
    if (!m_mesh)
        return;
    MStlScratchClaim claim(m_mesh, MStlScratch::TriangleByte, "section", this);
    if (m_recompute || m_side.empty()) {
        m_mesh->ForEachTriangle([](MStlTriangle* t) { t->attributes[3] &= uint8_t(~kVisited); });
        uint32_t size = 0;
        for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next())
            size = std::max(size, p->index + 1);
        m_side.assign(size, kUnknown);
        for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next())
            m_side[p->index] = SignedValue(p) < 0 ? kNegative : kNonNegative;
    }
    m_mesh->ForEachTriangle([this](MStlTriangle* t) {
        if (t->attributes[3] & kVisited)
            return;
        for (int i = 0; i < 3; ++i)
            if (SideOf(t->points[i]) != SideOf(t->points[(i + 1) % 3])) {
                Trace(t, i);
                return;
            }
    });
}

void MSection::Trace(MStlTriangle* start, int edge)
{
    Contour& contour = AddContour();
    auto& points = contour.Points();
    MStlPoint* const c0 = start->points[edge];
    MStlPoint* const b0 = start->points[(edge + 1) % 3];
    points.push_back(Intersect(c0, b0));
    start->attributes[3] |= kVisited;

    // One step: from the crossing edge (c, b) of the current triangle, with third corner o,
    // to the edge where the cut leaves it; then across that edge. `put` stores a point.
    // False when the walk is back at the starting edge.
    auto walk = [&](MStlPoint* c, MStlPoint* b, MStlPoint* o, auto&& put) {
        while (o) {
            if (SideOf(o) == SideOf(c)) {
                c = o;
                o = b;
            }
            if (SameEdge(c, o, c0, b0))
                return false;
            put(Intersect(c, o));
            MStlPoint* third = nullptr;
            if (MStlTriangle* next = NextTriangle(c, o, third)) {
                next->attributes[3] |= kVisited;
                b = o;
                o = third;
            } else {
                o = nullptr;
            }
        }
        return true;
    };

    const bool open = walk(c0, b0, start->points[(edge + 2) % 3], [&points](const MSectionPoint& p) {
        if (!(p == points.back()))
            points.push_back(p);
    });
    if (!open) {
        contour.SetClosed(true);
        // A single point is its own last point: a ring of equal points leaves nothing.
        while (!points.empty() && points.back() == points.front())
            points.pop_back();
        if (points.empty())
            RemoveLastContour();
        return;
    }
    // The other way from the starting edge: through the triangle across it.
    MStlPoint* third = nullptr;
    if (MStlTriangle* across = NextTriangle(b0, c0, third)) {
        across->attributes[3] |= kVisited;
        walk(b0, c0, third, [&points](const MSectionPoint& p) {
            if (!(p == points.front()))
                points.push_front(p);
        });
    }
}
