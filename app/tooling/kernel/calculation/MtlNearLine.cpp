#include "tooling/kernel/calculation/MtlNearLine.h"
#include <algorithm>
#include <cmath>
#include <numbers>
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/calculation/MtlPartingHeights.h"

void ForgetNearLine(M2dField& field, std::vector<MtlNearLineRecord>& records)
{
    for (const MtlNearLineRecord& r : records)
        if (r.triangle < field.GetTriangleSlotCount()) {
            M2dFieldTriangle& t = field.Triangle(r.triangle);
            if (!t.zdata.empty())
                t.zdata[0].origin = 0;
        }
    records.clear();
}

namespace {

// The segment from `from` to its successor, boxed outward to whole units.
struct NearLineSegmentBox {
    const MtlSingleBorderPoint* from = nullptr;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

double NearLineBoxMax(double v)
{
    const double t = std::trunc(v);
    return t == v ? t : t + 1;
}

} // namespace

MtlNearLineSearch FindNearLineTriangles(const M2dField& field, const MtlSinglePartingBorder& border, double distance,
                                        float steepness)
{
    MtlNearLineSearch out;
    out.nearest.assign(field.GetPointCount(), nullptr);
    const double L = std::fabs(distance);
    if (!(L > 0))
        return out; // nothing lies strictly within a distance of 0

    std::vector<NearLineSegmentBox> waiting;
    for (const MtlSingleBorderContour* c = border.head; c; c = c->next) {
        const MtlSingleBorderPoint* p = c->head;
        for (uint32_t i = 0; p && p->next && i < c->pointCount; ++i, p = p->next) {
            const MtlSingleBorderPoint* q = p->next;
            waiting.push_back({p, std::trunc(std::min(p->x, q->x)), NearLineBoxMax(std::max(p->x, q->x)),
                               std::trunc(std::min(p->y, q->y)), NearLineBoxMax(std::max(p->y, q->y))});
        }
    }
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const NearLineSegmentBox& a, const NearLineSegmentBox& b) { return a.xMin < b.xMin; });

    std::vector<uint32_t> order(field.GetPointCount());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<double> px(order.size()), py(order.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        px[i] = field.Point(i).GetX();
        py[i] = field.Point(i).GetY();
    }
    std::stable_sort(order.begin(), order.end(), [&px](uint32_t a, uint32_t b) { return px[a] < px[b]; });

    std::vector<const NearLineSegmentBox*> active;
    size_t nextWaiting = 0;
    for (uint32_t g : order) {
        const double x = px[g], y = py[g];
        while (nextWaiting < waiting.size() && waiting[nextWaiting].xMin <= x + L)
            active.push_back(&waiting[nextWaiting++]);
        double best = L;
        for (size_t k = 0; k < active.size();) {
            const NearLineSegmentBox* b = active[k];
            if (b->xMax <= x - L) { // every later point lies further right
                active[k] = active.back();
                active.pop_back();
                continue;
            }
            if (b->yMin < y + L && b->yMax > y - L) {
                const double d = MeasureFieldPointToBorder(field.Point(g), *b->from).distance;
                if (d < best) {
                    best = d;
                    out.nearest[g] = b->from;
                }
            }
            ++k;
        }
    }

    for (uint32_t ti = 0; ti < field.GetTriangleSlotCount(); ++ti) {
        const M2dFieldTriangle& t = field.Triangle(ti);
        if (t.IsRemoved() || t.zdata.size() != 1 || !t.zdata[0].IsPartRecord() || !t.zdata[0].source)
            continue;
        if (!out.nearest[t.corners[0]] || !out.nearest[t.corners[1]] || !out.nearest[t.corners[2]])
            continue;
        const auto* mesh = static_cast<const MStlTriangle*>(t.zdata[0].source);
        if (!(std::fabs(mesh->normal[2]) < steepness))
            continue;
        bool close = true;
        for (int k = 0; k < 3 && close; ++k)
            close = ProximityTest(field, out.nearest, t.corners[k], t.corners[(k + 1) % 3], L);
        if (close)
            out.triangles.push_back(ti);
    }
    return out;
}

void SearchSide(const MtlSinglePartingSurface& side, double distance, double angle,
                std::vector<MtlNearLineRecord>& records)
{
    M2dField* field = side.GetField();
    if (!field) {
        records.clear();
        return;
    }
    ForgetNearLine(*field, records);
    const float steepness = float(std::fabs(std::sin(angle * std::numbers::pi / 180)));
    const MtlNearLineSearch found = FindNearLineTriangles(*field, side, distance, steepness);
    records.reserve(found.triangles.size());
    for (uint32_t ti : found.triangles) {
        MtlNearLineRecord r;
        r.triangle = ti;
        const M2dFieldZData& z = field->Triangle(ti).zdata[0];
        for (int k = 0; k < 3; ++k)
            r.heights[k] = z.z[k];
        records.push_back(r);
    }
}
