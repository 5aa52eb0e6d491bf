// The Word report as a person makes it: the report step's Word document button on the flow
// toolbar, the template typed into the chooser and Enter; the report appears in the documents
// folder, is handed to the desktop's opener and reads as a package to the outside tools; the
// start template that comes with the program waits in the report-template folder. In a
// quotation the Modules menu's quotation spreadsheet makes the start-here workbook from the
// standard template of the report-template folder.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "ReportScreenHelpers.h"
#include "../../../reports/engine/tests/ExcelTemplates.h"
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "reports/office/ExcelReportFill.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"

namespace {

using app_screen::AppScreenHarness;

// stat() succeeds for a folder and for a file still being written, so a true result says only that
// the name is there. Both runs below therefore wait for the opener's request as well as for the
// file.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}


} // namespace

// The test prepares a template, runs a list of timed steps against the shared program, puts the
// program back as it was, and only then judges the result. A fatal assertion returns at once, so
// nothing that must be undone may come after one.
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
    // The expected name is the template's own name with " 1" added: screenreport.dotx gives
    // "screenreport 1.docx", so the two names must change together. A copy left by an earlier run
    // is deleted first, as it would satisfy the last step's Exists(output) before anything was
    // made.
    const std::string output = hvn::win::SpecialFolderPath(CSIDL_PERSONAL) + "/screenreport 1.docx";
    ::unlink(output.c_str());
    app_screen::OpenerRecorder opener;
    // The recorder takes the place of the launcher for the length of the run. The program then
    // holds a pointer to a local object, so the previous launcher has to be back before this test
    // returns on any path.
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&opener);
    app_screen::TemplateChooser chooser;
    // Each step is a name, a condition to wait for and an action to take once it holds. They are
    // gathered in a vector rather than passed directly because the chooser's own steps are put in
    // between the click and the final wait.
    std::vector<app_screen::Step> steps = {
        {"a part loaded", [&] { return !db->GetMainDataSet()->GetItems().empty(); },
         [&] { flow->ShowSubToolbar(FixedToolbars::kReportStep, true); }},
        {"the report step's buttons shown", [&] { return step->IsWindowVisible() != FALSE; },
         [&] {
             // The toolbar is asked for the button's index because TB_GETITEMRECT takes an index,
             // not a command id. A missing button gives -1, and the assertion then leaves this
             // lambda before the click. The rectangle comes back in the toolbar's client
             // coordinates and is turned into screen coordinates for the mouse.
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
    // All three conditions are needed. IsWindow is also false for a chooser that was never opened,
    // and a file on disk alone does not show that it was handed on. The lambda reads chooser,
    // output and opener by reference, so they must outlive the run.
    steps.push_back({"the report in the documents folder, handed to the opener",
                     [&] { return !::IsWindow(chooser.window) && Exists(output) && !opener.requests.empty(); }, [] {}});
    const std::string stuck = harness.Run(std::move(steps));
    // The launcher and the toolbar are put back before the assertion on stuck, which would leave
    // the test early. Otherwise the shared program would go on using a recorder that no longer
    // exists.
    hvn::win::SetLauncherForTesting(previous);
    flow->ShowSubToolbar(FixedToolbars::kReportStep, false);
    ASSERT_TRUE(stuck.empty()) << stuck;
    // Reading the last request relies on the assertion above: an empty stuck means the final step
    // saw at least one request.
    EXPECT_EQ(opener.requests.back().arguments.back(), output);
    const std::wstring templates =
        CorvanCore::GetPreference<std::wstring>(L"General/Working_Folders", L"doc_gen_folder", std::wstring());
    // The preference holds a folder in Windows form, so the name is joined with a backslash and
    // then converted to a path that stat() understands.
    EXPECT_TRUE(Exists(hvn::win::ToFsPath(templates + L"\\start here.dot")))
        << "the start template that comes with the program, in " << hvn::win::WideToUtf8(templates);
    // The shell returns non-zero when either tool is absent. The skip comes after the checks that
    // need no tools, so those still count on such a machine.
    if (std::system("command -v unzip >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip or xmllint missing";
    // The path is quoted because the report's name contains a space.
    EXPECT_EQ(std::system(("unzip -tq '" + output + "' >/dev/null").c_str()), 0);
    const std::string dir = harness.Folder() + "/report-parts";
    // The folder is removed first so that unzip finds no old files to ask about. With "{} +" find
    // itself returns non-zero when an xmllint call fails, so one malformed part is enough to fail
    // the check.
    EXPECT_EQ(std::system(("rm -rf '" + dir + "' && unzip -q '" + output + "' -d '" + dir + "' && find '" + dir +
                           "' -type f \\( -name '*.xml' -o -name '*.rels' \\) -exec xmllint --noout {} +")
                              .c_str()),
              0);
    const std::string body = reports::office::OoxmlPackage::Read(hvn::win::Utf8ToWide(output)).Part("word/document.xml");
    EXPECT_EQ(body.find("%%NumOfStl%%"), std::string::npos) << body;
}

// The standard template lies in the report-template folder, so no chooser asks: the click on
// the menu entry makes the workbook in the start-template folder and hands it to the opener.
class QuotationSpreadsheetScreenTest : public app_screen::SharedRunTest {};

TEST_F(QuotationSpreadsheetScreenTest, TheModulesMenuEntryWritesTheStartHereWorkbook)
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    ASSERT_NE(preferences, nullptr);
    // Kept so that the preference can be put back after the run; the program is shared with the
    // other tests.
    const std::wstring folderBefore =
        CorvanCore::GetPreference<std::wstring>(L"General/Working_Folders", L"doc_gen_folder", std::wstring());
    const std::string templates = harness->Folder() + "/templates";
    ::mkdir(templates.c_str(), 0700);
    WriteStandInTemplate(hvn::win::Utf8ToWide(templates + "/start_here.xlt"));
    preferences->SetValue(L"General/Working_Folders", L"doc_gen_folder", hvn::win::Utf8ToWide(templates));
    // The copies are cleared before the run because the wait for the workbook takes its presence
    // in this folder as proof that it was just made.
    reports::CleanStartTemplateCopies();
    const std::string made = hvn::win::WideToUtf8(reports::StartTemplateCopyFolder()) + "/Start template.xlsx";
    app_screen::OpenerRecorder opener;
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&opener);
    // Looked up anew at each call, since entering or leaving a quotation happens between steps. It
    // gives null while there is no frame or when the active document is of another type.
    const auto document = [&]() -> ICorvanDoc* {
        CMainFrame* f = harness->Frame();
        return f ? dynamic_cast<ICorvanDoc*>(f->GetActiveDocument()) : nullptr;
    };
    HMENU menu = nullptr;
    UINT bar = 0;
    bool greyedOutside = false;
    // The menu bar's pop-up that carries the spreadsheet; the bar is made anew for a module.
    const auto findMenu = [&] {
        // Reset first, so a failed search leaves null and not the handle from an earlier bar. The
        // loop stops at the first match; a match at i = 5 leaves bar at 5, the position later used
        // to find where to click.
        menu = nullptr;
        HMENU top = ::GetMenu(frame);
        for (int i = 0; top && i < ::GetMenuItemCount(top) && !menu; ++i)
            if (AppScreenHarness::MenuPosition(harness->Frame(), ::GetSubMenu(top, i),
                                               L"Quotation.Spreadsheet.Standard") >= 0) {
                menu = ::GetSubMenu(top, i);
                bar = UINT(i);
            }
        return menu != nullptr;
    };
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return document() != nullptr; },
         [&] {
             // The search has to succeed before the click, because it is what sets bar and menu.
             ASSERT_TRUE(findMenu()) << "a menu carries the quotation spreadsheet";
             RECT item{};
             ::GetMenuItemRect(frame, ::GetMenu(frame), bar, &item);
             AppScreenHarness::Click(app_screen::Centre(item));
         }},
        {"the menu open outside a quotation", [&] { return AppScreenHarness::MenuPopup() != nullptr; },
         [&] {
             const int at = AppScreenHarness::MenuPosition(harness->Frame(), menu, L"Quotation.Spreadsheet.Standard");
             // GetMenuState returns -1, with all bits set, for an entry that does not exist, and
             // that would read as greyed. The test for at >= 0 therefore comes first. The answer
             // is stored and judged after the run.
             greyedOutside = at >= 0 && (::GetMenuState(menu, UINT(at), MF_BYPOSITION) & MF_GRAYED) != 0;
             AppScreenHarness::Key(XK_Escape);
         }},
        // A quotation is made for one selected part.
        {"the menu closed", [] { return !AppScreenHarness::MenuPopup(); },
         [&] {
             // Selects the first part and clears all others, whatever was selected before: three
             // parts end as true, false, false.
             bool first = true;
             for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(
                      CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet())) {
                 part->SetSelected(first);
                 first = false;
             }
             ::PostMessageW(frame, WM_COMMAND, 33680, 0);
         }},
        {"in the quotation, the spreadsheet on a menu",
         [&] { return document() && document()->HasQuotationData() && findMenu(); },
         [&] {
             // bar is fresh here, because this step's condition ran findMenu again on the
             // quotation's menu bar.
             RECT item{};
             ::GetMenuItemRect(frame, ::GetMenu(frame), bar, &item);
             AppScreenHarness::Click(app_screen::Centre(item));
         }},
        {"the menu open in the quotation", [&] { return AppScreenHarness::MenuPopup() != nullptr; },
         [&] {
             // The position is looked up again because menu may now be a different pop-up from the
             // one opened outside the quotation.
             const int at = AppScreenHarness::MenuPosition(harness->Frame(), menu, L"Quotation.Spreadsheet.Standard");
             ASSERT_GE(at, 0);
             RECT item{};
             ::GetMenuItemRect(frame, menu, UINT(at), &item);
             AppScreenHarness::Click(app_screen::Centre(item));
         }},
        {"the workbook made and handed to the opener", [&] { return Exists(made) && !opener.requests.empty(); },
         [&] {
             // The flag is cleared before the leaving command is posted, so it is already down
             // when the program handles that command.
             if (MPricoraData* quotation = document()->GetQuotationData())
                 quotation->modified = false;
             ::PostMessageW(frame, WM_COMMAND, 33679, 0);
         }},
        {"out of the quotation", [&] { return !document()->HasQuotationData(); }, [] {}},
    });
    // From here to the assertion on stuck everything is clean-up, and it runs whether or not the
    // steps got through.
    hvn::win::SetLauncherForTesting(previous);
    preferences->SetValue(L"General/Working_Folders", L"doc_gen_folder", folderBefore);
    // The tests after this one start outside the quotation, whatever happened here.
    if (AppScreenHarness::MenuPopup())
        AppScreenHarness::Key(XK_Escape);
    // True only when the run stopped partway, since its last step waits until the quotation is
    // left.
    if (document() && document()->HasQuotationData()) {
        if (MPricoraData* quotation = document()->GetQuotationData())
            quotation->modified = false;
        ::PostMessageW(frame, WM_COMMAND, 33679, 0);
        // PostMessage only queues the command, so messages are pumped until the quotation is
        // really gone.
        harness->PumpUntil([&] { return !document()->HasQuotationData(); });
    }
    ASSERT_TRUE(stuck.empty()) << stuck;
    EXPECT_TRUE(greyedOutside) << "greyed without a quotation";
    // The assertion on stuck guarantees a recorded request here, because the workbook step waited
    // for one.
    EXPECT_EQ(opener.requests.back().arguments.back(), made);
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip missing";
    EXPECT_EQ(std::system(("unzip -tq '" + made + "' >/dev/null").c_str()), 0);
    reports::CleanStartTemplateCopies();
}
