#include "kernel/mesh/tracking/MStlCallback.h"
#include <algorithm>
#include <atomic>
#include "kernel/mesh/core/MStlBase.h"

namespace {

struct GlobalLists {
    std::vector<MStlCallback*> lists[STL_EVENT_COUNT];
    std::atomic<uint32_t> counts[STL_EVENT_COUNT] = {};
};

GlobalLists& Globals()
{
    // Never destroyed: observers that live in statics may leave it during exit.
    static GlobalLists* globals = new GlobalLists;
    return *globals;
}

// Calls every entry of a list once, also when observers leave it (or are removed)
// during their call.
void Walk(std::vector<MStlCallback*>& list, int event, void* data)
{
    size_t i = 0;
    while (i < list.size()) {
        MStlCallback* c = list[i];
        const size_t before = list.size();
        c->Notify(event, data);
        if (list.size() != before && (i >= list.size() || list[i] != c))
            continue;
        ++i;
    }
}

} // namespace

std::recursive_mutex& MStlCallbackLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

MStlCallback::~MStlCallback()
{
    Detach();
    if (m_global) {
        std::lock_guard<std::recursive_mutex> guard(MStlCallbackLock());
        GlobalLists& g = Globals();
        for (int e = 0; e < STL_EVENT_COUNT; ++e) {
            auto& l = g.lists[e];
            l.erase(std::remove(l.begin(), l.end(), this), l.end());
            g.counts[e].store(uint32_t(l.size()), std::memory_order_release);
        }
    }
}

void MStlCallback::Detach()
{
    if (!m_mesh)
        return;
    MStlCallbackTable* table = m_mesh->GetCallbackTable();
    for (int e = 0; e < STL_EVENT_COUNT; ++e) {
        auto& l = table->m_lists[e];
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
    table->m_attached.erase(this);
    m_mesh = nullptr;
}

void MStlCallback::Attach(MStlBase* mesh)
{
    if (mesh == m_mesh)
        return;
    Detach();
    if (mesh) {
        m_mesh = mesh;
        mesh->GetCallbackTable()->m_attached.insert(this);
    }
}

void MStlCallback::Subscribe(int event, bool global)
{
    if (event < 0 || event >= STL_EVENT_COUNT)
        return;
    if (global) {
        SubscribeGlobal(event);
        return;
    }
    if (!m_mesh)
        return;
    auto& l = m_mesh->GetCallbackTable()->m_lists[event];
    if (std::find(l.begin(), l.end(), this) == l.end())
        l.push_back(this);
}

void MStlCallback::SubscribeGlobal(int event)
{
    if (event < 0 || event >= STL_EVENT_COUNT)
        return;
    std::lock_guard<std::recursive_mutex> guard(MStlCallbackLock());
    GlobalLists& g = Globals();
    auto& l = g.lists[event];
    if (std::find(l.begin(), l.end(), this) == l.end()) {
        l.push_back(this);
        m_global = true;
        g.counts[event].store(uint32_t(l.size()), std::memory_order_release);
    }
}

bool MStlCallback::IsSubscribedGlobally(int event) const
{
    if (event < 0 || event >= STL_EVENT_COUNT)
        return false;
    std::lock_guard<std::recursive_mutex> guard(MStlCallbackLock());
    const auto& l = Globals().lists[event];
    return std::find(l.begin(), l.end(), this) != l.end();
}

void MStlCallback::Unsubscribe(int event)
{
    if (m_mesh)
        UnregisterStlCallbackForEvent(event, m_mesh->GetCallbackTable(), this);
}

void MStlCallback::UnsubscribeAll()
{
    for (int e = 0; e < STL_EVENT_COUNT; ++e)
        Unsubscribe(e);
}

MStlCallbackTable::~MStlCallbackTable()
{
    for (MStlCallback* c : m_attached)
        c->m_mesh = nullptr;
}

void UnregisterStlCallbackForEvent(int event, MStlCallbackTable* table, MStlCallback* observer)
{
    if (!table || event < 0 || event >= STL_EVENT_COUNT)
        return;
    auto& l = table->m_lists[event];
    auto it = std::find(l.begin(), l.end(), observer);
    if (it != l.end())
        l.erase(it);
}

void NotifyStlCallbacks(int event, MStlCallbackTable* table, void* data)
{
    if (event < 0 || event >= STL_EVENT_COUNT)
        return;
    std::lock_guard<std::recursive_mutex> guard(MStlCallbackLock());
    if (table)
        Walk(table->m_lists[event], event, data);
    Walk(Globals().lists[event], event, data);
}

bool HasNoStlCallbacks(int event, const MStlCallbackTable* table)
{
    if (event < 0 || event >= STL_EVENT_COUNT)
        return true;
    if (table && !table->m_lists[event].empty())
        return false;
    return Globals().counts[event].load(std::memory_order_acquire) == 0;
}

void NotifyMeshDestroyed(MStlCallbackTable* table)
{
    MStlBase* mesh = table->m_mesh;
    MStlEventMesh record{mesh};
    Walk(table->m_lists[STL_EVENT_DESTROYED], STL_EVENT_DESTROYED, &record);
    std::lock_guard<std::recursive_mutex> guard(MStlCallbackLock());
    Walk(Globals().lists[STL_EVENT_DESTROYED], STL_EVENT_DESTROYED, &record);
}
