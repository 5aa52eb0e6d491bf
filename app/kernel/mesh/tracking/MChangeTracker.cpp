/*
 * Links cache slots to a change tracker in both directions, so that one change marks all
 * registered slots invalid. The tracker holds bare slot addresses and each slot points back, so
 * both sides must be updated together. Slot sets apply the same operations to a whole group.
 */
#include "kernel/mesh/tracking/MChangeTracker.h"

MChangeTracker::~MChangeTracker()
{
    // Slots may outlive the tracker; a cleared pointer keeps their later unregistering away from
    // the dead set.
    for (MCacheSlot* slot : m_slots)
        slot->m_tracker = nullptr;
}

void MChangeTracker::PropagateChangeToCaches()
{
    for (MCacheSlot* slot : m_slots)
        slot->m_valid = false;
    m_clean = true;
}

MCacheSlot::MCacheSlot(MChangeTracker* tracker, const wchar_t* label)
{
    if (tracker)
        RegisterCacheSlot(tracker, label);
}

MCacheSlot::MCacheSlot(const MCacheSlot& other)
{
    RegisterCacheSlot(other.m_tracker);
}

MCacheSlot& MCacheSlot::operator=(const MCacheSlot& other)
{
    // Self-assignment keeps the registration, yet validity is dropped in either case.
    if (this != &other)
        RegisterCacheSlot(other.m_tracker);
    m_valid = false;
    return *this;
}

void MCacheSlot::RegisterCacheSlot(MChangeTracker* tracker, const wchar_t*)
{
    // Leaving the old tracker first keeps a slot in at most one set; a null tracker just leaves it
    // unregistered.
    UnregisterCacheSlot();
    if (tracker) {
        m_tracker = tracker;
        tracker->m_slots.insert(this);
    }
}

void MCacheSlot::UnregisterCacheSlot()
{
    if (m_tracker) {
        m_tracker->m_slots.erase(this);
        m_tracker = nullptr;
    }
}

void MCacheSlotSet::AddSlot(MChangeTracker* tracker, const wchar_t* label)
{
    // Growing copies the slots, and copies start invalid.
    m_slots.emplace_back(tracker, label);
}

void MCacheSlotSet::ValidateAll()
{
    for (MCacheSlot& s : m_slots)
        s.Validate();
}

void MCacheSlotSet::InvalidateAll()
{
    for (MCacheSlot& s : m_slots)
        s.Invalidate();
}

bool MCacheSlotSet::CheckEntriesUpToDate()
{
    // One invalid slot is enough for false; an empty set counts as up to date.
    for (MCacheSlot& s : m_slots)
        if (!s.IsValid())
            return false;
    return true;
}
