// The grid page over the data sets' own grids: what the boxes enable, lengths in the user
// unit, refused values, Enter, and a second data set with a grid of its own.
#include <gtest/gtest.h>

#include <memory>

#include "../../../document/tests/DocumentFixture.h"
#include "ToolPagesTestSupport.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/GridParameters.h"
#include "platform/win/window/Input.h"
#include "ui/toolpages/smallpages/ToolPageGrid.h"

namespace {

class GridPageTest : public doctest_support::DocumentTest {
protected:
    GridPageTest()
    {
        // Counts the redraws the page asks for. The handler holds a pointer to this fixture, so
        // the destructor has to take it away again.
        CorvanCore::SetRedrawAllViewsHandler([this] { ++redraws; });
        page = std::make_unique<CToolPageGrid>();
        host.Show(*page);
        // Loads the grid's values into the controls; the tests call it again after changing the
        // grid behind the page's back.
        page->OnSetActive();
    }
    ~GridPageTest() override
    {
        host.box.RemovePage(page.get(), true);
        page.reset();
        CorvanCore::SetRedrawAllViewsHandler(nullptr);
        // The unit is shared by the whole process, and one test leaves it at inches.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    // Looks up the active data set at each call, so the result follows an activation.
    CorvanCore::GridParameters& Grid() { return *CorvanCore::GetOrCreateGridParameters(*Db()->GetActiveDataSet()); }
    // CheckDlgButton changes the box without notifying the page, so the click message is sent by
    // hand after it.
    void Click(UINT box, bool on)
    {
        page->CheckDlgButton(int(box), on ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), 0);
    }
    // Setting the text does not count as leaving the field. The kill-focus message is what makes
    // the page read and check the value.
    void Type(UINT edit, const wchar_t* text)
    {
        page->SetDlgItemText(int(edit), text);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(edit, EN_KILLFOCUS), 0);
    }
    CString Text(UINT id)
    {
        CString text;
        page->GetDlgItemText(int(id), text);
        return text;
    }
    bool Enabled(UINT id) { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }

    toolpagestest::PageHost host{L"Grid"};
    std::unique_ptr<CToolPageGrid> page;
    int redraws = 0;
};

TEST_F(GridPageTest, TheBoxesEnableTheirDependants)
{
    struct Case {
        UINT box;
        bool on;
        UINT dependant;
        bool enabled;
    };
    // The order matters for the checks after the loop: each box is last clicked into the state
    // they expect, visible on and auto extend off.
    for (const Case& c : {Case{CToolPageGrid::kVisible, false, CToolPageGrid::kAxisVisible, false},
                          Case{CToolPageGrid::kVisible, true, CToolPageGrid::kAxisVisible, true},
                          Case{CToolPageGrid::kAutoExtend, true, CToolPageGrid::kExtent, false},
                          Case{CToolPageGrid::kAutoExtend, false, CToolPageGrid::kExtent, true}}) {
        Click(c.box, c.on);
        EXPECT_EQ(Enabled(c.dependant), c.enabled) << c.box << " " << c.on;
    }
    EXPECT_TRUE(Grid().visible);
    EXPECT_FALSE(Grid().autoExtend);
    // One redraw for each of the four clicks.
    EXPECT_EQ(redraws, 4);
}

TEST_F(GridPageTest, LengthsShowAndReadInTheUserUnit)
{
    // A millimetre has 10000 internal units, so this shows as 1.000 and the height below as
    // -2.500.
    Grid().size = 10000;
    Grid().height = -25000;
    page->OnSetActive();
    EXPECT_EQ(Text(CToolPageGrid::kSize), L"1.000");
    EXPECT_EQ(Text(CToolPageGrid::kHeight), L"-2.500");
    EXPECT_EQ(Text(CToolPageGrid::kSizeUnit), MUserUnit::GetInstance().GetAbbreviation());
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // The labels change with the unit itself, before the page is activated again.
    EXPECT_EQ(Text(CToolPageGrid::kHeightUnit), MUserUnit::GetInstance().GetAbbreviation()) << "the labels follow";
    page->OnSetActive();
    // 1 mm / 25.4 is 0.03937, shown with four decimals in inches where millimetres have three.
    EXPECT_EQ(Text(CToolPageGrid::kSize), L"0.0394");
    Type(CToolPageGrid::kSize, L"0.5");
    // 0.5 inch is 12.7 mm, which makes 127000 internal units.
    EXPECT_EQ(Grid().size, 127000);
    // A count, not a length, so the inches must leave it alone.
    Type(CToolPageGrid::kThickLines, L"5");
    EXPECT_EQ(Grid().thickLines, 5);
}

TEST_F(GridPageTest, ARefusedValueKeepsTheGridAndTellsTheRange)
{
    Grid().size = 20000;
    page->OnSetActive();
    struct Case {
        UINT edit;
        const wchar_t* text;
        const wchar_t* message;
    };
    for (const Case& c : {Case{CToolPageGrid::kSize, L"-1", L"between"}, Case{CToolPageGrid::kSize, L"abc", L"number"},
                          Case{CToolPageGrid::kThickLines, L"10001", L"between"}}) {
        hvn::win::Prompter::ClearLog();
        Type(c.edit, c.text);
        // Must hold before the first message is read on the next line.
        ASSERT_EQ(Messages().size(), 1u) << c.text;
        EXPECT_NE(Messages()[0].find(c.message), std::wstring::npos) << Messages()[0];
        // Reloads the fields from the grid, so the refused text does not stay behind for the next
        // case.
        page->OnSetActive();
    }
    EXPECT_EQ(Grid().size, 20000);
    // The test never sets this value; it is the one the grid came with.
    EXPECT_EQ(Grid().thickLines, 10);
    EXPECT_EQ(redraws, 0);
}

TEST_F(GridPageTest, EnterReadsThePageAndGoesNoFurther)
{
    page->SetDlgItemText(int(CToolPageGrid::kHeight), L"3");
    MSG msg{};
    // The key message is addressed to the edit field, as it would be while the user types there.
    msg.hwnd = page->GetDlgItem(int(CToolPageGrid::kHeight))->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    // True means the message has been dealt with and is not passed on. The height is read without
    // the field losing the focus: 3 mm gives 30000.
    EXPECT_TRUE(page->PreTranslateMessage(&msg));
    EXPECT_EQ(Grid().height, 30000);
    EXPECT_EQ(redraws, 1);
}

TEST_F(GridPageTest, AnotherDataSetShowsItsOwnGrid)
{
    Grid().size = 10000;
    auto* side = new CorvanCore::DataSet();
    Db()->AddDataSet(side);
    CorvanCore::GetOrCreateGridParameters(*side)->size = 50000;
    Db()->ActivateDataSet(side);
    // The activation alone refreshes the page; OnSetActive is not called here.
    EXPECT_EQ(Text(CToolPageGrid::kSize), L"5.000");
    // Written to the side set only: the main set still shows its 1.000 once it is active again.
    Type(CToolPageGrid::kSize, L"2");
    EXPECT_EQ(CorvanCore::GetOrCreateGridParameters(*side)->size, 20000);
    Db()->ActivateDataSet(Db()->GetMainDataSet());
    EXPECT_EQ(Text(CToolPageGrid::kSize), L"1.000");
}

} // namespace
