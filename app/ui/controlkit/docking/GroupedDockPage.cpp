#include "ui/controlkit/docking/GroupedDockPage.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<void (*)()>& GroupClearers()
{
    static std::vector<void (*)()> clearers;
    return clearers;
}

} // namespace

void groupeddock::RegisterGroup(void (*clear)())
{
    std::vector<void (*)()>& clearers = GroupClearers();
    if (std::find(clearers.begin(), clearers.end(), clear) == clearers.end())
        clearers.push_back(clear);
}

void ClearGroupedDockActivePages()
{
    for (void (*clear)() : GroupClearers())
        clear();
}
