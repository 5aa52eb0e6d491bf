// The 2D editor's mouse modes as the editor view's mouse manager drives them, on an editor that
// records what they ask: placing by its sub-mode, polyline points with Shift turned about the
// last one, the polyline's end by a double click, the selection and the right button's menu.
// A mode hears only a release whose press it heard while active.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win/window/Input.h"
#include "tooling/design/editor2d/EditorModes.h"
#include "tooling/design/modes/DraftMarkingMode.h"
#include "ui/mouse/MouseManager.h"

namespace {

using namespace ToolingEditor2D;

class RecordingEditor : public CWnd, public IToolingEditor2D {
public:
    void PointerAt(POINT p) override { Note("pointer", p); }
    void PlaceAt(POINT p) override { Note("place", p); }
    bool LastPolylinePixel(POINT& pixel) const override
    {
        if (!hasLast)
            return false;
        pixel = last;
        return true;
    }
    void AddPolylinePixel(POINT p) override
    {
        Note("point", p);
        last = p, hasLast = true;
    }
    void FinishPolyline() override
    {
        Note("finish", {0, 0});
        hasLast = false;
    }
    void SelectAt(POINT p) override { Note("select", p); }
    void OpenMenuAt(POINT p) override { Note("menu", p); }

    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

private:
    void Note(const char* what, POINT p)
    {
        calls.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    std::vector<std::string> calls;
    POINT last{};
    bool hasLast = false;
};

class EditorModes : public ::testing::Test {
protected:
    EditorModes() { RegisterToolingDesignModes(true); }
    ~EditorModes() override
    {
        mouse.DeleteAllModes();
        RegisterToolingDesignModes(false);
    }
    MMOUSE* Start(int index, int subMode)
    {
        MMOUSE* mode = mouse.GetOrCreateMode(&editor, index);
        if (mode) {
            mode->SetSubMode(subMode);
            mouse.ActivateMode(index);
        }
        return mode;
    }
    void Click(UINT flags, POINT p)
    {
        mouse.OnLButtonDown(flags, p);
        mouse.OnLButtonUp(flags, p);
    }

    RecordingEditor editor;
    MMouseManagerBase mouse;
};

TEST_F(EditorModes, PlacingPutsDownOnReleaseOnlyInItsTwoSubModes)
{
    const struct {
        int subMode;
        std::vector<std::string> calls;
    } cases[] = {
        {MMouse2DPlacing::kKeepPlacing, {"pointer 5,6", "place 5,6"}},
        {MMouse2DPlacing::kPlaceOnce, {"pointer 5,6", "place 5,6"}},
        {2, {"pointer 5,6"}},
        {-1, {"pointer 5,6"}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Start(MMouse2DPlacing::kModeIndex, c.subMode), nullptr);
        Click(0, {5, 6});
        EXPECT_EQ(editor.Calls(), c.calls) << c.subMode;
    }
    // The mode follows the pointer with no button down.
    mouse.OnMouseMove(0, {7, 8});
    EXPECT_EQ(editor.Calls(), (std::vector<std::string>{"pointer 7,8"}));

    // A press heard by the select mode is not the placing's: its release puts nothing down.
    Start(MMouse2DSelectHole::kModeIndex, 0);
    mouse.OnLButtonDown(0, {1, 1});
    Start(MMouse2DPlacing::kModeIndex, MMouse2DPlacing::kKeepPlacing);
    mouse.OnLButtonUp(0, {1, 1});
    EXPECT_EQ(editor.Calls(), (std::vector<std::string>{"select 1,1"}));
}

TEST_F(EditorModes, ThePolylineTurnsShiftedPointsAboutTheLastAndEndsOnADoubleClick)
{
    ASSERT_NE(Start(MMouse2DPolyline::kModeIndex, MMouse2DPolyline::kOpen), nullptr);
    // Shift on the first point has nothing to turn about.
    Click(MK_SHIFT, {0, 0});
    Click(MK_SHIFT, {10, 1});
    mouse.OnMouseMove(MK_SHIFT, {17, 6});
    mouse.OnMouseMove(0, {17, 6});
    EXPECT_EQ(editor.Calls(), (std::vector<std::string>{"point 0,0", "point 10,0", "pointer 16,6", "pointer 17,6"}));

    // A double click: the press puts the point down, the second press ends the polyline.
    mouse.OnLButtonDown(0, {20, 20});
    mouse.OnLButtonUp(0, {20, 20});
    mouse.OnLButtonDblClk(0, {20, 20});
    mouse.OnLButtonUp(0, {20, 20});
    EXPECT_EQ(editor.Calls(), (std::vector<std::string>{"point 20,20", "finish 0,0"}));
    // The next click starts anew: no last point to turn about.
    Click(MK_SHIFT, {7, 6});
    mouse.OnRButtonDown(0, {3, 4});
    EXPECT_EQ(editor.Calls(), (std::vector<std::string>{"point 7,6", "menu 3,4"}));
}

TEST_F(EditorModes, TheSelectModePicksWithTheLeftButtonAndOpensTheMenuWithTheRight)
{
    ASSERT_NE(Start(MMouse2DSelectHole::kModeIndex, 0), nullptr);
    Click(0, {40, 50});
    mouse.OnRButtonDown(0, {41, 51});
    mouse.OnMouseMove(0, {42, 52});
    EXPECT_EQ(editor.Calls(), (std::vector<std::string>{"select 40,50", "menu 41,51"}));
    // Made without an editor, the modes do nothing.
    MMouse2DSelectHole alone(nullptr);
    alone.OnLButtonDown(0, {1, 1});
    EXPECT_TRUE(editor.Calls().empty());
}

} // namespace
