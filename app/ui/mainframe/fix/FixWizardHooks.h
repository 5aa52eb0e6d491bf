#pragma once
// The fix wizard as the main frame reaches it. The wizard belongs to the fix subsystem,
// which the frame does not see: at start-up the program installs the wizard's side here and
// removes it (null) before the wizard goes. Whether a wizard is open the frame asks the
// document's fix utilities, as every other caller does. Without a side nothing opens and
// every call does nothing.
namespace FixWizardHooks {

// The page the frame refreshes after the hole tools and activates for the marking modes.
constexpr int kHolesPage = 6;

class IFixWizardSide {
public:
    virtual ~IFixWizardSide() = default;
    // The fix-wizard command: opens the wizard for the selected parts; an open one stays.
    virtual void Run() = 0;
    // Every page of the open wizard takes the new user unit.
    virtual void BroadcastUnitChanged() = 0;
    // The open wizard's page with the key; nothing when it has none.
    virtual void ActivatePage(int key) = 0;
    virtual void RefreshPage(int key) = 0;
    // The open wizard forgets the marking task a page chose.
    virtual void ClearMarkingTask() = 0;
};

// Not owned; null removes it.
void InstallFixWizardSide(IFixWizardSide* side);
// Null when none is installed.
IFixWizardSide* GetFixWizardSide();

} // namespace FixWizardHooks
