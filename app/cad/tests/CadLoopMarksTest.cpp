// Border, pole, run and seam pair marks of the outer loop's points.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "CadTestSurfaces.h"
#include "cad/loops/MCADLoopMarks.h"

namespace {

constexpr uint32_t kPole = MCADUVLoopPoint::kPoleMark;
constexpr uint32_t kBorder = MCADUVLoopPoint::kBorderMark;
constexpr uint32_t kRun = MCADUVLoopPoint::kRunMark;
constexpr uint32_t kSeamPair = MCADUVLoopPoint::kSeamPairMark;

// A fin that counts as based on a UV curve, so that border runs are looked for.
class UVBasedFin : public MCADFin {
public:
    UVBasedFin() : _AnObject(MCADFin::Class()) {}
    int GetCurveKind() const override { return 1; }
};

// A closed loop with one fin per edge; each point starts with the given marks.
void AddMarkedLoop(MCADLoopList& loops, const std::vector<std::pair<MCADUV, uint32_t>>& points, bool uvBased)
{
    AHandle<MCADLoop> loop(dynamic_cast<MCADLoop*>(CreateCadObject(521)));
    for (size_t i = 0; i < points.size(); ++i) {
        MCADFin* fin = uvBased ? new UVBasedFin() : dynamic_cast<MCADFin*>(CreateCadObject(523));
        for (const auto& [uv, marks] : {points[i], points[(i + 1) % points.size()]}) {
            MCADUVLoopPoint p(uv.x, uv.y, uv.x, uv.y, 0);
            p.SetPointFlags(marks, marks != 0);
            fin->AppendPoint(p);
        }
        loop->AddFin(fin);
    }
    loops.push_back(loop);
}

// The marks of the loop's distinct points in order, each checked equal on every stored
// copy of the point (fin ends included).
std::vector<uint32_t> MarksOf(MCADLoopList& loops, uint32_t mask)
{
    std::vector<uint32_t> marks;
    const MCADFinList& fins = loops.front()->Fins();
    for (auto f = fins.begin(); f != fins.end(); ++f) {
        const auto next = std::next(f) == fins.end() ? fins.begin() : std::next(f);
        marks.push_back((*f)->Points().front().GetPointFlags() & mask);
        EXPECT_EQ((*f)->Points().back().GetPointFlags() & mask, (*next)->Points().front().GetPointFlags() & mask);
    }
    return marks;
}

MCADTriangulationParameters PointTolerance(double tol, double divisor = 1.0)
{
    MCADTriangulationParameters p;
    p.GetSegmentation().SetPointTolerance(tol);
    if (divisor != 1.0)
        p.SetChordDivisor(divisor);
    return p;
}

} // namespace

TEST(CadLoopMarks, BorderPoleAndRunMarks)
{
    cadtest::PlaneSurface plane; // [0, 10] x [0, 5], no poles
    const MCADUVSurfaceLimits& field = plane.GetUVLimits();
    constexpr uint32_t kAll = kBorder | kPole | kRun | MCADUVLoopPoint::kBorderBits;
    struct Case {
        const char* name;
        std::vector<std::pair<MCADUV, uint32_t>> points;
        double divisor;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        // Off the border both marks go; on it a pole mark stays though no pole is near.
        {"three along the bottom",
         {{{2, 0}, 0}, {{5, 0}, kPole}, {{8, 0}, 0}, {{8, 3}, kPole | kBorder}, {{2, 3}, 0}},
         1.0,
         {kBorder | 0x400000, kBorder | 0x400000 | kPole | kRun, kBorder | 0x400000, 0, 0}},
        // Within the tolerance of a corner: two side bits, a run mark between two sides.
        {"round a corner",
         {{{0, 3}, 0}, {{0.001, 2}, 0}, {{0, 0.001}, 0}, {{3, 0}, 0}, {{3, 3}, 0}},
         1.0,
         {kBorder | 0x100000, kBorder | 0x100000 | kRun, kBorder | 0x500000 | kRun, kBorder | 0x400000, 0}},
        {"no runs with a chord divisor",
         {{{2, 0}, 0}, {{5, 0}, 0}, {{8, 0}, 0}, {{8, 3}, 0}, {{2, 3}, 0}},
         2.0,
         {kBorder | 0x400000, kBorder | 0x400000, kBorder | 0x400000, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MCADLoopList loops;
        AddMarkedLoop(loops, c.points, true);
        EXPECT_TRUE(MarkBorderPoints(loops, &plane, field, PointTolerance(0.01, c.divisor)));
        EXPECT_EQ(MarksOf(loops, kAll), c.expected);
    }
    // Fins not based on UV curves under the default border segment mode: no border runs.
    MCADLoopList loops;
    AddMarkedLoop(loops, {{{2, 0}, 0}, {{5, 0}, 0}, {{8, 0}, 0}, {{8, 3}, 0}, {{2, 3}, 0}}, false);
    EXPECT_TRUE(MarkBorderPoints(loops, &plane, field, PointTolerance(0.01)));
    EXPECT_EQ(MarksOf(loops, kRun), (std::vector<uint32_t>(5, 0)));
    MCADLoopList none;
    EXPECT_TRUE(MarkBorderPoints(none, &plane, field, PointTolerance(0.01)));
}

TEST(CadLoopMarks, PolesMarkBorderPointsNearThem)
{
    cadtest::SphereSurface sphere; // poles at v = -pi/2 and pi/2
    const MCADUVSurfaceLimits& field = sphere.GetUVLimits();
    const double top = cadtest::kPi / 2;
    MCADLoopList loops;
    AddMarkedLoop(loops, {{{1, top}, 0}, {{2, top}, 0}, {{3, top}, 0}, {{3, 0}, 0}, {{1, 0}, 0}}, false);
    EXPECT_TRUE(MarkBorderPoints(loops, &sphere, field, PointTolerance(0.001)));
    // The middle pole point is inside a pole run even without border runs.
    EXPECT_EQ(MarksOf(loops, kPole | kRun), (std::vector<uint32_t>{kPole, kPole | kRun, kPole, 0, 0}));
}

TEST(CadLoopMarks, SeamPairsWhereTheOppositeSideIsCovered)
{
    // The closed direction's seam runs along 0 and 10; the other coordinate in [0, 5]. The
    // loop runs down the lower seam from 0.5 to 2 and up the upper one from 2 to 1.
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis == 0 ? "closed in u" : "closed in v");
        cadtest::PlaneSurface surface;
        MCADUVSurfaceLimits& limits = surface.GetUVLimits();
        limits.SetAll(axis, 0, 10, true, true, 10);
        limits.SetAll(1 - axis, 0, 5, false, false, 0);
        const auto at = [&](double seam, double other) {
            return axis == 0 ? MCADUV{seam, other} : MCADUV{other, seam};
        };
        const std::vector<std::pair<MCADUV, uint32_t>> points = {{at(0, 0.5), 0}, {at(0, 1), 0},  {at(0, 2), 0},
                                                                 {at(3, 2), 0},   {at(10, 2), 0}, {at(10, 1.5), 0},
                                                                 {at(10, 1), 0},  {at(3, 0.5), 0}};
        MCADLoopList loops;
        AddMarkedLoop(loops, points, false);
        EXPECT_TRUE(MarkSeamRuns(loops, &surface, limits, PointTolerance(0.01)));
        EXPECT_EQ(MarksOf(loops, kSeamPair | kRun),
                  (std::vector<uint32_t>{0, kSeamPair, kSeamPair, 0, kSeamPair, kSeamPair | kRun, kSeamPair, 0}));
        // Through the border marking when the chord divisor rules border runs out.
        MCADLoopList again;
        AddMarkedLoop(again, points, true);
        EXPECT_TRUE(MarkBorderPoints(again, &surface, limits, PointTolerance(0.01, 2.0)));
        EXPECT_EQ(MarksOf(again, kSeamPair), MarksOf(loops, kSeamPair));
    }
    // Closed in neither direction: nothing.
    cadtest::PlaneSurface plane;
    MCADLoopList loops;
    AddMarkedLoop(loops, {{{0, 1}, 0}, {{0, 2}, 0}, {{10, 2}, 0}, {{10, 1}, 0}}, false);
    EXPECT_TRUE(MarkSeamRuns(loops, &plane, plane.GetUVLimits(), PointTolerance(0.01)));
    EXPECT_EQ(MarksOf(loops, kSeamPair), (std::vector<uint32_t>(4, 0)));
}
