/*
 * Checks the geometry and bookkeeping of single support planes: lengthening, copying, reading top
 * and bottom heights, following chains, and shifting points by an angled transformation. Line
 * makes a free plane whose fields, flags and properties can be read back directly. Where a height
 * or a chain depends on the surroundings, the plane is appended to a surface of an MSupport made
 * without a part, so the lookup goes through its owner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"

namespace {

// Gives a plane that belongs to no surface yet; the caller owns it until it is moved into a plane
// list. Type 0 serves the tests that don't look at chains.
std::unique_ptr<SupportPlane> Line(int32_t x, int32_t y, int32_t dx, int32_t dy, uint8_t type = 0)
{
    auto p = std::make_unique<SupportPlane>();
    MakePlaneLine(*p, x, y, dx, dy);
    p->type = type;
    return p;
}

TEST(SupportPlanes, ExtendingBothEndsMovesBottomAndSetsTheOldExtentAsContact)
{
    auto p = Line(0, 0, 100, 0);
    // The bottom rises by 1 per unit of length, from 0 to 100. Growing from 100 to 120 at both
    // ends adds 10 on each side, and the bottom goes on along the same slope: -10 at the new
    // start, 110 at the new end.
    SetPlaneBottom(true, *p, 0, 100);
    ExtendPlane(*p, true, 120, true);
    EXPECT_EQ(p->startX, -10);
    EXPECT_EQ(p->dirX, 120);
    EXPECT_FLOAT_EQ(p->length, 120);
    EXPECT_FLOAT_EQ(PlaneBottom(*p, 0), -10);
    EXPECT_FLOAT_EQ(PlaneBottom(*p, 1), 110);
    EXPECT_TRUE(p->flags & PLANE_BOTTOM_LOCKED);
    ASSERT_TRUE(p->flags & PLANE_CONTACT_DEFINED);
    const PlaneProperty* c = FindProperty(*p, PROPERTY_CONTACT);
    ASSERT_NE(c, nullptr);
    // The contact is kept as fractions of the new length: the old start lies 10 into 120, the old
    // end 110. ContactLine turns them back into the old line.
    EXPECT_FLOAT_EQ(c->value0, 10.0f / 120);
    EXPECT_FLOAT_EQ(c->value1, 110.0f / 120);
    const PlaneLine contact = ContactLine(*p);
    EXPECT_EQ(contact.startX, 0);
    EXPECT_EQ(contact.dirX, 100);
}

TEST(SupportPlanes, ExtendingByEndsAndLengths)
{
    struct Case {
        const char* what;
        bool atEnd, atStart;
        float target;
        int32_t startX, dirX;
        bool contact;
    };
    // With one end free, the whole missing 50 goes there, so growing at the start moves startX to
    // -50. With no end free, or a target not above the present length, nothing moves and no
    // contact is set.
    const Case cases[] = {
        {"start only", false, true, 150, -50, 150, true},  {"end only", true, false, 150, 0, 150, true},
        {"neither end", false, false, 150, 0, 100, false}, {"not longer", true, true, 100, 0, 100, false},
        {"shorter", true, true, 50, 0, 100, false},
    };
    for (const Case& c : cases) {
        auto p = Line(0, 0, 100, 0);
        ExtendPlane(*p, c.atEnd, c.target, c.atStart);
        EXPECT_EQ(p->startX, c.startX) << c.what;
        EXPECT_EQ(p->dirX, c.dirX) << c.what;
        EXPECT_EQ((p->flags & PLANE_CONTACT_DEFINED) != 0, c.contact) << c.what;
    }
    // A plane without extent has no direction to grow along.
    auto point = Line(5, 5, 0, 0);
    ExtendPlane(*point, true, 50, true);
    EXPECT_EQ(point->dirX, 0);
    EXPECT_EQ(point->flags, 0);
}

TEST(SupportPlanes, CopyLeavesSegmentsAndSpansBehindAssignTakesThem)
{
    auto source = Line(1, 2, 30, 40, 5);
    source->flags = PLANE_TRIM_LOWER;
    SetPlaneTop(false, *source, 7, 8);
    SetPlaneBottom(false, *source, 1, 2);
    AngledTransformation t;
    t.Active = true;
    t.Top = 500;
    SetAngledTransformation(*source, t);
    AddSegment(source->segments, PlaneSegment());
    ProfileSpan* span = TakeSpan();
    span->x2 = 1;
    span->upper1 = span->upper2 = 9;
    InsertSpanOrdered(span, nullptr, source->profile);

    // The copy constructor takes values, properties and the transformation but starts with no
    // segments, no spans and no owner. Length 50 comes from the direction (30, 40).
    SupportPlane copy(*source);
    EXPECT_EQ(copy.length, 50);
    EXPECT_EQ(copy.type, 5);
    EXPECT_EQ(copy.flags, source->flags);
    EXPECT_EQ(copy.properties, source->properties);
    ASSERT_TRUE(copy.angled);
    EXPECT_EQ(copy.angled->ReferenceHeight, 500); // 0 stands for Top
    EXPECT_TRUE(copy.segments.empty());
    EXPECT_TRUE(copy.profile.Empty());
    EXPECT_EQ(copy.owner, nullptr);

    SupportPlane assigned;
    assigned = *source;
    EXPECT_EQ(assigned.segments.size(), 1u);
    ASSERT_EQ(assigned.profile.Count(), 1u);
    EXPECT_NE(assigned.profile.First(), span);
    EXPECT_FLOAT_EQ(assigned.profile.First()->upper2, 9);
    EXPECT_EQ(assigned.properties, source->properties);
    EXPECT_TRUE(assigned.angled);
}

TEST(SupportPlanes, SunkenClearsTopDefinedButKeepsTheEntry)
{
    auto p = Line(0, 0, 10, 0);
    SetPlaneTop(true, *p, 5, 6);
    SetPlaneSunkenDistance(*p, 2500);
    EXPECT_FALSE(p->flags & PLANE_TOP_DEFINED);
    EXPECT_TRUE(p->flags & PLANE_SUNKEN);
    ASSERT_NE(FindProperty(*p, PROPERTY_TOP), nullptr);
    EXPECT_FLOAT_EQ(FindProperty(*p, PROPERTY_SUNKEN)->value0, 2500);
    // Top now comes from the surface: its highest point plus 0.1 mm.
    EXPECT_FLOAT_EQ(PlaneTop(*p, 0), 1000);
}

TEST(SupportPlanes, BottomWithoutTheFlagIsThePlatformHeight)
{
    MSupport support(nullptr);
    support.platformHeight = 4321;
    MSupportSurface* s = support.NewSurface(1);
    s->box.zmax = 20000;
    auto p = Line(0, 0, 10, 0);
    SetPlaneBottom(false, *p, 1, 2);
    // The entry set above stays in the properties; the flags decide whether it counts. With them
    // cleared, the bottom comes from the support's platformHeight and the top from the surface's
    // box: 20000 + 1000.
    p->flags = 0;
    SupportPlane* plane = s->planes.Append(std::move(p));
    EXPECT_FLOAT_EQ(PlaneBottom(*plane, 0), 4321);
    EXPECT_FLOAT_EQ(PlaneBottom(*plane, 1), 4321);
    EXPECT_FLOAT_EQ(PlaneTop(*plane, 1), 21000);
}

TEST(SupportPlanes, ChainsRunOverTheContinuationTypeOnly)
{
    struct Case {
        std::vector<uint8_t> types;
        float length; // of the first plane's chain
        size_t last;
    };
    // Each plane is 1 long, so the length is the number of planes in the chain. The chain runs
    // while the next plane has the first one's continuation type: 33 goes on over 32 and stops at
    // 34. Starting at a 2 gives a chain of one, even with more 2s after it.
    const Case cases[] = {
        {{1, 2, 2, 1}, 3, 2}, {{20, 19, 19, 21}, 3, 2}, {{33, 32, 34}, 2, 1},
        {{2, 2, 2}, 1, 0},    {{21, 21}, 1, 0},         {{14}, 1, 0},
    };
    for (const Case& c : cases) {
        MSupport support(nullptr);
        MSupportSurface* s = support.NewSurface(1);
        for (uint8_t type : c.types)
            s->planes.Append(Line(0, 0, 1, 0, type));
        EXPECT_FLOAT_EQ(ChainLength(*s->planes.First()), c.length) << int(c.types[0]);
        EXPECT_EQ(ChainLast(*s->planes.First()), s->planes.At(c.last)) << int(c.types[0]);
    }
    uint8_t head = 0, next = 0;
    EXPECT_TRUE(ChainHeadType(19, head));
    EXPECT_EQ(head, 20);
    EXPECT_TRUE(ContinuationType(33, next));
    EXPECT_EQ(next, 32);
    EXPECT_FALSE(ContinuationType(32, next));
    EXPECT_FALSE(ChainHeadType(3, head));
}

TEST(SupportPlanes, DroppingTheLastPlanesEndsTheChainBeforeThem)
{
    MSupport support(nullptr);
    MSupportSurface* s = support.NewSurface(1);
    for (uint8_t type : {1, 2, 2, 2})
        s->planes.Append(Line(0, 0, 1, 0, type));
    s->planes.PopBack(2);
    ASSERT_EQ(s->planes.Count(), 2u);
    EXPECT_FLOAT_EQ(ChainLength(*s->planes.First()), 2);
    EXPECT_EQ(ChainLast(*s->planes.First()), s->planes.At(1));
    s->planes.PopBack(5);
    EXPECT_TRUE(s->planes.Empty());
}

TEST(SupportPlanes, AngledLineAndPointsFollowTheTransformation)
{
    auto p = Line(0, 0, 1000, 0);
    EXPECT_EQ(AngledLine(*p, 0).startX, 0);
    AngledTransformation t;
    t.Active = true;
    t.Top = 1000;
    t.Bottom = 0;
    t.Shift[0] = 200;
    t.ReferenceHeight = 1000;
    SetAngledTransformation(*p, t);
    // Half way down the zone half the shift.
    const PlaneLine l = AngledLine(*p, 500);
    EXPECT_EQ(l.startX, 100);
    EXPECT_EQ(l.dirX, 1000);
    // At height 0 the full shift of 200 is added to the middle of the line, 500; at 2000, above
    // the zone, nothing is.
    EXPECT_DOUBLE_EQ(AngledPlaneX(*p, 0.5f, 0), 700);
    EXPECT_DOUBLE_EQ(AngledPlaneY(*p, 0.5f, 0), 0);
    EXPECT_DOUBLE_EQ(AngledPlaneX(*p, 0.5f, 2000), 500);
}

TEST(AngledTransformations, ZonesShiftsAndDrafts)
{
    AngledTransformation t;
    t.Active = true;
    t.Top = 100;
    t.Bottom = 50;
    t.ReferenceHeight = 100;
    t.Shift[0] = 10;
    t.Shift[1] = -20;
    t.ScaleCenter[0] = 1000;
    t.DraftShift[0] = 10000; // one unit per unit at the full draft
    struct Case {
        double height;
        int region, zone;
        double x, y; // of the point (2000, 0)
    };
    // Region -1 goes by the height; 0, 1 and 2 force a zone. At 75 the share is (100 - 75) / 50 =
    // 0.5, so x gets 5 of shift and half of its distance 1000 from the scale centre: 2505. Region
    // 1 carries that slope past the zone: at 0 the share is 2, giving 2000 + 20 + 2000 = 4020, and
    // at 200 it is -2, giving -20. At 75, region 2 takes the full share and region 0 none.
    const Case cases[] = {
        {150, -1, 0, 2000, 0},  {100, -1, 0, 2000, 0}, {75, -1, 1, 2505, -10},
        {50, -1, 2, 3010, -20}, {0, -1, 2, 3010, -20}, {0, 1, 2, 4020, -40},
        {200, 1, 0, -20, 40},   {75, 2, 1, 3010, -20}, {75, 0, 1, 2000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AngulationZone(t, c.height), c.zone) << c.height;
        double x, y;
        AngulationApply(2000, 0, c.height, c.region, t, x, y);
        EXPECT_NEAR(x, c.x, 1e-9) << c.height << " " << c.region;
        EXPECT_NEAR(y, c.y, 1e-9) << c.height << " " << c.region;
        double px, py;
        PointAtHeight(2000, 0, t, c.height, c.region, px, py);
        EXPECT_EQ(px, x);
        EXPECT_EQ(py, y);
    }
    // Inactive: the identity. Top and Bottom at one height: all below, nothing at it.
    t.Active = false;
    double x, y;
    AngulationApply(2000, 0, 0, -1, t, x, y);
    EXPECT_EQ(x, 2000);
    t.Active = true;
    t.Bottom = t.Top = 100;
    EXPECT_DOUBLE_EQ(AngledShiftAndDraft(t, 100, -1).shiftX, 0);
    EXPECT_DOUBLE_EQ(AngledShiftAndDraft(t, 99, -1).shiftX, 10);
}

} // namespace
