#pragma once
// What the fix tool pages' handlers share: local profiles, the history record of a repair,
// the document's run, the memory check of the mode buttons and the display preferences.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/scene/database/History.h"
#include "ui/fix/toolpages/FixToolPages.h"

namespace CorvanCore {
class Part;
}

namespace Corvan::Fix::toolpage {

// A profile at its sections' reset values with only the named steps (FixStepFlag) set.
MStlBaseOperatorFixerProfile LocalProfile(unsigned steps);
std::vector<CorvanCore::Part*> PartsToFix();

// The history of a repair for the handler's life: one event of the type per distinct mesh
// of the selected parts (or of the parts to fix), each with the description.
class RepairHistory {
public:
    RepairHistory(int32_t eventType, const std::wstring& description, bool partsToFix = false);
    ~RepairHistory();
    RepairHistory(const RepairHistory&) = delete;
    RepairHistory& operator=(const RepairHistory&) = delete;

private:
    std::vector<CorvanCore::Part*> m_parts;
    std::unique_ptr<CorvanCore::HistoryUtilities::BatchOfScopedEvents> m_batch;
};

// The current document's run of the profile on the parts to fix under the undo kind;
// whether it changed anything.
bool RunFix(const MStlBaseOperatorFixerProfile& profile, int32_t kind);
// The on-disk store set up, then the active parts loaded (the user may refuse).
bool PartsInMemory();
void RedrawViews();
// The mouse manager's active mode and its variant (no mode: NoMode and -1).
struct ActiveMode {
    int mode;
    int variant;
};
ActiveMode GetActiveMode();
bool GetBoolPreference(const wchar_t* chapter, const wchar_t* name);
void SetBoolPreference(const wchar_t* chapter, const wchar_t* name, bool value);
// The open wizard's pages show the profile's colours again.
void ActivateWizardPages();

} // namespace Corvan::Fix::toolpage
