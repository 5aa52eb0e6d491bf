// Tolerance verdicts of a real-life measurement and the colour they give.
#include <optional>

#include <gtest/gtest.h>

#include "common/MColor.h"
#include "measure/ToleranceVerdicts.h"

namespace {

using namespace Measure;

// Packed with red in the lowest byte, then green, then blue: 204 << 8 puts 204 into green.
constexpr uint32_t kGreen = 0 | 204 << 8 | 0 << 16;
constexpr uint32_t kAmber = 255 | 201 << 8 | 14 << 16;
constexpr uint32_t kRed = 238 | 80 << 8 | 80 << 16;

// A pass and a fail weigh against each other: a pass with no fail gives green, one of each amber,
// a fail with no pass red. With no verdict at all the measurement keeps its own colour.
TEST(ToleranceVerdicts, ColoursFromTheBalanceOfVerdicts)
{
    const MColor normal(0, 0, 1, 1);
    const std::optional<bool> none, pass(true), fail(false);
    struct Row {
        std::optional<bool> relative, absolute;
        uint32_t colour;
    } rows[] = {
        {pass, pass, kGreen}, {pass, none, kGreen},  {none, pass, kGreen}, {pass, fail, kAmber},
        {fail, pass, kAmber}, {fail, fail, kRed},    {fail, none, kRed},   {none, fail, kRed},
        {none, none, 0xFF0000u}, // the measurement's own colour: blue
    };
    for (const Row& r : rows)
        EXPECT_EQ(ToleranceColour(r.relative, r.absolute, normal), r.colour)
            << r.relative.value_or(2) << " " << r.absolute.value_or(2);
}

TEST(ToleranceVerdicts, DeviationsAndVerdictsPerSetting)
{
    EXPECT_DOUBLE_EQ(RelativeDeviation(10, 10.5), 5);
    EXPECT_DOUBLE_EQ(RelativeDeviation(3, 3.0001), 0); // 0.00333 % rounds to 0
    // The sign is kept: -0.0003 / 3 is -0.01 percent.
    EXPECT_DOUBLE_EQ(RelativeDeviation(3, 2.9997), -0.01);
    EXPECT_DOUBLE_EQ(RelativeDeviation(0.0009, 5), 0);    // model value too small to divide by
    EXPECT_DOUBLE_EQ(AbsoluteDeviation(1, 1.00049, false), 0);
    // The last argument selects inches, which keep one more decimal: 0.00049 becomes 0.0005 there,
    // but 0 when rounded to thousandths.
    EXPECT_DOUBLE_EQ(AbsoluteDeviation(1, 1.00049, true), 0.0005);
    EXPECT_DOUBLE_EQ(AbsoluteDeviation(1, 0.99825, false), -0.002);

    ToleranceSettings off;
    EXPECT_FALSE(IsToleranceCheckingOn(off));
    // A check that is off gives no verdict, not a pass, however large the deviation.
    EXPECT_EQ(RelativeToleranceVerdict(off, 50), std::nullopt);
    EXPECT_EQ(AbsoluteToleranceVerdict(off, 50, false), std::nullopt);

    ToleranceSettings on;
    on.relativeOn = true;
    on.relativePercent = 1.0f;
    on.absoluteOn = true;
    on.absoluteInch = 0.001;
    on.absoluteOther = 0.05;
    EXPECT_TRUE(IsToleranceCheckingOn(on));
    // The size of the deviation counts, not its sign, and the limit itself still passes.
    EXPECT_EQ(RelativeToleranceVerdict(on, -1.0), true);
    EXPECT_EQ(RelativeToleranceVerdict(on, 1.01), false);
    // A model value of 0.0005 is too small to divide by, so the deviation is 0 and passes.
    EXPECT_EQ(RelativeToleranceVerdict(on, RelativeDeviation(0.0005, 7)), true);
    EXPECT_EQ(AbsoluteToleranceVerdict(on, 0.04, false), true);
    EXPECT_EQ(AbsoluteToleranceVerdict(on, 0.04, true), false); // the inch tolerance
    // Profiles decide alone once they are in use.
    on.profileMode = 1;
    EXPECT_EQ(RelativeToleranceVerdict(on, 99), std::nullopt);
    // The deviation is 0, yet the verdict is a fail, because it comes from the last argument.
    EXPECT_EQ(AbsoluteToleranceVerdict(on, 0, false, false), false);
    ToleranceSettings profiles;
    profiles.profileMode = 1;
    // A profile mode alone turns checking on, with both tolerances left off.
    EXPECT_TRUE(IsToleranceCheckingOn(profiles));
}

} // namespace
