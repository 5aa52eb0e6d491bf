/*
 * Tree items that look at the operation manager's data without owning it. The upper two levels
 * hold raw pointers that OnObjectDestroyed clears, the lower two weak pointers, so none of them
 * keeps an undo step alive. Below the manager item, IsValid tells whether the data is still there.
 * None of them stands for a data item, so GetIDataItem is null throughout.
 */
#pragma once
// The operation manager in the model tree: its undo and redo lists, each entry with the
// items its step added and removed.
#include <memory>
#include <set>
#include <string>

#include "model/operations/manager/OperationManagerBase.h"
#include "model/scene/core/TreeItems.h"

namespace UILayer {

// Gives no clone and equals no other item, itself included, unlike the levels below it.
class TreeItemOperationManager : public ITreeItem {
public:
    explicit TreeItemOperationManager(CorvanCore::OperationManagerBase* manager);
    ~TreeItemOperationManager() override;
    // After this the pointer is null while IsValid still answers true, so code that uses m_manager
    // has to test the pointer itself.
    void OnObjectDestroyed() override { m_manager = nullptr; }
    bool IsValid() const override { return true; }
    bool HasChildrenInTree(const TreeFacade&) const override { return true; }
    void RegisterChildrenInTree(TreeFacade& tree) override;
    int GetUserValue() const override { return 0; }
    bool IsSameAs(const ITreeItem*) const override { return false; }
    ITreeItem* Clone() const override { return nullptr; }
    std::wstring GetLabel() const override { return L"Operations"; }
    CorvanCore::IDataItem* GetIDataItem() const override { return nullptr; }

private:
    CorvanCore::OperationManagerBase* m_manager;
};

// Points at a list it does not own. An empty list is still valid but shows no children; a cleared
// pointer is neither valid nor expandable.
class TreeItemOperationEntries : public ITreeItem {
public:
    TreeItemOperationEntries(const CorvanCore::OperationManagerBase::EntryList* list, std::wstring label)
        : m_list(list), m_label(std::move(label))
    {
    }
    void OnObjectDestroyed() override { m_list = nullptr; }
    bool IsValid() const override { return m_list != nullptr; }
    bool HasChildrenInTree(const TreeFacade&) const override { return m_list && !m_list->empty(); }
    void RegisterChildrenInTree(TreeFacade& tree) override;
    int GetUserValue() const override { return 0; }
    bool IsSameAs(const ITreeItem* other) const override;
    // The clone shares the list pointer but has to be told of the destruction separately: clearing
    // one item leaves the other's pointer set.
    ITreeItem* Clone() const override { return new TreeItemOperationEntries(m_list, m_label); }
    std::wstring GetLabel() const override { return m_label; }
    CorvanCore::IDataItem* GetIDataItem() const override { return nullptr; }

private:
    const CorvanCore::OperationManagerBase::EntryList* m_list;
    std::wstring m_label;
};

// The entry is known while some list still holds it.
class TreeItemOperationEntry : public ITreeItem {
public:
    explicit TreeItemOperationEntry(const CorvanCore::OperationManagerBase::EntryPointer& entry) : m_entry(entry) {}
    void OnObjectDestroyed() override { m_entry.reset(); }
    bool IsValid() const override { return !m_entry.expired(); }
    bool HasChildrenInTree(const TreeFacade&) const override { return true; }
    void RegisterChildrenInTree(TreeFacade& tree) override;
    int GetUserValue() const override { return 0; }
    bool IsSameAs(const ITreeItem* other) const override;
    // lock yields an empty pointer once the entry is gone, so the clone of an expired item is
    // expired as well.
    ITreeItem* Clone() const override { return new TreeItemOperationEntry(m_entry.lock()); }
    std::wstring GetLabel() const override;
    CorvanCore::IDataItem* GetIDataItem() const override { return nullptr; }

private:
    // Weak, so that an entry dropped from the lists can be freed while the tree still shows it.
    std::weak_ptr<CorvanCore::OperationManagerBase::OperationEntry> m_entry;
};

// The added or removed items of an entry: the data items among them, ascending.
class TreeItemOperationItemSet : public ITreeItem {
public:
    TreeItemOperationItemSet(const CorvanCore::OperationManagerBase::EntryPointer& entry, bool added,
                             std::wstring label)
        : m_entry(entry), m_added(added), m_label(std::move(label))
    {
    }
    void OnObjectDestroyed() override { m_entry.reset(); }
    bool IsValid() const override { return !m_entry.expired(); }
    bool HasChildrenInTree(const TreeFacade&) const override;
    void RegisterChildrenInTree(TreeFacade& tree) override;
    int GetUserValue() const override { return 0; }
    bool IsSameAs(const ITreeItem* other) const override;
    // Flag and label go along, since the entry alone does not tell the added set from the removed
    // one.
    ITreeItem* Clone() const override { return new TreeItemOperationItemSet(m_entry.lock(), m_added, m_label); }
    std::wstring GetLabel() const override { return m_label; }
    CorvanCore::IDataItem* GetIDataItem() const override { return nullptr; }

private:
    const std::set<CorvanCore::UndoReference>* Set() const;

    std::weak_ptr<CorvanCore::OperationManagerBase::OperationEntry> m_entry;
    bool m_added;
    std::wstring m_label;
};

} // namespace UILayer
