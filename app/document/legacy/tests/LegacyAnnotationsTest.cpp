/*
 * Checks the legacy annotations through their public surface: packed screen points, hit areas,
 * painting and the stored view point. Persistence is checked by reading an element into an object
 * and writing that object back. Painting is checked by drawing into a memory bitmap and reading
 * single pixels. Preferences are set before a drawing is constructed, because the pen width is
 * expected to be in place straight after construction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/tests/LegacyTestSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

using namespace legacytest;

// One decimal number holds both coordinates as y * 65536 + x, with x unsigned and y signed. So
// -65526 is -1 * 65536 + 10, giving x 10 and y -1, and 65535 is all x and leaves y at 0.
TEST(LegacyAnnotations, ScreenPointPacksXLowAndSignedYHigh)
{
    const struct {
        const char* text;
        uint16_t x;
        int16_t y;
    } cases[] = {{"-65526", 10, -1}, {"131077", 5, 2}, {"65535", 65535, 0}};
    for (const auto& c : cases) {
        Old::RPAnnotationAttachment wrapper(POINT{0, 0}, std::wstring());
        Forwarder<Old::MAnnotation> handler(wrapper.Attachment());
        ReadInto(L"AnnotationAttachment",
                 std::string("<AnnotationAttachment><ScreenPoint>") + c.text + "</ScreenPoint></AnnotationAttachment>",
                 handler);
        EXPECT_EQ(wrapper.Attachment().x, c.x) << c.text;
        EXPECT_EQ(wrapper.Attachment().y, c.y) << c.text;
        const std::string xml = Written([&](MSAXWriter& w) { wrapper.Attachment().Write(w); });
        // Writing must give the same decimal text back, negative numbers included, so that reading
        // and saving does not shift an attachment.
        EXPECT_NE(xml.find(std::string("<ScreenPoint>") + c.text + "</ScreenPoint>"), std::string::npos) << xml;
    }
}

// The hit area includes its left and top edge and excludes the right and bottom one. From (100,
// 50) with 32 by 32 pixels it covers x 100 to 131 and y 50 to 81, so 132 and 82 miss.
TEST(LegacyAnnotations, AttachmentHitTest)
{
    Old::RPAnnotationAttachment wrapper(POINT{100, 50}, L"notes.txt");
    Old::MAnnotationAttachment& a = wrapper.Attachment();
    EXPECT_EQ(a.file, L"notes.txt");
    EXPECT_EQ(a.labelFormat, L"%l");
    // The new image is empty, so the 32 by 32 square counts.
    const struct {
        POINT p;
        bool hit;
    } cases[] = {{{100, 50}, true}, {{131, 81}, true}, {{132, 50}, false}, {{100, 82}, false}, {{99, 60}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(a.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
    // A sized image replaces the square: x now runs to 163 and y to 57. (160, 57) therefore hits,
    // while (110, 60), which the square would have covered, misses.
    a.image->width = 64;
    a.image->height = 8;
    EXPECT_TRUE(a.HitTest(POINT{160, 57}));
    EXPECT_FALSE(a.HitTest(POINT{110, 60}));
    // The offsets are added to the current position: 100 - 100 is 0 and 50 + 10 is 60.
    a.MoveBy(-100, 10);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 60);
    Old::MeasurementResult r;
    wrapper.FillResultRecord(r);
    EXPECT_EQ(r.kind, Old::MeasurementResult::Attachment);
}

TEST(LegacyAnnotations, DrawingKindsHitsAndMoves)
{
    Preferences prefs;
    // Must come before the drawings are built, as the first assertion on the pen width expects 3
    // without any further call.
    prefs.Set(Old::kMeasurements, L"brush_size", int32_t(3));
    Old::RPAnnotationDrawingFreehand single({POINT{5, 5}});
    // A single point has no segment to be near, so even the point itself is no hit.
    EXPECT_FALSE(single.Drawing().HitTest(POINT{5, 5}));
    Old::RPAnnotationDrawingFreehand line({POINT{0, 0}, POINT{100, 0}, POINT{100, 100}});
    EXPECT_EQ(line.Drawing().penWidth, 3);
    // With a pen of width 3, a distance of 2 from a segment still hits and a distance of 3 misses.
    // The point (98, 60) is 2 away from the second, vertical segment, which shows that more than
    // the first segment is tested.
    EXPECT_TRUE(line.Drawing().HitTest(POINT{50, 2}));
    EXPECT_FALSE(line.Drawing().HitTest(POINT{50, 3}));
    EXPECT_TRUE(line.Drawing().HitTest(POINT{98, 60}));
    const struct {
        Old::RPAnnotationDrawing* drawing;
        int32_t kind;
        const wchar_t* name;
    } kinds[] = {{new Old::RPAnnotationDrawingRectangle(), Old::MAnnotationDrawing::RectangleKind, L"AnnotationDrawingRectangle"},
                 {new Old::RPAnnotationDrawingEllipse(), Old::MAnnotationDrawing::EllipseKind, L"AnnotationDrawingEllipse"},
                 {new Old::RPAnnotationDrawingFreehand(), Old::MAnnotationDrawing::FreehandKind, L"AnnotationDrawingFreehand"}};
    for (const auto& k : kinds) {
        EXPECT_EQ(k.drawing->Drawing().GetKind(), k.kind);
        EXPECT_EQ(std::wstring(k.drawing->GetTypeName()), k.name);
        // The clone is owned and destroyed apart from its source, which is deleted by hand below.
        // Checking the type name through the base class shows that the clone keeps the concrete
        // kind.
        std::unique_ptr<Old::RPMeasurement> clone(k.drawing->Clone());
        EXPECT_EQ(std::wstring(clone->GetTypeName()), k.name);
        delete k.drawing;
    }
    line.Drawing().MoveBy(1, 2);
    EXPECT_EQ(line.Drawing().points[2].x, 101);
    EXPECT_EQ(line.Drawing().points[2].y, 102);
}

TEST(LegacyAnnotations, DrawingPaintsInItsColourOrHighlighted)
{
    Preferences prefs;
    // Blue at full strength in components from 0 to 1, which is expected below as the pixel RGB(0,
    // 0, 255).
    prefs.Set(Old::kMeasurements, L"brush_color", MColor(0, 0, 1, 1));
    prefs.Set(Old::kMeasurements, L"brush_size", int32_t(1));
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr); // a memory context's own compatible bitmap is monochrome
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 40, 40};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    Old::RPAnnotationDrawingRectangle rectangle({POINT{5, 5}, POINT{30, 30}});
    rectangle.Drawing().Paint(dc, false);
    // Column 5 is the left edge of the rectangle from (5, 5) to (30, 30), and row 15 lies between
    // its corners, so the pixel belongs to the outline alone.
    EXPECT_EQ(GetPixel(dc, 5, 15), RGB(0, 0, 255));
    // Hollow: the inside stays as it was.
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255));
    // Painted over the first outline, so the same pixel must change to the highlight colour.
    rectangle.Drawing().Paint(dc, true);
    EXPECT_EQ(GetPixel(dc, 5, 15), RGB(128, 0, 129));
    // The bitmap has to be selected out of the context before it is deleted, so the old object
    // goes back first.
    SelectObject(dc, old);
    DeleteObject(white);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Sends a view point through a real file, because the binary form needs a writer opened for
// Base64. A few values are compared singly, then the whole record.
TEST(LegacyAnnotations, DrawingViewPointAsBinaryData)
{
    Old::RPAnnotationDrawingEllipse drawing;
    drawing.viewPoint.viewport[2] = 800;
    drawing.viewPoint.window[0] = -1;
    drawing.viewPoint.window[1] = -1;
    drawing.viewPoint.window[2] = 1;
    drawing.viewPoint.window[3] = 1;
    drawing.viewPoint.first.transform.SetTranslation(MMPoint3d<double>(1, 2, 3));
    testsupport::TempFolder folder;
    const std::string path = folder.File("drawing.xml");
    {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        ASSERT_TRUE(w.OpenXMLBase64(hvn::win::Utf8ToWide(path).c_str()));
        // The test writes the enclosing element itself, and the reader below is given a root of
        // the same name to match it.
        w.WriteStartTag(L"AnnotationDrawingEllipse");
        EXPECT_TRUE(drawing.Write(w));
        w.WriteEndTag(L"AnnotationDrawingEllipse");
        // Closing completes the file before the reader opens it.
        ASSERT_TRUE(w.Close());
    }
    Old::RPAnnotationDrawingEllipse back;
    Pusher root(L"AnnotationDrawingEllipse", &back);
    MSAXReader reader;
    reader.Parse(hvn::win::Utf8ToWide(path).c_str(), &root);
    EXPECT_EQ(back.viewPoint.viewport[2], 800);
    EXPECT_FLOAT_EQ(back.viewPoint.window[2], 1);
    // The translation sits in the fourth column, so row 2 of that column holds the z offset of 3.
    EXPECT_DOUBLE_EQ(back.viewPoint.first.transform.At(2, 3), 3.0);
    // Comparing the converted records also covers the fields that are not checked one by one
    // above.
    EXPECT_EQ(Old::ViewDataFromRecord(back.viewPoint), Old::ViewDataFromRecord(drawing.viewPoint));
}

namespace {

// x and y of the model are the screen's.
struct Flat : Old::IViewProjection {
    // Drops z, cuts fractions off and reports every point as visible, so the model point (20, 20)
    // is drawn at pixel (20, 20).
    bool Project(const double p[3], POINT& s) const override
    {
        s.x = LONG(p[0]);
        s.y = LONG(p[1]);
        return true;
    }
};

// A 120 by 60 memory bitmap that lives as long as the object. Its fill, RGB(10, 20, 30), is
// neither the red of the cross nor the white of the label, so an untouched pixel can be told from
// a painted one.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Canvas()
    {
        dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, 120, 60);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 120, 60};
        HBRUSH grey = CreateSolidBrush(RGB(10, 20, 30));
        FillRect(dc, &all, grey);
        DeleteObject(grey);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

} // namespace

TEST(LegacyAnnotations, PointCrossAndAttachmentLabelBox)
{
    Canvas canvas;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    Old::RPMeasurementPoint point;
    point.point[0] = 20;
    point.point[1] = 20;
    point.Draw(canvas.dc, Flat());
    // A pen must not be deleted while it is selected into a context.
    SelectObject(canvas.dc, oldPen);
    DeleteObject(pen);
    // From 5 before to 10 after the point on each axis.
    const struct {
        int x, y;
        // The pixel at (25, 25) lies within the range of both arms but on neither, so it must stay
        // unpainted.
        bool red;
    } pixels[] = {{15, 20, true},  {29, 20, true},  {20, 15, true},  {20, 29, true},
                  {14, 20, false}, {31, 20, false}, {25, 25, false}};
    for (const auto& p : pixels)
        EXPECT_EQ(GetPixel(canvas.dc, p.x, p.y) == RGB(255, 0, 0), p.red) << p.x << "," << p.y;

    Old::RPAnnotationAttachment wrapper(POINT{10, 30}, std::wstring());
    // The text of 200 wide letters would run far past the bitmap. White at 13 and the background
    // at 11 and 78 show that the box starts a little right of x 10 and has a limited width.
    wrapper.Attachment().DrawLabel(canvas.dc, std::wstring(200, L'W'));
    EXPECT_EQ(GetPixel(canvas.dc, 13, 31), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc, 11, 31), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(canvas.dc, 78, 31), RGB(10, 20, 30));
}
