/*
 * Records GDI calls into paths on a small Canvas and checks the points that come back. The usual
 * route is BeginPath, some drawing calls, EndPath, then Read for the raw points and types; after
 * FlattenPath, Figures splits the result into contours that Area and Box measure. The path belongs
 * to the device context, so order matters: FlattenPath replaces the curves in place, and Read
 * reports points in the mapping in force when it runs. Several tests also look at Ink, where a
 * left edge of INT_MAX means that nothing was drawn.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/GdiFixtures.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/GdiPath.h"
#include "platform/win/gdi/GdiText.h"

namespace {

using gdi_test::Canvas;

// One contour. A closed figure does not repeat its first point: a rectangle has four points with
// closed set, and its last edge is implied.
struct Figure {
    std::vector<POINT> points;
    bool closed = false;
};

// Parallel arrays: types[i] says how points[i] is reached, as a PT_ value that may also carry the
// PT_CLOSEFIGURE bit.
struct ReadPath {
    std::vector<POINT> points;
    std::vector<BYTE> types;
};

// Calls GetPath with size 0 for the count, then again for the data. An empty path gives empty
// arrays; so does a failure (-1), after it is recorded, so callers check the size before they
// index.
ReadPath Read(HDC dc)
{
    ReadPath p;
    const int n = GetPath(dc, nullptr, nullptr, 0);
    EXPECT_GE(n, 0);
    if (n <= 0)
        return p;
    p.points.resize(size_t(n));
    p.types.resize(size_t(n));
    EXPECT_EQ(GetPath(dc, p.points.data(), p.types.data(), n), n);
    return p;
}

// The figures of a flattened path: every point after a move-to is a line-to.
std::vector<Figure> Figures(const ReadPath& p)
{
    std::vector<Figure> out;
    for (size_t i = 0; i < p.points.size(); ++i) {
        // The close flag shares the byte with the kind, so it is masked off first: PT_LINETO with
        // PT_CLOSEFIGURE still counts as a line-to.
        const BYTE type = p.types[i] & ~BYTE(PT_CLOSEFIGURE);
        if (type == PT_MOVETO)
            out.emplace_back();
        EXPECT_TRUE(type == PT_MOVETO || type == PT_LINETO) << int(p.types[i]);
        EXPECT_FALSE(out.empty());
        // back() on an empty vector is undefined, so a path that does not begin with a move-to
        // ends the loop here.
        if (out.empty())
            break;
        // Tested before this point's own flag is looked at: the closing point passes, and whatever
        // follows it has to open a new figure.
        EXPECT_FALSE(out.back().closed) << "points after the figure closed";
        out.back().points.push_back(p.points[i]);
        if (p.types[i] & PT_CLOSEFIGURE)
            out.back().closed = true;
    }
    return out;
}

// Twice the signed area in device axes (y down): positive runs clockwise on the screen.
double Area(const std::vector<POINT>& f)
{
    double a = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        const POINT& p = f[i];
        // The modulo joins the last point to the first, so an open figure is measured as if
        // closed. For (1, 1), (9, 1), (9, 19), (1, 19) the terms are -8 + 162 + 152 - 18 = 288,
        // twice 8 x 18.
        const POINT& q = f[(i + 1) % f.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a;
}

// Right and bottom are the largest coordinates themselves, not one past them as in Canvas::Ink. An
// empty list gives back the inverted start values.
RECT Box(const std::vector<POINT>& f)
{
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const POINT& p : f) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

TEST(GdiPath, RectangleIsOneClosedFigureInLogicalUnitsAndDrawsNothing)
{
    Canvas c(80, 80);
    // Logical (10, 20) now lies at device (5, 23). The expected points are the logical ones, so
    // GetPath has to undo this shift.
    SetWindowOrgEx(c.dc, 5, -3, nullptr);
    ASSERT_TRUE(BeginPath(c.dc));
    Rectangle(c.dc, 10, 20, 40, 60);
    ASSERT_TRUE(EndPath(c.dc));
    const ReadPath p = Read(c.dc);
    // Reset after Read and before Ink: GetPixel takes logical coordinates too, and Ink scans from
    // 0 to the canvas size.
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    EXPECT_EQ(c.Ink().left, INT_MAX) << "a path is not drawn";
    const std::vector<POINT> want = {{10, 20}, {10, 60}, {40, 60}, {40, 20}};
    const std::vector<BYTE> types = {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
    ASSERT_EQ(p.points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(p.points[i].x, want[i].x) << i;
        EXPECT_EQ(p.points[i].y, want[i].y) << i;
        EXPECT_EQ(p.types[i], types[i]) << i;
    }
    // Down the left side first, then right: the sum is -2400, twice 30 x 40 with the sign of a
    // counter-clockwise run.
    EXPECT_LT(Area(p.points), 0) << "counter-clockwise on the screen";
}

TEST(GdiPath, CallsOutOfOrderFail)
{
    Canvas c(10, 10);
    POINT pt[4];
    BYTE ty[4];
    struct Case {
        const char* what;
        void (*setup)(HDC);
    };
    const Case cases[] = {
        {"no path", [](HDC) {}},
        {"path still open",
         [](HDC dc) {
             BeginPath(dc);
             Rectangle(dc, 0, 0, 5, 5);
         }},
        {"path aborted",
         [](HDC dc) {
             BeginPath(dc);
             Rectangle(dc, 0, 0, 5, 5);
             EndPath(dc);
             AbortPath(dc);
         }},
    };
    for (const Case& k : cases) {
        // Drops the path left by the previous case, so that each setup starts with none.
        AbortPath(c.dc);
        k.setup(c.dc);
        // Cleared so that the code read below must come from this GetPath and not from an earlier
        // call.
        SetLastError(0);
        EXPECT_EQ(GetPath(c.dc, pt, ty, 4), -1) << k.what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CAN_NOT_COMPLETE)) << k.what;
        EXPECT_FALSE(FlattenPath(c.dc)) << k.what;
    }
    AbortPath(c.dc);
    // With no path open there is nothing to end or to close.
    EXPECT_FALSE(EndPath(c.dc));
    EXPECT_FALSE(CloseFigure(c.dc));
    EXPECT_EQ(GetPath(nullptr, pt, ty, 4), -1);
    // A buffer too small for the points.
    BeginPath(c.dc);
    Rectangle(c.dc, 0, 0, 5, 5);
    EndPath(c.dc);
    SetLastError(0);
    EXPECT_EQ(GetPath(c.dc, pt, ty, 3), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    // The refused call leaves the path in place: the same request with room for all four points
    // succeeds.
    EXPECT_EQ(GetPath(c.dc, pt, ty, 4), 4);
}

TEST(GdiPath, BezierKeepsItsControlsAndFlattensOntoTheCurve)
{
    Canvas c(10, 10);
    MoveToEx(c.dc, 0, 0, nullptr); // before the path: the first line starts there
    BeginPath(c.dc);
    LineTo(c.dc, 100, 0);
    const POINT curve[] = {{200, 0}, {200, 100}, {100, 100}};
    ASSERT_TRUE(PolyBezierTo(c.dc, curve, 3));
    ASSERT_TRUE(CloseFigure(c.dc));
    MoveToEx(c.dc, 500, 500, nullptr); // a move with nothing after it is dropped
    EndPath(c.dc);
    const ReadPath raw = Read(c.dc);
    // Closing sets a flag on the last curve point instead of adding a line back to (0, 0), hence
    // five entries: the start, the line's end and three Bezier points.
    const std::vector<BYTE> types = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO,
                                     PT_BEZIERTO | PT_CLOSEFIGURE};
    ASSERT_EQ(raw.types, types);
    EXPECT_EQ(raw.points[3].y, 100);

    ASSERT_TRUE(FlattenPath(c.dc));
    const std::vector<Figure> figures = Figures(Read(c.dc));
    ASSERT_EQ(figures.size(), 1u);
    const std::vector<POINT>& f = figures[0].points;
    EXPECT_TRUE(figures[0].closed);
    ASSERT_GT(f.size(), 8u);
    EXPECT_EQ(f.back().x, 100);
    EXPECT_EQ(f.back().y, 100);
    // Every point past the line lies on the cubic within rounding.
    for (size_t i = 2; i < f.size(); ++i) {
        double best = 1e9;
        for (int s = 0; s <= 2000; ++s) {
            const double t = s / 2000.0, u = 1 - t;
            // The cubic from (100, 0) with the controls above; at t = 0.5 it passes through (175,
            // 50). The y terms of the first two points are zero and left out.
            const double x = u * u * u * 100 + 3 * t * u * u * 200 + 3 * t * t * u * 200 + t * t * t * 100;
            const double y = 3 * t * t * u * 100 + t * t * t * 100;
            best = std::min(best, std::hypot(x - f[i].x, y - f[i].y));
        }
        // Rounding both coordinates to whole units moves a point by up to 0.71; the rest of the
        // 0.8 covers the sampling steps.
        EXPECT_LT(best, 0.8) << i;
    }
}

TEST(GdiPath, EllipseRunsCounterClockwiseFromTheRight)
{
    Canvas c(10, 10);
    BeginPath(c.dc);
    Ellipse(c.dc, -100, -60, 100, 60);
    EndPath(c.dc);
    ASSERT_TRUE(FlattenPath(c.dc));
    const std::vector<Figure> figures = Figures(Read(c.dc));
    ASSERT_EQ(figures.size(), 1u);
    const std::vector<POINT>& f = figures[0].points;
    EXPECT_TRUE(figures[0].closed);
    EXPECT_EQ(f.front().x, 100);
    EXPECT_EQ(f.front().y, 0);
    EXPECT_LT(f[1].y, 0) << "upwards on the screen first";
    for (const POINT& p : f) {
        // Dividing by the radii 100 and 60 maps the ellipse to the unit circle. Half a unit of
        // rounding in y is already 0.0083, close to the tolerance.
        const double r = std::hypot(p.x / 100.0, p.y / 60.0);
        EXPECT_NEAR(r, 1.0, 0.01) << p.x << "," << p.y;
    }
    // Chords inside the curve and whole-unit points lose a little of the area.
    EXPECT_NEAR(-Area(f) / 2, 3.14159265 * 100 * 60, 200.0);
}

TEST(GdiPath, ArcsGoInAsChordsOfTheirEllipse)
{
    Canvas c(60, 60);
    MoveToEx(c.dc, 0, 0, nullptr);
    BeginPath(c.dc);
    // The upper half of a circle of radius 20 about (30, 30), joined from (0, 0) by ArcTo.
    ASSERT_TRUE(ArcTo(c.dc, 10, 10, 50, 50, 50, 30, 10, 30));
    EndPath(c.dc);
    EXPECT_EQ(c.Ink().left, INT_MAX) << "a path is not drawn";
    // FlattenPath is not called here: Figures accepts nothing but move-tos and line-tos, so the
    // arc must already be stored as chords.
    const std::vector<Figure> figures = Figures(Read(c.dc));
    ASSERT_EQ(figures.size(), 1u);
    const std::vector<POINT>& f = figures[0].points;
    ASSERT_GT(f.size(), 10u);
    EXPECT_EQ(f[0].x, 0);
    EXPECT_EQ(f[0].y, 0);
    // Point 0 is the position set before the path; the arc begins at point 1, where the joining
    // line ends.
    for (size_t i = 1; i < f.size(); ++i) {
        EXPECT_NEAR(std::hypot(f[i].x - 30.0, f[i].y - 30.0), 20.0, 0.75) << i;
        EXPECT_LE(f[i].y, 30) << "the upper half only";
    }
    EXPECT_EQ(f.back().x, 10);
    POINT at{};
    // ArcTo moves the current position to the end of the arc, even while a path is being recorded.
    GetCurrentPositionEx(c.dc, &at);
    EXPECT_EQ(at.x, 10);
}

// A negative height asks for the character height without internal leading. Angles are in tenths
// of a degree, so 900 is a quarter turn counter-clockwise. The caller deletes the font after
// selecting it out.
HFONT MakeFont(const wchar_t* face, int height, int escapement = 0)
{
    return CreateFontW(height, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

TEST(GdiPath, FixedMetricsTextGivesItsBoxesThroughTextOutAndDrawText)
{
    Canvas c(60, 30);
    HFONT font = MakeFont(L"Corvan Fixed Metrics", -20);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    // Cells 10 wide, ascent 16: the ink is inset by one pixel.
    const std::vector<POINT> want = {{1, 1}, {9, 1}, {9, 19}, {1, 19}, {11, 1}, {19, 1}, {19, 19}, {11, 19}};
    const std::vector<BYTE> types = {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE,
                                     PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
    for (int way = 0; way < 2; ++way) {
        BeginPath(c.dc);
        if (way == 0) {
            TextOutW(c.dc, 0, 0, L"AB", 2);
        } else {
            // DT_CALCRECT measures without output, here two cells of 10. It runs inside the open
            // path on purpose: had it added outlines, the count below would exceed eight points.
            RECT r{};
            DrawTextW(c.dc, L"AB", 2, &r, DT_CALCRECT | DT_NOPREFIX);
            EXPECT_EQ(r.right, 20);
            DrawTextW(c.dc, L"AB", 2, &r, DT_NOPREFIX);
        }
        ASSERT_TRUE(EndPath(c.dc));
        const ReadPath p = Read(c.dc);
        ASSERT_EQ(p.points.size(), want.size()) << way;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(p.points[i].x, want[i].x) << way << " " << i;
            EXPECT_EQ(p.points[i].y, want[i].y) << way << " " << i;
            EXPECT_EQ(p.types[i], types[i]) << way << " " << i;
        }
        EXPECT_GT(Area({want.begin(), want.begin() + 4}), 0) << "clockwise on the screen, as glyphs run";
    }
    EXPECT_EQ(c.Ink().left, INT_MAX) << "text into a path is not drawn";
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST(GdiPath, GlyphContoursAreClosedOrientedAndCoverTheDrawnGlyph)
{
    Canvas c(160, 160);
    HFONT font = MakeFont(L"Arial", -120);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    // Drawn once outside a path to get the real ink, then repeated with the same arguments inside
    // one for comparison.
    TextOutW(c.dc, 20, 10, L"o", 1);
    const RECT ink = c.Ink();
    ASSERT_NE(ink.left, INT_MAX);

    BeginPath(c.dc);
    TextOutW(c.dc, 20, 10, L"o", 1);
    ASSERT_TRUE(EndPath(c.dc));
    const ReadPath raw = Read(c.dc);
    EXPECT_NE(std::find(raw.types.begin(), raw.types.end(), BYTE(PT_BEZIERTO)), raw.types.end())
        << "curves stay curves until flattened";
    ASSERT_TRUE(FlattenPath(c.dc));
    const std::vector<Figure> figures = Figures(Read(c.dc));
    ASSERT_EQ(figures.size(), 2u);
    // The order of the two contours is up to the font, so the sign of the area decides which is
    // the outer one.
    const std::vector<POINT>& outer = Area(figures[0].points) > 0 ? figures[0].points : figures[1].points;
    const std::vector<POINT>& inner = Area(figures[0].points) > 0 ? figures[1].points : figures[0].points;
    EXPECT_TRUE(figures[0].closed && figures[1].closed);
    EXPECT_GT(Area(outer), 0) << "outer contour clockwise on the screen";
    EXPECT_LT(Area(inner), 0) << "the hole the other way";
    EXPECT_GT(Area(outer), -Area(inner));
    const RECT o = Box(outer), i = Box(inner);
    EXPECT_TRUE(i.left > o.left && i.right < o.right && i.top > o.top && i.bottom < o.bottom);
    // The outline lies where the glyph is drawn, within the anti-aliased edge.
    EXPECT_NEAR(o.left, ink.left, 2);
    EXPECT_NEAR(o.right, ink.right, 2);
    EXPECT_NEAR(o.top, ink.top, 2);
    EXPECT_NEAR(o.bottom, ink.bottom, 2);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST(GdiPath, EscapementTurnsTheOutlines)
{
    Canvas c(10, 10);
    struct Case {
        int escapement;
        bool tall; // the run of "ll" along y on the screen
    };
    for (const Case k : {Case{0, false}, Case{900, true}}) {
        HFONT font = MakeFont(L"Arial", -100, k.escapement);
        HGDIOBJ old = SelectObject(c.dc, font);
        SetTextAlign(c.dc, TA_BASELINE);
        BeginPath(c.dc);
        // Four dashes make a run much longer than it is thick, so comparing height with width
        // shows its direction.
        TextOutW(c.dc, 0, 0, L"----", 4);
        EndPath(c.dc);
        FlattenPath(c.dc);
        const RECT b = Box(Read(c.dc).points);
        const LONG w = b.right - b.left, h = b.bottom - b.top;
        EXPECT_EQ(h > w, k.tall) << k.escapement << ": " << w << " x " << h;
        // On the baseline at y = 0, a quarter turn sends the text towards negative y; a run turned
        // the other way would reach far below 5.
        if (k.tall)
            EXPECT_LT(b.bottom, 5) << "turned counter-clockwise: the run goes up";
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
    SetTextAlign(c.dc, TA_TOP);
}

} // namespace
