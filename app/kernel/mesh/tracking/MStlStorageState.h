#pragma once
// How a mesh holds its geometry: standard (linked points and triangles, editable), compact
// (flat arrays with shared vertices) or on disk (temporary files). The numbers are those the
// int forms of the storage calls and the storage events carry.
#include <cstdint>

enum class MStlStorageState : int32_t { Standard = 0, Compact = 1, OnDisk = 2 };

// The state of an int form; false (and `state` untouched) for any other number.
constexpr bool StlStorageStateFromInt(int value, MStlStorageState& state)
{
    if (value < int(MStlStorageState::Standard) || value > int(MStlStorageState::OnDisk))
        return false;
    state = MStlStorageState(value);
    return true;
}
