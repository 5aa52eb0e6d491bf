#pragma once
// Hands out element mask indices (128 at a time, last released first), keeps every
// registered mask sized to them, and optionally maps indices back to elements.
#include <algorithm>
#include <cstdint>
#include <vector>
#include "common/Locking.h"
#include "stdbase/MDataMask.h"

template <class T, class Locking>
class MDataMaskContainer : public Locking {
public:
    static constexpr uint32_t INDEX_BATCH = 128;

    MDataMaskContainer() = default;
    MDataMaskContainer(const MDataMaskContainer&) = delete;
    MDataMaskContainer& operator=(const MDataMaskContainer&) = delete;
    virtual ~MDataMaskContainer() { FreeTable(); }

    // Does nothing here; containers that can walk their elements override it.
    virtual void CompactIndices() {}

    uint32_t TakeIndex()
    {
        typename Locking::Guard guard(*this);
        if (m_free.GetCount() == 0) {
            for (uint32_t i = INDEX_BATCH; i-- > 0;)
                m_free.Push(m_count + i);
            m_count += INDEX_BATCH;
            for (IDataMask* m : m_masks)
                m->Resize(m_count);
            if (m_table)
                m_table->Resize(m_count, nullptr);
        }
        const uint32_t index = m_free.Pop();
        for (IDataMask* m : m_masks)
            m->ResetInfo(index);
        return index;
    }

    // n indices at once, the same that n calls of TakeIndex would give, in the same order.
    void TakeIndices(uint32_t* out, uint32_t n)
    {
        typename Locking::Guard guard(*this);
        uint32_t i = 0;
        while (i < n && m_free.GetCount() != 0)
            out[i++] = m_free.Pop();
        if (i < n) {
            // Whole batches, as TakeIndex makes them; what is left of the last waits on the
            // free stack, smallest on top.
            const uint32_t need = n - i;
            const uint32_t grow = (need + INDEX_BATCH - 1) / INDEX_BATCH * INDEX_BATCH;
            const uint32_t first = m_count;
            m_count += grow;
            for (uint32_t k = grow; k-- > need;)
                m_free.Push(first + k);
            for (IDataMask* m : m_masks)
                m->Resize(m_count);
            if (m_table)
                m_table->Resize(m_count, nullptr);
            for (uint32_t k = 0; k < need; ++k)
                out[i++] = first + k;
        }
        for (IDataMask* m : m_masks)
            for (uint32_t k = 0; k < n; ++k)
                m->ResetInfo(out[k]);
    }

    void ReleaseIndex(uint32_t index)
    {
        typename Locking::Guard guard(*this);
        m_free.Push(index);
        if (m_threshold < m_free.GetCount())
            CompactIndices();
    }

    // Element copy through the masks whose copy flag is on; reset through every mask.
    void CopyElement(uint32_t from, uint32_t to)
    {
        typename Locking::Guard guard(*this);
        for (IDataMask* m : m_masks)
            if (m->GetCopyFlag())
                m->CopyInfoAt(from, to);
    }
    void ResetElement(uint32_t index)
    {
        typename Locking::Guard guard(*this);
        for (IDataMask* m : m_masks)
            m->ResetInfo(index);
    }

    // Grows the count (and every mask) to at least n positions.
    void EnsureCount(uint32_t n)
    {
        typename Locking::Guard guard(*this);
        if (m_count < n)
            SetCount(n);
    }

    // Gives `e` the mask index n, swapping with the element that holds n, masks along;
    // needs the index table. Nothing when nobody holds n.
    void MoveToIndex(T* e, uint32_t n)
    {
        const uint32_t old = e->index;
        if (old == n || !m_table || n >= m_table->GetCount() || old >= m_table->GetCount())
            return;
        T* other = (*m_table)[n];
        if (!other)
            return;
        (*m_table)[n] = e;
        (*m_table)[old] = other;
        other->index = old;
        e->index = n;
        for (IDataMask* m : m_masks)
            m->SwapInfoAt(old, n);
    }

    uint32_t GetCount() const { return m_count; }
    uint32_t GetFreeCount() const { return m_free.GetCount(); }
    uint32_t GetFreeEntry(uint32_t i) const { return m_free[i]; }
    void SetCompactionThreshold(uint32_t t) { m_threshold = t; }
    const std::vector<IDataMask*>& GetMasks() const { return m_masks; }
    std::vector<IDataMask*>& GetMasks() { return m_masks; }

    // Index table (index -> element); null entries where no element holds the index.
    bool HasIndexTable() const { return m_table != nullptr; }
    T* GetElement(uint32_t index) const { return m_table ? (*m_table)[index] : nullptr; }
    void SetElement(uint32_t index, T* element)
    {
        if (m_table)
            (*m_table)[index] = element;
    }

    // Accepting a mask: sized to the indices handed out, then listed.
    void Accept(IDataMask* mask)
    {
        mask->Resize(m_count);
        m_masks.push_back(mask);
    }
    bool Drop(IDataMask* mask)
    {
        auto it = std::find(m_masks.begin(), m_masks.end(), mask);
        if (it == m_masks.end())
            return false;
        m_masks.erase(it);
        return true;
    }

    // Forgets every index (used when all element slots have gone).
    void Reset()
    {
        m_free.Destroy();
        m_count = 0;
        for (IDataMask* m : m_masks)
            m->Resize(0);
        FreeTable();
    }

protected:
    void MakeTable()
    {
        FreeTable();
        m_table = new MBlockStorage<T*>();
        m_table->Resize(m_count, nullptr);
    }
    void FreeTable()
    {
        delete m_table;
        m_table = nullptr;
    }
    // Compaction helpers for the derived containers.
    MBlockStorage<uint32_t>& FreeStack() { return m_free; }
    void SetCount(uint32_t n)
    {
        m_count = n;
        for (IDataMask* m : m_masks)
            m->Resize(n);
    }

    std::vector<IDataMask*> m_masks;
    uint32_t m_count = 0;
    uint32_t m_threshold = 0xFFFFFFFFu;
    MBlockStorage<uint32_t> m_free;
    MBlockStorage<T*>* m_table = nullptr;
};
