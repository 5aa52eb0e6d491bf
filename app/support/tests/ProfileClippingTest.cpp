/*
 * Applies hand-made segments to a plane's profile, the list of spans between a lower and an upper
 * line, and compares the spans that remain. The tests start from the initial span over the whole
 * line: ceilings lower its top, floors raise its bottom, obstacles split it, and windows and
 * height cuts divide it further. Segments go in either directly or through the plane's segment
 * list and its separate passes, where the order of the passes decides the result. InitialSpan puts
 * the profile back between cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "support/MSupport.h"
#include "support/profile/PlaneSegments.h"
#include "support/profile/ProfileClipping.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"

namespace {

// The outline of one profile span without its marks: heights ending in 1 belong to x1, those
// ending in 2 to x2, with straight lines between.
struct Span {
    float x1, x2, lower1, lower2, upper1, upper2;
};

// A 10 mm plane on a surface whose triangles reach from 6 mm to 10 mm: the initial span
// runs from the 1 mm platform to 10.1 mm.
class Clipping : public ::testing::Test {
protected:
    Clipping() : support(nullptr)
    {
        surface = support.NewSurface(1);
        // The box has to be filled in before InitialSpan, which takes the top of the span from it.
        surface->box.zmin = 60000;
        surface->box.zmax = 100000;
        auto p = std::make_unique<SupportPlane>();
        MakePlaneLine(*p, 0, 0, 100000, 0);
        plane = surface->planes.Append(std::move(p));
        InitialSpan(*plane);
    }
    ~Clipping() override { ShutdownSupports(); }

    static PlaneSegment Segment(uint8_t kind, float x1, float z1, float x2, float z2, uint8_t source = 0)
    {
        PlaneSegment s;
        s.kind = kind;
        s.source = source;
        s.x1 = x1, s.z1 = z1, s.x2 = x2, s.z2 = z2;
        return s;
    }
    // Copies the spans in list order, which the comparisons rely on: two spans over the same x
    // range differ just in their place and heights.
    std::vector<Span> Spans() const
    {
        std::vector<Span> out;
        for (const ProfileSpan* s : plane->profile.Spans())
            out.push_back({s->x1, s->x2, s->lower1, s->lower2, s->upper1, s->upper2});
        return out;
    }
    void ExpectSpans(const std::vector<Span>& want, const char* what) const
    {
        const auto got = Spans();
        // A wrong count leaves this helper before the loop could index past the shorter list; the
        // calling test itself carries on.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x1, want[i].x1) << what << " span " << i;
            EXPECT_FLOAT_EQ(got[i].x2, want[i].x2) << what << " span " << i;
            EXPECT_FLOAT_EQ(got[i].lower1, want[i].lower1) << what << " span " << i;
            EXPECT_FLOAT_EQ(got[i].lower2, want[i].lower2) << what << " span " << i;
            EXPECT_FLOAT_EQ(got[i].upper1, want[i].upper1) << what << " span " << i;
            EXPECT_FLOAT_EQ(got[i].upper2, want[i].upper2) << what << " span " << i;
        }
    }

    MSupport support;
    MSupportSurface* surface;
    SupportPlane* plane;
};

// The top is the surface's highest point plus a margin: 100000 + 1000. The bottom is the platform
// height.
constexpr float kBottom = 10000, kTop = 101000;

TEST_F(Clipping, SegmentsShapeTheInitialSpan)
{
    struct Case {
        const char* what;
        PlaneSegment segment;
        bool trimLower;
        std::vector<Span> want;
    };
    // A floor given from 0.75 to 0.25 still yields spans in rising x order. With TrimLower the
    // surface's lowest point, 60000, decides: a floor at 70000 changes nothing, one at 50000
    // becomes the new bottom.
    const std::vector<Case> cases = {
        {"ceiling on the top", Segment(0x01, 0, kTop, 1, kTop), false, {{0, 1, kBottom, kBottom, kTop, kTop}}},
        {"ceiling lowers the top", Segment(0x01, 0, 80000, 1, 90000), false,
         {{0, 1, kBottom, kBottom, 80000, 90000}}},
        {"floor near the top", Segment(0x02, 0, 100500, 1, 100500), false, {{0, 1, kBottom, kBottom, kTop, kTop}}},
        {"floor raises the bottom", Segment(0x02, 0, 70000, 1, 70000), false,
         {{0, 1, 70000, 70000, kTop, kTop}}},
        {"floor above the lowest point with TrimLower", Segment(0x02, 0, 70000, 1, 70000), true,
         {{0, 1, kBottom, kBottom, kTop, kTop}}},
        {"floor below the lowest point with TrimLower", Segment(0x02, 0, 50000, 1, 50000), true,
         {{0, 1, 50000, 50000, kTop, kTop}}},
        {"obstacle between the lines", Segment(0x04, 0, 50000, 1, 50000), false,
         {{0, 1, kBottom, kBottom, 50000, 50000}, {0, 1, 50000, 50000, kTop, kTop}}},
        {"floor over part of the line", Segment(0x02, 0.75f, 20000, 0.25f, 20000), false,
         {{0, 0.25f, kBottom, kBottom, kTop, kTop},
          {0.25f, 0.75f, 20000, 20000, kTop, kTop},
          {0.75f, 1, kBottom, kBottom, kTop, kTop}}},
        {"zero length", Segment(0x02, 0.5f, 20000, 0.5f, 30000), false, {{0, 1, kBottom, kBottom, kTop, kTop}}},
    };
    for (const Case& c : cases) {
        // Each case needs the untouched span again, since applying a segment reshapes the profile
        // in place.
        InitialSpan(*plane);
        plane->flags = c.trimLower ? PLANE_TRIM_LOWER : 0;
        ApplySegment(c.segment, plane->profile, *plane);
        ExpectSpans(c.want, c.what);
    }
}

TEST_F(Clipping, CeilingsMarkTheSpansTheyEnd)
{
    ApplySegment(Segment(0x01, 0, kTop, 1, kTop, 0x01), plane->profile, *plane);
    const ProfileSpan* s = plane->profile.First();
    // Both bits must be set, whatever other marks the span has. The ceiling lies on the existing
    // top, so the marks are the trace it leaves.
    EXPECT_EQ(s->Marks1() & 0x05, 0x05);
}

TEST_F(Clipping, ACeilingBelowThePlatformRemovesSpansOnlyWithItsRemovalBit)
{
    // From 5 mm down to -3 mm: it meets the platform half way along.
    for (uint8_t kind : {uint8_t(0x01), uint8_t(0x81)}) {
        InitialSpan(*plane);
        // The ceiling falls 80000 over the line and is 40000 above the platform at its start, so
        // it reaches 10000 at x = 0.5. The half beyond is what the two kinds treat differently.
        ApplySegment(Segment(kind, 0, 50000, 1, -30000), plane->profile, *plane);
        if (kind & 0x80)
            ExpectSpans({{0, 0.5f, kBottom, kBottom, 50000, kBottom}}, "removing");
        else
            ExpectSpans({{0, 0.5f, kBottom, kBottom, 50000, kBottom}, {0.5f, 1, kBottom, kBottom, kTop, kTop}},
                        "keeping");
    }
}

TEST_F(Clipping, PassesSelectTheirSegmentsInListOrder)
{
    plane->type = 21;
    // The floor is listed first but takes effect last, because each pass picks its own segments
    // from the list. The source value keeps the two ceilings apart: 0x02 belongs to the own
    // surface's pass.
    AddSegment(plane->segments, Segment(0x02, 0, 20000, 1, 20000, 0x01));
    AddSegment(plane->segments, Segment(0x04, 0, 50000, 1, 50000, 0x01));
    AddSegment(plane->segments, Segment(0x01, 0, 90000, 1, 90000, 0x00));
    AddSegment(plane->segments, Segment(0x01, 0, 70000, 1, 70000, 0x02));
    ApplyCeilings(*plane);
    ExpectSpans({{0, 1, kBottom, kBottom, 90000, 90000}}, "ceilings");
    // A span that a ceiling has ended takes no ceiling of the surface's own triangles.
    ApplyOwnSurfaceCeilings(*plane);
    ExpectSpans({{0, 1, kBottom, kBottom, 90000, 90000}}, "own ceilings");
    InitialSpan(*plane);
    // On a fresh span no ceiling has ended the top yet, so this time the one at 70000 applies.
    ApplyOwnSurfaceCeilings(*plane);
    ExpectSpans({{0, 1, kBottom, kBottom, 70000, 70000}}, "own ceilings first");
    ApplyObstacles(*plane);
    // The obstacle has split the span at 50000 by now. The floor at 20000 raises the lower part,
    // while the upper part already starts above it.
    ApplyFloors(*plane);
    ExpectSpans({{0, 1, 20000, 20000, 50000, 50000}, {0, 1, 50000, 50000, 70000, 70000}}, "obstacles and floors");
}

TEST_F(Clipping, CuttingAtAHeightPutsTheSpansBelowFirst)
{
    // The top falls by 60000 and passes 50000 after 40000 of that, at two thirds of the line. This
    // gives two spans below the cut and one above.
    ApplySegment(Segment(0x01, 0, 90000, 1, 30000), plane->profile, *plane);
    EXPECT_TRUE(CutProfileAtHeight(plane->profile, 50000));
    const auto spans = Spans();
    ASSERT_EQ(spans.size(), 3u);
    // The part of the sloping top below 5 mm, then what stands above 5 mm.
    EXPECT_FLOAT_EQ(spans[0].upper1, 50000);
    EXPECT_FLOAT_EQ(spans[1].x1, spans[0].x2);
    EXPECT_LE(spans[1].upper1, 50000);
    EXPECT_FLOAT_EQ(spans[2].lower1, 50000);
    EXPECT_FLOAT_EQ(spans[2].upper1, 90000);
    // A height above the whole profile leaves nothing to separate, and the result says so.
    EXPECT_FALSE(CutProfileAtHeight(plane->profile, 200000));

    InitialSpan(*plane);
    EXPECT_TRUE(CutProfileAtHeight(plane->profile, 50000));
    ExpectSpans({{0, 1, kBottom, kBottom, 50000, 50000}, {0, 1, 50000, 50000, kTop, kTop}}, "straddling");
}

TEST_F(Clipping, AWindowTakesItsRegionOutOfTheWall)
{
    PlaneSegment lower = Segment(0x04, 0.25f, 30000, 0.75f, 30000);
    PlaneSegment upper = Segment(0x02, 0.25f, 60000, 0.75f, 60000);
    // The window refers to its two edges by address, so both must outlive the call. Between them,
    // from 30000 to 60000, the wall is taken out; the parts under and over the opening stay as
    // separate spans.
    CutWindows({ProfileWindow{0.25f, 0.75f, &lower, &upper}}, plane->profile, *plane);
    ExpectSpans({{0, 0.25f, kBottom, kBottom, kTop, kTop},
                 {0.25f, 0.75f, kBottom, kBottom, 30000, 30000},
                 {0.25f, 0.75f, 60000, 60000, kTop, kTop},
                 {0.75f, 1, kBottom, kBottom, kTop, kTop}},
                "window");
}

} // namespace
