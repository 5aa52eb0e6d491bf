// The measurement report page: browsing puts the template first and drops the oldest past
// five, a template chosen twice stands twice, the report is made from the chosen folder and
// name, and the list a report was made with comes back on a new page; without a report
// engine the browse and create buttons stay greyed; while the engine can make no report the
// create button is greyed and its tooltip says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/ui/ReportPage.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using Measure::CToolPageMeasureReport;

// The members are built before the constructor body runs, so the preference root and winApp
// already exist when the main window is created. They are destroyed only after the destructor
// body, m_test last of all.
class ReportPage : public ::testing::Test {
protected:
    ReportPage()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        winApp.m_pMainWnd = &main;
        // Each browse takes the front path of the queue. An empty queue answers false, which
        // stands for a cancelled choice.
        Measure::GetReportTemplateServices().chooseTemplate = [this](std::wstring& path) {
            if (chosen.empty())
                return false;
            path = chosen.front();
            chosen.erase(chosen.begin());
            return true;
        };
    }
    ~ReportPage() override
    {
        // The service lambdas hold references to this fixture or to a test's locals, so they must
        // go before those die and before another test starts.
        Measure::GetReportTemplateServices() = {};
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    // ASSERT_TRUE leaves only this helper when it fails; the calling test runs on.
    static void Make(CToolPageMeasureReport& page, CWnd& parent)
    {
        ASSERT_TRUE(page.Create(CToolPageMeasureReport::kTemplate, &parent));
    }
    static bool CreateEnabled(CToolPageMeasureReport& page)
    {
        return page.GetDlgItem(int(CToolPageMeasureReport::kCreate))->IsWindowEnabled() != FALSE;
    }
    // The command is sent, not posted, so the handler has finished when this returns and
    // expectations can follow directly. It also goes to the page and not to the button, so a
    // greyed button does not stop it as it would a mouse click.
    static void Click(CToolPageMeasureReport& page, UINT id)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
    }

    preferencestest::TestRoot m_test{"corvan-reportpage-"};
    CWinApp winApp{L"ReportPage"};
    CWnd main;
    std::vector<std::wstring> chosen;
};

TEST_F(ReportPage, BrowsingKeepsTheFiveNewestAndTheListComesBackAfterAReport)
{
    std::vector<std::wstring> made;
    Measure::GetReportTemplateServices().generate = [&](const std::wstring& path) {
        made.push_back(path);
        return true;
    };
    {
        CToolPageMeasureReport page;
        Make(page, main);
        EXPECT_FALSE(CreateEnabled(page)) << "no template yet";
        // Newest first, the first five choices give four, three, one, two, one. The sixth puts
        // five.dot in front and pushes out the last entry, the earlier one.dot, leaving one.dot
        // once.
        chosen = {L"/t/a/one.dot", L"/t/b/two.dot", L"/t/a/one.dot", L"/t/c/three.dot", L"/t/d/four.dot",
                  L"/t/e/five.dot"};
        for (size_t i = 0; i < 6; ++i)
            Click(page, CToolPageMeasureReport::kBrowse);
        Click(page, CToolPageMeasureReport::kBrowse); // cancelled: nothing changes
        EXPECT_EQ(page.GetNames(),
                  (std::vector<std::wstring>{L"five.dot", L"four.dot", L"three.dot", L"one.dot", L"two.dot"}))
            << "the oldest went, the twice chosen one stands twice until then";
        EXPECT_EQ(page.GetFolders(), (std::vector<std::wstring>{L"/t/e/", L"/t/d/", L"/t/c/", L"/t/a/", L"/t/b/"}));
        EXPECT_TRUE(CreateEnabled(page));
        // The index counts from zero, so 3 is one.dot, whose folder at the same index is /t/a/.
        // Together they must give the path handed to generate.
        page.SendDlgItemMessage(int(CToolPageMeasureReport::kTemplates), CB_SETCURSEL, 3);
        Click(page, CToolPageMeasureReport::kCreate);
        EXPECT_EQ(made, std::vector<std::wstring>{L"/t/a/one.dot"});
        page.DestroyWindow();
    }
    // A second page object shares no members with the first, so its list can only come from what
    // outlived that page.
    CToolPageMeasureReport again;
    Make(again, main);
    EXPECT_EQ(again.GetNames(),
              (std::vector<std::wstring>{L"five.dot", L"four.dot", L"three.dot", L"one.dot", L"two.dot"}));
    EXPECT_EQ(again.GetFolders().front(), L"/t/e/");
    again.DestroyWindow();
}

TEST_F(ReportPage, ATemplateChosenTwiceStandsTwiceAndNoEngineGreysCreate)
{
    CToolPageMeasureReport page;
    Make(page, main);
    chosen = {L"/t/a/one.dot", L"/t/a/one.dot"};
    Click(page, CToolPageMeasureReport::kBrowse);
    Click(page, CToolPageMeasureReport::kBrowse);
    EXPECT_EQ(page.GetNames(), (std::vector<std::wstring>{L"one.dot", L"one.dot"}));
    // The fixture sets a chooser but no generate, so a filled list alone must not enable the
    // button.
    EXPECT_FALSE(CreateEnabled(page)) << "nothing makes the report";
    EXPECT_FALSE(page.OnCreateReport());
    Measure::GetReportTemplateServices().chooseTemplate = nullptr;
    // The service was taken away after the last click, so the page is told to work out its button
    // states again.
    page.OnUpdateCmdUI();
    EXPECT_FALSE(page.GetDlgItem(int(CToolPageMeasureReport::kBrowse))->IsWindowEnabled()) << "nothing chooses one";
    page.DestroyWindow();
}

TEST_F(ReportPage, CreateIsGreyedWithTheEnginesReasonWhileNoReportCanBeMade)
{
    int made = 0;
    // The lambda below captures this string by reference, so clearing it later changes the
    // engine's answer without setting the service again. An empty string means nothing blocks the
    // report.
    std::wstring blocked = L"no part";
    Measure::ReportTemplateServices& services = Measure::GetReportTemplateServices();
    services.generate = [&made](const std::wstring&) { return ++made, true; };
    services.createBlocked = [&blocked] { return blocked; };
    CToolPageMeasureReport page;
    Make(page, main);
    // Both obstacles exist here, and the missing template is named before the engine's reason.
    EXPECT_EQ(page.GetCreateReason(), L"no template chosen");
    chosen = {L"/t/a/one.dot"};
    Click(page, CToolPageMeasureReport::kBrowse);
    EXPECT_FALSE(CreateEnabled(page));
    EXPECT_EQ(page.GetCreateReason(), L"no part");
    // The sent command gets past the greyed button, so the handler itself has to refuse.
    Click(page, CToolPageMeasureReport::kCreate);
    EXPECT_EQ(made, 0) << "a click before the greying makes nothing either";
    blocked.clear();
    page.OnUpdateCmdUI();
    EXPECT_TRUE(CreateEnabled(page));
    EXPECT_EQ(page.GetCreateReason(), L"");
    Click(page, CToolPageMeasureReport::kCreate);
    EXPECT_EQ(made, 1);
    page.DestroyWindow();
}

} // namespace
