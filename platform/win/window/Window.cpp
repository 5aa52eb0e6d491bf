/*
 * Runs the window system in process: classes, the window tree, message queues, timers and default
 * message handling. One WindowSystem behind `sys.mutex` holds what threads share; each thread's
 * queue has its own mutex, taken after the system's when both are held. Posted messages, input,
 * paints and timers reach a program through TakeMessage and go on to their window through
 * DispatchMessageW. Sent messages run directly on the owner's thread or travel as a SentMessage
 * that HandleSent answers. Functions ending in Locked expect the system's lock, and window
 * procedures are called without it, since they call back in here.
 */
#include "platform/win/window/Window.h"
#include "platform/win/window/Placement.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwctype>
#include <optional>
#include <set>

#include "platform/win/system/Clock.h"
#include "platform/win/Errors.h"
#include "platform/win/window/IdleActivity.h"
#include "platform/win/window/QueueStatus.h"
#include "platform/win/window/Input.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/WindowSystem.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace hvn::win::detail {
// Defaults of the procedure that live with their subject (WindowPos.cpp, Input.cpp).
LRESULT DefNcCalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT DefNcHitTest(HWND hwnd, LPARAM lParam);
void DefPosChanging(HWND hwnd, WINDOWPOS* pos);
void DefPosChanged(HWND hwnd, const WINDOWPOS* pos);
LRESULT DefSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT DefMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam);
void DefActivate(HWND hwnd, WPARAM wParam);
void DefSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
RECT InitialRect(DWORD style, int x, int y, int width, int height);
void ApplyMinMax(HWND hwnd, RECT& rect);
POINT CursorPos();
bool CharacterOf(const MSG& msg, wchar_t& character);
// Whether Alt went up with nothing pressed while it was down (the question clears it).
bool TakeAltAlone();
// Windows whose paint the innermost PumpMessages of this thread holds back until it ends.
thread_local const std::set<HWND>* t_paintsHeldBack = nullptr;
} // namespace hvn::win::detail

using namespace hvn::win::detail;
using hvn::win::DeferredBatch;

namespace {

// As a filter, -1 selects the messages of the thread itself, those without a window.
const HWND kThreadMessages = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
// IsWindow accepts the desktop handle, and the calls that take a parent treat it like no parent,
// so windows placed on it are top-level ones.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFF0));
// Messages taken and never dispatched keep their payload only this long.
constexpr size_t kMaxTakenPayloads = 256;
// LogBatchLocked drops the oldest entry once this many are kept.
constexpr size_t kMaxBatches = 64;

// Compares without regard to letter case and wants both names to end together: "Edit" matches
// "EDIT" but neither "Edi" nor "Edits".
bool SameName(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return b[i] == 0;
}

// The result points into `sys.classes`, which a registration may reallocate and an unregistration
// shifts, so it holds only as long as the lock does.
WindowClass* FindClassLocked(WindowSystem& sys, LPCWSTR name)
{
    if (!name)
        return nullptr;
    // A value with nothing above its low 16 bits is an atom and no pointer; reading it as text
    // would fault.
    const bool byAtom = (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
    for (auto& c : sys.classes) {
        if (byAtom ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : SameName(c.name, name))
            return &c;
    }
    return nullptr;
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

thread_local QueueHolder t_queue;
// Consumed by the next CreateWindowExW on this thread that gets as far as registering its window.
thread_local hvn::win::CreationHook t_creationHook;

// Gives a waiting sender its result. `done` is written under the sender's mutex because
// SendMessageW tests it under that mutex before it sleeps; without the lock the wake-up could fall
// between test and sleep and be lost. Notifications and queued calls have nobody waiting.
void Complete(SentMessage& sent, LRESULT result)
{
    if (sent.notify || !sent.sender)
        return;
    std::lock_guard<std::mutex> lock(sent.sender->mutex);
    sent.result = result;
    sent.done = true;
    sent.sender->wake.notify_all();
}

void EraseFrom(std::vector<HWND>& list, HWND hwnd)
{
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// A thread that ends takes its windows, timers and queue with it; senders waiting for it get 0.
void CloseQueue(const std::shared_ptr<ThreadQueue>& queue)
{
    WindowSystem& sys = System();
    std::deque<std::shared_ptr<SentMessage>> waiting;
    std::vector<std::shared_ptr<Window>> gone; // freed outside the lock
    {
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto it = sys.queues.find(queue->threadId);
        // The operating system may reuse thread ids, so the entry goes only if it is still this
        // very queue and not a newer thread's.
        if (it != sys.queues.end() && it->second == queue)
            sys.queues.erase(it);
        for (auto w = sys.windows.begin(); w != sys.windows.end();) {
            if (w->second->threadId == queue->threadId) {
                // No procedure is called for these windows. Code that still holds one by pointer
                // learns from `destroyed` that its handle no longer leads anywhere.
                w->second->destroyed = true;
                gone.push_back(w->second);
                w = sys.windows.erase(w);
            } else {
                ++w;
            }
        }
        // A second pass, once all of the thread's windows have left the map: FindLocked then finds
        // only parents that belong to other threads, and those must drop the dead child from their
        // lists.
        for (auto& w : gone) {
            EraseFrom(sys.topLevel, w->handle);
            sys.dirty.erase(reinterpret_cast<uintptr_t>(w->handle));
            if (auto parent = FindLocked(sys, w->parent))
                EraseFrom(parent->children, w->handle);
            if (sys.foreground == w->handle)
                sys.foreground = nullptr;
            if (sys.capture == w->handle)
                sys.capture = nullptr;
            if (sys.tracking.hwnd == w->handle)
                sys.tracking = Tracking{};
        }
        sys.timers.erase(std::remove_if(sys.timers.begin(), sys.timers.end(),
                                        [&](const Timer& t) { return t.threadId == queue->threadId; }),
                         sys.timers.end());
        sys.hotKeys.erase(std::remove_if(sys.hotKeys.begin(), sys.hotKeys.end(),
                                         [&](const HotKey& h) { return h.threadId == queue->threadId; }),
                          sys.hotKeys.end());
    }
    // The display and the surfaces are told after the system's lock is released; `gone` keeps the
    // windows alive until then.
    for (auto& w : gone) {
        if (DisplayBackend* display = Backend(); display && IsTopLevel(*w) && !w->messageOnly)
            display->Destroyed(w->handle);
        DropSurface(w->handle);
    }
    {
        // Post and QueueSent test `closed` under this same mutex. A sent message is therefore
        // either in `waiting` and completed below, or refused; were the flag set outside the lock,
        // one could slip in between and its sender would wait for ever.
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->closed = true;
        waiting.swap(queue->sent);
        queue->posted.clear();
        queue->input.clear();
        queue->cooked.clear();
    }
    for (auto& sent : waiting)
        Complete(*sent, 0);
    queue->taken.clear();
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared pointer keeps the window object alive while its procedure runs, even when the
    // procedure destroys the window. A handle that no longer exists gives 0 and sets the last
    // error.
    auto window = FindOrFail(hwnd);
    if (!window)
        return 0;
    return window->proc(hwnd, message, wParam, lParam);
}

// Handles the messages and calls other threads have sent to this one.
void HandleSent(ThreadQueue& queue)
{
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.sent.empty())
                return;
            // Taken off the queue before it is handled, and handled without the lock: the
            // procedure may send or pump messages itself, which comes back into this function and
            // goes on with the next entry.
            sent = queue.sent.front();
            queue.sent.pop_front();
        }
        // A SentMessage carries either a function or a window message; a function has no result,
        // so 0 completes it.
        if (sent->call) {
            sent->call();
            Complete(*sent, 0);
            continue;
        }
        // A counter and not a flag, because a procedure that pumps can be handed another sent
        // message before it returns. InSendMessage reads it.
        ++queue.inSend;
        const LRESULT result = CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        --queue.inSend;
        Complete(*sent, result);
    }
}

// The queue of a thread, looked up under the system's lock.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    return QueueOfThreadLocked(sys, threadId);
}

// Hands a message or call to another thread; false when that thread is gone.
bool QueueSent(const std::shared_ptr<ThreadQueue>& target, const std::shared_ptr<SentMessage>& sent)
{
    if (!target)
        return false;
    std::lock_guard<std::mutex> lock(target->mutex);
    if (target->closed)
        return false;
    target->sent.push_back(sent);
    // Signalled under the target's mutex, so a thread about to sleep either sees the new entry in
    // its test or is woken by the signal.
    target->Signal();
    return true;
}

bool InRange(UINT message, UINT first, UINT last)
{
    // 0, 0 means no restriction; otherwise both ends belong to the range.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null filter lets through window and thread messages alike, kThreadMessages only those with a
// null window, and a window handle just that window's own messages, not those of its children.
bool Matches(const MSG& msg, HWND filter, UINT first, UINT last)
{
    if (filter == kThreadMessages) {
        if (msg.hwnd != nullptr)
            return false;
    } else if (filter != nullptr && msg.hwnd != filter) {
        return false;
    }
    return InRange(msg.message, first, last);
}

BOOL Post(const std::shared_ptr<ThreadQueue>& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
          std::shared_ptr<const void> payload)
{
    // Time and pointer position are those of the posting, not of the retrieval. They are read
    // before the queue's lock because CursorPos takes the system's lock, which has to come first.
    PostedMessage posted{MSG{hwnd, message, wParam, lParam, GetTickCount(), CursorPos()}, std::move(payload)};
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (queue->closed) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    queue->posted.push_back(std::move(posted));
    queue->Signal();
    return TRUE;
}

BOOL PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<const void> payload)
{
    // Without a window the message goes to the caller's own queue, which is created if the thread
    // has none yet.
    if (hwnd == nullptr)
        return Post(OwnQueuePtr(), nullptr, message, wParam, lParam, std::move(payload));
    std::shared_ptr<ThreadQueue> queue;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto window = FindOrFailLocked(sys, hwnd);
        if (!window)
            return FALSE;
        // Only the lookup needs the system's lock. The shared pointer keeps the queue alive
        // afterwards, and should its thread end in between, Post finds it closed and fails.
        queue = QueueOfThreadLocked(sys, window->threadId);
    }
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return Post(queue, hwnd, message, wParam, lParam, std::move(payload));
}

// Time and position are left out of the comparison; TranslateMessage, which must tell two presses
// of one key apart, compares the time as well.
bool SameMessage(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// Takes the first matching posted message, or WM_QUIT when none is left and quit was asked.
bool TakePosted(ThreadQueue& queue, MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    // Declared before the lock so that it is destroyed after it: a payload pushed out below runs
    // its destructor without the queue's mutex held.
    std::shared_ptr<const void> released;
    const POINT pt = CursorPos(); // before the queue's lock: the system's lock comes first
    std::lock_guard<std::mutex> lock(queue.mutex);
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(it->msg, filter, first, last))
            continue;
        *msg = it->msg;
        if (remove) {
            // lParam may point into the payload, so the payload moves to `taken` and lives on
            // until DispatchMessageW has run the procedure. A message that is only peeked at keeps
            // its payload in the queue. When `taken` is full, the oldest payload is given up.
            if (it->payload) {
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
    // Quitting is a flag and not a queue entry, so WM_QUIT comes after the posted messages that
    // match. Two PostQuitMessage calls before it is taken give one WM_QUIT with the later code.
    if (queue.quit) { // whatever the filter
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), pt};
        if (remove)
            queue.quit = false;
        return true;
    }
    return false;
}

// Input: what was already hit-tested first, then raw events in order. An event whose
// message does not match the filter stays cooked at the front and blocks later input.
bool TakeInput(ThreadQueue& queue, MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    // Input belongs to windows, so a caller who wants only the thread's own messages gets none.
    if (filter == kThreadMessages)
        return false;
    for (;;) {
        InputEvent event;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            // Cooked messages come before raw events. A peek leaves its message here, so the same
            // event is not run through ProcessInput twice.
            if (!queue.cooked.empty()) {
                if (!Matches(queue.cooked.front(), filter, first, last))
                    return false;
                *msg = queue.cooked.front();
                if (remove)
                    queue.cooked.pop_front();
                return true;
            }
            if (queue.input.empty())
                return false;
            event = queue.input.front();
            queue.input.pop_front();
        }
        MSG cooked{};
        // Runs without the queue's lock. The result is not returned from here but stored as
        // cooked, and the next turn of the loop matches it against the filter like any other.
        if (!ProcessInput(queue, event, cooked))
            continue; // eaten
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.cooked.push_back(cooked);
    }
}

// `fresh`: only a window not painted since the thread's timers last had a turn.
bool TakePaint(ThreadQueue& queue, MSG* msg, HWND filter, UINT first, UINT last, bool fresh)
{
    // WM_PAINT is made up from the dirty set and is not stored anywhere. Nothing is removed here,
    // so a window that does not validate itself in its paint is found again by the next call.
    if (!InRange(WM_PAINT, first, last) || filter == kThreadMessages)
        return false;
    const POINT pt = CursorPos();
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    for (uintptr_t key : sys.dirty) {
        auto w = FindLocked(sys, reinterpret_cast<HWND>(key));
        if (!w || w->threadId != queue.threadId || (filter && w->handle != filter))
            continue;
        if (t_paintsHeldBack && t_paintsHeldBack->count(w->handle))
            continue;
        if (fresh && queue.paintedSinceTimer.count(w->handle))
            continue;
        // A hidden window or one under LockWindowUpdate stays dirty and is passed over, so that
        // its paint comes once it is shown or unlocked.
        if (!(w->invalid || w->frame) || !VisibleLocked(sys, *w) || UpdateLockedLocked(sys, *w))
            continue;
        *msg = MSG{w->handle, WM_PAINT, 0, 0, GetTickCount(), pt};
        return true;
    }
    return false;
}

bool TakeTimer(ThreadQueue& queue, MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    // Like WM_PAINT, WM_TIMER is made up on demand: a timer that is due stays due until a call
    // with `remove` moves its start time forward.
    if (!InRange(WM_TIMER, first, last))
        return false;
    const DWORD now = GetTickCount();
    const POINT pt = CursorPos();
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    for (Timer& t : sys.timers) {
        if (t.threadId != queue.threadId)
            continue;
        if (filter == kThreadMessages ? t.hwnd != nullptr : (filter && t.hwnd != filter))
            continue;
        const DWORD passed = now - t.last; // unsigned: survives the wrap of the tick count
        if (passed < t.elapse)
            continue;
        *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, pt};
        // `last` moves on by whole periods and keeps the rhythm. With a period of 100 ms and 250
        // ms passed it advances by 200, so the next message is due 50 ms from now and not 100.
        if (remove)
            t.last += (passed / t.elapse) * t.elapse; // one message however many periods passed
        return true;
    }
    return false;
}

// One look at everything the thread may have waiting, in this order: display events, sent
// messages, posted messages, input, windows due for a first paint, timers, windows that paint
// again, and hover. The order is the priority, and each step is tried only when those before it
// found nothing for the filter. Sent messages are handled on the way and are not returned.
bool TakeMessage(ThreadQueue& queue, MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    DisplayBackend* display = Backend();
    const bool served = display && display->Serves(queue.threadId);
    // Pumped before the queue is looked at, so that what the user just did is found in this same
    // call.
    if (served)
        display->Pump();
    HandleSent(queue);
    // Input that keeps coming (a drag) never lets the queue run empty: what the windows drew
    // meanwhile still goes to the display a few dozen times a second, not only at the end.
    constexpr DWORD kBusyPresentMs = 40;
    // The unsigned difference stays right when the tick count wraps.
    if (served && GetTickCount() - queue.lastPresent >= kBusyPresentMs) {
        display->Present(queue.threadId);
        queue.lastPresent = GetTickCount();
    }
    bool got = TakePosted(queue, msg, filter, first, last, remove) || TakeInput(queue, msg, filter, first, last, remove);
    // Paints and then timers wait for an otherwise empty queue, so every window waiting for
    // a paint draws before a due timer runs: a page of many controls shows even while a timer
    // is always due again (its handler slower than its period).
    got = got || TakePaint(queue, msg, filter, first, last, true);
    bool timer = false;
    if (!got) {
        // What was drawn shows before the timers, so that such a timer never keeps the screen
        // behind the windows' pictures.
        if (served) {
            display->Present(queue.threadId);
            queue.lastPresent = GetTickCount();
        }
        got = timer = TakeTimer(queue, msg, filter, first, last, remove);
    }
    // A window invalid again after its own paint (or windows that invalidate each other) paints
    // once more only after a due timer had its turn, so it cannot keep the timers from firing.
    got = got || TakePaint(queue, msg, filter, first, last, false) || TakeHover(queue, filter, first, last, remove, *msg);
    if (remove) {
        // `paintedSinceTimer` is read by TakePaint and `lastMessage` by GetMessageTime under the
        // system's lock, so they are written under it too. A mere peek changes neither.
        std::lock_guard<std::mutex> lock(System().mutex);
        if (got)
            queue.lastMessage = *msg;
        if (got && msg->message == WM_PAINT)
            queue.paintedSinceTimer.insert(msg->hwnd);
        // The timers' turn, or nothing at all left to do. A filtered call that finds nothing
        // says nothing of the rest of the queue: a loop that empties one window's messages
        // between its own would otherwise let a self-invalidating window paint for ever.
        else if (timer || (!got && !filter && first == 0 && last == 0))
            queue.paintedSinceTimer.clear();
    }
    return got;
}

// Milliseconds until the calling thread's next timer is due, on the real clock; -1 none.
long long NextTimerDelay(DWORD threadId)
{
    if (hvn::win::IsVirtualClock())
        return -1;
    const DWORD now = GetTickCount();
    long long best = -1;
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    for (const Timer& t : sys.timers) {
        if (t.threadId != threadId)
            continue;
        const DWORD passed = now - t.last;
        // A timer of 100 ms that started 30 ms ago has 70 left; an overdue one gives 0, so the
        // caller does not sleep at all.
        const long long left = passed >= t.elapse ? 0 : static_cast<long long>(t.elapse - passed);
        if (best < 0 || left < best)
            best = left;
    }
    return best;
}

// Sleeps until something may have come for the thread: a signal of its queue, a timer
// due, or (when it reads a display) the display's connection.
void WaitForMore(ThreadQueue& queue)
{
    // Asked before the queue's mutex is taken, since it needs the system's lock.
    const long long delay = NextTimerDelay(queue.threadId);
    DisplayBackend* display = Backend();
    if (display && display->Serves(queue.threadId)) {
        // The display and the queue together: a poll on the connection and the queue's
        // wake-up descriptor, so an idle program sleeps.
        int fd;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            // The descriptor is made at the first wait. Signals before that only set `signalled`,
            // which is why the flag is tested below under the same lock.
            if (queue.wakeFd < 0)
                queue.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            fd = queue.wakeFd;
            // Something came between the last look at the queue and this point. The flag is used
            // up and the caller looks again at once instead of sleeping over it.
            if (queue.signalled || !queue.sent.empty() || fd < 0) {
                queue.signalled = false;
                return;
            }
        }
        display->Wait(fd, delay);
        uint64_t count;
        // Empties the descriptor, which does not block: the read fails once the count is 0. A
        // count left behind would make the next poll return at once.
        while (read(fd, &count, sizeof count) > 0) {
        }
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.signalled = false;
        return;
    }
    std::unique_lock<std::mutex> lock(queue.mutex);
    // Whatever arrives after the look above has signalled; wait only when nothing did.
    if (!queue.signalled && queue.sent.empty()) {
        // A negative delay means that no timer runs, so only a signal ends the sleep. A delay of 0
        // falls through both branches and returns at once for the timer that is due.
        if (delay < 0)
            queue.wake.wait(lock, [&] { return queue.signalled || !queue.sent.empty(); });
        else if (delay > 0)
            queue.wake.wait_for(lock, std::chrono::milliseconds(delay),
                                [&] { return queue.signalled || !queue.sent.empty(); });
    }
    queue.signalled = false;
}

// After its procedure has returned, a dispatched message's payload is released.
void ReleaseTaken(const MSG& msg)
{
    if (!t_queue.queue)
        return;
    auto& taken = t_queue.queue->taken;
    // Searched from the newest entry back, so of several equal messages the one taken last is
    // matched first.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        if (SameMessage(it->first, msg)) {
            // Moved out before the entry is erased, so that the payload's destructor runs when
            // `taken` is whole again.
            std::shared_ptr<const void> released = std::move(it->second);
            // A reverse iterator's base is the element after the one it shows; stepping on by one
            // before taking the base names the entry just matched.
            taken.erase(std::next(it).base());
            return;
        }
    }
}

void NotifyParent(const std::shared_ptr<Window>& child, WORD event)
{
    HWND hwnd = child->handle;
    HWND parent;
    DWORD style, exStyle;
    LONG_PTR id;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        style = child->style;
        exStyle = child->exStyle;
        parent = child->parent;
        id = child->id;
    }
    // Up the chain of parents while each is itself a child that wants to hear it.
    while ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY) && parent) {
        // Sent without the lock, since the parent's procedure may do anything, even destroy the
        // chain: the next parent is therefore looked up afresh. Handle and id remain those of the
        // first child all the way up.
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(id)), reinterpret_cast<LPARAM>(hwnd));
        auto p = Find(parent);
        if (!p)
            return;
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        style = p->style;
        exStyle = p->exStyle;
        parent = p->parent;
    }
}

// Cuts the window out of the tables that know it by handle. Its timers go along, so no WM_TIMER is
// made for a handle that is gone, and a LockWindowUpdate on it ends, as it would otherwise block
// locks on other windows.
void ForgetWindowLocked(WindowSystem& sys, Window& w)
{
    if (sys.updateLocked == w.handle)
        sys.updateLocked = nullptr;
    sys.windows.erase(reinterpret_cast<uintptr_t>(w.handle));
    EraseFrom(sys.topLevel, w.handle);
    sys.dirty.erase(reinterpret_cast<uintptr_t>(w.handle));
    if (auto parent = FindLocked(sys, w.parent))
        EraseFrom(parent->children, w.handle);
    sys.timers.erase(std::remove_if(sys.timers.begin(), sys.timers.end(),
                                    [&](const Timer& t) { return t.hwnd == w.handle; }),
                     sys.timers.end());
    w.destroyed = true;
}

void DestroyTree(const std::shared_ptr<Window>& window)
{
    HWND hwnd = window->handle;
    // WM_DESTROY reaches a window before its children and WM_NCDESTROY after them, so a procedure
    // can still use its child controls in the first and finds them gone in the second.
    window->proc(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        // A copy, because each destroyed child takes itself out of the parent's list.
        children = window->children;
    }
    for (HWND child : children) {
        auto c = Find(child);
        // Each child is looked up again, as an earlier sibling's procedure may have destroyed it.
        // `destroying` passes over one whose destruction is already under way, and children of
        // other threads are left out because a procedure must run on its own thread.
        if (c && !c->destroying && c->threadId == window->threadId) {
            c->destroying = true;
            ForgetWindowInput(child, c->threadId);
            DestroyTree(c);
        }
    }
    // The window is still in the map while this last message runs, so its procedure can use the
    // handle; it is forgotten only afterwards.
    window->proc(hwnd, WM_NCDESTROY, 0, 0);
    if (DisplayBackend* display = Backend(); display && IsTopLevel(*window) && !window->messageOnly)
        display->Destroyed(hwnd);
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        ForgetWindowLocked(sys, *window);
    }
    // DestroyWindow did this before the tree went. The procedures have run since and may have
    // taken focus or capture back, so it is done once more.
    ForgetWindowInput(hwnd, window->threadId);
    DropSurface(hwnd);
}

// Allocated once and not deleted. The system's lock guards it.
std::vector<DeferredBatch>& Batches()
{
    static auto* batches = new std::vector<DeferredBatch>;
    return *batches;
}

} // namespace

namespace hvn::win::detail {

// Built on first use, with the built-in "Message" class already registered, and not deleted: a
// thread that ends late still runs CloseQueue, which needs it.
WindowSystem& System()
{
    static WindowSystem* system = [] {
        auto* s = new WindowSystem;
        WindowClass message;
        message.name = L"Message";
        message.info = WNDCLASSEXW{sizeof(WNDCLASSEXW), 0, &DefWindowProcW, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr};
        message.atom = s->nextClassAtom++;
        // UnregisterClassW refuses classes with this mark.
        message.builtIn = true;
        s->classes.push_back(message);
        return s;
    }();
    return *system;
}

std::shared_ptr<Window> FindLocked(WindowSystem& sys, HWND hwnd)
{
    auto it = sys.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == sys.windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> Find(HWND hwnd)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    return FindLocked(sys, hwnd);
}

std::shared_ptr<Window> FindOrFailLocked(WindowSystem& sys, HWND hwnd)
{
    auto w = FindLocked(sys, hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::shared_ptr<Window> FindOrFail(HWND hwnd)
{
    auto w = Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::shared_ptr<ThreadQueue> QueueOfThreadLocked(WindowSystem& sys, DWORD threadId)
{
    auto it = sys.queues.find(threadId);
    return it == sys.queues.end() ? nullptr : it->second;
}

ThreadQueue& OwnQueue()
{
    return *OwnQueuePtr();
}

// Makes the calling thread's queue on first use and registers it under the thread id. Until then
// other threads cannot post or send to this one, which is why creating a window or setting a timer
// calls this first. `t_queue` closes the queue when the thread ends.
std::shared_ptr<ThreadQueue> OwnQueuePtr()
{
    if (!t_queue.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        queue->threadId = GetCurrentThreadId();
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        sys.queues[queue->threadId] = queue;
        t_queue.queue = queue;
    }
    return t_queue.queue;
}

void Wake(ThreadQueue& queue)
{
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.Signal();
}

// Runs when the last shared pointer goes. Another thread that is just signalling holds one, so the
// descriptor is not closed under it.
ThreadQueue::~ThreadQueue()
{
    if (wakeFd >= 0)
        close(wakeFd);
}

// Called with the queue's mutex held. A sleeping thread may wait on the condition variable or,
// when it serves a display, in a poll on the descriptor, so both are woken; the flag covers the
// thread that has looked but does not sleep yet.
void ThreadQueue::Signal()
{
    signalled = true;
    wake.notify_all();
    if (wakeFd >= 0) {
        // The result is ignored on purpose: a write to this non-blocking descriptor fails when its
        // counter is full, and then it is readable anyway and wakes the poll.
        const uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    }
}

void WakeThread(DWORD threadId)
{
    if (auto queue = QueueOfThread(threadId))
        Wake(*queue);
}

void NotifyTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::vector<HWND> tops;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        // Copied, because the procedures called below may create and destroy windows, and they
        // must run without the lock.
        tops = sys.topLevel;
    }
    // Windows of the calling thread handle the message right here; for other threads it is queued
    // and nobody waits.
    for (HWND hwnd : tops)
        SendNotifyMessageW(hwnd, message, wParam, lParam);
}

void WakeAllQueues()
{
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        for (auto& entry : sys.queues)
            queues.push_back(entry.second);
    }
    for (auto& q : queues)
        Wake(*q);
}

bool CallOnThread(DWORD threadId, std::function<void()> call)
{
    // On the thread itself the call has run when this returns. For another thread true only means
    // that it was queued: it runs when that thread next handles its sent messages, and not at all
    // if the thread ends first.
    if (threadId == GetCurrentThreadId()) {
        call();
        return true;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->call = std::move(call);
    sent->notify = true;
    return QueueSent(QueueOfThread(threadId), sent);
}

// Goes by the style alone: a pop-up that SetParent put into another window still counts as
// top-level, though it has a parent.
bool IsTopLevel(const Window& w)
{
    return !(w.style & WS_CHILD);
}

// Follows only windows with WS_CHILD, so it stops at a pop-up even when that has a parent. A
// parent missing from the map ends the walk at the last window found; an unknown handle gives
// null.
HWND RootLocked(WindowSystem& sys, HWND hwnd)
{
    auto w = FindLocked(sys, hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        auto p = FindLocked(sys, w->parent);
        if (!p)
            break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

// A child's rectangles are relative to its parent's client area, a top-level window's to the
// screen, so the origins add up along the chain: a child at (5, 20) in a client area at (100, 50)
// lies at (105, 70).
POINT ClientOriginLocked(WindowSystem& sys, const Window& w)
{
    POINT origin{w.client.left, w.client.top};
    if (w.style & WS_CHILD) {
        if (auto p = FindLocked(sys, w.parent)) {
            const POINT base = ClientOriginLocked(sys, *p);
            origin.x += base.x;
            origin.y += base.y;
        }
    }
    return origin;
}

// Only the parent's client origin is added. The window's own client offset is inside its frame and
// plays no part in the outer rectangle.
RECT ScreenRectLocked(WindowSystem& sys, const Window& w)
{
    RECT r = w.rect;
    if (w.style & WS_CHILD) {
        if (auto p = FindLocked(sys, w.parent)) {
            const POINT base = ClientOriginLocked(sys, *p);
            OffsetRect(&r, base.x, base.y);
        }
    }
    return r;
}

RECT ScreenClientLocked(WindowSystem& sys, const Window& w)
{
    const POINT origin = ClientOriginLocked(sys, w);
    return RECT{origin.x, origin.y, origin.x + (w.client.right - w.client.left),
                origin.y + (w.client.bottom - w.client.top)};
}

// The window, then its parents up to the top-level window, until `decide` gives an answer;
// `atTop` when none does.
template <class Decide>
bool WalkUpLocked(WindowSystem& sys, const Window& w, Decide decide, bool atTop)
{
    const Window* cur = &w;
    // Keeps the parent alive while `cur` points to it; the first window is the caller's to hold.
    std::shared_ptr<Window> hold;
    for (;;) {
        if (const std::optional<bool> answer = decide(*cur))
            return *answer;
        if (!(cur->style & WS_CHILD) || !cur->parent)
            return atTop;
        hold = FindLocked(sys, cur->parent);
        if (!hold)
            return atTop;
        cur = hold.get();
    }
}

// A lock covers the locked window and its descendants, so the walk up from `w` looks for it.
bool UpdateLockedLocked(WindowSystem& sys, const Window& w)
{
    const HWND locked = sys.updateLocked;
    if (!locked)
        return false;
    return WalkUpLocked(
        sys, w, [locked](const Window& cur) { return cur.handle == locked ? std::optional<bool>(true) : std::nullopt; },
        false);
}

// WS_VISIBLE of the window alone is not enough: one hidden parent on the way up hides it too.
bool VisibleLocked(WindowSystem& sys, const Window& w)
{
    return WalkUpLocked(
        sys, w,
        [](const Window& cur) { return !(cur.style & WS_VISIBLE) ? std::optional<bool>(false) : std::nullopt; },
        true);
}

// Tells the display which part of a top-level window's client area is to show anew.
void DamageLocked(WindowSystem& sys, DisplayBackend& display, const Window& w, RECT area)
{
    // What a hidden window changes is not reported, as none of it is on the screen.
    if (!VisibleLocked(sys, w))
        return;
    std::shared_ptr<Window> root = FindLocked(sys, RootLocked(sys, w.handle));
    if (!root)
        return;
    // Both origins are screen positions, so their difference is the window's place in the
    // top-level's client area: (105, 70) less (100, 50) moves the area by (5, 20).
    const POINT at = ClientOriginLocked(sys, w), base = ClientOriginLocked(sys, *root);
    OffsetRect(&area, at.x - base.x, at.y - base.y);
    display.Damaged(root->handle, area);
}

void DamageWindow(HWND hwnd, const RECT* area)
{
    DisplayBackend* display = Backend();
    if (!display)
        return;
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindLocked(sys, hwnd);
    if (!w)
        return;
    const RECT all{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // Without an area the whole client area counts; an area wholly outside it is dropped.
    RECT r = all;
    if (area && !IntersectRect(&r, area, &all))
        return;
    DamageLocked(sys, *display, *w, r);
}

TopLevelFacts FactsOfTopLevel(HWND top)
{
    TopLevelFacts facts;
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindLocked(sys, top);
    // For an unknown or destroyed window the facts go back as they were built, without `exists`
    // set, so callers look at that field first.
    if (!w || w->destroyed)
        return facts;
    facts.exists = true;
    facts.threadId = w->threadId;
    facts.style = w->style;
    facts.exStyle = w->exStyle;
    facts.classStyle = w->classStyle;
    // A pop-up that SetParent put into another window shows inside it, drawn with that
    // window's pixels: as a window of the screen of its own it would show twice.
    facts.visible = VisibleLocked(sys, *w) && !w->parent;
    facts.client = ScreenClientLocked(sys, *w);
    facts.text = w->text;
    facts.owner = w->owner;
    facts.icons[0] = w->icons[0];
    facts.icons[1] = w->icons[1];
    return facts;
}

bool PaintWaiting(HWND top)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    for (uintptr_t key : sys.dirty) {
        auto w = FindLocked(sys, reinterpret_cast<HWND>(key));
        // A window held back by the running pump paints only once the pump ends, and a pump
        // kept busy by a timer always due again never ends: waiting for it would keep the
        // whole top-level off the screen. Its paint damages the picture again when it comes.
        if (w && t_paintsHeldBack && t_paintsHeldBack->count(w->handle)) {
            w->presentedBeforePaint = w->invalid || w->frame;
            continue;
        }
        if (w && (w->invalid || w->frame) && VisibleLocked(sys, *w) && RootLocked(sys, w->handle) == top)
            return true;
    }
    return false;
}

namespace {

// Siblings that do not clip each other paint from the top of the Z order down, so one without
// WS_CLIPSIBLINGS ends up over the higher siblings it overlaps, and one with it stays under
// them. Reorders [first, last) of a Z order (bottom first) to that stacking,
// moving only windows that overlap: all others keep their Z order, and a range without such
// an overlap is left as it is without further work.
void StackAsPainted(std::vector<std::shared_ptr<Window>>::iterator first,
                    std::vector<std::shared_ptr<Window>>::iterator last)
{
    const size_t n = size_t(last - first);
    if (n < 2)
        return;
    // Overlapping pairs by a sweep over the left edges: (lower, higher) in Z order.
    std::vector<size_t> byLeft(n);
    for (size_t i = 0; i < n; ++i)
        byLeft[i] = i;
    auto rectOf = [&](size_t i) -> const RECT& { return first[ptrdiff_t(i)]->rect; };
    std::sort(byLeft.begin(), byLeft.end(), [&](size_t a, size_t b) { return rectOf(a).left < rectOf(b).left; });
    std::vector<std::pair<size_t, size_t>> above; // (under, over)
    bool moves = false;
    for (size_t a = 0; a < n; ++a) {
        const RECT& ra = rectOf(byLeft[a]);
        if (IsRectEmpty(&ra))
            continue;
        // The windows are sorted by their left edges, so the first one that starts at or beyond
        // this right edge ends the search: those after it start further right still. Edges that
        // merely touch are no overlap.
        for (size_t b = a + 1; b < n && rectOf(byLeft[b]).left < ra.right; ++b) {
            const RECT& rb = rectOf(byLeft[b]);
            if (IsRectEmpty(&rb) || rb.top >= ra.bottom || ra.top >= rb.bottom)
                continue;
            // An index is a place in the Z order, bottom first, so the smaller of the two is the
            // lower window.
            const size_t lower = std::min(byLeft[a], byLeft[b]), higher = std::max(byLeft[a], byLeft[b]);
            // A lower window that clips its siblings stays under the higher one, as the Z order
            // has it. Without the style it is drawn over the higher one, the pair turns round and
            // there is something to move.
            if (first[ptrdiff_t(lower)]->style & WS_CLIPSIBLINGS) {
                above.emplace_back(lower, higher);
            } else {
                above.emplace_back(higher, lower);
                moves = true;
            }
        }
    }
    if (!moves)
        return;
    // The stacking is a topological order of `above` that keeps the Z order wherever it may
    // (the pairs cannot form a cycle: painting top-down puts each window over or under all
    // that painted before it). Kahn's walk, always taking the lowest window that is free.
    std::vector<std::vector<size_t>> over(n);
    std::vector<size_t> under(n, 0);
    for (const auto& [u, o] : above) {
        over[u].push_back(o);
        ++under[o];
    }
    std::vector<size_t> ready;
    for (size_t i = 0; i < n; ++i)
        if (under[i] == 0)
            ready.push_back(i);
    // With std::greater the heap yields its smallest element, the lowest window that has nothing
    // left to wait for. Take windows 0, 1 and 2 where 0 does not clip and overlaps 2: 0 has to
    // wait for 2, so the result is 1, 2, 0.
    std::make_heap(ready.begin(), ready.end(), std::greater<>());
    std::vector<std::shared_ptr<Window>> stacked;
    stacked.reserve(n);
    while (!ready.empty()) {
        std::pop_heap(ready.begin(), ready.end(), std::greater<>());
        const size_t i = ready.back();
        ready.pop_back();
        stacked.push_back(first[ptrdiff_t(i)]);
        for (size_t o : over[i])
            if (--under[o] == 0) {
                ready.push_back(o);
                std::push_heap(ready.begin(), ready.end(), std::greater<>());
            }
    }
    // Written back only when all windows found their place; otherwise the Z order stays as it was.
    if (stacked.size() == n)
        std::move(stacked.begin(), stacked.end(), first);
}

} // namespace

// Lists the pieces of a top-level picture from the bottom up: first the window itself, then each
// visible child followed at once by its own children. Rectangles are relative to the top-level's
// client area. An unknown window gives an empty list.
std::vector<SurfaceLayer> LayersOf(HWND top)
{
    std::vector<SurfaceLayer> layers;
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto root = FindLocked(sys, top);
    if (!root)
        return layers;
    const RECT all{0, 0, root->client.right - root->client.left, root->client.bottom - root->client.top};
    layers.push_back(SurfaceLayer{top, all, all, all, all, root->style, root->exStyle});
    // Each window's client origin relative to the top-level's, and what of it can show.
    // A group box draws only its frame and label, round the controls it groups: it lies
    // under its siblings whatever its place in the Z order (which is the tab order).
    auto groupBox = [](const Window& w) {
        // The length is tested first, because std::equal reads as many characters of the literal
        // as the name has.
        return (w.style & 0x0F) == 0x07 && w.className.size() == 6 &&
               std::equal(w.className.begin(), w.className.end(), L"button",
                          [](wchar_t a, wchar_t b) { return std::towlower(static_cast<wint_t>(a)) == static_cast<wint_t>(b); });
    };
    std::function<void(const Window&, POINT, RECT)> add = [&](const Window& parent, POINT origin, RECT clip) {
        std::vector<std::shared_ptr<Window>> order;
        order.reserve(parent.children.size());
        // Children are stored top first; walking backwards gives the bottom-first order that
        // drawing needs.
        for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it)
            if (auto c = FindLocked(sys, *it); c && (c->style & WS_VISIBLE))
                order.push_back(std::move(c));
        // Group boxes move to the front, under all other siblings, and both parts keep their
        // order. Each part is then stacked by itself, so restacking cannot lift a box over a
        // control.
        const auto boxes = std::stable_partition(order.begin(), order.end(), [&](const auto& c) { return groupBox(*c); });
        StackAsPainted(order.begin(), boxes);
        StackAsPainted(boxes, order.end());
        for (const std::shared_ptr<Window>& c : order) {
            RECT client = c->client, window = c->rect;
            OffsetRect(&client, origin.x, origin.y);
            OffsetRect(&window, origin.x, origin.y);
            RECT visible, windowVisible;
            // A window clipped away altogether is left out, and its children with it.
            if (!IntersectRect(&windowVisible, &window, &clip))
                continue;
            // Only the frame shows here. The visible client part becomes an empty rectangle at the
            // client's corner, and the test below then skips the children.
            if (!IntersectRect(&visible, &client, &clip))
                visible = RECT{client.left, client.top, client.left, client.top};
            layers.push_back(SurfaceLayer{c->handle, client, visible, window, windowVisible, c->style, c->exStyle});
            if (!IsRectEmpty(&visible))
                add(*c, POINT{client.left, client.top}, visible);
        }
    };
    add(*root, POINT{0, 0}, all);
    return layers;
}

// Queues the call even when the target is the calling thread, where CallOnThread would run it at
// once. It then runs when that thread next handles its sent messages, after the current code has
// returned or pumped.
bool QueueCallForThread(DWORD threadId, std::function<void()> call)
{
    auto sent = std::make_shared<SentMessage>();
    sent->call = std::move(call);
    sent->notify = true;
    return QueueSent(QueueOfThread(threadId), sent);
}

void InvalidateLocked(WindowSystem& sys, Window& w, const RECT* rect, bool erase, bool children)
{
    // While WM_SETREDRAW has drawing switched off the request is dropped and not remembered, so
    // whoever switches it on again has to invalidate what changed.
    if (w.noRedraw || w.destroyed)
        return;
    const RECT all{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
    RECT r = all;
    if (rect && !IntersectRect(&r, rect, &all))
        return;
    if (IsRectEmpty(&r))
        return;
    // One rectangle is kept per window, the bounds of all requests: {0, 0, 10, 10} and {50, 50,
    // 60, 60} give {0, 0, 60, 60}, so a paint may cover more than was asked for.
    if (w.invalid)
        UnionRect(&w.update, &w.update, &r);
    else
        w.update = r;
    w.invalid = true;
    // Once one request asks for erasing, the mark stays until the window is painted or validated,
    // even when later requests do not ask.
    w.erase = w.erase || erase;
    sys.dirty.insert(reinterpret_cast<uintptr_t>(w.handle));
    if (DisplayBackend* display = Backend())
        DamageLocked(sys, *display, w, r);
    if (auto queue = QueueOfThreadLocked(sys, w.threadId)) {
        // The queue's mutex is taken inside the system's here. Code that took them the other way
        // round could lock up against this.
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->Signal();
    }
    // A window with WS_CLIPCHILDREN does not draw over its children, so what they show stays
    // intact.
    if (!children || (w.style & WS_CLIPCHILDREN))
        return;
    for (HWND c : w.children) {
        auto child = FindLocked(sys, c);
        if (!child || !(child->style & WS_VISIBLE))
            continue;
        RECT part;
        if (!IntersectRect(&part, &r, &child->client))
            continue;
        // The overlap is in the parent's client coordinates and is shifted into the child's: {30,
        // 40, 50, 60} over a child whose client area starts at (20, 30) becomes {10, 10, 30, 30}.
        OffsetRect(&part, -child->client.left, -child->client.top);
        InvalidateLocked(sys, *child, &part, erase, true);
    }
}

// Takes an area, or with null the whole window, off the pending update. SubtractRect leaves a
// rectangle, so only a full strip along one side shrinks it: {0, 0, 100, 100} less {0, 0, 100, 40}
// leaves {0, 40, 100, 100}, while a piece out of the middle changes nothing. When nothing is left,
// the window is valid.
void ValidateLocked(WindowSystem& sys, Window& w, const RECT* rect)
{
    if (!rect) {
        w.invalid = false;
        w.erase = false;
    } else if (w.invalid && !SubtractRect(&w.update, &w.update, rect)) {
        w.invalid = false;
        w.erase = false;
    }
    // A frame still to be drawn keeps the window in the dirty set even when its client area is
    // valid.
    if (!w.invalid && !w.frame)
        sys.dirty.erase(reinterpret_cast<uintptr_t>(w.handle));
}

bool TakeUpdate(HWND hwnd, RECT& area, bool& erase, bool& frame)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindLocked(sys, hwnd);
    if (!w)
        return false;
    area = w->invalid ? w->update : RECT{0, 0, 0, 0};
    erase = w->invalid && w->erase;
    frame = w->frame;
    // Cleared when the paint begins and not when it ends, so an invalidation made while drawing
    // counts as a new request and is not wiped out with the old one.
    w->invalid = w->erase = w->frame = false;
    // PumpMessages compares this count before and after a paint to learn whether the window took
    // its update.
    ++w->paintsTaken;
    if (w->presentedBeforePaint) {
        // The present went ahead of this paint: what it draws is to show too.
        w->presentedBeforePaint = false;
        if (DisplayBackend* display = Backend())
            DamageLocked(sys, *display, *w, RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top});
    }
    sys.dirty.erase(reinterpret_cast<uintptr_t>(hwnd));
    return true;
}

} // namespace hvn::win::detail

extern "C" {

ATOM RegisterClassExW(const WNDCLASSEXW* wndClass)
{
    // The atom test stands before the look at the first character, as an atom in place of a name
    // is no address. Names have to be text here, though lookups accept atoms as well.
    if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc || IS_INTRESOURCE(wndClass->lpszClassName) ||
        wndClass->lpszClassName[0] == 0 || wndClass->cbWndExtra < 0 || wndClass->cbWndExtra > 40960) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    if (FindClassLocked(sys, wndClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // Atoms are counted up and not reused after a class is unregistered; the last value is held
    // back, and registration fails from there on.
    if (sys.nextClassAtom == 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    WindowClass c{wndClass->lpszClassName, *wndClass, sys.nextClassAtom++};
    c.info.cbSize = sizeof(WNDCLASSEXW);
    c.info.lpszClassName = nullptr; // the caller's text need not outlive the call
    c.info.lpszMenuName = nullptr;
    sys.classes.push_back(std::move(c));
    return sys.classes.back().atom;
}

ATOM RegisterClassW(const WNDCLASSW* wndClass)
{
    if (!wndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wndClass->style,      wndClass->lpfnWndProc, wndClass->cbClsExtra,
                         wndClass->cbWndExtra, wndClass->hInstance,  wndClass->hIcon,       wndClass->hCursor,
                         wndClass->hbrBackground, wndClass->lpszMenuName, wndClass->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    WindowClass* c = FindClassLocked(sys, className);
    if (!c || c->builtIn) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class stays as long as a window carries its atom, since the class calls on a window look
    // it up again by that atom.
    for (auto& entry : sys.windows) {
        if (entry.second->atom == c->atom) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    sys.classes.erase(sys.classes.begin() + (c - sys.classes.data()));
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wndClass)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    WindowClass* c = FindClassLocked(sys, className);
    if (!c || !wndClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wndClass = c->info;
    // Registration cleared the stored name, so the caller gets back the pointer passed in, be it
    // text or an atom.
    wndClass->lpszClassName = className;
    // The atom serves as the true value of the BOOL.
    return c->atom;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wndClass)
{
    WNDCLASSEXW ex{};
    const BOOL atom = GetClassInfoExW(instance, className, &ex);
    if (!atom || !wndClass)
        return FALSE;
    *wndClass = WNDCLASSW{ex.style,     ex.lpfnWndProc, ex.cbClsExtra,     ex.cbWndExtra, ex.hInstance,
                          ex.hIcon,     ex.hCursor,     ex.hbrBackground, nullptr,       className};
    return atom;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int bufferChars)
{
    if (!buffer || bufferChars <= 0)
        return 0;
    auto w = Find(hwnd);
    if (!w) {
        buffer[0] = 0;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // One place is kept for the terminator: "Button" in a buffer of 4 gives "But" and returns 3.
    const size_t n = std::min<size_t>(w->className.size(), static_cast<size_t>(bufferChars - 1));
    std::copy_n(w->className.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindOrFailLocked(sys, hwnd);
    if (!w)
        return 0;
    // The class is the first source. Should it not be found, cursor, background and style come
    // from the copies the window made when it was created.
    WindowClass* c = FindClassLocked(sys, MAKEINTATOM(w->atom));
    switch (index) {
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c ? c->info.hCursor : w->classCursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c ? c->info.hbrBackground : w->classBackground);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c ? c->info.hIcon : nullptr);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c ? c->info.lpfnWndProc : nullptr);
    case GCL_STYLE: return c ? c->info.style : w->classStyle;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindOrFailLocked(sys, hwnd);
    if (!w)
        return 0;
    WindowClass* c = FindClassLocked(sys, MAKEINTATOM(w->atom));
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    ULONG_PTR old = 0;
    // Cursor, background brush and style can be changed; other indices fail without touching the
    // class.
    switch (index) {
    case GCLP_HCURSOR:
        old = reinterpret_cast<ULONG_PTR>(c->info.hCursor);
        c->info.hCursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HBRBACKGROUND:
        old = reinterpret_cast<ULONG_PTR>(c->info.hbrBackground);
        c->info.hbrBackground = reinterpret_cast<HBRUSH>(value);
        break;
    case GCL_STYLE:
        old = c->info.style;
        c->info.style = static_cast<UINT>(value);
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    // Windows of the class read the class through their copy.
    for (auto& entry : sys.windows) {
        Window& win = *entry.second;
        if (win.atom != c->atom)
            continue;
        win.classCursor = c->info.hCursor;
        win.classBackground = c->info.hbrBackground;
        win.classStyle = c->info.style;
    }
    return old;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (!className) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The thread needs its queue before the window gets into the map: from that moment other
    // threads can find the window and send to it.
    OwnQueue();
    auto window = std::make_shared<Window>();
    const bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly)
        parent = nullptr;
    const bool visible = (style & WS_VISIBLE) != 0;
    const DWORD state = style & (WS_MINIMIZE | WS_MAXIMIZE);
    // Showing, minimising and maximising wait until the procedure has been through creation. The
    // bits are kept aside, still reported in the CREATESTRUCTW, and carried out by ShowWindow at
    // the end.
    style &= ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    // Overlapped windows always have a caption and clip their siblings.
    if (!(style & (WS_CHILD | WS_POPUP)) && !messageOnly)
        style |= WS_CAPTION | WS_CLIPSIBLINGS;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        const WindowClass* found = FindClassLocked(sys, className);
        if (!found) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        std::shared_ptr<Window> parentWindow;
        // No parent and the desktop mean the same from here on, and WS_CHILD then fails below,
        // because a child needs a real parent.
        if (parent && parent != kDesktop) {
            parentWindow = FindOrFailLocked(sys, parent);
            if (!parentWindow)
                return nullptr;
        } else {
            parent = nullptr;
        }
        if ((style & WS_CHILD) && !parentWindow) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        if (sys.nextHandle >= 0xFFFFFFF0u) {
            SetLastError(ERROR_NO_SYSTEM_RESOURCES);
            return nullptr;
        }
        window->handle = reinterpret_cast<HWND>(sys.nextHandle);
        sys.nextHandle += 4;
        window->threadId = GetCurrentThreadId();
        window->proc = found->info.lpfnWndProc;
        window->atom = found->atom;
        window->className = found->name;
        window->classStyle = found->info.style;
        window->classCursor = found->info.hCursor;
        window->classBackground = found->info.hbrBackground;
        window->instance = instance;
        window->extra.assign(static_cast<size_t>(found->info.cbWndExtra), 0);
        window->text = windowName ? windowName : L"";
        window->style = style;
        window->exStyle = exStyle;
        window->messageOnly = messageOnly;
        if (style & WS_CHILD) {
            window->parent = parent;
            window->id = reinterpret_cast<LONG_PTR>(menu);
        } else if (parentWindow) {
            // The owner is the top-level window above the one given, so a dialog created with a
            // button as its parent belongs to the button's top-level window.
            window->owner = RootLocked(sys, parent);
        }
        // In the map before the first message is sent, so the procedure can already use its
        // handle. From here on a failure has to go through `fail`, which destroys the window
        // again.
        sys.windows[reinterpret_cast<uintptr_t>(window->handle)] = window;
        if (style & WS_CHILD) {
            parentWindow->children.push_back(window->handle); // new children go to the bottom
        } else if (!messageOnly) {
            // New top-level windows go to the top, below the topmost ones unless topmost.
            auto at = sys.topLevel.begin();
            if (!(exStyle & WS_EX_TOPMOST))
                while (at != sys.topLevel.end()) {
                    auto other = FindLocked(sys, *at);
                    if (!other || !(other->exStyle & WS_EX_TOPMOST))
                        break;
                    ++at;
                }
            sys.topLevel.insert(at, window->handle);
        }
    }
    HWND hwnd = window->handle;
    // The hook is moved out and the slot emptied before the call, so a window that the hook itself
    // creates does not run it again.
    if (t_creationHook) {
        // Called once, before the window hears anything (a subclass takes over from here).
        hvn::win::CreationHook hook = std::move(t_creationHook);
        t_creationHook = nullptr;
        hook(hwnd);
    }
    RECT rect = InitialRect(style, x, y, width, height);
    if (!(style & WS_CHILD) && !messageOnly)
        ApplyMinMax(hwnd, rect);
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        window->rect = rect;
        // Until WM_NCCALCSIZE has been answered, the client area is taken to be the whole window.
        window->client = rect;
        window->normal = rect;
    }
    CREATESTRUCTW cs{param, instance, menu, parent, rect.bottom - rect.top, rect.right - rect.left, rect.top, rect.left,
                     static_cast<LONG>(style | (visible ? WS_VISIBLE : 0) | state), windowName, className, exStyle};
    // The procedure may have destroyed the window itself, so the handle is tested before
    // DestroyWindow.
    auto fail = [&] {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    };
    // WM_NCCREATE refuses the window with 0 and WM_CREATE below with -1. After each step that runs
    // foreign code, `destroyed` is read through the shared pointer, which outlives the window's
    // entry in the map.
    if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || window->destroyed)
        return fail();
    RECT client = rect;
    // The rectangle goes in as the whole window and comes back as the client area.
    CallProc(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    if (window->destroyed)
        return fail();
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        window->client = client;
    }
    if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || window->destroyed)
        return fail();
    NotifyParent(window, WM_CREATE);
    if (window->destroyed)
        return fail();
    RECT now;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        // Read again, because WM_CREATE may have resized the window; WM_SIZE and WM_MOVE report
        // where it stands now.
        now = window->client;
    }
    CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(now.right - now.left, now.bottom - now.top));
    if (window->destroyed)
        return nullptr;
    CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
    if (window->destroyed)
        return nullptr;
    // The display hears of the window only after creation has succeeded, and before ShowWindow
    // makes it visible.
    if (DisplayBackend* display = Backend(); display && !(style & WS_CHILD) && !messageOnly)
        display->Created(hwnd);
    if (visible) {
        ShowWindow(hwnd, (state & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (state & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
        if (window->destroyed)
            return nullptr;
    }
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    auto window = FindOrFail(hwnd);
    if (!window)
        return FALSE;
    // Window procedures run on their own thread, so another thread cannot destroy the window
    // directly.
    if (window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A second call from inside the destruction, say from a WM_DESTROY handler, reports success
    // and leaves the work to the first.
    if (window->destroying)
        return TRUE;
    window->destroying = true;
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        // Collected first and destroyed afterwards without the lock, since each destruction
        // changes the top-level list. Only windows of the same thread are taken.
        for (HWND h : sys.topLevel) {
            auto w = FindLocked(sys, h);
            if (w && w->owner == hwnd && w->threadId == window->threadId)
                owned.push_back(h);
        }
    }
    for (HWND h : owned)
        DestroyWindow(h);
    // Hidden while its handle and procedure still work, so that it leaves the screen before it is
    // taken apart.
    if (IsWindowVisible(hwnd) || (window->style & WS_VISIBLE))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    LoseInputBeforeHide(hwnd, true);
    // Each step that sends messages may have let a handler finish the destruction; the work must
    // not be done a second time.
    if (window->destroyed)
        return TRUE;
    NotifyParent(window, WM_DESTROY);
    if (window->destroyed)
        return TRUE;
    ForgetWindowInput(hwnd, window->threadId);
    DestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return hwnd == kDesktop || Find(hwnd) ? TRUE : FALSE;
}

HWND GetDesktopWindow()
{
    return kDesktop;
}

HWND GetParent(HWND hwnd)
{
    auto w = Find(hwnd);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    // Only a pop-up names its owner here. An overlapped window answers null even when it has an
    // owner; GW_OWNER of GetWindow tells that one.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    HWND old = nullptr;
    bool topLevelChanged = false;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto w = FindOrFailLocked(sys, child);
        if (!w)
            return nullptr;
        std::shared_ptr<Window> p;
        if (newParent && newParent != kDesktop) {
            p = FindOrFailLocked(sys, newParent);
            if (!p)
                return nullptr;
            // Walks up from the new parent: meeting the child on the way means that it would end
            // up inside itself, and walks up the tree would then not end. It stops at the first
            // window without WS_CHILD.
            for (HWND up = newParent; up;) { // no cycles
                if (up == child) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return nullptr;
                }
                auto u = FindLocked(sys, up);
                up = u && (u->style & WS_CHILD) ? u->parent : nullptr;
            }
        }
        old = (w->style & WS_CHILD) ? w->parent : kDesktop;
        // A pop-up may stand in a parent's list as well, so the old parent is found through
        // `parent` and not through the style.
        if (auto op = FindLocked(sys, w->parent))
            EraseFrom(op->children, child);
        EraseFrom(sys.topLevel, child);
        if (p) {
            w->parent = newParent;
            // The window comes in at the top of its new siblings, where CreateWindowExW puts a new
            // child at the bottom. Its WS_CHILD bit is left as it is.
            p->children.insert(p->children.begin(), child);
        } else {
            w->parent = nullptr;
            if (!w->messageOnly)
                sys.topLevel.insert(sys.topLevel.begin(), child);
        }
        topLevelChanged = !(w->style & WS_CHILD) && !w->messageOnly;
    }
    // A pop-up moving into a window leaves the screen as a window of its own, one moving out
    // comes back to it.
    if (topLevelChanged)
        if (DisplayBackend* display = Backend())
            display->Changed(child, false);
    return old;
}

// One window at a time is locked. Locking the same window again succeeds, a different one is
// refused until null unlocks the first.
BOOL LockWindowUpdate(HWND window)
{
    WindowSystem& sys = System();
    HWND unlocked = nullptr;
    {
        std::lock_guard<std::mutex> lock(sys.mutex);
        if (window) {
            if (!FindOrFailLocked(sys, window))
                return FALSE;
            if (sys.updateLocked && sys.updateLocked != window)
                return FALSE;
            sys.updateLocked = window;
            return TRUE;
        }
        unlocked = sys.updateLocked;
        sys.updateLocked = nullptr;
    }
    // What changed meanwhile was never painted: the whole window is drawn afresh.
    if (unlocked)
        RedrawWindow(unlocked, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}

HWND GetAncestor(HWND hwnd, UINT kind)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindLocked(sys, hwnd);
    if (!w)
        return nullptr;
    switch (kind) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : kDesktop;
    case GA_ROOT: return RootLocked(sys, hwnd);
    case GA_ROOTOWNER: {
        HWND root = RootLocked(sys, hwnd);
        // Goes from owner to owner, starting at the top-level window: a message box owned by a
        // dialog that the main window owns leads to the main window.
        for (auto r = FindLocked(sys, root); r && r->owner;) {
            root = r->owner;
            r = FindLocked(sys, root);
        }
        return root;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindOrFailLocked(sys, hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER)
        return (w->style & WS_CHILD) ? nullptr : w->owner;
    if (relation == GW_ENABLEDPOPUP) {
        // The list runs from the top down, so the uppermost window that is visible, enabled and
        // owned by `hwnd` is returned.
        for (HWND h : sys.topLevel) {
            auto o = FindLocked(sys, h);
            if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                return h;
        }
        return nullptr;
    }
    // Siblings are those of the list the window stands in, whatever its style says: a
    // pop-up that SetParent put among a window's children walks on among them, never into
    // the top-level windows (where a walk of the frame's tree would meet the frame again).
    const std::vector<HWND>* list = &sys.topLevel;
    if (auto p = FindLocked(sys, w->parent);
        p && std::find(p->children.begin(), p->children.end(), hwnd) != p->children.end())
        list = &p->children;
    else if (w->style & WS_CHILD)
        return nullptr;
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return list->empty() ? nullptr : list->front();
    case GW_HWNDLAST: return list->empty() ? nullptr : list->back();
    case GW_HWNDNEXT: return it == list->end() || std::next(it) == list->end() ? nullptr : *std::next(it);
    case GW_HWNDPREV: return it == list->end() || it == list->begin() ? nullptr : *std::prev(it);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd || hwnd == kDesktop) {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        return sys.topLevel.empty() ? nullptr : sys.topLevel.front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindLocked(sys, hwnd);
    // Goes up through all levels, so a grandchild counts and the window itself does not. A window
    // without WS_CHILD ends the walk.
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = FindLocked(sys, w->parent);
    }
    return FALSE;
}

HWND GetLastActivePopup(HWND hwnd)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindLocked(sys, hwnd);
    // For a child or an owned window, and whenever the remembered pop-up is gone, hidden or
    // disabled, the window itself is the answer.
    if (!w || (w->style & WS_CHILD) || w->owner)
        return hwnd;
    auto popup = FindLocked(sys, w->lastActivePopup);
    if (!popup || popup->destroyed || !(popup->style & WS_VISIBLE) || (popup->style & WS_DISABLED))
        return hwnd;
    return popup->handle;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    auto window = FindOrFail(hwnd);
    if (!window)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return window->threadId;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    const std::vector<HWND>* list = &sys.topLevel;
    std::shared_ptr<Window> p;
    if (parent && parent != kDesktop) {
        p = FindOrFailLocked(sys, parent);
        if (!p)
            return nullptr;
        list = &p->children;
    }
    auto it = list->begin();
    if (childAfter) {
        // The search starts behind `childAfter`, so passing the last result back in finds the next
        // match. A window that is not in the list ends it with null.
        it = std::find(list->begin(), list->end(), childAfter);
        if (it == list->end())
            return nullptr;
        ++it;
    }
    // The class is looked up once and then compared by atom; an unknown class cannot have windows,
    // so the search ends right there.
    const WindowClass* cls = className ? FindClassLocked(sys, className) : nullptr;
    if (className && !cls)
        return nullptr;
    for (; it != list->end(); ++it) {
        auto w = FindLocked(sys, *it);
        if (!w)
            continue;
        if (cls && w->atom != cls->atom)
            continue;
        if (windowName && w->text != windowName) // titles compare with their letter case
            continue;
        return w->handle;
    }
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    std::vector<HWND> list;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        for (HWND h : sys.topLevel) {
            auto w = FindLocked(sys, h);
            // Thread id 0 stands for all threads; EnumWindows relies on it.
            if (w && (threadId == 0 || w->threadId == threadId))
                list.push_back(h);
        }
    }
    // Walks a copy without the lock, so the callback may create and destroy windows. Those gone
    // meanwhile are skipped, new ones are not visited, and the callback ends the walk by returning
    // FALSE.
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    return EnumThreadWindows(0, proc, lParam);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    // Every descendant, each before its own children, listed first so that the walk
    // survives windows that the callback destroys.
    std::vector<HWND> list;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        std::function<void(HWND)> add = [&](HWND h) {
            auto w = FindLocked(sys, h);
            if (!w)
                return;
            for (HWND c : w->children) {
                list.push_back(c);
                add(c);
            }
        };
        add(parent);
    }
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

BOOL SetWindowContextHelpId(HWND hwnd, DWORD id)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto window = FindOrFailLocked(sys, hwnd);
    if (!window)
        return FALSE;
    window->contextHelpId = id;
    return TRUE;
}

DWORD GetWindowContextHelpId(HWND hwnd)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto window = FindOrFailLocked(sys, hwnd);
    return window ? window->contextHelpId : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto window = FindOrFailLocked(sys, hwnd);
    if (!window)
        return 0;
    // Indices from 0 up are byte offsets into the window's extra bytes, and the whole value has to
    // fit: with 16 bytes and an 8-byte LONG_PTR, 8 is the last valid offset.
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        LONG_PTR value;
        // Copied bytewise, because the offset need not be a multiple of the value's size.
        std::memcpy(&value, window->extra.data() + index, sizeof value);
        return value;
    }
    switch (index) {
    case GWLP_USERDATA: return window->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_ID: return window->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((window->style & WS_CHILD) ? window->parent : window->owner);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    // Styles go their own way, because they send messages before and after the change, which has
    // to happen without the lock.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        auto window = FindOrFail(hwnd);
        if (!window)
            return 0;
        // The handler of WM_STYLECHANGING may alter `styleNew`; what stands there after the call
        // is what gets applied.
        STYLESTRUCT change{static_cast<DWORD>(GetWindowLongPtrW(hwnd, index)), static_cast<DWORD>(value)};
        const DWORD old = change.styleOld;
        SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
        {
            WindowSystem& sys = System();
            std::lock_guard<std::mutex> lock(sys.mutex);
            if (window->destroyed)
                return 0;
            DWORD& field = index == GWL_STYLE ? window->style : window->exStyle;
            if (index == GWL_STYLE) // the child bit of a live window stays as it was
                change.styleNew = (change.styleNew & ~WS_CHILD) | (field & WS_CHILD);
            field = change.styleNew;
        }
        // The handler had the structure in its hands, so the old style is put back before the
        // second message.
        change.styleOld = old;
        SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
        if (DisplayBackend* display = Backend())
            display->Changed(hwnd, false);
        return static_cast<LONG_PTR>(old);
    }
    WindowSystem& sys = System();
    // A lock that can be released early: the display is called below, after `lock.unlock()`.
    std::unique_lock<std::mutex> lock(sys.mutex);
    auto window = FindOrFailLocked(sys, hwnd);
    if (!window)
        return 0;
    LONG_PTR old = 0;
    bool ownerChanged = false;
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::memcpy(&old, window->extra.data() + index, sizeof old);
        std::memcpy(window->extra.data() + index, &value, sizeof value);
        return old;
    }
    switch (index) {
    case GWLP_USERDATA: old = window->userData; window->userData = value; break;
    case GWLP_ID: old = window->id; window->id = value; break;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        if (window->style & WS_CHILD) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(window->owner);
        // As at creation, the owner is the top-level window above the given one. Null takes the
        // owner away.
        window->owner = value ? RootLocked(sys, reinterpret_cast<HWND>(value)) : nullptr;
        ownerChanged = true;
        break;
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
    lock.unlock();
    if (DisplayBackend* display = Backend(); display && ownerChanged)
        display->Changed(hwnd, false);
    return old;
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        value = static_cast<LONG>(static_cast<DWORD>(value)); // keep the bits, not the sign
    // Style bits go through DWORD so that the top bit is not spread: WS_POPUP arrives as
    // 0x80000000 and not as a negative 64-bit value. Other indices keep their sign.
    return static_cast<LONG>(SetWindowLongPtrW(
        hwnd, index, index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                                 : static_cast<LONG_PTR>(value)));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text travels as WM_SETTEXT, so a control with its own procedure can react to it or
    // refuse it; the display is told only when the answer is not 0.
    const BOOL done = SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
    if (DisplayBackend* display = Backend(); display && done)
        display->Changed(hwnd, false);
    return done;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int bufferChars)
{
    if (!buffer || bufferChars <= 0)
        return 0;
    // The buffer holds an empty string even if the window's procedure does not write to it.
    buffer[0] = 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(bufferChars),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetDlgCtrlID(HWND hwnd)
{
    auto w = Find(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto p = FindOrFailLocked(sys, parent);
    if (!p)
        return nullptr;
    // Only direct children are searched, from the top down, and the first one with the id wins
    // when several share it.
    for (HWND c : p->children) {
        auto w = FindLocked(sys, c);
        if (w && static_cast<int>(w->id) == id)
            return c;
    }
    return nullptr;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_SETICON and WM_GETICON, which the controls' header names.
    constexpr UINT kSetIcon = 0x0080, kGetIcon = 0x007F;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE:
        return DefNcCalcSize(hwnd, wParam, lParam);
    case WM_NCHITTEST:
        return DefNcHitTest(hwnd, lParam);
    case WM_WINDOWPOSCHANGING:
        DefPosChanging(hwnd, reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        DefPosChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_SETCURSOR:
        return DefSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
        return DefMouseActivate(hwnd, wParam, lParam);
    case WM_ACTIVATE:
        DefActivate(hwnd, wParam);
        return 0;
    case WM_NCACTIVATE:
        return TRUE;
    case kSetIcon:
    case kGetIcon: {
        HICON previous = nullptr;
        bool changed = false;
        {
            WindowSystem& sys = System();
            std::lock_guard<std::mutex> lock(sys.mutex);
            auto window = FindLocked(sys, hwnd);
            if (!window)
                return 0;
            // ICON_SMALL2 asks for the small icon, else the big one.
            const size_t kind = wParam == 1 ? 1 : 0;
            // The answer to both messages is the icon that was there before, so whoever sets a new
            // one can release or restore the old.
            previous = window->icons[kind];
            if (message == kSetIcon && wParam <= 1) {
                changed = previous != reinterpret_cast<HICON>(lParam);
                window->icons[kind] = reinterpret_cast<HICON>(lParam);
            } else if (message == kGetIcon && wParam == 2 && !previous) {
                previous = window->icons[1];
            }
        }
        // A top-level window's icons are the window manager's to show.
        if (DisplayBackend* display = Backend(); display && changed)
            display->Changed(hwnd, false);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETTEXT: {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto window = FindLocked(sys, hwnd);
        if (!window)
            return FALSE;
        auto text = reinterpret_cast<const wchar_t*>(lParam);
        window->text = text ? text : L"";
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        std::wstring text;
        {
            WindowSystem& sys = System();
            std::lock_guard<std::mutex> lock(sys.mutex);
            auto window = FindLocked(sys, hwnd);
            if (!window)
                return 0;
            // Copied under the lock and handed on after it, since another thread may change the
            // title at the same time.
            text = window->text;
        }
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        auto buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // `wParam` counts the terminator: with 5 places "Window" becomes "Wind" and the answer is
        // 4.
        size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::copy_n(text.data(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // An empty paint: it takes the pending update off the window, which would otherwise be
        // found dirty and get WM_PAINT over and over.
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    // WM_CTLCOLORMSGBOX ... WM_CTLCOLORSTATIC: the system's colours for a control's face,
    // the window colour for edits (0x133) and list boxes (0x134), the face colour else.
    case 0x0132:
    case 0x0133:
    case 0x0134:
    case 0x0135:
    case 0x0136:
    case 0x0137:
    case 0x0138: {
        const bool window = message == 0x0133 || message == 0x0134;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_ERASEBKGND: {
        auto window = Find(hwnd);
        HBRUSH brush = window ? window->classBackground : nullptr;
        // 0 tells the caller that the background was not erased.
        if (!brush)
            return 0;
        // A class brush may name a system colour: the colour index plus one.
        if (reinterpret_cast<uintptr_t>(brush) <= 31)
            brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(brush)) - 1);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SETREDRAW: {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        if (auto window = FindLocked(sys, hwnd))
            window->noRedraw = wParam == 0;
        return 0;
    }
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_CONTEXTMENU carries screen coordinates. The client message has to be converted, the
        // non-client one has them already.
        if (message == WM_RBUTTONUP)
            ClientToScreen(hwnd, &pt);
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // Children hand these to their parent.
        auto window = Find(hwnd);
        // Goes up parent by parent until a procedure handles it or a window without WS_CHILD is
        // reached.
        if (window && (window->style & WS_CHILD) && window->parent)
            return SendMessageW(window->parent, message, wParam, lParam);
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // The context-menu key asks for the context menu at the focus (-1, -1: not the mouse's).
        if (wParam == VK_APPS)
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
        // F10 goes to the menu bar, and so does Alt pressed and released alone.
        else if (message == WM_SYSKEYUP && wParam == VK_F10 && GetKeyState(VK_SHIFT) >= 0)
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        else if (message == WM_SYSKEYUP && wParam == VK_MENU && TakeAltAlone())
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCHAR:
        // Alt and a letter: the menu bar's pop-up that letter marks.
        if (wParam != L' ' && wParam != 0x1B)
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, wParam);
        return 0;
    // Bit 29 of lParam says that Alt was held, which sets Alt+F4 apart from an F4 that arrives as
    // a system key for other reasons.
    case WM_SYSKEYDOWN:
        // So does Shift+F10.
        if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
        // Alt+F4 closes the top-level window, as its system menu's Close.
        else if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        DefSysCommand(hwnd, wParam, lParam);
        return 0;
    case WM_NCLBUTTONDOWN:
        // A press on the menu bar opens the pop-up of the item under it.
        if (wParam == HTMENU)
            TrackMenuBarByMouse(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CLOSE:
        // A procedure that answers WM_CLOSE itself and does not come here keeps its window open.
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

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto window = FindOrFail(hwnd);
    if (!window)
        return 0;
    // On the owner's thread sending is a plain call that passes by the queue, so it overtakes
    // whatever is posted.
    if (window->threadId == GetCurrentThreadId())
        return window->proc(hwnd, message, wParam, lParam);

    ThreadQueue& own = OwnQueue();
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    // OwnQueue above has filled `t_queue`. The reply needs this queue, as Complete stores the
    // result under its mutex and wakes it.
    sent->sender = t_queue.queue;
    // A thread that has ended or closed its queue gives 0 at once instead of a wait without end.
    if (!QueueSent(QueueOfThread(window->threadId), sent))
        return 0;
    // While waiting, messages sent to this thread are handled, as the owner may be sending to us.
    for (;;) {
        HandleSent(own);
        std::unique_lock<std::mutex> lock(own.mutex);
        // Two threads that send to each other would stand still if each only waited for its
        // answer; waking for incoming messages too lets each serve the other. `done` is tested
        // under the mutex that Complete takes.
        own.wake.wait(lock, [&] { return sent->done || !own.sent.empty(); });
        if (sent->done)
            return sent->result;
    }
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto window = FindOrFail(hwnd);
    if (!window)
        return FALSE;
    // The window's own thread still handles it at once; only for another thread is it queued, and
    // then there is no sender to wake and no result.
    if (window->threadId == GetCurrentThreadId()) {
        window->proc(hwnd, message, wParam, lParam);
        return TRUE;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->notify = true;
    return QueueSent(QueueOfThread(window->threadId), sent) ? TRUE : FALSE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostToWindow(hwnd, message, wParam, lParam, nullptr);
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> queue = QueueOfThread(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return Post(queue, nullptr, message, wParam, lParam, nullptr);
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue& queue = OwnQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Kept apart from the posted messages, so that those which match are delivered before WM_QUIT.
    // An outer loop gets its own when an inner one, such as PumpMessages, posts it again.
    queue.quit = true;
    queue.quitCode = exitCode;
    queue.Signal();
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool take = (remove & PM_REMOVE) != 0;
    // The upper half of the flags carries the QS_ kinds, as PM_QS_INPUT shifts them there. Without
    // any of them the peek sees all messages.
    const UINT kinds = remove >> 16;
    if ((kinds & QS_INPUT) == 0)
        return TakeMessage(OwnQueue(), msg, hwnd, first, last, take) ? TRUE : FALSE;
    // Restricted to input: each kind's message range within the caller's range.
    struct Range {
        UINT kind, first, last;
    };
    static constexpr Range kRanges[] = {
        {QS_KEY, WM_KEYFIRST, WM_KEYLAST},
        {QS_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE},
        {QS_MOUSEMOVE, WM_NCMOUSEMOVE, WM_NCMOUSEMOVE},
        {QS_MOUSEBUTTON, WM_MOUSEMOVE + 1, WM_MOUSELAST},
        {QS_MOUSEBUTTON, WM_NCMOUSEMOVE + 1, WM_NCMOUSEMOVE + 0x0D},
    };
    const bool whole = first == 0 && last == 0;
    for (const Range& r : kRanges) {
        // The overlap of the caller's range with the kind's. For 0x200 to 0x201 and QS_MOUSEBUTTON
        // it is 0x201 alone, as 0x200 is WM_MOUSEMOVE; an empty overlap is skipped, because 0, 0
        // would mean everything.
        const UINT from = whole ? r.first : std::max(first, r.first), to = whole ? r.last : std::min(last, r.last);
        if ((kinds & r.kind) && from <= to && TakeMessage(OwnQueue(), msg, hwnd, from, to, take))
            return TRUE;
    }
    return FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // -1 stands for an error and is a true value, so a loop has to test for it and not only
        // for FALSE.
        return -1;
    }
    if (hwnd && hwnd != kThreadMessages && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    ThreadQueue& queue = OwnQueue();
    for (;;) {
        // WM_QUIT is filled into `msg` before FALSE is returned, so the caller can read the exit
        // code from wParam.
        if (TakeMessage(queue, msg, hwnd, first, last, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        WaitForMore(queue);
    }
}

BOOL WaitMessage()
{
    ThreadQueue& queue = OwnQueue();
    for (;;) {
        MSG msg;
        // Only looks and takes nothing, so the message is still there for the next peek.
        if (TakeMessage(queue, &msg, nullptr, 0, 0, false))
            return TRUE;
        WaitForMore(queue);
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    if (t_queue.queue) {
        // A key press of the display: its characters are what the input method made of it
        // (none for a dead key, several when a composition gives up).
        auto& records = t_queue.queue->keyText;
        for (auto it = records.begin(); it != records.end(); ++it) {
            // Holding a key down gives presses that are alike in everything but their time, so the
            // time has to match as well.
            if (!SameMessage(it->first, *msg) || it->first.time != msg->time)
                continue;
            // The text is moved out and its record erased before the posting, so one press yields
            // its characters once.
            const std::wstring text = std::move(it->second);
            records.erase(it);
            for (wchar_t c : text)
                PostToWindow(msg->hwnd, charMessage, static_cast<WPARAM>(c), msg->lParam, nullptr);
            return text.empty() ? FALSE : TRUE;
        }
    }
    wchar_t character = 0;
    if (!CharacterOf(*msg, character))
        return FALSE;
    return PostToWindow(msg->hwnd, charMessage, static_cast<WPARAM>(character), msg->lParam, nullptr);
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only the procedure of a live timer is called.
        TIMERPROC proc = nullptr;
        {
            // The procedure is found under the lock and called after it. A timer killed since its
            // message was taken is no longer in the list, so its procedure does not run.
            WindowSystem& sys = System();
            std::lock_guard<std::mutex> lock(sys.mutex);
            for (const Timer& t : sys.timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    proc = t.proc;
        }
        if (proc)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    auto window = FindOrFail(msg->hwnd);
    if (!window)
        return 0;
    if (window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    // The procedure may run a loop that reuses the caller's MSG. The copy keeps the values that
    // ReleaseTaken needs to find this message's payload.
    const MSG copy = *msg;
    LRESULT result = window->proc(copy.hwnd, copy.message, copy.wParam, copy.lParam);
    // Only now may the payload go, since the procedure was reading it through lParam.
    ReleaseTaken(copy);
    return result;
}

DWORD GetMessageTime()
{
    ThreadQueue& queue = OwnQueue();
    // TakeMessage writes `lastMessage` under the system's lock and not under the queue's, so it is
    // read the same way.
    std::lock_guard<std::mutex> lock(System().mutex);
    return queue.lastMessage.time;
}

DWORD GetMessagePos()
{
    ThreadQueue& queue = OwnQueue();
    std::lock_guard<std::mutex> lock(System().mutex);
    return static_cast<DWORD>(MAKELONG(queue.lastMessage.pt.x, queue.lastMessage.pt.y));
}

BOOL InSendMessage()
{
    return OwnQueue().inSend > 0 ? TRUE : FALSE;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    OwnQueue();
    // Intervals outside the allowed span are drawn to its nearest end.
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    // RefuseNextTimers(2) makes the next two calls fail here, and the third goes through again.
    if (sys.refuseTimers > 0) {
        --sys.refuseTimers;
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return 0;
    }
    const DWORD thread = GetCurrentThreadId();
    if (hwnd) {
        auto w = FindOrFailLocked(sys, hwnd);
        if (!w)
            return 0;
        // A timer belongs to the thread that owns the window, because that thread's queue is what
        // delivers it.
        if (w->threadId != thread) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        const DWORD now = GetTickCount();
        for (Timer& t : sys.timers)
            if (t.hwnd == hwnd && t.id == id) {
                t = Timer{hwnd, id, elapse, proc, thread, now}; // same window and id: replaced
                // A window timer may have the id 0. As 0 would mean failure, 1 is returned, but
                // the timer keeps 0 and is killed with 0.
                return id == 0 ? 1 : id;
            }
        sys.timers.push_back(Timer{hwnd, id, elapse, proc, thread, now});
        return id == 0 ? 1 : id;
    }
    // A thread timer: an existing id of this thread is replaced, else a fresh one.
    const DWORD now = GetTickCount();
    // An id that this thread has no timer for is not adopted: a fresh one is chosen, and the
    // caller has to use the returned value from then on.
    if (id) {
        for (Timer& t : sys.timers)
            if (!t.hwnd && t.id == id && t.threadId == thread) {
                t = Timer{nullptr, id, elapse, proc, thread, now};
                return id;
            }
    }
    UINT_PTR fresh;
    // Counts up and starts over at 0x8000 after 0xFFFF, passing by ids that a thread timer still
    // uses. All threads' timers are compared, so two threads do not get the same fresh id.
    do {
        fresh = ++sys.nextThreadTimer;
        if (fresh == 0 || fresh > 0xFFFF)
            fresh = sys.nextThreadTimer = 0x8000;
    } while (std::any_of(sys.timers.begin(), sys.timers.end(),
                         [&](const Timer& t) { return !t.hwnd && t.id == fresh; }));
    sys.timers.push_back(Timer{nullptr, fresh, elapse, proc, thread, now});
    return fresh;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    const DWORD thread = GetCurrentThreadId();
    for (auto it = sys.timers.begin(); it != sys.timers.end(); ++it) {
        // A window's timer is found by window and id from whatever thread; a thread timer only by
        // the thread that set it.
        if (it->hwnd == hwnd && it->id == id && (hwnd || it->threadId == thread)) {
            sys.timers.erase(it); // a WM_TIMER it had due is gone with it
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // extern "C"

namespace hvn::win {

// The payload is kept with the message and released after dispatch, so lParam may point into it
// without anyone having to free it.
BOOL PostMessageWithPayload(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                            std::shared_ptr<const void> payload)
{
    return PostToWindow(hwnd, message, wParam, lParam, std::move(payload));
}

POINT CentredInside(const RECT& over, SIZE size, const RECT& screen)
{
    // Over {1800, 100, 1900, 200} a window 400 wide centres at 1800 + (100 - 400) / 2 = 1650. On a
    // screen that ends at 1920 it is moved back to 1920 - 400 = 1520.
    const LONG x = over.left + (over.right - over.left - size.cx) / 2;
    const LONG y = over.top + (over.bottom - over.top - size.cy) / 2;
    // The lower limit is applied last, so a window wider than the screen starts at the screen's
    // left edge and runs over on the right; the same goes for its height.
    return POINT{std::max(std::min(x, screen.right - size.cx), screen.left),
                 std::max(std::min(y, screen.bottom - size.cy), screen.top)};
}

BOOL PostMessageWithText(HWND hwnd, UINT message, WPARAM wParam, const std::wstring& text)
{
    auto copy = std::make_shared<const std::wstring>(text);
    // Taken before `copy` is moved away. Moving the shared pointer leaves the string where it is,
    // so the address stays good as long as the queue holds the payload.
    LPARAM lParam = reinterpret_cast<LPARAM>(copy->c_str());
    return PostToWindow(hwnd, message, wParam, lParam, std::move(copy));
}

namespace {
// Each thread has its own stack of filters, so no lock is needed and a filter sees only messages
// its own thread pumps.
std::vector<MessageFilter>& Filters()
{
    thread_local std::vector<MessageFilter> filters;
    return filters;
}

// Each thread's queue has its own idle loop, as it has its own filters.
thread_local unsigned long long t_idleResetting = 0;
// The last pointer move's place; none yet while its message is 0.
thread_local POINT t_lastMovePoint{};
thread_local UINT t_lastMoveMessage = 0;

// Counts the messages that should start idle work over. Paints and system timer messages leave the
// count alone, and so does a pointer move that repeats the last one; WM_TIMER does count.
void NoteIdleActivity(const MSG& msg)
{
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        // A pointer that did not move (a window moved under it, a synthesised move) is no
        // activity: it would start the idle passes over for ever.
        if (msg.message == t_lastMoveMessage && msg.pt.x == t_lastMovePoint.x && msg.pt.y == t_lastMovePoint.y)
            return;
        t_lastMovePoint = msg.pt;
        t_lastMoveMessage = msg.message;
        ++t_idleResetting;
        return;
    }
    constexpr UINT kSystemTimer = 0x0118;
    if (msg.message != WM_PAINT && msg.message != kSystemTimer)
        ++t_idleResetting;
}
} // namespace

unsigned long long IdleResettingMessages()
{
    return t_idleResetting;
}

// Handles what is waiting and returns the number of messages taken up, without blocking. The two
// sets below see to it that windows which stay invalid cannot keep the pump going.
int PumpMessages()
{
    int count = 0;
    // Windows still invalid right after a paint that never validated them: their next paint
    // in this pump is cut short. One that painted and validated may be invalidated again by
    // a later message of the same pump (a command run after a modal loop ended inside this
    // pump), and that paint must come.
    std::set<HWND> unvalidated;
    // Windows that validated in their paint and were invalidated again while painting (a
    // resize or a new request while drawing): painting them again at once could go on
    // forever, and dropping the request would leave them showing what they no longer hold.
    // They stay invalid and paint after this pump; the other windows still paint in it.
    std::set<HWND> heldBack;
    // Pumps nest when a procedure opens a modal loop. The inner pump puts its own set in force,
    // and the destructor brings the outer one back on each way out.
    struct HoldBack {
        const std::set<HWND>* outer = detail::t_paintsHeldBack;
        explicit HoldBack(const std::set<HWND>& own) { detail::t_paintsHeldBack = &own; }
        ~HoldBack() { detail::t_paintsHeldBack = outer; }
    } holding(heldBack);
    const auto paintsTaken = [](HWND hwnd) {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto w = FindLocked(sys, hwnd);
        return w ? w->paintsTaken : 0u;
    };
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posted again for the loop around this pump, which would not learn of it otherwise.
            // It is not counted.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_PAINT && unvalidated.count(msg.hwnd)) {
            // Its last paint left it invalid: the window does not validate.
            WindowSystem& sys = System();
            std::lock_guard<std::mutex> lock(sys.mutex);
            if (auto w = FindLocked(sys, msg.hwnd)) {
                // The frame mark goes first, because ValidateLocked keeps a window dirty as long
                // as its frame is still to be drawn.
                w->frame = false;
                ValidateLocked(sys, *w, nullptr);
            }
            continue;
        }
        // Counted before the filters see it, so a message that a filter swallows still counts as
        // work; RunModalLoop reads 0 as idle.
        ++count;
        NoteIdleActivity(msg);
        if (PreTranslate(msg))
            continue;
        TranslateMessage(&msg);
        // If the count goes from 3 to 4 during the dispatch, the window took its update and was
        // invalidated again while drawing: it is held back until the pump ends. If it stays at 3,
        // the window did not take its update, and its next paint here is cut short.
        const unsigned taken = msg.message == WM_PAINT ? paintsTaken(msg.hwnd) : 0u;
        DispatchMessageW(&msg);
        if (msg.message == WM_PAINT) {
            WindowSystem& sys = System();
            std::lock_guard<std::mutex> lock(sys.mutex);
            auto w = FindLocked(sys, msg.hwnd);
            if (w && (w->invalid || w->frame))
                (w->paintsTaken != taken ? heldBack : unvalidated).insert(msg.hwnd);
        }
    }
    return count;
}

void PushMessageFilter(MessageFilter filter)
{
    Filters().push_back(std::move(filter));
}

void PopMessageFilter()
{
    if (!Filters().empty())
        Filters().pop_back();
}

bool PreTranslate(MSG& msg)
{
    // Innermost first: a modal dialog's filter sees its messages before the frame's.
    auto& filters = Filters();
    for (size_t i = filters.size(); i-- > 0;) {
        // A copy, since the filter may push or pop filters while it runs, and that would move or
        // destroy the one being called.
        MessageFilter f = filters[i];
        if (f && f(msg))
            return true;
    }
    return false;
}

// Puts the hook in place and returns the one it replaces, so the caller can set that back
// afterwards.
CreationHook SetCreationHook(CreationHook hook)
{
    std::swap(t_creationHook, hook);
    return hook;
}

std::vector<DeferredBatch> DeferredBatches()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    // Returned by value, copied while the lock is held, so the caller can read it while further
    // batches are logged.
    return Batches();
}

void ClearDeferredBatches()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    Batches().clear();
}

void RefuseNextTimers(unsigned count)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    System().refuseTimers = count;
}

} // namespace hvn::win

namespace hvn::win::detail {
// The batch log lives here with the lock that guards it (WindowPos.cpp writes it).
void LogBatchLocked(DeferredBatch batch)
{
    auto& batches = Batches();
    // The oldest batch makes room, so the log holds the latest kMaxBatches entries.
    if (batches.size() >= kMaxBatches)
        batches.erase(batches.begin());
    batches.push_back(std::move(batch));
}
} // namespace hvn::win::detail
