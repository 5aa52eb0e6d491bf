// Periodic images of UV points and the seam crossing of jumping loop segments.
#include <gtest/gtest.h>

#include <cmath>

#include "CadTestSurfaces.h"
#include "cad/correction/MCADCorrectorSeams.h"
#include "cad/correction/MCADLoopCorrector.h"

namespace {

using cadtest::kPi;

// On [0, 1] x [0, 1]: a cylinder of radius 1 around Z (u the turn, periodic), or a torus
// (both periodic), or a flat square (neither).
class UnitSquareSurface : public cadtest::AnalyticSurface {
public:
    enum Kind { Cylinder, Torus, Flat };
    // _AnObject is a virtual base, so the most derived class has to construct it itself.
    explicit UnitSquareSurface(Kind kind) : _AnObject(MCADUVSurface::Class()), m_kind(kind)
    {
        // Direction 0 is u and direction 1 is v, both over [0, 1] with period 1. The two flags are
        // switched together: on in u for Cylinder and Torus, on in v for Torus alone.
        m_limits.SetAll(0, 0, 1, kind != Flat, kind != Flat, 1);
        m_limits.SetAll(1, 0, 1, kind == Torus, kind == Torus, 1);
    }
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        // A unit of u or v is one full turn, so 0 and 1 give the same 3D point up to rounding. The
        // flat square uses neither angle.
        const double a = 2 * kPi * uv.x, b = 2 * kPi * uv.y;
        if (m_kind == Cylinder)
            s = {std::cos(a), std::sin(a), uv.y};
        else if (m_kind == Torus)
            s = {(3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a), std::sin(b)};
        else
            s = {uv.x, uv.y, 0};
        // Zero rather than the shape's true derivatives, so expectations on this surface can rest
        // on positions only.
        su = sv = suu = svv = suv = {0, 0, 0};
    }

private:
    Kind m_kind;
};

// Keeps the parameters beside the corrector, which is handed their address and not a copy. Copying
// this struct would leave the new corrector pointing at the old parameters. Declared first, the
// parameters are also destroyed last.
struct CorrectorOn {
    explicit CorrectorOn(MCADUVSurface* surface)
    {
        parameters.m_surface = surface;
        corrector.SetParameters(&parameters);
    }
    MCADLoopCorrectorParameters parameters;
    MCADLoopSetCorrector corrector;
};

MCADPoint3 At(const MCADUVSurface& s, const MCADUV& uv)
{
    MCADPoint3 p;
    s.Evaluate(p, uv);
    return p;
}

} // namespace

TEST(CadSeams, ImagesByCodeAndNearest)
{
    MCADUVSurfaceLimits limits;
    // Unequal periods, 2 in u and 3 in v, so a mixed-up direction would show. Code 0 gives 0.5 - 2
    // = -1.5 and code 3 gives 1 + 3 = 4; codes 4 to 7 shift both directions, while 8 and -1 leave
    // the point as it is.
    limits.SetAll(0, 0, 2, true, true, 2);
    limits.SetAll(1, 0, 3, true, true, 3);
    const MCADUV p{0.5, 1};
    const MCADUV expected[10] = {{-1.5, 1}, {2.5, 1}, {0.5, -2}, {0.5, 4}, {-1.5, -2},
                                 {2.5, -2}, {2.5, 4}, {-1.5, 4}, {0.5, 1}, {0.5, 1}};
    const int32_t codes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};
    for (int i = 0; i < 10; ++i) {
        MCADUV out;
        ShiftToPeriodicImage(limits, p, out, codes[i]);
        EXPECT_EQ(out, expected[i]) << "code " << codes[i];
    }

    UnitSquareSurface cylinder(UnitSquareSurface::Cylinder), torus(UnitSquareSurface::Torus),
        flat(UnitSquareSurface::Flat);
    struct Case {
        MCADUVSurface* surface;
        MCADUV p, r, nearest;
    };
    // The point p moves to its image nearest r: 0.95 lies 0.93 from 0.02, its image 0.95 - 1 only
    // 0.07. The expected value is written as that subtraction because it rounds differently from
    // the literal -0.05. Without a surface p is kept.
    const Case cases[] = {
        {&cylinder, {0.95, 0.5}, {0.02, 0.5}, {0.95 - 1, 0.5}},
        {&cylinder, {0.95, 0.5}, {0.5, 0.5}, {0.95, 0.5}},
        // v is not periodic on the cylinder: the point stays.
        {&cylinder, {0.5, 0.95}, {0.5, 0.02}, {0.5, 0.95}},
        {&torus, {0.95, 0.95}, {0.02, 0.02}, {0.95 - 1, 0.95 - 1}},
        {&flat, {0.95, 0.5}, {0.02, 0.5}, {0.95, 0.5}},
        {nullptr, {0.95, 0.5}, {0.02, 0.5}, {0.95, 0.5}},
    };
    for (const Case& c : cases) {
        CorrectorOn on(c.surface);
        MCADUV out;
        FindNearestPeriodicImage(on.corrector, out, c.p, c.r);
        EXPECT_EQ(out, c.nearest) << c.p.x << ", " << c.p.y << " to " << c.r.x << ", " << c.r.y;
    }
}

TEST(CadSeams, SeamCrossingOfJumpingSegments)
{
    UnitSquareSurface cylinder(UnitSquareSurface::Cylinder), torus(UnitSquareSurface::Torus),
        flat(UnitSquareSurface::Flat);
    struct Case {
        const char* name;
        MCADUVSurface* surface;
        MCADUV a, b;
        bool chosen;
        int32_t code;
        bool found;
        MCADUV crossing;
    };
    // The code names the image of a that lies nearest b. In the first case 0.95 becomes -0.05 by
    // code 0, and the way on to 0.05 meets u = 0 halfway. In the slanted one (-0.1, 0.4) to (0.1,
    // 0.6) meets it at v = 0.5. Over the torus corner both directions shift, code 4, and no
    // crossing point is reported.
    const Case cases[] = {
        {"across u = 0", &cylinder, {0.95, 0.5}, {0.05, 0.5}, true, 0, true, {0, 0.5}},
        {"across u = 1", &cylinder, {0.05, 0.25}, {0.95, 0.25}, true, 1, true, {1, 0.25}},
        {"a slanted jump", &cylinder, {0.9, 0.4}, {0.1, 0.6}, true, 0, true, {0, 0.5}},
        {"over a corner", &torus, {0.95, 0.95}, {0.05, 0.05}, true, 4, false, {0, 0}},
        {"nothing periodic", &flat, {0.95, 0.5}, {0.05, 0.5}, false, 0, false, {0, 0}},
        {"no surface", nullptr, {0.95, 0.5}, {0.05, 0.5}, false, 0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CorrectorOn on(c.surface);
        const MCADPoint3 a3 = c.surface ? At(*c.surface, c.a) : MCADPoint3{0, 0, 0};
        const MCADPoint3 b3 = c.surface ? At(*c.surface, c.b) : MCADPoint3{0, 0, 0};
        MCADSeamCrossing record;
        // A mark no chosen image leaves behind: a refused search must not touch the record.
        record.m_imageCode = -1;
        EXPECT_EQ(FindSeamCrossing(record, c.a, on.corrector, c.b, a3, b3), c.chosen);
        if (!c.chosen) {
            EXPECT_EQ(record.m_imageCode, -1);
            continue;
        }
        EXPECT_EQ(record.m_imageCode, c.code);
        EXPECT_EQ(record.m_found, c.found);
        // Without a crossing the table's point is only a filler and is not compared.
        if (c.found) {
            EXPECT_NEAR(record.m_pointUV.x, c.crossing.x, 1e-12);
            EXPECT_NEAR(record.m_pointUV.y, c.crossing.y, 1e-12);
            const MCADPoint3 expected = At(*c.surface, c.crossing);
            EXPECT_NEAR(record.m_point3D.x, expected.x, 1e-12);
            EXPECT_NEAR(record.m_point3D.y, expected.y, 1e-12);
            EXPECT_NEAR(record.m_point3D.z, expected.z, 1e-12);
        }
        // The surface's projections leave its own points where they are: the same choice.
        MCADSeamCrossing model, check;
        EXPECT_TRUE(FindSeamCrossingFromModel(model, c.a, on.corrector, c.b, a3, b3));
        EXPECT_TRUE(FindSeamCrossingForCheck(check, c.a, on.corrector, c.b, a3, b3));
        EXPECT_EQ(model.m_imageCode, c.code);
        EXPECT_EQ(check.m_imageCode, c.code);
    }
}

TEST(CadSeams, SegmentIntersectionPoint)
{
    struct Case {
        MCADUV a0, a1, b0, b1;
        bool meets;
        MCADUV at;
    };
    // In the collinear cases with a true overlap both 1 and 2 lie on both segments, and the end at
    // 2 is the one expected each time.
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {{0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}}, // at a shared end
        {{0, 0}, {1, 1}, {1, 1}, {0, 0}, true, {0, 0}}, // a0 is tried first
        {{0, 0}, {1, 1}, {2, 0}, {3, 1}, false, {0, 0}}, // parallel
        {{0, 0}, {2, 2}, {1, 0}, {3, 2}, false, {0, 0}}, // parallel, boxes overlapping
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {0, 0}}, // beyond the first's end
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, true, {1, 0}}, // an end on the other
        // Collinear overlaps: the first end inside the other, by u, then by v.
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true, {2, 0}},
        {{0, 0}, {3, 0}, {1, 0}, {2, 0}, true, {2, 0}},
        {{0, 0}, {0, 2}, {0, 1}, {0, 3}, true, {0, 2}},
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}, true, {1, 0}}, // end to end
    };
    for (const Case& c : cases) {
        // No case meets at (-7, -7), so a hit that forgets to write its point fails.
        MCADUV at{-7, -7};
        EXPECT_EQ(SegmentIntersectionPoint(c.a0, c.a1, c.b0, c.b1, at), c.meets);
        if (c.meets)
            EXPECT_EQ(at, c.at) << c.a0.x << " " << c.a1.x << " " << c.b0.x;
    }
    MCADUV shared{-7, -7};
    // Ends are compared exactly: 1e-300 apart is already not shared. In the next call the second
    // end of each segment is the common one.
    EXPECT_FALSE(SharedSegmentEndpoint({0, 0}, {1, 0}, {0, 1e-300}, {1, 1}, shared));
    EXPECT_TRUE(SharedSegmentEndpoint({0, 0}, {1, 0}, {2, 2}, {1, 0}, shared));
    EXPECT_EQ(shared, MCADUV(1, 0));
}
