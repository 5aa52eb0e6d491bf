/*
 * Checks distance measurements from their numbers to their drawn labels, arrows and lines. Most
 * tests build two point features with a distance between them, change its parameters, axes,
 * tolerance or handle state, and then read a value or text. Drawing is checked on two paths, a
 * recording device context and a recording overlay, which are expected to agree in what they show.
 * The handle state matters throughout: it decides whether a drag, a hit or a newly picked feature
 * affects an end or a grip. Unit and decimal separator are set globally, so the tests that change
 * them also undo that.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/tests/DrawingTestSupport.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/Locale.h"

namespace {

using namespace Measure;
using drawingtest::RecordingOverlay;
using drawingtest::TestParameters;

// Two point features and a distance between them, all axes unless told otherwise.
struct PointPair {
    // The distance receives the addresses of both points and of the parameters. Members are built
    // in the order of their declaration and destroyed in reverse, so the distance has to stay the
    // last one.
    PointPair(MPoint a, MPoint b, bool x = true, bool y = true, bool z = true)
        : from(a), to(b), distance(&from, &to, &parameters, x, y, z)
    {
    }
    // Read by the distance through a pointer, so a test may change the unit, style, aligned or
    // scaled after construction and the next call sees it.
    TestParameters parameters;
    RPMeasurementPoint from, to;
    MMeasurementDistancePointToPoint distance;
};

// At scale 1 a model unit is a pixel, so the expected pixel positions below can be read straight
// from the model points.
const RPCoordinateSystem kDrawingPixels(drawingtest::ScaledView(1.0));

// Copies the records of one operation in the order they were drawn; the arrow test relies on that
// order when it indexes them.
std::vector<hvn::win::DrawRecord> DrawingRecorded(HDC dc, const std::string& op)
{
    std::vector<hvn::win::DrawRecord> out;
    for (const auto& r : hvn::win::RecordedPrimitives(dc))
        if (r.op == op)
            out.push_back(r);
    return out;
}

// Owns the device context and deletes it when the scope ends, also when a failed ASSERT leaves the
// test early. It must not be copied, or the context would be deleted twice.
struct DrawingDC {
    DrawingDC() : dc(hvn::win::CreateRecordingDC(400, 300)) {}
    ~DrawingDC() { DeleteDC(dc); }
    HDC dc;
};

TEST(MeasurementLabels, TemplatesExpandTheirPlaceholders)
{
    struct Case {
        const wchar_t* templ;
        const wchar_t* name;
        const wchar_t* expected;
    };
    // A null template stands for the one a new annotation starts with, which gives the name
    // followed by " label". A doubled percent sign yields one, a percent sign at the end or before
    // an unknown letter stays as typed, and a repeated placeholder is expanded each time.
    const Case cases[] = {
        {nullptr, L"", L" label"}, {nullptr, L"A", L"A label"}, {L"%%l", L"A", L"%l"},
        {L"ends in %", L"", L"ends in %"}, {L"%q stays", L"", L"%q stays"}, {L"%l%l", L"B", L"BB"},
    };
    for (const Case& c : cases) {
        MAnnotation annotation;
        annotation.SetLabelName(c.name);
        if (c.templ)
            annotation.SetLabelTemplate(c.templ);
        EXPECT_EQ(annotation.BuildLabelText(), c.expected) << (c.templ ? c.templ : L"(new)");
    }
    PointPair pair({0, 0, 0}, {12.346, 0, 0});
    EXPECT_EQ(pair.distance.BuildLabelText(), L"12.35") << "a new measurement shows %v at two decimals";
    // The doubled sign is taken first, so the v behind it stays a plain letter; only the last %v
    // becomes the value.
    pair.distance.SetLabelTemplate(L"%%v = %v");
    EXPECT_EQ(pair.distance.BuildLabelText(), L"%v = 12.35");
}

TEST(MeasurementLabels, ALengthShowsTheDisplayUnitATypedTextDoesNot)
{
    // The unit belongs to one shared instance, so the setting found here is remembered and set
    // again at the end of the test.
    MUserUnit& units = MUserUnit::GetInstance();
    const MUserUnit::UNIT_TYPE kept = units.GetUnit();
    {
        ResourceTextTable texts; // the units' abbreviations
        texts.Set(672, L"mm");
        texts.Set(674, L"in");
        // The provider works on the table by pointer and is declared after it, so it is withdrawn
        // before the table is destroyed.
        ScopedResourceTextProvider provider(&texts);
        PointPair pair({0, 0, 0}, {12.346, 0, 0});
        units.SetUnit(MUserUnit::UNIT_INCH);
        const std::wstring inches = pair.distance.GetLabelText();
        // Only the ending is compared for inches; the converted number is not part of this check.
        EXPECT_EQ(inches.substr(inches.size() - 3), L" in") << inches;
        units.SetUnit(MUserUnit::UNIT_MM);
        EXPECT_EQ(pair.distance.GetLabelText(), L"12.35 mm");
        // With %t alone the label is just the typed text: "gap", not "gap mm".
        pair.distance.overruled = true;
        pair.distance.overruledText = L"gap";
        pair.distance.SetLabelTemplate(L"%t");
        EXPECT_EQ(pair.distance.GetLabelText(), L"gap");
    }
    // Taken again without the table: the other tests see the units they had.
    units.SetUnit(kept);
}

TEST(MeasurementValues, RoundOffAndPrecisionFormatTheValue)
{
    struct Case {
        int32_t roundOff, precision;
        double value;
        const wchar_t* text;
    };
    // The round-off is the decimal place rounded to, the precision the number of places shown:
    // 12.3456 becomes 12.35 and is printed as 12.350. A negative round-off works left of the
    // point, so -1 turns 123.4 into 120. Halves go away from zero, 2.5 to 3 and -2.5 to -3.
    const Case cases[] = {
        {2, 3, 12.3456, L"12.350"}, {1, 2, -0.25, L"-0.30"}, {-1, 2, 123.4, L"120.00"},
        {0, 2, 2.5, L"3.00"},       {0, 2, -2.5, L"-3.00"},  {9, 2, 1e12, L"1000000000000.00"},
    };
    for (const Case& c : cases) {
        MMeasurement m;
        m.SetRoundOff(c.roundOff);
        m.SetPrecision(c.precision);
        EXPECT_EQ(m.FormatValue(c.value), c.text) << c.value;
    }
    // The label follows the locale's decimal separator; files stay in the C locale.
    {
        hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L",");
        MMeasurement comma;
        const std::wstring shown = comma.FormatValue(1.5);
        // Gives the written elements a fraction to look for, so the point in the file can be told
        // from the comma in the label.
        comma.overruledValue = 1.5;
        saxtest::TempDir dir;
        const std::string file = dir.File("c.xml");
        const bool written = saxtest::WriteXml(file, [&](MSAXWriter& w) { return comma.WriteMeasurementElements(w); });
        // Called before the checks because a failed ASSERT_TRUE leaves the test at once and would
        // skip it.
        hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L"");
        EXPECT_EQ(shown, L"1,50");
        ASSERT_TRUE(written);
        EXPECT_NE(saxtest::ReadText(file).find("1.5"), std::string::npos) << saxtest::ReadText(file);
    }
    // Out-of-range numbers from a file never reach the number format or the power of ten.
    MMeasurement m;
    // The setters limit their input instead of refusing it: 400 ends at the greatest precision,
    // -1000 at the smallest round-off and a tolerance precision of -5 at 0.
    m.SetPrecision(400);
    m.SetRoundOff(-1000);
    m.SetTolerancePrecision(-5);
    EXPECT_EQ(m.GetPrecision(), MMeasurement::kMaxPrecision);
    EXPECT_EQ(m.GetRoundOff(), MMeasurement::kMinRoundOff);
    EXPECT_EQ(m.GetTolerancePrecision(), 0);

    m.SetRealLifeValue(0);
    EXPECT_FALSE(m.HasRealLifeValue()) << "a real-life value of 0 is none";
    m.SetRealLifeValue(3);
    EXPECT_TRUE(m.HasRealLifeValue());
}

// Reads the children of "M" into the distance; the tags it refused.
struct DistanceElementReader : ISAXPersist {
    explicit DistanceElementReader(MMeasurementDistance& d) : distance(d) {}
    // Answers true for every tag, also for one the distance did not take. Refusals are collected
    // by name, in file order, for the test to compare.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (!distance.HandleTag(tag, reader))
            refused.push_back(tag);
        return true;
    }
    MMeasurementDistance& distance;
    std::vector<std::wstring> refused;
};

std::vector<std::wstring> ReadDistance(const std::string& file, MMeasurementDistance& into)
{
    DistanceElementReader handler(into);
    // The handler is pushed once the root element M is met, so it sees that element's children. It
    // is captured by reference and lives until the reading in this function is done.
    saxtest::Root root(L"M", [&](MSAXReader& reader) { reader.PushTagHandler(&handler); });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    return handler.refused;
}

// Returns void because ASSERT_NE needs that. A failure leaves only this helper, and the calling
// test goes on.
void DrawingWriteText(const std::string& file, const std::string& text)
{
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

TEST(MeasurementValues, AxisElementsAndTheirAbsence)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("m.xml");
    // The axis letters may come in any order, and one left out switches its axis off: "zx" clears
    // Y. The lower-case "limits" and "outside" match no known word and are refused, while a
    // precision of 77 is taken and cut to 9.
    DrawingWriteText(file, "<?xml version=\"1.0\"?>\n<M><MeasurementXYZ>zx</MeasurementXYZ><ToleranceType>limits</ToleranceType>"
                    "<Precision>77</Precision><ArrowPosition>outside</ArrowPosition></M>\n");
    PointPair pair({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(ReadDistance(file, pair.distance), (std::vector<std::wstring>{L"ToleranceType", L"ArrowPosition"}));
    EXPECT_TRUE(pair.distance.useX);
    EXPECT_FALSE(pair.distance.useY);
    EXPECT_TRUE(pair.distance.useZ);
    EXPECT_EQ(pair.distance.toleranceType, ToleranceType::No) << "words are matched exactly";
    EXPECT_EQ(pair.distance.GetPrecision(), 9);
    EXPECT_FALSE(pair.distance.AreArrowsOutside());

    // No axis: no element, and reading back keeps what the constructor gave.
    PointPair none({0, 0, 0}, {1, 0, 0}, false, false, false);
    none.distance.SetExtensionVectors({1, 2, 3}, {4, 5, 6});
    ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
        w.WriteStartTag(L"M");
        // One end is registered before the distance is written and the other only afterwards;
        // reading the file back must still refuse no element.
        w.RegisterReference(&none.from);
        none.distance.Write(w);
        w.RegisterReference(&none.to);
        return w.WriteEndTag(L"M");
    }));
    EXPECT_EQ(saxtest::ReadText(file).find("MeasurementXYZ"), std::string::npos) << saxtest::ReadText(file);
    // Starts with all three axes on, so a missing axis element must leave them on. The extension
    // vector checked at the end shows that the other elements were read all the same.
    PointPair back({0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(ReadDistance(file, back.distance).empty());
    EXPECT_TRUE(back.distance.useX && back.distance.useY && back.distance.useZ);
    EXPECT_EQ(back.distance.GetExtensionVectorTo(), MPoint(4, 5, 6));
}

TEST(MeasurementLabels, ToleranceLayouts)
{
    DrawingDC rec;
    // Symmetric: the value, then "± 0.05"; the box is 15 pixels wider than both texts.
    PointPair pair({0, 100, 0}, {200, 100, 0});
    pair.distance.toleranceType = ToleranceType::Symmetric;
    pair.distance.upperTolerance = 0.05;
    EXPECT_EQ(pair.distance.GetUpperToleranceText(), L"\u00B1 0.05");
    const LabelSize size = pair.distance.MeasureLabel(&kDrawingPixels);
    // The expected widths are taken separately, with the label's own font on a memory context, so
    // the label's arithmetic is not checked against itself.
    const HDC measure = CreateCompatibleDC(nullptr);
    LOGFONTW lf = pair.distance.LabelFont().GetLogFont();
    const HFONT font = CreateFontIndirectW(&lf);
    const HGDIOBJ old = SelectObject(measure, font);
    SIZE value{}, upper{};
    // The counts are text lengths: "200.00" and the tolerance text have 6 characters each, the
    // longer line below 15.
    GetTextExtentPoint32W(measure, L"200.00", 6, &value);
    GetTextExtentPoint32W(measure, L"\u00B1 0.05", 6, &upper);
    // The former font goes back before the new one is deleted, since a font must not be deleted
    // while selected into a context.
    SelectObject(measure, old);
    DeleteObject(font);
    // Measured after the former font is back, as is the single line below, so both use the same
    // font and can be compared.
    const SIZE lines = MMeasurement::MeasureTextBlock(L"200.00\n\u00B1 0.05 and more", measure);
    SIZE wide{};
    GetTextExtentPoint32W(measure, L"\u00B1 0.05 and more", 15, &wide);
    EXPECT_EQ(lines.cx, wide.cx) << "the wider line";
    EXPECT_EQ(lines.cy, 2 * wide.cy) << "both heights";
    DeleteDC(measure);
    EXPECT_EQ(size.width, value.cx + upper.cx + 15);

    pair.distance.DrawBoxedLabelDC(rec.dc, {0, 100, 0}, {200, 100, 0}, kDrawingPixels);
    std::vector<std::wstring> texts;
    for (const auto& r : hvn::win::RecordedPrimitives(rec.dc))
        if (!r.text.empty())
            texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"200.00", L"\u00B1 0.05"}));
    const auto boxes = DrawingRecorded(rec.dc, "Rectangle");
    ASSERT_EQ(boxes.size(), 1u);
    // The box reaches half the width to either side of its centre, so an odd width loses a pixel:
    // 101 gives 2 * 50 = 100.
    EXPECT_EQ(boxes[0].points[1].x - boxes[0].points[0].x, 2 * (size.width / 2));

    // Limits: both limits, no value text.
    PointPair limits({0, 0, 0}, {10.004, 0, 0});
    limits.distance.toleranceType = ToleranceType::Limits;
    limits.distance.upperTolerance = 0.1;
    limits.distance.lowerTolerance = 0.2;
    // The limits follow the tolerance precision, not that of the value: 10.004 + 0.1 shows as
    // 10.104 and 10.004 - 0.2 as 9.804, where two decimals would lose the 4.
    limits.distance.SetTolerancePrecision(3);
    EXPECT_EQ(limits.distance.GetUpperToleranceText(), L"10.104");
    EXPECT_EQ(limits.distance.GetLowerToleranceText(), L"9.804");
    RecordingOverlay overlay;
    // Draws the upper limit before the lower, and the comparison below depends on that order.
    limits.distance.DrawBoxedLabel2D(overlay, {0, 50, 0}, {100, 50, 0}, true, kDrawingPixels);
    std::vector<std::wstring> drawn;
    for (const auto& c : overlay.Of("DrawText"))
        drawn.push_back(c.text);
    EXPECT_EQ(drawn, (std::vector<std::wstring>{L"10.104", L"9.804"}));
}

TEST(MeasurementLabels, AScaledFontWithoutHeightDrawsNothing)
{
    // A view zoomed so far out that the label's millimetres shrink below a point.
    const RPCoordinateSystem far(drawingtest::ScaledView(1e-7));
    // At a scale of 1e-7 the length of 1e8 is still 10 pixels, so the line has room and it is only
    // the font that shrinks away.
    PointPair pair({0, 0, 0}, {1e8, 0, 0});
    pair.parameters.aligned = true;
    pair.parameters.scaled = true;
    DrawingDC rec;
    // Returns 0 when no font height is left, and no text reaches the context. The same context can
    // therefore be used again below without clearing it.
    EXPECT_EQ(pair.distance.DrawLabelDC(rec.dc, {0, 0, 0}, {10, 0, 0}, far), 0);
    EXPECT_TRUE(DrawingRecorded(rec.dc, "TextOut").empty());
    RecordingOverlay overlay;
    pair.distance.DrawLabel2D(overlay, {0, 0, 0}, {10, 0, 0}, far);
    EXPECT_TRUE(overlay.Of("DrawText").empty());
    // The same label unscaled is drawn.
    pair.parameters.scaled = false;
    pair.distance.DrawLabelDC(rec.dc, {0, 0, 0}, {10, 0, 0}, kDrawingPixels);
    EXPECT_FALSE(DrawingRecorded(rec.dc, "TextOut").empty());
}

TEST(MeasurementHandles, TheLowerNumberedGripWins)
{
    // The two ends are 2 pixels apart, so a point midway is within reach of both.
    PointPair pair({10, 10, 0}, {12, 10, 0});
    struct Case {
        MPoint at;
        int32_t state;
    };
    // At (11, 10) both ends are in reach and state 0 wins over 1. At x = 14.5 the first end is 4.5
    // away and the second 2.5, and only the second answers. Far from everything the state is
    // kNoHandle, not the last one found.
    const Case cases[] = {{{11, 10, 0}, 0}, {{14.5, 10, 0}, 1}, {{40, 40, 0}, MAnnotation::kNoHandle}};
    for (const Case& c : cases) {
        MPoint position;
        pair.distance.UpdateHotState(position, c.at, kDrawingPixels);
        EXPECT_EQ(pair.distance.GetHandleState(), c.state) << c.at.x;
    }
}

TEST(MeasurementHandles, LabelHitsInBothStyles)
{
    PointPair pair({0, 100, 0}, {200, 100, 0});
    const LabelSize size = pair.distance.MeasureLabel(&kDrawingPixels);
    // Makes sure the label is wide enough for the offsets of one and three pixels around its edge
    // to mean something.
    ASSERT_GT(size.width, 10);
    const double half = size.width / 2;
    struct Case {
        bool aligned;
        MPoint at;
        bool hit;
    };
    // The label is centred on (100, 100), so its side edge lies at half the width. With a
    // tolerance of 2, one pixel beyond still hits and three miss; a full label height below the
    // centre misses as well.
    const Case cases[] = {
        {false, {100, 100, 0}, true},
        {false, {100 + half + 1, 100, 0}, true}, // within the tolerance of 2
        {false, {100 + half + 3, 100, 0}, false},
        {false, {100, 100.0 + size.height, 0}, false},
        {true, {100 + half - 1, 100, 0}, true},
        {true, {100 + half + 3, 100, 0}, false},
    };
    for (const Case& c : cases) {
        pair.parameters.aligned = c.aligned;
        EXPECT_EQ(pair.distance.HitTestLabel(c.at, kDrawingPixels, 2), c.hit) << c.aligned << " " << c.at.x;
    }
}

TEST(MeasurementArrows, OutsideArrowsAndStyles)
{
    // Outside: a tail twice the arrow length beyond each end, the tip on the end pointing in.
    {
        // Each end's lines come as a tail followed by two sides, so indices 0 to 2 belong to the
        // first end and 3 to 5 to the second. With an arrow length of 10 the tails reach -20 and
        // 120, and the arrow bases lie at -10 and 110.
        PointPair pair({0, 50, 0}, {100, 50, 0});
        pair.parameters.style = 0;
        pair.distance.SetArrowsOutside(true);
        DrawingDC rec;
        pair.distance.DrawArrowsDC(rec.dc, {0, 50, 0}, {100, 50, 0}, kDrawingPixels);
        const auto lines = DrawingRecorded(rec.dc, "LineTo");
        ASSERT_EQ(lines.size(), 6u) << "a tail and two sides per end";
        EXPECT_EQ(lines[0].points[0].x, 0);
        EXPECT_EQ(lines[0].points[1].x, -20);
        EXPECT_EQ(lines[1].points[0].x, -10) << "the base lies outside";
        EXPECT_EQ(lines[1].points[1].x, 0) << "the tip is the end";
        EXPECT_EQ(lines[3].points[1].x, 120);
        EXPECT_EQ(lines[4].points[0].x, 110);
    }
    struct Case {
        int32_t style;
        size_t polygonsDC, polylines2D, triangles2D;
        COLORREF brush;
    };
    // Style 1 gives filled heads, two polygons on the context and two triangles on the overlay.
    // Style 2 gives outlines, polygons there but polylines here, and style 3 draws no arrows at
    // all. None of the three uses single lines.
    const Case cases[] = {{1, 2, 0, 2, 0}, {2, 2, 2, 0, CLR_INVALID}, {3, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        PointPair pair({0, 50, 0}, {100, 50, 0});
        pair.parameters.style = c.style;
        DrawingDC rec;
        pair.distance.DrawArrowsDC(rec.dc, {0, 50, 0}, {100, 50, 0}, kDrawingPixels);
        const auto polygons = DrawingRecorded(rec.dc, "Polygon");
        EXPECT_EQ(polygons.size(), c.polygonsDC) << c.style;
        if (c.style == 2 && !polygons.empty())
            EXPECT_EQ(polygons[0].brush, CLR_INVALID) << "the closed outline, nothing filled";
        EXPECT_TRUE(DrawingRecorded(rec.dc, "LineTo").empty()) << c.style;
        RecordingOverlay overlay;
        pair.distance.DrawArrows2D(overlay, {0, 50, 0}, {100, 50, 0}, kDrawingPixels);
        const auto polylines = overlay.Of("Polyline");
        EXPECT_EQ(polylines.size(), c.polylines2D) << c.style;
        for (const auto& p : polylines)
            EXPECT_EQ(p.points.size(), 3u) << "two sides through the three corners";
        EXPECT_EQ(overlay.Of("Triangle").size(), c.triangles2D) << c.style;
        EXPECT_TRUE(overlay.Of("Line").empty()) << c.style;
    }
}

TEST(MeasurementDistances, ComponentsAndTheirLines)
{
    struct Case {
        bool x, y, z;
        double value;
        MPoint component;
        size_t lines; // dimension and extension lines, and the component line unless C is B
    };
    // The value is the length over the counted axes times the unit of 2: 100 + 25 + 9 = 134 under
    // the root for all three, 10 * 2 = 20 for X, and 25 + 9 = 34 under the root for Y and Z. With
    // all axes the component point is the second point itself, so the fourth line drops out.
    const Case cases[] = {
        {true, true, true, std::sqrt(134.0) * 2, {10, 5, 3}, 3},
        {true, false, false, 20, {10, 5, 0}, 4},
        {false, true, true, std::sqrt(34.0) * 2, {0, 5, 3}, 4},
    };
    for (const Case& c : cases) {
        PointPair pair({0, 0, 0}, {10, 5, 3}, c.x, c.y, c.z);
        pair.parameters.unit = 2.0f;
        EXPECT_NEAR(pair.distance.GetValue(), c.value, 1e-9);
        EXPECT_EQ(pair.distance.GetComponentPoint(), c.component);
        RecordingOverlay overlay;
        pair.distance.Draw2D(overlay, kDrawingPixels, false);
        EXPECT_EQ(overlay.Of("Line").size(), c.lines) << c.x << c.y << c.z;
    }
    PointPair onlyX({0, 0, 0}, {10, 5, 3}, true, false, false);
    // An axis that is not counted expands to zero, not to the real offset of 5.
    onlyX.distance.SetLabelTemplate(L"%y|%x");
    EXPECT_EQ(onlyX.distance.BuildLabelText(), L"0.00|10.00");

    MPoint centre;
    // Starts at -1, which is no valid result, so an angle left unset would be noticed. The
    // vertical line gives 270 and the horizontal one 0, with the centre halfway between 0 and 50.
    int32_t angle = -1, w = 0, h = 0;
    onlyX.distance.PlaceLabel(centre, angle, w, h, {5, 0, 0}, {5, 50, 0}, kDrawingPixels);
    EXPECT_EQ(angle, 270);
    onlyX.distance.PlaceLabel(centre, angle, w, h, {0, 7, 0}, {50, 7, 0}, kDrawingPixels);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(centre, MPoint(25, 7, 0));
}

TEST(MeasurementDistances, DraggingAOneAxisDistanceKeepsItParallelToTheAxis)
{
    PointPair pair({0, 0, 0}, {10, 5, 3}, true, false, false);
    MPoint from, to;
    pair.distance.ComputeDefaultExtensionVectors(from, to, nullptr, nullptr);
    // The first line end is at y = 0 + 1 and the second, whose vector is (0, -4, 0), at 5 - 4 = 1.
    // Both ends share one height, which makes the dimension line parallel to X.
    EXPECT_EQ(from, MPoint(0, 1, 0));
    EXPECT_EQ(to, from + MPoint(0, -5, 0));
    // State 2 is a grip, not an end, so the drag moves the dimension line and leaves the measured
    // points alone.
    pair.distance.SetHandleState(2);
    pair.distance.DragLabel(4, 30, kDrawingPixels, nullptr);
    const MPoint first = pair.distance.GetExtensionEndFrom(), second = pair.distance.GetExtensionEndTo();
    EXPECT_NEAR(first.y, second.y, 1e-9);
    EXPECT_NEAR(first.z, second.z, 1e-9);
    EXPECT_NEAR(first.y, 30, 1e-9) << "the line passes through the mouse";
    // The mouse's x of 4 has no effect on the span: the ends stay 10 apart, the measured X
    // difference.
    EXPECT_NEAR(second.x - first.x, 10, 1e-9);
}

TEST(MeasurementDistances, TurningFollowsTheNewMeasuredDirection)
{
    PointPair pair({0, 0, 0}, {10, 0, 0});
    pair.distance.SetExtensionVectors({0, 2, 0}, {0, 2, 0});
    pair.distance.SetHandleState(1);
    // The measured direction goes from +X to +Y, a quarter turn about Z, which carries the
    // extension vector (0, 2, 0) to (-2, 0, 0). The handle state of 1 makes the new point take the
    // second end.
    RPMeasurementPoint moved(MPoint(0, 10, 0));
    pair.distance.PrepareFeatureReplacement(&moved);
    const MPoint eF = pair.distance.GetExtensionVectorFrom();
    EXPECT_NEAR(eF.x, -2, 1e-9) << "turned by the quarter turn the measured line made";
    EXPECT_NEAR(eF.y, 0, 1e-9);
}

TEST(MeasurementDistances, KindsMeasureTheirFeatures)
{
    TestParameters p;
    // Multiplies each value below: lines one apart measure 3, lines five apart 15.
    p.unit = 3.0f;
    auto line = [](MPoint a, MPoint b) { return RPMeasurementLine(MMLine(a, b)); };
    auto plane = [](MPoint q, MPoint n) {
        MMPlane made;
        made.point = q;
        made.normal = n;
        return RPMeasurementPlane(made);
    };
    // Points.
    RPMeasurementPoint a(MPoint(1, 2, 3)), same(MPoint(1, 2, 3));
    // Two features at the same place leave no direction to measure along.
    EXPECT_FALSE(MMeasurementDistancePointToPoint(&a, &same, &p, true, true, true).IsMeasurable());
    // Lines: crossing, one apart along their perpendicular, parallel five apart.
    RPMeasurementLine l1 = line({0, 0, 0}, {10, 0, 0}), crossing = line({5, -5, 0}, {5, 5, 0});
    RPMeasurementLine skew = line({5, -5, 1}, {5, 5, 1}), parallel = line({2, 5, 0}, {12, 5, 0});
    EXPECT_FALSE(MMeasurementDistanceLineToLine(&l1, &crossing, &p, true, true, true).IsMeasurable());
    MMeasurementDistanceLineToLine apart(&l1, &skew, &p, true, true, true);
    EXPECT_TRUE(apart.IsMeasurable());
    EXPECT_NEAR(apart.GetValue(), 3.0, 1e-9);
    EXPECT_EQ(apart.GetPointFrom(), MPoint(5, 0, 0));
    EXPECT_EQ(apart.GetPointTo(), MPoint(5, 0, 1));
    // Parallel lines have no single nearest pair, so the first line's start is used with its foot
    // on the second. That foot is at x = 0, before the second segment begins at x = 2.
    MMeasurementDistanceLineToLine side(&l1, &parallel, &p, true, true, true);
    EXPECT_TRUE(side.IsMeasurable());
    EXPECT_EQ(side.GetPointFrom(), MPoint(0, 0, 0));
    EXPECT_NEAR(side.GetPointTo().x, 0, 1e-12) << "the foot on the extended line";
    EXPECT_EQ(side.GetPointTo().y, 5);
    EXPECT_NEAR(side.GetValue(), 15.0, 1e-9);
    // Line and plane: parallel measurable, tilted not.
    RPMeasurementPlane floor = plane({0, 0, -4}, {0, 0, 1}), ceiling = plane({7, 7, 6}, {0, 0, -1});
    // Rises by 1 over its length of 10 and so meets the plane when extended; there is no one
    // distance between them.
    RPMeasurementLine tilted = line({0, 0, 0}, {10, 0, 1});
    EXPECT_TRUE(MMeasurementDistanceLineToPlane(&l1, &floor, &p, true, true, true).IsMeasurable());
    EXPECT_FALSE(MMeasurementDistanceLineToPlane(&tilted, &floor, &p, true, true, true).IsMeasurable());
    // Measured from the floor's point (0, 0, -4) straight up to z = 6, so the end is (0, 0, 6) and
    // not the ceiling's own point (7, 7, 6).
    MMeasurementDistancePlaneToPlane facing(&floor, &ceiling, &p, true, true, true);
    EXPECT_TRUE(facing.IsMeasurable()) << "opposite normals";
    EXPECT_EQ(facing.GetPointTo(), MPoint(0, 0, 6));
    MMeasurementDistancePointToPlane foot(&a, &ceiling, &p, true, true, true);
    EXPECT_EQ(foot.GetPointTo(), MPoint(1, 2, 6));

    // Copies keep both extension vectors and own their feature clones.
    apart.SetExtensionVectors({1, 0, 0}, {0, 1, 0});
    std::unique_ptr<MAnnotation> copy(apart.Clone());
    auto* distance = dynamic_cast<MMeasurementDistanceLineToLine*>(copy.get());
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->GetExtensionVectorFrom(), MPoint(1, 0, 0));
    EXPECT_EQ(distance->GetExtensionVectorTo(), MPoint(0, 1, 0));
    // The clone works on feature objects of its own, while the equal value below shows that they
    // still describe the same two lines.
    EXPECT_NE(distance->GetStubFrom(), apart.GetStubFrom());
    EXPECT_NEAR(distance->GetValue(), apart.GetValue(), 1e-12);
}

TEST(MeasurementDistances, APickedFeatureUpdatesTheOverruledValueUntilOverruled)
{
    PointPair pair({0, 0, 0}, {10, 0, 0});
    // Offered in turn for the second end, at distances 20 and 4 from the fixed first point.
    RPMeasurementPoint further(MPoint(20, 0, 0)), nearer(MPoint(4, 0, 0));
    pair.distance.SetHandleState(1);
    // AcceptStub returns 0 when the feature is taken and the overruled value follows, 1 when it is
    // taken but a typed value stays, and 2 when nothing is taken. The measured value follows in
    // the first two cases, so it is 4 beside the kept 7.
    EXPECT_EQ(pair.distance.AcceptStub(&further), 0);
    EXPECT_EQ(pair.distance.overruledValue, 20) << "follows the measured value";
    pair.distance.overruled = true;
    pair.distance.overruledValue = 7;
    EXPECT_EQ(pair.distance.AcceptStub(&nearer), 1);
    EXPECT_EQ(pair.distance.overruledValue, 7) << "kept once overruled";
    EXPECT_EQ(pair.distance.GetValue(), 4);
    pair.distance.SetHandleState(2);
    EXPECT_EQ(pair.distance.AcceptStub(&further), 2) << "a grip state takes no feature";
    EXPECT_EQ(pair.distance.GetValue(), 4);
}

TEST(MeasurementDistances, FeatureAssignmentWithoutAHandleGoesByType)
{
    TestParameters p;
    RPMeasurementPoint point(MPoint(1, 1, 1));
    RPMeasurementLine line(MMLine({0, 0, 0}, {1, 0, 0}));
    // Both ends are empty and no handle state is set, so nothing but the feature's type tells
    // where it belongs.
    MMeasurementDistancePointToLine d(nullptr, nullptr, &p, true, true, true);
    // The line comes first and still has to land in the second place. The cast goes across from
    // the feature interface to the stub interface, the one the distance stores, so the pointers
    // compared below are of the same kind.
    d.AcceptStub(dynamic_cast<IMeasurementStub*>(static_cast<IMeasurementFeature*>(&line)));
    d.AcceptStub(dynamic_cast<IMeasurementStub*>(static_cast<IMeasurementFeature*>(&point)));
    EXPECT_EQ(d.GetStubFrom(), dynamic_cast<IMeasurementStub*>(static_cast<IMeasurementFeature*>(&point)));
    EXPECT_EQ(d.GetStubTo(), dynamic_cast<IMeasurementStub*>(static_cast<IMeasurementFeature*>(&line)));
}

} // namespace
