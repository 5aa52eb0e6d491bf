/*
 * Runs the alternative profile computation on single planes under a box and checks the spans it
 * leaves. The fixture makes one surface from the box's downward faces. Most tests add a plane,
 * push ceiling and floor segments by hand, call AlternativeStageA, AlternativeFinish and
 * AlternativeStageB in that order, and read the profile back; the last test reaches the
 * computation through the surface's Rebuild instead. Span positions are fractions of the plane's
 * length, heights are absolute at 10000 units to the millimetre.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/profile/AlternativeProfile.h"
#include "support/profile/PlaneSegments.h"

namespace {

using supporttest::AddPlane;
using supporttest::DownFacing;
using supporttest::MakeBox;

// x1 and x2 run from 0 to 1 along the plane: on one 100000 long, 0.4 lies 4 mm from its start.
PlaneSegment Segment(uint8_t kind, uint8_t source, float x1, float z1, float x2, float z2)
{
    PlaneSegment s;
    s.kind = kind, s.source = source;
    s.x1 = x1, s.z1 = z1, s.x2 = x2, s.z2 = z2;
    return s;
}

struct Band {
    float x1, x2, lower, upper;
};

// Takes the heights at each span's x1 end only, so a sloping edge shows just its starting height.
std::vector<Band> Bands(const SupportPlane& p)
{
    std::vector<Band> out;
    for (const ProfileSpan* s : p.profile.Spans())
        out.push_back({s->x1, s->x2, s->lower1, s->upper1});
    return out;
}

class Alternative : public ::testing::Test {
protected:
    // The support is created from the mesh, so `mesh` must stay declared before `support`: members
    // are initialised in declaration order, not in the order of this list.
    Alternative() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
        surface->triangles = DownFacing(*mesh);
        surface->ComputeBox();
    }
    // The body runs before `mesh` is destroyed, so supports are shut down while their mesh still
    // exists. The trimmer flag sits in a shared context and would otherwise carry over into the
    // next test.
    ~Alternative() override
    {
        GetSupportContext().newTrimmer = false;
        ShutdownSupports();
        hvn::win::Prompter::ClearLog();
    }
    // A 10 mm plane under a ceiling of its own surface at 5 mm, 8 mm tall.
    SupportPlane* Plane(uint8_t type = 3)
    {
        SupportPlane* p = AddPlane(*surface, type, 0, 0, 100000, 0);
        SetPlaneTop(false, *p, 80000.0f, 80000.0f);
        p->segments.push_back(Segment(SEGMENT_CEILING, SOURCE_OWNER_SURFACE, 0.0f, 50000.0f, 1.0f, 50000.0f));
        return p;
    }
    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(Alternative, AnchoredBandsAndTheirLowerSteps)
{
    struct Case {
        float floor; // under the first half
        std::vector<Band> expected;
    };
    // The plane's own lower line is at 10000. A floor at 20000 is 10000 higher, which gives no
    // step; one at 30000 is 20000 higher, so its line runs on for 3000 units, 0.03 of the length,
    // and the middle band ends at 0.53.
    const Case cases[] = {
        // A drop of exactly 1 mm: no step.
        {20000, {{0, 0.5f, 20000, 50000}, {0.5f, 1, 10000, 50000}}},
        // More: the higher lower line runs on 0.3 mm.
        {30000, {{0, 0.5f, 30000, 50000}, {0.5f, 0.53f, 30000, 50000}, {0.53f, 1, 10000, 50000}}},
    };
    for (const Case& c : cases) {
        SupportPlane* p = Plane();
        // Above everything: adds nothing.
        p->segments.push_back(Segment(SEGMENT_CEILING, SOURCE_OWNER_SURFACE, 0.0f, 90000.0f, 1.0f, 90000.0f));
        AlternativeStageA(*p);
        EXPECT_EQ(p->profile.Count(), 2u);
        AlternativeFinish(*p);
        // Pushed only after the first two calls, so the stepped lower line has to come from stage
        // B reading the segments again.
        p->segments.push_back(Segment(SEGMENT_FLOOR, 0, 0.0f, c.floor, 0.5f, c.floor));
        AlternativeStageB(*p);
        const std::vector<Band> got = Bands(*p);
        // Must stop the test on a mismatch: the loop indexes `expected` by the size of `got`.
        ASSERT_EQ(got.size(), c.expected.size()) << c.floor;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x1, c.expected[i].x1, 1e-6) << c.floor << " #" << i;
            EXPECT_NEAR(got[i].x2, c.expected[i].x2, 1e-6) << c.floor << " #" << i;
            EXPECT_FLOAT_EQ(got[i].lower, c.expected[i].lower) << c.floor << " #" << i;
            EXPECT_FLOAT_EQ(got[i].upper, c.expected[i].upper) << c.floor << " #" << i;
        }
        // The next case calls Plane() again and should find the surface without this one.
        surface->planes.Clear();
    }
}

TEST_F(Alternative, APlaneWithoutAnchorKeepsNothing)
{
    SupportPlane* p = AddPlane(*surface, 3, 0, 0, 100000, 0);
    // The same ceiling as Plane() pushes, but with source 0 instead of the owner surface, so it
    // does not anchor the plane.
    p->segments.push_back(Segment(SEGMENT_CEILING, 0, 0.0f, 50000.0f, 1.0f, 50000.0f));
    AlternativeStageA(*p);
    AlternativeFinish(*p);
    AlternativeStageB(*p);
    EXPECT_TRUE(p->profile.Empty());
}

TEST_F(Alternative, FreeEndsFallAwayAtFortyFiveDegrees)
{
    SupportPlane* p = AddPlane(*surface, 3, 0, 0, 100000, 0);
    SetPlaneTop(false, *p, 80000.0f, 80000.0f);
    // Anchored over the middle fifth only.
    p->segments.push_back(Segment(SEGMENT_CEILING, SOURCE_OWNER_SURFACE, 0.4f, 50000.0f, 0.6f, 50000.0f));
    AlternativeStageA(*p);
    AlternativeFinish(*p);
    AlternativeStageB(*p);
    const std::vector<Band> got = Bands(*p);
    // A rising band, the anchored one and a falling one. As Bands reads the starting end,
    // got[0].upper is the low end of the rise: 50000 - 40000 = 10000.
    ASSERT_EQ(got.size(), 3u);
    // 4 mm before the anchor the top has fallen 4 mm, down to 1 mm.
    EXPECT_FLOAT_EQ(got[0].x1, 0.0f);
    EXPECT_FLOAT_EQ(got[0].upper, 10000.0f);
    EXPECT_FLOAT_EQ(got[1].upper, 50000.0f);
}

TEST_F(Alternative, GussetNotches)
{
    // The notch moves the profile's start inward: 10000 on a plane of 100000 makes the first span
    // begin at 0.1, while 0 leaves it at the plane's end.
    for (const int32_t notch : {0, 10000}) {
        surface->parameters.gusset.NotchDistance = notch;
        SupportPlane* p = Plane(26);
        AngledTransformation t;
        t.Active = true;
        t.Top = 50000;
        t.Bottom = 10000;
        SetAngledTransformation(*p, t);
        AlternativeStageA(*p);
        AlternativeFinish(*p);
        ASSERT_FALSE(p->profile.Empty()) << notch;
        EXPECT_FLOAT_EQ(p->profile.First()->x1, notch / 100000.0f) << notch;
        surface->planes.Clear();
    }
}

TEST_F(Alternative, TheRebuildTakesTheOtherComputationWhenSwitchedOn)
{
    surface->parameters.block.tooth.UpperOn = surface->parameters.block.tooth.LowerOn = false;
    // The box's underside reaches 5 mm to either side of the middle, so this plane from -4 to 4 mm
    // lies wholly beneath it.
    SupportPlane* p = AddPlane(*surface, 3, -40000, 0, 80000, 0);
    // Has to be set before Rebuild, which picks the computation. No segments are pushed here:
    // Rebuild finds the box's underside at 50000 by itself.
    GetSupportContext().newTrimmer = true;
    surface->Rebuild();
    ASSERT_FALSE(p->profile.Empty());
    for (const ProfileSpan* s : p->profile.Spans()) {
        EXPECT_FLOAT_EQ(s->upper1, 50000 + surface->parameters.surfaceOffset.UpperOffset);
        EXPECT_TRUE(s->Marks1() & 0x40);
    }
}

} // namespace
