#pragma once
// Observers of meshes: 23 numbered events, one list per event on each mesh and one
// process-wide list per event for observers of every mesh.
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>
#include "kernel/mesh/tracking/MStlStorageState.h"

class MStlBase;
class MStlCallbackTable;
class MMTransform;
struct MStlTriangle;
struct MStlPoint;

enum MStlEvent {
    STL_EVENT_DESTROYED = 0,
    STL_EVENT_TRIANGLE_ADDED = 1,
    STL_EVENT_TRIANGLE_REMOVED = 2,
    STL_EVENT_CORNER_REPLACED = 3,
    STL_EVENT_TRIANGLE_INVERTED = 4,
    STL_EVENT_TRIANGLE_MOVED = 5,
    STL_EVENT_TRIANGLE_CREATED = 6,
    STL_EVENT_CLEARED = 7,
    STL_EVENT_COPIED = 8,
    STL_EVENT_TRANSLATED = 9,
    STL_EVENT_SCALED = 10,
    STL_EVENT_TRANSFORMED = 11,
    STL_EVENT_STORAGE_BEGIN = 12,
    STL_EVENT_STORAGE_MOVED = 13,
    STL_EVENT_STORAGE_END = 14,
    STL_EVENT_POINT_ADDED = 17,
    STL_EVENT_POINT_REMOVED = 18,
    STL_EVENT_POINT_MOVED = 19,
    STL_EVENT_POINT_REPLACED = 20,
    STL_EVENT_NORMALS_INVERTED = 21,
    STL_EVENT_CLONED = 22,
    STL_EVENT_COUNT = 23
};

// Argument records: the data pointer of Notify points at one of these, built on the
// sender's stack.
struct MStlEventMesh { MStlBase* mesh; };                   // 0, 7, 8, 21
struct MStlEventTriangle { MStlTriangle* triangle; };       // 1, 2, 4, 5
struct MStlEventCorner { MStlTriangle* triangle; MStlPoint* newPoint; uint8_t corner; }; // 3
struct MStlEventTriangleCreated { MStlTriangle* triangle; MStlTriangle* source; };       // 6
struct MStlEventTranslated { int32_t dx, dy, dz; };                                     // 9
struct MStlEventScaled { const float* factors; const int32_t* centre; };                // 10
struct MStlEventTransformed { const MMTransform* transform; bool flag; };               // 11
struct MStlEventStorage { MStlStorageState current, target; };                          // 12-14
struct MStlEventPoint { MStlPoint* point; };                                            // 17, 18
struct MStlEventPointMoved { MStlPoint* point; int32_t oldX, oldY, oldZ; };             // 19
struct MStlEventPointReplaced { MStlPoint* oldPoint; MStlPoint* replacement; };         // 20
struct MStlEventCloned { MStlBase* source; MStlBase* target; };                         // 22

class MStlCallback {
public:
    MStlCallback() = default;
    MStlCallback(const MStlCallback&) = delete;
    MStlCallback& operator=(const MStlCallback&) = delete;
    virtual ~MStlCallback();
    virtual void Notify(int event, void* data) = 0;

    // Null when not attached or once the mesh has died.
    MStlBase* GetMesh() const { return m_mesh; }
    void Attach(MStlBase* mesh);
    void Subscribe(int event, bool global = false);
    void SubscribeGlobal(int event);
    bool IsSubscribedGlobally(int event) const;
    void Unsubscribe(int event);
    void UnsubscribeAll();

private:
    friend class MStlCallbackTable;
    void Detach();
    MStlBase* m_mesh = nullptr;
    bool m_global = false; // subscribed to some global list at some time
};

class MStlCallbackTable {
public:
    explicit MStlCallbackTable(MStlBase* mesh) : m_mesh(mesh) {}
    MStlCallbackTable(const MStlCallbackTable&) = delete;
    MStlCallbackTable& operator=(const MStlCallbackTable&) = delete;
    // The observers are told nothing more and read a null mesh from now on.
    ~MStlCallbackTable();

    MStlBase* GetMesh() const { return m_mesh; }
    const std::vector<MStlCallback*>& GetList(int event) const { return m_lists[event]; }
    bool IsAttached(const MStlCallback* c) const { return m_attached.count(const_cast<MStlCallback*>(c)) != 0; }

private:
    friend class MStlCallback;
    friend void UnregisterStlCallbackForEvent(int, MStlCallbackTable*, MStlCallback*);
    friend void NotifyStlCallbacks(int, MStlCallbackTable*, void*);
    friend bool HasNoStlCallbacks(int, const MStlCallbackTable*);
    friend void NotifyMeshDestroyed(MStlCallbackTable*);
    MStlBase* m_mesh;
    std::set<MStlCallback*> m_attached;
    std::vector<MStlCallback*> m_lists[STL_EVENT_COUNT];
};

// Notifications of one mesh held back on the thread that sends them, to be dispatched later
// and elsewhere, in the order they were sent: while a queue is open on a thread, every
// notification of its mesh sent on that thread is kept with a copy of its record instead
// of reaching the observers (the mesh's and the global ones). Parallel editors open one
// per worker so that observers run on the calling thread only, after the work. Records
// that point into their sender's frame (events 10 and 11) cannot be kept: they are
// dispatched at once. The records' triangles and points must outlive the replay.
class MStlNotificationQueue {
public:
    explicit MStlNotificationQueue(MStlCallbackTable* table) : m_table(table) {}
    MStlNotificationQueue(const MStlNotificationQueue&) = delete;
    MStlNotificationQueue& operator=(const MStlNotificationQueue&) = delete;

    // Opens the queue on the calling thread (over any queue already open there) until Close.
    void Open();
    void Close();
    // Dispatches what was kept, in order, on the calling thread, and empties the queue.
    void Replay();
    size_t Count() const { return m_entries.size(); }

    // The dispatcher's side: true when an open queue of this thread took the notification.
    static bool Keep(int event, const MStlCallbackTable* table, const void* data);

private:
    struct Entry {
        int event;
        alignas(8) unsigned char record[32];
    };
    MStlCallbackTable* m_table;
    std::vector<Entry> m_entries;
    MStlNotificationQueue* m_outer = nullptr;
};

// The process-wide recursive lock of dispatch and the global lists.
std::recursive_mutex& MStlCallbackLock();

void UnregisterStlCallbackForEvent(int event, MStlCallbackTable* table, MStlCallback* observer);
void NotifyStlCallbacks(int event, MStlCallbackTable* table, void* data);
// Takes no lock: answers from per-event counts.
bool HasNoStlCallbacks(int event, const MStlCallbackTable* table);
void NotifyMeshDestroyed(MStlCallbackTable* table);
