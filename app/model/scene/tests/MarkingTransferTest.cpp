/*
 * Exercises triangle marks as they pass between a part and its mesh, templates that recreate
 * virtual copies for a new piece, and a scope that changes visibility for a while. Templates are
 * collected from an existing part first and then applied to another part, which yields copies on
 * the same platforms.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SceneTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/MarkingTransfer.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;
using namespace scenetest;

// Syncing to the mesh replaces its marks, so t[5] is lost and t[1] arrives. Syncing back moves
// them: the part ends with t[1] and t[2], and the mesh with none.
TEST(MarkingTransfer, MarksBetweenPartAndMesh)
{
    Part part(Cube(10));
    std::vector<MStlTriangle*> t = Triangles(*part.GetStl());
    part.GetMarking()->Mark(t[1]);
    part.GetStl()->GetMarking().Mark(t[5]);
    Part::SyncMarkingToMesh(&part);
    EXPECT_TRUE(part.GetStl()->GetMarking().IsMarked(t[1]));
    EXPECT_FALSE(part.GetStl()->GetMarking().IsMarked(t[5]));
    part.GetStl()->GetMarking().Mark(t[2]);
    Part::SyncMarkingFromMesh(&part);
    EXPECT_TRUE(part.GetMarking()->IsMarked(t[1]));
    EXPECT_TRUE(part.GetMarking()->IsMarked(t[2]));
    EXPECT_EQ(part.GetMarking()->CountMarkedTriangles(), 2u);
    for (MStlTriangle* x : t)
        EXPECT_FALSE(part.GetStl()->GetMarking().IsMarked(x));

    Part plain(Cube(10));
    // The list holds an unmarked part twice and a null. The filter drops all three and keeps the
    // marked part.
    std::vector<Part*> parts{&plain, &part, nullptr, &plain};
    KeepPartsWithMarkedTriangles(parts);
    EXPECT_EQ(parts, std::vector<Part*>{&part});
    part.GetMarking()->UnmarkAll();
    KeepPartsWithMarkedTriangles(parts);
    EXPECT_TRUE(parts.empty());
}

// Each template remembers the platform, the placement and the group of one copy, and passes them
// on to the copy made for the new piece.
TEST(MarkingTransfer, VirtualCopyTemplatesFollowPlatformsAndGroups)
{
    Application app;
    Database* db = app.GetDatabase();
    Part* main = NewPart(L"m");
    db->MoveItemToDataSet(db->GetMainDataSet(), main, false);
    auto* one = new DataSet();
    auto* two = new DataSet();
    db->AddDataSet(one);
    db->AddDataSet(two);
    Part* c1 = main->CreateVirtualCopy();
    Part* c2 = main->CreateVirtualCopy();
    Part* c3 = main->CreateVirtualCopy();
    MMTransformMatrix t;
    t.SetTranslation(MMPoint3d<double>(7, 0, 0));
    c1->SetTransformation(t);
    db->MoveItemToDataSet(one, c1, false);
    db->MoveItemToDataSet(two, c2, false);
    db->MoveItemToDataSet(two, c3, false);
    Part* neighbour = NewPart(L"n");
    db->MoveItemToDataSet(one, neighbour, false);
    Group::Create({c1, neighbour});

    // From the main data set: one template per platform copy.
    VirtualCopyTemplates templates;
    CollectVirtualCopyTemplates(templates, main);
    ASSERT_EQ(templates.GetTemplates().size(), 3u);
    EXPECT_EQ(templates.GetTemplates()[0].first, one);
    // From a platform: that platform's copies only, the part itself last.
    CollectVirtualCopyTemplates(templates, c3);
    ASSERT_EQ(templates.GetTemplates().size(), 2u);
    EXPECT_EQ(templates.GetTemplates()[0].first, two);

    CollectVirtualCopyTemplates(templates, main);
    Part* piece = NewPart(L"piece");
    piece->GetMarking()->Mark(Triangles(*piece->GetStl())[0]);
    db->MoveItemToDataSet(db->GetMainDataSet(), piece, false);
    std::vector<Part*> created;
    // Copies come out in template order, so created[0] corresponds to the copy with the shift of 7
    // along x. It shares the mesh of the piece and also receives its marked triangle.
    ApplyVirtualCopyTemplates(templates, piece, &created);
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0]->GetDataSet(), one);
    EXPECT_EQ(created[0]->GetUniquePart(), piece->GetUniquePart());
    EXPECT_EQ(created[0]->GetTransformation().At(0, 3), 7);
    EXPECT_EQ(created[0]->GetMarking()->CountMarkedTriangles(), 1u);
    EXPECT_EQ(created[0]->GetGroup(), neighbour->GetGroup());
    EXPECT_EQ(created[2]->GetDataSet(), two);
    templates.Clear();
    // The group had two members and gained the new copy, which makes 3.
    EXPECT_EQ(neighbour->GetGroup()->GetMembers().size(), 3u);
}

// The scope remembers each part's own state and not a common one: after it, the first is visible
// again and the second hidden. Null entries are accepted.
TEST(MarkingTransfer, VisibilityOverrideRestores)
{
    Part a(Cube(10)), b(Cube(10));
    b.SetVisible(false);
    {
        VisibilityOverride scope({&a, &b, nullptr});
        scope.SetAll(true);
        EXPECT_TRUE(b.IsVisible());
        scope.SetAll(false);
        EXPECT_FALSE(a.IsVisible());
    }
    EXPECT_TRUE(a.IsVisible());
    EXPECT_FALSE(b.IsVisible());
}
