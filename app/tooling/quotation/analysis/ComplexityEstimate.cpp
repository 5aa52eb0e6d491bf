/*
 * Rates a part's shape by dividing its mesh into surfaces, measuring the area and flatness of each
 * in parallel, and folding the measures into one number that MapToScale bends onto the scale. Each
 * pass of the parallel loop writes only its own slot of the measures, so it needs no lock, and the
 * sums are then taken serially in surface order.
 */
#include "tooling/quotation/analysis/ComplexityEstimate.h"
#include <cmath>
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlDivider.h"

namespace {

constexpr float kFeatureAngle = 30.0f;

struct SurfaceMeasure {
    double area = 0.0;
    bool flat = true;
};

} // namespace

std::optional<float> CPricoraAutoEstimate::Estimate(MStlBase& mesh) const
{
    MStlDivider divider;
    divider.mesh = &mesh;
    divider.criterion = MStlDivider::ByNormalAngle;
    divider.action = MStlDivider::NoAction;
    divider.angle = kFeatureAngle;
    divider.Run();
    const std::vector<std::vector<MStlTriangle*>>& surfaces = divider.GetGroups();

    std::vector<SurfaceMeasure> measures(surfaces.size());
    const long count = long(surfaces.size());
#pragma omp parallel for schedule(dynamic, 16)
    for (long i = 0; i < count; ++i) {
        const std::vector<MStlTriangle*>& s = surfaces[size_t(i)];
        if (s.empty())
            continue;
        double area = 0.0;
        const MStlTriangle* reference = s.front();
        for (const MStlTriangle* t : s) {
            // The reference ends as the last triangle that raised the sum, so a triangle without
            // area, whose normal has no defined direction, serves only when the whole surface has
            // none.
            const double before = area;
            area += t->CalculateArea();
            if (area > before)
                reference = t;
        }
        measures[size_t(i)] = {area, IsFlatSurface(*reference, s)};
    }
    double total = 0.0, curved = 0.0;
    for (const SurfaceMeasure& m : measures) {
        total += m.area;
        if (!m.flat)
            curved += m.area;
    }
    // The negated test also catches a NaN total, before the divisions below.
    if (!(total > 0.0))
        return std::nullopt;
    double s = 0.0;
    // The fourth root lets small surfaces count strongly: one surface gives s = 1, sixteen equal
    // ones give 16 * 0.5 = 8.
    for (const SurfaceMeasure& m : measures)
        s += std::sqrt(std::sqrt(m.area / total));
    double k = s - 1.5;
    // Keeps c at 1 or more, where MapToScale starts: a single surface would otherwise give k =
    // -0.5.
    if (k < 1.0)
        k = 1.0;
    const double flatShare = k * (total - curved) / total;
    const double curvedShare = k * curved / total;
    // Curved area weighs half as much again: k = 6.5 with half the area curved gives 4.875 + 3.25
    // = 8.125.
    const float c = float(curvedShare * 1.5 + flatShare);
    return MapToScale(c, 20);
}

float CPricoraAutoEstimate::MapToScale(float c, int n)
{
    // c = 1 gives u = v = 1 and the result 1; c = 76 gives u = 4, v = 3 and, for n = 20, 1 + 19 *
    // 2/3, about 13.67. The result nears n as c grows.
    const float u = float(std::sqrt(float((c - 1.0f) / 5.0f + 1.0f)));
    const float v = float((std::sqrt(u) + u) * 0.5f);
    return float(1.0f + (1.0f - 1.0f / v) * float(n - 1));
}

bool CPricoraAutoEstimate::IsFlatSurface(const MStlTriangle& reference, const std::vector<MStlTriangle*>& surface)
{
    const double limit = double(int32_t(MUnit::_ConvertMmToStlUnits(1.0)));
    const MStlPoint& p0 = *reference.points[0];
    const float nx = reference.normal[0], ny = reference.normal[1], nz = reference.normal[2];
    for (const MStlTriangle* t : surface)
        for (const MStlPoint* q : t->points) {
            // Widened before subtracting, so far-apart coordinates do not overflow, and only the
            // difference is rounded to float.
            const float dx = float(int64_t(q->x) - p0.x), dy = float(int64_t(q->y) - p0.y),
                        dz = float(int64_t(q->z) - p0.z);
            const float d = (dy * ny + dx * nx) + dz * nz;
            if (std::fabs(double(d)) > limit)
                return false;
        }
    return true;
}
