/*
 * Keeps a doubly linked list that owns its entries from Append until Remove deletes them. Clear
 * and the level filter both go through Remove, which keeps head, tail and count in step.
 */
#include "ui/render/RenderHelpers.h"

void SectionResultList::Append(std::unique_ptr<SectionResultEntry> entry)
{
    SectionResultEntry* added = entry.release();
    added->previous = tail;
    added->next = nullptr;
    if (tail)
        tail->next = added;
    else
        head = added;
    tail = added;
    ++count;
}

// The entry must be in this list, as that is not checked; null is ignored.
void SectionResultList::Remove(SectionResultEntry* entry)
{
    if (!entry)
        return;
    (entry->previous ? entry->previous->next : head) = entry->next;
    (entry->next ? entry->next->previous : tail) = entry->previous;
    entry->previous = entry->next = nullptr;
    --count;
    delete entry;
}

void SectionResultList::Clear()
{
    while (head)
        Remove(head);
}

void RemoveLowLevelEntries(SectionResultList& list)
{
    for (SectionResultEntry* entry = list.head; entry;) {
        // Read before Remove, which deletes the entry and its link.
        SectionResultEntry* following = entry->next;
        if (entry->level < 3)
            list.Remove(entry);
        entry = following;
    }
}

std::wstring ILogProvider::GetLogText(int32_t)
{
    return {};
}

std::wstring ILogProvider::GetFullLogText()
{
    return {};
}
