// Painting the marked triangles of the selected parts: the tool's mode decides between the
// colour and no colour, the marks stay only when asked, and an unselected part is left alone.
#include <gtest/gtest.h>

#include <map>

#include "document/commands/PaintColours.h"
#include "DocumentFixture.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/scene/parts/StlMarking.h"

namespace {

using CorvanCore::Part;

class PaintColoursTest : public doctest_support::DocumentTest {
protected:
    Part* Add(bool selected)
    {
        auto* part = new Part(doctest_support::CubeMesh(10000));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        MStlTriangleCursor cursor(part->GetStl());
        m_first[part] = cursor.Take();
        part->GetMarking()->Mark(m_first[part]);
        return part;
    }
    MStlColor First(Part* part) { return GetTriangleColor(*part->GetStl(), m_first[part]); }
    void TearDown() override { PaintColours::RemoveMode() = false; }

    std::map<Part*, MStlTriangle*> m_first;
};

TEST_F(PaintColoursTest, TheModeDecidesAndOnlySelectedPartsAreColoured)
{
    Part* selected = Add(true);
    Part* other = Add(false);
    ASSERT_TRUE(PaintColours::ColorMarkedTrianglesOfSelectedParts(0xFF123456u, true));
    EXPECT_EQ(First(selected), 0x00123456u) << "the colour's lower 24 bits";
    EXPECT_EQ(First(other), STL_NO_COLOR);
    EXPECT_EQ(selected->GetMarking()->CountMarkedTriangles(), 1u) << "kept";
    EXPECT_EQ(manager.GetUndoList().size(), 1u);

    PaintColours::RemoveMode() = true;
    ASSERT_TRUE(PaintColours::ColorMarkedTrianglesOfSelectedParts(0x00123456u, false));
    EXPECT_EQ(First(selected), STL_NO_COLOR);
    EXPECT_EQ(selected->GetMarking()->CountMarkedTriangles(), 0u);
    EXPECT_EQ(other->GetMarking()->CountMarkedTriangles(), 1u);

    selected->SetSelected(false);
    EXPECT_FALSE(PaintColours::ColorMarkedTrianglesOfSelectedParts(0x00123456u, false)) << "no part selected";
    EXPECT_EQ(manager.GetUndoList().size(), 2u);
}

} // namespace
