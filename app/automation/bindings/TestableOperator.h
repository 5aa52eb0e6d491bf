#pragma once
// What an automated operator test drives: the record of one test case (MTestContext) and
// the operations of a test operator, called by the runner in the order load the inputs, set
// the parameters, run (PreOperate, Operate, PostOperate), check the results, save the data.
#include "automation/DynamicParameterList.h"
#include "automation/parameters/ParameterHandlers.h"

#include <string>
#include <vector>

// One test case, owned by the runner and handed to the test operator by reference.
struct MTestContext {
    MTestContext() = default;
    MTestContext(const MTestContext&) = delete;
    MTestContext& operator=(const MTestContext&) = delete;
    ~MTestContext()
    {
        ClearOwnedList(m_parameters);
        ClearOwnedList(m_results);
    }

    // The project exchange file of the input models.
    std::wstring m_inputProject;
    // The project exchange file SaveData writes.
    std::wstring m_outputProject;
    // Per input: parameter name, object kind, object name, sub-object kind, sub-object name.
    std::vector<std::vector<std::wstring>> m_inputSpecs;
    // Set by the runner: the operator's run succeeded.
    bool m_succeeded = false;
    // Owned: what LoadInputs resolved, for SetParameter.
    DynamicParameterList m_parameters;
    // Owned: the measured values of the results.
    DynamicParameterList m_results;
};

class ITestableOperator {
public:
    ITestableOperator() = default;
    ITestableOperator(const ITestableOperator&) = delete;
    ITestableOperator& operator=(const ITestableOperator&) = delete;

    virtual bool LoadInputs(MTestContext&) { return true; }
    virtual void SaveData(MTestContext&) {}
    virtual void SaveInputModels(MTestContext&, const std::wstring& /*folder*/) {}
    virtual bool SetParameter(IDynamicParameter&) { return true; }
    // Reserved: nothing in this program uses it.
    virtual void ReservedAction(MTestContext&, const std::wstring&) {}
    virtual bool PreOperate() { return true; }
    virtual bool Operate() = 0;
    virtual bool PostOperate() { return true; }
    virtual bool CheckResults(MTestContext&) { return true; }
    // A new list, owned by the caller.
    virtual DynamicParameterList GetParameters() { return {}; }
    // The operator's own list of outputs; null when it has none.
    virtual DynamicParameterList* GetOutputs() { return nullptr; }
    virtual bool DetachOutput(IDynamicParameter*) { return false; }
    // Reserved: nothing in this program uses it.
    virtual bool ReservedQuery(const std::wstring&) { return false; }
    virtual ~ITestableOperator() = default;
};

// A test operator whose parameters go to handlers: each parameter to the first handler that
// takes its name.
class ITestableOperatorWithParametersHandlers : public ITestableOperator {
public:
    ~ITestableOperatorWithParametersHandlers() override;

    // The first handler whose CanHandle takes the parameter applies it; false when none does.
    bool SetParameter(IDynamicParameter& parameter) override;
    // Every handler's current values, in handler order; a name already listed keeps the first.
    DynamicParameterList GetParameters() override;

    // The test operator owns the handler from then on.
    virtual void AddHandler(HandlersHVN::HandlerBase* handler);
    virtual bool IsMeshParameter(const IDynamicParameter*) const { return false; }

protected:
    std::vector<HandlersHVN::HandlerBase*> m_handlers;
};
