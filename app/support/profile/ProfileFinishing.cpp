/*
 * Reworks a plane's spans after clipping, either by writing heights and marks directly or by
 * sending single segments through the caller's applier. Positions along a plane are fractions from
 * 0 to 1, so a slope is multiplied by the plane's length to become a height. EndTreatment chooses
 * the method by type, but a defined contact range takes precedence. Applying a segment or removing
 * a span alters the profile, so span copies or pointer lists are taken before such steps. Parking
 * moves spans between two lists of the plane, and the chain walk at the end lets several planes be
 * read as one row of spans.
 */
#include "support/profile/ProfileFinishing.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/profile/AngledTransform.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr uint8_t kLowerTop = 0x09;
constexpr uint8_t kRaiseBottom = 0x02;

// 0.1 mm in mesh units.
double Tolerance01()
{
    // The unit factor is truncated before scaling, so a factor of 1000.7 would give 100.0 and not
    // 100.07.
    return std::trunc(StdBase::MInternalUnits::Get()) * 0.1;
}

bool Finishable(const SupportPlane& plane)
{
    // A NaN length fails the first test and an infinite one the second; both would otherwise
    // spread into every height computed from it.
    return plane.length > 0.0f && std::isfinite(plane.length);
}

double PlatformHeight(const SupportPlane& plane)
{
    const MSupport* support = plane.owner ? plane.owner->owner : nullptr;
    return support ? support->platformHeight : MSupport::kDefaultPlatformHeight;
}

// x1 and x2 are fractions of the plane, z1 and z2 heights. Callers compute in double, and the
// narrowing to float happens only here.
void Apply(const SegmentApplier& apply, uint8_t kind, double x1, double x2, double z1, double z2)
{
    PlaneSegment s;
    s.kind = kind;
    s.source = 0;
    s.x1 = float(x1);
    s.x2 = float(x2);
    s.z1 = float(z1);
    s.z2 = float(z2);
    apply(s);
}

// A snapshot of the pointers, so that a loop can remove or relink spans without losing its place.
// A pointer whose span was deleted stays in the snapshot and must not be read again.
std::vector<ProfileSpan*> SpanList(const PlaneProfile& profile)
{
    std::vector<ProfileSpan*> out;
    out.reserve(profile.Count());
    for (ProfileSpan* s : profile.Spans())
        out.push_back(s);
    return out;
}

void SetMarks0(ProfileSpan& s, uint8_t bits)
{
    s.marks |= bits;
}

// The mask is widened before it is inverted, so the three higher mark bytes survive: clearing 0x02
// ands with 0xFFFFFFFD.
void ClearMarks0(ProfileSpan& s, uint8_t bits)
{
    s.marks &= ~uint32_t(bits);
}

// Second mark byte: bit 0x04 here is 0x0400 in the whole word.
void SetMarks1(ProfileSpan& s, uint8_t bits)
{
    s.marks |= uint32_t(bits) << 8;
}

void ClearMarks1(ProfileSpan& s, uint8_t bits)
{
    s.marks &= ~(uint32_t(bits) << 8);
}

// Slopes the top down to both ends of the plane, starting from the outermost heights that differ
// from the default top. With length 20 and a first such span at x1 = 0.25 with height 30, the
// segment runs from 30 - 0.25 * 20 = 25 at x = 0 up to 30 at 0.25.
void Ramps(SupportPlane& plane, const SegmentApplier& apply, float top)
{
    const double length = plane.length;
    const ProfileSpan* e = nullptr;
    const ProfileSpan* f = nullptr;
    // The first span is judged by its start height and the last by its end height, as those are
    // where the ramps attach. If all heights equal the default top, both stay null and no ramp is
    // applied.
    for (const ProfileSpan* s : plane.profile.Spans()) {
        if (!e && s->upper1 != top)
            e = s;
        if (s->upper2 != top)
            f = s;
    }
    // Both are taken before the first ramp changes the profile.
    const ProfileSpan first = e ? *e : ProfileSpan{}, last = f ? *f : ProfileSpan{};
    // 45 degrees down towards the plane's ends.
    if (e)
        Apply(apply, kLowerTop, 0.0, first.x1, first.upper1 - first.x1 * length, first.upper1);
    if (f)
        Apply(apply, kLowerTop, last.x2, 1.0, last.upper2, last.upper2 - (1.0 - last.x2) * length);
}

// Spans at the default top before the first differing height take that height, and those behind
// the last differing one take its end height. If no span differs, nothing is changed or marked.
void HoldLevel(SupportPlane& plane, float top)
{
    const std::vector<ProfileSpan*> spans = SpanList(plane.profile);
    const auto firstOff = std::find_if(spans.begin(), spans.end(), [&](const ProfileSpan* s) { return s->upper1 != top; });
    if (firstOff != spans.end()) {
        const float v = (*firstOff)->upper1;
        for (auto it = spans.begin(); it != firstOff; ++it) {
            (*it)->upper1 = (*it)->upper2 = v;
            SetMarks0(**it, 0x20);
        }
    }
    // This search runs on the heights just written, so a leading span levelled above now counts as
    // differing from the top.
    const auto lastOff = std::find_if(spans.rbegin(), spans.rend(), [&](const ProfileSpan* s) { return s->upper2 != top; });
    if (lastOff != spans.rend()) {
        const float v = (*lastOff)->upper2;
        for (auto it = spans.rbegin(); it != lastOff; ++it) {
            (*it)->upper1 = (*it)->upper2 = v;
            SetMarks0(**it, 0x20);
        }
    }
}

// Runs of spans at the default top, in the given order, take the lower of their
// neighbours' tops. `before(i)` is the span before the run starting at i, or null.
template <class Before>
void FillRuns(const std::vector<ProfileSpan*>& spans, float top, Before&& before)
{
    // A run is recognised by the start heights alone. Between a neighbour ending at 28 and one
    // starting at 25, the whole run becomes level at 25. With no neighbour on either side it keeps
    // the default top but is still marked.
    for (size_t i = 0; i < spans.size();) {
        if (spans[i]->upper1 != top) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < spans.size() && spans[end]->upper1 == top)
            ++end;
        const ProfileSpan* b = before(i);
        float v = b ? b->upper2 : top;
        if (end < spans.size())
            v = std::min(v, spans[end]->upper1);
        for (size_t k = i; k < end; ++k) {
            spans[k]->upper1 = spans[k]->upper2 = v;
            SetMarks0(*spans[k], 0x20);
        }
        // The span at end is known to differ from the top, so the scan can go on from there.
        i = end;
    }
}

// Collects the spans of the whole chain first, then fills them as one list, so spans of the planes
// that follow are changed too, not just those of the given plane.
void FillRunsAlongChain(SupportPlane& plane, float top)
{
    std::vector<ProfileSpan*> spans;
    std::vector<const SupportPlane*> planes;
    ChainSpanIterator it = ChainBegin(plane);
    while (it.span) {
        spans.push_back(it.span);
        planes.push_back(it.plane);
        ChainSpanIterator next;
        Advance(it, next);
        it = next;
    }
    // The span before a run counts only if it is on the same plane, while the one behind it may
    // belong to the next plane, since FillRuns takes that from the joined list.
    FillRuns(spans, top, [&](size_t i) -> const ProfileSpan* {
        return i > 0 && planes[i - 1] == planes[i] ? spans[i - 1] : nullptr;
    });
}

// The ramp's lower height at one end of a contact range: 0 for the default 45 degrees.
double ContactRampHeight(const SupportPlane& plane, double height, double run)
{
    // The 0 returned here is a signal, not a height: ContactEnds replaces it with its own 45
    // degree value.
    if (plane.type != 13 || !plane.owner)
        return 0.0;
    const SupportPointParameters& point = plane.owner->parameters.point;
    // The angle is in degrees and run is a fraction of the length. At 45 degrees, height 30,
    // length 20 and run 0.25 give 30 - 5 = 25. Without the angle the drop is a fixed distance,
    // whatever the run.
    double r = point.ContactAngleEnabled ? height - plane.length * std::tan(point.ContactAngle * kDegree) * run
                                         : height - point.ContactEdge;
    // Keeps the ramp's low end at least 0.1 mm above the platform.
    return std::max(r, PlatformHeight(plane) + Tolerance01());
}

bool IsOneOf(uint8_t type, std::initializer_list<uint8_t> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

// The default top serves as the mark of an uncut height, so the comparisons in the helpers are
// exact. Types named in none of the lists keep their profile.
void EndTreatment(SupportPlane& plane, const SegmentApplier& apply)
{
    if (!Finishable(plane))
        return;
    if (plane.flags & PLANE_CONTACT_DEFINED) {
        ContactEnds(plane, apply);
        return;
    }
    const float top = DefaultPlaneTop(plane);
    if (IsOneOf(plane.type, {7, 8, 9, 13, 17, 18}))
        Ramps(plane, apply, top);
    else if (IsOneOf(plane.type, {26, 42, 43}))
        HoldLevel(plane, top);
    else if (IsOneOf(plane.type, {3, 4, 22, 23}))
        FillRuns(SpanList(plane.profile), top, [spans = SpanList(plane.profile)](size_t i) -> const ProfileSpan* {
            return i > 0 ? spans[i - 1] : nullptr;
        });
    else if (plane.type == 24)
        FillRunsAlongChain(plane, top);
}

void ContactEnds(SupportPlane& plane, const SegmentApplier& apply)
{
    if (!Finishable(plane))
        return;
    const PlaneProperty* contact = FindProperty(plane, PROPERTY_CONTACT);
    if (!contact)
        return;
    const float c0 = contact->value0, c1 = contact->value1;
    // Splitting at both bounds first leaves no span straddling one, so the midpoint test below
    // puts each span clearly inside or outside.
    SplitAt(plane.profile, &plane, c0);
    SplitAt(plane.profile, &plane, c1);
    const float top = DefaultPlaneTop(plane);
    const auto inside = [&](const ProfileSpan* s) {
        const float mid = (s->x1 + s->x2) / 2;
        return c0 < mid && mid < c1;
    };
    // s becomes the first span in the range with a height off the default top, e the last one
    // before the range is left again. If no span follows the range, e stays null and that end gets
    // no ramp.
    const ProfileSpan* s = nullptr;
    const ProfileSpan* e = nullptr;
    const ProfileSpan* previous = nullptr;
    for (const ProfileSpan* span : plane.profile.Spans()) {
        if (!s) {
            if (inside(span) && (span->upper1 != top || span->upper2 != top))
                s = span;
        } else if (!inside(span)) {
            e = previous;
            break;
        }
        previous = span;
    }
    const ProfileSpan start = s ? *s : ProfileSpan{}, end = e ? *e : ProfileSpan{};
    const double length = plane.length;
    if (s) {
        const double r = ContactRampHeight(plane, start.upper1, start.x1);
        Apply(apply, kLowerTop, 0.0, start.x1, r != 0.0 ? r : start.upper1 - start.x1 * length, start.upper1);
    }
    if (e) {
        const double r = ContactRampHeight(plane, end.upper2, 1.0 - end.x2);
        Apply(apply, kLowerTop, end.x2, 1.0, end.upper2, r != 0.0 ? r : end.upper2 - (1.0 - end.x2) * length);
    }
}

// Type 42 reads the border parameters, types 26 and 43 the gusset ones. A plane with an angled
// zone loses its first stretch altogether; otherwise the gusset gets a slanted lower edge and a
// notched top, and type 43 stays as it is.
void ShapeGusset(SupportPlane& plane, const SegmentApplier& apply)
{
    if (!Finishable(plane) || !plane.owner || !IsOneOf(plane.type, {26, 42, 43}))
        return;
    const SupportBuildParameters& parameters = plane.owner->parameters;
    const bool border = plane.type == 42;
    const double angle = border ? parameters.block.gussetBorder.GussetBorderAngle : parameters.gusset.Angle;
    const double notch = border ? parameters.block.gussetBorder.GussetBorderNotch : parameters.gusset.NotchDistance;
    const double t = std::tan(angle * M_PI / 180.0);
    const double length = plane.length;
    if (plane.angled) {
        if (border)
            Apply(apply, kRaiseBottom, 0.0, 1.0, plane.angled->Top, plane.angled->Top - length * t);
        // The notch is a distance and is turned into a fraction: 5 on a plane of length 20 cuts at
        // 0.25.
        const float cut = float(notch / length);
        SplitAt(plane.profile, &plane, cut);
        // The first span is fetched anew each round because the previous one has been removed.
        // After the split, a span that starts before the cut also ends there at the latest.
        while (ProfileSpan* first = plane.profile.First()) {
            if (!(first->x1 < cut))
                break;
            RemoveSpan(plane.profile, first, true);
        }
        return;
    }
    if (plane.type == 43)
        return;
    const ProfileSpan* last = plane.profile.Last();
    if (!last)
        return;
    // p is where a line rising at the gusset's angle must start at x = 0 to stay under every top
    // considered: a top of 30 at x = 0.5 with length 20 and t = 1 allows 30 - 10 = 20. The minimum
    // over both ends of the spans wins. m is the lowest top itself.
    double p = last->upper2 - length * last->x2 * t;
    double m = last->upper2;
    // The topmost span of each x1: the one that no span with the same x1 follows.
    const std::vector<ProfileSpan*> spans = SpanList(plane.profile);
    for (size_t i = 0; i < spans.size(); ++i) {
        const ProfileSpan* s = spans[i];
        if (i + 1 < spans.size() && spans[i + 1]->x1 == s->x1)
            continue;
        p = std::min({p, s->upper1 - length * s->x1 * t, s->upper2 - length * s->x2 * t});
        m = std::min({m, double(s->upper1), double(s->upper2)});
    }
    const double tol = Tolerance01();
    // The lower edge rises at the gusset's angle 0.1 mm under the top; the notch at the start.
    Apply(apply, kRaiseBottom, 0.0, 1.0, p - tol, p - tol + t * length);
    // With m - tol = 30, notch 5, t = 1 and length 20, the top starts at 25 and reaches 30 at x =
    // 0.25.
    Apply(apply, kLowerTop, 0.0, notch / length, (m - tol) - notch * t, m - tol);
}

void MarkBottomSpans(SupportPlane& plane)
{
    if (plane.type != 43 || !Finishable(plane))
        return;
    // Both ends must match exactly. On a sloping bottom, only a span that runs from b0 to b1 is
    // marked, not one covering part of the slope.
    const float b0 = PlaneBottom(plane, 0), b1 = PlaneBottom(plane, 1);
    for (ProfileSpan* s : plane.profile.Spans())
        if (s->lower1 == b0 && s->lower2 == b1)
            SetMarks0(*s, 0x10);
}

void FitAngledZoneToTop(SupportPlane& plane)
{
    if (!plane.angled || plane.profile.Empty() || !Finishable(plane) || !IsOneOf(plane.type, {9, 13, 26, 42, 43}))
        return;
    // The start value is the largest float; the profile is known not to be empty, so a real height
    // replaces it.
    float m = 3.4028235e38f;
    for (const ProfileSpan* s : plane.profile.Spans())
        m = std::min({m, s->upper1, s->upper2});
    AngledTransformation& t = *plane.angled;
    // The zone is moved, not stretched, so its height is taken before Top changes. A zone from 25
    // to 40 over a lowest top of 30 becomes 15 to 30.
    const double height = t.Top - t.Bottom;
    t.Top = m;
    t.Bottom = m - height;
    t.ReferenceHeight = t.Top;
}

// Joins a span with the one touching its end when marks and both heights agree there and the far
// end lies on the same lines within the tolerance. Planes whose active transformation has two
// different draft shifts are left unmerged.
void MergeSpans(SupportPlane& plane, float tolerance)
{
    if (!Finishable(plane))
        return;
    if (const AngledTransformation* t = GetAngledTransformation(plane))
        if (t->Active && t->DraftShift[0] != t->DraftShift[1])
            return;
    const std::vector<ProfileSpan*> spans = SpanList(plane.profile);
    // Removed spans are still in the pointer list; these flags keep the loops from touching them.
    std::vector<char> gone(spans.size(), 0);
    bool merged = false;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (gone[i])
            continue;
        ProfileSpan& s = *spans[i];
        const double width = double(s.x2) - s.x1;
        if (!(width > 0))
            continue;
        // The slopes of the span as it was before anything merged into it.
        const double x1 = s.x1, upper1 = s.upper1, lower1 = s.lower1;
        const double upperSlope = (double(s.upper2) - s.upper1) / width;
        const double lowerSlope = (double(s.lower2) - s.lower1) / width;
        for (size_t j = i + 1; j < spans.size(); ++j) {
            if (gone[j])
                continue;
            ProfileSpan& n = *spans[j];
            // Ending the search here relies on the spans being listed by rising x1.
            if (n.x1 > s.x2)
                break;
            if (n.x1 < s.x2 || n.marks != s.marks || n.upper1 != s.upper2 || n.lower1 != s.lower2)
                continue;
            // The far end is checked against the line from the original start, so small deviations
            // can't add up over many merges. For a span rising from 10 to 15 over 0 to 0.25, a
            // neighbour ending at 0.5 must end near 10 + 20 * 0.5 = 20.
            const double run = double(n.x2) - x1;
            if (std::fabs(upper1 + upperSlope * run - n.upper2) > tolerance ||
                std::fabs(lower1 + lowerSlope * run - n.lower2) > tolerance)
                continue;
            s.x2 = n.x2;
            s.upper2 = n.upper2;
            s.lower2 = n.lower2;
            RemoveSpan(plane.profile, &n, true);
            gone[j] = 1;
            merged = true;
            j = i; // the scan starts again behind s
        }
    }
    if (merged)
        plane.profile.CheckOrder();
}

void OffsetIntoPart(SupportPlane& plane, int32_t lowerOffset, int32_t upperOffset)
{
    if (!Finishable(plane) || IsOneOf(plane.type, {32, 33, 34, 36, 37}))
        return;
    const AngledTransformation* own = GetAngledTransformation(plane);
    const AngledTransformation none;
    const AngledTransformation& t = own ? *own : none;
    // Span ends are turned into plan positions as start plus x times the direction, so the
    // direction vector spans the plane's full length.
    const float sx = float(plane.startX), sy = float(plane.startY);
    const float dx = float(plane.dirX), dy = float(plane.dirY);
    for (ProfileSpan* s : plane.profile.Spans()) {
        const double upper = s->upper1, lower = s->lower1;
        // Bits of the second mark byte decide which edges move; type 42 keeps its lower edge even
        // when marked.
        const bool raiseTop = s->Marks1() & 0x04;
        const bool lowerBottom = (s->Marks1() & 0x02) && plane.type != 42;
        for (int end = 0; end < 2; ++end) {
            const float x = end == 0 ? s->x1 : s->x2;
            const float px = sx + x * dx, py = sy + x * dy;
            if (raiseTop)
                (end == 0 ? s->upper1 : s->upper2) += float(AngledVerticalOffset(t, upperOffset, px, py, upper));
            if (lowerBottom)
                (end == 0 ? s->lower1 : s->lower2) += float(AngledVerticalOffset(t, -double(lowerOffset), px, py, lower));
        }
    }
    // Done after the offset loop on purpose: the bit set here is the one that loop reads, and set
    // earlier it would move the bottoms that rest on the platform.
    const float platform = float(PlatformHeight(plane));
    for (ProfileSpan* s : plane.profile.Spans())
        if (s->lower1 == platform && s->lower2 == platform)
            SetMarks1(*s, 0x02);
}

void Sink(SupportPlane& plane)
{
    if (!(plane.flags & PLANE_SUNKEN) || !Finishable(plane))
        return;
    const PlaneProperty* sunken = FindProperty(plane, PROPERTY_SUNKEN);
    const float d = sunken ? sunken->value0 : 0.0f;
    for (ProfileSpan* s : plane.profile.Spans()) {
        // Each end sinks by at most half the height there, so the top can't pass the bottom: with
        // d = 4, an end from 24 to 30 drops by 3 to 27, while one 10 high drops by the full 4.
        s->upper1 -= std::min(d, (s->upper1 - s->lower1) / 2);
        s->upper2 -= std::min(d, (s->upper2 - s->lower2) / 2);
        // Without this bit, a later OffsetIntoPart leaves the sunken top where it is.
        ClearMarks1(*s, 0x04);
        ClearMarks0(*s, 0x02);
    }
}

namespace {

// Moves the spans the predicate picks, in their order. The false passed to RemoveSpan keeps the
// span alive, as it is linked into the parked list right after.
template <class Pick>
void Park(SupportPlane& plane, Pick&& pick)
{
    for (ProfileSpan* s : SpanList(plane.profile)) {
        if (!pick(*s))
            continue;
        RemoveSpan(plane.profile, s, false);
        InsertSpanAfter(s, plane.parked.Last(), plane.parked);
    }
}

} // namespace

void ParkMarkedSpans(SupportPlane& plane)
{
    Park(plane, [](const ProfileSpan& s) { return (s.Marks0() & 0x03) || (s.Marks2() & 0x03); });
}

void ParkWindowSpans(SupportPlane& plane)
{
    Park(plane, [](ProfileSpan& s) {
        if (!(s.Marks0() & 0xC0))
            return false;
        // The predicate itself changes the span, which is why it takes a non-const reference.
        // Restoring does not set the bit again.
        ClearMarks0(s, 0x08);
        return true;
    });
}

// Takes back everything parked, by whichever function. Spans join at the end of the profile and
// not at their former places, so list order need not follow x1 afterwards.
void RestoreParkedSpans(SupportPlane& plane)
{
    for (ProfileSpan* s : SpanList(plane.parked)) {
        RemoveSpan(plane.parked, s, false);
        InsertSpanAfter(s, plane.profile.Last(), plane.profile);
    }
}

// For an empty profile found stays false and lowest is greater than highest, so callers need to
// check found before using the range.
ProfileHeights ProfileHeightRange(const SupportPlane& plane)
{
    ProfileHeights h;
    for (const ProfileSpan* s : plane.profile.Spans()) {
        h.found = true;
        h.lowest = std::min({h.lowest, s->lower1, s->lower2});
        h.highest = std::max({h.highest, s->upper1, s->upper2});
    }
    return h;
}

namespace {

// Moves on from planes without spans, adding their lengths, until a span is found. The end of the
// walk is a null plane and null span, with the offset back at 0.
void Normalise(ChainSpanIterator& it)
{
    while (it.plane && !it.span) {
        // Tested before stepping on, so the walk stops at the chain's last plane even if that has
        // a next one.
        if (it.plane == it.lastPlane) {
            it.plane = nullptr;
            it.offset = 0.0f;
            return;
        }
        it.offset += it.plane->length;
        it.plane = it.plane->next;
        it.span = it.plane ? it.plane->profile.First() : nullptr;
        it.enteredPlane = true;
    }
}

} // namespace

ChainSpanIterator ChainBegin(const SupportPlane& plane)
{
    ChainSpanIterator it;
    it.plane = &plane;
    it.lastPlane = ChainLast(plane);
    it.span = plane.profile.First();
    Normalise(it);
    // Skipping empty planes at the start may have set this, but the first span does not count as
    // entering a plane.
    it.enteredPlane = false;
    return it;
}

// The two iterators must be separate objects: from's span is read again after to has been filled
// in. Callers step into a second iterator and copy it back.
void Advance(const ChainSpanIterator& from, ChainSpanIterator& to)
{
    to.plane = from.plane;
    to.lastPlane = from.lastPlane;
    to.offset = from.offset;
    to.span = from.plane && from.span ? from.plane->profile.Next(from.span) : nullptr;
    to.enteredPlane = false;
    Normalise(to);
    to.contiguous = false;
    if (to.span && from.span) {
        // Spans above one another on a plane don't count as contiguous, nor do spans with an empty
        // plane between them, since only the direct next plane is accepted.
        if (to.plane == from.plane)
            to.contiguous = from.span->x2 == to.span->x1;
        else if (from.plane && to.plane == from.plane->next)
            to.contiguous = from.span->x2 == 1.0f && to.span->x1 == 0.0f;
    }
}

bool GapOrStepUpAhead(const ChainSpanIterator& it, const ChainSpanIterator& other, float h)
{
    if (!it.span || !other.span)
        return false;
    // Spans that overlap in x are not contiguous either, so a gap is reported only if the other
    // span ends before this one starts.
    if (!it.contiguous)
        return other.span->x2 < it.span->x1;
    // A step of exactly h does not count: from 2 with h = 1, a start at 3 gives false and one at
    // 3.5 gives true.
    return other.span->lower2 + h < it.span->lower1;
}

bool GapOrStepDownBehind(const ChainSpanIterator& it, const ChainSpanIterator& other, float h)
{
    if (!it.span)
        return false;
    // Here a missing contiguity is enough by itself, even when the other iterator has no span.
    return !it.contiguous || (other.span && it.span->lower1 + h < other.span->lower2);
}
