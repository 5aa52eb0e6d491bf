// The subsystem's test surfaces: their derivatives agree with finite differences, their
// normals are perpendicular to both derivatives, and they answer the periodic questions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "cad/tests/CadTestSurfaces.h"

namespace {

struct SurfaceCase {
    const char* name;
    std::function<MCADUVSurface*()> make;
    MCADUV at;
    bool periodicU;
    bool periodicV;
};

double Gap(const MCADPoint3& a, const MCADPoint3& b)
{
    return a.Distance(b);
}

TEST(CadTestSurfaces, EvaluateWithDerivativesAndNormals)
{
    const SurfaceCase cases[] = {
        {"plane", [] { return new cadtest::PlaneSurface(); }, {2, 3}, false, false},
        {"cylinder", [] { return new cadtest::CylinderSurface(); }, {1, 1}, true, false},
        {"cone", [] { return new cadtest::ConeSurface(); }, {1, 1.5}, true, false},
        {"sphere", [] { return new cadtest::SphereSurface(2.0); }, {1, 0.5}, true, false},
        {"torus", [] { return new cadtest::TorusSurface(); }, {1, 2}, true, true},
    };
    constexpr double h = 1e-6;
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        AHandle<MCADUVSurface> s(c.make());
        EXPECT_TRUE(s->IsA(575));
        EXPECT_TRUE(s->IsUVSurfaceValid());
        MCADPoint3 p, su, sv, suu, svv, suv;
        s->EvaluateSecondDerivatives(p, su, sv, suu, svv, suv, c.at);
        MCADPoint3 pu, pv, puu, pvv, qu, qv;
        s->EvaluateFirstDerivatives(pu, qu, qv, MCADUV(c.at.x + h, c.at.y));
        s->EvaluateFirstDerivatives(pv, puu, pvv, MCADUV(c.at.x, c.at.y + h));
        EXPECT_LT(Gap((pu - p) / h, su), 1e-5);
        EXPECT_LT(Gap((pv - p) / h, sv), 1e-5);
        EXPECT_LT(Gap((qu - su) / h, suu), 1e-5);
        EXPECT_LT(Gap((pvv - sv) / h, svv), 1e-5);
        EXPECT_LT(Gap((qv - sv) / h, suv), 1e-5);
        MCADPoint3 n, m;
        double value = 0;
        s->EvaluateNormal(n, c.at, true, value);
        s->EvaluateNormal(m, c.at, false, value);
        EXPECT_GT(value, 0.0);
        EXPECT_NEAR(n.x * su.x + n.y * su.y + n.z * su.z, 0.0, 1e-12);
        EXPECT_NEAR(n.x * sv.x + n.y * sv.y + n.z * sv.z, 0.0, 1e-12);
        EXPECT_EQ(m, -n);

        const double period = 2 * cadtest::kPi;
        EXPECT_EQ(s->IsPeriodJump(MCADUV(0.1, 0.1), MCADUV(0.1 + 0.52 * period, 0.1), 0.51), c.periodicU);
        EXPECT_FALSE(s->IsPeriodJump(MCADUV(0.1, 0.1), MCADUV(0.1 + 0.5 * period, 0.1), 0.51));
        EXPECT_EQ(s->IsPeriodJump(MCADUV(0.1, 0.1), MCADUV(0.1, 0.1 + 0.52 * period), 0.51), c.periodicV);
        const MCADUV image = s->NearestPeriodicImage(MCADUV(0.2 + period, 0.3 - period), MCADUV(0, 0));
        EXPECT_NEAR(image.x, c.periodicU ? 0.2 : 0.2 + period, 1e-12);
        EXPECT_NEAR(image.y, c.periodicV ? 0.3 : 0.3 - period, 1e-12);
    }
}

TEST(CadTestSurfaces, PolesAndApexCollapse)
{
    AHandle<MCADUVSurface> cone(new cadtest::ConeSurface());
    AHandle<MCADUVSurface> sphere(new cadtest::SphereSurface());
    MCADPoint3 a, b;
    cone->Evaluate(a, MCADUV(0.3, 0));
    cone->Evaluate(b, MCADUV(2.9, 0));
    EXPECT_EQ(a, b);
    for (double v : {-cadtest::kPi / 2, cadtest::kPi / 2}) {
        sphere->Evaluate(a, MCADUV(0.3, v));
        sphere->Evaluate(b, MCADUV(2.9, v));
        EXPECT_LT(Gap(a, b), 1e-15);
    }
}

} // namespace
