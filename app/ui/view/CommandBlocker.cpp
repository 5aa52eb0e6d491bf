#include "ui/view/CommandBlocker.h"

#include <algorithm>
#include <iterator>

bool CommandBlocker::IsBlocked(UINT commandId) const
{
    // "File.Project.New", "File.Project.Load", "Options.Options", "MultiPlatform.NewPlatform",
    // "Help.Manual", "MultiPlatform.LoadPlatform", and "File.Exit": a program that cannot be
    // left from its File menu while the page shows is a trap.
    // "File.Part.Import" too: a first part is brought into an empty start as often by
    // Import part as by Load project, and either gives the scene back.
    static const UINT open[] = {57600, 38254, 33809, 38574, 38828, 41532, 57665, 32925};
    // A recent project (38339-38342) opens as Load project does; a recent part (38343-38346)
    // brings the parts scene as an import into the empty start does.
    if (commandId >= 38339 && commandId <= 38346)
        return false;
    return std::find(std::begin(open), std::end(open), commandId) == std::end(open);
}
