#include "ui/render/RenderHelpers.h"

void IVVertexContainerSTLDataTrianglesTextured::SetColour(bool flag, const float colour[4])
{
    bool same = flag == m_flag;
    // `==` is false for a component that is not a number: it counts as a change.
    for (int i = 0; same && i < 4; ++i)
        same = colour[i] == m_colour[i];
    if (same)
        return;
    m_flag = flag;
    for (int i = 0; i < 4; ++i)
        m_colour[i] = colour[i];
    ReleaseStreams();
}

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
