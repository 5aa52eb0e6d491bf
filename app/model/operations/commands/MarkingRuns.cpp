/*
 * Wraps a functor in an operation whose undo scope is the non-null parts and hands it to the
 * manager; the action is held by plain pointer, so it must outlive the execution.
 */
#include "model/operations/commands/MarkingRuns.h"

#include <memory>

#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/parts/Part.h"

bool Marking::RunMarkingOperation(int32_t kind, IFunctorBase& action, const std::vector<CorvanCore::Part*>& parts)
{
    auto operation = std::make_unique<OperationMarkBase>(kind);
    operation->GetParameters().functor = &action;
    for (CorvanCore::Part* part : parts)
        if (part)
            operation->AddToUndoScope(part);
    std::unique_ptr<CorvanCore::IOperation> owned(operation.release());
    return ExecuteOperation(owned);
}
