/*
 * Checks window lifetime, classes, message queues and atoms, covering both the results of calls
 * and the exact messages a window receives. Posted messages sit in the queue of the thread that
 * owns the window until it peeks, gets or pumps; sent ones from another thread run inside that
 * retrieval. RecordingWindow collects what reaches the window procedure, optionally limited to a
 * range of message numbers, and Take hands the record over and empties it. Tests that use a second
 * thread join it or keep retrieving messages while it waits, since a blocked owner would leave a
 * sender hanging. Timers run on a virtual clock where their timing matters.
 */
#include "platform/win/window/Window.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/system/Clock.h"
#include "platform/win/Errors.h"
#include "platform/win/window/QueueStatus.h"
#include "platform/win/window/Input.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/system/Threads.h"

using hvn::win::RecordedMessage;
using hvn::win::RecordingWindow;

namespace {

// Lies in the range from WM_USER that the system leaves to window classes, so no default handling
// or system traffic produces it. kMsg + 1 serves as a second such number.
constexpr UINT kMsg = WM_USER + 5;

// Drops parameters and thread ids so that a whole sequence, order included, can be compared in one
// expectation.
std::vector<UINT> Numbers(const std::vector<RecordedMessage>& messages)
{
    std::vector<UINT> out;
    for (const auto& m : messages)
        out.push_back(m.message);
    return out;
}

TEST(Windows, CreationAndDestructionMessages)
{
    std::vector<UINT> seen;
    // Declared outside the inner block so that the stale handle can still be tried after the
    // window has been destroyed.
    HWND hwnd;
    {
        RecordingWindow w;
        hwnd = w.Handle();
        ASSERT_TRUE(IsWindow(hwnd));
        // WM_SIZE and WM_MOVE arrive even though the window is not visible; a visible one gets
        // WM_SHOWWINDOW and activation messages after these five.
        EXPECT_EQ(Numbers(w.Take()), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
        DWORD pid = 0;
        EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
        EXPECT_EQ(pid, GetCurrentProcessId());
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), 0u);
    // A send to a dead window returns 0, which is also a valid answer from a live one, so only the
    // last error tells the two apart.
    EXPECT_EQ(SendMessageW(hwnd, kMsg, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageW(hwnd, kMsg, 0, 0));
}

// Gives a reply that can be recognised, wParam + 1, and lets a test make creation fail at will: -1
// from WM_CREATE makes CreateWindowExW destroy the window and return null. It does so when the
// create parameter is not null, whatever it points to.
LRESULT CALLBACK_Answer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMsg)
        return static_cast<LRESULT>(wParam + 1);
    if (message == WM_CREATE && lParam && reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams)
        return -1; // refuse
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(Windows, ClassesAndProcedures)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CALLBACK_Answer;
    wc.lpszClassName = L"WindowTestAnswer";
    ASSERT_NE(RegisterClassW(&wc), 0);
    wc.lpszClassName = L"windowtestANSWER";
    EXPECT_EQ(RegisterClassW(&wc), 0); // names are case-insensitive
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    HWND hwnd = CreateWindowExW(0, L"WindowTestAnswer", L"title", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(SendMessageW(hwnd, kMsg, 41, 0), 42);
    wchar_t text[16];
    EXPECT_EQ(GetWindowTextW(hwnd, text, 16), 5);
    EXPECT_STREQ(text, L"title");
    EXPECT_TRUE(SetWindowTextW(hwnd, L"a much longer title"));
    // The buffer size counts the terminating null, so 4 leaves room for three characters, "a m",
    // and the return value leaves the null out.
    EXPECT_EQ(GetWindowTextW(hwnd, text, 4), 3);
    EXPECT_STREQ(text, L"a m");

    int refuse = 1;
    EXPECT_EQ(CreateWindowExW(0, L"WindowTestAnswer", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, &refuse), nullptr);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

    // The window has to go before the class: a class with a living window cannot be unregistered.
    // The second attempt fails because the first already removed the name.
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(UnregisterClassW(L"WindowTestAnswer", nullptr));
    EXPECT_FALSE(UnregisterClassW(L"WindowTestAnswer", nullptr));
}

TEST(Windows, PeekRestrictedToInputSeesOnlyInput)
{
    RecordingWindow w(WM_USER, WM_USER + 100);
    MSG msg;
    // This message stays in the queue through the whole loop, so every restricted peek has a
    // non-input message it must pass over.
    EXPECT_TRUE(PostMessageW(w.Handle(), kMsg, 0, 0));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT)) << "a posted message is not input";
    for (UINT input : {UINT(WM_MOUSEMOVE), UINT(WM_LBUTTONUP), UINT(WM_KEYDOWN), UINT(WM_NCLBUTTONDOWN)}) {
        EXPECT_TRUE(PostMessageW(w.Handle(), input, 0, 0));
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT)) << input;
        EXPECT_EQ(msg.message, input);
        // Both conditions have to hold at once. The waiting kMsg lies in the range but is not
        // input, and the input message is input but lies outside the range, so nothing matches.
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE | PM_QS_INPUT))
            << "outside the caller's range";
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT));
        EXPECT_EQ(msg.message, input);
    }
    // The loop removed each input message without dispatching it, which leaves exactly the one
    // posted first.
    EXPECT_EQ(hvn::win::PumpMessages(), 1) << "the posted message is still there";
    w.Take();
}

TEST(Windows, PostedMessagesWaitForTheQueue)
{
    RecordingWindow w(WM_USER, WM_USER + 100);
    EXPECT_TRUE(PostMessageW(w.Handle(), kMsg, 1, 2));
    EXPECT_TRUE(PostMessageW(w.Handle(), kMsg + 1, 3, 4));
    EXPECT_TRUE(w.Messages().empty());

    MSG msg;
    // The filter reaches past the first message to the second, and PM_NOREMOVE leaves it where it
    // is, so the next unfiltered peek still returns them in the order posted.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, kMsg + 1, kMsg + 1, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageW(&msg, w.Handle(), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kMsg);
    DispatchMessageW(&msg);
    EXPECT_EQ(hvn::win::PumpMessages(), 1);
    const auto got = w.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, kMsg);
    EXPECT_EQ(got[0].wParam, 1u);
    EXPECT_EQ(got[0].lParam, 2);
    EXPECT_EQ(got[1].message, kMsg + 1);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(Windows, ThreadMessagesAndQuit)
{
    EXPECT_TRUE(PostMessageW(nullptr, kMsg, 7, 0));
    EXPECT_TRUE(PostThreadMessageW(GetCurrentThreadId(), kMsg, 8, 0));
    // The quit request is not queued behind the others like a normal message; it is reported once
    // the posted ones are used up. GetMessageW then returns FALSE, which ends an ordinary message
    // loop, and wParam carries the exit code 3.
    PostQuitMessage(3);
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 7u);
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.wParam, 8u);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PostThreadMessageW(0xFFFFFFF0u, kMsg, 0, 0));
}

TEST(Windows, PostFromAnotherThreadArrivesOnTheOwner)
{
    RecordingWindow w(kMsg, kMsg);
    HWND hwnd = w.Handle();
    DWORD worker = 0;
    // Joined at once, so the post has certainly happened before the checks below. The record is
    // still empty then, because posting only queues: the handler runs when the owner pumps.
    std::thread([&] {
        worker = GetCurrentThreadId();
        EXPECT_TRUE(PostMessageW(hwnd, kMsg, 5, 0));
        EXPECT_FALSE(DestroyWindow(hwnd)); // only the owner may
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }).join();
    EXPECT_TRUE(w.Messages().empty());
    hvn::win::PumpMessages();
    const auto got = w.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].threadId, GetCurrentThreadId());
    EXPECT_NE(got[0].threadId, worker);
}

// A payload stays alive until the receiving thread has dispatched the message.
TEST(Windows, PostedTextIsACopyKeptUntilDispatched)
{
    RecordingWindow w(kMsg, kMsg);
    w.TreatLParamAsText(kMsg);
    std::thread([&] {
        std::wstring text = L"from the worker";
        EXPECT_TRUE(hvn::win::PostMessageWithText(w.Handle(), kMsg, 0, text));
        // Overwrites the string after posting, and the string itself is gone when the thread ends.
        // If the message merely pointed at it, the recorded text could not still read "from the
        // worker".
        text.assign(100, L'x');
    }).join();
    hvn::win::PumpMessages();
    const auto got = w.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, L"from the worker");

    auto payload = std::make_shared<int>(5);
    std::weak_ptr<int> watch = payload;
    // The pointer is moved in, so the test keeps no strong reference and the weak one shows
    // exactly when the message lets go. Peeking with PM_REMOVE must not release the payload, since
    // the handler has yet to use it; dispatching does.
    EXPECT_TRUE(hvn::win::PostMessageWithPayload(w.Handle(), kMsg, 0, 0, std::move(payload)));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(watch.expired()); // taken, not yet dispatched
    DispatchMessageW(&msg);
    EXPECT_TRUE(watch.expired());
}

TEST(Windows, SendFromAnotherThreadWaitsForTheOwner)
{
    RecordingWindow w(kMsg, kMsg);
    HWND hwnd = w.Handle();
    std::promise<LRESULT> result;
    std::thread sender([&] { result.set_value(SendMessageW(hwnd, kMsg, 9, 0)); });
    // The owner handles the sent message inside its message retrieval.
    auto future = result.get_future();
    // The sender is blocked until this thread answers, so waiting on the future without retrieving
    // messages would deadlock. The zero timeout only polls, and the peek runs the sent message
    // even though it has no posted one to return.
    while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(future.get(), 0);
    const auto got = w.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].threadId, GetCurrentThreadId());
    EXPECT_EQ(got[0].wParam, 9u);
}

TEST(Windows, ChildrenAreDestroyedWithTheirParent)
{
    RecordingWindow parent;
    // For a child window the menu argument carries the control id, which is why 12 comes back
    // through GWLP_ID.
    HWND child = CreateWindowExW(0, L"HvnRecordingWindow", L"", WS_CHILD, 0, 0, 1, 1, parent.Handle(),
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(12)), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent.Handle());
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 12);
    ASSERT_TRUE(DestroyWindow(parent.Handle()));
    EXPECT_FALSE(IsWindow(child));
}

TEST(Windows, WindowsOfAnEndedThreadAreGone)
{
    // Needed for its side effect: the thread below creates a window of this class by name, which
    // works only once the class has been registered.
    RecordingWindow registersTheClass;
    HWND hwnd = nullptr;
    std::thread([&] {
        // Created directly, not through the wrapper, so no destructor cleans up and only the end
        // of the thread can remove the window. The message posted to it is never retrieved.
        hwnd = CreateWindowExW(0, L"HvnRecordingWindow", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(IsWindow(hwnd));
        EXPECT_TRUE(PostMessageW(hwnd, kMsg, 0, 0));
    }).join(); // ends without destroying it
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessageW(hwnd, kMsg, 0, 0));
}

TEST(Windows, VisibleCreationSizesMovesShowsAndActivates)
{
    RecordingWindow::Options o;
    o.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    o.rect = RECT{40, 30, 440, 330};
    RecordingWindow w(o);
    const auto got = w.Take();
    std::vector<UINT> numbers;
    for (const auto& m : got)
        numbers.push_back(m.message);
    // (WM_GETMINMAXINFO comes before WM_NCCREATE, where the recorder starts.)
    ASSERT_GE(numbers.size(), 8u);
    EXPECT_EQ((std::vector<UINT>(numbers.begin(), numbers.begin() + 5)),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(numbers[5], static_cast<UINT>(WM_SHOWWINDOW));
    // Past the first six messages only presence is checked, not order, so activation and focus may
    // come in any sequence.
    auto has = [&](UINT m) { return std::find(numbers.begin(), numbers.end(), m) != numbers.end(); };
    EXPECT_TRUE(has(WM_WINDOWPOSCHANGED));
    EXPECT_TRUE(has(WM_ACTIVATE));
    EXPECT_TRUE(has(WM_SETFOCUS));
    // WM_SIZE carries the client size the frame leaves: thick frame 4, caption 20.
    EXPECT_EQ(got[3].lParam, MAKELPARAM(400 - 8, 300 - 8 - 20));
    // WM_MOVE gives the client origin, not the window corner: 40 + 4 = 44 across and 30 + 4 + 20 =
    // 54 down. Indexes 3 and 4 follow from the order checked above.
    EXPECT_EQ(got[4].lParam, MAKELPARAM(44, 54));
    EXPECT_TRUE(IsWindowVisible(w.Handle()));
    EXPECT_EQ(GetActiveWindow(), w.Handle());
    EXPECT_EQ(GetFocus(), w.Handle());
}

TEST(Windows, AWindowDestroyedInItsOwnHandlerIsNeverTouchedAgain)
{
    RecordingWindow::Options o;
    o.handler = [](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE) {
            SetTimer(hwnd, 1, 100, nullptr);
            // The window is destroyed while CreateWindowExW is still running. Although the handler
            // then returns 0, which means success, creation has to notice that the window is gone,
            // send no WM_SIZE or WM_MOVE and return null.
            DestroyWindow(hwnd);
            return 0;
        }
        return std::nullopt;
    };
    RecordingWindow w(o);
    EXPECT_EQ(w.Handle(), nullptr); // creation reports the failure
    EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    hvn::win::VirtualClockScope clock(5000);
    clock.Advance(500);
    EXPECT_EQ(hvn::win::PumpMessages(), 0); // its timer went with it
}

TEST(Windows, SiblingsDestroyedDuringTheWalkAreDestroyedOnce)
{
    RecordingWindow parent;
    RecordingWindow::Options o;
    o.style = WS_CHILD;
    o.parent = parent.Handle();
    RecordingWindow a(o), b(o), c(o);
    HWND bHandle = b.Handle(), cHandle = c.Handle();
    // The first child takes its later siblings down while the parent's walk is at it.
    a.SetHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // When the parent's walk comes back from this handler, the siblings it was about to visit
        // no longer exist. Walking on from a remembered list without checking would destroy them
        // twice, which the counts of exactly one below would show.
        if (m == WM_DESTROY) {
            DestroyWindow(bHandle);
            DestroyWindow(cHandle);
        }
        return std::nullopt;
    });
    b.Clear();
    c.Clear();
    ASSERT_TRUE(DestroyWindow(parent.Handle()));
    for (RecordingWindow* w : {&b, &c}) {
        const auto n = w->Numbers();
        EXPECT_EQ(std::count(n.begin(), n.end(), static_cast<UINT>(WM_DESTROY)), 1);
        EXPECT_EQ(std::count(n.begin(), n.end(), static_cast<UINT>(WM_NCDESTROY)), 1);
        EXPECT_FALSE(IsWindow(w->Handle()));
    }
}

TEST(Windows, ChildWindowsNeedAParentAndParentsHearOfThem)
{
    EXPECT_EQ(CreateWindowExW(0, L"Message", L"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
    // Records WM_PARENTNOTIFY alone, so the parent's own creation messages do not disturb the
    // count of two.
    RecordingWindow parent(WM_PARENTNOTIFY, WM_PARENTNOTIFY);
    HWND child = CreateWindowExW(0, L"message", L"", WS_CHILD, 0, 0, 1, 1, parent.Handle(),
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(7)), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    DestroyWindow(child);
    const auto got = parent.Take();
    ASSERT_EQ(got.size(), 2u);
    // The low word is the event and the high word the child's id, so 7 appears in both
    // notifications; lParam holds the child's handle.
    EXPECT_EQ(got[0].wParam, MAKEWPARAM(WM_CREATE, 7));
    EXPECT_EQ(got[1].wParam, MAKEWPARAM(WM_DESTROY, 7));
    EXPECT_EQ(got[0].lParam, reinterpret_cast<LPARAM>(child));
}

// Order of retrieval: sent, posted, input, paint, timer; filters still apply.
TEST(Windows, RetrievalOrderIsSentPostedInputPaintTimer)
{
    hvn::win::VirtualClockScope clock(1000);
    hvn::win::ResetInputState();
    RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.rect = RECT{0, 0, 50, 50};
    RecordingWindow w(o);
    // Paints what creation left invalid, so the WM_PAINT found later comes from the InvalidateRect
    // below.
    UpdateWindow(w.Handle());
    // The sources are set up in the reverse of the expected order: timer, paint, input, then the
    // posted message. A queue that went by arrival would return them the wrong way round.
    SetTimer(w.Handle(), 3, 10, nullptr);
    clock.Advance(20);
    InvalidateRect(w.Handle(), nullptr, FALSE);
    hvn::win::InjectMouseMove(10, 10);
    PostMessageW(w.Handle(), kMsg, 0, 0);
    w.Clear();
    // A message sent from another thread while all that waits: handled before anything is taken.
    std::atomic<bool> queued{false};
    // SendMessageW does not return until it is answered, so the flag can only be set before it. It
    // tells that the send is about to happen, not that it has arrived, which is why the loop below
    // keeps looking.
    std::thread sender([&] {
        queued = true;
        SendMessageW(w.Handle(), kMsg + 1, 0, 0);
    });
    while (!queued)
        std::this_thread::yield();
    MSG msg;
    std::vector<UINT> order;
    // Until the sender's message is in, the first look may find it missing; it is taken
    // ahead of the posted one in any case.
    while (w.Numbers().empty() || w.Numbers().front() != kMsg + 1) {
        // PM_NOREMOVE lets the sent message run while the posted one stays in the queue for the
        // order check.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
        std::this_thread::yield();
    }
    sender.join();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        // Dispatching is part of the check: WM_PAINT is reported for as long as the window has an
        // invalid region, so without handling it the loop would never get to the timer.
        DispatchMessageW(&msg);
        if (msg.message == WM_TIMER)
            break;
    }
    EXPECT_EQ(order, (std::vector<UINT>{kMsg, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
    // A filter that takes only the timer leaves the rest waiting.
    PostMessageW(w.Handle(), kMsg, 0, 0);
    // Another 20 ms makes the 10 ms timer due again. The filtered peek finds it although a posted
    // message is waiting, and that message is still there for the next peek.
    clock.Advance(20);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kMsg);
}

TEST(Windows, FindWindowMatchesClassWithoutCaseAndTitleWithCase)
{
    HWND hwnd = CreateWindowExW(0, L"Message", L"Calculator!", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(FindWindowW(L"MESSAGE", L"Calculator!"), hwnd);
    // A null class matches any class, so the lower-case c in the title is the only reason this
    // search fails.
    EXPECT_EQ(FindWindowW(nullptr, L"calculator!"), nullptr);
    EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);
    wchar_t name[16];
    // The name comes back as registered, "Message", not in the spelling used for the search, and
    // the length 7 leaves out the null.
    EXPECT_EQ(GetClassNameW(hwnd, name, 16), 7);
    EXPECT_STREQ(name, L"Message");
    DestroyWindow(hwnd);
    EXPECT_EQ(FindWindowW(nullptr, L"Calculator!"), nullptr);
}

TEST(Windows, RegisteredMessagesAndAtomsIgnoreCase)
{
    const UINT a = RegisterWindowMessageW(L"Corvan.Test.Message");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(L"CORVAN.TEST.MESSAGE"), a);
    EXPECT_NE(RegisterWindowMessageW(L"Corvan.Test.Other"), a);
    const ATOM atom = GlobalAddAtomW(L"DevHotKey0");
    EXPECT_GE(atom, 0xC000);
    EXPECT_EQ(GlobalFindAtomW(L"devhotkey0"), atom);
    wchar_t name[32];
    EXPECT_EQ(GlobalGetAtomNameW(atom, name, 32), 10u);
    EXPECT_STREQ(name, L"DevHotKey0");
    // GlobalDeleteAtom returns 0 on success. The name was added once, so one deletion removes it,
    // and the lookup that follows returns 0 for not found.
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalFindAtomW(L"DevHotKey0"), 0);
    // A name of the form "#" plus digits stands for the number itself and is not stored as a
    // string. 49152 is 0xC000, the first value used for string atoms, so it is refused.
    EXPECT_EQ(GlobalAddAtomW(L"#123"), 123);
    EXPECT_EQ(GlobalAddAtomW(L"#49152"), 0); // integer atoms stop below 0xC000
}

TEST(Windows, ClassesByAtomExtraBytesAndStyleChanges)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.cbWndExtra = 16;
    wc.lpszClassName = L"WindowTestExtra";
    const ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0);
    RecordingWindow parent;
    HWND hwnd = CreateWindowExW(0, MAKEINTATOM(atom), L"", WS_CHILD, 0, 0, 5, 5, parent.Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The 16 extra bytes hold two 8-byte values, at offsets 0 and 8. The call returns the previous
    // value, 0, because extra bytes start out zeroed; offset 16 would need bytes 16 to 23 and
    // fails.
    EXPECT_EQ(SetWindowLongPtrW(hwnd, 8, 77), 0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 8), 77);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 16), 0); // past the extra bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(UnregisterClassW(MAKEINTATOM(atom), nullptr)); // a window still uses it
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(MAKEINTATOM(atom), nullptr));

    // Removes the creation messages, so the comparison shows that a style change sends just the
    // pair, without resizing or moving the window.
    parent.Clear();
    SetWindowLongW(parent.Handle(), GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
    EXPECT_EQ(parent.Numbers(), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(parent.Handle(), GWL_STYLE)), static_cast<DWORD>(WS_POPUP | WS_BORDER));
}

} // namespace
