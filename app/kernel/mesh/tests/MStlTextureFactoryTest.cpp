/*
 * Checks how textures stay attached to triangles while the mesh changes. The mesh's factory owns
 * the textures, and a link between a texture and a triangle stores u and v for the three corners.
 * Events from the mesh drive the upkeep: links go with removed triangles, swap corners on
 * inversion and are carried through a change of storage. Further tests cover derived triangles,
 * lists of untextured triangles, copying to another mesh and removing unused textures.
 */
#include <gtest/gtest.h>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "MeshFixtures.h"

namespace {
// The pointers come in mesh order, so a position in this list names the same triangle in a mesh
// and its copy. The list is a snapshot and must be fetched again after a change of storage.
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&tris](MStlTriangle* t) { tris.push_back(t); });
    return tris;
}

// The three u values come first, then the three v values: corner 1 has (0.2, 0.5).
const float kUV[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};

void ExpectStored(const MStlTexture* t, const MStlTriangle* tri, const float expected[6])
{
    const MStlTextureCoordinatesEx* link = t->FindLink(tri);
    // The assertion leaves only this helper, so the calling test goes on after a missing link.
    ASSERT_NE(link, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(link->u[i], expected[i]) << "u" << i;
        EXPECT_FLOAT_EQ(link->v[i], expected[i + 3]) << "v" << i;
    }
}
} // namespace

TEST(MStlTextureFactory, RemovedTriangleLeavesEveryTexture)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTextureFactory& f = mesh.GetTextureFactory();
    MStlTexture* a = f.CreateTexture();
    MStlTexture* b = f.CreateTexture();
    MStlTriangle* tri = Triangles(mesh)[2];
    a->AddTriangle(tri, kUV, true);
    b->AddTriangle(tri, kUV, true);
    // The index is read before the removal, as the triangle must not be touched afterwards.
    const uint32_t index = tri->index;
    mesh.RemoveTriangle(tri);
    EXPECT_EQ(a->GetTriangleCount(), 0u);
    EXPECT_EQ(b->GetTriangleCount(), 0u);
    // The links of one triangle from all textures hang in a chain under its index, so the chain is
    // empty only when both textures have let go.
    EXPECT_EQ(f.GetChainAt(index), nullptr);
}

TEST(MStlTextureFactory, RemovalsDuringAStorageChangeKeepLinks)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    auto tris = Triangles(mesh);
    t->AddTriangle(tris[0], kUV, true);
    t->AddTriangle(tris[1], kUV, true);
    // The events are sent by hand and the storage itself doesn't move, which isolates what the
    // factory does between the two.
    MStlEventStorage record{MStlStorageState::Standard, MStlStorageState::Compact};
    mesh.Notify(STL_EVENT_STORAGE_MOVED, &record);
    mesh.RemoveTriangle(tris[0]);
    // Until the end event the factory ignores removals, since triangles vanishing during a move
    // haven't left the mesh. The link of tris[0] therefore stays.
    EXPECT_EQ(t->GetTriangleCount(), 2u);
    mesh.Notify(STL_EVENT_STORAGE_END, &record);
    // Listening again afterwards.
    mesh.RemoveTriangle(tris[1]);
    // Only the link of tris[1] goes; the one kept for tris[0] is still counted.
    EXPECT_EQ(t->GetTriangleCount(), 1u);
}

TEST(MStlTextureFactory, LinksSurviveCompactStorageAndBack)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    auto tris = Triangles(mesh);
    // Every third of the 12 triangles gets a link: 0, 3, 6 and 9. That leaves 8 plain ones.
    for (size_t i = 0; i < tris.size(); i += 3)
        t->AddTriangle(tris[i], kUV, true);
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    EXPECT_EQ(t->GetTriangleCount(), 4u);
    EXPECT_EQ(t->GetTriangleIndices().size(), 4u);
    // In compact storage triangles are reached by index, so the list of triangle objects is empty
    // while the list of indices is filled.
    EXPECT_TRUE(t->GetTriangles().empty());
    EXPECT_EQ(mesh.GetTextureFactory().GetPlainTriangleIndices(0).size(), 8u);
    for (uint32_t i : t->GetTriangleIndices()) {
        float back[6];
        ASSERT_TRUE(t->GetTriangleUVByIndex(i, back));
        // Element 4 is the v of corner 1.
        EXPECT_FLOAT_EQ(back[4], 0.5f);
    }
    mesh.GetHybrid().SetStorageState(MStlStorageState::Standard);
    EXPECT_EQ(t->GetTriangleCount(), 4u);
    EXPECT_EQ(t->GetTriangles().size(), 4u);
    // The triangles are taken from the texture, because the pointers in tris date from before the
    // storage changed.
    for (MStlTriangle* tri : t->GetTriangles())
        ExpectStored(t, tri, kUV);
}

TEST(MStlTextureFactory, InversionSwapsTheFirstTwoCorners)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    MStlTriangle* tri = Triangles(mesh)[0];
    t->AddTriangle(tri, kUV, true);
    // Only the event is sent; the triangle keeps its corners. The swap of coordinates thus depends
    // on the event alone, and sending it twice restores the start.
    MStlEventTriangle record{tri};
    mesh.Notify(STL_EVENT_TRIANGLE_INVERTED, &record);
    const float swapped[6] = {0.2f, 0.1f, 0.3f, 0.5f, 0.4f, 0.6f};
    ExpectStored(t, tri, swapped);
    mesh.Notify(STL_EVENT_TRIANGLE_INVERTED, &record);
    ExpectStored(t, tri, kUV);
}

TEST(MStlTextureFactory, ReplacedCornerTakesTheNeighboursCoordinates)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0}, d[3] = {10, 10, 0}, e[3] = {20, 20, 0};
    MStlTriangle* t1 = mesh.AddTriangle(a, b, c);
    MStlTriangle* t2 = mesh.AddTriangle(b, d, c);
    MStlTriangle* t3 = mesh.AddTriangle(d, e, c);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    const float uv1[6] = {0, 1, 0, 0, 0, 1};
    const float uv3[6] = {0.7f, 0.9f, 0.3f, 0.8f, 0.6f, 0.2f};
    t->AddTriangle(t1, uv1, true);
    t->AddTriangle(t3, uv3, true);
    (void)t2;
    // Corner 1 (b) of t1 moves onto d, where t3 has d as its corner 0.
    MStlPoint* pb = t1->points[1];
    MStlPoint* pd = t3->points[0];
    ASSERT_TRUE(mesh.ReplaceCorner(pb, pd, t1));
    const MStlTextureCoordinatesEx* link = t->FindLink(t1);
    ASSERT_NE(link, nullptr);
    // Corner 1 had (1, 0) and now has (0.7, 0.8), the first u and first v of uv3.
    EXPECT_FLOAT_EQ(link->u[1], 0.7f);
    EXPECT_FLOAT_EQ(link->v[1], 0.8f);
    EXPECT_FLOAT_EQ(link->u[0], 0.0f);
}

TEST(MStlTextureFactory, DerivedTriangleInTheSameMesh)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0}, m[3] = {500, 500, 0};
    MStlTriangle* source = mesh.AddTriangle(a, b, c);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    const float uv[6] = {0, 1, 0, 0, 0, 1};
    t->AddTriangle(source, uv, true);
    MStlTriangle* derived = mesh.AddTriangle(a, b, m);
    derived->CopyAttributesFrom(source, true, true);
    // The new corner m is the middle of b (1, 0) and c (0, 1), which gives (0.5, 0.5). The corners
    // a and b keep the values they have in the source.
    const float expected[6] = {0, 1, 0.5f, 0, 0, 0.5f};
    ExpectStored(t, derived, expected);
    // Derived again: still one link, coordinates interpolated again.
    t->FindLink(derived)->u[2] = 9;
    derived->CopyAttributesFrom(source, true, true);
    // The source and the derived triangle have one link each; copying twice must not add a third.
    EXPECT_EQ(t->GetTriangleCount(), 2u);
    ExpectStored(t, derived, expected);
}

TEST(MStlTextureFactory, PlainTriangleLists)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    auto tris = Triangles(mesh);
    MStlTextureFactory& f = mesh.GetTextureFactory();
    MStlTexture* hidden1 = f.CreateTexture();
    MStlTexture* hidden2 = f.CreateTexture();
    MStlTexture* visible = f.CreateTexture();
    hidden1->m_visible = hidden2->m_visible = false;
    for (MStlTriangle* tri : tris)
        visible->AddTriangle(tri, kUV, true);
    EXPECT_TRUE(f.GetPlainTriangles(0).empty());
    // Two hidden textures on one triangle: listed twice; hidden and visible: not listed.
    visible->RemoveTriangle(tris[0]);
    hidden1->AddTriangle(tris[0], kUV, true);
    hidden2->AddTriangle(tris[0], kUV, true);
    hidden1->AddTriangle(tris[1], kUV, true);
    // tris[0] has only hidden textures and appears once for each of them. tris[1] also has a
    // hidden one, but its visible texture keeps it out.
    EXPECT_EQ(f.GetPlainTriangles(1), (std::vector<MStlTriangle*>{tris[0], tris[0]}));
    // With 0 a triangle counts as plain only when it has no texture at all, so even a hidden one
    // keeps tris[0] out.
    EXPECT_TRUE(f.GetPlainTriangles(0).empty());
    // A topology change is seen on the next call.
    const int32_t p[3] = {50, 50, 50}, q[3] = {60, 50, 50}, r[3] = {50, 60, 50};
    MStlTriangle* added = mesh.AddTriangle(p, q, r);
    EXPECT_EQ(f.GetPlainTriangles(0), (std::vector<MStlTriangle*>{added}));
    EXPECT_TRUE(f.GetPlainTriangleIndices(0).empty()); // standard storage
}

TEST(MStlTextureFactory, ClearDeletesTheTextures)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTextureFactory& f = mesh.GetTextureFactory();
    f.CreateTexture()->AddTriangle(Triangles(mesh)[0], kUV, true);
    f.CreateTexture();
    mesh.Clear(true);
    // Clearing the mesh empties the factory but leaves it in place, so f can still be used here.
    // It goes only with DeleteTextureFactory.
    EXPECT_TRUE(f.GetTextures().empty());
    mesh.DeleteTextureFactory();
    EXPECT_EQ(mesh.FindTextureFactory(), nullptr);
}

TEST(MStlTextureFactory, MeshCopyCarriesTexturesAndLinks)
{
    MStlBase source;
    fixtures::AddCube(source, 10);
    auto tris = Triangles(source);
    MStlTexture* t = source.GetTextureFactory().CreateTexture();
    t->m_name = L"Wood";
    t->AddTriangle(tris[3], kUV, true);
    t->AddTriangle(tris[7], kUV, true);
    source.GetTextureFactory().CreateTexture(); // no triangles

    MStlBase target;
    target.CopyFrom(source);
    MStlTextureFactory* f = target.FindTextureFactory();
    ASSERT_NE(f, nullptr);
    // The texture without triangles is copied as well, so the positions in both factories agree.
    ASSERT_EQ(f->GetTextures().size(), 2u);
    MStlTexture* copy = f->GetTextures()[0];
    EXPECT_EQ(copy->m_name, L"Wood");
    auto copied = Triangles(target);
    ASSERT_EQ(copy->GetTriangles(), (std::vector<MStlTriangle*>{copied[3], copied[7]}));
    ExpectStored(copy, copied[3], kUV);
    EXPECT_EQ(f->GetTextures()[1]->GetTriangleCount(), 0u);
}

TEST(MStlTextureFactory, CopyReusesTexturesMappedInTheSameCopy)
{
    MStlBase source, target;
    fixtures::AddCube(source, 10);
    MStlTexture* t = source.GetTextureFactory().CreateTexture();
    t->AddTriangle(Triangles(source)[0], kUV, true);
    MStlCloner cloner(&source, &target);
    // Asking the map before the copy already creates the counterpart in the target. Copy must then
    // put its links into that texture instead of making a second one.
    MStlTexture* mapped = cloner.GetItemMap().MapTexture(t);
    EXPECT_EQ(cloner.GetItemMap().MapTexture(t), mapped);
    cloner.Copy();
    ASSERT_EQ(target.GetTextureFactory().GetTextures().size(), 1u);
    EXPECT_EQ(target.GetTextureFactory().GetTextures()[0], mapped);
    EXPECT_EQ(mapped->GetTriangleCount(), 1u);
}

TEST(MStlTextureFactory, UnusedTexturesGoOnlyWhenNoTriangleUsesThem)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTextureFactory& f = mesh.GetTextureFactory();
    MStlTexture* used = f.CreateTexture();
    MStlTexture* emptied = f.CreateTexture();
    MStlTexture* never = f.CreateTexture();
    std::vector<MStlTriangle*> tris = Triangles(mesh);
    used->AddTriangle(tris[0], kUV, true);
    emptied->AddTriangle(tris[1], kUV, true);
    // This takes away the only link of `emptied`, which from here on is as unused as `never`.
    mesh.RemoveTriangle(tris[1]);

    // Given one texture, only that one is looked at.
    EXPECT_EQ(RemoveUnusedTextures(used, &mesh), 0u);
    EXPECT_EQ(RemoveUnusedTextures(never, &mesh), 1u);
    // `emptied` is unused too but stays, because the call named another texture.
    EXPECT_EQ(f.GetTextures(), (std::vector<MStlTexture*>{used, emptied}));
    // Without a texture the whole mesh is searched, and the result is the number of textures
    // removed.
    EXPECT_EQ(RemoveUnusedTextures(nullptr, &mesh), 1u);
    EXPECT_EQ(f.GetTextures(), std::vector<MStlTexture*>{used});
    EXPECT_TRUE(used->IsAppliedTo(tris[0]));

    MStlBase bare;
    // A mesh that never had a texture and a null mesh both give 0.
    EXPECT_EQ(RemoveUnusedTextures(nullptr, &bare), 0u);
    EXPECT_EQ(RemoveUnusedTextures(nullptr, nullptr), 0u);
}
