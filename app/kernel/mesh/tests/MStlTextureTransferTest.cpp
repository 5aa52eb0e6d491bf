/*
 * Checks how textures travel from one mesh to another while triangles of the target are derived
 * from triangles of the source. Constructing MStlBaseCopyTriangleAttributes copies the source's
 * textures into the target, records which copy belongs to which original, and subscribes to the
 * target's triangle-created event. CopyAttributesFrom then raises that event, and the observer
 * links the new triangle to the copies with interpolated coordinates. CopyTexturesInto does the
 * copying step alone, either appending to the target's textures or replacing them.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/textures/MStlTextureTransfer.h"
#include "MeshFixtures.h"

namespace {
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&tris](MStlTriangle* t) { tris.push_back(t); });
    return tris;
}

// Compares addresses only and never follows the pointer, so it also works for an observer that has
// already been destroyed.
bool ListensTo(MStlBase& mesh, int event, const MStlCallback* observer)
{
    const auto& list = mesh.GetCallbackTable()->GetList(event);
    return std::find(list.begin(), list.end(), observer) != list.end();
}

// Creates the mesh's factory if there is none yet, so a mesh that must stay without one may not be
// passed here.
MStlTexture* Named(MStlBase& mesh, const wchar_t* name)
{
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    t->m_name = name;
    return t;
}

// Reads through GetTextureFactory, which also creates a missing factory. Tests for the absence of
// one use FindTextureFactory instead.
std::vector<std::wstring> Names(MStlBase& mesh)
{
    std::vector<std::wstring> names;
    for (MStlTexture* t : mesh.GetTextureFactory().GetTextures())
        names.push_back(t->m_name);
    return names;
}
} // namespace

TEST(MStlTextureTransfer, SourceWithoutFactory)
{
    MStlBase source, target;
    // The observer subscribes even when there is nothing to copy, but it must not make a factory
    // in the target.
    MStlBaseCopyTriangleAttributes copier(&source, &target);
    EXPECT_EQ(target.FindTextureFactory(), nullptr);
    EXPECT_TRUE(copier.IsSubscribed());
    EXPECT_TRUE(ListensTo(target, STL_EVENT_TRIANGLE_CREATED, &copier));
    // New triangles get no textures and no factory appears.
    fixtures::AddCube(source, 10);
    fixtures::AddCube(target, 10);
    // This raises the created event with the source triangle, the path on which the observer would
    // add links.
    Triangles(target)[0]->CopyAttributesFrom(Triangles(source)[0], true, true);
    EXPECT_EQ(target.FindTextureFactory(), nullptr);
}

TEST(MStlTextureTransfer, SourceWithEmptyFactoryGivesAnEmptyFactory)
{
    MStlBase source, target;
    // The call is made for its side effect alone: the source now has a factory without textures.
    source.GetTextureFactory();
    MStlBaseCopyTriangleAttributes copier(&source, &target);
    ASSERT_NE(target.FindTextureFactory(), nullptr);
    EXPECT_TRUE(target.FindTextureFactory()->GetTextures().empty());
}

TEST(MStlTextureTransfer, CopiesAppendOrReplace)
{
    for (bool replace : {false, true}) {
        MStlBase source, target;
        Named(target, L"t1");
        Named(target, L"t2");
        MStlTexture* s[3] = {Named(source, L"s1"), Named(source, L"s2"), Named(source, L"s3")};
        MStlTextureMap map;
        map[nullptr] = nullptr; // emptied by the copy
        CopyTexturesInto(&target, map, &source, replace);
        const std::vector<std::wstring> expected =
            replace ? std::vector<std::wstring>{L"s1", L"s2", L"s3"}
                    : std::vector<std::wstring>{L"t1", L"t2", L"s1", L"s2", L"s3"};
        EXPECT_EQ(Names(target), expected) << replace;
        // Three entries mean that the null key put in beforehand is gone.
        ASSERT_EQ(map.size(), 3u);
        for (MStlTexture* t : s) {
            ASSERT_TRUE(map.count(t));
            // The map leads from the source's texture to its copy, and the copy belongs to the
            // target mesh.
            EXPECT_EQ(map[t]->m_name, t->m_name);
            EXPECT_EQ(map[t]->GetMesh(), &target);
        }
    }
}

TEST(MStlTextureTransfer, ReplaceWithoutSourceFactoryLeavesTargetWithout)
{
    MStlBase source, target;
    Named(target, L"t1");
    MStlTextureMap map;
    // Replacing takes away the target's old textures first. As the source has no factory to copy,
    // the target is left without one, and t1 is gone.
    CopyTexturesInto(&target, map, &source, true);
    EXPECT_EQ(target.FindTextureFactory(), nullptr);
    // The same mesh at both ends changes nothing.
    Named(source, L"s1");
    CopyTexturesInto(&source, map, &source, true);
    EXPECT_EQ(Names(source), std::vector<std::wstring>{L"s1"});
}

TEST(MStlTextureTransfer, CopiesCarryBitmapAndSettingsButNoTriangles)
{
    MStlBase source, target;
    fixtures::AddCube(source, 10);
    MStlTexture* s = Named(source, L"Logo");
    s->GetImage().Resize(2, 2);
    s->GetImage().pixels = {1, 2, 3, 4};
    s->m_scale[0] = 4;
    s->GetDisplacementParameters().dispWhite = 5;
    const float uv[6] = {};
    s->AddTriangle(Triangles(source)[0], uv, true);
    MStlBaseCopyTriangleAttributes copier(&source, &target);
    ASSERT_EQ(copier.GetTextureMap().size(), 1u);
    // The map is the way to find the copy of a given original; names need not be unique.
    MStlTexture* c = copier.GetTextureMap().at(s);
    EXPECT_EQ(c->GetImage().pixels, s->GetImage().pixels);
    EXPECT_EQ(c->m_scale[0], 4.0f);
    EXPECT_EQ(c->GetDisplacementParameters().dispWhite, 5);
    // The source's triangles do not exist in the target, so a copy starts without links and gains
    // them as triangles are derived.
    EXPECT_EQ(c->GetTriangleCount(), 0u);
}

TEST(MStlTextureTransfer, DerivedTrianglesJoinTheCopies)
{
    MStlBase source, target;
    // The point m is the midpoint of b and c. With u = 0, 1, 0 and v = 0, 0, 1 at the source's
    // corners, it gets u = 0.5 and v = 0.5.
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0}, m[3] = {500, 500, 0};
    MStlTriangle* from = source.AddTriangle(a, b, c);
    MStlTexture* first = Named(source, L"first");
    MStlTexture* second = Named(source, L"second");
    const float uv[6] = {0, 1, 0, 0, 0, 1};
    first->AddTriangle(from, uv, true);
    second->AddTriangle(from, uv, true);
    MStlBaseCopyTriangleAttributes copier(&source, &target);
    MStlTexture* late = Named(source, L"late"); // added afterwards: not carried
    late->AddTriangle(from, uv, true);

    MStlTriangle* made = target.AddTriangle(a, b, m);
    made->CopyAttributesFrom(from, true, true);
    made->CopyAttributesFrom(from, true, true); // derived twice: linked once
    // The late texture is missing here because the set of copies is fixed when the observer is
    // constructed.
    ASSERT_EQ(target.GetTextureFactory().GetTextures().size(), 2u);
    for (MStlTexture* copy : target.GetTextureFactory().GetTextures()) {
        EXPECT_EQ(copy->GetTriangleCount(), 1u);
        const MStlTextureCoordinatesEx* link = copy->FindLink(made);
        ASSERT_NE(link, nullptr);
        EXPECT_FLOAT_EQ(link->u[1], 1);
        EXPECT_FLOAT_EQ(link->u[2], 0.5f);
        EXPECT_FLOAT_EQ(link->v[2], 0.5f);
    }
    EXPECT_EQ(MStlTextureFactory::CountTexturesOfTriangle(made), 2u);
    // A triangle of neither mesh's pair is ignored.
    MStlBase other;
    // This triangle has no link to the copied textures, so deriving from it must not add made2 to
    // a copy.
    MStlTriangle* stranger = other.AddTriangle(a, b, c);
    MStlTriangle* made2 = target.AddTriangle(a, m, c);
    made2->CopyAttributesFrom(stranger, true, true);
    EXPECT_EQ(MStlTextureFactory::CountTexturesOfTriangle(made2), 0u);
}

TEST(MStlTextureTransfer, TwoObserversEachWithOwnCopies)
{
    MStlBase source, target;
    Named(source, L"s");
    // Kept only to compare addresses after the observers are gone.
    const MStlCallback* gone[2];
    {
        MStlBaseCopyTriangleAttributes one(&source, &target);
        MStlBaseCopyTriangleAttributes two(&source, &target);
        EXPECT_TRUE(ListensTo(target, STL_EVENT_TRIANGLE_CREATED, &one));
        EXPECT_TRUE(ListensTo(target, STL_EVENT_TRIANGLE_CREATED, &two));
        // Both observers copy the same original, and each has its own copy, so the target ends up
        // with two textures from one.
        EXPECT_NE(one.GetTextureMap().begin()->second, two.GetTextureMap().begin()->second);
        gone[0] = &one;
        gone[1] = &two;
    }
    // Gone from the list; the copies stay.
    EXPECT_FALSE(ListensTo(target, STL_EVENT_TRIANGLE_CREATED, gone[0]));
    EXPECT_FALSE(ListensTo(target, STL_EVENT_TRIANGLE_CREATED, gone[1]));
    EXPECT_EQ(target.GetTextureFactory().GetTextures().size(), 2u);
}
