/*
 * Holds the edges in one vector that insertion only appends to and the next read puts in order.
 * Every read goes through Settle, which returns at once while the sorted count equals the vector's
 * size. Removal just marks an entry, so the order that the binary search relies on stays intact;
 * marked entries are dropped when a read follows a later insertion.
 */
#include "kernel/reduction/MStlEdgeSet.h"

#include <algorithm>

namespace {

template <class E>
bool Before(const E& e, uint32_t first, uint32_t second)
{
    return e.first->index < first || (e.first->index == first && e.second->index < second);
}

} // namespace

void MStlEdgeSet::Insert(MStlPoint* a, MStlPoint* b)
{
    if (!a || !b || a == b)
        return;
    if (b->index < a->index)
        std::swap(a, b);
    m_entries.push_back({a, b, false});
}

void MStlEdgeSet::Settle() const
{
    if (m_sorted == m_entries.size())
        return;
    // Removed entries must go before the repeats do: when an edge was removed and then inserted
    // again, std::unique could otherwise keep the marked copy and lose the live one.
    if (m_removed)
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.removed; }),
                        m_entries.end());
    auto less = [](const Entry& x, const Entry& y) { return Before(x, y.first->index, y.second->index); };
    std::sort(m_entries.begin(), m_entries.end(), less);
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                [](const Entry& x, const Entry& y) { return x.first == y.first && x.second == y.second; }),
                    m_entries.end());
    m_sorted = m_entries.size();
    m_removed = 0;
    m_firstLive = 0;
}

const MStlEdgeSet::Entry* MStlEdgeSet::Find(const MStlPoint* a, const MStlPoint* b) const
{
    if (!a || !b)
        return nullptr;
    if (b->index < a->index)
        std::swap(a, b);
    Settle();
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), a,
                               [b](const Entry& e, const MStlPoint* p) { return Before(e, p->index, b->index); });
    if (it == m_entries.end() || it->first != a || it->second != b || it->removed)
        return nullptr;
    return &*it;
}

bool MStlEdgeSet::Contains(const MStlPoint* a, const MStlPoint* b) const
{
    return Find(a, b) != nullptr;
}

bool MStlEdgeSet::Remove(const MStlPoint* a, const MStlPoint* b)
{
    Entry* e = const_cast<Entry*>(Find(a, b));
    if (!e)
        return false;
    e->removed = true;
    ++m_removed;
    // Skips the removed run at the front so that First needs no search: once the two smallest of
    // five edges are removed, m_firstLive is 2.
    while (m_firstLive < m_sorted && m_entries[m_firstLive].removed)
        ++m_firstLive;
    return true;
}

size_t MStlEdgeSet::Size() const
{
    Settle();
    return m_sorted - m_removed;
}

MStlEdgeSet::Edge MStlEdgeSet::First() const
{
    Settle();
    const Entry& e = m_entries[m_firstLive];
    return {e.first, e.second};
}

std::vector<MStlEdgeSet::Edge> MStlEdgeSet::Edges() const
{
    Settle();
    std::vector<Edge> out;
    out.reserve(m_sorted - m_removed);
    for (const Entry& e : m_entries)
        if (!e.removed)
            out.emplace_back(e.first, e.second);
    return out;
}

void MStlEdgeSet::Clear()
{
    m_entries.clear();
    m_sorted = m_removed = m_firstLive = 0;
}
