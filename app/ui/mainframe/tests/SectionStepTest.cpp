// A section plane steps down and up by its step inside its range and stays where a step
// would leave it, also at the ends of the 32-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "model/scene/database/SectionData.h"
#include "ui/mainframe/commands/SectionStep.h"

namespace {

TEST(SectionStep, APlaneStaysWhereAStepWouldLeaveItsRange)
{
    // position, step, min, max, direction -> position afterwards
    const std::tuple<int32_t, int32_t, int32_t, int32_t, int, int32_t> cases[] = {
        {0, 10, -20, 20, -1, -10},
        {0, 10, -20, 20, +1, 10},
        {20, 10, -20, 20, +1, 20},
        {-15, 10, -20, 20, -1, -15},
        {-10, 10, -20, 20, -1, -20},
        {INT32_MAX - 5, 10, 0, INT32_MAX, +1, INT32_MAX - 5},
        {INT32_MIN + 5, 10, INT32_MIN, 0, -1, INT32_MIN + 5},
    };
    for (const auto& [position, step, low, high, direction, after] : cases) {
        SCOPED_TRACE(testing::Message() << position << " " << direction);
        CorvanCore::SectionParameters plane;
        plane.Position = position;
        plane.Step = step;
        plane.SliderMin = low;
        plane.SliderMax = high;
        EXPECT_EQ(SectionStep::StepPlane(plane, direction), after != position);
        EXPECT_EQ(plane.Position, after);
    }
}

} // namespace
