/*
 * Exercises the feature tree that groups surfaces and curves in a mesh: naming, child creation,
 * counting, and the position index of each item list. Features act as factories for their
 * children, and the counts descend through the same tree. The last three tests follow the list's
 * flat index, which edits either adjust cheaply or mark stale, leaving the rebuild to the next
 * position read. Several assertions therefore depend on order, since reading a position can itself
 * change the index state.
 */
#include <gtest/gtest.h>
#include <thread>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "MeshFixtures.h"

TEST(MStlFeature, DefaultNames)
{
    MStlBase mesh;
    EXPECT_STREQ(mesh.GetSurfaceList().GetName(), L"Surface List");
    EXPECT_STREQ(mesh.GetCurveList()->GetName(), L"Curve List");
    // The default name depends on the whole flag combination: surfaces alone or curves alone give
    // a set name, while curves together with features fall back to the general one, as does no
    // flag at all.
    struct Case {
        bool f, s, c, g;
        const wchar_t* name;
    } cases[] = {{false, true, false, false, L"Surface Set"},
                 {false, false, true, false, L"Curve Set"},
                 {true, false, true, false, L"Feature"},
                 {false, false, false, false, L"Feature"},
                 {true, true, true, false, L"Feature"}};
    for (const Case& c : cases) {
        MStlFeature f(&mesh, c.f, c.s, c.c, c.g);
        EXPECT_STREQ(f.GetName(), c.name);
        f.SetName(L"Mine");
        EXPECT_STREQ(f.GetName(), L"Mine");
    }
    MStlFeatureItem plain(&mesh);
    EXPECT_STREQ(plain.GetName(), L"NoName");
    MStlSurface* s = mesh.GetDefaultSurface();
    EXPECT_STREQ(s->GetName(), L"Surface");
    s->SetName(L"Top");
    EXPECT_STREQ(s->GetName(), L"Top");
}

TEST(MStlFeature, FactoriesFollowTheFlags)
{
    MStlBase mesh;
    MStlFeature f(&mesh, true, true, false, false);
    EXPECT_EQ(f.NewCurve(), nullptr);
    EXPECT_EQ(f.NewCurveSet(), nullptr);
    EXPECT_EQ(f.NewGraph(), nullptr);
    // The child takes over its parent's flags, so it can hold features and surfaces but neither
    // curves nor graphs.
    MStlFeature* child = f.NewFeature();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->MayHoldFeatures());
    EXPECT_TRUE(child->MayHoldSurfaces());
    EXPECT_FALSE(child->MayHoldCurves());
    EXPECT_FALSE(child->MayHoldGraphs());
    EXPECT_EQ(child->GetParent(), &f);
    MStlFeature leaf(&mesh, false, false, true, false);
    EXPECT_EQ(leaf.NewSurface(), nullptr);
    EXPECT_EQ(leaf.NewFeature(), nullptr);
}

TEST(MStlFeature, CountsAreRecursive)
{
    MStlBase mesh;
    MStlFeature f(&mesh, true, false, true, false);
    f.NewCurve();
    f.NewCurve();
    MStlFeatureItemCurveSet* set = f.NewCurveSet();
    for (int i = 0; i < 3; ++i)
        set->AddCurve();
    // Without recursion the three curves inside the set are left out; with it, 2 + 3 = 5, and the
    // sub-feature's curve below makes 6.
    EXPECT_EQ(f.CountCurves(false), 2);
    EXPECT_EQ(f.CountCurves(true), 5);
    f.NewFeature()->NewCurve();
    EXPECT_EQ(f.CountCurves(true), 6);
    EXPECT_EQ(f.CountFeatures(false), 1);
    EXPECT_EQ(f.CountCurveSets(true), 1);
}

TEST(MStlFeature, TrianglesOfSubFeaturesCount)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlFeature* sub = mesh.GetSurfaceList().NewFeature();
    MStlSurface* s = sub->NewSurface();
    const int32_t a[3] = {100, 0, 0}, b[3] = {110, 0, 0}, c[3] = {100, 10, 0};
    mesh.AddTriangle(a, b, c, s);
    // The cube contributes 12 triangles and the sub-feature's surface one more.
    EXPECT_EQ(mesh.GetSurfaceList().CountTriangles(), 13);
    EXPECT_EQ(mesh.CountTriangles(), 13u);
    EXPECT_EQ(mesh.GetSurfaceList().CountSurfaces(true), 2);
    int seen = 0;
    mesh.ForEachTriangle([&](MStlTriangle*) { ++seen; });
    EXPECT_EQ(seen, 13);
    // Deleting the feature takes its surface and that triangle along; a null argument must be
    // harmless.
    mesh.GetSurfaceList().DeleteFeature(sub);
    EXPECT_EQ(mesh.CountTriangles(), 12u);
    mesh.GetSurfaceList().DeleteFeature(nullptr);
}

TEST(MStlFeatureItemList, FlatIndexStaysValidWhereCheap)
{
    MStlBase mesh;
    MStlSurfaceList& list = mesh.GetSurfaceList();
    MStlFeatureSurfaceList& surfaces = list.Surfaces();
    EXPECT_TRUE(surfaces.IsIndexValid());
    surfaces.RebuildIndex();
    // Rebuilding an index that is already valid does no work and is not counted.
    EXPECT_EQ(surfaces.GetRebuildCount(), 0u);
    MStlSurface* s[4];
    for (auto& x : s)
        x = list.NewSurface();
    surfaces.Remove(s[0]);
    EXPECT_TRUE(surfaces.IsIndexValid());
    // Removing the front item only moves an offset: s[1] keeps its stored index 1, and 1 - 1 gives
    // position 0.
    EXPECT_EQ(surfaces.GetFrontOffset(), 1);
    EXPECT_EQ(s[1]->GetPosition(), 0);
    EXPECT_EQ(s[2]->GetPosition(), 1);
    EXPECT_EQ(surfaces.Get(2), s[3]);
    // A removed surface has no owner list, and the caller must delete it.
    EXPECT_EQ(s[0]->GetOwnerList(), nullptr);
    delete s[0];
    // The last: dropped, still valid.
    surfaces.Remove(s[3]);
    EXPECT_TRUE(surfaces.IsIndexValid());
    delete s[3];
    MStlSurface* m = list.NewSurface();
    // A middle one: the next read rebuilds.
    surfaces.Remove(s[2]);
    EXPECT_FALSE(surfaces.IsIndexValid());
    // This read triggers the rebuild, so the offset and count must be checked after it.
    EXPECT_EQ(m->GetPosition(), 1);
    EXPECT_EQ(surfaces.GetFrontOffset(), 0);
    EXPECT_EQ(surfaces.GetRebuildCount(), 1u);
    delete s[2];
    // Insert at the front.
    MStlSurface* first = list.NewSurfaceAt(nullptr);
    EXPECT_EQ(surfaces.Get(0), first);
    EXPECT_EQ(first->GetPosition(), 0);
    EXPECT_EQ(s[1]->GetPosition(), 1);
    // The argument is the item to insert behind, giving first, after, s[1], m.
    MStlSurface* after = list.NewSurfaceAt(first);
    EXPECT_EQ(after->GetPosition(), 1);
    EXPECT_EQ(surfaces.Count(), 4u);
}

TEST(MStlFeatureItemList, AppendWhileStaleLeavesIndexUnset)
{
    MStlBase mesh;
    MStlSurfaceList& list = mesh.GetSurfaceList();
    list.NewSurface();
    list.Surfaces().Invalidate();
    MStlSurface* s = list.NewSurface();
    // Reads the stored index without rebuilding, so it must come before GetPosition, which
    // refreshes it to 1.
    EXPECT_EQ(s->GetListIndex(), 0u);
    EXPECT_EQ(s->GetPosition(), 1);
    EXPECT_EQ(s->GetListIndex(), 1u);
}

TEST(MStlFeatureItemList, TwoReadersRebuildOnce)
{
    MStlBase mesh;
    MStlSurfaceList& list = mesh.GetSurfaceList();
    std::vector<MStlSurface*> s;
    for (int i = 0; i < 100; ++i)
        s.push_back(list.NewSurface());
    list.Surfaces().Remove(s[50]);
    delete s[50];
    // Taken after the removal, so the difference covers only what the two readers cause.
    const uint32_t before = list.Surfaces().GetRebuildCount();
    int32_t a = -1, b = -1;
    std::thread t1([&] { a = s[99]->GetPosition(); });
    std::thread t2([&] { b = s[98]->GetPosition(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, 98);
    EXPECT_EQ(b, 97);
    // Both threads may find the index stale, yet only one may rebuild it; the other must still see
    // finished positions, 98 and 97 after the gap at 50.
    EXPECT_EQ(list.Surfaces().GetRebuildCount(), before + 1);
}
