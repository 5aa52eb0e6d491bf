#pragma once
// Mouse modes by index (0 to 64). The modules that own the mode classes fill their rows at
// start-up; an index without a row, like one beyond 64, makes no mode.
#include <functional>
#include <memory>

#include "ui/mouse/MouseMode.h"

using MouseModeMaker = std::function<std::unique_ptr<MMOUSE>(CWnd* owner)>;

// Fills (or, with an empty maker, clears) the row of an index; false for an index outside
// 0 to 64.
bool RegisterMouseMode(int index, MouseModeMaker maker);
// A new mode for the owner, owned by the caller; null when the index has no row. What the
// mode's constructor throws passes on, with nothing left behind.
std::unique_ptr<MMOUSE> CreateMouseMode(int index, CWnd* owner);
