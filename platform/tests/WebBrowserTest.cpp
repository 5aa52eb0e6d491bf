// The browser stand-in: what it reads of a page and how it shows it. An HTML file behind a
// file: address shows its text in paragraphs, anything else one line with the address; the
// window paints in the window colours and keeps the wheel.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/gdiplus/ImageEncode.h"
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
        // A picture is a paragraph of its own with its alt text; one without an address is none.
        {L"<p>Before <img class=x src=\"pics/a%20b.png\" alt=\"The &amp; bar\">after</p><img alt=\"none\">",
         {{L"Before", false}, {L"The & bar", false, L"pics/a%20b.png"}, {L"after", false}}},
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

// A page's links: the characters of their text in their paragraph and their address, read
// from href only, entities decoded; a link that spans paragraphs is one in each.
TEST(WebBrowser, APagesLinksAreReadWithTheirTextAndAddress)
{
    using hvn::win::WebPageLink;
    struct Case {
        const wchar_t* html;
        std::vector<WebPageLink> links;
    };
    const Case cases[] = {
        {L"<p>See <a href=\"#keys\">the keys</a> and <A HREF='other.html#x'>more</A>.</p>",
         {{0, 4, 12, L"#keys"}, {0, 17, 21, L"other.html#x"}}},
        {L"<ul><li><a href=\"#a\">A</a></li><li><a href=https://example.invalid/?a=1&amp;b=2>B</a></li></ul>",
         {{0, 2, 3, L"#a"}, {1, 2, 3, L"https://example.invalid/?a=1&b=2"}}},
        {L"<p><a name=\"here\">no address</a> <a href=\"\">empty</a></p>", {}},
        {L"<a href=\"#x\"><h2>Up</h2>tail</a>", {{0, 0, 2, L"#x"}, {1, 0, 4, L"#x"}}},
        {L"<p><a href=\"#open\">never closed", {{0, 0, 12, L"#open"}}},
    };
    for (const Case& c : cases) {
        std::vector<WebPageLink> links;
        hvn::win::HtmlTextBlocks(c.html, &links);
        EXPECT_EQ(links, c.links) << hvn::win::WideToUtf8(c.html);
    }
}

// A click on a link follows it: an anchor of the page, another page beside it, and an
// outside address that goes to the opener set for it; a click beside the links stays.
TEST_F(WebBrowserWindow, AClickOnALinkFollowsItInsideTheGuideOrHandsTheAddressOver)
{
    folder.Write("guide.html", "<h1><a href=\"#keys\">Keys</a></h1><p><a href=\"other.html#end\">Other</a></p>"
                               "<p><a href=\"https://example.invalid/\">Web</a></p><p>Plain text here.</p>"
                               "<h2 id=\"keys\">Keys</h2><p>Ctrl+Z</p>");
    folder.Write("other.html", "<p>First.</p><p id=\"end\">End.</p>");
    const std::wstring guide = L"file://" + folder.WFile("guide.html");
    std::vector<std::wstring> outside;
    hvn::win::SetOutsideLinkOpener([&](const std::wstring& address) { outside.push_back(address); });
    // The first line of each of the first paragraphs, by the window's own layout.
    const auto clickLine = [&](int line) {
        HDC dc = GetDC(browser);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        ReleaseDC(browser, dc);
        const int step = metrics.tmHeight + std::max<int>(metrics.tmHeight / 2, 2);
        const int y = 8 + line * step + metrics.tmHeight / 2;
        SendMessageW(browser, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, y));
        SendMessageW(browser, WM_LBUTTONUP, 0, MAKELPARAM(10, y));
    };
    const struct {
        int line;
        std::wstring url;
        size_t top;
        size_t outside;
    } clicks[] = {
        {0, guide + L"#keys", 4, 0},
        {1, L"file://" + folder.WFile("other.html") + L"#end", 1, 0},
        {2, guide, 0, 1},
        {3, guide, 0, 0},
    };
    for (const auto& c : clicks) {
        outside.clear();
        ASSERT_TRUE(hvn::win::WebBrowserNavigate(browser, guide));
        clickLine(c.line);
        EXPECT_EQ(hvn::win::WebBrowserUrl(browser), c.url) << c.line;
        EXPECT_EQ(hvn::win::WebBrowserTop(browser), c.top) << c.line;
        ASSERT_EQ(outside.size(), c.outside) << c.line;
        if (c.outside)
            EXPECT_EQ(outside[0], L"https://example.invalid/");
    }
    hvn::win::SetOutsideLinkOpener(nullptr);
}

// Pictures beside the page take their place in the flow: their own size when they fit, scaled
// down to the window's width with their proportions when wider; one that cannot be read
// shows its alt text as a line of text.
TEST_F(WebBrowserWindow, APictureTakesItsHeightInTheFlowScaledToTheWidth)
{
    const auto writePicture = [&](const std::string& name, uint32_t width, uint32_t height, uint32_t colour) {
        hvn::gdiplus::DecodedImage picture{width, height, std::vector<uint32_t>(size_t(width) * height, colour)};
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(hvn::gdiplus::EncodePng(picture, true, bytes));
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
    };
    writePicture("wide.png", 568, 100, 0xFFE01010u);
    writePicture("small.png", 20, 10, 0xFF10E010u);
    folder.Write("broken.png", "not a picture");
    folder.Write("page.html", "<p>Top</p><img src=\"wide.png\" alt=\"Wide\"><img src=./small.png>"
                              "<img src=\"broken.png\" alt=\"Missing\"><p>End</p>");
    ASSERT_TRUE(hvn::win::WebBrowserNavigate(browser, L"file://" + folder.WFile("page.html")));
    const std::vector<RECT> places = hvn::win::WebBrowserBlockRects(browser);
    ASSERT_EQ(places.size(), 5u);
    const int line = places[0].bottom - places[0].top, gap = places[1].top - places[0].bottom;
    EXPECT_GT(line, 0);
    EXPECT_GT(gap, 0);
    const struct {
        int width, height;
    } expected[] = {{284, 50}, {20, 10}, {284, line}, {284, line}};
    for (size_t i = 1; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(places[i].left, 8);
        EXPECT_EQ(places[i].top, places[i - 1].bottom + gap) << "each below the one before";
        EXPECT_EQ(places[i].right - places[i].left, expected[i - 1].width);
        EXPECT_EQ(places[i].bottom - places[i].top, expected[i - 1].height);
    }
    EXPECT_EQ(hvn::win::WebBrowserPage(browser)[3], (WebPageBlock{L"Missing", false, L"broken.png"}));
    // The pictures' own colours are painted, each over the room it was given.
    const auto pixelsOf = [&](uint32_t colour) {
        InvalidateRect(browser, nullptr, TRUE);
        UpdateWindow(browser);
        BITMAPINFO info = TopDownInfo32(300, 200);
        std::vector<uint32_t> pixels(300 * 200);
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(GetDIBits(dc, hvn::win::GetClientSurface(browser), 0, 200, pixels.data(), &info, DIB_RGB_COLORS), 200);
        DeleteDC(dc);
        return int(std::count_if(pixels.begin(), pixels.end(),
                                 [&](uint32_t p) { return (p & 0xFFFFFFu) == (colour & 0xFFFFFFu); }));
    };
    EXPECT_EQ(pixelsOf(0xE01010u), 284 * 50);
    EXPECT_EQ(pixelsOf(0x10E010u), 20 * 10);
    EXPECT_EQ(hvn::win::WebPagePictureSize(10, 3000, 5).cy, 1500);
    EXPECT_EQ(hvn::win::WebPagePictureSize(3000, 1, 100).cy, 1) << "never thinner than a pixel";
}

} // namespace
