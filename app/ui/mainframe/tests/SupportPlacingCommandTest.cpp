// Command 38810 ends the placing of supports by hand.
#include <gtest/gtest.h>

#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tests/FrameTestSupport.h"

namespace {

using namespace FrameHandling;
using namespace frametest;

// Reports one chosen mode as active and notes each PopMode with its argument, so a test sees both
// whether the mode was popped and how.
class PlacingMouse : public CorvanCore::IMouseManager {
public:
    bool IsModeActive(int index) const override { return index == onTop; }
    MMOUSE* PopMode(bool again) override
    {
        pops.push_back(again);
        return nullptr;
    }
    int onTop = -1;
    std::vector<bool> pops;
};

class SupportPlacingCommand : public ::testing::Test {
protected:
    // The host and the services are installed as plain pointers to members. The destructor body
    // takes them out again before those members are destroyed.
    SupportPlacingCommand()
    {
        MainFrameHooks::InstallFrameHost(&host);
        InstallFrameServices(&services);
    }
    ~SupportPlacingCommand() override
    {
        InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
    }
    // Goes through the frame's command routing, and the true answer shows that the command was
    // handled there.
    void Command() { EXPECT_TRUE(frame.OnCmdMsg(38810, int(CN_COMMAND), nullptr, nullptr)); }
    // Asks for the command's update state the way a menu does and returns the check mark, 1 while
    // placing runs and 0 when it is off.
    int Tick()
    {
        CCmdUI ui;
        ui.m_nID = 38810;
        EXPECT_TRUE(frame.OnCmdMsg(38810, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        return ui.m_nCheck;
    }

    HelpApp app;
    Host host;
    RecordingServices services;
    CorvanCore::Application model;
    PlacingMouse mouse;
    CMainFrame frame;
};

} // namespace

TEST_F(SupportPlacingCommand, EndsOnlyARunningPlacing)
{
    host.mode = 1;
    services.facts[Fact::SelectedSupportSurfaceType] = 16;
    const struct {
        bool placing;
        int onTop;
        std::vector<bool> pops;
        std::vector<Call> calls;
    } cases[] = {
        {false, CorvanCore::MouseModes::PlaceSupports, {}, {}}, // off: nothing at all
        {true, CorvanCore::MouseModes::PlaceSupports, {true}, {Ran(Action::Redraw)}},
        {true, CorvanCore::MouseModes::Select, {}, {Ran(Action::Redraw)}}, // another mode stays
    };
    for (const auto& c : cases) {
        model.SetSupportPlacing(c.placing);
        mouse.onTop = c.onTop;
        mouse.pops.clear();
        services.calls.clear();
        // The check mark is read before the command, which switches placing off. The call list was
        // emptied before this, so the comparison below also shows that asking for the state
        // triggers no action.
        EXPECT_EQ(Tick(), c.placing ? 1 : 0);
        Command();
        EXPECT_FALSE(model.IsSupportPlacing());
        // The mode is popped only when it is the active one. With Select active, placing still
        // ends and the view is redrawn, but the pop list stays empty.
        EXPECT_EQ(mouse.pops, c.pops);
        EXPECT_EQ(services.calls, c.calls);
    }
}
