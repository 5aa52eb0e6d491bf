/*
 * Checks the figures gathered about a mesh, its curves and its masks, which are added to a
 * parameter list under prefixed names. The tests build small meshes whose results can be worked
 * out by hand, call AddMeshStatistics or AddMaskStatistics, and read the values back by name and
 * exact type through OwnedParameterList. The helpers beneath those figures, for triangle quality,
 * contour length and adding a statistic, are also tested directly. A name that is already in the
 * list keeps its first value, so repeated runs do not change it.
 */
#include "automation/results/MStlFingerprint.h"
#include "automation/results/ResultStatistics.h"
#include "automation/tests/OwnedParameterList.h"

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/mesh/tests/WithThreads.h"
#include "kernel/repair/AutoTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using P = MMPoint3d<double>;

using Results = OwnedParameterList;

// A closed tetrahedron with three right-angled faces of legs 1000 and one equilateral face.
void AddTetrahedron(MStlBase& mesh)
{
    const int32_t o[3] = {0, 0, 0}, x[3] = {1000, 0, 0}, y[3] = {0, 1000, 0}, z[3] = {0, 0, 1000};
    // The corners of each face run counter-clockwise seen from outside, which makes the enclosed
    // volume positive. Turning one face round would spoil both the volume and the matching of
    // edges.
    mesh.AddTriangle(o, y, x);
    mesh.AddTriangle(o, x, z);
    mesh.AddTriangle(o, z, y);
    mesh.AddTriangle(x, y, z);
}

} // namespace

TEST(ResultStatistics, KeysInOrderWithTheirTypesAndValues)
{
    MStlBase mesh;
    mesh.SetName(L"Bracket");
    AddTetrahedron(mesh);
    Results r;
    AddMeshStatistics(r.list, mesh, L"Bracket::");
    const std::vector<std::wstring> keys = {L"Points", L"Triangles", L"Bad Edges", L"Bad Contours", L"Shells",
                                            L"XMin", L"XMax", L"YMin", L"YMax", L"ZMin", L"ZMax", L"Surfaces",
                                            L"Features", L"Volume", L"SurfaceArea", L"Curves", L"CurveSets",
                                            L"CurvesTotalLength", L"CurvesTotalNumberOfSegments", L"QualityRinRout",
                                            L"Hash"};
    std::vector<std::wstring> want;
    for (const auto& k : keys)
        want.push_back(L"Bracket::" + k);
    // The whole list is compared, so a new, missing or moved key fails here.
    EXPECT_EQ(r.Names(), want);

    const struct {
        const wchar_t* key;
        long value;
    } counts[] = {{L"Points", 4},   {L"Triangles", 4}, {L"Bad Edges", 0},      {L"Bad Contours", 0},
                  {L"Shells", 1},   {L"XMin", 0},      {L"XMax", 1000},        {L"YMin", 0},
                  {L"YMax", 1000},  {L"ZMin", 0},      {L"ZMax", 1000},        {L"Surfaces", 1},
                  {L"Features", 0}, {L"Curves", 0},    {L"CurveSets", 0},      {L"CurvesTotalNumberOfSegments", 0}};
    // The twelve corners share four points. One surface is counted although the test creates none.
    // Reading as long also checks the stored type, because an int parameter would not be found.
    for (const auto& c : counts)
        EXPECT_EQ(r.Value<long>(std::wstring(L"Bracket::") + c.key), c.value) << testing::PrintToString(c.key);

    // Volume and area in user units, the box in internal units.
    const double f = std::trunc(StdBase::MInternalUnits::GetUserUnits());
    // Three legs of 1000 at right angles enclose 1000 * 1000 * 1000 / 6 internal units. Volume is
    // divided by the cube of the unit factor and area by its square.
    EXPECT_NEAR(r.Value<double>(L"Bracket::Volume"), 1e9 / 6.0 / (f * f * f), 1e-9 / (f * f * f) * 1e9);
    // Three faces of 1000 * 1000 / 2, and an equilateral one whose squared edge is 2000000, which
    // adds about 866025.
    const double area = 3 * 500000.0 + std::sqrt(3.0) / 4.0 * 2e6;
    EXPECT_NEAR(r.Value<double>(L"Bracket::SurfaceArea"), area / (f * f), 1e-6 * area / (f * f));
    EXPECT_EQ(r.Value<double>(L"Bracket::CurvesTotalLength"), 0.0);
    // The mean over the faces: three right isosceles ones of about 0.8284 and one equilateral of 1
    // give about 0.8713.
    EXPECT_NEAR(r.Value<double>(L"Bracket::QualityRinRout"), (3 * (2 * std::sqrt(2.0) - 2) + 1) / 4, 1e-12);
    MStlFingerprint named;
    // The statistic covers names too, so the comparison hash has to be made with the same setting.
    named.FingerprintIncludesNames = true;
    EXPECT_EQ(r.Value<std::wstring>(L"Bracket::Hash"), GetMeshHashText(mesh, named));

    // The same statistics again change nothing: the earlier values stay.
    const size_t size = r.list.size();
    AddMeshStatistics(r.list, mesh, L"Bracket::");
    EXPECT_EQ(r.list.size(), size);
}

TEST(ResultStatistics, EmptyMesh)
{
    MStlBase mesh;
    Results r;
    AddMeshStatistics(r.list, mesh, L"");
    EXPECT_EQ(r.Value<long>(L"Triangles"), 0);
    // With no triangles the mean is 0, where dividing by the count would give NaN.
    EXPECT_EQ(r.Value<double>(L"QualityRinRout"), 0.0);
    EXPECT_EQ(r.Value<long>(L"Points"), 0);
}

// Many triangles are measured on all threads: the mean is the same on one thread as on four.
TEST(ResultStatistics, QualityOfManyTrianglesOnAnyThreadCount)
{
    MStlBase mesh;
    // The triangles lie on a grid of 100 by 100 with a spacing of 2000 and legs of 1000, so none
    // touch and all have the same quality.
    for (int32_t i = 0; i < 10000; ++i) {
        const int32_t x = (i % 100) * 2000, y = (i / 100) * 2000;
        const int32_t a[3] = {x, y, 0}, b[3] = {x + 1000, y, 0}, c[3] = {x, y + 1000, 0};
        mesh.AddTriangle(a, b, c);
    }
    const auto quality = [&mesh](int threads) {
        return WithThreads(threads, [&mesh] {
            Results r;
            AddMeshStatistics(r.list, mesh, L"");
            return r.Value<double>(L"QualityRinRout");
        });
    };
    const double one = quality(1);
    EXPECT_NEAR(one, 0.8284271247461901, 1e-12);
    // The comparison is exact. Floating-point sums depend on the order of addition, so the way the
    // work is divided must not follow the number of threads.
    EXPECT_EQ(one, quality(4));
}

TEST(ResultStatistics, TriangleQuality)
{
    // The measure is twice the inner radius over the outer one: legs of 1000 give 2 * 292.893 /
    // 707.107, or about 0.8284. The last case has an area but still scores 0, because one edge is
    // shorter than a unit.
    const struct {
        const char* what;
        P a, b, c;
        double want;
    } cases[] = {
        {"right isosceles", P(0, 0, 0), P(1000, 0, 0), P(0, 1000, 0), 0.8284271247461901},
        {"nearly equilateral", P(0, 0, 0), P(1000, 0, 0), P(500, 866, 0), 0.999999999515968},
        {"collinear", P(0, 0, 0), P(1000, 0, 0), P(2000, 0, 0), 0.0},
        {"an edge below one unit", P(0, 0, 0), P(0.5, 0, 0), P(0, 1000, 0), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TriangleQualityRinRout(c.a, c.b, c.c), c.want, 1e-15) << c.what;
}

TEST(ResultStatistics, CurvesOpenClosedAndBelowTheCurveList)
{
    MStlBase mesh;
    MStlFeature* curves = mesh.GetCurveList();
    std::vector<MStlPoint*> points;
    // Five points in a row, 1000 apart, are shared by all the curves below.
    for (int i = 0; i < 5; ++i)
        points.push_back(mesh.AddPoint(1000 * i, 0, 0, true));
    MStlFeatureItemCurve* open = curves->NewCurve();
    MStlFeatureItemCurve* closed = curves->NewCurve();
    for (MStlPoint* p : points) {
        open->AppendPoint(p);
        closed->AppendPoint(p);
    }
    open->SetClosed(false); // contours start closed
    closed->SetClosed(true);
    // A curve set's contours count; a curve below the Curve List counts only in "Curves".
    MStlFeatureItemCurveSet* set = curves->NewCurveSet();
    MStlFeatureItemCurve* inSet = set->AddCurve();
    inSet->AppendPoint(points[0]);
    inSet->AppendPoint(points[1]);
    inSet->SetClosed(false);
    // A feature below the Surface List that holds a curve.
    MStlFeature* below = mesh.GetSurfaceList().NewFeature();
    ASSERT_NE(below, nullptr);
    // The feature is given leave to hold curves before one is requested from it.
    below->SetMayHoldCurves(true);
    MStlFeatureItemCurve* deep = below->NewCurve();
    ASSERT_NE(deep, nullptr);
    deep->AppendPoint(points[0]);
    deep->AppendPoint(points[4]);

    EXPECT_EQ(open->GetSegmentCount(), 4);
    EXPECT_EQ(closed->GetSegmentCount(), 5);
    EXPECT_EQ(ContourLength(*open), 4000.0);
    // Closing adds the way back from the last point to the first: 4000 out and 4000 home, with a
    // fifth segment.
    EXPECT_EQ(ContourLength(*closed), 8000.0);

    Results r;
    AddMeshStatistics(r.list, mesh, L"m::");
    // Four curves are counted: open, closed, inSet and deep. The lengths and segments leave out
    // deep, so they add up to 13000 and 10.
    EXPECT_EQ(r.Value<long>(L"m::Curves"), 4);
    EXPECT_EQ(r.Value<long>(L"m::CurveSets"), 1);
    EXPECT_EQ(r.Value<long>(L"m::CurvesTotalNumberOfSegments"), 4 + 5 + 1);
    EXPECT_EQ(r.Value<double>(L"m::CurvesTotalLength"), 4000.0 + 8000.0 + 1000.0);
}

TEST(ResultStatistics, ContourLengthsDoNotOverflow)
{
    MStlBase mesh;
    MStlFeatureItemCurve* curve = mesh.GetCurveList()->NewCurve();
    // The points are 4000000000 apart, more than a 32-bit integer can hold, so the difference has
    // to be taken in a wider type.
    curve->AppendPoint(mesh.AddPoint(-2000000000, 0, 0, true));
    curve->AppendPoint(mesh.AddPoint(2000000000, 0, 0, true));
    curve->SetClosed(false);
    EXPECT_EQ(ContourLength(*curve), 4e9);
    curve->SetClosed(true);
    // A closed contour of two points counts the same stretch twice, there and back.
    EXPECT_EQ(ContourLength(*curve), 8e9);
}

TEST(ResultStatistics, MaskRanges)
{
    MStlBase mesh;
    AddTetrahedron(mesh);
    auto* thickness = MStlScalarMaskTriangles::Create(&mesh, L"Thickness", L"Wall");
    std::vector<MStlTriangle*> triangles;
    // The triangles are collected first so that each can be given its own value by index.
    mesh.ForEachTriangle([&](MStlTriangle* t) { triangles.push_back(t); });
    // The mean is (1 + 2 + 4 + 9) / 4 = 4, which differs from the middle of the range, 5.
    const float values[4] = {1.0f, 2.0f, 4.0f, 9.0f};
    for (size_t i = 0; i < triangles.size(); ++i)
        thickness->SetInfo(*triangles[i], values[i]);
    auto* colours = MStlColorMaskTriangles::Create(&mesh, L"Paint", L"Paint");
    // Only the low 24 bits enter the statistics, so 0xAB000010 counts as 0x10, which is 16.
    for (MStlTriangle* t : triangles)
        colours->SetInfo(*t, 0xAB000010u);

    Results r;
    AddMaskStatistics(r.list, mesh, L"m::");
    const std::vector<std::wstring> want = {L"m::MaskMin::Thickness", L"m::MaskAverage::Thickness",
                                            L"m::MaskMax::Thickness", L"m::MaskMin::Paint",
                                            L"m::MaskAverage::Paint", L"m::MaskMax::Paint"};
    EXPECT_EQ(r.Names(), want);
    EXPECT_EQ(r.Value<double>(L"m::MaskMin::Thickness"), 1.0);
    EXPECT_EQ(r.Value<double>(L"m::MaskAverage::Thickness"), 4.0);
    EXPECT_EQ(r.Value<double>(L"m::MaskMax::Thickness"), 9.0);
    EXPECT_EQ(r.Value<double>(L"m::MaskMax::Paint"), 16.0); // the top byte cleared

    // A mask with nothing to visit.
    MStlBase empty;
    MStlScalarMaskPoints::Create(&empty, L"Heat", L"Heat");
    Results e;
    AddMaskStatistics(e.list, empty, L"");
    // With no element visited, the minimum and maximum keep their starting values, the largest and
    // the lowest double. The average is zero divided by zero, and NaN equals nothing, hence the
    // isnan check.
    EXPECT_EQ(e.Value<double>(L"MaskMin::Heat"), 1.7976931348623157e308);
    EXPECT_EQ(e.Value<double>(L"MaskMax::Heat"), -1.7976931348623157e308);
    EXPECT_TRUE(std::isnan(e.Value<double>(L"MaskAverage::Heat")));
}

TEST(ResultStatistics, ARepeatedNameCountsOnce)
{
    Results r;
    AddStatistic(r.list, new MDynamicParameter<double>(L"MaskMin::T", 1.0));
    AddStatistic(r.list, new MDynamicParameter<double>(L"MaskMin::T", 2.0));
    AddStatistic(r.list, new MDynamicParameter<double>(L"maskmin::T", 3.0)); // names are case-sensitive
    AddStatistic(r.list, nullptr);
    // Of four calls two add something: the second repeats a name, the third differs in case and
    // counts as new, and the null pointer is ignored.
    ASSERT_EQ(r.list.size(), 2u);
    EXPECT_EQ(r.Value<double>(L"MaskMin::T"), 1.0);
}
