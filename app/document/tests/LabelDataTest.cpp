/*
 * Checks how label text and DXF files become outlines: BuildOutline or LoadDxf fills an
 * MShapeProfile, and Contours copies its linked points into vectors that can be indexed. The text
 * tests first switch to a fixed-metrics face, so corners can be checked as exact numbers taken
 * from 800 by 1600 cells. Scaling, centring and the preview then work on the outline already
 * built, so the build has to come first. The preview is drawn into a memory bitmap and read back
 * pixel by pixel, and the DXF cases are written to a temporary folder.
 */
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "document/LabelData.h"

namespace {

struct Pt {
    double x, y;
};

// Copies the linked lists in order. The count ends the walk even if the points are linked in a
// ring, and the null check ends it if the list is shorter than the count.
std::vector<std::vector<Pt>> Contours(MShapeProfile& outline)
{
    std::vector<std::vector<Pt>> out;
    for (auto* c = outline.head; c; c = c->next) {
        out.emplace_back();
        auto* p = c->head;
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next)
            out.back().push_back({p->x, p->y});
    }
    return out;
}

TEST(LabelOutline, CurveStepsFollowTheFontSize)
{
    // The rows fit points / 12 + 4, rounded to the nearest whole number with halves going up: 6
    // gives 4.5 and so 5, 18 gives 5.5 and so 6, 1200 gives 104.
    const struct {
        double points;
        int steps;
    } cases[] = {{10, 5}, {36, 7}, {6, 5}, {12, 5}, {18, 6}, {30, 7}, {1200, 104}};
    for (const auto& k : cases)
        EXPECT_EQ(label_outline::CurveSteps(k.points), k.steps) << k.points;
}

TEST(LabelOutline, PathBecomesClosedContours)
{
    // A PT_BEZIERTO curve takes three points, two controls and an end, and starts at the point
    // before them. Here it runs from (10, 0) over (10, 5) and (5, 10) to (0, 10).
    const POINT points[] = {{0, 0}, {10, 0}, {10, 5}, {5, 10}, {0, 10}, {20, 0}, {30, 0}, {30, 10}};
    const BYTE types[] = {PT_MOVETO,   PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO | PT_CLOSEFIGURE,
                          PT_MOVETO,   PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
    MShapeProfile outline;
    label_outline::AppendPath(points, types, 8, 5, outline);
    const auto contours = Contours(outline);
    ASSERT_EQ(contours.size(), 2u);
    // Start, line end, four points inside the curve, its end, the start again.
    ASSERT_EQ(contours[0].size(), 8u);
    // With five steps, entries 2 to 5 lie at t = 0.2, 0.4, 0.6 and 0.8, so entry 3 is t = 0.4,
    // which gives about (7.92, 5.68). Terms whose control coordinate is 0 are left out of the
    // sums.
    const double t = 0.4, u = 0.6;
    EXPECT_DOUBLE_EQ(contours[0][3].x, u * u * u * 10 + 3 * t * u * u * 10 + 3 * t * t * u * 5);
    EXPECT_DOUBLE_EQ(contours[0][3].y, 3 * t * u * u * 5 + 3 * t * t * u * 10 + t * t * t * 10);
    EXPECT_DOUBLE_EQ(contours[0][6].x, 0);
    EXPECT_DOUBLE_EQ(contours[0][6].y, 10);
    EXPECT_DOUBLE_EQ(contours[0][7].x, 0);
    EXPECT_DOUBLE_EQ(contours[0][7].y, 0);
    ASSERT_EQ(contours[1].size(), 4u);
    EXPECT_DOUBLE_EQ(contours[1][3].x, 20);
}

// The old name is wiped first so that no tail of a longer one stays behind. The array copied
// includes the terminating zero, 21 characters in all, which fits the 32 of lfFaceName.
void UseFixedFace(MLabelData& label)
{
    const wchar_t face[] = L"Corvan Fixed Metrics";
    std::fill(std::begin(label.font.lfFaceName), std::end(label.font.lfFaceName), L'\0');
    std::copy(std::begin(face), std::end(face), label.font.lfFaceName);
}

TEST(LabelData, TextOutlineIsBuiltAtTwelveHundredPoints)
{
    MLabelData label;
    UseFixedFace(label);
    label.SetText(L"AB\r\n\r\nC");
    // The blank line between the two line breaks is dropped, which is why C sits one cell below AB
    // and not two.
    ASSERT_EQ(label.Lines().size(), 2u);
    const LONG stored = label.font.lfHeight;
    ASSERT_TRUE(label.BuildOutline(false, false));
    EXPECT_EQ(label.font.lfHeight, stored);
    // 1600-pixel cells 800 wide: each letter a box inset by one, the second line a cell lower.
    const auto contours = Contours(label.textOutline);
    ASSERT_EQ(contours.size(), 3u);
    for (const auto& c : contours)
        ASSERT_EQ(c.size(), 5u) << "four corners and the start again";
    // Corners are cell origin plus the inset of one: A starts at 0 + 1, B at 800 + 1, C at 1600 +
    // 1 down, and C ends at 3200 - 1.
    EXPECT_DOUBLE_EQ(contours[0][0].x, 1);
    EXPECT_DOUBLE_EQ(contours[0][0].y, 1);
    EXPECT_DOUBLE_EQ(contours[1][0].x, 801);
    EXPECT_DOUBLE_EQ(contours[2][0].y, 1601);
    EXPECT_DOUBLE_EQ(contours[2][2].y, 3199);
    // The box is ordered min x, max x, min y, max y. The anchor of this uncentred text is its left
    // edge and its largest y.
    EXPECT_DOUBLE_EQ(label.bbox[0], 1);
    EXPECT_DOUBLE_EQ(label.bbox[1], 1599);
    EXPECT_DOUBLE_EQ(label.bbox[2], 1);
    EXPECT_DOUBLE_EQ(label.bbox[3], 3199);
    EXPECT_DOUBLE_EQ(label.anchorX, 1);
    EXPECT_DOUBLE_EQ(label.anchorY, 3199);
}

TEST(LabelData, MirroredCentredOutlineKeepsItsCentre)
{
    MLabelData label;
    UseFixedFace(label);
    label.AddLine(L"AB");
    label.AddLine(L"");
    ASSERT_EQ(label.Lines().size(), 1u);
    ASSERT_TRUE(label.BuildOutline(true, true));
    EXPECT_DOUBLE_EQ(label.anchorX, 800);
    double lo = DBL_MAX, hi = -DBL_MAX;
    const auto contours = Contours(label.textOutline);
    for (const auto& c : contours)
        for (const Pt& p : c)
            lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    EXPECT_DOUBLE_EQ((lo + hi) / 2, 800);
    // The A, first on the left, is now on the right.
    EXPECT_DOUBLE_EQ(contours[0][0].x, 1599);
    // Scaling changes the stored points themselves: 1599 * 0.5 = 799.5.
    label.ScaleOutline(0.5);
    EXPECT_DOUBLE_EQ(Contours(label.textOutline)[0][0].x, 799.5);
}

TEST(LabelData, NoLinesGiveAnEmptyOutlineAndClearDropsAll)
{
    MLabelData label;
    // Building without lines counts as success, and the outline simply stays empty.
    EXPECT_TRUE(label.BuildOutline(false, false));
    EXPECT_EQ(label.textOutline.head, nullptr);
    label.AddLine(L"x");
    // In mode 1 the centring works on dxfOutline, not on the text: the anchor becomes the middle
    // of (10, 20) and (30, 40), which is (20, 30), and the drag offsets return to zero.
    label.mode = 1;
    label.dxfOutline.AddContour()->AddPoint(nullptr, 10, 20);
    label.dxfOutline.head->AddPoint(nullptr, 30, 40);
    label.offsetX = 10, label.offsetY = -5;
    label.CenterOutline();
    EXPECT_EQ(label.offsetX, 0);
    EXPECT_EQ(label.offsetY, 0);
    EXPECT_DOUBLE_EQ(label.anchorX, 20);
    EXPECT_DOUBLE_EQ(label.anchorY, 30);
    label.Clear();
    EXPECT_TRUE(label.Lines().empty());
    EXPECT_EQ(label.dxfOutline.head, nullptr);
}

TEST(LabelData, TextOnACircleFollowsItsUpperHalf)
{
    MLabelData label;
    UseFixedFace(label);
    label.onCircle = true;
    label.circleOption = 1; // the half up to the left end
    label.AddLine(L"ABC");
    ASSERT_TRUE(label.BuildOutline(false, false));
    const auto contours = Contours(label.textOutline);
    ASSERT_EQ(contours.size(), 3u);
    // Laid from the last usable point backwards: the letters run left to right over the top.
    double firstX = 0, lastX = 0;
    // The mean x of a letter's points stands for its position. lastX is overwritten on each later
    // pass and so ends with the third letter.
    for (size_t i = 0; i < contours.size(); ++i) {
        double x = 0;
        for (const Pt& p : contours[i])
            x += p.x / double(contours[i].size());
        (i == 0 ? firstX : lastX) = x;
    }
    EXPECT_LT(firstX, lastX);
}

TEST(LabelData, PreviewDrawsAtTheViewScaleAndFollowsTheDrag)
{
    // The bitmap is made from the screen's context because a fresh memory context holds a
    // one-pixel monochrome bitmap, and one compatible with that would have no colours.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 200); // black
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    MLabelData label;
    UseFixedFace(label);
    LabelViewMapping view;
    view.lengthOf1000Pixels = 1000000;
    view.viewport = RECT{0, 0, 200, 200};
    label.DrawPreview(dc, view); // no outline yet: nothing drawn
    EXPECT_EQ(GetPixel(dc, 50, 100), RGB(0, 0, 0));
    // A pixel covers 1000 length units here, and text of height 10 comes out 100 pixels tall, so
    // 1600 outline units over 100 pixels give the scale of 16.
    label.textHeight = 10;
    label.AddLine(L"AB");
    ASSERT_TRUE(label.BuildOutline(true, false));
    label.DrawPreview(dc, view);
    // 16 outline units a pixel: the 1600-unit cells are 100 pixels, centred in the view.
    EXPECT_NEAR(label.previewScale, 16, 1e-9);
    const struct {
        LONG left, top, right, bottom;
    } centred{50, 50, 150, 150}, dragged{60, 45, 160, 145};
    // AB is 1600 units wide and high, 100 pixels each way, so centring in a view of 200 leaves 50
    // on each side. A drag of (10, -5) moves the left edge to 60 and the top to 45.
    EXPECT_EQ(label.screenRect.left, centred.left);
    EXPECT_EQ(label.screenRect.top, centred.top);
    EXPECT_EQ(label.screenRect.right, centred.right);
    EXPECT_EQ(label.screenRect.bottom, centred.bottom);
    EXPECT_EQ(GetPixel(dc, 50, 100), RGB(255, 255, 255)) << "the A's left side";
    EXPECT_EQ(GetPixel(dc, 75, 100), RGB(0, 0, 0)) << "inside the A";
    label.MoveBy(10, -5);
    label.DrawPreview(dc, view);
    EXPECT_EQ(label.screenRect.left, dragged.left);
    EXPECT_EQ(label.screenRect.top, dragged.top);
    EXPECT_EQ(label.screenRect.bottom, dragged.bottom);
    label.CenterOutline();
    label.DrawPreview(dc, view);
    EXPECT_EQ(label.screenRect.left, centred.left);
    EXPECT_EQ(label.screenRect.top, centred.top);
    // The bitmap has to be selected out of the context before DeleteObject can delete it.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace

namespace {

// The folder is a member so that the file stays in place for as long as the object lives; it is
// declared before the path that is built from it.
struct DxfFile {
    testsupport::TempFolder folder{"label-dxf-"};
    std::string path;
    explicit DxfFile(const std::string& text)
    {
        path = folder.File("label.dxf");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Widens byte by byte, which is right only for a path of plain ASCII characters.
    std::wstring wpath() const { return std::wstring(path.begin(), path.end()); }
};

std::string DxfEntities(const std::string& entities)
{
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// Group codes 10 and 20 carry a vertex's x and y. No end-of-sequence entity is written, so a
// polyline ends where the next entity or the section's end begins.
std::string DxfPolyline(std::initializer_list<Pt> points)
{
    std::string s = "0\nPOLYLINE\n";
    for (const Pt& p : points)
        s += "0\nVERTEX\n10\n" + std::to_string(p.x) + "\n20\n" + std::to_string(p.y) + "\n";
    return s;
}

} // namespace

// The DXF page's loading: the file's rings replace what the label held, rings that enclose
// nothing are dropped, and a file without an outline or a damaged one is refused with a text
// and leaves no outline behind.
TEST(LabelData, LoadDxfTakesTheFilesClosedOutlines)
{
    // The y axis is turned over on loading, so (4, 2) is expected as (4, -2). The damaged text is
    // cut after 40 characters, right behind the first VERTEX and before its coordinates.
    const struct {
        const char* name;
        std::string text;
        int32_t result;
        std::vector<std::vector<Pt>> outline;
    } cases[] = {
        {"two rings, a two-point one dropped",
         DxfEntities(DxfPolyline({{0, 0}, {4, 0}, {4, 2}}) + DxfPolyline({{9, 9}, {8, 8}}) +
                     DxfPolyline({{10, 0}, {12, 0}, {12, 2}, {10, 2}})),
         0,
         {{{0, 0}, {4, 0}, {4, -2}}, {{10, 0}, {12, 0}, {12, -2}, {10, -2}}}},
        {"only lines", DxfEntities("0\nLINE\n10\n0\n20\n0\n11\n5\n21\n5\n"), -3, {}},
        {"damaged", DxfEntities(DxfPolyline({{0, 0}, {4, 0}, {4, 2}})).substr(0, 40), -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MLabelData label;
        // The label starts with a line and a contour of its own, so a load that kept old content,
        // even a refused one, would show up below.
        label.mode = 1;
        label.AddLine(L"old");
        label.dxfOutline.AddContour()->AddPoint(nullptr, 1, 1);
        const DxfFile file(c.text);
        std::wstring error;
        EXPECT_EQ(label.LoadDxf(file.wpath(), &error), c.result);
        EXPECT_EQ(error.empty(), c.result == 0);
        EXPECT_TRUE(label.Lines().empty());
        const auto got = Contours(label.dxfOutline);
        ASSERT_EQ(got.size(), c.outline.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), c.outline[i].size());
            for (size_t k = 0; k < got[i].size(); ++k) {
                EXPECT_DOUBLE_EQ(got[i][k].x, c.outline[i][k].x);
                EXPECT_DOUBLE_EQ(got[i][k].y, c.outline[i][k].y);
            }
        }
    }
    MLabelData label;
    std::wstring error;
    EXPECT_EQ(label.LoadDxf(L"/nonexistent-folder/label.dxf", &error), -2);
    EXPECT_FALSE(error.empty());
}
