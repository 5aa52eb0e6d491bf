/*
 * Derives boxes, signed area and orientation of loops from the UV positions of their points.
 * Orientation is normally the sign of the area, but a loop that jumps across the seam of a closed
 * surface has no usable area, so its turns and steps on the border are counted instead. The
 * largest loop is chosen by its box, not by its own area.
 */
#include "cad/loops/MCADLoopMeasures.h"

#include <cmath>

#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoopSegmentIterator.h"
#include "cad/surfaces/MCADSurface.h"

namespace {
constexpr double kMeasureZero = 2.220446049250313e-16;

const MCADUVSurface* LoopUVSurface(const MCADLoop* loop)
{
    // A null result, also for a surface that isn't a UV surface, makes the orientation unknown.
    if (!loop || !loop->GetFace())
        return nullptr;
    return dynamic_cast<const MCADUVSurface*>(loop->GetFace()->GetSurface());
}

// Right turns and border steps of a loop that crosses a seam: its orientation there.
LoopOrientation SeamLoopOrientation(const MCADLoop* loop, const MCADUVSurfaceLimits& limits)
{
    int count = 0;
    for (MCADLoopSegmentIteratorConst s(loop, false); !s.IsAtEnd(); s.Next()) {
        MCADLoopPointIteratorConst m = s.Start();
        MCADLoopPointIteratorConst o = m;
        o.PreviousCyclic(false);
        // Ends the walk back when it comes round to its starting point, as it would with seam
        // marks on all points.
        const MCADLoopPointIteratorConst guard = m;
        // Segments with seam marks at both ends are passed over, so that the incoming direction
        // isn't taken from a jump.
        while (!o.IsEnd() && o->HasPointFlags(MCADUVLoopPoint::kSeamMark) &&
               m->HasPointFlags(MCADUVLoopPoint::kSeamMark)) {
            m = o;
            o.PreviousCyclic(false);
            if (o == guard)
                break;
        }
        if (o.IsEnd())
            continue;
        const int c = limits.GetBorderPosition(MCADUV(m->m_u, m->m_v), 1e-10);
        if (c == 8)
            continue;
        const double du1 = m->m_u - o->m_u, dv1 = m->m_v - o->m_v;
        const double du2 = s.End()->m_u - m->m_u, dv2 = s.End()->m_v - m->m_v;
        // Negative for a right turn with U right and V up: (1, 0) followed by (0, -1) gives -1.
        const double cross = du1 * dv2 - dv1 * du2;
        if (std::fabs(cross) > 1e-5) {
            if (cross < 0.0)
                ++count;
            continue;
        }
        // Reached on nearly straight points. Sides 0 to 3 each count one direction of the incoming
        // step; a corner number takes part in two tests, 4 for instance in those of sides 0 and 2.
        if ((c == 0 || c == 4 || c == 7) && dv1 < 0.0)
            ++count;
        if ((c == 2 || c == 4 || c == 5) && du1 > 0.0)
            ++count;
        if ((c == 1 || c == 5 || c == 6) && dv1 > 0.0)
            ++count;
        if ((c == 3 || c == 6 || c == 7) && du1 < 0.0)
            ++count;
    }
    // One hit is enough for positive. A loop with nothing counted is negative, not unknown.
    return count == 0 ? LoopOrientationNegative : LoopOrientationPositive;
}
} // namespace

bool GetLoopBounds(const MCADLoop* loop, MCADUVRectangle& rectangle)
{
    rectangle.ResetInverted();
    if (!loop)
        return true;
    for (MCADLoopPointIteratorConst p(loop); !p.IsEnd(); p.Advance())
        rectangle.Extend(MCADUV(p->m_u, p->m_v));
    return true;
}

bool GetLoopListBounds(const MCADLoopList& list, MCADUVRectangle& rectangle)
{
    rectangle.ResetInverted();
    MCADUVRectangle bounds;
    for (const AHandle<MCADLoop>& loop : list) {
        GetLoopBounds(loop.Get(), bounds);
        rectangle.Unite(bounds);
    }
    return true;
}

double GetLoopArea(const MCADLoop* loop)
{
    if (!loop)
        return 0.0;
    double area = 0.0;
    // For the clockwise unit square (0,0), (0,1), (1,1), (1,0) just the top edge adds: (1 + 1) * 1
    // / 2 = 1.
    for (MCADLoopSegmentIteratorConst s(loop, false); !s.IsAtEnd(); s.Next())
        area += (s.Start()->m_v + s.End()->m_v) * (s.End()->m_u - s.Start()->m_u) * 0.5;
    return area;
}

LoopOrientation GetLoopOrientation(const MCADLoop* loop)
{
    const MCADUVSurface* surface = LoopUVSurface(loop);
    if (!surface)
        return LoopOrientationUnknown;
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    if (limits.IsClosedAny()) {
        // The first jump decides; a loop without one goes on to the area test even on a closed
        // surface.
        for (MCADLoopSegmentIteratorConst s(loop, false); !s.IsAtEnd(); s.Next()) {
            if (surface->IsPeriodJump(MCADUV(s.Start()->m_u, s.Start()->m_v), MCADUV(s.End()->m_u, s.End()->m_v),
                                      0.51))
                return SeamLoopOrientation(loop, MCADUVSurfaceLimits(limits));
        }
    }
    const double a = GetLoopArea(loop);
    if (std::fabs(a) < kMeasureZero)
        return LoopOrientationUnknown;
    return a > 0.0 ? LoopOrientationPositive : LoopOrientationNegative;
}

int FindLargestLoop(std::vector<MCADUVRectangle>& rectangles, std::vector<AHandle<MCADLoop>>& loops,
                    const MCADLoopList& list)
{
    // Sized to the list so that indices agree with list positions; a null or empty loop keeps a
    // default rectangle.
    rectangles.assign(list.size(), MCADUVRectangle());
    loops.assign(list.size(), AHandle<MCADLoop>());
    int winner = 0;
    double largest = 0.0;
    int i = 0;
    for (const AHandle<MCADLoop>& loop : list) {
        loops[size_t(i)] = loop;
        if (loop && loop->HasPoints()) {
            GetLoopBounds(loop.Get(), rectangles[size_t(i)]);
            const double area = rectangles[size_t(i)].Length(0) * rectangles[size_t(i)].Length(1);
            // Being strict, the first of equal boxes wins. An empty list also returns 0, so the
            // caller must know that there is a loop.
            if (area > largest) {
                largest = area;
                winner = i;
            }
        }
        ++i;
    }
    return winner;
}
