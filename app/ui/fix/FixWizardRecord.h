#pragma once
// The one fix wizard of the program: the record of the open wizard that the repair code and
// the document ask about, the command that opens it, and the slot through which the wizard
// itself is made. The wizard's window belongs to the wizard; the record owns the object from
// its creation until the wizard's final clean-up hands it back.
#include <functional>
#include <memory>

#include "model/operations/undo/OperationTemplates.h"

class CWnd;

namespace CorvanCore {
class Part;
}

namespace Corvan::Fix {

// What the repair code needs of the wizard.
class IFixWizardWindow {
public:
    virtual ~IFixWizardWindow() = default;
    virtual bool HasWindow() const = 0;
    // Makes the modeless window with the frame as parent; false when it could not be made.
    virtual bool CreateWizardWindow(CWnd& frame) = 0;
    virtual void ShowWizardWindow() = 0;
    // The part of the part chooser; null when none is chosen.
    virtual CorvanCore::Part* GetChosenPart() const = 0;
    // Reloads the page with the key from the model (nothing by default).
    virtual void RefreshPage(int /*key*/) {}
    // Forgets the marking task a page chose for the marking-tool starter (nothing by default).
    virtual void ClearMarkingTask() {}
    // The marking task a page chose (0: none, the default).
    virtual int GetMarkingTask() const { return 0; }
    // Activates the page with the key (nothing by default).
    virtual void ActivatePage(int /*key*/) {}
    // Every page takes the new user unit (nothing by default).
    virtual void BroadcastUnitChanged() {}
};

// Makes the wizard object (no window yet). Without a creator no wizard opens.
using FixWizardCreator = std::function<std::unique_ptr<IFixWizardWindow>()>;
void SetFixWizardCreator(FixWizardCreator creator);

// The recorded wizard, null when none exists.
IFixWizardWindow* GetFixWizard();
// A wizard with a window: the one the repair commands work for.
bool IsFixWizardRunning();
// The running wizard's chosen part while it is among the parts a fix takes
// (GetSelectedPartsForFix); null otherwise.
CorvanCore::Part* GetFixWizardPart();
// The recorded wizard forgets the marking task a page chose; the frame asks for it when the
// fix tools' mouse mode changes.
void ClearFixWizardMarkingTask();
// The running wizard's marking task; 0 without a running wizard.
int GetFixWizardMarkingTask();
// What the open wizard's face offers the program's frame; nothing without an open wizard.
void RefreshFixWizardPage(int key);
void ActivateFixWizardPage(int key);
void BroadcastFixWizardUnitChanged();
// The wizard's last act once its window is gone, and the program's at shut-down: the
// record forgets the wizard and deletes it.
void DestroyFixWizard();
// Told after the wizard's window went and the record forgot the wizard (the frame's close
// handling); empty: nobody is.
void SetFixWizardClosedHandler(std::function<void()> handler);
// The wizard's final clean-up: DestroyFixWizard, then the closed handler.
void OnFixWizardWindowGone();

// Whether the active data set has parts for the wizard: any part for product code 72, else
// any selected part. Also the enabled state of the wizard command.
bool HasPartsForFixWizard();
// Opens the modeless wizard for the selected parts when the main window is a frame and
// the first part passes the standard-mode contract: makes the wizard when none exists and
// its window when it has none. An open wizard is left as it is.
void OpenFixWizard();

// The operation the wizard command runs under: no parameters, kind 0, its own contract; it
// is never handed to the operation manager, so opening the wizard leaves no undo entry.
class OperationFixWizard
    : public CorvanCore::Operation<CorvanCore::IUndoProviderImpl<1>, CorvanCore::ParametersDummy> {
public:
    OperationFixWizard() : Operation(0) {}
};

// The fix-wizard command: OpenFixWizard under an OperationFixWizard.
void RunFixWizardCommand();

} // namespace Corvan::Fix
