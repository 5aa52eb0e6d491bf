/*
 * Runs the finishing steps on profiles built by hand: end treatment, gusset shaping, merging,
 * sinking, offsetting into the part, parking spans and fitting the angled zone. Some steps change
 * the spans directly, others hand segments to a callback, which here records them without cutting
 * anything, so a test can look at both results apart. The fixture joins a surface and a plane
 * without a support, and Spans and Rows turn table rows into profile spans and back. Heights
 * matter relative to the default top, since a span that reaches it counts as uncut.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "support/MSupportSurface.h"
#include "support/PlaneProfile.h"
#include "support/SupportPlane.h"
#include "support/profile/ProfileFinishing.h"

namespace {

constexpr float kTop = 91000; // 0.1 mm over the surface's highest point
constexpr float kPlatform = 10000;

// The marks come last here so that table rows can omit them, although ProfileSpan takes them
// first. The comparison is exact in every field, which suits the test that expects no change at
// all.
struct Row {
    float x1, x2, lower1, lower2, upper1, upper2;
    uint32_t marks = 0;
    bool operator==(const Row&) const = default;
};

struct Seg {
    int kind;
    float x1, x2, z1, z2;
};

// A surface 9 mm high and a plane of 10 mm along x on it; the recorded segments are those
// the finishing hands to the profile clipper.
struct Fixture {
    MSupportSurface surface{nullptr};
    SupportPlane plane;
    std::vector<Seg> segments;
    // Captures the fixture's address, so a fixture must stay where it was built for as long as the
    // callback is in use.
    SegmentApplier record = [this](const PlaneSegment& s) { segments.push_back({s.kind, s.x1, s.x2, s.z1, s.z2}); };

    explicit Fixture(uint8_t type, int32_t length = 100000)
    {
        // The surface's highest point sets the default top: 90000 + 1000 gives kTop, against which
        // the steps recognise an uncut span.
        surface.box.zmax = 90000;
        MakePlaneLine(plane, 0, 0, length, 0);
        plane.type = type;
        // The plane is not in the surface's list, so its link to the surface is set by hand, and
        // the destructor takes it back before the members go.
        plane.owner = &surface;
    }
    ~Fixture() { plane.owner = nullptr; }
    // Each row overwrites a span from TakeSpan completely, marks included, before the span is
    // linked into the profile.
    void Spans(const std::vector<Row>& rows)
    {
        for (const Row& r : rows) {
            ProfileSpan* s = TakeSpan();
            *s = ProfileSpan{r.marks, r.x1, r.x2, r.lower1, r.lower2, r.upper1, r.upper2};
            InsertSpanOrdered(s, nullptr, plane.profile);
        }
    }
    std::vector<Row> Rows() const
    {
        std::vector<Row> out;
        for (const ProfileSpan* s : plane.profile.Spans())
            out.push_back({s->x1, s->x2, s->lower1, s->lower2, s->upper1, s->upper2, s->marks});
        return out;
    }
};

// Positions are compared as floats, heights within 0.01, because ramp heights are calculated from
// an angle and a length.
void ExpectSegment(const Seg& s, int kind, float x1, float x2, float z1, float z2)
{
    EXPECT_EQ(s.kind, kind);
    EXPECT_FLOAT_EQ(s.x1, x1);
    EXPECT_FLOAT_EQ(s.x2, x2);
    EXPECT_NEAR(s.z1, z1, 0.01);
    EXPECT_NEAR(s.z2, z2, 0.01);
}

TEST(ProfileFinishing, RampsOnlyWhereTheTopWasCut)
{
    Fixture f(7);
    f.Spans({{0, 1, kPlatform, kPlatform, kTop, kTop}});
    EndTreatment(f.plane, f.record);
    EXPECT_TRUE(f.segments.empty());

    Fixture g(7);
    g.Spans({{0, 0.2f, kPlatform, kPlatform, kTop, kTop}, {0.2f, 0.7f, kPlatform, kPlatform, 60000, 70000},
             {0.7f, 1, kPlatform, kPlatform, kTop, kTop}});
    EndTreatment(g.plane, g.record);
    ASSERT_EQ(g.segments.size(), 2u);
    // 45 degrees down from the cut top towards both ends.
    ExpectSegment(g.segments[0], 9, 0, 0.2f, 60000 - 20000, 60000);
    // At 45 degrees the drop equals the distance covered: 0.2 of the line is 20000, so 60000 falls
    // to 40000, and 0.3 is 30000, so 70000 falls to 40000 as well.
    ExpectSegment(g.segments[1], 9, 0.7f, 1, 70000, 70000 - 30000);
}

TEST(ProfileFinishing, RunsAtTheDefaultTopTakeTheirNeighboursTop)
{
    struct Case {
        uint8_t type;
        std::vector<float> tops; // upper1 = upper2 per span
        std::vector<float> after;
    };
    // For type 3 the inner run between 50000 and 40000 takes 40000. Its first run compares the
    // default top with 50000 and takes 50000. When the whole profile is at the default top there
    // is no cut top to take over.
    const Case cases[] = {
        // Held level from both ends; the inner run stays.
        {26, {kTop, 50000, kTop, 40000, kTop}, {50000, 50000, kTop, 40000, 40000}},
        // Every run takes the lower of the tops beside it (the default top at the start).
        {3, {kTop, 50000, kTop, 40000, kTop}, {50000, 50000, 40000, 40000, 40000}},
        {26, {kTop, kTop}, {kTop, kTop}},
    };
    for (const Case& c : cases) {
        Fixture f(c.type);
        std::vector<Row> rows;
        // One span's end and the next one's start come from the same product, so the spans meet
        // without a gap and count as neighbours.
        const float w = 1.0f / float(c.tops.size());
        for (size_t i = 0; i < c.tops.size(); ++i)
            rows.push_back({w * float(i), w * float(i + 1), kPlatform, kPlatform, c.tops[i], c.tops[i]});
        f.Spans(rows);
        EndTreatment(f.plane, f.record);
        const std::vector<Row> out = f.Rows();
        ASSERT_EQ(out.size(), c.after.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].upper1, c.after[i]) << int(c.type) << " span " << i;
            EXPECT_EQ(out[i].upper2, c.after[i]) << int(c.type) << " span " << i;
            // The mark 0x20 is expected on spans that were at the default top and took another
            // one; the inner run of type 26 keeps its top and stays unmarked.
            EXPECT_EQ((out[i].marks & 0x20) != 0, c.tops[i] == kTop && (c.after[i] != kTop || c.type == 3))
                << int(c.type) << " span " << i;
        }
    }
}

TEST(ProfileFinishing, GussetSlantsUnderTheTopAndNotchesItsStart)
{
    Fixture f(26);
    // At 45 degrees the lower edge climbs by the plane's length, 100000, and so starts at -21000
    // to arrive at 79000.
    f.surface.parameters.gusset.Angle = 45;
    f.surface.parameters.gusset.NotchDistance = 20000;
    f.Spans({{0, 1, kPlatform, kPlatform, 80000, 80000}});
    ShapeGusset(f.plane, f.record);
    ASSERT_EQ(f.segments.size(), 2u);
    // The lower edge at 45 degrees reaches 0.1 mm under the top at the plane's end.
    ExpectSegment(f.segments[0], 2, 0, 1, 80000 - 100000 - 1000, 80000 - 1000);
    // The notch distance of 20000 is 0.2 of the line. Over it the ramp climbs 20000, from 59000 to
    // the same 79000 under the top.
    ExpectSegment(f.segments[1], 9, 0, 0.2f, 80000 - 1000 - 20000, 80000 - 1000);
}

TEST(ProfileFinishing, GussetWithItsOwnZoneDropsTheNotchRange)
{
    Fixture f(26);
    f.surface.parameters.gusset.NotchDistance = 20000;
    AngledTransformation t;
    t.Active = true;
    t.Top = 80000;
    SetAngledTransformation(f.plane, t);
    f.Spans({{0, 1, kPlatform, kPlatform, 80000, 80000}});
    ShapeGusset(f.plane, f.record);
    EXPECT_TRUE(f.segments.empty());
    ASSERT_EQ(f.Rows().size(), 1u);
    // With an active zone no segment is handed out; the profile itself loses the notch range,
    // 20000 of 100000, and begins at 0.2.
    EXPECT_FLOAT_EQ(f.Rows()[0].x1, 0.2f);
}

TEST(ProfileFinishing, ContactEndsStayOverThePlatform)
{
    Fixture f(13);
    f.surface.parameters.point.ContactAngleEnabled = false;
    f.surface.parameters.point.ContactEdge = 1000000;
    // The contact range leaves a quarter of the line free at each end, and these two quarters are
    // where the ramps go.
    SetPlaneContact(f.plane, 0.25f, 0.75f);
    f.Spans({{0, 1, kPlatform, kPlatform, 60000, 60000}});
    EndTreatment(f.plane, f.record);
    // Split at the contact range; both ramps would run far below the platform.
    ASSERT_EQ(f.Rows().size(), 3u);
    ASSERT_EQ(f.segments.size(), 2u);
    // The outer end stops at 11000, 0.1 mm over the platform, while the inner end meets the full
    // top of 60000.
    ExpectSegment(f.segments[0], 9, 0, 0.25f, kPlatform + 1000, 60000);
    ExpectSegment(f.segments[1], 9, 0.75f, 1, 60000, kPlatform + 1000);
}

TEST(ProfileFinishing, MergeSpans)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        size_t left;
    };
    // In the bent rows the first top, carried straight on, would reach 120 at the end. 130 misses
    // that by 10 and keeps the spans apart; 120.5 misses it by half a unit, within the tolerance
    // of 1. Different marks prevent a merge even when the lines fit.
    const Case cases[] = {
        {"collinear", {{0, 0.5f, 0, 10, 100, 110}, {0.5f, 1, 10, 20, 110, 120}}, 1},
        {"marks differ", {{0, 0.5f, 0, 10, 100, 110}, {0.5f, 1, 10, 20, 110, 120, 0x20}}, 2},
        {"bent", {{0, 0.5f, 0, 10, 100, 110}, {0.5f, 1, 10, 20, 110, 130}}, 2},
        {"bent within the tolerance", {{0, 0.5f, 0, 10, 100, 110}, {0.5f, 1, 10, 20, 110, 120.5f}}, 1},
        {"a chain of three", {{0, 0.25f, 0, 0, 100, 100}, {0.25f, 0.5f, 0, 0, 100, 100}, {0.5f, 1, 0, 0, 100, 100}}, 1},
        {"a gap", {{0, 0.4f, 0, 0, 100, 100}, {0.5f, 1, 0, 0, 100, 100}}, 2},
    };
    for (const Case& c : cases) {
        Fixture f(1);
        f.Spans(c.rows);
        MergeSpans(f.plane, 1.0f);
        EXPECT_EQ(f.Rows().size(), c.left) << c.name;
        if (c.left == 1) {
            EXPECT_EQ(f.Rows()[0].x2, 1.0f) << c.name;
            // A merged span has to take its far end from the last span of the chain, not from the
            // one next to the first.
            EXPECT_EQ(f.Rows()[0].upper2, c.rows.back().upper2) << c.name;
        }
    }
}

TEST(ProfileFinishing, SinkLowersAtMostHalfTheHeight)
{
    for (const float d : {20.0f, 80.0f}) {
        Fixture f(1);
        SetPlaneSunkenDistance(f.plane, d);
        f.Spans({{0, 1, 0, 0, 100, 60, 0x0402}});
        Sink(f.plane);
        const Row r = f.Rows()[0];
        // The limit holds for each end by itself: heights of 100 and 60 allow 50 and 30. A
        // distance of 20 gives tops of 80 and 40, a distance of 80 gives 50 and 30.
        EXPECT_EQ(r.upper1, 100 - std::min(d, 50.0f));
        EXPECT_EQ(r.upper2, 60 - std::min(d, 30.0f));
        // The spent marks must be gone, otherwise a later step would take the lowered top for one
        // still waiting for treatment.
        EXPECT_EQ(r.marks, 0u);
    }
}

TEST(ProfileFinishing, OffsetIntoPartWithoutZone)
{
    struct Case {
        uint8_t type;
        float lower, upper;
    };
    // Tops up by the upper offset, bottoms down by the lower one; not the bottoms of type
    // 42, nothing for type 32.
    for (const Case& c : {Case{1, 15000, 60500}, Case{42, 20000, 60500}, Case{32, 20000, 60000}}) {
        Fixture f(c.type);
        // The second span has no marks, and its top must stay at 80000 whatever the plane type;
        // just the marked span moves.
        f.Spans({{0, 1, 20000, 20000, 60000, 60000, 0x0600}, {0, 1, 70000, 70000, 80000, 80000}});
        OffsetIntoPart(f.plane, 5000, 500);
        const std::vector<Row> r = f.Rows();
        EXPECT_EQ(r[0].lower1, c.lower) << int(c.type);
        EXPECT_EQ(r[0].lower2, c.lower) << int(c.type);
        EXPECT_EQ(r[0].upper1, c.upper) << int(c.type);
        EXPECT_EQ(r[0].upper2, c.upper) << int(c.type);
        EXPECT_EQ(r[1].upper1, 80000) << int(c.type);
    }
    // A bottom that lands on the platform is marked as standing on it.
    Fixture f(1);
    // 15000 less the lower offset of 5000 is exactly the platform height of 10000.
    f.Spans({{0, 1, 15000, 15000, 60000, 60000, 0x0200}});
    OffsetIntoPart(f.plane, 5000, 0);
    EXPECT_EQ(f.Rows()[0].lower1, kPlatform);
    EXPECT_EQ(f.Rows()[0].marks, 0x0200u);
}

TEST(ProfileFinishing, ParkedSpansComeBackAtTheEnd)
{
    Fixture f(1);
    // The first and last rows go with the marked spans and the 0x48 row with the windows, which
    // leaves the unmarked one.
    f.Spans({{0, 0.5f, 0, 0, 10, 10, 0x01}, {0.5f, 1, 0, 0, 10, 10}, {0.6f, 1, 20, 20, 30, 30, 0x48},
             {0.7f, 1, 40, 40, 50, 50, 0x020000}});
    ParkMarkedSpans(f.plane);
    EXPECT_EQ(f.Rows().size(), 2u);
    ParkWindowSpans(f.plane);
    ASSERT_EQ(f.Rows().size(), 1u);
    EXPECT_EQ(f.plane.parked.Count(), 3u);
    RestoreParkedSpans(f.plane);
    EXPECT_TRUE(f.plane.parked.Empty());
    const std::vector<Row> r = f.Rows();
    ASSERT_EQ(r.size(), 4u);
    // Restored spans follow the unparked one in the order they were parked, not by x: the starts
    // now read 0.5, 0, 0.7, 0.6. Code that runs after this can't rely on spans sorted by x.
    EXPECT_EQ(r[0].x1, 0.5f);
    EXPECT_EQ(r[1].marks, 0x01u);
    EXPECT_EQ(r[2].marks, 0x020000u);
    EXPECT_EQ(r[3].marks, 0x40u); // the window loses bit 0x08
    const ProfileHeights h = ProfileHeightRange(f.plane);
    EXPECT_TRUE(h.found);
    EXPECT_EQ(h.lowest, 0);
    // The highest value comes from a span that had been parked, so the range has to be taken after
    // the spans are back.
    EXPECT_EQ(h.highest, 50);
}

TEST(ProfileFinishing, ZoneFitsTheLowestTopAndBottomSpansAreMarked)
{
    Fixture f(43);
    AngledTransformation t;
    t.Active = true;
    t.Top = 90000;
    t.Bottom = 50000;
    SetAngledTransformation(f.plane, t);
    f.Spans({{0, 0.5f, kPlatform, kPlatform, 70000, 65000}, {0.5f, 1, 30000, 30000, 80000, 80000}});
    FitAngledZoneToTop(f.plane);
    // The lowest top is 65000, at the far end of the first span. The zone moves down by 25000 as a
    // whole, so its bottom goes from 50000 to 25000 and its height stays 40000.
    EXPECT_EQ(f.plane.angled->Top, 65000);
    EXPECT_EQ(f.plane.angled->Bottom, 25000);
    EXPECT_EQ(f.plane.angled->ReferenceHeight, 65000);
    MarkBottomSpans(f.plane);
    // The first span starts at the platform height and gets the mark; the second starts at 30000
    // and does not.
    EXPECT_EQ(f.Rows()[0].marks, 0x10u);
    EXPECT_EQ(f.Rows()[1].marks, 0u);
}

TEST(ProfileFinishing, PlaneWithoutLengthIsLeftAlone)
{
    // Zero length gives no fractions along the line. The notch, the sunken distance, the marks and
    // the uncut top are all set so that each step would have something to do on a plane with
    // length.
    Fixture f(26, 0);
    f.surface.parameters.gusset.NotchDistance = 20000;
    SetPlaneSunkenDistance(f.plane, 10);
    f.Spans({{0, 0.5f, 0, 0, kTop, kTop, 0x0600}, {0.5f, 1, 0, 0, 100, 100, 0x0600}});
    const std::vector<Row> before = f.Rows();
    EndTreatment(f.plane, f.record);
    ShapeGusset(f.plane, f.record);
    MergeSpans(f.plane, 1.0f);
    OffsetIntoPart(f.plane, 10, 10);
    Sink(f.plane);
    EXPECT_TRUE(f.segments.empty());
    EXPECT_EQ(f.Rows(), before);
}

TEST(ProfileFinishing, ChainWalkCrossesPlaneBorders)
{
    // A type-24 head and its continuation: one run at the default top across the border
    // takes the top after it.
    Fixture f(24);
    SupportPlane second;
    MakePlaneLine(second, 100000, 0, 100000, 0);
    second.type = 25;
    second.owner = &f.surface;
    // The second plane starts where the first ends. Span positions remain fractions of their own
    // plane, so the border is at 1 on the head and at 0 on the continuation.
    f.plane.next = &second;
    f.Spans({{0, 0.5f, 0, 0, 50000, 50000}, {0.5f, 1, 0, 0, kTop, kTop}});
    for (const Row& r : std::vector<Row>{{0, 0.5f, 0, 0, kTop, kTop}, {0.5f, 1, 0, 0, 30000, 30000}}) {
        ProfileSpan* s = TakeSpan();
        *s = ProfileSpan{0, r.x1, r.x2, r.lower1, r.lower2, r.upper1, r.upper2};
        InsertSpanOrdered(s, nullptr, second.profile);
    }
    // Each call reads the first iterator and writes the following position to the second: a and b
    // are the head's spans, c and d the continuation's.
    ChainSpanIterator a = ChainBegin(f.plane), b, c, d;
    Advance(a, b);
    Advance(b, c);
    EXPECT_TRUE(b.contiguous);
    EXPECT_TRUE(c.contiguous);
    EXPECT_TRUE(c.enteredPlane);
    EXPECT_EQ(c.plane, &second);
    // The offset is the distance from the chain's start to the entered plane, here the head's
    // length.
    EXPECT_FLOAT_EQ(c.offset, 100000);
    EndTreatment(f.plane, f.record);
    // The run is the head's second span and the continuation's first: before it 50000,
    // after it 30000.
    EXPECT_EQ(f.Rows()[1].upper1, 30000);
    EXPECT_EQ(second.profile.First()->upper1, 30000);
    // The walk goes on from c after the treatment, so it also relies on the spans still being
    // linked. Past the last span the iterator has a null span.
    Advance(c, d);
    Advance(d, a);
    EXPECT_EQ(a.span, nullptr);
    // The second plane is destroyed before the fixture, being declared after it, so the head must
    // not keep pointing to it.
    f.plane.next = nullptr;
    second.owner = nullptr;
}

} // namespace
