// The editor's sweep work without a window: the parameter check, the names and the points
// of new sweeps on every axis, picking one by its line, taking one out with its operations,
// and the tube a sweep builds as its body.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "EnglishDialogHost.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/parts/Part.h"
#include "tooling/model/objects/Holes.h"
#include "platform/win/window/Prompter.h"
#include "EditorTestScene.h"
#include "tooling/design/editor2d/EditorScene.h"
#include "tooling/design/editor2d/HoleEditing.h"
#include "tooling/design/editor2d/SweepEditing.h"
#include "tooling/design/editor2d/SweepParametersDialog.h"

namespace {

using namespace ToolingEditor2D;

// ValidateSweep answers 0 for values it accepts and otherwise the string resource of the message
// to show. The radii come before the tolerances: with radius and tolerance both 0 the answer is
// kSweepRadiusMessage alone.
TEST(SweepEditing, TheParametersAreChecked)
{
    // Rows that leave out rounded rely on SweepValues defaulting it to true; otherwise the row
    // with rounding radius 0 would be accepted, as the last row is with rounded false.
    struct Case {
        const char* what;
        SweepValues values;
        unsigned message;
    } cases[] = {
        {"valid and rounded", {.radius = 1, .tolerance = 1, .roundingRadius = 2, .roundingTolerance = 1}, 0},
        {"rounded with rounding radius 0", {.radius = 1, .tolerance = 1, .roundingRadius = 0, .roundingTolerance = 1},
         kSweepRadiusMessage},
        {"tolerance 0", {.radius = 1, .tolerance = 0, .roundingRadius = 2, .roundingTolerance = 1},
         kSweepToleranceMessage},
        {"rounded with rounding tolerance 0", {.radius = 1, .tolerance = 1, .roundingRadius = 2, .roundingTolerance = 0},
         kSweepToleranceMessage},
        {"radius and tolerance 0: the radius first", {.radius = 0, .tolerance = 0}, kSweepRadiusMessage},
        {"not rounded: the rounding values unchecked",
         {.radius = 1, .tolerance = 1, .roundingRadius = 0, .roundingTolerance = 0, .rounded = false},
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateSweep(c.values), c.message) << c.what;
}

TEST(SweepEditing, APolylineBecomesANamedSweepAtTheLevel)
{
    MToolingGlobal tooling;
    // -1 stands for a count not yet taken. The first name given makes it a running number, so the
    // same variable has to go to each call of one editor.
    int counter = -1;
    // Radius and tolerances all differ, and rounded and closed are opposite, so two values swapped
    // on their way into the sweep would show when they are read back below.
    const SweepValues values{.radius = 5, .tolerance = 1, .roundingRadius = 2, .roundingTolerance = 3,
                             .rounded = false, .closed = true};
    // A refused line must leave no trace: no feature is added and no number is used up, since the
    // first accepted sweep below is still Sweep1 although it shares the counter.
    EXPECT_EQ(AddEditorSweep(tooling, {{1, 2, 7}}, values, 3, 7, counter), nullptr) << "one point";
    EXPECT_TRUE(tooling.features.empty());

    for (int code : {1, 2, 3}) {
        std::array<int32_t, 3> a{10, 20, 30}, b{40, 50, 60};
        // Both points get the level as their coordinate along the sweep's axis, which is index
        // code - 1. For code 2 the points are {10, -250, 30} and {40, -250, 60}.
        a[size_t(code - 1)] = b[size_t(code - 1)] = -250;
        const std::vector<ToolingPoint3> points{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
        MToolingSweep* sweep = AddEditorSweep(tooling, points, values, code, -250, counter);
        ASSERT_NE(sweep, nullptr) << code;
        EXPECT_EQ(sweep->name, L"Sweep" + std::to_wstring(code));
        EXPECT_EQ(sweep->side, code);
        EXPECT_TRUE(FeatureAtLevel(*sweep, code, -250)) << code;
        // The sweep holds a line in two coordinates plus a level, so reading scene points back
        // undoes that split. The three coordinates of b differ, so an exchanged axis would fail
        // here for its code.
        const auto back = SweepScenePoints(*sweep);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[1].x, b[0]) << code;
        EXPECT_EQ(back[1].y, b[1]) << code;
        EXPECT_EQ(back[1].z, b[2]) << code;
        const SweepValues held = ValuesOfSweep(*sweep);
        EXPECT_EQ(held.radius, 5);
        EXPECT_EQ(held.roundingTolerance, 3);
        EXPECT_FALSE(held.rounded);
        EXPECT_TRUE(held.closed);
    }
    // A new editor counts on from the sweeps the tooling holds.
    int fresh = -1;
    // Three sweeps are held, named Sweep1 to Sweep3, so a count starting over from -1 has to
    // arrive at 4 and not at a name already taken.
    EXPECT_EQ(NextSweepName(tooling, fresh), L"Sweep4");

    MToolingStlData operand;
    auto* first = dynamic_cast<MToolingSweep*>(tooling.features[0].get());
    // The operation refers to the sweep by plain pointer. Deleting the sweep has to take the
    // operation along, or it would be left pointing at a feature that is gone; the other two
    // sweeps stay.
    tooling.operations.push_back(std::make_unique<MToolingOperation>(&operand, first, 2));
    ASSERT_TRUE(DeleteEditorFeature(tooling, first));
    EXPECT_TRUE(tooling.operations.empty());
    EXPECT_EQ(tooling.features.size(), 2u);
}

// The tube is closed, crosses itself nowhere and holds its ring's area along its line (each
// piece between two rings is a prism cut askew through its axis); it lies at the level, and
// a line that gives no sound tube gives no body.
TEST(SweepEditing, ASweepBuildsARoundTubeAlongItsLine)
{
    // Scene units in a millimetre; the radius below is thus 20000 units and the tolerance 500.
    constexpr int32_t mm = 10000;
    constexpr double r = 2.0 * mm, tolerance = 0.05 * mm;
    double step = 0;
    const int32_t n = MHole::ComputeCircleSegments(int32_t(r), tolerance, 8, step);
    // The tube's cross-section is a regular polygon of n corners, so its area is n/2 · r² ·
    // sin(2π/n) and not πr². With 8 corners that would be 2.83 r² against 3.14 r², far beyond the
    // volume tolerance used below.
    const double ring = 0.5 * n * r * r * std::sin(2 * std::numbers::pi / n);
    // The rounded square loses 5 mm at both ends of each side and gains four quarter circles: 4 ·
    // 10 + 2π · 5, about 71.4 mm. In the last row the line ends 3 mm from its first leg, while two
    // tubes of radius 2 mm need 4 mm between their axes, so no body may come of it.
    const struct {
        const char* what;
        int side;
        std::vector<ToolingPoint2> line;
        bool closed, rounded;
        double length; // of the line the tube follows; 0: no body
    } cases[] = {
        {"straight along Z", 3, {{0, 0}, {20 * mm, 0}}, false, false, 20.0 * mm},
        {"a sharp corner along X", 1, {{0, 0}, {20 * mm, 0}, {20 * mm, 15 * mm}}, false, false, 35.0 * mm},
        {"a closed square along Y", 2, {{0, 0}, {20 * mm, 0}, {20 * mm, 20 * mm}, {0, 20 * mm}}, true, false,
         80.0 * mm},
        {"a rounded closed square", 3, {{0, 0}, {20 * mm, 0}, {20 * mm, 20 * mm}, {0, 20 * mm}}, true, true,
         4 * (20.0 - 2 * 5) * mm + 2 * std::numbers::pi * 5 * mm},
        {"one point", 3, {{0, 0}}, false, false, 0},
        {"turning back on itself", 3, {{0, 0}, {20 * mm, 0}, {0, 1 * mm}}, false, false, 0},
        {"coming back beside itself", 3, {{0, 0}, {20 * mm, 0}, {20 * mm, 10 * mm}, {0, 10 * mm}, {0, 3 * mm}},
         false, false, 0},
    };
    for (const auto& c : cases) {
        // The lengths after the tolerance are the rounding radius of 5 mm, the rounding tolerance
        // and the level of 7 mm. The rounding values are passed for sharp lines too, where the
        // flag alone keeps them from counting.
        MToolingSweep sweep(uint8_t(c.side), c.line, r, tolerance, 5.0 * mm, 0.01 * mm, 7 * mm, c.rounded ? 1 : 0,
                            c.closed ? 1 : 0);
        // The name is set before the build because the part built carries it, as the last check of
        // the loop shows.
        sweep.SetName(L"Sweep1");
        sweep.BuildPart(nullptr);
        if (c.length == 0) {
            EXPECT_EQ(sweep.part, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(sweep.part, nullptr) << c.what;
        MStlBase& mesh = *sweep.part->GetStl();
        EXPECT_EQ(modellingtest::BadEdges(mesh), 0) << c.what;
        EXPECT_EQ(GetMeshAnalyser(&mesh).GetIntersectingTrianglesCount(), 0) << c.what;
        // The tolerance is relative to the expected volume. It is wider for rounded lines because
        // the expected length counts true arcs, which a mesh can follow only with straight pieces.
        EXPECT_NEAR(modellingtest::Volume(mesh), ring * c.length, (c.rounded ? 5e-3 : 1e-3) * ring * c.length)
            << c.what;
        CorvanCore::IntegerBox box;
        sweep.part->GetBoundingBox(box, true, MMTransformMatrix());
        const int depth = c.side - 1;
        // The box holds a minimum and a maximum for each axis in turn, so side 3 reads v[4] and
        // v[5]. The limits are exact, 50000 and 90000, which needs corners of the ring right at
        // both ends of the diameter along the axis.
        EXPECT_EQ(box.v[2 * depth], 7 * mm - int32_t(r)) << c.what;
        EXPECT_EQ(box.v[2 * depth + 1], 7 * mm + int32_t(r)) << c.what;
        EXPECT_EQ(sweep.part->GetName(), L"Sweep1");
    }
}

TEST(SweepEditing, ASweepIsPickedByItsLine)
{
    EditorScene scene;
    SetUpTestScene(scene, 3);
    MToolingGlobal tooling;
    int counter = -1;
    // The ends are chosen in pixels and turned into scene points, so the picks below can be given
    // as pixel distances from a line running level at y = 100 from x = 100 to x = 300.
    const ToolingPoint3 a = PointAtPixel(scene, 100, 100), b = PointAtPixel(scene, 300, 100);
    MToolingSweep* sweep = AddEditorSweep(tooling, {a, b}, SweepValues{}, 3, 0, counter);
    ASSERT_NE(sweep, nullptr);
    const std::vector<MToolingFeature*> features{sweep};
    // Two pixels off the line still picks it; 20 pixels beside it or 20 beyond its end does not.
    // The last of these shows that the distance is taken to the segment and not to the endless
    // line.
    EXPECT_EQ(PickSweep(features, scene, 200, 102), sweep);
    EXPECT_EQ(PickSweep(features, scene, 200, 120), nullptr);
    EXPECT_EQ(PickSweep(features, scene, 320, 100), nullptr) << "beyond its end";
    scene.axisCode = 1;
    EXPECT_EQ(PickSweep(features, scene, 200, 102), nullptr) << "drawn along another axis";
}

// The polyline being drawn: a ring of 4 pixels about each point, the segments, the rubber
// segment to the pointer and, closed, the segment from the first point to the pointer.
TEST(SweepEditing, ThePolylineShowsItsPointsSegmentsAndTheRubberSegments)
{
    struct Lines : IEditorCanvas {
        void Clear(int, int) override {}
        void SetPen(uint32_t, bool) override {}
        void Line(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
        void Text(int, int, const std::wstring&, uint32_t) override {}
        // Matches the end points in the order they were drawn, so the same segment drawn backwards
        // is not found.
        bool Has(std::array<int, 4> l) const { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
        std::vector<std::array<int, 4>> lines;
    };
    const std::vector<std::pair<int, int>> points{{10, 10}, {50, 10}};
    const std::pair<int, int> pointer{50, 40};
    for (bool closed : {false, true}) {
        Lines canvas;
        PaintPolyline(canvas, points, &pointer, closed);
        // Two rings of 12 chords, one segment and one rubber segment make 26 lines; closing adds
        // one for 27.
        ASSERT_EQ(canvas.lines.size(), 2 * 12 + 2 + (closed ? 1u : 0u)) << closed;
        // The ring's first chord turns by 30 degrees at radius 4: from (14, 10) to (10 + 3.46, 10
        // + 2), which lands on pixel (13, 12).
        EXPECT_TRUE(canvas.Has({14, 10, 13, 12})) << "the ring about the first point";
        EXPECT_TRUE(canvas.Has({10, 10, 50, 10}));
        EXPECT_TRUE(canvas.Has({50, 10, 50, 40})) << "the rubber segment";
        EXPECT_EQ(canvas.Has({10, 10, 50, 40}), closed) << "the closing segment";
        // Chords are told from segments by length: the first chord measures 1 + 2 = 3 this way,
        // while the shortest other line, the rubber segment, measures 30.
        EXPECT_EQ(std::count_if(canvas.lines.begin(), canvas.lines.end(),
                                [](const auto& l) { return std::abs(l[0] - l[2]) + std::abs(l[1] - l[3]) <= 4; }),
                  2 * 12)
            << "the rings' chords";
    }
    // Without a known pointer only the points and their segments show.
    Lines canvas;
    // Closed is on, yet without a pointer there is nowhere to draw the closing segment to, so only
    // the one ring's 12 chords remain.
    PaintPolyline(canvas, {{10, 10}}, nullptr, true);
    EXPECT_EQ(canvas.lines.size(), 12u);
}

TEST(SweepEditing, ShiftTurnsThePointOntoTheNearestEighthTurnAtItsDistance)
{
    struct Case {
        int x, y, fromX, fromY, snappedX, snappedY;
    };
    // The point (7, 6) lies 9.22 from the origin, which on the diagonal gives 6.52 each way. The
    // expected 6 is not the nearest whole number, and the mirrored row gives -6, 6. The last row
    // repeats the first one from another starting point.
    const Case cases[] = {
        {10, 1, 0, 0, 10, 0}, {7, 6, 0, 0, 6, 6},  {-7, 6, 0, 0, -6, 6},     {1, -10, 0, 0, 0, -10},
        {5, 5, 5, 5, 5, 5},   // on the last point: unchanged
        {110, 201, 100, 200, 110, 200},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        SnapToEighthTurn(x, y, c.fromX, c.fromY);
        EXPECT_EQ(x, c.snappedX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.snappedY) << c.x << "," << c.y;
    }
}

class SweepDialog : public EnglishDialogHost {
protected:
    // The prompter's log is shared by the tests, so it is emptied first; the checks below compare
    // the whole list of messages.
    SweepDialog() { hvn::win::Prompter::ClearLog(); }
};

TEST_F(SweepDialog, TheRoundingValuesCountOnlyForARoundedSweep)
{
    ASSERT_NE(english, nullptr);
    using D = CDlgMouldSweepParam;
    D dialog(&host);
    dialog.values = SweepValues{.radius = 20000, .tolerance = 100, .roundingRadius = 0, .roundingTolerance = 100};
    // Created modeless, so the test keeps control and can send the commands itself. SendMessage
    // returns only after the handler has run, which lets the messages be read straight away.
    ASSERT_TRUE(dialog.Create(D::IDD, &host));
    EXPECT_TRUE(dialog.GetDlgItem(D::IDC_ROUNDING_RADIUS)->IsWindowEnabled());
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Resource(kSweepRadiusMessage)}) << "rounding radius 0";

    hvn::win::Prompter::ClearLog();
    dialog.CheckDlgButton(D::IDC_ROUNDED, BST_UNCHECKED);
    // CheckDlgButton changes the box without notifying the dialog, so the click is sent by hand;
    // without it the rounding fields would stay enabled.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_ROUNDED, BN_CLICKED), 0);
    EXPECT_FALSE(dialog.GetDlgItem(D::IDC_ROUNDING_RADIUS)->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(D::IDC_ROUNDING_TOLERANCE)->IsWindowEnabled());
    // The rounding radius is still 0 here, so a single message about the tolerance also shows that
    // the rounding values are no longer checked.
    dialog.SetDlgItemText(D::IDC_TOLERANCE, L"0");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Resource(kSweepToleranceMessage)}) << "tolerance 0";

    hvn::win::Prompter::ClearLog();
    dialog.SetDlgItemText(D::IDC_TOLERANCE, L"0.02");
    dialog.CheckDlgButton(D::IDC_CLOSED, BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(dialog.values.radius, 20000);
    // The field is in millimetres: 0.02 typed becomes 200 scene units. The radius of 20000 came
    // through its own field unchanged.
    EXPECT_NEAR(dialog.values.tolerance, 200, 1e-6);
    EXPECT_FALSE(dialog.values.rounded);
    EXPECT_TRUE(dialog.values.closed);
    // Ending a modeless dialog with OK hides its window but does not destroy it, so the window is
    // destroyed here if it still exists.
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
}

} // namespace
