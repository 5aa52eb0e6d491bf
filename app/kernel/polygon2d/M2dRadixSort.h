#pragma once
// Stable sort by a 64-bit key: radix passes over the key's digits that vary, 16-bit digits
// for many elements, 8-bit ones for few (where clearing 65536 counts would dominate).
#include <algorithm>
#include <cstdint>
#include <utility>
#include "kernel/mesh/containers/MScratchMemory.h"

template <class Vector, class Key>
void RadixSortByKey(Vector& items, Key&& key)
{
    if (items.size() < 2)
        return;
    const unsigned bits = items.size() >= 8192 ? 16 : 8;
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    uint64_t differ = 0;
    for (const auto& t : items)
        differ |= key(t) ^ key(items[0]);
    Vector spare(items.size());
    MScratchVector<uint32_t> slots(size_t(1) << bits);
    for (unsigned shift = 0; shift < 64; shift += bits) {
        if (((differ >> shift) & mask) == 0)
            continue;
        std::fill(slots.begin(), slots.end(), 0);
        for (const auto& t : items)
            ++slots[(key(t) >> shift) & mask];
        uint32_t sum = 0;
        for (uint32_t& c : slots)
            sum += std::exchange(c, sum);
        for (const auto& t : items)
            spare[slots[(key(t) >> shift) & mask]++] = t;
        items.swap(spare);
    }
}
