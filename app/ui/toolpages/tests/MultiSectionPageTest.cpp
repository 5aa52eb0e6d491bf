// The multi-section page in a tool box over a real model: rows as sections, the list's cell
// changes, the arrow keys, the direction pictures, the colours, solid sections and the export
// menu.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
#include "platform/win/window/Prompter.h"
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
        if (page)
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

TEST_F(MultiSectionPageTest, ANonNumberTypedKeepsThePositionInItsRange)
{
    Tick(0, true);
    List().SelectRow(0);
    for (const wchar_t* typed : {L"nan", L"-nan", L"inf", L"-inf"}) {
        TypeInto(0, CToolPageMultiSection::PositionColumn, typed);
        EXPECT_GE(Data().sections[0].Position, Data().sections[0].SliderMin) << typed;
        EXPECT_LE(Data().sections[0].Position, Data().sections[0].SliderMax) << typed;
    }
    List().GET_CELL(1, CToolPageMultiSection::StepColumn)->SetText(L"nan");
    page->ActivateRow(1);
    EXPECT_EQ(Data().sections[1].Step, 0);
}

namespace {

// Memory states that refuse or allow the load every caller asks for.
struct AnsweringMemoryStates : DocumentHooks::IPartMemoryStates {
    bool EnsureActivePartsInMemory(bool, int32_t, bool ask) override
    {
        asked += ask;
        return allow;
    }
    bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>&, bool) override { return allow; }
    bool EnsurePartMemoryState(CorvanCore::Part*, int32_t, bool) override { return allow; }
    bool allow = true;
    int asked = 0;
};

} // namespace

TEST_F(MultiSectionPageTest, ColoursComeFromTheCellOrTheColourDialogAndArePreferred)
{
    Preferences preferences;
    List().SetCellChoice(CToolPageMultiSection::ColourColumn, 2, int32_t(RGB(255, 0, 51)));
    const MColor& colour = Data().sections[2].Color;
    EXPECT_FLOAT_EQ(colour.red, 1.0f);
    EXPECT_FLOAT_EQ(colour.green, 0.0f);
    EXPECT_FLOAT_EQ(colour.blue, 0.2f);
    EXPECT_EQ(preferences.Get<MColor>(L"Visualisation/Colors/Other", L"section3", MColor()).blue, colour.blue);
    EXPECT_EQ(List().GET_CELL(2, CToolPageMultiSection::ColourColumn)->GetBackgroundColor(), RGB(255, 0, 51));

    // A click on the colour cell's square asks; a cancel keeps the colour.
    CRect cell;
    List().GetSubItemRect(1, CToolPageMultiSection::ColourColumn, LVIR_BOUNDS, cell);
    const CPoint at = cell.CenterPoint();
    CPoint screen = at;
    List().ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    for (int answer : {IDCANCEL, IDOK}) {
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{answer, nullptr, std::to_wstring(RGB(0, 128, 255))}});
        List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        EXPECT_EQ(Data().ActiveSection, 1);
        EXPECT_EQ((ColorToColorref(Data().sections[1].Color) & 0xFFFFFFu) == RGB(0, 128, 255), answer == IDOK);
    }
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
}

TEST_F(MultiSectionPageTest, SolidSectionsNeedThePartsInMemory)
{
    AnsweringMemoryStates memory;
    DocumentHooks::InstallPartMemoryStates(&memory);
    Tick(0, true);
    List().SelectRow(0);
    Data().SolidSections = false;
    memory.allow = false;
    List().SetCellChoice(CToolPageMultiSection::ClipColumn, 0, 3);
    EXPECT_FALSE(Data().SolidSections) << "declined";
    memory.allow = true;
    List().SetCellChoice(CToolPageMultiSection::ClipColumn, 0, 3);
    EXPECT_TRUE(Data().SolidSections);
    EXPECT_EQ(memory.asked, 2);
    List().SetCellChoice(CToolPageMultiSection::ClipColumn, 0, 3);
    EXPECT_FALSE(Data().SolidSections);
    EXPECT_EQ(memory.asked, 2) << "switching off loads nothing";
    EXPECT_EQ(List().GET_CELL(0, CToolPageMultiSection::ClipColumn)->GetImage(), 7);
    DocumentHooks::InstallPartMemoryStates(nullptr);
}

TEST_F(MultiSectionPageTest, ThePopUpMenuExportsTheSectionContours)
{
    CMenu* menu = page->GetExportMenu().GetMenu();
    ASSERT_NE(menu, nullptr);
    CString text;
    EXPECT_GT(menu->GetMenuString(CToolPageMultiSection::kExportDxf, text, MF_BYCOMMAND), 0);
    EXPECT_GT(menu->GetMenuString(CToolPageMultiSection::kExportIges, text, MF_BYCOMMAND), 0);

    for (CorvanCore::Part* part : Parts())
        part->SetSelected(true);
    Tick(0, true);
    List().SelectRow(0);
    Data().sections[0].Position = 250000;
    const std::string path = folder.File("cut.dxf");
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, W(path)}});
    EXPECT_TRUE(page->OnCmdMsg(CToolPageMultiSection::kExportDxf, int(CN_COMMAND), nullptr, nullptr));
    std::ifstream written(path);
    const std::string dxf((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(dxf.find("POLYLINE"), std::string::npos) << dxf.substr(0, 200);
}

TEST_F(MultiSectionPageTest, ActivationClearsSectionsOnlyWhenNoSectionIsOn)
{
    Data().SectionsOnly = true;
    Tick(1, true);
    page->OnSetActive();
    EXPECT_TRUE(Data().SectionsOnly);
    Tick(1, false);
    page->OnSetActive();
    EXPECT_FALSE(Data().SectionsOnly);
}

TEST_F(MultiSectionPageTest, ActivatingARowAppliesWhatWasTypedIntoIt)
{
    Preferences preferences;
    Tick(2, true);
    List().GET_CELL(2, CToolPageMultiSection::PositionColumn)->SetText(L"12.5");
    List().GET_CELL(2, CToolPageMultiSection::StepColumn)->SetText(L"0.00005");
    page->ActivateRow(2);
    EXPECT_EQ(Data().sections[2].Position, 125000);
    EXPECT_EQ(Data().sections[2].Step, 1) << "0.5 internal units round away from zero";
    EXPECT_EQ(preferences.Get<int32_t>(L"View/Section", L"step2", 0), 1);
    EXPECT_EQ(std::wstring(List().GET_CELL(2, CToolPageMultiSection::PositionColumn)->GetText().C_STR()), L"12.5000");
}

TEST_F(MultiSectionPageTest, ClicksInPictureCellsCountOnlyOnThePictures)
{
    Tick(1, true);
    auto clickAt = [this](int row, int column, CPoint offset) {
        CRect cell;
        List().GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        CPoint at(cell.left + cell.Width() / 2 + offset.x, cell.top + cell.Height() / 2 + offset.y);
        List().ClientToScreen(&at);
        ::SetCursorPos(at.x, at.y);
        NMLISTVIEW change{};
        change.hdr.hwndFrom = List().m_hWnd;
        change.hdr.idFrom = CToolPageMultiSection::kList;
        change.hdr.code = LVN_ITEMCHANGING;
        change.iItem = row;
        change.uChanged = LVIF_STATE;
        change.uNewState = LVIS_SELECTED;
        return page->SendMessage(WM_NOTIFY, CToolPageMultiSection::kList, reinterpret_cast<LPARAM>(&change)) != 0;
    };
    using Page = CToolPageMultiSection;
    struct Case {
        int column;
        CPoint offset;
        bool refused;
    };
    const Case cases[] = {
        {Page::ColourColumn, {0, 0}, false},  {Page::ColourColumn, {20, 0}, true}, // the square, beside it
        {Page::EnableColumn, {-3, -3}, false}, {Page::EnableColumn, {18, 0}, true},
        {Page::ClipColumn, {8, 0}, false},    {Page::ClipColumn, {-18, 0}, true},  // the arrow, far left
        {Page::PositionColumn, {30, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clickAt(1, c.column, c.offset), c.refused) << c.column << "," << c.offset.x;
    EXPECT_EQ(List().GetSelectedRow(), 1) << "the clicked row is selected first";
    // The clip picture cycles the choice.
    EXPECT_FALSE(clickAt(1, Page::ClipColumn, {-4, 0}));
    EXPECT_TRUE(Data().sections[1].HideFront);
    EXPECT_FALSE(Data().sections[1].FlipFront);
    EXPECT_FALSE(clickAt(1, Page::ClipColumn, {-4, 0}));
    EXPECT_TRUE(Data().sections[1].FlipFront);
    EXPECT_FALSE(clickAt(1, Page::ClipColumn, {-4, 0}));
    EXPECT_FALSE(Data().sections[1].HideFront);
}

TEST_F(MultiSectionPageTest, APageDeletedWithItsWindowStillThereTakesTheListsRowsAlong)
{
    // The tool-sheet manager deletes pages whose windows it has not destroyed; the leak
    // check at the end of the program sees rows left behind.
    host.box.RemovePage(page.get(), false);
    ASSERT_NE(List().m_hWnd, nullptr);
    page.reset();
}

TEST_F(MultiSectionPageTest, AClickOnARowsCheckTurnsItsSectionOnAndOff)
{
    auto clickCheck = [this](int row, int dx) {
        CRect cell;
        List().GetSubItemRect(row, CToolPageMultiSection::EnableColumn, LVIR_BOUNDS, cell);
        // The check's picture: 16 pixels square, 3 up and left of the cell's centre.
        const CPoint at(cell.left + (cell.Width() - 16) / 2 - 3 + 8 + dx, cell.top + (cell.Height() - 16) / 2 - 3 + 8);
        CPoint screen = at;
        List().ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    };
    clickCheck(2, 0);
    EXPECT_TRUE(Data().sections[2].Enable);
    EXPECT_EQ(Data().ActiveSection, 2);
    EXPECT_EQ(List().GetSelectedRow(), 2);
    // Beside the picture the click is refused.
    clickCheck(2, 14);
    EXPECT_TRUE(Data().sections[2].Enable);
    clickCheck(2, 0);
    EXPECT_FALSE(Data().sections[2].Enable);
    EXPECT_FALSE(List().GET_CELL(2, CToolPageMultiSection::EnableColumn)->GetFlag());
}

TEST_F(MultiSectionPageTest, PositionsAreNotSynchronisedWhileAnEditHasTheFocus)
{
    Tick(0, true);
    List().SelectRow(0);
    CWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 12), page.get(), 77));
    for (bool editing : {true, false}) {
        Data().sections[0].Position = Data().sections[0].SliderMax + 1000;
        if (editing)
            edit.SetFocus();
        else
            List().SetFocus();
        page->OnUpdateCmdUI();
        EXPECT_EQ(Data().sections[0].Position == Data().sections[0].SliderMax, !editing) << editing;
    }
    edit.DestroyWindow();
}
