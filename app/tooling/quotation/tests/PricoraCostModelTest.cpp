// The tool cost model: its curves and tables, the hours, the costs and the quotation.
// Expected figures are worked out from the written formulas with single-precision steps,
// outside the program.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "WorkedQuotation.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/PricoraCurves.h"

namespace {

// The worked part and cavity with a construction of most kinds, one technology current.
void SetUpWorkedPart(CPricoraCalc& calc)
{
    // A technology has to be current before the helper returns, because callers dereference
    // CurrentTechnology() straight after it and a new calc has none.
    calc.SelectTechnology(0);
    quotationtest::SetUpWorkedCavity(calc.part, calc.cavity);
    CPricoraBaseParameters& b = calc.base;
    b.injectionClass = 2;
    b.strengthClass = 1;
    b.minimalWallThickness = 20000;
    b.injectionPressureGiven = true;
    b.injectionPressure = 65.0f;
    b.flowClass = 1;
    b.ejectionClass = 1;
    b.profiledEjectorPins = 4;
    b.standardEjectorPins = 10;
    b.ejectorSleeves = 2;
    b.springRemovals = 1;
    b.mediumHydraulicRemovals = 1;
    b.latchLocks = 2;
    b.unscrewingDevices = 1;
    b.otherMechanism2 = 1;
    b.coolingClass = 2;
}

} // namespace

TEST(CostCurves, SaturationRoundingAndTables)
{
    // With d = x - x0 the curve is lo + (hi - lo) · d / (d + xh - x0), the arguments being x, lo,
    // hi, x0, xh. At x = 100 that gives 2 · 100 / 101 = 1.980198: hi is approached but not
    // reached.
    EXPECT_FLOAT_EQ(PricoraSaturate(1, 0, 2, 0, 1), 1.0f) << "half way at xh";
    EXPECT_FLOAT_EQ(PricoraSaturate(100, 0, 2, 0, 1), 1.98019803f);
    EXPECT_NEAR(PricoraSaturate(70, 0, 2.5, 70, 80), 0.0f, 1e-5f) << "lo at x0";
    // Just below x0 the bare curve turns negative, here 2.5 · -0.1 / 9.9 or about -0.025, so
    // SaturateFrom has to cut it off at 0.
    EXPECT_FLOAT_EQ(quotation::SaturateFrom(69.9, 2.5, 70, 80), 0.0f) << "nothing below x0";

    // Halves go away from zero: 2.25 is 22.5 steps of 0.1 and becomes 23 steps, and -0.5 becomes
    // -1. A step of 0 and a NaN both give 0, and a step count too large for int32 stops at the
    // int32 maximum.
    const struct {
        float x, step, expected;
    } rounding[] = {{2.25f, 0.1f, 2.3f}, {-2.25f, 0.1f, -2.3f}, {2.25f, 0.0f, 0.0f}, {7.49f, 1.0f, 7.0f},
                    {-0.5f, 1.0f, -1.0f}, {1e30f, 1.0f, 2147483647.0f},
                    {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f}};
    for (const auto& c : rounding)
        EXPECT_FLOAT_EQ(PricoraRoundToStep(c.x, c.step), c.expected) << c.x << " by " << c.step;

    // a is the projected area in cm², b the cavity complexity and t the table, from 0 for the
    // least complex parts to 3 for the most complex.
    const struct {
        float a, b;
        int t;
        float expected;
    } hours[] = {{0.5f, 9, 0, 3.0f}, // an area below 1 cm² counts as 1
                 {600, 20, 1, 30.0f},
                 {1000, 30, 2, 55.5f},
                 {3000, 60, 3, 147.290909f}, // beyond the grid on both axes
                 {100, 5, 0, 1.10365784f}};
    for (const auto& c : hours)
        EXPECT_FLOAT_EQ(PricoraHourTable(c.a, c.b, c.t), c.expected) << c.a << ", " << c.b << " in " << c.t;

    // From 9000 to 9500 the block price rises by 862, or 1.724 per unit of area, so a larger area
    // goes on costing more instead of stopping at 19830.
    const struct {
        bool block;
        float area, expected;
    } prices[] = {{true, 0.5f, 136.0f},
                  {true, 50, 431.5f},
                  {true, 9000, 19830.0f},
                  {true, 9500, 20692.0f}, // the last segment goes on
                  {false, 130, 475.839996f},
                  {false, 9500, 5821.5f}};
    for (const auto& c : prices)
        EXPECT_FLOAT_EQ(quotation::PriceTableLookup(c.block, c.area), c.expected) << c.area;
}

TEST(CostModel, CavityHoursOfTheDefaultTechnology)
{
    // Default technology: GS and SI 100, sliders 50, cavity offset 3; all features 0
    // gives the cavity complexity 6.5.
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    // Extents are whole numbers with 10000 units to the millimetre, so this part measures 10 cm by
    // 5 cm.
    calc.part.deltaX = 100 * 10000;
    calc.part.deltaY = 50 * 10000;
    calc.part.deltaZ = 20 * 10000; // A = 50 cm²
    const CPricoraTuningParameters& t = *calc.CurrentTechnology();
    // In numbers: 0.5 · 3200 / 45 + 3 = 38.556, times 1.00875, times 0.1, is about 3.889 hours.
    EXPECT_FLOAT_EQ(calc.GetCavityHours(t), float(((6.5 - 6) * 3200 / 45 + 3) * (50 * 0.7 / 4000 + 1) * 0.1));

    // Two impressions: 1 + P2/100 f, five: 1 + (P2 + 3 PA)/100 f; f 1 for plane type 1,
    // PL/100 for 0 (P2 30, PA 10, PL 40).
    const struct {
        // The first added impression costs P2 and each further one PA, so five impressions count
        // PA three times. The last two rows imply f = 1.4 for plane 2 and 1.8 for plane 3: 1 + 0.3
        // · 1.4 = 1.42 and 1 + 0.3 · 1.8 = 1.54.
        uint32_t plane;
        int32_t impressions;
        double factor;
    } cases[] = {{1, 1, 1.0}, {1, 2, 1.3}, {1, 5, 1.6}, {0, 2, 1.12}, {0, 5, 1.24}, {2, 2, 1.42}, {3, 2, 1.54}};
    for (const auto& c : cases) {
        calc.cavity.partingPlane = c.plane;
        calc.part.cavityMultiplicity = c.impressions;
        EXPECT_FLOAT_EQ(calc.ApplyImpressionFactor(t, 100.0f), float(100.0 * c.factor))
            << "plane " << c.plane << ", " << c.impressions << " impressions";
    }

    // Only 2D data: 1 + C2D/100 (C2D 40).
    calc.cavity.partingPlane = 0;
    calc.part.cavityMultiplicity = 1;
    // Taken before dataChoice changes, as the check is on the ratio of the two results and not on
    // the hours themselves.
    const float with3D = calc.GetPartHours(t);
    calc.part.dataChoice = 1;
    EXPECT_FLOAT_EQ(calc.GetPartHours(t), float(double(with3D) * 1.4));
}

TEST(CostModel, TableHoursFollowTheOuterTablesBeyondTheComplexityRange)
{
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    calc.part.deltaX = 100 * 10000;
    calc.part.deltaY = 50 * 10000;
    calc.part.deltaZ = 20 * 10000;
    const CPricoraTuningParameters& t = *calc.CurrentTechnology();
    // Area and cavity complexity are read once and used for both checks. Neither call is given
    // calc.base, so the later change of strengthClass moves the part complexity alone.
    const float a = calc.part.GetProjectedArea(t);
    const float b = quotation::GetCavityComplexity(t, calc.part, calc.cavity);
    // An assertion and not an expectation, since the comparison with table 0 means something only
    // if the part complexity really lies below 9.
    ASSERT_LT(calc.GetPartComplexity(t), 9.0f) << "a plain part rates below the first table";
    EXPECT_FLOAT_EQ(calc.GetTableHours(t), float(0.1 * PricoraHourTable(a, b, 0)));

    calc.base.strengthClass = 60; // far beyond the last table
    EXPECT_GT(calc.GetPartComplexity(t), 48.0f);
    // Above 48 the hours come from table 3 unchanged; they are not carried on past it as the part
    // complexity grows.
    EXPECT_FLOAT_EQ(calc.GetTableHours(t), float(0.1 * PricoraHourTable(a, b, 3)));
}

// The sliders divide a fixed amount of money and do not change it. Block, size and machining cost
// come off the estimate and the rest is turned into hours by the wages, 45 for both here: at 50/50
// the costs are 874.76, and 184.73 h · 45 = 8312.80 makes up the 9187.56. With working hours at 0
// everything is cost and the drawing slider has no effect; at 100 everything is hours. Two and
// five impressions multiply the estimate by 1.3 and 1.6.
TEST(CostModel, WorkedFiguresAtTheSliderEndsAndImpressions)
{
    struct Case {
        int32_t impressions;
        float dc, wh;
        float expected[6]; // design h, maker h, block, size, machining, estimate
    } cases[] = {
    {1, 0, 0, {0.0f, 0.0f, 2814.08496f, 2808.75146f, 3564.72729f, 9187.56348f}},
    {1, 50, 50, {25.9705219f, 158.758469f, 43.1500015f, 37.8166656f, 793.792358f, 9187.56348f}},
    {1, 100, 100, {194.448532f, 9.71954441f, 0.0f, 0.0f, 0.0f, 9187.56348f}},
    {1, 0, 100, {9.71954441f, 194.448532f, 0.0f, 0.0f, 0.0f, 9187.56348f}},
    {1, 100, 0, {0.0f, 0.0f, 2814.08496f, 2808.75146f, 3564.72729f, 9187.56348f}},
    {1, 25, 75, {17.8450336f, 176.6035f, 21.5750008f, 18.9083328f, 396.896179f, 9187.56348f}},
    {2, 0, 0, {0.0f, 0.0f, 3658.31006f, 3651.37695f, 4634.14502f, 11943.832f}},
    {2, 50, 50, {33.7616768f, 206.386002f, 56.0950012f, 49.1616669f, 1031.93005f, 11943.832f}},
    {2, 100, 100, {252.783081f, 12.6354084f, 0.0f, 0.0f, 0.0f, 11943.832f}},
    {2, 0, 100, {12.6354084f, 252.783081f, 0.0f, 0.0f, 0.0f, 11943.832f}},
    {2, 100, 0, {0.0f, 0.0f, 3658.31006f, 3651.37695f, 4634.14502f, 11943.832f}},
    {2, 25, 75, {23.1985416f, 229.584549f, 28.0475006f, 24.5808334f, 515.965027f, 11943.832f}},
    {5, 0, 0, {0.0f, 0.0f, 4502.53564f, 4494.00244f, 5703.56348f, 14700.1016f}},
    {5, 50, 50, {41.5528336f, 254.01355f, 69.0400009f, 60.5066643f, 1270.06775f, 14700.1016f}},
    {5, 100, 100, {311.117645f, 15.5512705f, 0.0f, 0.0f, 0.0f, 14700.1016f}},
    {5, 0, 100, {15.5512705f, 311.117645f, 0.0f, 0.0f, 0.0f, 14700.1016f}},
    {5, 100, 0, {0.0f, 0.0f, 4502.53564f, 4494.00244f, 5703.56348f, 14700.1016f}},
    {5, 25, 75, {28.5520535f, 282.565613f, 34.5200005f, 30.2533321f, 635.033875f, 14700.1016f}},
    };
    CPricoraCalc calc(true);
    SetUpWorkedPart(calc);
    // A reference to the live technology, not a copy: GetCostEstimate() takes no argument and sees
    // the slider values set in the loop only through the calc's own object.
    CPricoraTuningParameters& t = *calc.CurrentTechnology();
    EXPECT_FLOAT_EQ(quotation::GetCavityComplexity(t, calc.part, calc.cavity), 26.2964592f);
    EXPECT_FLOAT_EQ(calc.GetPartComplexity(t), 30.8786049f);
    for (const Case& c : cases) {
        calc.part.cavityMultiplicity = c.impressions;
        t.DivisionConstructionDrawing = c.dc;
        t.DivisionWorkingHours = c.wh;
        const float got[6] = {calc.GetToolDesignHours(t), calc.GetToolMakerHours(t), calc.GetBlockCost(t),
                              calc.GetSizeCost(t),        calc.GetMachiningCost(t), calc.GetCostEstimate()};
        // The tolerance is relative with a small fixed part: about 0.0185 on 9187.56, and 0.0001
        // where the expected figure is 0 and the relative part vanishes.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], c.expected[i], std::fabs(c.expected[i]) * 2e-6f + 1e-4f)
                << "figure " << i << " of " << c.impressions << " impressions, sliders " << c.dc << "/" << c.wh;
    }
}

TEST(CostModel, QuotationDetailedCostsAndNoTechnology)
{
    CPricoraCalc calc(true);
    EXPECT_EQ(calc.GetCostEstimate(), 0.0f) << "no technology current yet";
    // An index outside the list is accepted without failing and still yields 0, the same as having
    // no technology current.
    calc.SelectTechnology(7);
    EXPECT_EQ(calc.GetQuotation(), 0.0f) << "an index beyond the list";
    calc.SelectTechnology(0);

    calc.detailedCosts = {{L"insert", L"12.5", L"4", L""}, {L"spare", L"3", L"", L""}, {L"x", L"abc", L"2", L""}};
    EXPECT_FLOAT_EQ(calc.GetDetailedCostsTotal(), 50.0f);
    // No extents: the estimate is the tool's bare minimum plus the lines.
    const float estimate = calc.GetCostEstimate();
    EXPECT_GT(estimate, 50.0f);
    // The percentage is taken of the estimate, narrowed to float and added, and the casts repeat
    // those steps to hit the same last digit. A percentage of -100 cancels the estimate, and
    // diverse costs that would take the sum below zero leave it at 0.
    const struct {
        int16_t percentage;
        int32_t diverse;
        float expected;
    } cases[] = {{30, 0, float(double(float(double(float(estimate * 30 / 100.0)) + estimate)))},
                 {-100, 0, 0.0f},
                 {0, -1000000, 0.0f},
                 {0, 100, float(double(estimate) + 100)}};
    for (const auto& c : cases) {
        calc.additionalPercentage = c.percentage;
        calc.diverseCosts = c.diverse;
        EXPECT_FLOAT_EQ(calc.GetQuotation(), c.expected) << c.percentage << "%, " << c.diverse;
    }
}

TEST(CostModel, AWageOfZeroGivesNoFigureInsteadOfDividing)
{
    CPricoraCalc calc(true);
    SetUpWorkedPart(calc);
    CPricoraTuningParameters& t = *calc.CurrentTechnology();
    t.ToolDesignWages = 0.0f;
    t.DivisionConstructionDrawing = 80.0f;
    // The share of working hours must not be 0 here, because the design hours would then be 0 at
    // any wage and the zero wage would go untested.
    t.DivisionWorkingHours = 70.0f;
    EXPECT_EQ(calc.GetToolDesignHours(t), 0.0f);
    EXPECT_TRUE(std::isfinite(calc.GetCostEstimate()));
}

TEST(CostModel, TheEstimateOfACustomTag)
{
    CPricoraCalc calc(true);
    MPQTuningParameters tag;
    EXPECT_EQ(calc.GetCustomTagEstimate(tag, 45.0f, 45.0f), 0.0f) << "no technology current";
    SetUpWorkedPart(calc);
    // Both amounts must stay out of the result. The first row expects the tool cost alone, 9187.6;
    // the detailed line by itself would lift it to 10187.6.
    calc.detailedCosts = {{L"not counted", L"1000", L"1", L""}};
    calc.diverseCosts = 500;
    // design and maker are the wages passed in, 45 each being the technology's own. Rows two and
    // three have the same product of influences, 50 · 100 = 62.5 · 80, so they differ by the
    // general scale alone: 1.2 times 6769.3 is 8123.1 within the rounding to 0.1.
    const struct {
        float tagInfluence, currentInfluence, generalScale, design, maker, expected;
    } cases[] = {{100, 100, 100, 45, 45, 9187.6f}, // the current technology's tool cost to 0.1
                 {50, 100, 100, 30, 60, 6769.3f},
                 {62.5f, 80, 120, 30, 60, 8123.1f}};
    for (const auto& c : cases) {
        tag.MaterialInfluence = c.tagInfluence;
        tag.GeneralScale = c.generalScale;
        calc.CurrentTechnology()->MaterialInfluence = c.currentInfluence;
        EXPECT_FLOAT_EQ(calc.GetCustomTagEstimate(tag, c.design, c.maker), c.expected) << c.tagInfluence;
    }
}
