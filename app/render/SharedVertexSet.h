#pragma once
// The welding state of a static shared stream: each distinct vertex of the chunk being built
// stored once, and every added vertex recorded as a 16-bit index into them. Vertices are the
// same when every component is equal; floats are compared by their canonical bits, so -0.0
// equals 0.0 and every NaN equals every other NaN (comparing NaNs as floats would break the
// lookup). Indices are handed out in order of first appearance, from 0 after each reset.
//
// The lookup is an open-addressing table sized once for the chunk capacity and cleared per
// chunk, so adding a vertex never allocates once the first chunk has been built.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/VertexFormats.h"

template <class V> class IVSharedVertexSet {
public:
    static_assert(sizeof(V) % 4 == 0, "vertex components are 4-byte units");
    static constexpr size_t kWords = sizeof(V) / 4;

    // Makes room for `capacity` distinct vertices (the stream's unique capacity).
    void Allocate(size_t capacity)
    {
        assert(capacity <= 0xFFFF + size_t(1));
        m_unique.assign(capacity, V{});
        m_keys.assign(capacity, Key{});
        size_t slots = 1;
        while (slots < capacity * 2)
            slots <<= 1;
        m_slots.assign(slots, 0);
        m_mask = slots - 1;
        m_count = 0;
        m_indices.clear();
    }
    // Frees the distinct-vertex array and the table (the stream does this at End).
    void Free()
    {
        std::vector<V>().swap(m_unique);
        std::vector<Key>().swap(m_keys);
        std::vector<uint32_t>().swap(m_slots);
        m_count = 0;
        m_indices.clear();
    }
    bool IsAllocated() const { return !m_unique.empty(); }
    size_t Capacity() const { return m_unique.size(); }

    // The caller makes sure there is room for one more distinct vertex.
    void Add(const V& v)
    {
        Key key;
        CanonicalKey(v, key);
        size_t slot = Hash(key) & m_mask;
        while (const uint32_t entry = m_slots[slot]) {
            if (std::memcmp(m_keys[entry - 1].words, key.words, sizeof key.words) == 0) {
                m_indices.push_back(uint16_t(entry - 1));
                return;
            }
            slot = (slot + 1) & m_mask;
        }
        assert(m_count < m_unique.size());
        m_unique[m_count] = v;
        m_keys[m_count] = key;
        m_slots[slot] = uint32_t(m_count + 1);
        m_indices.push_back(uint16_t(m_count));
        ++m_count;
    }

    size_t Count() const { return m_count; }
    size_t IndexCount() const { return m_indices.size(); }
    const std::vector<uint16_t>& Indices() const { return m_indices; }
    const V* Unique() const { return m_unique.data(); }

    // Every distinct vertex to its index in `vertices` (converted for Direct3D when asked),
    // then the index list in order to `indices`; either may be null to skip it.
    void CopyOut(unsigned char* vertices, uint16_t* indices, bool toDirect3D) const
    {
        if (vertices) {
            if (toDirect3D)
                for (size_t i = 0; i < m_count; ++i)
                    WriteDirect3DVertex(vertices + i * sizeof(V), m_unique[i]);
            else if (m_count)
                std::memcpy(vertices, m_unique.data(), m_count * sizeof(V));
        }
        if (indices && !m_indices.empty())
            std::memcpy(indices, m_indices.data(), m_indices.size() * sizeof(uint16_t));
    }

    // Forgets the chunk's vertices and indices; the arrays stay for the next chunk.
    void Reset()
    {
        if (m_count)
            std::fill(m_slots.begin(), m_slots.end(), 0u);
        m_count = 0;
        m_indices.clear();
    }

private:
    struct Key {
        uint32_t words[kWords];
    };

    static void CanonicalKey(const V& v, Key& key)
    {
        std::memcpy(key.words, &v, sizeof(V));
        for (size_t w = 0; w < kWords; ++w) {
            if (IsColourWord(w))
                continue;
            uint32_t& bits = key.words[w];
            if ((bits & 0x7FFFFFFFu) == 0)
                bits = 0; // -0.0 is 0.0
            else if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu))
                bits = 0x7FC00000u; // one NaN
        }
    }

    static constexpr bool IsColourWord(size_t w)
    {
        if constexpr (V::kHasColour)
            return w == offsetof(V, colour) / 4;
        else
            return false;
    }

    static size_t Hash(const Key& key)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t w : key.words) {
            h ^= w;
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        return size_t(h);
    }

    std::vector<V> m_unique;
    std::vector<Key> m_keys;
    std::vector<uint32_t> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    std::vector<uint16_t> m_indices;
};
