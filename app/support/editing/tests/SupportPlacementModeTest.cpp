/*
 * Drives a mouse mode that collects picked points for the point, line and gusset tools. The first
 * test goes through the installed commands: it looks one up by number, runs it and reads which
 * mode and sub-kind the mouse manager made active. The second builds the mode directly, hands it
 * picks and a mouse move, and compares the recorded drawing calls with pixels computed from the
 * view's own transformation. It then checks the cursor the mode sets for its tools, with and
 * without the language library as the resource module.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../tests/SupportTestSupport.h"
#include "document/DocumentHooks.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Input.h"
#include "support/editing/SupportEditing.h"
#include "support/editing/modes/SupportPlacementMode.h"
#include "ui/mouse/tests/MouseTestSupport.h"

TEST(SupportPlacementMode, TheToolCommandsStartModeNineWithTheirTool)
{
    CPreferencesRP preferences;
    mousetest::TestView view;
    // This fills both the command table and the mode factory, so it comes before the manager asks
    // for the mode. After the removal at the end, the command has no run function and the factory
    // returns null.
    InstallSupportEditing();
    auto manager = std::make_unique<MMouseManager>();
    MMOUSE* mode = manager->GetOrCreateMode(&view, MMouseSupport::kModeIndex);
    ASSERT_NE(dynamic_cast<MMouseSupport*>(mode), nullptr);
    struct Case {
        uint32_t command;
        int tool;
    } cases[] = {{38366, 1}, {38367, 2}, {38368, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(c.command);
        ASSERT_TRUE(command.run && command.enabled);
        command.run();
        EXPECT_EQ(manager->GetActiveModeIndex(), MMouseSupport::kModeIndex);
        EXPECT_EQ(manager->GetActiveModeSubKind(), c.tool);
    }
    // Without a part whose support has a surface these tools edit, the commands refuse.
    EXPECT_FALSE(DocumentHooks::GetToolPageCommand(38366).enabled());
    // The manager goes before support editing is removed, so it no longer holds a mode when the
    // factory's entry disappears.
    manager.reset();
    RemoveSupportEditing();
    EXPECT_FALSE(DocumentHooks::GetToolPageCommand(38366).run);
    EXPECT_EQ(CreateMouseMode(MMouseSupport::kModeIndex, &view), nullptr);
}

TEST(SupportPlacementMode, TheRubberBandJoinsThePicksAndReachesTheCursor)
{
    CPreferencesRP preferences;
    mousetest::TestView view;
    MMouseSupport mode(&view);
    mousetest::RecordingOverlay overlay;
    const double a[3] = {10, 20, 0}, b[3] = {50, 60, 0};
    std::unique_ptr<MStlBase> mesh = supporttest::MakeBox();
    MStlTriangle* triangle = nullptr;
    // Keeps the first triangle visited, since later ones find the pointer already set. Both picks
    // share it.
    mesh->ForEachTriangle([&](MStlTriangle* t) { triangle = triangle ? triangle : t; });
    mode.Placement().Add(a, triangle);
    mode.Placement().Add(b, triangle);
    EXPECT_TRUE(overlay.Draw(mode).empty()) << "nothing before the cursor moved";
    mode.OnMove(0, POINT{100, 90});
    EXPECT_TRUE(mode.IsRubberBandPending());
    const MMTransformMatrix toWindow = view.GetViewTransformation();
    // Expected pixels use the view's transformation, and the casts cut fractions off toward zero.
    const auto pixel = [&](const double p[3]) {
        MMPoint3d<double> w;
        toWindow.Transform(w, MMPoint3d<double>{p[0], p[1], p[2]}, false);
        return POINT{LONG(w.x), LONG(w.y)};
    };
    const POINT pa = pixel(a), pb = pixel(b);
    std::vector<std::string> ops;
    std::vector<hvn::win::DrawRecord> drawn = overlay.Draw(mode);
    for (const hvn::win::DrawRecord& r : drawn)
        ops.push_back(r.op);
    // A line of no length to the first pick and its circle, the next line and circle, then the
    // line to the cursor in the snapping colour.
    ASSERT_EQ(ops, (std::vector<std::string>{"LineTo", "Ellipse", "LineTo", "Ellipse", "LineTo"}));
    // Record 2 joins the first pick to the second, and record 4 runs from the second pick to the
    // cursor at (100, 90).
    EXPECT_EQ(drawn[2].points.front().x, pa.x);
    EXPECT_EQ(drawn[2].points.back().x, pb.x);
    EXPECT_EQ(drawn[4].points.front().y, pb.y);
    EXPECT_EQ(drawn[4].points.back().x, 100);
    EXPECT_EQ(drawn[4].points.back().y, 90);
    EXPECT_NE(drawn[0].pen, drawn[4].pen) << "the support colour, then the snapping colour";
    const int radius = CorvanCore::GetPreference<int32_t>(L"Snapping", L"snap_size", 5);
    // The circle spans the radius on both sides of its centre pixel: with the default of 5 that is
    // 2 * 5 + 1 = 11.
    EXPECT_EQ(drawn[1].points.back().x - drawn[1].points.front().x, 2 * radius + 1);
    // The tools' cursors; without them among the resources, the arrow.
    EXPECT_EQ(MMouseSupport::CursorOf(MMouseSupport::PointTool), 682);
    EXPECT_EQ(MMouseSupport::CursorOf(MMouseSupport::LineTool), 206);
    EXPECT_EQ(MMouseSupport::CursorOf(MMouseSupport::GussetTool), 683);
    EXPECT_EQ(MMouseSupport::CursorOf(0), 0);
    // Clearing the cursor before the update means that the arrow found afterwards was set by
    // UpdateCursor.
    mode.SetSubMode(MMouseSupport::LineTool);
    ::SetCursor(nullptr);
    mode.UpdateCursor(0, nullptr);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
    // The language library has each tool's own.
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    HINSTANCE previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(english);
    for (int tool : {MMouseSupport::PointTool, MMouseSupport::LineTool, MMouseSupport::GussetTool}) {
        SCOPED_TRACE(tool);
        // LoadCursorW returns the same shared handle for a resource that is already loaded, so
        // handles can be compared directly.
        const HCURSOR expected = ::LoadCursorW(english, MAKEINTRESOURCEW(MMouseSupport::CursorOf(tool)));
        ASSERT_NE(expected, nullptr);
        mode.SetSubMode(tool);
        ::SetCursor(nullptr);
        mode.UpdateCursor(0, nullptr);
        EXPECT_EQ(::GetCursor(), expected);
    }
    // The old resource handle is put back before the library is freed, or later resource lookups
    // would go to an unloaded module.
    AfxSetResourceHandle(previousResources);
    FreeLibrary(english);
    // Leaving the mode for another tool drops the picks and the band.
    mode.OnActivate(false);
    EXPECT_FALSE(mode.IsRubberBandPending());
    EXPECT_TRUE(overlay.Draw(mode).empty());
}
