// The two shared parameter sets: live answers from the chapter "Measurements", sizes in
// internal units, one shared instance per class and the set's own fill colour.
#include <gtest/gtest.h>

#include "common/MInternalUnits.h"
#include "measure/parameters/ParameterSets.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using Measure::IParametersAnnotation;
using Measure::RPParametersAnnotations;
using Measure::RPParametersMeasurementDistance;

// The unit scale is one value for the whole process, so the fixture keeps it before each test and
// puts it back afterwards. m_test is declared before m_scale, so the preference root already
// exists when the constructor reads the scale.
class ParameterSets : public testing::Test {
protected:
    ParameterSets() : m_scale(StdBase::MInternalUnits::Get()) {}
    ~ParameterSets() override { StdBase::MInternalUnits::GetInstance().Set(m_scale); }
    CPreferencesRPMeasurements& Chapter() { return *CurrentMeasurementPreferences(); }

    preferencestest::TestRoot m_test{"measure-parameters-"};
    double m_scale;
};

TEST_F(ParameterSets, EachSetAnswersItsOwnElementsLive)
{
    ASSERT_NE(CurrentMeasurementPreferences(), nullptr);
    IParametersAnnotation& measurement = RPParametersMeasurementDistance::Shared();
    IParametersAnnotation& annotation = RPParametersAnnotations::Shared();
    // Three different colours, so an answer taken from the wrong preference shows up as a wrong
    // value.
    const MColor a(0.1f, 0.2f, 0.3f, 1.0f), b(0.4f, 0.5f, 0.6f, 1.0f), c(0.7f, 0.8f, 0.9f, 1.0f);
    Chapter().colorMeasurement->SetValue(a);
    Chapter().annoArrowColor->SetValue(b);
    Chapter().colorText->SetValue(a);
    Chapter().annoColorText->SetValue(c);
    Chapter().colorFeatures->SetValue(b);
    Chapter().arrows->SetValue(2);
    Chapter().annoArrows->SetValue(3);
    Chapter().gripSize->SetValue(7);
    // The rows hold copies of the colours, read when the table is built, so the preferences have
    // to be set above it.
    const struct {
        const char* what;
        MColor measurement, annotation;
    } colours[] = {
        {"line", measurement.GetLineColour(), annotation.GetLineColour()},
        {"text", measurement.GetTextColour(), annotation.GetTextColour()},
        {"features", measurement.GetFeatureColour(), annotation.GetFeatureColour()},
        {"frame", measurement.GetFrameColour(), annotation.GetFrameColour()},
    };
    // Rows follow the order of the table above, with the measurement set in the first column and
    // the annotation set in the second. Both expect b for features because one preference,
    // colorFeatures, serves them both. The frame is opaque black although nothing here sets it.
    const MColor expected[][2] = {{a, b}, {a, c}, {b, b}, {MColor(0, 0, 0, 1), MColor(0, 0, 0, 1)}};
    for (size_t i = 0; i < std::size(colours); ++i) {
        EXPECT_EQ(colours[i].measurement, expected[i][0]) << colours[i].what;
        EXPECT_EQ(colours[i].annotation, expected[i][1]) << colours[i].what;
    }
    EXPECT_EQ(measurement.GetArrowStyle(), 2);
    EXPECT_EQ(annotation.GetArrowStyle(), 3);
    EXPECT_EQ(annotation.GetHandleRadius(), 7);
    EXPECT_EQ(std::wstring(measurement.GetDefaultFont().GetLogFont().lfFaceName), L"Arial");
    EXPECT_EQ(std::wstring(annotation.GetDefaultFont().GetLogFont().lfFaceName), L"Verdana");

    // Every text annotation takes the preference's colour at its next drawing.
    Chapter().annoColorText->SetValue(a);
    // The reference taken at the start is asked again and answers a instead of c, so the set must
    // not keep a colour it has read once.
    EXPECT_EQ(annotation.GetTextColour(), a);
}

TEST_F(ParameterSets, ArrowSizesAreInInternalUnitsOfTheWholeScale)
{
    const struct {
        double unitsPerMillimetre;
        int32_t width;
        double expected;
    } cases[] = {{10000, 10, 100000}, {10000.9, 10, 100000}, {1000, 3, 3000}};
    for (const auto& c : cases) {
        StdBase::MInternalUnits::GetInstance().Set(c.unitsPerMillimetre);
        Chapter().annoArrowWidth->SetValue(c.width);
        Chapter().arrowHeight->SetValue(c.width);
        EXPECT_EQ(RPParametersAnnotations::Shared().GetArrowWidth(), c.expected) << c.unitsPerMillimetre;
        EXPECT_EQ(RPParametersMeasurementDistance::Shared().GetArrowHeight(), c.expected) << c.unitsPerMillimetre;
    }
    // The last row left the scale at 1000, so it is set again before its reciprocal is compared: 1
    // / 10000 = 0.0001.
    StdBase::MInternalUnits::GetInstance().Set(10000);
    EXPECT_FLOAT_EQ(RPParametersMeasurementDistance::Shared().GetUnitFactor(), 1.0f / 10000.0f);
}

// Clone hands back the shared object itself and makes no second one, so the pointers compare
// equal.
TEST_F(ParameterSets, ACopyTakesTheSharedSetOfItsClass)
{
    IParametersAnnotation* measurement = &RPParametersMeasurementDistance::Shared();
    IParametersAnnotation* annotation = &RPParametersAnnotations::Shared();
    EXPECT_EQ(measurement->Clone(), measurement);
    EXPECT_EQ(annotation->Clone(), annotation);
    EXPECT_NE(measurement, annotation);
}

TEST_F(ParameterSets, TheFillColourStartsPaleAndAColorrefLeavesAlpha)
{
    RPParametersMeasurementDistance& set = RPParametersMeasurementDistance::Shared();
    // The set outlives this test, so the colour read here is put back at the end for whichever
    // test comes next. The checks in between are EXPECTs, which let the test run on to that step
    // even when one fails.
    const MColor before = set.GetFillColour();
    EXPECT_EQ(before, MColor(246.0f / 255.0f, 236.0f / 255.0f, 214.0f / 255.0f, 1.0f));
    set.SetFillColour(0x00FF8000u); // blue 255, green 128, red 0
    EXPECT_EQ(set.GetFillColour(), MColor(0.0f, 128.0f / 255.0f, 1.0f, 1.0f));
    set.SetFillColour(ColorToColorref(before));
    EXPECT_EQ(set.GetFillColour(), before);
}

// Without the fixture there is no preference root, and the set has to fall back on defaults. The
// suite has a name of its own because GoogleTest refuses TEST and TEST_F in one suite.
TEST(ParameterSetsWithoutPreferences, AnswerTheChaptersDefaults)
{
    ASSERT_EQ(CorvanCore::IPreferences::GetInstance(), nullptr);
    const IParametersAnnotation& set = RPParametersMeasurementDistance::Shared();
    EXPECT_EQ(set.GetLineColour(), MColor(1, 1, 0, 1));
    EXPECT_EQ(set.GetHandleRadius(), 5);
    EXPECT_EQ(set.GetCoordinateSystemOverride(), nullptr);
    EXPECT_EQ(set.GetTessellationTolerance(), 10.0);
    EXPECT_EQ(set.GetGeometryTolerance(), 0.0001);
}

} // namespace
