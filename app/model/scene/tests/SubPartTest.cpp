/*
 * Builds an assembly tree on a part's mesh and follows it through the sub-parts that mirror its
 * components. The first test covers the order of the walk, reuse of the sub-part objects until a
 * component is added, and bounding boxes that take in the part's transformation. The second
 * listens to the database and checks which changes of a sub-part are announced once its part is in
 * a data set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/SubPart.h"

using namespace CorvanCore;
using namespace scenetest;

namespace {

// Collects the component names below the root in walking order; the root itself is not listed, and
// a null root gives an empty list.
std::vector<std::wstring> Walk(SubPart* root)
{
    SubPartsQuery<> query{root};
    std::vector<std::wstring> names;
    for (auto it = SubPartPreorderQuery<>::begin(query); it != SubPartPreorderQuery<>::end(query); ++it)
        names.push_back((*it)->GetComponent()->GetName());
    return names;
}

} // namespace

TEST(SubPart, PreorderWalkAndRebuiltChildren)
{
    Part part(Cube(10));
    EXPECT_EQ(part.GetSubPart(), nullptr);
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(part.GetStl(), true);
    HvnAM::AssemblyComponent* root = assembly->GetMainComponent();
    HvnAM::AssemblyComponent* c1 = root->AddSubComponent();
    c1->SetName(L"c1");
    c1->AddSubComponent()->SetName(L"c11");
    c1->AddSubComponent()->SetName(L"c12");
    root->AddSubComponent()->SetName(L"c2");

    SubPart* sub = part.GetSubPart();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetStl(), part.GetStl());
    EXPECT_EQ(Walk(sub), (std::vector<std::wstring>{L"c1", L"c11", L"c12", L"c2"}));
    EXPECT_EQ(Walk(nullptr), std::vector<std::wstring>{});
    // c2 has no children, so a walk rooted there is at its end from the start.
    SubPartsQuery<> empty{sub->GetChild(1)};
    EXPECT_TRUE(SubPartPreorderQuery<>::begin(empty) == SubPartPreorderQuery<>::end(empty));
    SubPartsQuery<> query{sub};
    auto it = SubPartPreorderQuery<>::begin(query);
    // Four steps pass c1, c11, c12 and c2, which leaves the iterator at the end, where it yields
    // null.
    for (int i = 0; i < 4; ++i)
        ++it;
    EXPECT_EQ(*it, nullptr);
    EXPECT_EQ(++it, nullptr); // stays at the end
    EXPECT_TRUE(it == SubPartPreorderQuery<>::end(query));

    // Children are made once; the same objects come back until the tree changes.
    EXPECT_EQ(sub->GetChildCount(), 2u);
    SubPart* first = sub->GetChild(0);
    EXPECT_EQ(sub->GetChild(0), first);
    EXPECT_EQ(part.GetSubPart(), sub);
    root->AddSubComponent()->SetName(L"c3");
    EXPECT_FALSE(sub->IsUpToDate());
    SubPart* again = part.GetSubPart(); // a new root for the changed tree
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetChildCount(), 3u);
    EXPECT_EQ(Walk(again).back(), L"c3");

    // A sub-part's mesh has geometry once it has a triangle; its box follows the owner.
    SubPart* c2 = again->GetChild(1);
    EXPECT_FALSE(c2->HasGeometry());
    c2->GetComponent()->SetMesh(Cube(5), true);
    EXPECT_TRUE(c2->HasGeometry());
    IntegerBox box;
    c2->GetBoundingBox(box, true, MMTransformMatrix());
    EXPECT_EQ(box, IntegerBox(0, 5, 0, 5, 0, 5));
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(100, 0, 0));
    // Moving the part by 100 in x shifts the child's box from 0..5 to 100..105, though c2 itself
    // is untouched.
    part.SetTransformation(shift);
    c2->GetBoundingBox(box, true, MMTransformMatrix());
    EXPECT_EQ(box, IntegerBox(100, 105, 0, 5, 0, 5));

    HvnAM::RemoveAssemblyInfo(part.GetStl());
    EXPECT_EQ(part.GetSubPart(), nullptr);
}

TEST(SubPart, SelectionIsAnnouncedInsideADataSet)
{
    Application app;
    Database* db = app.GetDatabase();
    db->SetEnabled(true);
    Part* part = NewPart(L"asm");
    HvnAM::GetAssemblyInfo(part->GetStl(), true)->GetMainComponent()->AddSubComponent();
    SubPart* outside = part->GetSubPart()->GetChild(0);
    Recorder heard(*db);
    outside->SetSelected(true);
    EXPECT_TRUE(heard.Take().empty());
    db->MoveItemToDataSet(db->GetMainDataSet(), part, false);
    // Empties the recorder so that anything heard from the move stays out of the list checked
    // below.
    heard.Take();
    SubPart* inside = part->GetSubPart()->GetChild(0);
    EXPECT_EQ(inside, outside);
    inside->SetSelected(false);
    inside->SetSelected(false);
    inside->SetVisible(false);
    // The sub-part was selected before the move and kept that state, so the first
    // SetSelected(false) is a change; the repeat and the visibility change announce nothing.
    EXPECT_EQ(heard.Take(), std::vector<std::wstring>{L"selected:null"});
    EXPECT_FALSE(inside->IsSelected());
    EXPECT_FALSE(inside->IsVisible());
}
