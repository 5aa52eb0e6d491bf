// The tool bar over RT_TOOLBAR resources, mapped bitmaps, image-list blending and the key
// names of hot-key controls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/GdiFixtures.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"

namespace {

// An RT_BITMAP resource: the info header and bottom-up 24-bit rows of one colour.
std::vector<uint8_t> SolidBitmap(int width, int height, COLORREF colour)
{
    // A zeroed 40-byte header leaves the compression and palette fields at 0; only the fields that
    // matter are filled in below.
    std::vector<uint8_t> out(40, 0);
    // Writes the value low byte first whatever the host's byte order, as the resource format wants
    // it.
    auto put32 = [&out](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    out[12] = 1;
    out[14] = 24;
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    for (int y = 0; y < height; ++y)
        for (size_t x = 0; x < stride; ++x) {
            // The bytes of a pixel run blue, green, red, and the bytes past the last pixel are
            // zero padding. Row order does not matter, since all rows are alike.
            const size_t channel = x % 3;
            out.push_back(x >= size_t(width) * 3 ? 0
                          : channel == 0        ? GetBValue(colour)
                          : channel == 1        ? GetGValue(colour)
                                                : GetRValue(colour));
        }
    return out;
}

// Lays 16-bit words out low byte first, so 101 becomes the bytes 0x65 and 0x00.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(w >> 8));
    }
    return out;
}

using testsupport::ResourceModule;

} // namespace

TEST(ToolBar, ButtonsComeFromTheToolbarResourceInOrder)
{
    ResourceModule module;
    const HMODULE program = module.Handle();
    // The words are the version, the cell width and height, the number of items, and then one id
    // per item, where 0 stands for a separator.
    const std::vector<uint8_t> bar = Words({1, 16, 15, 4, 101, 0, 102, 103});
    const std::vector<uint8_t> bad = Words({2, 16, 15, 1, 101});
    // The count promises five ids but only one follows, so a reader that trusts the count would
    // run past the end of the data.
    const std::vector<uint8_t> short_ = Words({1, 16, 15, 5, 101});
    // Three cells of 16 by 15, one for each real button; the separator has no picture.
    const std::vector<uint8_t> bitmap = SolidBitmap(48, 15, RGB(192, 192, 192));
    hvn::win::RegisterResource(program, RT_TOOLBAR, MAKEINTRESOURCEW(7401), bar.data(), bar.size());
    hvn::win::RegisterResource(program, RT_BITMAP, MAKEINTRESOURCEW(7401), bitmap.data(), bitmap.size());
    hvn::win::RegisterResource(program, RT_TOOLBAR, MAKEINTRESOURCEW(7402), bad.data(), bad.size());
    hvn::win::RegisterResource(program, RT_TOOLBAR, MAKEINTRESOURCEW(7403), short_.data(), short_.size());

    SIZE cell{};
    std::vector<UINT> ids;
    ASSERT_TRUE(hvn::win::ReadToolBarResource(program, MAKEINTRESOURCEW(7401), cell, ids));
    EXPECT_EQ(cell.cx, 16);
    EXPECT_EQ(cell.cy, 15);
    EXPECT_EQ(ids, (std::vector<UINT>{101, 0, 102, 103}));
    EXPECT_FALSE(hvn::win::ReadToolBarResource(program, MAKEINTRESOURCEW(7402), cell, ids)) << "version 2";
    EXPECT_FALSE(hvn::win::ReadToolBarResource(program, MAKEINTRESOURCEW(7403), cell, ids)) << "ids cut short";
    // No resource was registered under 7409, so this is the plain not-found case.
    EXPECT_FALSE(hvn::win::ReadToolBarResource(program, MAKEINTRESOURCEW(7409), cell, ids));

    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    {
        // The inner scope ends the tool bar before its parent window is destroyed.
        CToolBar toolbar;
        ASSERT_TRUE(toolbar.Create(CWnd::FromHandle(parent)));
        ASSERT_TRUE(toolbar.LoadToolBar(7401));
        ASSERT_EQ(toolbar.GetCount(), 4);
        EXPECT_EQ(toolbar.GetItemID(0), 101u);
        EXPECT_TRUE(toolbar.GetButtonStyle(1) & TBSTYLE_SEP);
        EXPECT_EQ(toolbar.GetItemID(3), 103u);
        // The separator takes up a position of its own, so command 102 is at index 2 and not 1.
        EXPECT_EQ(toolbar.CommandToIndex(102), 2);
        EXPECT_FALSE(toolbar.LoadToolBar(7402));
        EXPECT_EQ(toolbar.GetCount(), 4) << "a malformed resource leaves the buttons";
    }
    DestroyWindow(parent);
}

// A bitmap static made from a template that names its picture loads it from the module that
// makes it and takes its size, as the program's dialog pictures expect; a name no resource
// has leaves it empty and as it was made.
TEST(PictureStatic, ABitmapStaticLoadsThePictureItsTemplateNames)
{
    ResourceModule module;
    const HMODULE program = module.Handle();
    const std::vector<uint8_t> bitmap = SolidBitmap(20, 12, RGB(255, 0, 255));
    hvn::win::RegisterResource(program, RT_BITMAP, MAKEINTRESOURCEW(7411), bitmap.data(), bitmap.size());
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const wchar_t* name;
        DWORD style;
        bool loaded;
        SIZE size;
    };
    // A name of # and decimal digits means a numeric resource id. The plain static shrinks to the
    // 20 by 12 picture, SS_CENTERIMAGE keeps the 50 by 40 it was made with, and so do the two that
    // load nothing.
    const Case cases[] = {
        {L"#7411", 0, true, {20, 12}},
        {L"#7411", SS_CENTERIMAGE, true, {50, 40}},
        {L"#7412", 0, false, {50, 40}},
        {L"", 0, false, {50, 40}},
    };
    for (const Case& c : cases) {
        // Narrowing character by character is enough here because the names are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        // The module passed as the instance is where the static looks up its picture, so it must
        // be the one the bitmap was registered with.
        HWND picture = CreateWindowExW(0, L"Static", c.name, WS_CHILD | SS_BITMAP | c.style, 4, 4, 50, 40, parent,
                                       nullptr, HINSTANCE(program), nullptr);
        ASSERT_NE(picture, nullptr);
        // The message only asks for the handle; the picture stays in use by the static and is not
        // deleted here.
        const auto image = HBITMAP(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
        EXPECT_EQ(image != nullptr, c.loaded);
        RECT client{};
        GetClientRect(picture, &client);
        EXPECT_EQ(client.right, c.size.cx);
        EXPECT_EQ(client.bottom, c.size.cy);
        if (image) {
            BITMAP info{};
            EXPECT_TRUE(GetObjectW(image, sizeof info, &info));
            EXPECT_EQ(info.bmWidth, 20);
        }
        DestroyWindow(picture);
    }
    DestroyWindow(parent);
}

std::wstring WindowText(HWND hwnd)
{
    // The zeroed buffer gives an empty string when the window has no text; longer texts are cut to
    // 255 characters.
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// Walks one bar through a series of pointer steps on a virtual clock. Every step starts from the
// state the one before it left, so their order is part of the test.
TEST(ToolBar, ATipShowsAfterTheHoverDelayWithTheOwnersTextElseTheCommandsTipPart)
{
    hvn::win::VirtualClockScope clock;
    ResourceModule module;
    // A command's string holds a prompt, a line feed and the tip. The second string has no tip
    // part, and the third has a further part that must not show.
    const wchar_t open[] = L"Opens a file\nOpen", prompt[] = L"Only a prompt", save[] = L"Saves\nSave\nmore";
    const hvn::win::StringTableEntry strings[] = {
        {101, open, UINT(std::wcslen(open))}, {102, prompt, UINT(std::wcslen(prompt))}, {104, save, UINT(std::wcslen(save))}};
    hvn::win::RegisterStringTable(module.Handle(), strings, 3);
    // The owner answers for 103 only.
    hvn::win::RecordingWindow::Options options;
    options.style = WS_OVERLAPPED | WS_VISIBLE;
    options.rect = RECT{0, 0, 300, 100};
    options.handler = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // The pointer is looked at only after the message has proved to be WM_NOTIFY; for other
        // messages lParam is something else.
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
        if (m == WM_NOTIFY && info->hdr.code == UINT(TTN_NEEDTEXTW) && info->hdr.idFrom == 103)
            std::wcscpy(info->szText, L"The owner's");
        // Filling szText is the whole answer, so the message still goes on to its usual handling.
        return std::nullopt;
    };
    hvn::win::RecordingWindow owner(options, WM_NULL, WM_NULL);
    CToolBar bar;
    ASSERT_TRUE(bar.Create(CWnd::FromHandle(owner.Handle()), WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    const UINT ids[] = {101, 102, 103, 104};
    ASSERT_TRUE(bar.SetButtons(ids, 4));
    bar.SetWindowPos(nullptr, 0, 0, 300, 30, SWP_NOZORDER);
    // Gives the middle of a button in the bar's client coordinates, packed as a mouse message
    // carries them.
    const auto over = [&](int index) {
        RECT r{};
        bar.SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    struct Step {
        const char* what;
        UINT message;
        LPARAM at;
        unsigned wait;
        bool shown;
        const wchar_t* text;
    };
    // The waits add up while the pointer rests: 400 ms is short of the 500 ms delay, and 150 more
    // makes 550, so a repeated move at the same place does not start the rest again. Moving from a
    // shown tip to another button needs no wait at all, which is why that step has 0.
    const Step steps[] = {
        {"resting, not long enough", WM_MOUSEMOVE, over(0), 400, false, nullptr},
        {"the delay is over", WM_MOUSEMOVE, over(0), 150, true, L"Open"},
        {"a prompt without a tip part", WM_MOUSEMOVE, over(1), 0, false, nullptr},
        {"the owner's text first", WM_MOUSEMOVE, over(2), 600, true, L"The owner's"},
        {"another tip at once; only the part after the first line feed", WM_MOUSEMOVE, over(3), 0, true, L"Save"},
        {"a press hides it", WM_LBUTTONDOWN, over(3), 0, false, nullptr},
        {"off every button", WM_MOUSEMOVE, MAKELPARAM(290, 10), 600, false, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The pointer is there too: a bar that tracks its leaving asks where it is.
        POINT screen{GET_X_LPARAM(step.at), GET_Y_LPARAM(step.at)};
        bar.ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        bar.SendMessage(step.message, 0, step.at);
        // The button is released again so that the press does not carry over into the next step.
        if (step.message == WM_LBUTTONDOWN)
            bar.SendMessage(WM_LBUTTONUP, 0, step.at);
        clock.Advance(step.wait);
        hvn::win::PumpMessages();
        // The tooltip is fetched after the move, because it does not exist before the first one.
        const HWND tips = reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS));
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(IsWindowVisible(tips) != FALSE, step.shown);
        if (step.text)
            EXPECT_EQ(WindowText(tips), step.text);
    }
    // The handle is taken while the bar still lives; afterwards the bar could no longer be asked
    // for it.
    const HWND tips = reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS));
    bar.DestroyWindow();
    EXPECT_FALSE(IsWindow(tips)) << "the bar's own tooltip goes with it";
    // The strings are local arrays, so their registration ends before they do.
    hvn::win::UnregisterStringTable(module.Handle());
}

// A shown tip goes when the pointer leaves its button for another window (which relays no
// move to the bar's tooltip), and at the latest after the autopop delay.
TEST(ToolBar, ATipHidesWhenThePointerLeavesAndAfterTheAutopopDelay)
{
    hvn::win::VirtualClockScope clock;
    hvn::win::RecordingWindow::Options options;
    options.style = WS_OVERLAPPED | WS_VISIBLE;
    options.rect = RECT{0, 0, 300, 200};
    options.handler = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
        if (m == WM_NOTIFY && info->hdr.code == UINT(TTN_NEEDTEXTW))
            std::wcscpy(info->szText, L"Tip");
        return std::nullopt;
    };
    hvn::win::RecordingWindow owner(options, WM_NULL, WM_NULL);
    CToolBar bar;
    ASSERT_TRUE(bar.Create(CWnd::FromHandle(owner.Handle()), WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    const UINT ids[] = {301, 302};
    ASSERT_TRUE(bar.SetButtons(ids, 2));
    bar.SetWindowPos(nullptr, 0, 0, 300, 30, SWP_NOZORDER);
    RECT r{};
    bar.SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    const LPARAM first = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Stays null until the pointer first reaches the button, which the loop below uses to tell
    // that a tip still has to be brought up.
    HWND tips = nullptr;
    const auto showOverFirst = [&] {
        POINT screen{GET_X_LPARAM(first), GET_Y_LPARAM(first)};
        bar.ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        // Without the leave, a move to the button the pointer was last on would not count as a new
        // arrival and no new tip would be due.
        bar.SendMessage(WM_MOUSELEAVE, 0, 0); // the pointer comes anew
        bar.SendMessage(WM_MOUSEMOVE, 0, first);
        tips = reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS)); // made at the first move
        // 600 ms is past the 500 ms hover delay, so the tip has been up for about 100 ms when this
        // returns.
        clock.Advance(600);
        hvn::win::PumpMessages();
        return IsWindowVisible(tips) != FALSE;
    };
    // The rows build on each other. The autopop delay is 5000 ms: after 4000 more the tip is still
    // up, and after another 1200 it is gone. The third row therefore has to bring it up again
    // before the pointer leaves.
    const struct {
        const char* what;
        bool leave;
        unsigned wait;
        bool shown;
    } rows[] = {
        {"resting on the button, within the autopop delay", false, 4000, true},
        {"resting past the autopop delay", false, 1200, false},
        {"the pointer on the window below the bar", true, 150, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Shows the tip only when it is not up already; doing so every time would restart the
        // autopop delay between the first two rows.
        if (!tips || !IsWindowVisible(tips))
            ASSERT_TRUE(showOverFirst());
        // Only the cursor position changes and the bar is sent no message, so it must notice
        // within the 150 ms by itself that the pointer has gone.
        if (row.leave) {
            POINT below{150, 150};
            ClientToScreen(owner.Handle(), &below);
            SetCursorPos(below.x, below.y);
        }
        clock.Advance(row.wait);
        hvn::win::PumpMessages();
        EXPECT_EQ(IsWindowVisible(tips) != FALSE, row.shown);
    }
}

// Two quick clicks on a button are two clicks: the second press comes as a double click.
TEST(ToolBar, EachOfTwoQuickClicksOnAButtonSendsItsCommand)
{
    hvn::win::RecordingWindow::Options options;
    options.style = WS_OVERLAPPED | WS_VISIBLE;
    options.rect = RECT{0, 0, 300, 100};
    hvn::win::RecordingWindow owner(options, WM_COMMAND, WM_COMMAND);
    CToolBar bar;
    ASSERT_TRUE(bar.Create(CWnd::FromHandle(owner.Handle()), WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const UINT ids[] = {101, 102};
    ASSERT_TRUE(bar.SetButtons(ids, 2));
    bar.SetWindowPos(nullptr, 0, 0, 300, 30, SWP_NOZORDER);
    RECT r{};
    bar.SendMessage(TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Windows sends the double-click message in place of the second button-down, so the sequence
    // is down, up, double click, up.
    for (UINT press : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONDBLCLK)}) {
        bar.SendMessage(press, MK_LBUTTON, at);
        bar.SendMessage(WM_LBUTTONUP, 0, at);
    }
    std::vector<WPARAM> commands;
    // For a button the notification code in the high word is 0, so the whole wParam equals the
    // command id.
    for (const hvn::win::RecordedMessage& m : owner.Messages())
        commands.push_back(m.wParam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{102, 102}));
}

// Covers both directions between bar and tooltip: the bar waits for the delay set in the tooltip,
// and the tooltip's tools are updated from the bar's buttons when the pointer moves.
TEST(ToolBar, TheHoverDelayIsTheTooltipsAndItsToolsFollowTheButtons)
{
    hvn::win::VirtualClockScope clock;
    hvn::win::RecordingWindow::Options options;
    options.style = WS_OVERLAPPED | WS_VISIBLE;
    options.rect = RECT{0, 0, 300, 100};
    options.handler = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
        if (m == WM_NOTIFY && info->hdr.code == UINT(TTN_NEEDTEXTW))
            std::wcscpy(info->szText, L"Tip");
        return std::nullopt;
    };
    hvn::win::RecordingWindow owner(options, WM_NULL, WM_NULL);
    CToolBar bar;
    ASSERT_TRUE(bar.Create(CWnd::FromHandle(owner.Handle()), WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    const UINT ids[] = {201, 202, 203};
    ASSERT_TRUE(bar.SetButtons(ids, 3));
    bar.SetWindowPos(nullptr, 0, 0, 300, 30, SWP_NOZORDER);
    RECT r{};
    bar.SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    const LPARAM first = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    POINT screen{GET_X_LPARAM(first), GET_Y_LPARAM(first)};
    bar.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    // This first move creates the tooltip and registers one tool per button, so it must come
    // before the handle is asked for.
    bar.SendMessage(WM_MOUSEMOVE, 0, first);
    const HWND tips = reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 3);
    // The defaults stand in a fixed ratio: the reshow delay of 100 is a fifth of the initial 500.
    EXPECT_EQ(SendMessageW(tips, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessageW(tips, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 100);

    // A shorter initial delay of the tooltip is the bar's rest before the tip.
    SendMessageW(tips, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(200, 0));
    // Setting the automatic delay to 200 derives the others from it: 200 / 5 = 40 for reshow and
    // 200 * 10 = 2000 for autopop.
    EXPECT_EQ(SendMessageW(tips, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 40);
    EXPECT_EQ(SendMessageW(tips, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
    // Leaving and coming back starts the rest from zero, so the 150 ms and the 60 ms after it are
    // measured from this move.
    bar.SendMessage(WM_MOUSELEAVE, 0, 0);
    bar.SendMessage(WM_MOUSEMOVE, 0, first);
    clock.Advance(150);
    hvn::win::PumpMessages();
    EXPECT_FALSE(IsWindowVisible(tips));
    // The rest is now 210 ms, just past the new delay of 200 but far below the old 500, so the tip
    // can only be following the new value.
    clock.Advance(60);
    hvn::win::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(tips));
    // The length is read as a signed 16-bit value, so 0xFFFF means -1.
    SendMessageW(tips, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(WORD(-1), 0));
    EXPECT_EQ(SendMessageW(tips, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500) << "a negative length: the default";

    // A hidden button's tool goes at the next move; one shown again comes back.
    bar.SendMessage(TB_HIDEBUTTON, 202, TRUE);
    // Hiding a button does not touch the tooltip by itself; the tool areas are brought up to date
    // by the next move.
    bar.SendMessage(WM_MOUSEMOVE, 0, first);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 3) << "hidden buttons keep a tool with an empty area";
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    // A tool is identified by its window and its id together, so both are filled in before asking.
    info.hwnd = bar.m_hWnd;
    info.uId = 202;
    ASSERT_TRUE(SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_TRUE(IsRectEmpty(&info.rect));
    bar.SendMessage(TB_HIDEBUTTON, 202, FALSE);
    bar.SendMessage(WM_MOUSEMOVE, 0, first);
    ASSERT_TRUE(SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_FALSE(IsRectEmpty(&info.rect));
    bar.DestroyWindow();
}

TEST(ToolBar, ATransparentBarShowsItsParentsBackgroundWhereItHasNoButtons)
{
    // The parent's background: green left of x 150, blue right of it.
    hvn::win::RecordingWindow::Options options;
    options.style = WS_OVERLAPPED | WS_VISIBLE;
    options.rect = RECT{0, 0, 300, 100};
    // Paints in the parent's own client coordinates. The bar shows the right part only if the
    // device context's origin has been shifted by the bar's position.
    options.handler = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_ERASEBKGND)
            return std::nullopt;
        HDC dc = reinterpret_cast<HDC>(w);
        const RECT left{0, 0, 150, 100}, right{150, 0, 300, 100};
        HBRUSH green = CreateSolidBrush(RGB(0, 200, 0)), blue = CreateSolidBrush(RGB(0, 0, 200));
        FillRect(dc, &left, green);
        FillRect(dc, &right, blue);
        DeleteObject(green);
        DeleteObject(blue);
        // A nonzero result says that the background has been erased.
        return 1;
    };
    hvn::win::RecordingWindow parent(options, WM_NULL, WM_NULL);
    struct Case {
        DWORD control;
        COLORREF at60, at140;
    };
    // Parent x 110 is in the green half and x 190 in the blue one. Without the transparent style
    // both pixels have the button face colour.
    const Case cases[] = {
        {TBSTYLE_TRANSPARENT, RGB(0, 200, 0), RGB(0, 0, 200)},
        {0, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        CToolBar bar;
        ASSERT_TRUE(bar.CreateEx(CWnd::FromHandle(parent.Handle()), c.control, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        // A single button at the left end leaves both sampled pixels on empty bar.
        const UINT ids[] = {101};
        bar.SetButtons(ids, 1);
        // From x 50 of the parent: the bar's x 60 is the parent's 110, its 140 the parent's 190.
        bar.SetWindowPos(nullptr, 50, 10, 200, 30, SWP_NOZORDER);
        // Forces the painting now, so that the pixels read below are already drawn.
        bar.UpdateWindow();
        hvn::win::PumpMessages();
        HDC dc = ::GetDC(bar.m_hWnd);
        EXPECT_EQ(GetPixel(dc, 60, 15), c.at60);
        EXPECT_EQ(GetPixel(dc, 140, 15), c.at140);
        ::ReleaseDC(bar.m_hWnd, dc);
    }
}

// Docked on a side the bar is one column, a separator a gap across it; lying flat again it
// is one row.
TEST(ToolBar, AVerticalBarStandsInOneColumnAndARowComesBack)
{
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    {
        CToolBar bar;
        ASSERT_TRUE(bar.CreateEx(CWnd::FromHandle(parent), 0, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
        const UINT ids[] = {101, 0, 102, 103};
        ASSERT_TRUE(bar.SetButtons(ids, 4));
        // A fixed button size makes the expected layout plain arithmetic, and the zero borders set
        // next keep margins out of it.
        bar.SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(32, 30));
        bar.m_cxLeftBorder = bar.m_cxRightBorder = bar.m_cyTopBorder = bar.m_cyBottomBorder = 0;
        const auto rect = [&](int i) {
            RECT r{};
            bar.SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
            return r;
        };
        // The second argument chooses the direction, FALSE for upright. The call also places the
        // buttons, which is why their rectangles are read after it.
        const CSize column = bar.CalcFixedLayout(FALSE, FALSE);
        // Three buttons of 30 and a separator of 6 make 96.
        EXPECT_EQ(column, CSize(32, 3 * 30 + 6));
        // Each top is the bottom of the item before it: 0, 30, 36 and 66, ending at 96. The
        // separator spans the full width of 32.
        const RECT expected[] = {{0, 0, 32, 30}, {0, 30, 32, 36}, {0, 36, 32, 66}, {0, 66, 32, 96}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const RECT r = rect(i);
            // RECT has no comparison of its own; as vectors the four sides compare at once and all
            // show in a failure.
            EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                      (std::vector<LONG>{expected[i].left, expected[i].top, expected[i].right, expected[i].bottom}));
        }
        // Lying flat, the widths add up in the same way: 3 * 32 + 6 = 102.
        EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), CSize(3 * 32 + 6, 30));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rect(i).top, 0) << i;
    }
    DestroyWindow(parent);
}

// A dock bar's room beside its bars is the face colour, not whatever the raster held.
TEST(DockBar, ItsEmptyPartIsPaintedInTheFaceColour)
{
    hvn::win::RecordingWindow::Options options;
    options.style = WS_OVERLAPPED | WS_VISIBLE;
    options.rect = RECT{0, 0, 300, 100};
    hvn::win::RecordingWindow parent(options, WM_NULL, WM_NULL);
    // The dock bar holds no bars, so the pixel in its middle is bound to be empty room.
    CDockBar dock;
    ASSERT_TRUE(dock.Create(CWnd::FromHandle(parent.Handle()), WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_DOCKBAR_TOP));
    dock.SetWindowPos(nullptr, 0, 0, 300, 40, SWP_NOZORDER);
    dock.UpdateWindow();
    hvn::win::PumpMessages();
    HDC dc = ::GetDC(dock.m_hWnd);
    EXPECT_EQ(GetPixel(dc, 150, 20), GetSysColor(COLOR_BTNFACE));
    ::ReleaseDC(dock.m_hWnd, dc);
    dock.DestroyWindow();
}

TEST(MappedBitmaps, ColoursAreMappedAndBlendsMix)
{
    ResourceModule module;
    const HMODULE program = module.Handle();
    const std::vector<uint8_t> grey = SolidBitmap(4, 4, RGB(128, 128, 128));
    hvn::win::RegisterResource(program, RT_BITMAP, MAKEINTRESOURCEW(7411), grey.data(), grey.size());
    // White does not occur in the grey picture, so only the second pair can apply; the first shows
    // that an unused pair does no harm.
    COLORMAP map[] = {{RGB(255, 255, 255), RGB(1, 1, 1)}, {RGB(128, 128, 128), RGB(10, 20, 30)}};
    HBITMAP mapped = CreateMappedBitmap(program, 7411, 0, map, 2);
    ASSERT_NE(mapped, nullptr);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, mapped);
        EXPECT_EQ(GetPixel(dc, 2, 2), RGB(10, 20, 30));
        // A bitmap can be selected into only one device context at a time, so it is released
        // before the image list reads it.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    EXPECT_EQ(CreateMappedBitmap(program, 7419, 0, map, 2), nullptr);

    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 1, 0);
    ASSERT_GE(ImageList_Add(list, mapped, nullptr), 0);
    gdi_test::Dib target(4, 4);
    // Half blending averages: (10 + 250) / 2 = 130. Quarter blending takes three parts picture and
    // one part colour: (3 * 10 + 250) / 4 = 70. With CLR_NONE there is nothing to mix in, and the
    // picture keeps its own colours.
    const struct {
        UINT style;
        COLORREF blend;
        COLORREF drawn;
    } cases[] = {
        {ILD_NORMAL, RGB(250, 250, 250), RGB(10, 20, 30)},
        {ILD_BLEND50, RGB(250, 250, 250), RGB(130, 135, 140)},
        {ILD_BLEND25, RGB(250, 0, 250), RGB(70, 15, 85)},
        {ILD_BLEND50, CLR_NONE, RGB(10, 20, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ImageList_DrawEx(list, 0, target.dc, 0, 0, 0, 0, CLR_NONE, c.blend, c.style);
        EXPECT_EQ(GetPixel(target.dc, 1, 1), c.drawn);
    }
    ImageList_Destroy(list);
    DeleteObject(mapped);
}

TEST(HotKeyNames, ScanCodesNameTheKeysAndTheExtendedBitTellsTheCursorBlock)
{
    // Several keys share a scan code: 0x47 is both Home and the keypad 7, and 0x35 is both slash
    // and the keypad divide. Only the extended flag tells them apart; for Backspace it makes no
    // difference.
    const struct {
        UINT key;
        UINT scan;
        bool extended;
        const wchar_t* name;
    } cases[] = {
        {VK_HOME, 0x47, true, L"Home"}, {VK_NUMPAD0 + 7, 0x47, false, L"Num 7"}, {VK_DIVIDE, 0x35, true, L"Num /"},
        {0xBF, 0x35, false, L"/"},      {'Q', 0x10, false, L"Q"},                {VK_F1 + 11, 0x58, false, L"F12"},
        {VK_BACK, 0x0E, true, L"Backspace"},                                      {0x07, 0, false, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapVirtualKeyW(c.key, MAPVK_VK_TO_VSC), c.scan) << c.key;
        // The buffer starts with a mark, so an empty name proves that the function cleared it and
        // did not just leave it alone.
        wchar_t name[16] = L"?";
        // The argument is laid out like the lParam of a key message: the scan code from bit 16 and
        // the extended flag in bit 24.
        const int n = GetKeyNameTextW(LONG((c.scan << 16) | (c.extended ? 1u << 24 : 0u)), name, 16);
        EXPECT_EQ(std::wstring(name), c.name) << c.key;
        EXPECT_EQ(n, int(std::wcslen(c.name)));
    }
    EXPECT_EQ(MapVirtualKeyW(0x10, MAPVK_VSC_TO_VK), UINT('Q'));
    EXPECT_EQ(MapVirtualKeyW(0x47, MAPVK_VSC_TO_VK), UINT(VK_HOME)) << "the first key of a shared scan code";
    // Four characters hold three letters and the terminator; the returned length does not count
    // the terminator.
    wchar_t cut[4];
    EXPECT_EQ(GetKeyNameTextW(LONG(0x0E << 16), cut, 4), 3) << "cut to the buffer";
    EXPECT_EQ(std::wstring(cut), L"Bac");
}

TEST(HotKeyNames, KeysAndCombinationsReadAsKeyboardsLabelThem)
{
    // The extended flag picks the key block: Insert with it is the cursor key, and without it the
    // keypad 0. For Enter it is the other way round, where the flag means the keypad. A key
    // without a name gives an empty string.
    const struct {
        UINT key;
        BOOL extended;
        const wchar_t* name;
    } cases[] = {
        {'A', FALSE, L"A"},        {'7', FALSE, L"7"},         {VK_F1 + 4, FALSE, L"F5"},
        {VK_NUMPAD0 + 3, FALSE, L"Num 3"}, {VK_CONTROL, FALSE, L"Ctrl"}, {VK_INSERT, TRUE, L"Ins"},
        {VK_INSERT, FALSE, L"Num 0"}, {VK_RETURN, TRUE, L"Num Enter"}, {0x07, FALSE, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHotKeyCtrl::GetKeyName(c.key, c.extended), CString(c.name)) << c.key;

    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    CHotKeyCtrl control;
    ASSERT_TRUE(control.Create(WS_CHILD, CRect(0, 0, 100, 20), CWnd::FromHandle(parent), 5));
    // The combination is passed as key and modifier flags; the name puts the modifiers first, Ctrl
    // before Shift.
    control.SetHotKey('S', HOTKEYF_CONTROL | HOTKEYF_SHIFT);
    EXPECT_EQ(control.GetHotKeyName(), CString(L"Ctrl + Shift + S"));
    // A key of 0 means that no hot key is set, and its name is empty, with no stray plus sign.
    control.SetHotKey(0, 0);
    EXPECT_EQ(control.GetHotKeyName(), CString(L""));
    control.DestroyWindow();
    DestroyWindow(parent);
}

TEST(ImageLists, ThirtyTwoBitListsKeepThePicturesAlpha)
{
    // Pixel 0 transparent, the rest opaque blue; a picture without any alpha stays opaque.
    struct Case {
        UINT flags;
        bool withAlpha;
        bool bottomUp;
        COLORREF corner; // drawn over white
    };
    // The corner pixel is all zero. When alpha is kept it is transparent and the white below
    // shows. When no pixel has alpha, or the list has 24 bits, it is drawn as plain black.
    const Case cases[] = {
        {ILC_COLOR32 | ILC_MASK, true, false, RGB(255, 255, 255)},
        {ILC_COLOR32, true, true, RGB(255, 255, 255)},
        {ILC_COLOR32, false, false, RGB(0, 0, 0)},
        {ILC_COLOR24, true, false, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " alpha " << c.withAlpha);
        gdi_test::Dib picture(4, 4, c.bottomUp);
        // A pixel is 0xAARRGGBB, so both values are blue and differ only in alpha, which is full
        // in one and zero in the other.
        for (int i = 0; i < 16; ++i)
            picture.bits[i] = c.withAlpha ? 0xFF0000FFu : 0x000000FFu;
        // The top-left pixel: the first row in memory for top-down, the last for bottom-up.
        picture.bits[c.bottomUp ? 12 : 0] = 0;
        HIMAGELIST list = ImageList_Create(4, 4, c.flags, 1, 0);
        // The picture is taken out of its device context before the list reads it.
        SelectObject(picture.dc, picture.old);
        ASSERT_GE(ImageList_Add(list, picture.bitmap, nullptr), 0);
        gdi_test::Dib target(4, 4);
        // A white target tells a transparent corner, which stays white, from one drawn black.
        for (int i = 0; i < 16; ++i)
            target.bits[i] = 0x00FFFFFFu;
        ImageList_Draw(list, 0, target.dc, 0, 0, ILD_NORMAL);
        EXPECT_EQ(GetPixel(target.dc, 0, 0), c.corner);
        EXPECT_EQ(GetPixel(target.dc, 2, 2), RGB(0, 0, 255));
        ImageList_Destroy(list);
    }
}

TEST(ImageListDrag, CallsFollowOneDragAndAreRecorded)
{
    // The recorded drag state is shared across the process, so calls from an earlier test would
    // otherwise appear in the list checked below.
    hvn::win::ResetImageListDragState();
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    ASSERT_NE(list, nullptr);
    // Setting the count gives the list two images without drawing any, so index 1 is valid and
    // index 2 is just past the end.
    ASSERT_TRUE(ImageList_SetImageCount(list, 2));
    // Outside a drag nothing moves; an image the list lacks starts none.
    EXPECT_FALSE(ImageList_DragMove(1, 1));
    EXPECT_FALSE(ImageList_BeginDrag(list, 2, 8, 8));

    // Not a real window; the value only has to be told apart from the other one used below.
    const HWND lock = reinterpret_cast<HWND>(0x1234);
    EXPECT_TRUE(ImageList_BeginDrag(list, 1, 8, 8));
    // A second drag is refused while one is running, and the state read below still shows image 1
    // from the first.
    EXPECT_FALSE(ImageList_BeginDrag(list, 0, 0, 0));
    EXPECT_TRUE(ImageList_DragEnter(lock, 10, 20));
    EXPECT_TRUE(ImageList_DragMove(30, 40));
    EXPECT_TRUE(ImageList_DragShowNolock(FALSE));
    hvn::win::ImageListDragState state = hvn::win::GetImageListDragState();
    EXPECT_TRUE(state.dragging);
    EXPECT_EQ(state.image, 1);
    EXPECT_EQ(state.hotSpot.x, 8);
    EXPECT_EQ(state.hotSpot.y, 8);
    EXPECT_EQ(state.lock, lock);
    // The last move wins over the position given on entering, which was (10, 20).
    EXPECT_EQ(state.position.x, 30);
    EXPECT_EQ(state.position.y, 40);
    EXPECT_FALSE(state.shown);

    // A window other than the one that was entered cannot end the visit.
    EXPECT_FALSE(ImageList_DragLeave(reinterpret_cast<HWND>(0x99)));
    EXPECT_TRUE(ImageList_DragLeave(lock));
    ImageList_EndDrag();
    state = hvn::win::GetImageListDragState();
    EXPECT_FALSE(state.dragging);
    // Refused calls are recorded too: the first DragMove, two of the three BeginDrag calls and the
    // first DragLeave all returned FALSE.
    EXPECT_EQ(state.calls, (std::vector<std::string>{"DragMove", "BeginDrag", "BeginDrag", "BeginDrag", "DragEnter",
                                                     "DragMove", "DragShowNolock", "DragLeave", "DragLeave",
                                                     "EndDrag"}));
    ImageList_Destroy(list);
    hvn::win::ResetImageListDragState();
}

namespace {

// A frame that notes which commands' prompts it is asked for.
class PromptFrame : public CFrameWnd {
public:
    // The overridden method is const, so the list it adds to has to be mutable.
    void GetMessageString(UINT id, CString& text) const override
    {
        asked.push_back(id);
        text = L"prompt";
    }
    mutable std::vector<UINT> asked;
};

} // namespace

TEST(ToolBar, ABarShowsThePromptOfTheButtonUnderThePointerThenTheIdleMessage)
{
    for (const bool flyBy : {true, false}) {
        // A frame deletes itself when its window goes.
        auto* frame = new PromptFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 200}));
        CToolBar bar;
        ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | (flyBy ? CBRS_FLYBY : 0)));
        const UINT ids[] = {101, 0, 102}; // 0: a separator
        ASSERT_TRUE(bar.SetButtons(ids, 3));
        bar.SetWindowPos(nullptr, 0, 0, 300, 30, SWP_NOZORDER);
        // Sends the bar a move to the middle of an item, separators included.
        const auto over = [&](int index) {
            RECT r{};
            bar.SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
            bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        };
        over(0);
        // A second move over the same button must not ask again, so 101 is expected only once.
        over(0);
        // The separator has no command, so the frame is asked for the idle message there, as it is
        // when the pointer leaves the bar.
        over(1);
        over(2);
        bar.SendMessage(WM_MOUSELEAVE, 0, 0);
        // Every bar tells its frame, fly-by style or not: a greyed button's reason is read there.
        const std::vector<UINT> expected{101, AFX_IDS_IDLEMESSAGE, 102, AFX_IDS_IDLEMESSAGE};
        EXPECT_EQ(frame->asked, expected) << flyBy;
        // The bar is a local object in a window of the frame, so it goes first, before the frame
        // destroys its children and itself.
        bar.DestroyWindow();
        frame->DestroyWindow();
    }
}
