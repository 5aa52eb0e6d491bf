// The mould set-up's block: from the walls, the margins as the advanced dialog edits them,
// OK's checks and the mould box it fills.
#include <gtest/gtest.h>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "tooling/design/ToolingDesign.h"
#include "tooling/design/setup/MouldSetupDialog.h"
#include "tooling/design/setup/MouldSetupValues.h"

namespace {

using namespace ToolingDesign;
using ToolingDesign::CorvanMouldToolingDesign;

// Internal units per millimetre. Part bounds, walls and the finished box are whole internal units,
// while the block's sizes, margins and cuts are millimetres.
constexpr double kUnits = 10000;

// A 100 x 50 x 20 mm part from the origin.
PartBounds Part()
{
    PartBounds part;
    part.max = {int32_t(100 * kUnits), int32_t(50 * kUnits), int32_t(20 * kUnits)};
    return part;
}

// Gives all three axes the same wall. The walls must be set before FromWalls, which works out
// sizes, margins and cuts from them.
MouldBlock WithWalls(float wall)
{
    MouldBlock block;
    block.wall = {ToInternal(wall, kUnits), ToInternal(wall, kUnits), ToInternal(wall, kUnits)};
    block.FromWalls(Part(), kUnits);
    return block;
}

} // namespace

TEST(MouldSetup, ANewSetupPutsTheWallsAroundThePart)
{
    const MouldBlock block = WithWalls(20);
    // Part plus a wall on both sides: 100 + 40, 50 + 40 and 20 + 40.
    EXPECT_EQ(block.size, (std::array<float, 3>{140, 90, 60}));
    for (const auto& m : block.margin)
        EXPECT_EQ(m, (std::array<float, 2>{20, 20}));
    // Both cuts are 70, half of the X size of 140, although the Y size is only 90. A rounded box
    // left with these values is refused by CheckBlock, as the OK test shows.
    EXPECT_EQ(block.cutX, 70);
    EXPECT_EQ(block.cutY, 70);
}

TEST(MouldSetup, MarginsAndWallsFollowTheEditedOne)
{
    struct Case {
        const char* what;
        std::array<float, 2> before;
        float wallAfter;
        std::array<float, 2> after;
        float sizeX;
    } cases[] = {{"equal margins", {20, 20}, 30, {30, 30}, 160},
                 {"margins 10/30 keep their shares", {10, 30}, 30, {15, 45}, 160},
                 {"margins summing to 0 become the wall", {0, 0}, 30, {30, 30}, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouldBlock block = WithWalls(20);
        block.margin[0] = c.before;
        // Takes the axis, the wall before and the wall after. Margins grow by the ratio of the
        // two: 30 / 20 turns 10 and 30 into 15 and 45, and the size becomes 100 + 60. Margins of 0
        // and 0 have no shares to keep, so both become the wall.
        block.ChangeWall(0, 20, c.wallAfter, Part(), kUnits);
        EXPECT_EQ(block.margin[0], c.after);
        EXPECT_EQ(block.size[0], c.sizeX);
        EXPECT_EQ(block.wall[0], 300000);
    }
    MouldBlock block = WithWalls(20);
    block.SetMargin(0, 0, 25, Part(), kUnits);
    // The margins together stay at 40, so 25 on one side leaves 15 on the other.
    EXPECT_EQ(block.margin[0], (std::array<float, 2>{25, 15}));
    EXPECT_EQ(block.size[0], 140) << "a margin moves its opposite, not the block";
    // The part takes 50 of the new 100, which leaves 50 for margins that add up to 40. The 10 more
    // are split into 5 for each side.
    block.size[1] = 100;
    block.RebalanceMargins(Part(), kUnits);
    EXPECT_EQ(block.margin[1], (std::array<float, 2>{25, 25})) << "the growth shared by both sides";
}

TEST(MouldSetup, OkChecksTheBlockAndFillsTheBox)
{
    struct Case {
        const char* what;
        uint8_t shape;
        float cutX, cutY, sizeZ;
        uint32_t message;
        // Both cuts of an axis must fit its size: 2 x 70 just fits 140 in X but not 90 in Y, and 2
        // x 71 is too much for X. The plain box ignores its cuts. A height of 20 is only the
        // part's own, with no room for the margins.
        uint8_t boxShape;
    } cases[] = {{"box", MOULD_BOX, 70, 70, 60, 0, MOULD_BOX},
                 {"rounded radius 70 is too wide in Y", MOULD_ROUNDED_BOX, 70, 70, 60, kBlockNarrowInY, 0},
                 {"cut wider than X", MOULD_CUT_BOX, 71, 10, 60, kBlockNarrowInX, 0},
                 {"a zero cut is a plain box", MOULD_CUT_BOX, 0, 10, 60, 0, MOULD_BOX},
                 {"cut corners", MOULD_CUT_BOX, 10, 10, 60, 0, MOULD_CUT_BOX},
                 {"block lower than the part", MOULD_BOX, 0, 0, 20, kBlockMissesPart, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouldBlock block = WithWalls(20);
        block.shape = c.shape;
        block.cutX = c.cutX;
        block.cutY = c.cutY;
        block.size[2] = c.sizeZ;
        EXPECT_EQ(CheckBlock(block, Part(), kUnits), c.message);
        // A refused block isn't turned into a box, so the boxShape of those rows is never read.
        if (c.message)
            continue;
        M2dFieldBox box;
        FillMouldBox(block, Part(), kUnits, box);
        EXPECT_EQ(box.shape, c.boxShape);
        // The box is in internal units around the part: X from 0 - 20 to 100 + 20 mm, Z from 0 -
        // 20 to 20 + 20 mm.
        EXPECT_EQ(box.minX, -200000);
        EXPECT_EQ(box.maxX, 1200000);
        EXPECT_EQ(box.minZ, -200000);
        EXPECT_EQ(box.maxZ, 400000);
        EXPECT_EQ(box.tolerance, 1000);
        EXPECT_FALSE(box.outline.empty());
    }
}

TEST(MouldSetup, UncheckingAHalfClearsTheUndercutsAndAReEditKeepsTheBox)
{
    CDlgMouldSetup dialog;
    dialog.Prepare();
    // Bounds and block are set after Prepare, which fills the block from the remembered settings
    // and would overwrite them.
    dialog.bounds = Part();
    dialog.block = WithWalls(20);
    dialog.undercuts = 1;
    dialog.upperCavity = 0;
    EXPECT_EQ(dialog.Accept(), 0u);
    EXPECT_EQ(dialog.undercuts, 0);
    // The part's 50 mm and the wall of 20 mm.
    EXPECT_EQ(dialog.mouldBox->maxY, 700000);

    CDlgMouldSetup again;
    // The flag and the box have to be in place before Prepare. FromBox then works back from the
    // corners: X from -20 to 120 mm gives a size of 140 and margins of 20.
    again.editExisting = true;
    again.existingBox = *dialog.mouldBox;
    again.Prepare();
    again.bounds = Part();
    again.block.FromBox(again.existingBox, again.bounds, kUnits);
    EXPECT_EQ(again.block.size, (std::array<float, 3>{140, 90, 60}));
    EXPECT_EQ(again.block.margin[0], (std::array<float, 2>{20, 20}));
    EXPECT_EQ(TabOfShape(MOULD_CUT_BOX), 1);
    EXPECT_EQ(TabOfShape(MOULD_ROUNDED_BOX), 2);
}

// In inches the remembered values are inch values: walls and tolerances become the dialog's
// millimetres once, the distance filter stays in the user's unit until the frame takes it.
TEST(MouldSetup, InchSettingsAreConvertedOnce)
{
    // The unit and the remembered values must be set before Prepare, which reads and converts
    // them.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    saxtest::MapPreferences preferences;
    const std::wstring chapter = CDlgMouldSetup::kChapter;
    preferences.values[chapter + L"|wall_thickness_x"] = 1.0;
    preferences.values[chapter + L"|tollerance_rounded_box"] = 0.004f;
    preferences.values[chapter + L"|distance_filter"] = 0.0004f;
    CDlgMouldSetup dialog;
    dialog.Prepare();
    EXPECT_EQ(dialog.block.wall[0], ToInternal(25.4, StdBase::MInternalUnits::Get()));
    // 0.004 inch x 25.4; a second conversion would give about 2.58.
    EXPECT_NEAR(dialog.block.roundedTolerance, 0.1016, 1e-6);
    EXPECT_FLOAT_EQ(dialog.distanceFilter, 0.0004f);
    ToolingPages::MouldSetup values;
    CorvanMouldToolingDesign::TakeDialogValues(dialog, values);
    // Here the filter is converted at last: 0.0004 inch x 25.4.
    EXPECT_NEAR(values.resolution, 0.01016, 1e-7) << "millimetres for the frame";
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    // The remembered value is still the inch number, so opening the dialog again won't convert a
    // converted value.
    EXPECT_EQ(std::get<float>(preferences.values[chapter + L"|tollerance_rounded_box"]), 0.004f);
}
