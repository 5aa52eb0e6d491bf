// The Word report as a person makes it: the report step's Word document button on the flow
// toolbar, the template typed into the chooser and Enter; the report appears in the documents
// folder, is handed to the desktop's opener and reads as a package to the outside tools.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "ReportScreenHelpers.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"

namespace {

using app_screen::AppScreenHarness;

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}


} // namespace

TEST(OfficeReportScreenTest, TheReportButtonMakesTheReportFromTheTemplateTyped)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_NE(run, nullptr) << failure;
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    ASSERT_NE(db, nullptr);
    CFlowToolbar* flow = FixedToolbars::FindFlowToolbar(*harness.Frame());
    ASSERT_NE(flow, nullptr);
    CSimpleToolbar* step = flow->GetSubToolbar(FixedToolbars::kReportStep);
    ASSERT_NE(step, nullptr);

    const std::string templatePath = harness.Folder() + "/screenreport.dotx";
    app_screen::WriteWordTemplate(templatePath, {"Parts on the platform: %%NumOfStl%%"});
    const std::string output = hvn::win::SpecialFolderPath(CSIDL_PERSONAL) + "/screenreport 1.docx";
    ::unlink(output.c_str());
    app_screen::OpenerRecorder opener;
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&opener);
    app_screen::TemplateChooser chooser;
    std::vector<app_screen::Step> steps = {
        {"a part loaded", [&] { return !db->GetMainDataSet()->GetItems().empty(); },
         [&] { flow->ShowSubToolbar(FixedToolbars::kReportStep, true); }},
        {"the report step's buttons shown", [&] { return step->IsWindowVisible() != FALSE; },
         [&] {
             const LRESULT index = step->SendMessage(TB_COMMANDTOINDEX, 33636, 0);
             ASSERT_GE(index, 0);
             CRect r;
             step->SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
             step->ClientToScreen(&r);
             AppScreenHarness::Click(app_screen::Centre(r));
         }},
    };
    for (app_screen::Step& typed : app_screen::ChooseTemplateSteps(templatePath, chooser))
        steps.push_back(std::move(typed));
    steps.push_back({"the report in the documents folder, handed to the opener",
                     [&] { return !::IsWindow(chooser.window) && Exists(output) && !opener.requests.empty(); }, [] {}});
    const std::string stuck = harness.Run(std::move(steps));
    hvn::win::SetLauncherForTesting(previous);
    flow->ShowSubToolbar(FixedToolbars::kReportStep, false);
    ASSERT_TRUE(stuck.empty()) << stuck;
    EXPECT_EQ(opener.requests.back().arguments.back(), output);
    if (std::system("command -v unzip >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip or xmllint missing";
    EXPECT_EQ(std::system(("unzip -tq '" + output + "' >/dev/null").c_str()), 0);
    const std::string dir = harness.Folder() + "/report-parts";
    EXPECT_EQ(std::system(("rm -rf '" + dir + "' && unzip -q '" + output + "' -d '" + dir + "' && find '" + dir +
                           "' -type f \\( -name '*.xml' -o -name '*.rels' \\) -exec xmllint --noout {} +")
                              .c_str()),
              0);
    const std::string body = reports::office::OoxmlPackage::Read(hvn::win::Utf8ToWide(output)).Part("word/document.xml");
    EXPECT_EQ(body.find("%%NumOfStl%%"), std::string::npos) << body;
}
