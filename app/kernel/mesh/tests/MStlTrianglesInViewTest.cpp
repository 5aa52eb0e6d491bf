/*
 * Checks which triangles count as in view: the states of the three corners are OR-ed together, and
 * all four low bits must be set, so 1 | 2 | 12 = 15 is in and 1 | 2 | 3 = 3 is out. The outcome is
 * read both as a bit in the triangle's attributes[1] and as a running count. One view is wired to
 * the mesh by hand, the others are the ones the meshes own.
 */
#include <gtest/gtest.h>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlTrianglesInView.h"

namespace {

TEST(MStlTrianglesInView, CountsTrianglesWithAllViewBitsOverTheirCorners)
{
    MStlBase m;
    MStlTrianglesInView view(&m);
    // The view hears of triangles through these events, so it is attached and subscribed before
    // the first AddTriangle.
    view.Attach(&m);
    view.Subscribe(STL_EVENT_TRIANGLE_ADDED);
    view.Subscribe(STL_EVENT_TRIANGLE_REMOVED);
    MStlPoint* a = m.AddPoint(0, 0, 0, true);
    MStlPoint* b = m.AddPoint(10, 0, 0, true);
    MStlPoint* c = m.AddPoint(0, 10, 0, true);
    MStlPoint* d = m.AddPoint(10, 10, 0, true);
    // The states are set before the triangles are added, since they are judged on being added.
    a->state = 1;
    b->state = 2;
    c->state = 12;
    d->state = 3;
    MStlTriangle* in = m.AddTriangle(a, b, c);
    MStlTriangle* out = m.AddTriangle(b, d, a); // 1 | 2 | 3 = 3
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(view.GetInViewCount(), 1);
    EXPECT_EQ(in->attributes[1] & STL_TRI_ATTR_BITS, 1);
    EXPECT_EQ(out->attributes[1] & STL_TRI_ATTR_BITS, 0);
    EXPECT_TRUE(view.GetCacheSlot().IsValid());
    m.RemoveTriangle(in);
    EXPECT_EQ(view.GetInViewCount(), 0);
    view.UnsubscribeAll();
}

TEST(MStlTrianglesInView, EveryMeshOwnsOneOnItsGeometryTracker)
{
    MStlBase m;
    MStlTrianglesInView& view = m.GetTrianglesInView();
    EXPECT_EQ(view.GetInViewCount(), 0);
    EXPECT_EQ(view.GetCacheSlot().GetTracker(), &m.GetTracker(TrackGeometry));
    MStlBase other;
    EXPECT_NE(&other.GetTrianglesInView(), &view);
}

} // namespace

namespace {

TEST(MStlTrianglesInView, ActivatingMarksTheTrianglesAlreadyThereAndFollowsNewOnes)
{
    MStlBase m;
    MStlPoint* a = m.AddPoint(0, 0, 0, true);
    MStlPoint* b = m.AddPoint(10, 0, 0, true);
    MStlPoint* c = m.AddPoint(0, 10, 0, true);
    MStlPoint* d = m.AddPoint(10, 10, 0, true);
    a->state = 1;
    b->state = 6;
    c->state = 8;
    d->state = 0;
    MStlTriangle* in = m.AddTriangle(a, b, c);
    MStlTriangle* out = m.AddTriangle(b, d, c); // 6 | 0 | 8
    MStlTrianglesInView& view = m.GetTrianglesInView();
    EXPECT_FALSE(view.IsActive());
    view.SetActive(true);
    EXPECT_TRUE(view.IsActive());
    EXPECT_EQ(view.GetInViewCount(), 1);
    EXPECT_EQ(in->attributes[1] & STL_TRI_ATTR_BITS, 1);
    EXPECT_EQ(out->attributes[1] & STL_TRI_ATTR_BITS, 0);
    MStlTriangle* added = m.AddTriangle(a, d, c); // 1 | 0 | 8: not in view
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->attributes[1] & STL_TRI_ATTR_BITS, 0);
    // A stale subset is counted again from the points' states.
    d->state = 1;
    // With d at 1, out becomes 6 | 1 | 8 = 15 and joins, while added has 1 | 1 | 8 = 9 and stays
    // out.
    view.GetCacheSlot().Invalidate();
    view.Refresh();
    EXPECT_EQ(view.GetInViewCount(), 2);
    EXPECT_EQ(out->attributes[1] & STL_TRI_ATTR_BITS, 1);
    EXPECT_EQ(added->attributes[1] & STL_TRI_ATTR_BITS, 0);
    view.SetActive(false);
    EXPECT_FALSE(view.IsActive());
}

} // namespace
