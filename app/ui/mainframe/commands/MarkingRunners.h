#pragma once
// The marking commands as undo steps: the action runs in a marking operation of the
// command's kind over the given parts; a step the operation manager carried out tells the
// document what changed (20 marks, 21 visibility) and redraws the views, a refused or
// failed one neither.
#include <cstdint>
#include <vector>

namespace CorvanCore {
class Part;
}
namespace Marking {
class IFunctorBase;
}

namespace MarkingRunners {

// The document notification codes the runs send.
constexpr int32_t kMarksChanged = 20;
constexpr int32_t kVisibilityChanged = 21;

// True when the step was carried out.
bool RunMarking(int32_t kind, int32_t notification, Marking::IFunctorBase& action, std::vector<CorvanCore::Part*> parts);

bool RunToggleMarking(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);
bool RunUnmarkAll(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);
bool RunHideMarked(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);
bool RunToggleVisibility(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);
bool RunMakeAllVisible(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);
bool RunShrinkMarking(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);
bool RunExpandMarking(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);
bool RunShrinkExpandMarking(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);
bool RunExpandShrinkMarking(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts);

} // namespace MarkingRunners
