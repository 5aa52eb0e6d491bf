// Checks and measures of trimming loops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CadLoopTestSupport.h"
#include "CadTestSurfaces.h"
#include "cad/correction/MCAD2dSweep.h"
#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/curves/MCADSurfaceCurve.h"
#include "cad/loops/MCADLoopMeasures.h"

namespace {

// Gives a test a new plane face with a surface of its own. The tests put loops on it from corner
// lists or fin curves, then point an MCADLoopAnalysis either at one loop or at the face's whole
// loop list. The table-driven tests call this once per row, because the set checks look at the
// whole list and loops left from an earlier row would change the result.
AHandle<MCADFace> PlaneFace()
{
    return cadtest::NewCadFaceOn(new cadtest::PlaneSurface());
}

TEST(CadLoopAnalysis, LoopChecksStopAtTheFirstFailure)
{
    AHandle<MCADFace> face = PlaneFace();
    MCADLoop* few = face->CreateLoop();
    cadtest::AddCadFins(*few, {{{1, 1}, {2, 1}}, {{2, 1}, {1, 2}}});
    MCADLoopAnalysis analysis(few);
    EXPECT_TRUE(analysis.IsClosed());
    EXPECT_TRUE(analysis.AreFinsConnected());
    MCADLoopProperties properties;
    // The assertions here and below show the result codes: 1 is a passed test, 2 a failed one and
    // 0 one that was not run. The degenerate test fails first, so the closed test keeps 0 although
    // IsClosed alone holds.
    EXPECT_FALSE(analysis.CheckLoop(properties));
    EXPECT_EQ(properties.m_degenerate, 2);
    EXPECT_EQ(properties.m_closed, 0);

    // A clean square passes every test.
    MCADLoop* square = cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    analysis.SelectLoop(square);
    EXPECT_TRUE(analysis.CheckLoop(properties));
    EXPECT_EQ(properties.m_degenerate, 1);
    EXPECT_EQ(properties.m_closed, 1);
    EXPECT_EQ(properties.m_finConnection, 1);
    EXPECT_EQ(properties.m_inDomain, 1);
    EXPECT_EQ(properties.m_uvBoundaryCrossing, 1);
    EXPECT_EQ(properties.m_smallFinTest, 1);
    EXPECT_EQ(properties.m_spikes, 1);
    EXPECT_EQ(properties.m_closePoints, 1);

    // The domain is 10 long in u, so the corners at u = 11 leave it.
    MCADLoop* outside = cadtest::AddCadPolygon(*face, {{9, 1}, {11, 1}, {11, 2}, {9, 2}});
    analysis.SelectLoop(outside);
    EXPECT_FALSE(analysis.CheckLoop(properties));
    EXPECT_EQ(properties.m_inDomain, 2);
    // This field held 1 after the square. Reading 0 now shows that CheckLoop clears the record it
    // is given, so one properties object can serve several loops.
    EXPECT_EQ(properties.m_uvBoundaryCrossing, 0);
}

TEST(CadLoopAnalysis, SegmentMeasures)
{
    AHandle<MCADFace> face = PlaneFace();
    MCADLoop* square = cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    MCADLoopAnalysis analysis(square);
    // The sides are 1 long, so the measure is 0.49 of the shortest side, not the side itself.
    EXPECT_DOUBLE_EQ(analysis.GetShortestSegment(), 0.49);
    EXPECT_DOUBLE_EQ(analysis.GetLength(), 4.0);
    // The plane maps one UV unit to ten units in space, so a perimeter of 4 becomes 40.
    EXPECT_DOUBLE_EQ(analysis.GetLength3D(), 40.0);
    // Right angles only: nothing to merge.
    EXPECT_EQ(analysis.GetNeighbourDistance(), 0.9 * std::numeric_limits<double>::max());

    // The second segment runs from (2, 0) along (2, 0.5), with length sqrt(4.25). The cross
    // product with the offset (-2, 0) to the first segment's start is 1 in size, so the distance
    // is 1 / sqrt(4.25), about 0.485, before the factor 0.9.
    MCADLoop* kite = cadtest::AddCadPolygon(*face, {{0, 0}, {2, 0}, {4, 0.5}, {2, 2}});
    analysis.SelectLoop(kite);
    // The start of the first segment from the line of the second.
    EXPECT_NEAR(analysis.GetNeighbourDistance(), 0.9 / std::sqrt(4.25), 1e-12);
    // With no loop selected the starting maximum comes back unscaled, unlike the neighbour
    // distance above.
    EXPECT_EQ(MCADLoopAnalysis().GetShortestSegment(), std::numeric_limits<double>::max());

    MCADLoopAnalysis list(&face->GetLoops());
    // This is the kite's closing segment from (2, 2) back to (0, 0), so the list measures must
    // count the segment that joins the last point to the first.
    EXPECT_DOUBLE_EQ(list.GetLongestSegment(), std::hypot(2.0, 2.0));
    EXPECT_DOUBLE_EQ(list.GetLoopListArea(), GetLoopArea(square) + GetLoopArea(kite));
    // Here analysis still has the kite selected, so its length is the second term.
    EXPECT_DOUBLE_EQ(list.GetLoopListLength(), 4.0 + analysis.GetLength());
    list.SelectLoop(square);
    EXPECT_EQ(list.IsPositive(), GetLoopArea(square) > 0);
    EXPECT_DOUBLE_EQ(list.GetAbsoluteArea(), 1.0);
}

TEST(CadLoopAnalysis, FinJoints)
{
    struct Case {
        MCADUV secondStart, secondEnd;
        bool sound;
    };
    // The first fin ends at (3, 1). With a side of 10 the allowed gap is 0.1: a start at u = 3.2
    // is 0.2 away and fails, one at 3.01 is 0.01 away and passes. In every row the second fin ends
    // away from (1, 1), so the sound rows also show that an open end of the loop does not fail
    // this check.
    const Case cases[] = {
        {{3, 1}, {3, 3}, true}, // a corner
        {{3, 1}, {2, 1}, false}, // straight back along the first fin
        {{3.2, 1}, {3, 3}, false}, // a gap beyond a hundredth of the domain's side
        {{3.01, 1}, {3, 3}, true},
    };
    for (const Case& c : cases) {
        AHandle<MCADFace> face = PlaneFace();
        MCADLoop* loop = face->CreateLoop();
        AHandle<MCAD2DVLine> first(CreateLine2D(L""));
        AHandle<MCAD2DVLine> second(CreateLine2D(L""));
        SetLineThroughPoints({1, 1}, {3, 1}, *first);
        SetLineThroughPoints(c.secondStart, c.secondEnd, *second);
        for (MCAD2DVLine* line : {first.Get(), second.Get()}) {
            auto* fin = dynamic_cast<MCADFin*>(CreateCadObject(523));
            loop->AddFin(fin);
            fin->SetCurve2D(line, true);
        }
        EXPECT_EQ(MCADLoopAnalysis(loop).AreFinJointsSound(), c.sound) << c.secondStart.x << " " << c.secondEnd.x;
    }
}

TEST(CadLoopAnalysis, LoopsSharingAPointAreTooClose)
{
    AHandle<MCADFace> face = PlaneFace();
    cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    // The analysis keeps the face's loop list, not a snapshot of it. Loops added after this line
    // take part in the later checks, and the test depends on that.
    MCADLoopAnalysis apart(&face->GetLoops());
    cadtest::AddCadPolygon(*face, {{3, 1}, {4, 1}, {4, 2}, {3, 2}});
    EXPECT_TRUE(apart.HasNoClosePointsInSet(1e-9));
    // This square shares the corner (2, 2) with the first loop and (3, 2) with the second.
    cadtest::AddCadPolygon(*face, {{2, 2}, {3, 2}, {3, 3}, {2, 3}});
    EXPECT_FALSE(apart.HasNoClosePointsInSet(1e-9));
    EXPECT_FALSE(apart.HasNoClosePointsInSet(0.0)); // the same point exactly

    // Across neighbouring cells of the tolerance's size, and many points on one u.
    AHandle<MCADFace> other = PlaneFace();
    std::vector<MCADUV> side;
    // The points share u = 1 and lie 1e-3 apart in v, ten times the tolerance of 1e-4, so sorting
    // or grouping by u alone cannot tell them apart, yet none are close.
    for (int i = 0; i < 200; ++i)
        side.push_back({1.0, 1.0 + i * 1e-3});
    side.push_back({2.0, 1.0});
    cadtest::AddCadPolygon(*other, side);
    MCADLoopAnalysis column(&other->GetLoops());
    EXPECT_TRUE(column.HasNoClosePointsInSet(1e-4));
    // This corner and the first one of the next loop lie on opposite sides of (3, 3), 0.7e-4 apart
    // in both u and v. That is about 0.99e-4 in all, just within the tolerance.
    cadtest::AddCadPolygon(*other, {{3 - 0.4e-4, 3 - 0.4e-4}, {4, 3}, {4, 4}, {3, 4}});
    cadtest::AddCadPolygon(*other, {{3 + 0.3e-4, 3 + 0.3e-4}, {3.5, 2}, {5, 2}, {5, 2.5}});
    EXPECT_FALSE(column.HasNoClosePointsInSet(1e-4));
}

using Polygon = std::vector<MCADUV>;

// Marks every copy of the loop's points at p as a touching point.
void MarkTouching(MCADLoop& loop, const MCADUV& p)
{
    // The walk goes on after a match because fins that meet at a corner can each hold a copy of
    // it. Exact comparison is enough, since the caller passes the same literal it built the corner
    // from.
    for (AHandle<MCADFin>& fin : loop.Fins())
        for (MCADUVLoopPoint& q : fin->Points())
            if (q.m_u == p.x && q.m_v == p.y)
                q.SetPointFlags(0x2000000u, true);
}

TEST(CadLoopSweep, Crossings)
{
    struct Case {
        std::vector<Polygon> loops;
        bool touchingFlagged;
        bool free;
    };
    // The bow tie crosses itself at (1.5, 1.5), and the overlapping squares cross at (2, 1) and
    // (3, 2). The last two rows have the same geometry and differ only in the flag, so the flag
    // alone decides their result.
    const Case cases[] = {
        {{{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}, false, true}, // neighbours and the closing segment
        {{{{1, 1}, {2, 2}, {2, 1}, {1, 2}}}, false, false}, // a bow tie
        {{{{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {{3, 1}, {4, 1}, {4, 2}, {3, 2}}}, false, true},
        {{{{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{2, 0}, {4, 0}, {4, 2}, {2, 2}}}, false, false},
        // Two loops touching where both start: a crossing unless the point is flagged.
        {{{{2, 2}, {4, 2.5}, {4, 4}, {3, 4}}, {{2, 2}, {3, 0}, {4, 0}, {4, 1.5}}}, false, false},
        {{{{2, 2}, {4, 2.5}, {4, 4}, {3, 4}}, {{2, 2}, {3, 0}, {4, 0}, {4, 1.5}}}, true, true},
    };
    for (const Case& c : cases) {
        AHandle<MCADFace> face = PlaneFace();
        for (const Polygon& p : c.loops) {
            MCADLoop* loop = cadtest::AddCadPolygon(*face, p);
            if (c.touchingFlagged)
                MarkTouching(*loop, {2, 2});
        }
        MCADLoopAnalysis analysis(&face->GetLoops());
        EXPECT_EQ(analysis.IsLoopSetFreeOfIntersections(), c.free) << c.loops.size() << c.loops[0][1].x;
        // With a single loop the set check and the loop's own check must agree.
        if (c.loops.size() == 1)
            EXPECT_EQ(analysis.IsFreeOfSelfIntersections(), c.free);
    }
}

TEST(CadLoopSweep, Nesting)
{
    // The outer loop runs counter-clockwise in UV and the holes clockwise. It ends at u = 9,
    // inside the domain, so a hole at 9.5 is outside the loop without leaving the domain.
    const Polygon outer{{0, 0}, {9, 0}, {9, 4}, {0, 4}};
    struct Case {
        std::vector<Polygon> holes;
        bool valid;
    };
    const Case cases[] = {
        {{{{1, 1}, {1, 3}, {3, 3}, {3, 1}}, {{5, 1}, {5, 3}, {7, 3}, {7, 1}}}, true},
        {{{{1, 1}, {1, 3}, {7, 3}, {7, 1}}, {{2, 1.5}, {2, 2.5}, {3, 2.5}, {3, 1.5}}}, false}, // a hole in a hole
        {{{{1, 1}, {1, 3}, {3, 3}, {3, 1}}, {{9.5, 1}, {9.5, 3}, {9.8, 3}, {9.8, 1}}}, false}, // outside
    };
    for (const Case& c : cases) {
        AHandle<MCADFace> face = PlaneFace();
        cadtest::AddCadPolygon(*face, outer)->SetFlags(2); // the caller's mark of the outer loop
        for (const Polygon& p : c.holes)
            cadtest::AddCadPolygon(*face, p);
        // Without an outer loop the containment result would say nothing about the holes, so the
        // test stops here.
        ASSERT_NE(face->GetLoops().GetOuterLoop(), nullptr);
        EXPECT_EQ(MCADLoopAnalysis(&face->GetLoops()).IsLoopSetContainmentValid(), c.valid) << c.holes[1][0].x;
    }
}

TEST(CadLoopSweep, IdenticalFinPointsAddNoEdge)
{
    AHandle<MCADFin> fin(dynamic_cast<MCADFin*>(CreateCadObject(523)));
    for (int i = 0; i < 3; ++i)
        fin->AppendPoint(cadtest::LoopPointAt(1, 1));
    MCAD2dSweepAlgorithm sweep;
    sweep.AddFin(*fin);
    // Three equal points would make two zero-length edges if they were not skipped.
    EXPECT_TRUE(sweep.GetEdges().empty());
    fin->AppendPoint(cadtest::LoopPointAt(2, 1));
    sweep.AddFin(*fin);
    // The sweep keeps its edges between calls and the second call walks the whole fin again. Only
    // the step from (1, 1) to (2, 1) has length, so the total is one.
    EXPECT_EQ(sweep.GetEdges().size(), 1u);
}

TEST(CadLoopAnalysis, AcceptanceAfterCorrection)
{
    AHandle<MCADFace> face = PlaneFace();
    cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    MCADLoop* tiny = cadtest::AddCadPolygon(*face, {{3, 3}, {3 + 1e-9, 3}, {3 + 1e-9, 3 + 1e-9}, {3, 3 + 1e-9}});
    MCADLoopAnalysis analysis(tiny);
    // The square's area is about 1e-18, far below the minimum of 5e-13 that GetMinimumSize reports
    // below.
    EXPECT_FALSE(analysis.PassesAreaTest());
    double sizes[2], area = 0;
    ASSERT_TRUE(analysis.GetMinimumSize(sizes, area));
    EXPECT_DOUBLE_EQ(sizes[0], 1e-6);
    EXPECT_DOUBLE_EQ(area, 1e-6 * 5e-7);

    // Fins without curves lie on no surface: no loop is significant, yet every loop is
    // tested and recorded before the set fails.
    MCADLoopAnalysis set(&face->GetLoops());
    MCADLoopSetProperties properties;
    EXPECT_FALSE(set.CheckLoopSetAcceptable(properties));
    EXPECT_EQ(properties.m_degenerate, 2);
    // The entries are read by index next, in the order in which the loops were added, so a wrong
    // count has to end the test.
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0].m_areaTest, 1);
    EXPECT_EQ(properties[1].m_areaTest, 2);
    EXPECT_EQ(properties.m_loopErrors, 2);
}

} // namespace
