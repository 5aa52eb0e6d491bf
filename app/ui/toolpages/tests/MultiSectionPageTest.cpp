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
#include "../../mouse/tests/MouseTestSupport.h"
#include "ToolPagesTestSupport.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "render/RenderFactory.h"
#include "ui/mouse/construct/ConstructModes.h"
#include "ui/mouse/construct/ConstructServices.h"
#include "ui/mouse/construct/SectionMode.h"
#include "ui/toolpages/sections/ToolPageMultiSection.h"
#include "ui/view/CorvanView.h"

namespace {

using Preferences = toolpagestest::MapPreferences;

// Puts a cube into the active data set before the page is shown, so the page finds a model to take
// its slider ranges from. The cube's edge of 500000 internal units is 50 mm, which makes 10000
// units to the millimetre throughout these tests.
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
    // A test may have deleted the page itself, hence the check. Otherwise the page leaves the box,
    // window included, before the object is deleted.
    ~MultiSectionPageTest() override
    {
        if (page)
            host.box.RemovePage(page.get(), true);
        page.reset();
    }
    CorvanCore::SectionData& Data() { return *CorvanCore::GetOrCreateSectionData(*Db()->GetActiveDataSet()); }
    CMultiListCtrl& List() { return page->GetList(); }
    // Builds the notification a list view sends its parent for a key press and hands it straight
    // to the page, so the keyboard focus plays no part.
    void Key(WORD key)
    {
        NMLVKEYDOWN down{};
        down.hdr.hwndFrom = List().m_hWnd;
        down.hdr.idFrom = CToolPageMultiSection::kList;
        down.hdr.code = LVN_KEYDOWN;
        down.wVKey = key;
        page->SendMessage(WM_NOTIFY, CToolPageMultiSection::kList, reinterpret_cast<LPARAM>(&down));
    }
    // Setting the text tells nobody. The message that follows is what makes the page read the
    // cell, so the text has to be there first.
    void TypeInto(int row, int column, const wchar_t* text)
    {
        List().GET_CELL(row, column)->SetText(text);
        page->SendMessage(CMultiListCtrl::kCellChanged, WPARAM(row), LPARAM(column));
    }
    // The same two steps as for typed text: the flag goes into the cell, then the page is told.
    void Tick(int row, bool on)
    {
        List().GET_CELL(row, CToolPageMultiSection::EnableColumn)->SetFlag(on);
        page->SendMessage(CMultiListCtrl::kCellChanged, WPARAM(row), CToolPageMultiSection::EnableColumn);
    }

    // Declared before the page and therefore destroyed after it.
    toolpagestest::PageHost host{L"View"};
    std::unique_ptr<CToolPageMultiSection> page;
};

} // namespace

TEST_F(MultiSectionPageTest, SelectedRowIsActiveAndArrowsStepIt)
{
    Tick(3, true);
    List().SelectRow(3);
    EXPECT_EQ(Data().ActiveSection, 3);
    // Written straight into the data: from 100000 with a step of 20000, one press right gives
    // 120000 and two presses left give 80000.
    Data().sections[3].Position = 100000;
    Data().sections[3].Step = 20000;
    Key(VK_RIGHT);
    EXPECT_EQ(Data().sections[3].Position, 120000);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(Data().sections[3].Position, 80000);
    // A step from here would reach 510000, past the cube's end at 500000. The position stays where
    // it was and is not moved up to the limit.
    Data().sections[3].Position = 490000;
    Key(VK_RIGHT);
    EXPECT_EQ(Data().sections[3].Position, 490000);
}

TEST_F(MultiSectionPageTest, DirectionChoicesAndPictures)
{
    List().SelectRow(0);
    // Choice 1 of the direction menu is the Y axis, and its picture has the same index.
    List().OnCmdMsg(38422, int(CN_COMMAND), nullptr, nullptr);
    EXPECT_EQ(Data().sections[0].NormalVector, (MMPoint3d<double>(0, 1, 0)));
    EXPECT_EQ(List().GET_CELL(0, CToolPageMultiSection::DirectionColumn)->GetImage(), 1);

    // This normal lies along none of the axes and gets picture 3, after the axis pictures. It
    // bypasses the list, so the cell changes at the refresh.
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
    // Rows 1 and 4 were on; with 4 switched off the selection moves to row 1, and the active
    // section goes along with it.
    Tick(4, false);
    EXPECT_EQ(List().GetSelectedRow(), 1);
    EXPECT_EQ(Data().ActiveSection, 1);
}

TEST_F(MultiSectionPageTest, TypedPositionsClampAndStepsTakeTheUserUnit)
{
    Tick(0, true);
    List().SelectRow(0);
    // A million millimetres would be 10000000000 internal units, more than 32 bits can hold. The
    // result must still be the upper limit and not a wrapped number.
    TypeInto(0, CToolPageMultiSection::PositionColumn, L"1000000");
    EXPECT_EQ(Data().sections[0].Position, Data().sections[0].SliderMax);
    EXPECT_EQ(Data().sections[0].SliderMax, 500000);
    // Nobody is handed this object, yet the step is stored in it: it has to exist before the cell
    // change that writes the preference.
    Preferences preferences;
    // Half a millimetre is 5000 internal units, and the preference keeps the internal value, not
    // the typed one.
    TypeInto(0, CToolPageMultiSection::StepColumn, L"0.5");
    EXPECT_EQ(Data().sections[0].Step, 5000);
    EXPECT_EQ(preferences.Get<int32_t>(L"View/Section", L"step0", 0), 5000);
}

TEST_F(MultiSectionPageTest, ANonNumberTypedKeepsThePositionInItsRange)
{
    Tick(0, true);
    List().SelectRow(0);
    // Comparisons with NaN are false, so a clamp made of plain comparisons can let one through;
    // infinity tries both ends of the range.
    for (const wchar_t* typed : {L"nan", L"-nan", L"inf", L"-inf"}) {
        TypeInto(0, CToolPageMultiSection::PositionColumn, typed);
        EXPECT_GE(Data().sections[0].Position, Data().sections[0].SliderMin) << typed;
        EXPECT_LE(Data().sections[0].Position, Data().sections[0].SliderMax) << typed;
    }
    List().GET_CELL(1, CToolPageMultiSection::StepColumn)->SetText(L"nan");
    // ActivateRow reads the row's cells by itself, so no cell message is sent here.
    page->ActivateRow(1);
    EXPECT_EQ(Data().sections[1].Step, 0);    List().GET_CELL(1, CToolPageMultiSection::StepColumn)->SetText(L"12abc");
    page->ActivateRow(1);
    EXPECT_EQ(Data().sections[1].Step, 0) << "a number with text after it is no number";
}

namespace {

// Memory states that refuse or allow the load every caller asks for.
struct AnsweringMemoryStates : DocumentHooks::IPartMemoryStates {
    // Counts just the calls that would ask the user; a true flag adds one.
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
    // SetCellChoice takes the column before the row, the other way round from GET_CELL. The blue
    // part of 51 becomes 51 / 255 = 0.2.
    List().SetCellChoice(CToolPageMultiSection::ColourColumn, 2, int32_t(RGB(255, 0, 51)));
    const MColor& colour = Data().sections[2].Color;
    EXPECT_FLOAT_EQ(colour.red, 1.0f);
    EXPECT_FLOAT_EQ(colour.green, 0.0f);
    EXPECT_FLOAT_EQ(colour.blue, 0.2f);
    // The colour keys count from one, so row 2 is stored as section3. The step keys count from
    // zero: there row 2 is step2.
    EXPECT_EQ(preferences.Get<MColor>(L"Visualisation/Colors/Other", L"section3", MColor()).blue, colour.blue);
    EXPECT_EQ(List().GET_CELL(2, CToolPageMultiSection::ColourColumn)->GetBackgroundColor(), RGB(255, 0, 51));

    // A click on the colour cell's square asks; a cancel keeps the colour.
    CRect cell;
    List().GetSubItemRect(1, CToolPageMultiSection::ColourColumn, LVIR_BOUNDS, cell);
    const CPoint at = cell.CenterPoint();
    CPoint screen = at;
    // The cursor is placed in screen coordinates while the mouse messages carry client ones; both
    // mean the centre of the same cell.
    List().ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    // The cancel comes first, while the section still has its old colour; after an accepted answer
    // a cancel could not be told apart from it.
    for (int answer : {IDCANCEL, IDOK}) {
        // The scripted step answers the colour dialog: the button first, and the chosen colour as
        // a decimal number in the text.
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{answer, nullptr, std::to_wstring(RGB(0, 128, 255))}});
        List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        EXPECT_EQ(Data().ActiveSection, 1);
        // The mask drops the top byte, which is no part of the colour. The two sides match just
        // when the dialog was accepted.
        EXPECT_EQ((ColorToColorref(Data().sections[1].Color) & 0xFFFFFFu) == RGB(0, 128, 255), answer == IDOK);
    }
    // No scripted answer is left over, so the click did open the dialog.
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
    // Choice 3 in the clip column toggles solid sections instead of setting a clip mode. Here the
    // load is declined, so the flag must stay off.
    List().SetCellChoice(CToolPageMultiSection::ClipColumn, 0, 3);
    EXPECT_FALSE(Data().SolidSections) << "declined";
    memory.allow = true;
    List().SetCellChoice(CToolPageMultiSection::ClipColumn, 0, 3);
    EXPECT_TRUE(Data().SolidSections);
    // One question for the declined try and one for the allowed one.
    EXPECT_EQ(memory.asked, 2);
    List().SetCellChoice(CToolPageMultiSection::ClipColumn, 0, 3);
    EXPECT_FALSE(Data().SolidSections);
    EXPECT_EQ(memory.asked, 2) << "switching off loads nothing";
    EXPECT_EQ(List().GET_CELL(0, CToolPageMultiSection::ClipColumn)->GetImage(), 7);
    // The hook points at a local object and must be cleared before that goes out of scope.
    DocumentHooks::InstallPartMemoryStates(nullptr);
}

TEST_F(MultiSectionPageTest, ThePopUpMenuExportsTheSectionContours)
{
    CMenu* menu = page->GetExportMenu().GetMenu();
    ASSERT_NE(menu, nullptr);
    CString text;
    // Looks the entry up by its command id; a length of zero would mean that the menu has no such
    // entry.
    EXPECT_GT(menu->GetMenuString(CToolPageMultiSection::kExportDxf, text, MF_BYCOMMAND), 0);
    EXPECT_GT(menu->GetMenuString(CToolPageMultiSection::kExportIges, text, MF_BYCOMMAND), 0);

    for (CorvanCore::Part* part : Parts())
        part->SetSelected(true);
    Tick(0, true);
    List().SelectRow(0);
    // Half way through the 50 mm cube, so the plane cuts it and there is a contour to write.
    Data().sections[0].Position = 250000;
    const std::string path = folder.File("cut.dxf");
    // Answers the file dialog with a path in the test's own folder, so the export runs without a
    // user.
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, W(path)}});
    EXPECT_TRUE(page->OnCmdMsg(CToolPageMultiSection::kExportDxf, int(CN_COMMAND), nullptr, nullptr));
    std::ifstream written(path);
    const std::string dxf((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(dxf.find("POLYLINE"), std::string::npos) << dxf.substr(0, 200);
}

TEST_F(MultiSectionPageTest, ActivationClearsSectionsOnlyWhenNoSectionIsOn)
{
    // The flag is set by hand before a section is on. Activating the page leaves it alone while
    // row 1 is ticked and clears it once no row is.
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
    // 12.5 mm are 125000 internal units. The step of 0.00005 mm is 0.5 units, which must become 1:
    // rounded to 0, the arrow keys would no longer move the section.
    List().GET_CELL(2, CToolPageMultiSection::PositionColumn)->SetText(L"12.5");
    List().GET_CELL(2, CToolPageMultiSection::StepColumn)->SetText(L"0.00005");
    page->ActivateRow(2);
    EXPECT_EQ(Data().sections[2].Position, 125000);
    EXPECT_EQ(Data().sections[2].Step, 1) << "0.5 internal units round away from zero";
    EXPECT_EQ(preferences.Get<int32_t>(L"View/Section", L"step2", 0), 1);
    // The cell is written back in the list's own form with four decimals, not left as typed.
    EXPECT_EQ(std::wstring(List().GET_CELL(2, CToolPageMultiSection::PositionColumn)->GetText().C_STR()), L"12.5000");
}

TEST_F(MultiSectionPageTest, ClicksInPictureCellsCountOnlyOnThePictures)
{
    Tick(1, true);
    // Sends the notification a list view sends before it changes a selection; a non-zero answer
    // refuses the change. The notification is given no point, so the place of the click is told by
    // the cursor alone. The offsets count from the centre of the cell.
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
    // Pairs a hit with a near miss for the columns that hold pictures. The position column holds
    // text, so a click 30 pixels off its centre is accepted too.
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
    // Three clicks go once round the clip modes: front hidden, front hidden and flipped, then
    // nothing hidden.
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
    // Makes sure the window has outlived the removal; otherwise the deletion below would not test
    // the case at all.
    ASSERT_NE(List().m_hWnd, nullptr);
    // Leaves the pointer empty, which is why the fixture's destructor skips its own removal.
    page.reset();
}

TEST_F(MultiSectionPageTest, AClickOnARowsCheckTurnsItsSectionOnAndOff)
{
    // Clicks the middle of the check's picture, moved sideways by dx. The middle is 8 pixels from
    // the picture's edge, so a dx of 14 ends 6 pixels beyond its right side.
    auto clickCheck = [this](int row, int dx) {
        CRect cell;
        List().GetSubItemRect(row, CToolPageMultiSection::EnableColumn, LVIR_BOUNDS, cell);
        // The check's picture: 16 pixels square, 3 up and left of the cell's centre.
        const CPoint at(cell.left + (cell.Width() - 16) / 2 - 3 + 8 + dx, cell.top + (cell.Height() - 16) / 2 - 3 + 8);
        CPoint screen = at;
        List().ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        // Real mouse messages go to the list here, so the whole way from the click through the
        // list to the page is covered.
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
    // A second click on the picture turns the section off again, in the data and in the cell.
    clickCheck(2, 0);
    EXPECT_FALSE(Data().sections[2].Enable);
    EXPECT_FALSE(List().GET_CELL(2, CToolPageMultiSection::EnableColumn)->GetFlag());
}

TEST_F(MultiSectionPageTest, PositionsAreNotSynchronisedWhileAnEditHasTheFocus)
{
    Tick(0, true);
    List().SelectRow(0);
    CWnd edit;
    // A real edit control inside the page, since what counts is the kind of window that has the
    // focus.
    ASSERT_TRUE(edit.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 12), page.get(), 77));
    for (bool editing : {true, false}) {
        // Puts the position 1000 units past its limit, so a synchronisation can be seen: it brings
        // the value back to the limit. With the focus in the edit the value must stay as it is, or
        // typing would be disturbed.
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

// The section mode over a view of the main data set, one unit per pixel seen from above,
// with a square at z = 25 left of the page's cube; the points it places are recorded and go
// to the page, as the section pages' placement hands them on.
class MultiSectionPageAndSectionMode : public MultiSectionPageTest {
protected:
    // The modes are registered before the manager is asked to create them. Select is activated
    // first, so that there is a mode to return to when the section mode ends.
    MultiSectionPageAndSectionMode()
    {
        RegisterConstructModes();
        view.AddPart(50, -100, -100, 25);
        manager.GetOrCreateMode(&view, MouseModeIndex::Select);
        section = dynamic_cast<MMouseSection*>(manager.GetOrCreateMode(&view, MouseModeIndex::Section));
        manager.ActivateMode(MouseModeIndex::Select);
        ConstructServices::Services services;
        // The callback holds a pointer to this fixture, so the destructor has to clear the
        // services.
        services.sectionPagesPoint = [this](float x, float y, float z) {
            placed.push_back({x, y, z});
            page->SetSectionThroughPoint(x, y, z);
        };
        ConstructServices::SetServices(services);
    }
    ~MultiSectionPageAndSectionMode() override
    {
        ConstructServices::SetServices({});
        // Empty factories undo the registration made in the constructor, so later tests do not
        // find these modes.
        for (int index : {MouseModeIndex::MarkSection, MouseModeIndex::Section})
            RegisterMouseMode(index, {});
    }
    // Chooses the sub-mode before the mode is activated, then clicks once on the square.
    void Define(int subMode)
    {
        section->SetSubMode(subMode);
        manager.ActivateMode(MouseModeIndex::Section);
        // The view's middle is pixel (150, 150) and screen y grows downwards, so the square at
        // (-100, -100) is found at pixel (50, 250).
        const POINT at{150 - 100, 150 + 100};
        section->OnLButtonDown(MK_LBUTTON, at);
        section->OnLButtonUp(0, at);
        // One click does not end the mode in all sub-modes. If it is still active it is popped, so
        // the next definition starts from the same state.
        if (manager.GetActiveModeIndex() == MouseModeIndex::Section)
            manager.PopMode(true);
    }

    mousetest::DatabaseView view{*Db()};
    // Declared after the view and so destroyed before it, since its modes were created for that
    // view.
    MMouseManager manager;
    MMouseSection* section = nullptr;
    std::vector<MMPoint3d<float>> placed;
};

TEST_F(MultiSectionPageAndSectionMode, ADefinedPlaneTurnsTheActiveSectionAndPlacesItThroughItsPoint)
{
    Tick(1, true);
    List().SelectRow(1);
    ASSERT_EQ(Data().ActiveSection, 1);
    ASSERT_EQ(Data().sections[1].NormalVector, (MMPoint3d<double>(0, 1, 0)));
    // The refresh is what makes the page a listener of the section mode; without it the definition
    // would not reach the page.
    page->OnUpdateCmdUI();
    ASSERT_TRUE(section->HasListener(page.get()));

    Define(SectionSubMode::Plane);
    const MMPoint3d<double>& n = Data().sections[1].NormalVector;
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    // The plane may face up or down, so just the size of z is checked.
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].z, 25.0f);
    // The position is the distance along the normal, so it changes sign with it: a point at z = 25
    // is at 25 for a normal pointing up and at -25 for one pointing down.
    EXPECT_EQ(Data().sections[1].Position, n.z > 0 ? 25 : -25);
    EXPECT_EQ(Data().sections[0].NormalVector, (MMPoint3d<double>(1, 0, 0))) << "only the active section turns";

    // The definition's end let the page go; its next refresh joins again. The perpendicular
    // view's triangle picks define no plane and move nothing.
    EXPECT_FALSE(section->HasListener(page.get()));
    page->OnUpdateCmdUI();
    // Set back to the Y axis, so that a normal wrongly taken from the triangle pick would show.
    Data().sections[1].NormalVector = {0, 1, 0};
    Define(SectionSubMode::Triangle);
    EXPECT_EQ(Data().sections[1].NormalVector, (MMPoint3d<double>(0, 1, 0)));
    EXPECT_EQ(placed.size(), 1u);
}

namespace {

// Lives on the test's stack, so the frame's usual deletion of itself has to be switched off.
struct ViewFrame : CFrameWnd {
    void PostNcDestroy() override {}
};

} // namespace

TEST_F(MultiSectionPageTest, TheViewButtonLooksAlongTheActiveNormalYetEveryRefreshHidesIt)
{
    ViewFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_POPUP, CRect(0, 0, 400, 300)));
    auto* view = new CCorvanView; // deleted with its window
    ASSERT_TRUE(view->Create(nullptr, L"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &frame, 1));
    frame.SetActiveView(view, FALSE);
    // Its first picture makes the view's start-up camera: that comes first.
    view->UpdateWindow();
    CWnd* main = winApp.m_pMainWnd;
    // The frame stands in as the program's main window while the page looks for the active view.
    // The old one is put back before the frame is destroyed, or the application would keep a
    // pointer to a dead local.
    winApp.m_pMainWnd = &frame;

    Tick(1, true);
    List().SelectRow(1);
    // The form in which a button reports a click to its parent, sent without clicking the button
    // itself.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPageMultiSection::kLookAlongButton, BN_CLICKED), 0);
    double a[3];
    Db()->GetActiveDataSet()->GetViewPoint().GetAngles(a[0], a[1], a[2]);
    // Row 1 still has its first normal, the Y axis, and looking along it gives the angles 90, 180
    // and 0.
    EXPECT_NEAR(a[0], 90, 1e-4);
    EXPECT_NEAR(a[1], 180, 1e-4);
    EXPECT_NEAR(a[2], 0, 1e-4);
    // The keyboard goes to the view as well, so keys pressed next act on the picture and not on
    // the page.
    EXPECT_EQ(::GetFocus(), view->m_hWnd);

    page->RefreshSectionList();
    for (UINT id : {CToolPageMultiSection::kLookAlongButton, CToolPageMultiSection::kExportButton}) {
        // The buttons must still exist: a missing control would also not be visible, and the check
        // below would prove nothing.
        ASSERT_NE(page->GetDlgItem(int(id)), nullptr) << id;
        EXPECT_FALSE(page->GetDlgItem(int(id))->IsWindowVisible()) << id;
    }
    winApp.m_pMainWnd = main;
    view->DestroyWindow();
    frame.DestroyWindow();
    // The view's window started the program's renderer; later tests start without one.
    ShutdownRenderBackEnd();
}
