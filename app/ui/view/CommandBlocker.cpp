#include "ui/view/CommandBlocker.h"

#include <algorithm>
#include <iterator>

bool CommandBlocker::IsBlocked(UINT commandId) const
{
    // "File.Project.New", "File.Project.Load", "Options.Options", "MultiPlatform.NewPlatform",
    // "Help.Manual", "MultiPlatform.LoadPlatform".
    static const UINT open[] = {57600, 38254, 33809, 38574, 38828, 41532};
    return std::find(std::begin(open), std::end(open), commandId) == std::end(open);
}
