/*
 * Cuts diamond or rectangular holes into the height profiles of a surface's walls.
 * PerforateSurface sets marked spans aside, lets each plane with an enabled parameter block start
 * a cut along its chain, then merges the pieces and brings the parked spans back. Diamonds are
 * laid out once for the chain and cut plane by plane as pairs of sloped edges; rectangles are cut
 * by splitting the profiles into height bands and taking stretches out of them row by row. Both
 * carry hole positions from plane to plane by subtracting the length just passed.
 */
#include "support/walls/Perforation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/profile/ProfileClipping.h"
#include "support/profile/ProfileFinishing.h"
#include "support/walls/HatchGrid.h"

namespace {

double Units()
{
    return std::trunc(StdBase::MInternalUnits::Get());
}

// One half hole: straight lower and upper edges over [x0, x1], in positions along the plane.
struct HalfHole {
    double x0, x1;
    double lower0, lower1, upper0, upper1;
};

// The half clipped to [lo, hi] and turned into plane fractions; false when nothing is left.
bool ClipHalf(HalfHole h, double lo, double hi, double length, PlaneSegment& lower, PlaneSegment& upper)
{
    // lo and hi bound the whole chain, not this plane, so the fractions can fall below 0 or above
    // 1 where a hole hangs over a joint. A stretch that is not empty also implies x0 < x1, which
    // keeps the division below valid.
    const double a = std::max(h.x0, lo), b = std::min(h.x1, hi);
    if (!(a < b))
        return false;
    // Clipping keeps the slope: a lower edge from 0 to 2 over [10, 14], clipped at 12, starts at 0
    // + 2 / 4 * 2 = 1.
    auto at = [&](double x, double z0, double z1) { return z0 + (x - h.x0) / (h.x1 - h.x0) * (z1 - z0); };
    lower = PlaneSegment{};
    upper = PlaneSegment{};
    lower.x1 = upper.x1 = float(a / length);
    lower.x2 = upper.x2 = float(b / length);
    // Positions that differ as doubles can become the same float fraction; such an empty piece is
    // dropped too.
    if (!(lower.x1 < lower.x2))
        return false;
    lower.z1 = float(at(a, h.lower0, h.lower1));
    lower.z2 = float(at(b, h.lower0, h.lower1));
    upper.z1 = float(at(a, h.upper0, h.upper1));
    upper.z2 = float(at(b, h.upper0, h.upper1));
    return true;
}

} // namespace

// A plane whose type has no case starts no holes of its own, but is still cut when it stands in
// the chain of a plane that has a block. The On switch is not looked at here; PerforateSurface
// tests it.
const SupportPerforationParameters* PerforationBlockFor(const MSupportSurface& surface, const SupportPlane& plane)
{
    const SupportBlockParameters& block = surface.parameters.block;
    switch (plane.type) {
    case 1:
        return block.UnperforatedBorder ? nullptr : &block.perforation;
    case 3:
    case 4:
        return (plane.flags & PLANE_ALLOW_PERFORATION) ? nullptr : &block.perforation;
    case 5: case 7: case 10: case 11:
        return &surface.LineParameters().perforation;
    default:
        return nullptr;
    }
}

// Positions run along the chain from the start of head. The early returns skip the assignment of
// valid at the end, so a caller has to test it before using the other values.
DiamondLayout LayOutDiamonds(const MSupportSurface& surface, const SupportPlane& head,
                             const SupportPerforationParameters& block)
{
    DiamondLayout d;
    const SupportBlockParameters& b = surface.parameters.block;
    double t = block.diamond.BeamThickness;
    const double v = block.diamond.BeamHeight;
    const double angle = double(block.diamond.Angle) * std::acos(-1.0) / 180.0;
    switch (head.type) {
    case 1:
        d.length = ChainLength(head);
        d.pitch = b.XHatching;
        d.closed = ChainClosed(head);
        // An open chain keeps one beam thickness solid at each end; a closed one has no ends to
        // keep.
        d.lo = d.closed ? 0.0 : t;
        d.hi = d.closed ? d.length : d.length - t;
        d.firstColumn = 0.0;
        break;
    case 3:
    case 4:
        d.length = head.length;
        d.pitch = head.type == 3 ? b.YHatching : b.XHatching;
        d.lo = t;
        d.hi = d.length - t;
        // Starting one pitch before the first crossing line lets the column that ends on that line
        // be cut as well.
        d.firstColumn = HatchCrossingOffset(head) - d.pitch;
        break;
    case 5: case 7: case 10: {
        d.length = ChainLength(head);
        d.pitch = surface.LineParameters().Interval;
        d.closed = ChainClosed(head);
        // A pitch that is not positive places nothing.
        if (!(d.pitch > 0))
            return d;
        if (d.closed) {
            d.lo = 0.0;
            d.hi = d.length;
            d.columns = int32_t(std::trunc(d.length / d.pitch)) + 1;
            d.pitch = d.length / d.columns;
            d.firstColumn = d.pitch / 2;
        } else {
            // The remainder is split between both ends, and a column is given up when the margin
            // would be under a tenth of the pitch: length 100 and pitch 33 give 3 columns with
            // margin 0.5, so 2 columns with margin 17 are taken.
            int32_t n = int32_t(std::trunc(d.length / d.pitch));
            double m = (d.length - n * d.pitch) / 2;
            if (m < 0.1 * d.pitch && n >= 1) {
                --n;
                m = (d.length - n * d.pitch) / 2;
            }
            d.columns = n;
            d.margin = m;
            d.firstColumn = m - d.pitch;
            d.lo = t;
            d.hi = d.length - t;
        }
        break;
    }
    default:
        return d;
    }
    if (!(d.pitch > 0) || !(d.length > 0))
        return d;
    const double minimum = Units() * 0.1;
    // A beam that leaves less than the minimum hole width is thinned until that width remains; lo
    // and hi keep the thickness from the parameters.
    double w = d.pitch - t;
    if (w < minimum) {
        w = minimum;
        t = d.pitch - minimum;
    }
    d.beam = t;
    d.width = w;
    // The slanted edges span w * tan(angle) in height and v is what remains at the tips: w 8, 45
    // degrees and v 1 give 9.
    d.holeHeight = w * std::tan(angle) + v;
    // Rows half this pitch apart are also shifted by half a column. The value leaves a vertical
    // gap of t / cos(angle) between their slanted edges, which is t measured square to the beam.
    d.verticalPitch = d.holeHeight + v + 2 * t / std::cos(angle) - t * std::tan(angle);
    if (d.closed) {
        // The columns shrink until a whole number closes the loop: a type 1 loop of length 100
        // with pitch 30 gets 4 columns and f = 100 / 120, so a pitch of 25. The hole height is not
        // scaled, so the edges become a little steeper.
        const int32_t n = int32_t(std::trunc(d.length / d.pitch + 1));
        const double f = d.length / (n * d.pitch);
        d.pitch *= f;
        d.width *= f;
        d.columns = n;
    } else if (head.type == 1 || head.type == 3 || head.type == 4) {
        d.columns = int32_t(std::floor((d.hi - d.lo) / d.pitch));
    }
    // Angles of 90 degrees and more, or beams that eat the pitch, leave no lattice.
    d.valid = block.diamond.Angle < 90.0f && std::isfinite(d.holeHeight) && std::isfinite(d.verticalPitch) && d.verticalPitch > 0 && d.holeHeight > 0;
    return d;
}

namespace {

// Below a step of the wall's foot the wall stays solid for one beam beside the step: such
// columns are parked as windows until the pass ends.
void ProtectProfileSteps(SupportPlane& head, double beam)
{
    // A stretch in chain positions that is kept solid up to height z. All stretches are collected
    // before the first is applied, so the walk over the spans sees the profiles unchanged.
    struct Column {
        double from, to;
        float z;
    };
    std::vector<Column> columns;
    const double step = Units();
    ChainSpanIterator prev = ChainBegin(head);
    while (prev.span) {
        ChainSpanIterator next;
        Advance(prev, next);
        if (!next.span)
            break;
        const double e = prev.offset + double(prev.span->x2) * prev.plane->length;
        const double s = next.offset + double(next.span->x1) * next.plane->length;
        // The lower side of a step is protected up to the higher foot. A foot dropping from 50 to
        // 20 at position 400, with beam 30 and a step limit below 30, gives the column 400 to 430
        // with z 50; a rise gives the mirrored column before the step.
        if (!next.contiguous || next.span->lower1 < prev.span->lower2 - step)
            columns.push_back({e, e + beam, prev.span->lower2});
        if ((!next.contiguous && e < s) || (next.contiguous && next.span->lower1 > prev.span->lower2 + step))
            columns.push_back({s - beam, s, next.span->lower1});
        prev = next;
    }
    if (columns.empty())
        return;
    const SupportPlane* last = ChainLast(head);
    double offset = 0;
    for (SupportPlane* plane = &head; plane; plane = plane == last ? nullptr : plane->next) {
        const double l = plane->length;
        if (l > 0)
            for (const Column& c : columns) {
                // A column over a joint is shared out: 95 to 105 across planes of length 100 and
                // 50 covers 0.95 to 1 of the first and 0 to 0.1 of the second.
                const double a = std::max((c.from - offset) / l, 0.0), b = std::min((c.to - offset) / l, 1.0);
                if (!(a < b))
                    continue;
                PlaneSegment segment;
                segment.kind = 0x24;
                segment.x1 = float(a);
                segment.x2 = float(b);
                segment.z1 = segment.z2 = c.z;
                ApplySegment(segment, plane->profile, *plane);
                // Parked at once, so that the diamond cuts do not reach these stretches;
                // PerforateSurface restores them after the cuts.
                ParkWindowSpans(*plane);
            }
        offset += l;
    }
}

} // namespace

void PerforateChainDiamond(MSupportSurface& surface, SupportPlane& head, const SupportPerforationParameters& block)
{
    const DiamondLayout d = LayOutDiamonds(surface, head, block);
    if (!d.valid)
        return;
    // Done before the first hole is cut, because holes that open at the foot change the lower
    // edges the steps are read from.
    ProtectProfileSteps(head, block.diamond.BeamThickness);
    const double platform = surface.owner ? surface.owner->platformHeight : MSupport::kDefaultPlatformHeight;
    const double ztop = double(surface.box.zmax) + Units() * 0.1;
    const double g = d.pitch, w = d.width, H = d.holeHeight, V = d.verticalPitch, v = block.diamond.BeamHeight;
    double h = d.firstColumn, lo = d.lo, hi = d.hi;
    std::vector<PlaneSegment> edges;
    std::vector<ProfileWindow> windows;
    const SupportPlane* last = ChainLast(head);
    for (SupportPlane* plane = &head; plane; plane = plane == last ? nullptr : plane->next) {
        const double l = plane->length;
        // A plane without length moves neither h nor lo and hi, and skipping it avoids the
        // division by its length in ClipHalf.
        if (l == 0) {
            continue;
        }
        edges.clear();
        auto add = [&](double centre, double top, bool right) {
            const double tip = right ? centre + w / 2 : centre - w / 2;
            const double mid = top - H / 2;
            // Each half is H high at the centre and v high at the tip: H 9, v 1 and top 20 give 11
            // to 20 at the centre and 15 to 16 at the tip.
            HalfHole half = right ? HalfHole{centre, tip, top - H, mid - v / 2, top, mid + v / 2}
                                  : HalfHole{tip, centre, mid - v / 2, top - H, mid + v / 2, top};
            PlaneSegment lower, upper;
            if (ClipHalf(half, lo, hi, l, lower, upper)) {
                edges.push_back(lower);
                edges.push_back(upper);
            }
        };
        double c = h;
        // One column covers c to c + g: the inner halves of the holes centred on its two sides,
        // and whole holes in its middle in rows offset by V / 2. The first row has its top at the
        // platform, and rows follow until a hole's bottom reaches ztop.
        for (; c <= l; c += g) {
            for (double top = platform; top - H < ztop; top += V) {
                add(c, top, true);
                add(c + g, top, false);
            }
            for (double top = platform + V / 2; top - H < ztop; top += V) {
                add(c + g / 2, top, true);
                add(c + g / 2, top, false);
            }
        }
        windows.clear();
        // The windows point into edges, so they are built only after the last push_back, which
        // could have moved the elements.
        for (size_t i = 0; i + 1 < edges.size(); i += 2)
            windows.push_back(ProfileWindow{edges[i].x1, edges[i].x2, &edges[i], &edges[i + 1]});
        CutWindows(windows, plane->profile, *plane);
        // Steps back to the last column begun on this plane, as it may hang over the joint: with l
        // 100, g 30 and h 0 the loop stops at 120, and the next plane starts at 120 - 30 - 100 =
        // -10.
        h = c - g - l;
        lo -= l;
        hi -= l;
    }
}

namespace {

// An indexed list lets HoleFitsBand look ahead into later planes. It holds the chain once and does
// not continue at its start.
std::vector<SupportPlane*> ChainOf(SupportPlane& head)
{
    std::vector<SupportPlane*> out;
    const SupportPlane* last = ChainLast(head);
    for (SupportPlane* p = &head; p; p = p == last ? nullptr : p->next)
        out.push_back(p);
    return out;
}

// Positions along a plane come from float fractions: ends within this of each other meet.
constexpr double kJoin = 0.01;

bool IsBandSpan(const ProfileSpan& s, float z0, float z1)
{
    // The comparison is exact, so the row heights must be the very floats that CutIntoBands wrote.
    // Sloped pieces and pieces cut short by the wall's top or foot do not match and stay solid.
    return s.lower1 == z0 && s.lower2 == z0 && s.upper1 == z1 && s.upper2 == z1;
}

// Level spans of one band that join are one span; spans of no height go.
void MergeFlatBandSpans(SupportPlane& plane)
{
    // prev stays on the joined span after a merge, so a run of several pieces ends as one.
    // Joinable neighbours are adjacent because CutIntoBands orders each band by x1.
    ProfileSpan* prev = nullptr;
    for (ProfileSpan* s = plane.profile.First(); s;) {
        if (s->upper1 == s->lower1 && s->upper2 == s->lower2) {
            s = RemoveSpan(plane.profile, s, true);
            continue;
        }
        if (prev && s->lower1 == s->lower2 && s->upper1 == s->upper2 && prev->lower1 == prev->lower2 &&
            prev->upper1 == prev->upper2 && prev->lower2 == s->lower1 && prev->upper2 == s->upper1 && prev->x2 == s->x1) {
            prev->x2 = s->x2;
            s = RemoveSpan(plane.profile, s, true);
            continue;
        }
        prev = s;
        s = plane.profile.Next(s);
    }
}

// The band runs on without a gap from the span up to position e (in the span's plane).
bool HoleFitsBand(const std::vector<SupportPlane*>& chain, size_t planeIndex, ProfileSpan* span, double e, float z0,
                  float z1)
{
    const SupportPlane* plane = chain[planeIndex];
    double end = double(span->x2) * plane->length;
    float x2 = span->x2;
    for (ProfileSpan* n = plane->profile.Next(span);; n = plane->profile.Next(n)) {
        if (end >= e)
            return true;
        if (!n) {
            // With no span left in this plane, the band must reach the plane's end and another
            // plane must follow. Past the last plane the answer is false, also for a closed chain,
            // so no hole is laid over its seam.
            if (std::fabs(double(1.0f - x2) * plane->length) > kJoin || ++planeIndex >= chain.size())
                return false;
            // From here e counts from the start of the next plane, and a gap is measured from its
            // fraction 0.
            e -= plane->length;
            plane = chain[planeIndex];
            n = plane->profile.First();
            x2 = 0.0f;
            while (n && !IsBandSpan(*n, z0, z1))
                n = plane->profile.Next(n);
            if (!n)
                return false;
        }
        if (!IsBandSpan(*n, z0, z1)) {
            if (n->lower1 >= z1 && n->lower2 >= z1)
                return false;
            continue;
        }
        if (std::fabs(double(n->x1 - x2) * plane->length) > kJoin)
            return false;
        x2 = n->x2;
        end = double(n->x2) * plane->length;
    }
}

// Cuts one row; `from` holds, per plane, the first span not below the band (spans are
// grouped by band, lowest first) and is moved on to the first span above it.
void CutRectangularHoleRow(MSupportSurface& surface, const std::vector<SupportPlane*>& chain,
                           std::vector<ProfileSpan*>& from, double W, float z0, float z1)
{
    const SupportPlane& head = *chain.front();
    const SupportBlockParameters& b = surface.parameters.block;
    double s, e, p;
    if (head.type == 3 || head.type == 4) {
        const int64_t x = head.type == 4 ? head.startX : head.startY;
        const int64_t period = head.type == 4 ? b.XHatching : b.YHatching;
        const int64_t shift = head.type == 4 ? b.XShift : b.YShift;
        if (period <= 0)
            return;
        // The hole is centred between two crossing lines: start 12, period 10 and shift 3 put
        // lines at 1 and 11 along the plane and the centre at 6, so width 4 gives a hole from 4 to
        // 8.
        const double c = double(NextGridPosition(x, period, shift) - x) + double(period) / 2;
        s = c - W / 2;
        e = c + W / 2;
        p = double(period);
    } else {
        // Elsewhere the holes and the webs between them are both W wide: W 5 gives holes at 10 to
        // 15, 20 to 25 and so on.
        s = 2 * W;
        e = 3 * W;
        p = 2 * W;
    }
    // True while the current hole has been opened in an earlier span and not yet closed; it
    // carries over from one plane to the next.
    bool continuing = false;
    auto moveOn = [&] {
        s += p;
        e += p;
        continuing = false;
    };
    for (size_t k = 0; k < chain.size(); ++k) {
        SupportPlane& plane = *chain[k];
        const double l = plane.length;
        ProfileSpan* span = from[k];
        // Each pass goes on to another span or moves the hole by p, which is positive, so the loop
        // ends. The first span above the row finishes the plane, since spans are grouped by band.
        while (span) {
            if (span->upper1 <= z0 && span->upper2 <= z0) {
                span = plane.profile.Next(span);
                from[k] = span;
                continue;
            }
            if (span->lower1 >= z1 && span->lower2 >= z1)
                break;
            if (!IsBandSpan(*span, z0, z1)) {
                span = plane.profile.Next(span);
                continue;
            }
            const double a = double(span->x1) * l, bEnd = double(span->x2) * l;
            const bool startsAtHole = std::fabs(a - s) <= kJoin;
            if (a >= e - kJoin) {
                moveOn();
            } else if (bEnd <= s + kJoin) {
                span = plane.profile.Next(span);
            } else if (a <= s + kJoin && e < bEnd - kJoin) {
                // The hole ends within the span, which is split: 0 to 100 with a hole from 20 to
                // 30 leaves 0 to 20 and a new span 30 to 100, where the search goes on. A hole at
                // the span's start only shortens it.
                if (startsAtHole) {
                    span->x1 = float(e / l);
                } else {
                    ProfileSpan* rest = TakeSpan();
                    *rest = *span;
                    rest->x1 = float(e / l);
                    span->x2 = float(s / l);
                    InsertSpanAfter(rest, span, plane.profile);
                    span = rest;
                }
                moveOn();
            } else if (a > s + kJoin && bEnd > e + kJoin) {
                // The span starts inside the hole and outlasts it. A hole opened earlier is
                // finished here; one that is not open lacks wall on its left side and is left out.
                if (continuing)
                    span->x1 = float(e / l);
                moveOn();
            } else if (a > s + kJoin) {
                // The span lies within the hole's remaining stretch: it goes when the hole is open
                // and stays when it is not.
                if (continuing) {
                    const bool wasFirst = from[k] == span;
                    span = RemoveSpan(plane.profile, span, true);
                    if (wasFirst)
                        from[k] = span;
                } else {
                    span = plane.profile.Next(span);
                }
            } else if (HoleFitsBand(chain, k, span, e - kJoin, z0, z1)) {
                // The hole is opened only after HoleFitsBand has found the band unbroken up to its
                // end, so that none is left half cut at a gap.
                if (startsAtHole) {
                    const bool wasFirst = from[k] == span;
                    span = RemoveSpan(plane.profile, span, true);
                    if (wasFirst)
                        from[k] = span;
                } else {
                    span->x2 = float(s / l);
                    span = plane.profile.Next(span);
                }
                continuing = true;
            } else {
                moveOn();
            }
        }
        // The next row up starts at the span where this one stopped; null means the plane has
        // nothing higher.
        from[k] = span;
        s -= l;
        e -= l;
    }
}

// Every span cut at the band heights in one go: level spans directly into their pieces,
// sloped ones through the profile cut, then regrouped by band, lowest first.
void CutIntoBands(SupportPlane& plane, const std::vector<float>& heights)
{
    // The spans are listed first because removal changes the list being walked. Passing false
    // takes them out but keeps them usable, as they are put back below.
    std::vector<ProfileSpan*> spans;
    for (ProfileSpan* s : plane.profile.Spans())
        spans.push_back(s);
    for (ProfileSpan* s : spans)
        RemoveSpan(plane.profile, s, false);
    std::vector<ProfileSpan*> pieces;
    for (ProfileSpan* s : spans) {
        const float lo = std::min(s->lower1, s->lower2), hi = std::max(s->upper1, s->upper2);
        // Only heights strictly inside the span cut it: 0 to 10 with heights 2, 5 and 10 is cut at
        // 2 and 5. A flat span lying on a height gets first after last, which is why the loops
        // compare with < and not with !=.
        auto first = std::upper_bound(heights.begin(), heights.end(), lo);
        auto last = std::lower_bound(heights.begin(), heights.end(), hi);
        if (s->lower1 == s->lower2 && s->upper1 == s->upper2) {
            float bottom = s->lower1;
            for (auto h = first; h < last; ++h) {
                ProfileSpan* piece = TakeSpan();
                *piece = *s;
                piece->lower1 = piece->lower2 = bottom;
                piece->upper1 = piece->upper2 = *h;
                pieces.push_back(piece);
                bottom = *h;
            }
            s->lower1 = s->lower2 = bottom;
            pieces.push_back(s);
            continue;
        }
        // A sloped span is cut in a profile of its own, where no other span is touched, and its
        // pieces are taken out before that profile goes out of scope.
        PlaneProfile one;
        InsertSpanAfter(s, nullptr, one);
        for (auto h = first; h < last; ++h)
            CutProfileAtHeight(one, *h);
        std::vector<ProfileSpan*> cut;
        for (ProfileSpan* q : one.Spans())
            cut.push_back(q);
        for (ProfileSpan* q : cut) {
            RemoveSpan(one, q, false);
            pieces.push_back(q);
        }
    }
    auto band = [&](const ProfileSpan* s) {
        // The middle of a piece keeps clear of the cut heights it ends on: with heights 2 and 5, a
        // piece from 2 to 5 has middle 3.5 and so band 1.
        const float mid = (std::min(s->lower1, s->lower2) + std::max(s->upper1, s->upper2)) / 2;
        return std::upper_bound(heights.begin(), heights.end(), mid) - heights.begin();
    };
    std::stable_sort(pieces.begin(), pieces.end(), [&](const ProfileSpan* a, const ProfileSpan* b) {
        const auto ba = band(a), bb = band(b);
        return ba != bb ? ba < bb : a->x1 < b->x1;
    });
    ProfileSpan* after = nullptr;
    for (ProfileSpan* s : pieces) {
        InsertSpanAfter(s, after, plane.profile);
        after = s;
    }
}

} // namespace

void PerforateChainRectangular(MSupportSurface& surface, SupportPlane& head, const SupportPerforationParameters& block)
{
    const auto& r = block.rectangular;
    const double height = r.Height, interval = r.Interval, W = r.Width;
    // Sizes from files that would band endlessly or cut nothing leave the wall solid.
    if (!(height + interval > 0) || !(height > 0) || !(W > 0))
        return;
    const int64_t limit = r.FullOrNumber != 0 ? int64_t(r.Number) : INT64_MAX;
    const std::vector<SupportPlane*> chain = ChainOf(head);
    double zmin = 3.4028235e38, zmax = -3.4028235e38;
    for (SupportPlane* p : chain)
        for (const ProfileSpan* s : p->profile.Spans()) {
            zmin = std::min({zmin, double(s->lower1), double(s->lower2)});
            zmax = std::max({zmax, double(s->upper1), double(s->upper2)});
        }
    // A chain without spans leaves the bounds crossed, and there is nothing to cut.
    if (zmin > zmax)
        return;
    zmax = std::min(zmax, Units() * 1000);
    // Rows start half a unit above the lowest foot. Where a row reaches past the wall's top, no
    // span has its full height, so it cuts nothing there.
    const double zstart = zmin + Units() * 0.5, zend = zmax - Units() * 0.5;
    std::vector<float> heights;
    for (double z = zstart; zend > z; z += height + interval)
        for (double cut : {z, z + height})
            if (heights.empty() || float(cut) > heights.back())
                heights.push_back(float(cut));
    for (SupportPlane* p : chain) {
        CutIntoBands(*p, heights);
        MergeFlatBandSpans(*p);
    }
    std::vector<ProfileSpan*> from;
    for (SupportPlane* p : chain)
        from.push_back(p->profile.First());
    int64_t i = 0;
    // z runs through the same sums as the heights above, so the floats match in IsBandSpan. The
    // limit holds back rows, not the bands already split.
    for (double z = zstart; zend > z && i < limit; z += height + interval, ++i)
        CutRectangularHoleRow(surface, chain, from, W, float(z), float(z + height));
    for (SupportPlane* p : chain)
        for (ProfileSpan* s : p->profile.Spans())
            if (s->marks & 0x08)
                s->marks = (s->marks & ~0x08u) | 0x04u;
}

void PerforateSurface(MSupportSurface& surface)
{
    // Keeps a second call from cutting holes into walls that have them. The flag is set once a
    // plane with an enabled block has been handled, so a run stopped before that can be repeated.
    if (surface.perforationsApplied)
        return;
    const auto stopped = [&surface] { return surface.owner && surface.owner->BuildStopped(); };
    // A stopped build is taken back whole; the spans parked until then are still restored
    // below.
    bool stop = false;
    // Every plane is parked before the first cut, because a cut started at one plane runs on
    // through the others of its chain.
    for (const auto& p : surface.planes) {
        if ((stop = stopped()))
            break;
        ParkMarkedSpans(*p);
    }
    for (const auto& p : surface.planes) {
        if (stop || (stop = stopped()))
            break;
        const SupportPerforationParameters* block = PerforationBlockFor(surface, *p);
        if (!block || !block->On)
            continue;
        if (block->Shape == SupportPerforationParameters::Diamond)
            PerforateChainDiamond(surface, *p, *block);
        else if (block->Shape == SupportPerforationParameters::Rectangular)
            PerforateChainRectangular(surface, *p, *block);
        surface.perforationsApplied = true;
    }
    const float tolerance = float(Units() * 0.0005);
    for (const auto& p : surface.planes) {
        // The pieces left by the cuts are merged while the parked spans are still set aside, and
        // only then do those return.
        MergeSpans(*p, tolerance);
        RestoreParkedSpans(*p);
    }
}
