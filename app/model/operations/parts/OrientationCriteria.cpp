/*
 * Rates how a part lies, either by slicing its mesh at a series of heights or by adding up its
 * downward triangles. EvaluateOrientationCriterion is the entry by number: for 3 and 4 it builds a
 * fresh criterion object, lets the matching set-up function derive step sizes from the world box,
 * then calls Evaluate. Both evaluations work in internal units and divide by the squared user unit
 * only at the end. A missing part or mesh rates 0.0.
 */
#include "model/operations/parts/OrientationCriteria.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/MInternalUnits.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;

namespace {

// Absolute extents of the part's world corner box; false for an empty box.
bool Extents(Part* part, int64_t& dx, int64_t& dy, int64_t& dz)
{
    // On false the three extents stay unset, so callers must return before reading them.
    if (!part)
        return false;
    IntegerBox box;
    part->GetBoundingBox(box, false, MMTransformMatrix());
    if (!box.IsNonEmpty())
        return false;
    // Widened before subtracting: a box from -2000000000 to 2000000000 is 4000000000 wide, which
    // 32 bits cannot hold.
    dx = std::llabs(int64_t(box[1]) - box[0]);
    dy = std::llabs(int64_t(box[3]) - box[2]);
    dz = std::llabs(int64_t(box[5]) - box[4]);
    return true;
}

double SquareUserUnits()
{
    const double u = StdBase::MInternalUnits::GetUserUnits();
    return u * u;
}

} // namespace

void SetUpMaxCrossSectionCriterion(Part* part, OrientationCriterionMaxCrossSection& criterion)
{
    int64_t dx, dy, dz;
    if (!Extents(part, dx, dy, dz))
        return;
    // The division is between integers: a height of 7499 gives 99, and one below 75 gives 0, which
    // Evaluate raises to 1. Without a usable box the criterion keeps its default steps.
    criterion.heightStep = double(dz / 75);
    criterion.widthStep = double(std::min(dx, dy) / 75);
}

void SetUpXYProjectionCriterion(Part* part, OrientationCriterionXYProjection& criterion)
{
    int64_t dx, dy, dz;
    if (!Extents(part, dx, dy, dz))
        return;
    criterion.step = double(std::max({dx, dy, dz}) / 75);
}

double OrientationCriterionMaxCrossSection::Evaluate(Part* part)
{
    // Cleared first, so an early return cannot leave the rating of a previous part behind.
    result = 0.0;
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return result;
    IntegerBox box;
    part->GetBoundingBox(box, false, MMTransformMatrix());
    if (!box.IsNonEmpty())
        return result;
    // The horizontal plane z = h of the scene in the mesh's coordinates: (A^T e_z).x + t_z - h.
    const MMTransformMatrix& m = part->GetTransformation();
    const double n[3] = {m.matrix[8], m.matrix[9], m.matrix[10]};
    const double step = std::max(heightStep, 1.0);
    MNewSlicer slicer;
    slicer.SetMesh(mesh);
    double best = 0;
    // At most 76 levels whatever the step, from just above the bottom.
    const double span = double(box[5]) - double(box[4]);
    // The step decides only how many levels there are. A span of 50 with step 1 gives 51 levels; a
    // span of 7500 with step 100 gives 76.
    const int levels = int(std::min(76.0, std::floor(span / step) + 1));
    for (int i = 0; i < levels; ++i) {
        // The levels are spread evenly from half a unit above the bottom to half a unit below the
        // top, so with several levels no plane coincides with a flat bottom or top face. For a
        // span of 50 the offsets run from 0.5 to 49.5. A single level skips the division by levels
        // - 1, which would be zero.
        const double h = double(box[4]) + 0.5 + i * (levels > 1 ? (span - 1) / (levels - 1) : 0);
        slicer.SetPlane(n[0], n[1], n[2], m.matrix[11] - h);
        slicer.Slice();
        double area = 0;
        for (const MSliceContour* c = slicer.GetContours().head; c; c = c->next) {
            // An open contour encloses no area.
            if (!c->closed)
                continue;
            // Signed area in the plane: half the normal component of the summed cross products
            // (the closing repeat of the first point adds nothing to it).
            double sx = 0, sy = 0, sz = 0;
            const MSliceContourPoint* p = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, p = MSliceContour::Next(p)) {
                const MSliceContourPoint* q = MSliceContour::Next(p);
                sx += p->data.y * q->data.z - p->data.z * q->data.y;
                sy += p->data.z * q->data.x - p->data.x * q->data.z;
                sz += p->data.x * q->data.y - p->data.y * q->data.x;
            }
            // The sign is kept while summing, so a hole wound against its outer contour is
            // subtracted: 100 and -30 give 70. The absolute value is taken per level, afterwards,
            // which makes the overall winding direction irrelevant.
            area += 0.5 * (sx * n[0] + sy * n[1] + sz * n[2]);
        }
        best = std::max(best, std::fabs(area));
    }
    result = best / SquareUserUnits();
    return result;
}

double OrientationCriterionXYProjection::Evaluate(Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return 0.0;
    const MMTransformMatrix& m = part->GetTransformation();
    double area = 0;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        MMPoint3d<double> c[3];
        for (int k = 0; k < 3; ++k) {
            // This leaves only the lambda: a triangle lacking a corner is skipped and the walk
            // goes on.
            if (!t->points[k])
                return;
            m.Transform(c[k], MMPoint3d<double>(t->points[k]->x, t->points[k]->y, t->points[k]->z), false);
        }
        // Twice the signed XY area; facing down (clockwise seen from above) casts the shadow.
        const double twice = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y);
        // The corners (0,0), (0,10), (10,0) give twice = -100 and add 50. Each downward triangle
        // counts in full, even where several lie above one another.
        if (twice < 0)
            area -= 0.5 * twice;
    });
    return area / SquareUserUnits();
}

double EvaluateOrientationCriterion(int32_t number, Part* part, double& state)
{
    switch (number) {
    case 1:
    case 2:
        return 0.0;
    case 3: {
        OrientationCriterionMaxCrossSection criterion;
        SetUpMaxCrossSectionCriterion(part, criterion);
        criterion.Evaluate(part);
        // Only this case writes `state`; for the other numbers the caller's value stays.
        state = criterion.result;
        return criterion.result;
    }
    case 4: {
        OrientationCriterionXYProjection criterion;
        SetUpXYProjectionCriterion(part, criterion);
        return criterion.Evaluate(part);
    }
    default:
        // Areas are not negative, so -1.0 tells an unknown number from a rating of 0.0.
        return -1.0;
    }
}
