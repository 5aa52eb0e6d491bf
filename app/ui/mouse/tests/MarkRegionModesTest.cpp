// Marking by a dragged window, a freehand polygon and a freehand stroke: what lies inside
// is marked on release, Shift at release unmarks, and a gesture that draws no region
// leaves neither marks nor an undo step.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/marking/MarkRegionModes.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

const std::wstring kStroke = L"CAD_Operations/Plane_Selection|size_of_brush";

// Four small squares side by side along x at -60, -20, 20 and 60 (pixels 90 .. 210), two
// triangles each.
class MarkRegionModes : public ::testing::Test {
protected:
    MarkRegionModes()
    {
        for (int32_t cx : {-60, -20, 20, 60}) {
            Part* square = view.AddSquare(10, cx, 0);
            square->SetSelected(true);
        }
    }
    // Squares counted as marked when both their triangles are; half marked shows as -1.
    std::vector<int> Squares()
    {
        std::vector<int> out;
        for (auto& p : view.parts) {
            const uint32_t n = p->GetMarking()->CountMarkedTriangles();
            out.push_back(n == 2 ? 1 : n == 0 ? 0 : -1);
        }
        return out;
    }
    void Drag(MMouseMarkBase& mode, POINT from, POINT to, UINT keysAtRelease = 0)
    {
        mode.OnLButtonDown(MK_LBUTTON, from);
        mode.OnMove(MK_LBUTTON, to);
        mode.OnLButtonUp(keysAtRelease, to);
    }
    void Stroke(MMouseMarkPoly& mode, const std::vector<POINT>& points, UINT keysAtRelease = 0)
    {
        mode.OnLButtonDown(MK_LBUTTON, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            mode.OnMove(MK_LBUTTON | (i + 1 == points.size() ? keysAtRelease : 0), points[i]);
        mode.OnLButtonUp(keysAtRelease, points.back());
    }

    CorvanCore::Application application;
    OperationManager manager;
    SceneView view;
};

TEST_F(MarkRegionModes, AWindowMarksWhatLiesWhollyInsideEitherWay)
{
    struct Case {
        const char* name;
        POINT from, to;
        std::vector<int> squares;
    };
    const Case cases[] = {
        {"top left to bottom right", {75, 130}, {145, 170}, {1, 1, 0, 0}},
        {"bottom right to top left", {145, 170}, {75, 130}, {1, 1, 0, 0}},
        {"a square partly inside is left", {170, 130}, {225, 170}, {0, 0, 0, 1}},
        // Squares at pixels 80..100, 120..140, 160..180 and 200..220, rows 140..160: a
        // window along the right side of the first takes no triangle but is applied.
        {"zero width", {100, 100}, {100, 200}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& p : view.parts)
            p->GetMarking()->UnmarkAll();
        MMouseMarkWindow mode(&view);
        const size_t steps = manager.GetUndoList().size();
        Drag(mode, c.from, c.to);
        EXPECT_EQ(Squares(), c.squares);
        EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    }
}

TEST_F(MarkRegionModes, AClickIsNoWindowAndShiftAtReleaseUnmarks)
{
    MMouseMarkWindow mode(&view);
    mode.OnLButtonDown(MK_LBUTTON, {100, 130});
    mode.OnLButtonUp(0, {100, 130});
    EXPECT_TRUE(manager.GetUndoList().empty());
    Drag(mode, {80, 130}, {220, 170});
    EXPECT_EQ(Squares(), (std::vector<int>{1, 1, 1, 1}));
    Drag(mode, {75, 130}, {145, 170}, MK_SHIFT);
    EXPECT_EQ(Squares(), (std::vector<int>{0, 0, 1, 1}));
}

TEST_F(MarkRegionModes, APolygonMarksInsideItsOutline)
{
    MMouseMarkPolygon mode(&view);
    // An outline around the two left squares.
    Stroke(mode, {{80, 120}, {160, 120}, {160, 180}, {80, 180}});
    EXPECT_EQ(Squares(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_TRUE(mode.GetPoints().empty());
    // Shift at release unmarks what the outline holds.
    Stroke(mode, {{80, 120}, {120, 120}, {120, 180}, {80, 180}}, MK_SHIFT);
    EXPECT_EQ(Squares(), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(MarkRegionModes, OnePointOutlinesAndEscapeLeaveNothing)
{
    MMouseMarkPolygon polygon(&view);
    polygon.OnLButtonDown(MK_LBUTTON, {90, 150});
    polygon.OnLButtonUp(0, {90, 150});
    EXPECT_TRUE(polygon.GetPoints().empty());
    polygon.OnLButtonDown(MK_LBUTTON, {80, 120});
    polygon.OnMove(MK_LBUTTON, {160, 120});
    polygon.OnMove(MK_LBUTTON, {160, 180});
    polygon.OnCancel();
    EXPECT_TRUE(polygon.GetPoints().empty());
    EXPECT_EQ(Squares(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(manager.GetUndoList().empty());
}

TEST_F(MarkRegionModes, AStrokeMarksAlongItsBandAndItsWidthPersists)
{
    MapPreferences preferences;
    preferences.values[kStroke] = CorvanCore::PreferenceValue(int32_t(4));
    {
        MMouseMarkPolyline mode(&view);
        mode.OnActivate(true);
        EXPECT_EQ(mode.GetStrokeWidth(), 4);
        for (int i = 0; i < 10; ++i)
            mode.OnKeyDown(0x28, 1, 0);
        EXPECT_EQ(mode.GetStrokeWidth(), MMouseMarkPolyline::kMinimumWidth);
        for (int i = 0; i < 300; ++i)
            mode.OnKeyDown(0x26, 1, 0);
        EXPECT_EQ(mode.GetStrokeWidth(), MMouseMarkPolyline::kMaximumWidth);
        for (int i = 0; i < 255 - 30; ++i)
            mode.OnKeyDown(0x28, 1, 0);
    }
    MMouseMarkPolyline mode(&view);
    mode.OnActivate(true);
    EXPECT_EQ(mode.GetStrokeWidth(), 30) << "the preference carries the width";
    // A 30-pixel band along y = 150 from just right of the second square: the last two
    // squares lie within 15 pixels of it, the second's left corners do not.
    Stroke(mode, {{135, 150}, {170, 150}, {215, 150}});
    EXPECT_EQ(Squares(), (std::vector<int>{0, 0, 1, 1}));
}

} // namespace
