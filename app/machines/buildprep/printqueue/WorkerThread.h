#pragma once
// A blocking call that keeps the program alive: the work runs on a new thread while the
// calling (interface) thread goes on dispatching every message that arrives; the call
// returns when the work has ended, or rethrows on the caller the very exception it threw.
// Calls started from inside the pump nest, the inner one returning first.
#include <functional>

class CWinThread;

namespace printqueue {

// `app` gets each message first (PreTranslateMessage), as the main loop gives it; it may be
// null. A WM_QUIT that arrives meanwhile is posted again once the work has ended.
void RunInWorkerThread(CWinThread* app, std::function<void()> work);

// A single-threaded apartment of the worker's own for the scope, so that it may make and
// call the server's objects (none when it cannot join one).
class WorkerApartment {
public:
    WorkerApartment();
    ~WorkerApartment();
    WorkerApartment(const WorkerApartment&) = delete;
    WorkerApartment& operator=(const WorkerApartment&) = delete;

private:
    bool m_joined;
};

} // namespace printqueue
