// Marking by a dragged window, a freehand polygon and a freehand stroke: what lies inside
// is marked on release, Shift at release unmarks, and a gesture that draws no region
// leaves neither marks nor an undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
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

// A bumpy 60 x 60 grid about the origin, turned and moved by its placement and seen through a tilted view
// about 300 pixels across, every 13th triangle hidden.
struct TiltedGrid {
    std::unique_ptr<Part> part;
    MMTransformMatrix view;
    size_t visible = 0;

    TiltedGrid()
    {
        auto* mesh = new MStlBase();
        const int n = 60;
        auto corner = [](int i, int j, int32_t out[3]) {
            out[0] = 1000 * (i - 30);
            out[1] = 1000 * (j - 30);
            out[2] = 300 * ((i * 7 + j * 3) % 5);
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                int32_t a[3], b[3], c[3], d[3];
                corner(i, j, a), corner(i + 1, j, b), corner(i + 1, j + 1, c), corner(i, j + 1, d);
                mesh->AddTriangle(a, b, c);
                mesh->AddTriangle(a, c, d);
            }
        int k = 0;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (++k % 13 == 0)
                t->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
            else
                ++visible;
        });
        part = std::make_unique<Part>(mesh);
        part->SetTransformation(Turned(25, 10, 2000, -1000, 700, 1.0));
        view = Turned(20, 30, 400, 400, 0, 5e-3);
    }
    // A turn about z then x, scaled, then moved.
    static MMTransformMatrix Turned(double aboutZ, double aboutX, double dx, double dy, double dz, double scale)
    {
        const double z = aboutZ * M_PI / 180, x = aboutX * M_PI / 180;
        const double rz[3][3] = {{std::cos(z), -std::sin(z), 0}, {std::sin(z), std::cos(z), 0}, {0, 0, 1}};
        const double rx[3][3] = {{1, 0, 0}, {0, std::cos(x), -std::sin(x)}, {0, std::sin(x), std::cos(x)}};
        double m[16] = {0};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    m[r * 4 + c] += scale * rx[r][k] * rz[k][c];
        m[3] = dx, m[7] = dy, m[11] = dz, m[15] = 1;
        MMTransformMatrix t;
        t.SetMatrix(m);
        return t;
    }
};

TEST(ContourSelectionTree, TakesTheSameTrianglesAsTestingEveryOne)
{
    TiltedGrid grid;
    struct Case {
        const char* name;
        ContourSelection region;
        size_t atLeast;
    };
    const Case cases[] = {
        {"window", {{{330, 300}, {470, 300}, {470, 460}, {330, 460}}}, 100},
        {"window given from its bottom right", {{{470, 460}, {470, 300}, {330, 300}, {330, 460}}}, 100},
        {"zero-width window", {{{400, 250}, {400, 250}, {400, 560}, {400, 560}}}, 0},
        {"non-convex polygon", {{{300, 280}, {500, 300}, {380, 380}, {520, 520}, {290, 470}}}, 100},
        {"band", {{{280, 300}, {420, 420}, {540, 330}}, true, 40}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MStlTriangle*> culled = c.region.Select({grid.part.get()}, grid.view)[0];
        std::vector<MStlTriangle*> every = c.region.SelectIn({grid.part.get()}, grid.view, false)[0];
        EXPECT_TRUE(MeshQueries::HasCachedTriangleTree(grid.part->GetStl()));
        EXPECT_GE(every.size(), c.atLeast);
        EXPECT_LT(every.size(), grid.visible);
        std::sort(culled.begin(), culled.end());
        std::sort(every.begin(), every.end());
        EXPECT_EQ(culled, every);
    }
}

} // namespace
