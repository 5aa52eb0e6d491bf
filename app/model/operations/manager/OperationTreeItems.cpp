/*
 * Presents an operation manager's undo and redo history as tree nodes. The manager's node
 * registers one node for each of the two lists, a list node registers its entries, and an entry
 * node registers its added and removed items. List nodes read the manager's own lists through a
 * plain pointer, while the nodes below them lock their entry on each call and show nothing once it
 * is gone. Nodes are created anew on each registration, so IsSameAs compares what two nodes stand
 * for.
 */
#include "model/operations/manager/OperationTreeItems.h"

#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"

using namespace CorvanCore;

namespace UILayer {

TreeItemOperationManager::TreeItemOperationManager(OperationManagerBase* manager) : m_manager(manager)
{
    if (m_manager)
        GetTreeItemStub(m_manager).AddTreeItem(this);
}

TreeItemOperationManager::~TreeItemOperationManager()
{
    // The stub lookup can come back null here, so it is tested before the node takes itself out.
    if (m_manager)
        if (ITreeItemStub* stub = FindTreeItemStub(m_manager))
            stub->RemoveTreeItem(this);
}

void TreeItemOperationManager::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_manager)
        return;
    // Both children keep the address of a list inside the manager, so they must not be used after
    // the manager is destroyed.
    tree.RegisterItem(new TreeItemOperationEntries(&m_manager->GetUndoList(), L"Undo List"));
    tree.RegisterItem(new TreeItemOperationEntries(&m_manager->GetRedoList(), L"Redo List"));
}

void TreeItemOperationEntries::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_list)
        return;
    for (const auto& entry : *m_list)
        tree.RegisterItem(new TreeItemOperationEntry(entry));
}

bool TreeItemOperationEntries::IsSameAs(const ITreeItem* other) const
{
    const auto* same = dynamic_cast<const TreeItemOperationEntries*>(other);
    return same && same->m_list == m_list && same->m_label == m_label;
}

void TreeItemOperationEntry::RegisterChildrenInTree(TreeFacade& tree)
{
    auto entry = m_entry.lock();
    if (!entry)
        return;
    tree.RegisterItem(new TreeItemOperationItemSet(entry, true, L"Added Items"));
    tree.RegisterItem(new TreeItemOperationItemSet(entry, false, L"Removed Items"));
}

bool TreeItemOperationEntry::IsSameAs(const ITreeItem* other) const
{
    const auto* same = dynamic_cast<const TreeItemOperationEntry*>(other);
    // Two expired entries would both lock to null and compare equal, hence the test for expiry
    // first.
    return same && !m_entry.expired() && same->m_entry.lock() == m_entry.lock();
}

std::wstring TreeItemOperationEntry::GetLabel() const
{
    auto entry = m_entry.lock();
    return entry ? entry->GetName() : std::wstring();
}

// The set belongs to the entry, and the lock taken here ends on return. The pointer is therefore
// good only while something else, such as the manager's lists, holds the entry.
const std::set<UndoReference>* TreeItemOperationItemSet::Set() const
{
    auto entry = m_entry.lock();
    if (!entry)
        return nullptr;
    return m_added ? &entry->GetAddedItems() : &entry->GetRemovedItems();
}

bool TreeItemOperationItemSet::HasChildrenInTree(const TreeFacade&) const
{
    const auto* set = Set();
    return set && !set->empty();
}

void TreeItemOperationItemSet::RegisterChildrenInTree(TreeFacade& tree)
{
    const auto* set = Set();
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    UndoPersistItems* registry = db ? db->GetUndoPersistItems() : nullptr;
    if (!set || !registry)
        return;
    // A reference the registry can't resolve to a data item is skipped, so a node that reports
    // children may still register none.
    for (UndoReference reference : *set)
        if (auto* item = dynamic_cast<IDataItem*>(registry->Find(reference)))
            tree.RegisterItem(new TreeItemBase<IDataItem>(item));
}

bool TreeItemOperationItemSet::IsSameAs(const ITreeItem* other) const
{
    const auto* same = dynamic_cast<const TreeItemOperationItemSet*>(other);
    return same && !m_entry.expired() && same->m_entry.lock() == m_entry.lock() && same->m_added == m_added;
}

} // namespace UILayer
