// The cut tools' modes: the drawing mode's clicks on the cut data (polyline points taken
// back near the last one, the circle centre, the straight cut's two points) and the contour
// mode's selection of section contours, all of one group.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/construct/CutData.h"
#include "ui/mouse/construct/CutModes.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

using Pixels = std::vector<std::pair<double, double>>;

// Turns the points into pairs, so that a single comparison checks count, order and coordinates.
Pixels PixelsOf(const MCutData& data)
{
    Pixels out;
    for (const auto& p : data.pixelPoints)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST(CutMode, PolylineClicksAddPointsOrTakeTheLastBack)
{
    TestView view;
    MMouseCut mode(&view);
    mode.OnLButtonDown(MK_LBUTTON, {10, 10}); // no cut data: nothing
    MCutData data;
    data.mode = MCutData::MODE_POLYLINE;
    mode.SetCutData(&data);
    for (POINT p : {POINT{10, 10}, POINT{50, 50}})
        mode.OnLButtonDown(MK_LBUTTON, p);
    EXPECT_EQ(PixelsOf(data), (Pixels{{10, 10}, {50, 50}}));
    EXPECT_EQ(data.modelPoints.size(), 2u);
    // The take-back only removes: (50, 50) goes and the clicked pixel is not added, which leaves
    // one point.
    mode.OnLButtonDown(MK_LBUTTON, {54, 53}); // 25 squared pixels from the last point
    EXPECT_EQ(PixelsOf(data), (Pixels{{10, 10}}));
    // Together with the click before, this brackets the limit: 16 + 9 = 25 takes back, 16 + 16 =
    // 32 adds.
    mode.OnLButtonDown(MK_LBUTTON, {14, 14}); // 32: not below the take-back distance
    EXPECT_EQ(PixelsOf(data), (Pixels{{10, 10}, {14, 14}}));
    // Set by hand, because ClosePolyline does nothing with fewer than three points and would
    // otherwise append a copy of the first one.
    data.closed = true;
    mode.OnLButtonDown(MK_LBUTTON, {90, 90});
    EXPECT_EQ(data.pixelPoints.size(), 2u) << "a closed polyline takes no point";
    mode.OnLButtonDown(MK_LBUTTON, {14, 15});
    EXPECT_EQ(data.pixelPoints.size(), 1u) << "but gives the last one back";

    data.drawing = true;
    // A call without a position is no mouse event and must leave the flag alone.
    mode.UpdateCursor(0, nullptr);
    EXPECT_TRUE(data.drawing);
    const POINT at{1, 1};
    mode.UpdateCursor(0, &at);
    EXPECT_FALSE(data.drawing) << "the first mouse event ends the drawing start";
    EXPECT_EQ(mode.GetCursorId(), 203);
}

TEST(CutMode, CircleCentreAndStraightPoints)
{
    TestView view;
    MMouseCut mode(&view);
    MCutData data;
    mode.SetCutData(&data);
    data.mode = MCutData::MODE_CIRCLE;
    EXPECT_EQ(mode.GetCursorId(), 674);
    mode.OnLButtonDown(MK_LBUTTON, {40, 30});
    EXPECT_FALSE(data.circleCentreSet) << "without a radius and a tolerance";
    data.circleRadius = data.circleTolerance = 100;
    mode.OnLButtonDown(MK_LBUTTON, {40, 30});
    ASSERT_TRUE(data.circleCentreSet);
    EXPECT_EQ(data.circleCentrePixel.x, 40);

    // The mode keeps a pointer to the cut data and reads it on each call, so changing this field
    // is enough to change both the cursor and the meaning of a click.
    data.mode = MCutData::MODE_STRAIGHT;
    EXPECT_EQ(mode.GetCursorId(), 675);
    mode.OnLButtonDown(MK_LBUTTON, {10, 10});
    mode.OnLButtonDown(MK_LBUTTON, {80, 10});
    ASSERT_TRUE(data.secondPointSet);
    EXPECT_EQ(data.straightSecondPixel.x, 80);
    mode.OnLButtonDown(MK_LBUTTON, {120, 10});
    EXPECT_EQ(data.straightSecondPixel.x, 80) << "both points set: nothing";
    // Squared distance 4 + 4 = 8 from (80, 10), within the take-back range, whereas (120, 10) was
    // 40 pixels away and ignored. Only the second point is lost, so the next click sets it anew.
    mode.OnLButtonDown(MK_LBUTTON, {82, 12});
    EXPECT_FALSE(data.secondPointSet) << "a click at the second point takes it back";
    EXPECT_TRUE(data.firstPointSet);
    mode.OnLButtonDown(MK_LBUTTON, {100, 40});
    EXPECT_EQ(data.straightSecondPixel.x, 100);
}

// A closed box of 12 triangles, 20 units wide about (0, cy), from z = -10 to 10.
void AddBox(MStlBase& mesh, int32_t cy)
{
    // The box about -60 covers y = -70 to -50 and the one about -20 covers -30 to -10. They do not
    // touch, so a section gives a separate contour for each.
    const int32_t x0 = -10, x1 = 10, y0 = cy - 10, y1 = cy + 10, z0 = -10, z1 = 10;
    const int32_t p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                             {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // Corners run counter-clockwise seen from outside, so normals point outwards: {0, 2, 1} on the
    // bottom face gives -z. Keep that order when changing a face.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
}

class CutContourMode : public ::testing::Test {
protected:
    CutContourMode()
    {
        // The prompt log is shared by the whole process, so entries of earlier tests must not
        // count here.
        hvn::win::Prompter::ClearLog();
        texts.Set(36235, L"one group");
        CorvanCore::SectionData* sections = CorvanCore::GetOrCreateSectionData(view.set);
        sections->sections[0].Enable = true; // the plane x = 0, seen edge-on at pixel x 150
        // Lies between the boxes' sides at x = -10 and 10, so the plane cuts each box once: two
        // contours for the first part, one for the second.
        sections->sections[0].Position = 1;
        auto* two = new MStlBase();
        AddBox(*two, -60);
        AddBox(*two, -20);
        grouped = view.AddMesh(two);
        auto* one = new MStlBase();
        AddBox(*one, 60);
        apart = view.AddMesh(one);
        for (Part* p : {grouped, apart}) {
            p->SetSelected(true);
            // The part needs the section data before its contours can be computed in the next
            // step.
            p->GetSectionInfo()->SetSectionData(sections);
            // As the view's drawing does before anyone picks.
            p->GetSectionInfo()->GetSectionContours(0, true);
        }
    }
    // Follows the list from its head and gives null past the end. The tests rely on its order:
    // index 0 is the box about y = -60, index 1 the one about -20.
    MSliceContour* ContourAt(Part* part, int index)
    {
        MSliceContour* c = part->GetSectionInfo()->GetSectionContours(0, true).head;
        for (int i = 0; i < index && c; ++i)
            c = c->next;
        return c;
    }
    // The contours' pixels: boxes about y = -60, -20 and 60.
    static constexpr POINT kFirst{150, 210}, kSecond{150, 170}, kApart{150, 90};

    ResourceTextTable texts;
    ScopedResourceTextProvider provider{&texts};
    MapPreferences preferences;
    SceneView view;
    Part* grouped = nullptr;
    Part* apart = nullptr;
    MMouseCutContour mode{&view};
};

TEST_F(CutContourMode, ClicksToggleContoursOfOneGroup)
{
    ASSERT_EQ(grouped->GetSectionInfo()->GetSectionContours(0, true).contourCount, 2u);
    // Clicking must give the same result with either setting. The same mode serves both passes, so
    // it has to read the preference when used, and the reset at the end gives the second pass a
    // clean start.
    for (bool hover : {true, false}) {
        SCOPED_TRACE(hover);
        preferences.values[L"Snapping|contours_hover_picking"] = CorvanCore::PreferenceValue(hover);
        hvn::win::Prompter::ClearLog();
        // Selection happens when the button is released, so no press is sent.
        const auto click = [&](POINT at) {
            mode.OnMove(0, at);
            mode.OnLButtonUp(0, at);
        };
        // Reads the marks on the contours themselves, where 's' means selected and 0 not, rather
        // than trusting the mode's own count.
        const auto selected = [&] {
            return std::vector<int32_t>{ContourAt(grouped, 0)->userValue, ContourAt(grouped, 1)->userValue,
                                        ContourAt(apart, 0)->userValue};
        };
        mode.OnMove(0, kFirst);
        EXPECT_EQ(mode.GetModeState() & MMousePick::DRAW_CONTOUR, hover ? MMousePick::DRAW_CONTOUR : 0);
        click(kFirst);
        click(kApart);
        EXPECT_EQ(selected(), (std::vector<int32_t>{'s', 0, 0}));
        ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << "another group is refused";
        EXPECT_EQ(hvn::win::Prompter::Log()[0].text, L"one group");
        click(kSecond);
        EXPECT_EQ(mode.GetSelectedCount(), 2);
        // Clicking a selected contour releases it. Once both are released no group is fixed any
        // more, which lets the other part be chosen next.
        click(kFirst);
        click(kSecond);
        EXPECT_EQ(mode.GetSelectedCount(), 0);
        click(kApart);
        EXPECT_EQ(selected(), (std::vector<int32_t>{0, 0, 's'})) << "with none selected a new group starts";
        click({290, 10}); // empty space
        EXPECT_EQ(mode.GetSelectedCount(), 1);
        mode.ResetContourSelection();
        EXPECT_EQ(selected(), (std::vector<int32_t>{0, 0, 0}));
        EXPECT_EQ(mode.GetSelectedCount(), 0);
        EXPECT_EQ(mode.GetFirstSelected(), nullptr);
    }
}

// The gap between the halves drawn over the view: every section contour, moved along the
// cutting normal (turned round for a flipped plane) by the offsets the run cuts at.
TEST_F(CutContourMode, TheGapOutlinesStandWhereTheHalvesWillEnd)
{
    // With a gap of 8 from column 151, direction 0 gives 151 - 8 = 143, direction 1 gives 159, and
    // direction 2 splits it into 155 and 147. Flipping the plane turns the normal, so direction 0
    // then lands on 159.
    const struct {
        int32_t direction;
        bool flip;
        std::vector<LONG> columns; // the plane x = 1 is pixel column 151
    } cases[] = {{0, false, {143}}, {1, false, {159}}, {2, false, {155, 147}}, {0, true, {159}}};
    RecordingOverlay overlay;
    overlay.context.viewPoint = &view.set.GetViewPoint();
    // A reference into the view's own section data, so the flips and the final switch-off below
    // are what the drawing sees.
    CorvanCore::SectionParameters& plane = CorvanCore::GetOrCreateSectionData(view.set)->sections[0];
    MCutData data;
    data.sectionClearanceOn = true;
    data.sectionClearance = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        plane.FlipFront = c.flip;
        data.sectionClearanceDirection = c.direction;
        // Records pile up in the recording context, so each case has to start with an empty one.
        hvn::win::ClearRecordedPrimitives(overlay.dc);
        data.DrawSectionClearance(overlay.context, view.set);
        std::vector<LONG> columns;
        for (const hvn::win::DrawRecord& r : overlay.Drawn()) {
            if (r.op != "Polygon")
                continue;
            EXPECT_EQ(r.pen, RGB(255, 255, 255));
            ASSERT_GE(r.points.size(), 2u);
            for (const POINT& p : r.points)
                EXPECT_EQ(p.x, r.points[0].x) << "the outline stays in the moved plane";
            // Neighbouring outlines in the same column count once, so the three contours moved by
            // one offset give one entry. The list thus shows the offsets in drawing order, 155
            // before 147.
            if (columns.empty() || columns.back() != r.points[0].x)
                columns.push_back(r.points[0].x);
        }
        EXPECT_EQ(columns, c.columns);
    }
    // The gap is still switched on in the cut data, so the empty drawing is due to the plane
    // alone.
    plane.Enable = false;
    hvn::win::ClearRecordedPrimitives(overlay.dc);
    data.DrawSectionClearance(overlay.context, view.set);
    EXPECT_TRUE(overlay.Drawn().empty()) << "no plane switched on, no outline";
}

} // namespace
