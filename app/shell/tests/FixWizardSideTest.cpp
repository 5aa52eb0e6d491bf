// The fix wizard joined to the main frame: the frame's slot filled, and the wizard's close
// handed to the frame while the two are joined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "shell/services/FixWizardSide.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/ToolPageState.h"
#include "ui/mainframe/fix/FixWizardHooks.h"

namespace {

class HolePage : public ToolPages::IFixToolPage {
public:
    Kind GetKind() const override { return Kind::Hole; }
    int32_t GetChosenTool() const override { return 0; }
    void SetMarkingButton(int32_t, bool) override {}
    void ReadControls() override { log.push_back("read"); }
    void ShowData() override { log.push_back("show"); }
    void ReloadFromProfile() override { log.push_back("reload"); }
    std::vector<std::string> log;
};

} // namespace

TEST(FixWizardSide, TheFrameHearsOfTheWizardsCloseOnlyWhileJoined)
{
    CWinApp app{L"FixWizardSideTest"};
    CMainFrame frame;
    app.m_pMainWnd = &frame;
    HolePage hole;
    ToolPages::GetToolPageAccess().fixPages = [&] { return std::vector<ToolPages::IFixToolPage*>{&hole}; };

    Corvan::JoinFixWizardToFrame();
    EXPECT_NE(FixWizardHooks::GetFixWizardSide(), nullptr);
    Corvan::Fix::OnFixWizardWindowGone(); // the wizard's final clean-up
    EXPECT_EQ(hole.log, (std::vector<std::string>{"read", "show", "reload"}));

    Corvan::SeparateFixWizardFromFrame();
    EXPECT_EQ(FixWizardHooks::GetFixWizardSide(), nullptr);
    Corvan::Fix::OnFixWizardWindowGone();
    EXPECT_EQ(hole.log.size(), 3u) << "no longer told";

    ToolPages::GetToolPageAccess() = {};
    app.m_pMainWnd = nullptr;
}
