// The parting-line point mode and the corner pick without a view: which points count,
// which one the cursor reaches, and what the flag words make of a click.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/field2d/M2dField.h"
#include "platform/win/gdi/Gdi.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/design/modes/AutoProjectionMode.h"
#include "tooling/design/modes/PartingLineMode.h"
#include "tooling/design/pages/PartingPlanesPage.h"

namespace {

using namespace ToolingDesign;

// A surface whose border contours pass through the given screen points (the tests' view
// shows a border point at its x and y).
struct Rig {
    M2dField root;
    MtlPartingSurface& surface = root.PartingSurfaces().Append();
    std::vector<std::vector<MtlPartingBorderPoint*>> points;

    // Each point on field points of its own, the first on those of `first` when given.
    MtlPartingBorderContour* Add(std::initializer_list<POINT> at, const MtlPartingBorderPoint* first = nullptr)
    {
        MtlPartingBorder& border = surface.Border();
        MtlPartingBorderContour* c = border.AppendNewContour();
        points.emplace_back();
        for (const POINT& p : at) {
            MPartingBorderPointElement* element = first && points.back().empty()
                                                      ? first->data.pointElement
                                                      : root.PartingSurfaces().PointElements().FindOrAdd(m_next, m_next);
            ++m_next;
            points.back().push_back(border.AppendPoint(MtlPartingBorder::NewPoint(element, p.x, p.y)));
        }
        return c;
    }
    void Range(int contour, int from, int to)
    {
        MtlPartingBorderPoint* a = points[size_t(contour)][size_t(from)];
        MtlPartingBorderPoint* b = points[size_t(contour)][size_t(to)];
        surface.selection.start = {&surface, a->data.contour, a};
        surface.selection.end = {&surface, b->data.contour, b};
        surface.selection.wholeContour = false;
    }
    void Build(PartingLinePicks& picks)
    {
        picks.Build(surface, [](const MtlPartingBorderPoint& p) { return MMPoint3d<double>(p.x, p.y, 0); });
    }

private:
    uint32_t m_next = 1;
};

std::vector<MtlPartingBorderPoint*> Nodes(const std::vector<PartingLineCandidate>& list)
{
    std::vector<MtlPartingBorderPoint*> out;
    for (const PartingLineCandidate& c : list)
        out.push_back(c.node);
    return out;
}

} // namespace

TEST(PartingLineMode, TheFlagWordChoosesTheCursorAndOnlyTheClearingWordEmptiesIt)
{
    struct Case {
        uint32_t flags, kept;
        int cursor;
    };
    // The page's three buttons, their split-mode words, the join mode's word, the clearing one.
    const Case cases[] = {{25, 25, 0}, {41, 41, 1}, {21, 21, 0}, {26, 26, 2},
                          {42, 42, 3}, {22, 22, 2}, {84, 84, 4}, {0x100, 0, -1}};
    for (const Case& c : cases) {
        PartingLinePicks picks;
        picks.SetEditContext(c.flags);
        EXPECT_EQ(picks.Flags(), c.kept) << c.flags;
        EXPECT_EQ(picks.Cursor(), c.cursor) << c.flags;
    }
}

TEST(PartingLineMode, ACandidateHoversWithinASquaredDistanceBelowFifty)
{
    Rig rig;
    rig.Add({{100, 100}, {300, 100}, {300, 300}});
    rig.Range(0, 1, 2);
    PartingLinePicks picks;
    picks.SetEditContext(kLinePickStart);
    rig.Build(picks);
    struct Case {
        POINT cursor;
        bool hovers;
    };
    const Case cases[] = {{{107, 100}, true}, {{108, 100}, false}, {{105, 105}, false}, {{100, 100}, true}};
    for (const Case& c : cases) {
        picks.ForgetHover();
        picks.Hover(c.cursor, rig.surface.selection);
        ASSERT_EQ(picks.Hovered().has_value(), c.hovers) << c.cursor.x << "," << c.cursor.y;
        if (c.hovers)
            EXPECT_EQ(picks.Hovered()->x, 100);
    }
    // Moving onto the same point again changes nothing; leaving every point does.
    picks.ForgetHover();
    EXPECT_TRUE(picks.Hover({101, 100}, rig.surface.selection));
    EXPECT_FALSE(picks.Hover({102, 100}, rig.surface.selection));
    EXPECT_TRUE(picks.Hover({200, 200}, rig.surface.selection));
    EXPECT_FALSE(picks.Hovered());
}

TEST(PartingLineMode, TheRangeIsWalkedFromItsStartAndEveryOtherPointIsAnotherCandidate)
{
    Rig rig;
    rig.Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    rig.Add({{100, 100}, {600, 500}}, rig.points[0][2]);
    rig.Range(0, 1, 3);
    PartingLinePicks picks;
    picks.SetEditContext(kLinePickStart);
    rig.Build(picks);
    const auto& p = rig.points;
    EXPECT_EQ(Nodes(picks.Segment()), (std::vector{p[0][1], p[0][2], p[0][3]}));
    EXPECT_EQ(Nodes(picks.Others()), (std::vector{p[0][0], p[1][0], p[1][1]}));
    // Every contour's points: only those another contour shares; the start, shared with
    // none, is no range.
    picks.SetEditContext(kLineAllContours | kLinePickStart);
    rig.Build(picks);
    EXPECT_EQ(Nodes(picks.Others()), (std::vector{p[0][2], p[1][0]}));
    EXPECT_TRUE(picks.Segment().empty());
    rig.Range(0, 2, 2);
    rig.Build(picks);
    EXPECT_EQ(Nodes(picks.Segment()), (std::vector{p[0][2]}));
}

// The markers over the picture: the full form circles every candidate, the short form only
// the range's ends; the point under the cursor is the mode's own, drawn apart.
TEST(PartingLineMode, TheFullFormMarksEveryCandidateTheShortFormTheRangesEnds)
{
    Rig rig;
    rig.Add({{10, 10}, {110, 10}, {110, 110}, {10, 110}});
    rig.Range(0, 1, 2);
    PartingLinePicks picks;
    rig.Build(picks);
    ASSERT_TRUE(picks.Hover({10, 10}, rig.surface.selection));
    const COLORREF yellow = RGB(236, 255, 25), red = RGB(255, 0, 0), magenta = RGB(255, 0, 255),
                   green = RGB(0, 255, 0);
    struct Circle {
        COLORREF brush;
        POINT centre;
        bool operator==(const Circle& o) const
        {
            return brush == o.brush && centre.x == o.centre.x && centre.y == o.centre.y;
        }
    };
    const auto circles = [](HDC dc) {
        std::vector<Circle> out;
        for (const hvn::win::DrawRecord& r : hvn::win::RecordedPrimitives(dc))
            if (r.op == "Ellipse" && r.points.size() == 2)
                out.push_back({r.brush, {(r.points[0].x + r.points[1].x) / 2, (r.points[0].y + r.points[1].y) / 2}});
        hvn::win::ClearRecordedPrimitives(dc);
        return out;
    };
    HDC dc = hvn::win::CreateRecordingDC(200, 200);
    DrawPartingLineMarkers(dc, picks, true);
    EXPECT_EQ(circles(dc), (std::vector<Circle>{{yellow, {10, 10}},
                                                {yellow, {10, 110}},
                                                {red, {110, 10}},
                                                {red, {110, 110}},
                                                {magenta, {110, 110}},
                                                {green, {110, 10}}}));
    DrawPartingLineMarkers(dc, picks, false);
    EXPECT_EQ(circles(dc), (std::vector<Circle>{{magenta, {110, 110}}, {green, {110, 10}}}));
    DrawHoveredPoint(dc, picks);
    EXPECT_EQ(circles(dc), (std::vector<Circle>{{RGB(128, 128, 128), {10, 10}}}));
    ::DeleteDC(dc);
}

TEST(PartingLineMode, AClickSetsTheEndsTheFlagsAskForWithTheirUndoKinds)
{
    Rig rig;
    rig.Add({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {300, 100}, {0, 100}});
    rig.Add({{103, 3}, {150, 200}});
    const auto& p = rig.points;
    std::vector<int32_t> steps;
    const auto record = [&steps](int32_t kind) { steps.push_back(kind); };
    PartingLinePicks picks;

    // End picks keep to the start's contour: the nearer point of the other one is passed over.
    rig.Range(0, 0, 0);
    picks.SetEditContext(kLineOneContour | kLinePickEnd);
    rig.Build(picks);
    ASSERT_TRUE(picks.Click({102, 2}, rig.surface, record));
    EXPECT_EQ(rig.surface.selection.end.point, p[0][1]);
    EXPECT_EQ(rig.surface.selection.start.point, p[0][0]);
    EXPECT_EQ(steps, (std::vector<int32_t>{PartingLinePicks::kEndKind}));

    // Without an undo record the range changes all the same.
    steps.clear();
    picks.SetEditContext(kLineOneContour | kLinePickEnd | kLineNoUndo);
    rig.Build(picks);
    ASSERT_TRUE(picks.Click({200, 1}, rig.surface, record));
    EXPECT_EQ(rig.surface.selection.end.point, p[0][2]);
    EXPECT_TRUE(steps.empty());

    // Nothing within reach: nothing changes.
    EXPECT_FALSE(picks.Click({150, 50}, rig.surface, record));
    EXPECT_EQ(rig.surface.selection.end.point, p[0][2]);
}

// A cut runs between two contours: in split mode the line buttons' picks reach the other
// contour, out of it they keep to the range's.
TEST(PartingLineMode, InSplitModeTheLineButtonsPickOnEveryContour)
{
    using Page = CToolPageMouldPartingPlanes;
    struct Case {
        UINT button;
        bool split;
        bool reachesOther;
    };
    const Case cases[] = {{Page::IDC_LINE_END, false, false}, {Page::IDC_LINE_END, true, true},
                          {Page::IDC_LINE_BOTH, true, true}, {Page::IDC_LINE_START, true, true}};
    for (const Case& c : cases) {
        Rig rig;
        rig.Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        rig.Add({{40, 40}, {60, 40}, {60, 60}});
        rig.Range(0, 0, 1);
        PartingLinePicks picks;
        picks.SetEditContext(Page::LineModeFlags(c.button, c.split));
        rig.Build(picks);
        picks.Click({60, 41}, rig.surface, nullptr);
        const MtlSelectionRange& r = rig.surface.selection;
        const MtlPartingBorderPoint* set = c.button == Page::IDC_LINE_END ? r.end.point : r.start.point;
        EXPECT_EQ(set == rig.points[1][1], c.reachesOther) << c.button << " split " << c.split;
        if (!c.reachesOther)
            EXPECT_EQ(r.end.point, rig.points[0][1]);
    }
    // Split mode's own word is its Both button's.
    EXPECT_EQ(Page::LineModeFlags(Page::IDC_LINE_BOTH, true), Page::kSplitModeFlags);
}

TEST(PartingLineMode, AlternatingPicksSetTheStartThenTheEndAndReturnToTheStart)
{
    Rig rig;
    rig.Add({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {300, 100}, {0, 100}});
    const auto& p = rig.points;
    rig.Range(0, 0, 0);
    std::vector<int32_t> steps;
    const auto record = [&steps](int32_t kind) { steps.push_back(kind); };
    PartingLinePicks picks;
    picks.SetEditContext(21);
    rig.Build(picks);
    ASSERT_TRUE(picks.Click({100, 0}, rig.surface, record));
    EXPECT_EQ(rig.surface.selection.start.point, p[0][1]);
    EXPECT_EQ(rig.surface.selection.end.point, p[0][1]);
    EXPECT_EQ(picks.Flags() & (kLinePickStart | kLinePickEnd), kLinePickEnd);
    EXPECT_EQ(picks.Cursor(), 1);
    rig.Build(picks);
    ASSERT_TRUE(picks.Click({200, 0}, rig.surface, record));
    EXPECT_EQ(rig.surface.selection.start.point, p[0][1]);
    EXPECT_EQ(rig.surface.selection.end.point, p[0][2]);
    EXPECT_EQ(picks.Flags() & (kLinePickStart | kLinePickEnd), kLinePickStart);
    EXPECT_EQ(picks.Cursor(), 0);
    EXPECT_EQ(steps, (std::vector<int32_t>{PartingLinePicks::kStartKind, PartingLinePicks::kEndKind}));
    rig.Build(picks);
    EXPECT_EQ(Nodes(picks.Segment()), (std::vector{p[0][1], p[0][2]}));
}

TEST(AutoProjectionMode, TheNearestNodeCountsBelowASquaredDistanceOfTwenty)
{
    Rig rig;
    rig.Add({{100, 100}, {104, 100}, {300, 300}});
    const MMTransformMatrix identity;
    struct Case {
        POINT cursor;
        int node; // -1: none
    };
    // (102, 102): both first nodes at 8, the first kept; (104, 104) to the second is 16.
    const Case cases[] = {{{102, 102}, 0}, {{104, 104}, 1}, {{300, 304}, 2}, {{304, 302}, -1}, {{200, 200}, -1}};
    for (const Case& c : cases) {
        std::optional<NearestNode> found = FindNearestNode(rig.surface, identity, identity, c.cursor);
        ASSERT_EQ(found.has_value(), c.node >= 0) << c.cursor.x << "," << c.cursor.y;
        if (found)
            EXPECT_EQ(found->node, rig.points[0][size_t(c.node)]);
    }
}
