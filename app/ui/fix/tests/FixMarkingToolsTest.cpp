// The marking-tool starter: the task of the open wizard or of the frame's fix tool page
// becomes the mouse mode of the active view, and the line-selection mode toggles.
#include "FixTestSupport.h"

#include <string>
#include <vector>

#include "model/scene/core/IMouseManager.h"
#include "platform/mfc/CDocView.h"
#include "model/scene/database/DataSetView.h"
#include "ui/fix/MarkingTools.h"

using namespace fixtest;
using namespace Corvan::Fix;

namespace {

// What the starter asked of the mouse manager, one line per call.
struct MouseLog : CorvanCore::IMouseManager {
    // The index is kept so that GetActiveModeIndex reports the mode just started. Two toggles in a
    // row therefore begin from different states.
    MMOUSE* ActivateMode(int index) override
    {
        calls.push_back("activate " + std::to_string(index));
        active = index;
        return nullptr;
    }
    // Whatever ran before, a pop leaves no mode active; no earlier mode is brought back. The
    // reactivate flag shows only in the log, as "pop again" against "pop".
    MMOUSE* PopMode(bool reactivate) override
    {
        calls.push_back(reactivate ? "pop again" : "pop");
        active = CorvanCore::MouseModes::NoMode;
        return nullptr;
    }
    void SetModeSubKind(int index, int subKind) override
    {
        calls.push_back("sub " + std::to_string(index) + " " + std::to_string(subKind));
    }
    // A null scene adds " nowhere" to the line, so an expected "switch 27 on" also proves that a
    // data set was passed along.
    void SetModeSwitch(int index, bool on, CorvanCore::DataSet* scene) override
    {
        calls.push_back("switch " + std::to_string(index) + (on ? " on" : " off") + (scene ? "" : " nowhere"));
    }
    int GetActiveModeIndex() const override { return active; }
    std::vector<std::string> calls;
    int active = CorvanCore::MouseModes::NoMode;
};

struct SceneView : CorvanCore::DataSetView {
    explicit SceneView(CorvanCore::DataSet* set) : set(set) {}
    CorvanCore::DataSet* GetDataSet() override { return set; }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}
    CorvanCore::DataSet* set;
};

class MarkingTools : public FixTest {
protected:
    // The callbacks read the members at the moment of the call. A test can therefore change
    // withView or toolCode between two starts without installing the frame again.
    MarkingTools()
    {
        InstallMarkingToolFrame({[this] { return withView ? &view : nullptr; }, [this] { return toolCode; },
                                 [this](CorvanCore::DataSetView* v) { toolPageModes.push_back(v); }});
        winApp.m_pMainWnd = &frame;
    }
    ~MarkingTools() override
    {
        // The installed callbacks hold this fixture's address, so they are replaced by empty ones
        // before the fixture goes. The main window pointer is cleared for the same reason, as
        // frame is a member.
        InstallMarkingToolFrame({});
        winApp.m_pMainWnd = nullptr;
    }

    CFrameWnd frame;
    MouseLog mouse;
    SceneView view{Db().GetActiveDataSet()};
    bool withView = true;
    int toolCode = 0;
    std::vector<CorvanCore::DataSetView*> toolPageModes;
};

} // namespace

TEST_F(MarkingTools, EachTaskStartsItsModeFromTheWizardOrTheToolPage)
{
    struct Case {
        int task;
        std::vector<std::string> calls;
    };
    // Where a task has a sub kind or a switch, it is set before the mode is activated, and the
    // order of the strings checks that. Tasks 7 and 8 start the same mode and differ only in the
    // switch; 0 and 12 do nothing.
    const Case cases[] = {
        {0, {}},
        {1, {"sub 0 2", "activate 0"}},
        {2, {"sub 15 11", "activate 15"}},
        {3, {"sub 0 1", "activate 0"}},
        {4, {"sub 2 4", "activate 2"}},
        {5, {"sub 4 10", "activate 4"}},
        {6, {"sub 4 10", "activate 4"}},
        {7, {"switch 27 on", "activate 27"}},
        {8, {"switch 27 off", "activate 27"}},
        {9, {"sub 4 15", "activate 4"}},
        {10, {"activate 56"}},
        {11, {"pop again"}},
        {12, {}},
    };
    CorvanCore::Part* part = AddPart(L"bracket", Cube(1000), true);
    UseWizardStandIn();
    wizard.chosen = part;
    OpenFixWizard();
    ASSERT_TRUE(IsFixWizardRunning());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        // With the wizard flag the wizard's task counts, otherwise the tool page's.
        mouse.calls.clear();
        wizard.markingTask = c.task;
        // The source that should be ignored holds 99, which is no task of the table, so reading
        // the wrong one does not pass for the right one.
        toolCode = 99;
        StartMarkingTool(true);
        EXPECT_EQ(mouse.calls, c.calls);
        mouse.calls.clear();
        wizard.markingTask = 99;
        toolCode = c.task;
        StartMarkingTool(false);
        EXPECT_EQ(mouse.calls, c.calls);
    }
    DestroyFixWizard();
}

TEST_F(MarkingTools, NothingStartsWithoutPartsOrViewAndTheLineModeToggles)
{
    CorvanCore::Part* part = AddPart(L"bracket", Cube(1000), false);
    toolCode = 1;
    StartMarkingTool(false);
    EXPECT_TRUE(mouse.calls.empty()) << "no parts to fix";
    // The wizard flag without an open wizard reads the tool page, parts or not.
    StartMarkingTool(true);
    EXPECT_EQ(mouse.calls, (std::vector<std::string>{"sub 0 2", "activate 0"}));
    // With the part selected, the missing view is the only reason left for an empty log.
    part->SetSelected(true);
    withView = false;
    mouse.calls.clear();
    StartMarkingTool(false);
    EXPECT_TRUE(mouse.calls.empty()) << "no view";

    withView = true;
    ToggleSelectLineMode();
    ToggleSelectLineMode();
    EXPECT_EQ(mouse.calls, (std::vector<std::string>{"activate 43", "pop again"}));
    // The list is not cleared during the test, so exactly two entries mean that each toggle told
    // the tool page about the view and the earlier starts did not.
    EXPECT_EQ(toolPageModes, (std::vector<CorvanCore::DataSetView*>{&view, &view}));
}
