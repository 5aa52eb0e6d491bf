// The tabs over the view as the tool pages' source gives them: which tabs exist in which
// order, which is active, when the strip shows, and how clicks, the next-scene command,
// activations elsewhere and suppression move the active tab.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../view/tests/ViewTestSupport.h"
#include "document/DocumentHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/shell/HttpProbe.h"
#include "platform/win/window/Input.h"
#include "ui/toolpages/view/InformationPage.h"
#include "ui/toolpages/view/ViewTabs.h"
#include "ui/view/InformationBrowser.h"
#include "ui/view/TabCtrlView.h"

namespace {

// The source is installed before the rig's view is made, and taken away after it went.
struct SourceInstalled {
    SourceInstalled() { RegisterViewTabs(); }
    ~SourceInstalled()
    {
        TabViewController::SetSourceFactory(nullptr);
        CCorvanView::Hooks() = CorvanViewHooks{};
    }
};

class ViewTabs : public ::testing::Test {
protected:
    SourceInstalled installed;
    viewtest::ViewRig rig;
    OperationManager manager;
    CDocument document;
    CorvanCore::Database& db = *rig.app.GetDatabase();
    int redraws = 0;
    std::map<const CorvanCore::DataSet*, std::wstring> labels;

    void SetUp() override
    {
        CorvanCore::SetRedrawAllViewsHandler([this] { ++redraws; });
        document.AddView(rig.view);
        rig.view->OnInitialUpdate();
        InformationPage::WaitForPendingProbes();
        hvn::win::PumpMessages();
        db.GetNotificationProxy()->SetEnabled(true);
        labels[db.GetMainDataSet()] = L"main";
    }
    void TearDown() override
    {
        document.RemoveView(rig.view);
        CorvanCore::SetRedrawAllViewsHandler(nullptr);
    }

    // A project loaded: the list is built anew.
    void Loaded()
    {
        CorvanCore::Notifications::Old::Notification loaded(nullptr, 33);
        db.GetNotificationProxy()->Notify(&loaded);
    }
    TabViewController& Tabs() { return rig.view->GetTabStrip()->GetController(); }
    CorvanCore::DataSet* AddSet(bool machine)
    {
        auto* set = new CorvanCore::DataSet();
        labels[set] = (machine ? L"P" : L"S") + std::to_wstring(labels.size());
        db.AddDataSet(set);
        if (machine)
            MachineLayer::SetMachine(set, new MachineLayer::MachineRP());
        return set;
    }
    std::wstring Label(const CorvanTabPtr& tab) const
    {
        if (!tab)
            return L"-";
        if (dynamic_cast<InformationPageTab*>(tab.get()))
            return L"info";
        auto* set = dynamic_cast<DataSetTab*>(tab.get());
        return set ? labels.at(set->GetDataSet()) : L"?";
    }
    std::wstring Listed()
    {
        std::wstring text;
        for (const CorvanTabPtr& tab : Tabs().GetTabs())
            text += (text.empty() ? L"" : L" ") + Label(tab) + (tab->IsCaptionUpright() ? L"" : L"/i");
        return text;
    }
    bool StripShows() const { return (rig.view->GetTabStrip()->GetStyle() & WS_VISIBLE) != 0; }
    bool PageShows() const { return rig.view->GetInformationBrowser()->IsWindowVisible() != FALSE; }
};

TEST_F(ViewTabs, TheListTheActiveTabAndTheStripFollowTheDatabase)
{
    struct Case {
        int platforms, scenes;
        bool part, partsSceneShown;
        const wchar_t* listed;
        const wchar_t* active;
        bool strip;
    };
    const Case cases[] = {
        // An empty project shows the information page.
        {0, 0, false, true, L"info", L"info", true},
        {0, 0, true, true, L"info main/i", L"main", true},
        {2, 1, false, true, L"info P1 P2 main/i S3/i", L"main", true},
        // Without the parts scene the active parts scene gives way to the information page.
        {2, 1, true, false, L"info P1 P2 S3/i", L"info", true},
    };
    for (const Case& c : cases) {
        rig.preferences.SetValue(L"General/Other", L"part_scene_visible", c.partsSceneShown);
        for (int i = 0; i < c.platforms; ++i)
            AddSet(true);
        for (int i = 0; i < c.scenes; ++i)
            AddSet(false);
        if (c.part)
            viewtest::AddTrianglePart(db, db.GetMainDataSet());
        Loaded();
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Label(Tabs().GetActiveTab()), c.active) << c.listed;
        EXPECT_EQ(StripShows(), c.strip) << c.listed;
        EXPECT_EQ(PageShows(), Label(Tabs().GetActiveTab()) == L"info") << c.listed;
        EXPECT_EQ(rig.view->GetCommandBlockers().size(), PageShows() ? 1u : 0u) << c.listed;
        // The strip draws the captions it was given, in the list's order.
        const CCorvanTabContainer& strip = rig.view->GetTabStrip()->GetContainer();
        ASSERT_EQ(strip.GetCount(), Tabs().GetTabs().size());
        for (size_t i = 0; i < strip.GetCount(); ++i)
            EXPECT_EQ(strip.GetEntry(i).key, TabKey(Tabs().GetTabs()[i].get()));
        db.Clear();
        labels = {{db.GetMainDataSet(), L"main"}};
    }
}

TEST_F(ViewTabs, ClicksAndTheNextSceneMoveTheActiveTabActivatingEachOnce)
{
    CorvanCore::DataSet* platform = AddSet(true);
    CorvanCore::DataSet* scene = AddSet(false);
    Loaded();
    ASSERT_EQ(Listed(), L"info P1 main/i S2/i");
    ASSERT_EQ(Label(Tabs().GetActiveTab()), L"main");

    // The active tab clicked again only takes the focus.
    ::SetFocus(nullptr);
    Tabs().SelectTabByKey(TabKey(Tabs().GetActiveTab().get()));
    EXPECT_EQ(::GetFocus(), rig.view->m_hWnd);
    EXPECT_EQ(redraws, 0) << "nothing activated";

    // Another tab activates its data set, once.
    Tabs().SelectTabByKey(TabKey(FindDataSetTab(Tabs().GetTabs(), platform).get()));
    EXPECT_EQ(db.GetActiveDataSet(), platform);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(rig.view->GetTabStrip()->GetContainer().GetActive(), 1);

    // A key of no tab changes nothing.
    Tabs().SelectTabByKey(L"0xdead");
    EXPECT_EQ(Label(Tabs().GetActiveTab()), L"P1");

    // The next scene after the last tab is the information page; leaving it takes its
    // blocker and shows the tool box again.
    rig.view->ActivateNextScene();
    rig.view->ActivateNextScene();
    EXPECT_EQ(db.GetActiveDataSet(), scene);
    rig.view->ActivateNextScene();
    EXPECT_EQ(Label(Tabs().GetActiveTab()), L"info");
    EXPECT_TRUE(PageShows());
    EXPECT_EQ(rig.view->GetCommandBlockers().size(), 1u);
    EXPECT_TRUE(rig.view->IsCommandBlocked(57664));
    rig.view->ActivateNextScene();
    EXPECT_EQ(Label(Tabs().GetActiveTab()), L"P1");
    EXPECT_FALSE(PageShows());
    EXPECT_TRUE(rig.view->GetCommandBlockers().empty());
}

TEST_F(ViewTabs, TheFirstPartInTheScenesBringsItsTabAndTheLastOutTakesIt)
{
    Loaded();
    ASSERT_EQ(Listed(), L"info");
    ASSERT_TRUE(PageShows());
    // Each as the part comes alone and as an operation's summary announces it.
    for (bool summary : {false, true}) {
        SCOPED_TRACE(summary);
        db.GetNotificationProxy()->SetEnabled(!summary);
        viewtest::AddTrianglePart(db, db.GetMainDataSet());
        db.GetNotificationProxy()->SetEnabled(true);
        if (summary)
            CorvanCore::SendOperationCompleted(*db.GetNotificationProxy());
        EXPECT_EQ(Listed(), L"info main/i");
        EXPECT_EQ(Label(Tabs().GetActiveTab()), L"main");
        EXPECT_FALSE(PageShows());
        EXPECT_TRUE(rig.view->GetCommandBlockers().empty()) << "the view takes presses again";

        const std::vector<CorvanTabPtr> listed = Tabs().GetTabs();
        viewtest::AddTrianglePart(db, db.GetMainDataSet());
        EXPECT_EQ(Tabs().GetTabs(), listed) << "a second part changes no tab";

        db.GetNotificationProxy()->SetEnabled(!summary);
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, db.GetMainDataSet());
        for (CorvanCore::Part* part : parts)
            db.RemoveItem(part, false);
        db.GetNotificationProxy()->SetEnabled(true);
        if (summary)
            CorvanCore::SendOperationCompleted(*db.GetNotificationProxy());
        EXPECT_EQ(Listed(), L"info");
        EXPECT_EQ(Label(Tabs().GetActiveTab()), L"info");
        EXPECT_TRUE(PageShows());
    }
}

TEST_F(ViewTabs, ATabWhoseDataSetWentHasNoCaptionAndRefusesToActivate)
{
    CorvanCore::DataSet* platform = AddSet(true);
    Loaded();
    const CorvanTabPtr tab = FindDataSetTab(Tabs().GetTabs(), platform);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->IsCaptionUpright());
    // The database lets the set go without telling the view, so the tab is still listed.
    db.GetNotificationProxy()->SetEnabled(false);
    db.RemoveItem(platform, false);
    EXPECT_EQ(tab->GetCaption(), L"");
    EXPECT_FALSE(tab->IsCaptionUpright());
    EXPECT_FALSE(tab->Activate());
    Tabs().SelectTabByKey(TabKey(tab.get()));
    EXPECT_EQ(Tabs().GetActiveTab(), tab) << "still made the active tab until the next rebuild";
    EXPECT_EQ(redraws, 0);
    db.GetNotificationProxy()->SetEnabled(true);
    Loaded();
    EXPECT_EQ(Listed(), L"info") << "an empty parts scene alone has no tab";
}

TEST_F(ViewTabs, ADataSetActivatedElsewhereTakesItsTabWithoutASecondActivation)
{
    CorvanCore::DataSet* platform = AddSet(true);
    Loaded();
    const std::vector<CorvanTabPtr> listed = Tabs().GetTabs();
    db.ActivateDataSet(platform);
    EXPECT_EQ(Label(Tabs().GetActiveTab()), L"P1");
    EXPECT_EQ(Tabs().GetTabs(), listed) << "no rebuild";
    EXPECT_EQ(redraws, 0);
}

TEST_F(ViewTabs, WithoutThePartsSceneTheActiveOneMovesOnFirst)
{
    AddSet(true);
    AddSet(false);
    Loaded();
    ASSERT_EQ(Label(Tabs().GetActiveTab()), L"main");
    // What "View.PartsScene" does.
    rig.preferences.SetValue(L"General/Other", L"part_scene_visible", false);
    rig.view->ActivateNextScene();
    rig.view->RebuildSceneTabs();
    EXPECT_EQ(Listed(), L"info P1 S2/i");
    EXPECT_EQ(Label(Tabs().GetActiveTab()), L"S2");
}

TEST_F(ViewTabs, SuppressedHidesTheStripWithoutARebuild)
{
    AddSet(true);
    Loaded();
    const std::vector<CorvanTabPtr> listed = Tabs().GetTabs();
    ASSERT_TRUE(StripShows());
    Tabs().SetSuppressed(true);
    EXPECT_FALSE(StripShows());
    Loaded();
    EXPECT_FALSE(StripShows()) << "a rebuild keeps it hidden";
    Tabs().SetSuppressed(false);
    EXPECT_TRUE(StripShows());
    const std::vector<CorvanTabPtr> again = Tabs().GetTabs();
    Tabs().SetSuppressed(false);
    EXPECT_EQ(Tabs().GetTabs(), again);
}

TEST_F(ViewTabs, TheFixPageComesUpOverAPartsSceneOnceTheServerAnswers)
{
    viewtest::AddTrianglePart(db, db.GetMainDataSet());
    Loaded();
    ASSERT_EQ(Label(Tabs().GetActiveTab()), L"main");
    DocumentHooks::InstallProductNames([] { return DocumentHooks::ProductNames{L"Corvan", L"German"}; });
    rig.preferences.SetValue(L"General/Other", L"InformationServerHost", std::wstring(L"info.example"));
    hvn::win::SetHttpProbe([](const std::wstring&, uint16_t, const std::wstring& object, uint32_t) {
        hvn::win::HttpProbeResult result;
        result.connected = true;
        result.status = object == L"/stl-fix-german" ? 200 : 404;
        return result;
    });
    InformationPage::ShowFixInformationPage(rig.view);
    EXPECT_EQ(Label(Tabs().GetActiveTab()), L"info");
    EXPECT_TRUE(PageShows());
    EXPECT_EQ(rig.view->GetCommandBlockers().size(), 1u);
    InformationPage::WaitForPendingProbes();
    hvn::win::PumpMessages();
    EXPECT_EQ(rig.view->GetInformationBrowser()->GetLocation(), L"http://info.example/stl-fix-german");
    hvn::win::SetHttpProbe(nullptr);
    DocumentHooks::InstallProductNames(nullptr);
}

TEST(ViewTabsOutsideAView, AStripNotInAViewHasNoTabsAndHides)
{
    auto context = std::make_shared<TabsSourceContext>();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CTabCtrlView strip;
    ASSERT_TRUE(strip.Create(RECT{0, 0, 100, 24}, &parent));
    context->strip = &strip;
    CorvanTabsSource_Mini source(context);
    const std::vector<CorvanTabPtr> tabs = source.GetTabs();
    EXPECT_TRUE(tabs.empty());
    EXPECT_FALSE(source.ShouldShowTabs(tabs));
    EXPECT_EQ(source.ChooseActiveTab(tabs), nullptr);
    strip.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
