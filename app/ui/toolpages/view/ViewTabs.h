#pragma once
// The tabs over the 3D view: the information tab first, then one tab per data set (the
// platforms, the parts scene, the further scenes). The source below decides the list, the
// active tab and whether the strip shows; the view's controller asks it.
#include <memory>
#include <string>
#include <vector>

#include "ui/view/TabViewController.h"

class CWnd;
namespace CorvanCore {
class DataSet;
class Database;
} // namespace CorvanCore

class DataSetTab : public CorvanTabBase {
public:
    DataSetTab(CorvanCore::DataSet* set, CWnd* strip) : m_set(set), m_strip(strip) {}
    // False when the data set has left the database; else it becomes the active one through
    // the operation manager and the views redraw.
    bool Activate() override;
    // The view under the strip takes the focus; false without one.
    bool Focus() override;
    // Platforms upright, scenes italic.
    bool IsCaptionUpright() const override;
    // Empty once the data set has left the database.
    std::wstring GetCaption() const override;
    CorvanCore::DataSet* GetDataSet() const { return m_set; }

protected:
    bool InDatabase() const;

private:
    CorvanCore::DataSet* m_set;
    CWnd* m_strip;
};

// The numbered form: always upright, the platform caption and the place among the
// additional data sets.
class NumberedDataSetTab : public DataSetTab {
public:
    using DataSetTab::DataSetTab;
    bool IsCaptionUpright() const override { return true; }
    std::wstring GetCaption() const override;
};

// "part_scene_visible" on and either a part in the parts scene or any additional data set.
// The list is built again whenever this answer changes.
bool IsMainSceneTabShown(const CorvanCore::Database* database);
// Platforms (data sets with a machine) in database order, the parts scene when shown, the
// further scenes. `leaving` is left out: a data set that the database still lists as it
// goes.
std::vector<CorvanTabPtr> BuildDataSetTabs(CorvanCore::Database* database, CWnd* strip,
                                           const CorvanCore::DataSet* leaving = nullptr);
// The parts scene when shown, then every additional data set numbered.
std::vector<CorvanTabPtr> BuildNumberedDataSetTabs(CorvanCore::Database* database, CWnd* strip);
// The first data-set tab of the set; empty when none.
CorvanTabPtr FindDataSetTab(const std::vector<CorvanTabPtr>& tabs, const CorvanCore::DataSet* set);

struct TabsSourceContext {
    CWnd* strip = nullptr;
    // The application's; null: none yet, asked again at each use.
    CorvanCore::Database* database = nullptr;
};

class CorvanTabsSource_Mini : public CorvanTabsSourceBase {
public:
    explicit CorvanTabsSource_Mini(std::shared_ptr<TabsSourceContext> context) : m_context(std::move(context)) {}

    // Empty unless the strip is a view's.
    std::vector<CorvanTabPtr> GetTabs() override;
    bool ShouldShowTabs(const std::vector<CorvanTabPtr>& tabs) override;
    CorvanTabPtr ChooseActiveTab(const std::vector<CorvanTabPtr>& tabs) override;
    bool NeedsRebuild(INotification* notification) override;
    CorvanTabPtr ActiveTabOf(INotification* notification, const std::vector<CorvanTabPtr>& tabs) override;

private:
    CorvanCore::Database* Database() const;

    std::shared_ptr<TabsSourceContext> m_context;
    // The data set whose deletion asked for the rebuild under way.
    const CorvanCore::DataSet* m_leaving = nullptr;
    // Whether the last list had the parts scene's tab.
    bool m_mainSceneShown = false;
};

// Start-up, once the window is shown: the active view's tabs built again now that its
// information page has a window (the first list is made with the view, before it), so an
// empty project opens on the page and a project with parts on its scene. Nothing without
// such a view.
void ActivateFirstViewTab(CWnd* frame);

// Every view's strip gets this source, and the information page is asked of the server
// once the view's browser exists. Called at start-up before the first view.
void RegisterViewTabs();
