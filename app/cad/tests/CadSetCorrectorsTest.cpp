// The correctors of a whole loop list, and the point moves the per-loop correctors share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CadLoopTestSupport.h"
#include "CadTestSurfaces.h"
#include "cad/correction/MCADDomainCorrectors.h"
#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/correction/MCADSetCorrectors.h"
#include "cad/loops/MCADLoopMeasures.h"

namespace {

// The unit square as the domain; it may grow round loops that leave it.
class UnitPlane : public cadtest::PlaneSurface {
public:
    UnitPlane() : _AnObject(MCADUVSurface::Class()) { m_limits.SetRanges(0, 1, 0, 1); }
    bool ExtendDomain(const MCADUVRectangle&) override { return extends; }
    bool extends = false;
};

struct LoopsOn {
    AHandle<MCADFace> face;
    MCADLoopCorrectorParameters parameters;
    explicit LoopsOn(MCADSurface* surface) : face(cadtest::NewCadFaceOn(surface)) {}
    MCADLoop* Add(const std::vector<MCADUV>& corners) { return cadtest::AddCadPolygon(*face, corners); }
    MCADLoopCorrectorParameters& Parameters()
    {
        parameters = MCADLoopCorrectorParameters(&face->GetLoops(), face.Get(), MCADTriangulationParameters());
        return parameters;
    }
};

std::vector<MCADUV> PointsOf(MCADLoop* loop)
{
    std::vector<MCADUV> points;
    for (MCADLoopPointIterator it(loop); !it.IsEnd(); it.Advance())
        points.push_back({it->m_u, it->m_v});
    return points;
}

TEST(CadSetCorrectors, DomainSnapsWrapsAndMoves)
{
    auto* plane = new UnitPlane();
    LoopsOn loops(plane);
    MCADLoop* loop = loops.Add({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
    MCADLoopCorrectorPutPointsInDomain corrector;
    corrector.SetParameters(&loops.Parameters());
    loops.parameters.m_loop = loop;

    MCADUV p(0.95, 0.05);
    EXPECT_TRUE(corrector.SnapToDomainBounds(p, 0.1));
    EXPECT_EQ(p, MCADUV(1, 0));
    MCADUV q(0.95, 1.0);
    EXPECT_FALSE(corrector.SnapToDomainBounds(q, 0.0) && q != MCADUV(0.95, 1.0));
    EXPECT_EQ(q, MCADUV(0.95, 1.0));

    EXPECT_EQ(corrector.Correct(), CorrectionNone);
    // A hundredth of the side outside: rebuilt.
    MCADLoop* near = loops.Add({{0.5, -0.01}, {0.9, -0.01}, {0.9, 0.5}, {0.5, 0.5}});
    loops.parameters.m_loop = near;
    EXPECT_EQ(corrector.Correct(), CorrectionRebuilt);
    EXPECT_EQ(PointsOf(near).front(), MCADUV(0.5, 0));
    // One point 5 % outside: large; a surface growing round the loop keeps the point.
    MCADLoop* far = loops.Add({{0.5, 0.5}, {1.05, 0.5}, {0.9, 0.9}, {0.5, 0.9}});
    loops.parameters.m_loop = far;
    plane->extends = true;
    EXPECT_EQ(corrector.Correct(), CorrectionLarge);
    EXPECT_EQ(PointsOf(far)[1], MCADUV(1.05, 0.5));
    plane->extends = false;
    EXPECT_EQ(corrector.Correct(), CorrectionLarge);
    EXPECT_EQ(PointsOf(far)[1], MCADUV(1, 0.5));

    MCADLoopCorrectorSinglePeriodicSegment wrap;
    wrap.SetParameters(&loops.parameters);
    wrap.SetCorrectionKind(KindFirstPeriodicSegment);
    EXPECT_EQ(wrap.Correct(), CorrectionNone);
    MCADLoopCorrector* none = &wrap;
    none->SetParameters(nullptr);
    EXPECT_EQ(wrap.WrapPointsIntoDomain(), CorrectionFailed);
    EXPECT_EQ(wrap.MovePointsIntoDomain(), CorrectionFailed);
}

TEST(CadSetCorrectors, LoopDirections)
{
    LoopsOn loops(new cadtest::PlaneSurface());
    // Outer clockwise in the loop area's sense (negative), hole the other way.
    MCADLoop* outer = loops.Add({{1, 1}, {9, 1}, {9, 4}, {1, 4}});
    MCADLoop* hole = loops.Add({{4, 2}, {4, 3}, {6, 3}, {6, 2}});
    ASSERT_EQ(GetLoopOrientation(outer), LoopOrientationNegative);
    ASSERT_EQ(GetLoopOrientation(hole), LoopOrientationPositive);
    MCADLoopSetCorrectorLoopDirection directions;
    directions.SetParameters(&loops.Parameters());
    EXPECT_TRUE(directions.CheckLoopDirections());
    EXPECT_EQ(directions.Correct(), CorrectionNone);
    outer->Reverse();
    hole->Reverse();
    EXPECT_FALSE(directions.CheckLoopDirections());
    EXPECT_EQ(directions.Correct(), CorrectionDone);
    EXPECT_EQ(GetLoopOrientation(outer), LoopOrientationNegative);
    EXPECT_EQ(GetLoopOrientation(hole), LoopOrientationPositive);
    EXPECT_TRUE(loops.face->GetLoops().IsReversed());
    EXPECT_TRUE(directions.CheckLoopDirections());
}

// The per-loop fit of the test moves a loop lying left of u = 1 on by one period.
int32_t g_fits = 0;
class MoveOnByAPeriod : public MCADLoopCorrector {
public:
    MoveOnByAPeriod() : _AnObject(MCADLoopCorrector::Class()) {}
    int32_t Correct() override
    {
        ++g_fits;
        MCADUVRectangle box;
        GetLoopBounds(GetLoop(), box);
        if (box.RawUMin() >= 1.0)
            return CorrectionNone;
        for (AHandle<MCADFin>& fin : GetLoop()->Fins())
            for (MCADUVLoopPoint& p : fin->Points())
                p.m_u += 2 * cadtest::kPi;
        return CorrectionDone;
    }
};

AHandle<MCADLoopCorrectorBase> MakeMoveOn(int32_t)
{
    return AHandle<MCADLoopCorrectorBase>(new MoveOnByAPeriod());
}

TEST(CadSetCorrectors, OnePeriodicSegmentForEveryLoop)
{
    const double period = 2 * cadtest::kPi;
    LoopsOn loops(new cadtest::CylinderSurface());
    // More than a period together until the fit moves the second on: then 6.5 to 7.5.
    MCADLoop* a = loops.Add({{6.9, 1}, {7.5, 1}, {7.5, 2}, {6.9, 2}});
    MCADLoop* b = loops.Add({{6.5 - period, 1}, {7.0 - period, 1}, {7.0 - period, 2}, {6.5 - period, 2}});
    MCADLoopSetCorrectorSinglePeriodicSegment single;
    single.SetParameters(&loops.Parameters());
    g_fits = 0;
    SetCorrectorMakerForTests(&MakeMoveOn);
    EXPECT_EQ(single.Correct(), CorrectionDone);
    SetCorrectorMakerForTests(nullptr);
    EXPECT_EQ(g_fits, 2);
    EXPECT_NEAR(PointsOf(a).front().x, 6.9 - period, 1e-12);
    EXPECT_NEAR(PointsOf(b).front().x, 6.5 - period, 1e-12);

    // Inside the domain: no per-loop corrector runs.
    LoopsOn inside(new cadtest::CylinderSurface());
    inside.Add({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    single.SetParameters(&inside.Parameters());
    g_fits = 0;
    SetCorrectorMakerForTests(&MakeMoveOn);
    EXPECT_EQ(single.Correct(), CorrectionNone);
    SetCorrectorMakerForTests(nullptr);
    EXPECT_EQ(g_fits, 0);

    // The per-loop shift into the base period.
    LoopsOn shifted(new cadtest::CylinderSurface());
    MCADLoop* loop = shifted.Add({{period + 1, 1}, {period + 2, 1}, {period + 2, 2}, {period + 1, 2}});
    MCADLoopCorrectorSinglePeriodicSegment fit;
    fit.SetParameters(&shifted.Parameters());
    fit.SetCorrectionKind(KindSinglePeriodicSegment);
    EXPECT_EQ(fit.Correct(), CorrectionDone);
    EXPECT_NEAR(PointsOf(loop).front().x, 1.0, 1e-12);
    EXPECT_EQ(fit.Correct(), CorrectionNone);
    MCADLoop* wide = shifted.Add({{1, 1}, {period + 2, 1}, {period + 2, 2}, {1, 2}});
    shifted.parameters.m_loop = wide;
    EXPECT_EQ(fit.Correct(), CorrectionNone);
}

TEST(CadSetCorrectors, DegenerateLoopsAndTheDescription)
{
    LoopsOn loops(new cadtest::PlaneSurface());
    MCADLoop* few = loops.Add({{1, 1}, {2, 1}});
    MCADLoopSetCorrectorDegenerateLoops degenerate;
    degenerate.SetParameters(&loops.Parameters());
    EXPECT_EQ(degenerate.Correct(), CorrectionFailed);
    EXPECT_FALSE(few->HasPoints());
    loops.Add({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    loops.Add({{3, 1}, {4, 1}});
    EXPECT_EQ(degenerate.Correct(), CorrectionLarge);

    MCADLoopSetProperties properties;
    properties.m_degenerate = 2;
    properties.m_loopErrors = 2;
    properties.resize(3);
    properties.back().m_closed = 2;
    EXPECT_EQ(properties.Describe(), L"error in loop 3: closed");
    properties.m_intersections = 2;
    properties.m_loopDirections = 2;
    EXPECT_EQ(properties.Describe(), L"error in loop 3: closedintersectionsloop directions");
    properties.Reset();
    EXPECT_EQ(properties.Describe(), L"");
}

// Room enough that the loops' close points are well apart in 3D as well.
class WidePlane : public cadtest::PlaneSurface {
public:
    WidePlane() : _AnObject(MCADUVSurface::Class()) { m_limits.SetRanges(0, 10000, -100, 2000); }
};

// A 9000 x 1000 triangle whose sides cross at (9000, 500) and go on by d into a lobe of
// area d * s: a figure eight.
std::vector<MCADUV> FigureEight(double d)
{
    const double s = 500 * d / 9000;
    return {{0, 0}, {9000 + d, 500 + s}, {9000 + d, 500 - s}, {0, 1000}};
}

// A 1000 x h loop crossing its bottom side at (400, 0) into an a x 5 lobe: the lobe's
// length is 2 (a + 5), the rest's 2 (1000 + h).
std::vector<MCADUV> NotchedLoop(double a, double h)
{
    return {{0, 0}, {400 + a, 0}, {400 + a, -5}, {400, -5}, {400, 10}, {1000, 10}, {1000, h}, {0, h}};
}

TEST(CadSetCorrectors, AdvancedCorrectionDropsTinyPiecesAndTellsLargeLengthChanges)
{
    struct Case {
        const char* name;
        std::vector<MCADUV> loop;
        size_t loops;
        int32_t state;
        double largestArea;
    };
    const Case cases[] = {
        // Against 0.0001 of the 9120 x 1000 box: a lobe of 800 is dropped (and the length
        // change is large), one of 1042.7 is kept.
        {"lobe below", FigureEight(120), 1, CorrectionLarge, 4.5e6},
        {"lobe above", FigureEight(137), 2, CorrectionDone, 4.5e6},
        // A lobe of 75 dropped: 39.9 of 3990 is exactly a hundredth and not large, 40 of
        // 3990 is.
        {"a hundredth", NotchedLoop(14.95, 995), 1, CorrectionDone, 1000 * 995 - 600 * 10},
        {"above a hundredth", NotchedLoop(15, 995), 1, CorrectionLarge, 1000 * 995 - 600 * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopsOn loops(new WidePlane());
        loops.Add(c.loop);
        MCADLoopSetCorrector corrector;
        corrector.SetParameters(&loops.Parameters());
        EXPECT_EQ(corrector.CorrectLoopSetAdvanced(), c.state);
        const MCADLoopList& after = loops.face->GetLoops();
        EXPECT_EQ(after.size(), c.loops);
        double largest = 0;
        for (const AHandle<MCADLoop>& loop : after)
            largest = std::max(largest, std::fabs(GetLoopArea(loop.Get())));
        EXPECT_NEAR(largest, c.largestArea, 1e-5 * c.largestArea);
    }
}

TEST(CadSetCorrectors, ASecondRebuildFromThePolylineKeepsItsSourcePoints)
{
    // A hole crossing the top side leaves a piece touching the outer loop along a side,
    // which the first rebuild cannot clean: the loops are rebuilt once more from the
    // polyline, whose points still refer to the loops the first rebuild replaced.
    LoopsOn loops(new WidePlane());
    loops.Add({{0, 0}, {1500, 0}, {1500, 490}, {0, 490}});
    loops.Add({{700, 480}, {700, 500}, {710, 500}, {710, 480}});
    MCADLoopSetCorrector corrector;
    corrector.SetParameters(&loops.Parameters());
    corrector.CorrectLoopSetAdvanced();
    ASSERT_FALSE(loops.face->GetLoops().empty());
    for (const AHandle<MCADLoop>& loop : loops.face->GetLoops())
        for (MCADLoopPointIterator it(loop.Get()); !it.IsEnd(); it.Advance()) {
            // A copied point keeps the test's 3D (ten times its UV), a made one the plane's.
            const bool copied = std::fabs(it->m_x - 10 * it->m_u) < 1 && std::fabs(it->m_y - 10 * it->m_v) < 1;
            const bool made = std::fabs(it->m_x - it->m_u) < 1e-6 && std::fabs(it->m_y - it->m_v) < 1e-6;
            EXPECT_TRUE(copied || made) << it->m_u << " " << it->m_v;
        }
}

} // namespace
