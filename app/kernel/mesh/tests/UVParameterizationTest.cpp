/*
 * Covers texture coordinates stored per mesh triangle, the two trees a mapping context builds from
 * them, the naming of property registries, and directions blended from vertex normals. Data goes
 * one way: coordinates set on a triangle flag it, SetUp takes the flagged triangles into the
 * trees, and queries see that state until the next SetUp. The tests use a triangle's own x and y
 * as its coordinates, so the expected lookups follow directly from the corner points.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <set>
#include <vector>
#include "kernel/mesh/textures/UVParameterization.h"
#include "MeshFixtures.h"

using HvnMesh::StlBase::Handle::StlConstHandle;
using HvnMesh::Generic::Handle::PropertyRegistry;

namespace {

// Gives the triangles in the mesh's own walking order; the tests pick them by position in this
// list.
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&tris](MStlTriangle* t) { tris.push_back(t); });
    return tris;
}

// The (u, v) of a triangle: its x and y.
void Flatten(StlUVParameterization& p, MStlTriangle* t)
{
    // One row per corner, with u and v side by side.
    double uv[3][2];
    for (int i = 0; i < 3; ++i) {
        uv[i][0] = t->points[i]->x;
        uv[i][1] = t->points[i]->y;
    }
    // Setting the coordinates also raises the triangle's flag; the tests have no separate step for
    // that.
    p.SetTriangleUV(t, uv);
}

// Lets every triangle through, so a view built on it walks the whole mesh.
struct AcceptAll {
    bool operator()(const MStlTriangle*) const { return true; }
};
using PlainView = HvnMesh::Generic::Handle::PredicativeConst<StlConstHandle, AcceptAll>;

} // namespace

TEST(UVParameterization, MasksFollowTriangleEdits)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 2);
    StlUVParameterization p{StlConstHandle(&mesh)};
    auto tris = Triangles(mesh);
    for (MStlTriangle* t : tris)
        EXPECT_FALSE(p.IsParameterised(*t));
    Flatten(p, tris[0]);
    Flatten(p, tris[1]);
    EXPECT_TRUE(p.IsParameterised(*tris[1]));
    EXPECT_EQ(p.m_uv_mask.GetInfo(*tris[1]).m_triangle, tris[1]);
    EXPECT_EQ(p.m_uv_mask.GetInfo(*tris[1]).m_uv[1][0], tris[1]->points[1]->x);

    // A removed triangle's index goes to the next new one with the defaults.
    mesh.RemoveTriangle(tris[0]);
    // tris[0] was flagged before its removal, so a mask that kept the old entry would report the
    // new triangle as parameterised.
    MStlTriangle* fresh = mesh.AddTriangle(100, 0, 0, 110, 0, 0, 100, 10, 0);
    EXPECT_FALSE(p.IsParameterised(*fresh));
    EXPECT_EQ(p.m_uv_mask.GetInfo(*fresh).m_triangle, nullptr);
    EXPECT_TRUE(p.IsParameterised(*tris[1]));
    // Many more triangles: the masks grow with the mesh.
    fixtures::AddGrid(mesh, 30, 7);
    // The masks may hold spare entries, so the check is for at least one per triangle.
    EXPECT_GE(p.m_parameterised.GetCount(), mesh.CountTriangles());
    EXPECT_TRUE(p.IsParameterised(*tris[1]));
}

TEST(UVParameterization, OnlyFlaggedTrianglesEnterTheTrees)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 10); // 200 triangles
    StlUVParameterization p{StlConstHandle(&mesh)};
    auto tris = Triangles(mesh);
    std::set<MStlTriangle*> flagged;
    // Every third of the 200 triangles, from 0 to 198, makes 67 flagged ones. tris[3] is among
    // them and tris[1] is not, which the lookups below rely on.
    for (size_t i = 0; i < tris.size(); i += 3) {
        Flatten(p, tris[i]);
        flagged.insert(tris[i]);
    }
    StlUVMappingContext context;
    EXPECT_EQ(context.GetUVTree().GetRoot(), nullptr);
    context.SetDirection(std::make_unique<NormalDirection>());
    context.SetUp(p);
    // The context refers to this very object, not to a copy, so p has to stay alive while the
    // context uses it.
    EXPECT_EQ(context.GetParameterization(), &p);
    EXPECT_EQ(context.m_mesh.GetMesh(), &mesh);
    EXPECT_EQ(context.GetSurface().m_leaf_size, 10u);
    EXPECT_TRUE(context.GetSurface().m_precompute_boxes);

    const auto& uvTree = context.GetUVTree();
    ASSERT_EQ(uvTree.GetTriangleCount(), flagged.size());
    for (size_t i = 0; i < uvTree.GetTriangleCount(); ++i)
        EXPECT_TRUE(flagged.count(uvTree.GetTriangle(i).m_triangle));
    const TriangleBoxTree& boxTree = *context.GetSurface().m_tree;
    ASSERT_EQ(boxTree.GetTriangleCount(), flagged.size());
    for (size_t i = 0; i < boxTree.GetTriangleCount(); ++i)
        EXPECT_TRUE(flagged.count(boxTree.GetTriangle(i)));

    // A UV point inside a flagged triangle finds it, with the weights of the point.
    MStlTriangle* t = tris[3];
    // The mean of the corners, where all three weights are 1/3.
    const double centre[2] = {(t->points[0]->x + t->points[1]->x + t->points[2]->x) / 3.0,
                              (t->points[0]->y + t->points[1]->y + t->points[2]->y) / 3.0};
    const StlUVTriangle* found = uvTree.FindContainingTriangle(centre);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_triangle, t);
    double w[3];
    // The corners go in as 0, 2, 1. At the centre the weights are equal, so this order does not
    // affect the checks on w.
    EXPECT_NEAR(MeshQueries::SquaredDistanceToTriangle(centre, found->m_uv[0], found->m_uv[2], found->m_uv[1], w), 0,
                1e-20);
    for (double x : w)
        EXPECT_NEAR(x, 1.0 / 3, 1e-12);
    // An unflagged triangle's point is not contained, but its nearest flagged one is found.
    MStlTriangle* off = tris[1];
    const double offCentre[2] = {(off->points[0]->x + off->points[1]->x + off->points[2]->x) / 3.0,
                                 (off->points[0]->y + off->points[1]->y + off->points[2]->y) / 3.0};
    const StlUVTriangle* inside = uvTree.FindContainingTriangle(offCentre);
    // Null passes, and so does a flagged triangle; an unflagged one must not come back.
    EXPECT_TRUE(!inside || flagged.count(inside->m_triangle));
    // Starts as the largest limit, so no triangle is ruled out by distance.
    double best = DBL_MAX;
    ASSERT_NE(uvTree.FindNearestTriangle(offCentre, &best), nullptr);

    // Flags changed after the set-up count only after the next one.
    Flatten(p, tris[1]);
    // The trees are a snapshot: the count stays at 67 until SetUp runs again and takes in tris[1]
    // as the 68th.
    EXPECT_EQ(context.GetUVTree().GetTriangleCount(), flagged.size());
    context.SetUp(p);
    EXPECT_EQ(context.GetUVTree().GetTriangleCount(), flagged.size() + 1);
    EXPECT_EQ(context.GetSurface().m_tree->GetTriangleCount(), flagged.size() + 1);
}

TEST(UVParameterization, NothingFlaggedGivesEmptyTrees)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    StlUVParameterization p{StlConstHandle(&mesh)};
    StlUVMappingContext context;
    context.SetUp(p);
    const double q[2] = {0, 0};
    double best = DBL_MAX;
    EXPECT_EQ(context.GetUVTree().FindContainingTriangle(q), nullptr);
    EXPECT_EQ(context.GetUVTree().FindNearestTriangle(q, &best), nullptr);
    // With nothing flagged the tree still exists and just holds no triangles, so the search below
    // needs no null test of the tree.
    ASSERT_NE(context.GetSurface().m_tree, nullptr);
    EXPECT_EQ(context.GetSurface().m_tree->GetTriangleCount(), 0u);
    MStlTriangle* hit = nullptr;
    double limit = DBL_MAX;
    context.GetSurface().m_tree->FindNearest(MMPoint3d<double>{0, 0, 0}, limit, hit);
    EXPECT_EQ(hit, nullptr);
}

TEST(UVParameterization, RegistryNamesAreUniquePerMeshAndGoWithIt)
{
    // Made with new so that the test can delete the mesh while a registry on it is still alive.
    auto* mesh = new MStlBase;
    fixtures::AddCube(*mesh, 10);
    using NameMapDependency = MStlDependency<PropertyRegistry::NameMap>;
    {
        PlainView first{StlConstHandle(mesh), AcceptAll()};
        // The first registry on a mesh gets the empty name; later ones get a letter while it is
        // taken.
        EXPECT_EQ(first.GetRegistry().GetName(), L"");
        PlainView second{StlConstHandle(mesh), AcceptAll()};
        const std::wstring& name = second.GetRegistry().GetName();
        ASSERT_EQ(name.size(), 1u);
        EXPECT_TRUE(name[0] >= L'a' && name[0] <= L'z');
        PlainView third{StlConstHandle(mesh), AcceptAll()};
        EXPECT_NE(third.GetRegistry().GetName(), L"");
        EXPECT_NE(third.GetRegistry().GetName(), name);
        EXPECT_EQ(PropertyRegistry::FindNameMap(mesh)->m_map.size(), 3u);
        size_t n = 0;
        for (auto it = first.TrianglesBegin(); it != first.TrianglesEnd(); ++it)
            ++n;
        // A cube has six faces of two triangles each.
        EXPECT_EQ(n, 12u);
    }
    // Gone registries leave the map; the empty name is free again.
    EXPECT_TRUE(PropertyRegistry::FindNameMap(mesh)->m_map.empty());
    {
        PlainView again{StlConstHandle(mesh), AcceptAll()};
        EXPECT_EQ(again.GetRegistry().GetName(), L"");
    }

    // The map goes with the mesh; a registry that outlives it leaves quietly.
    auto survivor = std::make_unique<PlainView>(StlConstHandle(mesh), AcceptAll());
    // Holds while the mesh lives; after the delete the count for the same address must be 0.
    EXPECT_EQ(NameMapDependency::CountFor(mesh), 1u);
    delete mesh;
    EXPECT_EQ(NameMapDependency::CountFor(mesh), 0u);
    // The mesh is already gone here, so the registry's clean-up must not reach into it.
    survivor.reset();
}

TEST(UVParameterization, NormalDirectionInterpolatesVertexNormals)
{
    MStlBase mesh;
    // Two triangles of equal area at the origin, facing +z and +x; one larger facing +z
    // that does not touch the origin.
    MStlTriangle* floor = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    mesh.AddTriangle(0, 0, 0, 0, 10, 0, 0, 0, 10);
    NormalDirection direction;
    const double w0[3] = {1, 0, 0};
    const MMPoint3d<double> n = direction.GetDirection(*floor, w0);
    // Equal areas facing +z and +x add up to (1, 0, 1) in direction, which has length 1 after
    // dividing by the root of 2.
    EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(n.y, 0, 1e-12);
    EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-12);
    const MMPoint3d<double> v0 = NormalDirection::VertexNormal(*floor->points[0]);
    // Full weight on corner 0 must give that corner's normal exactly, without rounding.
    EXPECT_EQ(n, v0);
    // Corner 1 has only the floor: (0, 0, 1); the mixture is not normalised.
    const double half[3] = {0.5, 0.5, 0};
    // Half of (0.707, 0, 0.707) plus half of (0, 0, 1) is about (0.354, 0, 0.854), of length 0.92.
    // Callers that need a unit direction must normalise it.
    const MMPoint3d<double> m = direction.GetDirection(*floor, half);
    EXPECT_NEAR(m.x, 0.5 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(m.z, 0.5 * std::sqrt(0.5) + 0.5, 1e-12);
    // Area weights: a larger triangle pulls harder.
    MStlBase tent;
    MStlTriangle* small = tent.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    tent.AddTriangle(0, 0, 0, 0, 30, 0, 0, 0, 30);
    const MMPoint3d<double> t = NormalDirection::VertexNormal(*small->points[0]);
    // The areas are 450 facing +x and 50 facing +z, so x is 9 times z whatever the final length.
    EXPECT_NEAR(t.x / t.z, 9.0, 1e-12);
}
