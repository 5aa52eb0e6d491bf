/*
 * Puts support surfaces over a box mesh and checks the ring walls derived from their radius
 * parameters. The parameters and the surface's length on the platform give jobs, a job gives a
 * list of ring heights, and a rebuild leaves the rings as chains of planes that are told apart by
 * type number. The first fixture tries these steps one at a time on a surface that starts without
 * walls, the second runs the whole path on a closed wall chain. Both call ShutdownSupports in the
 * destructor body, while the mesh the support is attached to still exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/walls/RadiusRings.h"

namespace {

constexpr int32_t mm = 10000;

class RadiusRings : public ::testing::Test {
protected:
    RadiusRings() : mesh(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
    }
    ~RadiusRings() override { ShutdownSupports(); }

    // Stays declared ahead of support: members are initialised in this order, and support's
    // initialiser already uses mesh.get().
    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(RadiusRings, JobsFollowTheFlagsAndTheBroadenRule)
{
    auto& r = surface->parameters.radius;
    EXPECT_TRUE(RadiusRingJobs(*surface).empty()) << "both kinds are off by default";
    r.BorderEnabled = true;
    // An enabled kind still yields its job with both directions off; it is the height list that
    // comes out empty.
    r.BorderIn = r.BorderOut = false;
    auto jobs = RadiusRingJobs(*surface);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(RadiusRingHeights(jobs[0]).empty()) << "neither direction";

    // A small surface takes the broaden values for both kinds, whatever the flags say.
    r.BorderEnabled = false;
    r.SelectionType = 1;
    r.BroadenSmallerThan = 50 * mm;
    r.BroadenReach = 2 * mm;
    // 10 mm is below the 50 mm limit, so the broaden rule applies; the 60 mm further down is above
    // it, and with both kinds off no job is left.
    surface->lengthOnPlatform = 10.0f * mm;
    jobs = RadiusRingJobs(*surface);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].firstType, 33);
    EXPECT_EQ(jobs[0].continuationType, 32);
    EXPECT_EQ(jobs[1].firstType, 36);
    EXPECT_TRUE(jobs[1].inward && jobs[1].outward);
    EXPECT_EQ(jobs[0].reach, 2 * mm);
    EXPECT_EQ(jobs[1].reach, 2 * mm);
    surface->lengthOnPlatform = 60.0f * mm;
    EXPECT_TRUE(RadiusRingJobs(*surface).empty());
}

TEST_F(RadiusRings, HeightsAlongTheParabola)
{
    // The defaults: 40 rings from 5 mm down to 1 mm.
    const auto& r = surface->parameters.radius;
    RadiusRingJob job{33, 32, true, true, r.BorderReach, r.BorderHeight, r.BorderSpacing, r.BorderMinimumHeight};
    auto h = RadiusRingHeights(job);
    // The last case below, a reach of 100 mm at a spacing of 1000 units, gives 1,000,000 / 1000 =
    // 1000 rings and is still served. A reach of 2,000,050 gives 2000 and is refused with an empty
    // list, as is a single ring (S = R).
    ASSERT_EQ(h.size(), 40u);
    EXPECT_DOUBLE_EQ(h.front(), 5.0 * mm);
    EXPECT_DOUBLE_EQ(h.back(), 1.0 * mm);
    EXPECT_TRUE(std::is_sorted(h.rbegin(), h.rend()));

    struct Case {
        int32_t R, H, S, M;
        std::vector<double> heights;
    };
    const Case cases[] = {
        {4 * mm, 5 * mm, 4 * mm, 1 * mm, {}},                  // S = R
        {4 * mm, 5 * mm, 2 * mm, 1 * mm, {5.0 * mm, 1.0 * mm}}, // S = R / 2
        {0, 5 * mm, 1000, 1 * mm, {}},
        {4 * mm, 5 * mm, 0, 1 * mm, {}},
        {4 * mm, 5 * mm, 2 * mm, -1, {}},
        // What only a damaged machine file asks for: a spacing of 0.0001 mm, 2000 rings.
        {4 * mm, 5 * mm, 1, 1 * mm, {}},
        {200 * mm + 50, 5 * mm, 1000, 1 * mm, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RadiusRingHeights(RadiusRingJob{33, 32, true, false, c.R, c.H, c.S, c.M}), c.heights) << c.S;
    EXPECT_EQ(RadiusRingHeights(RadiusRingJob{33, 32, true, false, 100 * mm, 5 * mm, 1000, 1 * mm}).size(), 1000u);

    // M above H: H is raised and every ring stands M high.
    auto& rr = surface->parameters.radius;
    rr.BorderEnabled = true;
    rr.BorderMinimumHeight = 6 * mm;
    const auto jobs = RadiusRingJobs(*surface);
    ASSERT_EQ(jobs.size(), 1u);
    for (double v : RadiusRingHeights(jobs[0]))
        EXPECT_DOUBLE_EQ(v, 6.0 * mm);
}

TEST_F(RadiusRings, RemakingNeverAccumulates)
{
    for (uint8_t type : {5, 33, 32, 6, 36, 37, 1})
        supporttest::AddPlane(*surface, type, 0, 0, 1000, 0);
    // Types 32, 33, 36 and 37 go and the rest keep their order, so 5, 33, 32, 6, 36, 37, 1 becomes
    // 5, 6, 1.
    RemoveRadiusRings(*surface);
    std::vector<int> types;
    for (const auto& p : surface->planes)
        types.push_back(p->type);
    EXPECT_EQ(types, (std::vector<int>{5, 6, 1}));
}

} // namespace

namespace {

// A closed chain of border walls standing on the platform: a 60 mm square around the box.
class RingRebuild : public ::testing::Test {
protected:
    RingRebuild() : mesh(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(1);
        surface->triangles = supporttest::DownFacing(*mesh);
        surface->ComputeBox();
        surface->parameters.block.toothBorder.UpperOn = surface->parameters.block.toothBorder.LowerOn = false;
        const int32_t h = 30 * mm;
        // Type 1 heads the chain and type 2 continues it. Each plane starts where the one before
        // ends: (-h, -h) plus (2h, 0) is (h, -h), and the fourth returns to (-h, -h), which closes
        // the square.
        supporttest::AddPlane(*surface, 1, -h, -h, 2 * h, 0);
        supporttest::AddPlane(*surface, 2, h, -h, 0, 2 * h);
        supporttest::AddPlane(*surface, 2, h, h, -2 * h, 0);
        supporttest::AddPlane(*surface, 2, -h, h, 0, -2 * h);
    }
    ~RingRebuild() override { ShutdownSupports(); }

    // Counts rings by their first plane, since a ring has one plane of type 33. The pointers are
    // borrowed from the surface, so the list is taken again after each Rebuild.
    std::vector<const SupportPlane*> Heads() const
    {
        std::vector<const SupportPlane*> out;
        for (const auto& p : surface->planes)
            if (p->type == 33)
                out.push_back(p.get());
        return out;
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(RingRebuild, RingsStandAroundTheFootprintAndAreMadeAfresh)
{
    surface->parameters.radius.BorderEnabled = true;
    // The second pass shows that old rings are replaced: rings left over from the first would make
    // 160 heads.
    for (int pass = 0; pass < 2; ++pass) {
        surface->Rebuild();
        const auto heads = Heads();
        // 40 rings out and 40 in, each one closed chain.
        ASSERT_EQ(heads.size(), 80u) << pass;
        // The first ring out stands 5 mm, the last 1 mm high.
        EXPECT_FLOAT_EQ(PlaneTop(*heads.front(), 0), float(support->platformHeight + 5 * mm));
        // Outward rings come first, at indexes 0 to 39, so 39 is the outermost.
        EXPECT_FLOAT_EQ(PlaneTop(*heads[39], 0), float(support->platformHeight + 1 * mm));
        // 0.1 mm out of the square.
        EXPECT_EQ(std::abs(heads.front()->startX), 30 * mm + mm / 10);
        ASSERT_FALSE(heads.front()->profile.Empty());
        EXPECT_FLOAT_EQ(heads.front()->profile.First()->lower1, float(support->platformHeight));
    }
    // The border kind stays enabled here, so the rebuild must also clear old rings when there are
    // none to put in their place.
    surface->parameters.radius.BorderIn = surface->parameters.radius.BorderOut = false;
    surface->Rebuild();
    EXPECT_TRUE(Heads().empty());
}

TEST_F(RingRebuild, WallsOffThePlatformGetNoRings)
{
    surface->parameters.radius.BorderEnabled = true;
    // The hang length is the one setting that differs from the test above, where the same walls
    // got 80 heads.
    surface->parameters.common.UseHangLength = true;
    surface->parameters.common.HangLength = 20 * 1000;
    surface->Rebuild();
    EXPECT_TRUE(Heads().empty());
}

} // namespace
