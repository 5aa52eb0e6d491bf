#include "tooling/quotation/analysis/UndercutAnalysis.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "common/MUserUnit.h"
#include "common/progress/IStatusCallback.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/modelling/MStlDataXYBorder.h"
#include "kernel/polygon2d/borders/OffsetBorder.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"

namespace {

using Fill = std::array<MStlPoint*, 3>;

uint64_t EdgeKey(const MStlPoint* a, const MStlPoint* b)
{
    return (uint64_t(a->index) << 32) | uint64_t(b->index);
}

// The mirror of the fill at z0 and a pair of side triangles along every edge of the fill
// that no other fill triangle shares.
void AddSlab(MStlBase& mesh, const std::vector<Fill>& fill, int32_t z0, uint32_t colour)
{
    std::unordered_map<const MStlPoint*, MStlPoint*> mirror;
    const auto mirrored = [&](MStlPoint* p) {
        auto [it, added] = mirror.emplace(p, nullptr);
        if (added)
            it->second = mesh.AddPoint(p->x, p->y, int32_t(2 * int64_t(z0) - p->z), false);
        return it->second;
    };
    std::unordered_map<uint64_t, int> edges;
    edges.reserve(fill.size() * 3);
    for (const Fill& f : fill)
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = f[k];
            const MStlPoint* b = f[(k + 1) % 3];
            ++edges[a->index < b->index ? EdgeKey(a, b) : EdgeKey(b, a)];
        }
    const auto paint = [&](MStlTriangle* t) {
        if (t && !(colour & 0x80000000u))
            SetTriangleColor(mesh, t, colour);
    };
    for (const Fill& f : fill) {
        paint(mesh.AddTriangle(mirrored(f[2]), mirrored(f[1]), mirrored(f[0])));
        for (int k = 0; k < 3; ++k) {
            MStlPoint* a = f[k];
            MStlPoint* b = f[(k + 1) % 3];
            if (edges[a->index < b->index ? EdgeKey(a, b) : EdgeKey(b, a)] != 1)
                continue;
            MStlPoint* ma = mirrored(a);
            MStlPoint* mb = mirrored(b);
            paint(mesh.AddTriangle(b, a, ma));
            paint(mesh.AddTriangle(b, ma, mb));
        }
    }
}

double PerMmSquared()
{
    const double perMm = double(int64_t(MUnit::ConvertFromMmToStlUnits(1.0)));
    return perMm * perMm;
}

// A fill triangle's share of a layer's area in square millimetres, both truncated first.
double FillArea(const MStlTriangle& t, double perMmSquared)
{
    return double(int64_t(t.CalculateArea())) / double(int64_t(perMmSquared));
}

} // namespace

UndercutAreas UndercutAreasOfSlabs(MStlBase& slabs)
{
    UndercutAreas areas;
    // Every slab is symmetric about the reference height, so the body's middle is it.
    int64_t low = INT64_MAX, high = INT64_MIN;
    slabs.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            low = std::min(low, int64_t(p->z));
            high = std::max(high, int64_t(p->z));
        }
    });
    if (low > high)
        return areas;
    const int64_t twiceMiddle = low + high;
    const double perMmSquared = PerMmSquared();
    const uint32_t white = UndercutLayerColour(0);
    slabs.ForEachTriangle([&](MStlTriangle* t) {
        const int32_t z = t->points[0]->z;
        if (t->points[1]->z != z || t->points[2]->z != z || 2 * int64_t(z) >= twiceMiddle)
            return;
        const bool projected = (uint32_t(GetTriangleColor(slabs, t)) & 0x00FFFFFFu) == white;
        (projected ? areas.projectedSurface : areas.undercut) += FillArea(*t, perMmSquared);
    });
    return areas;
}

uint32_t UndercutLayerColour(int layer)
{
    static constexpr uint32_t colours[] = {0xFFFFFF, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF0000};
    return layer >= 0 && layer < 5 ? colours[layer] : 0;
}

UndercutAreas UndercutAnalysis(MStlBase* placed, int32_t offset, MStlBase& result)
{
    AnalysisProgress progress;
    UndercutAreas areas;
    result.Clear(true);
    const auto cancel = [&] {
        result.Clear(true);
        areas = {};
        areas.cancelled = true;
        return areas;
    };
    if (!AnalysisProgress::Step(6.0))
        return cancel();
    if (!placed || placed->CountTriangles() == 0)
        return areas;

    const int64_t minX = int64_t(placed->GetBoundingBoxMinX()), maxX = int64_t(placed->GetBoundingBoxMaxX());
    const int64_t minY = int64_t(placed->GetBoundingBoxMinY()), maxY = int64_t(placed->GetBoundingBoxMaxY());
    const int64_t minZ = int64_t(placed->GetBoundingBoxMinZ());
    const int64_t dx = std::llabs(maxX - minX), dy = std::llabs(maxY - minY);
    const int64_t z0 = minZ - std::min(dx, dy) / 2;
    const int64_t perMm = int64_t(MUnit::ConvertFromMmToStlUnits(1.0));
    const double perMmSquared = PerMmSquared();

    MStlDataXYBorder layers(placed);
    layers.ComputeLevels();
    const int n = layers.GetLevelCount();
    if (!AnalysisProgress::Step(14.0))
        return cancel();
    for (int l = 0; l < n; ++l) {
        if (layers.GetContourCounts()[size_t(l)] == 0)
            continue;
        const int64_t zl = z0 - ((int64_t(l) + 1) * perMm) / 4;
        MStlBorder border;
        if (!layers.GetLevelBorder(double(zl), l, border, &result))
            continue;
        if (border.contourCount > 0 && l >= 1)
            OffsetBorder(border, offset, result);
        if (!AnalysisProgress::Step(60.0 / n))
            return cancel();
        if (border.contourCount == 0)
            continue;
        MStlBorderFiller filler;
        filler.SetMesh(&result);
        filler.SetApply(false);
        filler.AddCurves(border);
        ExecuteHoleFiller(filler);
        std::vector<Fill> fill;
        fill.reserve(filler.GetTriangles().size());
        for (const auto& t : filler.GetTriangles())
            fill.push_back({static_cast<MStlPoint*>(t[0].reference), static_cast<MStlPoint*>(t[1].reference),
                            static_cast<MStlPoint*>(t[2].reference)});
        const uint32_t colour = UndercutLayerColour(l);
        double layerArea = 0.0;
        for (const Fill& f : fill) {
            MStlTriangle* t = result.AddTriangle(f[0], f[1], f[2]);
            if (!t)
                continue;
            SetTriangleColor(result, t, colour);
            layerArea += FillArea(*t, perMmSquared);
        }
        (l == 0 ? areas.projectedSurface : areas.undercut) += layerArea;
        AddSlab(result, fill, int32_t(z0), colour);
        if (!AnalysisProgress::Step(40.0 / n))
            return cancel();
    }
    // The level and smoothing steps leave points that no slab uses.
    result.RemoveUnusedPointsAndUpdate(true);
    return areas;
}
