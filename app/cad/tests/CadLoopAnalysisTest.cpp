// Checks and measures of trimming loops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CadLoopTestSupport.h"
#include "CadTestSurfaces.h"
#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/curves/MCADSurfaceCurve.h"

namespace {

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
    EXPECT_FALSE(analysis.CheckLoop(properties));
    EXPECT_EQ(properties.m_degenerate, 2);
    EXPECT_EQ(properties.m_closed, 0);

    // A clean square passes every test there is and is not passed unseen by the others.
    MCADLoop* square = cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    analysis.SelectLoop(square);
    EXPECT_FALSE(analysis.CheckLoop(properties));
    EXPECT_EQ(properties.m_degenerate, 1);
    EXPECT_EQ(properties.m_closed, 1);
    EXPECT_EQ(properties.m_finConnection, 1);
    EXPECT_EQ(properties.m_inDomain, 1);
    EXPECT_EQ(properties.m_uvBoundaryCrossing, 1);
    EXPECT_EQ(properties.m_smallFinTest, 2);

    MCADLoop* outside = cadtest::AddCadPolygon(*face, {{9, 1}, {11, 1}, {11, 2}, {9, 2}});
    analysis.SelectLoop(outside);
    EXPECT_FALSE(analysis.CheckLoop(properties));
    EXPECT_EQ(properties.m_inDomain, 2);
    EXPECT_EQ(properties.m_uvBoundaryCrossing, 0);
}

TEST(CadLoopAnalysis, SegmentMeasures)
{
    AHandle<MCADFace> face = PlaneFace();
    MCADLoop* square = cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    MCADLoopAnalysis analysis(square);
    EXPECT_DOUBLE_EQ(analysis.GetShortestSegment(), 0.49);
    EXPECT_DOUBLE_EQ(analysis.GetLength(), 4.0);
    EXPECT_DOUBLE_EQ(analysis.GetLength3D(), 40.0);
    // Right angles only: nothing to merge.
    EXPECT_EQ(analysis.GetNeighbourDistance(), 0.9 * std::numeric_limits<double>::max());

    MCADLoop* kite = cadtest::AddCadPolygon(*face, {{0, 0}, {2, 0}, {4, 0.5}, {2, 2}});
    analysis.SelectLoop(kite);
    // The start of the first segment from the line of the second.
    EXPECT_NEAR(analysis.GetNeighbourDistance(), 0.9 / std::sqrt(4.25), 1e-12);
    EXPECT_EQ(MCADLoopAnalysis().GetShortestSegment(), std::numeric_limits<double>::max());
}

TEST(CadLoopAnalysis, FinJoints)
{
    struct Case {
        MCADUV secondStart, secondEnd;
        bool sound;
    };
    const Case cases[] = {
        {{3, 1}, {3, 3}, true},   // a corner
        {{3, 1}, {2, 1}, false},  // straight back along the first fin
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
    MCADLoopAnalysis apart(&face->GetLoops());
    cadtest::AddCadPolygon(*face, {{3, 1}, {4, 1}, {4, 2}, {3, 2}});
    EXPECT_TRUE(apart.HasNoClosePointsInSet(1e-9));
    cadtest::AddCadPolygon(*face, {{2, 2}, {3, 2}, {3, 3}, {2, 3}});
    EXPECT_FALSE(apart.HasNoClosePointsInSet(1e-9));
}

} // namespace
