#pragma once
// A docking layout read back from a profile may name a control bar in two places (it then
// appears in the first only) and keep floating frames whose bars all went that way (they
// are dropped). A repair that had to drop names says so in the error log, with the mode.
#include <string>

#include "platform/mfc/CDockState.h"

// True when a bar listed twice was dropped; the empty floating frames alone do not count.
bool RepairDockState(CDockState& state, const std::wstring& modeName);
