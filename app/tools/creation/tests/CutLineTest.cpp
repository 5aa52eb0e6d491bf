// The drawn cut lines: the tooth lengths from the sliders, the cut of a cube along a polyline,
// a circle and a toothed line (closed pieces whose volumes add up, minus the clearance), the
// questions before the run, and the window's tab switch and coordinate entry.
#include <gtest/gtest.h>

#include <algorithm>

#include "CreationTestSupport.h"

#include <cmath>
#include <vector>

#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "tools/creation/cut/CutDialog.h"
#include "tools/creation/cut/CutProfiles.h"
#include "tools/creation/cut/CutRun.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"
#include "ui/mouse/construct/CutData.h"

namespace {

using CorvanCore::Part;
using creationtest::Cube;
using creationtest::OpenEdges;
using creationtest::Volume;

// Lengths in these tests are in units of 0.0001 mm, so a typed 10 mm arrives as 100000.
constexpr int32_t kSide = 100000; // 10 mm
// The cast comes first so that the product is taken in double: 100000 cubed is 1e15, far beyond
// what an int32_t holds.
constexpr double kCube = double(kSide) * kSide * kSide;
constexpr double kPi = 3.14159265358979323846;

// In each row the top and base widths add up to the interval: 30 + 30 = 60, 25 + 15 = 40, 0 + 10 =
// 10. An offset setting of 50 is half the interval, 30 of 60. From scale 100 to 200 the lengths
// grow tenfold, and at scale 1 the factor 1.1 - 10^-0.01 is about 0.123, which turns an interval
// of 10 into about 1.23.
TEST(ToothLengths, FollowTheTypeTheScaleTheOffsetAndTheUnit)
{
    const CutTool::ToothLengths none;
    const struct {
        int type, scale, offset;
        bool inches;
        double top, offsetLength, interval, height, base;
    } cases[] = {
        {1, 100, 0, false, 30, 0, 60, 10, 30},
        {1, 100, 50, false, 30, 30, 60, 10, 30},
        {1, 200, 0, false, 300, 0, 600, 100, 300},
        {1, 200, 0, true, 300 / 25.4, 0, 600 / 25.4, 100 / 25.4, 300 / 25.4},
        {2, 100, 0, false, 25, 0, 40, 10, 15},
        {0, 100, 0, false, 0, 0, 10, 8, 10},
        {0, 1, 0, false, 0, 0, 10 * (1.1 - std::pow(10.0, -0.01)), 8 * (1.1 - std::pow(10.0, -0.01)),
         10 * (1.1 - std::pow(10.0, -0.01))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.scale << " " << c.offset << " " << c.inches);
        // Rounding is off here and the custom lengths are passed empty, so the expected values can
        // come from the type, scale, offset and unit alone.
        const CutTool::ToothLengths t = CutTool::ComputeToothLengths(c.type, c.scale, c.offset, c.inches, false, 0, none);
        EXPECT_NEAR(t.top, c.top, 1e-4);
        EXPECT_NEAR(t.offset, c.offsetLength, 1e-4);
        EXPECT_NEAR(t.interval, c.interval, 1e-4);
        EXPECT_NEAR(t.height, c.height, 1e-4);
        EXPECT_NEAR(t.base, c.base, 1e-4);
    }
    // The custom type takes the edits; rounding the saw teeth keeps their interval.
    const CutTool::ToothLengths custom{1, 2, 3, 4, 5};
    // The scale of 100 and offset of 50 passed along must not touch the custom type: the base
    // comes back as the 5 given, exactly, hence no tolerance.
    EXPECT_EQ(CutTool::ComputeToothLengths(3, 100, 50, false, false, 0, custom).base, 5);
    // With rounding on, top and base may shift against each other as long as they still fill the
    // interval of 10, and the rounded tooth must end up lower than the unrounded 8.
    const CutTool::ToothLengths round = CutTool::ComputeToothLengths(0, 100, 0, false, true, 1, none);
    EXPECT_NEAR(round.top + round.base, 10, 1e-9);
    EXPECT_LT(round.height, 8);
}

class CutLineTest : public creationtest::DialogTest {
protected:
    // The base class is built first, so the database, operation manager and main window exist
    // before the cube goes in. The cube has to be selected, because a cut works on the selected
    // parts and refuses to run without one.
    CutLineTest()
    {
        cube = new Part(Cube(kSide));
        db.MoveItemToDataSet(db.GetActiveDataSet(), cube, false);
        cube->SetName(L"cube");
        cube->SetSelected(true);
    }
    // The abort flag is global and would outlive the fixture; left raised, it could cancel the cut
    // of the next test.
    ~CutLineTest() override { MProgress::SetAbortFlag(false); }
    // Gives a snapshot. A cut or an undo changes the data set, so the tests call this again after
    // each of them instead of keeping an earlier list.
    std::vector<Part*> Parts() const { return creationtest::PartsOf(db.GetActiveDataSet()); }

    Part* cube = nullptr;
    MCutData data;
};

// Every row draws its line, cuts, checks the pieces and undoes the cut, so the next row starts
// from the whole cube again. A row that left its cut in place would falsify the part count and
// volumes of the rows after it.
TEST_F(CutLineTest, EachDrawnLineCutsTheCubeIntoClosedPiecesAsOneStep)
{
    const double r = 30000, h = kSide;
    const struct {
        const char* name;
        int32_t mode;
        bool twoPoints;
        double insideVolume; // of the new part; < 0: not checked
    } cases[] = {
        {"square punched", MCutData::MODE_POLYLINE, false, 50000.0 * 50000 * h},
        {"circle punched", MCutData::MODE_CIRCLE, false, kPi * r * r * h},
        {"two points cut across, the left of the line inside", MCutData::MODE_POLYLINE, true, 60000.0 * kSide * h},
        {"square teeth across", MCutData::MODE_STRAIGHT, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut data belongs to the fixture and is shared by the rows; without the reset the
        // points of the previous line would be part of the next one.
        data.Reset();
        data.mode = c.mode;
        if (c.twoPoints) {
            // The line runs from 10000 before the cube to 10000 behind it, so it crosses the part
            // completely. It goes up in y, which puts x below 60000 on its left; that side becomes
            // the new part, 60000 x 100000 x 100000 = 6e14.
            data.AddModelPoint(60000, -10000);
            data.AddModelPoint(60000, 110000);
        } else if (c.mode == MCutData::MODE_POLYLINE) {
            // The corners go round clockwise seen from above and enclose 50000 x 50000 well inside
            // the cube, so the cut punches a hole and does not reach the side walls.
            for (const auto& p : {std::pair{25000, 25000}, {25000, 75000}, {75000, 75000}, {75000, 25000}})
                data.AddModelPoint(p.first, p.second);
            data.ClosePolyline();
        } else if (c.mode == MCutData::MODE_CIRCLE) {
            data.circleRadius = int32_t(r);
            data.circleTolerance = 100; // 0.01 mm
            data.SetCircleCentreFromModel(50000, 50000);
        } else {
            data.teethOn = true;
            // Top and base fill the interval, 20000 + 20000 = 40000, and the line is 120000 long,
            // so three intervals fit. Teeth 10000 high on a line at y = 40000 stay inside the cube
            // whichever side they stand on.
            const int32_t teeth[5] = {20000, 5000, 40000, 10000, 20000}; // top, offset, interval, height, base
            std::copy(teeth, teeth + 5, data.toothLengths);
            data.SetStraightPoint(-10000, 40000);
            // Set before the second SetStraightPoint, so that the point is in place when that call
            // ends the line.
            data.constrainedPixel = MCutData::Point(110000, 40000); // the second point is the constrained one
            data.SetStraightPoint(110000, 40000);
        }
        ASSERT_TRUE(CutTool::RunCut(data));
        const std::vector<Part*> parts = Parts();
        // An ASSERT and not an EXPECT, since the checks below index the second part.
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0], cube);
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 56);
        // The sum shows that no material is lost or counted twice. Volume() gives the enclosed
        // volume only for a closed, consistently oriented mesh, which is why the open edges are
        // checked along with it.
        double total = 0;
        for (Part* part : parts) {
            EXPECT_EQ(OpenEdges(*part->GetStl()), 0) << "closed";
            total += Volume(*part->GetStl());
        }
        EXPECT_NEAR(total, kCube, 1e-6 * kCube) << "the pieces make the cube";
        // A chord 100 away from a circle of radius 30000 costs about 4/3 x 100 / 30000 = 0.44 % of
        // the area, just within the 0.5 % allowed. The toothed line carries -1 and is covered by
        // the sum alone.
        if (c.insideVolume > 0)
            // The circle's chords lie within its tolerance inside it.
            EXPECT_NEAR(Volume(*parts[1]->GetStl()), c.insideVolume, 5e-3 * c.insideVolume);
        ASSERT_TRUE(operations.Undo());
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0);
    }
}

// The band is taken per side, so a square of 50000 with 2000 all round becomes 54000 or 46000.
// Direction 0 widens the hole, 1 shrinks the piece and 2 gives each half of the band, 52000 and
// 48000.
TEST_F(CutLineTest, AClearanceTakesItsBandOutOfThePiecesByItsDirection)
{
    const double band = 2000; // 0.2 mm
    const struct {
        int32_t direction;
        double outside, inside; // the square's side for each piece
    } cases[] = {{0, 50000 + 2 * band, 50000}, {1, 50000, 50000 - 2 * band}, {2, 50000 + band, 50000 - band}};
    // The square drawn clockwise and counter-clockwise.
    std::vector<std::pair<int, int>> square{{25000, 25000}, {25000, 75000}, {75000, 75000}, {75000, 25000}};
    // Which side of the line is inside must not depend on the way round the square is drawn, so
    // both windings share the same expected volumes.
    for (const bool clockwise : {true, false})
        for (const auto& c : cases) {
            // Traces read 0 to 2 for the clockwise square and 10 to 12 for the other.
            SCOPED_TRACE(c.direction + (clockwise ? 0 : 10));
            data.Reset();
            data.mode = MCutData::MODE_POLYLINE;
            data.polylineClearanceOn = true;
            data.polylineClearance = int32_t(band);
            data.polylineClearanceDirection = c.direction;
            // The shared list is turned round in place and turned back after the points are taken.
            // Without the second reversal every other counter-clockwise row would be drawn
            // clockwise.
            if (!clockwise)
                std::reverse(square.begin(), square.end());
            // ClosePolyline is not called here, yet the expected volumes are those of the full
            // square: the run has to join the last point to the first.
            for (const auto& p : square)
                data.AddModelPoint(p.first, p.second);
            if (!clockwise)
                std::reverse(square.begin(), square.end());
            ASSERT_TRUE(CutTool::RunCut(data));
            const std::vector<Part*> parts = Parts();
            ASSERT_EQ(parts.size(), 2u);
            // The bound is 1e11. One unit more on a side of 54000 changes the volume by about
            // 1.1e10, so small rounding passes, while a widened hole with rounded corners would be
            // off by (4 - pi) x 2000 x 2000 x 100000, about 3.4e11, and fail.
            EXPECT_NEAR(Volume(*parts[0]->GetStl()), kCube - c.outside * c.outside * kSide, 1e-4 * kCube);
            EXPECT_NEAR(Volume(*parts[1]->GetStl()), c.inside * c.inside * kSide, 1e-4 * kCube);
            ASSERT_TRUE(operations.Undo());
        }
}

// The punched height is the cube's top less the level: 100000 - 40000 = 60000 for the squares,
// 100000 - 70000 = 30000 for the circle. With the band the hole is 54000 wide but the piece stays
// 50000, so those two volumes do not add up to the cube.
TEST_F(CutLineTest, AZLevelCutPunchesOnlyTheMaterialAboveTheLevel)
{
    const double r = 30000, band = 2000;
    const struct {
        const char* name;
        int32_t mode, level;
        bool clearance;
        double insideVolume, outsideVolume;
    } cases[] = {
        {"square from 4 mm up", MCutData::MODE_POLYLINE, 40000, false, 50000.0 * 50000 * 60000,
         kCube - 50000.0 * 50000 * 60000},
        {"square with a clearance band", MCutData::MODE_POLYLINE, 40000, true, 50000.0 * 50000 * 60000,
         kCube - 54000.0 * 54000 * 60000},
        {"circle from 7 mm up", MCutData::MODE_CIRCLE, 70000, false, kPi * r * r * 30000, kCube - kPi * r * r * 30000},
        {"a level below the part cuts through", MCutData::MODE_POLYLINE, -10000, false, 50000.0 * 50000 * kSide,
         kCube - 50000.0 * 50000 * kSide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.Reset();
        data.mode = c.mode;
        if (c.mode == MCutData::MODE_CIRCLE) {
            // The circle has a level and a switch of its own, apart from the polyline's zCutOn and
            // zLevel.
            data.circleZCutOn = true;
            data.circleZLevel = c.level;
            data.circleRadius = int32_t(r);
            data.circleTolerance = 100;
            data.SetCircleCentreFromModel(50000, 50000);
        } else {
            data.zCutOn = true;
            data.zLevel = c.level;
            data.polylineClearanceOn = c.clearance;
            // The width is filled in for every polyline row; the switch alone decides, and the
            // rows with it off expect the plain 50000 square.
            data.polylineClearance = int32_t(band);
            data.polylineClearanceDirection = 0;
            for (const auto& p : {std::pair{25000, 25000}, {25000, 75000}, {75000, 75000}, {75000, 25000}})
                data.AddModelPoint(p.first, p.second);
            data.ClosePolyline();
        }
        ASSERT_TRUE(CutTool::RunCut(data));
        const std::vector<Part*> parts = Parts();
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0], cube);
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 56);
        for (Part* part : parts) {
            MStlAnalyser& analyser = GetMeshAnalyser(part->GetStl());
            // badEdges is a stored count, so it is brought up to date before it is read.
            analyser.UpdateBadEdgeCounts();
            EXPECT_EQ(analyser.badEdges, 0) << "closed";
            EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0) << "no crossing triangles";
            EXPECT_GT(Volume(*part->GetStl()), 0) << "facing outward";
        }
        const double tolerance = (c.mode == MCutData::MODE_CIRCLE ? 5e-3 : 1e-6) * kCube;
        EXPECT_NEAR(Volume(*parts[1]->GetStl()), c.insideVolume, tolerance);
        EXPECT_NEAR(Volume(*cube->GetStl()), c.outsideVolume, tolerance);
        // Below the level the part is whole.
        EXPECT_EQ(parts[1]->GetStl()->GetBoundingBoxMinZ(), std::max(c.level, 0));
        ASSERT_TRUE(operations.Undo());
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0);
    }
}

TEST_F(CutLineTest, AnOpenPartAsksFirstAndYesStopsWithTheCutDataReset)
{
    MStlTriangle* first = nullptr;
    // Keeps the first triangle the walk meets and removes it after the walk has ended, so the mesh
    // does not change while it is being iterated. One missing triangle is enough to make the part
    // open.
    cube->GetStl()->ForEachTriangle([&first](MStlTriangle* t) { first = first ? first : t; });
    cube->GetStl()->RemoveTriangle(first);
    data.mode = MCutData::MODE_POLYLINE;
    data.AddModelPoint(60000, -10000);
    data.AddModelPoint(60000, 110000);
    // One scripted answer for one question; the log is then expected to hold exactly that one
    // prompt.
    hvn::win::Prompter::ScriptSteps({{IDYES, nullptr, {}}});
    EXPECT_FALSE(CutTool::RunCut(data));
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    // Yes gives up the drawn line as well as the run: the mode is back to none and the points are
    // gone, while the part and the undo list stay untouched.
    EXPECT_EQ(data.mode, MCutData::MODE_NONE);
    EXPECT_TRUE(data.modelPoints.empty());
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_EQ(Parts().size(), 1u);
}

TEST_F(CutLineTest, TheWindowResetsPointsOnATabSwitchAndEntersTypedCoordinates)
{
    // Set before the window is created, since the cut data is expected to report the top view as
    // soon as the first tab is chosen.
    db.GetActiveDataSet()->GetViewPoint().SetAngles(0, 0, 0); // the top view
    auto window = std::make_unique<CDlgCutContainer>(&main);
    ASSERT_TRUE(window->Create(&main));
    window->SelectTab(0);
    MCutData& cut = window->GetCutData();
    EXPECT_EQ(cut.mode, MCutData::MODE_POLYLINE);
    EXPECT_TRUE(cut.topView);
    window->EnterCoordinates(10, 5);
    ASSERT_EQ(cut.modelPoints.size(), 1u);
    EXPECT_EQ(cut.modelPoints[0].x, 100000);
    EXPECT_EQ(cut.modelPoints[0].y, 50000);
    // Typed values follow the unit of the moment: 10 inches are 254 mm or 2540000 units, 5 are
    // 1270000. The point entered before the change must keep its place.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    window->EnterCoordinates(10, 5);
    ASSERT_EQ(cut.modelPoints.size(), 2u);
    EXPECT_EQ(cut.modelPoints[1].x, 2540000);
    EXPECT_EQ(cut.modelPoints[1].y, 1270000);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    // With two points there is one to remove, but Close stays disabled.
    EXPECT_TRUE(window->Page(0).GetDlgItem(int(CDlgCutContainer::kRemoveLast))->IsWindowEnabled());
    EXPECT_FALSE(window->Page(0).GetDlgItem(int(CDlgCutContainer::kClose))->IsWindowEnabled());

    window->SelectTab(1);
    EXPECT_EQ(cut.mode, MCutData::MODE_CIRCLE);
    window->SelectTab(0);
    EXPECT_TRUE(cut.modelPoints.empty()) << "the tab switch reset the points";

    // The straight page's default type at the middle of the scale: the saw teeth.
    window->SelectTab(2);
    // Index 2 is the interval and 3 the height: 10 mm and 8 mm, the same as type 0 at scale 100 in
    // the first test.
    EXPECT_EQ(cut.toothLengths[2], 100000);
    EXPECT_EQ(cut.toothLengths[3], 80000);
    window->DestroyWindow();
}

// Under the printer's front end, with its printer the active machine, only the polyline tab is
// offered; the tab the user keeps for the other editions stays stored.
TEST_F(CutLineTest, ThePrintersFrontEndOffersThePolylineTabOnly)
{
    for (bool printer : {false, true}) {
        SCOPED_TRACE(printer);
        // Stored anew for each pass, so that both start from the straight tab as the user's last
        // choice.
        SetPreferenceValue<int32_t>(CDlgCutContainer::kChapter, L"cur_tab", 2);
        CutTool::SetRepairAfterCut([printer] { return printer; });
        auto window = std::make_unique<CDlgCutContainer>(&main);
        ASSERT_TRUE(window->Create(&main));
        EXPECT_EQ(window->SendDlgItemMessage(int(CDlgCutContainer::kTabs), TCM_GETITEMCOUNT), printer ? 1 : 4);
        EXPECT_EQ(window->CurrentTab(), printer ? 0 : 2);
        EXPECT_EQ(window->GetCutData().mode, printer ? MCutData::MODE_POLYLINE : MCutData::MODE_STRAIGHT);
        EXPECT_TRUE(window->Page(window->CurrentTab()).GetStyle() & WS_VISIBLE) << "its page is the one set to show";
        window->DestroyWindow();
        // Checked after the window is gone, so a write on closing would be noticed too: the
        // printer's window showed tab 0 but must leave the stored 2 alone.
        EXPECT_EQ(PreferenceValue<int32_t>(CDlgCutContainer::kChapter, L"cur_tab", -1), 2);
    }
    // The hook is global; an empty function takes it out for the tests that follow.
    CutTool::SetRepairAfterCut({});
}

// Whether the page's control is set to show (the window itself need not be on screen).
bool Shown(CDialog& page, UINT id)
{
    // Reads the control's own style bit, as IsWindowVisible would also demand that every parent is
    // visible. A control that does not exist counts as not shown.
    HWND control = ::GetDlgItem(page.m_hWnd, int(id));
    return control && (::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

TEST_F(CutLineTest, ThePreviewSweepsTheLineAsACurtainOrTracesItOnThePartsAndThePagesShowTheirPictures)
{
    db.GetActiveDataSet()->GetViewPoint().SetAngles(0, 0, 0);
    auto window = std::make_unique<CDlgCutContainer>(&main);
    ASSERT_TRUE(window->Create(&main));
    window->SelectTab(0);
    MCutData& cut = window->GetCutData();
    const double square[4][2] = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
    for (const auto& corner : square)
        window->EnterCoordinates(corner[0], corner[1]);
    cut.ClosePolyline();
    auto& poly = static_cast<CDlgCutPage&>(window->Page(0));
    const CutPreview& preview = window->Preview();

    window->OnPageCommand(poly, CDlgCutContainer::kPreview, BN_CLICKED);
    ASSERT_TRUE(preview.IsActive());
    EXPECT_EQ(CCorvanView::FrameLayers().cutPreview, &preview) << "the views draw it";
    EXPECT_FALSE(preview.IsTraceMode());
    // Four sides with two triangles each make 8. The cast is there because the preview hands its
    // mesh out as const while the counting is called on a non-const one.
    EXPECT_EQ(const_cast<MStlBase&>(preview.GetMesh()).CountTriangles(), 8u) << "a quad for each side of the square";
    EXPECT_TRUE(poly.GetDlgItem(int(CDlgCutContainer::kClearPreview))->IsWindowEnabled());
    EXPECT_FALSE(poly.GetDlgItem(int(CDlgCutContainer::kPreview))->IsWindowEnabled());
    window->OnPageCommand(poly, CDlgCutContainer::kClearPreview, BN_CLICKED);
    EXPECT_FALSE(preview.IsActive());
    EXPECT_FALSE(cut.previewShown);
    EXPECT_EQ(CCorvanView::FrameLayers().cutPreview, nullptr);

    // CheckDlgButton changes just the button it names, so the old choice has to be cleared by hand
    // before the new one is set.
    poly.CheckDlgButton(int(CDlgCutContainer::kPreviewTypes[0]), BST_UNCHECKED);
    poly.CheckDlgButton(int(CDlgCutContainer::kPreviewTypes[1]), BST_CHECKED);
    window->OnPageCommand(poly, CDlgCutContainer::kPreview, BN_CLICKED);
    ASSERT_TRUE(preview.IsActive());
    ASSERT_TRUE(preview.IsTraceMode());
    ASSERT_EQ(preview.GetTracedParts(), std::vector<Part*>{cube});
    // The square's traces on the cube's top and bottom, inside the square.
    MStlBase& traces = const_cast<MStlBase&>(preview.GetMesh());
    EXPECT_GT(traces.CountPoints(), 0);
    // The corners typed as 3 and 7 mm are 30000 and 70000 units. A vertical curtain meets the
    // cube's flat faces at z = 0 and z = 100000 only, so a point at another height would not be a
    // trace.
    for (MStlPoint* p = traces.GetPointContainer().GetHead(); p; p = p->Next()) {
        EXPECT_TRUE(p->z == 0 || p->z == kSide) << p->z;
        EXPECT_TRUE(p->x >= 30000 && p->x <= 70000 && p->y >= 30000 && p->y <= 70000) << p->x << " " << p->y;
    }
    // Another page starts over: the preview goes with the points.
    window->SelectTab(1);
    EXPECT_FALSE(preview.IsActive());
    EXPECT_EQ(CCorvanView::FrameLayers().cutPreview, nullptr);

    CDialog& straight = window->Page(2);
    // Sets the four radio buttons as a click would and then sends the click's command, which is
    // what makes the page update its pictures.
    const auto teeth = [&](int type) {
        for (int k = 0; k < 4; ++k)
            straight.CheckDlgButton(int(CDlgCutContainer::kToothTypes[k]), k == type ? BST_CHECKED : BST_UNCHECKED);
        window->OnPageCommand(static_cast<CDlgCutPage&>(straight), CDlgCutContainer::kToothTypes[type], BN_CLICKED);
    };
    window->SelectTab(2);
    // There are three pictures for four types, so type 3, the custom one, must show none of them.
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        teeth(type);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Shown(straight, CDlgCutContainer::kToothPictures[k]), k == type);
            EXPECT_NE(straight.SendDlgItemMessage(int(CDlgCutContainer::kToothPictures[k]), STM_GETIMAGE, IMAGE_BITMAP, 0),
                      0) << "the picture has its bitmap";
        }
    }
    teeth(0);

    window->SelectTab(3);
    CDialog& section = window->Page(3);
    // Starts with the pins, so the picture has to appear and then go again. Setting a combo box's
    // selection by message sends no CBN_SELCHANGE, hence the command that follows it.
    for (int feature : {2, 1, 0}) {
        ::SendMessageW(::GetDlgItem(section.m_hWnd, int(CDlgCutContainer::kFeature)), CB_SETCURSEL, WPARAM(feature), 0);
        window->OnPageCommand(static_cast<CDlgCutPage&>(section), CDlgCutContainer::kFeature, CBN_SELCHANGE);
        EXPECT_EQ(Shown(section, CDlgCutContainer::kPinsPicture), feature == 2) << feature;
    }
    // FromHandlePermanent returns an object just when one is attached to the window, with no
    // temporary wrapper, so the cast proves that the page made its own image control.
    auto* pins = dynamic_cast<MFCA::StaticImage*>(
        CWnd::FromHandlePermanent(::GetDlgItem(section.m_hWnd, int(CDlgCutContainer::kPinsPicture))));
    ASSERT_NE(pins, nullptr) << "the pins' picture is the page's image control";
    ASSERT_NE(pins->GetImage(), nullptr);
    EXPECT_GT(pins->GetImage()->GetWidth(), 0u) << "decoded from the language library";
    window->DestroyWindow();
}

} // namespace
