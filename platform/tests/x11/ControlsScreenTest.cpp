// The controls, menus and questions on a real screen: the dialog of every control shows as
// its reference picture (and as the headless picture, pixel for pixel), and keys and clicks
// through XTest work dialogs, lists, trees, combos, menus and message boxes the way a person
// would, the owners hearing what they hear on Windows. Modal loops run the way a person
// meets them; the tests act from a timer of the owner, which keeps firing in those loops.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../ControlGallery.h"
#include "../TempFolder.h"
#include "WindowDescription.h"
#include "XServer.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/dialogs/PrintDialogs.h"
#include "platform/win/gdi/Printing.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/shell/ShellNamespace.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/RecordingWindow.h"

using hvn::win::RecordedMessage;
using hvn::win::RecordingWindow;
using x11_test::Observer;
using x11_test::PumpUntil;

namespace {

// The two parts are adjacent string literals that the compiler joins, so the macro has to expand
// to a quoted literal without a trailing slash.
constexpr const char* kReference = CORVAN_TEST_DATA "/ControlGallery.png";
// Sets the script's ticks apart from other WM_TIMER messages. The owner's handler answers this id
// alone, and a timer with another id goes on to the `also` function.
constexpr UINT_PTR kStepTimer = 77;

// Sends one half of a key stroke. The server works with keycodes and derives the character from
// the modifiers held at that moment, so a shifted key needs its Shift passed to Key. Nothing is
// flushed here, because Key flushes once the whole chord is queued.
void Press(KeySym sym, bool down)
{
    Display* d = Observer();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
}

// A key with modifiers held around it.
void Key(KeySym sym, std::vector<KeySym> modifiers = {})
{
    // The modifiers go down in the order given and come up in reverse, so the key is pressed and
    // released while they are held. Key(XK_Tab, {XK_Shift_L}) sends Shift down, Tab down, Tab up,
    // Shift up. A modifier left down would stay down on the server and change the keys that later
    // steps send.
    for (KeySym m : modifiers)
        Press(m, true);
    Press(sym, true);
    Press(sym, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        Press(*it, false);
    // Xlib buffers requests. Without the flush the strokes could stay in this connection's buffer
    // while a modal loop waits for them.
    XFlush(Observer());
}

// Takes screen coordinates, so client points go through On first. Two calls in a row at one point
// make a double click. The pointer stays where the click was.
void Click(POINT screen, int button = 1)
{
    Display* d = Observer();
    // The button events carry no position: the server delivers them wherever the pointer is, so
    // the motion has to come first. The -1 means the screen the pointer is on at the moment.
    XTestFakeMotionEvent(d, -1, screen.x, screen.y, CurrentTime);
    XTestFakeButtonEvent(d, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(d, unsigned(button), False, CurrentTime);
    XFlush(d);
}

// A point of a window's client area on the screen.
POINT On(HWND window, int x, int y)
{
    // Converted in place from the window's present position, so the result holds only as long as
    // the window does not move.
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

// Gives the window the keyboard on the X side, from the observer's connection. The server refuses
// the focus to a window that is not viewable, so the steps wait for Mapped before they call this.
void FocusOnScreen(HWND top)
{
    XSetInputFocus(Observer(), ::Window(hvn::win::DisplayWindowOf(top)), RevertToParent, CurrentTime);
    XFlush(Observer());
}

// Asks the server and not the program, which may think a window visible before the server has
// mapped it. IsViewable also requires the ancestors to be mapped. A window without an X window yet
// has the id 0 and counts as not mapped, so this can be polled from the start.
bool Mapped(HWND top)
{
    XWindowAttributes a{};
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    return xid && XGetWindowAttributes(Observer(), xid, &a) && a.map_state == IsViewable;
}

// The screen's picture of a top-level window's client area, as 0x00RRGGBB pixels.
hvn::gdiplus::DecodedImage Screen(HWND top)
{
    // Stays 0 by 0 without pixels when the screen cannot be read, so callers can test for an empty
    // picture.
    hvn::gdiplus::DecodedImage image;
    RECT client;
    GetClientRect(top, &client);
    const POINT origin = On(top, 0, 0);
    Display* d = Observer();
    // Read from the root window, so the picture holds what a person sees, including anything lying
    // over the window. The rectangle has to lie wholly on the screen, or the server rejects the
    // request. A client rectangle starts at 0,0, so its right and bottom are the width and height.
    XImage* x = XGetImage(d, DefaultRootWindow(d), origin.x, origin.y, unsigned(client.right), unsigned(client.bottom),
                          AllPlanes, ZPixmap);
    if (!x)
        return image;
    image.width = uint32_t(client.right);
    image.height = uint32_t(client.bottom);
    image.pixels.resize(size_t(image.width) * image.height);
    // Rows are stored one after another: pixel (3, 2) of a picture 100 wide is at index 2 * 100 +
    // 3 = 203. The mask keeps the 24 colour bits and the top byte is set to opaque, so a screen
    // pixel 0x0078D7 is stored as 0xFF0078D7.
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t xx = 0; xx < image.width; ++xx)
            image.pixels[size_t(y) * image.width + xx] = 0xFF000000u | (XGetPixel(x, int(xx), int(y)) & 0xFFFFFF);
    XDestroyImage(x);
    return image;
}

// Steps a person takes, each once what it waits for holds, driven by the owner's timer
// inside the modal loops; a step that waits too long ends the run through `abort`.
struct Script {
    // One wait and the action that follows it. `ready` is polled on tick after tick and may run
    // many times before it holds, while `act` runs once. `what` is the name a test prints when the
    // wait runs out.
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps;
    // The step being waited for. It equals steps.size() both after the last step and after a
    // timeout, and `stuck` tells the two apart.
    size_t next = 0;
    // Empty while the run goes well, otherwise the name of the wait that ran out. The tests that
    // use a script twice do not clear it, so a timeout in the first run also fails the check after
    // the second.
    std::string stuck;
    // Has to end whatever modal loop is running, since the test's own code cannot go on until that
    // loop returns. It may be left empty.
    std::function<void()> abort;
    // The first step's fifteen seconds count from the making of the script. After that the time
    // starts anew whenever a step acts.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);

    // Steps run strictly in the order they are added. One may also be added after the earlier ones
    // have run: `next` then stands on it, and the script is no longer done.
    void Then(std::string what, std::function<bool()> ready, std::function<void()> act)
    {
        steps.push_back(Step{std::move(what), std::move(ready), std::move(act)});
    }
    // Runs at most one step per call. Control then goes back to the message loop, which can handle
    // the input that step sent before the next condition is checked.
    void Tick()
    {
        if (next >= steps.size()) {
            // The last step done, the question must end: one that does not would hang the run.
            if (!steps.empty() && stuck.empty() && std::chrono::steady_clock::now() > deadline) {
                // Setting `stuck` makes Done() false and keeps the following ticks out of this
                // branch, so the question is aborted once and not on every tick.
                stuck = "the question's end";
                if (abort)
                    abort();
            }
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The name is read before `next` jumps to the end, where steps[next] would be out of
            // range. The jump drops the remaining steps, which would otherwise go on sending input
            // after the abort.
            stuck = steps[next].what;
            next = steps.size();
            if (abort)
                abort();
            return;
        }
        if (!steps[next].ready())
            return;
        // A copy, with `next` and the deadline moved on before the call. An act may dispatch
        // messages, and a tick arriving inside it then looks at the following step instead of
        // running this one again. The copy also keeps the function alive if `steps` changes
        // meanwhile.
        auto act = steps[next].act;
        ++next;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        act();
    }
    // A timeout leaves `next` at the end too, so the index alone does not prove success. A script
    // without steps counts as done.
    bool Done() const { return stuck.empty() && next >= steps.size(); }
};

// A top-level window that owns the questions and runs the script from its timer.
struct Owner {
    // Keeps a reference to the script, which therefore has to outlive the owner; the tests declare
    // the script first. `also` sees the messages other than the step timer but cannot answer them.
    explicit Owner(Script& script, HMENU menu = nullptr, std::function<void(HWND, UINT, WPARAM, LPARAM)> also = {})
        : window(Options(script, std::move(also)))
    {
        // A menu set on a window is destroyed together with it, which is why the tests do not
        // destroy their bar themselves.
        if (menu)
            SetMenu(window.Handle(), menu);
        // Without a callback the timer arrives as WM_TIMER at the handler below, whichever loop of
        // this thread dispatches it. That lets the script go on while a call such as
        // DialogBoxParamW has not returned. At 20 ms a waiting step is polled up to some fifty
        // times a second.
        SetTimer(window.Handle(), kStepTimer, 20, nullptr);
    }
    // The body of a destructor runs before the members are destroyed, so the window still exists
    // when its timer is stopped.
    ~Owner() { KillTimer(window.Handle(), kStepTimer); }

    // Static because it supplies the argument for building `window`, when the Owner has no
    // finished members yet.
    static RecordingWindow::Options Options(Script& script, std::function<void(HWND, UINT, WPARAM, LPARAM)> also)
    {
        RecordingWindow::Options o;
        o.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        o.rect = RECT{40, 40, 760, 620};
        // The script is captured by reference and `also` by value, since that parameter is gone
        // once this function returns. A returned value answers the message, and nullopt gives no
        // answer of its own.
        o.handler = [&script, also](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_TIMER && wParam == kStepTimer) {
                script.Tick();
                return 0;
            }
            // `also` may run a loop of its own, as the context menu's TrackPopupMenu does. The
            // step timer then enters this handler a second time from inside that loop, and this is
            // how the script works the menu.
            if (also)
                also(hwnd, message, wParam, lParam);
            // The owner stays when asked to close, so that a test sees who asked.
            if (message == WM_CLOSE)
                return 0;
            return std::nullopt;
        };
        return o;
    }
    HWND Handle() const { return window.Handle(); }
    // Returns copies in the order recorded, so the list a caller walks does not change while
    // further messages come in.
    std::vector<RecordedMessage> Of(UINT message) const
    {
        std::vector<RecordedMessage> out;
        for (const RecordedMessage& m : window.Messages())
            if (m.message == message)
                out.push_back(m);
        return out;
    }
    // Compares the low word only, so it does not matter whether a menu, a key or a control sent
    // the command. It looks at the whole record: once a command was heard this stays true, and a
    // second wait for the same id would pass at once.
    bool HeardCommand(UINT id) const
    {
        for (const RecordedMessage& m : Of(WM_COMMAND))
            if (LOWORD(m.wParam) == id)
                return true;
        return false;
    }

    RecordingWindow window;
};

// Searches what the gallery's dialog procedure logged, which can still be read after the dialog
// has ended. It tells that a message came at least once, not when or how often.
bool Heard(UINT message, int id, int code)
{
    const auto& log = gallery::Log();
    return std::any_of(log.begin(), log.end(),
                       [&](const gallery::Heard& h) { return h.message == message && h.id == id && h.code == code; });
}

class ControlsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // screen and an observer connection.
        ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
        ASSERT_NE(Observer(), nullptr);
        // The input state and the prompter's script and responder belong to the process and not to
        // one test. They are reset so that nothing an earlier test set up answers a question here.
        hvn::win::ResetInputState();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::SetResponder(nullptr);
        // Checked last, once script and responder are gone: the tests below depend on questions
        // waiting for keys and clicks.
        ASSERT_TRUE(hvn::win::PeopleAnswer());
    }
};

TEST_F(ControlsScreenTest, TheGalleryShowsAsItsReferenceAndAsTheHeadlessPicture)
{
    HWND dialog = gallery::Open();
    ASSERT_NE(dialog, nullptr);
    // This dialog is modeless and has no script, so the test pumps the messages itself until the
    // server shows the window.
    ASSERT_TRUE(PumpUntil([&] { return Mapped(dialog); }));
    const RECT ok = [&] {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, IDOK), &r);
        return r;
    }();
    // The default button's highlighted border shows once everything is painted and shown.
    ASSERT_TRUE(PumpUntil([&] { return x11_test::ScreenPixel(ok.left, (ok.top + ok.bottom) / 2) == 0x0078D7; }));
    // Screen and headless picture are taken one right after the other, without pumping messages in
    // between, so both catch the dialog in the same state.
    const hvn::gdiplus::DecodedImage screen = Screen(dialog);
    HBITMAP captured = hvn::win::CaptureWindowPicture(dialog);
    const hvn::gdiplus::DecodedImage headless = gallery::Pixels(captured);
    DeleteObject(captured);
    // The headless picture gets no allowance at all, while the stored reference below gets a
    // tolerance of 48 and a small remaining difference.
    EXPECT_EQ(gallery::Difference(screen, headless, 0), 0.0);
    const hvn::gdiplus::DecodedImage reference = gallery::ReadPicture(kReference);
    // An unreadable reference file has to fail here, before an empty picture is compared.
    ASSERT_FALSE(reference.pixels.empty());
    EXPECT_LT(gallery::Difference(screen, reference, 48), 0.005);
    DestroyWindow(dialog);
}

TEST_F(ControlsScreenTest, KeysAndClicksWorkTheGalleryAndEnterEndsIt)
{
    Script script;
    Owner owner(script);
    // Looked up by title on each use, because the steps are queued before the dialog exists and it
    // is gone again once DialogBoxParamW returns. The result is null before and after, so
    // conditions test it first.
    auto dialog = [] { return FindWindowW(WC_DIALOG, L"Control gallery"); };
    auto item = [&](int id) { return GetDlgItem(dialog(), id); };
    // `id` is copied into the inner function because it is a parameter that is gone when the step
    // runs. The other captures are locals of the test and outlive the script's run.
    auto focusIs = [&](int id) { return [&, id] { return dialog() && GetFocus() == item(id); }; };
    // -99 is no button's id, so an aborted dialog returns something that cannot be mistaken for
    // IDOK or IDCANCEL.
    script.abort = [&] {
        if (dialog())
            EndDialog(dialog(), -99);
    };
    // Each entry waits for the outcome of the entry before it and then sends the next input. "Tab
    // goes to the radio group", for example, checks the Tab sent by the entry above it, and its
    // own Shift+Tab is checked by the entry below.
    script.Then("the gallery shows", [&] { return dialog() && Mapped(dialog()); }, [&] { FocusOnScreen(dialog()); });
    script.Then("the first tab stop has the keys", focusIs(gallery::kCheck), [] { Key(XK_Tab); });
    script.Then("Tab goes to the radio group", focusIs(gallery::kFirst), [] { Key(XK_Tab, {XK_Shift_L}); });
    script.Then("Shift+Tab comes back", focusIs(gallery::kCheck), [] { Key(XK_n, {XK_Alt_L}); });
    script.Then("Alt+N goes past the label to its edit", focusIs(gallery::kName), [] {
        Key(XK_h);
        Key(XK_i);
    });
    // The text equals "hi" only if the old name was selected when Alt+N reached the edit.
    // Otherwise the letters would be added to what was there.
    script.Then("typing replaces the selected text",
                [&] {
                    wchar_t text[32] = {0};
                    GetWindowTextW(item(gallery::kName), text, 32);
                    return std::wstring(text) == L"hi";
                },
                [] { Key(XK_u, {XK_Alt_L}); });
    script.Then("Alt+U goes to the unit combo", focusIs(gallery::kUnit), [] { Key(XK_Down, {XK_Alt_L}); });
    script.Then("Alt+Down drops its list",
                [&] { return SendMessageW(item(gallery::kUnit), CB_GETDROPPEDSTATE, 0, 0) != 0; },
                [] {
                    Key(XK_Down);
                    Key(XK_Return);
                });
    script.Then("Down and Enter choose the next unit",
                [&] {
                    // Both conditions are needed. Down can already move the selection while the
                    // list is still open, and going on then would send the click before Enter has
                    // closed the list.
                    return SendMessageW(item(gallery::kUnit), CB_GETDROPPEDSTATE, 0, 0) == 0 &&
                           SendMessageW(item(gallery::kUnit), CB_GETCURSEL, 0, 0) == 1;
                },
                [&] {
                    // The second row of the parts list, by the mouse.
                    RECT row{LVIR_BOUNDS, 0, 0, 0};
                    // The message reads the wanted part of the row from `left` and writes the
                    // rectangle over it, in the list's client coordinates. Rows count from 0, so 1
                    // is the second.
                    SendMessageW(item(gallery::kParts), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
                    Click(On(item(gallery::kParts), row.left + 20, (row.top + row.bottom) / 2));
                });
    script.Then("a click selects a row",
                [&] {
                    // The search starts before the first row at -1 and returns the first selected
                    // one. The focus is checked as well, because the Down sent next goes to the
                    // focused control.
                    return SendMessageW(item(gallery::kParts), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) == 1 &&
                           GetFocus() == item(gallery::kParts);
                },
                [] { Key(XK_Down); });
    script.Then("Down selects the next row",
                [&] { return SendMessageW(item(gallery::kParts), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) == 2; },
                [&] {
                    // "Spares", the tree's last row, by the mouse.
                    const auto spares = reinterpret_cast<HTREEITEM>(
                        SendMessageW(item(gallery::kTree), TVM_GETNEXTITEM, TVGN_LASTVISIBLE, 0));
                    // TVM_GETITEMRECT takes the item's handle from the start of the very rectangle
                    // it fills. TRUE asks for the rectangle of the text alone, so a point 8 pixels
                    // in from its left edge hits the caption and not the indent before it.
                    RECT r{};
                    *reinterpret_cast<HTREEITEM*>(&r) = spares;
                    SendMessageW(item(gallery::kTree), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
                    Click(On(item(gallery::kTree), r.left + 8, (r.top + r.bottom) / 2));
                });
    // Reads the caret item's text through the control's messages. The buffer starts zeroed, so the
    // result is empty as long as nothing is filled in, and the waiting step just polls again.
    auto treeCaret = [&] {
        wchar_t text[32] = {0};
        TVITEMW it{};
        it.mask = TVIF_TEXT;
        it.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(item(gallery::kTree), TVM_GETNEXTITEM, TVGN_CARET, 0));
        it.pszText = text;
        it.cchTextMax = 32;
        SendMessageW(item(gallery::kTree), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        return std::wstring(text);
    };
    script.Then("a click selects a tree item", [&] { return treeCaret() == L"Spares"; }, [] { Key(XK_Up); });
    script.Then("Up selects the one above", [&] { return treeCaret() == L"Lid"; }, [] { Key(XK_Return); });
    // Returns only when the dialog ends, so the steps queued above run inside this call, driven by
    // the owner's timer. The last one presses Enter with the tree focused, and IDOK shows that the
    // key reached the default button.
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(gallery::kDialog),
                                           owner.Handle(), &gallery::Procedure, 0);
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(Heard(WM_COMMAND, gallery::kName, EN_CHANGE));
    EXPECT_TRUE(Heard(WM_COMMAND, gallery::kUnit, CBN_DROPDOWN));
    EXPECT_TRUE(Heard(WM_COMMAND, gallery::kUnit, CBN_SELCHANGE));
    EXPECT_TRUE(Heard(WM_COMMAND, gallery::kUnit, CBN_SELENDOK));
    EXPECT_TRUE(Heard(WM_NOTIFY, gallery::kParts, static_cast<int>(LVN_ITEMCHANGED)));
    EXPECT_TRUE(Heard(WM_NOTIFY, gallery::kTree, static_cast<int>(TVN_SELCHANGEDW)));
    EXPECT_TRUE(Heard(WM_COMMAND, IDOK, BN_CLICKED));
    EXPECT_TRUE(IsWindowEnabled(owner.Handle())) << "the owner is enabled again";
}

TEST_F(ControlsScreenTest, EscapeCancelsAModalDialogAndAMessageBoxTakesItsAnswer)
{
    Script script;
    Owner owner(script);
    auto dialog = [] { return FindWindowW(WC_DIALOG, L"Control gallery"); };
    auto box = [] { return FindWindowW(WC_DIALOG, L"Save changes"); };
    // One abort serves both runs of this test, so it tries both titles and ends whichever exists.
    script.abort = [&] {
        for (HWND w : {dialog(), box()})
            if (w)
                EndDialog(w, -99);
    };
    script.Then("the gallery shows", [&] { return dialog() && Mapped(dialog()); }, [&] {
        FocusOnScreen(dialog());
        Key(XK_Escape);
    });
    const INT_PTR cancelled = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(gallery::kDialog),
                                              owner.Handle(), &gallery::Procedure, 0);
    EXPECT_EQ(cancelled, IDCANCEL);
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;

    // A question with Yes and No: N answers No (the box has no Cancel, Escape does nothing).
    script.steps.clear();
    // Starts the script over for the second question. The abort function and a possible `stuck`
    // from the first run are kept.
    script.next = 0;
    script.Then("the box shows", [&] { return box() && Mapped(box()); }, [&] {
        FocusOnScreen(box());
        Key(XK_Escape);
        Key(XK_n);
    });
    const int answer = MessageBoxW(owner.Handle(), L"The part has changed. Save it?", L"Save changes",
                                   MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(answer, IDNO);
    const std::vector<hvn::win::Prompt> log = hvn::win::Prompter::Log();
    ASSERT_FALSE(log.empty());
    // The latest entry of the prompter's log is this box. That it is not marked as scripted proves
    // that the keys gave the answer.
    EXPECT_EQ(log.back().answer, IDNO);
    EXPECT_FALSE(log.back().scripted);
}

// A long message wraps at a readable width (240 dialog units, some sixty characters) instead
// of running across the screen on one line.
TEST_F(ControlsScreenTest, ALongMessageWrapsAtAReadableWidth)
{
    Script script;
    Owner owner(script);
    auto box = [] { return FindWindowW(WC_DIALOG, L"Unreadable part"); };
    script.abort = [&] {
        if (box())
            EndDialog(box(), -99);
    };
    // Both are filled inside the step, because the box and its label are gone when MessageBoxW
    // returns. `readable` starts as 240 dialog units and becomes pixels through MapDialogRect,
    // which goes by the box's own font.
    RECT label{}, readable{0, 0, 240, 0};
    int lineHeight = 0;
    script.Then("the box shows", [&] { return box() && Mapped(box()); }, [&] {
        GetWindowRect(GetDlgItem(box(), 0xFFFF), &label);
        MapDialogRect(box(), &readable);
        TEXTMETRICW metrics{};
        HDC dc = GetDC(box());
        // A fresh device context has a default font selected, so the box's font has to go in
        // before measuring. The old font is put back before the context is released.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box(), WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(box(), dc);
        lineHeight = metrics.tmHeight;
        FocusOnScreen(box());
        Key(XK_Return);
    });
    std::wstring text;
    // Thirty times 28 characters make 840. At some sixty a line that is about fourteen lines, well
    // beyond the five checked for below.
    for (int i = 0; i < 30; ++i)
        text += L"The part could not be read. ";
    EXPECT_EQ(MessageBoxW(owner.Handle(), text.c_str(), L"Unreadable part", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    // The lower bound matters too: a label squeezed into a narrow column would pass the upper one.
    EXPECT_GT(label.right - label.left, readable.right / 2);
    EXPECT_LE(label.right - label.left, readable.right);
    ASSERT_GT(lineHeight, 0);
    EXPECT_GE(label.bottom - label.top, 5 * lineHeight) << "several lines";
}

TEST_F(ControlsScreenTest, ClosingTheOwnerEndsAQuestionWithTheAnswerThatChangesNothing)
{
    Script script;
    // The timer belongs to a window of its own. The step destroys the asker, and a timer owned by
    // that window would go with it and leave the script without ticks.
    Owner driver(script);
    HWND asker = CreateWindowExW(0, L"STATIC", L"Asker", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(asker, nullptr);
    auto box = [] { return FindWindowW(WC_DIALOG, L"Replace part"); };
    script.abort = [&] {
        if (box())
            EndDialog(box(), -99);
    };
    // The box's default says Yes; its owner going away must not answer Yes for the user.
    script.Then("the box shows", [&] { return box() && Mapped(box()); }, [&] { DestroyWindow(asker); });
    // Nothing presses a button here, so the call returns because its owner disappears. The default
    // button is Yes, so IDNO shows that the answer was not simply taken from the default.
    const int answer = MessageBoxW(asker, L"Replace the part?", L"Replace part", MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_FALSE(IsWindow(asker));
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(answer, IDNO);
}

TEST_F(ControlsScreenTest, MenusOpenByAltAndLetterAndByTheContextKeyAndPickByKeysAndMouse)
{
    Script script;
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(gallery::kMenu));
    HMENU context = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(gallery::kContextMenu));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(context, nullptr);
    HWND ownerWindow = nullptr;
    Owner owner(script, bar, [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
        // The context menu where the keys ask for it: at the window's top left.
        if (message == WM_CONTEXTMENU) {
            // The position is in screen coordinates and signed, as a screen may lie left of or
            // above the first one. The signed macros are needed for the test below: LOWORD would
            // turn -1 into 65535.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (at.x == -1 && at.y == -1)
                at = On(hwnd, 30, 30);
            // The loaded menu is a bar whose first sub-menu is the actual pop-up. Without
            // TPM_RETURNCMD the choice arrives as WM_COMMAND at the window. The call blocks until
            // the menu closes, and the script keeps ticking inside it.
            TrackPopupMenu(GetSubMenu(context, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr);
        }
    });
    ownerWindow = owner.Handle();
    // #32768 is the window class Windows gives its pop-up menus. They have no title to search for,
    // hence the null.
    auto menuWindow = [] { return FindWindowW(L"#32768", nullptr); };
    // A menu is not a dialog and cannot be ended with EndDialog. The owner takes the mouse capture
    // away from the menu's loop and lets it go.
    script.abort = [&] {
        SetCapture(ownerWindow);
        ReleaseCapture();
    };
    script.Then("the owner shows", [&] { return Mapped(ownerWindow); }, [&] {
        FocusOnScreen(ownerWindow);
        Key(XK_f, {XK_Alt_L});
    });
    script.Then("Alt+F opens the File menu", [&] { return menuWindow() && Mapped(menuWindow()); }, [] {
        Key(XK_Down);
        Key(XK_Down); // past the grey "Save" to "Exit", and back up to it, then to "Open"
        Key(XK_Up);
        Key(XK_Up);
        Key(XK_Return);
    });
    // Waits for the pop-up to be gone as well as for the command, so that the context key goes to
    // the window and not to a menu still open.
    script.Then("Enter chooses Open", [&] { return owner.HeardCommand(41001) && !menuWindow(); },
                [] { Key(XK_Menu); });
    script.Then("the context key opens the context menu", [&] { return menuWindow() && Mapped(menuWindow()); },
                [&] {
                    // Paste, the second item, by the mouse.
                    RECT r;
                    GetWindowRect(menuWindow(), &r);
                    // Takes off a 2 pixel border above and below and divides the rest by three
                    // entries. In a menu 70 high a row is (70 - 4) / 3 = 22, and the second row's
                    // middle is at 2 + 22 + 11 = 35.
                    const int row = (r.bottom - r.top - 4) / 3;
                    Click(POINT{r.left + 30, r.top + 2 + row + row / 2});
                });
    script.Then("a click picks Paste", [&] { return owner.HeardCommand(41022) && !menuWindow(); },
                [] { Key(XK_Alt_L); });
    // Measured while the pop-up is open and compared with the client area once the script is done.
    RECT fileItem{}, opened{};
    script.Then("Alt alone opens the bar's first menu", [&] { return menuWindow() && Mapped(menuWindow()); }, [&] {
        GetMenuItemRect(ownerWindow, bar, 0, &fileItem);
        GetWindowRect(menuWindow(), &opened);
        Key(XK_Escape);
    });
    // Matches the whole wParam. For WM_MENUCHAR the low word is the character and the high word
    // the kind of menu, so the 0 asked for with 'q' means that no pop-up was open when the letter
    // came.
    const auto heard = [&](UINT message, WPARAM w) {
        for (const RecordedMessage& m : owner.Of(message))
            if (m.wParam == w)
                return true;
        return false;
    };
    script.Then("Escape closes it", [&] { return !menuWindow(); }, [] { Key(XK_q, {XK_Alt_L}); });
    script.Then("a letter no caption marks asks the owner",
                [&] { return heard(WM_MENUCHAR, MAKEWPARAM(L'q', 0)) && !menuWindow(); },
                [] { Key(XK_F4, {XK_Alt_L}); });
    // The owner answers WM_CLOSE itself and stays, so the checks below can still ask for its place
    // and messages.
    script.Then("Alt+F4 asks the window to close", [&] { return !owner.Of(WM_CLOSE).empty(); }, [] {});
    // No modal call blocks here, so the test pumps until the script is at its end. A timed-out
    // script is at its end too, which is why Done() is checked next.
    ASSERT_TRUE(PumpUntil([&] { return script.next >= script.steps.size(); }));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_FALSE(owner.HeardCommand(41002)) << "the grey item is never chosen";
    // The owner heard the pop-up open, the highlight move and the menu close.
    EXPECT_FALSE(owner.Of(WM_INITMENUPOPUP).empty());
    // Windows reports a closed menu by a WM_MENUSELECT with 0xFFFF in the high word and no menu
    // handle.
    bool closed = false;
    for (const RecordedMessage& m : owner.Of(WM_MENUSELECT))
        closed = closed || (HIWORD(m.wParam) == 0xFFFF && m.lParam == 0);
    EXPECT_TRUE(closed);
    // The bar's strip lies between the caption and the client area, the pop-up under its item.
    RECT client{};
    GetClientRect(ownerWindow, &client);
    POINT origin{0, 0};
    ClientToScreen(ownerWindow, &origin);
    // The strip ends where the client area begins. With a client origin at y = 100 and a strip 20
    // high, the item reaches from 80 to 100.
    EXPECT_EQ(fileItem.bottom, origin.y);
    EXPECT_EQ(fileItem.top, origin.y - GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(opened.left, fileItem.left);
    EXPECT_EQ(opened.top, fileItem.bottom);
    // This menu was set on no window, so the test has to destroy it itself.
    DestroyMenu(context);
}

TEST_F(ControlsScreenTest, AnOwnerDrawnMenuEntryIsToldItsGreyAndDisabledStates)
{
    Script script;
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(gallery::kMenu));
    ASSERT_NE(bar, nullptr);
    HMENU file = GetSubMenu(bar, 0);
    // Open (41001) enabled, Save (41002) greyed as a command update greys it: both bits.
    for (const UINT id : {41001u, 41002u}) {
        // The mask names only the type, so the entry keeps its id, text and state. FALSE means
        // that the entry is looked up by command id and not by position.
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        info.fType = MFT_OWNERDRAW;
        ASSERT_TRUE(SetMenuItemInfoW(file, id, FALSE, &info));
    }
    EnableMenuItem(file, 41002, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    // Declared before the owner, whose handler writes to it. Locals are destroyed in reverse
    // order, so the list outlives the window that may still be drawing.
    std::vector<std::pair<UINT, UINT>> drawn; // id, item state
    Owner owner(script, bar, [&](HWND, UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_DRAWITEM)
            if (const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); dis->CtlType == ODT_MENU)
                drawn.emplace_back(dis->itemID, dis->itemState);
    });
    HWND ownerWindow = owner.Handle();
    auto menuWindow = [] { return FindWindowW(L"#32768", nullptr); };
    // Takes the first drawing recorded for the entry. -1 means not drawn yet and 0 means drawn
    // with neither bit, so the step below can wait for >= 0. The mask drops other bits, such as
    // the highlight of the entry the keys are on.
    const auto stateOf = [&](UINT id) {
        for (const auto& [item, state] : drawn)
            if (item == id)
                return int(state & (ODS_GRAYED | ODS_DISABLED));
        return -1;
    };
    script.Then("the owner shows", [&] { return Mapped(ownerWindow); }, [&] {
        FocusOnScreen(ownerWindow);
        Key(XK_f, {XK_Alt_L});
    });
    script.Then("the File menu draws both entries", [&] { return stateOf(41001) >= 0 && stateOf(41002) >= 0; },
                [] { Key(XK_Escape); });
    script.Then("Escape closes it", [&] { return !menuWindow(); }, [] {});
    ASSERT_TRUE(PumpUntil([&] { return script.next >= script.steps.size(); }));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(stateOf(41001), 0);
    EXPECT_EQ(stateOf(41002), int(ODS_GRAYED | ODS_DISABLED));
}

// How many pixels of a screen rectangle show a colour.
int PixelsOf(const RECT& screen, COLORREF colour)
{
    Display* d = Observer();
    XImage* x = XGetImage(d, DefaultRootWindow(d), screen.left, screen.top, unsigned(screen.right - screen.left),
                          unsigned(screen.bottom - screen.top), AllPlanes, ZPixmap);
    if (!x)
        return 0;
    // A COLORREF has red in its lowest byte, the screen's pixel in its highest of three, so the
    // channels are swapped. RGB(0, 120, 215) is 0xD77800 as a COLORREF and is looked for as
    // 0x0078D7.
    const unsigned long wanted = (unsigned long)(GetRValue(colour)) << 16 | (unsigned long)(GetGValue(colour)) << 8 |
                                 GetBValue(colour);
    int n = 0;
    for (int y = 0; y < screen.bottom - screen.top; ++y)
        for (int xx = 0; xx < screen.right - screen.left; ++xx)
            n += (XGetPixel(x, xx, y) & 0xFFFFFF) == wanted;
    XDestroyImage(x);
    return n;
}

TEST_F(ControlsScreenTest, TheMenuBarIsDrawnAboveTheClientAreaAndWorkedByThePointer)
{
    Script script;
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(gallery::kMenu));
    ASSERT_NE(bar, nullptr);
    Owner owner(script, bar);
    HWND ownerWindow = owner.Handle();
    auto menuWindow = [] { return FindWindowW(L"#32768", nullptr); };
    auto menuRect = [&] {
        RECT r{};
        GetWindowRect(menuWindow(), &r);
        return r;
    };
    script.abort = [&] {
        SetCapture(ownerWindow);
        ReleaseCapture();
    };
    RECT file{}, view{};
    // In screen coordinates, ready for clicking and for reading pixels. They are read once, as the
    // owner is not moved during this test.
    GetMenuItemRect(ownerWindow, bar, 0, &file);
    GetMenuItemRect(ownerWindow, bar, 1, &view);
    auto centre = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    const COLORREF barColour = GetSysColor(COLOR_MENUBAR), text = GetSysColor(COLOR_MENUTEXT),
                   hot = GetSysColor(COLOR_MENUHILIGHT);
    const int strip = GetSystemMetrics(SM_CYMENU);
    // What the steps measure while a menu is open. The checks run after the script, when the menus
    // and highlights are gone.
    struct Seen {
        int barText = 0, barHot = 0, fileHot = 0, viewHot = 0, keysText = 0;
        int xHeight = 0, xTop = 0;
        RECT fileMenu{}, viewMenu{};
    } seen;
    // The message carries the pop-up's handle in wParam, so this tells which menu was opened and
    // not merely that one was.
    const auto initialised = [&](HMENU popup) {
        for (const RecordedMessage& m : owner.Of(WM_INITMENUPOPUP))
            if (m.wParam == reinterpret_cast<WPARAM>(popup))
                return true;
        return false;
    };
    // The bar drawn: its colour across the strip and the captions' ink in their items.
    script.Then("the bar shows", [&] { return Mapped(ownerWindow) && PixelsOf(file, text) > 0; }, [&] {
        seen.barText = PixelsOf(view, text);
        // Covers both items from the left of File to the right of View, before the first click.
        seen.barHot = PixelsOf(RECT{file.left, file.top, view.right, file.bottom}, hot);
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        XGetGeometry(Observer(), ::Window(hvn::win::DisplayWindowOf(ownerWindow)), &root, &x, &y, &w, &h, &border,
                     &depth);
        ::Window child = 0;
        // XGetGeometry gives a position relative to the parent, which may be a window manager's
        // frame. This call replaces it with the position on the root window, which can be compared
        // with screen coordinates.
        XTranslateCoordinates(Observer(), ::Window(hvn::win::DisplayWindowOf(ownerWindow)), root, 0, 0, &x, &y,
                              &child);
        seen.xHeight = int(h);
        seen.xTop = y;
        Click(centre(file));
    });
    // Clicked: the item's pop-up under it, the item highlighted, the key text beside Open.
    script.Then("a click opens File under its item",
                [&] { return menuWindow() && Mapped(menuWindow()) && PixelsOf(file, hot) > 0; }, [&] {
                    seen.fileMenu = menuRect();
                    seen.fileHot = PixelsOf(file, hot);
                    const RECT r = seen.fileMenu;
                    // The right half of the first row, inside the border. The caption stands at
                    // the left, so text-coloured pixels here belong to the key text.
                    seen.keysText = PixelsOf(RECT{(r.left + r.right) / 2, r.top + 2, r.right - 4, r.top + 2 + strip},
                                             text);
                    // Only a motion, without a button: with one menu open, passing over the
                    // neighbouring item must be enough to open its menu.
                    XTestFakeMotionEvent(Observer(), -1, centre(view).x, centre(view).y, CurrentTime);
                    XFlush(Observer());
                });
    // Hovered along the bar: the neighbour's pop-up opens under it.
    script.Then("moving along opens View",
                [&] {
                    // File's pop-up may still be up when this is first polled, so a visible menu
                    // alone proves nothing. The message for View's menu and the left edge under
                    // the View item tell the two apart.
                    return initialised(GetSubMenu(bar, 1)) && menuWindow() && Mapped(menuWindow()) &&
                           menuRect().left == view.left && PixelsOf(view, hot) > 0;
                },
                [&] {
                    seen.viewMenu = menuRect();
                    seen.viewHot = PixelsOf(view, hot);
                    Click(centre(view));
                });
    script.Then("a click on the open item closes it",
                [&] { return !menuWindow() && PixelsOf(view, hot) == 0; }, [&] { Click(centre(file)); });
    script.Then("File opens again", [&] { return menuWindow() && Mapped(menuWindow()); }, [&] {
        const RECT r = menuRect();
        // Half a row up from the bottom edge, less 4 pixels for the border. With the bottom at 200
        // and a row of 20 the click lands at y = 186.
        Click(POINT{r.left + 30, r.bottom - 4 - strip / 2}); // Exit, the last item
    });
    script.Then("a click on Exit delivers its command", [&] { return owner.HeardCommand(41003) && !menuWindow(); },
                [&] { Click(centre(file)); });
    script.Then("File opens a third time", [&] { return menuWindow() && Mapped(menuWindow()); },
                [&] { Click(On(ownerWindow, 300, 300)); });
    script.Then("a click outside closes it", [&] { return !menuWindow() && PixelsOf(file, hot) == 0; }, [] {});
    ASSERT_TRUE(PumpUntil([&] { return script.next >= script.steps.size(); }));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    // The X window holds the strip over the client area.
    RECT client{};
    GetClientRect(ownerWindow, &client);
    const POINT origin = On(ownerWindow, 0, 0);
    // The X window is taller than the client area by the strip and begins that much higher. A
    // client area 500 high with a strip of 20 gives 520.
    EXPECT_EQ(seen.xHeight, client.bottom + strip);
    EXPECT_EQ(seen.xTop, origin.y - strip);
    EXPECT_GT(seen.barText, 0) << "the View caption is drawn";
    EXPECT_EQ(seen.barHot, 0) << "no item is highlighted while no pop-up is open";
    EXPECT_GT(PixelsOf(RECT{view.right + 4, file.top, view.right + 40, file.bottom}, barColour), 0);
    EXPECT_GT(seen.fileHot, 0);
    EXPECT_GT(seen.viewHot, 0);
    EXPECT_GT(seen.keysText, 0) << "Ctrl+O beside Open";
    EXPECT_EQ(seen.fileMenu.left, file.left);
    EXPECT_EQ(seen.fileMenu.top, file.bottom);
    EXPECT_EQ(seen.viewMenu.left, view.left);
    EXPECT_EQ(seen.viewMenu.top, view.bottom);
    // Four of the clicks opened or closed menus, or fell outside them, and must not have sent a
    // command of their own.
    EXPECT_EQ(owner.Of(WM_COMMAND).size(), 1u) << "only Exit was chosen";
}

// The rows of a list view, as texts.
std::vector<std::wstring> Rows(HWND list)
{
    std::vector<std::wstring> rows;
    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[128] = {0};
        // The row goes in wParam and the column in iSubItem, where 0 is the first. Texts are cut
        // at 127 characters by the buffer.
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        rows.emplace_back(text);
    }
    return rows;
}

// A top-level dialog of that title owned by `owner` (null: any owner).
HWND DialogTitled(const wchar_t* title, HWND owner = nullptr)
{
    // Goes on from the last match instead of stopping at the first, because a dialog and its
    // question may carry the same title and differ only in their owner.
    for (HWND w = FindWindowExW(nullptr, nullptr, WC_DIALOG, title); w; w = FindWindowExW(nullptr, w, WC_DIALOG, title))
        if (!owner || GetWindow(w, GW_OWNER) == owner)
            return w;
    return nullptr;
}

TEST_F(ControlsScreenTest, FileDialogsListByTheFilterReturnFullPathsAndAskBeforeReplacing)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.Write("a.stl", "solid a\nendsolid a\n");
    folder.Write("b.stl", "solid b\nendsolid b\n");
    folder.Write("notes.txt", "not a part");
    // Listed although the filter does not match it, while notes.txt must stay out.
    std::filesystem::create_directory(folder.File("parts"));
    const std::wstring where = hvn::win::Utf8ToWide(folder.Path());
    Script script;
    Owner owner(script);
    auto open = [] { return DialogTitled(L"Open"); };
    script.abort = [&] {
        for (HWND w : {DialogTitled(L"Open"), DialogTitled(L"Save As")})
            if (w)
                EndDialog(w, -99);
    };
    wchar_t file[1024] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner.Handle();
    // Pairs of a label and a pattern, each ended by a null, with an empty string to end the list.
    // The literal's own terminator supplies that last null. nFilterIndex counts the pairs from 1.
    ofn.lpstrFilter = L"Parts (*.stl)\0*.stl\0All files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 1024;
    ofn.lpstrInitialDir = where.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    auto files = [&] { return GetDlgItem(open(), 103); };

    // The folder's sub-folder and the files of the type; a double click chooses one.
    std::vector<std::wstring> listed;
    script.Then("the dialog shows the folder", [&] { return open() && Mapped(open()) && !Rows(files()).empty(); },
                [&] {
                    listed = Rows(files());
                    RECT row{LVIR_BOUNDS, 0, 0, 0};
                    // Row 2 is b.stl, after the sub-folder and a.stl.
                    SendMessageW(files(), LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
                    const POINT at = On(files(), row.left + 20, (row.top + row.bottom) / 2);
                    // Both clicks are queued at once at the same point, so that they arrive close
                    // enough together to count as a double click.
                    Click(at);
                    Click(at);
                });
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"parts", L"a.stl", L"b.stl"}));
    EXPECT_EQ(std::wstring(file), folder.WFile("b.stl"));

    // A typed name and Enter.
    script.steps.clear();
    script.next = 0;
    // The buffer is input as well as output: the path from the run before would otherwise be
    // offered as the starting name.
    file[0] = 0;
    script.Then("the dialog shows", [&] { return open() && Mapped(open()) && !Rows(files()).empty(); }, [&] {
        FocusOnScreen(open());
        Key(XK_a);
        Key(XK_period);
        Key(XK_s);
        Key(XK_t);
        Key(XK_l);
        Key(XK_Return);
    });
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(std::wstring(file), folder.WFile("a.stl"));

    // Saving over a file asks first; No keeps the dialog, a new name ends it.
    script.steps.clear();
    script.next = 0;
    file[0] = 0;
    // Added to a name typed without an extension. "a" becomes a.stl, which exists and brings the
    // question, and "new" becomes new.stl, which does not.
    ofn.lpstrDefExt = L"stl";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    // The save dialog and its question are both titled "Save As". The first is owned by the test's
    // window and the second by the save dialog, and the owner is what tells them apart.
    auto save = [&] { return DialogTitled(L"Save As", owner.Handle()); };
    auto question = [&] { return save() ? DialogTitled(L"Save As", save()) : nullptr; };
    script.Then("the save dialog shows", [&] { return save() && Mapped(save()); }, [&] {
        FocusOnScreen(save());
        Key(XK_a);
        Key(XK_Return);
    });
    script.Then("it asks before replacing a.stl", [&] { return question() && Mapped(question()); }, [&] {
        FocusOnScreen(question());
        Key(XK_n);
    });
    script.Then("No keeps the dialog", [&] { return !question() && save() && GetFocus(); }, [&] {
        FocusOnScreen(save());
        // Selects the refused name, so that the letters replace it instead of being added to it.
        Key(XK_a, {XK_Control_L});
        Key(XK_n);
        Key(XK_e);
        Key(XK_w);
        Key(XK_Return);
    });
    // Only the entries from before.size() on belong to this dialog. The question was answered
    // first and comes first, and the dialog's own entry comes last.
    const std::vector<hvn::win::Prompt> before = hvn::win::Prompter::Log();
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(std::wstring(file), folder.WFile("new.stl"));
    const std::vector<hvn::win::Prompt> after = hvn::win::Prompter::Log();
    ASSERT_GE(after.size(), before.size() + 2);
    EXPECT_EQ(after[before.size()].kind, L"MessageBox");
    EXPECT_EQ(after[before.size()].answer, IDNO);
    EXPECT_EQ(after.back().kind, L"FileSave");

    // The folder choice starts in the working folder; a double click opens a folder there
    // and Enter chooses the one shown.
    const std::filesystem::path here = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is put back right after the dialog
    // returns and before the first ASSERT that could leave the test, or later tests would run in a
    // folder that no longer exists.
    std::filesystem::current_path(folder.Path());
    script.steps.clear();
    script.next = 0;
    auto choose = [&] { return DialogTitled(L"Where to", owner.Handle()); };
    script.Then("the folder choice shows", [&] { return choose() && Mapped(choose()); }, [&] {
        HWND list = GetDlgItem(choose(), 103);
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        const POINT at = On(list, row.left + 20, (row.top + row.bottom) / 2);
        Click(at);
        Click(at);
    });
    // The opened folder has nothing in it, so the empty list is the sign that the double click
    // went into it.
    script.Then("the folder opens", [&] { return choose() && Rows(GetDlgItem(choose(), 103)).empty(); }, [&] {
        FocusOnScreen(choose());
        Key(XK_Return);
    });
    BROWSEINFOW info{};
    info.hwndOwner = owner.Handle();
    info.lpszTitle = L"Where to";
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    std::filesystem::current_path(here);
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    ASSERT_NE(chosen, nullptr);
    // SHGetPathFromIDListW is not told a size and expects room for MAX_PATH, which is 260
    // characters. The id list is the caller's to free once the path has been read.
    wchar_t path[260] = {0};
    SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    EXPECT_EQ(std::wstring(path), folder.WFile("parts"));
}

// The children of a window of that class, in Z order.
std::vector<HWND> ChildrenOf(HWND parent, const wchar_t* className)
{
    // Direct children only, and none for a null parent, so conditions may ask before the dialog
    // exists. The class name is compared with its case, so it has to be written as GetClassNameW
    // reports it.
    std::vector<HWND> found;
    for (HWND w = parent ? GetWindow(parent, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT)) {
        wchar_t name[64] = {0};
        GetClassNameW(w, name, 64);
        if (std::wcscmp(name, className) == 0)
            found.push_back(w);
    }
    return found;
}

// Returns the first match in Z order, or null. The text must be equal in full, and the buffer
// holds 127 characters of it.
HWND ChildTexted(HWND parent, const wchar_t* className, const wchar_t* text)
{
    for (HWND w : ChildrenOf(parent, className)) {
        wchar_t shown[128] = {0};
        GetWindowTextW(w, shown, 128);
        if (std::wstring(shown) == text)
            return w;
    }
    return nullptr;
}

POINT CentreOf(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(ControlsScreenTest, AFileDialogShowsTheProgramsControlsAndGivesBackWhatWasChangedThere)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::wstring where = hvn::win::Utf8ToWide(folder.Path());
    Script script;
    Owner owner(script);
    auto save = [&] { return DialogTitled(L"Save As", owner.Handle()); };
    script.abort = [&] {
        if (save())
            EndDialog(save(), -99);
    };
    using Control = hvn::win::FileDialogControl;
    // The set covers a group whose title labels the combo after it, a shown and a hidden combo, a
    // check box that starts set, and a button that calls back.
    std::vector<Control> controls(5);
    controls[0] = Control{256, Control::Group, L"Parts to save", {}, 0, true, true};
    controls[1] = Control{257, Control::Combo, L"", {L"All parts", L"Selected parts"}, 0, true, true};
    controls[2] = Control{259, Control::Combo, L"Hidden", {L"One", L"Two"}, 0, false, true};
    controls[3] = Control{41463, Control::Check, L"Keep the names", {}, 1, true, true};
    controls[4] = Control{1360, Control::Button, L"Options...", {}, 0, true, true};
    std::vector<int> pressed;
    // Applies to the next file dialog only. The callback writes to `pressed`, which therefore has
    // to live until that dialog has ended.
    hvn::win::SetNextFileDialogControls(controls, [&](int id) { pressed.push_back(id); });

    // The dialog's own types combo and the program's visible one, labelled by its group.
    auto offered = [&]() -> HWND {
        for (HWND combo : ChildrenOf(save(), L"ComboBox"))
            if (combo != GetDlgItem(save(), 105))
                return combo;
        return nullptr;
    };
    auto check = [&] { return ChildTexted(save(), L"Button", L"Keep the names"); };
    auto options = [&] { return ChildTexted(save(), L"Button", L"Options..."); };
    size_t combos = 0;
    bool labelled = false;
    script.Then("the save dialog shows the program's controls",
                [&] { return save() && Mapped(save()) && offered() && IsWindowVisible(offered()); }, [&] {
                    combos = ChildrenOf(save(), L"ComboBox").size();
                    HWND label = ChildTexted(save(), L"Static", L"Parts to save");
                    labelled = label && IsWindowVisible(label);
                    Click(CentreOf(offered()));
                });
    script.Then("a click drops the list",
                [&] { return SendMessageW(offered(), CB_GETDROPPEDSTATE, 0, 0) != 0; }, [&] {
                    RECT field, dropped;
                    GetWindowRect(offered(), &field);
                    SendMessageW(offered(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
                    // The dropped rectangle covers the field and the list below it, so the part
                    // under the field, less a 2 pixel border, holds two rows. With the field
                    // ending at 100 and the list at 142 a row is 20, and the click lands at 100 +
                    // 1 + 20 + 10 = 131, the middle of the second.
                    const int row = (dropped.bottom - field.bottom - 2) / 2;
                    Click(POINT{(field.left + field.right) / 2, field.bottom + 1 + row + row / 2});
                });
    script.Then("a click on the second row chooses it",
                [&] {
                    return SendMessageW(offered(), CB_GETDROPPEDSTATE, 0, 0) == 0 &&
                           SendMessageW(offered(), CB_GETCURSEL, 0, 0) == 1;
                },
                [&] { Click(CentreOf(options())); });
    script.Then("the button runs the program's action and the dialog stays",
                [&] { return !pressed.empty() && save(); }, [&] { Click(CentreOf(check())); });
    script.Then("a click clears the check box",
                [&] { return check() && IsDlgButtonChecked(save(), GetDlgCtrlID(check())) == BST_UNCHECKED; }, [&] {
                    FocusOnScreen(save());
                    // The click before left the focus on the check box, so the name field is
                    // focused explicitly before the letter is typed.
                    SetFocus(GetDlgItem(save(), 104));
                    Key(XK_x);
                    Key(XK_Return);
                });
    wchar_t file[1024] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner.Handle();
    ofn.lpstrFilter = L"Parts (*.stl)\0*.stl\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 1024;
    ofn.lpstrInitialDir = where.c_str();
    ofn.lpstrDefExt = L"stl";
    ofn.Flags = OFN_PATHMUSTEXIST;
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(combos, 2u) << "the hidden combo is not shown";
    EXPECT_TRUE(labelled);
    EXPECT_EQ(pressed, std::vector<int>{1360});
    EXPECT_EQ(std::wstring(file), folder.WFile("x.stl"));
    std::vector<std::pair<int, int>> changed;
    // -1 stands for an option that came back without a value. It would show up in the comparison
    // below as an entry too many.
    for (const hvn::win::FileDialogOption& o : hvn::win::LastFileDialogOptions())
        changed.emplace_back(o.id, o.hasValue ? o.value : -1);
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{257, 1}, {41463, 0}})) << "only what the person changed";

    // The controls went with that dialog: the next one shows only its own, and a choice made
    // before Cancel still comes back.
    script.steps.clear();
    script.next = 0;
    // No button is offered this time, so there is no action to pass.
    hvn::win::SetNextFileDialogControls({controls[3]}, nullptr);
    script.Then("the next dialog shows", [&] { return save() && Mapped(save()) && check(); }, [&] {
        combos = ChildrenOf(save(), L"ComboBox").size();
        Click(CentreOf(check()));
    });
    script.Then("the box is cleared", [&] { return IsDlgButtonChecked(save(), GetDlgCtrlID(check())) == BST_UNCHECKED; },
                [&] {
                    FocusOnScreen(save());
                    Key(XK_Escape);
                });
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(combos, 1u);
    ASSERT_EQ(hvn::win::LastFileDialogOptions().size(), 1u);
    EXPECT_EQ(hvn::win::LastFileDialogOptions()[0].id, 41463);

    script.steps.clear();
    script.next = 0;
    script.Then("a dialog without controls shows", [&] { return save() && Mapped(save()); }, [&] {
        // No controls were set for this dialog, so the count shows whether any from the two before
        // were left over.
        combos = ChildrenOf(save(), L"ComboBox").size() + ChildrenOf(save(), L"Button").size();
        FocusOnScreen(save());
        Key(XK_Escape);
    });
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(combos, 1u + 3u) << "the types, Up, Save and Cancel";
}

// What a file dialog's hook heard while a person worked the dialog.
struct HookHeard {
    // Null until WM_INITDIALOG arrives. The steps poll it to learn that the hook's window exists.
    HWND hook = nullptr;
    // The lParam of WM_INITDIALOG, which has to be the address of the caller's own OPENFILENAMEW.
    LPARAM initRecord = 0;
    // The notifications in the order they came, including a CDN_FILEOK that was refused.
    std::vector<UINT> codes;
    std::vector<WORD> commands;
    std::wstring selected; // the dialog's CDM_GETFILEPATH at the last CDN_SELCHANGE
    std::wstring spec, folder; // its CDM_GETSPEC and CDM_GETFOLDERPATH at the last CDN_FILEOK
    int refusals = 1; // CDN_FILEOK refused this many times first
};
// The hook is a plain function pointer and cannot capture anything, so its record is a global that
// each run starts afresh.
HookHeard g_hookHeard;

// The hook's window is a child of the file dialog, so questions about the dialog go to
// GetParent(hook). Notifications other than a refused CDN_FILEOK return FALSE and leave the
// decision to the dialog.
UINT_PTR HearingHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    HookHeard& h = g_hookHeard;
    if (message == WM_INITDIALOG) {
        h.hook = hook;
        h.initRecord = lParam;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        h.commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return FALSE;
    const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    h.codes.push_back(code);
    if (code == CDN_SELCHANGE) {
        wchar_t path[1024] = {0};
        SendMessageW(GetParent(hook), CDM_GETFILEPATH, 1024, reinterpret_cast<LPARAM>(path));
        h.selected = path;
    }
    if (code == CDN_FILEOK) {
        wchar_t text[1024] = {0};
        SendMessageW(GetParent(hook), CDM_GETSPEC, 1024, reinterpret_cast<LPARAM>(text));
        h.spec = text;
        // Writes over the same buffer, which is possible because `spec` already holds its own
        // copy.
        SendMessageW(GetParent(hook), CDM_GETFOLDERPATH, 1024, reinterpret_cast<LPARAM>(text));
        h.folder = text;
    }
    if (code == CDN_FILEOK && h.refusals > 0) {
        // Refused the way dialog procedures answer.
        --h.refusals;
        // Returning TRUE only says that the message was handled. The answer itself is the value
        // stored in DWLP_MSGRESULT, and a nonzero one keeps the dialog open. With `refusals` at 1
        // the first Enter is refused and the second falls through to FALSE.
        SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    return FALSE;
}

TEST_F(ControlsScreenTest, AHookedFileDialogLaysItsTemplateBelowInItsTabOrderAndTheHookHearsTheSelectionAndMayRefuse)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.Write("a.txt", "a");
    folder.Write("b.txt", "b");
    const std::wstring where = hvn::win::Utf8ToWide(folder.Path());
    g_hookHeard = HookHeard{};
    // Refers to the global itself, so it also shows the fresh record that is assigned to the
    // global before the second dialog.
    HookHeard& heard = g_hookHeard;
    Script script;
    Owner owner(script);
    auto open = [&] { return DialogTitled(L"Open", owner.Handle()); };
    script.abort = [&] {
        if (open())
            EndDialog(open(), -99);
    };
    auto files = [&] { return GetDlgItem(open(), 103); };
    auto check = [&] { return heard.hook ? GetDlgItem(heard.hook, 1201) : nullptr; };
    RECT cancel{}, box{}, client{}, child{};
    HWND parent = nullptr, lastOwn = nullptr;
    script.Then(
        "the dialog shows its template's controls",
        [&] { return open() && Mapped(open()) && check() && IsWindowVisible(check()) && Rows(files()).size() == 2; },
        [&] {
            parent = GetParent(heard.hook);
            GetWindowRect(GetDlgItem(open(), IDCANCEL), &cancel);
            GetWindowRect(check(), &box);
            GetWindowRect(heard.hook, &child);
            GetClientRect(open(), &client);
            // Converts the rectangle's two corners to the screen in one call, to compare it with
            // rectangles from GetWindowRect.
            MapWindowPoints(open(), nullptr, reinterpret_cast<POINT*>(&client), 2);
            // The dialog's own last control that Tab stops at.
            for (HWND c = GetWindow(open(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                const LONG style = GetWindowLongW(c, GWL_STYLE);
                if (c != heard.hook && (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
                    lastOwn = c;
            }
            FocusOnScreen(open());
            // Starts from the last of the dialog's own controls, so that a single Tab has to cross
            // into the template and Shift+Tab has to cross back.
            SetFocus(lastOwn);
            Key(XK_Tab);
        });
    script.Then("Tab goes on into the template's controls", [&] { return GetFocus() == check(); },
                [&] { Key(XK_Tab, {XK_Shift_L}); });
    script.Then("Shift+Tab comes back", [&] { return lastOwn && GetFocus() == lastOwn; },
                [&] { Click(CentreOf(check())); });
    script.Then(
        "the click reaches the hook", [&] { return !heard.commands.empty(); },
        [&] {
            RECT row{LVIR_BOUNDS, 0, 0, 0};
            SendMessageW(files(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
            Click(On(files(), row.left + 20, (row.top + row.bottom) / 2));
        });
    script.Then(
        "the hook hears the selection", [&] { return !heard.selected.empty(); },
        [&] {
            FocusOnScreen(open());
            Key(XK_Return);
        });
    // The counter falls to 0 inside the hook, so this waits until the refusal has happened and
    // then checks that the dialog is still there.
    script.Then(
        "refused, the dialog stays", [&] { return heard.refusals == 0 && open() && Mapped(open()); },
        [&] {
            FocusOnScreen(open());
            Key(XK_Return);
        });
    wchar_t file[1024] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner.Handle();
    // The module whose resources hold the template named below. OFN_ENABLETEMPLATE makes the
    // dialog look there.
    ofn.hInstance = GetModuleHandleW(nullptr);
    ofn.lpstrFilter = L"Texts (*.txt)\0*.txt\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 1024;
    ofn.lpstrInitialDir = where.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST;
    ofn.lpfnHook = &HearingHook;
    ofn.lpTemplateName = MAKEINTRESOURCEW(420);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(std::wstring(file), folder.WFile("b.txt"));
    EXPECT_EQ(heard.initRecord, reinterpret_cast<LPARAM>(&ofn));
    EXPECT_NE(parent, nullptr);
    EXPECT_EQ(heard.commands.front(), 1201);
    EXPECT_EQ(heard.selected, folder.WFile("b.txt"));
    // Below the dialog's own controls, inside the grown dialog.
    EXPECT_GE(box.top, cancel.bottom);
    EXPECT_GE(child.top, cancel.bottom);
    EXPECT_LE(child.bottom, client.bottom);
    EXPECT_LE(child.right, client.right);
    ASSERT_FALSE(heard.codes.empty());
    EXPECT_EQ(heard.codes.front(), CDN_INITDONE);
    const auto count = [&](UINT code) { return std::count(heard.codes.begin(), heard.codes.end(), code); };
    EXPECT_GE(count(CDN_FOLDERCHANGE), 1);
    EXPECT_GE(count(CDN_SELCHANGE), 1);
    EXPECT_EQ(count(CDN_FILEOK), 2) << "refused once, then taken; not asked again after the dialog";

    // A save dialog given a path in another folder: the hook reads the name alone and the
    // folder it names.
    std::filesystem::create_directory(folder.File("other"));
    script.steps.clear();
    script.next = 0;
    g_hookHeard = HookHeard{};
    // A fresh record refuses once. Set to 0, the first CDN_FILEOK is taken and the dialog ends at
    // the single click on its button.
    heard.refusals = 0;
    auto save = [&] { return DialogTitled(L"Save As", owner.Handle()); };
    script.abort = [&] {
        if (save())
            EndDialog(save(), -99);
    };
    // The dialog starts in the parent folder, so the folder the hook reads has to come from the
    // typed path and not from where the dialog stands.
    const std::wstring typed = folder.WFile("other") + L"/c.txt";
    script.Then("the save dialog shows", [&] { return save() && Mapped(save()) && heard.hook; }, [&] {
        SetDlgItemTextW(save(), 104, typed.c_str());
        Click(CentreOf(GetDlgItem(save(), IDOK)));
    });
    file[0] = 0;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST;
    ofn.lpTemplateName = nullptr;
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(std::wstring(file), typed);
    EXPECT_EQ(heard.spec, L"c.txt");
    EXPECT_EQ(heard.folder, folder.WFile("other"));
}

TEST_F(ControlsScreenTest, TheColourDialogTakesASwatchOrTypedNumbersAndKeepsCustomColours)
{
    Script script;
    Owner owner(script);
    auto dialog = [&] { return DialogTitled(L"Colour", owner.Handle()); };
    script.abort = [&] {
        if (dialog())
            EndDialog(dialog(), -99);
    };
    // The preview's middle on the screen, as a COLORREF.
    auto shown = [&] {
        HWND preview = GetDlgItem(dialog(), 248 + 16);
        RECT r;
        GetWindowRect(preview, &r);
        const hvn::gdiplus::DecodedImage image = Screen(dialog());
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(dialog(), &at);
        // Covers a picture that could not be read and a point outside it. CLR_INVALID equals none
        // of the colours waited for, so the step simply polls again.
        if (image.pixels.empty() || at.x < 0 || at.y < 0 || at.x >= LONG(image.width) || at.y >= LONG(image.height))
            return COLORREF(CLR_INVALID);
        const uint32_t p = image.pixels[size_t(at.y) * image.width + size_t(at.x)];
        return COLORREF(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    };
    COLORREF custom[16];
    // Filled with white, so that an entry the dialog did not touch can be recognised afterwards.
    std::fill(std::begin(custom), std::end(custom), RGB(255, 255, 255));
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner.Handle();
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom;
    // Makes rgbResult the starting colour as well as the result, so the second run opens with the
    // red chosen in the first.
    cc.Flags = CC_RGBINIT;

    // The second row's first swatch is pure red: clicked, it shows large; Enter takes it.
    script.Then("the dialog shows its starting colour", [&] { return dialog() && shown() == RGB(10, 20, 30); }, [&] {
        HWND red = GetDlgItem(dialog(), 200 + 8);
        RECT r;
        GetClientRect(red, &r);
        Click(On(red, r.right / 2, r.bottom / 2));
    });
    script.Then("the preview turns red", [&] { return shown() == RGB(255, 0, 0); }, [&] { Key(XK_Return); });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));

    // Alt+G to the green number, 128 typed over it, added to the custom colours; Escape
    // then leaves the colour as it was, the custom colour stays.
    script.steps.clear();
    script.next = 0;
    script.Then("the dialog shows red", [&] { return dialog() && shown() == RGB(255, 0, 0); }, [&] {
        FocusOnScreen(dialog());
        Key(XK_g, {XK_Alt_L});
        // Selects the old number, so that 128 replaces it. From red (255, 0, 0) that gives (255,
        // 128, 0).
        Key(XK_a, {XK_Control_L});
        Key(XK_1);
        Key(XK_2);
        Key(XK_8);
    });
    script.Then("the preview turns orange", [&] { return shown() == RGB(255, 128, 0); }, [&] {
        // The custom colour is stored by Alt+A at once, while the chosen colour counts only when
        // the dialog is confirmed. Escape after it shows the difference.
        Key(XK_a, {XK_Alt_L});
        Key(XK_Escape);
    });
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
    EXPECT_EQ(custom[0], RGB(255, 128, 0));
    EXPECT_EQ(custom[1], RGB(255, 255, 255));
}

TEST_F(ControlsScreenTest, TheFontDialogTakesAFaceAStyleAndATypedSizeByKeys)
{
    Script script;
    Owner owner(script);
    auto dialog = [&] { return DialogTitled(L"Font", owner.Handle()); };
    script.abort = [&] {
        if (dialog())
            EndDialog(dialog(), -99);
    };
    LOGFONTW lf{};
    std::wcscpy(lf.lfFaceName, L"DejaVu Sans");
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner.Handle();
    cf.lpLogFont = &lf;
    // In tenths of a point, so 100 is 10 points. At 96 dots per inch that is 10 * 96 / 72 = 13.3
    // pixels, which matches the height of -13 above.
    cf.iPointSize = 100;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    // The faces' list has the focus: Down to the fixed face, Alt+Y to the styles and two
    // rows down to Bold, Alt+S to the size, 14 over it and Enter.
    script.Then("the dialog shows", [&] { return dialog() && Mapped(dialog()); }, [&] {
        FocusOnScreen(dialog());
        Key(XK_Down);
        Key(XK_y, {XK_Alt_L});
        Key(XK_Down);
        Key(XK_Down);
        Key(XK_s, {XK_Alt_L});
        Key(XK_a, {XK_Control_L});
        Key(XK_1);
        Key(XK_4);
        Key(XK_Return);
    });
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"DejaVu Sans Mono");
    EXPECT_EQ(cf.iPointSize, 140);
    // Follows from the typed 14 points: 14 * 96 / 72 = 18.7, rounded to 19. The minus sign means
    // the height of the characters and not of the line.
    EXPECT_EQ(lf.lfHeight, -19);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 0);
    const std::vector<hvn::win::Prompt> log = hvn::win::Prompter::Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind, L"Font");
    EXPECT_EQ(log.back().answerText, L"DejaVu Sans Mono|14|Bold");
}

// The description a screen test asks of the program: told when CORVAN_DESCRIBE_WINDOWS=1,
// also from inside the menu's modal loop, and then with the open menu's entries.
TEST_F(ControlsScreenTest, TheProgramDescribesItsWindowsWhenAskedAlsoWithAMenuOpen)
{
    Script script;
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(gallery::kMenu));
    ASSERT_NE(bar, nullptr);
    Owner owner(script, bar);
    HWND other = CreateWindowExW(0, L"STATIC", L"Another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    const unsigned long ownerX = hvn::win::DisplayWindowOf(owner.Handle());
    Display* d = Observer();
    auto menuWindow = [] { return FindWindowW(L"#32768", nullptr); };
    // One answer for each situation: with the variable set, with a menu open, and without the
    // variable. The last has to stay empty.
    std::string plain, inMenu, unasked;
    script.abort = [&] {
        SetCapture(owner.Handle());
        ReleaseCapture();
    };
    script.Then("both windows show", [&] { return Mapped(owner.Handle()) && Mapped(other); }, [&] {
        // A user's program tells nothing: the question goes unanswered. The window
        // manager's close request after it arrives after it has been heard.
        unsetenv("CORVAN_DESCRIBE_WINDOWS");
        // This request and the close request below go out on the same connection and to the same
        // window, so they arrive in that order. Once WM_CLOSE is heard, an answer to the first
        // would already be there to read.
        x11_test::RequestDescription(d, ownerX);
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = ::Window(ownerX);
        close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        XSendEvent(d, ::Window(ownerX), False, 0, &close);
        XFlush(d);
    });
    script.Then("the close request is heard", [&] { return !owner.Of(WM_CLOSE).empty(); }, [&] {
        x11_test::ReadDescription(d, ownerX, unasked);
        // Test and program share one process, so setting the variable here changes what the
        // program finds when the next request arrives.
        setenv("CORVAN_DESCRIBE_WINDOWS", "1", 1);
        x11_test::RequestDescription(d, ownerX);
    });
    script.Then("the owner answers", [&] { return x11_test::ReadDescription(d, ownerX, plain); }, [&] {
        FocusOnScreen(owner.Handle());
        Key(XK_f, {XK_Alt_L});
    });
    script.Then("Alt+F opens the File menu", [&] { return menuWindow() && Mapped(menuWindow()); },
                [&] { x11_test::RequestDescription(d, ownerX); });
    // The request was sent while the pop-up was open and Escape is pressed only after the answer,
    // so the menu's own loop has to handle it.
    script.Then("the answer comes from the menu's loop", [&] { return x11_test::ReadDescription(d, ownerX, inMenu); },
                [] { Key(XK_Escape); });
    script.Then("Escape closes the menu", [&] { return !menuWindow(); }, [] {});
    ASSERT_TRUE(PumpUntil([&] { return script.next >= script.steps.size(); }));
    unsetenv("CORVAN_DESCRIBE_WINDOWS");
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_TRUE(unasked.empty()) << unasked;
    EXPECT_NE(plain.find("text=\"Another window\""), std::string::npos) << "every window of the thread is told: " << plain;
    EXPECT_NE(plain.find("bar-item "), std::string::npos) << plain;
    EXPECT_EQ(plain.find("menu-item "), std::string::npos) << plain;
    // The open menu's entries: Open highlighted (the keys open on the first), Save grey.
    EXPECT_NE(inMenu.find("menu-item level=0 index=0 id=41001 text=\"&Open...\" keys=\"Ctrl+O\""), std::string::npos)
        << inMenu;
    EXPECT_NE(inMenu.find("id=41002 text=\"&Save\" keys=\"\""), std::string::npos) << inMenu;
    EXPECT_NE(inMenu.find("state=\"hot\""), std::string::npos) << inMenu;
    EXPECT_NE(inMenu.find("state=\"grayed\""), std::string::npos) << inMenu;
    DestroyWindow(other);
}

// The printer chosen by keys from the printers offered, then the margins typed in the page
// set-up, both on the screen.
TEST_F(ControlsScreenTest, ThePrintDialogsTakeAPrinterAndTypedMarginsByKeys)
{
    hvn::win::InstallPrinterForTesting(L"First", 60, 80, 60);
    // The second printer gives the Down key somewhere to go. Both are removed at the end, so that
    // later tests do not find them.
    hvn::win::InstallPrinterForTesting(L"Second", 60, 80, 60);
    Script script;
    Owner owner(script);
    auto printDialog = [&] { return DialogTitled(L"Print", owner.Handle()); };
    auto setupDialog = [&] { return DialogTitled(L"Page Setup", owner.Handle()); };
    script.abort = [&] {
        for (HWND d : {printDialog(), setupDialog()})
            if (d)
                EndDialog(d, -99);
    };
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner.Handle();
    // Names the printer the dialog starts on. With "First" selected, one Down reaches "Second".
    // The handle is global memory that the test frees at the end.
    pd.hDevNames = hvn::win::CreateDevNames(L"winspool", L"First", L"");
    script.Then("the printers show", [&] { return printDialog() && Mapped(printDialog()); }, [&] {
        FocusOnScreen(printDialog());
        Key(XK_Down);
        Key(XK_Return);
    });
    ASSERT_TRUE(PrintDlgW(&pd));
    EXPECT_EQ(hvn::win::DeviceOfDevNames(pd.hDevNames), L"Second");

    PAGESETUPDLGW psd{};
    psd.lStructSize = sizeof psd;
    psd.hwndOwner = owner.Handle();
    // The page set-up starts from the printer just chosen. The handle is shared and freed once,
    // through `pd`.
    psd.hDevNames = pd.hDevNames;
    psd.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES;
    // Added to the script without a reset: the first step is done, `next` stands at 1, and this
    // becomes step 1.
    script.Then("the margins show", [&] { return setupDialog() && Mapped(setupDialog()); }, [&] {
        FocusOnScreen(setupDialog());
        // The first margin has the focus when the dialog opens. Its old value is selected and
        // replaced by 50, which under the flag above means thousandths of an inch and comes back
        // unchanged in rtMargin.left.
        Key(XK_a, {XK_Control_L});
        Key(XK_5);
        Key(XK_0);
        Key(XK_Return);
    });
    ASSERT_TRUE(PageSetupDlgW(&psd));
    EXPECT_TRUE(script.Done()) << "stuck at: " << script.stuck;
    EXPECT_EQ(psd.rtMargin.left, 50);
    EXPECT_EQ(psd.ptPaperSize.x, 1000);
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
    hvn::win::RemovePrintersForTesting();
}

} // namespace
