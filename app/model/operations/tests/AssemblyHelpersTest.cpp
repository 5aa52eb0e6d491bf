// The component trees of assemblies: ancestry and paths, removal cascades, shells split
// into components.
#include <stdexcept>

#include "PartOperationsTestSupport.h"
#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"

using namespace CorvanCore;
using HvnAM::AssemblyComponent;

namespace {

using Scene = partops::Scene;
using scenetest::Cube;

// Root > a > (a0, a1), Root > b, in a part whose own mesh is given.
struct Tree {
    Part* part;
    AssemblyComponent *root, *a, *a0, *a1, *b;
};

// Passing true creates the assembly data, so the root exists when it is fetched next. The order of
// the additions matters: a comes before b and a0 before a1, and the paths and names in the tests
// depend on these positions.
Tree MakeTree(Part* part)
{
    HvnAM::GetAssemblyInfo(part->GetStl(), true);
    Tree t{part, HvnAM::GetAssemblyComponent(part->GetStl()), nullptr, nullptr, nullptr, nullptr};
    t.a = Operations::AddNamedChild(t.root);
    t.b = Operations::AddNamedChild(t.root);
    t.a0 = Operations::AddNamedChild(t.a);
    t.a1 = Operations::AddNamedChild(t.a);
    return t;
}

} // namespace

TEST_F(Scene, ComponentAncestryAndPaths)
{
    Tree t = MakeTree(Add(new MStlBase(), L"p"));
    EXPECT_EQ(t.b->GetName(), L"Component1");
    // The list runs from the root down and leaves out the component itself.
    EXPECT_EQ(Operations::GetAncestors(t.a1), (std::vector<AssemblyComponent*>{t.root, t.a}));
    // For a single component the answer is its parent, not the component.
    EXPECT_EQ(Operations::GetCommonAncestor({t.a1}), t.a);
    EXPECT_EQ(Operations::GetCommonAncestor({t.a0, t.a1}), t.a);
    EXPECT_EQ(Operations::GetCommonAncestor({t.a0, t.b}), t.root);
    // a0 and a1 drop out because a is in the list as well. The rest keep the order in which they
    // were passed, b before a.
    EXPECT_EQ(Operations::GetTopmostComponents({t.a1, t.b, t.a, t.a0}), (std::vector<AssemblyComponent*>{t.b, t.a}));
    EXPECT_TRUE(Operations::IsDeeperComponent(t.a1, t.b));
    // a and b lie on the same level, and equal depth does not count as deeper.
    EXPECT_FALSE(Operations::IsDeeperComponent(t.b, t.a));
    // The child positions from the root down: a is child 0 of the root and a1 is child 1 of a. An
    // empty path is the root itself.
    EXPECT_EQ(Operations::GetComponentPath(t.a1), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(Operations::FindComponentByPath(t.part, {0, 1}), t.a1);
    EXPECT_EQ(Operations::FindComponentByPath(t.part, {}), t.root);
    // a has two children, so position 2 is one past the last.
    EXPECT_THROW(Operations::FindComponentByPath(t.part, {0, 2}), std::out_of_range);
}

TEST_F(Scene, RemovalsCascadeUpEmptyBranches)
{
    // An empty root: removing every leaf takes the branches and then the part.
    Tree empty = MakeTree(Add(new MStlBase(), L"empty"));
    // Content does not protect a component that is removed itself; it only keeps a branch from
    // going when its last child does.
    empty.a0->SetMesh(Cube(10), true);
    Operations::RemoveComponent(empty.part, empty.b);
    EXPECT_EQ(empty.root->GetSubComponents().size(), 1u);
    Operations::RemoveComponent(empty.part, empty.a1);
    Operations::RemoveComponent(empty.part, empty.a0); // a empties and goes, then the root
    // Compares pointers only and does not look into the part, which may no longer exist by then.
    auto inMain = [this](Part* p) {
        const auto& items = db.GetMainDataSet()->GetItems();
        return std::find(items.begin(), items.end(), p) != items.end();
    };
    EXPECT_FALSE(inMain(empty.part));

    // A root with content left without children: a plain part.
    Tree full = MakeTree(Add(Cube(10), L"full"));
    full.a->SetMesh(Cube(5), true); // an intermediate with content stays
    Operations::RemoveComponent(full.part, full.a0);
    Operations::RemoveComponent(full.part, full.a1);
    // a has lost both children but carries a mesh, so it stays beside b.
    EXPECT_EQ(full.root->GetSubComponents().size(), 2u);
    Operations::RemoveComponent(full.part, full.b);
    Operations::RemoveComponent(full.part, full.a);
    // With the last child gone the assembly data is dropped, and the part lives on because its own
    // mesh has content.
    EXPECT_EQ(HvnAM::GetAssemblyComponent(full.part->GetStl()), nullptr);
    EXPECT_TRUE(inMain(full.part));
}

TEST_F(Scene, ShellsBecomeNumberedComponents)
{
    MStlBase* mesh = Cube(10);
    // The copies are set far apart along x, so the mesh holds three separate shells. Only
    // coordinates are passed on, and each helper mesh can go at the end of its round.
    for (int32_t x : {100, 200}) {
        std::unique_ptr<MStlBase> more(Cube(10, x));
        more->ForEachTriangle([&](MStlTriangle* t) {
            mesh->AddTriangle(t->points[0]->x, t->points[0]->y, t->points[0]->z, t->points[1]->x, t->points[1]->y,
                              t->points[1]->z, t->points[2]->x, t->points[2]->y, t->points[2]->z);
        });
    }
    Part* part = Add(new MStlBase(), L"p");
    HvnAM::GetAssemblyInfo(part->GetStl(), true);
    AssemblyComponent* root = HvnAM::GetAssemblyComponent(part->GetStl());
    Operations::SplitShellsIntoComponents(*mesh, L"p", root);
    ASSERT_EQ(root->GetSubComponents().size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        // The numbers shown to the user start at 1, unlike the positions in the list.
        EXPECT_EQ(root->GetSubComponents()[k]->GetName(), L"p #" + std::to_wstring(k + 1));
        // Two triangles for each of the six faces: every cube arrives whole and unmixed.
        EXPECT_EQ(root->GetSubComponents()[k]->GetMesh()->CountTriangles(), 12u);
    }
    // The split leaves the source mesh with the caller, who has to free it.
    delete mesh;
}
