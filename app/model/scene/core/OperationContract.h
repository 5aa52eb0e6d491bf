#pragma once
// Preconditions of operations: validators registered once with the operation manager, and
// per operation a contract that says which of them apply. The check runs in the operation's
// pre-step, before anything changes; validators talk to the user themselves, the check adds
// no message of its own.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

namespace CorvanCore {

class IDataItem;
class Part;

class IContractValidator {
public:
    virtual ~IContractValidator() = default;
    // True lets the operation run; may ask the user and act on the answer.
    virtual bool Validate(const std::vector<IDataItem*>& items) = 0;
    virtual std::wstring GetValidatorId() const = 0;
    // Runs when neither an override nor a requirement says otherwise.
    virtual bool IsActiveByDefault() const = 0;
    // Whether one part meets the precondition on its own; validators that judge parts one
    // by one answer it, the others accept every part.
    virtual bool IsValid(Part* part);
};

// Requirement kinds; 0 registers a validator that only overrides switch on or off.
enum ContractValidatorKind : int32_t {
    ContractUnkinded = 0,
    ContractStdMode = 1,
    ContractNoSupport = 2,
    ContractNoAssembly = 3,
};

class ContractValidatorRegistry : private boost::noncopyable {
public:
    // Kind 0 appends; another kind replaces the validator of that kind.
    void Register(std::shared_ptr<IContractValidator> validator, int32_t kind);
    // Null when no validator has the kind.
    std::shared_ptr<IContractValidator> GetByKind(int32_t kind) const;
    // Appends the unkinded validators in registration order.
    void GetUnkindedValidators(std::vector<std::shared_ptr<IContractValidator>>& out) const;

private:
    std::vector<std::shared_ptr<IContractValidator>> m_unkinded;
    std::map<int32_t, std::shared_ptr<IContractValidator>> m_byKind;
};

// Each operation carries one. Requirements are tri-states: 0 do not check, 1 check,
// 2 (as created) do what the validator does by default; setters store 0 or 1 only.
class OperationContract : private boost::noncopyable {
public:
    struct State {
        // Identifiers compared code unit by code unit.
        std::map<std::wstring, bool> overrides;
        int32_t requiresStdMode = 2;
        int32_t requiresNoSupport = 2;
        int32_t requiresNoAssembly = 2;
    };

    OperationContract() = default;
    // Null until CreateOperationContract; a contract without state checks as created.
    State* GetState() const { return m_state.get(); }
    // A new state in place of the old one.
    void ResetState() { m_state = std::make_unique<State>(); }
    State& GetOrCreateState()
    {
        if (!m_state)
            ResetState();
        return *m_state;
    }

private:
    std::unique_ptr<State> m_state;
};

// A new state: no overrides, every requirement at 2.
void CreateOperationContract(OperationContract& contract);
void SetContractRequiresStdMode(OperationContract& contract, bool check);
void SetContractRequiresNoSupport(OperationContract& contract, bool check);
void SetContractRequiresNoAssembly(OperationContract& contract, bool check);
// Only unkinded validators consult overrides.
void SetContractValidatorOverride(OperationContract& contract, const std::wstring& validatorId, bool active);

// The unkinded validators (overrides, else their defaults) in registration order, then the
// standard-mode and no-support requirements (the second only when the first passed), then
// the no-assembly requirement. A kind without a validator passes; so does everything
// without a registry.
bool ValidateOperationContract(const OperationContract& contract, const std::vector<IDataItem*>& items,
                               const ContractValidatorRegistry* registry);
// Against the registry of the application's operation manager.
bool ValidateOperationContract(const OperationContract& contract, const std::vector<IDataItem*>& items);

// The operation manager of the application makes its registry the one the check uses while
// it lives; null removes it.
void SetApplicationContractValidators(ContractValidatorRegistry* registry);
ContractValidatorRegistry* GetApplicationContractValidators();

} // namespace CorvanCore
