/*
 * Holds one maker slot per mode index in a table that registration overwrites and creation reads.
 */
#include "ui/mouse/MouseModeFactory.h"

#include <array>

namespace {

// Built on first use, so a registration made during another module's static initialisation finds
// it ready.
std::array<MouseModeMaker, MouseModeIndex::Last + 1>& Rows()
{
    static std::array<MouseModeMaker, MouseModeIndex::Last + 1> rows;
    return rows;
}

bool InRange(int index)
{
    return index >= 0 && index <= MouseModeIndex::Last;
}

} // namespace

bool RegisterMouseMode(int index, MouseModeMaker maker)
{
    if (!InRange(index))
        return false;
    Rows()[size_t(index)] = std::move(maker);
    return true;
}

std::unique_ptr<MMOUSE> CreateMouseMode(int index, CWnd* owner)
{
    if (!InRange(index) || !Rows()[size_t(index)])
        return nullptr;
    return Rows()[size_t(index)](owner);
}
