/*
 * Switches the mouse manager in and out of mode 0 on behalf of tools that each use a sub-mode,
 * falling back to the global manager when none is given.
 */
#include "ui/mouse/marking/TriangleMarking.h"

#include "ui/mouse/MouseManager.h"

namespace TriangleMarking {
namespace {

constexpr int kMarkingMode = 0;

MMouseManagerBase* Manager(MMouseManagerBase* given)
{
    return given ? given : MMouseManager::GetInstance();
}

} // namespace

bool IsActive(int subMode, const MMouseManagerBase* mouse)
{
    const MMouseManagerBase* m = mouse ? mouse : MMouseManager::GetInstance();
    if (!m || m->GetActiveModeIndex() != kMarkingMode)
        return false;
    const MMOUSE* mode = m->GetActiveMode();
    return mode && mode->IsSubMode(subMode);
}

bool Toggle(int subMode, MMouseManagerBase* mouse)
{
    MMouseManagerBase* m = Manager(mouse);
    if (!m)
        return false;
    // Only the same sub-mode switches the mode off; with another one active, the code goes on and
    // changes the sub-mode.
    if (IsActive(subMode, m)) {
        m->PopMode(true);
        return false;
    }
    MMOUSE* mode = m->ActivateMode(kMarkingMode);
    // Checked again so that the sub-mode is not set on some other mode.
    if (!mode || m->GetActiveModeIndex() != kMarkingMode)
        return false;
    mode->SetSubMode(subMode);
    return true;
}

bool End(int subMode, int otherSubMode, MMouseManagerBase* mouse)
{
    MMouseManagerBase* m = Manager(mouse);
    if (!m || !(IsActive(subMode, m) || IsActive(otherSubMode, m)))
        return false;
    m->PopMode(true);
    return true;
}

} // namespace TriangleMarking
