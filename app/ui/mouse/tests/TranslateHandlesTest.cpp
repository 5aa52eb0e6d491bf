// The translation handles in a view 300 pixels wide showing 300 units, seen down Z: arrow
// hits, offsets from drags over arrows and squares, snapping, and the commit at the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MouseTestSupport.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/mouse/ToolDialogServices.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/handles/InteractiveTranslate.h"

using namespace mousetest;
using namespace InteractiveTranslation;

namespace {

using Offset = MMPoint3d<int32_t>;

// Writes each drag call as a line of text, so that a test can compare the calls, their order and
// their arguments at once. The list belongs to the caller and must outlive the transformer.
class RecordingTransformer : public IInteractiveObjectTransformer {
public:
    explicit RecordingTransformer(std::vector<std::string>& calls) : m_calls(calls) {}
    bool HasObjects() override { return true; }
    void BeginDrag() override { m_calls.push_back("begin"); }
    void EndDrag(int32_t arg) override { m_calls.push_back("end " + std::to_string(arg)); }
    bool ApplyOffset(const Offset& o) override
    {
        m_calls.push_back("apply " + std::to_string(o.x) + " " + std::to_string(o.y) + " " + std::to_string(o.z));
        return true;
    }
    bool GetReferencePoint(Offset& point) override
    {
        // The reference point stays at the origin whatever was applied, so the handles keep their
        // place at the view's centre from one drag to the next.
        point = {0, 0, 0};
        return true;
    }

private:
    std::vector<std::string>& m_calls;
};

class SnappingDialog : public ToolDialogs::IInteractiveTranslateDialog {
public:
    // Handing out a reference lets the handles write themselves into `manager`, where a test can
    // read the result.
    Fields& GetFields() override { return fields; }
    int32_t GetInteractiveTranslateSnapStep() const override { return step; }
    bool ReadTranslatePosition(MMPoint3d<double>&) override { return false; }
    void ResetTranslatePositions() override {}
    void UpdateTranslateOffset() override {}
    void UpdateInteractiveTranslateControls() override {}
    void OnCancel() override {}
    void ShowDialog(bool show) override { shown.push_back(show); }
    Fields fields;
    // At 0 an offset passes unrounded: a drag of 75 is applied as 75.
    int32_t step = 0;
    std::vector<bool> shown;
};

// Installs a notifier and a dialog service that are global and point into this object, so the
// destructor takes both out again.
class TranslateHandles : public ::testing::Test {
protected:
    TranslateHandles()
    {
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        ToolDialogs::SetServices({{}, [this] { return &dialog; }});
        // Hit tests work on screen points computed from the camera, so these must exist before a
        // test presses anything.
        handles.ComputeHandles(view.set.GetViewPoint());
    }
    ~TranslateHandles() override
    {
        ToolDialogs::SetServices({});
        CorvanCore::SetDocumentNotifier(nullptr);
    }
    const CorvanCore::ViewPoint& Camera() { return view.set.GetViewPoint(); }
    // A pixel relative to the view's centre. Pixels count downwards, so a negative `dy` lies up
    // the screen, towards model +y.
    POINT Along(int dx, int dy) const { return {view.Centre().x + dx, view.Centre().y + dy}; }

    SceneView view;
    MNotifier document;
    SnappingDialog dialog;
    std::vector<std::string> calls;
    // Declared after `calls`, since its transformer holds a reference to that list and members are
    // destroyed in reverse order.
    ManagerInteractiveTranslate handles{std::make_unique<RecordingTransformer>(calls)};
};

// 300 pixels show 300 units, so the 75-pixel arrow is also 75 units long, and dragging by its
// whole length moves by 75.
TEST_F(TranslateHandles, TheWholeArrowMovesAQuarterOfTheWindow)
{
    EXPECT_EQ(ArrowLength(Camera()), 75);
    const POINT press = Along(30, 0);
    EXPECT_EQ(handles.HitTest(Along(30, 3)), ArrowX);
    EXPECT_EQ(handles.HitTest(Along(30, -5)), SquareXY) << "between the arrows (Y points up the screen)";
    EXPECT_EQ(handles.HitTest(Along(30, 5)), None);
    EXPECT_EQ(handles.HitTest(Along(60, 60)), None) << "beyond the square's half arrows";
    handles.OnLButtonDown(Camera(), press);
    ASSERT_EQ(handles.GetDragged(), ArrowX);
    // The 40 pixels across the arrow add nothing, because the offset is measured along the arrow
    // alone.
    handles.OnMouseMove(Camera(), {press.x + 75, press.y + 40}, MK_LBUTTON);
    handles.OnLButtonUp({press.x + 75, press.y + 40});
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "apply 75 0 0", "end 0"}));
}

// Hiding clears the dialog's pointer to the handles as well as its window, so the dialog is not
// left referring to hidden handles.
TEST_F(TranslateHandles, ShowingAndHidingTheHandlesShowsAndHidesTheDialog)
{
    handles.Show();
    EXPECT_EQ(dialog.fields.manager, &handles);
    handles.Hide();
    EXPECT_EQ(dialog.shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(dialog.fields.manager, nullptr);
}

// With a step of 10, a drag of 14 gives 10 and 16 gives 20, while the tie at 15 goes down to 10. A
// drag of -16 gives -20, so the size is rounded and the sign kept.
TEST_F(TranslateHandles, SnappingKeepsTheDirectionAndRoundsHalfDown)
{
    dialog.step = 10;
    struct Case {
        int move;
        const char* applied;
    };
    // The first element names its type so that the list's type can be deduced; the bare braces
    // after it rely on that.
    for (const Case c : {Case{14, "apply 10 0 0"}, {16, "apply 20 0 0"}, {15, "apply 10 0 0"}, {-16, "apply -20 0 0"}}) {
        calls.clear();
        const POINT press = Along(30, 0);
        handles.OnLButtonDown(Camera(), press);
        handles.OnMouseMove(Camera(), {press.x + c.move, press.y}, MK_LBUTTON);
        handles.OnLButtonUp({press.x + c.move, press.y});
        EXPECT_EQ(calls, (std::vector<std::string>{"begin", c.applied, "end 0"})) << c.move;
    }
}

// The press has already called BeginDrag, but with no offset neither ApplyOffset nor EndDrag
// follows. A transformer cannot count on an end for each begin.
TEST_F(TranslateHandles, AReleaseWhereTheGrabWasCommitsNothing)
{
    handles.OnLButtonDown(Camera(), Along(30, 0));
    handles.OnLButtonUp(Along(30, 0));
    EXPECT_EQ(calls, std::vector<std::string>{"begin"});
    EXPECT_EQ(handles.GetDragged(), 0);
}

TEST(TranslationOffsets, ArrowsSeenEndOnGiveNone)
{
    // Arrows as projected on the screen: X points right, Y up (negative in pixels), and the one
    // seen end-on has no length and so no direction to measure along.
    const MMPoint2d<double> x(75, 0), y(0, -75), endOn(0, 0), move(30, -15);
    int32_t d = 0, a = 0, b = 0;
    EXPECT_FALSE(AxisDragOffset(endOn, move, 75, d)) << "Z arrow looking down Z";
    EXPECT_FALSE(PlaneDragOffset(x, endOn, move, 75, a, b)) << "XZ square";
    EXPECT_FALSE(PlaneDragOffset(y, endOn, move, 75, a, b)) << "YZ square";
    // The move (30, -15) splits into 30 along X and 15 along Y, since Y's arrow itself points to
    // negative pixels.
    ASSERT_TRUE(PlaneDragOffset(x, y, move, 75, a, b));
    EXPECT_EQ(a, 30);
    EXPECT_EQ(b, 15);
    // The 99 runs across the arrow and drops out. Rounding down would have given -38.
    ASSERT_TRUE(AxisDragOffset(x, MMPoint2d<double>(-37.6, 99), 75, d));
    EXPECT_EQ(d, -37) << "truncated toward zero";
}

TEST_F(TranslateHandles, ArrowsAndOffsetsFollowAUserSystemOrTheHandleFrame)
{
    MMTransformMatrix quarter; // a quarter turn about Z
    quarter.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), DegreesToRadians(90));
    MMTransformMatrix framed = quarter;
    // The shift takes effect after the turn, which puts the origin at model (10, 0), pixel (160,
    // 150). Turned as well, it would land at (0, 10), pixel (150, 140).
    framed.PreMultiply([] {
        MMTransformMatrix shift;
        shift.SetTranslation(MMPoint3d<double>(10, 0, 0));
        return shift;
    }());
    struct Case {
        const char* what;
        bool userSystem;
        MMTransformMatrix frame;
        POINT origin, xEnd;
        const char* applied;
    };
    // The applied offsets are in world axes: 30 along the turned X arrow arrives as -30 or +30 in
    // y, not as 30 in x.
    const Case cases[] = {
        {"world", false, MMTransformMatrix(), {150, 150}, {225, 150}, "apply 30 0 0"},
        // The system's inverse turns the X arrow onto world -y, down the screen.
        {"user system", true, MMTransformMatrix(), {150, 150}, {150, 225}, "apply 0 -30 0"},
        // The frame places the gizmo and turns X onto world +y, up the screen.
        {"handle frame", false, framed, {160, 150}, {160, 75}, "apply 0 30 0"},
    };
    for (const Case& c : cases) {
        // The matrix is filled in for all cases, and the returned flag decides whether it counts.
        // The world case returns false and must ignore the quarter turn.
        HandleSupport::SetCoordinateSystemSource([&](MMTransformMatrix& stored) {
            stored = quarter;
            return c.userSystem;
        });
        handles.SetHandleFrame(c.frame);
        // A new source or frame shows in the screen points only once they are computed again.
        // Index 0 is the origin and index 1 the end of the X arrow.
        ASSERT_TRUE(handles.ComputeHandles(Camera()));
        const POINT* screen = handles.GetScreenPoints();
        EXPECT_EQ(screen[0].x, c.origin.x) << c.what;
        EXPECT_EQ(screen[0].y, c.origin.y) << c.what;
        EXPECT_EQ(screen[1].x, c.xEnd.x) << c.what;
        EXPECT_EQ(screen[1].y, c.xEnd.y) << c.what;
        // 30 pixels along the X arrow from its middle.
        const POINT press{(c.origin.x + c.xEnd.x) / 2, (c.origin.y + c.xEnd.y) / 2};
        // For the user system the arrow runs 75 pixels down, so dy = 75 * 30 / 75 = 30 and dx = 0;
        // for the handle frame dy is -30.
        const int dx = (c.xEnd.x - c.origin.x) * 30 / 75, dy = (c.xEnd.y - c.origin.y) * 30 / 75;
        calls.clear();
        handles.OnLButtonDown(Camera(), press);
        ASSERT_EQ(handles.GetDragged(), ArrowX) << c.what;
        handles.OnMouseMove(Camera(), {press.x + dx, press.y + dy}, MK_LBUTTON);
        handles.OnLButtonUp({press.x + dx, press.y + dy});
        EXPECT_EQ(calls, (std::vector<std::string>{"begin", c.applied, "end 0"})) << c.what;
    }
    // The source refers to locals of this test, so it is emptied before they go.
    HandleSupport::SetCoordinateSystemSource({});
}

using Corners = std::vector<std::pair<LONG, LONG>>;
// POINT has no equality operator, so the corners become pairs, which vectors can compare.
Corners CornersOf(const hvn::win::DrawRecord& r)
{
    Corners out;
    for (POINT p : r.points)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST_F(TranslateHandles, SquaresThenArrowsWithHeadsTheHoveredOneWide)
{
    mousetest::RecordingOverlay overlay;
    // Remembered so that the end of the test can tell whether drawing selected the caller's pen
    // and brush back.
    const HGDIOBJ pen = ::GetCurrentObject(overlay.dc, OBJ_PEN), brush = ::GetCurrentObject(overlay.dc, OBJ_BRUSH);
    handles.OnMouseMove(Camera(), Along(30, 2), 0);
    ASSERT_EQ(handles.GetHovered(), ArrowX);
    handles.Draw(overlay.context, Camera());
    const std::vector<hvn::win::DrawRecord> log = overlay.Drawn();
    std::vector<std::string> ops;
    for (const auto& r : log)
        ops.push_back(r.op);
    // Seen down Z the Z arrow has no length: no order by angles, and no head for it.
    EXPECT_EQ(ops, (std::vector<std::string>{"Polyline", "Polyline", "Polyline", "LineTo", "Polygon", "LineTo",
                                             "Polygon", "LineTo"}));
    // The loop below indexes `expected` by the log's position, so the counts have to agree first.
    ASSERT_EQ(log.size(), 8u);
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), yellow = RGB(255, 255, 0);
    struct Expect {
        COLORREF pen;
        int width;
        Corners points;
    };
    // A square's polyline runs through the middles of its two arrows: (150 + 225) / 2 = 187 and
    // (150 + 75) / 2 = 112, fractions dropped. It has the colour of the arrow it does not contain.
    // Heads are 9.375 long, so they start at 225 - 9.375 = 215 and 75 + 9.375 = 84.
    const Expect expected[] = {
        {green, 1, {{150, 112}, {150, 112}, {150, 150}}},   // YZ: folded onto the Y arrow
        {yellow, 1, {{187, 150}, {187, 150}, {150, 150}}},  // XZ
        {red, 1, {{187, 150}, {187, 112}, {150, 112}}},     // XY
        {green, 4, {{150, 150}, {225, 150}}},                // X arrow, hovered
        {green, 4, {{225, 150}, {215, 154}, {215, 146}}},   // its head: 300/32 long, 4 either side
        {yellow, 2, {{150, 150}, {150, 75}}},
        {yellow, 2, {{150, 75}, {154, 84}, {146, 84}}},
        {red, 2, {{150, 150}, {150, 150}}},
    };
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].pen, expected[i].pen) << i;
        EXPECT_EQ(log[i].penWidth, expected[i].width) << i;
        EXPECT_EQ(CornersOf(log[i]), expected[i].points) << i;
    }
    EXPECT_EQ(log[4].brush, green) << "heads are filled in the arrow's colour";
    EXPECT_EQ(::GetCurrentObject(overlay.dc, OBJ_PEN), pen);
    EXPECT_EQ(::GetCurrentObject(overlay.dc, OBJ_BRUSH), brush);
    // Pixel 200 lies on the shaft, short of the head that starts at 215. The mask keeps the three
    // colour bytes.
    EXPECT_EQ(::GetPixel(overlay.dc, 200, 150) & 0xFFFFFF, green) << "the X arrow as painted";
}

// The starting order is YZ, XZ, XY. When one arrow lies between the other two, the square spanned
// by those two swaps places with the square at the front or back, depending on the turning
// direction. With Z between, XY swaps with YZ and gives XY, XZ, YZ, or is already last and stays.
TEST(PlaneHandleOrder, TheSquareBesideTheMiddleArrowMovesToTheFrontOrBack)
{
    struct Case {
        POINT x, y, z;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {{50, 0}, {0, -50}, {0, 0}, {SquareYZ, SquareXZ, SquareXY}},       // an arrow end-on
        {{-50, 30}, {50, 30}, {0, -60}, {SquareYZ, SquareXZ, SquareXY}},   // no arrow between the others
        {{50, 0}, {50, -50}, {0, -50}, {SquareYZ, SquareXY, SquareXZ}},    // Y between, the others clockwise
        {{0, -50}, {50, -50}, {50, 0}, {SquareXZ, SquareYZ, SquareXY}},    // Y between, the other way
        {{0, -50}, {50, 0}, {50, -50}, {SquareYZ, SquareXZ, SquareXY}},    // Z between, already last
        {{50, 0}, {0, -50}, {50, -50}, {SquareXY, SquareXZ, SquareYZ}},    // Z between, to the front
    };
    for (const Case& c : cases) {
        // The same layout as the handles' screen points: the origin, then the ends of X, Y and Z.
        const POINT screen[4] = {{0, 0}, c.x, c.y, c.z};
        int32_t order[3];
        OrderPlaneHandles(screen, order);
        EXPECT_EQ(std::vector<int32_t>(order, order + 3), c.order) << c.x.x << "," << c.x.y;
    }
}

} // namespace
