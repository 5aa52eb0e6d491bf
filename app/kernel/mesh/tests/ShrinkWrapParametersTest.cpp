/*
 * Checks how shrink-wrap parameters become a cell size, a margin, an offset and the record handed
 * to the operator. DeriveShrinkWrapWork fills a work object from the parameters; the margin, the
 * extra thickness and the operator record are then read from that object, while
 * ComputeShrinkWrapFigures starts from the parameters directly. Parameters and figures count in
 * units of 10000 internal units, so an interval of 0.12345 stands for 1234.5 and a figure of 7.1
 * for 71000. Expected values are compared exactly, so a change in rounding shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/ShrinkWrapParameters.h"
#include "MeshFixtures.h"

namespace {

TEST(ShrinkWrapParameters, SampleIntervalGivesTheCellOutsideMode1)
{
    ShrinkWrapParameters p;
    p.m_sizing_mode = 0;
    ShrinkWrapWork work;
    DeriveShrinkWrapWork(p, work);
    EXPECT_EQ(work.m_cell_size, 100000.0);
    p.m_sample_interval = 0.12345;
    DeriveShrinkWrapWork(p, work);
    EXPECT_EQ(work.m_cell_size, 10000.0 * 0.12345); // not rounded
    p.m_sizing_mode = 1; // without a mesh: rounded
    DeriveShrinkWrapWork(p, work);
    EXPECT_EQ(work.m_cell_size, 1235.0);
}

TEST(ShrinkWrapParameters, CellBudgetHasAFloorOf20)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 200000);
    ShrinkWrapParameters p;
    p.m_mesh = &mesh;
    ShrinkWrapWork work;
    // Intervals of 10 and 1 give the same cell as 20, which is the floor. The padded box is 210500
    // long; divided by 1526.65 that is about 137.9 cells a side, or some 2.62 million in all,
    // which equals 20 x 2^20 / 8.
    for (double interval : {10.0, 1.0, 20.0}) {
        p.m_sample_interval = interval;
        DeriveShrinkWrapWork(p, work);
        // Box 200000 plus the gap-fill margin 5250 twice, in 20 x 2^20 cells.
        EXPECT_EQ(work.m_cell_size, 1527.0) << interval;
    }
    p.m_sample_interval = 160.0; // eight times the cells: half the cell size
    DeriveShrinkWrapWork(p, work);
    // Eight times the cells means twice as many along each side, so the unrounded size is halved
    // first and rounded afterwards: 763.32 gives 763.
    EXPECT_EQ(work.m_cell_size, std::round(1526.6475773054524 / 2));
}

TEST(ShrinkWrapParameters, FlatPartWithoutMarginStillGetsACell)
{
    MStlBase mesh;
    // The triangle lies in z = 0 and nothing pads the box, so it has no height. The cell size
    // still comes out as one internal unit rather than zero.
    mesh.AddTriangle(0, 0, 0, 100, 0, 0, 0, 100, 0);
    ShrinkWrapParameters p;
    p.m_mesh = &mesh;
    p.m_gap_fill = 0.0;
    p.m_thickness_at_least_cell = false;
    ShrinkWrapWork work;
    DeriveShrinkWrapWork(p, work);
    EXPECT_EQ(work.m_cell_size, 1.0);
}

TEST(ShrinkWrapParameters, FiguresWithAMesh)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 200000);
    ShrinkWrapParameters p;
    p.m_mesh = &mesh;
    // Cell 1527: margin 5250 (gap fill), extra thickness 1085, offset -4165; the grid has
    // 143^3 nodes, plus 12 triangles.
    const auto f = ComputeShrinkWrapFigures(p);
    // The first figure is a memory size in units of 2^20 bytes: 8 bytes per grid node and 4 per
    // triangle, plus a fixed 176.
    EXPECT_EQ(f[0] * 1048576.0, 8.0 * 143 * 143 * 143 + 4 * 12 + 88 * 2);
    EXPECT_EQ(f[1], 0.0);
    EXPECT_EQ(f[2], 0.1085);
    EXPECT_EQ(f[3], 0.1085);

    p.m_sizing_mode = 0; // cell 100000: margin 71000 = extra thickness
    const auto g = ComputeShrinkWrapFigures(p);
    EXPECT_EQ(g[0] * 1048576.0, 8.0 * 8 * 8 * 8 + 4 * 12 + 88 * 2);
    EXPECT_EQ(g[2], 7.1);
    EXPECT_EQ(g[3], 7.1);
}

TEST(ShrinkWrapParameters, FiguresWithoutExtraThickness)
{
    ShrinkWrapParameters p;
    p.m_sizing_mode = 0;
    p.m_thickness_at_least_cell = false;
    ShrinkWrapWork work;
    DeriveShrinkWrapWork(p, work);
    EXPECT_EQ(work.ExtraThickness(work.m_cell_size), 0.0);
    EXPECT_EQ(work.Margin(work.m_cell_size), 71000.0);
    // The offset is the extra thickness less the margin, here 0 - 71000. With the extra thickness
    // switched on the two cancel out in this mode.
    EXPECT_EQ(work.Offset(work.m_cell_size), -71000.0);
    const auto f = ComputeShrinkWrapFigures(p);
    EXPECT_EQ(f[0], 0.0); // no mesh
    EXPECT_EQ(f[1], 10.0);
    EXPECT_EQ(f[2], 7.1);
    EXPECT_EQ(f[3], 0.0);

    p.m_thickness = 2.0; // 20000 units: the gap left is 100000 - 40000
    // The thickness counts on both sides of the gap: (100000 - 2 x 20000) / 10000 = 6.
    EXPECT_EQ(ComputeShrinkWrapFigures(p)[1], 6.0);
    EXPECT_EQ(ComputeShrinkWrapFigures(p)[3], 2.0);
}

TEST(ShrinkWrapParameters, WorkFlagsAndOperatorRecord)
{
    ShrinkWrapParameters p;
    p.m_sizing_mode = 0;
    p.m_operator_flags[0] = false;
    p.m_operator_flags[1] = true;
    p.m_operator_flags[2] = true;
    p.m_operator_count = 77;
    p.m_reserved = 5;
    ShrinkWrapWork work;
    DeriveShrinkWrapWork(p, work);
    EXPECT_TRUE(work.m_parameters.m_operator_block.m_flags[3]);
    EXPECT_TRUE(work.m_flags[3]);
    // Shape kind 2 turns flag 3 off. The work object is reused, so deriving again must overwrite
    // the true left by the first call.
    p.m_shape_kind = 2;
    DeriveShrinkWrapWork(p, work);
    EXPECT_FALSE(work.m_flags[3]);
    EXPECT_TRUE(work.m_flags[0] && work.m_flags[1] && work.m_flags[2]);

    work.m_flags2[1] = false;
    ShrinkWrapOperatorRecord r;
    FillShrinkWrapOperatorRecord(work, true, r);
    // With true as the second argument the distance is the margin; with false, further down, it is
    // the offset.
    EXPECT_EQ(r.m_distance, 71000.0);
    EXPECT_EQ(r.m_cell_size, 100000.0);
    EXPECT_EQ(r.m_operator_count, 77);
    EXPECT_EQ(r.m_reserved, 5);
    EXPECT_EQ(r.m_shape_kind, 2);
    EXPECT_TRUE(r.m_margin_wanted);
    const bool flags[7] = {false, true, true, false, true, true, false};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(r.m_flags[k], flags[k]) << k;
    EXPECT_EQ(r.m_method, 1);
    EXPECT_EQ(r.m_value, 0.2);

    FillShrinkWrapOperatorRecord(work, false, r);
    EXPECT_EQ(r.m_distance, 0.0); // offset: extra thickness equals the margin
    work.m_parameters.m_method_flags[1] = false;
    FillShrinkWrapOperatorRecord(work, false, r);
    EXPECT_EQ(r.m_method, 3);
    // A method of 2 set in the work object reaches the record although the method flag is still
    // cleared, the state that gave 3 just before.
    work.m_method = 2;
    FillShrinkWrapOperatorRecord(work, false, r);
    EXPECT_EQ(r.m_method, 2);
}

} // namespace
