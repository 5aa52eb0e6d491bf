/*
 * Carries out marking actions as operations and reports the successful ones. Each named runner
 * chooses an action type, the Run template creates an action of that type, and RunMarking executes
 * it, then posts the notification and redraws the views.
 */
#include "ui/mainframe/commands/MarkingRunners.h"

#include <memory>

#include "document/CorvanDoc.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/commands/MarkingRuns.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/parts/Part.h"
#include "ui/mainframe/commands/ViewFit.h"

namespace MarkingRunners {

namespace {

// The action type cannot be deduced from the arguments, so each runner names it. A new action is
// made for each call and lives until RunMarking has returned.
template <class Action>
bool Run(int32_t kind, int32_t notification, std::vector<CorvanCore::Part*> parts)
{
    Action action;
    return RunMarking(kind, notification, action, std::move(parts));
}

} // namespace

bool RunMarking(int32_t kind, int32_t notification, Marking::IFunctorBase& action, std::vector<CorvanCore::Part*> parts)
{
    // On failure the function leaves here, so neither the notification nor the redraw happens.
    if (!Marking::RunMarkingOperation(kind, action, parts))
        return false;
    PostCurrentDocumentNotification(notification, nullptr);
    ViewFit::RedrawAllViews();
    return true;
}

// The runners pass kind and notification on unchecked, so the caller must pair them with the
// action: kMarksChanged where marks change, kVisibilityChanged where visibility does.
bool RunToggleMarking(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p) { return Run<Marking::ToggleMarking>(k, n, std::move(p)); }
bool RunUnmarkAll(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p) { return Run<Marking::UnmarkAll>(k, n, std::move(p)); }
bool RunHideMarked(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p) { return Run<Marking::HideMarked>(k, n, std::move(p)); }
bool RunToggleVisibility(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p)
{
    return Run<Marking::ToggleVisibility>(k, n, std::move(p));
}
bool RunMakeAllVisible(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p) { return Run<Marking::MakeAllVisible>(k, n, std::move(p)); }
bool RunShrinkMarking(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p) { return Run<Marking::ShrinkMarking>(k, n, std::move(p)); }
bool RunExpandMarking(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p) { return Run<Marking::ExpandMarking>(k, n, std::move(p)); }
bool RunShrinkExpandMarking(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p)
{
    return Run<Marking::ShrinkExpandMarking>(k, n, std::move(p));
}
bool RunExpandShrinkMarking(int32_t k, int32_t n, std::vector<CorvanCore::Part*> p)
{
    return Run<Marking::ExpandShrinkMarking>(k, n, std::move(p));
}

} // namespace MarkingRunners
