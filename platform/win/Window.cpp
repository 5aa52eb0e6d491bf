/*
 * Implements windows, window classes and per-thread message queues without a screen behind them.
 * Each window belongs to the thread that created it; a message sent from that thread calls the
 * procedure directly, while other threads queue the message and wait. Posted messages are taken by
 * PeekMessageW or GetMessageW and reach the procedure through DispatchMessageW. One mutex guards
 * the tables of windows, classes and queues, and each queue has its own. The two kinds are not
 * held together, and no lock is held while a window procedure runs, so procedures may call back
 * into these functions.
 */
#include "platform/win/Window.h"

#include <algorithm>
#include <condition_variable>
#include <cwctype>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/Errors.h"
#include "platform/win/Threads.h"

namespace {

struct ThreadQueue;

// A message sent from another thread, waiting for the owner thread to handle it.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false; // guarded by the sender's queue mutex
    std::shared_ptr<ThreadQueue> sender;
};

// The payload owns whatever the message's lParam points to, and travels with the message so that
// the memory is still there when it is handled.
struct PostedMessage {
    MSG msg;
    std::shared_ptr<const void> payload;
};

// One thread's mailbox. The mutex guards the posted and sent lists, the quit fields and closed,
// and also the result of messages this thread has sent to others. Every change another thread
// makes for this one to see is announced through wake.
struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<PostedMessage> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    bool closed = false;
    // Payloads of messages taken but not yet dispatched (nested loops take several);
    // this thread alone touches them.
    std::deque<std::pair<MSG, std::shared_ptr<const void>>> taken;
};

struct WindowClass {
    std::wstring name;
    WNDCLASSW info;
    ATOM atom;
};

// Held by shared pointer, so a window removed from the table stays valid for code that is still
// using it. The parent and children are kept as handles and looked up again when needed, since
// they may be gone by then.
struct Window {
    HWND handle;
    DWORD threadId;
    WNDPROC proc;
    HWND parent;
    std::wstring className;
    std::wstring text;
    DWORD style;
    DWORD exStyle;
    LONG_PTR id;
    LONG_PTR userData = 0;
    // Set before WM_DESTROY goes out, so a procedure that calls DestroyWindow again does not start
    // a second teardown.
    bool destroying = false;
    std::vector<HWND> children;
};

struct WindowSystem {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::vector<WindowClass> classes;
    // Only ever goes up, in steps of 4, so a handle of a destroyed window is not given to a new
    // one.
    uintptr_t nextHandle = 0x10000;
    // Atoms run from 0xC000 to 0xFFFE and are not reused after a class is unregistered.
    ATOM nextAtom = 0xC000;
};

// Never destroyed: threads may still end (and tidy their queues) during process exit.
WindowSystem& System()
{
    static WindowSystem* system = new WindowSystem;
    return *system;
}

// Compares without regard to case. The test for the null in b stops the loop before it reads past
// a shorter name, and the last line rejects a longer one: "edit" does not match "Editor".
bool SameName(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return b[i] == 0;
}

// The caller must hold sys.mutex. The shared pointer it returns stays good after the lock is
// released, though the window may by then have left the table.
std::shared_ptr<Window> FindWindowLocked(WindowSystem& sys, HWND hwnd)
{
    auto it = sys.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == sys.windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> FindWindow(HWND hwnd)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    return FindWindowLocked(sys, hwnd);
}

void CloseQueue(const std::shared_ptr<ThreadQueue>& queue);

// Ties the calling thread's queue to the thread's life.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (queue)
            CloseQueue(queue);
    }
};

// Its destructor runs when the thread ends and closes the queue.
thread_local QueueHolder t_queue;

// Creates and registers the calling thread's queue on first use; until then other threads cannot
// post or send to it. It locks the system mutex, so it must not be called with that mutex held.
ThreadQueue& OwnQueue()
{
    if (!t_queue.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        queue->threadId = GetCurrentThreadId();
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        sys.queues[queue->threadId] = queue;
        t_queue.queue = queue;
    }
    return *t_queue.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThreadLocked(WindowSystem& sys, DWORD threadId)
{
    auto it = sys.queues.find(threadId);
    return it == sys.queues.end() ? nullptr : it->second;
}

void Complete(SentMessage& sent, LRESULT result)
{
    // The sender tests done under this same mutex, so setting it and notifying here cannot slip
    // between its test and its wait.
    std::lock_guard<std::mutex> lock(sent.sender->mutex);
    sent.result = result;
    sent.done = true;
    sent.sender->wake.notify_all();
}

// A thread that ends takes its windows and its queue with it; senders waiting for it get 0.
void CloseQueue(const std::shared_ptr<ThreadQueue>& queue)
{
    WindowSystem& sys = System();
    std::deque<std::shared_ptr<SentMessage>> waiting;
    {
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto it = sys.queues.find(queue->threadId);
        // Thread ids can be reused by the system, so the entry is removed only if it is still this
        // queue.
        if (it != sys.queues.end() && it->second == queue)
            sys.queues.erase(it);
        // These windows just vanish from the table; their procedures get neither WM_DESTROY nor
        // WM_NCDESTROY.
        for (auto w = sys.windows.begin(); w != sys.windows.end();) {
            if (w->second->threadId == queue->threadId)
                w = sys.windows.erase(w);
            else
                ++w;
        }
    }
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        // Setting closed and emptying sent under one lock leaves no gap: a later sender sees
        // closed and gives up instead of waiting for an answer that would never come.
        queue->closed = true;
        waiting.swap(queue->sent);
        queue->posted.clear();
    }
    // Done after the queue's lock is released, because Complete locks the sender's queue.
    for (auto& sent : waiting)
        Complete(*sent, 0);
    queue->taken.clear();
}

// Looks the window up again, since it may have been destroyed between the sending of a message and
// its handling; the result is then 0.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto window = FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return window->proc(hwnd, message, wParam, lParam);
}

// Handles the messages other threads have sent to this one.
void HandleSent(ThreadQueue& queue)
{
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.sent.empty())
                return;
            sent = queue.sent.front();
            queue.sent.pop_front();
        }
        // Runs unlocked, as the procedure may send or post messages itself and so need this
        // queue's mutex.
        Complete(*sent, CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam));
    }
}

// A null filter accepts everything, and the handle value -1 accepts only messages posted without a
// window. The range 0 to 0 means no limit on the message number.
bool Matches(const MSG& msg, HWND filter, UINT first, UINT last)
{
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        if (msg.hwnd != nullptr)
            return false;
    } else if (filter != nullptr && msg.hwnd != filter) {
        return false;
    }
    if (first == 0 && last == 0)
        return true;
    return msg.message >= first && msg.message <= last;
}

// Wakes the owner after queueing. A closed queue refuses the message, and the payload is then
// released on return.
BOOL Post(const std::shared_ptr<ThreadQueue>& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
          std::shared_ptr<const void> payload)
{
    PostedMessage posted{MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{0, 0}}, std::move(payload)};
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (queue->closed) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    queue->posted.push_back(std::move(posted));
    queue->wake.notify_all();
    return TRUE;
}

BOOL PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<const void> payload)
{
    if (hwnd == nullptr) {
        // Called for its effect: it makes sure t_queue.queue is set before the next line uses it.
        // A null window means the calling thread's own queue.
        OwnQueue();
        return Post(t_queue.queue, nullptr, message, wParam, lParam, std::move(payload));
    }
    std::shared_ptr<ThreadQueue> queue;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto window = FindWindowLocked(sys, hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue = QueueOfThreadLocked(sys, window->threadId);
    }
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return Post(queue, hwnd, message, wParam, lParam, std::move(payload));
}

// Messages taken and never dispatched keep their payload only this long.
constexpr size_t kMaxTakenPayloads = 256;

bool SameMessage(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// Takes the first matching posted message, or WM_QUIT when none is left and quit was asked.
bool TakePosted(ThreadQueue& queue, MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    // Declared before the lock so that it is destroyed after it: an evicted payload's destructor
    // then runs with the mutex free.
    std::shared_ptr<const void> released;
    std::lock_guard<std::mutex> lock(queue.mutex);
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(it->msg, filter, first, last))
            continue;
        *msg = it->msg;
        if (remove) {
            // The payload moves to the taken list so that lParam stays valid until the message has
            // been dispatched. When only peeking, it stays with the queued message.
            if (it->payload) {
                // With 256 payloads held, taking another gives up the oldest, whose message must
                // not be dispatched after that.
                if (queue.taken.size() >= kMaxTakenPayloads) {
                    released = std::move(queue.taken.front().second);
                    queue.taken.pop_front();
                }
                queue.taken.emplace_back(it->msg, std::move(it->payload));
            }
            queue.posted.erase(it);
        }
        return true;
    }
    // Quit is a flag and not a queued message, so it shows up only once no posted message matches,
    // and only if the range admits WM_QUIT. Peeking without removal leaves it set.
    if (queue.quit && (first == 0 && last == 0 ? true : (WM_QUIT >= first && WM_QUIT <= last))) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), POINT{0, 0}};
        if (remove)
            queue.quit = false;
        return true;
    }
    return false;
}

// After its procedure has returned, a dispatched message's payload is released.
void ReleaseTaken(const MSG& msg)
{
    if (!t_queue.queue)
        return;
    auto& taken = t_queue.queue->taken;
    // Searches from the newest, because a nested loop dispatches its messages before the outer
    // ones finish.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        if (SameMessage(it->first, msg)) {
            std::shared_ptr<const void> released = std::move(it->second);
            // A reverse iterator's base is one element further on, so the next one's base is the
            // entry itself. The payload was moved out first and is freed after the erase.
            taken.erase(std::next(it).base());
            return;
        }
    }
}

// Sends WM_DESTROY to the window, tears down its children, then sends WM_NCDESTROY and only then
// removes it, so the handle works throughout both messages. The caller must have set destroying
// and must be on the window's thread.
void DestroyTree(const std::shared_ptr<Window>& window)
{
    window->proc(window->handle, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        // Copied because each child removes itself from this list as it goes.
        children = window->children;
    }
    for (HWND child : children) {
        auto c = FindWindow(child);
        // Children of another thread are left alone, since their procedures belong to that thread.
        if (c && !c->destroying && c->threadId == window->threadId) {
            c->destroying = true;
            DestroyTree(c);
        }
    }
    window->proc(window->handle, WM_NCDESTROY, 0, 0);
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    sys.windows.erase(reinterpret_cast<uintptr_t>(window->handle));
    // A window without a parent finds nothing here, as handles start at 0x10000 and none is null.
    if (auto parent = FindWindowLocked(sys, window->parent)) {
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), window->handle), list.end());
    }
}

} // namespace

extern "C" {

// Stores a copy of the class and returns its atom, or 0 on failure. Names are unique without
// regard to case.
ATOM RegisterClassW(const WNDCLASSW* wndClass)
{
    if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc || wndClass->lpszClassName[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    for (const auto& c : sys.classes) {
        if (SameName(c.name, wndClass->lpszClassName)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    if (sys.nextAtom == 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    WindowClass c{wndClass->lpszClassName, *wndClass, sys.nextAtom++};
    c.info.lpszClassName = nullptr; // the caller's text need not outlive the call
    c.info.lpszMenuName = nullptr;
    sys.classes.push_back(std::move(c));
    return sys.classes.back().atom;
}

// Windows of the class live on, because each copied the procedure and class name when it was
// created.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    for (auto it = sys.classes.begin(); it != sys.classes.end(); ++it) {
        if (SameName(it->name, className)) {
            sys.classes.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

// Enters the window in the table and then lets its procedure accept or refuse it through
// WM_NCCREATE and WM_CREATE. Both arrive on the calling thread before this returns, so the
// procedure sees the handle earlier than the caller does.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (!className) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Must come before the lock below, which OwnQueue takes as well. It also gives other threads a
    // queue through which to reach the new window.
    OwnQueue();
    auto window = std::make_shared<Window>();
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        const WindowClass* found = nullptr;
        for (const auto& c : sys.classes) {
            if (SameName(c.name, className)) {
                found = &c;
                break;
            }
        }
        if (!found) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // A message-only window is kept as an ordinary one without a parent.
        if (parent == HWND_MESSAGE)
            parent = nullptr;
        std::shared_ptr<Window> parentWindow;
        if (parent) {
            parentWindow = FindWindowLocked(sys, parent);
            if (!parentWindow) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        window->handle = reinterpret_cast<HWND>(sys.nextHandle);
        sys.nextHandle += 4;
        window->threadId = GetCurrentThreadId();
        window->proc = found->info.lpfnWndProc;
        window->parent = parent;
        window->className = found->name;
        window->text = windowName ? windowName : L"";
        window->style = style;
        window->exStyle = exStyle;
        // For a child window the menu argument carries its identifier, readable later through
        // GWLP_ID.
        window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
        sys.windows[reinterpret_cast<uintptr_t>(window->handle)] = window;
        if (parentWindow)
            parentWindow->children.push_back(window->handle);
    }
    CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    HWND hwnd = window->handle;
    // WM_CREATE is sent only if WM_NCCREATE returned nonzero; it refuses with -1, not 0.
    if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // The procedure may already have destroyed the window while handling either message.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

// Only the owning thread may destroy a window. A call made while the teardown is already running
// succeeds without doing anything.
BOOL DestroyWindow(HWND hwnd)
{
    auto window = FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (window->destroying)
        return TRUE;
    window->destroying = true;
    DestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return FindWindow(hwnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd)
{
    auto window = FindWindow(hwnd);
    return window ? window->parent : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    auto window = FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId)
        *processId = GetCurrentProcessId();
    return window->threadId;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto window = FindWindowLocked(sys, hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_USERDATA: return window->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_ID: return window->id;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

// Returns the previous value, so 0 can mean either a failure or an old value of 0. A replaced
// procedure takes effect with the next message, and the returned one can be passed to
// CallWindowProcW to chain to it.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto window = FindWindowLocked(sys, hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_USERDATA: old = window->userData; window->userData = value; break;
    case GWLP_ID: old = window->id; window->id = value; break;
    case GWLP_WNDPROC:
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    return old;
}

// Goes through WM_SETTEXT, so the window's procedure can see or change the text. As the send waits
// for its answer, the caller's text need only last for this call.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int bufferChars)
{
    if (!buffer || bufferChars <= 0)
        return 0;
    // Leaves an empty string if the procedure never fills the buffer.
    buffer[0] = 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(bufferChars),
                                         reinterpret_cast<LPARAM>(buffer)));
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // CreateWindowExW takes 0 as a refusal, so a procedure that passes this message on must
        // get a nonzero answer.
        return TRUE;
    case WM_SETTEXT: {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto window = FindWindowLocked(sys, hwnd);
        if (!window)
            return FALSE;
        auto text = reinterpret_cast<const wchar_t*>(lParam);
        window->text = text ? text : L"";
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // Copied under the lock so that the caller's buffer is written after it is released.
        std::wstring text;
        {
            WindowSystem& sys = System();
            std::lock_guard<std::mutex> lock(sys.mutex);
            auto window = FindWindowLocked(sys, hwnd);
            if (!window)
                return 0;
            text = window->text;
        }
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        auto buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // wParam counts the null: with "hello" and a size of 4, "hel" is copied and 3 returned.
        size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::copy_n(text.data(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// On the owner's thread this is a plain call that skips the queue. From another thread it blocks
// until the owner handles its sent messages, which happens when it peeks, gets, or itself waits in
// a send. It returns 0 if the owner's queue is gone or closes first.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto window = FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->threadId == GetCurrentThreadId())
        return window->proc(hwnd, message, wParam, lParam);

    ThreadQueue& own = OwnQueue();
    std::shared_ptr<ThreadQueue> target;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        target = QueueOfThreadLocked(sys, window->threadId);
    }
    if (!target)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    // Keeps this queue alive for Complete, which writes the result under its mutex.
    sent->sender = t_queue.queue;
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (target->closed)
            return 0;
        target->sent.push_back(sent);
        target->wake.notify_all();
    }
    // While waiting, messages sent to this thread are handled, as the owner may be sending to us.
    for (;;) {
        HandleSent(own);
        std::unique_lock<std::mutex> lock(own.mutex);
        // Wakes for the answer or for new incoming messages; without the second, two threads
        // sending to each other would wait for ever.
        own.wake.wait(lock, [&] { return sent->done || !own.sent.empty(); });
        if (sent->done)
            return sent->result;
    }
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostToWindow(hwnd, message, wParam, lParam, nullptr);
}

// Fails for a thread that has no queue yet; a thread gets one when it first creates a window or
// asks for messages, among other calls.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> queue;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        queue = QueueOfThreadLocked(sys, threadId);
    }
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return Post(queue, nullptr, message, wParam, lParam, nullptr);
}

// Only sets the flag, so messages already posted are still delivered before WM_QUIT.
void PostQuitMessage(int exitCode)
{
    ThreadQueue& queue = OwnQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.quit = true;
    queue.quitCode = exitCode;
    queue.wake.notify_all();
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadQueue& queue = OwnQueue();
    // Messages sent by other threads are handled on every peek, whatever the filter and even if
    // nothing is returned.
    HandleSent(queue);
    return TakePosted(queue, msg, hwnd, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Returns 0 for WM_QUIT and -1 for a bad argument, so a loop that tests merely for nonzero would
// go on after an error.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    ThreadQueue& queue = OwnQueue();
    for (;;) {
        HandleSent(queue);
        if (TakePosted(queue, msg, hwnd, first, last, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // The lists are checked again under the lock that wait releases, so a message that arrived
        // after TakePosted is not slept through. After any wake the loop starts over, handling
        // sent messages first.
        std::unique_lock<std::mutex> lock(queue.mutex);
        // Anything that arrives while unlocked above has notified; wait only when nothing is there.
        bool any = !queue.sent.empty() || queue.quit;
        for (const auto& p : queue.posted) {
            if (Matches(p.msg, hwnd, first, last)) {
                any = true;
                break;
            }
        }
        if (!any)
            queue.wake.wait(lock);
    }
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    auto window = FindWindow(msg->hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    // The procedure may run a loop of its own that reuses the caller's MSG, and ReleaseTaken needs
    // the original values to find the payload.
    const MSG copy = *msg;
    LRESULT result = window->proc(copy.hwnd, copy.message, copy.wParam, copy.lParam);
    ReleaseTaken(copy);
    return result;
}

} // extern "C"

namespace hvn::win {

// The payload is released after the message's dispatch, when newer ones push it out of the taken
// list, or when the thread ends.
BOOL PostMessageWithPayload(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                            std::shared_ptr<const void> payload)
{
    return PostToWindow(hwnd, message, wParam, lParam, std::move(payload));
}

BOOL PostMessageWithText(HWND hwnd, UINT message, WPARAM wParam, const std::wstring& text)
{
    auto copy = std::make_shared<const std::wstring>(text);
    // Points into the shared copy; moving the shared pointer below does not move the text, so the
    // address stays right.
    LPARAM lParam = reinterpret_cast<LPARAM>(copy->c_str());
    return PostToWindow(hwnd, message, wParam, lParam, std::move(copy));
}

// Dispatches what is waiting, without blocking, and returns how many messages that was, not
// counting WM_QUIT.
int PumpMessages()
{
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Peeking removed the quit request, so it is set again for the outer loop, which would
            // otherwise never learn that it should end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

} // namespace hvn::win
