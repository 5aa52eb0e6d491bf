#pragma once
// The fix wizard joined to the main frame: the frame's wizard slot filled with the wizard's
// record, and the wizard's close handed to the frame. Installed with the fix subsystem,
// removed before it goes.
namespace Corvan {

void JoinFixWizardToFrame();
void SeparateFixWizardFromFrame();

} // namespace Corvan
