// The browser stand-in: what it reads of a page and how it shows it. An HTML file behind a
// file: address shows its text in paragraphs, anything else one line with the address; the
// window paints in the window colours and keeps the wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/shell/WebBrowser.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"

using hvn::win::WebPageBlock;

namespace {

TEST(WebBrowser, AnHtmlTextGivesItsParagraphsWithHeadingsMarked)
{
    struct Case {
        const wchar_t* html;
        std::vector<WebPageBlock> blocks;
    };
    const Case cases[] = {
        {L"<html><head><title>T</title><style>p{}</style></head><body><h1>Start</h1><p>Import  a\n part.</p>"
         L"</body></html>",
         {{L"Start", true}, {L"Import a part.", false}}},
        // Inline tags join their text; block tags and line breaks part it.
        {L"<p>one <b>two</b> <a href=\"x>y\">three</a><br>four</p><div>five</div>",
         {{L"one two three", false}, {L"four", false}, {L"five", false}}},
        {L"<ul><li>Left: select</li><li>Right: turn</li></ul>",
         {{L"\u2022 Left: select", false}, {L"\u2022 Right: turn", false}}},
        {L"a &amp; b &lt;c&gt; &#233;&#xE9; &nbsp;&unknown; 1 < 2", {{L"a & b <c> \u00e9\u00e9 &unknown; 1 < 2", false}}},
        {L"<!-- <p>hidden</p> --><script>var p = '<p>';</script><H2 class='x'>Up</H2>tail",
         {{L"Up", true}, {L"tail", false}}},
        // Unclosed to the end: what is there is kept, what is hidden stays hidden.
        {L"<p>open <b", {{L"open", false}}},
        {L"text<script>never", {{L"text", false}}},
        {L"", {}},
        {L"<p> </p><div>\n</div>", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hvn::win::HtmlTextBlocks(c.html), c.blocks) << std::wstring(c.html).c_str();
}

class WebBrowserWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::RegisterWebBrowserClass();
        hvn::win::RecordingWindow::Options options;
        options.style = WS_POPUP | WS_VISIBLE;
        options.rect = RECT{0, 0, 300, 200};
        parent = std::make_unique<hvn::win::RecordingWindow>(options);
        browser = CreateWindowExW(0, WC_WEBBROWSERW, L"about:blank", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                                  parent->Handle(), nullptr, nullptr, nullptr);
        ASSERT_NE(browser, nullptr);
    }
    void TearDown() override { DestroyWindow(browser); }

    // How many pixels of the painted window differ from the window colour.
    int TextPixels()
    {
        InvalidateRect(browser, nullptr, TRUE);
        UpdateWindow(browser);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 300;
        info.bmiHeader.biHeight = -200;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        std::vector<uint32_t> pixels(300 * 200);
        HDC dc = CreateCompatibleDC(nullptr);
        const int rows = GetDIBits(dc, hvn::win::GetClientSurface(browser), 0, 200, pixels.data(), &info, DIB_RGB_COLORS);
        DeleteDC(dc);
        EXPECT_EQ(rows, 200);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        const uint32_t background = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
        int text = 0;
        for (uint32_t p : pixels)
            text += (p & 0xFFFFFFu) != background;
        return text;
    }

    testsupport::TempFolder folder{"corvan browser %41 "};
    std::unique_ptr<hvn::win::RecordingWindow> parent;
    HWND browser = nullptr;
};

TEST_F(WebBrowserWindow, AFileAddressOfAnHtmlFileShowsItsTextElseTheAddress)
{
    folder.Write("page.html", "<h1>Welcome</h1><p>Import a part: File, Import.</p>");
    folder.Write("page.txt", "<p>not read</p>");
    const std::wstring base = L"file://" + hvn::win::Utf8ToWide(folder.Path()) + L"/";
    struct Case {
        std::wstring url;
        std::vector<WebPageBlock> page;
    };
    const std::vector<WebPageBlock> page{{L"Welcome", true}, {L"Import a part: File, Import.", false}};
    // The folder's name has a blank and a "%41" of its own: the address is read as given,
    // then decoded.
    std::wstring encoded;
    for (wchar_t c : base)
        encoded += c == L' ' ? std::wstring(L"%20") : c == L'%' ? std::wstring(L"%25") : std::wstring(1, c);
    const Case cases[] = {
        {base + L"page.html", page},
        {encoded + L"page.html", page},
        {base + L"missing.html", {{base + L"missing.html", false}}},
        {base + L"page.txt", {{base + L"page.txt", false}}},
        {L"http://info.example/start-corvan-english", {{L"http://info.example/start-corvan-english", false}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(hvn::win::WebBrowserNavigate(browser, c.url));
        EXPECT_EQ(hvn::win::WebBrowserUrl(browser), c.url);
        EXPECT_EQ(hvn::win::WebBrowserPage(browser), c.page) << hvn::win::WideToUtf8(c.url);
    }
    EXPECT_TRUE(hvn::win::WebBrowserPage(parent->Handle()).empty()) << "not a browser";
}

TEST_F(WebBrowserWindow, ThePagePaintsTextOnTheWindowColourAndKeepsTheWheel)
{
    ASSERT_TRUE(hvn::win::WebBrowserNavigate(browser, L""));
    EXPECT_EQ(TextPixels(), 0) << "an empty page is all window colour";
    ASSERT_TRUE(hvn::win::WebBrowserNavigate(browser, L"http://info.example/"));
    const int line = TextPixels();
    EXPECT_GT(line, 20);
    // A long paragraph wraps onto more lines rather than running out of the window.
    folder.Write("long.html", "<p>" + std::string(40, ' ') + [] {
        std::string words;
        for (int i = 0; i < 60; ++i)
            words += "word ";
        return words;
    }() + "</p>");
    ASSERT_TRUE(hvn::win::WebBrowserNavigate(browser, L"file://" + folder.WFile("long.html")));
    EXPECT_GT(TextPixels(), 3 * line);

    parent->Clear();
    hvn::win::InjectMouseMove(150, 100);
    hvn::win::InjectWheel(WHEEL_DELTA);
    hvn::win::PumpMessages();
    for (const auto& m : parent->Take())
        EXPECT_NE(m.message, static_cast<UINT>(WM_MOUSEWHEEL)) << "the page's own";
}

// A "#name" after the file starts the view at that element; the wheel and the keys move
// through the page, never past its ends, and a window that is no browser answers 0.
TEST_F(WebBrowserWindow, AnAnchorStartsThePageThereAndTheWheelAndKeysMoveThrough)
{
    folder.Write("guide.html", "<h1>Guide</h1><p>Start.</p><h2 id=\"steps\">Steps</h2><p>One.</p>"
                               "<p><a name=\"keys\">Keys</a></p><p>Ctrl+Z</p>");
    const std::wstring page = L"file://" + folder.WFile("guide.html");
    const struct {
        std::wstring anchor;
        size_t top;
    } anchors[] = {{L"", 0}, {L"#steps", 2}, {L"#keys", 4}, {L"#missing", 0}};
    for (const auto& a : anchors) {
        ASSERT_TRUE(hvn::win::WebBrowserNavigate(browser, page + a.anchor));
        EXPECT_EQ(hvn::win::WebBrowserTop(browser), a.top) << hvn::win::WideToUtf8(a.anchor);
        EXPECT_EQ(hvn::win::WebBrowserPage(browser).size(), 6u) << "the whole page is there";
    }
    ASSERT_TRUE(hvn::win::WebBrowserNavigate(browser, page + L"#steps"));
    const struct {
        UINT message;
        WPARAM wParam;
        size_t top;
    } moves[] = {{WM_KEYDOWN, VK_DOWN, 3},  {WM_KEYDOWN, VK_UP, 2},  {WM_KEYDOWN, VK_END, 5},
                 {WM_KEYDOWN, VK_NEXT, 5},  {WM_KEYDOWN, VK_HOME, 0}, {WM_KEYDOWN, VK_PRIOR, 0},
                 {WM_MOUSEWHEEL, WPARAM(DWORD(-WHEEL_DELTA) << 16), 3}, {WM_MOUSEWHEEL, WPARAM(WHEEL_DELTA << 16), 0}};
    for (const auto& m : moves) {
        SendMessageW(browser, m.message, m.wParam, 0);
        EXPECT_EQ(hvn::win::WebBrowserTop(browser), m.top) << m.message << " " << m.wParam;
    }
    EXPECT_EQ(hvn::win::WebBrowserTop(parent->Handle()), 0u);
}

} // namespace
