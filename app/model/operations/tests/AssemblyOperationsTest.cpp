// The assembly operations: what each builds, and that one undo step brings every part and
// data set back, trees included.
#include <algorithm>
#include <functional>

#include "PartOperationsTestSupport.h"
#include "model/operations/assemblies/AssemblyOperations.h"
#include "model/operations/assemblies/SceneOperations.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/database/DataSet.h"
#include "slicing/properties/PersistentProperties.h"

using namespace CorvanCore;
using HvnAM::AssemblyComponent;
using Operations::AssemblySelection;
using Operations::AssemblySelectionItem;
using scenetest::Cube;

namespace {

// Cubes of 10 at x = 0, 100, 200, ... as one mesh: one shell each.
MStlBase* Shells(int count)
{
    // The caller gets the mesh as a bare pointer; Build hands it on to Add or SetMesh, neither of
    // which is followed by a delete.
    MStlBase* mesh = Cube(10);
    // The edge is 10 and the step 100, so neighbouring cubes lie 90 apart and share no corner;
    // that gap keeps them separate shells. A count of 3 gives 3 * 12 = 36 triangles, the number
    // the tests expect for "plain" and "b".
    for (int k = 1; k < count; ++k) {
        // This cube is a source for one round: its triangles are copied by coordinates into the
        // result, and the smart pointer frees it at the end of the round.
        std::unique_ptr<MStlBase> more(Cube(10, 100 * k));
        more->ForEachTriangle([&](MStlTriangle* t) {
            mesh->AddTriangle(t->points[0]->x, t->points[0]->y, t->points[0]->z, t->points[1]->x, t->points[1]->y,
                              t->points[1]->z, t->points[2]->x, t->points[2]->y, t->points[2]->z);
        });
    }
    return mesh;
}

// Writes a component as name:triangles, then its children in brackets with a space after each,
// recursively. The tree from Build reads "Root:12(a:12 b:36(b0:12 ) )". A component without a mesh
// counts 0, so it looks the same as one with an empty mesh.
std::wstring Tree(const AssemblyComponent* c)
{
    std::wstring text = c->GetName() + L":" + std::to_wstring(c->GetMesh() ? c->GetMesh()->CountTriangles() : 0);
    if (!c->GetSubComponents().empty()) {
        text += L"(";
        for (const auto& sub : c->GetSubComponents())
            text += Tree(sub.get()) + L" ";
        text += L")";
    }
    return text;
}

// One line per part of every data set: name, triangles, tree.
std::vector<std::wstring> Describe(Database& db)
{
    std::vector<std::wstring> lines;
    // Covers the whole database and not just the main data set, so parts that an operation puts
    // into another set, or leaves behind in one, show up in the comparison.
    for (DataSet* set : AllDataSets(db)) {
        // The item count also catches items that are not parts, which get no line of their own
        // below.
        lines.push_back(L"set " + std::to_wstring(set->GetItems().size()));
        for (IDataItem* item : set->GetItems())
            if (auto* p = dynamic_cast<Part*>(item)) {
                // A part without an assembly has no root component and is written with "-", so
                // turning a plain part into an assembly, or back, changes its line even when the
                // triangle count stays the same.
                const AssemblyComponent* root = HvnAM::GetAssemblyComponent(p->GetStl());
                lines.push_back(p->GetName() + L" " + std::to_wstring(p->GetStl()->CountTriangles()) + L" " +
                                (root ? Tree(root) : L"-"));
            }
    }
    // Undo may put parts back in another order; sorting makes the comparison ignore that. The
    // lines hold no coordinates, so places in space are checked separately through ScenePoints.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Build fills the scene and points the public members at its parts and components. An operation
// may consume what they point to, so tests look results up again with Find or
// GetAssemblyComponent. Calling Build again adds a second set of parts and redirects the members
// to it.
class Assemblies : public partops::Scene {
protected:
    // "asm": root with content, children "a" (one cube) and "b" (three shells) with "b0"
    // below it; "plain": three shells; "other": one cube.
    void Build()
    {
        asmPart = Add(Cube(10), L"asm");
        // The turn and shift give this part another placement than the plain ones, so a component
        // that moves in or out keeps its place only if its coordinates are converted.
        asmPart->SetTransformation(scenetest::TurnAndShift(90, 50));
        // Passing true creates the assembly. This has to come before GetAssemblyComponent, which
        // returns null for a part that has none. The part's own cube becomes the mesh of the root,
        // hence "Root:12" in the expected trees.
        HvnAM::GetAssemblyInfo(asmPart->GetStl(), true);
        AssemblyComponent* root = HvnAM::GetAssemblyComponent(asmPart->GetStl());
        a = Operations::AddNamedChild(root);
        a->SetName(L"a");
        a->SetMesh(Cube(5), true);
        b = Operations::AddNamedChild(root);
        b->SetName(L"b");
        b->SetMesh(Shells(3), true);
        b0 = Operations::AddNamedChild(b);
        b0->SetName(L"b0");
        b0->SetMesh(Cube(3), true);
        plain = Add(Shells(3), L"plain");
        other = Add(Cube(10), L"other");
    }
    // Searches the main data set and returns the first part of that name, or null. The tests use
    // null as proof that an operation consumed or removed a part.
    Part* Find(const std::wstring& name)
    {
        for (IDataItem* item : db.GetMainDataSet()->GetItems())
            if (auto* p = dynamic_cast<Part*>(item); p && p->GetName() == name)
                return p;
        return nullptr;
    }
    // Fills in the parameters the operations share and runs the operation. What it works on
    // travels in the items, so the part list given to Run stays empty. Targets are specific to
    // some operations and must be set on the parameters before this call.
    template <class Op>
    bool RunAssembly(Op* op, const AssemblySelection& items)
    {
        op->GetParameters().dataSet = db.GetMainDataSet();
        op->GetParameters().items = items;
        return Run(op, {});
    }

public:
    // These are public because the lambdas in the case table reach them through an Assemblies
    // reference; inside a test class derived from the fixture, protected members are not
    // accessible through a reference to the base.
    Part *asmPart = nullptr, *plain = nullptr, *other = nullptr;
    AssemblyComponent *a = nullptr, *b = nullptr, *b0 = nullptr;
};

} // namespace

TEST_F(Assemblies, EveryOperationUndoesInOneStep)
{
    // A case fills the selection and returns a new operation. The lambdas take the fixture as an
    // argument and read its pointers when called, so one table serves although the parts are built
    // anew for each round.
    struct Case {
        const char* name;
        std::function<CorvanCore::IOperation*(Assemblies&, AssemblySelection&)> make;
    };
    const Case cases[] = {
        {"create", [](Assemblies& t, AssemblySelection& s) {
             // A selection item is a part, a flag for the whole part, and a list of components.
             // Here both parts are taken whole, so the lists are empty.
             s = {{t.plain, true, {}}, {t.other, true, {}}};
             return new Operations::OperationAssemblyCreate();
         }},
        {"flatten", [](Assemblies& t, AssemblySelection& s) {
             // Mixes a direct child of the root and a component one level deeper with a whole
             // part, so one undo has to restore two depths of the tree and a separate part.
             s = {{t.asmPart, false, {t.a, t.b0}}, {t.other, true, {}}};
             return new Operations::OperationAssemblyFlatten();
         }},
        {"explode", [](Assemblies& t, AssemblySelection& s) {
             // One entry splits the mesh of a whole plain part, the other that of a component
             // which already has the child b0; both have three shells.
             s = {{t.plain, true, {}}, {t.asmPart, false, {t.b}}};
             return new Operations::OperationAssemblyExplodeShells();
         }},
        {"unload", [](Assemblies& t, AssemblySelection& s) {
             s = {{t.asmPart, false, {t.b}}, {t.other, true, {}}};
             return new Operations::OperationAssemblyUnload();
         }},
        {"merge", [](Assemblies& t, AssemblySelection& s) {
             s = {{t.asmPart, true, {}}, {t.plain, true, {}}};
             return new Operations::OperationAssemblyMerge();
         }},
        {"to data set", [](Assemblies& t, AssemblySelection& s) {
             s = {{t.asmPart, false, {t.a, t.b}}};
             return new Operations::OperationAssemblyMoveToDataSet();
         }},
        {"to part", [](Assemblies& t, AssemblySelection& s) {
             s = {{t.other, true, {}}, {t.asmPart, false, {t.b0}}};
             auto* op = new Operations::OperationAssemblyMoveToPart();
             // RunAssembly knows nothing of targets, so the target goes in here while the
             // operation's concrete type is still at hand.
             op->GetParameters().targetPart = t.plain;
             return op;
         }},
        {"to component", [](Assemblies& t, AssemblySelection& s) {
             s = {{t.plain, true, {}}, {t.asmPart, false, {t.b0}}};
             auto* op = new Operations::OperationAssemblyMoveToComponent();
             // A component target is named together with the part that holds it. Here b0 moves
             // from b to a within one part while "plain" comes in from outside.
             op->GetParameters().targetComponent = {t.asmPart, t.a};
             return op;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        const std::vector<std::wstring> before = Describe(db);
        AssemblySelection items;
        // Owns the operation until it has run, so an early exit from the checks below frees it.
        std::unique_ptr<IOperation> op(c.make(*this, items));
        auto* typed = dynamic_cast<Operations::OperationAssemblyBase*>(op.get());
        ASSERT_NE(typed, nullptr);
        // The eight operations share this one kind; the concrete class tells them apart.
        EXPECT_EQ(op->GetKind(), 10007);
        EXPECT_TRUE(typed->IsRecoveryPoint());
        EXPECT_FALSE(typed->IsMergeable());
        ASSERT_TRUE(RunAssembly(typed, items));
        // After a successful run the operation belongs to the undo history, as in the other tests,
        // which pass a bare new to RunAssembly. Keeping ownership here would delete it twice.
        op.release();
        const std::vector<std::wstring> after = Describe(db);
        // Without this check an operation that did nothing would pass, since undo would trivially
        // restore the same description.
        EXPECT_NE(after, before);
        ASSERT_TRUE(manager.Undo());
        EXPECT_EQ(Describe(db), before);
        ASSERT_TRUE(manager.Redo());
        // Redo has to reach the state of the first run exactly, names of newly made parts and
        // components included.
        EXPECT_EQ(Describe(db), after);
        // The history goes first and the data sets second, so that no recorded step outlives the
        // scene it refers to. The next round then starts from an empty database.
        manager.ClearUndoHistory();
        db.Clear();
    }
}

TEST_F(Assemblies, CreateWrapsComponentsOrParts)
{
    Build();
    // Components of one part: a new child of their common ancestor.
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyCreate(), {{asmPart, false, {a, b0}}}));
    AssemblyComponent* root = HvnAM::GetAssemblyComponent(asmPart->GetStl());
    // The common ancestor of a (below the root) and b0 (below b) is the root. Both leave their old
    // places, b keeps its 36 triangles without a child, and the new component comes last with no
    // mesh of its own and its children in selection order.
    EXPECT_EQ(Tree(root), L"Root:12(b:36 Assembly:0(a:12 b0:12 ) )");

    // Two whole parts: a new selected part whose components are named after them.
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyCreate(), {{plain, true, {}}, {other, true, {}}}));
    // The two parts are gone from the data set because their meshes now live in the components of
    // the new one.
    EXPECT_EQ(Find(L"plain"), nullptr);
    EXPECT_EQ(Find(L"other"), nullptr);
    Part* made = Find(L"Assembly");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsSelected());
    // The new root holds no triangles itself; "plain" brings 3 * 12 = 36 and "other" 12, in
    // selection order.
    EXPECT_EQ(Tree(HvnAM::GetAssemblyComponent(made->GetStl())), L"Root:0(plain:36 other:12 )");
}

TEST_F(Assemblies, ExplodingSplitsOnlySeveralShells)
{
    Part* single = Add(Cube(10), L"single");
    Part* three = Add(Shells(3), L"three");
    Part* two = Add(Shells(2), L"two");
    // Makes "two" an assembly whose root keeps the mesh with two shells and has a child without a
    // mesh, so the split has to add to existing children.
    Operations::AddNamedChild(HvnAM::GetAssemblyInfo(two->GetStl(), true)->GetMainComponent())->SetName(L"c");
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyExplodeShells(),
                            {{single, true, {}}, {three, true, {}}, {two, true, {}}}));
    // With a single shell there is nothing to split, so no assembly is created and the 12
    // triangles stay in the part.
    EXPECT_EQ(HvnAM::GetAssemblyComponent(single->GetStl()), nullptr);
    EXPECT_EQ(single->GetStl()->CountTriangles(), 12u);
    const AssemblyComponent* root = HvnAM::GetAssemblyComponent(three->GetStl());
    ASSERT_NE(root, nullptr);
    // A plain part becomes an assembly with an empty root. The shells are named after the part and
    // numbered from 1, and 36 triangles become three times 12.
    EXPECT_EQ(Tree(root), L"Root:0(three #1:12 three #2:12 three #3:12 )");
    // An assembly's own mesh: its shells join the children, the mesh is emptied.
    root = HvnAM::GetAssemblyComponent(two->GetStl());
    ASSERT_NE(root, nullptr);
    // The existing child stays first and the shells follow it; the 24 triangles of the root end up
    // as 12 in each.
    EXPECT_EQ(Tree(root), L"Root:0(c:0 two #1:12 two #2:12 )");
}

TEST_F(Assemblies, NothingMovesIntoItsOwnSubtree)
{
    Build();
    const std::wstring before = Tree(HvnAM::GetAssemblyComponent(asmPart->GetStl()));
    auto* op = new Operations::OperationAssemblyMoveToComponent();
    // b0 is a child of b, so moving b there would cut the branch off from the root and tie it into
    // a loop.
    op->GetParameters().targetComponent = {asmPart, b0};
    ASSERT_TRUE(RunAssembly(op, {{asmPart, false, {b}}}));
    op = new Operations::OperationAssemblyMoveToComponent();
    // The second attempt names b as its own target. Both runs still return true: such an item is
    // skipped and does not make the operation fail.
    op->GetParameters().targetComponent = {asmPart, b};
    ASSERT_TRUE(RunAssembly(op, {{asmPart, false, {b}}}));
    EXPECT_EQ(Tree(HvnAM::GetAssemblyComponent(asmPart->GetStl())), before);
}

TEST_F(Assemblies, MovedItemsKeepTheirPlaceInSpace)
{
    Build();
    // Taken before the move, because afterwards the part no longer exists and its pointer must not
    // be used.
    const auto cornersOfOther = partops::ScenePoints(other);
    // A plain target becomes the first component of a new assembly; the items go under it.
    auto* op = new Operations::OperationAssemblyMoveToPart();
    op->GetParameters().targetPart = asmPart;
    ASSERT_TRUE(RunAssembly(op, {{other, true, {}}}));
    EXPECT_EQ(Find(L"other"), nullptr);
    AssemblyComponent* root = HvnAM::GetAssemblyComponent(asmPart->GetStl());
    // The target is an assembly already, so the item joins as the last child of its root: a, b and
    // then "other" make three.
    ASSERT_EQ(root->GetSubComponents().size(), 3u);
    AssemblyComponent* component = root->GetSubComponents().back().get();
    EXPECT_EQ(component->GetName(), L"other");

    // Out again as a part of its own: the same points in the scene.
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyMoveToDataSet(), {{asmPart, false, {component}}}));
    // The extracted part is a new object that takes its name from the component; the member
    // "other" still holds the old pointer.
    Part* back = Find(L"other");
    ASSERT_NE(back, nullptr);
    // The turn there and back may cost the mesh's coordinates one unit.
    const auto moved = partops::ScenePoints(back);
    // Equal lengths are needed before the loop, which uses one index for both lists.
    ASSERT_EQ(moved.size(), cornersOfOther.size());
    for (size_t i = 0; i < moved.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(double(moved[i][k]), double(cornersOfOther[i][k]), 1.0);

    // Into a plain part: a new assembly holds the target first, the items below it.
    op = new Operations::OperationAssemblyMoveToPart();
    op->GetParameters().targetPart = plain;
    ASSERT_TRUE(RunAssembly(op, {{back, true, {}}}));
    Part* made = Find(L"Assembly");
    ASSERT_NE(made, nullptr);
    // The new root is empty, the target sits below it with its 36 triangles, and "other" hangs
    // under the target and not beside it.
    EXPECT_EQ(Tree(HvnAM::GetAssemblyComponent(made->GetStl())), L"Root:0(plain:36(other:12 ) )");
}

TEST_F(Assemblies, FlatteningExtractsEachComponentOnce)
{
    Build();
    // "mid" holds only b0's sibling chain: mid > deep, both selected; mid dies with deep.
    AssemblyComponent* mid = Operations::AddNamedChild(a);
    mid->SetName(L"mid");
    // Without a mesh, "mid" has nothing to become a part of; it is in the tree just to hold
    // "deep".
    mid->SetMesh(nullptr, true);
    AssemblyComponent* deep = Operations::AddNamedChild(mid);
    deep->SetName(L"deep");
    deep->SetMesh(Cube(2), true);
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyFlatten(),
                            {{asmPart, false, {mid, deep, b0}}, {other, true, {}}}));
    const bool logged = std::any_of(log.Events().begin(), log.Events().end(), [](const auto& e) {
        // The log line lists the components of each part in selection order, and a part taken
        // whole has empty braces. The text is compared exactly, spaces included.
        return e.message == "- on assembly components: asm { mid; deep; b0;  }; other {  }; ";
    });
    EXPECT_TRUE(logged);
    EXPECT_NE(Find(L"deep"), nullptr);
    EXPECT_NE(Find(L"b0"), nullptr);
    // "mid" is selected too, yet it yields no part: once "deep" has left, it has neither mesh nor
    // children and is dropped.
    EXPECT_EQ(Find(L"mid"), nullptr);
    // a loses the branch below it and b loses b0, while their own meshes of 12 and 36 triangles
    // stay.
    EXPECT_EQ(Tree(HvnAM::GetAssemblyComponent(asmPart->GetStl())), L"Root:12(a:12 b:36 )");

    // One component entry: the selection moves up to its common ancestor.
    Build();
    // This Build added new parts beside those of the first round, and the pointers now name the
    // new ones. With one entry of components the result stays inside the part, and no new parts
    // are made.
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyFlatten(), {{asmPart, false, {b0, a}}}));
    // The common ancestor is the root. a is already its child and keeps its place although it is
    // listed second; b0 leaves b and is appended.
    EXPECT_EQ(Tree(HvnAM::GetAssemblyComponent(asmPart->GetStl())), L"Root:12(a:12 b:36 b0:12 )");

    // The root listed with all its children: it dies with the last of them, the part keeps
    // its own mesh as a plain part.
    Build();
    AssemblyComponent* root = HvnAM::GetAssemblyComponent(asmPart->GetStl());
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyFlatten(),
                            {{asmPart, false, {root, a, b}}, {other, true, {}}}));
    EXPECT_NE(Find(L"a"), nullptr);
    EXPECT_NE(Find(L"b"), nullptr);
    EXPECT_EQ(HvnAM::GetAssemblyComponent(asmPart->GetStl()), nullptr);
    // What remains is the root's own cube of 12 triangles; the meshes of the children left with
    // them.
    EXPECT_EQ(asmPart->GetStl()->CountTriangles(), 12u);
}

TEST_F(Assemblies, MergingJoinsMeshesInPlace)
{
    Build();
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyMerge(), {{asmPart, false, {a, b}}}));
    // Merging b takes its child b0 along: 12 + 36 + 12 = 60. The root was not selected and keeps
    // its own 12 triangles.
    EXPECT_EQ(Tree(HvnAM::GetAssemblyComponent(asmPart->GetStl())), L"Root:12(Merged:60 )");

    const auto points = partops::ScenePoints(other);
    ASSERT_TRUE(RunAssembly(new Operations::OperationAssemblyMerge(), {{other, true, {}}, {plain, true, {}}}));
    Part* merged = Find(L"Merged");
    ASSERT_NE(merged, nullptr);
    // 12 triangles of "other" and 36 of "plain".
    EXPECT_EQ(merged->GetStl()->CountTriangles(), 48u);
    EXPECT_EQ(Find(L"other"), nullptr);
    const auto all = partops::ScenePoints(merged);
    // std::includes needs both ranges sorted the same way, so this relies on the order ScenePoints
    // returns. It shows that the corners of "other" are found at their old places in the merged
    // part.
    EXPECT_TRUE(std::includes(all.begin(), all.end(), points.begin(), points.end()));
}

TEST_F(Assemblies, ConvertingToRegularPartsMergesUntypedTreesOnly)
{
    Build();
    Part* typed = Add(Cube(10), L"typed");
    HvnAM::Assembly* info = HvnAM::GetAssemblyInfo(typed->GetStl(), true);
    // The type property is what sets this assembly apart from the one in Build, which has none; it
    // decides whether the conversion merges the tree.
    info->GetProperties()->SetString(L"AssemblyType", L"HullAndCore");
    Operations::AddNamedChild(info->GetMainComponent())->SetMesh(Cube(4), true);
    const std::vector<std::wstring> before = Describe(db);

    ASSERT_TRUE(Operations::ConvertAssembliesToRegular({asmPart, typed}, {}));
    EXPECT_EQ(HvnAM::GetAssemblyComponent(asmPart->GetStl()), nullptr);
    // The untyped tree is merged into one mesh: root 12, a 12, b 36 and b0 12, together 72.
    EXPECT_EQ(asmPart->GetStl()->CountTriangles(), 12u + 12 + 36 + 12);
    EXPECT_EQ(HvnAM::GetAssemblyComponent(typed->GetStl()), nullptr);
    // The typed assembly keeps just the 12 triangles of its root; the child's cube is not merged
    // in.
    EXPECT_EQ(typed->GetStl()->CountTriangles(), 12u);
    ASSERT_TRUE(manager.Undo());
    // A single undo has to bring back both parts, the trees and the type included, so the
    // conversion of several parts is one step.
    EXPECT_EQ(Describe(db), before);
}

TEST_F(Assemblies, StatisticsSumOverTheTree)
{
    Build();
    using Operations::ComponentStatistic;
    EXPECT_EQ(Operations::GetPartStatistic(asmPart, ComponentStatistic::Triangles), 12 + 12 + 36 + 12);
    // Root, a and b0 have one shell each and b has three, which makes 6.
    EXPECT_EQ(Operations::GetPartStatistic(asmPart, ComponentStatistic::Shells), 1 + 1 + 3 + 1);
    EXPECT_EQ(Operations::GetComponentStatistic(b, ComponentStatistic::Shells, false), 3);
    // The last argument adds the components below: b alone has 3 shells, with b0 it has 4.
    EXPECT_EQ(Operations::GetComponentStatistic(b, ComponentStatistic::Shells, true), 4);
    EXPECT_EQ(Operations::GetPartStatistic(plain, ComponentStatistic::Shells), 3);
    // Comes after the counts above, which include b0. A component without a mesh has to give 0 for
    // its volume.
    b0->SetMesh(nullptr, true);
    EXPECT_EQ(Operations::GetComponentStatistic(b0, ComponentStatistic::Volume, true), 0);
    EXPECT_GT(Operations::GetPartStatistic(other, ComponentStatistic::SurfaceArea), 0);
}
