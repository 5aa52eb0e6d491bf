// The duplicate page's grid (the square that holds the source and N copies, the step from
// the first part's extents, the counts it refuses) and the rescale page's percentage.
#include <gtest/gtest.h>

#include "machines/editions/pages/platform/DuplicateGrid.h"
#include "machines/editions/pages/tools/ModificationPages.h"

using namespace Corvan::Editions;

// The side is the smallest whole number whose square holds copies + 1 cells: 3 copies need 4
// cells, so 2 x 2, while 4 copies need 5 and move up to 3 x 3. With 100 copies, 101 cells just
// miss a 10 x 10 square and give 11.
TEST(DuplicatePage, CopiesFillTheSmallestSquareBesideTheSource)
{
    struct Case {
        long long copies;
        int side;
        std::size_t cells;
    };
    const Case cases[] = {{1, 2, 1}, {3, 2, 3}, {4, 3, 4}, {8, 3, 8}, {100, 11, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        const auto p = DuplicateGridParameters(c.copies, 10, 20, 4);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->number_of_copy_x, c.side);
        EXPECT_EQ(p->number_of_copy_y, c.side);
        EXPECT_EQ(p->number_of_copy_z, 1);
        // The step is the part's extent plus the gap, 10 + 4 and 20 + 4. The grid has one layer,
        // so z needs no step.
        EXPECT_EQ(p->pitch_x, 14);
        EXPECT_EQ(p->pitch_y, 24);
        EXPECT_EQ(p->pitch_z, 0);
        const std::vector<DuplicateTool::Cell> cells = DuplicateTool::CopyCells(*p);
        // The source's own cell is left out, so 8 copies fill 8 of the 9 cells. The assert also
        // keeps front() below from running on an empty list.
        ASSERT_EQ(cells.size(), c.cells);
        EXPECT_EQ(cells.front().x, 1) << "the first copy goes to column 1 of row 0";
        EXPECT_EQ(cells.front().y, 0);
    }
}

TEST(DuplicatePage, CountsOutsideTheRangeAndStepsBeyondTheCoordinatesAreRefused)
{
    // 101 is one past the largest count accepted above.
    for (long long copies : {0LL, -3LL, 101LL})
        EXPECT_FALSE(DuplicateGridParameters(copies, 10, 10, 10)) << copies;
    // One copy is a valid count, so the refusal comes from the step: 3,000,000,000 + 2,000,000,000
    // is more than a 32-bit integer holds.
    EXPECT_FALSE(DuplicateGridParameters(1, 3'000'000'000LL, 10, 2'000'000'000LL));
}

TEST(RescalePage, TheJewelleryLineShowsTheChangeInPerCent)
{
    struct Case {
        bool jewellery;
        double stored, shown;
    };
    // For jewellery the shown value is (factor - 1) x 100, so 1.08 reads 8 and 0.9 reads -10.
    // Otherwise the factor is shown unchanged.
    const Case cases[] = {{true, 1.08, 8.0}, {true, 0.9, -10.0}, {true, 1.0, 0.0}, {false, 1.08, 1.08}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_NEAR(RescaleShownValue(c.stored, c.jewellery), c.shown, 1e-9);
        // The way back must undo the way out, or a value would change just by being shown and read
        // again: -10 gives 1 - 0.1 = 0.9.
        EXPECT_NEAR(RescaleFactor(c.shown, c.jewellery), c.stored, 1e-9);
    }
}

TEST(HollowPage, AWallBelowOneInternalUnitCannotHollow)
{
    struct Case {
        double thickness, unitsPerUserUnit;
        bool usable;
    };
    // Thickness times units must reach 1: 0.0004 x 1000 = 0.4 is refused, 0.001 x 1000 = 1 is just
    // enough, and 0.01 x 25400 = 254 passes.
    const Case cases[] = {{2.0, 1000.0, true}, {0.0004, 1000.0, false}, {0.001, 1000.0, true}, {0.0, 1000.0, false},
        {-1.0, 1000.0, false}, {0.01, 25400.0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(HollowThicknessUsable(c.thickness, c.unitsPerUserUnit), c.usable) << c.thickness;
}

TEST(OffsetPage, DistancesBeyondTheUnitsLimitAreRefusedWithTheLimitAndUnit)
{
    struct Case {
        double distance;
        bool inches;
        const wchar_t* message;
    };
    const Case cases[] = {
        {0.02, true, L""},
        {0.021, true, L"above 0.02 inch"},
        {-0.021, true, L"below -0.02 inch"},
        {0.5, false, L""},
        {-0.5, false, L""},
        {0.6, false, L"above 0.5 mm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffsetRangeMessage(c.distance, c.inches, L"above ", L"below ", c.inches ? L"inch" : L"mm"), c.message)
            << c.distance;
}

// The view's angles count cut towards zero to a tenth of a degree; any other angle keeps the
// view as it is.
TEST(RotatePage, TheViewsOwnAnglesAreToldApart)
{
    // 30.06 is cut to 30.0, so a typed 30.0 matches and 30.1 does not; rounding to the nearest
    // tenth would swap those two results.
    const struct {
        double typed[3], view[3];
        bool matches;
    } cases[] = {
        {{30.0, -45.0, 0.0}, {30.06, -45.04, 0.0}, true},
        {{30.1, -45.0, 0.0}, {30.06, -45.04, 0.0}, false},
        {{0.0, 0.0, 90.0}, {0.0, 0.0, 0.0}, false},
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RotationMatchesView(c.typed, c.view), c.matches) << c.typed[0] << " " << c.view[0];
}
