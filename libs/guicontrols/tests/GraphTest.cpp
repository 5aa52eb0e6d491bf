// Axis rulers (number steps, tick lengths by scale, skipped and dropped numbers, the pixel
// unit) read back from a recording context, and the graph window with and without data.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/printing/MCtrlGraph.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"

namespace {

// Both fonts of a ruler become the fixed-metric face with a 15-pixel cell, 7 pixels a character.
void UseFixedFont(MCtrlGraphRuler& ruler)
{
    // The font for the vertical direction is turned by 90 degrees, given in tenths of a degree as
    // 900. The old font object is deleted before the new handle is attached, because the CFont
    // belongs to the ruler and would otherwise lose its handle.
    for (bool vertical : {false, true}) {
        CFont* font = ruler.GetFont(vertical);
        font->DeleteObject();
        font->Attach(CreateFontW(-15, 0, vertical ? 900 : 0, vertical ? 900 : 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0,
                                 L"Corvan Fixed Metrics"));
    }
}

// What a ruler drew: tick lengths by position along the axis, and numbers by position.
struct RulerPicture {
    // Keyed by y on a vertical axis and by x on a horizontal one. Two lines at the same position
    // share an entry, so the size counts distinct positions.
    std::map<int, int> ticks;
    std::map<int, std::wstring> numbers;
    std::vector<hvn::win::DrawRecord> grid;
};

// The pen colour tells ticks from grid lines, so it must differ from the 96, 96, 96 in which the
// ruler draws its grid.
constexpr COLORREF kInk = RGB(250, 250, 250);

RulerPicture DrawRuler(MCtrlGraphRuler& ruler, CPoint from, CPoint to)
{
    const HDC hdc = hvn::win::CreateRecordingDC(400, 400);
    CDC dc;
    dc.Attach(hdc);
    ruler.SetColor(kInk);
    ruler.Draw(&dc, from, to);
    RulerPicture out;
    // The direction is read from the end points: equal x means a vertical axis. Tick length is
    // then measured across the axis and position along it.
    const bool vertical = from.x == to.x;
    for (const hvn::win::DrawRecord& r : hvn::win::RecordedPrimitives(hdc)) {
        if (r.op == "LineTo" && r.pen == kInk) {
            const POINT a = r.points[0], b = r.points[1];
            out.ticks[vertical ? a.y : a.x] = vertical ? std::abs(b.x - a.x) : std::abs(b.y - a.y);
        } else if (r.op == "LineTo") {
            out.grid.push_back(r);
        } else if (r.op == "TextOut") {
            out.numbers[vertical ? r.points[0].y : r.points[0].x] = r.text;
        }
    }
    // The context is detached before it is deleted, otherwise the CDC would delete the same handle
    // again in its destructor.
    dc.Detach();
    DeleteDC(hdc);
    return out;
}

// Receives a value as a fraction of the range, 0 to 1, and maps it linearly between the two ends,
// apart from one value moved to force an overlap.
struct Spread : MCtrlGraphRuler::CPositionProvider {
    int GetPosition(float value, int start, int end) override
    {
        // The tick of 2 (value 0.2) is pushed next to the tick of 0.
        return value > 0.15f && value < 0.25f ? start + 3 : start + int(std::lround(value * float(end - start)));
    }
};

// Opens up the axis drawing and both rulers, so a test can give them fixed fonts and can call the
// drawing on a context of its own.
class TestGraph : public MCtrlGraph {
public:
    using MCtrlGraph::MCtrlGraph;
    using MCtrlGraph::_DrawAxis;
    MCtrlGraphRuler& AxisX() { return m_axisX; }
    MCtrlGraphRuler& AxisY() { return m_axisY; }
};

} // namespace

TEST(GraphRuler, StepsAndTickLengthsFollowTheScale)
{
    // 0..100 on 300 pixels: 20 numbers fit, step 5; scale 3 shows every tick.
    MCtrlGraphRuler y(true, MCtrlGraphRuler::kPositiveSide);
    UseFixedFont(y);
    y.SetAxisRange(0, 100);
    RulerPicture p = DrawRuler(y, CPoint(50, 20), CPoint(50, 320));
    EXPECT_FLOAT_EQ(y.GetAxisScale(), 3.0f);
    ASSERT_EQ(p.ticks.size(), 101u);
    for (int v = 0; v <= 100; ++v) {
        // A vertical axis grows upwards: 0 sits at 320 and 100 at 20, three pixels per unit.
        // Multiples of ten get the longest tick, other multiples of five the middle one, and a
        // number's text is placed 6 pixels below its tick.
        const int at = 320 - 3 * v;
        EXPECT_EQ(p.ticks[at], v % 10 == 0 ? 9 : v % 5 == 0 ? 6 : 3) << v;
        if (v % 5 == 0)
            EXPECT_EQ(p.numbers[at + 6], std::to_wstring(v)) << v;
        else
            EXPECT_EQ(p.numbers.count(at + 6), 0u) << v;
    }

    // 0..10000 on 200 pixels: 13 fit, every 1000; scale 0.02 hides every other tick.
    y.SetAxisRange(0, 10000);
    p = DrawRuler(y, CPoint(50, 20), CPoint(50, 220));
    std::map<int, int> ticks;
    std::map<int, std::wstring> numbers;
    // At 200 pixels for 10000 units a value lies v / 50 pixels above the start, so neighbouring
    // numbers are 20 pixels apart. Comparing whole maps also catches any extra tick or number.
    for (int v = 0; v <= 10000; v += 1000) {
        ticks[220 - v / 50] = 9;
        numbers[220 - v / 50 + 6] = std::to_wstring(v);
    }
    EXPECT_EQ(p.ticks, ticks);
    EXPECT_EQ(p.numbers, numbers);
}

TEST(GraphRuler, EdgesOfTheRange)
{
    MCtrlGraphRuler y(true, 0);
    UseFixedFont(y);
    // Equal ends draw as a range of one: a numbered tick at the start, on the left side.
    y.SetAxisRange(5, 5);
    RulerPicture p = DrawRuler(y, CPoint(80, 20), CPoint(80, 120));
    // The tick is 6 long because 5 is a multiple of five but not of ten. The far end at 20 gets
    // neither a tick nor a number.
    EXPECT_EQ(p.ticks, (std::map<int, int>{{120, 6}}));
    EXPECT_EQ(p.numbers, (std::map<int, std::wstring>{{126, L"5"}}));

    // -0.5 starts at -1, whose tick lies before the axis start: only drawn with the flag.
    y.SetAxisRange(-0.5f, 10);
    p = DrawRuler(y, CPoint(80, 20), CPoint(80, 120));
    // The last key is the largest y, which is the lowest tick. Nothing may lie below the axis
    // start at 120 while the flag is off.
    EXPECT_LE(p.ticks.rbegin()->first, 120);
    y.SetDrawFlags(MCtrlGraphRuler::kBeforeStart);
    p = DrawRuler(y, CPoint(80, 20), CPoint(80, 120));
    EXPECT_EQ(p.ticks[125], 3) << "-1 at 120 + 0.5 x 100 / 10.5, rounded";

    // Pixel unit 0: a vertical axis numbers 1024..1034 from 0, a horizontal one keeps its values.
    y.SetDrawFlags(0);
    y.SetPixelUnit(0);
    y.SetAxisRange(1024, 1034);
    p = DrawRuler(y, CPoint(80, 20), CPoint(80, 320));
    // Larger y is lower on the screen, so the last entry is the start of the axis, 1024 - 1024 =
    // 0, and the first entry is its top, 1034 - 1024 = 10.
    EXPECT_EQ(p.numbers.rbegin()->second, L"0") << "the bottom";
    EXPECT_EQ(p.numbers.begin()->second, L"10");
    MCtrlGraphRuler x(false, 0);
    UseFixedFont(x);
    x.SetPixelUnit(0);
    x.SetAxisRange(1024, 1034);
    p = DrawRuler(x, CPoint(20, 300), CPoint(380, 300));
    EXPECT_EQ(p.numbers.begin()->second, L"1024");
}

TEST(GraphRuler, OverlappingNumbersAreLeftOutTheirTicksStay)
{
    MCtrlGraphRuler x(false, MCtrlGraphRuler::kPositiveSide);
    UseFixedFont(x);
    Spread spread;
    x.SetPositionProvider(&spread);
    x.SetAxisRange(0, 10);
    x.SetGridLineLength(40);
    // 200 / width of "10 " (21) = 9 fit: step 2.
    RulerPicture p = DrawRuler(x, CPoint(100, 300), CPoint(300, 300));
    // With 20 pixels per unit, 4 falls at 180 and 6 at 220. The 2 moved to 103 would start inside
    // the 7 pixels taken by the 0 at 100.
    EXPECT_EQ(p.numbers, (std::map<int, std::wstring>{{100, L"0"}, {180, L"4"}, {220, L"6"}, {260, L"8"}}))
        << "2 overlaps 0; 10 would reach past the axis end";
    EXPECT_EQ(p.ticks[103], 3) << "the tick of 2 stays";
    // Six lines for 0, 2, 4, 6, 8 and 10: values whose number was left out still get theirs.
    ASSERT_EQ(p.grid.size(), 6u) << "grid lines at every numbered value";
    EXPECT_EQ(p.grid[0].pen, RGB(96, 96, 96));
    EXPECT_EQ(p.grid[0].points[1].y, 260) << "on the other side of the axis";
}

TEST(GraphRuler, SpaceBesideTheAxis)
{
    MCtrlGraphRuler y(true, 0), x(false, 0);
    UseFixedFont(y);
    UseFixedFont(x);
    y.SetAxisRange(-5, 100);
    x.SetAxisRange(0, 1);
    const HDC hdc = hvn::win::CreateRecordingDC(10, 10);
    CDC dc;
    dc.Attach(hdc);
    // A vertical ruler needs the width of its widest number, 3 characters of 7 pixels, while a
    // horizontal one needs only the text height of 15. A label on the vertical ruler adds its own
    // height and 2 more pixels.
    EXPECT_EQ(y.CalculateSpace(&dc), 3 * 7 + 11) << "the wider of \"-5\" and \"100\"";
    EXPECT_EQ(x.CalculateSpace(&dc), 15 + 11) << "the height of \"1.00\"";
    y.SetLabel(L"mm");
    EXPECT_EQ(y.CalculateSpace(&dc), 15 + 2 + 3 * 7 + 11);
    y.SetLabel(nullptr);
    EXPECT_EQ(y.GetLabel(), L"");
    dc.Detach();
    DeleteDC(hdc);
}

TEST(Graph, WithoutDataOnlyTheNotice)
{
    guitest::Texts texts({{MCtrlGraph::kNoDataText, L"No data"}});
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    TestGraph graph(10);
    ASSERT_TRUE(graph.Create(CRect(0, 0, 210, 150), &parent, 3));
    UseFixedFont(graph.AxisX());
    UseFixedFont(graph.AxisY());
    graph.SetAxisXRange(0, 50);
    graph.SetAxisYRange(0, 100);
    CRect plot;
    graph.GetGraphRect(plot);
    // The margins come from the rulers: 3 * 7 + 11 = 32 on the left for "100", and 15 + 11 = 26
    // off the height of 150 at the bottom. The right edge is 210 less the 10 passed to the
    // constructor. The fixed fonts must therefore be set before the rectangle is asked for.
    EXPECT_EQ(plot, CRect(32, 0, 200, 124));

    const HDC dc = GetDC(graph.m_hWnd);
    // Fills the window white and repaints without erasing, so any other colour was put there by
    // the graph. UpdateWindow paints at once, which lets the pixels be read straight afterwards.
    const auto paint = [&] {
        const RECT all{0, 0, 210, 150};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        graph.Invalidate(FALSE);
        graph.UpdateWindow();
    };
    paint();
    int ink = 0;
    for (int yy = 0; yy < 150; ++yy)
        for (int xx = 0; xx < 210; ++xx)
            if (GetPixel(dc, xx, yy) != RGB(255, 255, 255)) {
                ++ink;
                EXPECT_TRUE(xx > 60 && xx < 150 && yy > 60 && yy < 90) << xx << "," << yy << ": only the centred notice";
            }
    // Without this an empty window would pass, because the loop above only checks the pixels that
    // are not white.
    EXPECT_GT(ink, 0) << "the notice";

    graph.SetDataPresent(true);
    paint();
    EXPECT_EQ(GetPixel(dc, 100, 60), RGB(0, 0, 0)) << "the plot area";
    EXPECT_EQ(GetPixel(dc, 205, 60), RGB(255, 255, 255)) << "the right margin";
    // The zero value is at the bottom of the plot, y 124, and its tick of 9 pixels runs left from
    // x 32, so 25 lies on it.
    EXPECT_EQ(GetPixel(dc, 25, 124), GetSysColor(COLOR_BTNTEXT)) << "the Y ruler's tick at 0, on its left";
    ReleaseDC(graph.m_hWnd, dc);

    const HDC recording = hvn::win::CreateRecordingDC(210, 150);
    CDC rec;
    rec.Attach(recording);
    graph.SetDataPresent(false);
    EXPECT_FALSE(graph._DrawAxis(&rec));
    std::map<std::string, std::wstring> drawn;
    // Groups the drawing by kind of operation and joins the texts. Kinds that never occurred have
    // no entry, which the counts below rely on.
    for (const hvn::win::DrawRecord& r : hvn::win::RecordedPrimitives(recording))
        drawn[r.op] += r.text;
    EXPECT_EQ(drawn["DrawText"], L"No data");
    EXPECT_EQ(drawn.count("LineTo"), 0u) << "no axes";
    EXPECT_EQ(drawn.count("FillRect"), 0u);
    graph.SetDataPresent(true);
    EXPECT_TRUE(graph._DrawAxis(&rec));
    rec.Detach();
    DeleteDC(recording);
    graph.DestroyWindow();
    parent.DestroyWindow();
}
