#include "kernel/polygon2d/MStlBaseOperatorMill.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "kernel/polygon2d/M2dOffsetter.h"

namespace {

// The border offset by the distance (positive shrinks clockwise material) into `out`,
// with no simplification of the offset edges.
void OffsetBorder(const MIntBorder& in, MIntBorder& out, int32_t distance, int32_t chordTolerance, bool round)
{
    M2dOffsetter offsetter;
    offsetter.SetInputContours(in);
    offsetter.chordTolerance = chordTolerance;
    offsetter.roundCorners = round;
    offsetter.simplifyFactor = 0.0;
    offsetter.output = &out;
    offsetter.Offset(distance);
}

int32_t Truncated(double v)
{
    return TruncateContourCoordinate(v);
}

// Two triangles per contour edge p -> q from z0 up to z1, facing left of the edge.
void AddBands(MStlBase& output, const MIntBorder& border, double z0, double z1)
{
    const int32_t low = Truncated(z0), high = Truncated(z1);
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        if (c->pointCount < 3)
            continue;
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            const MIntBorderPoint* q = MIntBorderContour::Next(p);
            output.AddTriangle(p->x, p->y, low, p->x, p->y, high, q->x, q->y, low);
            output.AddTriangle(p->x, p->y, high, q->x, q->y, high, q->x, q->y, low);
        }
    }
}

struct StatusRange {
    StatusRange(double from, double to) { IStatusCallback::STATUS_BEGIN(from, to, static_cast<const wchar_t*>(nullptr)); }
    ~StatusRange() { IStatusCallback::STATUS_END(); }
    StatusRange(const StatusRange&) = delete;
    StatusRange& operator=(const StatusRange&) = delete;
};

} // namespace

bool MStlBaseOperatorMill::Execute()
{
    MStlBase* part = m_operand.GetMesh();
    if (!part || !output || !(step > 0))
        return false;
    const double zmin = part->GetBoundingBoxMinZ(), zmax = part->GetBoundingBoxMaxZ();
    if ((zmax - zmin) / step > kMaxLevels)
        return false;
    StatusRange status(zmin, zmax);
    // Each level's slice walks the fans: kept on for the whole run, not built per level.
    MStlFansForWalk fans(part);

    MNewSlicer slicer;
    slicer.SetMesh(part);
    const int32_t sliver = Truncated(0.05 * StdBase::MInternalUnits::Get());
    const int32_t back = Truncated(-1.01 * double(radius));
    for (double level = zmax; level >= zmin; level -= step) {
        if (IStatusCallback::STATUS_GET_ABORT())
            return false;
        // A step too small to change the level at its magnitude would never end either.
        if (!(level - step < level))
            return false;
        slicer.SetLevel(level, false);
        slicer.Slice();
        MIntBorder section, eroded, reached, left;
        ConvertToIntegerContours(slicer.GetContours(), section);
        OffsetBorder(section, eroded, radius, 1000, false);
        OffsetBorder(eroded, reached, back, 100, true);
        if (inside)
            SubtractBorders(section, reached, left);
        else
            SubtractBorders(reached, section, left);
        // Slivers narrower than about two `sliver` go; the rest ends `sliver` larger.
        MIntBorder shrunk;
        OffsetBorder(left, shrunk, sliver, 1000, false);
        OffsetBorder(shrunk, left, -2 * sliver, 1000, false);
        AddBands(*output, left, level, level + step);
        IStatusCallback::STATUS_INC(step);
    }
    return true;
}
