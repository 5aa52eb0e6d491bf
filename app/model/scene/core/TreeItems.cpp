/*
 * Shows the scene database as a tree: per-class item templates say which children an object has,
 * TreeModel keeps the nodes, and TreeFacade places the registered items among them. Children are
 * built one level at a time when a node is expanded. A later refresh runs the same registration
 * again and matches the new items against the old nodes, so nodes that match keep their expansion.
 * A process-wide table of stubs, keyed by object address, links an object to its tree items so
 * that they hear when it is destroyed.
 */
#include "model/scene/core/TreeItems.h"

#include <algorithm>
#include <unordered_map>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/Format.h"

using namespace CorvanCore;

namespace UILayer {

namespace {

std::unordered_map<const void*, ITreeItemStub>& Stubs()
{
    // Never freed: objects may still go during the program's exit.
    static auto* stubs = new std::unordered_map<const void*, ITreeItemStub>();
    return *stubs;
}

} // namespace

// Drops every entry equal to the item; one that is not in the list changes nothing.
void ITreeItemStub::RemoveTreeItem(ITreeItem* item)
{
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
}

// Creates an empty stub on first use. The reference survives later insertions into the table, but
// not the removal of this key by NotifyTreeObjectDestroyed.
ITreeItemStub& GetTreeItemStub(const void* key)
{
    return Stubs()[key];
}

// Lookup that never adds an entry; null when the key has no stub.
ITreeItemStub* FindTreeItemStub(const void* key)
{
    auto& stubs = Stubs();
    auto it = stubs.find(key);
    return it == stubs.end() ? nullptr : &it->second;
}

void NotifyTreeObjectDestroyed(const void* key)
{
    auto& stubs = Stubs();
    auto it = stubs.find(key);
    if (it == stubs.end())
        return;
    // The list is moved out and the stub erased before the first call, so an item that turns to
    // the stub table from OnObjectDestroyed finds no entry for this key and cannot change the list
    // being walked.
    const std::vector<ITreeItem*> items = std::move(it->second.m_items);
    stubs.erase(it);
    for (ITreeItem* item : items)
        item->OnObjectDestroyed();
}

const void* TreeKey(const Database* o)
{
    return o;
}
// With several bases, a pointer's address can depend on its static type. Converting to
// IUndoPersist first gives one key for an object, whether it is reached as a Part or as an
// IDataItem. A new overload for an IUndoPersist class must do the same, or its stub will not be
// found.
const void* TreeKey(const DataSet* o)
{
    return static_cast<const IUndoPersist*>(o);
}
const void* TreeKey(const Part* o)
{
    return static_cast<const IUndoPersist*>(o);
}
const void* TreeKey(const UniquePart* o)
{
    return static_cast<const IUndoPersist*>(o);
}
const void* TreeKey(const Group* o)
{
    return o;
}
const void* TreeKey(const IDataItem* o)
{
    return static_cast<const IUndoPersist*>(o);
}
const void* TreeKey(const UndoPersistItems* o)
{
    return o;
}
const void* TreeKey(const UndoPersistSet* o)
{
    return o;
}

// Eight hex digits padded with zeros: reference 26 gives "0x0000001a", a null object "0x00000000".
std::wstring FormatObjectId(const IUndoPersist* object)
{
    return hvn::win::FormatW(L"0x%08x", object ? object->GetUndoReference() : 0u);
}

// ---- per class ----

template <>
bool TreeItemBase<Database>::HasChildrenInTree(const TreeFacade&) const
{
    return true;
}
template <>
void TreeItemBase<Database>::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_object)
        return;
    if (DataSet* main = m_object->GetMainDataSet())
        tree.RegisterItem(CreateTreeItem(main));
    // The main set is already registered as the first child, so it is skipped here and appears
    // once.
    for (DataSet* set : m_object->GetDataSets())
        if (set && set != m_object->GetMainDataSet())
            tree.RegisterItem(CreateTreeItem(set));
    if (UndoPersistItems* registry = m_object->GetUndoPersistItems())
        tree.RegisterItem(CreateTreeItem(registry));
}
template <>
std::wstring TreeItemBase<Database>::GetLabel() const
{
    return L"Database";
}
template <>
IDataItem* TreeItemBase<Database>::GetIDataItem() const
{
    return nullptr;
}

template <>
bool TreeItemBase<DataSet>::HasChildrenInTree(const TreeFacade&) const
{
    if (!m_object)
        return false;
    const auto& items = m_object->GetItems();
    return std::any_of(items.begin(), items.end(), [](IDataItem* i) { return i != nullptr; });
}
// Two passes put the parts before the other items, each group in the set's own order. Null entries
// fail both tests, which agrees with HasChildrenInTree ignoring them.
template <>
void TreeItemBase<DataSet>::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_object)
        return;
    for (IDataItem* item : m_object->GetItems())
        if (dynamic_cast<Part*>(item))
            tree.RegisterItem(CreateTreeItem(item));
    for (IDataItem* item : m_object->GetItems())
        if (item && !dynamic_cast<Part*>(item))
            tree.RegisterItem(CreateTreeItem(item));
}
template <>
std::wstring TreeItemBase<DataSet>::GetLabel() const
{
    return L"";
}
template <>
IDataItem* TreeItemBase<DataSet>::GetIDataItem() const
{
    return nullptr;
}

template <>
bool TreeItemBase<Part>::HasChildrenInTree(const TreeFacade&) const
{
    return true;
}
// A part lists its unique part, which lists its parts again, so the tree can be opened without
// end. It stays finite because registration adds one level and goes deeper only into nodes already
// expanded.
template <>
void TreeItemBase<Part>::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_object)
        return;
    tree.RegisterItem(new TreeItemBase<UniquePart>(m_object->GetUniquePart()));
    if (const std::shared_ptr<Group>& group = m_object->GetGroup())
        tree.RegisterItem(CreateTreeItem(group.get()));
}
template <>
std::wstring TreeItemBase<Part>::GetLabel() const
{
    return m_object ? m_object->GetDescription() : L"";
}
template <>
IDataItem* TreeItemBase<Part>::GetIDataItem() const
{
    return m_object;
}

template <>
bool TreeItemBase<UniquePart>::HasChildrenInTree(const TreeFacade&) const
{
    return true;
}
template <>
void TreeItemBase<UniquePart>::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_object)
        return;
    for (Part* part : m_object->GetParts())
        if (part)
            tree.RegisterItem(CreateTreeItem(part));
}
template <>
std::wstring TreeItemBase<UniquePart>::GetLabel() const
{
    if (!m_object)
        return L"";
    MStlBase* mesh = m_object->GetStl();
    return std::wstring(mesh ? mesh->GetName() : L"") + L" [" + FormatObjectId(m_object) + L"]";
}
template <>
IDataItem* TreeItemBase<UniquePart>::GetIDataItem() const
{
    return nullptr;
}

template <>
bool TreeItemBase<Group>::HasChildrenInTree(const TreeFacade&) const
{
    return true;
}
template <>
void TreeItemBase<Group>::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_object)
        return;
    for (Part* part : m_object->GetMembers())
        tree.RegisterItem(CreateTreeItem(part));
}
template <>
std::wstring TreeItemBase<Group>::GetLabel() const
{
    return L"Group";
}
template <>
IDataItem* TreeItemBase<Group>::GetIDataItem() const
{
    return nullptr;
}

template <>
bool TreeItemBase<IDataItem>::HasChildrenInTree(const TreeFacade&) const
{
    return false;
}
template <>
void TreeItemBase<IDataItem>::RegisterChildrenInTree(TreeFacade&)
{
}
template <>
std::wstring TreeItemBase<IDataItem>::GetLabel() const
{
    return m_object ? m_object->GetDescription() : L"";
}
template <>
IDataItem* TreeItemBase<IDataItem>::GetIDataItem() const
{
    return m_object;
}

template <>
bool TreeItemBase<UndoPersistItems>::HasChildrenInTree(const TreeFacade&) const
{
    return true;
}
template <>
void TreeItemBase<UndoPersistItems>::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_object)
        return;
    // The casts only fit the item's non-const object pointer; the member lists are read here, not
    // changed.
    tree.RegisterItem(new TreeItemActiveItems(const_cast<UndoPersistMembers*>(&m_object->GetLive())));
    tree.RegisterItem(new TreeItemRemovedItems(const_cast<UndoPersistMembers*>(&m_object->GetRemoved())));
}
template <>
std::wstring TreeItemBase<UndoPersistItems>::GetLabel() const
{
    return L"Undo Persist Storage";
}
template <>
IDataItem* TreeItemBase<UndoPersistItems>::GetIDataItem() const
{
    return nullptr;
}

// Counts members of any kind, including those that registration passes over.
template <>
bool TreeItemBase<UndoPersistMembers>::HasChildrenInTree(const TreeFacade&) const
{
    return m_object && !m_object->empty();
}
template <>
void TreeItemBase<UndoPersistMembers>::RegisterChildrenInTree(TreeFacade& tree)
{
    if (!m_object)
        return;
    for (IUndoPersist* member : *m_object) {
        // The tests run in order and the first match decides. A data item that is not a part ends
        // in the second branch and gets no node.
        if (auto* set = dynamic_cast<DataSet*>(member))
            tree.RegisterItem(CreateTreeItem(set));
        else if (auto* item = dynamic_cast<IDataItem*>(member)) {
            // Items with a stub of their own: parts (others show as plain data items).
            if (dynamic_cast<Part*>(item))
                tree.RegisterItem(CreateTreeItem(item));
        } else if (auto* unique = dynamic_cast<UniquePart*>(member))
            tree.RegisterItem(new TreeItemBase<UniquePart>(unique));
    }
}
template <>
std::wstring TreeItemBase<UndoPersistMembers>::GetLabel() const
{
    return L"";
}
template <>
IDataItem* TreeItemBase<UndoPersistMembers>::GetIDataItem() const
{
    return nullptr;
}

ITreeItem* CreateTreeItem(Database* database)
{
    return new TreeItemBase<Database>(database);
}

// The runtime type picks the item class, so callers holding a plain IDataItem pointer still get a
// part's children. The caller owns the result until it passes it to RegisterItem.
ITreeItem* CreateTreeItem(IDataItem* item)
{
    if (Part* part = dynamic_cast<Part*>(item))
        return new TreeItemBase<Part>(part);
    return new TreeItemBase<IDataItem>(item);
}

ITreeItem* CreateTreeItem(Group* group)
{
    return new TreeItemBase<Group>(group);
}

ITreeItem* CreateTreeItem(UndoPersistItems* registry)
{
    return new TreeItemBase<UndoPersistItems>(registry);
}

ITreeItem* CreateTreeItem(DataSet* set)
{
    return new TreeItemBase<DataSet>(set);
}

// ---- the tree ----

void TreeModel::Expand(Node& node)
{
    // A node is built once; later changes come through a refresh, which skips nodes without this
    // flag.
    if (!node.item || node.expanded)
        return;
    node.expanded = true;
    TreeFacade facade;
    facade.BeginBuild(node);
    node.item->RegisterChildrenInTree(facade);
}

// Takes over the items given: each non-null one ends up in a node or is deleted when an old node
// matches. Old top-level nodes that match none are removed, so an empty list clears the tree.
void TreeModel::Refresh(std::vector<ITreeItem*> topLevel)
{
    TreeFacade facade;
    facade.BeginUpdate(m_root);
    m_root.expanded = true;
    for (ITreeItem* item : topLevel)
        facade.RegisterItem(item);
    facade.DeleteRemaining();
}

// The parent only gives the facade a valid level to return to. Siblings and the node's own label
// stay as they are, and a node not yet expanded is left alone.
void TreeModel::RefreshNode(Node& node)
{
    TreeFacade facade;
    facade.BeginUpdate(*(node.parent ? node.parent : &m_root));
    facade.RefreshChildren(node);
}

std::vector<std::wstring> TreeModel::Labels(const Node& node) const
{
    std::vector<std::wstring> out;
    for (const auto& child : node.children)
        out.push_back(child->label);
    return out;
}

// While building, the cursor is the child inserted last; null means that nothing has been inserted
// yet.
void TreeFacade::BeginBuild(TreeModel::Node& parent)
{
    m_parent = &parent;
    m_cursor = nullptr;
    m_update = false;
}

// While updating, the cursor is the first old child not yet matched; null means that none is left.
void TreeFacade::BeginUpdate(TreeModel::Node& parent)
{
    m_parent = &parent;
    m_cursor = parent.children.empty() ? nullptr : parent.children.front().get();
    m_update = true;
}

// A null cursor matches no child and gives the child count, so an update appends and
// DeleteRemaining erases nothing.
size_t TreeFacade::CursorIndex() const
{
    auto& children = m_parent->children;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == m_cursor)
            return i;
    return children.size();
}

TreeModel::Node* TreeFacade::Insert(size_t index, ITreeItem* item)
{
    auto node = std::make_unique<TreeModel::Node>();
    node->item.reset(item);
    node->label = item ? item->GetLabel() : L"";
    node->parent = m_parent;
    TreeModel::Node* raw = node.get();
    auto& children = m_parent->children;
    children.insert(children.begin() + std::ptrdiff_t(std::min(index, children.size())), std::move(node));
    return raw;
}

// Takes ownership of the item. During an update it may be deleted before this returns, so callers
// must not use it afterwards.
void TreeFacade::RegisterItem(ITreeItem* item)
{
    if (!item || !m_parent)
        return;
    if (m_update) {
        UpdateItem(item);
        return;
    }
    // After the cursor; with none, first.
    const size_t index = m_cursor ? CursorIndex() + 1 : 0;
    m_cursor = Insert(index, item);
}

// Searches from the cursor onwards only, so order matters. With old children A, B, C and the
// cursor on A, registering C erases A and B, keeps C and leaves the cursor null. If A is
// registered after that, it is appended as a new, unexpanded node.
void TreeFacade::UpdateItem(ITreeItem* item)
{
    auto& children = m_parent->children;
    const size_t start = CursorIndex();
    size_t found = children.size();
    for (size_t i = start; i < children.size(); ++i)
        if (children[i]->item && children[i]->item->IsSameAs(item)) {
            found = i;
            break;
        }
    size_t at;
    if (found < children.size()) {
        children.erase(children.begin() + std::ptrdiff_t(start), children.begin() + std::ptrdiff_t(found));
        at = start;
        // The old node keeps its own item along with its expansion and children; the new item
        // served only for the comparison.
        delete item;
        TreeModel::Node* node = children[at].get();
        node->label = node->item ? node->item->GetLabel() : L"";
        RefreshChildren(*node);
    } else {
        at = start;
        Insert(at, item);
    }
    // Computed from the index, because the earlier cursor may point to an erased node or have been
    // moved by RefreshChildren. Inserting X before B in A, B gives A, X, B with the cursor on B
    // again.
    m_cursor = at + 1 < children.size() ? children[at + 1].get() : nullptr;
}

// Recursive through RegisterItem and UpdateItem, so the facade's level is saved and put back
// around the pass over this node's children.
void TreeFacade::RefreshChildren(TreeModel::Node& node)
{
    if (!node.expanded || !node.item)
        return;
    TreeModel::Node* parent = m_parent;
    const bool update = m_update;
    m_parent = &node;
    m_cursor = node.children.empty() ? nullptr : node.children.front().get();
    m_update = true;
    node.item->RegisterChildrenInTree(*this);
    // Must run while the facade still stands on this node's level; after the restore it would
    // erase the node's siblings.
    DeleteRemaining();
    m_parent = parent;
    m_update = update;
    m_cursor = &node;
}

// Erases from the cursor to the end: the old children that no registered item matched. Their
// subtrees go with them.
void TreeFacade::DeleteRemaining()
{
    if (!m_parent)
        return;
    auto& children = m_parent->children;
    children.erase(children.begin() + std::ptrdiff_t(CursorIndex()), children.end());
    m_cursor = nullptr;
}

} // namespace UILayer
