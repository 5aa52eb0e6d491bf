#pragma once
// Lazy invalidation of cached values: an owner marks its tracker at each change (one
// store); the registered cache slots learn of it only when one of them is next asked.
#include <cstddef>
#include <set>
#include <vector>

class MCacheSlot;

class MChangeTracker {
public:
    MChangeTracker() = default;
    MChangeTracker(const MChangeTracker&) = delete;
    MChangeTracker& operator=(const MChangeTracker&) = delete;
    ~MChangeTracker();

    void MarkChanged() { m_clean = false; }
    void PropagateChangeToCaches();
    bool IsClean() const { return m_clean; }
    size_t GetSlotCount() const { return m_slots.size(); }

private:
    friend class MCacheSlot;
    bool m_clean = false;
    std::set<MCacheSlot*> m_slots;
};

class MCacheSlot {
public:
    // The label names the cache for readers of the code; it is not kept.
    explicit MCacheSlot(MChangeTracker* tracker = nullptr, const wchar_t* label = nullptr);
    MCacheSlot(const MCacheSlot& other);
    MCacheSlot& operator=(const MCacheSlot& other);
    ~MCacheSlot() { UnregisterCacheSlot(); }

    void RegisterCacheSlot(MChangeTracker* tracker, const wchar_t* label = nullptr);
    void UnregisterCacheSlot();
    bool IsRegistered() const { return m_tracker != nullptr; }
    MChangeTracker* GetTracker() const { return m_tracker; }

    bool IsValid()
    {
        Propagate();
        return m_valid;
    }
    void Validate()
    {
        Propagate();
        m_valid = true;
    }
    void Invalidate()
    {
        Propagate();
        m_valid = false;
    }

private:
    friend class MChangeTracker;
    void Propagate()
    {
        if (m_tracker && !m_tracker->m_clean)
            m_tracker->PropagateChangeToCaches();
    }
    MChangeTracker* m_tracker = nullptr;
    bool m_valid = false;
};

// One slot per tracker, for a cache that depends on several kinds of change.
class MCacheSlotSet {
public:
    void AddSlot(MChangeTracker* tracker, const wchar_t* label = nullptr);
    void Clear() { m_slots.clear(); }
    void ValidateAll();
    void InvalidateAll();
    bool CheckEntriesUpToDate();
    size_t GetCount() const { return m_slots.size(); }
    MCacheSlot& operator[](size_t i) { return m_slots[i]; }

private:
    std::vector<MCacheSlot> m_slots;
};

// The mesh's eleven trackers, in array order.
enum MStlChangeKind {
    TrackGeometry = 0,
    TrackTopology = 1,
    TrackPoints = 2,
    TrackGraphs = 3,
    TrackCurves = 4,
    // The kind bits of the triangles' second attribute byte (their class for the tools).
    TrackTriangleKinds = 5,
    TrackReserved6 = 6,
    TrackVisibility = 7,
    TrackColours = 8,
    TrackPlacement = 9,
    TrackBoundingBox = 10,
    TrackKindCount = 11
};
