// The quotation's mesh analyses on small fixture parts: thickness colours and sink marks,
// draft areas and their display, and the complexity estimate.
#include <gtest/gtest.h>
#include <omp.h>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "tooling/quotation/analysis/AngleAnalyses.h"
#include "tooling/quotation/analysis/ComplexityEstimate.h"
#include "tooling/quotation/analysis/CurvatureAnalysis.h"
#include "tooling/quotation/analysis/ThicknessAnalysis.h"
#include "tooling/quotation/analysis/UndercutAnalysis.h"

namespace {

constexpr MStlColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kMagenta = 0xFF00FF;

int32_t Mm(double v)
{
    return MUnit::ConvertFromMmToStlUnits(v);
}

// The measuring settings of the tests: no reduction or subdivision, so the triangles stay
// the fixture's.
ThicknessSettings PlainSettings()
{
    ThicknessSettings s = ThicknessSettings::Defaults();
    s.reduction = 0;
    s.maxEdge = 0;
    s.passes = 1;
    s.minimum = s.colourLower = Mm(0.5);
    s.maximum = s.colourUpper = Mm(3.0);
    return s;
}

// A square plate of 20 mm with the given thickness.
void AddPlate(MStlBase& mesh, double thickness, double x = 0)
{
    fixtures::AddBox(mesh, Mm(x), 0, 0, Mm(x + 20), Mm(20), Mm(thickness));
}

MStlTriangle* TopTriangle(MStlBase& mesh)
{
    for (MStlTriangle* t : fixtures::Triangles(mesh))
        if (t->normal[2] > 0.99f)
            return t;
    return nullptr;
}

} // namespace

TEST(QuotationAnalyses, RampColoursFollowIncreasingHue)
{
    struct Case {
        const char* name;
        MStlColor first, second;
        float value;
        MStlColor expected;
    };
    const Case cases[] = {
        {"lower end", kRed, kBlue, 0.0f, kRed},
        {"upper end", kRed, kBlue, 1.0f, kBlue},
        {"half way", kRed, kBlue, 0.5f, kGreen},
        // The hue in single precision lands a little short of 5/6: blue 254.
        {"second hue below the first wraps past 1", kBlue, kRed, 0.5f, kMagenta & 0xFEFFFF},
        {"wrapped upper end", kBlue, kRed, 1.0f, kRed},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        fixtures::AddCube(mesh, 1000);
        MDataMask<MStlTriangle, float> values(&mesh.GetMasks(), c.value);
        ColourRamp(c.first, mesh, values, 0.0f, 1.0f, c.second);
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            EXPECT_EQ(GetTriangleColor(mesh, t), c.expected) << c.name;
    }
}

TEST(QuotationAnalyses, WallThicknessOfPlatesAndItsDisplay)
{
    MScriptedQuotationPrompts prompts;
    ThicknessSettings settings = PlainSettings();
    ThicknessResult result;

    // A plate of 2 mm reads 2 mm on its faces.
    MStlBase plate;
    AddPlate(plate, 2.0);
    ASSERT_EQ(RunWallThickness(&plate, settings, {}, result, prompts), ThicknessOutcome::Done);
    ASSERT_TRUE(result.mesh);
    EXPECT_NE(result.mesh.get(), &plate);
    EXPECT_NEAR(ThicknessInUnits(result, settings, *TopTriangle(*result.mesh)), Mm(2.0), Mm(0.01));

    // A thin and a thick plate are clamped to the two ends: hideExtremes hides both.
    MStlBase ends;
    AddPlate(ends, 0.2);
    AddPlate(ends, 5.0, 100);
    settings.hideExtremes = true;
    ASSERT_EQ(RunWallThickness(&ends, settings, {}, result, prompts), ThicknessOutcome::Done);
    int shown = 0;
    for (MStlTriangle* t : fixtures::Triangles(*result.mesh))
        shown += t->IsVisible();
    EXPECT_LT(shown, 24);
    for (MStlTriangle* t : fixtures::Triangles(*result.mesh))
        if (std::fabs(t->normal[2]) > 0.99f)
            EXPECT_FALSE(t->IsVisible());
    settings.hideExtremes = false;
    ApplyThicknessVisibility(result, settings, {});
    for (MStlTriangle* t : fixtures::Triangles(*result.mesh))
        EXPECT_TRUE(t->IsVisible());

    // A flat part: the message, and no values any more.
    MStlBase flat;
    fixtures::AddGrid(flat, 2, 1000);
    EXPECT_EQ(RunWallThickness(&flat, settings, {}, result, prompts), ThicknessOutcome::FlatPart);
    EXPECT_FALSE(result.mesh);
    EXPECT_FALSE(result.values);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], quotation::ResourceText(34256));

    // No part: the stale result goes.
    ASSERT_EQ(RunWallThickness(&plate, settings, {}, result, prompts), ThicknessOutcome::Done);
    EXPECT_EQ(RunWallThickness(nullptr, settings, {}, result, prompts), ThicknessOutcome::NoPart);
    EXPECT_FALSE(result.mesh);
}

TEST(QuotationAnalyses, CancelledRunKeepsThePartAndTheLastResult)
{
    MScriptedQuotationPrompts prompts;
    const ThicknessSettings settings = PlainSettings();
    ThicknessResult result;
    MStlBase plate;
    AddPlate(plate, 2.0);
    ASSERT_EQ(RunWallThickness(&plate, settings, {}, result, prompts), ThicknessOutcome::Done);
    const MStlBase* last = result.mesh.get();
    const float lastValue = result.values->GetInfo(*TopTriangle(*result.mesh));
    const auto before = fixtures::CornerTriangles(plate);
    StatusRecorder status;
    status.abortAt = 1;
    EXPECT_EQ(RunWallThickness(&plate, settings, {}, result, prompts), ThicknessOutcome::Cancelled);
    EXPECT_EQ(result.mesh.get(), last);
    EXPECT_EQ(result.values->GetInfo(*TopTriangle(*result.mesh)), lastValue);
    EXPECT_EQ(fixtures::CornerTriangles(plate), before);
}

TEST(QuotationAnalyses, SinkMarkAdjustsTheScaleOnlyWhenAccepted)
{
    MStlBase plate;
    AddPlate(plate, 2.0);
    for (const PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::Yes}) {
        MScriptedQuotationPrompts prompts;
        prompts.askAnswers.push_back(answer);
        ThicknessSettings settings = PlainSettings();
        settings.sinkMarkThickness = Mm(1.0);
        settings.minimum = Mm(0.8);
        ThicknessResult result;
        ThicknessOutcome outcome;
        const bool ran = RunSinkMark(&plate, settings, {}, result, prompts, outcome);
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0], quotation::ResourceText(37006));
        if (answer == PromptAnswer::Cancel) {
            EXPECT_FALSE(ran);
            EXPECT_EQ(settings.minimum, Mm(0.8));
            EXPECT_FALSE(result.mesh);
            continue;
        }
        EXPECT_TRUE(ran);
        EXPECT_EQ(settings.minimum, int32_t(0.66f * float(Mm(1.0))));
        ASSERT_TRUE(result.mesh);
        // The 2 mm faces are thicker than 0.66 mm and stay; nothing keeps a colour.
        MStlTriangle* top = TopTriangle(*result.mesh);
        EXPECT_TRUE(top->IsVisible());
        EXPECT_EQ(GetTriangleColor(*result.mesh, top), STL_NO_COLOR);
    }
}

TEST(QuotationAnalyses, UnusableStoredScaleFallsBackToDefaults)
{
    const ThicknessSettings d = ThicknessSettings::Defaults();
    struct Case {
        const char* name;
        int32_t minimum, maximum, passes;
        bool replaced;
    };
    const Case cases[] = {
        {"usable", Mm(0.2), Mm(2), 3, false},
        {"maximum equals minimum", Mm(1), Mm(1), 3, true},
        {"maximum below minimum", Mm(2), Mm(1), 3, true},
        {"no passes", Mm(0.2), Mm(2), 0, true},
    };
    for (const Case& c : cases) {
        ThicknessSettings s = d;
        s.minimum = c.minimum;
        s.maximum = c.maximum;
        s.passes = c.passes;
        EXPECT_EQ(s.ReplaceUnusable(), c.replaced) << c.name;
        if (c.replaced)
            EXPECT_EQ(s.maximum, d.maximum) << c.name;
    }
}

TEST(QuotationAnalyses, DraftAreaMessagesAndDisplay)
{
    struct Case {
        double area;
        unsigned draft, roughness;
    };
    const Case cases[] = {{0.0, 35377, 35405}, {0.5, 35376, 35400}, {1.0, 35375, 35400}, {12.5, 35375, 35400}};
    for (const Case& c : cases) {
        EXPECT_EQ(DraftMessageId(c.area), c.draft) << c.area;
        EXPECT_EQ(RoughnessMessageId(c.area), c.roughness) << c.area;
    }
    EXPECT_NE(AreaMessage(35375, 12.5, L"mm").find(L"12.50 square mm"), std::wstring::npos);

    // A box of 10 x 10 x 5 mm: the four vertical walls have no draft.
    MStlBase box;
    fixtures::AddBox(box, 0, 0, 0, Mm(10), Mm(10), Mm(5));
    EXPECT_NEAR(UnitsSquaredToMm2(AngleArea(box, 2.0f)), 200.0, 1e-9);

    for (const bool hideOutside : {false, true}) {
        MStlBase mesh;
        fixtures::AddBox(mesh, 0, 0, 0, Mm(10), Mm(10), Mm(5));
        std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
        all[0]->attributes[1] = uint8_t(all[0]->attributes[1] & ~STL_TRI_VISIBLE);
        ShowHiddenTriangles(mesh);
        AngleArea(mesh, 2.0f);
        ApplyMarkedDisplay(mesh, hideOutside);
        for (MStlTriangle* t : all) {
            const bool wall = std::fabs(t->normal[2]) < 0.01f;
            const bool expectShown = !hideOutside || wall;
            EXPECT_EQ(t->IsVisible(), expectShown) << hideOutside;
            EXPECT_EQ(mesh.GetMarking().IsMarked(t), expectShown) << hideOutside;
        }
    }
}

TEST(QuotationAnalyses, ComplexityEstimateOfFixtureParts)
{
    const CPricoraAutoEstimate estimate;
    MStlBase flat;
    fixtures::AddGrid(flat, 4, Mm(1));
    EXPECT_FLOAT_EQ(*estimate.Estimate(flat), 1.0f);

    MStlBase box;
    fixtures::AddCube(box, Mm(10));
    const double s = 6 * std::pow(1.0 / 6, 0.25);
    EXPECT_NEAR(*estimate.Estimate(box), CPricoraAutoEstimate::MapToScale(float(s - 1.5), 20), 1e-5);

    MStlBase sphere;
    fixtures::AddSphere(sphere, {0, 0, 0}, Mm(10), 48, 24);
    EXPECT_NEAR(*estimate.Estimate(sphere), CPricoraAutoEstimate::MapToScale(1.5f, 20), 1e-5);
    EXPECT_GT(CPricoraAutoEstimate::MapToScale(1.5f, 20), 1.0f);

    MStlBase empty;
    EXPECT_FALSE(estimate.Estimate(empty));

    // Vertices exactly 1 mm off the reference plane still count as flat, beyond it not.
    for (const int32_t offset : {Mm(1), Mm(1) + 1}) {
        MStlBase bent;
        const int32_t a[3] = {0, 0, 0}, b[3] = {Mm(10), 0, 0}, c[3] = {0, Mm(10), 0};
        const int32_t d[3] = {Mm(10), Mm(10), offset};
        MStlTriangle* reference = bent.AddTriangle(a, b, c);
        bent.AddTriangle(b, d, c);
        EXPECT_EQ(CPricoraAutoEstimate::IsFlatSurface(*reference, fixtures::Triangles(bent)), offset == Mm(1));
    }
}

TEST(QuotationAnalyses, SmallHelpers)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    auto* mask = new MDataMask<MStlTriangle, float>(&mesh.GetMasks(), 1.0f);
    MDataMask<MStlTriangle, float>* held = mask;
    EXPECT_EQ(ReplaceOwnedMask(held, mask), mask);
    EXPECT_EQ(held, mask);
    EXPECT_EQ(ReplaceOwnedMask(held, static_cast<MDataMask<MStlTriangle, float>*>(nullptr)), nullptr);

    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    MMPoint3d<double> a, b, c;
    MatrixColumns(m, a, b, c);
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(a.z, 9);
    EXPECT_EQ(b.y, 5);
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.z, 7);
}

TEST(QuotationAnalyses, UndercutLayersAreasAndSlabs)
{
    struct Case {
        const char* name;
        bool overhang;
        double offsetMm;
        double projected, undercut;
    };
    // The overhang floats over half of the base and as far beyond it: 5 x 10 mm covered
    // twice.
    const Case cases[] = {
        {"box", false, 0.05, 100.0, 0.0},
        {"box with overhang", true, 0.05, 150.0, 50.0},
        {"overhang narrower than the offset", true, 6.0, 150.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase part;
        fixtures::AddBox(part, 0, 0, 0, Mm(10), Mm(10), Mm(5));
        if (c.overhang)
            fixtures::AddBox(part, Mm(5), 0, Mm(8), Mm(15), Mm(10), Mm(10));
        MStlBase result;
        const UndercutAreas areas = UndercutAnalysis(&part, Mm(c.offsetMm), result);
        EXPECT_NEAR(areas.projectedSurface, c.projected, 1e-6);
        EXPECT_NEAR(areas.undercut, c.undercut, 1e-6);
        // z0 lies half the smaller footprint side below the part; layer l's slab reaches
        // (l + 1) / 4 mm to either side.
        const int32_t z0 = -Mm(5);
        const int layers = c.undercut > 0 ? 2 : 1;
        EXPECT_EQ(result.GetBoundingBoxMinZ(), z0 - layers * Mm(0.25));
        EXPECT_EQ(result.GetBoundingBoxMaxZ(), z0 + layers * Mm(0.25));
        std::set<MStlColor> colours;
        for (MStlTriangle* t : fixtures::Triangles(result))
            colours.insert(GetTriangleColor(result, t));
        std::set<MStlColor> expected = {0xFFFFFF};
        if (layers == 2)
            expected.insert(0x00FF00);
        EXPECT_EQ(colours, expected);
        // A rerun replaces the slabs.
        const uint32_t count = result.CountTriangles();
        UndercutAnalysis(&part, Mm(c.offsetMm), result);
        EXPECT_EQ(result.CountTriangles(), count);
    }
    MStlBase result;
    fixtures::AddCube(result, 10);
    const UndercutAreas none = UndercutAnalysis(nullptr, Mm(0.05), result);
    EXPECT_EQ(none.projectedSurface, 0.0);
    EXPECT_EQ(result.CountTriangles(), 0u);
}

TEST(QuotationAnalyses, CurvatureColoursACopyAndACancelKeepsTheLast)
{
    MStlBase sphere;
    fixtures::AddSphere(sphere, {0, 0, 0}, Mm(3), 24, 12);
    std::unique_ptr<MStlBase> result;
    ASSERT_EQ(RunCurvature(&sphere, {}, result), CurvatureOutcome::Done);
    ASSERT_TRUE(result);
    EXPECT_FALSE(HasTriangleColors(sphere));
    EXPECT_TRUE(HasTriangleColors(*result));
    const MStlBase* last = result.get();
    {
        StatusRecorder status;
        status.abortAt = 1;
        EXPECT_EQ(RunCurvature(&sphere, {}, result), CurvatureOutcome::Cancelled);
    }
    EXPECT_EQ(result.get(), last);
    EXPECT_EQ(RunCurvature(nullptr, {}, result), CurvatureOutcome::NoPart);
    EXPECT_FALSE(result);
}

TEST(QuotationAnalyses, TheDraftAreaIsTheSameOnAnyNumberOfThreads)
{
    // The wall of a tube of many narrow faces, whose areas differ in their last bits: enough
    // blocks of them to share unevenly among 3 threads.
    MStlBase tube;
    fixtures::AddTube(tube, {0, 0, 0}, {0, 0, 1}, Mm(40), Mm(20), 30000);
    const int saved = omp_get_max_threads();
    double first = 0;
    for (const int threads : {1, 3, 4}) {
        omp_set_num_threads(threads);
        const double area = AngleArea(tube, 2.0f);
        if (threads == 1)
            first = area;
        else
            EXPECT_EQ(area, first) << threads << " threads";
    }
    omp_set_num_threads(saved);
    EXPECT_NEAR(UnitsSquaredToMm2(first), 2 * M_PI * 40 * 20, 0.1);
}
