/*
 * Checks curves and curve sets, and the tag box that a mesh carries. A curve set makes its
 * contours as curve items, whether they are added empty, copied from a contour or copied with a
 * whole set. The tag box is created on request and has a cache slot that follows point changes,
 * except between the storage begin and end events, where its earlier validity is kept.
 */
#include <gtest/gtest.h>
#include <memory>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/storage/MStlHybrid.h"

TEST(MStlCurve, DefaultAndOwnNames)
{
    MStlBase mesh;
    MStlFeatureItemCurve* curve = mesh.GetCurveList()->NewCurve();
    MStlFeatureItemCurveSet* set = mesh.GetCurveList()->NewCurveSet();
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(set, nullptr);
    // Until a name is set, both kinds answer with a default name of their own.
    EXPECT_STREQ(curve->GetName(), L"Curve");
    EXPECT_STREQ(set->GetName(), L"Curve Set");
    curve->SetName(L"Rim");
    set->SetName(L"Cuts");
    EXPECT_STREQ(curve->GetName(), L"Rim");
    EXPECT_STREQ(set->GetName(), L"Cuts");
    EXPECT_TRUE(curve->IsVisible());
    EXPECT_EQ(curve->GetMesh(), &mesh);
    EXPECT_TRUE(set->GetCacheSlot().IsValid());
}

TEST(MStlCurve, CurveSetContoursAreCurveItems)
{
    MStlBase mesh;
    MStlPoint* p[3] = {mesh.AddPoint(0, 0, 0), mesh.AddPoint(10, 0, 0), mesh.AddPoint(0, 10, 0)};
    MStlFeatureItemCurveSet* holder = mesh.GetCurveList()->NewCurveSet();
    ASSERT_NE(holder, nullptr);
    MStlSurfaceBorderContour* source = holder->AddContour();
    for (MStlPoint* q : p)
        source->AppendPoint(q);

    // This set is built directly and not through the curve list, so its curves do not appear in
    // the list's count at the end.
    MStlFeatureItemCurveSet other(&mesh);
    MStlSurfaceBorderContour* copy = other.AddContour(source);
    // AddContour returns the base type, so the cast is what shows that a curve item was made.
    auto* item = dynamic_cast<MStlFeatureItemCurve*>(copy);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(copy->GetBorder(), &other);
    ASSERT_EQ(copy->GetCount(), 3);
    MStlContourPoint* r = copy->GetFirst();
    for (MStlPoint* q : p) {
        // The copy refers to the same mesh points as the source; only the contour records are new.
        EXPECT_EQ(r->point, q);
        r = r->next;
    }
    // The source's border is held by an item of the curve list: the copy takes its parent.
    EXPECT_EQ(item->GetParent(), mesh.GetCurveList());

    MStlSurfaceBorderContour* empty = other.AddContour();
    ASSERT_NE(dynamic_cast<MStlFeatureItemCurve*>(empty), nullptr);
    EXPECT_EQ(empty->GetCount(), 0);
    // Without a source contour there is no parent to take over.
    EXPECT_EQ(dynamic_cast<MStlFeatureItemCurve*>(empty)->GetParent(), nullptr);
    EXPECT_EQ(other.GetCurveCount(), 2);
    // Counting through the feature tree sees the set's curves.
    EXPECT_EQ(mesh.GetCurveList()->CountCurves(true), 1);
}

TEST(MStlCurve, CopiedSetMakesCurveItems)
{
    MStlBase mesh;
    MStlFeatureItemCurveSet a(&mesh), b(&mesh);
    // One curve with a point and one left empty, so the copy must keep empty curves too.
    a.AddCurve()->AppendPoint(mesh.AddPoint(1, 2, 3));
    a.AddCurve();
    b.CopyFrom(a);
    ASSERT_EQ(b.GetCurveCount(), 2);
    for (MStlSurfaceBorderContour* c = b.GetFirst(); c; c = c->next)
        EXPECT_NE(dynamic_cast<MStlFeatureItemCurve*>(c), nullptr);
    EXPECT_EQ(b.GetFirst()->GetCount(), 1);
    // Deleting a curve through its contour unlinks it from the set.
    delete b.GetFirst();
    EXPECT_EQ(b.GetCurveCount(), 1);
}

namespace {
// Marks the points as changed itself, so a slot that follows them sees a change whatever Translate
// reports.
void MovePoints(MStlBase& mesh)
{
    mesh.Translate(5, 0, 0);
    mesh.GetTracker(TrackPoints).MarkChanged();
}
} // namespace

TEST(MStlCurve, TagBoxStaysValidAcrossStorageEvents)
{
    const struct {
        bool validAtBegin;
        bool validAfterEnd;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        // GetTagBox only looks; EnsureTagBox creates the box once and then returns the same one.
        EXPECT_EQ(mesh.GetTagBox(), nullptr);
        MStlBaseTagBox* box = mesh.EnsureTagBox();
        EXPECT_EQ(mesh.EnsureTagBox(), box);
        for (int i = 0; i < MStlBaseTagBox::DATA_SIZE; ++i)
            EXPECT_EQ(box->GetData()[i], 0.0);
        EXPECT_EQ(box->GetOrientation()[1][1], 1.0);
        EXPECT_EQ(box->GetOrientation()[0][1], 0.0);
        // In the second case the slot is left as it was created, not validated.
        if (c.validAtBegin)
            box->GetCacheSlot().Validate();
        MStlEventStorage begin{MStlStorageState::Standard, MStlStorageState::Compact};
        // The events are sent by hand, with a point move between them, to imitate a storage change
        // that touches points but not the shape.
        mesh.Notify(STL_EVENT_STORAGE_BEGIN, &begin);
        MovePoints(mesh);
        MStlEventStorage end{MStlStorageState::Standard, MStlStorageState::Compact};
        mesh.Notify(STL_EVENT_STORAGE_END, &end);
        // The end event brings back the state found at the begin event: a valid box stays valid,
        // and a stale one must not become valid.
        EXPECT_EQ(box->GetCacheSlot().IsValid(), c.validAfterEnd);
        // Outside the bracket a point move invalidates the box.
        MovePoints(mesh);
        EXPECT_FALSE(box->GetCacheSlot().IsValid());
    }
}

TEST(MStlCurve, TagBoxSurvivesARealStorageRoundTrip)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlBaseTagBox* box = mesh.EnsureTagBox();
    box->GetCacheSlot().Validate();
    // The same rule with real state changes in place of hand-sent events.
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    mesh.GetHybrid().SetStorageState(MStlStorageState::Standard);
    EXPECT_TRUE(box->GetCacheSlot().IsValid());
}

TEST(MStlCurve, CloneGetsAFreshTagBox)
{
    MStlBase mesh;
    // A value other than the default, so that a copied box would show up in the clone.
    mesh.EnsureTagBox()->GetData()[0] = 4.0;
    std::unique_ptr<MStlBase> copy(mesh.Clone());
    ASSERT_NE(copy->GetTagBox(), nullptr);
    EXPECT_NE(copy->GetTagBox(), mesh.GetTagBox());
    EXPECT_EQ(copy->GetTagBox()->GetData()[0], 0.0);
    MStlBase plain;
    std::unique_ptr<MStlBase> plainCopy(plain.Clone());
    // A mesh without a tag box does not gain one by being cloned.
    EXPECT_EQ(plainCopy->GetTagBox(), nullptr);
}
