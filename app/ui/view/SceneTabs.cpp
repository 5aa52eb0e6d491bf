/*
 * Keeps the controller's tab list in step with the database's data sets and carries activation
 * both ways. Rebuild makes the list; a click arrives through activeTabChanged in OnActiveTab,
 * which activates the data set, and FollowActive turns the database's active data set back into a
 * tab key. The circle ends because both directions act only on a difference. Keys are made from
 * tab objects' addresses, so m_tabs must hand out the same object for the same data set.
 */
#include "ui/view/SceneTabs.h"

#include <algorithm>
#include <vector>

#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"

// Points to its data set without owning it and reads the name at each request, so a rename needs
// only a signal. Activate does nothing here, because OnActiveTab does the activating.
class SceneTabs::Tab : public CorvanTabBase {
public:
    explicit Tab(CorvanCore::DataSet* set) : set(set) {}
    bool Activate() override { return true; }
    std::wstring GetCaption() const override { return set->GetName(); }
    bool IsCaptionUpright() const override { return true; }
    CorvanCore::DataSet* const set;
};

SceneTabs::SceneTabs(TabViewController& controller) : m_controller(controller)
{
    m_connection = m_controller.activeTabChanged.Connect([this](const std::wstring& key) { OnActiveTab(key); });
}

SceneTabs::~SceneTabs()
{
    // The connected handler captures this object, so it must be gone before the object is. The
    // controller has to outlive it.
    m_controller.activeTabChanged.Disconnect(m_connection);
}

void SceneTabs::Rebuild(CorvanCore::Database* database, const CorvanCore::DataSet* leaving)
{
    m_database = database;
    std::map<const CorvanCore::DataSet*, std::shared_ptr<Tab>> kept;
    std::vector<CorvanTabPtr> list;
    if (database) {
        // The parts scene, which the database keeps apart from its list, comes first.
        std::vector<CorvanCore::DataSet*> sets;
        if (CorvanCore::GetPreference<bool>(L"General/Other", L"part_scene_visible", true))
            sets.push_back(database->GetMainDataSet());
        sets.insert(sets.end(), database->GetDataSets().begin(), database->GetDataSets().end());
        for (CorvanCore::DataSet* set : sets) {
            // Skips null entries, the departing data set and repeats, so a main data set that is
            // also in the list still gets one tab.
            if (!set || set == leaving || kept.count(set))
                continue;
            const auto found = m_tabs.find(set);
            std::shared_ptr<Tab> tab = found != m_tabs.end() ? found->second : std::make_shared<Tab>(set);
            kept.emplace(set, tab);
            list.push_back(tab);
        }
    }
    // Must come before the two controller calls: the signal sent by ActivateTab runs OnActiveTab
    // at once, which looks the key up in m_tabs.
    m_tabs = std::move(kept);
    m_controller.SetTabs(std::move(list));
    // The strip's new container marks no tab active until it is told again.
    const std::wstring key = KeyOf(database ? database->GetActiveDataSet() : nullptr);
    // The key is empty when the active data set has no tab, for example because it is leaving;
    // then no tab is marked active.
    if (!key.empty())
        m_controller.ActivateTab(key);
}

void SceneTabs::FollowActive()
{
    const std::wstring key = KeyOf(m_database ? m_database->GetActiveDataSet() : nullptr);
    // Comparing with the current key stops the echo when the database change began with a click on
    // that tab.
    if (!key.empty() && key != m_controller.GetActiveKey())
        m_controller.ActivateTab(key);
}

void SceneTabs::Renamed(const CorvanCore::DataSet* set)
{
    const auto found = m_tabs.find(set);
    if (found != m_tabs.end())
        m_controller.TabRenamed(found->second.get());
}

void SceneTabs::ActivateNext()
{
    const std::vector<CorvanTabPtr>& tabs = m_controller.GetTabs();
    if (!m_database || tabs.empty())
        return;
    const std::wstring active = KeyOf(m_database->GetActiveDataSet());
    const auto at = std::find_if(tabs.begin(), tabs.end(),
                                 [&active](const CorvanTabPtr& tab) { return TabKey(tab.get()) == active; });
    // With three tabs and the third active this wraps to the first. An active data set without a
    // tab has an empty key, which matches nothing, and also leads to the first.
    const auto next = at == tabs.end() || at + 1 == tabs.end() ? tabs.begin() : at + 1;
    m_controller.ActivateTab(TabKey(next->get()));
}

std::wstring SceneTabs::KeyOf(const CorvanCore::DataSet* set) const
{
    const auto found = m_tabs.find(set);
    return found == m_tabs.end() ? std::wstring() : TabKey(found->second.get());
}

void SceneTabs::OnActiveTab(const std::wstring& key)
{
    if (!m_database)
        return;
    // The map's keys point to const data sets, so the activation uses the tab's own pointer. A
    // data set that the database no longer contains is not activated.
    for (const auto& [set, tab] : m_tabs)
        if (TabKey(tab.get()) == key) {
            // The database tells the view, which follows with the same key: nothing more.
            if (m_database->ContainsDataSet(set) && set != m_database->GetActiveDataSet())
                m_database->ActivateDataSet(tab->set);
            return;
        }
}
