// Parting borders with their twins and heights, and the parting-surface list.
#include <gtest/gtest.h>
#include "common/MInternalUnits.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"

namespace {

// A contour through the elements of the pairs (i, i) for the given numbers.
MtlPartingBorderContour* Through(MtlPartingBorder& b, MPartingBorderPointElements& e,
                                 std::initializer_list<uint32_t> ids)
{
    MtlPartingBorderContour* c = b.AppendNewContour();
    for (const uint32_t i : ids)
        b.AppendPoint(MtlPartingBorder::NewPoint(e.FindOrAdd(i, i), double(i), double(i * i)));
    return c;
}

// The pairs made by Through are (i, i), so the lower index alone tells which number a point was
// made from.
uint32_t Id(const MtlPartingBorderPoint* p)
{
    return p->data.pointElement->lower;
}

} // namespace

// A twin hangs on the point that starts a segment. For the shared segment between 1 and 2, a's
// point 1 and b's point 2 therefore refer to each other, although they stand at opposite ends of
// it.
TEST(MtlPartingBorder, SharedSegmentsMakeTwinsAndAThirdContourTakesThemAway)
{
    MPartingBorderPointElements e;
    MtlPartingBorder a, b, c;
    Through(a, e, {1, 2, 3});
    Through(b, e, {2, 1, 4}); // runs 2 -> 1, the reverse of a's 1 -> 2
    const MtlPartingBorderPoint* p1 = a.head->head;
    const MtlPartingBorderPoint* q2 = b.head->head;
    ASSERT_EQ(Id(p1), 1u);
    ASSERT_EQ(Id(q2), 2u);
    EXPECT_EQ(p1->data.twin, q2);
    EXPECT_EQ(q2->data.twin, p1);
    EXPECT_EQ(p1->next->data.twin, nullptr); // 2 -> 3 has no reverse
    // One point from a and one from b. FindOrAdd returns the element already there, since the pair
    // (1, 1) is known.
    EXPECT_EQ(e.FindOrAdd(1, 1)->points.size(), 2u);
    // A third contour that also runs 2 -> 1: two candidates, no twin.
    Through(c, e, {2, 1, 5});
    EXPECT_EQ(p1->data.twin, nullptr);
    EXPECT_EQ(q2->data.twin, nullptr);
    // Removing the contour must also take its points off their shared elements. The count at
    // element 1 drops back to two, and the one candidate left on each side makes the pair twins
    // again.
    c.RemoveContour(c.head);
    EXPECT_EQ(e.FindOrAdd(1, 1)->points.size(), 2u);
    EXPECT_EQ(p1->data.twin, q2);
    // Working the twins out afresh has to agree with what the step-by-step updates left behind.
    a.RecomputeTwins();
    EXPECT_EQ(p1->data.twin, q2);
}

// An insertion into a shared segment has to reach both borders, or the two would no longer run
// over the same points and the segment would lose its twin.
TEST(MtlPartingBorder, InsertingFollowsTheTwinAndHeightsSpreadOverLinkedPoints)
{
    MPartingBorderPointElements e;
    MtlPartingBorder a, b;
    Through(a, e, {1, 2, 3});
    Through(b, e, {2, 1, 4});
    MtlPartingBorderPoint* p1 = a.head->head;
    MtlPartingBorderPoint inserted = MtlPartingBorder::NewPoint(e.FindOrAdd(7, 7), 1.5, 2.5);
    // The new point goes in after p1 in a and, through p1's twin, after point 2 in b. Each contour
    // grows from three points to four.
    a.InsertPointWithTwins(inserted, p1, true);
    EXPECT_EQ(a.head->pointCount, 4u);
    EXPECT_EQ(b.head->pointCount, 4u);
    EXPECT_EQ(Id(p1->next), 7u);
    EXPECT_EQ(Id(b.head->head->next), 7u); // 2, 7, 1, 4
    // Now 1 -> 7 and 7 -> 2 have their reverses in b.
    EXPECT_NE(p1->data.twin, nullptr);
    EXPECT_NE(p1->next->data.twin, nullptr);

    // b now runs 2, 7, 1, 4, so its point 1 is two steps past the head. It shares element 1 with
    // p1, which is how a height set on p1 can reach it.
    MtlPartingBorderPoint* q1 = b.head->head->next->next;
    ASSERT_EQ(Id(q1), 1u);
    SetBorderPointHeight(*p1, 40, true, true);
    EXPECT_EQ(q1->data.height, 40);
    EXPECT_EQ(q1->data.lower[1], 40);
    p1->data.linked = 0;
    SetBorderPointHeight(*p1, 50, false, true);
    EXPECT_EQ(q1->data.height, 40); // not linked: that point only
    EXPECT_EQ(p1->data.height, 50);

    MtlPartingBorderPoint r;
    MtlPartingBorderPoint s = MtlPartingBorder::NewPoint(nullptr, 0, 0);
    s.data.height = 100;
    s.data.lower[0] = 10;
    // At a quarter of the way from 0 to the 10 set on s, the lower value is 2.5, truncated to 2.
    // Both lower entries of r receive it.
    p1->data.lower[1] = 0;
    InterpolateBorderHeights(*p1, r, s, 0.25);
    EXPECT_EQ(r.data.height, 62); // 50 + 50 * 0.25 = 62.5, truncated
    EXPECT_EQ(r.data.lower[0], 2);
    EXPECT_EQ(r.data.lower[1], 2);
    MtlPartingBorderPoint t = MtlPartingBorder::NewPoint(nullptr, 0, 0);
    t.data.linked = 0;
    // The height and the shared element come over from p1, but the twin does not: it depends on a
    // point's neighbours in its contour, and t is in no contour.
    CopyBorderElementData(t, *p1);
    EXPECT_EQ(t.data.height, 50);
    EXPECT_EQ(t.data.twin, nullptr);
    EXPECT_EQ(t.data.tag, 0xFFFFu);
    EXPECT_EQ(t.data.linked, 0);
    EXPECT_EQ(t.data.pointElement, p1->data.pointElement);
}

// Numbers come from a counter shared by all contours, so the test compares two neighbours instead
// of expecting a fixed value, which would depend on what ran before.
TEST(MtlPartingBorder, ContourNumbersOnlyGrow)
{
    MtlPartingBorderContour a, b;
    EXPECT_EQ(b.number, a.number + 1);
    MPartingBorderPointElements e;
    MPartingBorderPointElement* x = e.FindOrAdd(1, 2);
    // AddDistinct makes a second element for a pair that already has one. The counter tells the
    // two apart and is the third part of the key that Find takes.
    MPartingBorderPointElement* y = e.AddDistinct(1, 2);
    EXPECT_NE(x, y);
    EXPECT_EQ(y->counter, 1u);
    EXPECT_EQ(e.Find(1, 2, 1), y);
}

TEST(MtlPartingSurface, GapDefaultPlaneAndHorizontalPlane)
{
    M2dField root;
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    M2dField& upper = root.EnsureChild(FIELD_KIND_UPPER);
    MtlPartingSurface& s = root.PartingSurfaces().Append();
    EXPECT_EQ(s.number, 1);
    EXPECT_EQ(s.fillType, 4);
    EXPECT_EQ(s.appliedFillType, -1);
    // The defaults scale with the internal unit, so the expected values are worked out from it.
    EXPECT_EQ(s.searchAngle, float(0.1 * StdBase::MInternalUnits::Get()));
    EXPECT_EQ(s.bubble.gridStepX, int32_t(StdBase::MInternalUnits::Get()));
    EXPECT_EQ(s.bubble.bandSmoothing, 0.2);

    // No side: level 0.
    s.ComputeBoundsFromSides();
    // The plane is stored as a normal in entries 0 to 2 and a level in entry 3: a normal of (0, 0,
    // 1) with 0 is the horizontal plane z = 0.
    EXPECT_EQ(s.plane[2], 1.0);
    EXPECT_EQ(s.plane[3], 0.0);

    // Only the height record is filled in. The corners keep their defaults, as the checks in this
    // test look at heights alone.
    auto addTriangle = [](MtlSinglePartingSurface* side, int32_t z0, int32_t z1) {
        M2dFieldTriangle t;
        M2dFieldZData z;
        z.z[0] = z0;
        z.z[1] = z1;
        z.z[2] = z1;
        z.origin = 2;
        t.zdata.Insert(z);
        side->Triangles().push_back(t);
    };
    s.upperSide = upper.SingleSurfaces().AddSide();
    addTriangle(s.upperSide, 30, 70);
    s.ComputeBoundsFromSides();
    EXPECT_EQ(s.plane[3], 70.0); // only an upper side: its highest
    // There is no lower side yet, so the lower minimum is taken from the upper side's 30.
    EXPECT_EQ(s.lowerMinZ, 30);
    s.lowerSide = lower.SingleSurfaces().AddSide();
    addTriangle(s.lowerSide, 0, 10);
    s.ComputeBoundsFromSides();
    EXPECT_EQ(s.plane[3], 30.0); // the lower below the upper: the upper's lowest

    // The gap is split evenly, so an odd request becomes even: 3 gives a half of 2 and a gap of 4.
    // The lower side moves down by 2 (0 to -2) and the upper one up by 2 (30 to 32). The result is
    // the change in the half, not the half itself.
    EXPECT_EQ(s.SetGap(3), 2);
    EXPECT_EQ(s.gap, 4);
    EXPECT_EQ(s.lowerSide->Triangles()[0].zdata[0].z[0], -2);
    EXPECT_EQ(s.upperSide->Triangles()[0].zdata[0].z[0], 32);
    // Going from a half of 2 to 0 returns -2, and the lower side comes back to where it started.
    EXPECT_EQ(s.SetGap(0), -2);
    EXPECT_EQ(s.lowerSide->Triangles()[0].zdata[0].z[0], 0);
    // Negative requests also end up even, but nearer to zero: -3 gives a half of -1 and a gap of
    // -2.
    EXPECT_EQ(s.SetGap(-3), -1);
    EXPECT_EQ(s.gap, -2);

    MPartingBorderPointElements& e = root.PartingSurfaces().PointElements();
    Through(s.Border(), e, {1, 2, 3});
    // The plane keeps the exact 12.7, while the border points hold whole heights and get 12.
    s.SetHorizontalPlane(12.7, true);
    EXPECT_EQ(s.Border().head->head->data.height, 12);
    EXPECT_EQ(s.plane[3], 12.7);
}

// The plane is read as a*x + b*y + c*z = d, so here z = 100 - x. The corners at x = 0, 0 and 10
// give 100, 100 and 90, and the lower side then lies half the gap of 4 beneath that: 98, 98 and
// 88.
TEST(MtlPartingSurface, ProjectingTheSidesOntoThePlane)
{
    M2dField root;
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    MtlPartingSurface& s = root.PartingSurfaces().Append();
    s.lowerSide = lower.SingleSurfaces().AddSide();
    const uint32_t a = lower.FindOrAddPoint(0, 0, 0, 0), b = lower.FindOrAddPoint(0, 10, 0, 0);
    const uint32_t c = lower.FindOrAddPoint(10, 0, 0, 0);
    M2dFieldTriangle t;
    t.corners[0] = a;
    t.corners[1] = b;
    t.corners[2] = c;
    t.zdata.Insert(M2dFieldZData{});
    s.lowerSide->Triangles().push_back(t);
    // Set directly and not through SetGap, so no height moves before the projection.
    s.gap = 4;
    s.plane[0] = 1; // x + z = 100
    s.plane[2] = 1;
    s.plane[3] = 100;
    s.ProjectSidesOntoPlane();
    const M2dFieldZData& z = s.lowerSide->Triangles()[0].zdata[0];
    EXPECT_EQ(z.z[0], 98);
    EXPECT_EQ(z.z[1], 98);
    EXPECT_EQ(z.z[2], 88);
}

// Numbers follow the position in the list, so inserting or removing a surface renumbers those
// after it. A surface's sides live in the half-fields, and the list has to keep them in step.
TEST(MtlPartingSurfaceList, NumbersCopiesAndRemoval)
{
    M2dField root;
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    MtlPartingSurfaceList& list = root.RootPartingSurfaces();
    EXPECT_EQ(&lower.RootPartingSurfaces(), &list);
    MtlPartingSurface& a = list.Append();
    MtlPartingSurface& b = list.Append();
    MtlPartingSurface& c = list.Append();
    Through(a.Border(), list.PointElements(), {1, 2, 3});
    a.gap = 6;
    a.searchDistance = 9;
    MtlPartingSurface* copy = list.InsertCopyAfter(&a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->number, 2);
    EXPECT_EQ(b.number, 3);
    EXPECT_EQ(copy->gap, 6);
    EXPECT_EQ(copy->searchDistance, 1.0f); // the search values are not copied
    EXPECT_EQ(copy->Border().contourCount, 0u); // never the source's border
    EXPECT_NE(&copy->Border(), &a.Border());
    // The source has no side of its own. The copy still gets a new one, because the lower
    // half-field exists, and that side points back to the copy.
    ASSERT_NE(copy->lowerSide, nullptr);
    EXPECT_EQ(copy->lowerSide->GetSurface(), copy);
    EXPECT_EQ(copy->upperSide, nullptr); // there is no upper half-field
    EXPECT_EQ(lower.SingleSurfaces().size(), 1u);
    // This surface belongs to the same field but was never put in the list, so there is no place
    // to insert after.
    MtlPartingSurface stranger(&root);
    EXPECT_EQ(list.InsertCopyAfter(&stranger), nullptr);

    list.SelectByNumber(3);
    EXPECT_EQ(list.Current(), &b);
    // Removing the surface also removes its side from the lower half-field, and b and c move back
    // to 2 and 3.
    list.Remove(copy);
    EXPECT_EQ(lower.SingleSurfaces().size(), 0u);
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(c.number, 3);
    // No surface has this number, so the selection falls back to the first.
    list.SelectByNumber(17);
    EXPECT_EQ(list.CurrentNumber(), 1);
    list.Remove(&b);
    EXPECT_EQ(c.number, 2);
    EXPECT_EQ(list.size(), 2u);
}

// The twin contour is one that runs over the work border's elements in the opposite order. Both
// borders must draw their points from the list's own PointElements, or the pairs would give
// different elements and nothing would match.
TEST(MtlPartingSurfaceList, TheWorkBordersTwinContour)
{
    M2dField root;
    MtlPartingSurfaceList& list = root.PartingSurfaces();
    EXPECT_EQ(list.TwinContour(), nullptr); // no contour
    MtlPartingSurface& box = list.Append();
    Through(list.WorkSurface().Border(), list.PointElements(), {1, 2, 3, 4});
    EXPECT_EQ(list.TwinContour(), nullptr);
    MtlPartingBorderContour* reverse = Through(box.Border(), list.PointElements(), {4, 3, 2, 1});
    EXPECT_EQ(list.TwinContour(), reverse);
}

// A selection runs from its start to its end in contour order. The contour is a ring, so the same
// two points can also be joined the other way round.
TEST(MtlPartingSurface, SelectionWalksAndTheShorterDirection)
{
    M2dField root;
    MtlPartingSurface& s = root.PartingSurfaces().Append();
    MPartingBorderPointElements& e = root.PartingSurfaces().PointElements();
    // A square of side 10: points at (0,0), (0,10), (10,10), (10,0).
    MtlPartingBorderContour* c = s.Border().AppendNewContour();
    const double xy[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (uint32_t i = 0; i < 4; ++i)
        s.Border().AppendPoint(MtlPartingBorder::NewPoint(e.FindOrAdd(i, i), xy[i][0], xy[i][1]));
    ASSERT_EQ(c->pointCount, 4u);
    s.ResetSelection();
    EXPECT_EQ(s.selection.start.point, c->head);
    EXPECT_DOUBLE_EQ(s.SelectionLength(), 0.0);
    s.selection.wholeContour = true;
    EXPECT_DOUBLE_EQ(s.SelectionLength(), 40.0);
    s.ChooseShorterDirection();
    EXPECT_FALSE(s.selection.wholeContour); // nothing is shorter than everything
    s.ChooseShorterDirection();
    EXPECT_FALSE(s.selection.wholeContour);

    // Contour 0, point 3 is (10, 0). From the head at (0, 0) that is three sides, 30; contour 1
    // does not exist and is refused.
    ASSERT_TRUE(s.SetSelectionPosition(s.selection.end, 0, 3));
    EXPECT_FALSE(s.SetSelectionPosition(s.selection.end, 1, 0));
    EXPECT_DOUBLE_EQ(s.SelectionLength(), 30.0);
    // The way back along the closing side is only 10, so start and end change places: the start is
    // now the last point, which the ring reaches as the head's previous.
    s.ChooseShorterDirection();
    EXPECT_DOUBLE_EQ(s.SelectionLength(), 10.0);
    EXPECT_EQ(s.selection.start.point, c->head->previous);

    EXPECT_TRUE(s.SelectionIsLevel());
    // The head is now the end of the selection, so raising it alone makes the selected points
    // differ in height.
    c->head->data.height = 5;
    EXPECT_FALSE(s.SelectionIsLevel());
}

TEST(MtlPartingSurface, ApplyingAMouldBox)
{
    M2dField root;
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    // A reference to the root's own box, not a copy, so the values set here are the state that
    // ApplyMouldBox compares with.
    M2dFieldBox& own = *root.GetBox();
    own.minX = own.minY = -1000;
    own.maxX = own.maxY = 1000;
    own.shape = MOULD_BOX;
    // The outline is derived from the limits and the shape, so it has to be computed after they
    // are set and before the contour and borders below use it.
    ComputeBoxOutline(own);
    // The lower half's box side, on the old outline.
    MtlSinglePartingSurface* side = lower.SingleSurfaces().AddSide();
    side->SetBoxSide(true);
    MakeBoxContour(side->AddContour(), own, lower);
    side->ComputeBounds();
    // The work border runs the outline; the box surface runs it backwards.
    MtlPartingSurfaceList& list = root.PartingSurfaces();
    MtlPartingSurface& boxSurface = list.Append();
    boxSurface.plane[3] = 55.5;
    {
        list.WorkSurface().Border().AppendNewContour();
        std::vector<MPartingBorderPointElement*> elements;
        for (uint32_t i = 0; i < 4; ++i)
            elements.push_back(list.PointElements().FindOrAdd(100 + i, 100 + i));
        for (uint32_t i = 0; i < 4; ++i)
            list.WorkSurface().Border().AppendPoint(
                MtlPartingBorder::NewPoint(elements[i], own.outline[i].x, own.outline[i].y));
        boxSurface.Border().AppendNewContour();
        // The index is unsigned, so it is tested before it is decremented: the body sees 3, 2, 1,
        // 0 and the loop ends without wrapping round.
        for (uint32_t i = 4; i-- > 0;)
            boxSurface.Border().AppendPoint(
                MtlPartingBorder::NewPoint(elements[i], own.outline[i].x, own.outline[i].y));
    }
    ASSERT_NE(list.TwinContour(), nullptr);
    const uint32_t before = lower.GetPointCount();

    M2dFieldBox same;
    CopyBox(same, own);
    ApplyMouldBox(root, same);
    EXPECT_EQ(lower.GetPointCount(), before); // an equal box changes nothing
    // Still 0 although the plane stands at 55.5, which shows that the border was not rebuilt.
    EXPECT_EQ(boxSurface.Border().head->head->data.height, 0);

    M2dFieldBox bigger = same;
    bigger.maxX = 3000;
    bigger.minZ = -7;
    bigger.maxZ = 9;
    // The outline is not recomputed for the bigger box here. The side nevertheless ends at 3000,
    // so applying the box works the outline out from the limits.
    ApplyMouldBox(root, bigger);
    EXPECT_EQ(root.GetBox()->maxX, 3000);
    EXPECT_EQ(side->XMax(), 3000.0);
    EXPECT_EQ(side->head->pointCount, 4u);
    uint32_t marked = 0;
    for (const M2dFieldPoint& p : lower.Points())
        marked += p.GetClass() == FIELD_POINT_RIM;
    EXPECT_EQ(marked, 4u); // the old outline's corners at x = 1000 are free again
    ASSERT_EQ(boxSurface.Border().contourCount, 1u);
    const MtlPartingBorderPoint* q = boxSurface.Border().head->head;
    EXPECT_EQ(boxSurface.Border().head->pointCount, 4u);
    // The plane's 55.5 truncated. The lower and upper values come from the box's minZ and maxZ
    // instead.
    EXPECT_EQ(q->data.height, 55);
    EXPECT_EQ(q->data.lower[0], -7);
    EXPECT_EQ(q->data.upper[1], 9);
    EXPECT_NE(q->data.pointElement->lower, MPartingBorderPointElement::NONE);
    EXPECT_EQ(q->data.pointElement->upper, MPartingBorderPointElement::NONE); // no upper half-field
}

// The work border's points are tied to the field only by their coordinates; a, b and c are never
// handed to them. Marking therefore has to find the edge from (0, 0) to (0, 10) by position.
TEST(MtlPartingSurface, TheWorkBorderMarksItsEdgesAndIsSnapped)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPointValue(M2dFieldPointValue::Double(0, 0));
    const uint32_t b = f.FindOrAddPointValue(M2dFieldPointValue::Double(0, 10));
    const uint32_t c = f.FindOrAddPointValue(M2dFieldPointValue::Double(10, 0));
    f.AddTriangle(a, b, c);
    // The edges must exist before they can be marked or looked up with FindEdge.
    f.BuildEdgeList();
    MtlPartingBorder& work = f.RootWorkSurface().Border();
    MPartingBorderPointElements& e = f.RootPartingSurfaces().PointElements();
    work.AppendNewContour();
    work.AppendPoint(MtlPartingBorder::NewPoint(e.Free(), 0, 0));
    work.AppendPoint(MtlPartingBorder::NewPoint(e.Free(), 0, 10));
    f.MarkWorkBorderEdges();
    EXPECT_EQ(f.Edge(f.FindEdge(a, b)).flags, 2);
    EXPECT_EQ(f.Edge(f.FindEdge(b, c)).flags, 0);
    work.AppendPoint(MtlPartingBorder::NewPoint(e.Free(), 2.7, -3.2));
    f.SnapAndOrient();
    const MtlPartingBorderPoint* last = work.head->head->previous;
    // Snapping truncates towards zero: 2.7 becomes 2 and -3.2 becomes -3, where rounding down
    // would give -4.
    EXPECT_EQ(last->x, 2.0);
    EXPECT_EQ(last->y, -3.0);
}

TEST(MtlPartingBorder, PointsAtPairsDetachedPointsAndDistinctNeighbours)
{
    M2dField root;
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    const uint32_t lp = lower.FindOrAddPoint(5, 7, 0, 0);
    MPartingBorderPointElements e;
    MtlPartingBorder b;
    // The position is taken from the lower half-field's point. With no upper half-field, the upper
    // index is NONE, and the element is keyed by that pair.
    MtlPartingBorderPoint* p = b.AppendPointAt(e, &lower, lp, nullptr, MPartingBorderPointElement::NONE);
    EXPECT_EQ(p->x, 5.0);
    EXPECT_EQ(p->y, 7.0);
    EXPECT_EQ(p->data.pointElement, e.Find(lp, MPartingBorderPointElement::NONE));
    p->data.height = 33;
    p->data.tag = 4;
    // Detaching adds a second point at the same place with the same height and tag. It gets an
    // element of its own that still names the same lower point, so the two are no longer joined
    // through a shared element.
    MtlPartingBorderPoint* d = b.DetachPoint(e, p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(b.head->pointCount, 2u);
    EXPECT_EQ(d->data.kind, BORDER_POINT_DETACHED);
    EXPECT_EQ(d->data.height, 33);
    EXPECT_EQ(d->data.tag, 4u);
    EXPECT_NE(d->data.pointElement, p->data.pointElement);
    EXPECT_EQ(d->data.pointElement->lower, lp);
    // Both stand at (5, 7): no distinct neighbour until a third point comes.
    EXPECT_EQ(NextDistinct(p), p);
    MtlPartingBorderPoint* q = b.AppendPoint(MtlPartingBorder::NewPoint(e.Free(), 9, 9));
    EXPECT_EQ(NextDistinct(p), q);
    // The ring is p, d, q. Going back from p wraps round to q, while going back from q stops at d,
    // the nearest point at another place, and not at p.
    EXPECT_EQ(PreviousDistinct(p), q);
    EXPECT_EQ(PreviousDistinct(q), d);
}
