/*
 * Checks how masks that carry an id and a label live with a mesh: creating them puts them in the
 * mesh's list, split into colour masks and others, where Find looks them up by id. The tests then
 * copy, clone, remove and clear masks, and finally clone, clear or overwrite the whole mesh to see
 * which masks follow. The id is the unique key, while labels are free text that copies carry
 * along. Unlisted masks need an owner in the test, declared after the mesh so that they are
 * destroyed before it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"

namespace {

// With "Thickness" and "Thickness~1" both taken, the unique id becomes "Thickness~2", while the
// label stays the plain requested name. Scalar masks count as other masks, so the colour list
// stays empty.
TEST(MStlNamedMasks, CreateUniqueNumbersAfterTakenIds)
{
    MStlBase m;
    MStlNamedMaskList& list = m.GetNamedMaskList();
    ASSERT_NE(MStlScalarMaskTriangles::Create(&m, L"Thickness", L"Thickness"), nullptr);
    ASSERT_NE(MStlScalarMaskTriangles::Create(&m, L"Thickness~1", L"x"), nullptr);
    MStlScalarMaskTriangles* t = MStlScalarMaskTriangles::CreateUnique(&m, L"Thickness");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetMaskId(), L"Thickness~2");
    EXPECT_EQ(t->GetLabel(), L"Thickness");
    EXPECT_EQ(list.Find(L"Thickness~2"), t);
    EXPECT_EQ(list.GetAllMasks().size(), 3u);
    EXPECT_EQ(list.GetOtherMasks().size(), 3u);
    EXPECT_TRUE(list.GetColorMasks().empty());
}

TEST(MStlNamedMasks, CreateWithTakenIdIsNotListed)
{
    MStlBase m;
    auto* first = MStlIndexMaskPoints::Create(&m, L"A", L"a");
    // The id "A" is taken, so the list keeps the first mask and does not own this one. The test
    // has to hold it itself or it would leak.
    std::unique_ptr<MStlIndexMaskPoints> second(MStlIndexMaskPoints::Create(&m, L"A", L"b"));
    EXPECT_EQ(m.GetNamedMaskList().Find(L"A"), first);
    EXPECT_EQ(m.GetNamedMaskList().GetAllMasks().size(), 1u);
}

TEST(MStlNamedMasks, NewColourMaskIsUnassignedEverywhere)
{
    MStlBase m;
    fixtures::AddGrid(m, 50); // 5000 triangles
    auto* c = MStlColorMaskTriangles::CreateUnique(&m, L"Colours");
    // The mask may hold more entries than there are triangles, so only a lower bound is checked
    // here. The exact number comes from the visit below.
    ASSERT_EQ(c->GetCount() >= 5000u, true);
    uint32_t n = 0;
    m.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
            EXPECT_EQ(c->GetInfo(*t), 0x80FFFFFFu);
            ++n;
        }
    });
    EXPECT_EQ(n, 5000u);
    // A colour mask enters only the colour list, the reverse of the scalar masks in the first
    // test.
    EXPECT_EQ(m.GetNamedMaskList().GetColorMasks().size(), 1u);
    EXPECT_TRUE(m.GetNamedMaskList().GetOtherMasks().empty());
    auto* tp = MStlColorMaskTrianglePoints::CreateUnique(&m, L"Corners");
    EXPECT_EQ(tp->GetDefault().colors[2], 0x80FFFFFFu);
    EXPECT_EQ(MStlIndexMaskTriangles::CreateUnique(&m, L"I")->GetDefault(), 0xFFFFFFFFu);
}

// Copying between a triangle mask and a point mask must fail in both directions and leave the
// target alone. The values 7 and 9 and the two labels differ, so even a partial copy would show.
TEST(MStlNamedMasks, CopyToAcrossClassesChangesNothing)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    auto* tri = MStlIndexMaskTriangles::Create(&m, L"T", L"tri");
    auto* pts = MStlIndexMaskPoints::Create(&m, L"P", L"pts");
    tri->SetInfoAt(0, 7);
    pts->SetInfoAt(0, 9);
    EXPECT_FALSE(tri->CopyTo(pts));
    EXPECT_FALSE(pts->CopyTo(tri));
    EXPECT_EQ(tri->GetInfoAt(0), 7u);
    EXPECT_EQ(pts->GetInfoAt(0), 9u);
    EXPECT_EQ(pts->GetLabel(), L"pts");
    EXPECT_EQ(tri->GetLabel(), L"tri");
}

// A clone takes the id it is given but inherits label, unit and values from its source. It stays
// out of the named list, so Find("Copy") gives null and the caller owns it.
TEST(MStlNamedMasks, CloneCopiesLabelUnitAndValuesButIsNotListed)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    auto* s = MStlScalarMaskTriangles::Create(&m, L"Thickness", L"Wall");
    s->SetUnitDimension(3);
    s->SetInfoAt(1, 2.5f);
    std::unique_ptr<IAmANamedStlMask> c(s->Clone(L"Copy"));
    auto* copy = dynamic_cast<MStlScalarMaskTriangles*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMaskId(), L"Copy");
    EXPECT_EQ(copy->GetLabel(), L"Wall");
    EXPECT_EQ(copy->GetUnitDimension(), 3);
    EXPECT_EQ(copy->GetInfoAt(1), 2.5f);
    EXPECT_EQ(copy->GetCount(), s->GetCount());
    EXPECT_EQ(m.GetNamedMaskList().Find(L"Copy"), nullptr);
    // Still a registered mask of the mesh: grows with it.
    fixtures::AddCube(m, 10, 100);
    // The source grew with the second cube. Equal counts show that the clone is resized too, so
    // indexing it by a new triangle stays in range.
    EXPECT_EQ(copy->GetCount(), s->GetCount());
}

// The two vector classes treat the unit differently. Copying triangles from unit 1 to unit 2
// leaves the target at 2, while copying points brings unit 1 across. Values and label are copied,
// but the target keeps its own id because the list finds it by that.
TEST(MStlNamedMasks, VectorTriangleCopyKeepsTargetUnit)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    auto* a = MStlVectorMaskTriangles::Create(&m, L"A", L"a");
    auto* b = MStlVectorMaskTriangles::Create(&m, L"B", L"b");
    auto* pa = MStlVectorMaskPoints::Create(&m, L"PA", L"pa");
    auto* pb = MStlVectorMaskPoints::Create(&m, L"PB", L"pb");
    a->SetUnitDimension(1);
    b->SetUnitDimension(2);
    pa->SetUnitDimension(1);
    a->SetInfoAt(0, MMPoint3d<float>(1, 2, 3));
    EXPECT_TRUE(a->CopyTo(b));
    EXPECT_TRUE(pa->CopyTo(pb));
    EXPECT_EQ(b->GetUnitDimension(), 2);
    EXPECT_EQ(pb->GetUnitDimension(), 1);
    EXPECT_EQ(b->GetInfoAt(0).z, 3.0f);
    EXPECT_EQ(b->GetLabel(), L"a");
    EXPECT_EQ(b->GetMaskId(), L"B");
}

TEST(MStlNamedMasks, MainTriangleColourMaskIsNamedAndRemovable)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlTriangleColors& colours = m.GetTriangleColors();
    auto* mask = colours.CreateMask();
    IAmANamedStlMask* listed = m.GetNamedMaskList().Find(MStlTriangleColors::MASK_NAME);
    ASSERT_NE(listed, nullptr);
    // Both sides are converted to the same interface before comparing, since pointers to different
    // bases of one object need not be equal.
    EXPECT_EQ(dynamic_cast<IDataMask*>(listed), static_cast<IDataMask*>(mask));
    // Removal through the list must also reach the colours object, which would otherwise keep a
    // pointer to a mask that is gone. The reverse route, RemoveMask, must take the entry out of
    // the list.
    m.GetNamedMaskList().Remove(listed);
    EXPECT_EQ(colours.GetMask(), nullptr);
    EXPECT_TRUE(m.GetNamedMaskList().GetAllMasks().empty());
    // Created again, then dropped through the colours.
    colours.CreateMask();
    colours.RemoveMask();
    EXPECT_EQ(m.GetNamedMaskList().Find(MStlTriangleColors::MASK_NAME), nullptr);
    colours.CreateMask(); // left for the mesh to delete
}

TEST(MStlNamedMasks, ClearDeletesEveryMask)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    // The mesh may already have registered masks of its own, so the checks compare against this
    // starting count. The four extra are C, S, P and the main triangle colour mask.
    const size_t registered = m.GetMasks().GetAllMasks().size();
    MStlColorMaskPoints::Create(&m, L"C", L"c");
    MStlColorMaskSurfaces::Create(&m, L"S", L"s");
    MStlScalarMaskPoints::Create(&m, L"P", L"p");
    m.GetTriangleColors().CreateMask();
    EXPECT_EQ(m.GetMasks().GetAllMasks().size(), registered + 4);
    m.GetNamedMaskList().Clear();
    EXPECT_EQ(m.GetMasks().GetAllMasks().size(), registered);
    EXPECT_EQ(m.GetTriangleColors().GetMask(), nullptr);
    EXPECT_EQ(m.GetNamedMaskList().Find(L"C"), nullptr);
}

TEST(MStlNamedMasks, GraphEdgeMasksRegister)
{
    MStlBase m;
    auto* s = MStlScalarMaskGraphEdges::Create(&m, L"E", L"e");
    auto* i = MStlIndexMaskGraphEdges::Create(&m, L"F", L"f");
    // The casts start from the named-mask interface, as code holding a list entry would. The
    // scalar edge mask offers its typed interface, but the index edge mask does not.
    EXPECT_EQ(dynamic_cast<IScalarMask*>(static_cast<IAmANamedStlMask*>(s)) != nullptr, true);
    EXPECT_EQ(dynamic_cast<IIndexMask*>(static_cast<IAmANamedStlMask*>(i)), nullptr);
    EXPECT_TRUE(s->IsToBeSaved());
}

} // namespace

namespace {

TEST(MStlNamedMasks, CloningAMeshCopiesItsNamedMasks)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    auto* s = MStlScalarMaskTriangles::Create(&m, L"Thickness", L"Wall");
    s->SetUnitDimension(2);
    auto* p = MStlIndexMaskPoints::Create(&m, L"Ids", L"Ids");
    auto* c = MStlColorMaskPoints::Create(&m, L"Paint", L"Paint");
    MStlScalarMaskGraphEdges::Create(&m, L"Edges", L"Edges"); // graph-edge masks are not copied
    uint32_t i = 0;
    // Triangles are numbered 0 to 11 in visiting order. The copy is later walked the same way, so
    // this also checks that cloning keeps the triangle order.
    m.ForEachTriangle([&](MStlTriangle* t) { s->SetInfo(*t, float(i++)); });
    uint32_t k = 0;
    for (MStlPoint* q = m.GetPointContainer().GetHead(); q; q = q->Next(), ++k) {
        p->SetInfo(*q, k + 100);
        c->SetInfo(*q, k);
    }
    m.ForEachTriangle([](MStlTriangle* t) { t->SetColor(0x123456); });

    std::unique_ptr<MStlBase> copy(m.Clone());
    ASSERT_NE(copy, nullptr);
    MStlNamedMaskList& list = copy->GetNamedMaskList();
    // In the cloned mesh the mask is found under its label: the source had id "Thickness" and
    // label "Wall", and the copy answers to "Wall". The other two use the same text for both, so
    // they hide this.
    auto* s2 = dynamic_cast<MStlScalarMaskTriangles*>(list.Find(L"Wall"));
    auto* p2 = dynamic_cast<MStlIndexMaskPoints*>(list.Find(L"Ids"));
    auto* c2 = dynamic_cast<MStlColorMaskPoints*>(list.Find(L"Paint"));
    ASSERT_NE(s2, nullptr);
    ASSERT_NE(p2, nullptr);
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(list.Find(L"Edges"), nullptr);
    EXPECT_EQ(s2->GetUnitDimension(), 2);
    i = 0;
    copy->ForEachTriangle([&](MStlTriangle* t) {
        EXPECT_EQ(s2->GetInfo(*t), float(i++));
        EXPECT_EQ(*t->GetColor(), 0x123456u);
    });
    EXPECT_EQ(i, 12u);
    std::vector<uint32_t> ids, paints;
    for (MStlPoint* q = copy->GetPointContainer().GetHead(); q; q = q->Next()) {
        ids.push_back(p2->GetInfo(*q));
        paints.push_back(c2->GetInfo(*q));
    }
    ASSERT_EQ(ids.size(), 8u);
    // Point order in the copy is not relied on, so the values are sorted first. The cube's 8
    // points must then give 100 to 107 for the ids and 0 to 7 for the paints.
    std::sort(ids.begin(), ids.end());
    std::sort(paints.begin(), paints.end());
    for (uint32_t n = 0; n < 8; ++n) {
        EXPECT_EQ(ids[n], n + 100);
        EXPECT_EQ(paints[n], n);
    }
    // The main colour mask came with the triangles: listed once.
    EXPECT_EQ(list.GetColorMasks().size(), 2u);
}

TEST(MStlNamedMasks, ClearingTheMeshResetsItsNamedMasks)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    ASSERT_NE(MStlScalarMaskTriangles::Create(&m, L"Thickness", L"Thickness"), nullptr);
    ASSERT_NE(MStlColorMaskPoints::Create(&m, L"Paint", L"Paint"), nullptr);
    m.Clear(true);
    MStlNamedMaskList& list = m.GetNamedMaskList();
    EXPECT_TRUE(list.GetAllMasks().empty());
    EXPECT_TRUE(list.GetOtherMasks().empty());
    EXPECT_TRUE(list.GetColorMasks().empty());
    EXPECT_EQ(list.Find(L"Thickness"), nullptr);
    // The name is free again, and a mask made now covers the new triangles.
    fixtures::AddCube(m, 10);
    MStlScalarMaskTriangles* again = MStlScalarMaskTriangles::Create(&m, L"Thickness", L"Thickness");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(list.Find(L"Thickness"), again);
    m.ForEachTriangle([&](MStlTriangle* t) { EXPECT_EQ(again->GetInfo(*t), 0.0f); });

    // A copy takes the source's masks, not the ones the target had.
    MStlBase source;
    fixtures::AddCube(source, 10);
    ASSERT_NE(MStlScalarMaskTriangles::Create(&source, L"Source", L"Source"), nullptr);
    // The list reference taken earlier is used again after this call, so copying must refill the
    // mesh's existing list object rather than replace it.
    m.CopyFrom(source);
    EXPECT_EQ(list.Find(L"Thickness"), nullptr);
    EXPECT_NE(list.Find(L"Source"), nullptr);
}

} // namespace
