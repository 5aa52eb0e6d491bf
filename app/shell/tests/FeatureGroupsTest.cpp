// Triangle groups over the feature tree and the walk over a mesh's feature curves.
#include <vector>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "shell/services/FeatureGroups.h"

namespace {

using Corvan::FeatureGroupSet;

// Reads the group byte of each triangle in the order fixtures::Triangles gives. Comparing the
// result with a vector of 12 equal numbers checks the count as well as the values, as a cube has
// two triangles on each of six faces.
std::vector<int> Groups(MStlBase& mesh)
{
    std::vector<int> out;
    for (MStlTriangle* t : fixtures::Triangles(mesh))
        out.push_back(t->attributes[Corvan::kTriangleGroupByte]);
    return out;
}

TEST(FeatureGroups, GroupNumbersFollowTheHighestAndRefuseWhatTheByteCannotHold)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    FeatureGroupSet set;
    struct Step {
        int asked;
        bool accepted;
        int written; // every triangle's group afterwards
        int highest;
    };
    // The rows share one set and one mesh, so each starts from what the row before left. Asking -1
    // takes the highest number plus one: 0 gives 1, then 1 gives 2. Asking 1 writes 1 but leaves
    // the highest at 2. After 127, asking -1 would need 128 and is refused, and asking 0 is
    // accepted without lowering the highest.
    const Step steps[] = {
        {-1, true, 1, 1},      {-1, true, 2, 2},     {1, true, 1, 2},       {127, true, 127, 127},
        {-1, false, 127, 127}, {128, false, 127, 127}, {-2, false, 127, 127}, {0, true, 0, 127},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Corvan::AssignMeshToFeatureGroup(set, mesh, false, false, s.asked), s.accepted) << s.asked;
        // A refused request must write nothing: in those rows the triangles keep the 127 of the
        // last accepted one.
        EXPECT_EQ(Groups(mesh), std::vector<int>(12, s.written)) << s.asked;
        EXPECT_EQ(set.highestGroup, s.highest) << s.asked;
    }
    EXPECT_EQ(set.meshes.count(&mesh), 1u);
}

TEST(FeatureGroups, FlagBitsZeroAndOneAreWrittenBitThreeClearedTheRestKept)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    struct Case {
        uint8_t before;
        bool a, b;
        uint8_t after;
    };
    // First row: 0x8C is 1000 1100. Bit 0 is set for a, bit 1 stays clear for b, bit 3 is cleared,
    // and bits 2 and 7 are kept, giving 1000 0101, which is 0x85.
    const Case cases[] = {{0x8C, true, false, 0x85}, {0x8F, false, true, 0x86}, {0x80, true, true, 0x83},
                          {0x08, false, false, 0x00}};
    for (const Case& c : cases) {
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            t->attributes[Corvan::kTriangleFlagByte] = c.before;
        // A new set for each case makes the mesh unknown again, so the kept bits must also survive
        // the registration.
        FeatureGroupSet set;
        ASSERT_TRUE(Corvan::AssignMeshToFeatureGroup(set, mesh, c.a, c.b, 5));
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            EXPECT_EQ(t->attributes[Corvan::kTriangleFlagByte], c.after) << int(c.before);
    }
}

TEST(FeatureGroups, RegisteringAMeshClearsItsGroupsOnlyTheFirstTime)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    // Any number but 0 would do here: it has to differ from the cleared value.
    for (MStlTriangle* t : fixtures::Triangles(mesh))
        t->attributes[Corvan::kTriangleGroupByte] = 9;
    FeatureGroupSet set;
    Corvan::RegisterFeatureGroupMesh(set, mesh);
    EXPECT_EQ(Groups(mesh), std::vector<int>(12, 0));
    for (MStlTriangle* t : fixtures::Triangles(mesh))
        t->attributes[Corvan::kTriangleGroupByte] = 9;
    // The set knows the mesh by now, so groups given since the first registration must survive.
    Corvan::RegisterFeatureGroupMesh(set, mesh);
    EXPECT_EQ(Groups(mesh), std::vector<int>(12, 9));
}

// A mesh whose root holds a sub-feature F (one surface with two triangles) and below it G.
struct Tree {
    MStlBase mesh;
    // These point into the mesh's feature tree and are of use only while this Tree lives.
    MStlFeature* root = nullptr;
    MStlFeature* f = nullptr;
    MStlFeature* g = nullptr;
    MStlSurface* inF = nullptr;

    Tree()
    {
        fixtures::AddCube(mesh, 100);
        root = Corvan::GetRootFeature(mesh);
        f = root->NewFeature();
        g = f->NewFeature();
        inF = f->NewSurface();
        // The list is taken once, before any triangle moves, so all[0] and all[1] stay fixed
        // whatever the splices do to the mesh's own order.
        std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
        // Splicing moves the triangle and does not copy it: the test below still counts twelve,
        // two in this surface and ten outside.
        inF->GetTriangles().Splice(all[0]);
        inF->GetTriangles().Splice(all[1]);
    }
};

TEST(FeatureGroups, TheSetKeepsNoFeatureBelowAnotherOfItsMesh)
{
    Tree tree;
    // Checked here because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    ASSERT_NE(tree.f, nullptr);
    ASSERT_NE(tree.g, nullptr);
    FeatureGroupSet set;

    // The surface's triangles: the mesh is registered, the root stands for the group.
    ASSERT_TRUE(Corvan::AssignTrianglesToFeatureGroup(set, *tree.inF, 4, true, false));
    EXPECT_EQ(set.features, (std::set<MStlFeature*>{tree.root}));
    std::vector<int> groups = Groups(tree.mesh);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 4), 2);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 0), 10);

    // In this set the mesh is not registered yet, so the root is absent and G can stand in it
    // alone.
    FeatureGroupSet nested;
    Corvan::NormaliseFeatureGroupSet(nested, *tree.g);
    EXPECT_EQ(nested.features, (std::set<MStlFeature*>{tree.g}));
    // F takes the place of G below it, and its surfaces point at it.
    Corvan::NormaliseFeatureGroupSet(nested, *tree.f);
    EXPECT_EQ(nested.features, (std::set<MStlFeature*>{tree.f}));
    EXPECT_EQ(Corvan::GetGroupFeature(nested, tree.inF), tree.f);
    // G lies below F: nothing changes.
    Corvan::NormaliseFeatureGroupSet(nested, *tree.g);
    EXPECT_EQ(nested.features, (std::set<MStlFeature*>{tree.f}));

    // The whole mesh: the root alone, and every surface points at it.
    ASSERT_TRUE(Corvan::AssignMeshToFeatureGroup(nested, tree.mesh, false, false, -1));
    EXPECT_EQ(nested.features, (std::set<MStlFeature*>{tree.root}));
    // Counted so that the check inside the lambda cannot pass by never running.
    int surfaces = 0;
    tree.root->VisitSurfaces([&](MStlSurface* s) {
        ++surfaces;
        EXPECT_EQ(Corvan::GetGroupFeature(nested, s), tree.root);
    });
    EXPECT_GE(surfaces, 2);
}

std::vector<MStlFeatureItemCurve*> Walk(MStlBase& mesh)
{
    std::vector<MStlFeatureItemCurve*> out;
    Corvan::FeatureCurveCursor cursor;
    for (Corvan::BeginFeatureCurves(mesh, cursor); cursor.current; Corvan::NextFeatureCurve(cursor)) {
        out.push_back(cursor.current);
        // A walk that never reached a null curve would hang the test, so it is cut off after 101
        // curves.
        if (out.size() > 100)
            break;
    }
    // A finished walk leaves both indices at -1, also when there was no curve to begin with.
    EXPECT_EQ(cursor.groupIndex, -1);
    EXPECT_EQ(cursor.curveSetIndex, -1);
    return out;
}

TEST(FeatureCurves, WalkSkipsEmptyCurveSetsThenGivesTheSingleCurves)
{
    MStlBase plain;
    EXPECT_TRUE(Walk(plain).empty());

    MStlBase mesh;
    MStlFeature* container = mesh.GetCurveList();
    ASSERT_NE(container, nullptr);
    // The curve sets end up as 0 empty, 1 with three curves, 2 empty and 3 with one. The walk must
    // therefore start at index 1 and step over index 2.
    container->NewCurveSet(); // empty
    MStlFeatureItemCurveSet* three = container->NewCurveSet();
    std::vector<MStlFeatureItemCurve*> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(three->AddCurve());
    container->NewCurveSet();
    MStlFeatureItemCurveSet* one = container->NewCurveSet();
    expected.push_back(one->AddCurve());

    // Only the curve sets so far.
    EXPECT_EQ(Walk(mesh), expected);

    for (int i = 0; i < 2; ++i)
        expected.push_back(container->NewCurve());
    Corvan::FeatureCurveCursor cursor;
    Corvan::BeginFeatureCurves(mesh, cursor);
    EXPECT_EQ(cursor.current, expected[0]);
    EXPECT_EQ(cursor.curveSetIndex, 1);
    EXPECT_EQ(Walk(mesh), expected);

    // Single curves only.
    MStlBase curves;
    // With no curve set at all, the beginning itself has to go on to the single curves.
    MStlFeatureItemCurve* a = curves.GetCurveList()->NewCurve();
    MStlFeatureItemCurve* b = curves.GetCurveList()->NewCurve();
    EXPECT_EQ(Walk(curves), (std::vector<MStlFeatureItemCurve*>{a, b}));
}

} // namespace
