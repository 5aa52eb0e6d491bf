/*
 * Shows the undo and redo lists of an operation manager as a tree and checks that the tree follows
 * an undo. Two scene activations fill the undo list, the tree is expanded level by level, and one
 * step is then undone and the nodes refreshed. The nodes are held by reference and by pointer
 * throughout, so the test relies on a refresh keeping the nodes that still match.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../scene/tests/SaxTestSupport.h"
#include "../../scene/tests/SceneTestSupport.h"
#include "OperationsTestSupport.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/manager/OperationTreeItems.h"
#include "model/operations/assemblies/SceneOperations.h"
#include "model/scene/core/Application.h"

using namespace CorvanCore;
using namespace UILayer;
using Labels = std::vector<std::wstring>;

TEST(OperationTreeItems, UndoAndRedoListsWithTheirEntries)
{
    saxtest::MapPreferences prefs;
    Application app;
    Database& db = *app.GetDatabase();
    OperationManager manager;
    DataSet* scene = new DataSet();
    db.AddDataSet(scene);
    // Each activation is recorded as a step, which gives the undo list the two entries counted
    // below.
    ASSERT_TRUE(optest::ActivateSceneAsStep(scene));
    ASSERT_TRUE(optest::ActivateSceneAsStep(db.GetMainDataSet()));

    TreeModel tree;
    tree.Refresh({new TreeItemOperationManager(&manager)});
    TreeModel::Node& operations = *tree.Child(tree.Root(), 0);
    EXPECT_EQ(operations.label, L"Operations");
    tree.Expand(operations);
    EXPECT_EQ(tree.Labels(operations), (Labels{L"Undo List", L"Redo List"}));
    TreeModel::Node& undo = *tree.Child(operations, 0);
    tree.Expand(undo);
    ASSERT_EQ(undo.children.size(), 2u);
    std::wstring name;
    // The front of the undo list has to be the first child, labelled with the name of its
    // operation.
    manager.GetUndoList().front()->GetOperation()->GetName(name);
    EXPECT_EQ(undo.children[0]->label, name);
    tree.Expand(*undo.children[0]);
    EXPECT_EQ(tree.Labels(*undo.children[0]), (Labels{L"Added Items", L"Removed Items"}));

    // One step undone: one entry moves to the redo list; the kept node stays. (The manager's
    // item never matches another, so its own level is refreshed from below.)
    TreeModel::Node* first = undo.children[0].get();
    // Undo takes the newest step, so the entry shown by `first` stays and must keep the very same
    // node.
    ASSERT_TRUE(manager.Undo());
    // The redo list is expanded before the refresh, so that the entry moved there appears as its
    // child.
    tree.Expand(*tree.Child(operations, 1));
    tree.RefreshNode(operations);
    EXPECT_EQ(undo.children.size(), 1u);
    EXPECT_EQ(undo.children[0].get(), first);
    EXPECT_EQ(tree.Child(operations, 1)->children.size(), 1u);
}
