#pragma once
// Starting and ending the measurement mouse mode that matches the active measurement page.
// The modes (31 to 36) belong to the measurement tools, which fill their rows of the mode
// table; while a row is empty its mode does not start.
#include "ui/mainframe/windows/ToolPageState.h"

namespace ToolPages {

// The measurement modes: 31 angle, 32 annotation, 33 distance, 34 information, 35 radius,
// 36 the distance page's special sub-mode (its first value 64).
bool IsMeasurementMode(int index);
// The mode a page starts (0 for none).
int MeasurementModeOfPage(const IMeasurePage& page);

// Ends a running measurement mode, or starts the active page's; without a page the mouse
// manager returns to its default mode.
void StartMeasurementMode();
// Ends the current mode when it is a measurement mode.
void EndMeasurementMode();
// The active page's mode takes the page's settings without switching modes (nothing while
// the measurement modes are not there).
void ApplyMeasurementPageSettings();
// The page state again from the tool sheets, then the measurement mode ends; not re-entered.
void RefreshMeasurementPage();

} // namespace ToolPages
