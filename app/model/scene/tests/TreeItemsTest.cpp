/*
 * Builds a tree over a database and compares its node labels with the items behind them. A small
 * fixture fills the main data set and gives access to its expanded node; the tests then check the
 * order of children, what a grouped part shows, and which nodes outlive a refresh. The last test
 * works on tree items without a tree, through the stub that lists the items made for one object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/Group.h"
#include "model/scene/core/TreeItems.h"
#include "model/scene/parts/UniquePart.h"

using namespace CorvanCore;
using namespace UILayer;
using namespace scenetest;
using Labels = std::vector<std::wstring>;

namespace {

// The members depend on their order: db and main are references taken from app, so app has to be
// declared, and so built, before them.
struct Tree {
    Application app;
    Database& db = *app.GetDatabase();
    DataSet& main = *db.GetMainDataSet();
    TreeModel tree;

    Part* Add(const wchar_t* name)
    {
        Part* p = NewPart(name);
        p->SetName(name);
        db.MoveItemToDataSet(&main, p, false);
        return p;
    }
    TreeModel::Node& Expanded(TreeModel::Node& node)
    {
        tree.Expand(node);
        return node;
    }
    // The database node, expanded, and its main data set, expanded.
    TreeModel::Node& MainSet()
    {
        // A new item is made for the same database on each refresh; nodes already in the tree are
        // matched and kept, so node pointers stay comparable across refreshes.
        tree.Refresh({CreateTreeItem(&db)});
        TreeModel::Node& database = Expanded(*tree.Child(tree.Root(), 0));
        return Expanded(*tree.Child(database, 0));
    }
    void Refresh() { tree.Refresh({CreateTreeItem(&db)}); }
};

// Cuts a label at its first space, so "gear [12]" becomes "gear"; with no space, find gives npos
// and the whole label comes back.
std::wstring Head(const std::wstring& label)
{
    return label.substr(0, label.find(L' '));
}

Labels Heads(const Labels& labels)
{
    Labels out;
    for (const auto& l : labels)
        out.push_back(Head(l));
    return out;
}

} // namespace

TEST(TreeItems, PartsFirstThenOtherItemsAndTheRegistry)
{
    Tree t;
    t.db.MoveItemToDataSet(&t.main, new Untracked(), false);
    t.Add(L"gear");
    auto* machine = new Machine();
    t.db.MoveItemToDataSet(&t.main, machine, false);
    TreeModel::Node& set = t.MainSet();
    // The untracked item was added before the gear part, yet the part is listed first.
    EXPECT_EQ(Heads(t.tree.Labels(set)), (Labels{L"gear", L"untracked", machine->GetDescription().substr(0, machine->GetDescription().find(L' '))}));

    TreeModel::Node& database = *t.tree.Child(t.tree.Root(), 0);
    EXPECT_EQ(database.label, L"Database");
    TreeModel::Node& registry = t.Expanded(*t.tree.Child(database, 1));
    EXPECT_EQ(registry.label, L"Undo Persist Storage");
    EXPECT_EQ(t.tree.Labels(registry), (Labels{L"Active Items", L"Removed Items"}));
}

TEST(TreeItems, GroupedPartHasItsUniquePartAndItsGroup)
{
    Tree t;
    Part* a = t.Add(L"a");
    Part* b = t.Add(L"b");
    Group::Create({a, b});
    TreeModel::Node& set = t.MainSet();
    TreeModel::Node& part = t.Expanded(*t.tree.Child(set, 0));
    const Labels children = t.tree.Labels(part);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], std::wstring(a->GetStl()->GetName()) + L" [" + FormatObjectId(a->GetUniquePart()) + L"]");
    EXPECT_EQ(children[1], L"Group");
    TreeModel::Node& group = t.Expanded(*t.tree.Child(part, 1));
    EXPECT_EQ(Heads(t.tree.Labels(group)), (Labels{L"a", L"b"}));
    EXPECT_EQ(t.tree.Child(group, 1)->item->GetIDataItem(), b);
}

TEST(TreeItems, RefreshKeepsNodesDropsTheRemovedAndPlacesTheNew)
{
    Tree t;
    Part* a = t.Add(L"a");
    Part* b = t.Add(L"b");
    Part* c = t.Add(L"c");
    TreeModel::Node& set = t.MainSet();
    TreeModel::Node* nodeA = t.tree.Child(set, 0);
    TreeModel::Node* nodeC = t.tree.Child(set, 2);
    t.tree.Expand(*nodeC);
    ITreeItem* itemB = t.tree.Child(set, 1)->item.get();

    // A part that is gone: its items learn of it.
    t.db.DetachItem(b, false);
    // itemB is a bare pointer to an item its node owns, so it is read before the refresh drops
    // that node.
    EXPECT_FALSE(itemB->IsValid());
    EXPECT_EQ(itemB->GetIDataItem(), nullptr);
    t.Refresh();
    ASSERT_EQ(Heads(t.tree.Labels(set)), (Labels{L"a", L"c"}));
    EXPECT_EQ(t.tree.Child(set, 0), nodeA);
    EXPECT_EQ(t.tree.Child(set, 1), nodeC);
    EXPECT_TRUE(nodeC->expanded);
    EXPECT_EQ(nodeC->children.size(), 1u);

    // A new part between: parts come first, so it follows c among the parts.
    t.Add(L"d");
    t.Refresh();
    EXPECT_EQ(Heads(t.tree.Labels(set)), (Labels{L"a", L"c", L"d"}));
    EXPECT_EQ(t.tree.Child(set, 1), nodeC);
    (void)a;
    (void)c;
}

TEST(TreeItems, StubsListTheirItemsAndForgetThem)
{
    Tree t;
    Part* a = t.Add(L"a");
    {
        TreeItemBase<Part> item(a);
        ASSERT_NE(FindTreeItemStub(TreeKey(a)), nullptr);
        EXPECT_EQ(FindTreeItemStub(TreeKey(a))->GetTreeItems().size(), 1u);
        std::unique_ptr<ITreeItem> clone(item.Clone());
        EXPECT_TRUE(clone->IsSameAs(&item));
        TreeItemBase<IDataItem> other(a);
        // The item type counts too: TreeItemBase<IDataItem> over the same part is a different
        // item, though it joins the same stub.
        EXPECT_FALSE(other.IsSameAs(&item));
        EXPECT_EQ(FindTreeItemStub(TreeKey(a))->GetTreeItems().size(), 3u);
    }
    // Leaving the block destroys all three items and takes them off the stub's list, while the
    // stub itself can still be found.
    EXPECT_TRUE(FindTreeItemStub(TreeKey(a))->GetTreeItems().empty());
}
