/*
 * Checks that default foam parameters are computed from the internal unit scale in force when they
 * are constructed, with fractions cut off, and that later scale changes leave them alone.
 */
#include <gtest/gtest.h>
#include <vector>
#include "common/MInternalUnits.h"
#include "model/exchange/FoamCreatorParameters.h"

namespace {
using StdBase::MInternalUnits;

struct ScaleGuard {
    explicit ScaleGuard(double scale) { EXPECT_TRUE(MInternalUnits::GetInstance().Set(scale)); }
    // Puts back the default scale, not the previous one, so guards cannot be nested. The next test
    // relies on this default.
    ~ScaleGuard() { MInternalUnits::GetInstance().Set(MInternalUnits::m_value_default); }
};

std::vector<double> Fields(const FoamCreator::Parameters& p)
{
    return {double(p.ResolutionZ),    double(p.ResolutionXY),   double(p.ClearanceObject), double(p.ReservedLength1),
            p.DraftAngleDeg,          double(p.RelativeWidth1), double(p.RelativeWidth2),  double(p.RelativeDepth1),
            double(p.RelativeDepth2), double(p.SupportHeight),  double(p.ReservedLength2), double(p.AbsoluteWidth),
            double(p.AbsoluteDepth),  double(p.BoxMaxHeight)};
}
} // namespace

TEST(FoamCreatorParameters, DefaultsInFieldOrderAndTruncatedAtOddScales)
{
    struct Case {
        double scale;
        std::vector<double> fields;
    };
    const Case cases[] = {
        {10000.0, {10000, 10000, 0, 0, 1.0, 100000, 100000, 100000, 100000, 100000, 10000, -1, -1, -1}},
        // 2540.5 and 25405 exactly: the 1 mm fields truncate, they do not round up.
        {2540.5, {2540, 2540, 0, 0, 1.0, 25405, 25405, 25405, 25405, 25405, 2540, -1, -1, -1}},
        {0.99, {0, 0, 0, 0, 1.0, 9, 9, 9, 9, 9, 0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Names the scale in failure messages, since all cases share one comparison.
        SCOPED_TRACE(c.scale);
        ScaleGuard scale(c.scale);
        // At 0.99 the 1 mm fields become 0 and the 10 mm fields 9, from 9.9. The angle and the -1
        // fields do not scale.
        EXPECT_EQ(Fields(FoamCreator::Parameters()), c.fields);
    }
}

TEST(FoamCreatorParameters, KeepsTheScaleOfItsConstruction)
{
    // Has to be constructed before the guard, while the default scale still holds.
    FoamCreator::Parameters before;
    ScaleGuard scale(2540.5);
    EXPECT_EQ(before.ResolutionZ, 10000);
    EXPECT_EQ(before.SupportHeight, 100000);
    EXPECT_EQ(FoamCreator::Parameters().ResolutionZ, 2540);
}
