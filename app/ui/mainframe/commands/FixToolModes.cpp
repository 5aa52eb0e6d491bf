/*
 * Turns the code of the chosen fix tool into a mouse mode. The code is read and reset first,
 * together with the wizard's marking task, and only then are the view, the mouse manager and the
 * parts checked, so a choice is used up even when no mode can be activated. A table then gives the
 * mode and the setting it needs beforehand.
 */
#include "ui/mainframe/commands/FixToolModes.h"

#include <cstdint>

#include "document/DocumentHooks.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/mainframe/fix/FixWizardHooks.h"

namespace {

// While the wizard runs, its own part alone decides and active parts elsewhere do not count.
bool HaveFixParts()
{
    const DocumentHooks::IFixUtilities& fix = DocumentHooks::GetFixUtilities();
    if (fix.IsFixWizardRunning())
        return fix.GetFixWizardPart() != nullptr;
    return CorvanCore::Database::CountActiveParts(true) > 0;
}

// `how` picks the setter called before activation; `value` is the sub-kind or the on/off state,
// and Plain ignores it.
struct ModeOfCode {
    int32_t mode;
    enum { SubMode, Switch, Plain } how;
    int32_t value;
};

} // namespace

void ActivateMouseModeForToolPage(CorvanCore::DataSetView* activeView)
{
    // The choice is read before the buttons are cleared: clearing them first would leave
    // nothing to act on.
    int32_t code = 0;
    ToolPages::GetFixToolCode(code);
    ToolPages::SetFixToolCode(0);
    if (DocumentHooks::GetFixUtilities().IsFixWizardRunning())
        if (FixWizardHooks::IFixWizardSide* wizard = FixWizardHooks::GetFixWizardSide())
            wizard->ClearMarkingTask();
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!activeView || !mouse || !HaveFixParts())
        return;
    if (code == 11) {
        mouse->PopMode(false);
        return;
    }
    static const ModeOfCode modes[11] = {
        {0, ModeOfCode::SubMode, 2},  {15, ModeOfCode::SubMode, 11}, {0, ModeOfCode::SubMode, 1},
        {2, ModeOfCode::SubMode, 4},  {4, ModeOfCode::SubMode, 10},  {4, ModeOfCode::SubMode, 10},
        {27, ModeOfCode::Switch, 1},  {27, ModeOfCode::Switch, 0},   {4, ModeOfCode::SubMode, 15},
        {56, ModeOfCode::Plain, 0},
    };
    if (code < 1 || code > 10)
        return;
    // Codes start at 1, rows at 0: code 7 reads row 6, which turns the switch of mode 27 on and
    // then activates mode 27.
    const ModeOfCode& m = modes[code - 1];
    if (m.how == ModeOfCode::SubMode)
        mouse->SetModeSubKind(m.mode, m.value);
    else if (m.how == ModeOfCode::Switch)
        mouse->SetModeSwitch(m.mode, m.value != 0, activeView->GetDataSet());
    mouse->ActivateMode(m.mode);
}
