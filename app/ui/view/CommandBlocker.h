#pragma once
// The information page's command blocker.
#include "ui/view/ICommandBlocker.h"

// While the information page covers the view: only a new project, opening a project or a
// platform, the options and the manual stay available.
class CommandBlocker : public ICommandBlocker {
public:
    bool IsBlocked(UINT commandId) const override;
};
