#pragma once
// The model shown as a tree: each tree item knows the object it shows, its label, whether
// it has children and how to register them with a TreeFacade, which builds new nodes or
// matches them against the nodes already there. The tree items of an object are listed in
// the object's stub (kept beside the objects here), so that they learn when it goes.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/scene/core/UndoPersist.h"

namespace CorvanCore {
class Database;
class DataSet;
class Group;
class IDataItem;
class Part;
class UniquePart;
} // namespace CorvanCore

namespace UILayer {

class TreeFacade;

class ITreeItem {
public:
    virtual ~ITreeItem() = default;
    // The shown object is going away; forget it.
    virtual void OnObjectDestroyed() = 0;
    virtual bool IsValid() const = 0;
    virtual bool HasChildrenInTree(const TreeFacade& tree) const = 0;
    // One new tree item per child, in display order.
    virtual void RegisterChildrenInTree(TreeFacade& tree) = 0;
    virtual int GetUserValue() const = 0;
    // Of the same class and showing the same object.
    virtual bool IsSameAs(const ITreeItem* other) const = 0;
    virtual ITreeItem* Clone() const = 0;
    virtual std::wstring GetLabel() const = 0;
    virtual CorvanCore::IDataItem* GetIDataItem() const = 0;
};

// The tree items made for one object (not owned: the tree owns them).
class ITreeItemStub {
public:
    void AddTreeItem(ITreeItem* item) { m_items.push_back(item); }
    // Every entry equal to the item.
    void RemoveTreeItem(ITreeItem* item);
    const std::vector<ITreeItem*>& GetTreeItems() const { return m_items; }

private:
    friend void NotifyTreeObjectDestroyed(const void* key);
    std::vector<ITreeItem*> m_items;
};

// The stub of an object, by the key of the object (see TreeKey); made on first use.
ITreeItemStub& GetTreeItemStub(const void* key);
ITreeItemStub* FindTreeItemStub(const void* key);
// Tells the object's tree items that it is gone and drops its stub.
void NotifyTreeObjectDestroyed(const void* key);

// The key of a shown object: its undo-persist side when it has one, else its address.
// Defined where the classes are complete, so every user computes the same key.
const void* TreeKey(const CorvanCore::Database* o);
const void* TreeKey(const CorvanCore::DataSet* o);
const void* TreeKey(const CorvanCore::Part* o);
const void* TreeKey(const CorvanCore::UniquePart* o);
const void* TreeKey(const CorvanCore::Group* o);
const void* TreeKey(const CorvanCore::IDataItem* o);
const void* TreeKey(const CorvanCore::UndoPersistItems* o);
const void* TreeKey(const CorvanCore::UndoPersistSet* o);

// "0x" and the object's undo reference as eight lower-case hexadecimal digits.
std::wstring FormatObjectId(const CorvanCore::IUndoPersist* object);

using UndoPersistMembers = CorvanCore::UndoPersistSet;

// Shows one object of class X; the item is recorded in the object's stub while it has it.
template <class X>
class TreeItemBase : public ITreeItem {
public:
    explicit TreeItemBase(X* object, int userValue = 0) : m_object(object), m_userValue(userValue)
    {
        if (m_object)
            GetTreeItemStub(Key()).AddTreeItem(this);
    }
    ~TreeItemBase() override
    {
        if (m_object)
            if (ITreeItemStub* stub = FindTreeItemStub(Key()))
                stub->RemoveTreeItem(this);
        m_object = nullptr;
        m_userValue = 0;
    }

    void OnObjectDestroyed() override { m_object = nullptr; }
    bool IsValid() const override { return m_object != nullptr; }
    bool HasChildrenInTree(const TreeFacade& tree) const override;
    void RegisterChildrenInTree(TreeFacade& tree) override;
    int GetUserValue() const override { return m_userValue; }
    bool IsSameAs(const ITreeItem* other) const override
    {
        const auto* same = dynamic_cast<const TreeItemBase<X>*>(other);
        return same && typeid(*same) == typeid(*this) && same->m_object == m_object;
    }
    ITreeItem* Clone() const override { return new TreeItemBase<X>(m_object, m_userValue); }
    std::wstring GetLabel() const override;
    CorvanCore::IDataItem* GetIDataItem() const override;

    X* GetObject() const { return m_object; }

protected:
    const void* Key() const { return TreeKey(m_object); }

    X* m_object;
    int m_userValue;
};

// The behaviour per shown class, defined with the tree items.
#define UILAYER_TREE_ITEM_DECLARE(X)                                                                                  \
    template <>                                                                                                        \
    bool TreeItemBase<X>::HasChildrenInTree(const TreeFacade&) const;                                                  \
    template <>                                                                                                        \
    void TreeItemBase<X>::RegisterChildrenInTree(TreeFacade&);                                                         \
    template <>                                                                                                        \
    std::wstring TreeItemBase<X>::GetLabel() const;                                                                    \
    template <>                                                                                                        \
    CorvanCore::IDataItem* TreeItemBase<X>::GetIDataItem() const;
UILAYER_TREE_ITEM_DECLARE(CorvanCore::Database)
UILAYER_TREE_ITEM_DECLARE(CorvanCore::DataSet)
UILAYER_TREE_ITEM_DECLARE(CorvanCore::Part)
UILAYER_TREE_ITEM_DECLARE(CorvanCore::UniquePart)
UILAYER_TREE_ITEM_DECLARE(CorvanCore::Group)
UILAYER_TREE_ITEM_DECLARE(CorvanCore::IDataItem)
UILAYER_TREE_ITEM_DECLARE(CorvanCore::UndoPersistItems)
UILAYER_TREE_ITEM_DECLARE(UndoPersistMembers)
#undef UILAYER_TREE_ITEM_DECLARE

// The registry's live and removed sets.
class TreeItemActiveItems : public TreeItemBase<UndoPersistMembers> {
public:
    using TreeItemBase::TreeItemBase;
    std::wstring GetLabel() const override { return L"Active Items"; }
    ITreeItem* Clone() const override { return new TreeItemActiveItems(m_object, m_userValue); }
};
class TreeItemRemovedItems : public TreeItemBase<UndoPersistMembers> {
public:
    using TreeItemBase::TreeItemBase;
    std::wstring GetLabel() const override { return L"Removed Items"; }
    ITreeItem* Clone() const override { return new TreeItemRemovedItems(m_object, m_userValue); }
};

// The tree item an object of the model makes for itself.
ITreeItem* CreateTreeItem(CorvanCore::Database* database);
ITreeItem* CreateTreeItem(CorvanCore::IDataItem* item);
ITreeItem* CreateTreeItem(CorvanCore::Group* group);
ITreeItem* CreateTreeItem(CorvanCore::UndoPersistItems* registry);
ITreeItem* CreateTreeItem(CorvanCore::DataSet* set);

// A tree of nodes, each owning its tree item and showing its label; the model of a tree
// view control.
class TreeModel {
public:
    struct Node {
        std::unique_ptr<ITreeItem> item;
        std::wstring label;
        bool expanded = false;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    TreeModel() = default;
    TreeModel(const TreeModel&) = delete;
    TreeModel& operator=(const TreeModel&) = delete;

    Node& Root() { return m_root; }
    // Builds the node's children and marks it expanded.
    void Expand(Node& node);
    // Matches the top level against the given items (taken over) and refreshes every
    // expanded level below.
    void Refresh(std::vector<ITreeItem*> topLevel);
    // Matches the children of an expanded node against its item's children, level by
    // expanded level.
    void RefreshNode(Node& node);
    // The children's labels, for display and tests.
    std::vector<std::wstring> Labels(const Node& node) const;
    Node* Child(Node& node, size_t index) { return index < node.children.size() ? node.children[index].get() : nullptr; }

private:
    friend class TreeFacade;
    Node m_root;
};

class TreeFacade {
public:
    // Takes the item over: a new node after the cursor (build mode) or UpdateItem.
    void RegisterItem(ITreeItem* item);
    void UpdateItem(ITreeItem* item);
    void RefreshChildren(TreeModel::Node& node);
    // The cursor node and every later sibling go.
    void DeleteRemaining();

    // Build the children of `parent` from the start.
    void BeginBuild(TreeModel::Node& parent);
    // Match the children of `parent` from its first child on.
    void BeginUpdate(TreeModel::Node& parent);
    bool IsUpdating() const { return m_update; }

private:
    size_t CursorIndex() const;
    TreeModel::Node* Insert(size_t index, ITreeItem* item);

    TreeModel::Node* m_parent = nullptr;
    TreeModel::Node* m_cursor = nullptr; // null: the end (update) or before the first (build)
    bool m_update = false;
};

} // namespace UILayer
