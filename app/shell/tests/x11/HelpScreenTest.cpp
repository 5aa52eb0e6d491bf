// The manual as a person opens it: the top bar's Help button clicked on the screen starts the
// desktop's opener on the manual that ships beside the program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/Process.h"
#include "ui/toolpages/smallpages/TopBar.h"

using app_screen::AppScreenHarness;

namespace {

// The desktop's opener as the launcher starts it: recorded, and at once ended well.
class ManualOpener : public hvn::win::ILauncher {
public:
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process, DWORD&) override
    {
        requests.push_back(request);
        process = std::make_shared<DoneProcess>();
        return true;
    }
    std::vector<hvn::win::LaunchRequest> requests;

private:
    struct DoneProcess : hvn::win::IProcess {
        DWORD Id() const override { return 1; }
        bool Ended(DWORD& exitCode) override { return (exitCode = 0), true; }
        bool Wait(DWORD) override { return true; }
        bool Terminate(UINT) override { return true; }
    };
};

class HelpScreenTest : public app_screen::SharedRunTest {};

TEST_F(HelpScreenTest, TheTopBarsHelpOpensTheManualBesideTheProgram)
{
    CTopBar* top = nullptr;
    for (CControlBar* bar : harness->Frame()->GetControlBars())
        if (auto* t = dynamic_cast<CTopBar*>(bar))
            top = t;
    ASSERT_NE(top, nullptr) << "the frame shows no top bar";
    constexpr UINT kManual = 38828; // Help.Manual
    const int index = int(top->SendMessage(TB_COMMANDTOINDEX, kManual, 0));
    ASSERT_GE(index, 0) << "the top bar has no Help button";
    CRect button;
    top->SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&button));
    top->ClientToScreen(&button);

    // Without the manual the click would end in the program's error box, which nothing here
    // answers.
    const std::string manual = hvn::win::ProgramFolder() + "/help/Manual.html";
    struct stat shipped {};
    ASSERT_EQ(::stat(manual.c_str(), &shipped), 0) << manual << " is not beside the program";

    ManualOpener opener;
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&opener);
    AppScreenHarness::Click(app_screen::Centre(button));
    const bool opened = harness->PumpUntil([&] { return !opener.requests.empty(); }, 10);
    hvn::win::SetLauncherForTesting(previous);
    ASSERT_TRUE(opened) << "the click started nothing";
    ASSERT_EQ(opener.requests.size(), 1u);
    const hvn::win::LaunchRequest& request = opener.requests.front();
    EXPECT_NE(request.program.find("xdg-open"), std::string::npos) << request.program;
    ASSERT_GE(request.arguments.size(), 2u);
    EXPECT_NE(request.arguments.back().find(manual), std::string::npos) << request.arguments.back();
}

} // namespace
