/*
 * Exercises the reading side of loops: walks over points, segments and fins, then the measures
 * built on them, namely area, orientation, extremes, boxes and the choice of an outer loop. Loops
 * are built from UV positions fin by fin, and neighbouring fins each store their own copy of the
 * point they share, so most expectations turn on whether such copies count once or twice.
 * Orientation and outer loop tests put their loops on a face over a plane or cylinder, since the
 * surface's limits and seam take part in the answers. The last test covers the flags and
 * comparisons of a single point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "cad/loops/MCADBoundingBox3D2D.h"
#include "cad/loops/MCADLoopMeasures.h"
#include "cad/loops/MCADLoopSegmentIterator.h"
#include "cad/tests/CadLoopTestSupport.h"
#include "cad/tests/CadTestSurfaces.h"

namespace {

using cadtest::AddCadFins;
using cadtest::AddCadPolygon;
using cadtest::NewCadLoop;

// Collects the positions the iterator stops at. Advance passes over the second copy at a fin
// junction, while AdvanceRaw stops at each stored point. In both modes the closing point is still
// visited, so a closed loop's list ends where it began.
std::vector<MCADUV> Walk(const MCADLoop& loop, bool raw)
{
    std::vector<MCADUV> out;
    for (MCADLoopPointIteratorConst p(&loop); !p.IsEnd(); raw ? p.AdvanceRaw() : p.Advance())
        out.emplace_back(p->m_u, p->m_v);
    return out;
}

// Counter-clockwise with v pointing up, which the measures below report as a negative area.
const std::vector<MCADUV> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(CadLoop, WalksVisitFinJunctionsOnce)
{
    AHandle<MCADLoop> loop = NewCadLoop();
    AddCadFins(*loop, {{}, {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {}, {{1, 1}, {0, 0}}});
    EXPECT_EQ(Walk(*loop, false), (std::vector<MCADUV>{{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
    EXPECT_EQ(Walk(*loop, true).size(), 6u);
    // Three filled fins of two points store 6. Merging the copies at (1, 0) and (1, 1) leaves 4,
    // because the closing (0, 0) counts besides the opening one.
    EXPECT_EQ(loop->GetPointCount(true), 6);
    EXPECT_EQ(loop->GetPointCount(false), 4);
    EXPECT_FALSE(loop->IsDegenerate());
    EXPECT_TRUE(loop->HasAtLeastPoints(4));
    EXPECT_FALSE(loop->HasAtLeastPoints(5));
    EXPECT_EQ(loop->GetCommonCurveKind(), 0);

    AHandle<MCADLoop> two = NewCadLoop();
    AddCadFins(*two, {{{0, 0}, {1, 0}}, {{1, 0}, {0, 0}}});
    // Out and back along one edge gives three distinct stops, (0, 0), (1, 0), (0, 0), which
    // encloses nothing.
    EXPECT_TRUE(two->IsDegenerate());

    // The closing point is not repeated unless asked.
    MCADPoint2dDoubleList points;
    // The copy left out is the opening one: the list starts at the loop's second point and ends
    // with (0, 0).
    loop->AppendUVPoints(points, false);
    EXPECT_EQ(std::vector<MCADUV>(points.begin(), points.end()), (std::vector<MCADUV>{{1, 0}, {1, 1}, {0, 0}}));
    points.clear();
    loop->AppendUVPoints(points, true);
    EXPECT_EQ(points.size(), 4u);
    points.clear();
    EXPECT_EQ(loop->CollectUVPoints(points), 3);
}

// The first and last stored points are one position on the loop, so a cyclic step that is not raw
// must not stop at both of them. A raw step does.
TEST(CadLoop, CyclicStepsCrossTheClosingPoint)
{
    AHandle<MCADLoop> loop = NewCadLoop();
    AddCadFins(*loop, {{{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {0, 1}, {0, 0}}});
    MCADLoopPointIterator last(loop.Get());
    last.Last();
    // From the closing (0, 0) the step passes the opening (0, 0) and lands on (1, 0); stopping at
    // the opening copy would look like no movement.
    last.NextCyclic(false);
    EXPECT_EQ(MCADUV(last->m_u, last->m_v), MCADUV(1, 0));
    MCADLoopPointIterator first(loop.Get());
    first.PreviousCyclic(false);
    EXPECT_EQ(MCADUV(first->m_u, first->m_v), MCADUV(0, 1));
    MCADLoopPointIterator raw(loop.Get());
    raw.PreviousCyclic(true);
    EXPECT_EQ(MCADUV(raw->m_u, raw->m_v), MCADUV(0, 0));
    // The coordinates equal those of the start, so only this check shows that the iterator moved
    // to the closing copy.
    EXPECT_FALSE(raw.IsFirst());
}

TEST(CadLoop, SegmentWalks)
{
    AHandle<MCADLoop> single = NewCadLoop();
    AddCadFins(*single, {{{0, 0}}});
    // One point has no second end, so the walk is finished as soon as it is constructed.
    EXPECT_TRUE(MCADLoopSegmentIterator(single.Get(), false).IsAtEnd());

    AHandle<MCADLoop> triangle = NewCadLoop();
    AddCadFins(*triangle, {{{0, 0}, {1, 0}}, {{1, 0}, {0, 1}}, {{0, 1}, {0, 0}}});
    int count = 0;
    double length = 0;
    for (MCADLoopSegmentIterator s(triangle.Get(), false); !s.IsAtEnd(); s.Next()) {
        ++count;
        length += s.Length();
    }
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(length, 2 + std::sqrt(2.0));

    // Advance goes on with the first segment after the third.
    MCADLoopSegmentIterator cyclic(triangle.Get(), false);
    // Three segments start at (0, 0), (1, 0) and (0, 1); the third step wraps to the first, where
    // Next would have reached the end.
    cyclic.Advance(false);
    cyclic.Advance(false);
    cyclic.Advance(false);
    EXPECT_EQ(MCADUV(cyclic.Start()->m_u, cyclic.Start()->m_v), MCADUV(0, 0));
    EXPECT_EQ(MCADUV(cyclic.End()->m_u, cyclic.End()->m_v), MCADUV(1, 0));

    // A seam jump (both ends marked) is never current.
    // The walk visits a junction through the first fin's copy of it.
    triangle->Fins().front()->Points()[1].SetPointFlags(MCADUVLoopPoint::kSeamMark, true);
    (*std::next(triangle->Fins().begin()))->Points()[1].SetPointFlags(MCADUVLoopPoint::kSeamMark, true);
    std::vector<MCADUV> starts;
    for (MCADLoopSegmentIterator s(triangle.Get(), false); !s.IsAtEnd(); s.Next())
        starts.emplace_back(s.Start()->m_u, s.Start()->m_v);
    // The marked ends are (1, 0) and (0, 1), so the segment between them is skipped and those
    // starting at (0, 0) and (0, 1) remain. A segment with just one marked end still counts.
    EXPECT_EQ(starts.size(), 2u);
}

TEST(CadLoop, AreaOrientationBoundsAndExtremes)
{
    cadtest::PlaneSurface* plane = new cadtest::PlaneSurface();
    AHandle<MCADSurface> keep(plane);
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(plane);
    MCADLoop* clockwise = AddCadPolygon(*face, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    MCADLoop* counter = AddCadPolygon(*face, kSquare);
    MCADLoop* flat = AddCadPolygon(*face, {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_DOUBLE_EQ(GetLoopArea(counter), -1.0);
    EXPECT_DOUBLE_EQ(GetLoopArea(clockwise), 1.0);
    EXPECT_EQ(GetLoopOrientation(counter), LoopOrientationNegative);
    EXPECT_EQ(GetLoopOrientation(clockwise), LoopOrientationPositive);
    // Collinear points enclose zero area, so there is no sign to go by.
    EXPECT_EQ(GetLoopOrientation(flat), LoopOrientationUnknown);
    AHandle<MCADLoop> faceless = NewCadLoop();
    EXPECT_EQ(GetLoopOrientation(faceless.Get()), LoopOrientationUnknown);

    MCADLoopExtremes extremes(counter);
    EXPECT_EQ(extremes.Length(0), 1.0);
    // Ties go to the first point reached: u = 0 occurs at indices 0 and 3, u = 1 at 1 and 2, v = 1
    // at 2 and 3.
    EXPECT_EQ(extremes.m_minUIndex, 0);
    EXPECT_EQ(extremes.m_maxUIndex, 1);
    EXPECT_EQ(extremes.m_maxVIndex, 2);
    MCADLoopExtremes none(faceless.Get());
    EXPECT_TRUE(none.IsEmpty());

    MCADLoopExtremes box;
    EXPECT_EQ(MCADLoopExtremes::Compute(box, face->GetLoops()), 1);
    // The flat loop reaches u = 2, beyond both squares, which gives the length 2.
    EXPECT_EQ(box.Length(0), 2.0);
    face->GetLoops().SetListFlags(1);
    EXPECT_EQ(MCADLoopExtremes::Compute(box, face->GetLoops()), 1);
    // With list flag 1 the length is the plane's own u range, 0 to 10, instead of the extent of
    // the points.
    EXPECT_EQ(box.Length(0), 10.0);
    EXPECT_EQ(MCADLoopExtremes::Compute(box, MCADLoopList()), 0);
}

TEST(CadLoop, OrientationOfABandAroundASeam)
{
    auto* cylinder = new cadtest::CylinderSurface();
    AHandle<MCADSurface> keep(cylinder);
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(cylinder);
    const double p = 2 * cadtest::kPi;
    // Both long sides jump across the seam; the turns on the border decide.
    MCADLoop* band = AddCadPolygon(*face, {{0, 1}, {p, 1}, {p, 2}, {0, 2}});
    MCADLoop* reversed = AddCadPolygon(*face, {{0, 2}, {p, 2}, {p, 1}, {0, 1}});
    EXPECT_EQ(GetLoopOrientation(band), LoopOrientationNegative);
    EXPECT_EQ(GetLoopOrientation(reversed), LoopOrientationPositive);
    // A small loop straddling the seam runs counter-clockwise on the surface although its
    // UV polygon, read without the jumps, has the area of a clockwise one.
    MCADLoop* straddling = AddCadPolygon(*face, {{5.8, 1}, {0.3, 1}, {0.3, 2}, {5.8, 2}});
    // Read plainly, u runs from 5.8 back to 0.3, a clockwise box 5.5 wide. Across the seam 0.3
    // stands for about 6.58, so the loop is really about 0.78 wide and runs the other way.
    EXPECT_GT(GetLoopArea(straddling), 0.0);
    EXPECT_EQ(GetLoopOrientation(straddling), LoopOrientationNegative);
    // A loop without a jump goes by its area.
    MCADLoop* patch = AddCadPolygon(*face, {{1, 1}, {1, 2}, {2, 2}, {2, 1}});
    EXPECT_EQ(GetLoopOrientation(patch), LoopOrientationPositive);
}

TEST(CadLoop, OuterLoopAndOrientationSplit)
{
    cadtest::PlaneSurface* plane = new cadtest::PlaneSurface();
    AHandle<MCADSurface> keep(plane);
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(plane);
    MCADLoop* outer = AddCadPolygon(*face, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    MCADLoop* hole = AddCadPolygon(*face, {{1, 1}, {1, 2}, {2, 2}, {2, 1}});
    AddCadPolygon(*face, {{2.5, 2.5}, {3, 2.5}, {3, 3}, {2.5, 3}});
    AddCadPolygon(*face, {{0.5, 3}, {1, 3}, {1, 3.5}, {0.5, 3.5}});
    MCADLoopList& loops = face->GetLoops();
    EXPECT_EQ(loops.GetOuterLoop(), outer);
    MCADLoopList same, other;
    // Of the four loops, three run counter-clockwise, the outer one included; only the hole runs
    // against it.
    EXPECT_EQ(loops.SplitByOrientation(same, other), 3);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other.front().Get(), hole);

    // A flagged loop wins; one that sticks out of the largest box leaves no outer loop.
    hole->SetFlags(2);
    EXPECT_EQ(loops.GetOuterLoop(), hole);
    MCADLoopList apart;
    // The front loop is the unflagged 4 by 4 one, so the boxes decide here. The added loop spans 5
    // to 6 and lies outside it.
    apart.push_back(face->GetLoops().front());
    AHandle<MCADLoop> outside = NewCadLoop();
    AddCadFins(*outside, {{{5, 5}, {6, 5}, {6, 6}, {5, 5}}});
    apart.push_back(outside);
    EXPECT_EQ(apart.GetOuterLoop(), nullptr);
    apart.SetListFlags(1);
    EXPECT_EQ(apart.GetOuterLoop(), nullptr);
}

TEST(CadLoop, ListsShareLoopsByHandle)
{
    AHandle<MCADLoop> loop = NewCadLoop();
    AddCadFins(*loop, {{{0, 0}, {1, 0}}});
    MCADLoopList a;
    a.push_back(loop);
    a.SetReversed(true);
    a.SetListFlags(4);
    MCADLoopList b;
    a.CopyTo(b, false);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_TRUE(b.IsReversed());
    EXPECT_TRUE(b.HasListFlags(4));
    // One reference each from the local handle, a and b: copying a list shares its loops and does
    // not clone them.
    EXPECT_EQ(loop->GetRefCount(), 3);
    MCADLoopList c;
    a.CopyTo(c, true);
    // Asking for alternatives skips a loop that has none, so nothing is copied until
    // CreateAlternative has run.
    EXPECT_TRUE(c.empty());
    AHandle<MCADLoop> alternative = loop->CreateAlternative(5);
    EXPECT_EQ(loop->GetAlternativeKind(), 5);
    a.CopyTo(c, true);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c.front().Get(), alternative.Get());
    b.Clear();
    EXPECT_FALSE(b.IsReversed());
    a.ResetLoops();
    // Resetting through the list empties the loop itself, as the test's own handle shows.
    EXPECT_FALSE(loop->HasPoints());
}

TEST(CadLoop, FinIteratorSkipsEmptyFins)
{
    AHandle<MCADLoop> loop = NewCadLoop();
    AddCadFins(*loop, {{}, {{0, 0}, {1, 0}}, {}, {{1, 0}, {0, 0}}, {}});
    MCADFinListIteratorNoEmptyFins it(loop.Get());
    // Construction does not skip empty fins by itself; the first step moves to fin 1 and the
    // second to fin 3.
    it.Next();
    EXPECT_EQ((*it.GetNode())->GetPointCount(), 2);
    it.Next();
    EXPECT_EQ(std::distance(loop->Fins().begin(), it.GetNode()), 3);
    it.Previous();
    EXPECT_EQ(std::distance(loop->Fins().begin(), it.GetNode()), 1);
    it.Previous();
    EXPECT_TRUE(it.IsEnd());
    MCADFinListIteratorNoEmptyFins cyclic(loop.Get(), std::next(loop->Fins().begin(), 3));
    cyclic.NextCyclic();
    // The wrap goes to the beginning of the list as it stands, here the empty fin 0, so the cyclic
    // step can end on a fin without points.
    EXPECT_EQ(cyclic.GetNode(), loop->Fins().begin());
}

TEST(CadLoop, BoxesInBothSpacesStartFromTheFirstPoint)
{
    // Far from the origin, so a box that kept a corner at 0 would show it. Points carry
    // 3D positions ten times their UV.
    AHandle<MCADLoop> loop = NewCadLoop();
    AddCadFins(*loop, {{{5, 7}, {6, 7}, {6, 7.5}}, {{6, 7.5}, {5, 7}}, {}});
    MCADBoundingBox3D2D box;
    EXPECT_TRUE(box.FitsWithin(0, 0, 0)); // empty
    EXPECT_EQ(box.SetFromLoop(*loop), 0);
    EXPECT_EQ(box.UVLength(0), 1.0);
    EXPECT_EQ(box.UVLength(1), 0.5);
    EXPECT_EQ(box.Minimum(), (MMPoint3d<double>{50, 70, 0}));
    EXPECT_EQ(box.Maximum(), (MMPoint3d<double>{60, 75, 0}));
    struct Case {
        double size, maxU, maxV;
        bool fits;
    };
    // The limits are inclusive, and the next smaller double already fails. The 3D size is compared
    // with the longest edge, 10 for a box of 10 by 5 by 0; its diagonal, about 11.2, would not
    // fit.
    for (const Case& c : {Case{10, 1, 0.5, true}, Case{std::nextafter(10.0, 0.0), 1, 0.5, false},
                          Case{10, std::nextafter(1.0, 0.0), 0.5, false}, Case{10, 1, 0.49, false}})
        EXPECT_EQ(box.FitsWithin(c.size, c.maxU, c.maxV), c.fits) << c.size << " " << c.maxU << " " << c.maxV;
    // One fin alone, then joined with another fin's box; an empty box adds nothing.
    MCADBoundingBox3D2D second, empty;
    box.SetFromFin(*loop->Fins().front());
    second.SetFromFin(**std::next(loop->Fins().begin()));
    EXPECT_EQ(second.UVLength(0), 1.0);
    second.SetFromFin(*loop->Fins().back());
    // Setting from an empty fin discards the former extent of 1 and does not keep it.
    EXPECT_EQ(second.UVLength(0), 0.0);
    box.Extend(empty);
    // Had the empty box counted as a point at 0, the v length would have grown from 0.5 to 7.5.
    EXPECT_EQ(box.UVLength(1), 0.5);
    second.SetFromLoop(*loop);
    second.Extend(box);
    EXPECT_EQ(second.Minimum(), (MMPoint3d<double>{50, 70, 0}));
    EXPECT_EQ(second.GetRectangle().Limits(1).GetLower(), 7.0);
}

TEST(CadLoopPoint, BorderPositionsAndFlags)
{
    // Indexed by border position: 0 to 3 are single sides, 4 to 7 combine the bits of two sides
    // (0x500000 is 0x100000 with 0x400000), and 8 is no border.
    const uint32_t bits[] = {0x100000, 0x200000, 0x400000, 0x800000, 0x500000, 0x600000, 0xA00000, 0x900000, 0};
    for (int position = 0; position <= 8; ++position) {
        MCADUVLoopPoint p;
        // Starting with the four side bits set shows that the old position is cleared first, while
        // the unrelated bit 8 survives.
        p.SetPointFlags(0xF00000 | 8, true);
        p.SetBorderPosition(position);
        EXPECT_EQ(p.GetPointFlags(), bits[position] | 8) << position;
    }
    MCADUVLoopPoint p(1, 2, 3, 4, 5);
    EXPECT_EQ(p.GetParameter(), -1.0);
    MCADUVLoopPoint q = p;
    EXPECT_TRUE(p.SameStrict(q));
    q.m_source = &p;
    EXPECT_TRUE(p.SamePosition(q));
    // The strict comparison includes m_source; SamePosition ignores it.
    EXPECT_FALSE(p.SameStrict(q));
    q.Reset();
    EXPECT_EQ(q.m_u, 0.0);
    // The parameter goes back to -1, the value a newly constructed point has, and not to 0 like
    // the coordinates.
    EXPECT_EQ(q.GetParameter(), -1.0);
}

} // namespace
