#include "kernel/mesh/tracking/MStlCallback.h"
#include <algorithm>
#include <atomic>
#include <cstring>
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

namespace {

thread_local MStlNotificationQueue* t_openQueue = nullptr;

// The size of an event's record, 0 for the records that hold pointers into their sender's
// frame.
size_t RecordSize(int event)
{
    switch (event) {
    case STL_EVENT_DESTROYED:
    case STL_EVENT_CLEARED:
    case STL_EVENT_COPIED:
    case STL_EVENT_NORMALS_INVERTED:
        return sizeof(MStlEventMesh);
    case STL_EVENT_TRIANGLE_ADDED:
    case STL_EVENT_TRIANGLE_REMOVED:
    case STL_EVENT_TRIANGLE_INVERTED:
    case STL_EVENT_TRIANGLE_MOVED:
        return sizeof(MStlEventTriangle);
    case STL_EVENT_CORNER_REPLACED:
        return sizeof(MStlEventCorner);
    case STL_EVENT_TRIANGLE_CREATED:
        return sizeof(MStlEventTriangleCreated);
    case STL_EVENT_TRANSLATED:
        return sizeof(MStlEventTranslated);
    case STL_EVENT_STORAGE_BEGIN:
    case STL_EVENT_STORAGE_MOVED:
    case STL_EVENT_STORAGE_END:
        return sizeof(MStlEventStorage);
    case STL_EVENT_POINT_ADDED:
    case STL_EVENT_POINT_REMOVED:
        return sizeof(MStlEventPoint);
    case STL_EVENT_POINT_MOVED:
        return sizeof(MStlEventPointMoved);
    case STL_EVENT_POINT_REPLACED:
        return sizeof(MStlEventPointReplaced);
    case STL_EVENT_CLONED:
        return sizeof(MStlEventCloned);
    default:
        return 0;
    }
}

} // namespace

void MStlNotificationQueue::Open()
{
    m_outer = t_openQueue;
    t_openQueue = this;
}

void MStlNotificationQueue::Close()
{
    if (t_openQueue == this)
        t_openQueue = m_outer;
    m_outer = nullptr;
}

bool MStlNotificationQueue::Keep(int event, const MStlCallbackTable* table, const void* data)
{
    MStlNotificationQueue* queue = t_openQueue;
    if (!queue || queue->m_table != table || !data)
        return false;
    const size_t size = RecordSize(event);
    if (size == 0)
        return false;
    static_assert(sizeof(Entry::record) >= sizeof(MStlEventCorner) && sizeof(Entry::record) >= sizeof(MStlEventStorage) &&
                  sizeof(Entry::record) >= sizeof(MStlEventPointMoved));
    Entry entry{event, {}};
    std::memcpy(entry.record, data, size);
    queue->m_entries.push_back(entry);
    return true;
}

void MStlNotificationQueue::Replay()
{
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (Entry& e : entries)
        NotifyStlCallbacks(e.event, m_table, e.record);
}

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
    if (MStlNotificationQueue::Keep(event, table, data))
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
