#pragma once
// The one operation manager of the program: the core configured with the auto-recovery
// manager, the plug-in undo providers (supports, then Z compensation) and the contract
// validators. Commands hand operations to it through ExecuteOperation.
#include <cstdint>
#include <memory>

#include "model/operations/manager/OperationManagerBase.h"

class OperationManager : public CorvanCore::OperationManagerBase {
public:
    // Becomes the global manager; the undo budget follows the preference
    // "Undo_Recovery"/"undo_file_size" (megabytes) when preferences exist.
    OperationManager();
    ~OperationManager() override;

    // The registry the contract check uses.
    CorvanCore::ContractValidatorRegistry& GetContractValidatorRegistry() { return GetContractValidators(); }
};

// Null before the manager is made and after it is gone.
OperationManager* GetGlobalOperationManager();

// Takes the operation out of the pointer and executes it through the global manager; an
// operation the manager did not keep is deleted before the call returns. True only for an
// uncancelled success; false without a manager.
bool ExecuteOperation(std::unique_ptr<CorvanCore::IOperation>& operation);

namespace CorvanCore {
// The budget the preference asks for, in bytes (1000 MB without preferences).
uint64_t GetUndoBudgetPreference();
} // namespace CorvanCore
