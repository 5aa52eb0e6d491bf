// The view's start and its 2D mode: a mesh file opened as the document gives way to the
// new-project name, the file associations are checked at the first update only, switching
// 2D on and off gives the camera back exactly, and a view without a usable surface writes
// its no-picture text above the middle in the colour that shows on the background.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "document/CorvanDoc.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/modules/Module.h"
#include "ui/view/CorvanView.h"
#include "ui/view/InformationBrowser.h"
#include "ui/view/SceneTabs.h"
#include "ui/view/TabCtrlView.h"

namespace {

// The string table registered in SetUp points into these two strings, so they stand at namespace
// scope and outlast each fixture.
const std::wstring kNewProject = L"New project";
const std::wstring kNoPicture = L"No picture can be drawn";

// Notes each request in the order it comes. The lists are kept apart by kind, so a test can clear
// and compare one without regard to the others.
struct RotationLog : CorvanCore::IMouseManager {
    std::vector<bool> allowed;
    std::vector<int> activated;
    std::vector<CWnd*> registered; // views that made their modes
    void RegisterViewModes(CWnd* view) override { registered.push_back(view); }
    std::vector<CWnd*> unregistered;
    void UnregisterViewModes(CWnd* view) override { unregistered.push_back(view); }
    bool SetRotationBindingEnabled(bool enable) override
    {
        allowed.push_back(enable);
        return true;
    }
    // Only the mode activated last counts as active, and none does before the first activation.
    // This is what lets a second update find Select active and leave it alone.
    bool IsModeActive(int index) const override { return !activated.empty() && activated.back() == index; }
    MMOUSE* ActivateMode(int index) override
    {
        activated.push_back(index);
        return nullptr;
    }
};

// The members' order matters: the string module and the mode log are made before the rig whose
// view uses them, and the document, made after the rig, is destroyed before it.
class ViewStart : public ::testing::Test {
protected:
    testsupport::ResourceModule resources;
    RotationLog mouse;
    viewtest::ViewRig rig;
    CDocument document;
    int associationChecks = 0;
    std::vector<bool> fits; // the item-box flag of each fit

    void SetUp() override
    {
        // The table is static because it is registered anew for each test from the same entries.
        // The lengths are counted without the closing zero.
        static const hvn::win::StringTableEntry table[] = {
            {CCorvanView::kNewProjectTitle, kNewProject.c_str(), UINT(kNewProject.size())},
            {15, kNoPicture.c_str(), UINT(kNoPicture.size())}};
        hvn::win::RegisterStringTable(resources.Handle(), table, 2);
        // The hooks capture this fixture, so they must not be left in place after it; TearDown
        // replaces them.
        CCorvanView::Hooks().checkFileAssociations = [this] { ++associationChecks; };
        CCorvanView::Hooks().fitViewPointToDataSet = [this](CorvanCore::DataSet*, bool itemBox) {
            fits.push_back(itemBox);
        };
        document.AddView(rig.view);
    }
    void TearDown() override
    {
        // The document is destroyed before the rig, so the view is taken off it here while both
        // are alive.
        document.RemoveView(rig.view);
        CCorvanView::Hooks() = CorvanViewHooks{};
    }
};

// The extension is matched in all lower or all upper case: .stl, .STL, .cvx and .CVX are replaced,
// the mixed .Stl is not. A project file keeps its name, and the folder part, with either kind of
// slash, makes no difference.
TEST_F(ViewStart, AMeshFileOpenedAsTheDocumentGetsTheNewProjectName)
{
    struct Case {
        const wchar_t* path;
        bool replaced;
    };
    const Case cases[] = {{L"C:\\parts\\part.stl", true}, {L"/parts/PART.STL", true}, {L"job.cvx", true},
                          {L"JOB.CVX", true},             {L"part.Stl", false},        {L"project.cvp", false}};
    for (const Case& c : cases) {
        document.SetPathName(c.path, FALSE);
        // Read after SetPathName, which in MFC also sets the title from the file name. This is the
        // title an unreplaced document must still have after the update.
        const CString before = document.GetTitle();
        rig.view->OnInitialUpdate();
        EXPECT_EQ(std::wstring(document.GetTitle().GetString()),
                  c.replaced ? kNewProject : std::wstring(before.GetString()))
            << c.path;
        // The path is replaced together with the title, so the new-project name stands in both and
        // the mesh file is no longer the document's path.
        EXPECT_EQ(std::wstring(document.GetPathName().GetString()), c.replaced ? kNewProject : std::wstring(c.path))
            << c.path;
    }
    // Six updates of one view have run by now.
    EXPECT_EQ(associationChecks, 1); // the first update only
}

// A second view is made and deleted beside the rig's own, so the single entry in unregistered also
// shows that the rig's view kept its modes.
TEST_F(ViewStart, AViewGivesItsModesBackWhenItGoes)
{
    auto* other = new CCorvanView; // no window: deleted here
    // The rig's view registered first, so the new one is the last entry. Registration happens in
    // the constructor, without a window or an update.
    EXPECT_EQ(mouse.registered.back(), other);
    const CWnd* const gone = other;
    delete other;
    ASSERT_EQ(mouse.unregistered.size(), 1u);
    EXPECT_EQ(mouse.unregistered[0], gone);
}

TEST_F(ViewStart, EachUpdateSelectsAndUpdatesTheUnitTheListenerIsAttachedOnce)
{
    // The view made its modes on the manager when it was built.
    EXPECT_EQ(mouse.registered, std::vector<CWnd*>{rig.view});
    int unitUpdates = 0;
    CCorvanView::Hooks().updateUserUnit = [&](CorvanCore::DataSet* set) {
        EXPECT_EQ(set, rig.view->GetDataSet());
        ++unitUpdates;
    };
    CorvanCore::Database::NotificationProxy* proxy = rig.app.GetDatabase()->GetNotificationProxy();
    ASSERT_NE(proxy, nullptr);
    // Other listeners may already be attached, so the test compares with this count and does not
    // expect a fixed number.
    const size_t listeners = proxy->GetListenerCount();
    rig.view->OnInitialUpdate();
    rig.view->OnInitialUpdate();
    // The unit is updated at each of the two updates, while the mode and the listener below are
    // set only once.
    EXPECT_EQ(unitUpdates, 2);
    EXPECT_EQ(mouse.activated, std::vector<int>{CorvanCore::MouseModes::Select}) << "already active the second time";
    EXPECT_EQ(proxy->GetListenerCount(), listeners + 1);
    EXPECT_TRUE(rig.view->IsListenerAttached());

    // A data set activated lets rotation follow its 2D mode.
    proxy->SetEnabled(true);
    CorvanCore::Notifications::DataSetActivated activated;
    rig.view->Set2DViewMode(true);
    // Switching 2D on has itself logged a false. Clearing the log leaves the one entry that the
    // notification must bring.
    mouse.allowed.clear();
    proxy->Notify(&activated);
    EXPECT_EQ(mouse.allowed, std::vector<bool>{false});
    rig.view->Set2DViewMode(false);
}

TEST_F(ViewStart, TheListenerKeepsNewPartsSeeThroughAndFollowsTheUnitAndTheDataSet)
{
    namespace N = CorvanCore::Notifications;
    // The first update attaches the listener; the notifications sent below reach the view through
    // it.
    rig.view->OnInitialUpdate();
    CorvanCore::Database::NotificationProxy* proxy = rig.app.GetDatabase()->GetNotificationProxy();
    CorvanCore::Part* part = viewtest::AddTrianglePart(*rig.app.GetDatabase(), rig.view->GetDataSet());
    rig.view->SetTransparencyMode(true, true);
    rig.view->SetTransparencyMode(false, true);

    // A part added while the mode is on takes the view's transparency.
    rig.view->SetTransparencyMode(true, true);
    // The part is made opaque by hand while the mode stays on, so only the notification can turn
    // it transparent again.
    CorvanCore::GetOrCreatePartMaterial(*part)->SetTransparent(false);
    N::NewObjectNotificationT<CorvanCore::IDataItem> added(part);
    proxy->Notify(&added);
    EXPECT_TRUE(CorvanCore::GetOrCreatePartMaterial(*part)->IsTransparent());
    // Opaque once more, because the end of an operation must bring the parts into line by itself,
    // without a notification for each part.
    CorvanCore::GetOrCreatePartMaterial(*part)->SetTransparent(false);
    rig.Paint();
    rig.Validate();
    // Two flags in one notification, each with its own effect: ItemAdded renews the transparency,
    // ActiveDataSetChanged sets whether rotation is allowed. It is allowed here, as the view is
    // not in 2D.
    N::OperationCompleted completed(N::ItemAdded | N::ActiveDataSetChanged);
    mouse.allowed.clear();
    proxy->Notify(&completed);
    EXPECT_TRUE(CorvanCore::GetOrCreatePartMaterial(*part)->IsTransparent());
    EXPECT_TRUE(rig.Invalidated());
    EXPECT_EQ(mouse.allowed, std::vector<bool>{true});

    int settings = 0;
    CCorvanView::Hooks().slicePreviewTakeSettings = [&settings](CorvanCore::DataSet*) { ++settings; };
    rig.Paint();
    rig.Validate();
    // A change of the view's own data set has the slice preview take its settings once and the
    // view redraw.
    N::ChangeNotificationT<CorvanCore::DataSet> changed(rig.view->GetDataSet());
    proxy->Notify(&changed);
    EXPECT_EQ(settings, 1);
    EXPECT_TRUE(rig.Invalidated());

    // The database's unit codes as the measurement tools number them.
    const std::pair<int, int32_t> units[] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 5}, {9, 0}};
    for (const auto& [code, unit] : units) {
        // A structured binding cannot be captured by name in C++17, so the lambda takes a copy
        // under the same name.
        CCorvanView::Hooks().databaseUnitCode = [code = code] { return code; };
        N::Old::Notification unitChanged(nullptr, 31);
        proxy->Notify(&unitChanged);
        // The default of -1 tells a preference that was never written from a unit of 0, which the
        // last case expects.
        EXPECT_EQ(rig.preferences.Get<int32_t>(L"Measurements", L"unit", -1), unit) << code;
    }
}

TEST_F(ViewStart, TwoDOnAndOffGivesTheCameraBackExactly)
{
    CorvanCore::DataSet* set = rig.view->GetDataSet();
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(rig.view->Is2DViewMode());
    set->GetViewPoint().SetAngles(0.25, -1.5, 2.75);
    set->GetViewPoint().SetStandardView(3);
    double before[3];
    // Read after both calls above, so the comparison holds even if setting a standard view changes
    // the angles.
    set->GetViewPoint().GetAngles(before[0], before[1], before[2]);

    rig.view->Set2DViewMode(true);
    EXPECT_TRUE(rig.view->Is2DViewMode());
    EXPECT_EQ(set->GetViewPoint().GetStandardView(), 5); // from the top
    // A second switch that saved the camera again would store the 2D one, and leaving 2D would
    // then give back view 5 in place of 3.
    rig.view->Set2DViewMode(true);                       // already on: nothing
    set->GetViewPoint().SetAngles(9, 9, 9);              // the user turns the 2D camera
    rig.view->Set2DViewMode(false);
    EXPECT_FALSE(rig.view->Is2DViewMode());

    double after[3];
    set->GetViewPoint().GetAngles(after[0], after[1], after[2]);
    // Compared without a tolerance: the angles have to be stored and given back, since recomputing
    // them could change the last bits.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(set->GetViewPoint().GetStandardView(), 3);
    // On, on and off together make one fit, with the item-box flag set.
    EXPECT_EQ(fits, (std::vector<bool>{true}));
    // One entry for going in and one for coming out; the repeated switch adds none.
    EXPECT_EQ(mouse.allowed, (std::vector<bool>{false, true}));
}

// Hint 0 leaves the camera alone, hint 1 fits it, and hint 2 fits it and turns it from view 3 to
// the iso view 7. In 2D hint 2 still fits, but the camera stays at the top view 5.
TEST_F(ViewStart, AnUpdateFitsTheCameraAndHint2TurnsItToTheIsoViewOutside2D)
{
    CorvanCore::DataSet* set = rig.view->GetDataSet();
    ASSERT_NE(set, nullptr);
    struct Case {
        LPARAM hint;
        bool twoD;
        size_t fits;
        int32_t view;
    };
    const Case cases[] = {{0, false, 0, 3}, {1, false, 1, 3}, {2, false, 1, 7}, {2, true, 1, 5}};
    for (const Case& c : cases) {
        // The switch to 2D moves the camera and fits by itself, so the view is set and the log
        // cleared after it and before the update.
        rig.view->Set2DViewMode(c.twoD);
        set->GetViewPoint().SetStandardView(c.twoD ? 5 : 3);
        fits.clear();
        rig.view->OnUpdate(nullptr, c.hint, nullptr);
        EXPECT_EQ(fits.size(), c.fits) << c.hint;
        EXPECT_EQ(set->GetViewPoint().GetStandardView(), c.view) << c.hint;
        rig.view->Set2DViewMode(false);
    }
}

// The dark background must give white text and the light one black.
TEST_F(ViewStart, AnUnusableSurfaceShowsTheNoPictureTextAboveTheMiddle)
{
    struct Case {
        MColor background;
        uint32_t text;
    };
    const Case cases[] = {{MColor(0.1f, 0.2f, 0.3f, 1), 0xFFFFFFu}, {MColor(0.9f, 0.9f, 0.8f, 1), 0x000000u}};
    for (const Case& c : cases) {
        rig.preferences.SetValue(L"Visualisation/Colors/Other", L"background", c.background);
        std::unique_ptr<IVDisplaySurface> surface(
            CreateDisplaySurface(GetCurrentRenderFactoryStub()->GetRender(), rig.view->m_hWnd));
        ASSERT_TRUE(surface);
        // A window rectangle of one pixel leaves the surface unusable. The ASSERT below makes sure
        // of that, since with a usable surface the text would not be tested at all.
        surface->SetWindowRect(RECT{0, 0, 1, 1}, true, nullptr);
        ASSERT_FALSE(surface->IsUsable());
        // The view takes the surface over, so the local pointer is empty from here on.
        rig.view->SetDisplaySurface(std::move(surface));
        rig.Paint();
        const std::vector<uint32_t> shown = rig.Shown();
        ASSERT_EQ(shown.size(), size_t(viewtest::kW * viewtest::kH));
        // Only pixels of exactly the text colour are counted. The dividing row is two above the
        // middle, and the rows from there down must hold none.
        size_t above = 0, below = 0;
        for (int y = 0; y < viewtest::kH; ++y)
            for (int x = 0; x < viewtest::kW; ++x)
                if (shown[size_t(y) * viewtest::kW + size_t(x)] == c.text)
                    ++(y < viewtest::kH / 2 - 2 ? above : below);
        EXPECT_GT(above, 0u) << c.text;
        EXPECT_EQ(below, 0u) << c.text;
        // The text takes the place of the picture: the scene pass does not run at all.
        EXPECT_EQ(rig.scenes, 0);
    }
}

} // namespace

TEST_F(ViewStart, TheFirstUpdateMakesTheHiddenInformationBrowserUnderTheStrip)
{
    // The control object is there from the start, but it has no window until the first update.
    CWebBrowserCtrl* browser = rig.view->GetInformationBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->m_hWnd, nullptr);
    rig.view->OnInitialUpdate();
    const HWND made = browser->m_hWnd;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(::GetParent(made), rig.view->m_hWnd);
    EXPECT_FALSE(::IsWindowVisible(made));
    CString name;
    browser->GetWindowText(name);
    EXPECT_EQ(std::wstring(name.GetString()), L"InformationPageBrowser");
    EXPECT_EQ(browser->GetLocation(), LocalInformationPageUrl());
    EXPECT_EQ(LocalInformationPageUrl().rfind(L"file://", 0), 0u);

    // A later update keeps the window; a new size puts it under the strip, inside the view.
    CCorvanView::Hooks().informationPageUrl = [] { return std::wstring(L"http://info.example/start-en"); };
    // The hook now names another page, yet the location below is unchanged: a later update neither
    // makes the window again nor sends it to a new address.
    rig.view->OnInitialUpdate();
    EXPECT_EQ(browser->m_hWnd, made);
    EXPECT_EQ(browser->GetLocation(), LocalInformationPageUrl());
    rig.view->MoveWindow(0, 0, 400, 300);
    // GetWindowRect gives screen coordinates. The rectangle is mapped as two points, its corners,
    // into the view's client area, so the numbers below count from the view's own corner.
    RECT placed{};
    ::GetWindowRect(made, &placed);
    ::MapWindowPoints(nullptr, rig.view->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 0);
    // The browser starts where the tab strip ends and takes the rest of the new 400 by 300 size.
    EXPECT_EQ(placed.top, CCorvanView::kTabStripHeight);
    EXPECT_EQ(placed.right, 400);
    EXPECT_EQ(placed.bottom, 300);
}

// Runs in both directions: changes in the database must show in the strip, and a tab activated in
// the strip must change the database. No update of the view is called after the first one.
TEST_F(ViewStart, SceneTabsFollowTheDataSetsTheirNamesAndTheActiveOne)
{
    CorvanCore::Database* db = rig.app.GetDatabase();
    CorvanCore::DataSet* main = db->GetMainDataSet();
    main->SetName(L"Parts");
    rig.view->OnInitialUpdate();
    db->GetNotificationProxy()->SetEnabled(true);
    const TabViewController& controller = rig.view->GetTabStrip()->GetController();
    SceneTabs& scenes = rig.view->GetSceneTabs();
    // Builds the list anew at each call, in strip order, so it shows the strip as it is at that
    // moment.
    const auto captions = [this] {
        std::vector<std::wstring> list;
        const CCorvanTabContainer& container = rig.view->GetTabStrip()->GetContainer();
        for (size_t i = 0; i < container.GetCount(); ++i)
            list.push_back(container.GetEntry(i).caption);
        return list;
    };

    auto* platform = new CorvanCore::DataSet();
    platform->SetName(L"Platform 1");
    db->AddDataSet(platform);
    EXPECT_EQ(captions(), (std::vector<std::wstring>{L"Parts", L"Platform 1"}));
    // The keys are taken before the rename, to show that a tab's key does not depend on its
    // caption.
    const std::wstring mainKey = scenes.KeyOf(main), platformKey = scenes.KeyOf(platform);
    // Adding a data set brings its tab but does not activate it.
    EXPECT_EQ(controller.GetActiveKey(), mainKey);

    // A rename changes the caption; the keys and the active tab stay.
    platform->SetName(L"Left plate");
    EXPECT_EQ(captions(), (std::vector<std::wstring>{L"Parts", L"Left plate"}));
    EXPECT_EQ(scenes.KeyOf(platform), platformKey);
    EXPECT_EQ(controller.GetActiveKey(), mainKey);
    EXPECT_EQ(rig.view->GetTabStrip()->GetContainer().GetActive(), 0);

    // The tab activates its data set; a data set activated elsewhere takes its tab along.
    rig.view->GetTabStrip()->GetController().ActivateTab(platformKey);
    EXPECT_EQ(db->GetActiveDataSet(), platform);
    db->ActivateDataSet(main);
    EXPECT_EQ(controller.GetActiveKey(), mainKey);

    // A data set that goes takes its tab along.
    db->RemoveItem(platform, false);
    EXPECT_EQ(captions(), std::vector<std::wstring>{L"Parts"});
    // A data set without a tab has an empty key.
    EXPECT_EQ(scenes.KeyOf(platform), L"");

    // After an undo the list is read again whole.
    rig.preferences.SetValue(L"General/Other", L"part_scene_visible", false);
    CorvanCore::Notifications::Old::Notification afterUndo(nullptr, DocCodeAfterUndo);
    db->GetNotificationProxy()->Notify(&afterUndo);
    // With the part scene switched off in the preferences and the platform removed, no tab is
    // left. The strip follows the preference here because the notification makes it read the list
    // again.
    EXPECT_TRUE(captions().empty());
}

TEST_F(ViewStart, TheUpdateTurnsToTheIsoViewAndFitsForOnePartOrThePreference)
{
    // One fit belongs to each first-view update; a second comes with exactly one part or with the
    // preference set. Two parts do not count as one. In 2D the second fit remains, but the camera
    // is not turned to the iso view.
    struct Case {
        int parts;
        bool preference;
        bool twoD;
        size_t fits;
        bool iso;
    } cases[] = {
        {0, false, false, 1, false},
        {1, false, false, 2, true},
        {0, true, false, 2, true},
        {2, false, false, 1, false},
        {1, false, true, 2, false},
    };
    CorvanCore::DataSet* set = rig.view->GetDataSet();
    for (const Case& c : cases) {
        std::vector<CorvanCore::Part*> parts;
        for (int i = 0; i < c.parts; ++i)
            parts.push_back(viewtest::AddTrianglePart(*rig.app.GetDatabase(), set));
        rig.preferences.SetValue(L"View/Mode", L"reset_view_after_load", c.preference);
        rig.view->Set2DViewMode(c.twoD);
        // View 2 is neither the top view 5 nor the iso view 7, so a turn to either would show. It
        // is set after the 2D switch, which turns the camera itself.
        set->GetViewPoint().SetStandardView(2);
        fits.clear();
        rig.view->OnInitialUpdate();
        EXPECT_EQ(fits.size(), c.fits) << c.parts << c.preference << c.twoD;
        EXPECT_EQ(set->GetViewPoint().GetStandardView(), c.iso ? 7 : 2) << c.parts << c.preference << c.twoD;
        rig.view->Set2DViewMode(false);
        // The parts go again after each case, as the number in the data set decides the next one.
        for (CorvanCore::Part* part : parts)
            rig.app.GetDatabase()->RemoveItem(part, false);
    }
}
