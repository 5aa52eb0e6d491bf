// Long calls on a worker while the interface thread keeps dispatching its messages.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "machines/buildprep/printqueue/WorkerThread.h"
#include "model/operations/CorvanException.h"
#include "platform/mfc/AfxOle.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Window.h"

namespace {

using printqueue::RunInWorkerThread;

TEST(WorkerThread, FailuresReachTheCallerUnchanged)
{
    try {
        RunInWorkerThread(nullptr, [] { throw std::runtime_error("Processing was aborted."); });
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Processing was aborted.");
    }
    try {
        RunInWorkerThread(nullptr, [] { throw _com_error(E_FAIL, L"busy", L"server"); });
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(e.Description(), L"busy");
    }
    EXPECT_THROW(RunInWorkerThread(nullptr, {}), std::bad_function_call);
    bool ran = false;
    RunInWorkerThread(nullptr, [&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

// The window a test posts to while the work runs: each message it gets starts its action.
LRESULT PostedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WorkerThread, MessagesAreDispatchedDuringTheCallAndCallsNest)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PostedProc;
    wc.lpszClassName = L"WorkerThreadTestWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    std::vector<std::string> order;
    std::atomic<bool> innerDone{false};
    std::function<void()> inner = [&] {
        // A command started from the pump: its own call, ended first.
        RunInWorkerThread(nullptr, [&] { order.push_back("inner work"); });
        order.push_back("inner returned");
        innerDone = true;
    };
    RunInWorkerThread(nullptr, [&] {
        PostMessageW(window, WM_APP, 0, reinterpret_cast<LPARAM>(&inner));
        // The outer work only ends once the posted message was dispatched.
        while (!innerDone)
            std::this_thread::yield();
        order.push_back("outer work");
    });
    order.push_back("outer returned");
    EXPECT_EQ(order, (std::vector<std::string>{"inner work", "inner returned", "outer work", "outer returned"}));
    DestroyWindow(window);
}

} // namespace
