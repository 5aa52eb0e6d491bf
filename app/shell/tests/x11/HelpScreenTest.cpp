// The manual as a person opens it: the top bar's Help button and the preferences' Help
// clicked on the screen start the desktop's opener on the manual that ships beside the
// program; where the program's help folder is gone, the preferences' Help says so in a box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/toolpages/smallpages/TopBar.h"

#include <X11/keysym.h>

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

class HelpScreenTest : public app_screen::SharedRunTest {
protected:
    // Options > Options as a person chooses it, then the preferences' Help button clicked;
    // `after` are the steps that follow the click, the last of them closing the preferences.
    std::string ClickThePreferencesHelp(std::vector<app_screen::Step> after)
    {
        HMENU options = nullptr;
        std::vector<app_screen::Step> steps{
            {"the frame at rest", [] { return true; },
             [&] { options = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Options.Options"); }},
            {"the Options menu open", [&] { return options && AppScreenHarness::MenuPopup(); },
             [&] {
                 const int at = AppScreenHarness::MenuPosition(harness->Frame(), options, L"Options.Options");
                 RECT entry{};
                 ::GetMenuItemRect(frame, options, UINT(at), &entry);
                 AppScreenHarness::Click(app_screen::Centre(entry));
             }},
            {"the preferences shown",
             [&] {
                 preferences = Preferences();
                 return !AppScreenHarness::MenuPopup() && preferences && AppScreenHarness::Mapped(preferences->m_hWnd);
             },
             [&] {
                 HWND help = ::GetDlgItem(preferences->m_hWnd, int(CDlgPreferencesRP::kHelp));
                 ASSERT_NE(help, nullptr) << "the preferences have no Help button";
                 ASSERT_TRUE(::IsWindowVisible(help) && ::IsWindowEnabled(help));
                 AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(help)));
             }}};
        steps.insert(steps.end(), after.begin(), after.end());
        const std::string stuck = harness->Run(steps, 10);
        if (CDlgPreferencesRP* open = Preferences())
            open->PostMessage(WM_COMMAND, IDCANCEL, 0);
        harness->PumpUntil([&] { return Preferences() == nullptr; }, 5);
        return stuck;
    }

    // The preferences window on the screen, null when none is.
    static CDlgPreferencesRP* Preferences()
    {
        CDlgPreferencesRP* found = nullptr;
        ::EnumWindows(
            [](HWND w, LPARAM into) -> BOOL {
                if (auto* d = dynamic_cast<CDlgPreferencesRP*>(CWnd::FromHandlePermanent(w)); d && ::IsWindowVisible(w))
                    *reinterpret_cast<CDlgPreferencesRP**>(into) = d;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // The last step of a run: the preferences gone, as Escape closes them.
    app_screen::Step Closing()
    {
        return {"the preferences closed", [] { return Preferences() == nullptr; }, {}};
    }

    CDlgPreferencesRP* preferences = nullptr;
};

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

TEST_F(HelpScreenTest, ThePreferencesHelpOpensTheManualBesideTheProgram)
{
    const std::string manual = hvn::win::ProgramFolder() + "/help/Manual.html";
    ManualOpener opener;
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&opener);
    const std::string stuck = ClickThePreferencesHelp(
        {{"the manual opened", [&] { return !opener.requests.empty(); }, [] { AppScreenHarness::Key(XK_Escape); }},
         Closing()});
    hvn::win::SetLauncherForTesting(previous);
    EXPECT_EQ(stuck, "");
    ASSERT_EQ(opener.requests.size(), 1u);
    const hvn::win::LaunchRequest& request = opener.requests.front();
    EXPECT_NE(request.program.find("xdg-open"), std::string::npos) << request.program;
    ASSERT_GE(request.arguments.size(), 2u);
    // The browser is sent to the preferences' place in the manual by a page that forwards
    // there (an opener would drop the place after the file's name).
    const std::string& given = request.arguments.back();
    EXPECT_NE(given.find("/corvan-help/"), std::string::npos) << given;
    std::ifstream in(given);
    const std::string forwarder((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(forwarder.find("url=file://" + manual + "#"), std::string::npos) << forwarder;
}

// The program as installed in a folder of its own whose help folder was renamed: the
// preferences' Help finds neither its help file's page nor the manual, and one box says there
// is no help; nothing is started.
TEST_F(HelpScreenTest, WithTheHelpFolderRenamedThePreferencesHelpSaysThereIsNone)
{
    testsupport::TempFolder install;
    ASSERT_TRUE(install.IsValid());
    std::filesystem::create_directories(install.File("help.renamed"));
    std::filesystem::copy_file(hvn::win::ProgramFolder() + "/help/Manual.html",
                               install.File("help.renamed/Manual.html"));

    // Where that installation looks: its program's help file and its help folder's manual.
    hvn::win::HelpViewer& viewer = hvn::win::HelpViewer::Instance();
    const std::pair<std::wstring, std::wstring> programs = viewer.FallbackPage();
    const std::wstring &page = programs.first, &message = programs.second;
    ASSERT_FALSE(message.empty()) << "the program gives the viewer no text for missing help";
    ASSERT_EQ(page, hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) + L"/help/Manual.html");
    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    const std::wstring helpFile = hvn::win::Utf8ToWide(install.File("Corvan.chm"));
    const LPCWSTR programsHelpFile = app->m_pszHelpFilePath;
    app->m_pszHelpFilePath = helpFile.c_str();
    viewer.SetFallbackPage(hvn::win::Utf8ToWide(install.File("help/Manual.html")), message);

    ManualOpener opener;
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&opener);
    const auto boxes = [&] {
        size_t told = 0;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            told += p.kind == L"MessageBox" && p.text == message;
        return told;
    };
    const size_t before = boxes();
    HWND box = nullptr;
    std::pair<HWND, std::wstring> shownBox;
    const std::string stuck = ClickThePreferencesHelp(
        {{"the box saying there is no help",
          [&] {
              box = nullptr;
              ::EnumWindows(
                  [](HWND w, LPARAM found) -> BOOL {
                      wchar_t text[512] = {};
                      if (::IsWindowVisible(w) && ::GetDlgItem(w, 0xFFFF) &&
                          ::GetWindowTextW(::GetDlgItem(w, 0xFFFF), text, 512) > 0)
                          *reinterpret_cast<std::pair<HWND, std::wstring>*>(found) = {w, text};
                      return TRUE;
                  },
                  reinterpret_cast<LPARAM>(&shownBox));
              box = shownBox.second == message && AppScreenHarness::Mapped(shownBox.first) ? shownBox.first : nullptr;
              return box != nullptr;
          },
          [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(box, IDOK)))); }},
         {"the box answered", [&] { return !::IsWindow(box) || !::IsWindowVisible(box); },
          [] { AppScreenHarness::Key(XK_Escape); }},
         Closing()});
    hvn::win::SetLauncherForTesting(previous);
    viewer.SetFallbackPage(page, message);
    app->m_pszHelpFilePath = programsHelpFile;
    EXPECT_EQ(stuck, "") << "the box shown says \"" << hvn::win::WideToUtf8(shownBox.second) << "\"";
    EXPECT_EQ(boxes(), before + 1) << "one box for one click";
    EXPECT_TRUE(opener.requests.empty()) << "something was started: " << opener.requests.front().program;
}

} // namespace
