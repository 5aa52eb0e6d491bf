#include "platform/win/Window.h"

#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Errors.h"
#include "platform/win/RecordingWindow.h"
#include "platform/win/Threads.h"

using hvn::win::RecordedMessage;
using hvn::win::RecordingWindow;

namespace {

constexpr UINT kMsg = WM_USER + 5;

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
    HWND hwnd;
    {
        RecordingWindow w;
        hwnd = w.Handle();
        ASSERT_TRUE(IsWindow(hwnd));
        EXPECT_EQ(Numbers(w.Take()), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
        DWORD pid = 0;
        EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
        EXPECT_EQ(pid, GetCurrentProcessId());
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), 0u);
    EXPECT_EQ(SendMessageW(hwnd, kMsg, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageW(hwnd, kMsg, 0, 0));
}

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
    EXPECT_EQ(GetWindowTextW(hwnd, text, 4), 3);
    EXPECT_STREQ(text, L"a m");

    int refuse = 1;
    EXPECT_EQ(CreateWindowExW(0, L"WindowTestAnswer", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, &refuse), nullptr);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(UnregisterClassW(L"WindowTestAnswer", nullptr));
    EXPECT_FALSE(UnregisterClassW(L"WindowTestAnswer", nullptr));
}

TEST(Windows, PostedMessagesWaitForTheQueue)
{
    RecordingWindow w(WM_USER, WM_USER + 100);
    EXPECT_TRUE(PostMessageW(w.Handle(), kMsg, 1, 2));
    EXPECT_TRUE(PostMessageW(w.Handle(), kMsg + 1, 3, 4));
    EXPECT_TRUE(w.Messages().empty());

    MSG msg;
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
        text.assign(100, L'x');
    }).join();
    hvn::win::PumpMessages();
    const auto got = w.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, L"from the worker");

    auto payload = std::make_shared<int>(5);
    std::weak_ptr<int> watch = payload;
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
    RecordingWindow registersTheClass;
    HWND hwnd = nullptr;
    std::thread([&] {
        hwnd = CreateWindowExW(0, L"HvnRecordingWindow", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(IsWindow(hwnd));
        EXPECT_TRUE(PostMessageW(hwnd, kMsg, 0, 0));
    }).join(); // ends without destroying it
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessageW(hwnd, kMsg, 0, 0));
}

} // namespace
