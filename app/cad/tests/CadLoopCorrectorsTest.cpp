// The per-loop correctors on small loops whose points the tests place.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CadLoopTestSupport.h"
#include "CadTestSurfaces.h"
#include "cad/correction/MCADDomainCorrectors.h"
#include "cad/correction/MCADFinCorrectors.h"
#include "cad/correction/MCADPointCorrectors.h"
#include "cad/correction/MCADSeamCorrectors.h"
#include "cad/loops/MCADLoopMeasures.h"

namespace {

const double kPeriod = 2 * cadtest::kPi;

// Loops whose points take their 3D positions from the face's surface.
struct SurfaceLoops {
    AHandle<MCADUVSurface> surface;
    AHandle<MCADFace> face;
    MCADLoopCorrectorParameters parameters;

    explicit SurfaceLoops(MCADUVSurface* s) : surface(s), face(cadtest::NewCadFaceOn(s)) {}
    MCADUVLoopPoint At(const MCADUV& uv) const
    {
        MCADPoint3 x;
        surface->Evaluate(x, uv);
        return MCADUVLoopPoint(uv.x, uv.y, x.x, x.y, x.z);
    }
    // One fin per group; every group lists its own points (junctions repeated by the test).
    MCADLoop* Add(const std::vector<std::vector<MCADUV>>& fins)
    {
        MCADLoop* loop = face->CreateLoop();
        for (const auto& points : fins) {
            auto* fin = dynamic_cast<MCADFin*>(CreateCadObject(523));
            for (const MCADUV& p : points)
                fin->AppendPoint(At(p));
            loop->AddFin(fin);
        }
        parameters = MCADLoopCorrectorParameters(&face->GetLoops(), face.Get(), MCADTriangulationParameters());
        parameters.m_loop = loop;
        return loop;
    }
    MCADLoop* Polygon(const std::vector<MCADUV>& corners)
    {
        std::vector<std::vector<MCADUV>> fins;
        for (size_t i = 0; i < corners.size(); ++i)
            fins.push_back({corners[i], corners[(i + 1) % corners.size()]});
        return Add(fins);
    }
    template <class Corrector>
    int32_t Run(Corrector& corrector)
    {
        corrector.SetParameters(&parameters);
        return corrector.Correct();
    }
};

std::vector<MCADUV> UVs(MCADLoop* loop)
{
    std::vector<MCADUV> points;
    for (MCADLoopPointIterator it(loop); !it.IsEnd(); it.Advance())
        points.push_back({it->m_u, it->m_v});
    return points;
}

// --- small fins, spikes, close points ---

TEST(CadLoopCorrectors, SmallFinsAreJudgedByRunsAndEmptied)
{
    SurfaceLoops loops(new cadtest::PlaneSurface());
    // Two short fins in a row at one corner, each small, and small together.
    MCADLoop* loop = loops.Add({{{1, 1}, {5, 1}}, {{5, 1}, {5, 3}}, {{5, 3}, {5.05, 3}}, {{5.05, 3}, {5.1, 3}},
                                {{5.1, 3}, {1, 3}}, {{1, 3}, {1, 1}}});
    loops.parameters.m_triangulationParameters.GetSegmentation().SetDistance3D(0.2);
    MCADLoopCorrectorSmallFins small;
    small.SetParameters(&loops.parameters);
    EXPECT_FALSE(small.HasNoSmallFins());
    EXPECT_EQ(UVs(loop).size(), 7u);
    EXPECT_EQ(small.Correct(), CorrectionDone);
    auto fin = std::next(loop->Fins().begin(), 2);
    EXPECT_FALSE((*fin)->HasPoints());
    EXPECT_FALSE((*std::next(fin))->HasPoints());
    // The two together are no longer small under a tighter distance.
    MCADLoop* again = loops.Add({{{1, 1}, {5, 1}}, {{5, 1}, {5, 3}}, {{5, 3}, {5.05, 3}}, {{5.05, 3}, {5.1, 3}},
                                 {{5.1, 3}, {1, 3}}, {{1, 3}, {1, 1}}});
    loops.parameters.m_triangulationParameters.GetSegmentation().SetDistance3D(0.07);
    EXPECT_EQ(small.Correct(), CorrectionDone);
    EXPECT_FALSE((*std::next(again->Fins().begin(), 2))->HasPoints());
    EXPECT_TRUE((*std::next(again->Fins().begin(), 3))->HasPoints());
}

TEST(CadLoopCorrectors, Spikes)
{
    SurfaceLoops loops(new cadtest::PlaneSurface());
    // Five points (the closing one counted): never handled.
    loops.Polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    MCADLoopCorrectorSpikes spikes;
    spikes.SetParameters(&loops.parameters);
    EXPECT_FALSE(spikes.IsApplicable());
    EXPECT_TRUE(spikes.IsSpikeFree());
    EXPECT_EQ(spikes.Correct(), CorrectionNone);

    // A needle out of the square's side and straight back.
    MCADLoop* needle = loops.Polygon({{1, 1}, {2, 1}, {2, 0.5}, {2, 1.0000001}, {3, 1}, {3, 3}, {1, 3}});
    EXPECT_TRUE(spikes.IsApplicable());
    EXPECT_FALSE(spikes.IsSpikeFree());
    EXPECT_EQ(spikes.Correct(), CorrectionDone);
    EXPECT_TRUE(spikes.IsSpikeFree());
    for (const MCADUV& p : UVs(needle))
        EXPECT_GE(p.y, 1.0);

    // A spike whose removal leaves three points: large, and the direction put right.
    MCADLoop* flat = loops.Polygon({{1, 1}, {3, 1}, {2, 1}, {2, 2}, {2, 1.0000001}});
    EXPECT_EQ(spikes.Correct(), CorrectionLarge);
    EXPECT_FALSE(flat->HasAtLeastPoints(4));
}

TEST(CadLoopCorrectors, ClosePointsInAFin)
{
    SurfaceLoops loops(new cadtest::PlaneSurface());
    MCADLoopCorrectorClosePoints close;
    struct Case {
        std::vector<MCADUV> points;
        std::vector<MCADUV> left;
    };
    const Case cases[] = {
        // The first point is kept, its close successor goes.
        {{{1, 1}, {1.01, 1}, {3, 1}}, {{1, 1}, {3, 1}}},
        // Otherwise the first of the pair goes.
        {{{1, 1}, {2, 1}, {2.01, 1}, {3, 1}}, {{1, 1}, {2.01, 1}, {3, 1}}},
        {{{1, 1}, {3, 1}}, {{1, 1}, {3, 1}}},
    };
    for (const Case& c : cases) {
        MCADLoop* loop = loops.Add({c.points});
        MCADFin& fin = *loop->Fins().front();
        EXPECT_EQ(close.RemoveClosePointsInFin(fin, 0.1, 0.1), c.left.size() < c.points.size() ? CorrectionDone
                                                                                                : CorrectionNone);
        std::vector<MCADUV> left;
        for (const MCADUVLoopPoint& p : fin.Points())
            left.push_back({p.m_u, p.m_v});
        EXPECT_EQ(left, c.left);
    }
    // A seam point is kept over its plain neighbour.
    MCADLoop* seam = loops.Add({{{1, 1}, {2, 1}, {2.01, 1}, {3, 1}}});
    seam->Fins().front()->Points()[1].SetPointFlags(MCADUVLoopPoint::kSeamMark, true);
    close.RemoveClosePointsInFin(*seam->Fins().front(), 0.1, 0.1);
    EXPECT_EQ(seam->Fins().front()->Points()[1].m_u, 2.0);
    // The middle points are never the fin's ends.
    MCADLoop* middle = loops.Add({{{1, 1}, {1.001, 1}, {1.002, 1}, {1.003, 1}}});
    EXPECT_EQ(close.RemoveCoincidentMiddlePoints(*middle->Fins().front(), 1.0, 1.0, 1.0), CorrectionDone);
    EXPECT_EQ(UVs(middle), (std::vector<MCADUV>{{1, 1}, {1.003, 1}}));

    MCADLoopCorrectorClosePointsEpsilon epsilon;
    epsilon.SetParameters(&loops.parameters);
    loops.Add({{{1, 1}}});
    EXPECT_TRUE(epsilon.HasNoClosePoints());
    loops.Add({{{1, 1}, {1, 1}, {2, 1}}});
    EXPECT_FALSE(epsilon.HasNoClosePoints());
    EXPECT_EQ(epsilon.Correct(), CorrectionDone);
    EXPECT_TRUE(epsilon.HasNoClosePoints());
}

// --- border, domain, period, poles ---

TEST(CadLoopCorrectors, BorderPointsSnapWhenTheSurfaceAgrees)
{
    // 0.005 of the u length from the lower u side: onto it when the 3D positions agree.
    SurfaceLoops loops(new cadtest::PlaneSurface());
    MCADLoop* loop = loops.Polygon({{0.05, 1}, {5, 1}, {5, 3}, {0.05, 3}});
    MCADLoopCorrectorFixBorderPoints border;
    EXPECT_EQ(loops.Run(border), CorrectionDone);
    EXPECT_EQ(UVs(loop).front(), MCADUV(0, 1));
    MCADLoop* apart = loops.Polygon({{0.05, 1}, {5, 1}, {5, 3}, {0.05, 3}});
    for (AHandle<MCADFin>& fin : apart->Fins())
        for (MCADUVLoopPoint& p : fin->Points())
            p.m_z = 5.0;
    EXPECT_EQ(loops.Run(border), CorrectionNone);
    EXPECT_EQ(UVs(apart).front(), MCADUV(0.05, 1));
}

TEST(CadLoopCorrectors, PolesAndThePeriod)
{
    SurfaceLoops plane(new cadtest::PlaneSurface());
    plane.Polygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    MCADLoopCorrectorFixPolePoints poles;
    EXPECT_EQ(plane.Run(poles), CorrectionNone);

    // The cone's apex (v = 0) takes the u of its neighbours: two apex points where both
    // neighbours leave it.
    SurfaceLoops cone(new cadtest::ConeSurface());
    MCADLoop* loop = cone.Polygon({{1, 1.5}, {1.5, 0}, {2, 1.5}});
    cone.parameters.m_triangulationParameters.SetChordLength(0.01);
    for (AHandle<MCADFin>& fin : loop->Fins())
        for (MCADUVLoopPoint& p : fin->Points())
            p.SetParameter(0.0);
    EXPECT_EQ(cone.Run(poles), CorrectionDone);
    std::vector<MCADUV> apex;
    for (const MCADUV& p : UVs(loop))
        if (p.y == 0.0)
            apex.push_back(p);
    ASSERT_GE(apex.size(), 2u);
    EXPECT_EQ(apex.front().x, 1.0);
    EXPECT_EQ(apex[1].x, 2.0);

    SurfaceLoops cylinder(new cadtest::CylinderSurface());
    MCADLoop* far = cylinder.Polygon({{kPeriod + 1, 1}, {kPeriod + 2, 1}, {kPeriod + 2, 2}, {kPeriod + 1, 2}});
    MCADLoopCorrectorSinglePeriodicSegment period;
    period.SetCorrectionKind(KindSinglePeriodicSegment);
    EXPECT_EQ(cylinder.Run(period), CorrectionDone);
    EXPECT_NEAR(UVs(far).front().x, 1.0, 1e-12);
}

// --- fin directions and connections ---

TEST(CadLoopCorrectors, FinDirections)
{
    SurfaceLoops loops(new cadtest::PlaneSurface());
    // The second fin runs backwards; its ends touch neither neighbour exactly.
    MCADLoop* loop = loops.Add({{{1, 1}, {3, 1}}, {{3.0001, 3}, {3.0001, 1.0001}}, {{3, 3}, {1, 3}, {1, 1}}});
    MCADLoopCorrectorFinDirections directions;
    EXPECT_EQ(loops.Run(directions), CorrectionDone);
    const MCADUVLoopPoint& first = (*std::next(loop->Fins().begin()))->Points().front();
    EXPECT_EQ(first.m_v, 1.0001);
    EXPECT_EQ(loops.Run(directions), CorrectionNone);

    // Touching exactly at one end: never reversed.
    loops.Add({{{1, 1}, {3, 1}}, {{3, 1}, {3.5, 2}, {3, 3}}, {{3, 3}, {1, 3}, {1, 1}}});
    EXPECT_EQ(loops.Run(directions), CorrectionNone);
    MCADLoopCorrectorFinDirections3D directions3D;
    EXPECT_EQ(loops.Run(directions3D), CorrectionNone);
}

TEST(CadLoopCorrectors, FinConnections)
{
    MCADLoopCorrectorFinConnections connect;
    {
        // Junction points closer than the point tolerance meet at their midpoint.
        SurfaceLoops loops(new cadtest::PlaneSurface());
        MCADLoop* loop =
            loops.Add({{{1, 1}, {3, 1}}, {{3 + 1e-15, 1}, {3, 3}}, {{3, 3}, {1, 3}}, {{1, 3}, {1, 1}}});
        EXPECT_EQ(loops.Run(connect), CorrectionDone);
        const MCADUVLoopPoint& a = loop->Fins().front()->Points().back();
        const MCADUVLoopPoint& b = (*std::next(loop->Fins().begin()))->Points().front();
        EXPECT_TRUE(a.SamePosition(b));
        EXPECT_DOUBLE_EQ(a.m_u, 3 + 0.5e-15);
    }
    {
        // A gap is bridged by the straight line: the first fin ends on the next one's start.
        SurfaceLoops loops(new cadtest::PlaneSurface());
        loops.parameters.m_triangulationParameters.SetChordLength(0.1);
        MCADLoop* loop = loops.Add({{{1, 1}, {2.5, 1}}, {{3, 1}, {3, 3}}, {{3, 3}, {1, 3}}, {{1, 3}, {1, 1}}});
        MCADTriangulationParameters fine;
        fine.SetChordLength(0.1);
        fine.GetSegmentation().SetMaxLength(0.1);
        loops.parameters.m_triangulationParameters = fine;
        EXPECT_EQ(loops.Run(connect), CorrectionDone);
        const MCADFin& first = *loop->Fins().front();
        EXPECT_EQ(first.Points().back().m_u, 3.0);
        EXPECT_GT(first.GetPointCount(), 3);
        for (const MCADUVLoopPoint& p : first.Points())
            EXPECT_EQ(p.m_v, 1.0);
    }
    {
        // Across the seam: one copy of the next fin's start.
        SurfaceLoops loops(new cadtest::CylinderSurface());
        MCADLoop* loop = loops.Add({{{1, 1}, {6.2, 1}}, {{0.05, 1}, {0.05, 2}}, {{0.05, 2}, {1, 2}}, {{1, 2}, {1, 1}}});
        EXPECT_EQ(loops.Run(connect), CorrectionDone);
        const MCADFin& first = *loop->Fins().front();
        EXPECT_EQ(first.GetPointCount(), 3);
        EXPECT_EQ(first.Points().back().m_u, 0.05);
    }
}

// --- period jumps, mirrored points, touching points ---

TEST(CadLoopCorrectors, PeriodJumpsMoveEveryLaterPoint)
{
    SurfaceLoops loops(new cadtest::CylinderSurface());
    // Across the seam between the first and second point and back before the last.
    MCADLoop* loop = loops.Polygon({{6.0, 1}, {0.2, 1}, {0.3, 2}, {6.1, 2}});
    MCADLoopCorrectorAvoidPeriodJumpsLeavePeriodic jumps;
    EXPECT_EQ(loops.Run(jumps), CorrectionDone);
    const std::vector<MCADUV> points = UVs(loop);
    EXPECT_NEAR(points[1].x, 0.2 + kPeriod, 1e-12);
    EXPECT_NEAR(points[2].x, 0.3 + kPeriod, 1e-12); // its own step does not jump
    EXPECT_NEAR(points[3].x, 6.1, 1e-12);
    SurfaceLoops plane(new cadtest::PlaneSurface());
    plane.Polygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    EXPECT_EQ(plane.Run(jumps), CorrectionNone);
}

TEST(CadLoopCorrectors, MirroredPointsOnBothSidesOfTheSeam)
{
    SurfaceLoops loops(new cadtest::CylinderSurface());
    MCADLoop* loop = loops.Polygon({{5.9, 1}, {0.4, 1}, {0.4, 2}, {5.9, 2}});
    MCADLoopCorrectorMirrorPoints mirror;
    EXPECT_EQ(loops.Run(mirror), CorrectionDone);
    int atLower = 0, atUpper = 0;
    for (MCADLoopPointIterator it(loop); !it.IsEnd(); it.Advance()) {
        if (!it->HasPointFlags(MCADUVLoopPoint::kSeamMark))
            continue;
        atLower += it->m_u == 0.0;
        atUpper += it->m_u == kPeriod;
    }
    EXPECT_GE(atLower, 1);
    EXPECT_GE(atUpper, 1);
    SurfaceLoops plane(new cadtest::PlaneSurface());
    plane.Polygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    EXPECT_EQ(plane.Run(mirror), CorrectionNone);
}

TEST(CadLoopCorrectors, TouchingPoints)
{
    SurfaceLoops loops(new cadtest::PlaneSurface());
    MCADLoopCorrectorTouchingLoops touching;
    // Two squares meeting at a corner, walked as one loop: the corner's two visits are four
    // points apart.
    MCADLoop* loop = loops.Polygon({{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {2, 3}, {2, 2 + 1e-15}, {1, 2}});
    EXPECT_EQ(loops.Run(touching), CorrectionDone);
    int marked = 0;
    for (MCADLoopPointIterator it(loop); !it.IsEnd(); it.Advance())
        marked += it->HasPointFlags(0x2000000);
    EXPECT_EQ(marked, 2);
    // Equal points two apart are neighbours' neighbours: ignored.
    loops.Polygon({{1, 1}, {2, 1}, {1, 1 + 1e-15}, {1, 2}});
    EXPECT_EQ(loops.Run(touching), CorrectionNone);
    // A real crossing is no touching place.
    loops.Polygon({{1, 1}, {2, 2}, {3, 3}, {3, 1}, {2, 2 + 1e-15}, {1, 3}});
    EXPECT_EQ(loops.Run(touching), CorrectionNone);
    loops.parameters.m_loop = nullptr;
    EXPECT_EQ(touching.Correct(), CorrectionFailed);
}

} // namespace
