#pragma once
// Stable identities of mesh objects. An object gets an entry (with an ID unique in its
// type) when first asked; handles refer to the entry, never to the object, so a handle
// outliving its object answers null, and an ID restored onto a new object (SetID) makes
// the old handles answer the new object.
#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>

template <class T>
class MRegisteredIDRegistry;
template <class T>
class MRegisteredHandleBase;

template <class T>
struct MRegisteredEntry;

// Where an object keeps its entry pointer; specialised for elements without the base.
template <class T>
struct MRegisteredEntryAccess {
    static MRegisteredEntry<T>* Get(const T* object) { return object->m_registeredEntry; }
    static void Set(T* object, MRegisteredEntry<T>* e) { object->m_registeredEntry = e; }
};

template <class T>
class MRegisteredID {
public:
    MRegisteredID() = default;
    explicit MRegisteredID(uint32_t v) : value(v) {}
    explicit MRegisteredID(const T* object);
    virtual ~MRegisteredID() = default;
    MRegisteredID(const MRegisteredID&) = default;
    MRegisteredID& operator=(const MRegisteredID&) = default;
    bool operator==(const MRegisteredID& o) const { return value == o.value; }

    uint32_t value = 0;
};

template <class T>
struct MRegisteredEntry {
    T* object = nullptr;
    MRegisteredID<T> id;
    std::set<MRegisteredHandleBase<T>*> referrers;
};

template <class ID, class T>
class MRegisteredObject {
public:
    MRegisteredObject() = default;
    // A copy is a new object: it has no identity yet.
    MRegisteredObject(const MRegisteredObject&) {}
    MRegisteredObject& operator=(const MRegisteredObject&) { return *this; }
    virtual ~MRegisteredObject() = default;

    MRegisteredEntry<T>* m_registeredEntry = nullptr;
};

template <class T>
class MRegisteredIDRegistry {
public:
    using Entry = MRegisteredEntry<T>;

    // Null once the registry has gone at exit.
    static MRegisteredIDRegistry* Instance()
    {
        static Holder holder;
        return holder.registry;
    }

    MRegisteredIDRegistry() = default;
    MRegisteredIDRegistry(const MRegisteredIDRegistry&) = delete;
    MRegisteredIDRegistry& operator=(const MRegisteredIDRegistry&) = delete;
    ~MRegisteredIDRegistry();

    Entry* GetOrCreateEntry(T* object)
    {
        if (Entry* e = MRegisteredEntryAccess<T>::Get(object))
            return e;
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Never hand out 0 (no identity), also after the counter wraps.
        while (m_nextID == 0 || FindEntry(m_nextID))
            ++m_nextID;
        Entry* e = CreateEntry(m_nextID, object);
        MRegisteredEntryAccess<T>::Set(object, e);
        ++m_nextID;
        return e;
    }

    Entry* FindEntry(uint32_t id)
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        auto it = m_entries.find(id);
        return it == m_entries.end() ? nullptr : it->second;
    }

    Entry* CreateEntry(uint32_t id, T* object)
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        auto e = std::make_unique<Entry>();
        e->object = object;
        e->id.value = id;
        m_entries.emplace(id, e.get());
        return e.release();
    }

    bool SetID(T* object, uint32_t id);

    // Called when an object dies: its entry becomes an orphan, or goes when unreferenced.
    void Release(T* object)
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        Entry* e = MRegisteredEntryAccess<T>::Get(object);
        if (!e)
            return;
        e->object = nullptr;
        if (e->referrers.empty())
            Erase(e);
        MRegisteredEntryAccess<T>::Set(object, nullptr);
    }

    void Erase(Entry* e)
    {
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            auto it = m_entries.find(e->id.value);
            if (it != m_entries.end() && it->second == e)
                m_entries.erase(it);
        }
        delete e;
    }

    uint32_t GetNextID() const { return m_nextID; }
    // Held while handles link to or leave an entry, so that links made on several threads
    // do not tear an entry's list of referrers.
    std::recursive_mutex& GetLock() { return m_lock; }
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    struct Holder {
        MRegisteredIDRegistry* registry = new MRegisteredIDRegistry();
        ~Holder()
        {
            MRegisteredIDRegistry* r = registry;
            registry = nullptr;
            delete r;
        }
    };

    std::recursive_mutex m_lock;
    std::map<uint32_t, Entry*> m_entries;
    uint32_t m_nextID = 1;
};

// Releases the identity of a dying object (no effect when it has none).
template <class T>
void ReleaseRegisteredEntry(T* object)
{
    if (!MRegisteredEntryAccess<T>::Get(object))
        return;
    if (MRegisteredIDRegistry<T>* r = MRegisteredIDRegistry<T>::Instance())
        r->Release(object);
    else
        MRegisteredEntryAccess<T>::Set(object, nullptr);
}

template <class T>
MRegisteredID<T>::MRegisteredID(const T* object)
{
    if (object)
        if (MRegisteredEntry<T>* e = MRegisteredEntryAccess<T>::Get(object))
            value = e->id.value;
}

template <class T>
class MRegisteredHandleBase {
public:
    using Entry = MRegisteredEntry<T>;

    MRegisteredHandleBase() = default;
    explicit MRegisteredHandleBase(T* object)
    {
        if (object)
            if (MRegisteredIDRegistry<T>* r = MRegisteredIDRegistry<T>::Instance())
                Assign(r->GetOrCreateEntry(object));
    }
    MRegisteredHandleBase(const MRegisteredHandleBase& o) { Assign(o.m_entry); }
    MRegisteredHandleBase& operator=(const MRegisteredHandleBase& o)
    {
        Assign(o.m_entry);
        return *this;
    }
    virtual ~MRegisteredHandleBase() { Assign(nullptr); }

    void Assign(Entry* e)
    {
        if (e == m_entry)
            return;
        MRegisteredIDRegistry<T>* registry = MRegisteredIDRegistry<T>::Instance();
        std::unique_lock<std::recursive_mutex> guard;
        if (registry)
            guard = std::unique_lock<std::recursive_mutex>(registry->GetLock());
        if (Entry* c = m_entry) {
            c->referrers.erase(this);
            m_entry = nullptr;
            if (c->referrers.empty()) {
                if (c->object) {
                    MRegisteredEntryAccess<T>::Set(c->object, nullptr);
                    c->object = nullptr;
                }
                if (MRegisteredIDRegistry<T>* r = MRegisteredIDRegistry<T>::Instance())
                    r->Erase(c);
                else
                    delete c;
            }
        }
        m_entry = e;
        if (e)
            e->referrers.insert(this);
    }
    void Reset() { Assign(nullptr); }
    T* Get() const { return m_entry ? m_entry->object : nullptr; }
    Entry* GetEntry() const { return m_entry; }
    uint32_t GetID() const { return m_entry ? m_entry->id.value : 0; }

private:
    friend class MRegisteredIDRegistry<T>;
    Entry* m_entry = nullptr;
};

template <class ID, class T>
class MRegisteredHandle : public MRegisteredHandleBase<T> {
public:
    using MRegisteredHandleBase<T>::MRegisteredHandleBase;
};

template <class T>
bool MRegisteredIDRegistry<T>::SetID(T* object, uint32_t id)
{
    Entry* r = GetOrCreateEntry(object);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Entry* s = FindEntry(id);
    if (s == r)
        return true;
    m_entries.erase(r->id.value);
    if (!s) {
        r->id.value = id;
        m_entries.emplace(id, r);
        return true;
    }
    m_entries.erase(id);
    if (s->object) {
        // Another object holds the ID: the two exchange IDs.
        s->id.value = r->id.value;
        r->id.value = id;
        m_entries.emplace(s->id.value, s);
        m_entries.emplace(id, r);
        return true;
    }
    // An orphan: this object adopts it, with every handle that referred to either.
    s->object = object;
    MRegisteredEntryAccess<T>::Set(object, s);
    m_entries.emplace(id, s);
    while (!r->referrers.empty()) {
        MRegisteredHandleBase<T>* h = *r->referrers.begin();
        r->referrers.erase(r->referrers.begin());
        h->m_entry = s;
        s->referrers.insert(h);
    }
    r->object = nullptr;
    delete r;
    return true;
}

template <class T>
MRegisteredIDRegistry<T>::~MRegisteredIDRegistry()
{
    for (auto& [id, e] : m_entries) {
        for (MRegisteredHandleBase<T>* h : e->referrers)
            h->m_entry = nullptr;
        if (e->object)
            MRegisteredEntryAccess<T>::Set(e->object, nullptr);
        delete e;
    }
    m_entries.clear();
}

// Entry pointers of points and triangles live outside the elements.
template <class E>
class MElementEntryTable {
public:
    static MElementEntryTable& Instance()
    {
        static MElementEntryTable table;
        return table;
    }
    MRegisteredEntry<E>* Find(const E* element)
    {
        if (m_size.load(std::memory_order_relaxed) == 0)
            return nullptr;
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        auto it = m_map.find(element);
        return it == m_map.end() ? nullptr : it->second;
    }
    void Set(const E* element, MRegisteredEntry<E>* e)
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (e)
            m_map[element] = e;
        else
            m_map.erase(element);
        m_size.store(m_map.size(), std::memory_order_relaxed);
    }
    bool IsEmpty() const { return m_size.load(std::memory_order_relaxed) == 0; }

private:
    std::recursive_mutex m_lock;
    std::map<const E*, MRegisteredEntry<E>*> m_map;
    std::atomic<size_t> m_size{0};
};
