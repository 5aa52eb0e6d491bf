/*
 * Checks text annotations at three levels: layout and drawing, the fields in XML, and whole items
 * copied or sent through a project file. The drawing tests place a text on an anchor, draw it into
 * a recording overlay or device context, and compare the recorded calls or the computed corners
 * with numbers worked out by hand. The file tests write with the real writers, read into fresh
 * objects through small tag handlers, and then check values as well as which point object the text
 * refers to. An anchor has to outlive its text, since the text holds a pointer to it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "measure/drawing/AnnotationText.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/persist/MeasurementSax.h"
#include "measure/tests/DrawingTestSupport.h"
#include "model/scene/ModelSax.h"
#include "model/scene/items/MeasureInfo.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/win/gdi/Gdi.h"

namespace {

using namespace Measure;
using drawingtest::RecordingOverlay;
using drawingtest::TestParameters;

// At scale 1 world units and pixels coincide, so the expected numbers below serve as both. The y
// axis runs downward on the screen.
const RPCoordinateSystem kTextPixels(drawingtest::ScaledView(1.0));

// A text whose box centre lies on its anchor at (100, 200), the box 80 by 40 when fixed.
struct TextOnAnchor {
    // With false the width and height stay unset, and the box is measured from the text instead.
    explicit TextOnAnchor(bool fixedBox = true)
    {
        text.SetLabelTemplate(L"note");
        // A text with a picked handle may draw nothing, as with handle 0 below, so the state is
        // set to none before any drawing.
        text.SetHandleState(MAnnotation::kNoHandle);
        if (fixedBox) {
            text.SetWidth(80);
            text.SetHeight(40);
        }
    }
    // The parameters and the anchor are declared before the text, which takes their addresses:
    // they are built before it and destroyed after it.
    TestParameters parameters;
    RPMeasurementPoint anchor{MPoint(100, 200, 0)};
    MAnnotationText text{&parameters, &anchor};
};

// The tolerance matches the expected corners, which are written to three decimals.
void ExpectNear(const MPoint& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-3) << what;
    EXPECT_NEAR(p.y, y, 1e-3) << what;
}

TEST(AnnotationText, ANewTextDrawsALeaderWithArrowNoBorderLeftAligned)
{
    TextOnAnchor t(false);
    EXPECT_TRUE(t.text.showConnection);
    EXPECT_TRUE(t.text.showArrow);
    EXPECT_EQ(t.text.border, AnnotationBorderType::None);
    EXPECT_EQ(t.text.alignment, TextAlignment::Left);
    EXPECT_EQ(t.text.textAngle, 0);
    EXPECT_FALSE(t.text.useFontSize);
    // Moves the box 100 pixels above the anchor. With no distance between them there would be no
    // leader to check.
    t.text.SetExtensionVector({0, -100, 0});
    RecordingOverlay overlay;
    t.text.Draw2D(overlay, kTextPixels, false);
    const auto lines = overlay.Of("Line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points[0].x, 100);
    EXPECT_EQ(lines[0].points[0].y, 200) << "the leader starts on the anchor";
    EXPECT_LT(lines[0].points[1].y, 200);
    // The arrowhead may arrive as either kind of call, so the two are counted together and must
    // come to one.
    EXPECT_EQ(overlay.Of("Polygon").size() + overlay.Of("Triangle").size(), 1u) << "the arrowhead";
    const auto texts = overlay.Of("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, L"note");
    EXPECT_EQ(texts[0].attributes.alignH, 0);
    // A border would show up as a polyline.
    EXPECT_TRUE(overlay.Of("Polyline").empty());
    // Picking the anchor draws nothing yet.
    t.text.SetHandleState(0);
    RecordingOverlay none;
    t.text.Draw2D(none, kTextPixels, false);
    EXPECT_TRUE(none.calls.empty());
}

// The label's grip is where the text is drawn: beside its anchor, or on the screen point
// that holds it.
TEST(AnnotationText, TheLabelGripLiesOnTheText)
{
    TextOnAnchor t;
    t.text.SetExtensionVector({0, -100, 0});
    RPMeasurementPoint fixed(MPoint(300, 50, 0));
    for (bool held : {false, true}) {
        t.text.SetFixedPoint(held ? &fixed : nullptr);
        MPoint grip;
        // Handle 2 is the grip of the label; handle 0, used in the test above, is the anchor.
        ASSERT_TRUE(t.text.GetHandlePosition(2, grip, &kTextPixels));
        const MPoint shown = t.text.GetTextPosition(kTextPixels);
        ExpectNear(grip, shown.x, shown.y, held ? "held" : "on its anchor");
    }
    // The last pass of the loop left the text held, so its position is now the fixed point and the
    // extension vector no longer counts.
    ExpectNear(t.text.GetTextPosition(kTextPixels), 300, 50, "the held text");
}

TEST(AnnotationText, BoxSizesFixedMeasuredAndEmpty)
{
    TextOnAnchor t(false);
    int32_t w = 0, h = 0;
    t.text.SetLabelTemplate(L"");
    t.text.GetBoxSize(w, h, &kTextPixels);
    EXPECT_EQ(w, 12) << "an empty text keeps a box";
    // The height is 5 pixels plus one line height per line. The line height depends on the font,
    // so it is derived here from one empty line and reused for the two-line case.
    const int32_t lineHeight = h - 5;
    EXPECT_GT(lineHeight, 0);
    RecordingOverlay overlay;
    t.text.Draw2D(overlay, kTextPixels, false);
    ASSERT_EQ(overlay.Of("DrawText").size(), 1u);
    // An empty text is drawn as one blank, so there is still exactly one text call.
    EXPECT_EQ(overlay.Of("DrawText")[0].text, L" ");

    t.text.SetLabelTemplate(L"a\r\nb");
    t.text.GetBoxSize(w, h, &kTextPixels);
    EXPECT_EQ(h, 5 + 2 * lineHeight);
    // The two sizes are independent: a width above zero is taken as it is, while a height of 0
    // means that it is measured.
    t.text.SetWidth(200);
    t.text.SetHeight(0);
    t.text.GetBoxSize(w, h, &kTextPixels);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 5 + 2 * lineHeight) << "the height is still measured";
    // Sizes beyond a screen are kept to one.
    t.text.SetWidth(1 << 30);
    EXPECT_EQ(t.text.GetWidth(), MAnnotationText::kMaxBoxSize);
}

TEST(AnnotationText, TwoLinesDrawTheLastLowest)
{
    TextOnAnchor t(false);
    t.text.SetLabelTemplate(L"a\r\nb");
    // A carriage return with a line feed is one break, a trailing break opens an empty last line,
    // and an empty text still gives one line, so the result is not empty in any of these cases.
    EXPECT_EQ(MAnnotationText::SplitLines(L"a\r\nb"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(MAnnotationText::SplitLines(L"x\n\n"), (std::vector<std::wstring>{L"x", L"", L""}));
    EXPECT_EQ(MAnnotationText::SplitLines(L""), std::vector<std::wstring>{L""});
    RecordingOverlay overlay;
    t.text.Draw2D(overlay, kTextPixels, false);
    const auto texts = overlay.Of("DrawText");
    ASSERT_EQ(texts.size(), 2u);
    // The lines are issued from the bottom up, so the last line comes first and has the larger y.
    EXPECT_EQ(texts[0].text, L"b");
    EXPECT_EQ(texts[1].text, L"a");
    EXPECT_GT(texts[0].points[0].y, texts[1].points[0].y);
    // The device context path is separate from the overlay path and must keep the same order of
    // lines.
    HDC dc = hvn::win::CreateRecordingDC(400, 400);
    t.text.DrawDC(dc, kTextPixels, false);
    std::vector<hvn::win::DrawRecord> outs;
    for (const auto& r : hvn::win::RecordedPrimitives(dc))
        if (r.op == "TextOut")
            outs.push_back(r);
    // Deleted before the assertions, because a failing ASSERT leaves the test at once and would
    // leak the context.
    DeleteDC(dc);
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0].text, L"b");
    EXPECT_EQ(outs[1].text, L"a");
}

TEST(AnnotationText, BorderShapesAroundTheBox)
{
    struct Case {
        AnnotationBorderType border;
        std::vector<std::pair<double, double>> points;
    };
    // The box spans 60 to 140 by 180 to 220, and the larger shapes are sized to go around its
    // corners. The diamond reaches 40 + 20 = 60 from the centre each way. The triangle is
    // equilateral on the bottom edge and sticks out 40 / sqrt(3) = 23.094 on either side, hence
    // 36.906 and 163.094. The five-sided flag has its tip half the box height, 20, beyond the
    // right edge. Corners are compared by index, so their order counts too.
    const Case cases[] = {
        {AnnotationBorderType::Box, {{60, 180}, {60, 220}, {140, 220}, {140, 180}}},
        {AnnotationBorderType::Underline, {{60, 220}, {140, 220}}},
        {AnnotationBorderType::Triangle, {{36.906, 220}, {100, 110.718}, {163.094, 220}}},
        {AnnotationBorderType::Diamond, {{40, 200}, {100, 140}, {160, 200}, {100, 260}}},
        {AnnotationBorderType::Pentagon,
         {{49.485, 187.639}, {100, 150.938}, {150.515, 187.639}, {131.220, 247.023}, {68.780, 247.023}}},
        {AnnotationBorderType::Hexagon,
         {{48.453, 200}, {74.226, 155.359}, {125.774, 155.359}, {151.547, 200}, {125.774, 244.641}, {74.226, 244.641}}},
        {AnnotationBorderType::Flag3Sided, {{60, 266.188}, {60, 133.812}, {174.641, 200}}},
        {AnnotationBorderType::Flag5Sided, {{60, 220}, {60, 180}, {140, 180}, {160, 200}, {140, 220}}},
    };
    for (const Case& c : cases) {
        TextOnAnchor t;
        t.text.border = c.border;
        const std::vector<MPoint> polygon = t.text.LayoutBorder(kTextPixels);
        // The counts must agree before the loop indexes both lists.
        ASSERT_EQ(polygon.size(), c.points.size()) << BorderTypeName(c.border);
        for (size_t i = 0; i < polygon.size(); ++i)
            ExpectNear(polygon[i], c.points[i].first, c.points[i].second, "corner");
    }
    TextOnAnchor circle;
    circle.text.border = AnnotationBorderType::Circle;
    const std::vector<MPoint> ring = circle.text.LayoutBorder(kTextPixels);
    // The ring repeats its first point at the end, so nine points mean at least eight segments.
    ASSERT_GE(ring.size(), 9u);
    ExpectNear(ring.front(), 60, 220, "the circle starts on the bottom-left corner");
    ExpectNear(ring.back(), 60, 220, "and ends there");
    // The radius is half the box diagonal, hypot(40, 20) or about 44.72, so the circle passes
    // through all four box corners.
    for (const MPoint& p : ring)
        EXPECT_NEAR(std::hypot(p.x - 100, p.y - 200), std::hypot(40, 20), 1e-6);
}

TEST(AnnotationText, TheLeaderMeetsTheNearestCornerOrEdgeMiddle)
{
    TextOnAnchor t;
    // The box centre 100 pixels right of and 100 below the anchor.
    t.text.SetExtensionVector({100, 100, 0});
    ExpectNear(t.text.GetAttachPoint(kTextPixels), 160, 280, "the top-left corner");
    t.text.border = AnnotationBorderType::Box;
    // The corner (160, 280) is still closer to the anchor, 100 pixels against about 117, so with a
    // box border the leader goes to edge middles and not to corners.
    ExpectNear(t.text.GetAttachPoint(kTextPixels), 160, 300, "the middle of the left edge");
    // Near connections hidden: a box 20 pixels away has no leader.
    TextOnAnchor near;
    // The box is made 2 by 2 so that it does not reach the anchor 20 pixels away. The leader is
    // therefore missing because of the option and not because the anchor lies inside the box, and
    // the arrowhead must go with it.
    near.text.SetWidth(2);
    near.text.SetHeight(2);
    near.text.hideNearConnection = true;
    near.text.SetExtensionVector({20, 0, 0});
    RecordingOverlay overlay;
    near.text.Draw2D(overlay, kTextPixels, false);
    EXPECT_TRUE(overlay.Of("Line").empty());
    EXPECT_TRUE(overlay.Of("Polygon").empty() && overlay.Of("Triangle").empty());
    // Without an arrow the leader ends in a dot.
    TextOnAnchor dot;
    dot.text.showArrow = false;
    // The distance of 100 leaves room for a leader, which the dot needs.
    dot.text.SetExtensionVector({100, 0, 0});
    RecordingOverlay dotted;
    dot.text.Draw2D(dotted, kTextPixels, false);
    EXPECT_EQ(dotted.Of("Ellipse").size(), 1u);
}

TEST(AnnotationText, AQuarterTurnTurnsTextBorderAndHitTest)
{
    TextOnAnchor t;
    t.text.border = AnnotationBorderType::Box;
    // Before the turn the box reaches x = 140 but only y = 220, so (135, 200) is inside and (100,
    // 235) is outside.
    EXPECT_TRUE(t.text.HitTestLabel({135, 200, 0}, kTextPixels, 0));
    EXPECT_FALSE(t.text.HitTestLabel({100, 235, 0}, kTextPixels, 0));
    // After the turn the box spans 80 to 120 by 160 to 240, so the two probe points change places.
    t.text.textAngle = 90;
    const std::vector<MPoint> box = t.text.LayoutBorder(kTextPixels);
    // The top-left corner (60, 180) turns a quarter counter-clockwise about (100, 200).
    ExpectNear(box[0], 80, 240, "turned corner");
    EXPECT_FALSE(t.text.HitTestLabel({135, 200, 0}, kTextPixels, 0));
    EXPECT_TRUE(t.text.HitTestLabel({100, 235, 0}, kTextPixels, 0));
    MPoint left, up;
    // The up direction starts as (0, -1) on the screen and turns with the text to (-1, 0),
    // pointing left.
    t.text.GetDirections(left, up);
    EXPECT_NEAR(up.x, -1, 1e-9);
    EXPECT_NEAR(up.y, 0, 1e-9);
}

TEST(AnnotationText, NamesRoundTripAndUnknownOnesKeepTheValue)
{
    // Flag5Sided and Right have to stay the last enumerators, or these loops miss the new ones.
    // For value 0 the start value already equals the expected one, so there only the returned true
    // shows that the name was found.
    for (int i = 0; i <= int(AnnotationBorderType::Flag5Sided); ++i) {
        AnnotationBorderType back = AnnotationBorderType::None;
        EXPECT_TRUE(BorderTypeOfName(BorderTypeName(AnnotationBorderType(i)), back));
        EXPECT_EQ(int(back), i);
    }
    for (int i = 0; i <= int(TextAlignment::Right); ++i) {
        TextAlignment back = TextAlignment::Left;
        EXPECT_TRUE(TextAlignmentOfName(TextAlignmentName(TextAlignment(i)), back));
        EXPECT_EQ(int(back), i);
    }
    AnnotationBorderType kept = AnnotationBorderType::Hexagon;
    // A name that is not known returns false and leaves the output untouched, which lets a reader
    // keep its current value.
    EXPECT_FALSE(BorderTypeOfName(L"Star", kept));
    EXPECT_EQ(kept, AnnotationBorderType::Hexagon);
}

// Reads the children of "T" into the text.
struct TextElementReader : ISAXPersist {
    explicit TextElementReader(MAnnotationText& t) : text(t) {}
    // Answers true even for a tag the text refuses, and notes the tag, so that reading goes on and
    // the test can list the refusals afterwards.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (!text.HandleTag(tag, reader))
            refused.push_back(tag);
        return true;
    }
    MAnnotationText& text;
    std::vector<std::wstring> refused;
};

TEST(AnnotationText, FieldsRoundTripThroughAFile)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("t.xml");
    TextOnAnchor t;
    t.text.alignment = TextAlignment::Right;
    t.text.border = AnnotationBorderType::Flag3Sided;
    t.text.SetExtensionVector({1, 2, 3});
    t.text.showConnection = false;
    t.text.showArrow = false;
    t.text.textAngle = 45;
    t.text.useFontSize = true;
    t.text.SetFontSize(18.0f);
    t.text.textColor = 0x00123456;
    ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
        w.WriteStartTag(L"T");
        // The text refers to its anchor by reference, so the anchor is made known to the writer
        // before the text is written.
        w.RegisterReference(&t.anchor);
        t.text.Write(w);
        // These two come after the regular fields and so are read last: "Star" must leave
        // Flag3Sided in place, while the huge font size replaces 18 and is cut to the maximum.
        w.WriteValue(L"AnnotationBorderType", std::wstring(L"Star"));
        w.WriteValue(L"FontSize", std::wstring(L"1e30"));
        return w.WriteEndTag(L"T");
    }));
    TestParameters p;
    // Starts from defaults with no anchor, so each value checked below has to come from the file.
    MAnnotationText back(&p, nullptr);
    TextElementReader handler(back);
    saxtest::Root root(L"T", [&](MSAXReader& reader) { reader.PushTagHandler(&handler); });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    EXPECT_EQ(handler.refused, std::vector<std::wstring>{L"AnnotationBorderType"}) << "the unknown name only";
    EXPECT_EQ(back.alignment, TextAlignment::Right);
    EXPECT_EQ(back.border, AnnotationBorderType::Flag3Sided);
    EXPECT_EQ(back.GetExtensionVector(), MPoint(1, 2, 3));
    EXPECT_FALSE(back.showConnection);
    EXPECT_FALSE(back.showArrow);
    EXPECT_EQ(back.textAngle, 45);
    EXPECT_TRUE(back.useFontSize);
    EXPECT_EQ(back.GetFontSize(), MAnnotationText::kMaxFontSize) << "a huge size is kept to one that prints";
    EXPECT_EQ(back.textColor, 0x00123456u);
    EXPECT_EQ(back.GetWidth(), 80);
    EXPECT_EQ(back.GetHeight(), 40);
    EXPECT_EQ(back.GetLabelTemplate(), L"note");
}

TEST(AnnotationText, StyleAndItemCopies)
{
    TextOnAnchor source, target;
    source.text.textAngle = 30;
    source.text.border = AnnotationBorderType::Diamond;
    // Differs from the target's 80, so a size copied along with the style would show.
    source.text.SetWidth(300);
    RPMeasurementPoint fixed(MPoint(5, 6, 0));
    target.text.SetFixedPoint(&fixed);
    target.text.AssignStyle(source.text);
    EXPECT_EQ(target.text.textAngle, 30);
    EXPECT_EQ(target.text.border, AnnotationBorderType::Diamond);
    EXPECT_EQ(target.text.GetWidth(), 80) << "the size stays";
    // The fixed point belongs to the placement and not to the style, so the target keeps its own
    // pointer.
    EXPECT_EQ(target.text.GetFixedPoint(), &fixed);

    RPMeasurementPoint anchor(MPoint(1, 2, 3));
    RPAnnotationText item;
    // Creates the text object on the anchor first; the text and the fixed point set below are then
    // read back through it.
    item.CreateTextObject(&anchor);
    item.SetText(L"hello");
    const MPoint at(40, 50, 0);
    item.SetFixedPoint(&at);
    // Clone returns a new object that the caller owns.
    std::unique_ptr<RPMeasurement> copy(item.Clone());
    auto* text = dynamic_cast<RPAnnotationText*>(copy.get());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->GetText()->GetFixedPoint(), nullptr);
    // A shared point would tie the copy to the original: moving one text would move the other, and
    // the pointer would dangle once the owner is gone. The position must be equal, the object must
    // not.
    EXPECT_NE(text->GetText()->GetFixedPoint(), item.GetText()->GetFixedPoint()) << "a point of its own";
    EXPECT_EQ(text->GetText()->GetFixedPoint()->GetPoint(), at);
    EXPECT_NE(text->GetText()->GetLabelFont(), nullptr) << "the default font as its own";
    EXPECT_EQ(text->GetText()->GetTextPosition(kTextPixels), at) << "a fixed text stays on its screen point";
    CorvanCore::MeasureInfo info;
    text->FillMeasureInfo(info);
    EXPECT_EQ(info.kind, 16);
    EXPECT_EQ(info.text, L"hello");
    // The item's label and the measure info carry the same text.
    EXPECT_EQ(text->label, L"hello");
}

} // namespace

namespace {

// The project's two elements: the anchor feature and the text item.
struct TextFileRoot : ISAXPersist {
    // Accepts "P" itself so that its children are visited, hands the two known elements to their
    // own handlers, and refuses any other tag.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"P")
            return true;
        if (tag == L"Point3D") {
            reader.PushTagHandlerHelper(new Measure::CorvanSAXMeasurementFeature(&anchor));
            return true;
        }
        if (tag == L"AnnotationText") {
            reader.PushTagHandlerHelper(new Measure::CorvanSAXMeasurement(text.get()));
            return true;
        }
        return false;
    }
    // Declared before the text, which ends up pointing to it, so it is destroyed after the text.
    // It starts without the coordinates of the written anchor, and the tests recognise it by its
    // address.
    Measure::RPMeasurementPoint anchor;
    std::unique_ptr<Measure::RPMeasurement> text = Measure::CreateMeasurementByTypeName(L"AnnotationText");
};

TEST(AnnotationText, ATextWithItsFixedPointAndFontGoesThroughAProjectFile)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("text.xml");
    RPMeasurementPoint anchor(MPoint(1, 2, 3));
    RPAnnotationText item;
    item.CreateTextObject(&anchor);
    item.SetText(L"two\nlines");
    item.GetText()->border = AnnotationBorderType::Pentagon;
    const MPoint at(40, 50, 0);
    item.SetFixedPoint(&at);
    // Works on a copy of the shared default font, so other texts are not changed. The log font is
    // a local copy too, and the new face name counts only after SetLogFont.
    MFontMillimeters font = RPParametersAnnotations::Shared().GetDefaultFont();
    LOGFONTW lf = font.GetLogFont();
    MLogFont::SetFaceName(lf, L"Courier");
    font.SetLogFont(lf);
    item.SetOwnFont(font);
    ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
        // The project's shared coordinate system, which every item names.
        w.RegisterReference(CorvanCore::GetSharedCoordinateSystem());
        // The anchor goes before the text that refers to it.
        w.WriteStartTag(L"Point3D");
        CorvanSAXMeasurementFeature(&anchor).Write(w);
        w.WriteEndTag(L"Point3D");
        w.WriteStartTag(L"AnnotationText");
        // Kept aside so that the closing tag is still written when the item reports a failure.
        const bool ok = CorvanSAXMeasurement(&item).Write(w);
        w.WriteEndTag(L"AnnotationText");
        return ok;
    }));
    TextFileRoot root;
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    auto* back = dynamic_cast<RPAnnotationText*>(root.text.get());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetText(), nullptr);
    EXPECT_EQ(back->GetText()->GetLabelTemplate(), L"two\nlines");
    EXPECT_EQ(back->label, L"two\nlines");
    EXPECT_EQ(back->GetText()->border, AnnotationBorderType::Pentagon);
    // The reference must lead to the very anchor object read from this file, not to an equal one.
    // The cast gives both sides the same interface type for the comparison.
    EXPECT_EQ(back->GetText()->GetStubFrom(), static_cast<IMeasurementStub*>(&root.anchor));
    EXPECT_EQ(back->features[0], &root.anchor);
    ASSERT_NE(back->GetText()->GetFixedPoint(), nullptr) << "the text's own point";
    // The text has to use the point that the item owns, and not a second object at the same place.
    EXPECT_EQ(back->GetText()->GetFixedPoint(), dynamic_cast<IMeasurementPoint*>(back->GetFixedPointItem()));
    EXPECT_EQ(back->GetText()->GetFixedPoint()->GetPoint(), at);
    ASSERT_NE(back->GetText()->GetLabelFont(), nullptr);
    EXPECT_EQ(std::wstring(back->GetText()->GetLabelFont()->GetLogFont().lfFaceName), L"Courier");

    // Files written elsewhere: the point in a "Point3D" of its own (earlier builds); a
    // second point after the one the text names, which must not take the named one away; a
    // reference to another point of the file, which the text does not own.
    const std::string xml = saxtest::ReadText(file);
    std::smatch anchorId;
    // The anchor is the first "Point3D" in the file, so this finds its id. The match refers into
    // the xml string, which must stay alive and unchanged while the id is used below.
    ASSERT_TRUE(std::regex_search(xml, anchorId, std::regex("<Point3D><id>([0-9]+)</id>"))) << xml;
    // The file holds "FixedPoint" in two forms: the item's point with an id and coordinates, and
    // the text's reference, which is only a number. The first two patterns match the full form and
    // the third the number. The flag says whether the text should still have a fixed point after
    // the edit. In the second case a point at 9 9 9 would show that the wrong one won.
    const struct {
        const char* what;
        std::regex pattern;
        std::string replacement;
        bool fixed;
    } edits[] = {
        {"wrapped", std::regex("<FixedPoint>(<id>[0-9]+</id>.*?)</FixedPoint>"),
         "<FixedPoint><Point3D>$1</Point3D></FixedPoint>", true},
        {"twice", std::regex("<FixedPoint>(<id>[0-9]+</id>.*?)</FixedPoint>"),
         "<FixedPoint>$1</FixedPoint><FixedPoint><id>77</id><Point>9 9 9</Point></FixedPoint>", true},
        {"the anchor named", std::regex("<FixedPoint>[0-9]+</FixedPoint>"),
         "<FixedPoint>" + anchorId[1].str() + "</FixedPoint>", false},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::string changed = std::regex_replace(xml, edit.pattern, edit.replacement);
        // Without a match the string comes back unchanged, and the case would pass without testing
        // anything.
        ASSERT_NE(changed, xml);
        const std::string edited = dir.File("edited.xml");
        // The same file is overwritten for each edit, and the temporary stream closes it before it
        // is read.
        std::ofstream(edited, std::ios::binary | std::ios::trunc) << changed;
        // A fresh root for each edit, so no state of an earlier read can satisfy the checks.
        TextFileRoot again;
        MSAXReader rereader;
        saxtest::ReadXml(edited, again, rereader);
        auto* text = dynamic_cast<RPAnnotationText*>(again.text.get());
        ASSERT_TRUE(text && text->GetText());
        EXPECT_EQ(text->GetText()->GetStubFrom(), static_cast<IMeasurementStub*>(&again.anchor));
        // The reference now names the anchor, which is not the item's own point, so the text must
        // end up without a fixed point. It still has to keep the anchor as its start, as checked
        // just above.
        if (!edit.fixed) {
            EXPECT_EQ(text->GetText()->GetFixedPoint(), nullptr);
            continue;
        }
        ASSERT_NE(text->GetText()->GetFixedPoint(), nullptr);
        EXPECT_EQ(text->GetText()->GetFixedPoint(), dynamic_cast<IMeasurementPoint*>(text->GetFixedPointItem()));
        // The point named by the text is still at (40, 50, 0), whether it was wrapped or followed
        // by another.
        EXPECT_EQ(text->GetText()->GetFixedPoint()->GetPoint(), at);
    }
}

} // namespace
