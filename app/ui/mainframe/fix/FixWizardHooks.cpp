/*
 * Holds the single process-wide pointer through which the frame reaches the wizard.
 */
#include "ui/mainframe/fix/FixWizardHooks.h"

namespace FixWizardHooks {

namespace {
IFixWizardSide* g_side = nullptr;
}

void InstallFixWizardSide(IFixWizardSide* side) { g_side = side; }

IFixWizardSide* GetFixWizardSide() { return g_side; }

} // namespace FixWizardHooks
