/*
 * Decides whether an operation may run on a set of items by asking registered validators. A
 * contract holds tri-state requirements for three fixed kinds and per-id overrides for validators
 * without a kind; the registry supplies the validators, which know their own defaults. Validation
 * runs the unkinded ones first, then the three kinds, and stops at the first refusal. Without a
 * registry the items pass.
 */
#include "model/scene/core/OperationContract.h"

namespace CorvanCore {

namespace {
ContractValidatorRegistry* g_applicationRegistry = nullptr;

// A requirement of kind k with tri-state t: 2 follows the validator's default.
bool CheckRequirement(const ContractValidatorRegistry& registry, int32_t kind, int32_t tristate,
                      const std::vector<IDataItem*>& items)
{
    const std::shared_ptr<IContractValidator> validator = registry.GetByKind(kind);
    // A kind without a registered validator cannot refuse, even when the contract requires it.
    if (!validator)
        return true;
    // With 2 and a validator inactive by default, the value stays 2, fails the test for 1 below
    // and the items pass unchecked; 0 switches off even a validator that is active by default.
    if (tristate == 2 && validator->IsActiveByDefault())
        tristate = 1;
    return tristate == 1 ? validator->Validate(items) : true;
}
} // namespace

bool IContractValidator::IsValid(Part*)
{
    return true;
}

void ContractValidatorRegistry::Register(std::shared_ptr<IContractValidator> validator, int32_t kind)
{
    if (!validator)
        return;
    // Unkinded validators accumulate, duplicates included, while a second one for the same kind
    // replaces the first.
    if (kind == ContractUnkinded)
        m_unkinded.push_back(std::move(validator));
    else
        m_byKind[kind] = std::move(validator);
}

std::shared_ptr<IContractValidator> ContractValidatorRegistry::GetByKind(int32_t kind) const
{
    auto it = m_byKind.find(kind);
    return it == m_byKind.end() ? nullptr : it->second;
}

void ContractValidatorRegistry::GetUnkindedValidators(std::vector<std::shared_ptr<IContractValidator>>& out) const
{
    out.insert(out.end(), m_unkinded.begin(), m_unkinded.end());
}

void CreateOperationContract(OperationContract& contract)
{
    contract.ResetState();
}

void SetContractRequiresStdMode(OperationContract& contract, bool check)
{
    contract.GetOrCreateState().requiresStdMode = check ? 1 : 0;
}

void SetContractRequiresNoSupport(OperationContract& contract, bool check)
{
    contract.GetOrCreateState().requiresNoSupport = check ? 1 : 0;
}

void SetContractRequiresNoAssembly(OperationContract& contract, bool check)
{
    contract.GetOrCreateState().requiresNoAssembly = check ? 1 : 0;
}

void SetContractValidatorOverride(OperationContract& contract, const std::wstring& validatorId, bool active)
{
    contract.GetOrCreateState().overrides[validatorId] = active;
}

bool ValidateOperationContract(const OperationContract& contract, const std::vector<IDataItem*>& items,
                               const ContractValidatorRegistry* registry)
{
    if (!registry)
        return true;
    // Used when the contract has no state, so that validating need not create one.
    const OperationContract::State defaults;
    const OperationContract::State& state = contract.GetState() ? *contract.GetState() : defaults;
    std::vector<std::shared_ptr<IContractValidator>> unkinded;
    registry->GetUnkindedValidators(unkinded);
    for (const std::shared_ptr<IContractValidator>& v : unkinded) {
        auto it = state.overrides.find(v->GetValidatorId());
        // An override wins in both directions: false silences a validator that is active by
        // default, true runs one that is not.
        const bool active = it != state.overrides.end() ? it->second : v->IsActiveByDefault();
        if (active && !v->Validate(items))
            return false;
    }
    if (!CheckRequirement(*registry, ContractStdMode, state.requiresStdMode, items) ||
        !CheckRequirement(*registry, ContractNoSupport, state.requiresNoSupport, items))
        return false;
    return CheckRequirement(*registry, ContractNoAssembly, state.requiresNoAssembly, items);
}

bool ValidateOperationContract(const OperationContract& contract, const std::vector<IDataItem*>& items)
{
    return ValidateOperationContract(contract, items, g_applicationRegistry);
}

void SetApplicationContractValidators(ContractValidatorRegistry* registry)
{
    // The pointer is kept without ownership: the registry must outlive its use here, or null must
    // be set first.
    g_applicationRegistry = registry;
}

ContractValidatorRegistry* GetApplicationContractValidators()
{
    return g_applicationRegistry;
}

} // namespace CorvanCore
