// The statics that paint themselves: the title band with insets, the transparent text's
// formats, and the hyperlink static's parts, flow and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/skin/Statics.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace {

// Answers WM_GETFONT with its font and keeps what the hyperlink static tells it.
class StaticParent : public CWnd {
public:
    // Borrowed from the fixture, which creates and deletes it.
    HFONT font = nullptr;
    int clicks = 0;
    WPARAM clickedId = 0;
    // Kept apart from clickedTarget, because a null lParam and a pointer to an empty string both
    // leave that string empty.
    bool clickedNothing = false;
    std::wstring clickedTarget;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GETFONT)
            return reinterpret_cast<LRESULT>(font);
        if (message == WM_HYPERSTATIC_CLICKED) {
            ++clicks;
            clickedId = wParam;
            clickedNothing = lParam == 0;
            // Copies the text while the message is being handled, so the test does not depend on
            // how long the sender's string lives.
            clickedTarget = lParam ? *reinterpret_cast<const std::wstring*>(lParam) : std::wstring();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test a visible parent whose font the statics can ask for. TextWidth measures with
// that same font, so expected positions match what the controls lay out.
class StaticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A negative height asks for characters 12 pixels high rather than for a cell of that
        // height.
        m_font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Segoe UI");
        m_parent.font = m_font;
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        // The window goes before the font it hands out. The messages left over are then drained,
        // so they do not run into the next test.
        m_parent.DestroyWindow();
        DeleteObject(m_font);
        guitest::PumpMessages();
    }
    static void Paint(CWnd& wnd)
    {
        // FALSE leaves the background unerased, which the transparent title check relies on: a
        // pixel set beforehand can then only change if the control paints it. UpdateWindow sends
        // WM_PAINT at once, so results can be read on return.
        wnd.Invalidate(FALSE);
        wnd.UpdateWindow();
    }
    int TextWidth(const std::wstring& text)
    {
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, m_font);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        // The old font goes back before the DC is released, as a font still selected in a DC must
        // not be deleted later.
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return size.cx;
    }

    HFONT m_font = nullptr;
    StaticParent m_parent;
};

struct Part {
    std::wstring text;
    bool link;
    std::wstring target;
};

} // namespace

// A word keeps its trailing space, so "the intro" in a link gives "the " and "intro", both with
// the link's target. A space straight after a closing tag becomes a part of its own. A link that
// is not closed gives one empty link part, and the text behind it is plain. The tag is case
// sensitive, so <LINK="x"> stays text, and a tab does not split words.
TEST_F(StaticsTest, LinksAreParsedIntoWords)
{
    struct Case {
        const wchar_t* text;
        std::vector<Part> parts;
    } cases[] = {
        {L"Click <link=\"help:intro\">the intro</link> now",
         {{L"Click ", false, L""}, {L"the ", true, L"help:intro"}, {L"intro", true, L"help:intro"}, {L" ", false, L""},
          {L"now", false, L""}}},
        {L"plain two words", {{L"plain ", false, L""}, {L"two ", false, L""}, {L"words", false, L""}}},
        {L"", {}},
        {L"<link=\"a\">go</link>!", {{L"go", true, L"a"}, {L"!", false, L""}}},
        {L"see <link=\"a\">go now", {{L"see ", false, L""}, {L"", true, L"a"}, {L"go ", false, L""}, {L"now", false, L""}}},
        {L"a<link=\"t", {{L"a", false, L""}, {L"", true, L""}, {L"t", false, L""}}},
        {L"tab\tkept <LINK=\"x\">", {{L"tab\tkept ", false, L""}, {L"<LINK=\"x\">", false, L""}}},
    };
    for (const Case& c : cases) {
        // Names the markup in a failure, since the rows share the same checks.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        CHyperStatic link;
        ASSERT_EQ(link.Create(c.text, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 40), &m_parent, 7), 1);
        wchar_t window[128] = {};
        GetWindowTextW(link.m_hWnd, window, 128);
        EXPECT_EQ(std::wstring(window), c.text) << "the window keeps the markup";
        const auto& parts = link.GetParts();
        // Stops here on a wrong count, because the loop below indexes both lists by the same i.
        ASSERT_EQ(parts.size(), c.parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].m_text, c.parts[i].text) << i;
            EXPECT_EQ(parts[i].m_link, c.parts[i].link) << i;
            EXPECT_EQ(parts[i].m_target, c.parts[i].target) << i;
        }
        link.DestroyWindow();
    }
    // A dialog's static taken over: parsed from its text, and told of clicks.
    const HWND existing = CreateWindowExW(0, L"Static", L"go <link=\"t\">x</link>", WS_CHILD, 0, 0, 100, 20,
                                          m_parent.m_hWnd, nullptr, nullptr, nullptr);
    CHyperStatic taken;
    ASSERT_TRUE(taken.SubclassWindow(existing));
    EXPECT_TRUE(taken.GetStyle() & SS_NOTIFY);
    // "go " and the linked "x": the text that was there before the takeover is parsed without a
    // new SetWindowText.
    ASSERT_EQ(taken.GetParts().size(), 2u);
    EXPECT_EQ(taken.GetParts()[1].m_target, L"t");
    taken.DestroyWindow();

    CHyperStatic link;
    ASSERT_EQ(link.Create(L"one", WS_CHILD, CRect(0, 0, 200, 40), &m_parent, 7), 1);
    link.SetWindowTextW(L"<link=\"x\">y</link>");
    ASSERT_EQ(link.GetParts().size(), 1u) << "rebuilt from the new text";
    EXPECT_EQ(link.GetParts()[0].m_target, L"x");
    link.DestroyWindow();
}

// The control is exactly as wide as "word ", so the layout is forced: the first word fills line
// one, the lone space hangs over at wordWidth, and "next" has to wrap to the start of line two.
TEST_F(StaticsTest, WordsFlowOverLinesAndClicksTellTheTarget)
{
    const int lineHeight = 12;
    const int wordWidth = TextWidth(L"word ");
    CHyperStatic link;
    // Two spaces follow the word. The first belongs to "word " and the second becomes a part by
    // itself, which makes three parts.
    ASSERT_EQ(link.Create(L"word  <link=\"help:intro\">next</link>", WS_CHILD | WS_VISIBLE,
                          CRect(0, 0, wordWidth, 60), &m_parent, 9),
              1);
    // The parts get their rectangles while painting, so this click finds none. The parent is told
    // all the same, with a null target.
    link.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(m_parent.clicks, 1);
    EXPECT_TRUE(m_parent.clickedNothing) << "before the first paint nothing is hit";
    Paint(link);
    const auto& parts = link.GetParts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(CRect(parts[0].m_rect), CRect(0, 0, wordWidth, lineHeight));
    EXPECT_EQ(parts[1].m_text, L" ");
    EXPECT_EQ(parts[1].m_rect.top, 0) << "a lone space never wraps";
    EXPECT_EQ(parts[1].m_rect.left, wordWidth);
    EXPECT_EQ(parts[2].m_rect.left, 0);
    EXPECT_EQ(parts[2].m_rect.top, lineHeight);

    // One pixel inside the linked word's rectangle as laid out by the paint. The parent gets the
    // control's id, 9, in wParam and the address of the link's target in lParam.
    link.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(parts[2].m_rect.left + 1, parts[2].m_rect.top + 1));
    EXPECT_EQ(m_parent.clicks, 2);
    EXPECT_EQ(m_parent.clickedId, 9u);
    EXPECT_FALSE(m_parent.clickedNothing);
    EXPECT_EQ(m_parent.clickedTarget, L"help:intro");
    link.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    EXPECT_FALSE(m_parent.clickedNothing) << "a plain word: the address of an empty target";
    EXPECT_EQ(m_parent.clickedTarget, L"");

    // A word wider than the control starts on the second line, the first left empty.
    CHyperStatic narrow;
    // Five pixels cannot hold the word, and there is no earlier word to share a line with. The
    // wrap still happens before it is placed, so its top is one line height down.
    ASSERT_EQ(narrow.Create(L"enormous", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 60), &m_parent, 10), 1);
    Paint(narrow);
    EXPECT_EQ(narrow.GetParts()[0].m_rect.top, lineHeight);
    narrow.DestroyWindow();
    link.DestroyWindow();
}

// Alignment, prefix and ellipsis styles map to separate DrawText flags. SS_LEFT adds nothing, as
// DT_LEFT is 0. Centring vertically drops DT_WORDBREAK for DT_SINGLELINE, because DrawText honours
// DT_VCENTER on single lines only.
TEST_F(StaticsTest, TransparentTextFormatsFollowTheStyle)
{
    struct Case {
        DWORD style;
        UINT format;
    } cases[] = {
        {SS_LEFT, DT_WORDBREAK},
        {SS_CENTER, DT_CENTER | DT_WORDBREAK},
        {SS_RIGHT | SS_NOPREFIX, DT_RIGHT | DT_NOPREFIX | DT_WORDBREAK},
        {SS_CENTERIMAGE, DT_VCENTER | DT_SINGLELINE},
        {0xC, 0},                                                 // no word wrap
        {0x4000, DT_WORD_ELLIPSIS | DT_END_ELLIPSIS},             // end ellipsis
        {0x8000, DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS},            // path ellipsis
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTransparentStatic::FormatOfStyle(c.style), c.format) << std::hex << c.style;
}

TEST_F(StaticsTest, TitleBandWithInsets)
{
    CStaticTitle title;
    ASSERT_TRUE(title.Create(L"IIII", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &m_parent, 11));
    // Insets of 10 on the left and 20 on the right leave 10..180 of the 200 pixels, whose centre
    // is 95. Without them the text would centre at 100, outside the tolerance.
    title.SetTitleBorders(10, 20);
    Paint(title);
    const HDC dc = GetDC(title.m_hWnd);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(32, 32, 192)) << "the band is filled";
    // Columns are scanned from left to right, so first keeps the leftmost pixel that differs from
    // the band and last ends as the rightmost.
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 20; ++y)
            if (GetPixel(dc, x, y) != RGB(32, 32, 192)) {
                first = first < 0 ? x : first;
                last = x;
            }
    ASSERT_GE(first, 0) << "text drawn";
    // last is the final text column itself, so 1 is added to get the edge after it: columns 85 to
    // 104 give (85 + 105) / 2 = 95.
    EXPECT_NEAR((first + last + 1) / 2.0, 95.0, 1.0) << "centred in 10..180";

    // Transparent: the band is not filled.
    SetPixel(dc, 1, 1, RGB(1, 2, 3));
    title.SetTransparent(true);
    EXPECT_TRUE(title.GetTransparent());
    Paint(title);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(1, 2, 3));
    ReleaseDC(title.m_hWnd, dc);
    title.DestroyWindow();
}

// Three fixed greys in the resource stand for system colours: 128 becomes the shadow, 192 the face
// and 223 the light colour. The top-left pixel is replaced by the window colour only when that is
// asked for.
TEST_F(StaticsTest, BitmapStaticMapsThe3DColoursAndReloadsOnColourChanges)
{
    guitest::ResourceModule resources;
    // Top-left white, then the three 3D greys.
    const std::vector<COLORREF> pixels = {RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192),
                                          RGB(223, 223, 223)};
    const std::vector<uint8_t> bytes = guitest::BitmapResource(4, 1, pixels);
    hvn::win::RegisterResource(resources.Handle(), RT_BITMAP, MAKEINTRESOURCEW(77), bytes.data(), bytes.size());
    guitest::SystemColours colours({COLOR_3DSHADOW, COLOR_3DFACE, COLOR_3DLIGHT, COLOR_WINDOW},
                                   {RGB(10, 10, 10), RGB(20, 20, 20), RGB(30, 30, 30), RGB(40, 40, 40)});
    MStaticBitmap picture;
    ASSERT_TRUE(picture.Create(L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 4, 1), &m_parent, 12));
    picture.ReloadBitmap();
    EXPECT_EQ(picture.SendMessage(STM_GETIMAGE, IMAGE_BITMAP), 0) << "no id yet: nothing";
    // Asks the control for its bitmap at each call, so it sees the one in use now. The bitmap
    // stays the control's: it is selected out again before the DC is deleted and is not deleted
    // here.
    auto pixelsOf = [&] {
        auto bitmap = reinterpret_cast<HBITMAP>(picture.SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
        std::vector<COLORREF> out;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        for (int x = 0; x < 4; ++x)
            out.push_back(GetPixel(dc, x, 0));
        SelectObject(dc, previous);
        DeleteDC(dc);
        return out;
    };
    // With false the white top-left pixel stays white, while the three greys are mapped.
    picture.ReloadBitmap(77, false);
    EXPECT_EQ(pixelsOf(), (std::vector<COLORREF>{RGB(255, 255, 255), RGB(10, 10, 10), RGB(20, 20, 20),
                                                 RGB(30, 30, 30)}));
    picture.ReloadBitmap(78, false); // no such bitmap: the old one stays
    EXPECT_EQ(pixelsOf()[1], RGB(10, 10, 10));
    // Loads 77 again, so the colour change below has an existing bitmap to reload after the failed
    // 78.
    picture.ReloadBitmap(77, false);
    // This reload maps the top-left pixel too, although the last explicit load passed false.
    picture.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(pixelsOf()[0], RGB(40, 40, 40)) << "reloaded with the top-left pixel as the window colour";
    picture.DestroyWindow();
}
