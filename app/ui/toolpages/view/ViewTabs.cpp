/*
 * Builds the tabs over a 3D view from the database's data sets and answers the strip's controller
 * on which tab is active and when the list is out of date. A tab holds a bare data set pointer, so
 * it looks for the set in the application's database before it reads a caption or activates it.
 * NeedsRebuild and GetTabs work as a pair: the first notes a set that is being deleted, which the
 * second leaves out, and the second notes whether the parts scene had its tab, which the first
 * compares at later notifications.
 */
#include "ui/toolpages/view/ViewTabs.h"

#include <algorithm>

#include "model/operations/DisplayNames.h"
#include "model/operations/assemblies/SceneOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CDocView.h"
#include "ui/toolpages/view/InformationPage.h"
#include "ui/view/CorvanView.h"
#include "ui/view/InformationBrowser.h"
#include "ui/view/TabCtrlView.h"

namespace {

// The strip is a direct child of its view. The result is null for a strip without a window and for
// a parent of another kind, and callers treat both as "no view".
CCorvanView* ViewOf(CWnd* strip)
{
    return strip && strip->m_hWnd ? dynamic_cast<CCorvanView*>(strip->GetParent()) : nullptr;
}

// Asked anew at each use, as there may be no application, or no database in it, yet.
CorvanCore::Database* ApplicationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

bool HoldsMachine(const CorvanCore::DataSet* set)
{
    return MachineLayer::GetMachine(set) != nullptr;
}

} // namespace

bool DataSetTab::InDatabase() const
{
    const CorvanCore::Database* database = ApplicationDatabase();
    // The main data set is compared by itself, just as the builders below add its tab apart from
    // the GetDataSets list.
    return database && (database->GetMainDataSet() == m_set || database->ContainsDataSet(m_set));
}

bool DataSetTab::Activate()
{
    if (!InDatabase())
        return false;
    // The set becomes active before the redraw, so the views draw the new one. The result of Focus
    // is ignored: a tab whose strip has no view still activates its set and returns true.
    Operations::ActivateScene(m_set);
    Focus();
    CorvanCore::RedrawAllViews();
    return true;
}

bool DataSetTab::Focus()
{
    CCorvanView* view = ViewOf(m_strip);
    if (!view)
        return false;
    view->SetFocus();
    return true;
}

bool DataSetTab::IsCaptionUpright() const
{
    // The order matters: a set that has left the database must not reach GetMachine. Such a tab
    // answers false.
    return InDatabase() && HoldsMachine(m_set);
}

std::wstring DataSetTab::GetCaption() const
{
    return InDatabase() ? CorvanCore::GetDataSetDisplayName(m_set) : std::wstring();
}

std::wstring NumberedDataSetTab::GetCaption() const
{
    // The tab numbers itself against the same database that InDatabase has just checked.
    return InDatabase() ? CorvanCore::GetNumberedDataSetName(ApplicationDatabase(), GetDataSet(), false)
                        : std::wstring();
}

bool IsMainSceneTabShown(const CorvanCore::Database* database)
{
    // The preference, on by default, comes first: switched off, it hides the tab even when the
    // scene holds parts.
    if (!database || !CorvanCore::GetPreference<bool>(L"General/Other", L"part_scene_visible", true))
        return false;
    if (!database->GetDataSets().empty())
        return true;
    // The first part decides: asked at every part that comes or goes, so no count.
    CorvanCore::PartPosition first, end;
    const CorvanCore::DataSet* main = database->GetMainDataSet();
    // Equal begin and end positions mean an empty scene.
    return !(CorvanCore::GetPartsBegin(main, first) == CorvanCore::GetPartsEnd(main, end));
}

std::vector<CorvanTabPtr> BuildDataSetTabs(CorvanCore::Database* database, CWnd* strip,
                                           const CorvanCore::DataSet* leaving)
{
    std::vector<CorvanTabPtr> tabs;
    if (!database)
        return tabs;
    // Two passes over one list keep the database order within each group. Sets A (scene), B
    // (platform) and C (scene) give B, the parts scene, A, C.
    for (CorvanCore::DataSet* set : database->GetDataSets())
        if (set != leaving && HoldsMachine(set))
            tabs.push_back(std::make_shared<DataSetTab>(set, strip));
    if (IsMainSceneTabShown(database))
        tabs.push_back(std::make_shared<DataSetTab>(database->GetMainDataSet(), strip));
    for (CorvanCore::DataSet* set : database->GetDataSets())
        if (set != leaving && !HoldsMachine(set))
            tabs.push_back(std::make_shared<DataSetTab>(set, strip));
    return tabs;
}

std::vector<CorvanTabPtr> BuildNumberedDataSetTabs(CorvanCore::Database* database, CWnd* strip)
{
    std::vector<CorvanTabPtr> tabs;
    if (!database)
        return tabs;
    // The parts scene gets a plain DataSetTab, so its caption carries no number.
    if (IsMainSceneTabShown(database))
        tabs.push_back(std::make_shared<DataSetTab>(database->GetMainDataSet(), strip));
    for (CorvanCore::DataSet* set : database->GetDataSets())
        tabs.push_back(std::make_shared<NumberedDataSetTab>(set, strip));
    return tabs;
}

CorvanTabPtr FindDataSetTab(const std::vector<CorvanTabPtr>& tabs, const CorvanCore::DataSet* set)
{
    // The cast skips tabs of other kinds, and finds numbered tabs too, since they derive from
    // DataSetTab.
    for (const CorvanTabPtr& tab : tabs)
        if (auto* own = dynamic_cast<DataSetTab*>(tab.get()); own && own->GetDataSet() == set)
            return tab;
    return nullptr;
}

CorvanCore::Database* CorvanTabsSource_Mini::Database() const
{
    return m_context->database ? m_context->database : ApplicationDatabase();
}

std::vector<CorvanTabPtr> CorvanTabsSource_Mini::GetTabs()
{
    std::vector<CorvanTabPtr> tabs;
    CCorvanView* view = ViewOf(m_context->strip);
    if (!view)
        return tabs;
    // Noted along with the list, so that NeedsRebuild compares later answers with the state this
    // list was made from. Without a view the old value stays.
    m_mainSceneShown = IsMainSceneTabShown(Database());
    // No browser yet means no information tab; a later rebuild brings it in.
    if (CWebBrowserCtrl* browser = view->GetInformationBrowser())
        tabs.push_back(std::make_shared<InformationPageTab>(*view, *browser));
    std::vector<CorvanTabPtr> sets = BuildDataSetTabs(Database(), m_context->strip, m_leaving);
    tabs.insert(tabs.end(), sets.begin(), sets.end());
    return tabs;
}

bool CorvanTabsSource_Mini::ShouldShowTabs(const std::vector<CorvanTabPtr>& tabs)
{
    if (tabs.empty())
        return false;
    if (tabs.size() > 1)
        return true;
    const CorvanCore::Database* database = Database();
    auto* only = dynamic_cast<DataSetTab*>(tabs.front().get());
    // A single tab is hidden only when it is the main data set's, as there is nothing to choose. A
    // lone information tab or a lone platform keeps the strip visible.
    return !(only && database && only->GetDataSet() == database->GetMainDataSet());
}

CorvanTabPtr CorvanTabsSource_Mini::ChooseActiveTab(const std::vector<CorvanTabPtr>& tabs)
{
    if (tabs.empty())
        return nullptr;
    const CorvanCore::Database* database = Database();
    CorvanCore::DataSet* active = database ? database->GetActiveDataSet() : nullptr;
    // Null when the active set has no tab in the list. The line below is reached only when no
    // additional set is active and the parts scene has no tab; it may change what is active, as it
    // activates the first tab.
    if ((active && active != database->GetMainDataSet()) || IsMainSceneTabShown(database))
        return FindDataSetTab(tabs, active);
    // An empty parts scene without platforms shows the information page.
    return tabs.front()->Activate() ? tabs.front() : nullptr;
}

bool CorvanTabsSource_Mini::NeedsRebuild(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    // Valid for one rebuild only: the next notification clears it, so GetTabs has to run before
    // that.
    m_leaving = nullptr;
    if (auto* coded = dynamic_cast<N::Old::Notification*>(notification))
        // 33: a project loaded, the window shown; 5: an undo put back the list of data sets
        // without announcing each.
        return coded->GetCode() == 33 || coded->GetCode() == 5;
    if (auto* gone = dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::DataSet>*>(notification)) {
        m_leaving = gone->GetObject();
        return true;
    }
    if (dynamic_cast<N::NewObjectNotificationT<CorvanCore::DataSet>*>(notification) ||
        dynamic_cast<N::ClearingDatabase*>(notification) ||
        dynamic_cast<N::ChangeNotificationT<CorvanCore::DataSet>*>(notification))
        return true;
    // While there are additional sets, an activation needs no new list; ActiveTabOf finds the tab
    // to mark.
    if (dynamic_cast<N::DataSetActivated*>(notification)) {
        const CorvanCore::Database* database = Database();
        return !database || database->GetDataSets().empty();
    }
    uint32_t changes = N::GetChangeBits(notification);
    if (auto* completed = dynamic_cast<N::OperationCompleted*>(notification)) {
        if (completed->GetChanges() & N::DataSetChanged)
            return true;
        // A completed operation brings its own change bits, which replace those read above.
        changes = completed->GetChanges();
    }
    // The first part into the parts scene, or the last out, brings or takes its tab: a
    // change no data-set notification announces.
    return (changes & (N::PartAdded | N::PartRemoved)) != 0 && IsMainSceneTabShown(Database()) != m_mainSceneShown;
}

CorvanTabPtr CorvanTabsSource_Mini::ActiveTabOf(INotification* notification, const std::vector<CorvanTabPtr>& tabs)
{
    // Null for other notifications: they say nothing about the active tab.
    if (!dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification))
        return nullptr;
    const CorvanCore::Database* database = Database();
    return database ? FindDataSetTab(tabs, database->GetActiveDataSet()) : nullptr;
}

void ActivateFirstViewTab(CWnd* frame)
{
    auto* owner = dynamic_cast<CFrameWnd*>(frame);
    auto* view = owner && owner->m_hWnd ? dynamic_cast<CCorvanView*>(owner->GetActiveView()) : nullptr;
    // A frame without a window, a view of another kind or a view without a strip ends here
    // quietly.
    if (CTabCtrlView* strip = view ? view->GetTabStrip() : nullptr)
        strip->GetController().Refresh();
}

void RegisterViewTabs()
{
    TabViewController::SetSourceFactory([](CWnd* strip) -> std::unique_ptr<CorvanTabsSourceBase> {
        // Each strip gets a context and source of its own, so the notes kept between calls are not
        // shared between views. The database stays null here, which makes the source ask the
        // application.
        auto context = std::make_shared<TabsSourceContext>();
        context->strip = strip;
        return std::make_unique<CorvanTabsSource_Mini>(std::move(context));
    });
    CCorvanView::Hooks().startInformationPage = [](CWebBrowserCtrl& browser) {
        InformationPage::NavigateWhenKnown(browser, InformationPage::Page::Start);
    };
}
