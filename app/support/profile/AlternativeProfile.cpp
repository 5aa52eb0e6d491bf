/*
 * Builds a support plane's profile: spans along its length, from 0 to 1, each with a lower and an
 * upper line. Each of the three stages loads the spans into an AltProfile, which groups them into
 * slabs, edits those copies and writes them back with Store. AlternativeStageA starts the profile
 * over, so it comes before the other two, which work on the spans they find. The marks carry the
 * state between stages: in the second byte, 0x80 makes a span a candidate to stay in
 * AlternativeStageB and 0x40 anchors it and the spans that touch it.
 */
#include "support/profile/AlternativeProfile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/profile/PlaneSegments.h"

namespace {

// Truncated to a whole number, so the 0.1, 0.3 and 1 unit margins below are taken from an integer
// count.
double Unit()
{
    return std::trunc(StdBase::MInternalUnits::Get());
}

uint8_t M1(const ProfileSpan& s)
{
    return s.Marks1();
}
// Only adds bits to the second byte of the marks, as 0x40 becomes 0x4000 in the whole word;
// nothing here clears one.
void SetM1(ProfileSpan& s, uint8_t bits)
{
    s.marks |= uint32_t(bits) << 8;
}

// Orders by the height at the left end, then at the right. Neighbours in this order can still
// cross inside the slab, which SplitAtUpperCrossings resolves.
bool TopKeyLess(const ProfileSpan& a, const ProfileSpan& b)
{
    if (a.upper1 != b.upper1)
        return a.upper1 < b.upper1;
    return a.upper2 < b.upper2;
}

// The division is skipped for equal ends, where za is returned. The line also extends beyond its
// ends, since x is not clamped.
float Lerp(float x, float xa, float za, float xb, float zb)
{
    return xb == xa ? za : float(za + (double(x) - xa) / (double(xb) - xa) * (double(zb) - za));
}

// Columns of spans sharing x1 and x2, in ascending x; each column's spans by top key.
struct Slab {
    float x1, x2;
    std::vector<ProfileSpan> spans;
};

class AltProfile {
public:
    explicit AltProfile(SupportPlane& plane) : m_plane(plane)
    {
        // Slabs in the order their columns first appear, found by their ends.
        std::map<std::pair<float, float>, size_t> slabOf;
        // Ends are compared exactly: two spans share a slab only if both x1 and x2 are the same
        // floats.
        for (const ProfileSpan* s : plane.profile.Spans()) {
            const auto [it, added] = slabOf.try_emplace({s->x1, s->x2}, m_slabs.size());
            if (added)
                m_slabs.push_back(Slab{s->x1, s->x2, {}});
            m_slabs[it->second].spans.push_back(*s);
        }
        std::stable_sort(m_slabs.begin(), m_slabs.end(), [](const Slab& a, const Slab& b) { return a.x1 < b.x1; });
        for (Slab& slab : m_slabs)
            std::stable_sort(slab.spans.begin(), slab.spans.end(), TopKeyLess);
    }
    void Store()
    {
        // The slabs hold copies, so the plane's own spans can be released before the new ones are
        // taken.
        ReleaseSpans(m_plane.profile);
        for (const Slab& slab : m_slabs)
            for (const ProfileSpan& s : slab.spans) {
                ProfileSpan* n = TakeSpan();
                *n = s;
                InsertSpanOrdered(n, nullptr, m_plane.profile);
            }
    }

    std::vector<Slab>& Slabs() { return m_slabs; }

    void Insert(Slab& slab, const ProfileSpan& span)
    {
        // A span with an equal key goes in after those already there, so the later segment counts
        // as the higher one.
        auto at = std::upper_bound(slab.spans.begin(), slab.spans.end(), span, TopKeyLess);
        slab.spans.insert(at, span);
    }

    // Every span of the slab holding x strictly inside cut in two at x; the spans given by
    // `at` take the height h there instead of their interpolated upper line.
    void SplitAt(float x, const std::vector<size_t>* at = nullptr, float h = 0.0f)
    {
        // The slabs are ordered by x1: only those starting at the last x1 before x can
        // hold it.
        size_t i = FirstAtOrAfter(x);
        if (i == 0)
            return;
        const float start = m_slabs[i - 1].x1;
        while (i > 0 && m_slabs[i - 1].x1 == start)
            --i;
        for (; i < m_slabs.size() && m_slabs[i].x1 == start; ++i) {
            Slab& slab = m_slabs[i];
            // An x on an existing slab end cuts nothing, so repeated calls at the same x add no
            // slabs of zero width.
            if (!(slab.x1 < x && x < slab.x2))
                continue;
            Slab right{x, slab.x2, {}};
            for (size_t k = 0; k < slab.spans.size(); ++k) {
                ProfileSpan& s = slab.spans[k];
                // Spans meeting at a crossing all take the same h, so rounding in Lerp cannot
                // leave them a hair apart at the cut.
                const bool fixed = at && std::find(at->begin(), at->end(), k) != at->end();
                const float u = fixed ? h : Lerp(x, s.x1, s.upper1, s.x2, s.upper2);
                ProfileSpan r = s;
                r.x1 = x;
                r.upper1 = u;
                s.x2 = x;
                s.upper2 = u;
                right.spans.push_back(r);
            }
            slab.x2 = x;
            // The cut changes the right end heights of the left part and the left end heights of
            // the right part, and both belong to the key, so each part is sorted again.
            std::stable_sort(slab.spans.begin(), slab.spans.end(), TopKeyLess);
            std::stable_sort(right.spans.begin(), right.spans.end(), TopKeyLess);
            m_slabs.insert(m_slabs.begin() + std::ptrdiff_t(i + 1), std::move(right));
            return;
        }
    }

    // Adds the segment as the upper line of a new span in each slab it covers. Its source and kind
    // are translated into marks: source 0x08 gives 0x41 in the second byte, while source 0x10 with
    // kind 0x08 gives 0x81 there and 0x20 in the first.
    void ApplySegment(PlaneSegment seg)
    {
        if (seg.x1 == seg.x2)
            return;
        NormaliseSegment(seg);
        // Cutting at both ends first means no slab straddles an end of the segment, so the loop
        // below can treat each slab as wholly inside or outside.
        SplitAt(seg.x1);
        SplitAt(seg.x2);
        uint8_t m1 = 0x01, m0 = 0;
        if (seg.source & 0x01)
            m1 |= 0x04 | 0x10;
        if (seg.kind & (0x01 | 0x04))
            m1 |= 0x20;
        if (seg.source & 0x08)
            m1 |= 0x40;
        if (seg.source & 0x10)
            m1 |= 0x80;
        if (seg.kind & 0x10)
            m0 |= 0x10;
        if (seg.kind & 0x08)
            m0 |= 0x20;
        if (seg.kind & 0x20)
            m0 |= 0x40;
        if (seg.kind & 0x40)
            m0 |= 0x80;
        for (size_t i = FirstAtOrAfter(seg.x1); i < m_slabs.size() && m_slabs[i].x1 < seg.x2; ++i) {
            Slab& slab = m_slabs[i];
            if (slab.spans.empty())
                continue;
            const ProfileSpan& first = slab.spans.front();
            const ProfileSpan& top = slab.spans.back();
            // The segment's heights at the slab's ends: one from (0, 0) to (1, 10) gives a slab
            // from 0.25 to 0.5 the heights 2.5 and 5.
            const float l = Lerp(slab.x1, seg.x1, seg.z1, seg.x2, seg.z2);
            const float m = Lerp(slab.x2, seg.x1, seg.z1, seg.x2, seg.z2);
            // A segment on or above the highest span at both ends adds nothing; one that is lower
            // at either end is taken.
            if (l >= top.upper1 && m >= top.upper2)
                continue;
            ProfileSpan n;
            n.x1 = slab.x1, n.x2 = slab.x2;
            // The new span reaches down to the lowest span's lower line for now, overlapping the
            // others until StackSpans gives it its own floor.
            n.lower1 = first.lower1, n.lower2 = first.lower2;
            n.upper1 = l, n.upper2 = m;
            n.marks = uint32_t(m0) | (uint32_t(m1) << 8);
            Insert(slab, n);
        }
    }

    void Segment(uint8_t kind, uint8_t source, float x1, float z1, float x2, float z2)
    {
        PlaneSegment s;
        s.kind = kind, s.source = source;
        s.x1 = x1, s.z1 = z1, s.x2 = x2, s.z2 = z2;
        ApplySegment(s);
    }

    // The spans in profile order.
    template <class F>
    void ForEach(F&& f)
    {
        for (Slab& slab : m_slabs)
            for (ProfileSpan& s : slab.spans)
                f(s);
    }

    void DropEmptySlabs()
    {
        m_slabs.erase(std::remove_if(m_slabs.begin(), m_slabs.end(), [](const Slab& s) { return s.spans.empty(); }),
                      m_slabs.end());
    }

    // Removes what lies before x. The cut comes first, so a slab reaching across x loses only its
    // left part; emptied slabs are dropped because other steps call front() and back() on a slab's
    // spans.
    void TrimStart(float x)
    {
        SplitAt(x);
        for (Slab& slab : m_slabs)
            if (slab.x1 < x)
                slab.spans.clear();
        DropEmptySlabs();
    }
    void TrimEnd(float x)
    {
        SplitAt(x);
        for (Slab& slab : m_slabs)
            if (slab.x2 > x)
                slab.spans.clear();
        DropEmptySlabs();
    }

private:
    size_t FirstAtOrAfter(float x) const
    {
        // The binary search relies on the slabs staying in ascending x1.
        return size_t(std::partition_point(m_slabs.begin(), m_slabs.end(), [x](const Slab& s) { return s.x1 < x; }) -
                      m_slabs.begin());
    }

    SupportPlane& m_plane;
    std::vector<Slab> m_slabs;
};

bool KeepsTop(const SupportPlane& p)
{
    return (p.flags & PLANE_TOP_DEFINED) && (p.type == 7 || p.type == 8 || p.type == 12 || p.type == 16);
}

// A plane without an owner, or whose surface has none, falls back to the default height.
float Platform(const SupportPlane& p)
{
    const MSupport* s = p.owner ? p.owner->owner : nullptr;
    return float(s ? s->platformHeight : MSupport::kDefaultPlatformHeight);
}

// Extends the marked part of the profile to both ends of the plane, falling one unit of height per
// unit of length. With length 20 and the first marked span starting at 0.25 and height 30, the
// added line starts at height 25. Without a marked span nothing is added.
void SlopeProfileEnds(SupportPlane& plane, AltProfile& a)
{
    const double L = plane.length;
    float d = 0, c = 0, b = 1, h = 0;
    bool found = false;
    a.ForEach([&](ProfileSpan& s) {
        if (!(M1(s) & 0x40))
            return;
        if (!found)
            d = s.x1, c = s.upper1;
        found = true;
        b = s.x2, h = s.upper2;
    });
    if (!found)
        d = 0, b = 1;
    if (d != 0)
        a.Segment(0x08, 0x10, 0.0f, float(c - d * L), d, c);
    if (b != 1)
        a.Segment(0x08, 0x10, b, h, 1.0f, float(h - (1 - b) * L));
}

void SlopeContactEnds(SupportPlane& plane, AltProfile& a)
{
    const PlaneProperty* contact = FindProperty(plane, PROPERTY_CONTACT);
    if (!contact)
        return;
    const float t0 = contact->value0, t1 = contact->value1;
    // After these cuts the slabs end exactly on the contact's limits, which the equality tests on
    // x1 and x2 below depend on.
    a.SplitAt(t0);
    a.SplitAt(t1);
    const double L = plane.length;
    bool hasE = false, hasG = false;
    float e = 0, g = 0;
    a.ForEach([&](ProfileSpan& s) {
        if (!(M1(s) & 0x40))
            return;
        // Spans come lowest first within a slab, so this takes the lowest marked span at t0, while
        // the test below ends on the highest at t1.
        if (!hasE && s.x1 == t0)
            e = s.upper1, hasE = true;
        if (s.x2 == t1)
            g = s.upper2, hasG = true;
    });
    const SupportPointParameters* point = plane.owner ? &plane.owner->parameters.point : nullptr;
    // The height at the plane's end, `run` being a fraction of the length. The default falls at 45
    // degrees; type 13 falls by its contact angle, or by a fixed edge if that is off, and stops a
    // tenth of a unit above the platform.
    const auto down = [&](float from, double run) {
        double z = from - run * L;
        if (plane.type == 13 && point) {
            z = point->ContactAngleEnabled ? from - std::tan(point->ContactAngle * M_PI / 180.0) * run * L
                                           : from - double(point->ContactEdge);
            z = std::max(z, double(Platform(plane)) + Unit() * 0.1);
        }
        return float(z);
    };
    if (t0 != 0 && hasE)
        a.Segment(0x08, 0x10, 0.0f, down(e, t0), t0, e);
    if (t1 != 1 && hasG)
        a.Segment(0x08, 0x10, t1, g, 1.0f, down(g, 1.0 - t1));
}

void MoveAngledZoneToTops(SupportPlane& plane, AltProfile& a)
{
    const uint8_t t = plane.type;
    if (!plane.angled || !(t == 9 || t == 13 || t == 26 || t == 42 || t == 43))
        return;
    bool found = false;
    float low = 0;
    a.ForEach([&](ProfileSpan& s) {
        if (!(M1(s) & 0x40))
            return;
        const float m = std::min(s.upper1, s.upper2);
        low = found ? std::min(low, m) : m;
        found = true;
    });
    if (!found)
        return;
    // The zone moves as a whole and keeps its height: from 30 to 50 with a lowest marked top of
    // 42, it becomes 22 to 42. This writes to the plane at once, without waiting for Store.
    const double height = plane.angled->Top - plane.angled->Bottom;
    plane.angled->Top = low;
    plane.angled->Bottom = low - height;
}

void ShapeGussetTops(SupportPlane& plane, AltProfile& a)
{
    const uint8_t type = plane.type;
    if (!(type == 26 || type == 42 || type == 43) || !plane.owner)
        return;
    const SupportBuildParameters& p = plane.owner->parameters;
    const bool border = type == 42;
    const double t = std::tan((border ? p.block.gussetBorder.GussetBorderAngle : p.gusset.Angle) * M_PI / 180.0);
    const double n = border ? p.block.gussetBorder.GussetBorderNotch : p.gusset.NotchDistance;
    const double L = plane.length;
    if (!(L > 0))
        return;
    // The notch distance as a fraction of the length, the measure that span ends use.
    const float notch = float(n / L);
    if (plane.angled) {
        if (border) {
            const double T = plane.angled->Top;
            a.Segment(0x02, 0, 0.0f, float(T), 1.0f, float(T - L * t));
        }
        a.TrimStart(notch);
        return;
    }
    if (type == 43)
        return;
    auto& slabs = a.Slabs();
    if (slabs.empty())
        return;
    // This reference holds only until the first Segment call below, which may cut or insert into
    // the slabs.
    const ProfileSpan& last = slabs.back().spans.back();
    double e = last.upper2, f = last.upper2 - last.x2 * L * t;
    for (const Slab& slab : slabs) {
        const ProfileSpan& top = slab.spans.back();
        e = std::min({e, double(top.upper1), double(top.upper2)});
        // f is the highest start for a line of slope t that stays under the top spans' ends. With
        // length 10, slope 1 and a top falling from 30 to 26, f is min(30, 26 - 10) = 16, and the
        // line ends at 26.
        f = std::min({f, top.upper1 - top.x1 * L * t, top.upper2 - top.x2 * L * t});
    }
    const double tenth = Unit() * 0.1;
    // Both lines sit a tenth of a unit below the tops, so ApplySegment does not discard them as
    // lying on the highest span.
    a.Segment(0x02, 0, 0.0f, float(f - tenth), 1.0f, float(f - tenth + t * L));
    a.Segment(0x09, 0, 0.0f, float(e - tenth - n * t), notch, float(e - tenth));
}

// Tells whether the span may stay, and on planes that keep their top first marks the span that
// holds the height just under the top, at either end. The products are negative only if that
// height lies strictly between the lower and upper line, so StackSpans must have set the lower
// lines.
bool IsKeptSpan(const SupportPlane& plane, ProfileSpan& s)
{
    if (KeepsTop(plane)) {
        const double h = PlaneTop(plane, 0) - Unit() * 0.1;
        if ((s.upper1 - h) * (s.lower1 - h) < 0 || (s.upper2 - h) * (s.lower2 - h) < 0)
            SetM1(s, 0x40 | 0x80);
    }
    return (M1(s) & 0x80) != 0;
}

// Cuts slabs where neighbouring upper lines cross, so that afterwards one order holds at both
// ends, as StackSpans needs to take each lower line from the span below.
void SplitAtUpperCrossings(AltProfile& a)
{
    auto& slabs = a.Slabs();
    for (size_t i = 0; i < slabs.size(); ++i) {
        for (size_t k = 0; k + 1 < slabs[i].spans.size(); ++k) {
            const ProfileSpan& s = slabs[i].spans[k];
            const ProfileSpan& n = slabs[i].spans[k + 1];
            if (!(n.upper2 < s.upper2) || n.upper1 < s.upper1)
                continue;
            const double du1 = double(n.upper1) - s.upper1, du2 = double(n.upper2) - s.upper2;
            // Where the height difference reaches zero: a line from 10 to 30 and one level at 20
            // differ by 10 and -10, so f is 0.5 and both meet at 20.
            const double f = du1 / (du1 - du2);
            const float x = float(s.x1 + f * (double(s.x2) - s.x1));
            const float h = float(s.upper1 + f * (double(s.upper2) - s.upper1));
            // A crossing that rounds onto a slab end cannot be cut; skipping it also keeps the
            // loop from restarting for ever.
            if (!(s.x1 < x && x < s.x2))
                continue;
            const std::vector<size_t> at{k, k + 1};
            a.SplitAt(x, &at, h);
            // The slab's left part is ordered again; look at it afresh.
            k = size_t(-1);
        }
    }
}

// Turns overlapping spans into layers: uppers of 10, 25 and 40 over a floor of 0 become 0 to 10,
// 10 to 25 and 25 to 40.
void StackSpans(AltProfile& a)
{
    for (Slab& slab : a.Slabs())
        for (size_t k = slab.spans.size(); k-- > 1;) {
            ProfileSpan& s = slab.spans[k];
            ProfileSpan& below = slab.spans[k - 1];
            s.lower1 = below.upper1;
            s.lower2 = below.upper2;
            // Running from the top down moves these bits up by just one span; from the bottom up
            // they would be carried on to the top.
            const uint32_t moved = below.marks & 0x90u;
            s.marks |= moved;
            below.marks &= ~0x90u;
            if (M1(below) & 0x04)
                SetM1(s, 0x02);
        }
}

// Leaves at most one span in each slab, the lowest that IsKeptSpan accepts while the count is
// zero.
void RemoveHiddenSpans(SupportPlane& plane, AltProfile& a)
{
    for (Slab& slab : a.Slabs()) {
        int c = 0;
        bool kept = false;
        std::vector<ProfileSpan> out;
        for (ProfileSpan& s : slab.spans) {
            if (!kept && c == 0 && IsKeptSpan(plane, s)) {
                kept = true;
                out.push_back(s);
            }
            // Counted after the test, so a span's own bits affect only those above it. Bits 0x10
            // and 0x20 together raise the count and hide what follows until a span with 0x10 alone
            // brings it back to zero.
            if (M1(s) & 0x10)
                c += (M1(s) & 0x20) ? 1 : -1;
        }
        slab.spans.swap(out);
    }
    a.DropEmptySlabs();
}

void KeepAnchoredSpans(AltProfile& a)
{
    std::vector<ProfileSpan*> list;
    a.ForEach([&](ProfileSpan& s) { list.push_back(&s); });
    std::vector<bool> anchored(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        anchored[i] = (M1(*list[i]) & 0x40) != 0;
    std::vector<bool> spread = anchored;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!anchored[i])
            continue;
        for (size_t j = i; j > 0 && list[j - 1]->x2 == list[j]->x1 && !spread[j - 1]; --j)
            spread[j - 1] = true;
        for (size_t j = i; j + 1 < list.size() && list[j + 1]->x1 == list[j]->x2 && !spread[j + 1]; ++j)
            spread[j + 1] = true;
    }
    // The list points into the slabs, so the marks are set before the erase below moves the spans.
    for (size_t i = 0; i < list.size(); ++i)
        if (spread[i])
            SetM1(*list[i], 0x40);
    for (Slab& slab : a.Slabs())
        slab.spans.erase(std::remove_if(slab.spans.begin(), slab.spans.end(),
                                        [](const ProfileSpan& s) { return !(M1(s) & 0x40); }),
                         slab.spans.end());
    a.DropEmptySlabs();
}

// Where the lower line jumps by more than one unit between neighbours, the higher level is carried
// 0.3 units into the lower side. Ends of the profile that stop short of the plane's ends are drawn
// in by the same width.
void AddLowerSteps(SupportPlane& plane, AltProfile& a)
{
    if (plane.angled)
        return;
    const double L = plane.length;
    if (!(L > 0))
        return;
    const double mm = Unit();
    // As a fraction of the length: with a length of 30 units the width is 0.01.
    const float w = float(mm * 0.3 / L);
    std::vector<ProfileSpan> list;
    // Copies rather than pointers, because each Segment call may cut slabs and move their spans.
    a.ForEach([&](ProfileSpan& s) { list.push_back(s); });
    if (list.empty())
        return;
    bool any = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const ProfileSpan& s = list[i];
        if (i > 0 && s.lower1 > list[i - 1].lower2 + mm) {
            a.Segment(0x10, 0, s.x1 - w, s.lower1, s.x1, s.lower1);
            any = true;
        }
        if (i + 1 < list.size() && s.lower2 > list[i + 1].lower1 + mm) {
            a.Segment(0x10, 0, s.x2, s.lower2, s.x2 + w, s.lower2);
            any = true;
        }
    }
    const float start = list.front().x1 > 0 ? list.front().x1 + w : 0.0f;
    const float end = list.back().x2 < 1 ? list.back().x2 - w : 1.0f;
    if (any) {
        // The added steps lie under the existing spans; stacking lifts the lower line onto them,
        // and the second removal then leaves one span per slab again.
        StackSpans(a);
        RemoveHiddenSpans(plane, a);
    }
    if (start > 0)
        a.TrimStart(start);
    if (end < 1)
        a.TrimEnd(end);
}

} // namespace

// Replaces the profile with one span from the platform to the plane's top, adds the defined bottom
// line as a second, and applies the segments of source 0x08, whose 0x40 mark the later steps look
// for.
void AlternativeStageA(SupportPlane& plane)
{
    ReleaseSpans(plane.profile);
    ProfileSpan* top = TakeSpan();
    top->marks = 0; // nothing kept from the span's last use
    top->x1 = 0.0f, top->x2 = 1.0f;
    top->lower1 = top->lower2 = Platform(plane);
    top->upper1 = PlaneTop(plane, 0);
    top->upper2 = PlaneTop(plane, 1);
    if (KeepsTop(plane))
        top->marks |= 0x04u << 8;
    InsertSpanOrdered(top, nullptr, plane.profile);
    if (plane.flags & PLANE_BOTTOM_DEFINED) {
        ProfileSpan* bottom = TakeSpan();
        bottom->marks = 0;
        bottom->x1 = 0.0f, bottom->x2 = 1.0f;
        bottom->lower1 = bottom->lower2 = Platform(plane);
        bottom->upper1 = PlaneBottom(plane, 0);
        bottom->upper2 = PlaneBottom(plane, 1);
        bottom->marks |= 0x10u;
        InsertSpanOrdered(bottom, nullptr, plane.profile);
    }
    AltProfile a(plane);
    for (const PlaneSegment& s : plane.segments)
        if (s.source & 0x08)
            a.ApplySegment(s);
    a.Store();
}

// Slopes the ends and shapes the gusset tops. The angled zone moves before ShapeGussetTops, which
// reads its new Top for type 42.
void AlternativeFinish(SupportPlane& plane)
{
    AltProfile a(plane);
    if (KeepsTop(plane))
        a.ForEach([](ProfileSpan& s) { SetM1(s, 0x40 | 0x80); });
    if (plane.flags & PLANE_CONTACT_DEFINED)
        SlopeContactEnds(plane, a);
    else
        SlopeProfileEnds(plane, a);
    MoveAngledZoneToTops(plane, a);
    ShapeGussetTops(plane, a);
    a.Store();
}

// Applies the remaining segments and reduces the profile to its visible, anchored spans. The order
// is fixed: crossings are cut before stacking, stacking sets the lower lines that the removal
// tests, and AddLowerSteps compares neighbours once each slab is down to one span.
void AlternativeStageB(SupportPlane& plane)
{
    AltProfile a(plane);
    for (const PlaneSegment& s : plane.segments)
        if (!(s.source & 0x08))
            a.ApplySegment(s);
    SplitAtUpperCrossings(a);
    StackSpans(a);
    RemoveHiddenSpans(plane, a);
    KeepAnchoredSpans(a);
    AddLowerSteps(plane, a);
    a.Store();
}
