/*
 * Turns a mould block's bounds, cuts and shape into a closed ring of x-y points, and that ring
 * into a border contour of a field. The outline is derived data: a change to the bounds, cuts,
 * shape or tolerance reaches it only when ComputeBoxOutline runs again, which CopyBox does for its
 * target. MakeBoxContour takes the outline as it stands, so it has to be computed first. The rings
 * run clockwise with y upwards.
 */
#include "kernel/field2d/M2dFieldBox.h"
#include <algorithm>
#include <cmath>
#include <memory>
#include "common/MInternalUnits.h"

namespace {

// Segments of a quarter circle of radius r within the chord tolerance, times four.
int32_t BoxSegments(const M2dFieldBox& box)
{
    const double r = std::max(box.cutX, box.cutY);
    if (r <= 0)
        return 0;
    const double tol = box.tolerance > 0 ? box.tolerance : StdBase::MInternalUnits::Get() * 0.1;
    // A tolerance at or beyond the radius still gives one step a quarter.
    const double c = std::clamp((r - tol) / r, 0.0, 1.0);
    // Half the angle of a chord whose middle lies tol inside the arc, so a quarter takes (pi / 2)
    // / (2a) chords. Radius 100 with tolerance 1 gives c = 0.99, a = 0.1415 and 5.55, rounded to
    // 6: 24 is returned.
    const double a = std::acos(c);
    if (a <= 0)
        return 4 * 1024; // a tolerance of nothing: the finest step kept finite
    return 4 * std::clamp(int32_t(M_PI / (4 * a) + 0.5), 1, 1024);
}

void BoxAdd(std::vector<M2dOutlinePoint>& out, double x, double y)
{
    const M2dOutlinePoint p{FieldHeightToPayload(x, true), FieldHeightToPayload(y, true)};
    if (!out.empty() && out.back() == p)
        return;
    out.push_back(p);
}

} // namespace

void ComputeBoxOutline(M2dFieldBox& b)
{
    std::vector<M2dOutlinePoint> out;
    const double minX = b.minX, maxX = b.maxX, minY = b.minY, maxY = b.maxY, cx = b.cutX, cy = b.cutY;
    switch (b.shape) {
    case MOULD_BOX:
        BoxAdd(out, minX, minY);
        BoxAdd(out, minX, maxY);
        BoxAdd(out, maxX, maxY);
        BoxAdd(out, maxX, minY);
        break;
    case MOULD_ROUNDED_BOX: {
        b.segments = BoxSegments(b);
        if (b.segments == 0) {
            BoxAdd(out, minX, maxY);
            BoxAdd(out, maxX, maxY);
            BoxAdd(out, maxX, minY);
            BoxAdd(out, minX, minY);
            break;
        }
        const double centres[4][2] = {{minX + cx, maxY - cy},
                                      {maxX - cx, maxY - cy},
                                      {maxX - cx, minY + cy},
                                      {minX + cx, minY + cy}};
        for (int i = 0; i < 4; ++i)
            for (int32_t j = 0; j <= b.segments; ++j) {
                // Angle 0 points left and grows clockwise, so corner 0 runs from (minX, maxY - cy)
                // to (minX + cx, maxY). With 24 segments each corner takes 25 steps of j, 3.75
                // degrees apart.
                const double a = (i * 90.0 + j * 90.0 / b.segments) * M_PI / 180.0;
                BoxAdd(out, centres[i][0] - std::cos(a) * cx, centres[i][1] + std::sin(a) * cy);
            }
        break;
    }
    case MOULD_CUT_BOX:
        BoxAdd(out, minX + cx, minY);
        BoxAdd(out, minX, minY + cy);
        BoxAdd(out, minX, maxY - cy);
        BoxAdd(out, minX + cx, maxY);
        BoxAdd(out, maxX - cx, maxY);
        BoxAdd(out, maxX, maxY - cy);
        BoxAdd(out, maxX, minY + cy);
        BoxAdd(out, maxX - cx, minY);
        break;
    case MOULD_CYLINDER: {
        b.segments = BoxSegments(b);
        const int32_t n = 4 * b.segments;
        // Added in 64 bits so that two large bounds cannot overflow; the halving drops the
        // fraction, so bounds 0 and 5 centre on 2.
        const double ox = double((int64_t(b.minX) + b.maxX) / 2), oy = double((int64_t(b.minY) + b.maxY) / 2);
        for (int32_t k = 0; k < n; ++k) {
            const double a = k * 2 * M_PI / n;
            BoxAdd(out, ox - std::cos(a) * cx, oy + std::sin(a) * cy);
        }
        break;
    }
    // An unknown shape ends with an empty outline, not with the old one.
    default:
        break;
    }
    // The ring closes on itself: a last point equal to the first is a repeat too.
    if (out.size() > 1 && out.back() == out.front())
        out.pop_back();
    b.outline = std::move(out);
}

// The copied `segments` survives only for shapes without arcs; a rounded box or a cylinder works
// it out again from the copied tolerance.
void CopyBox(M2dFieldBox& target, const M2dFieldBox& source)
{
    target.minX = source.minX;
    target.maxX = source.maxX;
    target.minY = source.minY;
    target.maxY = source.maxY;
    target.minZ = source.minZ;
    target.maxZ = source.maxZ;
    target.cutX = source.cutX;
    target.cutY = source.cutY;
    target.segments = source.segments;
    target.shape = source.shape;
    target.tolerance = source.tolerance;
    ComputeBoxOutline(target);
}

// Tolerance and outline are not compared: boxes whose tolerances differ but lead to the same
// segments are equal.
bool BoxEquals(const M2dFieldBox& a, const M2dFieldBox& b)
{
    return a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY && a.minZ == b.minZ &&
           a.maxZ == b.maxZ && a.cutX == b.cutX && a.cutY == b.cutY && a.shape == b.shape && a.segments == b.segments;
}

bool GetMouldBox(const M2dField& field, M2dFieldBox& box)
{
    if (!field.GetBox())
        return false;
    CopyBox(box, *field.GetBox());
    return true;
}

MtlSingleBorderContour* MakeBoxContour(MtlSingleBorderContour* contour, const M2dFieldBox& box, M2dField& field)
{
    // Holds a contour made here until the last point is in, so an exception on the way frees it; a
    // contour passed in stays with the caller.
    std::unique_ptr<MtlSingleBorderContour> made;
    if (!contour) {
        made = std::make_unique<MtlSingleBorderContour>();
        contour = made.get();
    }
    contour->DeleteAllPoints();
    // A pass's field has just been cut to its size: its point list would otherwise grow
    // by half for these few.
    field.Reserve(box.outline.size(), 0);
    for (const M2dOutlinePoint& o : box.outline) {
        const uint32_t p = field.FindOrAddPointValue(M2dFieldPointValue::Double(o.x, o.y));
        field.Point(p).SetClass(FIELD_POINT_RIM);
        MtlSinglePartingBorderElement e;
        e.fieldPoint = p;
        contour->AddPoint(e, double(o.x), double(o.y));
    }
    made.release();
    return contour;
}

MtlSingleBorderContour* AddBoxContour(M2dField& field)
{
    if (!field.GetBox())
        return nullptr;
    MtlSingleBorderContour* c = MakeBoxContour(nullptr, *field.GetBox(), field);
    field.GetBorder().AppendContour(c);
    return c;
}
