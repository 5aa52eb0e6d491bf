// The information page's blocker and what showing and hiding the page does to the tool box
// and the view's blockers.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../view/tests/ViewTestSupport.h"
#include "base/tests/LogCapture.h"
#include "document/DocumentHooks.h"
#include "platform/win/shell/HttpProbe.h"
#include "ui/view/InformationBrowser.h"

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/window/Window.h"
#include "ui/view/CommandBlocker.h"
#include "ui/toolpages/view/InformationPage.h"
#include "ui/view/CorvanView.h"

namespace {

// The six open commands, the recent projects and parts (38339-38346) and File.Exit.
TEST(InformationPage, ItsBlockerLetsTheOpenCommandsRecentFilesAndExitThrough)
{
    const CommandBlocker blocker;
    // What is not on the list is blocked, so the cases probe the edges: 38338 and 38347 lie just
    // outside the range of recent files, 57664 and 57666 on either side of the exit command, and
    // 41533 right after an open command. Zero and the largest UINT are blocked as well.
    const struct {
        UINT id;
        bool blocked;
    } cases[] = {{57600, false}, {38254, false}, {33809, false}, {38574, false},      {38828, false},
                 {41532, false}, {57665, false}, {38339, false}, {38342, false},      {38343, false},
                 {38346, false}, {38338, true},  {38347, true},  {38256, true},       {0, true},
                 {41533, true},  {57664, true},  {57666, true},  {0xFFFFFFFFu, true}};
    for (const auto& c : cases)
        EXPECT_EQ(blocker.IsBlocked(c.id), c.blocked) << c.id;
}

class Frame : public CFrameWnd {
public:
    // The base class deletes the frame at this point. Here the frame is a member of the fixture,
    // so that would free memory that was never allocated by itself.
    void PostNcDestroy() override {}
};

class InformationPageShown : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        // Creates the frame's dock bars, among them the right one that ToolBoxShows looks for.
        frame.EnableDocking(CBRS_ALIGN_ANY);
        // Created without WS_VISIBLE, so the page starts out as not shown.
        ASSERT_TRUE(browser.CreateEx(0, nullptr, L"InformationPageBrowser", WS_CHILD, CRect(0, 0, 0, 0), &frame, 0));
    }
    void TearDown() override
    {
        // The child window goes before the frame that is its parent.
        browser.DestroyWindow();
        frame.DestroyWindow();
    }
    // Judges by the right dock bar, and a frame without one counts as not showing the tool box.
    bool ToolBoxShows() const
    {
        CControlBar* box = frame.GetControlBar(AFX_IDW_DOCKBAR_RIGHT);
        return box && box->IsVisible();
    }

    Frame frame;
    CWnd browser;
    CCorvanView view;
};

TEST_F(InformationPageShown, ShowingHidesTheToolBoxAndBlocksHidingUndoesBoth)
{
    // Without this, the later check that the box is hidden could pass for the wrong reason.
    ASSERT_TRUE(ToolBoxShows());
    InformationPageTab page(view, browser);
    // Both calls report whether they changed the page's state, so hiding a page that was not shown
    // gives false, as does showing it twice.
    EXPECT_FALSE(page.Deactivate()) << "not shown yet";
    ASSERT_TRUE(page.Activate());
    EXPECT_FALSE(page.Activate()) << "shown already";
    EXPECT_FALSE(ToolBoxShows());
    EXPECT_TRUE(browser.IsWindowVisible());
    // The refused second Activate must not have put on a second blocker.
    ASSERT_EQ(view.GetCommandBlockers().size(), 1u);
    // One command the page's blocker stops and one it lets through, to show that its own rules are
    // in force on the view.
    EXPECT_TRUE(view.IsCommandBlocked(57664));
    EXPECT_FALSE(view.IsCommandBlocked(38254));

    ASSERT_TRUE(page.Deactivate());
    EXPECT_TRUE(ToolBoxShows());
    EXPECT_FALSE(browser.IsWindowVisible());
    EXPECT_TRUE(view.GetCommandBlockers().empty());
    EXPECT_FALSE(view.IsCommandBlocked(57664));
    EXPECT_FALSE(page.Deactivate());
}

TEST_F(InformationPageShown, AnotherBlockerPutOnMeanwhileStaysWithItsOwner)
{
    struct Everything : ICommandBlocker {
        // Blocks even 57600, which the page's blocker lets through. That makes it possible to tell
        // below whose blocker is still on the view.
        bool IsBlocked(UINT) const override { return true; }
    } longCall;
    InformationPageTab page(view, browser);
    ASSERT_TRUE(page.Activate());
    // The foreign blocker is put on after the page's, so taking off whichever came last would
    // remove the wrong one.
    view.AddCommandBlocker(&longCall);
    ASSERT_TRUE(page.Deactivate());
    ASSERT_EQ(view.GetCommandBlockers().size(), 1u);
    EXPECT_EQ(view.GetCommandBlockers()[0], &longCall);
    EXPECT_TRUE(view.IsCommandBlocked(57600));
    // The view belongs to the fixture and outlives this local blocker, so it has to be taken off
    // before the test ends.
    view.RemoveCommandBlocker(&longCall);

    // A page that goes while it shows takes its blocker along.
    {
        // Never deactivated: the end of the block destroys the page, and its destructor has to
        // remove the blocker, or the view would keep a pointer to an object that is gone.
        InformationPageTab shown(view, browser);
        ASSERT_TRUE(shown.Activate());
    }
    EXPECT_TRUE(view.GetCommandBlockers().empty());
}

TEST_F(InformationPageShown, APageHiddenBehindItsBackStillTakesItsBlockerAndOnlyItsOwn)
{
    struct Everything : ICommandBlocker {
        bool IsBlocked(UINT) const override { return true; }
    } longCall;
    InformationPageTab page(view, browser);
    ASSERT_TRUE(page.Activate());
    view.AddCommandBlocker(&longCall);
    // Hides the window directly, without the page being told.
    browser.ShowWindow(SW_HIDE);
    // The answer is false because the browser no longer shows, yet the call still has to take off
    // the page's blocker. The return value therefore says nothing about whether a blocker was
    // removed.
    EXPECT_FALSE(page.Deactivate()) << "not shown";
    ASSERT_EQ(view.GetCommandBlockers().size(), 1u) << "the page's own went";
    EXPECT_EQ(view.GetCommandBlockers()[0], &longCall);
    // With its own blocker already gone, a repeated call must leave the remaining one alone.
    EXPECT_FALSE(page.Deactivate());
    EXPECT_EQ(view.GetCommandBlockers().size(), 1u) << "never another's";
    view.RemoveCommandBlocker(&longCall);
    // Shown again, it blocks again.
    ASSERT_TRUE(page.Activate());
    EXPECT_EQ(view.GetCommandBlockers().size(), 1u);
    ASSERT_TRUE(page.Deactivate());
    EXPECT_TRUE(view.GetCommandBlockers().empty());
}

TEST_F(InformationPageShown, InAFrameNotShownYetHidingStillUndoesShowing)
{
    // Windows reports a child as not visible while its parent is hidden, whatever the child's own
    // style says. The page must therefore recognise that it is shown without relying on that
    // answer alone.
    frame.ShowWindow(SW_HIDE);
    InformationPageTab page(view, browser);
    // The second round shows that hiding restored everything Activate needs to succeed again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(page.Activate());
        EXPECT_FALSE(page.Activate()) << "shown already";
        EXPECT_EQ(view.GetCommandBlockers().size(), 1u);
        ASSERT_TRUE(page.Deactivate());
        EXPECT_TRUE(view.GetCommandBlockers().empty());
        EXPECT_FALSE(view.IsCommandBlocked(57664));
    }
}

TEST(InformationPage, WithoutABrowserWindowNothingHappens)
{
    CCorvanView view;
    // Never created, so it has no window handle. Activate must then fail before it puts a blocker
    // on the view.
    CWnd browser;
    InformationPageTab page(view, browser);
    EXPECT_FALSE(page.Activate());
    EXPECT_FALSE(page.Deactivate());
    EXPECT_TRUE(view.GetCommandBlockers().empty());
}

// The page's addresses over a probe the test answers: each request it was asked and the
// status it gives per object; an object it does not know fails like an absent network.
class InformationPageAddress : public ::testing::Test {
protected:
    viewtest::TestPreferences preferences;
    testlog::Capture log{"Log"};
    // Keyed by the path with its leading slash. A path that is missing here fails to connect,
    // which is different from a server that answers 404.
    std::map<std::wstring, uint32_t> statuses;
    std::wstring failure = L"The server name or address could not be resolved";
    std::vector<std::wstring> asked;
    // Held while a request is recorded and answered.
    std::mutex lock;

    void SetUp() override
    {
        // The names the page words are built from: Corvan Pro X and English become corvanprox and
        // english.
        DocumentHooks::InstallProductNames([] { return DocumentHooks::ProductNames{L"Corvan Pro X", L"English"}; });
        preferences.SetValue(L"General/Other", L"InformationServerHost", std::wstring(L"info.example"));
        // The function holds a pointer to this fixture, so TearDown has to remove it.
        hvn::win::SetHttpProbe([this](const std::wstring& host, uint16_t port, const std::wstring& object, uint32_t timeout) {
            std::lock_guard<std::mutex> guard(lock);
            asked.push_back(host + L":" + std::to_wstring(port) + object);
            // Checked for every request: none may wait longer than the page's own limit.
            EXPECT_LE(timeout, InformationPage::kProbeTimeout);
            hvn::win::HttpProbeResult result;
            const auto found = statuses.find(object);
            result.connected = found != statuses.end();
            result.status = result.connected ? found->second : 0;
            result.error = result.connected ? L"" : failure;
            return result;
        });
    }
    void TearDown() override
    {
        hvn::win::SetHttpProbe(nullptr);
        DocumentHooks::InstallProductNames(nullptr);
    }
    // The log grows over the whole test, so a caller that wants the errors of one step compares
    // the count before and after it.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> lines;
        for (const testlog::Event& e : log.Events())
            if (e.level == log4cxx::Level::ERROR_INT)
                lines.push_back(e.message);
        return lines;
    }
};

TEST_F(InformationPageAddress, PageWordsAreLowerCaseWithoutBlanks)
{
    EXPECT_EQ(InformationPage::StartPageName(), L"start-corvanprox-english");
    // The fix page depends on the language but not on the product.
    EXPECT_EQ(InformationPage::FixPageName(), L"stl-fix-english");
    // Outside text never reaches the address as anything but an ASCII word.
    const struct {
        const wchar_t *product, *language, *start;
    } cases[] = {
        {L"\u00C4rger FREI", L"German", L"start-rgerfrei-german"},
        {L"Pro 2_b-c", L"Fran\u00E7ais", L"start-pro2_b-c-franais"},
        {L"../../admin", L"en?x=1#top", L"start-admin-enx1top"},
        {L"a%2Fb\r\nHost: evil", L"en/../x", L"start-a2fbhostevil-enx"},
    };
    // Letters outside ASCII are dropped, not replaced, so the first product loses its initial and
    // becomes rgerfrei. Dots, slashes, percent signs, blanks and line breaks vanish too, which
    // turns ../../admin into admin. Digits, underscores and hyphens stay.
    for (const auto& c : cases) {
        // Captured by value, so the installed function does not refer to the loop variable after
        // its round.
        DocumentHooks::InstallProductNames([c] { return DocumentHooks::ProductNames{c.product, c.language}; });
        EXPECT_EQ(InformationPage::StartPageName(), c.start);
    }
}

TEST_F(InformationPageAddress, AHostSettingThatIsNoHostNameIsNeverAsked)
{
    // Each value has something a bare host name cannot hold: a path, a port, a user, a line break,
    // a blank or a letter outside ASCII. The whole setting is then treated as empty, not trimmed
    // to its good part.
    for (const wchar_t* host : {L"info.example/start-x", L"info.example:81", L"user@info.example",
                                L"info.example\r\nX: y", L"info example", L"info.\u00E9xample"}) {
        preferences.SetValue(L"General/Other", L"InformationServerHost", std::wstring(host));
        EXPECT_EQ(InformationPage::GetServerHost(), L"") << testing::PrintToString(std::wstring(host));
        EXPECT_EQ(InformationPage::GetInformationPageUrl(), LocalInformationPageUrl());
    }
    EXPECT_TRUE(asked.empty());
    preferences.SetValue(L"General/Other", L"InformationServerHost", std::wstring(L"Info-2.Example"));
    // Digits, hyphens and capitals are accepted, and the spelling is kept as entered.
    EXPECT_EQ(InformationPage::GetServerHost(), L"Info-2.Example");
}

TEST_F(InformationPageAddress, TheServersPageWhenItHasItElseTheStartPageElseTheLocalOne)
{
    const std::wstring start = L"http://info.example/start-corvanprox-english";
    const std::wstring fix = L"http://info.example/stl-fix-english";
    const std::wstring local = LocalInformationPageUrl();
    struct Case {
        uint32_t startStatus, fixStatus; // 0: the request fails
        bool fixPage;
        std::wstring url;
        size_t requests, errors;
    };
    // Only a 200 counts as having the page. With 302 and 404 the fix page is asked first and
    // refused, then the start page, whose redirect is not enough either, so the local page is used
    // after two requests. Both were answered, so nothing is logged. With 200 for the fix page the
    // start page is not asked at all.
    const Case cases[] = {
        {200, 0, false, start, 1, 0},   {404, 0, false, local, 1, 0}, {0, 0, false, local, 1, 1},
        {200, 200, true, fix, 1, 0},    {200, 404, true, start, 2, 0}, {302, 404, true, local, 2, 0},
        {0, 0, true, local, 2, 2},
    };
    for (const Case& c : cases) {
        statuses.clear();
        // A zero is left out of the table, so the probe reports a failed connection instead of a
        // status.
        if (c.startStatus)
            statuses[L"/start-corvanprox-english"] = c.startStatus;
        if (c.fixStatus)
            statuses[L"/stl-fix-english"] = c.fixStatus;
        asked.clear();
        // Errors of earlier cases are still in the log, so only the difference belongs to this
        // one.
        const size_t logged = Errors().size();
        EXPECT_EQ(c.fixPage ? InformationPage::GetFixInformationPageUrl() : InformationPage::GetInformationPageUrl(),
                  c.url)
            << c.startStatus << " " << c.fixStatus;
        EXPECT_EQ(asked.size(), c.requests);
        EXPECT_EQ(Errors().size() - logged, c.errors);
    }
    // From the last case, where the fix page was asked first and the start page second, on port
    // 80.
    EXPECT_EQ(asked.back(), L"info.example:80/start-corvanprox-english");
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), "Information page error: The server name or address could not be resolved");
    // A search from the end that may only match at position 0, which makes it a test for the
    // prefix.
    EXPECT_TRUE(local.rfind(L"file://", 0) == 0);
    EXPECT_NE(local.find(L"help/information/InfoPage.html"), std::wstring::npos);
}

TEST_F(InformationPageAddress, WithoutAHostNothingIsAskedAndALongErrorIsCut)
{
    preferences.SetValue(L"General/Other", L"InformationServerHost", std::wstring());
    EXPECT_EQ(InformationPage::GetInformationPageUrl(), LocalInformationPageUrl());
    EXPECT_TRUE(asked.empty());

    // Long enough to be cut before it is logged.
    failure = std::wstring(100, L'x');
    // The host is passed in directly, so the empty setting above does not stop this request.
    EXPECT_FALSE(InformationPage::IsWebPageAvailable(L"info.example", L"start-a-b"));
    ASSERT_EQ(Errors().size(), 1u);
    // The limit applies to the error text alone; the words in front of it are not counted.
    EXPECT_EQ(Errors()[0], "Information page error: " + std::string(InformationPage::kLoggedErrorLength, 'x'));
}

TEST_F(InformationPageAddress, ASlowServerNeverHoldsUpTheWindow)
{
    // The probe waits until the test lets it answer.
    std::mutex gate;
    std::condition_variable opened;
    // Read and written under the gate while a probe may be waiting.
    bool open = false;
    statuses[L"/start-corvanprox-english"] = 200;
    // Replaces the fixture's probe. It refers to locals of this test, so no probe may still be
    // running when the test returns.
    hvn::win::SetHttpProbe([&](const std::wstring&, uint16_t, const std::wstring&, uint32_t) {
        std::unique_lock<std::mutex> wait(gate);
        // The condition is checked before sleeping, so a probe that starts after the gate was
        // opened answers at once, as the second one below does.
        opened.wait(wait, [&] { return open; });
        hvn::win::HttpProbeResult result;
        result.connected = true;
        result.status = 200;
        return result;
    });
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CWebBrowserCtrl browser;
    ASSERT_TRUE(browser.Create(L"InformationPageBrowser", WS_CHILD, RECT{}, &parent, 0));
    // A known starting address, so that a navigation can be told from none.
    browser.Navigate(LocalInformationPageUrl());

    // Has to return while the probe is still held at the gate; if it waited for the answer here,
    // the test would hang.
    InformationPage::NavigateWhenKnown(browser, InformationPage::Page::Start);
    hvn::win::PumpMessages();
    EXPECT_EQ(browser.GetLocation(), LocalInformationPageUrl()) << "the window goes on while the server thinks";
    {
        // The block releases the lock before the probe is woken, so the probe can take it straight
        // away.
        std::lock_guard<std::mutex> guard(gate);
        open = true;
    }
    opened.notify_all();
    // Ends once the probe has answered, but runs no window messages. The address is therefore
    // still the old one until the next pump.
    InformationPage::WaitForPendingProbes();
    EXPECT_EQ(browser.GetLocation(), LocalInformationPageUrl()) << "the answer waits for the window's thread";
    hvn::win::PumpMessages();
    EXPECT_EQ(browser.GetLocation(), L"http://info.example/start-corvanprox-english");

    // An answer for a browser that went meanwhile is dropped.
    open = true;
    InformationPage::NavigateWhenKnown(browser, InformationPage::Page::Start);
    // Goes after the request was made and before its answer is delivered.
    browser.DestroyWindow();
    // Makes sure the answer is there for the pump below to meet the destroyed browser, and that no
    // probe still uses this test's locals.
    InformationPage::WaitForPendingProbes();
    hvn::win::PumpMessages();
    parent.DestroyWindow();
}

} // namespace
