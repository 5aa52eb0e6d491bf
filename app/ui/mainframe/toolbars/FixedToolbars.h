#pragma once
// The content of the frame's two fixed toolbars: the view toolbar's navigation buttons, the
// flow toolbar's steps with their sub-toolbars, and the step commands, bound on the frame's
// default command dispatcher (not in its handler table: they exist only with the bar). A
// step command opens or closes the step's sub-toolbar; its update rule enables the step and
// ticks it while the sub-toolbar is open, and a step that becomes disabled closes it.
#include <cstdint>
#include <functional>

#include "mfcext/CmdDispatch.h"

class CCmdTarget;
class CCmdUI;
class CFlowToolbar;
class CSimpleToolbar;

namespace FixedToolbars {

// The view toolbar's control id: the flow toolbar keeps the standard toolbar id, and a dock
// state must name each bar once.
constexpr uint32_t kViewToolbarId = 0xE820;

// The steps and the commands that only the flow toolbar carries.
constexpr uint32_t kPlatformStep = 41516;
constexpr uint32_t kPartsStep = 41517;
constexpr uint32_t kPositionStep = 41518;
constexpr uint32_t kVerifyStep = 41519;
constexpr uint32_t kReportStep = 41520;
constexpr uint32_t kAnalyseParts = 41513; // Tools.AnalyseParts
constexpr uint32_t kBuildCommand = 38845;
constexpr uint32_t kBuildText = 41534;

// What command 41514 runs: the real-life measurement the shell installs; without one the
// command is greyed. Command 41515 opens the preferences on the page of its settings.
std::function<void()>& RealLifeMeasurementOpener();

void FillViewToolbar(CSimpleToolbar& bar);
void FillFlowToolbar(CFlowToolbar& bar);
void BindFlowToolbarCommands(MFCA::CmdMessageDispatcher& commands);

// The handlers bound there; `target` is the command's target (the frame).
using StepCommand = void (*)(CCmdTarget& target, unsigned int step);
using StepUpdate = void (*)(CCmdTarget& target, CCmdUI& ui);
void ToggleFlowStep(CCmdTarget& target, unsigned int step);
void UpdateFlowStep(CCmdTarget& target, CCmdUI& ui);
// Enabled while the active data set holds parts.
void UpdateFlowStepParts(CCmdTarget& target, CCmdUI& ui);
// Enabled while the database lists data sets besides the main one, or the main one is active.
void UpdateFlowStepDataSets(CCmdTarget& target, CCmdUI& ui);
// The real-life measurement's two commands, bound there with the steps; always enabled
// while their work is there.
void RunRealLifeMeasurementCommand(CCmdTarget& target, unsigned int id);
void UpdateRealLifeMeasurementCommand(CCmdTarget& target, CCmdUI& ui);
// Calls the bound StepCommand with the command's id.
bool FlowStepCommandInvoker(const MFCA::CmdMessageFunctor& self, const MFCA::CmdMessageCall& call);

// The flow toolbar among the control bars of the target's frame; null without one.
CFlowToolbar* FindFlowToolbar(CCmdTarget& target);

} // namespace FixedToolbars
