// The help viewer on a display: a help file opens its own HTML page, found whatever the
// letter case of its folders, else the fallback page, through the desktop's opener; with
// neither it shows the missing-help message, and the answer says whether anything opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "XServer.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/shell/WebBrowser.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Prompter.h"

namespace {

struct EndedProcess : hvn::win::IProcess {
    DWORD code = 0;
    DWORD Id() const override { return 4343; }
    bool Ended(DWORD& exitCode) override
    {
        exitCode = code;
        return true;
    }
    bool Wait(DWORD) override { return true; }
    bool Terminate(UINT) override { return true; }
};

struct OpenerRecord : hvn::win::ILauncher {
    std::vector<std::string> opened; // the last argument of each start: the page
    DWORD exitCode = 0;              // 3: the desktop has nothing to open the page with
    bool Launch(const hvn::win::LaunchRequest& r, std::shared_ptr<hvn::win::IProcess>& p, DWORD&) override
    {
        opened.push_back(r.arguments.empty() ? std::string() : r.arguments.back());
        auto process = std::make_shared<EndedProcess>();
        process->code = exitCode;
        p = process;
        return true;
    }
};

class HelpViewerOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
        ASSERT_EQ(hvn::win::CurrentDisplay(), hvn::win::DisplayKind::X11);
        ASSERT_TRUE(temp.IsValid());
        std::filesystem::create_directories(temp.File("Help"));
        std::ofstream(temp.File("Help/guide.html")) << "<html>guide</html>";
        std::ofstream(temp.File("manual.html")) << "<html>manual</html>";
        hvn::win::HelpViewer::Instance().Reset();
        hvn::win::SetLauncherForTesting(&opener);
        hvn::win::Prompter::SetResponder([this](const hvn::win::Prompt& p) {
            messages.push_back(hvn::win::WideToUtf8(p.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        hvn::win::SetLauncherForTesting(nullptr);
        hvn::win::Prompter::SetResponder(nullptr);
        hvn::win::HelpViewer::Instance().Reset();
    }
    std::wstring W(const std::string& name) { return hvn::win::Utf8ToWide(temp.File(name)); }
    // The desktop's verdict comes among the thread's messages, the own window after it.
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 400 && !done(); ++i) {
            hvn::win::PumpMessages();
            if (!done())
                Sleep(5);
        }
        return done();
    }

    testsupport::TempFolder temp;
    OpenerRecord opener;
    std::vector<std::string> messages;
};

TEST_F(HelpViewerOnDisplay, AHelpFileOpensItsPageElseTheFallbackElseSaysThereIsNone)
{
    auto& viewer = hvn::win::HelpViewer::Instance();
    const struct {
        const char* file;
        UINT command;
        bool fallback;
        std::string opened; // empty: nothing opens
        bool message;
    } cases[] = {
        {"Help/Guide.chm", HH_DISPLAY_TOPIC, false, "Help/guide.html", false},
        {"help/GUIDE.chm::/topic.htm", HH_HELP_CONTEXT, false, "Help/guide.html", false}, // folders ignore case
        {"Help/Other.chm", HH_DISPLAY_TOPIC, true, "manual.html", false},
        {"Help/Other.chm", HH_HELP_CONTEXT, false, "", true},
        {"nowhere/Guide.chm", HH_DISPLAY_TOPIC, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        opener.opened.clear();
        messages.clear();
        viewer.SetFallbackPage(c.fallback ? W("manual.html") : W("missing.html"), L"There is no help.");
        const HWND shown = HtmlHelpW(nullptr, W(c.file).c_str(), c.command, 7);
        if (c.opened.empty()) {
            EXPECT_EQ(shown, nullptr) << "nothing opened";
            EXPECT_TRUE(opener.opened.empty());
        } else {
            EXPECT_NE(shown, nullptr);
            ASSERT_EQ(opener.opened.size(), 1u);
            EXPECT_EQ(opener.opened[0], temp.File(c.opened));
        }
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{"There is no help."} : std::vector<std::string>{});
        const auto requests = viewer.Requests();
        ASSERT_FALSE(requests.empty()) << "the request is recorded";
        EXPECT_EQ(requests.back().shown, shown != nullptr);
    }
}

// A desktop's browser reaches a dialog's place in the guide too: the opener, which would drop
// the place after the file's name, is given a page of the user's cache folder that forwards
// to it; a context without a place opens the page itself.
TEST_F(HelpViewerOnDisplay, TheDesktopsBrowserIsSentToTheDialogsPlace)
{
    const std::string root = temp.File("home with space");
    const char* before = getenv("CORVAN_SHELL_ROOT");
    const std::string kept = before ? before : "";
    setenv("CORVAN_SHELL_ROOT", root.c_str(), 1);
    auto& viewer = hvn::win::HelpViewer::Instance();
    viewer.SetContextAnchors({{0x20005, L"fix-wizard"}});
    const struct {
        DWORD context;
        std::string place; // empty: the page itself
    } cases[] = {{0x20005, "fix-wizard"}, {0x20006, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        opener.opened.clear();
        ASSERT_NE(HtmlHelpW(nullptr, W("Help/Guide.chm").c_str(), HH_HELP_CONTEXT, c.context), nullptr);
        ASSERT_EQ(opener.opened.size(), 1u);
        if (c.place.empty()) {
            EXPECT_EQ(opener.opened[0], temp.File("Help/guide.html"));
            continue;
        }
        EXPECT_EQ(opener.opened[0], root + "/.cache/corvan-help/" + c.place + ".html");
        std::ifstream in(opener.opened[0]);
        const std::string forwarder((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string address = "file://" + temp.File("Help/guide.html") + "#" + c.place;
        EXPECT_NE(forwarder.find("http-equiv=\"refresh\" content=\"0; url=" + address + "\""), std::string::npos)
            << forwarder;
        EXPECT_NE(forwarder.find("<a href=\"" + address + "\">"), std::string::npos) << forwarder;
    }
    // A place is written as an address: a blank or a quote cannot end the attribute.
    const std::wstring odd = hvn::win::DesktopPageFor(W("Help/guide.html") + L"#a b\"c");
    std::ifstream in(hvn::win::ToFsPath(std::wstring_view(odd)));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("#a%20b%22c\""), std::string::npos) << text;
    EXPECT_EQ(hvn::win::DesktopPageFor(L"/a/b.html#"), L"/a/b.html");
    if (before)
        setenv("CORVAN_SHELL_ROOT", kept.c_str(), 1);
    else
        unsetenv("CORVAN_SHELL_ROOT");
}

// A desktop that opens no page: the page shows in the program's own window, titled by the
// page, its text in the browser window inside; a second request uses the same window.
TEST_F(HelpViewerOnDisplay, WhereTheDesktopOpensNoPageTheProgramsOwnWindowShowsIt)
{
    std::ofstream(temp.File("Help/guide.html"))
        << "<html><head><title>The guide</title></head><body><h1>Guide</h1><p>Start.</p></body></html>";
    opener.exitCode = 3;
    auto& viewer = hvn::win::HelpViewer::Instance();
    viewer.SetFallbackPage(W("manual.html"), L"There is no help.");
    HWND window = nullptr;
    for (const auto& [file, page] : {std::pair<const char*, const char*>{"Help/Guide.chm", "Help/guide.html"},
                                     {"Help/Other.chm", "manual.html"}}) {
        SCOPED_TRACE(file);
        EXPECT_NE(HtmlHelpW(nullptr, W(file).c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
        ASSERT_EQ(opener.opened.size(), 1u) << "the desktop is asked first";
        opener.opened.clear();
        const std::wstring url = L"file://" + W(page);
        EXPECT_TRUE(PumpUntil([&] {
            const HWND shown = hvn::win::HelpPageWindow();
            return shown && hvn::win::WebBrowserUrl(GetWindow(shown, GW_CHILD)) == url;
        }));
        const HWND shown = hvn::win::HelpPageWindow();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(IsWindowVisible(shown));
        if (window)
            EXPECT_EQ(shown, window) << "one window for every page";
        window = shown;
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(viewer.Requests().back().shown);
    }
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"") << "manual.html has no title";
    EXPECT_EQ(hvn::win::WebBrowserUrl(GetWindow(window, GW_CHILD)), L"file://" + W("manual.html"));
    ASSERT_NE(HtmlHelpW(nullptr, W("Help/Guide.chm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    const HWND browser = GetWindow(window, GW_CHILD);
    const std::wstring guide = L"file://" + W("Help/guide.html");
    ASSERT_TRUE(PumpUntil([&] { return hvn::win::WebBrowserUrl(browser) == guide; }));
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"The guide");
    const std::vector<hvn::win::WebPageBlock> page{{L"Guide", true}, {L"Start.", false}};
    EXPECT_EQ(hvn::win::WebBrowserPage(browser), page);
    // A dialog's help context opens the page at the place that belongs to it, any other
    // context at its start.
    viewer.SetContextAnchors({{0x20005, L"start"}});
    for (const auto& asked : {std::pair<DWORD, std::wstring>{0x20005, L"#start"}, {0x20006, L""}}) {
        ASSERT_NE(HtmlHelpW(nullptr, W("Help/Guide.chm").c_str(), HH_HELP_CONTEXT, asked.first), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return hvn::win::WebBrowserUrl(browser) == guide + asked.second; }))
            << asked.first;
    }
    DestroyWindow(window);
    EXPECT_EQ(hvn::win::HelpPageWindow(), nullptr);
}

// The desktop's verdict reaches a thread that has not looked for messages before asking:
// an opener that gives up at once still leaves the page to the program's own window.
TEST_F(HelpViewerOnDisplay, AVerdictBeforeTheCallersFirstLookForMessagesIsKept)
{
    opener.exitCode = 3;
    bool failed = false, started = false;
    std::thread fresh([&] {
        started = hvn::win::OpenWithDesktop(W("Help/guide.html"), [&] { failed = true; });
        Sleep(100); // the verdict comes first
        PumpUntil([&] { return failed; });
    });
    fresh.join();
    EXPECT_TRUE(started);
    EXPECT_EQ(opener.opened, std::vector<std::string>{temp.File("Help/guide.html")});
    EXPECT_TRUE(failed) << "the verdict was dropped";
}

// A guide with a picture beside it shows the picture in the program's own window, on the
// screen, scaled down to the window's width.
TEST_F(HelpViewerOnDisplay, TheProgramsOwnWindowShowsTheGuidesPictures)
{
    hvn::gdiplus::DecodedImage picture{900, 60, std::vector<uint32_t>(900 * 60, 0xFF2080E0u)};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(hvn::gdiplus::EncodePng(picture, false, bytes));
    std::filesystem::create_directories(temp.File("Help/pictures"));
    std::ofstream(temp.File("Help/pictures/bar.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(temp.File("Help/guide.html"))
        << "<html><body><h1>Guide</h1><p>The bar:</p><img src=\"pictures/bar.png\" alt=\"The bar\"><p>End.</p>"
           "</body></html>";
    const HWND window = hvn::win::ShowHelpPageWindow(W("Help/guide.html"));
    ASSERT_NE(window, nullptr);
    const HWND browser = GetWindow(window, GW_CHILD);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(window); }));
    const std::vector<RECT> places = hvn::win::WebBrowserBlockRects(browser);
    ASSERT_GE(places.size(), 3u);
    RECT client{};
    GetClientRect(browser, &client);
    const RECT shown = places[2];
    EXPECT_EQ(shown.right - shown.left, client.right - 16) << "scaled down to the window's width";
    EXPECT_EQ(shown.bottom - shown.top, (60 * (client.right - 16) + 450) / 900);
    POINT corner{shown.left, shown.top};
    ClientToScreen(browser, &corner);
    // The picture's colour across its room on the screen, and none of it above.
    const auto colourAt = [&](int x, int y) { return x11_test::ScreenPixel(corner.x + x, corner.y + y) & 0xFFFFFFul; };
    EXPECT_TRUE(x11_test::PumpUntil([&] { return colourAt(2, 2) == 0x2080E0ul; }));
    const int width = shown.right - shown.left, height = shown.bottom - shown.top;
    for (const POINT at : {POINT{0, 0}, POINT{width - 1, 0}, POINT{width / 2, height / 2}, POINT{0, height - 1},
                           POINT{width - 1, height - 1}})
        EXPECT_EQ(colourAt(at.x, at.y), 0x2080E0ul) << at.x << "," << at.y;
    EXPECT_NE(colourAt(width / 2, -4), 0x2080E0ul);
    EXPECT_NE(colourAt(width / 2, height + 2), 0x2080E0ul);
    DestroyWindow(window);
}

} // namespace
