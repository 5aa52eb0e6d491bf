#include <gtest/gtest.h>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/parts/OrientationCriteria.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;

namespace {

MStlBase* Box(int32_t x, int32_t y, int32_t z)
{
    auto* m = new MStlBase();
    const int32_t v[8][3] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

} // namespace

TEST(OrientationCriteria, StepsFromTheWorldBox)
{
    Part small(Box(149, 300, 74));
    OrientationCriterionMaxCrossSection cross;
    SetUpMaxCrossSectionCriterion(&small, cross);
    EXPECT_EQ(cross.heightStep, 0.0);
    EXPECT_EQ(cross.widthStep, 1.0);
    EXPECT_EQ(cross.result, 0.0);

    Part even(Box(7500, 7500, 1500));
    OrientationCriterionMaxCrossSection c2;
    OrientationCriterionXYProjection xy;
    SetUpMaxCrossSectionCriterion(&even, c2);
    SetUpXYProjectionCriterion(&even, xy);
    EXPECT_EQ(c2.widthStep, xy.step);
    EXPECT_EQ(xy.step, 100.0);
    EXPECT_EQ(c2.GetCriterionNumber(), 3);
    EXPECT_EQ(xy.GetCriterionNumber(), 4);
}

TEST(OrientationCriteria, DispatchByNumber)
{
    // 2 x 3 x 1 mm: a cross-section and a shadow of 6 square millimetres.
    const int32_t u = int32_t(StdBase::MInternalUnits::GetUserUnits());
    Part part(Box(2 * u, 3 * u, u));
    double state = 0;
    const struct {
        int32_t number;
        double rating;
    } cases[] = {{0, -1.0}, {5, -1.0}, {-3, -1.0}, {1, 0.0}, {2, 0.0}, {3, 6.0}, {4, 6.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(EvaluateOrientationCriterion(c.number, &part, state), c.rating, 1e-9) << c.number;
    EXPECT_NEAR(state, 6.0, 1e-9);
}
