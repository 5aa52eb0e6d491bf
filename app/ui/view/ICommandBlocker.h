#pragma once
// What blocks commands of the 3D view: the main frame asks every blocker of the active view
// before a command or its update request goes anywhere.
#include "platform/win/Types.h"

class ICommandBlocker {
public:
    virtual ~ICommandBlocker() = default;
    virtual bool IsBlocked(UINT commandId) const = 0;
};
