#include "machines/buildprep/printqueue/WorkerThread.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "model/operations/CorvanException.h"
#include "platform/com/ComServer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Window.h"

namespace printqueue {

namespace {

struct WorkerCall {
    std::function<void()> work;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    DWORD caller = 0;
};

void WorkerEntry(WorkerCall& call)
{
    try {
        if (!call.work)
            throw std::bad_function_call();
        call.work();
    } catch (...) {
        call.failure = std::current_exception();
    }
    call.done = true;
    // Wakes the caller's wait; the message itself does nothing.
    ::PostThreadMessageW(call.caller, WM_NULL, 0, 0);
}

} // namespace

void RunInWorkerThread(CWinThread* app, std::function<void()> work)
{
    auto call = std::make_shared<WorkerCall>();
    call->work = std::move(work);
    call->caller = ::GetCurrentThreadId();
    // The caller's queue exists before the worker can post its wake-up there.
    MSG first;
    ::PeekMessageW(&first, nullptr, 0, 0, PM_NOREMOVE);
    std::thread worker;
    try {
        worker = std::thread([call] { WorkerEntry(*call); });
    } catch (const std::system_error& e) {
        throw CorvanException(std::strerror(e.code().value()));
    }
    bool quit = false;
    int exitCode = 0;
    while (!call->done) {
        MSG msg;
        bool pumped = false;
        while (!call->done && !quit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            pumped = true;
            if (msg.message == WM_QUIT) {
                // The program is asked to end: keep the request for the main loop.
                quit = true;
                exitCode = int(msg.wParam);
                break;
            }
            if (!app || !app->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (call->done)
            break;
        if (quit) {
            // Nothing more is dispatched; the worker's end is all that is waited for.
            worker.join();
            break;
        }
        if (!pumped)
            ::WaitMessage();
    }
    if (worker.joinable())
        worker.join();
    if (quit)
        ::PostQuitMessage(exitCode);
    if (call->failure)
        std::rethrow_exception(call->failure);
}

WorkerApartment::WorkerApartment() : m_joined(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

WorkerApartment::~WorkerApartment()
{
    if (m_joined)
        CoUninitialize();
}

} // namespace printqueue
