// The picking mode base in a headless view: what each pick answers against the stored
// pick, the plane pick's memory of the last triangle, the cylinder and sphere fits, the grid
// snap, the point filters and the order in which the overlay draws the stored picks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "MouseTestSupport.h"
#include "model/scene/database/GridParameters.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/mouse/picking/MousePick.h"

using namespace mousetest;
using P = MMPoint3d<double>;
using Corners = std::vector<std::pair<LONG, LONG>>;

namespace {

Corners Points(const hvn::win::DrawRecord& record)
{
    Corners out;
    for (const POINT& p : record.points)
        out.emplace_back(p.x, p.y);
    return out;
}

class PickingTool : public MMousePick {
public:
    using MMousePick::MMousePick;
    int GetModeIndex() const override { return 40; }
};

class PickMode : public ::testing::Test {
protected:
    PickMode() { MMousePick::ForgetLastPlaneTriangle(); }
    ~PickMode() override { MMousePick::ForgetLastPlaneTriangle(); }
    void Snapping(const wchar_t* name, bool on)
    {
        ASSERT_TRUE(preferences.SetValue(L"Snapping", name, CorvanCore::PreferenceValue(on)));
    }
    CorvanCore::GridParameters& Grid(int32_t spacing, int32_t extent)
    {
        CorvanCore::GridParameters& grid = *CorvanCore::GetOrCreateGridParameters(view.set);
        grid.visible = true;
        grid.size = spacing;
        grid.extent = extent;
        grid.height = 0;
        return grid;
    }

    CPreferencesRP preferences;
    SceneView view;
    PickingTool pick{&view, -1};
};

// Pixels of the scene view: x = 150 + model x, y = 150 - model y.
TEST_F(PickMode, PointPickAnswersNewNothingOrSame)
{
    view.AddSquare(50);
    P point;
    EXPECT_EQ(pick.PickPoint(point, {160, 140}, nullptr), MMousePick::PICK_NEW);
    EXPECT_EQ(point, P(10, 10, 0));
    EXPECT_TRUE(pick.HasPick());
    pick.SetPoint(point);
    EXPECT_EQ(pick.PickPoint(point, {160, 140}, nullptr), MMousePick::PICK_SAME);

    P empty(1, 2, 3);
    EXPECT_EQ(pick.PickPoint(empty, {290, 10}, nullptr), MMousePick::PICK_NOTHING);
    EXPECT_FALSE(pick.HasPick());
    P stored = point;
    EXPECT_EQ(pick.PickPoint(stored, {290, 10}, nullptr), MMousePick::PICK_SAME)
        << "nothing found, but the output still equals the stored point";
    EXPECT_FALSE(pick.HasPick());

    pick.ResetPicks();
    EXPECT_FALSE(pick.GetPoint(point));
}

TEST_F(PickMode, EdgeAndLinePicksDifferOnlyWhenNothingIsFound)
{
    view.AddSquare(50);
    MMLine edge;
    // 3 pixels above the square's lower side: the nearest edge of the triangle hit.
    EXPECT_EQ(pick.PickTriangleEdge(edge, {160, 197}), MMousePick::PICK_NEW);
    EXPECT_EQ(edge, MMLine(P(-50, -50, 0), P(50, -50, 0)));
    pick.SetLine(edge);
    EXPECT_EQ(pick.PickTriangleEdge(edge, {140, 197}), MMousePick::PICK_SAME);

    // Nothing found, the output still equal to the stored line: the line pick says "same",
    // the edge pick "nothing".
    MMLine stored = edge;
    EXPECT_EQ(pick.PickTriangleEdge(stored, {290, 10}), MMousePick::PICK_NOTHING);
    stored = edge;
    EXPECT_EQ(pick.PickLine(stored, {290, 10}), MMousePick::PICK_SAME);
    EXPECT_FALSE(pick.HasPick());
}

TEST_F(PickMode, PlanePickRemembersTheLastTriangleUntilEmptySpace)
{
    view.AddSquare(50);
    MMPlane plane;
    float corners[12];
    MStlTriangle* triangle = nullptr;
    EXPECT_EQ(pick.PickPlane(plane, corners, {160, 160}, &triangle), MMousePick::PICK_NEW);
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(plane.normal, P(0, 0, 1));
    EXPECT_EQ((std::vector<float>(corners + 9, corners + 12)), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(pick.PickPlane(plane, corners, {161, 161}, nullptr), MMousePick::PICK_SAME);
    PickingTool other(&view, -1);
    EXPECT_EQ(other.PickPlane(plane, corners, {160, 160}, nullptr), MMousePick::PICK_SAME)
        << "every mode shares the memory";

    EXPECT_EQ(pick.PickPlane(plane, corners, {290, 10}, &triangle), MMousePick::PICK_NOTHING);
    EXPECT_EQ(triangle, nullptr);
    EXPECT_EQ(pick.PickPlane(plane, corners, {160, 160}, nullptr), MMousePick::PICK_NEW);
}

// A surface of revolution round the x axis through the rings (x, radius) of the profile,
// 48 facets round, facing out; a ring of radius 0 closes the surface there.
MStlBase* Revolved(const std::vector<std::pair<double, double>>& profile)
{
    auto at = [&](size_t i, int j, int32_t p[3]) {
        const double a = 2 * M_PI * (j % 48) / 48;
        p[0] = int32_t(std::lround(profile[i].first));
        p[1] = int32_t(std::lround(profile[i].second * std::cos(a)));
        p[2] = int32_t(std::lround(profile[i].second * std::sin(a)));
    };
    auto* mesh = new MStlBase();
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (int j = 0; j < 48; ++j) {
            int32_t a[3], b[3], c[3], d[3];
            at(i, j, a);
            at(i + 1, j, b);
            at(i + 1, j + 1, c);
            at(i, j + 1, d);
            if (profile[i + 1].second > 0)
                mesh->AddTriangle(a, c, b);
            if (profile[i].second > 0)
                mesh->AddTriangle(a, d, c);
        }
    return mesh;
}

TEST_F(PickMode, CylinderAndSpherePicksFitTheSurfaceUnderTheCursor)
{
    // 1000 units a pixel: parts of a few millimetres, as the fits' tolerances expect.
    CorvanCore::ViewPoint& camera = view.set.GetViewPoint();
    camera.SetViewWindow(-150000, -150000, 150000, 150000);
    camera.SetDepthRange(-1000000, 1000000);
    const POINT onTop{170, 140}, beside{20, 20};
    {
        // A tube of radius 50000 round the x axis from -100000 to 100000.
        view.AddMesh(Revolved({{-100000, 50000}, {100000, 50000}}));
        MMCylinder cylinder;
        EXPECT_EQ(pick.PickCylinder(cylinder, onTop), MMousePick::PICK_NEW);
        EXPECT_TRUE(pick.HasPick());
        EXPECT_NEAR(cylinder.radius, 50000, 5);
        EXPECT_NEAR(std::fabs(cylinder.axis.A.x - cylinder.axis.B.x), 200000, 5);
        EXPECT_NEAR(cylinder.axis.A.y, 0, 5);
        EXPECT_NEAR(cylinder.axis.B.z, 0, 5);
        pick.SetCylinder(cylinder);
        MMCylinder again;
        EXPECT_EQ(pick.PickCylinder(again, onTop), MMousePick::PICK_SAME);
        MMCylinder none;
        EXPECT_EQ(pick.PickCylinder(none, beside), MMousePick::PICK_NOTHING);
        EXPECT_FALSE(pick.HasPick());
        MMCylinder stored = cylinder;
        EXPECT_EQ(pick.PickCylinder(stored, beside), MMousePick::PICK_SAME)
            << "nothing found, but the output still equals the stored cylinder";
    }
    {
        // A sphere of radius 50000 about the origin, closed at both poles, on a compact
        // part: the pick has it made editable (the user says yes) and fits it.
        view.set.RemoveItem(view.parts.back().get(), false);
        view.parts.clear();
        std::vector<std::pair<double, double>> profile;
        for (int i = 0; i <= 24; ++i)
            profile.emplace_back(-50000 * std::cos(M_PI * i / 24), 50000 * std::sin(M_PI * i / 24));
        profile.front().second = profile.back().second = 0;
        CorvanCore::Part* part = view.AddMesh(Revolved(profile));
        part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
        AnsweringMemory answer;
        answer.yes = true;
        DocumentHooks::InstallPartMemoryStates(&answer);
        MMSphere sphere;
        EXPECT_EQ(pick.PickSphere(sphere, onTop), MMousePick::PICK_NEW);
        DocumentHooks::InstallPartMemoryStates(nullptr);
        EXPECT_EQ(answer.asked, 1);
        EXPECT_TRUE(pick.HasPick());
        EXPECT_NEAR(sphere.radius, 50000, 5);
        EXPECT_NEAR(sphere.centre.Distance(P(0, 0, 0)), 0, 5);
        pick.SetSphere(sphere);
        MMSphere again;
        EXPECT_EQ(pick.PickSphere(again, onTop), MMousePick::PICK_SAME);
        MMSphere none;
        EXPECT_EQ(pick.PickSphere(none, beside), MMousePick::PICK_NOTHING);
        EXPECT_FALSE(pick.HasPick());
    }
}

TEST_F(PickMode, GridSnap)
{
    Snapping(L"points_grid", true);
    struct Case {
        const char* what;
        int32_t spacing, extent;
        P model;
        bool snaps;
        P node;
    };
    const Case cases[] = {
        {"near the corner below", 10, 1000, P(14, -16, 0), true, P(10, -20, 0)},
        {"near the corner beyond", 10, 1000, P(-17, 23, 0), true, P(-20, 20, 0)},
        {"halfway in x", 10, 1000, P(15, -16, 0), false, P(7, 7, 7)},
        {"outside the extent", 10, 10, P(24, 4, 0), false, P(0, 0, 0)},
        {"half extent 0", 10, 0, P(14, -16, 0), false, P(7, 7, 7)},
    };
    for (const Case& c : cases) {
        Grid(c.spacing, c.extent);
        P point(7, 7, 7);
        EXPECT_EQ(pick.PickGridPoint(point, int(150 + c.model.x), int(150 - c.model.y)), c.snaps) << c.what;
        EXPECT_EQ(point, c.node) << c.what;
    }

    Grid(10, 1000).visible = false;
    P point;
    EXPECT_FALSE(pick.PickGridPoint(point, 164, 166)) << "hidden grid";
    Grid(10, 1000);
    Snapping(L"points_grid", false);
    EXPECT_FALSE(pick.PickGridPoint(point, 164, 166)) << "snapping off";
}

TEST_F(PickMode, PointFiltersChooseKinds)
{
    view.AddSquare(50);
    Grid(10, 1000);
    Snapping(L"points_grid", true);
    Snapping(L"points_stl_surface", false);
    P point;

    // Surface points refused: the base filter falls back to the grid node under the part.
    MMousePick::PickDetails any;
    EXPECT_EQ(pick.PickPoint(point, {163, 138}, &any), MMousePick::PICK_NEW);
    EXPECT_EQ(any.kind, MMousePick::PickDetails::KIND_GRID);
    EXPECT_EQ(point, P(10, 10, 0));

    // Items only: no surface point and no grid node either.
    MMousePick::PickDataItem<CorvanCore::Part> parts;
    point = P(1, 1, 1);
    EXPECT_EQ(pick.PickPoint(point, {163, 138}, &parts), MMousePick::PICK_NOTHING);
    EXPECT_EQ(parts.kind, 0);
    EXPECT_FALSE(pick.HasPick());

    // A mesh corner is a point on the part.
    Snapping(L"points_with_triangles", true);
    EXPECT_EQ(pick.PickPoint(point, {102, 198}, &parts), MMousePick::PICK_NEW);
    EXPECT_EQ(parts.kind, MMousePick::PickDetails::KIND_ITEM);
    EXPECT_EQ(parts.item, view.parts[0].get());
    EXPECT_EQ(point, P(-50, -50, 0));
    EXPECT_FALSE(parts.AcceptItem(nullptr));
}

TEST_F(PickMode, OverlayDrawsTheSetBitsPointFirstTriangleLast)
{
    mousetest::RecordingOverlay overlay;

    pick.SetPoint(P(10, 10, 0));
    const P triangle[3] = {P(0, 0, 0), P(20, 0, 0), P(0, 20, 0)};
    pick.SetTriangle(triangle);
    pick.SetLine(MMLine(P(0, 0, 0), P(5, 5, 0)));
    pick.DrawOverlay(&overlay.context);
    EXPECT_TRUE(overlay.Drawn().empty()) << "mode state 0 draws nothing";

    pick.SetModeState(0x41);
    pick.DrawOverlay(&overlay.context);
    const std::vector<hvn::win::DrawRecord> drawn = overlay.Drawn();
    ASSERT_EQ(drawn.size(), 2u) << "the line's bit is not set";
    EXPECT_EQ(drawn[0].op, "Ellipse");
    EXPECT_EQ(Points(drawn[0]), (Corners{{155, 135}, {165, 145}}));
    EXPECT_EQ(drawn[1].op, "Polyline");
    EXPECT_EQ(Points(drawn[1]), (Corners{{150, 150}, {170, 150}, {150, 130}, {150, 150}}));
    EXPECT_EQ(drawn[0].pen, RGB(104, 181, 255)) << "the snapping colour";
    EXPECT_EQ(drawn[1].brush, CLR_INVALID);

    // Reset forgets the point but keeps the triangle.
    pick.ResetPicks();
    P point;
    P kept[3];
    EXPECT_FALSE(pick.GetPoint(point));
    EXPECT_TRUE(pick.GetTriangle(kept));
    EXPECT_EQ(pick.GetModeState(), 0);
}

} // namespace
