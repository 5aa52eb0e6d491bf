#pragma once
// The information page's command blocker.
#include "ui/view/ICommandBlocker.h"

// While the information page covers the view: only a new project, opening a project (also a
// recent one), a recent part or a platform, the options, the manual and leaving the program
// stay available.
class CommandBlocker : public ICommandBlocker {
public:
    bool IsBlocked(UINT commandId) const override;
};
