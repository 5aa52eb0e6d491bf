// The text the measurement pages show for a measure information record, by kind, with the
// captions of a test table and lengths in internal units.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "measure/MeasureInfoText.h"
#include "model/scene/items/MeasureInfo.h"

namespace {

using CorvanCore::MeasureInfo;
using Measure::FormatMeasureInfo;

// The captions as "#id", the unit names as "mm" and "in".
class MeasureInfoText : public testing::Test {
protected:
    MeasureInfoText() : provider(&texts)
    {
        // A caption that spells its own id makes a wrong caption visible in the failing text.
        for (uint32_t id : {33877u, 34098u, 34129u, 34134u, 34135u, 34136u, 34181u, 34735u, 35971u, 35972u, 36304u,
                            36430u, 36444u, 36726u, 36729u, 36730u, 36732u, 36734u, 36735u})
            texts.Set(id, L"#" + std::to_wstring(id));
        texts.Set(34728, L"Incline %.1f deg");
        texts.Set(673, L"mm");
        texts.Set(675, L"in");
        // The unit is held by a singleton and outlives the test, so it is set here and put back in
        // the destructor; one test below switches to inches.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        // The conversion gives the millimetres in one internal unit; its reciprocal is the number
        // of internal units in a millimetre.
        perMm = 1.0 / MUnit::_ConvertStlUnitsToMm(1.0);
    }
    ~MeasureInfoText() override { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
    // Internal units of a length in millimetres.
    int32_t Mm(double mm) const { return int32_t(mm * perMm); }

    // Declared before provider, which takes its address; destruction runs in reverse, so the
    // provider is gone before the table.
    ResourceTextTable texts;
    ScopedResourceTextProvider provider;
    double perMm = 1.0;
};

TEST_F(MeasureInfoText, DistancesShowTheirToleranceOrFourDecimalsWithout)
{
    MeasureInfo info;
    info.kind = 1;
    info.value = Mm(12.5);
    info.deltaX = Mm(3);
    info.deltaY = Mm(-4);
    info.deltaZ = 0;
    // One coordinate per point is set, each in a different place, so a mixed-up point or axis
    // changes the text.
    info.pointA[0] = Mm(1);
    info.pointB[2] = Mm(2);
    struct Case {
        int32_t kind;
        // Equal non-zero values print as one plus-minus figure, so 0.2 and 0.2 give ±0.200.
        // Unequal ones print signed with the lower first, so 0.3 and -0.1 give -0.100 +0.300. Two
        // zeros mean no tolerance.
        double upper, lower; // millimetres
        const wchar_t* text;
    };
    const Case cases[] = {
        {1, 0.2, 0.2,
         L"#35971 12.500 mm #34181 \u00B10.200\r\ndX:3.000 dY: -4.000 dZ: 0.000\r\n#36729: 1.000  0.000  0.000\r\n"
         L"#36730: 0.000   0.000   2.000"},
        {1, 0.0, 0.0,
         L"#35971 12.5000 mm\r\ndX: 3.0000 dY: -4.0000 dZ: 0.0000\r\n#36729: 1.0000  0.0000  0.0000\r\n"
         L"#36730: 0.0000  0.0000  2.0000"},
        {1, 0.3, -0.1,
         L"#35971 12.500 mm #34181 -0.100 +0.300\r\ndX:3.000 dY: -4.000 dZ: 0.000\r\n#36729: 1.000  0.000  0.000\r\n"
         L"#36730: 0.000  0.000  2.000"},
        {15, 0.0, 0.0,
         L"#36430: 12.5000 mm\r\ndX: 3.0000 dY: -4.0000 dZ: 0.0000\r\n#36729: 1.0000  0.0000  0.0000\r\n"
         L"#36730: 0.0000  0.0000  2.0000"},
    };
    for (const Case& c : cases) {
        info.kind = c.kind;
        info.toleranceUpper = float(c.upper * perMm);
        info.toleranceLower = float(c.lower * perMm);
        // The comparison is exact, including the spacing, which differs between the tolerance
        // forms. The text passed in must vanish for these kinds.
        EXPECT_EQ(FormatMeasureInfo(info, L"old"), c.text) << c.kind << " " << c.upper << " " << c.lower;
    }
}

TEST_F(MeasureInfoText, AnglesShowDegreesMinutesAndSecondsWithoutTolerance)
{
    MeasureInfo info;
    info.kind = 3;
    info.vertex[0] = Mm(1);
    struct Case {
        // All in degrees, so unlike the lengths they are not scaled by perMm. For 30.5 the half
        // degree becomes 30 minutes; with a tolerance the bracket with minutes and seconds is left
        // out and the vertex drops to three decimals.
        float angle, upper, lower;
        const wchar_t* text;
    };
    const Case cases[] = {
        {30.5f, 0, 0, L"#35972: 30.50 #36444 (30\u00B030'0'')\r\n\r\n#36726: 1.0000  0.0000  0.0000"},
        {90.0f, 0, 0, L"#35972: 90.00 #36444 (90\u00B00'0'')\r\n\r\n#36726: 1.0000  0.0000  0.0000"},
        {45.25f, 0.5f, 0.5f, L"#35972: 45.25 #36444 #34181 \u00B10.50\r\n\r\n#36726: 1.000  0.000  0.000"},
        {45.25f, 1.0f, -0.5f, L"#35972: 45.25 #36444 #34181 -0.50 +1.00\r\n\r\n#36726: 1.000  0.000  0.000"},
    };
    for (const Case& c : cases) {
        info.angle = c.angle;
        info.toleranceUpper = c.upper;
        info.toleranceLower = c.lower;
        EXPECT_EQ(FormatMeasureInfo(info, L""), c.text) << c.angle;
    }
    // Seconds that round up to 60 carry into the minutes and the degrees.
    info.angle = 10.0f + 59.9999f / 60.0f;
    info.toleranceUpper = info.toleranceLower = 0;
    // The angle is just under 11 degrees: 59.9999 minutes are 59 minutes and about 59.99 seconds,
    // which would otherwise print as 60. Searching for the bracket leaves the rest of the text out
    // of this check.
    EXPECT_NE(FormatMeasureInfo(info, L"").find(L"(11\u00B00'0'')"), std::wstring::npos) << FormatMeasureInfo(info, L"");
}

TEST_F(MeasureInfoText, RadiiShowTheDiameterOnlyWithoutToleranceAndFit)
{
    // One record is changed step by step, so each expectation depends on the fields left set by
    // the steps before it.
    MeasureInfo info;
    info.kind = 2;
    info.radius = Mm(5);
    info.center[1] = Mm(2);
    EXPECT_EQ(FormatMeasureInfo(info, L""),
              L"#36732: 5.0000 mm\r\n#36304: 10.0000 mm\r\n#36735: 0.0000  2.0000  0.0000");
    // A fit deviation alone is enough to drop the diameter, leaving an empty line in its place,
    // and to cut the decimals to three.
    info.fitDeviation = Mm(0.01);
    EXPECT_EQ(FormatMeasureInfo(info, L""), L"#36732: 5.000 mm Fit \u00B1 0.010\r\n\r\nCenter: 0.000  2.000  0.000");
    info.toleranceUpper = info.toleranceLower = float(0.1 * perMm);
    EXPECT_EQ(FormatMeasureInfo(info, L""),
              L"#36732: 5.000 mm Fit \u00B1 0.010 Tol \u00B10.100\r\n\r\n#36735: 0.000  2.000  0.000");
    // Clears the fit so that the unequal tolerance is shown by itself, with its caption from the
    // table instead of the fixed "Tol".
    info.fitDeviation = 0;
    info.toleranceLower = float(-0.2 * perMm);
    EXPECT_EQ(FormatMeasureInfo(info, L""),
              L"#36732: 5.000 mm #34181 -0.200 +0.100\r\n\r\n#36735: 0.000  2.000  0.000");
}

TEST_F(MeasureInfoText, KindsThatShowNothingOfTheirOwnKeepOrClearTheText)
{
    MeasureInfo info;
    // For these kinds the text passed in comes back unchanged, whereas kind 0 empties it and kind
    // 16 replaces it with the record's own text.
    for (int32_t kind : {5, 17, 18, 19, -1}) {
        info.kind = kind;
        EXPECT_EQ(FormatMeasureInfo(info, L"before"), L"before") << kind;
    }
    info.kind = 0;
    EXPECT_EQ(FormatMeasureInfo(info, L"before"), L"");
    info.kind = 16;
    info.text = L"a note";
    EXPECT_EQ(FormatMeasureInfo(info, L"before"), L"a note");
    info.kind = 13;
    // The senses with a text are -1, 0 and 1; with 2 the earlier text stays, although the kind
    // itself is known.
    info.limitSense = 2;
    EXPECT_EQ(FormatMeasureInfo(info, L"before"), L"before") << "a limit of no known sense";
}

TEST_F(MeasureInfoText, BoxDecimalsFollowTheUserUnit)
{
    MeasureInfo info;
    info.kind = 4;
    info.deltaX = Mm(25.4);
    // The dots are escaped because a bare one would match any character, and regex_match must
    // cover the whole text, so extra digits fail.
    const std::wregex three(L"dX Bounding Box = 25\\.400\r\ndY Bounding Box = 0\\.000\r\ndZ Bounding Box = 0\\.000");
    EXPECT_TRUE(std::regex_match(FormatMeasureInfo(info, L""), three)) << "millimetres";
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // Fixes the number of decimals but leaves the converted dX value open; the zero sides are
    // exact.
    const std::wregex four(L"dX Bounding Box = [0-9]+\\.[0-9]{4}\r\ndY Bounding Box = 0\\.0000\r\ndZ Bounding Box = 0\\.0000");
    EXPECT_TRUE(std::regex_match(FormatMeasureInfo(info, L""), four)) << "inches";
}

TEST_F(MeasureInfoText, FeaturesAndPickedTrianglesListTheirPoints)
{
    MeasureInfo info;
    info.first[0] = Mm(1);
    info.second[1] = Mm(2);
    info.third[2] = Mm(3);
    info.point[0] = Mm(4);
    // Serves as the distance for kind 7 and as the radius for kinds 8, 11 and 12.
    info.value = Mm(6);
    // Kinds 9, 13 and 14 all begin with these three points and differ in the line that follows.
    const std::wstring three = L"#34134 1.0000  0.0000  0.0000\r\n#34135 0.0000  2.0000  0.0000\r\n"
                               L"#34136 0.0000  0.0000  3.0000";
    struct Case {
        int32_t kind;
        int16_t sense;
        float z; // the vector's z component
        std::wstring text;
    };
    const Case cases[] = {
        {6, 0, 0, L"#34129: 4.0000  0.0000  0.0000"},
        {7, 0, 0, L"#34134 1.0000  0.0000  0.0000\r\n#34135 0.0000  2.0000  0.0000\r\n#34098 : 6.0000"},
        {11, 0, 0, L"#34134 1.0000  0.0000  0.0000\r\n#34135 0.0000  2.0000  0.0000\r\n#36732 : 6.0000"},
        {8, 0, 0, L"#36735 : 4.0000  0.0000  0.0000\r\n#36732 : 6.0000"},
        {12, 0, 0, L"#36735 : 4.0000  0.0000  0.0000\r\n#36732 : 6.0000"},
        {9, 0, 0.5f, three + L"\r\n#36734: 0.000  0.000  0.500"},
        {13, -1, 0, three + L"\r\n#34735: <= 1.000 mm"},
        {13, 0, 0, three + L"\r\n#34735: 1.000 mm"},
        {13, 1, 0, three + L"\r\n#34735: >= 1.000 mm"},
        {14, 0, 0.5f, three + L"\r\nIncline 30.0 deg"},
        // A vector a little longer than a unit still has an inclination.
        {14, 0, 1.0001f, three + L"\r\nIncline 90.0 deg"},
    };
    for (const Case& c : cases) {
        info.kind = c.kind;
        info.limitSense = c.sense;
        info.limitValue = float(Mm(1));
        // The inclination is the arcsine of this component: 0.5 gives 30 degrees. Above 1 the
        // arcsine is undefined, so 1.0001 has to be treated as 1 to give 90.
        info.vector[2] = c.z;
        EXPECT_EQ(FormatMeasureInfo(info, L""), c.text) << c.kind << " " << c.sense;
    }
}

TEST_F(MeasureInfoText, ATranslatedInclinationTextNeverReadsMoreThanItsNumber)
{
    MeasureInfo info;
    info.kind = 14;
    info.vector[2] = 1.0f;
    const struct {
        // A format fit for the one double is used as it is, and %% does not count as a number.
        // With %s, %d or a second %.1f, printf would read arguments that were not passed, so such
        // a format is shown literally with the angle appended to two decimals, as is one without a
        // number.
        const wchar_t* format;
        const wchar_t* ending;
    } cases[] = {
        {L"%.0f\u00B0", L"\r\n90\u00B0"},
        {L"Angle %s %d", L"\r\nAngle %s %d 90.00"},
        {L"Angle %.1f or %.1f", L"\r\nAngle %.1f or %.1f 90.00"},
        {L"100%% at %.0f", L"\r\n100% at 90"},
        {L"no number", L"\r\nno number 90.00"},
    };
    for (const auto& c : cases) {
        // Replaces the fixture's format under the same id, so each round formats with its own
        // text.
        texts.Set(34728, c.format);
        const std::wstring text = FormatMeasureInfo(info, L"");
        const std::wstring ending = c.ending;
        // Without this, a text shorter than the ending would wrap the unsigned subtraction and
        // make substr throw.
        ASSERT_GE(text.size(), ending.size());
        EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << testing::PrintToString(std::wstring(c.format));
    }
}

} // namespace
