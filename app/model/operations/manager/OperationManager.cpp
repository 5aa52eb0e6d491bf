/*
 * Sets up the application's operation manager and makes it reachable through one global pointer.
 * Construction installs the file-based recovery, two plug-in undo providers, the contract
 * validators and the undo budget; destruction withdraws them again. ExecuteOperation is the entry
 * for callers that hold only an operation.
 */
#include "model/operations/manager/OperationManager.h"

#include <cmath>

#include "model/operations/manager/ContractValidators.h"
#include "model/operations/undo/PluginUndoProviders.h"
#include "model/operations/undo/UndoRecoveryManager.h"
#include "model/scene/core/IPreferences.h"

namespace {
OperationManager* g_operationManager = nullptr;
} // namespace

namespace CorvanCore {

uint64_t GetUndoBudgetPreference()
{
    const double megabytes = double(GetPreference<float>(L"General/Undo_Recovery", L"undo_file_size", 1000.0f));
    // Written as a negated comparison so that NaN also ends in a budget of 0, as zero and negative
    // values do.
    if (!(megabytes > 0))
        return 0;
    // The default of 1000 gives 1000 * 1024 * 1024 = 1,048,576,000 bytes.
    const double bytes = megabytes * 1024.0 * 1024.0;
    // Beyond 2^63 bytes nothing is ever dropped.
    return bytes >= 9.2e18 ? UINT64_MAX : uint64_t(std::llround(bytes));
}

} // namespace CorvanCore

OperationManager::OperationManager()
{
    using namespace CorvanCore;
    g_operationManager = this;
    SetRecoveryManager(std::make_shared<UndoRecoveryManagerFile>(CreateRecoveryClient()));
    AddPluginUndoProvider(std::make_shared<SupportGeneration::SupportUndoProvider>());
    AddPluginUndoProvider(std::make_shared<ZCompensation::ZCompensateUndoProvider>());
    ContractValidatorRegistry& validators = GetContractValidators();
    validators.Register(std::make_shared<ContractValidatorNoSupport>(true, true), ContractNoSupport);
    validators.Register(std::make_shared<ContractValidatorStdMode>(true), ContractStdMode);
    validators.Register(std::make_shared<ContractValidatorNoAssembly>(true, true), ContractNoAssembly);
    validators.Register(std::make_shared<ContractValidatorNoAssembly_SkipHullAndCore>(true, true), ContractUnkinded);
    validators.Register(std::make_shared<ContractValidatorNoBoundingBoxMeasurements>(), ContractUnkinded);
    SetApplicationContractValidators(&validators);
    SetUndoBudget(GetUndoBudgetPreference());
}

OperationManager::~OperationManager()
{
    DetachServices();
    // The base destructor frees the registry, so the application's pointer to it must go first; a
    // registry set by someone else is left in place.
    if (CorvanCore::GetApplicationContractValidators() == &GetContractValidators())
        CorvanCore::SetApplicationContractValidators(nullptr);
    if (g_operationManager == this)
        g_operationManager = nullptr;
}

OperationManager* GetGlobalOperationManager()
{
    return g_operationManager;
}

bool ExecuteOperation(std::unique_ptr<CorvanCore::IOperation>& operation)
{
    // Ownership is taken before the checks, so the caller's pointer is empty afterwards even when
    // nothing could be executed.
    std::unique_ptr<CorvanCore::IOperation> taken = std::move(operation);
    OperationManager* manager = g_operationManager;
    if (!manager || !taken)
        return false;
    return manager->Execute(taken);
}
