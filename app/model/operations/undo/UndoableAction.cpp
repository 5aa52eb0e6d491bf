#include "model/operations/undo/UndoableAction.h"

#include "base/logging/MLogManager.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationTemplates.h"
#include "model/operations/commands/OperationUndoTooling.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

std::unique_ptr<IOperation> CreateUndoOperationForKind(int32_t kind)
{
    if (kind == 7 || kind == 32)
        return std::make_unique<OperationUndoFileToAddParts<ParametersDummy>>(kind);
    if (kind == OperationUndoFileRemovePartsParams::KIND)
        return std::make_unique<OperationUnloadPart>();
    if (OperationUndoTooling::IsToolingKind(kind))
        return std::make_unique<OperationUndoTooling>(kind);
    return std::make_unique<OperationUndoFile<ParametersDummy>>(kind);
}

void RegisterUndoableAction(int32_t kind, LogUtilities::ScopedLogOperation& scope)
{
    RegisterUndoableAction(kind, scope, {});
}

void RegisterUndoableAction(int32_t kind, LogUtilities::ScopedLogOperation& scope, const std::vector<IDataItem*>& items)
{
    if (kind == 0)
        return;
    std::unique_ptr<IOperation> operation = CreateUndoOperationForKind(kind);
    if (auto* undoFile = dynamic_cast<OperationUndoFile<ParametersDummy>*>(operation.get()))
        for (IDataItem* item : items)
            undoFile->AddToUndoScope(item);
    auto entry = std::make_shared<OperationManagerBase::OperationEntry>(operation, false);
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager)
        return;
    manager->RecordUndoState(entry);
    scope.Begin(entry->GetOperation(), entry->GetSequenceNumber(), entry->GetName());
    // The action lasts as long as its scope: its recovery point follows the scope's end.
    manager->BeginOperation();
    scope.CallAtEnd([manager] { manager->EndOperation(); });
}

void RegisterUndoableActionForParts(int32_t kind, LogUtilities::ScopedLogOperation& scope,
                                    const std::vector<Part*>& parts)
{
    RegisterUndoableAction(kind, scope, std::vector<IDataItem*>(parts.begin(), parts.end()));
}

UndoableActionScope::UndoableActionScope(int32_t kind) : ScopedLogOperation(Execution)
{
    RegisterUndoableAction(kind, *this);
}

UndoableActionScope::UndoableActionScope(int32_t kind, const std::vector<IDataItem*>& items)
    : ScopedLogOperation(Execution)
{
    RegisterUndoableAction(kind, *this, items);
}

void UndoableActionScope::EndUnchanged()
{
    const bool recorded = IsActive();
    End(false);
    OperationManager* manager = GetGlobalOperationManager();
    if (recorded && manager && !manager->GetUndoList().empty() &&
        manager->GetUndoList().back()->GetSequenceNumber() == GetSequenceNumber())
        manager->UndoAndDiscard();
}

namespace OperationFake {

void LogExtendedInfo(const std::wstring& text)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanTrace())
        logger.Trace((L"... " + text).c_str());
}

} // namespace OperationFake

} // namespace CorvanCore
