// The features page: recording operations of the selected features with the marked operands,
// and its lists' cells that may or may not be switched by a click.
#include <gtest/gtest.h>

#include "EnglishDialogHost.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "tooling/design/pages/FeaturesPage.h"
#include "tooling/model/objects/Holes.h"

namespace {

using ToolingDesign::CToolPageMouldFeatures;
using ToolingDesign::FeaturesPageRules;

// The tooling owns the operand through a unique_ptr, so the returned pointer stays valid when the
// vector grows: only the owning pointers move, not the object. The mark and the lock are stored as
// 1 or 0.
MToolingStlData* AddOperand(MToolingGlobal& tooling, bool marked, bool locked)
{
    tooling.meshOperands.push_back(std::make_unique<MToolingStlData>());
    MToolingStlData* operand = tooling.meshOperands.back().get();
    operand->isTarget = marked ? 1 : 0;
    operand->locked = locked ? 1 : 0;
    return operand;
}

// Appends to the feature list and leaves the hole's body unbuilt, so its part stays null until a
// test assigns one. The position in the list is also the row in the page's feature list.
MToolingFeature* AddHole(MToolingGlobal& tooling, const wchar_t* name)
{
    tooling.features.push_back(std::make_unique<MHoleBox>());
    tooling.features.back()->SetName(name);
    return tooling.features.back().get();
}

TEST(FeaturesPageRules, CombiningRecordsOneOperationPerMarkedOperandAndFeature)
{
    MToolingGlobal tooling;
    MToolingStlData* marked = AddOperand(tooling, true, false);
    AddOperand(tooling, false, false);
    MToolingFeature* a = AddHole(tooling, L"Hole1");
    MToolingFeature* b = AddHole(tooling, L"Hole2");
    // The result counts recorded operations: one marked operand times two features gives 2. They
    // follow the order of the features passed in, so index 1 belongs to b.
    EXPECT_EQ(FeaturesPageRules::Combine(tooling, {a, b}, 1, false), 2);
    ASSERT_EQ(tooling.operations.size(), 2u);
    EXPECT_EQ(tooling.operations[1]->target, marked);
    EXPECT_EQ(tooling.operations[1]->tool, b);
    EXPECT_EQ(tooling.operations[1]->kind, 1);

    // No operand marked: nothing recorded, yet the replacing kind still takes the old ones.
    marked->isTarget = 0;
    EXPECT_EQ(FeaturesPageRules::Combine(tooling, {a}, 1, false), 0);
    EXPECT_EQ(tooling.operations.size(), 2u);
    // The result counts only what was recorded, not what was removed. The operation of a goes and
    // that of b stays, so the list shrinks from 2 to 1 while the call returns 0.
    EXPECT_EQ(FeaturesPageRules::Combine(tooling, {a}, 2, true), 0);
    ASSERT_EQ(tooling.operations.size(), 1u);
    EXPECT_EQ(tooling.operations[0]->tool, b);
    // The moulded part itself is never combined.
    tooling.mouldedPartOperand.isTarget = 1;
    EXPECT_EQ(FeaturesPageRules::Combine(tooling, {b}, 1, false), 0);
    tooling.operations.clear();
}

TEST(FeaturesPageRules, ALockedOperandKeepsItsMark)
{
    MToolingStlData operand;
    operand.isTarget = 1;
    operand.locked = 1;
    // The result tells whether the mark was switched. A refusal returns false and leaves the value
    // as it was.
    EXPECT_FALSE(FeaturesPageRules::ToggleMark(operand));
    EXPECT_EQ(operand.isTarget, 1);
    operand.locked = 0;
    EXPECT_TRUE(FeaturesPageRules::ToggleMark(operand));
    EXPECT_EQ(operand.isTarget, 0);
}

class FeaturesPageWindow : public EnglishDialogHost {
protected:
    // A click on a cell of the list, as the user gives it.
    static void ClickCell(MCtrlReport& list, int item, int column)
    {
        // ASSERT_TRUE returns from this helper only, so after a failure the test itself runs on
        // without the click having been sent.
        RECT cell{};
        ASSERT_TRUE(list._GetCellRect(cell, item, column));
        // The point lies 8 pixels inside the left edge and halfway down: a cell from 20 to 40 is
        // hit at y 30. SendMessage returns after the list has handled the message, so results can
        // be checked straight after the call.
        const LPARAM at = MAKELPARAM((cell.left + 8), (cell.top + cell.bottom) / 2);
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        list.SendMessage(WM_LBUTTONUP, 0, at);
    }
    static bool Flag(MCtrlReport& list, int item, int column)
    {
        const MCtrlReportCell* cell = list.GET_CELL(item, column);
        // A missing cell reads as false, just like a cleared flag.
        return cell && cell->GetFlag();
    }
};

TEST_F(FeaturesPageWindow, CellsThatMayNotChangeStayAndVisibilityHidesTheBody)
{
    ASSERT_NE(english, nullptr);
    MToolingGlobal tooling;
    MToolingStlData* locked = AddOperand(tooling, true, true);
    locked->SetName(L"Insert");
    AddHole(tooling, L"Hole1"); // a hole without a body
    MToolingFeature* built = AddHole(tooling, L"Hole2");
    // The feature owns its body.
    auto* body = new CorvanCore::Part(new MStlBase());
    body->SetVisible(true);
    built->part = body;

    CToolPageMouldFeatures page;
    ASSERT_TRUE(page.Create(CToolPageMouldFeatures::IDD, &host));
    // SetTooling fills both lists. Feature row 0 is Hole1 and row 1 is Hole2; operand row 0 is the
    // moulded part, so the locked operand sits in row 1.
    page.SetTooling(&tooling);
    MCtrlReport& operands = page.OperandList();
    MCtrlReport& features = page.FeatureList();
    ASSERT_EQ(operands.GetItemCount(), 2) << "the moulded part, then the operand";
    ASSERT_EQ(features.GetItemCount(), 2);
    EXPECT_TRUE(Flag(features, 1, 2)) << "the body column shows the body";

    page.OnUpdateCmdUI();
    for (int id : {CToolPageMouldFeatures::IDC_SUBTRACT, CToolPageMouldFeatures::IDC_REPLACE_UNITE,
                   CToolPageMouldFeatures::IDC_REFIT, CToolPageMouldFeatures::IDC_BUILD})
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, id))) << id << " without a selected feature";

    // Both the operand's own value and the displayed cell are checked, since a refused click must
    // leave the two in agreement.
    ClickCell(operands, 1, 1);
    EXPECT_EQ(locked->isTarget, 1) << "a locked operand's mark";
    EXPECT_TRUE(Flag(operands, 1, 1));
    // Column 1 of the features is the visibility, column 2 the body. Hole1 has nothing to show, so
    // its visibility cell must stay cleared after the click.
    ClickCell(features, 0, 1);
    EXPECT_FALSE(Flag(features, 0, 1)) << "a feature without a body";
    ClickCell(features, 1, 2);
    EXPECT_TRUE(Flag(features, 1, 2)) << "the body column";
    EXPECT_NE(built->part, nullptr);

    // One click must change two states together: the visibility of the body and the feature's own
    // visible value.
    ClickCell(features, 1, 1);
    EXPECT_FALSE(body->IsVisible()) << "the visibility cell hides the body";
    EXPECT_EQ(built->visible, 0);

    features.SelectSingleItem(1);
    page.OnUpdateCmdUI();
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CToolPageMouldFeatures::IDC_SUBTRACT)));
    page.DestroyWindow();
}

} // namespace
