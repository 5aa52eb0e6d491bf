#pragma once
// A docking layout read back from a profile may name a control bar in two places, shown or
// hidden (it then appears in the first only), and keep floating frames whose bars all went
// that way (they are dropped; a floating bar's own record stays). A repair that had to drop
// names says so in the error log, with the mode.
#include <string>

#include "platform/mfc/CDockState.h"

class MGuiProfile;

// True when a bar listed twice was dropped; the empty floating frames alone do not count.
bool RepairDockState(CDockState& state, const std::wstring& modeName);

// Every mode of the profile that has a docking layout, repaired with the mode's name.
void RepairProfileDockStates(MGuiProfile& profile);

// Takes a bar out of the layout: its own record and its place in every row (a row it leaves
// empty goes too). For a bar the frame never makes, such as the tabbed toolbar's container
// while toolbars are not managed, so that the rest of the layout still applies.
void DropBarFromDockState(CDockState& state, UINT barId);
