#include <algorithm>
#include <deque>
#include <memory>

#include "mfcext/BehaviourInstall.h"
#include "mfcext/Layout.h"
#include "mfcext/ViewClass.h"

namespace MFCA::WndAutoDelete {

namespace {

struct Impl;

// Objects whose windows are gone, in order of destruction. It lives apart from the pool
// so that windows destroyed while no pool runs are still deleted later.
struct Queue {
    std::deque<Impl*> entries;
    HWND pool = nullptr;
    bool running = false;
    ~Queue();
};
Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

struct Impl {
    CWnd* target = nullptr;
    ~Impl()
    {
        // Destroyed while queued: its object is no longer ours to delete.
        if (target) {
            target = nullptr;
            auto& q = TheQueue().entries;
            auto it = std::find(q.begin(), q.end(), this);
            if (it != q.end())
                q.erase(it);
        }
    }
    static bool Handle(const WndMessageFunctor& self, const WndMessageCall& call);
    WndMessageFunctor Handler() { return Private::MakeChainFunctor<WndMessage>(this, &Handle); }
};

void Flush()
{
    auto& q = TheQueue().entries;
    while (!q.empty()) {
        Impl* impl = q.front();
        q.pop_front();
        CWnd* target = impl->target;
        impl->target = nullptr;
        delete target;
    }
}

LRESULT PoolProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER || message == WM_NCDESTROY) {
        if (message == WM_TIMER)
            ::KillTimer(window, wParam); // restarted by the next queued window
        Flush();
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

Private::ViewClass g_poolClass(L"MFCA.WndAutoDelete.AutoDeletePool", CS_GLOBALCLASS, PoolProcedure);

bool Impl::Handle(const WndMessageFunctor& self, const WndMessageCall& call)
{
    WndMessage& m = call.GetMessage();
    if (m.GetMessageID() != WM_NCDESTROY)
        return false;
    auto* impl = static_cast<Impl*>(self.object);
    Queue& q = TheQueue();
    if (impl->target)
        return false;
    q.entries.push_back(impl);
    if (q.entries.size() == 1 && q.pool)
        ::SetTimer(q.pool, 1, 10, nullptr);
    impl->target = &m.GetWindow();
    return false;
}

// At library unload what is still queued is deleted.
Queue::~Queue()
{
    Flush();
}

} // namespace

void Startup()
{
    Queue& q = TheQueue();
    if (!q.running) {
        q.running = true;
        q.pool = ::CreateWindowExW(0, g_poolClass.Name(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    Flush();
}

void Shutdown()
{
    Queue& q = TheQueue();
    if (!q.running)
        return;
    HWND pool = q.pool;
    q.pool = nullptr;
    q.running = false;
    if (pool && ::IsWindow(pool))
        ::DestroyWindow(pool);
    Flush();
}

void BeAutoDeletable(WndExtras& window, bool on)
{
    Impl* present = window.FindExtension<Impl>();
    if (on) {
        if (!present)
            Private::InstallBehaviour(window, std::make_unique<Impl>());
    } else if (present) {
        Private::RemoveBehaviour(window, present); // takes it out of the queue
    }
}

bool IsAutoDeletable(const WndExtras& window) { return window.FindExtension<Impl>() != nullptr; }

} // namespace MFCA::WndAutoDelete
