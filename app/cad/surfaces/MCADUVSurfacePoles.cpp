/*
 * Works out which sides of a surface's UV rectangle collapse to a single 3D point, and answers
 * questions about those sides from a 3D point or a UV point. Construction runs the detection,
 * which accepts the surface's own answer or else samples the four sides. The queries then read a
 * flag and a point per side, held in two arrays under the same index; a point has meaning only
 * while its flag is set. The grid methods at the end do not use the poles and work on the u and v
 * lists alone.
 */
#include "cad/surfaces/MCADUVSurfacePoles.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "cad/core/MCADBoundingBox3D.h"
#include "cad/surfaces/MCADSurface.h"

namespace {

constexpr double kPoleMoveTolerance = 2.220446049250313e-16;

// Whether border position code touches side (0..3): the side itself or one of its corners.
bool PoleCodeTouchesSide(int code, int side)
{
    // Row code - 4 holds the two sides that meet in that corner. Code 5 reads {1, 2}, so it
    // touches u upper and v lower.
    static constexpr int kCornerSides[4][2] = {{0, 2}, {1, 2}, {1, 3}, {0, 3}};
    if (code == side)
        return true;
    // Code 8, for no border, must stop here because it would index past the table.
    if (code < 4 || code > 7)
        return false;
    return kCornerSides[code - 4][0] == side || kCornerSides[code - 4][1] == side;
}

} // namespace

// Detect is virtual, but called from here it runs this class's version even while a derived object
// is being built.
MCADUVSurfacePoles::MCADUVSurfacePoles(MCADUVSurface* surface) : m_surface(surface)
{
    Detect();
}

bool MCADUVSurfacePoles::HasPoleInDirection(int direction) const
{
    return direction == 0 ? (m_isPole[0] || m_isPole[1]) : (m_isPole[2] || m_isPole[3]);
}

void MCADUVSurfacePoles::SetPole(int side, const MMPoint3d<double>& point)
{
    if (side < 0 || side > 3)
        return;
    m_isPole[size_t(side)] = true;
    m_polePoints[size_t(side)] = point;
}

int MCADUVSurfacePoles::Detect()
{
    if (!m_surface) {
        Clear();
        return 0;
    }
    // When the surface names its poles itself, no side is sampled.
    if (m_surface->FillPoles(*this))
        return GetPoleCount();
    const MCADUVSurfaceLimits limits = m_surface->GetUVLimits();
    const double scale = m_surface->GetScale();
    constexpr double kFar = std::numeric_limits<double>::max();
    // A surface without a positive scale has no threshold to measure by: no poles.
    if (!(scale > 0.0)) {
        Clear();
        m_polePoints.fill({kFar, kFar, kFar});
        return 0;
    }
    // A scale of 100 gives 0.01732, so a larger scale demands a tighter cluster of sample images.
    const double threshold = kPoleExtent / scale;
    const double uLo = limits.GetLower(0), uHi = limits.GetUpper(0);
    const double vLo = limits.GetLower(1), vHi = limits.GetUpper(1);
    // The rows follow the side codes, so s serves as the side index below. Row 2 runs along u at
    // the lower v limit.
    const MCADUV ends[4][2] = {{{uLo, vLo}, {uLo, vHi}},
                               {{uHi, vLo}, {uHi, vHi}},
                               {{uLo, vLo}, {uHi, vLo}},
                               {{uLo, vHi}, {uHi, vHi}}};
    for (size_t s = 0; s < 4; ++s) {
        const MCADUV a = ends[s][0];
        const MCADUV d = ends[s][1] - a;
        MCADBoundingBox3D box;
        MMPoint3d<double> p;
        // Eleven samples: f grows by repeated addition, its last value just below 1.
        for (double f = 0.0; f <= 1.0; f += 0.1) {
            m_surface->EvaluatePoint(p, a + d * f);
            box.Extend(p);
        }
        const MMPoint3d<double> lo = box.Minimum(), hi = box.Maximum();
        // The widest single axis decides, not the box diagonal: a spread of 0.001 in x, y and z
        // counts as 0.001.
        double extent = -1.0;
        for (int i = 0; i < 3; ++i)
            extent = std::max(extent, hi[i] - lo[i]);
        m_isPole[s] = extent <= threshold;
        // The centre of the box stands for the pole, so no single sample is preferred.
        m_polePoints[s] = m_isPole[s] ? (lo + hi) * 0.5 : MMPoint3d<double>{kFar, kFar, kFar};
    }
    return GetPoleCount();
}

int MCADUVSurfacePoles::GetPoleCount() const
{
    int count = 0;
    for (bool pole : m_isPole)
        count += pole ? 1 : 0;
    return count;
}

int MCADUVSurfacePoles::GetPolePoints(MCADPoint3dDoubleList& points) const
{
    points.clear();
    for (size_t s = 0; s < 4; ++s)
        if (m_isPole[s])
            points.push_back(m_polePoints[s]);
    return int(points.size());
}

int MCADUVSurfacePoles::GetPolePointsInModel(MCADPoint3dDoubleList& points) const
{
    // Without a surface the list is left as it was; otherwise GetPolePoints empties it first. The
    // conversion works on copies, so the stored pole points keep the surface's own coordinates.
    if (!m_surface)
        return 0;
    GetPolePoints(points);
    std::vector<MMPoint3d<double>> model(points.begin(), points.end());
    m_surface->PointsToModel(model);
    points.assign(model.begin(), model.end());
    return int(points.size());
}

int MCADUVSurfacePoles::FindPoleNear(const MMPoint3d<double>& point, double tolerance) const
{
    // The comparison is strict, so a tolerance of zero finds no pole. Sides are tried in code
    // order, and a nearer pole on a later side does not win.
    for (int s = 0; s < 4; ++s)
        if (m_isPole[size_t(s)] && m_polePoints[size_t(s)].Distance(point) < tolerance)
            return s;
    return kNoSide;
}

int MCADUVSurfacePoles::FindPoleSide(const MCADUV& uv, double tolerance) const
{
    if (!m_surface)
        return kNoSide;
    // The border position narrows the point to a side or corner, and the flags then pick the pole.
    // For corner 6 with only side 3 a pole, side 1 is passed over and 3 is returned.
    const int code = m_surface->GetUVLimits().GetBorderPosition(uv, tolerance);
    if (code == kNoSide)
        return kNoSide;
    for (int s = 0; s < 4; ++s)
        if (m_isPole[size_t(s)] && PoleCodeTouchesSide(code, s))
            return s;
    return kNoSide;
}

bool MCADUVSurfacePoles::MoveAlongPole(MCADUV& uv, const MCADUV& reference) const
{
    const int side = FindPoleSide(uv, kPoleMoveTolerance);
    if (side == kNoSide)
        return false;
    // Sides 2 and 3 fix v and leave u free, so u is copied; sides 0 and 1 are the reverse. On side
    // 3, (0.3, vUpper) with reference (1.2, 0.5) becomes (1.2, vUpper).
    if (side == 2 || side == 3)
        uv.x = reference.x;
    else
        uv.y = reference.y;
    return true;
}

void MCADUVRegularGrid::ClipToRectangle(const MCADUVRectangle& rectangle, bool addLimits)
{
    for (int axis = 0; axis < 2; ++axis)
        List(axis).ClipToRange(rectangle.Limits(axis).GetLower(), rectangle.Limits(axis).GetUpper(), addLimits);
}

int MCADUVRegularGrid::AddRectangleLimits(const MCADUVRectangle& rectangle)
{
    for (int axis = 0; axis < 2; ++axis)
        AddRangeLimits(rectangle.Limits(axis).GetLower(), List(axis), rectangle.Limits(axis).GetUpper());
    return int(List(1).size());
}

// With both lists empty the node count is 0 and IsUsable is false until the grid is filled again.
void MCADUVRegularGrid::Clear()
{
    m_lists[0].clear();
    m_lists[1].clear();
}
