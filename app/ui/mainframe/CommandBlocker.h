#pragma once
// What blocks commands of the 3D view: the main frame asks every blocker of the active view
// before a command or its update request goes anywhere.
#include "platform/win/Types.h"

class ICommandBlocker {
public:
    virtual ~ICommandBlocker() = default;
    virtual bool IsBlocked(UINT commandId) const = 0;
};

// While the information page covers the view: only a new project, opening a project or a
// platform, the options and the manual stay available.
class CommandBlocker : public ICommandBlocker {
public:
    bool IsBlocked(UINT commandId) const override;
};
