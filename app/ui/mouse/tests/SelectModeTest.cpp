// The selection mode in a headless view: clicks by the nearest box centre and then by the
// ray, bands either way, the one-item rule, the log written once per change, and the
// context menu of a right click that did not move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MouseTestSupport.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "document/DocumentHooks.h"
#include "ui/mouse/camera/CameraPanZoom.h"
#include "ui/mouse/selection/SelectMode.h"

using namespace mousetest;

namespace {

class SelectMode : public ::testing::Test {
protected:
    SelectMode() : m_traceMask(MLogManager::GetPlugIn().GetLevel(MLogPlugIn::OUTPUT_FILE))
    {
        MMouseSelect::ForgetLastSelection();
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask | 8); // trace lines too
    }
    ~SelectMode() override
    {
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask);
        MMouseSelect::ForgetLastSelection();
    }

    void Click(POINT at, UINT keys = 0)
    {
        select.OnLButtonDown(MK_LBUTTON | keys, at);
        select.OnLButtonUp(keys, at);
    }
    void Band(POINT from, POINT to, UINT keys = 0)
    {
        select.OnLButtonDown(MK_LBUTTON | keys, from);
        select.OnMove(MK_LBUTTON | keys, to);
        select.OnLButtonUp(keys, to);
    }
    int Logged() const
    {
        int n = 0;
        for (const auto& e : log.Events())
            n += e.message == "... Selected Part via Mouse Click";
        return n;
    }
    std::vector<bool> Selected() const
    {
        std::vector<bool> out;
        for (const auto& p : view.parts)
            out.push_back(p->IsSelected());
        return out;
    }

    MLogManager m_logs; // the application's log, whose trace lines carry the entries
    LONG m_traceMask;
    testlog::Capture log{"Log"};
    SceneView view;
    MMouseSelect select{&view};
};

// Pixels of the scene view: x = 150 + model x, y = 150 - model y.
TEST_F(SelectMode, ClicksByTheNearestCentreThenByTheRayAndOneLogPerChange)
{
    view.AddSquare(5, -50, 0); // centre at pixel (100, 150)
    view.AddSquare(5, 50, 0);  // (200, 150)

    Click({100, 150});
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));
    Click({100, 150});
    EXPECT_EQ(Logged(), 1) << "the same part twice is one change";

    Click({100, 150}, MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));
    EXPECT_EQ(Logged(), 1) << "Shift on a selected part changes nothing";
    Click({200, 150}, MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true}));
    EXPECT_EQ(Logged(), 2);

    // Nine pixels from a centre is near enough; ten is not, and the ray meets nothing there.
    Click({109, 150});
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));
    Click({110, 150});
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false})) << "a replacing click on nothing clears";

    // Off every centre but on a part's surface: the ray decides.
    view.AddSquare(40, 0, 60); // centre at (150, 90), spans pixels 110 to 190
    Click({180, 120});
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true}));
}

TEST_F(SelectMode, BandsEitherWayAndTheLoneItem)
{
    view.AddSquare(5, -50, 0); // (100, 150)
    view.AddSquare(5, 50, 0);  // (200, 150)
    view.AddSquare(5, 0, 50);  // (150, 100)

    std::vector<std::vector<bool>> results;
    for (const auto& [from, to] : std::vector<std::pair<POINT, POINT>>{{{90, 90}, {160, 160}}, {{160, 160}, {90, 90}}}) {
        Band({0, 0}, {1, 1}); // nothing: everything deselected
        EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
        Band(from, to);
        results.push_back(Selected());
    }
    EXPECT_EQ(results[0], (std::vector<bool>{true, false, true}));
    EXPECT_EQ(results[1], results[0]);
    // Ctrl adds.
    Band({190, 140}, {210, 160}, MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true}));

    SceneView lone;
    MMouseSelect alone(&lone);
    CorvanCore::Part* part = lone.AddSquare(20);
    alone.OnLButtonDown(MK_LBUTTON, lone.Centre());
    alone.OnLButtonUp(0, lone.Centre());
    EXPECT_FALSE(part->IsSelected()) << "one boxed item is never chosen by the mouse";
}

// Records the context menus the frame would show: the selection's, and the view's own.
class MenuHost : public mousetest::QuietCommandHost {
public:
    void ShowSelectionContextMenu(HWND__*, int32_t x, int32_t y) override { menus.push_back({x, y}); }
    void ShowViewContextMenu(HWND__*, int32_t x, int32_t y) override { viewMenus.push_back({x, y}); }
    std::vector<POINT> menus, viewMenus;
};

TEST(SelectModeMenu, ARightClickShowsTheMenuARightDragRotates)
{
    CPreferencesRP preferences; // the default bindings: the right button rotates
    RegisterCameraModes();
    MenuHost host;
    DocumentHooks::InstallCommandHost(&host);
    {
        SceneView view;
        CorvanCore::Part* left = view.AddSquare(5, -50, 0); // centre at pixel (100, 150)
        CorvanCore::Part* right = view.AddSquare(5, 50, 0); // (200, 150)
        right->SetSelected(true);
        MMouseManager manager;
        manager.RegisterViewModes(&view);
        manager.ActivateMode(MouseModeIndex::Select);

        ASSERT_TRUE(manager.BoundRButtonDown(MK_RBUTTON, {40, 40}));
        manager.OnRButtonUp(0, {80, 40});
        EXPECT_TRUE(host.menus.empty() && host.viewMenus.empty()) << "a drag rotates";
        EXPECT_NE(view.Angles(), (std::vector<double>{0, 0, 0}));
        view.GetDataSet()->GetViewPoint().SetAngles(0, 0, 0); // the pixels of the parts above again

        ASSERT_TRUE(manager.BoundRButtonDown(MK_RBUTTON, {40, 40}));
        manager.OnRButtonUp(0, {40, 40});
        ASSERT_EQ(host.menus.size(), 1u) << "empty space with a selection: the selection's menu";
        EXPECT_EQ(host.menus[0].x, 40);
        EXPECT_EQ(host.menus[0].y, 40);
        EXPECT_TRUE(host.viewMenus.empty());
        EXPECT_TRUE(right->IsSelected() && !left->IsSelected()) << "the menu leaves the selection";

        ASSERT_TRUE(manager.BoundRButtonDown(MK_RBUTTON, {100, 150}));
        manager.OnRButtonUp(0, {100, 150});
        ASSERT_EQ(host.menus.size(), 2u) << "over a part: the selection's menu";
        EXPECT_EQ(host.menus[1].x, 100);
        EXPECT_EQ(host.menus[1].y, 150);
        EXPECT_TRUE(left->IsSelected() && !right->IsSelected()) << "the part pointed at is the selection";

        left->SetSelected(false);
        ASSERT_TRUE(manager.BoundRButtonDown(MK_RBUTTON, {40, 40}));
        manager.OnRButtonUp(0, {40, 40});
        ASSERT_EQ(host.viewMenus.size(), 1u) << "empty space, nothing selected: the view's menu";
        EXPECT_EQ(host.viewMenus[0].x, 40);
        EXPECT_EQ(host.menus.size(), 2u);
        EXPECT_EQ(manager.GetActiveModeIndex(), MouseModeIndex::Select);
        manager.UnregisterViewModes(&view);
    }
    DocumentHooks::InstallCommandHost(nullptr);
    for (int index : {11, 12, 13, 14, 16})
        RegisterMouseMode(index, {});
}

} // namespace
