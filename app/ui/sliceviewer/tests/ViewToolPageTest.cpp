// The slice view tool page over an imported slice set with layers 1000 units apart: the
// range by count and by height, the corrections of the edits, the scroll bar whose top is
// the highest slice, and what notifications make the page do.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/tests/SceneTestSupport.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/ScrollBar.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/AdvancedViewSettingsDialog.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/sliceviewer/ViewToolPage.h"
#include "ui/sliceviewer/tests/ImportedSetMaker.h"

namespace {

using namespace SliceViewer;
using Page = ViewToolPage;

// Gives the page just enough of a view to drive. `twoD` is public so that a test can preset it
// before the page opens and read afterwards which mode the page asked for.
class RecordingView : public CorvanCore::DataSetView {
public:
    explicit RecordingView(CorvanCore::DataSet* set) : m_set(set) {}
    CorvanCore::DataSet* GetDataSet() override { return m_set; }
    void RequestRedraw() override { ++redraws; }
    void RequestOverlayRedraw() override {}
    void Set2DViewMode(bool on) override { twoD = on; }
    bool Is2DViewMode() override { return twoD; }
    int redraws = 0;
    bool twoD = false;

private:
    CorvanCore::DataSet* m_set;
};

// Members are built in the order they are declared, so `app` comes first: `view` takes its data
// set from the application's database and `page` takes the address of `view`. Building the page
// makes no window; that waits for Open(), which lets a test fill the data set first.
class ViewToolPageTest : public ::testing::Test {
protected:
    ViewToolPageTest() : view(app.GetDatabase()->GetActiveDataSet()), page(&view)
    {
        EXPECT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 400), nullptr, 0));
    }
    ~ViewToolPageTest() override
    {
        // A test that never calls Open() has no page window. The page goes before `parent`, since
        // destroying a parent window takes its children with it.
        if (page.m_hWnd)
            page.DestroyWindow();
        parent.DestroyWindow();
    }
    // Layers at 0, 1000, ... (count - 1) * 1000.
    ImportedSlices* AddSet(int count)
    {
        std::vector<int32_t> heights;
        for (int i = 0; i < count; ++i)
            heights.push_back(i * 1000);
        ImportedSlices* set = slicetest::MakeImportedSet(heights, 5000);
        app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetActiveDataSet(), set, false);
        return set;
    }
    void Open() { ASSERT_TRUE(page.Create(Page::IDD, &parent)); }
    // A reference into the active data set's manager, so a test can read what the page stored and
    // also change a setting without telling the page.
    SliceViewSettings& Settings() { return GetSliceManager(*app.GetDatabase()->GetActiveDataSet()).GetSettings(); }
    HWND Item(int id) { return ::GetDlgItem(page.m_hWnd, id); }
    // CheckDlgButton changes the state without a BN_CLICKED, so the message is sent by hand
    // afterwards. `check` is the state the handler finds, as if the button had already switched
    // itself.
    void Click(int id, UINT check)
    {
        CheckDlgButton(page.m_hWnd, id, check);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(id)));
    }
    // The text is in place before the EN_CHANGE, so the handler reads it whole. Typed lengths
    // count 10000 units to 1: L"0.7" is 7000.
    void Type(int id, const wchar_t* text)
    {
        page.SetDlgItemText(id, text);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(Item(id)));
    }
    int ScrollPos() { return ::GetScrollPos(Item(Page::IDC_SCROLL), SB_CTL); }
    // The bar's handle in the last parameter tells a scroll bar control from a window's own bar.
    // The position half is 0, as only the thumb codes carry one.
    void Scroll(UINT code) { page.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), LPARAM(Item(Page::IDC_SCROLL))); }

    CorvanCore::Application app;
    RecordingView view;
    CWnd parent;
    Page page;
};

TEST_F(ViewToolPageTest, WithoutSlicesTheSliceControlsAreOffAndTheViewIn3D)
{
    // Starts at true, so that false at the end can only come from the page.
    view.twoD = true;
    Open();
    for (int id : {6574, 6573, 6669, 6668, 6671, 6677, 6672, 6676, 5706, 6599, 6569, 1065, 6970, 6971})
        EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
    EXPECT_FALSE(view.twoD);
    EXPECT_EQ(page.GetDisplayModeImage(), 2);
}

TEST_F(ViewToolPageTest, RangeByCountReachesPastTheLastHeightAndKeepsTheCountShown)
{
    AddSet(10);
    Open();
    EXPECT_TRUE(::IsWindowEnabled(Item(Page::IDC_SCROLL)));
    EXPECT_EQ(page.GetDisplayModeImage(), 0);
    EXPECT_EQ(page.GetRangeMode(), Page::ByCount);
    Type(Page::IDC_FROM, L"0.7"); // 7000 units: three heights from there
    // From 7000 only 7000, 8000 and 9000 are left, so a count of 5 runs past them. The end of a
    // range lies outside it, and 9001 is what keeps 9000 in. With a count of 2 the end is the
    // first height left out, 9000.
    Type(Page::IDC_COUNT, L"5");
    EXPECT_EQ(page.GetFrom(), 7000);
    EXPECT_EQ(Settings().ShownFromHeight, 7000);
    EXPECT_EQ(Settings().ShownToHeight, 9001) << "the last height plus 1";
    EXPECT_EQ(page.GetCount(), 5);
    EXPECT_EQ(Settings().RangeCount, 5);
    Type(Page::IDC_COUNT, L"2");
    EXPECT_EQ(Settings().ShownToHeight, 9000);
    EXPECT_EQ(page.GetRangeHeight(), 2000);
}

TEST_F(ViewToolPageTest, RangeByHeightCountsTheHeightsInsideAndZeroMeansToTheNextHeight)
{
    AddSet(10);
    Open();
    // CheckDlgButton on one radio button does not clear the others of its group, so the old choice
    // is unchecked first.
    Click(Page::IDC_BY_COUNT, BST_UNCHECKED);
    Click(Page::IDC_BY_HEIGHT, BST_CHECKED);
    Type(Page::IDC_FROM, L"0.2");
    // 2500 units from 2000 end at 4500, between two layers; the count then comes from the heights
    // below that end.
    Type(Page::IDC_RANGE_HEIGHT, L"0.25");
    EXPECT_EQ(Settings().RangeMode, Page::ByHeight);
    EXPECT_EQ(Settings().ShownFromHeight, 2000);
    EXPECT_EQ(Settings().ShownToHeight, 4500);
    EXPECT_EQ(page.GetCount(), 3) << "2000, 3000, 4000";
    // A height of 0 would hold nothing, so the page takes the distance to the next height instead:
    // 3000 - 2000 = 1000, which shows the one layer at 2000.
    Type(Page::IDC_RANGE_HEIGHT, L"0");
    EXPECT_EQ(page.GetRangeHeight(), 1000);
    EXPECT_EQ(Settings().ShownToHeight, 3000);
}

TEST_F(ViewToolPageTest, PartThicknessBelowTenBecomesTenAndReachesTheManager)
{
    AddSet(10);
    Open();
    // One edit sets both thicknesses: 9 is raised to 10, and the manager gets 10 for part and
    // support layers alike.
    Type(Page::IDC_PART_THICKNESS, L"0.0009"); // 9 units
    EXPECT_EQ(page.GetPartThickness(), 10);
    const ViewerSliceParameters& p = GetSliceManager(*app.GetDatabase()->GetActiveDataSet()).GetSliceParameters();
    EXPECT_EQ(p.partLayerThickness, 10);
    EXPECT_EQ(p.supportLayerThickness, 10);
}

TEST_F(ViewToolPageTest, TheScrollBarTopIsTheHighestSliceAndStopsThere)
{
    AddSet(10);
    Open();
    // Position 0 is the highest slice, so the bar runs against the heights: moving down lowers the
    // start, here from 9000 to 8000, and SB_BOTTOM ends at height 0.
    Click(Page::IDC_GO_HIGHEST, BST_UNCHECKED);
    EXPECT_EQ(page.GetFrom(), 9000);
    EXPECT_EQ(ScrollPos(), 0);
    Scroll(SB_LINEUP);
    EXPECT_EQ(page.GetFrom(), 9000) << "one line up from the top";
    Scroll(SB_LINEDOWN);
    EXPECT_EQ(page.GetFrom(), 8000);
    EXPECT_EQ(Settings().ShownFromHeight, 8000);
    Scroll(SB_BOTTOM);
    EXPECT_EQ(page.GetFrom(), 0);
    Click(Page::IDC_GO_HIGHEST, BST_UNCHECKED);
    // Going to the highest slice puts the end of the range at the top, not its start: with four
    // layers the start is 9000 - 3 * 1000 = 6000.
    Type(Page::IDC_COUNT, L"4");
    Click(Page::IDC_GO_HIGHEST, BST_UNCHECKED);
    EXPECT_EQ(page.GetFrom(), 6000) << "four slices end at the top";
    Click(Page::IDC_GO_LOWEST, BST_UNCHECKED);
    EXPECT_EQ(page.GetFrom(), 0);
}

TEST_F(ViewToolPageTest, NotificationsReduceToBits)
{
    using namespace CorvanCore::Notifications;
    SliceSettingsAppliedNotification applied;
    Old::Notification machine(nullptr, 5), cut(nullptr, 33), other(nullptr, 7);
    OperationCompleted changed(DataSetChanged), shown(VisibilityChanged), active(ActiveDataSetChanged),
        selected(SelectionChanged);
    // The table holds pointers to the notifications above, which must live until the loop ends.
    // One notification can ask for several things at once, hence the combined bits; 0 means that
    // the page has nothing to do.
    const std::pair<INotification*, uint32_t> cases[] = {
        {&applied, Page::Filter},   {&machine, Page::MachineChanged | Page::Contents},
        {&cut, Page::Contents},     {&other, 0u},
        {&changed, Page::MachineChanged}, {&shown, Page::Contents},
        {&active, Page::Reload | Page::Contents}, {&selected, 0u},
    };
    for (const auto& [notification, bits] : cases)
        EXPECT_EQ(Page::NotificationBits(notification), bits);
}

TEST_F(ViewToolPageTest, BordersOnlyTogglesTheThreeOtherCategoriesAndAFilterChangeUpdatesIt)
{
    AddSet(10);
    Open();
    EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, Page::IDC_BORDERS_ONLY), UINT(BST_CHECKED)) << "borders alone by default";
    // A three-state button that switches itself goes from checked to indeterminate, and the
    // handler finds it so. The page goes by the settings instead: as borders alone were shown, it
    // turns the three other categories on and unchecks the button.
    Click(Page::IDC_BORDERS_ONLY, BST_INDETERMINATE); // the button's own cycle
    EXPECT_TRUE(Settings().ShowHatching && Settings().ShowSupport && Settings().ShowAdditionalBorders);
    EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, Page::IDC_BORDERS_ONLY), UINT(BST_UNCHECKED));
    // Changed behind the page's back; the Filter bit makes it work the button out again. Two of
    // the three categories are on, hence indeterminate.
    Settings().ShowHatching = false;
    page.HandleBits(Page::Filter);
    EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, Page::IDC_BORDERS_ONLY), UINT(BST_INDETERMINATE));
    // From the mixed state a click leads back to borders alone.
    Click(Page::IDC_BORDERS_ONLY, BST_UNCHECKED);
    EXPECT_FALSE(Settings().ShowHatching || Settings().ShowSupport || Settings().ShowAdditionalBorders);
    EXPECT_TRUE(Settings().ShowBorders);
}

TEST_F(ViewToolPageTest, DisplayCommandsSetEveryVisibleSetAndTheButtonText)
{
    ImportedSlices* a = AddSet(3);
    ImportedSlices* b = AddSet(3);
    Open();
    b->SetFrameOverride(1);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::ID_ALL_FRAMES, 0), 0);
    EXPECT_EQ(a->GetDisplayMode(), ImportedSlices::FrameDisplay);
    EXPECT_EQ(b->GetFrameOverride(), 0);
    EXPECT_EQ(page.GetDisplayModeImage(), 1);
    // Hidden sets do not count for the button's picture either: `b` still shows frames, yet the
    // picture is 0 for `a` alone. Once `b` is visible again the Contents bit brings it in, and
    // slices beside frames give 2.
    b->SetVisible(false);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::ID_ALL_SLICES, 0), 0);
    EXPECT_EQ(a->GetDisplayMode(), ImportedSlices::SliceDisplay);
    EXPECT_EQ(b->GetDisplayMode(), ImportedSlices::FrameDisplay) << "hidden sets keep theirs";
    EXPECT_EQ(page.GetDisplayModeImage(), 0);
    b->SetVisible(true);
    page.HandleBits(Page::Contents);
    EXPECT_EQ(page.GetDisplayModeImage(), 2) << "mixed";
}

} // namespace

namespace {

TEST_F(ViewToolPageTest, ThePictureButtonsMenuSetsTheDisplayOfTheSets)
{
    ImportedSlices* set = AddSet(3);
    Open();
    // The scripted choice has to be ready before the click, because the menu is answered inside
    // SendMessage. Clearing the script keeps an unused choice from reaching another test.
    hvn::win::Prompter::Script({Page::ID_ALL_FRAMES});
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_DISPLAY_MENU, BN_CLICKED), LPARAM(Item(Page::IDC_DISPLAY_MENU)));
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(set->GetDisplayMode(), ImportedSlices::FrameDisplay);
    EXPECT_EQ(page.GetDisplayModeImage(), 1);
}

TEST_F(ViewToolPageTest, ShowingAllSlicesTurnsTheRangeControlsOffAndBack)
{
    AddSet(10);
    Open();
    const int range[] = {6596, 6569, 6672, 1065, 6668, 6669, 6599, 6970, 6971};
    Click(Page::IDC_SHOW_ALL, BST_CHECKED);
    EXPECT_TRUE(Settings().ShowAllHeights);
    for (int id : range)
        EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
    EXPECT_TRUE(::IsWindowEnabled(Item(Page::IDC_3D)));
    // Switching back does not turn every control on: the range mode decides again which of the two
    // range edits is usable.
    Click(Page::IDC_SHOW_ALL, BST_UNCHECKED);
    EXPECT_FALSE(Settings().ShowAllHeights);
    EXPECT_TRUE(::IsWindowEnabled(Item(Page::IDC_COUNT))) << "range by count";
    EXPECT_FALSE(::IsWindowEnabled(Item(Page::IDC_RANGE_HEIGHT)));
}

TEST_F(ViewToolPageTest, AChangedMachineReloadsTheSliceParameters)
{
    AddSet(10);
    auto* machine = new scenetest::Machine;
    machine->definition.GetSlicer().slice.Thickness = 500;
    machine->definition.GetSupport().exportSet.Thickness = 300;
    app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetActiveDataSet(), machine, false);
    Open();
    // Writing to the definition tells the page nothing, so MachineChanged is passed in by hand.
    // The manager then has 800 for the part, while the page shows the smaller of 800 and 300.
    machine->definition.GetSlicer().slice.Thickness = 800;
    page.HandleBits(Page::MachineChanged);
    const ViewerSliceParameters& p = GetSliceManager(*app.GetDatabase()->GetActiveDataSet()).GetSliceParameters();
    EXPECT_EQ(p.partLayerThickness, 800);
    EXPECT_EQ(page.GetPartThickness(), 300) << "the thinner support layers while support slices show";
}

} // namespace

namespace {

TEST_F(ViewToolPageTest, TheViewSwitchNamesTheViewItGoesTo)
{
    AddSet(10);
    Open();
    const auto shown = [&] {
        CString text, tip;
        page.GetDlgItemText(Page::IDC_VIEW_SWITCH, text);
        page.GetToolTips().GetText(tip, page.GetDlgItem(Page::IDC_VIEW_SWITCH));
        return std::pair{std::wstring(text.GetString()), std::wstring(tip.GetString())};
    };
    EXPECT_EQ(shown(), (std::pair<std::wstring, std::wstring>{L"2D view", L"Show the slices in the 2D slice view"}));
    Click(Page::IDC_VIEW_SWITCH, BST_UNCHECKED);
    EXPECT_TRUE(view.twoD);
    EXPECT_EQ(shown(), (std::pair<std::wstring, std::wstring>{L"3D view", L"Back to the 3D view"}));
}

// Slices of a part that run out of memory while they are made.
class StarvedSet : public EntitySlices {
public:
    const std::vector<int32_t>& CollectHeights(const SliceViewSettings&, bool) override { return m_heights; }
    void SetHeights(const std::vector<int32_t>&) override {}
    void Prepare(const SliceViewSettings&) override { throw std::bad_alloc(); }
    void Render(CorvanCore::IRenderingContext&, SliceManager&) override {}
    boost::shared_ptr<Corvan::PrimitivesPicker> CreatePicker(const SliceViewSettings&) override { return {}; }

private:
    std::vector<int32_t> m_heights{0, 500};
};

// Gives every part a starving set and no support, so the part's own slices are the only ones that
// can fail.
class StarvedSource : public PartSliceSource {
public:
    std::unique_ptr<EntitySlices> MakePartSlices(CorvanCore::Part&) override { return std::make_unique<StarvedSet>(); }
    const void* GetSupport(CorvanCore::Part&) override { return nullptr; }
    std::unique_ptr<EntitySlices> MakeSupportSlices(CorvanCore::Part&) override { return nullptr; }
    CorvanCore::IntegerBox GetSupportBox(CorvanCore::Part&) override { return {}; }
};

TEST_F(ViewToolPageTest, RunningOutOfMemoryShowsTheErrorAndTheRangeStaysUsable)
{
    StarvedSource source;
    // The source lives on this test's stack, so it is taken out again at the end, before it goes
    // out of scope. It must be in place before Open(), which is where the error is expected.
    InstallPartSliceSource(&source);
    AddSet(10);
    CorvanCore::Part* part = scenetest::NewPart(L"p");
    CorvanCore::GetOrCreatePartMaterial(*part)->SetViewMode(kSliceDisplayMode);
    app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetActiveDataSet(), part, false);
    // Emptied just before Open(), so an entry found afterwards comes from opening the page.
    hvn::win::Prompter::ClearLog();
    Open();
    EXPECT_FALSE(hvn::win::Prompter::Log().empty()) << "the out-of-memory box";
    Type(Page::IDC_COUNT, L"2");
    EXPECT_EQ(page.GetCount(), 2);
    EXPECT_EQ(Settings().RangeCount, 2);
    InstallPartSliceSource(nullptr);
    hvn::win::Prompter::ClearLog();
}

} // namespace

namespace {

TEST_F(ViewToolPageTest, TheAdvancedDialogIsMadeOnceAndItsApplyUpdatesBordersOnly)
{
    AddSet(10);
    Open();
    Click(Page::IDC_ADVANCED, BST_UNCHECKED);
    AdvancedViewSettingsDialog* dialog = page.GetAdvancedDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->m_hWnd);
    Click(Page::IDC_ADVANCED, BST_UNCHECKED);
    EXPECT_EQ(page.GetAdvancedDialog(), dialog);
    // Borders alone are on by default, so after Apply hatching is one of three further categories
    // and the page's button turns indeterminate.
    CheckDlgButton(dialog->m_hWnd, AdvancedViewSettingsDialog::IDC_HATCHING, BST_CHECKED);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(AdvancedViewSettingsDialog::IDC_HATCHING, BN_CLICKED), 0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(AdvancedViewSettingsDialog::IDC_APPLY, BN_CLICKED), 0);
    EXPECT_TRUE(Settings().ShowHatching);
    EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, Page::IDC_BORDERS_ONLY), UINT(BST_INDETERMINATE));
}

} // namespace
