/*
 * Checks that setting a direction scales it to unit length and derives its angle in degrees, and
 * that a zero, NaN or infinite input is refused.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "tooling/model/draft/ToolingAngle.h"

TEST(ToolingAngle, SetDirectionNormalisesAndTakesTheAngle)
{
    struct Case {
        double x, y;
        bool ok;
        double dirX, dirY, angle;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Failures leave the previous direction, (0.6, 0.8), in place.
    for (const Case c :
         {Case{0, -2, true, 0, -1, -90}, Case{3, 4, true, 0.6, 0.8, 53.130102354155978}, Case{-5, 0, true, -1, 0, 180},
          Case{0, 0, false, 0.6, 0.8, 53.130102354155978}, Case{nan, 1, false, 0.6, 0.8, 53.130102354155978},
          Case{inf, 1, false, 0.6, 0.8, 53.130102354155978}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        MToolingAngle angle;
        // A good direction is set first: (6, 8) has length 10 and becomes (0.6, 0.8), which the
        // refused cases must still show afterwards.
        ASSERT_TRUE(angle.SetDirection(6, 8));
        EXPECT_EQ(angle.SetDirection(c.x, c.y), c.ok);
        EXPECT_NEAR(angle.dirX, c.dirX, 1e-12);
        EXPECT_NEAR(angle.dirY, c.dirY, 1e-12);
        EXPECT_NEAR(angle.angle, c.angle, 1e-12);
    }
}
