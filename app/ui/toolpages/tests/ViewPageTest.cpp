// The view page in a tool box on a frame, over a real model and document: the cube's hot
// spots under the mouse, the shading button's common state and commands, the ISO items in
// 2D mode and bad edges on a part swapped out to disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "ToolPagesTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/tests/CommandFrame.h"
#include "ui/toolpages/partlist/PartListSource.h"
#include "ui/toolpages/view/ToolPageView.h"

using CorvanCore::Part;

namespace {

using ViewPreferences = toolpagestest::MapPreferences;

// Stands in for the active view: the fixture gives it the data set, a test switches the 2D mode,
// and redraw requests are dropped. The view point comes from the base class, so the cube test
// works on a real one.
struct FakeView : CorvanCore::DataSetView {
    CorvanCore::DataSet* GetDataSet() override { return set; }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}
    bool Is2DViewMode() override { return twoD; }
    CorvanCore::DataSet* set = nullptr;
    bool twoD = false;
};

using testsupport::CommandFrame;

class ViewPageTest : public doctest_support::DocumentTest {
protected:
    ViewPageTest()
    {
        // Switched on before any part is added, so the notices from adding parts and changing
        // their modes can get through.
        Db()->GetNotificationProxy()->SetEnabled(true);
        view.set = Db()->GetActiveDataSet();
        // Must be set before ShowPage makes the page. The lambda refers to the fixture, so the
        // destructor has to clear it.
        CToolPageView::SetActiveViewQuery([this] { return &view; });
    }
    ~ViewPageTest() override
    {
        // The page is missing when a test did not show it or has already deleted it itself.
        if (page) {
            host.box.RemovePage(page.get(), true);
            page.reset();
        }
        CToolPageView::SetActiveViewQuery(nullptr);
        // The application object outlives the fixture, so it must not keep a pointer to this
        // frame; a main window set by someone else is left alone.
        if (winApp.m_pMainWnd == &main)
            winApp.m_pMainWnd = nullptr;
        if (main.m_hWnd)
            main.DestroyWindow();
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the test still runs
    // on.
    void ShowPage()
    {
        page = std::make_unique<CToolPageView>();
        host.Show(*page);
        ASSERT_NE(page->m_hWnd, nullptr);
        ASSERT_NE(page->GetCube().m_hWnd, nullptr);
    }
    Part* AddPart(const std::wstring& name, int mode)
    {
        Part* part = scenetest::NewPart(name, 10000);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        // The mode goes in through the same part source that Modes() reads it back from.
        PartListParts().SetShadingMode(part, mode);
        return part;
    }
    void Command(UINT id) { page->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    std::vector<int> Modes()
    {
        std::vector<int> out;
        for (Part* p : Parts())
            out.push_back(PartListParts().GetShadingMode(p));
        return out;
    }
    // The cube's client point over the middle of a 20-pixel cell of its picture.
    CPoint CellPoint(int column, int row)
    {
        // The cell's corner plus 10 pixels gives its middle: column 2, row 1 lies 50 pixels right
        // of and 30 below the picture's corner. The 80-pixel picture has four cells each way, so
        // both numbers run from 0 to 3.
        const CRect& picture = page->GetCube().GetPictureRect();
        return CPoint(picture.left + 20 * column + 10, picture.top + 20 * row + 10);
    }
    void MouseOnCube(CPoint p) { page->GetCube().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }

    ViewPreferences preferences;
    FakeView view;
    toolpagestest::PageHost host{L"View"};
    // Declared after the host and the view, so it is destroyed before either of them.
    std::unique_ptr<CToolPageView> page;
    CommandFrame main;
};

} // namespace

TEST_F(ViewPageTest, MixedShadingShowsItsTextAndAChoiceRunsOnlyWhenItChangesSomething)
{
    // Two different modes are needed here: with 1 and 3 there is no common mode, which the page
    // reports as 0 with the mixed frame and text.
    AddPart(L"a", 1);
    AddPart(L"b", 3);
    ShowPage();
    EXPECT_EQ(page->GetShadingFrame(), CToolPageView::kMixedFrame);
    EXPECT_EQ(page->GetCommonShadingMode(), 0);
    EXPECT_EQ(std::wstring(page->GetControlText(CToolPageView::kShadingText).GetString()),
              Text(CToolPageView::kMixedText));

    // Started after the parts are in place, so it records the codes that the commands cause and
    // not those of the setup.
    doctest_support::CodeRecorder codes{*document};
    Command(32783); // View.Shading.Shade
    EXPECT_EQ(Modes(), (std::vector<int>{1, 1}));
    EXPECT_EQ(page->GetShadingFrame(), 0);
    EXPECT_EQ(std::wstring(page->GetControlText(CToolPageView::kShadingText).GetString()), L"Shaded");
    // The count is kept so that repeating the command can be shown to add nothing, while the check
    // above it proves that the first run did post something.
    const size_t posted = codes.codes.size();
    EXPECT_GT(posted, 0u);
    // The mode every part has already: nothing runs.
    Command(32783);
    EXPECT_EQ(codes.codes.size(), posted);
    Command(32781);
    EXPECT_EQ(Modes(), (std::vector<int>{3, 3}));
}

TEST_F(ViewPageTest, AnEmptyDataSetShowsTheNoPartsFrame)
{
    ShowPage();
    // An empty data set has a frame and text of its own, apart from the mixed ones.
    EXPECT_EQ(page->GetShadingFrame(), CToolPageView::kNoPartsFrame);
    EXPECT_EQ(std::wstring(page->GetControlText(CToolPageView::kShadingText).GetString()),
              Text(CToolPageView::kNoPartsText));
}

TEST_F(ViewPageTest, TheCubeHighlightsUnderTheMouseAndRunsTheChosenDirection)
{
    // The chosen direction is sent to the application's main window, so a recording frame is put
    // there before the cube is used.
    ASSERT_TRUE(main.Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    winApp.m_pMainWnd = &main;
    ShowPage();
    MButtonMenuHotSpot& cube = page->GetCube();
    EXPECT_EQ(cube.GetHotSpots().size(), 14u);
    EXPECT_EQ(cube.GetPictureRect().Size(), CSize(80, 80));
    ASSERT_TRUE(cube.LoadPictures(1176, 1177, 1178, 80));
    // The cube's selection follows the view: once the view point is set to standard view 1, the
    // update below selects index 1.
    view.GetViewPoint().SetStandardView(1);
    page->OnUpdateCmdUI();
    EXPECT_EQ(cube.GetSelectedIndex(), 1);

    // Hovering: the front-left-top corner (cell 6), then the left face (cell 2).
    MouseOnCube(CellPoint(2, 1));
    EXPECT_TRUE(cube.IsTracking());
    // Cells count along rows of four, so column 2, row 1 is 1 * 4 + 2 = 6. In both hovers the
    // index is one above the cell's number: 7 for cell 6 and 3 for cell 2.
    EXPECT_EQ(cube.GetCurrentIndex(), 7);
    EXPECT_EQ(cube.GetSelectedCommand(), 32801);
    MouseOnCube(CellPoint(2, 0));
    EXPECT_EQ(cube.GetCurrentIndex(), 3);
    // Leaving the button shows the last chosen direction again.
    CRect client;
    cube.GetClientRect(&client);
    // Sent straight to the cube with a point 30 pixels beyond its client corner, as a window that
    // has captured the mouse would receive it.
    MouseOnCube(CPoint(client.right + 30, client.bottom + 30));
    EXPECT_FALSE(cube.IsTracking());
    // Hovering has chosen nothing, so the index falls back to the 1 that came from the view.
    EXPECT_EQ(cube.GetCurrentIndex(), 1);
    EXPECT_TRUE(main.commands.empty());

    // Releasing on a corner chooses it and the main window runs its command.
    MouseOnCube(CellPoint(2, 1));
    const CPoint corner = CellPoint(2, 1);
    // The release alone makes the choice; no button press is sent before it.
    cube.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(corner.x, corner.y));
    EXPECT_EQ(cube.GetSelectedIndex(), 7);
    // The whole list is compared, so a command that ran twice or during the hovering would fail
    // here.
    EXPECT_EQ(main.commands, std::vector<UINT>{32801u}); // View.DefaultViews.ISO.FrontLeftTop
    ::ReleaseCapture();
}

TEST_F(ViewPageTest, EachDirectionShowsItsShortNameWithItsSentenceAsTip)
{
    ShowPage();
    const struct {
        int command;
        const wchar_t* caption;
        const wchar_t* tip;
    } rows[] = {{32787, L"Front view", L"Looks at the parts from the front"},
                {32801, L"Isometric view", L"Looks at the parts from the front, left and above"},
                {32808, L"Back, right, bottom", L"Looks at the parts from behind, right and below"}};
    const std::vector<MButtonMenuItem>& items = page->GetCube().Items();
    for (const auto& row : rows) {
        // Items are found by their command and not by position, so a changed order in the menu
        // does not matter.
        const auto item = std::find_if(items.begin(), items.end(), [&](const MButtonMenuItem& i) { return i.m_data == row.command; });
        // Stops the test here when the command is missing, because the lines below dereference the
        // iterator.
        ASSERT_NE(item, items.end()) << row.command;
        EXPECT_EQ(std::wstring(item->m_caption.GetString()), row.caption);
        EXPECT_TRUE(item->m_has_tooltip);
        EXPECT_EQ(std::wstring(item->m_tooltip.GetString()), row.tip);
    }
}

TEST_F(ViewPageTest, AColourTheMaskLacksAddsNoDirection)
{
    ShowPage();
    MButtonMenuHotSpot& cube = page->GetCube();
    const size_t spots = cube.GetHotSpots().size(), items = cube.Items().size();
    // A refused colour must leave both lists alone: a spot without a menu item, or an item without
    // a spot, would put them out of step.
    EXPECT_FALSE(cube.AddHotSpot(40000, 15, L"Nowhere", RGB(1, 2, 3)));
    EXPECT_EQ(cube.GetHotSpots().size(), spots);
    EXPECT_EQ(cube.Items().size(), items);
    // This colour is in the mask, so the call succeeds although the command is the one refused
    // above. The colour decides, not the command.
    EXPECT_TRUE(cube.AddHotSpot(40000, 15, L"Again the front", RGB(255, 255, 153)));
    EXPECT_EQ(cube.GetHotSpots().size(), spots + 1);
}

TEST_F(ViewPageTest, TwoDimensionalViewsGreyTheIsoItems)
{
    ShowPage();
    CMenu& menu = page->GetCube().DropDown();
    // Returns the grey bit of the first item that opens a submenu, and that of the submenu's first
    // entry.
    auto isoState = [&menu] {
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
            if (CMenu* sub = menu.GetSubMenu(int(i)))
                return std::make_pair(menu.GetMenuState(i, MF_BYPOSITION) & MF_GRAYED,
                                      sub->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
        // Equals neither 0 nor MF_GRAYED, so a menu without a submenu fails both comparisons below
        // instead of passing as enabled.
        return std::make_pair(UINT(0xFFFF), UINT(0xFFFF));
    };
    page->OnUpdateCmdUI();
    EXPECT_EQ(isoState(), std::make_pair(0u, 0u));
    view.twoD = true;
    page->OnUpdateCmdUI();
    EXPECT_EQ(isoState(), std::make_pair(UINT(MF_GRAYED), UINT(MF_GRAYED)));
}

TEST_F(ViewPageTest, BadEdgesOnLoadAPartKeptOnDiskFirst)
{
    Part* part = AddPart(L"a", 1);
    // Moved to disk before the page is shown, so the page's first state has to be worked out
    // without the edges in memory: state 0 and the missing text.
    part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    ShowPage();
    EXPECT_EQ(page->GetBadEdgesState(), 0);
    EXPECT_EQ(std::wstring(page->GetControlText(CToolPageView::kBadEdgesText).GetString()),
              Text(CToolPageView::kBadEdgesMissingText));
    Command(CToolPageView::kBadEdgesOff);
    EXPECT_EQ(page->GetBadEdgesState(), 1);
    EXPECT_EQ(part->GetStl()->GetHybrid().GetState(), MStlStorageState::OnDisk) << "off needs no edges";
    // Showing the edges needs them in memory, so this command brings the part back from disk to
    // the standard state, which the off command did not do.
    Command(CToolPageView::kBadEdgesHiddenLines);
    EXPECT_EQ(part->GetStl()->GetHybrid().GetState(), MStlStorageState::Standard);
    EXPECT_EQ(page->GetBadEdgesState(), 2);
    EXPECT_EQ(preferences.values.at(L"View/Mode|show_bad_edges_hidden_lines"), CorvanCore::PreferenceValue(true));

    struct Case {
        UINT command;
        int state;
        bool show, native;
    };
    // The native case stands in the middle on purpose of the check: the last one must set the
    // native flag back from true to false while the triangles stay shown.
    for (const Case& c : {Case{CToolPageView::kFlippedOff, 0, false, false},
                          Case{CToolPageView::kFlippedNative, 2, true, true},
                          Case{CToolPageView::kFlippedOn, 1, true, false}}) {
        Command(c.command);
        EXPECT_EQ(page->GetFlippedState(), c.state) << c.command;
        EXPECT_EQ(preferences.values.at(L"View/Mode|show_flipped_triangles"), CorvanCore::PreferenceValue(c.show));
        EXPECT_EQ(preferences.values.at(L"View/Mode|use_native_color_flipped_triangles"),
                  CorvanCore::PreferenceValue(c.native));
    }
}

TEST_F(ViewPageTest, SmoothShadingGoesIntoEveryPartsMaterialUnlessTheRendererCannot)
{
    Part* a = AddPart(L"a", 1);
    Part* b = AddPart(L"b", 1);
    ShowPage();
    // Asks the page for an item's state the way MFC does, through OnCmdMsg with an update notice.
    // No menu or button is attached, so the answer is read from the CCmdUI fields as enabled flag
    // and check.
    auto state = [this](UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(page->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr));
        return std::make_pair(ui.m_bEnabled != FALSE, ui.m_nCheck);
    };
    auto smooth = [](Part* p) { return CorvanCore::GetOrCreatePartMaterial(*p)->GetSmoothShading(); };
    EXPECT_EQ(state(CToolPageView::kSmoothShading), std::make_pair(true, 0));
    Command(CToolPageView::kSmoothShading);
    // One command has to reach the materials of both parts as well as the preference.
    EXPECT_TRUE(smooth(a) && smooth(b));
    EXPECT_EQ(preferences.values.at(L"Visualisation/General|enable_smooth_shading"), CorvanCore::PreferenceValue(true));
    EXPECT_EQ(state(CToolPageView::kSmoothShading), std::make_pair(true, 1));
    // Parts that differ show no check.
    CorvanCore::GetOrCreatePartMaterial(*b)->SetSmoothShading(false);
    // Part a is still smooth and part b is not, so the item stays enabled and loses its check.
    EXPECT_EQ(state(CToolPageView::kSmoothShading), std::make_pair(true, 0));
    // Written straight into the map under the joined key. The check is already 0 because the parts
    // differ, so the enabled flag is what shows the effect of the renderer type.
    preferences.values[L"Visualisation/Renderer|type"] = int32_t(1);
    EXPECT_EQ(state(CToolPageView::kSmoothShading), std::make_pair(false, 0));

    // Without a machine the machine's items are off.
    EXPECT_EQ(state(CToolPageView::kFieldOverlaps), std::make_pair(false, 0));
    EXPECT_EQ(state(CToolPageView::kMachineDisplay), std::make_pair(false, 0));
    // The command is sent although its item is disabled, and the preference is still switched on.
    Command(CToolPageView::kFieldOverlaps);
    EXPECT_EQ(preferences.values.at(L"Visualisation/General|enable_show_field_overlaps"), CorvanCore::PreferenceValue(true));
}

TEST_F(ViewPageTest, APageDeletedWithItsWindowStillThereLeavesNothingBehind)
{
    AddPart(L"a", 1);
    ShowPage();
    // The other tests pass true here at teardown; with false the page is deleted while its window
    // still exists.
    host.box.RemovePage(page.get(), false);
    // Leaves the pointer null, so the fixture's destructor does not remove the page a second time.
    // There is nothing to compare: the test passes when this and the teardown of the box and frame
    // run through.
    page.reset();
}
