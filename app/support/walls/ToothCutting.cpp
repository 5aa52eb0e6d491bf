/*
 * Cuts a repeating tooth pattern, or a plain solid strip, into the upper or lower edge of a chain
 * of consecutive planes by splitting and trimming their profile spans. CutTeeth groups touching
 * spans into runs, fits the pattern to a run, rebuilds the outline and steps from breakpoint to
 * breakpoint, giving PieceCut the tooth depths at both ends of a piece. The ToothContext carries
 * the phase, outline and breakpoints between these steps, so their order matters. Marked spans are
 * parked while a chain is cut and restored afterwards.
 */
#include "support/walls/ToothCutting.h"

#include <algorithm>
#include <cmath>
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/PlaneProfile.h"
#include "support/SupportPlane.h"
#include "support/profile/AngledTransform.h"
#include "support/profile/PlaneSegments.h"
#include "support/profile/ProfileClipping.h"
#include "support/profile/ProfileFinishing.h"
#include "support/surface/SupportGusset.h"

namespace {

double Units()
{
    return std::trunc(StdBase::MInternalUnits::Get());
}

// The chain's planes, head first. Planes of a chain are consecutive in the list.
std::vector<SupportPlane*> ChainPlanes(const ToothContext& c)
{
    std::vector<SupportPlane*> out;
    if (!c.first)
        return out;
    // The walk ends after c.last. If that plane does not follow c.first, it runs to the end of the
    // list, so both must come from the same chain.
    for (SupportPlane* p = const_cast<SupportPlane*>(c.first); p; p = p->next) {
        out.push_back(p);
        if (p == c.last)
            break;
    }
    return out;
}

double PlatformOf(const ToothContext& c)
{
    return c.support ? c.support->platformHeight : MSupport::kDefaultPlatformHeight;
}

void SetBit(uint32_t& marks, uint32_t bit, bool on)
{
    marks = on ? (marks | bit) : (marks & ~bit);
}

// M0, M1 and M2 place a bit in the lowest, second or third byte of the marks: M1(0x04) is 0x0400.
constexpr uint32_t M0(uint32_t b)
{
    return b;
}
constexpr uint32_t M1(uint32_t b)
{
    return b << 8;
}
constexpr uint32_t M2(uint32_t b)
{
    return b << 16;
}

// Marks of a tooth zone or head of the side, from the span's own.
uint32_t ZoneMarks(uint32_t marks, int side)
{
    // Bits 0x0C go, the bit of the side is set, and one second-byte bit is cleared. Marks 0x060C
    // become 0x0402 for side 0 and 0x0201 for side 1.
    const uint32_t keep = marks & ~uint32_t(0xFF);
    uint32_t m0 = (marks & 0xF3) | (side == 0 ? 0x02 : 0x01);
    uint32_t out = keep | m0;
    out &= ~M1(side == 0 ? 0x02 : 0x04);
    return out;
}

// The remaining span loses its zone bits and records whether its chain is perforated.
void MarkCutSpan(ProfileSpan& s, const ToothContext& c)
{
    // Bits 0x03 are cleared for a perforated chain alone; otherwise they stay as they were.
    SetBit(s.marks, M0(0x08), c.perforated);
    if (c.perforated)
        s.marks &= ~M0(0x03);
}

ProfileSpan* CopySpan(const ProfileSpan& s)
{
    // The caller has to insert the copy into a profile.
    ProfileSpan* n = TakeSpan();
    *n = s;
    return n;
}

// The piece of the span beyond u (a line parameter strictly inside it), made its own span.
ProfileSpan* SplitSpan(PlaneProfile& profile, ProfileSpan* s, float u)
{
    // The span must have width, or this divides by zero. Splitting a span from 0 to 1 with a lower
    // edge rising from 0 to 1000 at u = 0.25 gives both pieces the height 250 at the cut.
    const float t = (u - s->x1) / (s->x2 - s->x1);
    const float lower = s->lower1 + t * (s->lower2 - s->lower1);
    const float upper = s->upper1 + t * (s->upper2 - s->upper1);
    // Copied before the span is shortened, since the far piece needs the old x2, lower2 and
    // upper2. Both pieces get the same u, which the exact comparison in Continues relies on.
    ProfileSpan* rest = CopySpan(*s);
    rest->x1 = u;
    rest->lower1 = lower;
    rest->upper1 = upper;
    s->x2 = u;
    s->lower2 = lower;
    s->upper2 = upper;
    InsertSpanAfter(rest, s, profile);
    return rest;
}

// A snapshot, so that callers can insert and remove spans while they loop.
std::vector<ProfileSpan*> SpansOf(const SupportPlane& p)
{
    std::vector<ProfileSpan*> out;
    out.reserve(p.profile.Count());
    for (ProfileSpan* s : p.profile.Spans())
        out.push_back(s);
    return out;
}

struct ChainEntry {
    SupportPlane* plane;
    ProfileSpan* span;
    double offset;  // summed length of the planes before
};

// Chain positions put the spans of several planes on one scale: offset 5000, plane length 2000 and
// x1 = 0.25 give 5500.
double Left(const ChainEntry& e)
{
    return e.offset + double(e.span->x1) * e.plane->length;
}

double Right(const ChainEntry& e)
{
    return e.offset + double(e.span->x2) * e.plane->length;
}

// Compared without tolerance. Across two planes the first span must reach the very end of its
// plane and the next must begin at the very start, so a wall ending at 0.9 breaks the run.
bool Continues(const ChainEntry& prev, const ChainEntry& next)
{
    if (prev.plane == next.plane)
        return prev.span->x2 == next.span->x1;
    return prev.span->x2 == 1.0f && next.span->x1 == 0.0f;
}

// Applies the cut to one piece [x1, x2] of a span with the depths at its two ends.
struct PieceCut {
    ToothContext& c;
    // Set when the opposite edge is to be cut as well, which confines this cut to half of the
    // span.
    bool otherSide;
    bool zone;
    bool solidBorders;
    double S;
    // Spans with this mark are cut to the full tooth height instead of along the outline.
    uint32_t fullBit;

    // Shrinks s to the wall that remains and inserts new spans for the tooth parts. The depths in
    // d are changed in place.
    void operator()(SupportPlane& plane, ProfileSpan* s, ToothDepths d[2])
    {
        PlaneProfile& profile = plane.profile;
        const bool upperSide = c.side == 0;
        const double r = otherSide ? (solidBorders ? 0.33333 : 0.49) : (solidBorders ? 0.5 : 0.99);
        double h[2] = {c.height, c.height};
        double Si[2];
        for (int i = 0; i < 2; ++i) {
            const double wall = SpanHeightAtEnd(profile, *s, i);
            const double q = wall > 0 ? c.height / wall : 100.0;
            // Teeth may take at most the share r of the wall. Height 3000 in a wall of 4000 with r
            // = 0.5 gives q = 0.75 and k = 0.667, so height and depths shrink to two thirds and
            // the tooth is 2000 high. A wall of no height takes q = 100, which avoids the division
            // and leaves almost nothing of the teeth.
            if (q > r) {
                const double k = r / q;
                d[i].first *= k;
                d[i].backward *= k;
                d[i].second *= k;
                h[i] *= k;
            }
            // A separate strip is cut at the end of CutTeeth, so it must not be added here too.
            Si[i] = c.separateStrip ? 0.0 : S;
        }
        // Platform spans keep their foot unless teeth are wanted there.
        if (!upperSide) {
            const float platform = float(PlatformOf(c));
            const bool onPlatform = s->lower1 == platform || s->lower2 == platform;
            const bool teethAtPlatform = c.support && c.support->selectionParameters.TeethAtPlatform;
            if (onPlatform && !teethAtPlatform) {
                if (zone && !c.separateStrip)
                    CutSolidStrip(c, s, plane, Si[0], Si[1]);
                return;
            }
        }
        const AngledTransformation* t = GetAngledTransformation(plane);
        if (t && t->Active)
            for (int i = 0; i < 2; ++i) {
                const float f = i ? s->x2 : s->x1;
                const double x = AngledPlaneX(plane, f, i ? s->lower2 : s->lower1);
                const double y = AngledPlaneY(plane, f, i ? s->lower2 : s->lower1);
                const double z = upperSide ? (i ? s->upper2 : s->upper1) : (i ? s->lower2 : s->lower1);
                // Upper depths point down, so they are passed negated and the result is negated
                // back; depths into the wall stay positive for both sides.
                for (double* v : {&d[i].first, &d[i].backward, &d[i].second})
                    *v = upperSide ? -AngledVerticalOffset(*t, -*v, x, y, z) : AngledVerticalOffset(*t, *v, x, y, z);
            }
        // For a span from 0 to 4000 the limit is 2000 when the other side is cut too, otherwise
        // the opposite edge.
        const float limit[2] = {
            float(otherSide ? (s->upper1 + s->lower1) / 2.0f : (upperSide ? s->lower1 : s->upper1)),
            float(otherSide ? (s->upper2 + s->lower2) / 2.0f : (upperSide ? s->lower2 : s->upper2))};
        // Heights are moved into the span from its own side and never past the limit.
        auto into = [&](int i, double base, double depth) {
            return upperSide ? std::max(float(base - depth), limit[i]) : std::min(float(base + depth), limit[i]);
        };
        const uint32_t shaped = M1(upperSide ? 0x04 : 0x02);
        const bool full = (s->marks & fullBit) != 0;
        const float edge[2] = {upperSide ? s->upper1 : s->lower1, upperSide ? s->upper2 : s->lower2};
        // Where the outline runs backward, the tooth head overhangs a gap. The head becomes a span
        // of its own between the depths second and backward, while the gap reaches from backward
        // to first.
        if (!full && (d[0].backward != 0 || d[1].backward != 0)) {
            ProfileSpan* head = CopySpan(*s);
            head->marks = ZoneMarks(s->marks, c.side);
            if (upperSide) {
                head->lower1 = into(0, edge[0], d[0].backward);
                head->lower2 = into(1, edge[1], d[1].backward);
                head->upper1 = float(edge[0] - d[0].second);
                head->upper2 = float(edge[1] - d[1].second);
            } else {
                head->upper1 = into(0, edge[0], d[0].backward);
                head->upper2 = into(1, edge[1], d[1].backward);
                head->lower1 = float(edge[0] + d[0].second);
                head->lower2 = float(edge[1] + d[1].second);
                head->marks &= ~M1(0x04);
            }
            InsertSpanOrdered(head, s, profile);
        }
        const double cut[2] = {full ? h[0] : d[0].first, full ? h[1] : d[1].first};
        // The tooth area is kept as a span apart from the wall. With the upper edge at 10000, h =
        // 2000, a strip of 500 and a cut of 1286, z runs from 8714 down to 7500 and the wall now
        // ends at 7500.
        if (zone) {
            ProfileSpan* z = CopySpan(*s);
            z->marks = ZoneMarks(s->marks, c.side);
            if (cut[0] != 0 || cut[1] != 0)
                z->marks &= ~shaped;
            if (upperSide) {
                z->lower1 = into(0, edge[0], h[0] + Si[0]);
                z->lower2 = into(1, edge[1], h[1] + Si[1]);
                // The clamp keeps z from turning inside out when the cut goes deeper than the
                // limit allows.
                z->upper1 = std::max(float(edge[0] - cut[0]), z->lower1);
                z->upper2 = std::max(float(edge[1] - cut[1]), z->lower2);
                s->upper1 = z->lower1;
                s->upper2 = z->lower2;
            } else {
                z->upper1 = into(0, edge[0], h[0] + Si[0]);
                z->upper2 = into(1, edge[1], h[1] + Si[1]);
                z->lower1 = std::min(float(edge[0] + cut[0]), z->upper1);
                z->lower2 = std::min(float(edge[1] + cut[1]), z->upper2);
                s->lower1 = z->upper1;
                s->lower2 = z->upper2;
            }
            MarkCutSpan(*s, c);
            s->marks &= ~shaped;
            InsertSpanOrdered(z, s, profile);
            return;
        }
        if (upperSide) {
            s->upper1 = into(0, edge[0], cut[0]);
            s->upper2 = into(1, edge[1], cut[1]);
        } else {
            s->lower1 = into(0, edge[0], cut[0]);
            s->lower2 = into(1, edge[1], cut[1]);
        }
        if (full) {
            s->marks &= ~M0(0x03);
            SetBit(s->marks, M0(0x08), c.perforated);
            s->marks &= ~shaped;
        } else if (cut[0] != 0 || cut[1] != 0) {
            s->marks &= ~shaped;
        }
    }
};

} // namespace

void AddToothOutlineSegment(ToothContext& c, double x0, double y0, double x1, double y1)
{
    const double P = c.period;
    if (!(P > 0))
        return;
    // A segment crossing zero is split there, and the negative part is moved up by one period:
    // -100 to 300 becomes P - 100 to P, and 0 to 300.
    if ((x0 < 0) != (x1 < 0) && x0 != x1 && x0 != 0 && x1 != 0) {
        const double t = (0 - x0) / (x1 - x0);
        const double y = y0 + t * (y1 - y0);
        AddToothOutlineSegment(c, x0, y0, 0, y);
        AddToothOutlineSegment(c, 0, y, x1, y1);
        return;
    }
    if (x0 < 0 || x1 < 0) {
        AddToothOutlineSegment(c, x0 + P, y0, x1 + P, y1);
        return;
    }
    for (double x : {x0, x1}) {
        // P itself is not folded to 0, because ToothDepthsAt looks up a right end at P.
        while (x > P)
            x -= P;
        if (x < 0)
            x += P;
        // Kept sorted and free of duplicates for the binary search in NextToothBreakpoint.
        auto it = std::lower_bound(c.breakpoints.begin(), c.breakpoints.end(), x);
        if (it == c.breakpoints.end() || *it != x)
            c.breakpoints.insert(it, x);
    }
    // Vertical segments leave a breakpoint but no outline entry, since ToothDepthsAt divides by
    // the segment's width.
    if (x0 != x1)
        c.outline.push_back({x0, y0, x1, y1});
}

void BuildToothOutline(ToothContext& c)
{
    c.breakpoints.clear();
    c.outline.clear();
    // Outline heights run from 0 at the bottom of the gap to H at the tooth tip. The segments have
    // to be added in this order, as ToothDepthsAt tells first from second by it.
    const double B = c.base, T = c.top, W = c.waist, H = c.height, Zs = c.waistHeight, P = c.period;
    const double a = (B - T) / 2, b = (B + T) / 2;
    AddToothOutlineSegment(c, 0, 0, a + W / 2, H - Zs);
    AddToothOutlineSegment(c, a + W / 2, H - Zs, a, H);
    AddToothOutlineSegment(c, a, H, b, H);
    AddToothOutlineSegment(c, b, H, b - W / 2, H - Zs);
    AddToothOutlineSegment(c, b - W / 2, H - Zs, B, 0);
    AddToothOutlineSegment(c, B, 0, P, 0);
}

// At a breakpoint the depth can jump, so closedRight chooses the value just left of x and
// otherwise the one just right of it. With H = 3000, waistHeight 1000, base 2000, top 1000 and
// waist 400, x = 600 gives first 1285.7, backward 500 and second 0.
ToothDepths ToothDepthsAt(const ToothContext& c, bool closedRight, double x)
{
    ToothDepths out;
    const double P = c.period;
    if (!(P > 0))
        return out;
    double d = std::fmod(x, P);
    if (d < 0)
        d += P;
    if (d == 0 && closedRight)
        d = P;
    bool firstMet = false, backwardMet = false;
    for (const ToothOutlineSegment& s : c.outline) {
        const double lo = std::min(s.x0, s.x1), hi = std::max(s.x0, s.x1);
        const bool covers = closedRight ? (lo < d && d <= hi) : (lo <= d && d < hi);
        if (!covers)
            continue;
        const double y = s.y0 + (d - s.x0) / (s.x1 - s.x0) * (s.y1 - s.y0);
        const double depth = c.height - y;
        if (s.x1 > s.x0) {
            if (!firstMet) {
                out.first = depth;
                firstMet = true;
            } else {
                out.second = depth;
            }
        } else {
            out.backward = depth;
            backwardMet = true;
        }
    }
    // On the far flank the tooth tip is met before the sloping side, so the two are exchanged to
    // keep first the deeper one.
    if (backwardMet && out.first < out.second)
        std::swap(out.first, out.second);
    return out;
}

double NextToothBreakpoint(ToothContext& c, double x, double& breakpointPhase)
{
    // The largest float stands for no breakpoint. It lies past the span end, so the caller
    // finishes the span in one piece.
    if (c.breakpoints.empty() || !(c.period > 0))
        return 3.4028235e38;
    if (c.phase >= c.period)
        c.phase = std::fmod(c.phase, c.period);
    for (int pass = 0; pass < 2; ++pass) {
        auto it = std::upper_bound(c.breakpoints.begin(), c.breakpoints.end(), c.phase);
        if (it != c.breakpoints.end()) {
            breakpointPhase = *it;
            return x + (*it - c.phase);
        }
        // Past the last breakpoint, the phase drops by a period and the second pass finds the
        // first breakpoint of the next tooth.
        c.phase -= c.period;
    }
    return 3.4028235e38;
}

ProfileSpan* CutSolidStrip(const ToothContext& c, ProfileSpan* span, SupportPlane& plane, double a, double b)
{
    const bool lowerSide = c.side == 1;
    if (lowerSide && c.support) {
        const float platform = float(PlatformOf(c));
        if (span->lower1 == platform || span->lower2 == platform) {
            // A foot on the platform gets a strip of at least SolidHeight, whatever the caller
            // asked for.
            const double least = c.support->selectionParameters.SolidHeight;
            a = std::max(a, least);
            b = std::max(b, least);
        }
    }
    ProfileSpan* strip = CopySpan(*span);
    SetBit(span->marks, M0(0x08), c.perforated);
    span->marks &= ~M0(0x03);
    span->marks &= ~M2(0x03);
    span->marks &= ~M1(0x06);
    if (lowerSide) {
        // Capped at the span's own top: a strip of 1500 in a span from 0 to 1000 takes it whole.
        strip->upper1 = std::min(float(span->lower1 + a), span->upper1);
        strip->upper2 = std::min(float(span->lower2 + b), span->upper2);
        strip->marks = (strip->marks | M2(0x01)) & ~M2(0x02) & ~M0(0x0C) & ~M1(0x04);
        span->lower1 = strip->upper1;
        span->lower2 = strip->upper2;
    } else {
        strip->lower1 = std::max(float(span->upper1 - a), span->lower1);
        strip->lower2 = std::max(float(span->upper2 - b), span->lower2);
        strip->marks = (strip->marks | M2(0x02)) & ~M2(0x01) & ~M0(0x0C) & ~M1(0x02);
        span->upper1 = strip->lower1;
        span->upper2 = strip->lower2;
    }
    InsertSpanOrdered(strip, span, plane.profile);
    // Both ends must be used up before the rest is removed; a wedge left at one end stays. After
    // removal the span pointer is dead, so the strip is returned in its place.
    if (span->upper1 <= span->lower1 && span->upper2 <= span->lower2) {
        RemoveSpan(plane.profile, span, true);
        return strip;
    }
    return span;
}

void CutSolidStripAll(const ToothContext& c)
{
    for (SupportPlane* p : ChainPlanes(c)) {
        ParkMarkedSpans(*p);
        for (ProfileSpan* s : SpansOf(*p))
            CutSolidStrip(c, s, *p, c.solidHeight, c.solidHeight);
        RestoreParkedSpans(*p);
    }
}

void RemoveBelowPlatform(const ToothContext& c)
{
    const float platform = float(PlatformOf(c));
    for (SupportPlane* p : ChainPlanes(c)) {
        // Spans crossing the platform are divided first, so that the removal below takes the part
        // under it and leaves the part above.
        CutProfileAtHeight(p->profile, platform);
        for (ProfileSpan* s : SpansOf(*p))
            if (s->lower1 < platform || s->lower2 < platform)
                RemoveSpan(p->profile, s, true);
    }
}

void CutTeeth(ToothContext& c, bool otherSide)
{
    if (!c.first || !c.surface)
        return;
    const SupportBuildParameters& params = c.surface->parameters;
    const bool upperSide = c.side == 0;
    // Without teeth, a perforated chain still gets its solid strip.
    if (!c.active) {
        if (c.perforated && c.solidHeight != 0)
            CutSolidStripAll(c);
        return;
    }
    const uint8_t type = c.first->type;
    if (!upperSide && (type == 26 || type == 42) && !c.first->angled)
        return;
    const int32_t sideThickness =
        upperSide ? params.thickness.UpperTeethAreaThickness : params.thickness.LowerTeethAreaThickness;
    // The tooth area needs its own span if the chain is perforated, the other side is cut too, or
    // its thickness differs from the middle area.
    const bool zone = c.perforated || otherSide ||
                      (params.thickness.ThicknessEnabled && sideThickness != params.thickness.MiddleAreaThickness);
    if (upperSide) {
        if (type == 13 || type == 16)
            return;
        if (type == 9 || type == 10 || type == 11 || type == 14 || type == 15) {
            const float zmin = float(c.surface->box.zmin);
            // A wall whose top lies below the surface's box at either end, or that is sunken, gets
            // no upper teeth and at most the strip.
            if (PlaneTop(*c.first, 0) < zmin || PlaneTop(*c.first, 1) < zmin || (c.first->flags & PLANE_SUNKEN)) {
                if (zone && c.solidHeight != 0)
                    CutSolidStripAll(c);
                return;
            }
        }
    }
    const std::vector<SupportPlane*> planes = ChainPlanes(c);
    for (SupportPlane* p : planes)
        ParkMarkedSpans(*p);
    // The spans to cut, taken before any is cut: pieces made here are never cut again.
    std::vector<ChainEntry> chain;
    double offset = 0;
    for (SupportPlane* p : planes) {
        for (ProfileSpan* s : p->profile.Spans())
            chain.push_back({p, s, offset});
        offset += p->length;
    }
    const bool sync = params.teethSynchronization.TeethSynchronization;
    const uint32_t fullBit = (upperSide || sync) ? 0x20 : 0x10;
    const double step = Units() * 0.5;
    PieceCut cutPiece{c, otherSide, zone, params.solidBorder.DrawSolidBorders, c.solidHeight, fullBit};
    for (size_t i = 0; i < chain.size();) {
        size_t j = i + 1;
        // A run also ends where the full-cut mark changes and, for unsynchronized lower teeth,
        // where the lower edge jumps by more than half a unit.
        while (j < chain.size() && Continues(chain[j - 1], chain[j]) &&
               (chain[j].span->marks & fullBit) == (chain[i].span->marks & fullBit) &&
               (upperSide || sync || std::fabs(chain[j].span->lower1 - chain[j - 1].span->lower2) <= step))
            ++j;
        const double start = Left(chain[i]);
        c.stretchLength = float(Right(chain[j - 1]) - start);
        // Feet of a leaning wall: the pattern is fitted to the line's length at the feet.
        double scale = c.stretchScale;
        if (!upperSide && !sync) {
            double sum = 0;
            for (size_t k = i; k < j; ++k)
                sum += (double(chain[k].span->lower1) + chain[k].span->lower2) / 2;
            const SupportPlane& p = *chain[i].plane;
            const AngledTransformation* t = GetAngledTransformation(p);
            if (t && t->Active && p.length > 0) {
                // A wall whose line at the feet is 0.8 times as long gets its scale divided by
                // 0.8, or 1.25 times the value.
                const double ratio = PlaneLineAtHeight(p, *t, -1, sum / double(j - i)).length / p.length;
                if (ratio > 0)
                    scale = c.stretchScale / ratio;
            }
        }
        if (!FitToothPattern(c, scale)) {
            i = j;
            continue;
        }
        BuildToothOutline(c);
        double f = 1.0;
        // On the first plane of a type 21 chain, the last two units get no lower teeth. The piece
        // split off at f is not in the chain list, so it stays uncut.
        if (!upperSide && type == 21 && c.first->length > 0)
            f = 1.0 - Units() * 2 / c.first->length;
        double s = start;
        for (size_t k = i; k < j; ++k) {
            ChainEntry e = chain[k];
            if (f < 1.0 && e.plane == c.first && e.span->x1 < f && e.span->x2 > f)
                SplitSpan(e.plane->profile, e.span, float(f));
            // Only the lowest of spans stacked at one x1 gets teeth.
            const bool stacked = k > 0 && chain[k - 1].plane == e.plane && chain[k - 1].span->x1 == e.span->x1;
            ProfileSpan* span = e.span;
            for (int guard = 0; span && guard < 1 << 20; ++guard) {
                const double len = e.plane->length;
                const double end = e.offset + double(span->x2) * len;
                ToothDepths d[2];
                d[0] = ToothDepthsAt(c, false, c.phase);
                double bp = 0;
                const double n = NextToothBreakpoint(c, s, bp);
                ProfileSpan* rest = nullptr;
                // If the span ends before the next breakpoint, the phase advances by what is left.
                // Otherwise, with phase 100 and a breakpoint at 700, the piece ends 600 further on
                // and the rest goes round again.
                if (end < n) {
                    c.phase += end - s;
                    s = end;
                } else {
                    c.phase = bp;
                    const float u = float(std::min((n - e.offset) / len, double(span->x2)));
                    // Rounding to float can put the breakpoint on the piece's own start. The
                    // position moves on without making an empty piece.
                    if (u <= span->x1) {
                        s = n;
                        continue;
                    }
                    if (u < span->x2)
                        rest = SplitSpan(e.plane->profile, span, u);
                    s = n;
                }
                // Read after the phase has advanced and from the left, so the right end belongs to
                // the same outline segments as the left end.
                d[1] = ToothDepthsAt(c, true, c.phase);
                const bool beyondEnd = !upperSide && type == 21 && e.plane == c.first && span->x1 >= float(f);
                if (!stacked && !beyondEnd)
                    cutPiece(*e.plane, span, d);
                if (!rest)
                    break;
                span = rest;
            }
            s = std::max(s, Right(e));
        }
        i = j;
    }
    // Has to come before the parked spans return, or those below the platform would be removed as
    // well.
    if (!upperSide)
        RemoveBelowPlatform(c);
    for (SupportPlane* p : planes)
        RestoreParkedSpans(*p);
    if (c.separateStrip && c.solidHeight != 0)
        CutSolidStripAll(c);
}

void SetUpPlaneTeeth(ToothContext& upper, ToothContext& lower, const SupportPlane& plane)
{
    // Both sides are selected before either is cut, because the upper cut must know whether the
    // lower one will follow. The lower cut then works on walls already shortened from above and
    // needs no half limit.
    const bool lowerSelected = SelectToothContext(lower, plane, 1.0);
    const bool upperSelected = SelectToothContext(upper, plane, 1.0);
    if (upperSelected)
        CutTeeth(upper, lower.active || lower.perforated);
    if (lowerSelected)
        CutTeeth(lower, false);
}

void CutTeethScaled(const ToothContext& c, bool otherSide, double heightFactor)
{
    // Works on a copy with the phase restarted, so the caller's context keeps its height and
    // phase.
    ToothContext copy = c;
    copy.phase = 0.0;
    copy.heightFactor = heightFactor;
    copy.height *= heightFactor;
    CutTeeth(copy, otherSide);
}

void SetUpItemTeeth(const SupportGusset& gusset)
{
    ToothContext upper, lower;
    InitToothContext(upper, 0);
    InitToothContext(lower, 1);
    const bool lowerSelected = SelectToothContext(lower, gusset, 1.0);
    const bool upperSelected = SelectToothContext(upper, gusset, 1.0);
    if (upperSelected)
        CutTeethScaled(upper, lower.active || lower.perforated, 1.0);
    // The lower teeth of a gusset are scaled by tanAngle: at 0.5 a height of 2000 becomes 1000,
    // while the upper teeth keep theirs.
    if (lowerSelected)
        CutTeethScaled(lower, false, gusset.tanAngle);
}
