// Window-message dispatch on windows derived from the adapters: the special messages, the
// traits of results and arguments, and the size watcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfcext/Extras.h"
#include "platform/win/window/Input.h"

using namespace MFCA;

namespace {

std::vector<std::string> g_trace;
using Trace = std::vector<std::string>;

using AdaptedWnd = CmdTargetAdapter<WndAdapter<CWnd>>;

class Window : public AdaptedWnd {
public:
    // Stands for the window's own message-map handling; its place in the trace shows whether it
    // ran, and whether it ran before the children were told.
    void OnSize(UINT, int cx, int cy) { g_trace.push_back("own-size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Window, AdaptedWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

class Child : public CWnd {
public:
    std::string name;
    // wParam and lParam carry pointers to the new and the old size, so both are read here during
    // the call.
    LRESULT OnParentResized(WPARAM wParam, LPARAM lParam)
    {
        auto* now = reinterpret_cast<SIZE*>(wParam);
        auto* before = reinterpret_cast<SIZE*>(lParam);
        g_trace.push_back(name + " " + std::to_string(now->cx) + "x" + std::to_string(now->cy) + " from " +
                          std::to_string(before->cx) + "x" + std::to_string(before->cy));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
// 0x8002 is the message by which a child hears that its parent's size has changed.
BEGIN_MESSAGE_MAP(Child, CWnd)
ON_MESSAGE(0x8002, OnParentResized)
END_MESSAGE_MAP()

class WndDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_trace.clear();
        ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
        // Creation already sends a WM_SIZE that OnSize records, so the trace is emptied again
        // before the test starts.
        g_trace.clear();
    }
    WndMessageDispatcher& d() { return window._GetDefaultWndMessageDispatcher(); }
    Window window;
};

TEST_F(WndDispatch, CommandsAndNotificationsBypassTheWindowChain)
{
    // These two handlers are witnesses: an entry from either would mean that a command or
    // notification had gone through the window's message handlers.
    SetMessageHandler<>(d(), WM_COMMAND, +[]() -> LRESULT {
        g_trace.push_back("window-handler");
        return 0;
    });
    SetMessageHandler<>(d(), WM_NOTIFY, +[]() -> LRESULT {
        g_trace.push_back("window-handler");
        return 0;
    });
    SetCommandHandler<>(window._GetDefaultCmdMessageDispatcher(), 42, 0, +[] { g_trace.push_back("command"); });
    SetNotificationHandler<>(window._GetDefaultCmdMessageDispatcher(), 43, NM_CLICK, +[] { g_trace.push_back("notify"); });
    window.SendMessage(WM_COMMAND, 42, 0);
    EXPECT_EQ(g_trace, (Trace{"command"}));

    g_trace.clear();
    // This notification names no sending window. It must stay unhandled, with the result left at
    // its start value of 9.
    NMHDR anonymous{nullptr, 43, static_cast<UINT>(NM_CLICK)};
    LRESULT result = 9;
    EXPECT_FALSE(window.OnWndMsg(WM_NOTIFY, 43, reinterpret_cast<LPARAM>(&anonymous), &result));
    EXPECT_EQ(result, 9);
    // The same id and code with a real sender reach the notification handler, so the sender alone
    // makes the difference.
    NMHDR sent{window.m_hWnd, 43, static_cast<UINT>(NM_CLICK)};
    EXPECT_TRUE(window.OnWndMsg(WM_NOTIFY, 43, reinterpret_cast<LPARAM>(&sent), &result));
    EXPECT_EQ(g_trace, (Trace{"notify"}));
}

// Both halves are cut to 16 bits to carry negative values: (-30, -4) becomes 0xFFFCFFE2.
LPARAM Point(int x, int y) { return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x) | (static_cast<uint16_t>(y) << 16))); }

// The handlers are plain functions, so the argument they saw and the answer they give travel
// through globals.
CPoint g_location;
LRESULT g_answer;
LRESULT HitTest(CPoint p)
{
    g_location = p;
    return g_answer;
}
LRESULT Plain() { return g_answer; }

TEST_F(WndDispatch, TraitsTurnResultsIntoAnswers)
{
    // Three handlers for three rules: hit testing, the mouse wheel, and a message with no rule of
    // its own.
    SetMessageHandler<WM_NCHITTEST, Param::Location>(d(), &HitTest);
    SetMessageHandler<WM_MOUSEWHEEL>(d(), &Plain);
    SetMessageHandler<>(d(), 0x7001, &Plain);
    // For a hit test, HTERROR and 0 count as unhandled but are still written to the result. For
    // the wheel, 0 means unhandled and leaves the result alone. For other messages 0 means
    // handled, while another value, such as 5, is written but lets the message go on.
    struct Row {
        UINT message;
        LPARAM lParam;
        LRESULT answer;
        BOOL handled;
        LRESULT result; // 77 is the untouched start value
    } rows[] = {
        {WM_NCHITTEST, Point(10, 20), HTERROR, FALSE, HTERROR},
        {WM_NCHITTEST, Point(10, 20), 0, FALSE, 0},
        {WM_NCHITTEST, Point(10, 20), HTTRANSPARENT, TRUE, HTTRANSPARENT},
        {WM_NCHITTEST, Point(10, 20), HTCAPTION, TRUE, HTCAPTION},
        {WM_MOUSEWHEEL, 0, 0, FALSE, 77},
        {WM_MOUSEWHEEL, 0, 1, TRUE, 1},
        {0x7001, 0, 0, TRUE, 0},
        {0x7001, 0, 5, FALSE, 5},
    };
    for (const Row& r : rows) {
        g_answer = r.answer;
        // Reset for each row, so an untouched result can be told from one that was written.
        LRESULT result = 77;
        EXPECT_EQ(window.OnWndMsg(r.message, 0, r.lParam, &result), r.handled) << r.message << " " << r.answer;
        EXPECT_EQ(result, r.result) << r.message << " " << r.answer;
    }
    LRESULT result = 0;
    window.OnWndMsg(WM_NCHITTEST, 0, Point(-30, -4), &result);
    // The halves must be read back as signed numbers; read as unsigned, the point would be (65506,
    // 65532).
    EXPECT_EQ(g_location, CPoint(-30, -4)) << "left of and above the primary monitor";
}

TEST_F(WndDispatch, BoolHandlersAndSizeArguments)
{
    // Static, because a lambda turned into a function pointer cannot capture a local variable.
    static CSize seen;
    SetMessageHandler<WM_SIZE, Param::Size>(d(), +[](CSize s) { seen = s; });
    SetMessageHandler<>(d(), 0x7002, +[] { return false; });
    LRESULT result = 77;
    EXPECT_TRUE(window.OnWndMsg(WM_SIZE, 0, Point(640, 480), &result));
    EXPECT_EQ(seen, CSize(640, 480));
    EXPECT_EQ(result, 77) << "a handler returning nothing leaves the result";
    // A bool handler returning false becomes the result -1, which by the rule for ordinary
    // messages counts as unhandled.
    EXPECT_FALSE(window.OnWndMsg(0x7002, 0, 0, &result));
    EXPECT_EQ(result, -1);
}

TEST_F(WndDispatch, AnErrorClickRaisesTheModalPopup)
{
    CWnd popup;
    // The test window is passed as owner, which is what lets GetLastActivePopup find the popup
    // from it.
    ASSERT_TRUE(popup.CreateEx(0, nullptr, L"modal", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, window.m_hWnd, nullptr));
    ::SetForegroundWindow(popup.m_hWnd);
    ASSERT_EQ(::GetLastActivePopup(window.m_hWnd), popup.m_hWnd);
    CWnd other;
    // An unrelated window takes the foreground, so the check below can tell that the popup was
    // really brought back.
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    ::SetForegroundWindow(other.m_hWnd);
    // A window is disabled like this while a modal popup of its own is open.
    window.EnableWindow(FALSE);
    SetMessageHandler<>(d(), WM_SETCURSOR, +[]() -> LRESULT {
        g_trace.push_back("chain");
        return 0;
    });
    LRESULT result = 0;
    // For WM_SETCURSOR the low word is the hit code and the high word the mouse message. Windows
    // reports HTERROR with a button press when a disabled window is clicked. HTERROR is negative,
    // so it needs the 16-bit packing of Point.
    EXPECT_TRUE(window.OnWndMsg(WM_SETCURSOR, 0, Point(HTERROR, WM_LBUTTONDOWN), &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(::GetForegroundWindow(), popup.m_hWnd);
    EXPECT_TRUE(g_trace.empty()) << "the chain is not visited";
    window.EnableWindow(TRUE);
    popup.DestroyWindow();
    other.DestroyWindow();
}

TEST_F(WndDispatch, ChildrenHearOfNewSizesAfterTheWindowsOwnHandling)
{
    // Creation gave the window its first size, 200x100 outside the frame.
    Child a, b, grandchild;
    a.name = "a";
    b.name = "b";
    grandchild.name = "grandchild";
    ASSERT_TRUE(a.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 10, 10}, &window, 1));
    ASSERT_TRUE(b.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 10, 10}, &window, 2));
    // The grandchild is a child of a, not of the window, so it must stay out of every trace below.
    ASSERT_TRUE(grandchild.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 5, 5}, &a, 3));
    CRect client;
    window.GetClientRect(&client);
    g_trace.clear();
    // The size sent is the one the window already has. Its own OnSize still runs, but the children
    // hear nothing.
    window.SendMessage(WM_SIZE, 0, Point(client.Width(), client.Height()));
    EXPECT_EQ(g_trace, (Trace{"own-size " + std::to_string(client.Width()) + "x" + std::to_string(client.Height())}))
        << "an unchanged size is silent";
    g_trace.clear();
    window.SendMessage(WM_SIZE, 0, Point(300, 150));
    const std::string before = std::to_string(client.Width()) + "x" + std::to_string(client.Height());
    // The old size is the client area, not the 200 x 100 outer size. The window's own handling
    // comes first, then the direct children in the order of their creation.
    EXPECT_EQ(g_trace, (Trace{"own-size 300x150", "a 300x150 from " + before, "b 300x150 from " + before}));

    // A handler that settles WM_SIZE keeps the watcher from running.
    g_trace.clear();
    // A handler returning nothing counts as having handled the message, so the window's own OnSize
    // does not run either.
    SetMessageHandler<WM_SIZE>(d(), +[] {});
    window.SendMessage(WM_SIZE, 0, Point(310, 150));
    EXPECT_TRUE(g_trace.empty());
}

// Makes its child while it is created, so the child exists when the first WM_SIZE arrives.
class EarlyParent : public Window {
public:
    Child child;
    int OnCreate(LPCREATESTRUCT)
    {
        child.name = "early";
        // Returning -1 from OnCreate makes the creation fail, so the test stops at its CreateEx
        // check if the child could not be made.
        return child.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 10, 10}, this, 1) ? 0 : -1;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EarlyParent, Window)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(WndWatcher, TheFirstSizeIsSilent)
{
    g_trace.clear();
    EarlyParent window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
    // There is no earlier size to compare with at the first WM_SIZE. A child told of it would have
    // added a second entry starting with "early".
    ASSERT_EQ(g_trace.size(), 1u) << "only the window's own size handling";
    // Searching backwards from position 0 tests whether the entry begins with the text; the size
    // itself depends on the frame.
    EXPECT_EQ(g_trace[0].rfind("own-size", 0), 0u);
}

TEST(WndAdapterLife, AWindowDestroyedInItsHandlerIsLeftAlone)
{
    g_trace.clear();
    // On the heap, since the handler below deletes it during the message.
    auto* window = new Window;
    ASSERT_TRUE(window->CreateEx(0, nullptr, L"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
    g_trace.clear();
    // Static, so the lambda can reach the window without capturing it.
    static Window* victim;
    victim = window;
    // Deletes the window, then passes the call on: nothing may run nor touch it any more.
    // The answer is "handled" so that the framework's window procedure leaves it alone too.
    WndMessageFunctor killer;
    killer.invoker = [](const WndMessageFunctor&, const WndMessageCall& call) {
        // Every other message, including those sent while the window is being destroyed, is left
        // to the rest of the chain.
        if (call.GetMessage().GetMessageID() != 0x7003)
            return false;
        // The Windows handle is destroyed while the object that serves it still exists; only then
        // is the object deleted.
        victim->DestroyWindow();
        delete victim;
        // The rest of the chain belonged to the deleted window, so passing the call on must report
        // "not handled" without running anything.
        EXPECT_FALSE(call.CallNext());
        return true;
    };
    killer.Store(killer.invoker);
    window->GetWndMessageHandlerChain().AppendHandlerFunctor(killer);
    // This would handle the same message further down the chain, so its entry would betray a call
    // made after the deletion.
    SetMessageHandler<>(window->_GetDefaultWndMessageDispatcher(), 0x7003, +[]() -> LRESULT {
        g_trace.push_back("default dispatcher");
        return 0;
    });
    // Copied beforehand, because the object can no longer be read once the message has been sent.
    HWND hwnd = window->m_hWnd;
    ::SendMessageW(hwnd, 0x7003, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(g_trace.empty());
}

} // namespace
