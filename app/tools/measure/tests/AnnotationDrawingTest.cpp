// Drawings and attachments in screen space on a recording device context: the pen and the
// figure each kind draws, the colour of a selected one, moving by an offset; attachments of
// a picture, of a file that is no picture, of a file that is gone or no regular file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "measure/drawing/AnnotationDrawing.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/items/MeasurementItem.h"
#include "measure/persist/AnnotationSax.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

using Kind = Measure::MeasurementKind;
using hvn::win::DrawRecord;

namespace {

// Owns one 200 by 200 recording device context for the length of a test. The destructor deletes
// the context, so an instance must not be copied.
class Recording {
public:
    Recording() : dc(hvn::win::CreateRecordingDC(200, 200)) {}
    ~Recording() { ::DeleteDC(dc); }
    // Returns the records of this one draw: older ones are cleared first, and the list comes back
    // by value, so it outlives the next call. The item must have a screen drawing, because the
    // pointer is used unchecked; a text item has none.
    std::vector<DrawRecord> Draw(Measure::RPMeasurement& item, bool selected)
    {
        hvn::win::ClearRecordedPrimitives(dc);
        item.GetScreenDrawing()->DrawDC(dc, Measure::RPCoordinateSystem::World(), selected);
        return hvn::win::RecordedPrimitives(dc);
    }
    HDC dc;
};

// Records what it is asked; it has an icon only while told so.
class RecordingIcons : public Measure::IAttachmentIcons {
public:
    // Puts itself in the global icon slot, and the destructor empties that slot so that later
    // tests do not reach a dead object. The former provider is not restored, so two of these must
    // not overlap.
    RecordingIcons() { Measure::SetAttachmentIcons(this); }
    ~RecordingIcons() override { Measure::SetAttachmentIcons(nullptr); }
    bool HasIcon(const std::wstring& path) override
    {
        asked.push_back(path);
        return has;
    }
    // Keeps place and path in one string, such as "10,10 " followed by the path, so that one
    // comparison checks both.
    void DrawIcon(HDC, int32_t x, int32_t y, const std::wstring& path) override
    {
        drawn.push_back(std::to_wstring(x) + L"," + std::to_wstring(y) + L" " + path);
    }
    bool has = true;
    std::vector<std::wstring> asked, drawn;
};

// Widens byte by byte without decoding, so it is right only for ASCII paths.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

TEST(ScreenAnnotations, EachDrawingKindDrawsItsFigureInItsBrush)
{
    // The op is the record name to look for, and count is how many such records one draw must
    // leave.
    const struct {
        Kind kind;
        std::vector<std::array<int32_t, 2>> points;
        const char* op;
        size_t count;
    } cases[] = {
        {Kind::DrawingRectangle, {{10, 20}, {50, 60}}, "Rectangle", 1},
        {Kind::DrawingEllipse, {{10, 20}, {50, 60}}, "Ellipse", 1},
        // From point 0 to every point, point 0 included.
        {Kind::DrawingFreehand, {{10, 20}, {30, 20}, {30, 40}}, "LineTo", 3},
    };
    Recording recording;
    for (const auto& c : cases) {
        Measure::RPMeasurement item(c.kind);
        item.screenPoints = c.points;
        item.brushSize = 3;
        // The components run from 0 to 1 and reach the pen as bytes: 0.5 * 255 = 127.5 is expected
        // as 128.
        item.brushColor = {0.0f, 0.5f, 1.0f};
        for (bool selected : {false, true}) {
            std::vector<DrawRecord> shapes;
            // Only records of the expected op are kept, so anything else the draw leaves does not
            // disturb the count.
            for (const DrawRecord& r : recording.Draw(item, selected))
                if (r.op == c.op)
                    shapes.push_back(r);
            ASSERT_EQ(shapes.size(), c.count) << c.op;
            // Selection replaces the item's own colour with light green, while the pen width stays
            // that of the brush.
            EXPECT_EQ(shapes[0].pen, selected ? RGB(128, 255, 128) : RGB(0, 128, 255)) << c.op;
            EXPECT_EQ(shapes[0].penWidth, 3) << c.op;
            EXPECT_EQ(shapes[0].brush, CLR_INVALID) << c.op << ": no fill";
        }
        // A rectangle or ellipse carries both corners in one record, so the item's points can be
        // checked there directly. Freehand spreads its points over several LineTo records and is
        // left out.
        if (c.kind != Kind::DrawingFreehand) {
            const std::vector<DrawRecord> drawn = recording.Draw(item, false);
            EXPECT_EQ(drawn.back().points[0].x, 10);
            EXPECT_EQ(drawn.back().points[1].y, 60);
        }
        // Moved by an offset, the item's points move: they are the drawing's.
        item.GetScreenAnnotation()->Offset(5, -5);
        EXPECT_EQ(item.screenPoints[0], (std::array<int32_t, 2>{15, 15}));
    }
    Measure::RPMeasurement text(Kind::AnnotationText);
    // Callers that handle mixed kinds have to expect null here before they draw.
    EXPECT_EQ(text.GetScreenDrawing(), nullptr);
}

TEST(ScreenAnnotations, APictureShowsInAFrameAndAnotherFileAsItsIconAndName)
{
    testsupport::TempFolder folder("corvan-attach-");
    const std::string png = folder.Path() + "/picture.png", text = folder.Path() + "/notes.txt";
    hvn::gdiplus::DecodedImage image;
    image.width = 20;
    image.height = 10;
    // One value for each of the 20 * 10 pixels, with blue in the lowest byte; the device context
    // later gives it back as RGB(0, 0, 255).
    image.pixels.assign(200, 0xFF0000FF); // blue
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(hvn::gdiplus::EncodePng(image, false, bytes));
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the first draw opens it.
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(text) << "not a picture";
    RecordingIcons icons;
    Recording recording;

    Measure::RPMeasurement picture(Kind::AnnotationAttachment);
    // An attachment has a single point, the top-left corner of its picture or icon.
    picture.screenPoints = {{40, 50}};
    picture.attachmentPath = Wide(png);
    for (bool selected : {false, true}) {
        const std::vector<DrawRecord> drawn = recording.Draw(picture, selected);
        // The frame is the only record, since painting the picture leaves none. Its left side is
        // 40 - 1 = 39 and its lower value is 50 + 10 - 1 = 59.
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].op, "Rectangle");
        EXPECT_EQ(drawn[0].pen, selected ? RGB(128, 255, 128) : RGB(255, 255, 255));
        EXPECT_EQ(drawn[0].points[0].x, 39);
        EXPECT_EQ(drawn[0].points[1].y, 59);
    }
    // The picture is checked through a pixel, 5 right of and 2 below its corner.
    EXPECT_EQ(::GetPixel(recording.dc, 45, 52), RGB(0, 0, 255)) << "the picture at its own size";
    auto* attachment = dynamic_cast<Measure::MAnnotationAttachment*>(picture.GetScreenDrawing());
    ASSERT_NE(attachment, nullptr);
    EXPECT_TRUE(attachment->IsLoaded());
    // Hit over the picture, not over the icon's square beyond it.
    EXPECT_TRUE(attachment->HitTest(59, 59));
    // The picture is 20 wide from x = 40, so 59 is its last column and 60 the first outside. A
    // 32-pixel icon square would have reached to 71.
    EXPECT_FALSE(attachment->HitTest(60, 55));
    EXPECT_TRUE(icons.drawn.empty());

    Measure::RPMeasurement file(Kind::AnnotationAttachment);
    file.screenPoints = {{10, 10}};
    file.attachmentPath = Wide(text);
    const std::vector<DrawRecord> drawn = recording.Draw(file, false);
    ASSERT_EQ(icons.drawn.size(), 1u);
    EXPECT_EQ(icons.drawn[0], L"10,10 " + Wide(text));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].op, "Rectangle");
    EXPECT_EQ(drawn[0].brush, RGB(255, 255, 255));
    // The white box for the name begins right under the icon, at 10 + 32 = 42.
    EXPECT_EQ(drawn[0].points[0].y, 42);
    EXPECT_EQ(drawn[1].op, "DrawText");
    // Transparent mode keeps the text from painting a background of its own over the white box.
    EXPECT_EQ(drawn[1].bkMode, TRANSPARENT);
    // The hit area is the 32-pixel icon square from (10, 10): 41 is its last column and row, 42 is
    // outside. The name below does not count in this check.
    EXPECT_TRUE(file.GetScreenAnnotation()->HitTest(41, 41));
    EXPECT_FALSE(file.GetScreenAnnotation()->HitTest(42, 20));
}

// A path that names nothing readable draws nothing and is not read again at every draw; a
// folder or a pipe is never read.
TEST(ScreenAnnotations, AnAttachmentWithoutARegularFileDrawsNothingAndIsNotReadAgain)
{
    testsupport::TempFolder folder("corvan-attach-");
    const std::string later = folder.Path() + "/later.txt", pipe = folder.Path() + "/pipe";
    // Opening a pipe for reading waits until someone writes, so a draw that tried it would hang
    // here instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    RecordingIcons icons;
    Recording recording;
    // The three paths are a file that does not exist yet, a folder and a pipe. The icon provider
    // says yes to each, so a missing icon cannot be the reason that nothing is drawn.
    for (const std::string& path : {later, folder.Path(), pipe}) {
        Measure::RPMeasurement item(Kind::AnnotationAttachment);
        item.screenPoints = {{0, 0}};
        item.attachmentPath = Wide(path);
        EXPECT_TRUE(recording.Draw(item, false).empty()) << path;
        auto* attachment = dynamic_cast<Measure::MAnnotationAttachment*>(item.GetScreenDrawing());
        EXPECT_FALSE(attachment->IsLoaded());
        EXPECT_TRUE(attachment->HitTest(31, 31)) << "its 32-pixel square still answers";
        EXPECT_FALSE(attachment->HitTest(32, 0));
        // The file is created only after the first draw has failed. A further draw must not look
        // again; only an explicit SetFile retries.
        if (path == later) {
            std::ofstream(later) << "now here";
            recording.Draw(item, false);
            EXPECT_FALSE(attachment->IsLoaded()) << "the failure is remembered";
            EXPECT_TRUE(attachment->SetFile(Wide(later))) << "asked again, it loads";
        }
    }
    // The successful SetFile above is not followed by a draw, so the count stays zero for all
    // three paths.
    EXPECT_EQ(icons.drawn.size(), 0u);
    // Without an icon a readable file that is no picture stays unloaded.
    icons.has = false;
    Measure::RPMeasurement item(Kind::AnnotationAttachment);
    item.screenPoints = {{0, 0}};
    // The file exists since the loop above, so the refusal comes from the missing icon alone.
    EXPECT_FALSE(dynamic_cast<Measure::MAnnotationAttachment*>(item.GetScreenDrawing())->SetFile(Wide(later)));
}

// Hands the children of "M" to the item, as its project element would.
struct ScreenAnnotationReader : ISAXPersist {
    explicit ScreenAnnotationReader(Measure::RPMeasurement& m) : item(m) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // The result tells the reader whether the tag was known to the item.
        return Measure::ReadScreenAnnotationElement(item, tag, reader);
    }
    Measure::RPMeasurement& item;
};

// Reads the children of "M" into a blank item of the given kind, so the points returned can only
// come from the file. They are returned by value because the item ends with the call.
std::vector<std::array<int32_t, 2>> ReadBack(Kind kind, const std::string& file)
{
    Measure::RPMeasurement item(kind);
    ScreenAnnotationReader handler(item);
    saxtest::Root root(L"M", [&](MSAXReader& reader) { reader.PushTagHandler(&handler); });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    return item.screenPoints;
}

// Points come in x|y pairs, a lone last number dropped; an attachment's point packs x low and
// y high, each held to 16 bits so that a far x cannot spill into y.
TEST(ScreenAnnotations, PointsReadInPairsAndTheScreenPointKeepsYWhole)
{
    saxtest::TempDir dir;
    // Besides the lone number, a trailing bar must add no point, and an empty element must give an
    // empty list.
    const struct {
        const char* text;
        std::vector<std::array<int32_t, 2>> points;
    } drawings[] = {{"5|6|7", {{5, 6}}}, {"10|20|30|40|", {{10, 20}, {30, 40}}}, {"", {}}};
    for (const auto& d : drawings) {
        const std::string file = dir.File("d.xml");
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<P><M><PointsArray>" << d.text
                            << "</PointsArray></M></P>";
        EXPECT_EQ(ReadBack(Kind::DrawingFreehand, file), d.points) << d.text;
    }
    // The packed value is y * 65536 + x after both are held to 0 through 65535. For (300, 2) that
    // is 131072 + 300 = 131372. In the last case -5 becomes 0 and 70000 becomes 65535, giving
    // 4294901760, which no longer fits a signed 32-bit number.
    const struct {
        std::array<int32_t, 2> at;
        const char* packed;
        std::array<int32_t, 2> back;
    } attachments[] = {{{300, 2}, "131372", {300, 2}}, {{70000, 3}, "262143", {65535, 3}},
                       {{-5, 70000}, "4294901760", {0, 65535}}};
    for (const auto& a : attachments) {
        const std::string file = dir.File("a.xml");
        Measure::RPMeasurement item(Kind::AnnotationAttachment);
        item.screenPoints = {a.at};
        ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
            w.WriteStartTag(L"M");
            // The result is kept until after the end tag, so the element is closed even when
            // writing its children failed.
            const bool ok = Measure::WriteScreenAnnotationElements(item, w);
            return w.WriteEndTag(L"M") && ok;
        }));
        const std::string xml = saxtest::ReadText(file);
        // The text of the file is checked as well as the points read back, because matching
        // mistakes in writer and reader would cancel out in a round trip.
        EXPECT_NE(xml.find(std::string("<ScreenPoint>") + a.packed + "</ScreenPoint>"), std::string::npos) << xml;
        EXPECT_EQ(ReadBack(Kind::AnnotationAttachment, file), (std::vector<std::array<int32_t, 2>>{a.back})) << a.packed;
    }
}

} // namespace
