// Curves on surfaces (given in UV or in 3D) and the fins that segment them into loop points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "CadLoopTestSupport.h"
#include "CadTestSurfaces.h"
#include "cad/core/MCADException.h"
#include "cad/curves/MCADSurfaceCurve.h"
#include "cad/loops/MCADFin.h"

namespace {

using cadtest::kPi;

// A to B over [0, 1].
class Segment3 : public MCAD3DVCurve {
public:
    // _AnObject is a virtual base, so each concrete curve here has to construct it itself.
    Segment3(const MCADCurvePoint& a, const MCADCurvePoint& b) : _AnObject(MCAD3DVCurve::Class()), m_a(a), m_b(b)
    {
        SetLimits(0, 1, false, false, 0);
    }
    MCAD3DCurve* Clone() const override { return nullptr; }
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override
    {
        TwoParameters(params, a, b);
    }
    void EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2, double t) const override
    {
        // The first derivative is the whole vector from A to B, not a unit vector: from x = -3 to
        // x = 3 it is 6 long.
        p = m_a + (m_b - m_a) * t;
        d1 = m_b - m_a;
        d2 = {0, 0, 0};
    }
    void EvaluateFirstOrder(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const override
    {
        MCADCurvePoint d2;
        EvaluateSecondOrder(p, d1, d2, t);
    }
    void EvaluatePoint(MCADCurvePoint& p, double t) const override { p = m_a + (m_b - m_a) * t; }

private:
    MCADCurvePoint m_a, m_b;
};

// Radius r at height z around Z, the angle as parameter over [a, b].
class HorizontalCircle : public MCAD3DVCurve {
public:
    HorizontalCircle(double r, double z, double a, double b) : _AnObject(MCAD3DVCurve::Class()), m_r(r), m_z(z)
    {
        // Both flags are off, so the arc has two distinct ends and does not wrap, even where [a,
        // b] spans a full turn.
        SetLimits(a, b, false, false, 0);
    }
    MCAD3DCurve* Clone() const override { return nullptr; }
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override
    {
        params.clear();
        // Five evenly spaced parameters with both ends among them: over [0.5, 2] they are 0.5,
        // 0.875, 1.25, 1.625 and 2.
        for (int i = 0; i <= 4; ++i)
            params.push_back(a + (b - a) * i / 4.0);
    }
    void EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2, double t) const override
    {
        p = {m_r * std::cos(t), m_r * std::sin(t), m_z};
        // Derivatives by the angle in radians, so the first one has length r.
        d1 = {-m_r * std::sin(t), m_r * std::cos(t), 0};
        d2 = {-m_r * std::cos(t), -m_r * std::sin(t), 0};
    }
    void EvaluateFirstOrder(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const override
    {
        MCADCurvePoint d2;
        EvaluateSecondOrder(p, d1, d2, t);
    }
    void EvaluatePoint(MCADCurvePoint& p, double t) const override
    {
        MCADCurvePoint d1, d2;
        EvaluateSecondOrder(p, d1, d2, t);
    }

private:
    double m_r, m_z;
};

// Records what the fin asked for and answers three fixed points.
class RecordingCurve : public MCAD3DVUVSurfaceCurve2DBased {
public:
    RecordingCurve() : _AnObject(MCAD3DVUVSurfaceCurve2DBased::Class()) {}
    // Overriding this one call cuts out surface and UV curve altogether, so the fin's handling of
    // start point and sense can be tested on known numbers. The lists are assigned, which drops
    // whatever they held.
    void TessellateRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                         MCADSegmentationResult& result, double, double,
                         const MCADSegmentationParameters& seg) const override
    {
        hadStart = seg.GetProjection().HasStartPoint();
        start = seg.GetStartPoint();
        startAtFirst = seg.GetStartAtFirst();
        params = {0, 1, 2};
        uv = {{0, 0}, {1, 0}, {2, 0}};
        points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        // One result for each of the three points. The 0.25 has to turn up again as the parameter
        // of the fin's loop points.
        result.GetResults().assign(3, MCADUVSurfaceProjectionResult{0.25, true});
    }
    // Written by a const override, hence mutable.
    mutable bool hadStart = false;
    mutable MCADUVPoint start;
    mutable bool startAtFirst = false;
};

AHandle<MCAD2DVLine> UVLine(const MCADUV& a, const MCADUV& b)
{
    AHandle<MCAD2DVLine> line(CreateLine2D(L""));
    SetLineThroughPoints(a, b, *line);
    return line;
}

// The new curve takes its own reference on the surface and on the UV curve, so the caller's
// handles may go first.
AHandle<MCAD3DVUVSurfaceCurve2DBased> OnSurface(MCADUVSurface* surface, MCAD2DVCurve* curve)
{
    AHandle<MCAD3DVUVSurfaceCurve2DBased> c(new MCAD3DVUVSurfaceCurve2DBased());
    c->SetSurfaceAndUVCurve(surface, curve);
    return c;
}

// The length is the allowed distance between chord and curve in the refinement tests, and the
// distance L from the pole in the sphere test. The maximum length of 1000 is far beyond the curves
// tested with it.
MCADSegmentationParameters Segmentation(double length)
{
    MCADSegmentationParameters seg;
    seg.SetSegmentLength(length);
    seg.SetMaxLength(1000.0);
    seg.SetMaxDistance(1e-7); // projections accepted this close only
    return seg;
}

double Distance(const MCADCurvePoint& a, const MCADCurvePoint& b)
{
    const MCADCurvePoint d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

TEST(CadSurfaceCurve, RegistryAndNames)
{
    RegisterCadClasses();
    // The id just below the two concrete curves creates nothing and gives null.
    EXPECT_EQ(CreateCadObject(551), nullptr);
    struct Case {
        int32_t id;
        const wchar_t* name;
        int kind;
    };
    for (const Case& c : {Case{552, L"trimmed 3d v-uv surface curve, 2D based", 1},
                          Case{553, L"trimmed 3d v-uv surface curve, 3D BASED", 2}}) {
        // An object of another class would make the cast, and so the handle, null; the assertion
        // then stops before it is used.
        AHandle<MCAD3DVUVSurfaceCurve> curve(dynamic_cast<MCAD3DVUVSurfaceCurve*>(CreateCadObject(c.id)));
        ASSERT_TRUE(curve) << c.id;
        EXPECT_EQ(curve->GetObjectName(), c.name);
        EXPECT_EQ(curve->GetRepresentationKind(), c.kind);
        // A curve straight from the registry has no surface yet.
        EXPECT_FALSE(curve->IsSurfaceValid());
    }
    AHandle<MCAD2DVLine> unnamed(CreateLine2D(L""));
    AHandle<MCAD2DVLine> named(CreateLine2D(L"bridge"));
    EXPECT_EQ(unnamed->GetObjectName(), L"2d v-line");
    EXPECT_EQ(named->GetObjectName(), L"bridge");
    // The handle holds the only reference; creating the line leaves none over that would keep it
    // alive.
    EXPECT_EQ(unnamed->GetRefCount(), 1);
}

TEST(CadSurfaceCurve, SurfaceReferencesFollowTheCurve)
{
    AHandle<MCADUVSurface> a(new cadtest::PlaneSurface());
    AHandle<MCADUVSurface> b(new cadtest::CylinderSurface());
    AHandle<MCAD2DVLine> line = UVLine({1, 1}, {2, 1});
    AHandle<MCAD3DVUVSurfaceCurve2DBased> onA = OnSurface(a.Get(), line.Get());
    AHandle<MCAD3DVUVSurfaceCurve2DBased> onB = OnSurface(b.Get(), line.Get());
    EXPECT_EQ(a->GetRefCount(), 2);
    // Setting the surface it already has must neither leak a reference nor drop the last one.
    onA->SetSurface(a.Get());
    EXPECT_EQ(a->GetRefCount(), 2);
    onA->CopySurfaceCurve(*onB);
    // Copying lets go of a, leaving the test's own handle, and takes b, now held by the test, onB
    // and onA.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 3);
    EXPECT_TRUE(onA->IsSurfaceValid());

    AHandle<MCAD3DCurve> clone(onB->Clone());
    // The test, onA, onB and the clone: the clone shares the UV line instead of duplicating it.
    EXPECT_EQ(line->GetRefCount(), 4);
    EXPECT_EQ(clone->GetObjectName(), L"trimmed 3d v-uv surface curve, 2D based");
}

TEST(CadSurfaceCurve, UVBasedEvaluation)
{
    auto* cylinder = new cadtest::CylinderSurface();
    AHandle<MCADUVSurface> surface(cylinder);
    // The scale is set on the surface before the curve is built, and the curve reports it as its
    // own.
    cylinder->SetScale(2.0, false);
    AHandle<MCAD2DVLine> line = UVLine({0.5, 1.0}, {1.5, 1.0});
    AHandle<MCAD3DVUVSurfaceCurve2DBased> curve = OnSurface(surface.Get(), line.Get());
    EXPECT_EQ(curve->GetScale(), 2.0);
    EXPECT_EQ(curve->GetStartParameter(), 0.0);
    EXPECT_EQ(curve->GetEndParameter(), 1.0);

    const double t = 0.5, u = 1.0;
    MCADCurvePoint p, d1, d2, s, su, sv, suu, svv, suv;
    // The reference values: t = 0.5 on the line from u = 0.5 to 1.5 is u = 1, so the curve has to
    // agree with the surface at (1, 1).
    surface->EvaluateSecondDerivatives(s, su, sv, suu, svv, suv, MCADUV(u, 1.0));
    // EvaluatePoint gives the surface's point as it is, while the evaluations with derivatives
    // give point and derivatives divided by the scale of 2. Results of the two kinds cannot be
    // mixed without converting.
    curve->EvaluatePoint(p, t);
    EXPECT_LT(Distance(p, s), 1e-12);
    curve->EvaluateFirstOrder(p, d1, t);
    EXPECT_LT(Distance(p, s / 2.0), 1e-12);
    EXPECT_LT(Distance(d1, su / 2.0), 1e-12); // u' = 1, v' = 0
    curve->EvaluateSecondOrder(p, d1, d2, t);
    EXPECT_LT(Distance(d2, suu / 2.0), 1e-12); // u'' = v'' = 0

    // This curve neither clears nor fills the list, so 7 and 8 survive. Samples have to come from
    // its tessellation instead.
    MCADParameterList_1d kept{7.0, 8.0};
    curve->ParametersForRange(kept, 0, 1);
    EXPECT_EQ(kept, (MCADParameterList_1d{7.0, 8.0}));
}

TEST(CadSurfaceCurve, ChordRefinement)
{
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    AHandle<MCAD2DVLine> straight = UVLine({1, 1}, {9, 4});
    AHandle<MCAD3DVUVSurfaceCurve2DBased> flat = OnSurface(plane.Get(), straight.Get());
    MCADParameterList_1d params;
    MCADPoint2dDoubleList uv;
    MCADPoint3dDoubleList points;
    const MCADSegmentationParameters seg = Segmentation(0.01);
    flat->TessellateBySurface(params, uv, points, 0, 1, seg);
    // On the plane the line starts out with its two ends alone, which makes a single chord.
    ASSERT_EQ(params.size(), 2u);
    // The result counts the chords evaluated, not the points added: the one chord is looked at
    // once and not split.
    EXPECT_EQ(flat->RefineByChord(params, uv, points, seg), 1);
    EXPECT_EQ(params.size(), 2u);

    // Around the cylinder: refined within the tolerance, the three lists in step; a zero
    // tolerance stops at the cap.
    AHandle<MCADUVSurface> cylinder(new cadtest::CylinderSurface());
    AHandle<MCAD2DVLine> round = UVLine({0.0, 1.0}, {3.0, 1.0});
    AHandle<MCAD3DVUVSurfaceCurve2DBased> curved = OnSurface(cylinder.Get(), round.Get());
    curved->TessellateRangeNoResult(params, uv, points, 0, 1, seg);
    // With radius 2 and a tolerance of 0.01 a chord may span about 0.2 rad, since 2 (1 - cos 0.1)
    // is 0.01. Three radians therefore need some 15 chords.
    ASSERT_GT(params.size(), 10u);
    ASSERT_EQ(uv.size(), params.size());
    ASSERT_EQ(points.size(), params.size());
    // q runs one point ahead of p, so each pair is a chord. The list must not be empty here, which
    // the size check above ensures.
    auto q = std::next(points.begin());
    for (auto p = points.begin(); q != points.end(); ++p, ++q) {
        // The middle of a chord lies inside the circle by the chord's distance from the arc, so
        // its radius stays between 2 less the tolerance and 2. The extra 0.001 is slack.
        const MCADCurvePoint mid = (*p + *q) / 2.0;
        EXPECT_LT(std::hypot(mid.x, mid.y), 2.0 + 1e-9);
        EXPECT_GT(std::hypot(mid.x, mid.y), 2.0 - 0.011);
    }
    // On a sub-range only its points.
    curved->TessellateRangeNoResult(params, uv, points, 0.25, 0.5, seg);
    // Both ends are exact, and the points of the full range still in the lists from the call
    // before are gone.
    EXPECT_EQ(params.front(), 0.25);
    EXPECT_EQ(params.back(), 0.5);

    // Back to the coarse lists, so the count below begins with an unrefined curve.
    curved->TessellateBySurface(params, uv, points, 0, 1, seg);
    EXPECT_EQ(curved->RefineByChord(params, uv, points, Segmentation(0.0)),
              MCAD3DVUVSurfaceCurve2DBased::kChordEvaluationCap);
}

TEST(CadSurfaceCurve, SpaceBasedSamplesNearPoles)
{
    AHandle<MCADUVSurface> sphere(new cadtest::SphereSurface(1.0));
    const MCADSegmentationParameters seg = Segmentation(1.0);
    struct Case {
        MCADCurvePoint a, b;
        size_t samples;
    };
    // The pole is at (0, 0, 1) and L is 1. The first line passes it at 0.01, far from both ends,
    // and gets a third sample. The second starts about 0.051 from it, within L / 10, so its own
    // end serves. The third stays 2 away.
    const Case cases[] = {
        {{-3, 0.01, 1}, {3, 0.01, 1}, 3}, // passes the pole 0.01 L away between the samples
        {{0.05, 0.01, 1}, {3, 0.01, 1}, 2}, // a sample within L / 10 of the pole
        {{-3, 2.0, 1}, {3, 2.0, 1}, 2}, // farther than L from it
    };
    for (const Case& c : cases) {
        AHandle<MCAD3DVCurve> line(new Segment3(c.a, c.b));
        AHandle<MCAD3DVUVSurfaceCurve3DBased> curve(new MCAD3DVUVSurfaceCurve3DBased());
        curve->SetSurfaceAndCurve3D(sphere.Get(), line.Get());
        MCADParameterList_1d params;
        MCADPoint3dDoubleList points;
        curve->SampleAdaptiveInModel(params, points, 0, 1, seg);
        ASSERT_EQ(params.size(), c.samples) << c.a.x << " " << c.a.y;
        // On the first line x = -3 + 6 t, which is nearest the pole at x = 0, so at t = 0.5.
        if (c.samples == 3)
            EXPECT_NEAR(*std::next(params.begin()), 0.5, 1e-6);
    }
}

TEST(CadSurfaceCurve, SpaceBasedCurveForwardsAndRefusesFirstOrder)
{
    AHandle<MCADUVSurface> cylinder(new cadtest::CylinderSurface());
    // The arc lies on the cylinder at v = 1 with its angle equal to u, so projecting a point at
    // parameter t has to give (t, 1).
    AHandle<MCAD3DVCurve> circle(new HorizontalCircle(2.0, 1.0, 0.5, 2.0));
    AHandle<MCAD3DVUVSurfaceCurve3DBased> curve(new MCAD3DVUVSurfaceCurve3DBased());
    curve->SetSurfaceAndCurve3D(cylinder.Get(), circle.Get());
    // The range is that of the 3D curve.
    EXPECT_EQ(curve->GetStartParameter(), 0.5);
    EXPECT_EQ(curve->GetEndParameter(), 2.0);
    MCADCurvePoint p, d1;
    curve->EvaluatePoint(p, 0.5);
    EXPECT_LT(Distance(p, {2 * std::cos(0.5), 2 * std::sin(0.5), 1.0}), 1e-12);
    // Position is available but the first derivative is refused with an exception, as is setting a
    // UV curve, even a null one.
    EXPECT_THROW(curve->EvaluateFirstOrder(p, d1, 0.5), MCADException);
    EXPECT_THROW(curve->SetUVCurve(nullptr), MCADException);

    MCADParameterList_1d params;
    MCADPoint2dDoubleList uv;
    MCADPoint3dDoubleList points;
    MCADSegmentationResult result;
    curve->TessellateWithResult(params, uv, points, result, Segmentation(0.05));
    // UV points, 3D points and projection results belong together by index.
    ASSERT_EQ(uv.size(), points.size());
    ASSERT_EQ(result.GetResults().size(), points.size());
    for (const MCADUV& q : uv)
        EXPECT_NEAR(q.y, 1.0, 1e-6);
    EXPECT_NEAR(uv.front().x, 0.5, 1e-6);
    EXPECT_NEAR(uv.back().x, 2.0, 1e-6);
}

// --- fins ---

struct FinLoop {
    // The face has to be declared before the loop, which is created from it during construction.
    // Loop and fins are raw pointers, to be used only while this struct holds the face.
    AHandle<MCADFace> face;
    MCADLoop* loop = nullptr;
    std::vector<MCADFin*> fins;

    explicit FinLoop(MCADSurface* surface) : face(cadtest::NewCadFaceOn(surface)), loop(face->CreateLoop()) {}
    MCADFin* Add()
    {
        // 523 is the id that creates a fin.
        auto* fin = dynamic_cast<MCADFin*>(CreateCadObject(523));
        loop->AddFin(fin);
        fins.push_back(fin);
        return fin;
    }
};

TEST(CadFin, LoopOfMixedFinsSegmentsIntoOneChain)
{
    FinLoop l(new cadtest::CylinderSurface());
    // Up a UV line, back along a 3D circle run against its sense, down the seam, along v.
    AHandle<MCAD2DVLine> up = UVLine({1.0, 0.5}, {1.0, 2.5});
    // The arc runs from u = 0 to 1 and is used against its sense, so it leaves the end of the
    // first line at (1, 2.5) and arrives at (0, 2.5).
    AHandle<MCAD3DVCurve> arc(new HorizontalCircle(2.0, 2.5, 0.0, 1.0));
    // The seam is the same place in 3D at u = 0 and one period on. The arc gets its UV by
    // projection, so its last point has to land on the side where this line starts.
    AHandle<MCAD2DVLine> seam = UVLine({0.0, 2.5}, {0.0, 0.5});
    AHandle<MCAD2DVLine> along = UVLine({0.0, 0.5}, {1.0, 0.5});
    l.Add()->SetCurve2D(up.Get(), true);
    l.Add()->SetCurve3D(arc.Get(), false);
    l.Add()->SetCurve2D(seam.Get(), true);
    l.Add()->SetCurve2D(along.Get(), true);
    EXPECT_EQ(l.fins[1]->GetCurveKind(), 2);
    EXPECT_EQ(l.fins[0]->GetCurveKind(), 1);
    EXPECT_TRUE(l.loop->IsValidForFace());

    const MCADSegmentationParameters seg = Segmentation(0.05);
    const MCADFin* previous = nullptr;
    // Loop order matters: each fin is given the one before it to continue from, and the first has
    // none.
    for (MCADFin* fin : l.fins) {
        fin->Segment(seg, previous);
        // Stops here on an empty fin, as first and last points are read below.
        ASSERT_GE(fin->GetPointCount(), 2);
        previous = fin;
    }
    for (size_t i = 0; i < l.fins.size(); ++i) {
        // For the first fin this is the last one, so the closing joint is checked too. The size is
        // added before 1 is taken off, because an unsigned index cannot go below zero.
        const MCADUVLoopPoint& last = l.fins[(i + l.fins.size() - 1) % l.fins.size()]->Points().back();
        const MCADUVLoopPoint& first = l.fins[i]->Points().front();
        EXPECT_NEAR(first.m_u, last.m_u, 1e-6) << i;
        EXPECT_NEAR(first.m_v, last.m_v, 1e-6) << i;
        EXPECT_LT(Distance({first.m_x, first.m_y, first.m_z}, {last.m_x, last.m_y, last.m_z}), 1e-6) << i;
    }
}

TEST(CadFin, SegmentContinuesFromThePreviousFin)
{
    FinLoop l(new cadtest::PlaneSurface());
    auto* a = new RecordingCurve();
    auto* b = new RecordingCurve();
    MCADFin* first = l.Add();
    MCADFin* second = l.Add();
    first->SetCurve2D(a, true);
    second->SetCurve2D(b, false);
    // A curve that is already a surface curve is used as it is and not wrapped in another.
    EXPECT_EQ(first->GetCurve(), a);

    first->Segment(Segmentation(1), nullptr);
    EXPECT_FALSE(a->hadStart);
    second->Segment(Segmentation(1), first);
    EXPECT_TRUE(b->hadStart);
    // The recorded points of the first fin end at u = 2, and that end is passed on as the start.
    EXPECT_EQ(b->start.u, 2.0);
    // The second fin runs against its curve, so the point to continue from belongs to the curve's
    // last end.
    EXPECT_FALSE(b->startAtFirst);
    // Against the curve's sense the points run backwards, each with its projection distance.
    ASSERT_EQ(second->GetPointCount(), 3);
    // The curve answered u = 0, 1, 2.
    EXPECT_EQ(second->Points().front().m_u, 2.0);
    EXPECT_EQ(second->Points().front().GetParameter(), 0.25);

    const std::vector<MCADUVLoopPoint> before = second->Points();
    // Two reversals restore the order and values of the points as well as the sense, which was
    // false to begin with.
    second->Reverse();
    second->Reverse();
    EXPECT_FALSE(second->IsSameSense());
    ASSERT_EQ(second->Points().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(second->Points()[i].SameStrict(before[i]));
}

TEST(CadFin, PolylineCurveIsSampledThroughItsVertices)
{
    // Along the cylinder at v = 0.5, then up its side: the first leg bends in 3D, the second
    // is straight.
    const std::vector<MCADUV> vertices = {{0.0, 0.5}, {1.0, 0.5}, {1.0, 2.0}};
    for (const bool sameSense : {true, false}) {
        SCOPED_TRACE(sameSense);
        FinLoop l(new cadtest::CylinderSurface());
        AHandle<MCAD2DVPolyLine> line(new MCAD2DVPolyLine());
        for (const MCADUV& v : vertices)
            line->AddVertex(v);
        MCADFin* fin = l.Add();
        fin->SetCurve2D(line.Get(), sameSense);
        ASSERT_EQ(fin->GetCurveKind(), 1);
        fin->Segment(Segmentation(0.05), nullptr);

        // A copy, so turning it round for the comparison leaves the fin alone. After that both
        // senses share the same expectations.
        std::vector<MCADUVLoopPoint> points = fin->Points();
        // The three vertices alone would not do: at 0.05 from a radius of 2 a chord spans at most
        // about 0.45 rad, so the first leg of 1 rad needs points in between.
        ASSERT_GT(points.size(), 3u);
        if (!sameSense)
            std::reverse(points.begin(), points.end());
        EXPECT_EQ(points.front().m_u, 0.0);
        EXPECT_EQ(points.front().m_v, 0.5);
        EXPECT_EQ(points.back().m_u, 1.0);
        EXPECT_EQ(points.back().m_v, 2.0);
        bool corner = false;
        for (size_t i = 0; i < points.size(); ++i) {
            const MCADUVLoopPoint& p = points[i];
            // Compared exactly: the corner itself has to be a sample, not just a point close to
            // it.
            corner = corner || (p.m_u == 1.0 && p.m_v == 0.5);
            // Each point lies on one of the two legs, so no sample cuts the corner.
            EXPECT_TRUE((p.m_v == 0.5 && p.m_u >= 0.0 && p.m_u <= 1.0) ||
                        (p.m_u == 1.0 && p.m_v >= 0.5 && p.m_v <= 2.0))
                << i;
            EXPECT_NEAR(p.m_x, 2.0 * std::cos(p.m_u), 1e-12) << i;
            EXPECT_NEAR(p.m_z, p.m_v, 1e-12) << i;
            // u + v grows along both legs, from 0.5 over 1.5 at the corner to 3, so a strict rise
            // shows the right order and no point repeated.
            if (i > 0)
                EXPECT_GT(p.m_u + p.m_v, points[i - 1].m_u + points[i - 1].m_v) << i;
        }
        EXPECT_TRUE(corner);
    }

    MCAD2DVPolyLine line;
    for (const MCADUV& v : vertices)
        line.AddVertex(v);
    MCADParameterList_1d params;
    // A vertex's parameter is its index: between 0.5 and 1.5 only the vertex at 1 is added to the
    // two ends. A range that starts or ends on a vertex does not list it twice.
    line.ParametersForRange(params, 0.5, 1.5);
    EXPECT_EQ(std::vector<double>(params.begin(), params.end()), (std::vector<double>{0.5, 1.0, 1.5}));
    line.ParametersForRange(params, 1.0, 2.0);
    EXPECT_EQ(std::vector<double>(params.begin(), params.end()), (std::vector<double>{1.0, 2.0}));
}

TEST(CadFin, EndPointsAndAssignment)
{
    FinLoop l(new cadtest::PlaneSurface());
    MCADFin* a = l.Add();
    MCADFin* b = l.Add();
    a->AppendPoint(cadtest::LoopPointAt(0, 0));
    a->AppendPoint(cadtest::LoopPointAt(1, 0));
    b->AppendPoint(cadtest::LoopPointAt(1, 0));
    EXPECT_TRUE(a->EndsAtStartOf(b)); // a single point is its own start and end
    EXPECT_TRUE(b->StartsAtEndOf(a));
    // Nothing is appended when b starts where a already ends, so the joint is not doubled. Once
    // b's point is moved to (2, 0) it is taken over as a's third.
    EXPECT_FALSE(a->AppendFirstPointOf(b));
    b->Points().front() = cadtest::LoopPointAt(2, 0);
    EXPECT_TRUE(a->AppendFirstPointOf(b));
    EXPECT_EQ(a->GetPointCount(), 3);
    EXPECT_TRUE(b->PrependLastPointOf(a) == false); // b already starts at a's end
    EXPECT_FALSE(a->AppendFirstPointOf(nullptr));

    AHandle<MCAD2DVLine> line = UVLine({0, 0}, {1, 0});
    a->SetCurve2D(line.Get(), true);
    // The plain UV line comes back inside a surface curve.
    MCAD3DVUVSurfaceCurve* curve = a->GetCurve();
    ASSERT_NE(curve, nullptr);
    // Only the change matters, whatever the number of holders so far.
    const int32_t count = curve->GetRefCount();
    b->Assign(*a);
    // Assigning shares the curve and copies points and sense. The three points also show that
    // setting a curve on a left its points in place.
    EXPECT_EQ(curve->GetRefCount(), count + 1);
    EXPECT_EQ(b->GetPointCount(), 3);
    EXPECT_TRUE(b->IsSameSense());
}

} // namespace
