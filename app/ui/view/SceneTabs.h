#pragma once
// The scene tabs over the view: one tab per data set of the database in its order, the parts
// scene only while the preferences show it. A data set keeps its tab object, and so its key,
// for as long as it has a tab, so a rename or a new list leaves the active tab where it was;
// a click on a tab activates its data set.
#include <map>
#include <memory>
#include <string>

#include "ui/view/TabViewController.h"

namespace CorvanCore {
class DataSet;
class Database;
} // namespace CorvanCore

class SceneTabs {
public:
    explicit SceneTabs(TabViewController& controller);
    ~SceneTabs();
    SceneTabs(const SceneTabs&) = delete;
    SceneTabs& operator=(const SceneTabs&) = delete;

    // `leaving` is a data set on its way out that the database still lists.
    void Rebuild(CorvanCore::Database* database, const CorvanCore::DataSet* leaving = nullptr);
    // The active data set's tab becomes the active tab.
    void FollowActive();
    void Renamed(const CorvanCore::DataSet* set);
    // Activates the data set after the active one in the tab order, the first after the last.
    void ActivateNext();

    // Empty when the data set has no tab.
    std::wstring KeyOf(const CorvanCore::DataSet* set) const;

private:
    class Tab;
    void OnActiveTab(const std::wstring& key);

    TabViewController& m_controller;
    CorvanCore::Database* m_database = nullptr;
    std::map<const CorvanCore::DataSet*, std::shared_ptr<Tab>> m_tabs;
    unsigned m_connection = 0;
};
