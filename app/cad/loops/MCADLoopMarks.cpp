/*
 * Puts flags on the outer loop's points in passes over groups of coinciding points, so that the
 * copies at a fin junction or at the loop's closure agree. MarkBorderPoints gives each group its
 * border side and pole mark, then looks at triples of neighbours to set run marks; the second pass
 * reads the marks of the first and must follow it. Where border runs don't count, MarkSeamRuns
 * compares the stretches lying on the two sides of the closed direction. The groups hold raw
 * pointers into the fins' point vectors, so no point may be added or removed while they are in
 * use.
 */
#include "cad/loops/MCADLoopMarks.h"

#include <cmath>
#include <vector>

#include "cad/core/MCADParameterList.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"

namespace {

// The loop's points in order, coinciding successive points (and the closing point that
// repeats the first) as one entry.
class LoopMarkPoints {
public:
    explicit LoopMarkPoints(MCADLoop& loop)
    {
        // Raw steps, since Advance would skip the copies at fin junctions and leave them unmarked.
        for (MCADLoopPointIterator it(&loop); !it.IsEnd(); it.AdvanceRaw()) {
            MCADUVLoopPoint* p = &*it;
            if (m_groups.empty() || !m_groups.back().front()->SamePosition(*p))
                m_groups.emplace_back();
            m_groups.back().push_back(p);
        }
        // Stored points A B C A first give four groups; the last joins the first, leaving A, B, C.
        // A single group must not be merged with itself, hence the size test.
        if (m_groups.size() > 1 && m_groups.back().front()->SamePosition(*m_groups.front().front())) {
            m_groups.front().insert(m_groups.front().end(), m_groups.back().begin(), m_groups.back().end());
            m_groups.pop_back();
        }
    }
    size_t Size() const { return m_groups.size(); }
    size_t Next(size_t i) const { return (i + 1) % m_groups.size(); }
    // Adding the size before subtracting keeps the unsigned index from wrapping: 0 of 4 gives 3.
    // The loop must have points.
    size_t Previous(size_t i) const { return (i + m_groups.size() - 1) % m_groups.size(); }
    const MCADUVLoopPoint& At(size_t i) const { return *m_groups[i].front(); }
    MCADUV UV(size_t i) const { return {At(i).m_u, At(i).m_v}; }
    bool Has(size_t i, uint32_t mark) const { return At(i).HasPointFlags(mark); }
    void Set(size_t i, uint32_t mark, bool on)
    {
        for (MCADUVLoopPoint* p : m_groups[i])
            if (p->HasPointFlags(mark) != on)
                p->SetPointFlags(mark, on);
    }
    void SetBorderPosition(size_t i, int position)
    {
        for (MCADUVLoopPoint* p : m_groups[i])
            p->SetBorderPosition(position);
    }

private:
    std::vector<std::vector<MCADUVLoopPoint*>> m_groups;
};

bool SharesBorderSide(const MCADUVLoopPoint& a, const MCADUVLoopPoint& b)
{
    return (a.GetPointFlags() & b.GetPointFlags() & MCADUVLoopPoint::kBorderBits) != 0;
}

} // namespace

bool MarkBorderPoints(MCADLoopList& loops, MCADUVSurface* surface, const MCADUVSurfaceLimits& field,
                      const MCADTriangulationParameters& parameters)
{
    // The emptiness test comes first because GetCommonCurveKind needs at least one loop.
    bool checkRuns = (!loops.empty() && loops.GetCommonCurveKind() == 1) || parameters.GetBorderSegmentMode() != 2;
    if (std::fabs(parameters.GetChordDivisor() - 1.0) > std::ldexp(1.0, -52))
        checkRuns = false;
    MCADLoop* outer = loops.GetOuterLoop();
    if (!outer)
        return true;
    const double tol = parameters.GetSegmentation().GetPointTolerance();
    const MCADUVSurfacePoles poles(surface);
    const bool havePoles = surface && (poles.HasPoleAtLower(0) || poles.HasPoleAtUpper(0) || poles.HasPoleAtLower(1) ||
                                       poles.HasPoleAtUpper(1));
    LoopMarkPoints points(*outer);
    const size_t n = points.Size();
    for (size_t i = 0; i < n; ++i) {
        // Position 8 means on no border side within the tolerance. The remaining flags of such a
        // point are left as they are.
        const int c = field.GetBorderPosition(points.UV(i), tol);
        if (c == 8) {
            points.Set(i, MCADUVLoopPoint::kBorderMark, false);
            points.Set(i, MCADUVLoopPoint::kPoleMark, false);
            continue;
        }
        points.Set(i, MCADUVLoopPoint::kBorderMark, true);
        points.SetBorderPosition(i, c);
        // The pole test is 100 times wider than the border test, but is reached just by points
        // already on the border.
        if (havePoles && poles.FindPoleSide(points.UV(i), 100 * tol) != MCADUVSurfacePoles::kNoSide)
            points.Set(i, MCADUVLoopPoint::kPoleMark, true);
    }
    // With fewer than three distinct points, the previous and the next point would be the same
    // one.
    for (size_t p = 0; n >= 3 && p < n; ++p) {
        const size_t r = points.Next(p);
        size_t m = p, o = points.Previous(p);
        // Back over segments that jump the seam; at most once round the loop.
        for (size_t steps = 0;
             steps < n && points.Has(o, MCADUVLoopPoint::kSeamMark) && points.Has(m, MCADUVLoopPoint::kSeamMark);
             ++steps) {
            // With seam marks on points 2 and 3, p = 3 moves m to 2 and o to 1 while r stays 4, so
            // the triple tested is 1, 2, 4 and the mark goes to point 2.
            m = o;
            o = points.Previous(o);
        }
        // A run along poles is marked even when checkRuns is false.
        const bool onPoles = points.Has(o, MCADUVLoopPoint::kPoleMark) && points.Has(m, MCADUVLoopPoint::kPoleMark) &&
                             points.Has(r, MCADUVLoopPoint::kPoleMark);
        const bool onBorder = checkRuns && points.Has(o, MCADUVLoopPoint::kBorderMark) &&
                              points.Has(m, MCADUVLoopPoint::kBorderMark) &&
                              points.Has(r, MCADUVLoopPoint::kBorderMark);
        if ((onPoles || onBorder) && SharesBorderSide(points.At(o), points.At(m)) &&
            SharesBorderSide(points.At(m), points.At(r)))
            points.Set(m, MCADUVLoopPoint::kRunMark, true);
    }
    if (!checkRuns)
        MarkSeamRuns(loops, surface, field, parameters);
    return true;
}

bool MarkSeamRuns(MCADLoopList& loops, const MCADUVSurface* surface, const MCADUVSurfaceLimits& field,
                  const MCADTriangulationParameters& parameters)
{
    MCADLoop* outer = loops.GetOuterLoop();
    if (!outer || !surface)
        return true;
    const int a = surface->GetUVLimits().GetClosedAxis();
    if (a != 0 && a != 1)
        return true;
    // The lower side of the closed direction has border position 0 for U and 2 for V.
    const int lowerSide = a == 0 ? 0 : 2;
    const double tol = parameters.GetSegmentation().GetPointTolerance();
    LoopMarkPoints points(*outer);
    const size_t n = points.Size();
    if (n < 2)
        return true;
    // The coordinate along the seam, that is, the one in the direction that isn't closed.
    const auto other = [&](size_t i) { return a == 0 ? points.At(i).m_v : points.At(i).m_u; };
    // Segments by their start point's index, per seam side.
    std::vector<size_t> sides[2];
    for (size_t i = 0; i < n; ++i) {
        const int s = field.GetAxisBorderPosition(a, points.UV(i), tol);
        // Both ends must have the same position. The test for 8 is needed because two points off
        // the border would match as well.
        if (s != 8 && s == field.GetAxisBorderPosition(a, points.UV(points.Next(i)), tol))
            sides[s == lowerSide ? 0 : 1].push_back(i);
    }
    MCADDomainLimitsList covered[2];
    for (int s = 0; s < 2; ++s) {
        bool open = false;
        double from = 0, to = 0;
        const auto close = [&] {
            // A stretch without length covers nothing and is dropped. The ends are sorted because
            // the loop may run either way along the seam.
            if (open && from != to) {
                MCADDomainLimits interval;
                interval.SetRange(std::fmin(from, to), std::fmax(from, to), false);
                covered[s].push_back(interval);
            }
        };
        for (size_t k = 0; k < sides[s].size(); ++k) {
            const size_t start = sides[s][k];
            // Adjoining segments grow one stretch: 0 to 2 followed by 2 to 5 becomes 0 to 5. A
            // stretch passing through index 0 stays split in two.
            if (open && k > 0 && points.Next(sides[s][k - 1]) == start) {
                to = other(points.Next(start));
                continue;
            }
            close();
            open = true;
            from = other(start);
            to = other(points.Next(start));
        }
        // The last stretch has no successor to close it.
        close();
    }
    // Points of one side are tested against the intervals of the other: with 0 to 5 covered on the
    // lower side, an upper point at 3 gets the mark.
    for (int s = 0; s < 2; ++s)
        for (const size_t start : sides[s])
            for (const size_t i : {start, points.Next(start)})
                for (const MCADDomainLimits& interval : covered[1 - s])
                    if (interval.Contains(other(i))) {
                        points.Set(i, MCADUVLoopPoint::kSeamPairMark, true);
                        break;
                    }
    // Needs the pair marks complete. The middle of three marked neighbours gets the run mark, so
    // the ends of a covered stretch get none here.
    for (size_t i = 0; i < n; ++i) {
        const size_t end = points.Next(i), next = points.Next(end);
        if (points.Has(i, MCADUVLoopPoint::kSeamPairMark) && points.Has(end, MCADUVLoopPoint::kSeamPairMark) &&
            points.Has(next, MCADUVLoopPoint::kSeamPairMark))
            points.Set(end, MCADUVLoopPoint::kRunMark, true);
    }
    return true;
}
