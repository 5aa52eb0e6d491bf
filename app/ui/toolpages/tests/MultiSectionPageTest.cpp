// The multi-section page in a tool box over a real model: rows as sections, the list's cell
// changes, the arrow keys and the direction pictures.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "ToolPagesTestSupport.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "ui/toolpages/ToolPageMultiSection.h"

namespace {

using Preferences = toolpagestest::MapPreferences;

class MultiSectionPageTest : public doctest_support::DocumentTest {
protected:
    MultiSectionPageTest()
    {
        // 0 to 50 mm on every axis.
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), new CorvanCore::Part(scenetest::Cube(500000)), false);
        page = std::make_unique<CToolPageMultiSection>();
        host.Show(*page);
        EXPECT_NE(page->m_hWnd, nullptr);
    }
    ~MultiSectionPageTest() override
    {
        host.box.RemovePage(page.get(), true);
        page.reset();
    }
    CorvanCore::SectionData& Data() { return *CorvanCore::GetOrCreateSectionData(*Db()->GetActiveDataSet()); }
    CMultiListCtrl& List() { return page->GetList(); }
    void Key(WORD key)
    {
        NMLVKEYDOWN down{};
        down.hdr.hwndFrom = List().m_hWnd;
        down.hdr.idFrom = CToolPageMultiSection::kList;
        down.hdr.code = LVN_KEYDOWN;
        down.wVKey = key;
        page->SendMessage(WM_NOTIFY, CToolPageMultiSection::kList, reinterpret_cast<LPARAM>(&down));
    }
    void TypeInto(int row, int column, const wchar_t* text)
    {
        List().GET_CELL(row, column)->SetText(text);
        page->SendMessage(CMultiListCtrl::kCellChanged, WPARAM(row), LPARAM(column));
    }
    void Tick(int row, bool on)
    {
        List().GET_CELL(row, CToolPageMultiSection::EnableColumn)->SetFlag(on);
        page->SendMessage(CMultiListCtrl::kCellChanged, WPARAM(row), CToolPageMultiSection::EnableColumn);
    }

    toolpagestest::PageHost host{L"View"};
    std::unique_ptr<CToolPageMultiSection> page;
};

} // namespace

TEST_F(MultiSectionPageTest, SelectedRowIsActiveAndArrowsStepIt)
{
    Tick(3, true);
    List().SelectRow(3);
    EXPECT_EQ(Data().ActiveSection, 3);
    Data().sections[3].Position = 100000;
    Data().sections[3].Step = 20000;
    Key(VK_RIGHT);
    EXPECT_EQ(Data().sections[3].Position, 120000);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(Data().sections[3].Position, 80000);
    Data().sections[3].Position = 490000;
    Key(VK_RIGHT);
    EXPECT_EQ(Data().sections[3].Position, 490000);
}

TEST_F(MultiSectionPageTest, DirectionChoicesAndPictures)
{
    List().SelectRow(0);
    List().OnCmdMsg(38422, int(CN_COMMAND), nullptr, nullptr);
    EXPECT_EQ(Data().sections[0].NormalVector, (MMPoint3d<double>(0, 1, 0)));
    EXPECT_EQ(List().GET_CELL(0, CToolPageMultiSection::DirectionColumn)->GetImage(), 1);

    Data().sections[2].NormalVector = {0.7071, 0.7071, 0};
    page->RefreshSectionList();
    EXPECT_EQ(List().GET_CELL(2, CToolPageMultiSection::DirectionColumn)->GetImage(), 3);
}

TEST_F(MultiSectionPageTest, UntickingSelectsTheFirstEnabledRowIfAny)
{
    Tick(2, true);
    List().SelectRow(2);
    Tick(2, false);
    EXPECT_EQ(List().GetSelectedRow(), 2); // no other row is on

    Tick(1, true);
    Tick(4, true);
    List().SelectRow(4);
    Tick(4, false);
    EXPECT_EQ(List().GetSelectedRow(), 1);
    EXPECT_EQ(Data().ActiveSection, 1);
}

TEST_F(MultiSectionPageTest, TypedPositionsClampAndStepsTakeTheUserUnit)
{
    Tick(0, true);
    List().SelectRow(0);
    TypeInto(0, CToolPageMultiSection::PositionColumn, L"1000000");
    EXPECT_EQ(Data().sections[0].Position, Data().sections[0].SliderMax);
    EXPECT_EQ(Data().sections[0].SliderMax, 500000);
    Preferences preferences;
    TypeInto(0, CToolPageMultiSection::StepColumn, L"0.5");
    EXPECT_EQ(Data().sections[0].Step, 5000);
    EXPECT_EQ(preferences.Get<int32_t>(L"View/Section", L"step0", 0), 5000);
}
