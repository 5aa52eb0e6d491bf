#include <gtest/gtest.h>

#include "machines/buildprep/preparation/SlicePreviewHeights.h"

namespace {

using namespace buildprep::preview;

// Internal units: 100000 to the millimetre.
constexpr int32_t Mm(double mm) { return int32_t(mm * 100000 + (mm < 0 ? -0.5 : 0.5)); }

TEST(SlicePreviewHeights, SnapsToWholeStepsWithinTheParts)
{
    const PartSpan parts{true, Mm(0.05), Mm(1.0)};
    struct Case {
        double typed, step, expected;
    } const cases[] = {
        {0.24, 0.3, 0.35},   // three layers of 0.1 above 0.05; half a step or more rounds up
        {0.19, 0.3, 0.05},   // under half a step stays
        {-2.0, 0.3, 0.05},   // below the parts: the lowest point
        {5.0, 0.3, 0.95},    // above: the last step inside
        {1.5, 2.0, 0.05},    // a step longer than the parts keeps the lowest point
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapToSteps(Mm(c.typed), Mm(c.step), parts), Mm(c.expected)) << c.typed << " by " << c.step;
    // Without parts or without a step the typed height stays.
    EXPECT_EQ(SnapToSteps(Mm(0.24), Mm(0.3), PartSpan{}), Mm(0.24));
    EXPECT_EQ(SnapToSteps(Mm(0.24), 0, parts), Mm(0.24));
}

TEST(SlicePreviewHeights, ScheduleLayersAreTakenNearestWithTiesDown)
{
    const std::vector<int32_t> layers{Mm(1.05), Mm(1.10), Mm(1.15)};
    struct Case {
        double typed;
        int32_t index;
    } const cases[] = {{1.075, 0}, {1.08, 1}, {0.5, 0}, {1.15, 2}, {9.0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(NearestLayer(layers, Mm(c.typed)), c.index) << c.typed;
    EXPECT_EQ(NearestLayer({}, Mm(1.0)), -1);

    EXPECT_EQ(StepLayer(layers, 2, 1), 2);   // past the last layer stays on it
    EXPECT_EQ(StepLayer(layers, 1, -3), 0);
    EXPECT_EQ(StepLayer(layers, 0, 2), 2);
    EXPECT_EQ(StepLayer({}, 0, 1), -1);
}

TEST(SlicePreviewHeights, SliderAndLayersPerStepStayInRange)
{
    const PartSpan parts{true, Mm(1.0), Mm(3.0)};
    EXPECT_EQ(SliderPosition(Mm(2.0), parts), 50);
    EXPECT_EQ(SliderPosition(Mm(1.0) + 1, parts), 0);
    EXPECT_EQ(SliderPosition(Mm(9.0), parts), 100);
    EXPECT_EQ(SliderPosition(Mm(2.0), PartSpan{true, Mm(2.0), Mm(2.0)}), 0);
    EXPECT_EQ(SliderHeight(25, parts), Mm(1.5));
    EXPECT_EQ(SliderHeight(SliderPosition(Mm(2.6), parts), parts), Mm(2.6));

    struct Case {
        int32_t typed, kept;
        bool clamped;
    } const cases[] = {{0, 1, true}, {-5, 1, true}, {1, 1, false}, {1000, 1000, false}, {1001, 1000, true}};
    for (const Case& c : cases) {
        bool clamped = !c.clamped;
        EXPECT_EQ(ClampLayersPerStep(c.typed, clamped), c.kept) << c.typed;
        EXPECT_EQ(clamped, c.clamped) << c.typed;
    }
}

} // namespace
