/*
 * Repairs the joints between the fins of a loop. The direction correctors look at a fin together
 * with its neighbours on both sides and reverse it when its ends fit them better swapped; the 3D
 * variant reuses the same walk and only replaces the measure and the threshold. The connection
 * corrector takes the fins in the direction they have and closes the gap from one fin's last point
 * to the next fin's first, either by moving both points together or by appending points to the
 * first fin. All of them edit the loop in place and report a correction result.
 */
#include "cad/correction/MCADFinCorrectors.h"
#include "cad/correction/MCADCorrectorSupport.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "cad/correction/MCAD2dSweep.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"

namespace {

constexpr double kTiny = 2.220446049250313e-16;

MCADPoint3 XYZOf(const MCADUVLoopPoint& p)
{
    return MCADPoint3(p.m_x, p.m_y, p.m_z);
}

double Length(const MCADUV& d)
{
    return std::hypot(d.x, d.y);
}

double Length(const MCADPoint3& d)
{
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Divides by both lengths without a check, so neither vector may be zero. ConnectFins keeps to
// this by testing all four lengths against a positive root before it calls. The clamp is needed
// because rounding can push the quotient just past 1, where acos gives NaN.
double AngleBetween(const MCADUV& a, const MCADUV& b)
{
    const double c = (a.x * b.x + a.y * b.y) / (Length(a) * Length(b));
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// A zero vector yields 1, the value for going straight on, so a missing direction can't be taken
// for a sharp turn in ConnectFins.
double CosineBetween(const MCADUV& a, const MCADUV& b)
{
    const double lengths = Length(a) * Length(b);
    return lengths > 0.0 ? (a.x * b.x + a.y * b.y) / lengths : 1.0;
}

// The next fin with points after the given one, wrapping to the loop's first fin.
MCADFinList::iterator NextFinWithPoints(MCADLoop& loop, MCADFinList::iterator fin)
{
    MCADFinListIteratorNoEmptyFins it(&loop, fin);
    it.NextCyclic();
    return it.GetNode();
}

} // namespace

// The descriptor is a function-local static, built on the first call. That also builds the base
// class's descriptor first, whatever the order in which source files are initialised.
AClass& MCADLoopCorrectorFinConnections::Class()
{
    static AClass cls(L"Loop Corrector Close Points", 592, int32_t(sizeof(MCADLoopCorrectorFinConnections)),
                      &CreateCorrectorOf<MCADLoopCorrectorFinConnections>, {&MCADLoopCorrector::Class()});
    return cls;
}

AClass& MCADLoopCorrectorFinDirections::Class()
{
    static AClass cls(L"Loop Corrector Fin Directions", 585, int32_t(sizeof(MCADLoopCorrectorFinDirections)),
                      &CreateCorrectorOf<MCADLoopCorrectorFinDirections>, {&MCADLoopCorrector::Class()});
    return cls;
}

// Names the UV corrector as its base, and carries the same text as that class, so the text alone
// does not tell the two apart.
AClass& MCADLoopCorrectorFinDirections3D::Class()
{
    static AClass cls(L"Loop Corrector Fin Directions", 586, int32_t(sizeof(MCADLoopCorrectorFinDirections3D)),
                      &CreateCorrectorOf<MCADLoopCorrectorFinDirections3D>,
                      {&MCADLoopCorrectorFinDirections::Class()});
    return cls;
}

// --- fin connections ---

int32_t MCADLoopCorrectorFinConnections::Correct()
{
    MCADLoop* loop = GetLoop();
    if (!loop)
        return CorrectionNone;
    // Decided once, before any joint changes: points appended while closing earlier joints do not
    // enable merging for later ones.
    const bool tryMerge = loop->HasAtLeastPoints(4);
    int32_t result = CorrectionNone;
    for (auto f = loop->Fins().begin(); f != loop->Fins().end(); ++f) {
        if (!*f || !(*f)->HasPoints())
            continue;
        // After the last fin the walk wraps to the front of the list, so a loop with a single fin
        // is joined to itself and ConnectFins gets the same object twice.
        MCADFinListIteratorNoEmptyFins it(loop, f);
        it.Next();
        const MCADFinList::iterator g = it.IsEnd() ? loop->Fins().begin() : it.GetNode();
        if (!*g)
            continue;
        CombineCorrectionResults(result, ConnectFins(**f, **g, tryMerge));
    }
    return result;
}

bool MCADLoopCorrectorFinConnections::FinsFreeOfIntersections(const MCADFin& fin, const MCADFin& next)
{
    if (!fin.HasPoints() || !next.HasPoints())
        return false;
    MCAD2dSweepAlgorithmNotifierIntersectionCheck check;
    MCAD2dSweepAlgorithm sweep(&check);
    sweep.AddFin(fin);
    // A fin joined to itself must enter the sweep once; added twice, it would lie on its own copy.
    if (&next != &fin)
        sweep.AddFin(next);
    const MCADUVLoopPoint& a = fin.Points().back();
    const MCADUVLoopPoint& b = next.Points().front();
    sweep.AddEdge(new MCAD2dEdge(LoopPointUV(a), LoopPointUV(b), false, false, false, nullptr, -1));
    return sweep.Run();
}

// Closes one joint. It first decides whether the two end points may become one, and otherwise
// picks among three ways to extend f: a nudge for a collapsed three-point fin, a bare jump over
// the seam, or a sampled line. Fins with fewer than two points are left alone, because the
// neighbours of both junction points are read below.
int32_t MCADLoopCorrectorFinConnections::ConnectFins(MCADFin& f, MCADFin& g, bool tryMerge)
{
    MCADUVSurface* surface = GetUVSurface();
    if (!surface)
        return CorrectionFailed;
    if (f.GetPointCount() < 2 || g.GetPointCount() < 2)
        return CorrectionNone;
    // References into the fins' own points: writing to a or b edits the loop. With a single fin
    // both refer to the same list.
    MCADUVLoopPoint& a = f.Points().back();
    MCADUVLoopPoint& b = g.Points().front();
    if (a.SameStrict(b))
        return CorrectionNone;

    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    const double pointTolerance = m_parameters->m_triangulationParameters.GetSegmentation().GetPointTolerance();
    const double tolerance3D = m_parameters->GetDistance3D();
    const double distanceLimit = m_parameters->m_triangulationParameters.GetSegmentation().GetSegmentLength();
    const double finTolerance = m_parameters->m_triangulationParameters.GetChordLength();
    const double uTenth = limits.GetLengthU() / 10.0;
    const double vTenth = limits.GetLengthV() / 10.0;
    const MCADUV aUV = LoopPointUV(a), bUV = LoopPointUV(b);
    const MCADPoint3 a3 = XYZOf(a), b3 = XYZOf(b);
    const MCADUV midUV((aUV.x + bUV.x) / 2.0, (aUV.y + bUV.y) / 2.0);
    const MCADPoint3 mid3((a3.x + b3.x) / 2.0, (a3.y + b3.y) / 2.0, (a3.z + b3.z) / 2.0);
    MCADUV targetUV = midUV;
    MCADPoint3 target3 = mid3;
    const MCADUV before = LoopPointUV(f.Points()[f.Points().size() - 2]);
    const MCADUV after = LoopPointUV(g.Points()[1]);
    // Measured on the original ends. A jump over the period blocks the crossing and sharp-turn
    // tests, since the straight UV step would then run across the domain and not along the real
    // gap.
    const bool periodJump = surface->IsPeriodJump(aUV, bUV, 0.51);
    const double du = bUV.x - aUV.x, dv = bUV.y - aUV.y;
    const double distance3D = Length(b3 - a3);
    const bool sameFin = &f == &g;

    bool merge = false;
    if (tryMerge) {
        constexpr uint32_t kFittedPole = 0x10008;
        if (Length(bUV - aUV) < pointTolerance) {
            merge = true;
        } else if (a.HasPointFlags(MCADUVLoopPoint::kSeamMark | kFittedPole) &&
                   b.HasPointFlags(MCADUVLoopPoint::kSeamMark | kFittedPole) && std::fabs(du) < uTenth &&
                   std::fabs(dv) < vTenth) {
            // The allowed 3D gap grows with the parameters stored in both points but is capped by
            // the segment length. With parameters 0.02 and 0.03 and a 3D tolerance of 0.01 it is
            // 0.07, or less if the segment length is smaller.
            const double s = b.GetParameter() + 2.0 * tolerance3D + std::max(a.GetParameter(), 0.0);
            merge = std::min(s, distanceLimit) > distance3D;
            const double root = std::sqrt(pointTolerance);
            const MCADUV candidates[3] = {midUV, aUV, bUV};
            const MCADPoint3 candidates3[3] = {mid3, a3, b3};
            double best = 0.0;
            int chosen = -1;
            // Tries the midpoint, then a, then b as the common point, and keeps the one that turns
            // the two adjoining segments least. A candidate that would leave an adjoining segment
            // no longer than the root is dropped, and if none remains the merge is off. The
            // comparison is strict, so the midpoint wins a tie.
            for (int c = 0; c < 3; ++c) {
                const MCADUV& p = candidates[c];
                if (!(Length(p - before) > root && Length(aUV - before) > root && Length(after - p) > root &&
                      Length(after - bUV) > root))
                    continue;
                const double cost =
                    std::fabs(AngleBetween(p - before, aUV - before)) + std::fabs(AngleBetween(after - p, after - bUV));
                if (chosen < 0 || cost < best) {
                    best = cost;
                    chosen = c;
                }
            }
            if (chosen < 0) {
                merge = false;
            } else {
                // The choice outlives a refused merge: if a later test turns merging on, the
                // points still go to this candidate and not to the midpoint.
                targetUV = candidates[chosen];
                target3 = candidates3[chosen];
            }
        }
        // A connecting step that crosses one of the fins can't be inserted, so the ends are merged
        // to get rid of it.
        if (!merge && !periodJump)
            merge = !FinsFreeOfIntersections(f, g);
        // For a gap shorter than the chord length, a step that turns by more than 2.356 radians
        // (cosine below about -0.707) against either neighbouring segment would fold back on the
        // loop, so the ends are merged.
        if (!merge && !periodJump && finTolerance > distance3D) {
            const double sharp = std::cos(2.356194490192345);
            merge = CosineBetween(bUV - aUV, aUV - before) < sharp || CosineBetween(after - bUV, bUV - aUV) < sharp;
        }
        // Merging a fin's own ends makes two of its points one. Over a real 3D gap this needs at
        // least four points, so that three distinct ones remain.
        if (merge && sameFin && distance3D > 2.0 * tolerance3D)
            merge = f.GetPointCount() > 3;
    }

    if (merge) {
        b.m_u = targetUV.x;
        b.m_v = targetUV.y;
        b.m_x = target3.x;
        b.m_y = target3.y;
        b.m_z = target3.z;
        // The whole point is copied, flags and parameter included, so the ends agree in more than
        // their coordinates.
        a = b;
    } else if (std::fabs(du) < uTenth && std::fabs(dv) < vTenth && sameFin && f.GetPointCount() == 3 &&
               distance3D > kTiny && Length(bUV - aUV) < kTiny) {
        // Here both ends share one UV position but differ in 3D, so the three points enclose no
        // area. The last one is pushed at right angles to the direction towards the middle point:
        // for d = (2, 4) the push is (1, -0.5), whose product with d is 0. Its length is half of
        // d, or half of the domain-tenth diagonal if that is shorter.
        const MCADUV d = after - aUV;
        // A push along u when the direction has no v part (the perpendicular's slope would
        // divide by zero).
        MCADUV push = std::fabs(d.x) <= kTiny ? MCADUV(1.0, 0.0) : (d.y == 0.0 ? MCADUV(0.0, 1.0) : MCADUV(1.0, -d.x / d.y));
        const double scale = 0.5 * std::min(Length(MCADUV(uTenth, vTenth)), Length(d)) / Length(push);
        MCADUV moved(aUV.x + push.x * scale, aUV.y + push.y * scale);
        limits.MoveIntoDomainBoth(moved);
        a.m_u = moved.x;
        a.m_v = moved.y;
        const MCADUVLoopPoint copy = g.Points().front();
        f.AppendPoint(copy);
    } else if (periodJump) {
        // Only the far point is added, because samples on the straight line would cross the whole
        // domain. The copy is taken first, as b may lie in the very list that grows.
        const MCADUVLoopPoint copy = b;
        f.AppendPoint(copy);
    } else {
        MCADPoint2dDoubleList uv;
        MCADPoint3dDoubleList xyz;
        SampleUVLine(surface, aUV, bUV, m_parameters->m_triangulationParameters.GetSegmentation(), uv, xyz);
        const MCADUVLoopPoint copy = b;
        // The line's own ends are a and b: only its inner samples join them.
        auto q = xyz.begin();
        size_t i = 0;
        // With five samples, those at positions 1 to 3 are added. Writing i + 1 < size keeps the
        // unsigned arithmetic from wrapping when the line gives no samples.
        for (auto p = uv.begin(); p != uv.end(); ++p, ++q, ++i)
            if (i > 0 && i + 1 < uv.size())
                f.AppendPoint(MCADUVLoopPoint(p->x, p->y, q->x, q->y, q->z));
        f.AppendPoint(copy);
    }
    f.Touch();
    g.Touch();
    return CorrectionDone;
}

// --- fin directions ---

double MCADLoopCorrectorFinDirections::Threshold() const
{
    return m_parameters->m_triangulationParameters.GetSegmentation().GetPointTolerance();
}

double MCADLoopCorrectorFinDirections3D::Threshold() const
{
    return m_parameters->m_triangulationParameters.GetChordLength();
}

int32_t MCADLoopCorrectorFinDirections::Correct()
{
    MCADLoop* loop = GetLoop();
    if (!loop || !m_parameters || loop->Fins().size() <= 1 || !loop->HasAtLeastPoints(4))
        return CorrectionNone;
    int32_t result = CorrectionNone;
    // Reversing one fin changes the ends its neighbours were judged by, so passes repeat until
    // nothing changes. The number of fins bounds them, which ends the loop even if two fins keep
    // flipping each other.
    for (size_t pass = 0; pass < loop->Fins().size(); ++pass) {
        bool changed = false;
        for (auto p = loop->Fins().begin(); p != loop->Fins().end(); ++p) {
            if (!*p || !(*p)->HasPoints())
                continue;
            const auto f = NextFinWithPoints(*loop, p);
            const auto n = NextFinWithPoints(*loop, f);
            if (!*f || !*n)
                continue;
            const int32_t r = CheckFinDirection(**p, **f, **n);
            changed = changed || r == CorrectionDone;
            CombineCorrectionResults(result, r);
        }
        if (!changed)
            break;
    }
    return result;
}

namespace {

// The fin is reversed when its ends, swapped, lie nearer its neighbours by more than the
// threshold; an exact joint at either end decides the direction as it is.
template <class Gain>
int32_t CheckFinDirectionBy(MCADFin& p, MCADFin& f, MCADFin& n, double threshold, Gain gain)
{
    if (!p.HasPoints() || !f.HasPoints() || !n.HasPoints())
        return CorrectionNone;
    // Copies, not references, so the values do not depend on the fin that may be reversed below.
    const MCADUVLoopPoint f0 = f.Points().front(), f1 = f.Points().back();
    const MCADUVLoopPoint p1 = p.Points().back(), n0 = n.Points().front();
    if (f1.SameStrict(n0) || f0.SameStrict(p1))
        return CorrectionNone;
    // Sums the gain at both joints. If the present ends lie 5 and 4 from their neighbours and the
    // swapped ends 1 and 2, the gain is 4 + 2 = 6; a gain merely equal to the threshold leaves the
    // fin as it is.
    if (gain(f1, f0, n0) + gain(f0, f1, p1) > threshold) {
        f.Reverse();
        return CorrectionDone;
    }
    return CorrectionNone;
}

} // namespace

int32_t MCADLoopCorrectorFinDirections::CheckFinDirection(MCADFin& p, MCADFin& f, MCADFin& n)
{
    return CheckFinDirectionBy(p, f, n, Threshold(), [this](const auto& a, const auto& b, const auto& c) {
        return DirectionGain(a, b, c);
    });
}

int32_t MCADLoopCorrectorFinDirections3D::CheckFinDirection(MCADFin& p, MCADFin& f, MCADFin& n)
{
    return CheckFinDirectionBy(p, f, n, Threshold(), [this](const auto& a, const auto& b, const auto& c) {
        return DirectionGain3D(a, b, c);
    });
}

// Looks at one joint only and has no threshold: the fin turns when its start is strictly nearer to
// g's start than its end is, and a tie keeps the direction.
int32_t MCADLoopCorrectorFinDirections::OrientFinTowardsNext(MCADFin& f, MCADFin& g)
{
    if (!f.HasPoints() || !g.HasPoints() || f.Points().back().SameStrict(g.Points().front()))
        return CorrectionNone;
    const MCADUV g0 = LoopPointUV(g.Points().front());
    if (Length(LoopPointUV(f.Points().back()) - g0) > Length(LoopPointUV(f.Points().front()) - g0)) {
        f.Reverse();
        return CorrectionDone;
    }
    return CorrectionNone;
}

double MCADLoopCorrectorFinDirections::DirectionGain(const MCADUVLoopPoint& aPoint, const MCADUVLoopPoint& bPoint,
                                                     const MCADUVLoopPoint& pPoint)
{
    MCADUVSurface* surface = GetUVSurface();
    const MCADUV a = LoopPointUV(aPoint), b = LoopPointUV(bPoint), p = LoopPointUV(pPoint);
    double dA = Length(a - p);
    double dB = Length(b - p);
    if (!surface)
        return dA - dB;
    if (surface->IsPeriodJump(p, a, 0.51))
        dA = std::min(dA, Length(p - surface->NearestPeriodicImage(a, p)));
    // The image of b is trusted less readily than that of a: it counts only if half the period
    // plus its distance is still below dA. With a period of 10 and an image at distance 1, dA must
    // exceed 6. The axis is the one along which the image was shifted most.
    if (surface->IsPeriodJump(p, b, 0.51)) {
        const MCADUV image = surface->NearestPeriodicImage(b, p);
        const double dImage = Length(p - image);
        const int axis = std::fabs(image.y - b.y) < std::fabs(image.x - b.x) ? 0 : 1;
        const double c = surface->GetUVLimits().GetLength(axis);
        if (dB > dImage && c / 2.0 + dImage < dA)
            dB = dImage;
    }
    return dA - dB;
}

double MCADLoopCorrectorFinDirections3D::DirectionGain3D(const MCADUVLoopPoint& a, const MCADUVLoopPoint& b,
                                                         const MCADUVLoopPoint& p)
{
    return Length(XYZOf(a) - XYZOf(p)) - Length(XYZOf(b) - XYZOf(p));
}
