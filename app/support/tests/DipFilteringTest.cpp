/*
 * Builds wall planes with stepped lower edges, runs FilterShortDips on their surface and compares
 * the heights left at both ends of each span. The planes are 10 mm long, so a span's fractions
 * times ten give its length in mm. Plane makes the profile from flat steps, the filter changes it
 * in place, and Lowers reads it back in mm.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/walls/DipFiltering.h"

namespace {

constexpr float mm = 10000.0f;

struct Step {
    float x1, x2, lower;  // fractions, mm
};

class Dips : public ::testing::Test {
protected:
    Dips() : mesh(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
    }
    // The body runs before the members are destroyed, so the supports are shut down while their
    // mesh still exists.
    ~Dips() override { ShutdownSupports(); }

    // A plane of 10 mm along x whose spans stand on the given levels, tops at 20 mm.
    SupportPlane* Plane(uint8_t type, int32_t x, const std::vector<Step>& steps)
    {
        SupportPlane* p = supporttest::AddPlane(*surface, type, x, 0, int32_t(10 * mm), 0);
        for (const Step& s : steps) {
            ProfileSpan* span = TakeSpan();
            *span = ProfileSpan{0, s.x1, s.x2, s.lower * mm, s.lower * mm, 20 * mm, 20 * mm};
            InsertSpanOrdered(span, nullptr, p->profile);
        }
        return p;
    }

    static std::vector<float> Lowers(const SupportPlane& p)
    {
        std::vector<float> out;
        for (const ProfileSpan* s : p.profile.Spans()) {
            out.push_back(s->lower1 / mm);
            out.push_back(s->lower2 / mm);
        }
        return out;
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(Dips, ReBasedOntoTheLevelsAround)
{
    struct Case {
        const char* what;
        uint8_t type;
        int32_t limit;
        std::vector<Step> steps;
        std::vector<float> lowers;  // mm, both ends of every span
    };
    // A pit from 0.4 to 0.45 is 0.5 mm long, under the 1 mm limit. A dip with a level on one side
    // only slopes at 45 degrees: 0.5 mm beside a level of 3 mm gives 3.5 mm at its open end. In
    // the gap case the dip is measured to 0.45; measured to 0.5 it would reach the limit and stay.
    const Case cases[] = {
        {"a 0.5 mm pit bridged", 5, 10000, {{0, 0.4f, 3}, {0.4f, 0.45f, 1}, {0.45f, 1, 3}}, {3, 3, 3, 3, 3, 3}},
        {"a pit as long as the limit stays", 5, 10000, {{0, 0.4f, 3}, {0.4f, 0.5f, 1}, {0.5f, 1, 3}},
         {3, 3, 1, 1, 3, 3}},
        {"no limit, no filtering", 5, 0, {{0, 0.4f, 3}, {0.4f, 0.45f, 1}, {0.45f, 1, 3}}, {3, 3, 1, 1, 3, 3}},
        {"45 degrees down to the level after", 5, 10000, {{0, 0.05f, 1}, {0.05f, 1, 3}}, {3.5f, 3, 3, 3}},
        {"45 degrees up from the level before", 5, 10000, {{0, 0.95f, 3}, {0.95f, 1, 1}}, {3, 3, 3, 3.5f}},
        {"a whole chain is no dip", 5, 10000, {{0, 1, 1}}, {1, 1}},
        {"web planes keep their profile", 22, 10000, {{0, 0.4f, 3}, {0.4f, 0.45f, 1}, {0.45f, 1, 3}},
         {3, 3, 1, 1, 3, 3}},
        {"a gap ends the dip", 5, 10000, {{0, 0.4f, 3}, {0.4f, 0.45f, 1}, {0.5f, 1, 3}}, {3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        surface->planes.Clear();
        const SupportPlane* p = Plane(c.type, 0, c.steps);
        FilterShortDips(*surface, c.limit);
        const std::vector<float> got = Lowers(*p);
        ASSERT_EQ(got.size(), c.lowers.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.lowers[i], 1e-3) << c.what << " at " << i;
    }
}

TEST_F(Dips, OneDipAcrossTwoPlanesOfAChain)
{
    // The last 0.2 mm of one plane and the first 0.2 mm of the next form one 0.4 mm dip with a
    // level on both sides. Taken plane by plane, each half would slope up to 3.2 mm.
    const SupportPlane* a = Plane(5, 0, {{0, 0.98f, 3}, {0.98f, 1, 1}});
    const SupportPlane* b = Plane(6, int32_t(10 * mm), {{0, 0.02f, 1}, {0.02f, 1, 3}});
    FilterShortDips(*surface, 10000);
    for (const SupportPlane* p : {a, b})
        for (float v : Lowers(*p))
            EXPECT_NEAR(v, 3.0f, 1e-3);
}

} // namespace
